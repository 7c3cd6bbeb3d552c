/*
 * Splits a path at its last '/' and joins parts again; a trailing slash counts, so "/a/b/" has the
 * parent "/a/b" and an empty name.
 */
#include "platform/posix/path_names_posix.h"

namespace orvak::platform {

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Without a slash, npos + 1 wraps to 0 and the whole path is returned.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

}  // namespace orvak::platform
