// The parts of a native path ('/' only) as text, without asking the system:
// what the shell operations and the trash take a name apart and put it
// together with.
#ifndef ORVAK_PLATFORM_POSIX_PATH_NAMES_POSIX_H_
#define ORVAK_PLATFORM_POSIX_PATH_NAMES_POSIX_H_

#include <string>

namespace orvak::platform {

// The directory part: "." for a bare name, "/" for a name in the root.
std::string ParentOf(const std::string& path);

// The last part (all of a bare name).
std::string NameOf(const std::string& path);

// directory + '/' + name, without doubling the root's separator.
std::string Join(const std::string& directory, const std::string& name);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_POSIX_PATH_NAMES_POSIX_H_
