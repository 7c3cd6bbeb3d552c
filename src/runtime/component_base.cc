#include "runtime/component_base.h"

#include "base/bounded_string.h"
#include "module/live_components.h"
#include "module/module_state.h"
#include "platform/debug_output.h"

namespace orvak {

void CopyRegistryPath(const char* path, char* buffer, int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return;
  // A source that does not fit leaves the buffer as it was; nothing is
  // reported.
  if (path != nullptr && *path != '\0') {
    kBoundedStringTable.copy(buffer, capacity, path);
  } else {
    kBoundedStringTable.copy(buffer, capacity, RegistryPath().text);
  }
}

void CheckReleasedBeforeDestruction(int32_t final_release_pending) {
  // Every ordinary destruction goes through Release; getting here with the
  // final release still pending means someone deleted a live component.
  if (final_release_pending != 0) platform::RaiseDebugBreak();
}

bool ReleaseEndsComponents() { return DllSafe() != 0; }

void DestroyAndForget(ServiceCache* object, IComponent* former_address, uint32_t component_id) {
  ModuleLockGuard map_guard;
  delete object;
  RemoveLiveComponent(former_address, component_id != ID_COMPONENT_FACTORY ? 1 : 0);
}

}  // namespace orvak
