#include "components/filesystem/file_system_component.h"

#include "base/limits.h"
#include "runtime/lock_wait_setting.h"

namespace orvak {

// Copies onto existing files wait for the writers' lock as long as the
// configuration says (a malformed value is reported by the INI store).
FileSystemComponent::FileSystemComponent() : log_(ID_FILE_SYSTEM) {
  char registry_path[kMaxPathBuffer] = {};
  CopyRegistryPath(nullptr, registry_path, kMaxPathBuffer);
  char config_file[kMaxPathBuffer] = {};
  ApplyLockWaitSetting(registry_path, config_file);
}

IComponent* CreateFileSystemComponent() { return CreateComponentObject<FileSystemComponent>(); }

}  // namespace orvak
