#include "runtime/orvak_ptr.h"

#include "base/debug_print.h"
#include "module/module_state.h"
#include "orvak/ids.h"

namespace orvak {
namespace {

const char* PathOrModuleDefault(const char* registry_path) {
  return (registry_path == nullptr || *registry_path == '\0') ? RegistryPath() : registry_path;
}

}  // namespace

TOrvakPtr::TOrvakPtr(const char* registry_path, uint32_t component_id) {
  const char* path = PathOrModuleDefault(registry_path);
  if (component_id == 0) DebugPrintBounded("[Orvak_Error] TOrvakPtr with ComponentId = 0\n");
  component_ = ObtainFromFactory(path, component_id, 0, &factory_);
}

TOrvakPtr::TOrvakPtr(RegistryServiceTag) {
  component_ = ObtainFromFactory(RegistryPath(), ID_REGISTRY_SERVICE, 0, &factory_);
}

TOrvakPtr::~TOrvakPtr() {
  if (component_ != nullptr) {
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
