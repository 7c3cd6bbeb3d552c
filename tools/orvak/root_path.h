// The root path (registry key orvak_rootpath, value orvak_rootpath_data)
// through the factory's registry service (991), as the components read it.
#ifndef ORVAK_TOOLS_ORVAK_ROOT_PATH_H_
#define ORVAK_TOOLS_ORVAK_ROOT_PATH_H_

#include <string>

#include "host.h"

namespace orvak::cli {

struct RootPathSetting {
  std::string path;    // the directory relative names resolve against
  std::string source;  // where it comes from, in words
};

// The registry value, else the executable's directory (as the components
// fall back). Never fails: a missing factory is told in source.
RootPathSetting ReadRootPath(Host& host);
// Stores path as the registry value; the command fails when the service
// refuses it.
void WriteRootPath(Host& host, const std::string& path);

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_ROOT_PATH_H_
