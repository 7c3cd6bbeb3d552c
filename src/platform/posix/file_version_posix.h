// The version of a file from what stat or fstat reported.
#ifndef ORVAK_PLATFORM_POSIX_FILE_VERSION_POSIX_H_
#define ORVAK_PLATFORM_POSIX_FILE_VERSION_POSIX_H_

#include "os/posix/system_calls_posix.h"
#include "platform/file_version.h"

namespace orvak::platform {

FileVersion VersionOfStatus(const struct stat& status);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_POSIX_FILE_VERSION_POSIX_H_
