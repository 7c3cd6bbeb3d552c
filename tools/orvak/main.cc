// orvak: the command-line host of the OrvUtil module.
//
//   orvak [info] [--module <path>]
//
// info loads the module (by default the one beside this program, else the
// installed one), lists the component IDs it offers and its live component
// count.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "orvak/exports.h"
#include "platform/file_attributes.h"
#include "platform/module_loader.h"
#include "platform/path_rules.h"
#include "platform/process.h"

namespace {

std::string InDirectory(const std::string& directory, const std::string& name) {
  return directory + orvak::platform::kPathSeparator + name;
}

// The installed module directory: ORVAK_INSTALLED_MODULE_DIR, set by
// cmake/OrvakInstall.cmake, "/" separated and relative to the installed
// program's directory unless absolute.
std::string InstalledModuleDirectory(const std::string& program_directory) {
  std::string directory = ORVAK_INSTALLED_MODULE_DIR;
  for (char& c : directory) {
    if (c == '/') c = orvak::platform::kPathSeparator;
  }
  if (orvak::platform::IsAbsolutePath(directory.c_str())) return directory;
  return InDirectory(program_directory, directory);
}

// The module beside this program (as in a build tree), else the one in the
// installed module directory; the one beside when neither is there, for the
// failure message.
std::string DefaultModulePath() {
  char executable[4096] = {};
  orvak::platform::ExecutablePath(executable, sizeof(executable));
  const char* separator = orvak::platform::FindLastSeparatorOfEither(executable);
  const std::string directory =
      separator != nullptr ? std::string(executable, separator - executable) : ".";
  const std::string beside = InDirectory(directory, orvak::platform::kUtilModuleName);
  if (orvak::platform::PathAccessible(beside.c_str())) return beside;
  const std::string installed =
      InDirectory(InstalledModuleDirectory(directory), orvak::platform::kUtilModuleName);
  return orvak::platform::PathAccessible(installed.c_str()) ? installed : beside;
}

template <typename Function>
Function Export(orvak::platform::ModuleHandle module, const char* name) {
  return reinterpret_cast<Function>(orvak::platform::FindSymbol(module, name));
}

int Info(const std::string& module_path) {
  orvak::platform::ModuleLoadError error;
  orvak::platform::ModuleHandle module =
      orvak::platform::LoadModule(module_path.c_str(), &error);
  if (module == nullptr) {
    fprintf(stderr, "orvak: cannot load %s: %s\n", module_path.c_str(), error.reason);
    return 1;
  }
  auto get_ids = Export<OrvakGetComponentIDsFn>(module, "GetComponentIDs");
  auto can_unload = Export<OrvakDllCanUnloadNowFn>(module, "OrvakDllCanUnloadNow");
  if (get_ids == nullptr || can_unload == nullptr) {
    fprintf(stderr, "orvak: %s is not a component module\n", module_path.c_str());
    return 1;
  }
  std::vector<uint32_t> ids(get_ids(nullptr, 0));
  get_ids(ids.data(), static_cast<uint32_t>(ids.size()));
  printf("module: %s\n", module_path.c_str());
  printf("component IDs:");
  for (uint32_t id : ids) printf(" %u", id);
  printf("\nlive components: %s\n", can_unload() != 0 ? "0" : "1 or more");
  return 0;
}

void Usage() { fprintf(stderr, "usage: orvak [info] [--module <path>]\n"); }

}  // namespace

int main(int argc, char** argv) {
  std::string command = "info";
  std::string module_path = DefaultModulePath();
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
      module_path = argv[++i];
    } else if (strcmp(argv[i], "info") == 0) {
      command = argv[i];
    } else {
      Usage();
      return 2;
    }
  }
  return Info(module_path);
}
