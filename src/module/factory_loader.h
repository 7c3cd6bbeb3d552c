// Finding and loading the factory module and obtaining the component factory.
#ifndef ORVAK_MODULE_FACTORY_LOADER_H_
#define ORVAK_MODULE_FACTORY_LOADER_H_

#include "orvak/factory.h"
#include "platform/module_loader.h"

namespace orvak {

// The handle set by SetFactoryHandle, or the factory module that the
// configuration named by name (null or empty: the default) resolves to,
// loaded (one more reference, never dropped). Null on failure.
platform::ModuleHandle LoadFactoryModule(const char* name);

// The component factory of that module (its CreateComponent(361, 0)), or
// null after the failure messages. The factory is never released.
IComponentFactory* LoadComponentFactory(const char* name);

}  // namespace orvak

#endif  // ORVAK_MODULE_FACTORY_LOADER_H_
