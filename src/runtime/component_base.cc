#include "runtime/component_base.h"

#include "base/bounded_string.h"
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

}  // namespace orvak
