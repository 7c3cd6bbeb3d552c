/*
 * Checks arguments before they reach the platform's registry store and tracks the handles it has
 * opened. CreateKey and OpenKey share Open, which records the new handle in open_keys_. The value
 * calls accept a handle only while it is listed there; CloseKey takes it off the list, and the
 * destructor closes what remains.
 */
#include "factory/registry_service.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

#include "platform/registry.h"

namespace orvak::fact {
namespace {

// Where char is signed, a byte such as 0xC3 is negative and would count as a control character;
// the cast makes it 195.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What both stores hold alike: no control characters, no blanks at either
// end (the profile file trims names).
bool IsPlainName(std::string_view name) {
  // The empty test comes first because front() and back() are undefined on an empty view.
  if (name.empty() || IsBlank(name.front()) || IsBlank(name.back())) return false;
  return std::none_of(name.begin(), name.end(), IsControl);
}

bool IsValidKeyPath(const char* path) {
  if (path == nullptr || !IsPlainName(path)) return false;
  std::string_view view(path);
  // "A\B" passes, "\A" and "A\" do not. IsPlainName has already refused an empty path, so front()
  // and back() are valid.
  return view.find_first_of("[]") == std::string_view::npos && view.front() != '\\' &&
         view.back() != '\\';
}

bool IsValidValueName(const char* name) {
  if (name == nullptr || !IsPlainName(name)) return false;
  return strchr(name, '=') == nullptr && name[0] != '[' && name[0] != ';';
}

// Looser than the name checks: tabs, outer blanks and an empty text pass.
bool IsValidText(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

RegistryService::RegistryService(std::string store_file) : store_file_(std::move(store_file)) {}

RegistryService::~RegistryService() {
  for (uintptr_t key : open_keys_) platform::CloseRegistryKey(key);
}

int32_t RegistryService::Open(uint32_t root, const char* path, bool create, uintptr_t* key) {
  if (key == nullptr) return 0;
  *key = 0;
  if (root != kRegistryRoot || !IsValidKeyPath(path)) return 0;
  platform::RegistryKey opened = 0;
  if (!platform::OpenRegistryKey(store_file_.c_str(), path, create, &opened)) return 0;
  try {
    // Growing the list may throw, and the noexcept callers would then end the process. The handle
    // is closed because nothing else would remember it.
    open_keys_.push_back(opened);
  } catch (const std::bad_alloc&) {
    platform::CloseRegistryKey(opened);
    return 0;
  }
  *key = opened;
  return 1;
}

bool RegistryService::IsOpen(uintptr_t key) const {
  return key != 0 && std::find(open_keys_.begin(), open_keys_.end(), key) != open_keys_.end();
}

int32_t RegistryService::CreateKey(uint32_t root, const char* path, uintptr_t* key) noexcept {
  return Open(root, path, true, key);
}

int32_t RegistryService::SetValue(uintptr_t key, const char* name, uint32_t type, const void* data,
                                  int32_t size) noexcept {
  if (!IsOpen(key) || !IsValidValueName(name) || type != kRegistryText || data == nullptr ||
      size <= 0) {
    return 0;
  }
  const char* text = static_cast<const char*>(data);
  // The search is bounded by size because data may lack a terminator. With size 4 and the bytes
  // 'a', 'b', 0, 'x', the text is "ab" and the 'x' is ignored.
  const void* terminator = memchr(text, '\0', static_cast<size_t>(size));
  if (terminator == nullptr) return 0;
  std::string_view view(text, static_cast<size_t>(static_cast<const char*>(terminator) - text));
  if (!IsValidText(view)) return 0;
  return platform::WriteRegistryText(key, name, text) ? 1 : 0;
}

int32_t RegistryService::DeleteValue(uintptr_t key, const char* name) noexcept {
  if (!IsOpen(key) || !IsValidValueName(name)) return 0;
  return platform::DeleteRegistryValue(key, name) ? 1 : 0;
}

int32_t RegistryService::OpenKey(uint32_t root, const char* path, uint32_t /*options*/,
                                 uint32_t /*access*/, uintptr_t* key) noexcept {
  return Open(root, path, false, key);
}

int32_t RegistryService::CloseKey(uintptr_t key) noexcept {
  auto found = std::find(open_keys_.begin(), open_keys_.end(), key);
  if (key == 0 || found == open_keys_.end()) return 0;
  // Delisted before closing, so even if the close fails the handle is refused from now on and the
  // destructor does not close it again.
  open_keys_.erase(found);
  return platform::CloseRegistryKey(key) ? 1 : 0;
}

int32_t RegistryService::Reserved10() noexcept { return 0; }

int32_t RegistryService::QueryValue(uintptr_t key, const char* name, uint32_t* type, void* data,
                                    int32_t* size) noexcept {
  if (!IsOpen(key) || !IsValidValueName(name) || type == nullptr || data == nullptr ||
      size == nullptr || *size <= 0) {
    return 0;
  }
  int32_t length = 0;
  // *size goes in as the buffer's capacity and is replaced only on success: for "abc", length is 3
  // and *size becomes 4.
  if (!platform::ReadRegistryText(key, name, static_cast<char*>(data), *size, &length)) return 0;
  *type = kRegistryText;
  *size = length + 1;
  return 1;
}

}  // namespace orvak::fact
