// Load, process attach and process detach of the module.
#include "base/config_chain.h"
#include "module/live_components.h"
#include "module/module_state.h"
#include "platform/module_entry.h"
#include "platform/profile.h"

namespace orvak {

void OnModuleAttach(platform::ModuleHandle self) {
  SetModuleHandle(self);
  InitModuleLock();
  InitLiveComponents();
}

void OnModuleDetach() {
  platform::DropProfileCache();
  DropConfigSnapshots();
  if (!ModuleLockReady()) return;
  ReportLeakedComponents();
  DestroyModuleLock();
}

}  // namespace orvak
