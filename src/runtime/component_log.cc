#include "runtime/component_log.h"

#include <mutex>

#include "base/debug_print.h"
#include "module/factory_loader.h"
#include "module/module_state.h"
#include "orvak/exports.h"
#include "orvak/ids.h"
#include "os/module_loader.h"
#include "os/recursive_lock.h"
#include "platform/debug_output.h"
#include "platform/file.h"
#include "runtime/log_line.h"
#include "runtime/orvak_ptr.h"

namespace orvak {
namespace {

// Guards the shared file when the factory hands one out without a lock.
// Constant-initialised and trivially destroyed, so it is usable during the
// module's static initialisation and survives to its unload.
std::mutex g_own_file_lock;

// The factory of the factory module if that module is loaded already; the
// log never loads it.
IComponentFactory* FindLoadedFactory() {
  platform::ModuleHandle module = platform::FindLoadedModule(platform::kFactoryModuleName);
  if (module == nullptr) return nullptr;
  OrvakCreateComponentFn create_component = FactoryCreateFunction(module);
  if (create_component == nullptr) {
    platform::DebugOutput("Can't find CreateComponent() in OrvFact.dll or OrvFact.dll is missed\n");
    return nullptr;
  }
  IComponent* factory = create_component(ID_COMPONENT_FACTORY, 0);
  if (factory == nullptr) {
    platform::DebugOutput("Invoke CreateComponent() in OrvFact.dll return null.\n");
    return nullptr;
  }
  return AsInterface<IComponentFactory>(factory);
}

// Holds the factory's lock, or this module's own when the factory gave a
// file but no lock.
class LogFileLock {
 public:
  explicit LogFileLock(const LogSettings& settings)
      : factory_lock_(settings.log_lock),
        own_lock_(factory_lock_ == nullptr && settings.log_file != kInvalidLogFile) {
    if (factory_lock_ != nullptr) platform::EnterNativeLock(factory_lock_);
    if (own_lock_) g_own_file_lock.lock();
  }
  ~LogFileLock() {
    if (own_lock_) g_own_file_lock.unlock();
    if (factory_lock_ != nullptr) platform::LeaveNativeLock(factory_lock_);
  }
  LogFileLock(const LogFileLock&) = delete;
  LogFileLock& operator=(const LogFileLock&) = delete;

 private:
  void* const factory_lock_;
  const bool own_lock_;
};

}  // namespace

ComponentLog::ComponentLog(uint32_t component_id) {
  IComponentFactory* factory = FindLoadedFactory();
  if (factory == nullptr) return;
  SharedLogFile* record = nullptr;
  factory->GetLogSettings(RegistryPath().text, component_id, &settings_.debug_levels,
                          &settings_.file_levels, &record);
  // A factory may fill the name; it is printed only up to its last byte.
  settings_.component_name[sizeof(settings_.component_name) - 1] = '\0';
  if (record != nullptr) {
    settings_.log_lock = record->lock;
    settings_.log_file = record->file;
  }
}

ComponentLog::ComponentLog(const LogSettings& settings) : settings_(settings) {
  settings_.component_name[sizeof(settings_.component_name) - 1] = '\0';
}

void ComponentLog::Trace(const char* format, ...) {
  if (!Enabled(LOG_LEVEL_TRACE)) return;
  va_list args;
  va_start(args, format);
  EmitLine(LOG_LEVEL_TRACE, "Trace", format, args);
  va_end(args);
}

void ComponentLog::Error(const char* format, ...) {
  if (!Enabled(LOG_LEVEL_ERROR)) return;
  va_list args;
  va_start(args, format);
  EmitLine(LOG_LEVEL_ERROR, "Error", format, args);
  va_end(args);
}

void ComponentLog::EmitLine(uint32_t level, const char* level_name, const char* format,
                            va_list args) {
  const uint32_t to_debugger = settings_.debug_levels & level;
  const uint32_t to_file = settings_.file_levels & level;
  if (to_debugger == 0 && to_file == 0) return;
  LogLineBuffer line;
  const int32_t length = ComposeLogLine(level_name, settings_.component_name, format, args, line);
  if (to_debugger != 0) platform::DebugOutput(line);
  if (to_file != 0) AppendToLogFile(line, length);
}

void ComponentLog::AppendToLogFile(const char* line, int32_t length) {
  LogFileLock lock(settings_);
  if (settings_.log_file == kInvalidLogFile) return;
  const platform::FileHandle file = settings_.log_file;
  const bool moved = platform::SeekFile64(file, 0, platform::kFromEnd, nullptr);
  const uint32_t error = platform::LastFileError();
  if (!moved && error != 0) {
    // The line is dropped; the next one tries again.
    DebugPrint("Set log file pointer at end fail , error id = %d !\n", static_cast<int>(error));
    return;
  }
  uint32_t written = 0;
  platform::WriteToFile(file, line, static_cast<uint32_t>(length), &written);
}

}  // namespace orvak
