// Holders of components that the component factory creates.
//
// A holder obtains one component through the factory of the factory module
// (looked up on every construction, as the configuration is then) and owns
// it alone: it is copied nowhere. Holders take no lock; each is used by one
// thread at a time, while constructions on several threads may run at once.
#ifndef ORVAK_RUNTIME_ORVAK_PTR_H_
#define ORVAK_RUNTIME_ORVAK_PTR_H_

#include <stdint.h>

#include "base/as_interface.h"
#include "orvak/component.h"
#include "orvak/factory.h"

namespace orvak {

// Selects the holder constructor that obtains the registry service (991).
struct RegistryServiceTag {};
inline constexpr RegistryServiceTag kRegistryService{};

// Owns one component obtained from the factory and releases it (Release(0))
// when it ends. The factory itself is never released.
class TOrvakPtr {
 public:
  // Obtains component_id under registry_path (null or empty: the module's
  // registry path) and sets its auto-release flag to 0. An ID of 0 is
  // reported on the debugger output and still asked for. Holds nothing when
  // the factory or the component cannot be had.
  TOrvakPtr(const char* registry_path, uint32_t component_id);
  // Obtains the registry service under the module's registry path.
  explicit TOrvakPtr(RegistryServiceTag);
  virtual ~TOrvakPtr();

  TOrvakPtr(const TOrvakPtr&) = delete;
  TOrvakPtr& operator=(const TOrvakPtr&) = delete;

  // The held component, or null.
  IComponent* component() const { return component_; }
  // The held component as its own interface type, or null. The caller names
  // the interface of the ID it asked for.
  template <class Interface>
  Interface* get() const {
    return AsInterface<Interface>(component_);
  }
  // The factory that created the component (null when none was found).
  IComponentFactory* factory() const { return factory_; }

  // Hands the component to the caller, who then owns it; the holder holds
  // nothing from then on.
  IComponent* Detach();

 private:
  IComponent* component_ = nullptr;
  IComponentFactory* factory_ = nullptr;
};

}  // namespace orvak

#endif  // ORVAK_RUNTIME_ORVAK_PTR_H_
