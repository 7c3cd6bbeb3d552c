// The per-component cache of services obtained from the component factory.
//
// Every component object carries one ServiceCache (the second base of its
// ComponentBase), which also carries the object's virtual destructor. The
// cache keeps at most one holder per component ID, from the first
// successful request until ReleaseService of that component, ReleaseAll or
// the object's destruction. A service handed out by an accessor stays owned
// by the cache: the caller neither releases it (except through
// ReleaseService) nor keeps it beyond the owning component's life.
//
// Registry paths: null or empty means the module's registry path.
//
// Thread safety: none; the cache belongs to one component object, which is
// used by one thread at a time.
#ifndef ORVAK_RUNTIME_SERVICE_CACHE_H_
#define ORVAK_RUNTIME_SERVICE_CACHE_H_

#include <stdint.h>

#include <map>
#include <memory>

#include "orvak/component.h"
#include "orvak/factory.h"
#include "orvak/ids.h"
#include "orvak/text_file.h"
#include "runtime/orvak_ptr.h"

namespace orvak {

class ServiceCache {
 public:
  ServiceCache();
  // Releases whatever is still cached (ReleaseAll).
  virtual ~ServiceCache();

  ServiceCache(const ServiceCache&) = delete;
  ServiceCache& operator=(const ServiceCache&) = delete;

  // The service of that ID (3, 64, 65, 183): 1 with it in *out, obtained on
  // first use and cached; 0 when out is null or the service cannot be had
  // (*out untouched, nothing cached: the next call tries again).
  int32_t GetMemoryService(IMemoryService** out, const char* registry_path) {
    return GetTypedService(out, ID_MEMORY_SERVICE, registry_path);
  }
  int32_t GetCryptService(ICryptService** out, const char* registry_path) {
    return GetTypedService(out, ID_CRYPT_SERVICE, registry_path);
  }
  int32_t GetHashService(IHashService** out, const char* registry_path) {
    return GetTypedService(out, ID_HASH_SERVICE, registry_path);
  }
  int32_t GetTextFileService(ITextFile** out, const char* registry_path) {
    return GetTypedService(out, ID_TEXT_FILE, registry_path);
  }

  // A new component of component_id that the caller owns and ends with
  // ReleaseService (or its Release(0)): 1 with it in *out; 0 when out is
  // null or it cannot be had (*out untouched). Never cached.
  template <class Interface>
  int32_t CreateDetached(Interface** out, uint32_t component_id, const char* registry_path) {
    if (out == nullptr) return 0;
    return StoreAs(CreateDetachedComponent(component_id, registry_path), out);
  }

  // Releases the component *ref points to, once: a cached one leaves the
  // cache, any other is released as it is. 1 with *ref set to null; 0 when
  // ref or *ref is null.
  template <class Interface>
  int32_t ReleaseService(Interface** ref) {
    if (ref == nullptr || *ref == nullptr) return 0;
    ReleaseComponent(*ref);
    *ref = nullptr;
    return 1;
  }

  // Releases every cached service, in ascending order of component ID, and
  // empties the cache.
  void ReleaseAll();

  // A block of at least size bytes from the memory service (cached like any
  // other service), charged to owner_id (the calling component's ID), zeroed
  // when zero_fill is non-zero: 1 with it in *out. 0 with *out untouched
  // when out is null, size is negative, or no memory service or block can be
  // had.
  int32_t AllocateMemory(void** out, int32_t size, int32_t zero_fill, uint32_t owner_id);
  // Gives back a block from AllocateMemory: the memory service's Free
  // result, or 0 when there is no memory service.
  int32_t FreeMemory(void* block);

 private:
  template <class Interface>
  int32_t GetTypedService(Interface** out, uint32_t component_id, const char* registry_path) {
    if (out == nullptr) return 0;
    return StoreAs(GetService(component_id, registry_path), out);
  }
  // 1 with component in *out as the interface of its ID; 0 for null.
  template <class Interface>
  static int32_t StoreAs(IComponent* component, Interface** out) {
    if (component == nullptr) return 0;
    *out = AsInterface<Interface>(component);
    return 1;
  }
  IComponent* GetService(uint32_t component_id, const char* registry_path);
  IComponent* CreateDetachedComponent(uint32_t component_id, const char* registry_path);
  void ReleaseComponent(IComponent* component);

  std::map<uint32_t, std::unique_ptr<TOrvakPtr>> services_;
};

}  // namespace orvak

#endif  // ORVAK_RUNTIME_SERVICE_CACHE_H_
