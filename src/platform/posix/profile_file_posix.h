// Rewriting the Linux profile files: the locked read-modify-write.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_PLATFORM_POSIX_PROFILE_FILE_POSIX_H_
#define ORVAK_PLATFORM_POSIX_PROFILE_FILE_POSIX_H_

#include <functional>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace orvak::platform::profile {

// EditProfileFile (platform/profile.h) on the file at path (a system path;
// a symbolic link is followed to its target). The writers' lock
// (replace_file_posix.h) is held from reading to replacing, so concurrent
// writers in other threads and processes lose nothing.
bool EditFile(const std::string& path, const std::function<bool(std::string& content)>& edit);

// RewriteProfileFile (platform/profile.h) on the file at path, under the
// same lock as EditFile, without reading the file first.
bool RewriteFile(const std::string& path, const std::function<bool(const ByteSink& write)>& produce);

// Edits of the profile text model (platform/profile_parser.h) through
// EditFile; the names must be trimmed, and for UpdateProfile storable. A
// file starting with a UTF-16 byte order mark is refused (false).
bool UpdateProfile(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);
bool RemoveProfileKey(const std::string& path, std::string_view section, std::string_view key);

}  // namespace orvak::platform::profile

#endif  // ORVAK_PLATFORM_POSIX_PROFILE_FILE_POSIX_H_
