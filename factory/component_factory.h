// The component factory (component 361): creates the built-in services
// (memory 3, encryption 64, hash 65, registry 991) and every other
// component through the module that the configuration names for its ID.
//
// Configuration: the file that registryPath resolves to (base/
// config_chain.h: Configuration), section "<ID>", key "DLL", resolved
// exactly as the component module resolves the factory's own entry
// (ResolveModulePath: "NotUseDefaultDllPath", "DefaultValue" "DllPath").
// The module's CreateComponent is called with (ID, 361), so the component
// is recorded in that module's live map and belongs to the caller.
//
// Modules the factory loads stay loaded until they ask to be unloaded
// (RequestUnload, recorded only) and UnloadUnusedModules finds that their
// OrvakDllCanUnloadNow says 1. The factory never unloads a module on its
// own initiative: a module asks for its unload from inside its own code
// (the last Release, with its live map momentarily empty, so its
// OrvakDllCanUnloadNow already says 1), and a component's constructor calls
// CreateInstance before the component is in its module's map. Unloading
// from inside any slot could therefore pull the code from under a caller on
// the stack. The host calls UnloadUnusedModules when no thread is inside a
// component of those modules (for instance after it released everything).
//
// The object is never destroyed by Release; its owner (the factory module,
// at unload) destroys it, after which every service it made and every
// record it handed out is gone.
//
// Thread safety: every slot may be called from any thread; the factory
// never holds a lock of its own while it runs a module's code.
#ifndef ORVAK_FACTORY_COMPONENT_FACTORY_H_
#define ORVAK_FACTORY_COMPONENT_FACTORY_H_

#include "factory/factory_component.h"
#include "factory/log_settings.h"
#include "factory/memory_ledger.h"
#include "factory/module_list.h"
#include "orvak/factory.h"
#include "orvak/ids.h"

namespace orvak::fact {

// The creator ID the factory passes to a component module.
constexpr uint32_t kFactoryCreatorId = ID_COMPONENT_FACTORY;

class ComponentFactory final : public FactoryComponent<IComponentFactory, ID_COMPONENT_FACTORY> {
 public:
  ComponentFactory() = default;
  ComponentFactory(const ComponentFactory&) = delete;
  ComponentFactory& operator=(const ComponentFactory&) = delete;

  // Does nothing: the factory lives as long as its module.
  void Release(int32_t flag) noexcept override;
  // 361 gives this object. Null for an ID that no module is configured for,
  // a module that cannot be loaded or has no CreateComponent, or a module
  // that does not create the ID. A null registryPath is the default
  // configuration.
  IComponent* CreateInstance(uint32_t componentId, const char* registryPath) noexcept override;
  // Writes 0 to both masks first; 1 when the configuration was read. A null
  // out-pointer gives 0 without writing anything.
  int32_t GetLogSettings(const char* registryPath, uint32_t componentId, uint32_t* debugLevels,
                         uint32_t* fileLevels, SharedLogFile** record) noexcept override;
  int32_t UnloadUnusedModules() noexcept override;
  int32_t GetConfigFile(const char* registryPath, char* buffer, int32_t capacity) noexcept override;
  int32_t Reserved9() noexcept override;
  // 1 when module is one the factory loaded (the request is recorded),
  // else 0 (ignored).
  int32_t RequestUnload(OrvakModuleHandle module) noexcept override;

  MemoryLedger& memory_ledger() { return memory_ledger_; }
  const ModuleList& modules() const { return modules_; }

 private:
  IComponent* CreateRegistryService(const char* registry_path);
  IComponent* CreateThroughModule(uint32_t component_id, const char* registry_path);

  MemoryLedger memory_ledger_;
  LogSettings log_settings_;
  ModuleList modules_;
};

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_COMPONENT_FACTORY_H_
