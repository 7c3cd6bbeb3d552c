/*
 * Each constructor obtains one component and remembers the factory it came from; Detach and the
 * destructor both clear component_, so a component is given up once at most.
 */
#include "runtime/orvak_ptr.h"

#include "base/debug_print.h"
#include "module/factory_loader.h"
#include "module/module_state.h"
#include "orvak/ids.h"

namespace orvak {

TOrvakPtr::TOrvakPtr(const char* registry_path, uint32_t component_id) {
  RegistryPathCopy module_path;
  const char* path = registry_path;
  if (path == nullptr || *path == '\0') {
    // The copy is declared outside this block because path points into it until the factory call.
    module_path = RegistryPath();
    path = module_path.text;
  }
  if (component_id == 0) DebugPrintBounded("[Orvak_Error] TOrvakPtr with ComponentId = 0\n");
  component_ = ObtainFromFactory(path, component_id, 0, &factory_);
}

TOrvakPtr::TOrvakPtr(RegistryServiceTag) {
  component_ = ObtainFromFactory(RegistryPath().text, ID_REGISTRY_SERVICE, 0, &factory_);
}

TOrvakPtr::~TOrvakPtr() {
  if (component_ != nullptr) {
    // Cleared before the call, so code that Release runs finds the holder empty.
    IComponent* component = component_;
    component_ = nullptr;
    component->Release(0);
  }
}

IComponent* TOrvakPtr::Detach() {
  IComponent* component = component_;
  component_ = nullptr;
  return component;
}

}  // namespace orvak
