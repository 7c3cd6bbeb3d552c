// The registry service (component 991): text values under keys of the
// framework's registry store (platform/registry.h): the real registry under
// HKEY_CURRENT_USER\Software\Orvak on Windows, the configured profile file
// on Linux.
//
// Only the root kRegistryRoot and text values (kRegistryText) are served.
// Key paths, value names and texts that one of the two stores could not
// hold faithfully are refused on both platforms, so that a deployment
// behaves alike on each: key paths and value names must be non-empty, free
// of control characters and of surrounding blanks, key paths free of '['
// and ']' and of a leading or trailing '\', value names free of '=' and not
// beginning with '[' or ';'; texts must not contain line breaks.
//
// The service owns the keys it opened: a key handle is only accepted by
// the service that opened it, and every key still open is closed when the
// service is released (callers such as the root path lookup never close
// theirs). One object is used by one thread at a time.
#ifndef ORVAK_FACTORY_REGISTRY_SERVICE_H_
#define ORVAK_FACTORY_REGISTRY_SERVICE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "factory/factory_component.h"
#include "orvak/factory.h"
#include "orvak/ids.h"

namespace orvak::fact {

class RegistryService final
    : public ServiceComponent<RegistryService, IRegistryService, ID_REGISTRY_SERVICE> {
 public:
  // store_file: the Linux store (see platform/registry.h); may be empty.
  explicit RegistryService(std::string store_file);
  ~RegistryService();
  RegistryService(const RegistryService&) = delete;
  RegistryService& operator=(const RegistryService&) = delete;

  // On failure *key is 0.
  int32_t CreateKey(uint32_t root, const char* path, uintptr_t* key) noexcept override;
  // A text value: type kRegistryText, data a text terminated within size
  // bytes (only the text up to its terminator is stored), at most
  // platform::kMaxRegistryTextLength bytes long: a longer text is refused,
  // since no QueryValue could read it back.
  int32_t SetValue(uintptr_t key, const char* name, uint32_t type, const void* data,
                   int32_t size) noexcept override;
  // 0 when the value was not there.
  int32_t DeleteValue(uintptr_t key, const char* name) noexcept override;
  // On failure *key is 0. The key must exist on Windows; on Linux any path
  // opens (reading a value of a path that has none fails).
  int32_t OpenKey(uint32_t root, const char* path, uint32_t options, uint32_t access,
                  uintptr_t* key) noexcept override;
  int32_t CloseKey(uintptr_t key) noexcept override;
  int32_t Reserved10() noexcept override;
  // On success *type is kRegistryText, data holds the terminated text and
  // *size its length plus one. Failure (0) writes nothing, also when the
  // text and its terminator do not fit in *size bytes.
  int32_t QueryValue(uintptr_t key, const char* name, uint32_t* type, void* data,
                     int32_t* size) noexcept override;

 private:
  int32_t Open(uint32_t root, const char* path, bool create, uintptr_t* key);
  bool IsOpen(uintptr_t key) const;

  std::string store_file_;
  std::vector<uintptr_t> open_keys_;
};

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_REGISTRY_SERVICE_H_
