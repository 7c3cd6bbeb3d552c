// Load, process attach and process detach of the module.
#include "components/textfile/text_file_component.h"
#include "module/creator_table.h"
#include "module/live_components.h"
#include "module/module_state.h"
#include "platform/module_entry.h"
#include "platform/profile.h"

namespace orvak {
namespace {

// Runs with the module's static initialisers: the live component map first,
// then the creators of the component classes, in the order GetComponentIDs
// lists them. The first AddCreator initialises the module lock.
class ComponentRegistration {
 public:
  ComponentRegistration() {
    InitLiveComponents();
    AddCreator(ID_TEXT_FILE, CreateTextFileComponent);
  }
};

ComponentRegistration g_component_registration;

}  // namespace

void OnModuleAttach(platform::ModuleHandle self) {
  SetModuleHandle(self);
  InitModuleLock();
  InitLiveComponents();
}

void OnModuleDetach() {
  platform::DropProfileCache();
  if (!ModuleLockReady()) return;
  ReportLeakedComponents();
  DestroyModuleLock();
}

}  // namespace orvak
