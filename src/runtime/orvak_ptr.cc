#include "runtime/orvak_ptr.h"

#include "module/debug_print.h"
#include "module/factory_loader.h"
#include "module/module_state.h"
#include "orvak/ids.h"

namespace orvak {
namespace {

const char* PathOrModuleDefault(const char* registry_path) {
  return (registry_path == nullptr || *registry_path == '\0') ? RegistryPath() : registry_path;
}

// Every holder runs the whole factory lookup again: the factory module may
// have been handed over or reconfigured since the last one.
IComponent* ObtainComponent(const char* registry_path, uint32_t component_id, int32_t auto_release,
                            IComponentFactory** factory) {
  *factory = LoadComponentFactory(registry_path);
  if (*factory == nullptr) return nullptr;
  IComponent* component = (*factory)->CreateInstance(component_id, registry_path);
  if (component != nullptr) component->SetAutoRelease(auto_release);
  return component;
}

}  // namespace

TOrvakPtr::TOrvakPtr(const char* registry_path, uint32_t component_id) {
  const char* path = PathOrModuleDefault(registry_path);
  if (component_id == 0) DebugPrintBounded("[Orvak_Error] TOrvakPtr with ComponentId = 0\n");
  component_ = ObtainComponent(path, component_id, 0, &factory_);
}

TOrvakPtr::TOrvakPtr(RegistryServiceTag) {
  component_ = ObtainComponent(RegistryPath(), ID_REGISTRY_SERVICE, 0, &factory_);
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

FactoryHolder::FactoryHolder() {
  component_ = AsInterface<IComponentFactory>(
      ObtainComponent(RegistryPath(), ID_COMPONENT_FACTORY, 1, &factory_));
}

}  // namespace orvak
