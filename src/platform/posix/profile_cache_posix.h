// Reading the Linux profile files, with parsed copies kept between reads.
//
// Thread safety: LoadProfile may be called from any thread.
#ifndef ORVAK_PLATFORM_POSIX_PROFILE_CACHE_POSIX_H_
#define ORVAK_PLATFORM_POSIX_PROFILE_CACHE_POSIX_H_

#include <memory>
#include <string>

#include "platform/profile_parser.h"

namespace orvak::platform::profile {

// The parsed content of the regular file at path, or null when it cannot be
// read (missing, not a regular file, no permission, UTF-16). A parsed copy
// is reused while the file keeps its version (platform/file_version.h:
// device, inode, size, modification and change time), and only once its
// last change lies far enough in the past that an edit within the same
// timestamp tick cannot hide behind it.
std::shared_ptr<const ParsedProfile> LoadProfile(const std::string& path);

// Drops every parsed copy (see DropProfileCache in platform/profile.h).
void DropParsedCopies();

}  // namespace orvak::platform::profile

#endif  // ORVAK_PLATFORM_POSIX_PROFILE_CACHE_POSIX_H_
