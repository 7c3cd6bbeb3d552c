// Finding and loading the factory module and obtaining the component factory.
#ifndef ORVAK_MODULE_FACTORY_LOADER_H_
#define ORVAK_MODULE_FACTORY_LOADER_H_

#include <stdint.h>

#include "base/as_interface.h"
#include "base/limits.h"
#include "orvak/component.h"
#include "orvak/exports.h"
#include "orvak/factory.h"
#include "os/module_loader.h"

namespace orvak {

// Why LoadFactoryModule gave no module: the path it handed to the loader
// (empty when the configuration gave none) and the reason, both terminated.
struct FactoryLoadFailure {
  char path[kMaxPathBuffer];
  platform::ModuleLoadError error;
};

// How a lookup treats the configuration.
enum class FactoryLookup {
  // As the files are now: every change of the configuration chain is seen.
  kCurrent,
  // The module that the last successful current lookup under the same name
  // found, without looking at any file again; a current lookup when there
  // was none. For the unload request, which asks the factory this module's
  // components have been served by.
  kLastFound,
};

// The handle set by SetFactoryHandle, or the factory module that the
// configuration named by name (null or empty: the default) resolves to,
// loaded. A module is loaded once per path and never unloaded by this
// module, so a later lookup that resolves to the same path finds it without
// asking the system loader again. Null on failure, when failure (if given)
// says what was tried and why it failed.
platform::ModuleHandle LoadFactoryModule(const char* name, FactoryLoadFailure* failure = nullptr,
                                         FactoryLookup lookup = FactoryLookup::kCurrent);

// The CreateComponent export of module (null when it has none or module is
// null). Kept for a module that this module loaded, which it never unloads;
// looked up each time for any other module, which its loader may unload.
OrvakCreateComponentFn FactoryCreateFunction(platform::ModuleHandle module);

// The component factory of that module (its CreateComponent(361, 0)), or
// null after the failure messages. The factory is never released.
IComponentFactory* LoadComponentFactory(const char* name,
                                        FactoryLookup lookup = FactoryLookup::kCurrent);

// Runs the whole factory lookup under registry_path and asks the factory for
// component_id, whose auto-release flag is then set to auto_release. Null
// when the factory or the component cannot be had; *factory receives the
// factory (null when none was found). Every current lookup looks at the
// configuration again: the factory module may have been handed over or
// reconfigured since.
IComponent* ObtainFromFactory(const char* registry_path, uint32_t component_id,
                              int32_t auto_release, IComponentFactory** factory,
                              FactoryLookup lookup = FactoryLookup::kCurrent);

// The factory component (361) for the module's unload request: obtained
// under the module's registry path (FactoryLookup::kLastFound) with its
// auto-release flag set to 1, and never released (the destructor leaves it
// alone).
class FactoryHolder {
 public:
  FactoryHolder();
  ~FactoryHolder() = default;

  FactoryHolder(const FactoryHolder&) = delete;
  FactoryHolder& operator=(const FactoryHolder&) = delete;

  // The factory component, or null when it could not be had.
  IComponentFactory* component() const { return component_; }
  // The factory that created it (null when none was found).
  IComponentFactory* factory() const { return factory_; }

 private:
  IComponentFactory* component_ = nullptr;
  IComponentFactory* factory_ = nullptr;
};

}  // namespace orvak

#endif  // ORVAK_MODULE_FACTORY_LOADER_H_
