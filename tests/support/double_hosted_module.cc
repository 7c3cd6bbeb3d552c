#include "support/double_hosted_module.h"

#include "os/module_loader.h"
#include "support/module_paths.h"

namespace orvak::testing {

DoubleHostedModule& DoubleHostedModule::Get() {
  // Never destroyed: the module keeps using the double until the process
  // ends.
  static DoubleHostedModule* module = new DoubleHostedModule();
  return *module;
}

DoubleHostedModule::DoubleHostedModule() {
  platform::ModuleHandle module = platform::LoadModule(UtilModulePath().c_str());
  if (module == nullptr) return;
  reinterpret_cast<OrvakSetFactoryHandleFn>(platform::FindSymbol(module, "SetFactoryHandle"))(
      factory_.handle());
  create_ =
      reinterpret_cast<OrvakCreateComponentFn>(platform::FindSymbol(module, "CreateComponent"));
}

}  // namespace orvak::testing
