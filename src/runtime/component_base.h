// ComponentBase: what every component class of the module shares.
//
// Layering of a component class with ID n:
//   1. its interface: the common IComponent slots 0-4, its own operations
//      from slot 5, then OnFinalRelease and GetRegistryPath as its last two
//      slots (the interface declares them);
//   2. ComponentBase<Interface, n>: derives from the interface first and
//      from ServiceCache second, which carries the object's virtual
//      destructor; it implements the common slots, Release and
//      GetRegistryPath;
//   3. the concrete class, which implements the interface's operations and
//      OnFinalRelease and is constructed by CreateComponentObject.
//
// A component has no reference count: the first Release (while the module's
// DllSafe setting is non-zero) ends it. Objects are used by one thread at a
// time and have no lock of their own.
#ifndef ORVAK_RUNTIME_COMPONENT_BASE_H_
#define ORVAK_RUNTIME_COMPONENT_BASE_H_

#include <stdint.h>

#include <atomic>
#include <new>

#include "orvak/component.h"
#include "orvak/ids.h"
#include "runtime/service_cache.h"

namespace orvak {

// GetRegistryPath of every component: copies path, or the module's registry
// path when path is null or empty, into buffer when buffer is present,
// capacity > 0 and the text fits; otherwise buffer is left as it was.
void CopyRegistryPath(const char* path, char* buffer, int32_t capacity);

// The destructor's consistency check: raises a debug break when the object
// is destroyed without having gone through Release.
void CheckReleasedBeforeDestruction(int32_t final_release_pending);

// Whether a Release ends its component now: not while the module's DllSafe
// setting is 0.
bool ReleaseEndsComponents();

// Release's last step: destroys object (through the virtual destructor
// ServiceCache carries) and removes former_address from the module's live
// component map, as one step under the module lock. Otherwise a component
// created on another thread in between could get the same address, have its
// record replaced by this removal and later be reported as unknown.
void DestroyAndForget(ServiceCache* object, IComponent* former_address, uint32_t component_id);

template <class Interface, uint32_t kComponentId>
class ComponentBase : public Interface, public ServiceCache {
 public:
  ComponentBase(const ComponentBase&) = delete;
  ComponentBase& operator=(const ComponentBase&) = delete;

  uint32_t GetComponentID() noexcept override { return kComponentId; }
  int32_t GetVersion() noexcept override { return 1; }

  // Ends the component: OnFinalRelease (the concrete class's), every cached
  // service released in ascending ID order, the object destroyed, and the
  // module's live component map told (which may ask the factory to unload
  // the module). Does nothing while DllSafe is 0. The flag changes nothing.
  void Release(int32_t /*flag*/) noexcept override {
    if (!ReleaseEndsComponents()) return;
    if (final_release_pending_ != 0) {
      this->OnFinalRelease();
      ReleaseAll();
      final_release_pending_ = 0;
    }
    const uint32_t component_id = this->GetComponentID();
    // Kept only as the map's key: the object is gone when it is used.
    DestroyAndForget(this, InterfacePointer(), component_id);
  }

  // The flag hands a component over: an owner sets it, perhaps from its own
  // thread, and OrvakDllFreeMap reads it on another and may then free the
  // object. Release/acquire makes every write of the owner before setting
  // the flag visible to the thread that frees it.
  int32_t GetAutoRelease() noexcept override {
    return auto_release_.load(std::memory_order_acquire);
  }
  void SetAutoRelease(int32_t value) noexcept override {
    auto_release_.store(value, std::memory_order_release);
  }

  void GetRegistryPath(const char* path, char* buffer, int32_t capacity) noexcept override {
    CopyRegistryPath(path, buffer, capacity);
  }

  // The interface pointer the module hands out for this object.
  IComponent* InterfacePointer() { return static_cast<Interface*>(this); }

 protected:
  ComponentBase() = default;
  ~ComponentBase() override { CheckReleasedBeforeDestruction(final_release_pending_); }

 private:
  int32_t final_release_pending_ = 1;
  std::atomic<int32_t> auto_release_{0};
  static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t), "a 32-bit field");
};

// The creator the creator table holds for Component: allocates and
// constructs one object and returns its interface pointer; null when the
// allocation fails. When construction throws, the memory is freed and the
// exception passes on (CreateComponent keeps it from crossing the export).
// The object is destroyed by its Release.
template <class Component>
IComponent* CreateComponentObject() {
  Component* object = new (std::nothrow) Component();
  return object != nullptr ? object->InterfacePointer() : nullptr;
}

}  // namespace orvak

#endif  // ORVAK_RUNTIME_COMPONENT_BASE_H_
