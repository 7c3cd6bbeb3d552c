/*
 * Finds out which levels a component logs and to which file. Read looks for a kept answer for the
 * same snapshot and component, and otherwise has ReadAnswer parse the configuration and keeps the
 * result. The file name then goes to RecordFor, which opens each path once and hands out the
 * address of its record. Answers and open files have a mutex each, and the two are never held
 * together; the recursive lock is only passed on inside the records and not taken here.
 */
#include "factory/log_settings.h"

#include <stdio.h>
#include <string.h>

#include <charconv>
#include <new>

#include "base/bounded_string.h"
#include "base/config_names.h"
#include "base/debug_print.h"
#include "factory/factory_config.h"
#include "platform/append_file.h"
#include "platform/file.h"

namespace orvak::fact {
namespace {

// Components whose answers are kept per snapshot.
constexpr size_t kMaxAnswers = 32;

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
  // A false result is reported as an overlong value, while a missing key arrives as an empty value
  // and is passed over silently below.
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

// A leading zero alone does not change the base: "010" is 10, and only "0x" or "0X" selects hex.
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
    // This also refuses hex letters in decimal text: 'f' is 15 and not below 10, so "1f" fails,
    // while "0x1f" gives 1 * 16 + 15 = 31.
    if (digit < 0 || static_cast<uint32_t>(digit) >= base) return false;
    value = value * base + static_cast<uint32_t>(digit);
    // Testing after each digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit sum cannot wrap however long the text is. 4294967295 passes and 4294967296 is
    // refused.
    if (value > 0xFFFFFFFFu) return false;
  }
  *mask = static_cast<uint32_t>(value);
  return true;
}

LogSettings::~LogSettings() {
  // No lock is taken, so no other thread may still be using this object or a record from it.
  for (const auto& log : logs_) platform::CloseFileHandle(log->record.file);
}

LogSettings::Answer LogSettings::ReadAnswer(const ConfigFile& config, uint32_t component_id) {
  Answer answer{config, component_id, 0, 0, std::string()};
  ReadMask(config, config_names::kLogSection, config_names::kDebugLevelsKey, &answer.debug_levels);
  ReadMask(config, config_names::kLogSection, config_names::kFileLevelsKey, &answer.file_levels);
  char component_section[32];
  // sizeof counts the prefix's terminating zero, which must not end up between the prefix and the
  // ID.
  constexpr size_t kPrefixLength = sizeof(config_names::kLogComponentSectionPrefix) - 1;
  memcpy(component_section, config_names::kLogComponentSectionPrefix, kPrefixLength);
  // to_chars writes no terminator, so the end it is given leaves one byte free for the zero.
  const std::to_chars_result end =
      std::to_chars(component_section + kPrefixLength,
                    component_section + sizeof(component_section) - 1, component_id);
  *end.ptr = '\0';
  // The component's own section is read after the general one, and ReadMask leaves the mask alone
  // when it finds no usable value. With DebugLevels=3 in general and 0x10 here the result is 16;
  // without the second entry it stays 3.
  ReadMask(config, component_section, config_names::kDebugLevelsKey, &answer.debug_levels);
  ReadMask(config, component_section, config_names::kFileLevelsKey, &answer.file_levels);
  char path[kMaxPathBuffer] = {};
  if (ResolveConfiguredFile(config, config_names::kLogSection, config_names::kLogFileKey, path,
                            sizeof(path))) {
    answer.log_file = path;
  }
  return answer;
}

void LogSettings::Read(const ConfigFile& config, uint32_t component_id, uint32_t* debug_levels,
                       uint32_t* file_levels, SharedLogFile** record) {
  char log_file[kMaxPathBuffer] = {};
  bool known = false;
  {
    std::lock_guard<std::mutex> guard(answers_mutex_);
    for (const Answer& answer : answers_) {
      if (answer.component_id != component_id || !answer.config.SameSnapshot(config)) continue;
      *debug_levels = answer.debug_levels;
      *file_levels = answer.file_levels;
      CopyString(log_file, sizeof(log_file), answer.log_file.c_str());
      known = true;
      break;
    }
  }
  if (!known) {
    try {
      Answer answer = ReadAnswer(config, component_id);
      *debug_levels = answer.debug_levels;
      *file_levels = answer.file_levels;
      CopyString(log_file, sizeof(log_file), answer.log_file.c_str());
      // The lock is not held while the configuration is read, so two threads may both add an
      // answer for one component. That does no harm: both come from the same snapshot, and Read
      // takes the first match.
      std::lock_guard<std::mutex> guard(answers_mutex_);
      // Looking at the first answer is enough, because all kept answers belong to one snapshot.
      if (!answers_.empty() && !answers_.front().config.SameSnapshot(config)) answers_.clear();
      // Once the list is full, further components still get correct answers, but their settings
      // are read again at each call.
      if (answers_.size() < kMaxAnswers) answers_.push_back(std::move(answer));
    } catch (const std::bad_alloc&) {
      // Without memory for the answer the component gets what was read, or
      // nothing: no exception leaves a slot.
    }
  }
  // The file is opened here each time until it opens: its directory may
  // appear later.
  *record = log_file[0] != '\0' ? RecordFor(log_file) : nullptr;
}

SharedLogFile* LogSettings::RecordFor(const char* path) {
  std::lock_guard<std::mutex> guard(logs_mutex_);
  for (const auto& log : logs_) {
    // Paths are compared as text, so two spellings of one file would be opened as two logs.
    if (log->path == path) return &log->record;
  }
  // Opened with logs_mutex_ held, so that two threads asking for a new path cannot both open it.
  platform::FileHandle file = platform::OpenFileForAppend(path);
  if (file == platform::kInvalidFile) {
    DebugPrint("OrvFact[Error]: cannot open the log file %s\n", path);
    return nullptr;
  }
  try {
    logs_.push_back(std::make_unique<OpenLog>(OpenLog{path, SharedLogFile{lock(), file}}));
  } catch (const std::bad_alloc&) {
    // No OpenLog owns the handle yet, so the destructor would never close it.
    platform::CloseFileHandle(file);
    return nullptr;
  }
  // The vector holds pointers, so when it grows the records stay where they are and addresses
  // given out earlier remain valid.
  return &logs_.back()->record;
}

}  // namespace orvak::fact
