// The module's seven exports. No exception crosses them.
#include "orvak/exports.h"

#include <new>

#include "base/debug_print.h"
#include "exports/creator_table.h"
#include "module/live_components.h"
#include "module/module_state.h"
#include "platform_export.h"

namespace orvak {
namespace {

void ReportCreationFailure(const char* reason, uint32_t component_id, uint32_t creator_id) {
  DebugPrint("%s", reason);
  // Ended like every other message, so the next one starts a line of its own.
  DebugPrint("Orvak[Error]: ComponentID=%d CreatorID=%u\n", static_cast<int>(component_id),
             static_cast<unsigned>(creator_id));
}

IComponent* CallCreator(ComponentCreator creator) {
  try {
    return creator();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace
}  // namespace orvak

using orvak::IComponent;

extern "C" {

ORVAK_EXPORT OrvakComponent* CreateComponent(uint32_t componentId, uint32_t creatorId) {
  orvak::ComponentCreator creator = orvak::FindCreator(componentId);
  if (creator == nullptr) {
    orvak::ReportCreationFailure("Orvak[Error]: Can't find the factory method of Component\n",
                                 componentId, creatorId);
    return nullptr;
  }
  // The creator runs outside the module lock.
  IComponent* component = orvak::CallCreator(creator);
  if (component == nullptr) {
    orvak::ReportCreationFailure("Orvak[Error]:CreateComponent method return NULL.\n", componentId,
                                 creatorId);
    return nullptr;
  }
  try {
    orvak::AddLiveComponent(component, componentId, creatorId);
  } catch (const std::bad_alloc&) {
    // An object the map cannot record would never be reported or released
    // by the module: end it now.
    component->Release(0);
    return nullptr;
  }
  return component;
}

ORVAK_EXPORT uint32_t GetComponentIDs(uint32_t* ids, uint32_t count) {
  return orvak::ListCreatorIds(ids, count);
}

ORVAK_EXPORT int32_t SetDLLRegistry(const char* path) {
  orvak::SetRegistryPath(path);
  return 0;
}

ORVAK_EXPORT OrvakModuleHandle SetFactoryHandle(OrvakModuleHandle handle) {
  orvak::SetFactoryModuleHandle(handle);
  return handle;
}

ORVAK_EXPORT void OrvakDllFreeMap(void) { orvak::ReleaseAutoReleaseComponents(); }

ORVAK_EXPORT int32_t OrvakDllCanUnloadNow(void) { return orvak::LiveComponentCount() == 0 ? 1 : 0; }

ORVAK_EXPORT int32_t OrvakSetDllSafe(int32_t value) {
  orvak::SetDllSafe(value);
  return value;
}

}  // extern "C"
