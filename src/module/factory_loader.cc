#include "module/factory_loader.h"

#include "base/config_chain.h"
#include "base/debug_print.h"
#include "module/module_state.h"

namespace orvak {

namespace {

// The line after the fixed load message: the path the loader was given and
// the system's reason, or why no path was tried at all.
void ReportLoadFailure(const FactoryLoadFailure& failure) {
  if (failure.path[0] != '\0') {
    DebugPrintBounded("[Orvak_Error] Tried %s: %s\n", failure.path, failure.error.reason);
  } else {
    DebugPrintBounded("[Orvak_Error] No module path tried: %s\n", failure.error.reason);
  }
}

}  // namespace

platform::ModuleHandle LoadFactoryModule(const char* name, FactoryLoadFailure* failure) {
  FactoryLoadFailure ignored;
  if (failure == nullptr) failure = &ignored;
  failure->path[0] = '\0';
  failure->error.reason[0] = '\0';
  platform::ModuleHandle handle = FactoryModuleHandle();
  if (handle != nullptr) return handle;
  // A path that could not be resolved whole (cut, or a redirect cycle) is
  // never handed to the loader.
  char config_file[kMaxPathBuffer] = {};
  if (!ResolveConfigFile(name, config_file, kMaxPathBuffer)) {
    FormatToBuffer(failure->error.reason, sizeof(failure->error.reason), 1,
                   "the configuration %s leads to too long a path or a redirect cycle",
                   name != nullptr && *name != '\0' ? name : "Orvak.ini");
    return nullptr;
  }
  char module_path[kMaxPathBuffer] = {};
  if (!ResolveModulePath(config_file, "361", module_path, kMaxPathBuffer)) {
    FormatToBuffer(failure->error.reason, sizeof(failure->error.reason), 1,
                   "the module path of [361] DLL in %s is too long", config_file);
    return nullptr;
  }
  CopyString(failure->path, sizeof(failure->path), module_path);
  return platform::LoadModule(module_path, &failure->error);
}

IComponentFactory* LoadComponentFactory(const char* name) {
  FactoryLoadFailure failure;
  platform::ModuleHandle handle = LoadFactoryModule(name, &failure);
  if (handle == nullptr) {
    DebugPrintBounded("[Orvak_Error] Load OrvFact.dll Fail.\n");
    ReportLoadFailure(failure);
    return nullptr;
  }
  auto create_component =
      reinterpret_cast<OrvakCreateComponentFn>(platform::FindSymbol(handle, "CreateComponent"));
  if (create_component == nullptr) {
    DebugPrintBounded("[Orvak_Error] Can't find CreateComponent().\n");
    DebugPrintBounded("[Orvak_Error] Create ComponentFactory in OrvFact.dll Fail\n");
    return nullptr;
  }
  IComponent* factory = create_component(ID_COMPONENT_FACTORY, 0);
  if (factory == nullptr) {
    DebugPrintBounded("[Orvak_Error] CreateComponent(ComponentId=%u) return null.\n",
                      static_cast<unsigned>(ID_COMPONENT_FACTORY));
    DebugPrintBounded("[Orvak_Error] Create ComponentFactory in OrvFact.dll Fail\n");
    return nullptr;
  }
  return static_cast<IComponentFactory*>(factory);
}

IComponent* ObtainFromFactory(const char* registry_path, uint32_t component_id,
                              int32_t auto_release, IComponentFactory** factory) {
  *factory = LoadComponentFactory(registry_path);
  if (*factory == nullptr) return nullptr;
  IComponent* component = (*factory)->CreateInstance(component_id, registry_path);
  if (component != nullptr) component->SetAutoRelease(auto_release);
  return component;
}

FactoryHolder::FactoryHolder() {
  component_ = AsInterface<IComponentFactory>(
      ObtainFromFactory(RegistryPath().text, ID_COMPONENT_FACTORY, 1, &factory_));
}

}  // namespace orvak
