#include "components/filesystem/file_system_component.h"

#include "runtime/lock_wait_setting.h"

namespace orvak {

// Copies onto existing files wait for the writers' lock as long as the
// configuration says when they find it taken (a malformed value is
// reported by the INI store).
FileSystemComponent::FileSystemComponent() : log_(ID_FILE_SYSTEM) { UseConfiguredLockWait(); }

IComponent* CreateFileSystemComponent() { return CreateComponentObject<FileSystemComponent>(); }

}  // namespace orvak
