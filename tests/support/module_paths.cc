/*
 * Builds module paths from the directory of the running executable, so they do not depend on the
 * current directory. BinFile joins a name to that directory, and the functions after it go through
 * BinFile.
 */
#include "support/module_paths.h"

#include "os/module_loader.h"
#include "os/process.h"
#include "platform/path_rules.h"

namespace orvak::testing {

std::string BinDirectory() {
  char path[4096] = {};
  platform::ExecutablePath(path, sizeof(path));
  std::string directory = path;
  const char* separator = platform::FindSystemSeparator(path);
  if (separator != nullptr) directory.resize(static_cast<size_t>(separator - path));
  return directory;
}

std::string BinFile(const std::string& file) {
  return BinDirectory() + platform::kPathSeparator + file;
}

std::string UtilModulePath() { return BinFile(platform::kUtilModuleName); }

std::string FactoryModulePath() { return BinFile(platform::kFactoryModuleName); }

std::string FactoryDoublePath() {
  // The double bears the real factory module's file name, so its own subdirectory keeps the two
  // apart.
  return BinFile(std::string("double") + platform::kPathSeparator + platform::kFactoryModuleName);
}

std::string TestModulePath(const std::string& stem) {
  const std::string util = platform::kUtilModuleName;
  // The suffix is cut from the utility module's name, dot included: "OrvUtil.so" gives ".so".
  const std::string suffix = util.substr(util.rfind('.'));
  return BinFile(std::string("double") + platform::kPathSeparator + stem + suffix);
}

}  // namespace orvak::testing
