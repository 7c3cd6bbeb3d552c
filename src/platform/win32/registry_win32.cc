// The registry store on Windows: the real registry under
// HKEY_CURRENT_USER\Software\Orvak.
#include "platform/registry.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

namespace orvak::platform {
namespace {

// Ends in a backslash so that a caller's path can be appended as it is.
constexpr char kStoreRoot[] = "Software\\Orvak\\";

HKEY ToHkey(RegistryKey key) { return reinterpret_cast<HKEY>(key); }

// The value's bytes as stored. A text value written by another program may
// lack its terminator, so the caller re-terminates what it gets.
bool QueryRawValue(HKEY key, const char* name, DWORD* type, std::vector<char>* bytes) {
  // The first query learns the size and the second fetches the bytes; the loop repeats only when
  // the value outgrew the buffer in between.
  while (true) {
    DWORD size = 0;
    LONG status = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    if (status != ERROR_SUCCESS) return false;
    // The extra byte keeps the buffer non-empty for a value of size 0, so the second call gets a
    // real pointer instead of becoming another size query.
    bytes->assign(size + 1, '\0');
    DWORD read = size;
    status =
        RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes->data()), &read);
    // Another writer may have made the value longer between the two calls.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return false;
    // Cut to what was really read, then terminated: a stored "ab" without terminator becomes three
    // bytes, and one that has its own simply gets a second.
    bytes->resize(read);
    bytes->push_back('\0');
    return true;
  }
}

}  // namespace

// On success the caller owns *key and must pass it to CloseRegistryKey. With a non-null key
// pointer, every failure leaves *key at 0, which the other functions here reject.
bool OpenRegistryKey(const char* /*store_file*/, const char* path, bool create, RegistryKey* key) {
  if (key == nullptr) return false;
  *key = 0;
  if (path == nullptr) return false;
  std::string full_path;
  try {
    full_path = std::string(kStoreRoot) + path;
  } catch (...) {
    return false;
  }
  HKEY opened = nullptr;
  // Both rights are requested together, so opening fails where either is denied, even for a caller
  // that only reads.
  const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE;
  LONG status = create ? RegCreateKeyExA(HKEY_CURRENT_USER, full_path.c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, access, nullptr, &opened, nullptr)
                       : RegOpenKeyExA(HKEY_CURRENT_USER, full_path.c_str(), 0, access, &opened);
  if (status != ERROR_SUCCESS) return false;
  *key = reinterpret_cast<RegistryKey>(opened);
  return true;
}

bool CloseRegistryKey(RegistryKey key) {
  if (key == 0) return false;
  return RegCloseKey(ToHkey(key)) == ERROR_SUCCESS;
}

bool ReadRegistryText(RegistryKey key, const char* name, char* out, int32_t capacity,
                      int32_t* length) {
  if (key == 0 || name == nullptr || out == nullptr || capacity <= 0 || length == nullptr) {
    return false;
  }
  try {
    DWORD type = 0;
    std::vector<char> bytes;
    if (!QueryRawValue(ToHkey(key), name, &type, &bytes)) return false;
    // REG_EXPAND_SZ text is returned as stored, with its %NAME% references unexpanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    size_t text_length = strlen(bytes.data());
    // The text is never truncated: "abc" needs a capacity of 4, and with 3 the call fails, leaving
    // out and *length untouched.
    if (text_length + 1 > static_cast<size_t>(capacity)) return false;
    memcpy(out, bytes.data(), text_length + 1);
    *length = static_cast<int32_t>(text_length);
    return true;
  } catch (...) {
    return false;
  }
}

bool WriteRegistryText(RegistryKey key, const char* name, const char* text) {
  if (key == 0 || name == nullptr || text == nullptr) return false;
  const size_t length = strlen(text);
  if (length > static_cast<size_t>(kMaxRegistryTextLength)) return false;
  // The stored size includes the terminator, so "abc" is written as 4 bytes.
  const DWORD size = static_cast<DWORD>(length + 1);
  return RegSetValueExA(ToHkey(key), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) ==
         ERROR_SUCCESS;
}

bool DeleteRegistryValue(RegistryKey key, const char* name) {
  if (key == 0 || name == nullptr) return false;
  // A value that does not exist makes this false too.
  return RegDeleteValueA(ToHkey(key), name) == ERROR_SUCCESS;
}

}  // namespace orvak::platform
