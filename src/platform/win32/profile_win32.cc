#include "platform/profile.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// <windows.h> maps WriteProfileString to WriteProfileStringA, the WIN.INI
// writer; this file defines the seam function of that name.
#undef WriteProfileString

namespace orvak::platform {
namespace {

// The A functions are reported to write into an empty section or key name,
// which faults when the name is a literal in read-only memory.
const char* WritableIfEmpty(const char* name, char (&spare)[1]) {
  if (*name != '\0') return name;
  spare[0] = '\0';
  return spare;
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
  char spare_section[1];
  char spare_key[1];
  // A null file name would read WIN.INI; an empty one gives the default.
  return static_cast<int32_t>(GetPrivateProfileStringA(
      WritableIfEmpty(section, spare_section), WritableIfEmpty(key, spare_key),
      default_value == nullptr ? "" : default_value, out, static_cast<DWORD>(capacity),
      file == nullptr ? "" : file));
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* file) {
  // Null key or value would delete; a null file name would write WIN.INI.
  if (section == nullptr || key == nullptr || value == nullptr || file == nullptr) return false;
  char spare_section[1];
  char spare_key[1];
  return WritePrivateProfileStringA(WritableIfEmpty(section, spare_section),
                                    WritableIfEmpty(key, spare_key), value, file) != FALSE;
}

// The system keeps no copies of ours to drop.
void DropProfileCache() {}

}  // namespace orvak::platform
