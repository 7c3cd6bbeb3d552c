// The registry store on Linux: a profile file, one section per key path.
#include "platform/registry.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace orvak::platform {
namespace {

struct StoreKey {
  std::string file;
  std::string section;
};

StoreKey* FromHandle(RegistryKey key) { return reinterpret_cast<StoreKey*>(key); }

// The profile read cuts a long value to the buffer without saying so: read
// again with a larger buffer until the value is shorter than the room. The
// store writes no value longer than kMaxRegistryTextLength, so a longer
// one (written by hand) is not read.
bool ReadStoredValue(const StoreKey& key, const char* name, std::string* value) {
  constexpr size_t kLargestBuffer = static_cast<size_t>(kMaxRegistryTextLength) + 2;
  std::vector<char> buffer(512);
  for (;;) {
    bool found = false;
    const int32_t read =
        ReadProfileValue(key.section.c_str(), name, buffer.data(),
                         static_cast<int32_t>(buffer.size()), key.file.c_str(), &found);
    if (!found) return false;
    if (static_cast<size_t>(read) + 1 < buffer.size()) {
      value->assign(buffer.data(), static_cast<size_t>(read));
      return true;
    }
    if (buffer.size() == kLargestBuffer) return false;
    buffer.resize(std::min(buffer.size() * 2, kLargestBuffer));
  }
}

}  // namespace

bool OpenRegistryKey(const char* store_file, const char* path, bool /*create*/, RegistryKey* key) {
  if (key == nullptr) return false;
  *key = 0;
  if (store_file == nullptr || *store_file == '\0' || path == nullptr) return false;
  // A section exists as soon as a value is written to it, so creating and
  // opening a key are the same here.
  std::unique_ptr<StoreKey> opened(new (std::nothrow) StoreKey);
  if (opened == nullptr) return false;
  try {
    opened->file = store_file;
    opened->section = path;
  } catch (const std::bad_alloc&) {
    return false;
  }
  *key = reinterpret_cast<RegistryKey>(opened.release());
  return true;
}

bool CloseRegistryKey(RegistryKey key) {
  if (key == 0) return false;
  std::unique_ptr<StoreKey> closed(FromHandle(key));
  return true;
}

bool ReadRegistryText(RegistryKey key, const char* name, char* out, int32_t capacity,
                      int32_t* length) {
  if (key == 0 || name == nullptr || out == nullptr || capacity <= 0 || length == nullptr) {
    return false;
  }
  try {
    std::string value;
    if (!ReadStoredValue(*FromHandle(key), name, &value)) return false;
    if (value.size() + 1 > static_cast<size_t>(capacity)) return false;
    memcpy(out, value.c_str(), value.size() + 1);
    *length = static_cast<int32_t>(value.size());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WriteRegistryText(RegistryKey key, const char* name, const char* text) {
  if (key == 0 || name == nullptr || text == nullptr) return false;
  if (strlen(text) > static_cast<size_t>(kMaxRegistryTextLength)) return false;
  const StoreKey& store_key = *FromHandle(key);
  // The profile read strips one outer pair of quotes and the blanks around a
  // value. Writing every value inside quotes makes it come back exactly,
  // quotes and blanks of its own included; a hand-written value without
  // quotes reads as usual.
  try {
    std::string quoted = std::string("\"") + text + "\"";
    return WriteProfileString(store_key.section.c_str(), name, quoted.c_str(),
                              store_key.file.c_str());
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DeleteRegistryValue(RegistryKey key, const char* name) {
  if (key == 0 || name == nullptr) return false;
  const StoreKey& store_key = *FromHandle(key);
  bool found = false;
  ReadProfileValue(store_key.section.c_str(), name, nullptr, 0, store_key.file.c_str(), &found);
  return found && DeleteProfileKey(store_key.section.c_str(), name, store_key.file.c_str());
}

}  // namespace orvak::platform
