// What a writer may do in a shared directory: one that every user may
// write and that only owners may remove from (a sticky world-writable
// directory, as /tmp). Another user can plant any name there, so the
// writers apply the kernel's own protections for such directories
// themselves, whatever fs.protected_symlinks and fs.protected_regular say:
// the module resolves links hop by hop where the kernel never sees the
// whole path.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_PLATFORM_POSIX_SHARED_DIRECTORY_POSIX_H_
#define ORVAK_PLATFORM_POSIX_SHARED_DIRECTORY_POSIX_H_

#include <string>

#include "os/posix/system_calls_posix.h"

namespace orvak::platform::shared {

// A sticky directory that every user may write.
bool IsShared(const struct stat& directory);

// A link in directory may be followed when the directory is not shared, or
// the link belongs to the writer (effective user) or to the directory's
// owner (protected_symlinks).
bool MayFollowLink(const struct stat& directory, const struct stat& link);

// An existing file in directory may be opened or replaced by a call that
// would have created it when missing, when the directory is not shared, or
// the file belongs to the writer or to the directory's owner
// (protected_regular): another user cannot make the writer's new content
// its own by creating the name first.
bool MayTakeExisting(const struct stat& directory, const struct stat& file);

// What the rules above say of the name at path as it stands (0: nothing,
// also when it is missing): EACCES for a link that may not be followed, and
// when creating, for an existing file that may not be taken.
int CheckName(const std::string& path, bool creating);

}  // namespace orvak::platform::shared

#endif  // ORVAK_PLATFORM_POSIX_SHARED_DIRECTORY_POSIX_H_
