// ComponentLog: the Trace and Error lines of one component object.
//
// At construction the log asks the component factory of the factory module,
// only if that module is already loaded (it is never loaded for the log),
// which levels go to the debugger output and which to the process's shared
// log file, and for that file and its lock. Both belong to the factory,
// which keeps them alive while components exist; the log never closes or
// destroys them. Without a factory, or with both masks 0, the log is silent
// and a call costs two mask tests: nothing is formatted and no lock is taken.
//
// Thread safety: Trace and Error may be called from any thread. The seek to
// the file's end and the write of one line form one step under the
// factory's lock, or, when the factory hands out a file without a lock,
// under a lock of this module's own, so lines never interleave.
#ifndef ORVAK_RUNTIME_COMPONENT_LOG_H_
#define ORVAK_RUNTIME_COMPONENT_LOG_H_

#include <stdarg.h>
#include <stdint.h>

#include "base/bounded_string.h"
#include "orvak/factory.h"

namespace orvak {

// What a log holds. GetLogSettings receives the address of its first field
// (the whole record); a factory may fill the texts. The log only clears
// them.
struct LogSettings {
  uint32_t debug_levels = 0;
  uint32_t file_levels = 0;
  uintptr_t log_file = kInvalidLogFile;
  void* log_lock = nullptr;
  char component_name[64] = {};
  char reserved_text1[16] = {};
  char reserved_text2[16] = {};
};

class ComponentLog {
 public:
  // Asks the loaded factory for the settings of component_id under the
  // module's registry path. Reports a factory module without the
  // CreateComponent export, or one whose factory cannot be created, on the
  // debugger output; the log then stays silent.
  explicit ComponentLog(uint32_t component_id);
  // A log with the given settings, without asking any factory (for hosts
  // that already hold them, such as benchmarks).
  explicit ComponentLog(const LogSettings& settings);

  ComponentLog(const ComponentLog&) = delete;
  ComponentLog& operator=(const ComponentLog&) = delete;

  void Trace(const char* format, ...) ORVAK_PRINTF_FORMAT(2, 3);
  void Error(const char* format, ...) ORVAK_PRINTF_FORMAT(2, 3);

  const LogSettings& settings() const { return settings_; }

 private:
  // The two mask tests, all that a call costs when the level is off.
  bool Enabled(uint32_t level) const {
    return ((settings_.debug_levels | settings_.file_levels) & level) != 0;
  }
  void EmitLine(uint32_t level, const char* level_name, const char* format, va_list args);
  void AppendToLogFile(const char* line, int32_t length);

  LogSettings settings_;
};

}  // namespace orvak

#endif  // ORVAK_RUNTIME_COMPONENT_LOG_H_
