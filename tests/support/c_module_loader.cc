/*
 * Gives test programs in C the platform's module loader, whose namespaced C++ functions they
 * cannot call.
 */
#include "support/c_module_loader.h"

#include "os/module_loader.h"
#include "support/module_paths.h"

extern "C" void* TestLoadUtilModule(void) {
  return orvak::platform::LoadModule(orvak::testing::UtilModulePath().c_str());
}

extern "C" void* TestFindExport(void* module, const char* name) {
  return orvak::platform::FindSymbol(module, name);
}
