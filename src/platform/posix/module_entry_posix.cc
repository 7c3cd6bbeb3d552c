// Process attach and detach for a module on Linux, where there is no DllMain:
// a static object of the module runs attach when the module's initialisers
// run and detach when it is unloaded (dlclose) or the process exits.
#include "platform/module_entry.h"

namespace orvak {
namespace {

class ModuleEntry {
 public:
  ModuleEntry() { OnModuleAttach(platform::OwnModuleHandle()); }
  ~ModuleEntry() { OnModuleDetach(); }
};

ModuleEntry g_module_entry;

}  // namespace
}  // namespace orvak
