// The OrvFact module: its one export and its process attach and detach.
#include <stdint.h>

#include <memory>
#include <new>

#include "base/config_chain.h"
#include "factory/component_factory.h"
#include "orvak/exports.h"
#include "orvak/ids.h"
#include "platform/module_entry.h"
#include "platform/profile.h"
#include "platform_export.h"

namespace orvak {
namespace {

// The module's one component factory, created at process attach and
// destroyed at detach. A plain pointer, not an object with a destructor of
// its own: the detach handler must find it alive to report the memory
// still allocated, whatever order the static destructors run in.
fact::ComponentFactory* g_factory = nullptr;

}  // namespace

void OnModuleAttach(platform::ModuleHandle /*self*/) {
  if (g_factory == nullptr) g_factory = new (std::nothrow) fact::ComponentFactory;
}

void OnModuleDetach() {
  std::unique_ptr<fact::ComponentFactory> factory(g_factory);
  g_factory = nullptr;
  if (factory != nullptr) factory->memory_ledger().ReportLeaks();
  platform::DropProfileCache();
  DropConfigSnapshots();
}

}  // namespace orvak

// The component factory for 361, whatever the creator ID; null for any
// other component ID.
extern "C" ORVAK_EXPORT OrvakComponent* CreateComponent(uint32_t componentId,
                                                        uint32_t /*creatorId*/) {
  if (componentId != ID_COMPONENT_FACTORY) return nullptr;
  return orvak::g_factory;
}
