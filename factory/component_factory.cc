/*
 * Turns a component ID and a configuration path into an object, which is either a service built
 * here or one that a configured module creates. CreateInstance chooses between the two; for a
 * module it loads the file, enters it in modules_, runs its CreateComponent and leaves it again.
 * RequestUnload only marks a module, and UnloadUnusedModules later asks the marked ones and drops
 * their references. Calls that need a configuration resolve it anew from the path they are given,
 * so no call depends on an earlier one having set it.
 */
#include "factory/component_factory.h"

#include <stdio.h>

#include <new>
#include <string>

#include "base/bounded_string.h"
#include "base/config_chain.h"
#include "base/config_names.h"
#include "base/debug_print.h"
#include "factory/crypt_service.h"
#include "factory/factory_config.h"
#include "factory/hash_service.h"
#include "factory/memory_service.h"
#include "factory/registry_service.h"
#include "orvak/exports.h"
#include "os/module_loader.h"

namespace orvak::fact {
namespace {

// Drops the references a list of books says the factory no longer keeps.
void DropReferences(platform::ModuleHandle handle, int32_t count) {
  // The system's loader counts loads per module, so the code is unmapped only when the last
  // reference goes; a count of 0 leaves the module as it is.
  for (; count > 0; --count) platform::UnloadModule(handle);
}

}  // namespace

void ComponentFactory::Release(int32_t /*flag*/) noexcept {}

IComponent* ComponentFactory::CreateInstance(uint32_t componentId,
                                             const char* registryPath) noexcept {
  switch (componentId) {
    case ID_COMPONENT_FACTORY:
      return this;
    case ID_MEMORY_SERVICE:
      return new (std::nothrow) MemoryService(memory_ledger_);
    case ID_CRYPT_SERVICE:
      return new (std::nothrow) CryptService;
    case ID_HASH_SERVICE:
      return new (std::nothrow) HashService;
    case ID_REGISTRY_SERVICE:
      return CreateRegistryService(registryPath);
    default:
      return CreateThroughModule(componentId, registryPath);
  }
}

IComponent* ComponentFactory::CreateRegistryService(const char* registry_path) {
  // Without a store file the Linux store refuses every key; Windows needs
  // none. Either way the service itself exists.
  char store_file[kMaxPathBuffer] = {};
  const Configuration config(registry_path);
  if (config.resolved()) {
    ResolveConfiguredFile(config.file(), config_names::kRegistrySection,
                          config_names::kRegistryFileKey, store_file, sizeof(store_file));
  }
  // The nothrow new covers only the object's own memory; its constructor can still throw
  // bad_alloc. CreateInstance is noexcept, so an exception that got past here would end the
  // process.
  try {
    return new (std::nothrow) RegistryService(store_file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

IComponent* ComponentFactory::CreateThroughModule(uint32_t component_id,
                                                  const char* registry_path) {
  const Configuration config(registry_path);
  if (!config.resolved()) {
    DebugPrint("OrvFact[Error]: cannot resolve the configuration \"%s\" for component %u\n",
               registry_path != nullptr ? registry_path : "", component_id);
    return nullptr;
  }
  // A 32-bit ID has at most ten decimal digits, so 16 bytes always hold the section name;
  // component 113 reads section "113".
  char section[16];
  snprintf(section, sizeof(section), "%u", component_id);
  char entry[kMaxPathBuffer] = {};
  config.file().ReadTrimmedValue(section, config_names::kModuleKey, entry, sizeof(entry));
  char module_path[kMaxPathBuffer] = {};
  if (entry[0] == '\0' ||
      !config.file().ResolveModulePath(section, module_path, sizeof(module_path))) {
    DebugPrint("OrvFact[Error]: no module for component %u in %s\n", component_id, config.path());
    return nullptr;
  }

  platform::ModuleLoadError load_error;
  platform::ModuleHandle module = platform::LoadModule(module_path, &load_error);
  if (module == nullptr) {
    DebugPrint("OrvFact[Error]: cannot load %s for component %u: %s\n", module_path, component_id,
               load_error.reason);
    return nullptr;
  }
  auto create =
      reinterpret_cast<OrvakCreateComponentFn>(platform::FindSymbol(module, "CreateComponent"));
  // A configuration naming this module itself would make it hold a
  // reference on itself that nothing could ever drop.
  if (create == nullptr || module == platform::OwnModuleHandle() ||
      !modules_.Enter(module, module_path)) {
    DebugPrint("OrvFact[Error]: %s cannot create component %u\n", module_path, component_id);
    // LoadModule has just taken a reference, so each refusal has to give that one back. References
    // from earlier creations through the same module are not touched.
    platform::UnloadModule(module);
    return nullptr;
  }
  // The module's code runs between Enter and Leave, so the list knows that a creation is under
  // way. A null component is passed on to the caller, and Leave runs in that case too.
  IComponent* component = create(component_id, kFactoryCreatorId);
  // Every creation loads the module again and so takes one more reference. Leave tells whether
  // this one is to be dropped; otherwise it is kept and counted for the later unload.
  if (modules_.Leave(module)) platform::UnloadModule(module);
  return component;
}

int32_t ComponentFactory::GetLogSettings(const char* registryPath, uint32_t componentId,
                                         uint32_t* debugLevels, uint32_t* fileLevels,
                                         SharedLogFile** record) noexcept {
  if (debugLevels == nullptr || fileLevels == nullptr || record == nullptr) return 0;
  *debugLevels = 0;
  *fileLevels = 0;
  const Configuration config(registryPath);
  // On this 0 both masks already read 0, but *record has not been written.
  if (!config.resolved()) return 0;
  log_settings_.Read(config.file(), componentId, debugLevels, fileLevels, record);
  return 1;
}

int32_t ComponentFactory::UnloadUnusedModules() noexcept {
  int32_t unloaded = 0;
  // The candidates are taken out of the list first, so each must end in one of the two branches:
  // all its references dropped, or put back.
  for (const LoadedModule& module : modules_.TakeUnloadCandidates()) {
    auto can_unload_now = reinterpret_cast<OrvakDllCanUnloadNowFn>(
        platform::FindSymbol(module.handle, "OrvakDllCanUnloadNow"));
    // A module without this export cannot say that it is idle, so it counts as still in use and
    // stays loaded.
    if (can_unload_now != nullptr && can_unload_now() == 1) {
      DropReferences(module.handle, module.references);
      // Counts modules, not references: one module loaded three times adds 1.
      ++unloaded;
    } else {
      // PutBack returns how many of the references the list does not keep, and only those are
      // dropped here.
      DropReferences(module.handle, modules_.PutBack(module));
    }
  }
  return unloaded;
}

int32_t ComponentFactory::GetConfigFile(const char* registryPath, char* buffer,
                                        int32_t capacity) noexcept {
  if (buffer == nullptr || capacity <= 0) return 0;
  const Configuration config(registryPath);
  if (!config.resolved()) return 0;
  return CopyString(buffer, capacity, config.path());
}

int32_t ComponentFactory::Reserved9() noexcept { return 0; }

int32_t ComponentFactory::RequestUnload(OrvakModuleHandle module) noexcept {
  if (module == nullptr) return 0;
  // A module the host loaded itself asks too, each time its last component
  // goes; that is expected, so it is refused quietly.
  if (!modules_.RequestUnload(module)) return 0;
  DebugPrint("OrvFact: unload request recorded\n");
  return 1;
}

}  // namespace orvak::fact
