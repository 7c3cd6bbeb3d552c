#include "platform/profile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <string.h>
#include <windows.h>

#include <exception>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/replace_file.h"

// <windows.h> maps WriteProfileString to WriteProfileStringA, the WIN.INI
// writer; this file defines the seam function of that name.
#undef WriteProfileString

namespace orvak::platform {
namespace {

// Two texts that no value is expected to hold; a value equal to one of them
// still reads as found, because the read with the other tells them apart.
// No quotes or trailing spaces: the system strips those from a default.
constexpr char kAbsentA[] = "\x01orvak:absent:a\x02";
constexpr char kAbsentB[] = "\x01orvak:absent:b\x02";

// Serialises this process's writes, the system's and our edits alike, so an
// edit that read the file before a system write cannot replace it without
// that write. The system functions lock nothing between processes.
std::mutex g_edit_mutex;

// The A functions are reported to write into an empty section or key name,
// which faults when the name is a literal in read-only memory.
const char* WritableIfEmpty(const char* name, char (&spare)[1]) {
  if (*name != '\0') return name;
  spare[0] = '\0';
  return spare;
}

DWORD ReadSystem(const char* section, const char* key, const char* default_value, char* out,
                 DWORD capacity, const char* file) {
  char spare_section[1];
  char spare_key[1];
  return GetPrivateProfileStringA(
      section == nullptr ? nullptr : WritableIfEmpty(section, spare_section),
      key == nullptr ? nullptr : WritableIfEmpty(key, spare_key), default_value, out, capacity,
      file);
}

// True when a read with the given default delivers exactly that default,
// as it does for a missing key (and for a value equal to it). The buffer
// holds one character more, so a longer value cannot look the same.
bool GivesDefault(const char* section, const char* key, const char* file,
                  const char* default_value) {
  char out[sizeof(kAbsentA) + 1];
  const DWORD read = ReadSystem(section, key, default_value, out, sizeof(out), file);
  return read == strlen(default_value) && strcmp(out, default_value) == 0;
}

bool IsAbsent(const char* section, const char* key, const char* file) {
  return GivesDefault(section, key, file, kAbsentA) && GivesDefault(section, key, file, kAbsentB);
}

// A deleting write creates an empty file where there is none (Windows); a
// missing file has nothing to delete.
bool IsMissingFile(const char* file) {
  return GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES &&
         GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool DeleteWithSystem(const char* section, const char* key, const char* file) {
  if (section == nullptr || key == nullptr || file == nullptr || *file == '\0') return false;
  if (IsMissingFile(file)) return true;
  char spare_section[1];
  char spare_key[1];
  std::lock_guard<std::mutex> lock(g_edit_mutex);
  return WritePrivateProfileStringA(WritableIfEmpty(section, spare_section),
                                    WritableIfEmpty(key, spare_key), nullptr, file) != FALSE;
}

// The whole file; "" for a missing one. False when it cannot be read.
bool ReadWholeFile(const char* file, std::string* content) {
  content->clear();
  const HANDLE handle = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  char chunk[65536];
  DWORD read = 0;
  bool ok = true;
  while ((ok = ReadFile(handle, chunk, sizeof(chunk), &read, nullptr) != FALSE) && read > 0) {
    content->append(chunk, read);
  }
  CloseHandle(handle);
  return ok;
}

}  // namespace

int32_t ReadProfileString(const char* section, const char* key, const char* default_value,
                          char* out, int32_t capacity, const char* file) {
  if (out == nullptr || capacity <= 0) return 0;
  // A null section or key would list names instead of reading a value.
  if (section == nullptr || key == nullptr) {
    out[0] = '\0';
    return 0;
  }
  // A null file name would read WIN.INI; an empty one gives the default.
  return static_cast<int32_t>(
      ReadSystem(section, key, default_value == nullptr ? "" : default_value, out,
                 static_cast<DWORD>(capacity), file == nullptr ? "" : file));
}

int32_t ReadProfileValue(const char* section, const char* key, char* out, int32_t capacity,
                         const char* file, bool* found) {
  const int32_t read = ReadProfileString(section, key, "", out, capacity, file);
  if (found != nullptr) {
    // A value that was copied is there; an empty result may be an empty
    // value or none.
    *found = section != nullptr && key != nullptr && file != nullptr &&
             (read > 0 || !IsAbsent(section, key, file));
  }
  return read;
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* file) {
  // Null key or value would delete; a null file name would write WIN.INI.
  if (section == nullptr || key == nullptr || value == nullptr || file == nullptr) return false;
  char spare_section[1];
  char spare_key[1];
  std::lock_guard<std::mutex> lock(g_edit_mutex);
  return WritePrivateProfileStringA(WritableIfEmpty(section, spare_section),
                                    WritableIfEmpty(key, spare_key), value, file) != FALSE;
}

bool DeleteProfileKey(const char* section, const char* key, const char* file) {
  return DeleteWithSystem(section, key, file);
}

bool EditProfileFile(const char* file, const std::function<bool(std::string& content)>& edit) {
  if (file == nullptr || *file == '\0' || !edit) return false;
  try {
    std::lock_guard<std::mutex> lock(g_edit_mutex);
    std::string content;
    if (!ReadWholeFile(file, &content)) return false;
    std::string edited = content;
    if (!edit(edited)) return false;
    return edited == content || ReplaceFileContents(file, edited);
  } catch (...) {
    return false;
  }
}

bool RewriteProfileFile(const char* file, const std::function<bool(const ByteSink& write)>& produce) {
  if (file == nullptr || *file == '\0' || !produce) return false;
  try {
    std::lock_guard<std::mutex> lock(g_edit_mutex);
    std::string bytes;
    const ByteSink write = [&bytes](std::string_view piece) {
      bytes.append(piece);
      return true;
    };
    return produce(write) && ReplaceFileContents(file, bytes);
  } catch (...) {
    return false;
  }
}

// The system keeps no copies of ours to drop.
void DropProfileCache() {}

}  // namespace orvak::platform
