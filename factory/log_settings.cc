#include "factory/log_settings.h"

#include <stdio.h>
#include <string.h>

#include <charconv>
#include <new>

#include "base/debug_print.h"
#include "factory/factory_config.h"
#include "platform/append_file.h"
#include "platform/file.h"

namespace orvak::fact {
namespace {

constexpr char kLogSection[] = "Log";
constexpr char kComponentSectionPrefix[] = "Log.";
constexpr char kDebugLevelsKey[] = "DebugLevels";
constexpr char kFileLevelsKey[] = "FileLevels";
constexpr char kFileKey[] = "File";

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A mask from section/key; a value that is there but is no mask is
// reported and left out, so it cannot switch on levels by accident.
bool ReadMask(const ConfigFile& config, const char* section, const char* key, uint32_t* mask) {
  char value[64] = {};
  if (!config.ReadTrimmedValue(section, key, value, sizeof(value))) {
    DebugPrint("OrvFact[Error]: [%s] %s is too long for a level mask\n", section, key);
    return false;
  }
  if (value[0] == '\0') return false;
  if (!ParseLevelMask(value, mask)) {
    DebugPrint("OrvFact[Error]: [%s] %s=%s is not a level mask\n", section, key, value);
    return false;
  }
  return true;
}

}  // namespace

bool ParseLevelMask(const char* text, uint32_t* mask) {
  if (text == nullptr || mask == nullptr || *text == '\0') return false;
  uint32_t base = 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
    if (*text == '\0') return false;
  }
  uint64_t value = 0;
  for (; *text != '\0'; ++text) {
    int digit = HexDigitValue(*text);
    if (digit < 0 || static_cast<uint32_t>(digit) >= base) return false;
    value = value * base + static_cast<uint32_t>(digit);
    if (value > 0xFFFFFFFFu) return false;
  }
  *mask = static_cast<uint32_t>(value);
  return true;
}

LogSettings::~LogSettings() {
  for (const auto& log : logs_) platform::CloseFileHandle(log->record.file);
}

void LogSettings::Read(const ConfigFile& config, uint32_t component_id, uint32_t* debug_levels,
                       uint32_t* file_levels, SharedLogFile** record) {
  uint32_t debug = 0;
  uint32_t file = 0;
  ReadMask(config, kLogSection, kDebugLevelsKey, &debug);
  ReadMask(config, kLogSection, kFileLevelsKey, &file);
  // "Log.<ID>", made without a formatted print: it runs for every
  // component created.
  char component_section[32];
  constexpr size_t kPrefixLength = sizeof(kComponentSectionPrefix) - 1;
  memcpy(component_section, kComponentSectionPrefix, kPrefixLength);
  const std::to_chars_result end =
      std::to_chars(component_section + kPrefixLength,
                    component_section + sizeof(component_section) - 1, component_id);
  *end.ptr = '\0';
  ReadMask(config, component_section, kDebugLevelsKey, &debug);
  ReadMask(config, component_section, kFileLevelsKey, &file);
  *debug_levels = debug;
  *file_levels = file;

  char path[kMaxPathBuffer] = {};
  *record = ResolveConfiguredFile(config, kLogSection, kFileKey, path, sizeof(path))
                ? RecordFor(path)
                : nullptr;
}

SharedLogFile* LogSettings::RecordFor(const char* path) {
  std::lock_guard<std::mutex> guard(logs_mutex_);
  for (const auto& log : logs_) {
    if (log->path == path) return &log->record;
  }
  platform::FileHandle file = platform::OpenFileForAppend(path);
  if (file == platform::kInvalidFile) {
    DebugPrint("OrvFact[Error]: cannot open the log file %s\n", path);
    return nullptr;
  }
  try {
    logs_.push_back(std::make_unique<OpenLog>(OpenLog{path, SharedLogFile{lock(), file}}));
  } catch (const std::bad_alloc&) {
    platform::CloseFileHandle(file);
    return nullptr;
  }
  return &logs_.back()->record;
}

}  // namespace orvak::fact
