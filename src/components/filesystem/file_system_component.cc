#include "components/filesystem/file_system_component.h"

namespace orvak {

FileSystemComponent::FileSystemComponent() : log_(ID_FILE_SYSTEM) {}

IComponent* CreateFileSystemComponent() { return CreateComponentObject<FileSystemComponent>(); }

}  // namespace orvak
