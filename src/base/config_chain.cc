#include "base/config_chain.h"

#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/bounded_string.h"
#include "base/limits.h"
#include "platform/path_rules.h"
#include "platform/process.h"
#include "platform/profile.h"

namespace orvak {
namespace {

constexpr int32_t kValueBuffer = 1024;
constexpr char kDefaultConfigName[] = "Orvak.ini";

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// Reads a profile value into a buffer of `capacity` bytes (at most
// kValueBuffer). False when the value does not fit: a cut path must never be
// used as if it were whole.
bool ReadWholeValue(const char* file, const char* section, const char* key,
                    const char* default_value, char* out, int32_t capacity) {
  char value[kValueBuffer + 1] = {};
  const int32_t length =
      platform::ReadProfileString(section, key, default_value, value, capacity + 1, file);
  if (length > capacity - 1) return false;
  memcpy(out, value, static_cast<size_t>(length) + 1);
  return true;
}

// JoinWithFileDirectory that reports a piece it had to leave out.
int32_t JoinWhole(const char* file, const char* name, char* out, int32_t capacity) {
  if (!JoinWithFileDirectory(file, name, out, capacity)) return 0;
  const char* separator = platform::FindDirectorySeparator(file);
  const size_t directory_length =
      separator != nullptr ? static_cast<size_t>(separator - file) + 1 : strlen(file) + 1;
  return strlen(out) == directory_length + strlen(name) ? 1 : 0;
}

// "<executable directory><separator><name>" into a 260-byte buffer, holding
// at most 258 characters. 0 when the directory is unknown or the join had to
// be cut.
int32_t JoinExecutableDirectory(const char* name, char* out) {
  const char* directory = ExecutableDirectory();
  if (directory[0] == '\0') return 0;
  return BoundedFormat(out, kMaxPathBuffer - 1, kMaxPathBuffer - 1, platform::kJoinFormat,
                       directory, name) >= 0
             ? 1
             : 0;
}

std::mutex g_executable_directory_mutex;
std::atomic<bool> g_executable_directory_ready{false};
char g_executable_directory[kMaxPathBuffer];

}  // namespace

const char* ExecutableDirectory() {
  if (g_executable_directory_ready.load(std::memory_order_acquire)) return g_executable_directory;
  std::lock_guard<std::mutex> lock(g_executable_directory_mutex);
  if (!g_executable_directory_ready.load(std::memory_order_relaxed)) {
    char path[kMaxPathBuffer] = {};
    const int32_t length = platform::ExecutablePath(path, kMaxPathBuffer);
    // A cut executable path would name some other directory: the directory
    // stays unknown (empty) and is asked for again on the next use.
    if (length > 0 && length < kMaxPathBuffer) {
      char* separator = const_cast<char*>(platform::FindSystemSeparator(path));
      if (separator != nullptr) *separator = '\0';
      memcpy(g_executable_directory, path, sizeof(path));
      g_executable_directory_ready.store(true, std::memory_order_release);
    }
  }
  return g_executable_directory;
}

int32_t IsRelativePath(const char* path) { return platform::IsAbsolutePath(path) ? 0 : 1; }

int32_t IsBlankText(const char* text) {
  if (text == nullptr) return 1;
  for (; *text != '\0'; ++text) {
    if (!IsBlankChar(*text)) return 0;
  }
  return 1;
}

void TrimBlanks(const char* source, char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return;
  out[0] = '\0';
  if (source == nullptr) return;
  const char* first = source;
  while (IsBlankChar(*first)) ++first;
  if (*first == '\0') return;
  const char* last = first + strlen(first) - 1;
  while (IsBlankChar(*last)) --last;
  const int64_t count = last - first + 1;
  if (count < capacity) CopyChars(out, capacity, first, static_cast<int32_t>(count));
}

int32_t ReadTrimmedValue(const char* config_file, const char* section, const char* key, char* out,
                         int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = '\0';
  if (config_file == nullptr || section == nullptr || key == nullptr) return 0;
  char raw[kValueBuffer] = {};
  if (!ReadWholeValue(config_file, section, key, "", raw, kValueBuffer)) return 0;
  TrimBlanks(raw, out, capacity);
  return out[0] != '\0' || IsBlankText(raw) ? 1 : 0;
}

int32_t JoinWithFileDirectory(const char* file, const char* name, char* out, int32_t capacity) {
  if (file == nullptr || name == nullptr || out == nullptr || capacity <= 0) return 0;
  out[0] = '\0';
  const char* separator = platform::FindDirectorySeparator(file);
  if (separator != nullptr) {
    CopyChars(out, capacity, file, static_cast<int32_t>(separator - file + 1));
  } else {
    // A file name without any separator is taken as a directory.
    CopyString(out, capacity, file);
    const char separator_text[2] = {platform::kPathSeparator, '\0'};
    AppendString(out, capacity, separator_text);
  }
  AppendString(out, capacity, name);
  return 1;
}

int32_t FollowRedirect(const char* file, char* out, int32_t capacity) {
  if (file == nullptr) return 0;
  // Only absolute redirects continue the chain; each file may appear once,
  // so a file redirecting to itself or two files to each other end as a
  // failure, as does a chain deeper than kMaxRedirects.
  std::vector<std::string> visited;
  std::string current = file;
  for (int depth = 0; depth <= kMaxRedirects; ++depth) {
    visited.push_back(current);
    char target[kMaxPathBuffer] = {};
    if (!ReadWholeValue(current.c_str(), "Redirect", "Path", "", target, kMaxPathBuffer)) return 0;
    if (IsBlankText(target)) return CopyString(out, capacity, current.c_str());
    if (IsRelativePath(target)) return JoinWhole(current.c_str(), target, out, capacity);
    for (const std::string& seen : visited) {
      if (seen == target) return 0;
    }
    current = target;
  }
  return 0;
}

int32_t ResolveConfigFile(const char* name, char* out, int32_t capacity) {
  char start[kMaxPathBuffer] = {};
  if (name == nullptr || name[0] == '\0') {
    if (!JoinExecutableDirectory(kDefaultConfigName, start)) return 0;
    return FollowRedirect(start, out, capacity);
  }
  if (IsRelativePath(name)) {
    if (!JoinExecutableDirectory(name, start)) return 0;
    return FollowRedirect(start, out, capacity);
  }
  return FollowRedirect(name, out, capacity);
}

int32_t ResolveModulePath(const char* config_file, const char* section, char* out,
                          int32_t capacity) {
  if (config_file == nullptr || section == nullptr) return 0;
  char entry[kMaxPathBuffer] = {};
  if (!ReadTrimmedValue(config_file, section, "DLL", entry, kMaxPathBuffer)) return 0;
  if (!IsRelativePath(entry)) return CopyString(out, capacity, entry);

  char flag_raw[kValueBuffer] = {};
  platform::ReadProfileString(section, "NotUseDefaultDllPath", "0", flag_raw, kValueBuffer,
                              config_file);
  char flag[10] = {};
  TrimBlanks(flag_raw, flag, sizeof(flag));
  if (flag[0] == '1') return JoinWhole(config_file, entry, out, capacity);

  char base[kMaxPathBuffer] = {};
  if (!ReadWholeValue(config_file, "DefaultValue", "DllPath", "", base, kMaxPathBuffer)) return 0;
  char candidate[kMaxPathBuffer] = {};
  if (IsBlankText(base)) {
    CopyString(candidate, kMaxPathBuffer, entry);
  } else {
    const char separator_text[2] = {platform::kPathSeparator, '\0'};
    if (!AppendString(candidate, kMaxPathBuffer, base) ||
        !AppendString(candidate, kMaxPathBuffer, separator_text) ||
        !AppendString(candidate, kMaxPathBuffer, entry)) {
      return 0;  // base, separator and entry do not fit one path
    }
  }
  if (!IsRelativePath(candidate)) return CopyString(out, capacity, candidate);
  return JoinWhole(config_file, candidate, out, capacity);
}

}  // namespace orvak
