// Writing the Linux profile files: the locked, atomic read-modify-write.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_PLATFORM_POSIX_PROFILE_FILE_POSIX_H_
#define ORVAK_PLATFORM_POSIX_PROFILE_FILE_POSIX_H_

#include <string>
#include <string_view>

#include "platform/posix/profile_parser_posix.h"

namespace orvak::platform::profile {

// Writes key=value into section of the file at path (ApplyWrite; the
// arguments must be trimmed and storable), creating the file when it is
// missing. A symbolic link is followed to its target, which is replaced
// atomically: a temporary file is created exclusively in the target's
// directory, written, given the old file's mode (and owner, when allowed),
// synced and renamed over the target; the directory is synced. An exclusive
// flock on the target is held from reading to renaming, with the target's
// identity checked after locking, so concurrent writers in other threads and
// processes lose nothing. True when the new text is on disk, or when the
// stored value already equals value (nothing written). False on every
// failure; the file then keeps its old content. A file without any write
// permission bit is refused (read-only, whoever writes), and so is a
// writable file in a read-only directory, which cannot be replaced.
bool UpdateProfile(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace orvak::platform::profile

#endif  // ORVAK_PLATFORM_POSIX_PROFILE_FILE_POSIX_H_
