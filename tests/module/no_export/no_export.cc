// A module without the factory export, for the loader's failure path.
#include "platform/module_entry.h"
#include "platform_export.h"

namespace orvak {
void OnModuleAttach(platform::ModuleHandle) {}
void OnModuleDetach() {}
}  // namespace orvak

extern "C" ORVAK_EXPORT int NotTheFactory() { return 0; }
