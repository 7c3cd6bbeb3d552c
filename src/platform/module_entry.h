// Process attach and detach of a module.
//
// Each module (OrvUtil, OrvFact) defines these two functions; the platform's
// entry file, compiled into that module only, calls them: Windows from
// DllMain, Linux from a static object of the entry file. Attach runs while
// the module initialises, in no fixed order among its other static objects,
// so attach and detach use only constant-initialised state and statics that
// they construct on first use; detach runs when the module is unloaded or
// the process ends, before any static object that attach constructed is
// destroyed.
#ifndef ORVAK_PLATFORM_MODULE_ENTRY_H_
#define ORVAK_PLATFORM_MODULE_ENTRY_H_

#include "os/module_loader.h"

namespace orvak {

void OnModuleAttach(platform::ModuleHandle self);
void OnModuleDetach();

}  // namespace orvak

#endif  // ORVAK_PLATFORM_MODULE_ENTRY_H_
