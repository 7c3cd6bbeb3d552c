// The common slots (0-4) of the factory module's own objects. They are not
// recorded in any module's live map: a service ends with its one Release,
// the component factory never ends by Release.
#ifndef ORVAK_FACTORY_FACTORY_COMPONENT_H_
#define ORVAK_FACTORY_FACTORY_COMPONENT_H_

#include <stdint.h>

#include <atomic>

namespace orvak::fact {

// Slots 0, 1, 3 and 4 for Interface; the object answers kId.
template <typename Interface, uint32_t kId>
class FactoryComponent : public Interface {
 public:
  uint32_t GetComponentID() noexcept override { return kId; }
  int32_t GetVersion() noexcept override { return 1; }
  int32_t GetAutoRelease() noexcept override {
    return auto_release_.load(std::memory_order_relaxed);
  }
  void SetAutoRelease(int32_t value) noexcept override {
    auto_release_.store(value, std::memory_order_relaxed);
  }

 protected:
  ~FactoryComponent() = default;

 private:
  // Atomic because the one component factory is shared by every thread.
  std::atomic<int32_t> auto_release_{0};
};

// A service: Release destroys it. Derived is the final class, so that the
// object is destroyed as what it is (the interfaces have no virtual
// destructor).
template <typename Derived, typename Interface, uint32_t kId>
class ServiceComponent : public FactoryComponent<Interface, kId> {
 public:
  void Release(int32_t /*flag*/) noexcept override { delete static_cast<Derived*>(this); }

 protected:
  ~ServiceComponent() = default;
};

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_FACTORY_COMPONENT_H_
