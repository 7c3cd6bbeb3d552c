/*
 * Reads and stores the root path through a registry service created from the host. Reading starts
 * from the executable's directory and replaces it only once service, key and value have all been
 * obtained, so an early exit still returns that directory, with the reason in source. Writing has
 * no fallback: it checks the length, creates the key, then sets the value, and stops at the first
 * failure.
 */
#include "root_path.h"

#include "base/config_names.h"
#include "orvak/factory.h"
#include "orvak/ids.h"

namespace orvak::cli {

namespace {

using config_names::kRootPathKey;
using config_names::kRootPathValue;
// The components read the value into 260 bytes.
constexpr int32_t kMaxValueSize = 260;

std::string Fallback(const std::string& why) { return "the executable's directory (" + why + ")"; }

}  // namespace

RootPathSetting ReadRootPath(Host& host) {
  RootPathSetting setting{ExecutableDirectory(), ""};
  // The size test protects a bare root: "/opt/orvak/" becomes "/opt/orvak", while "/" stays as it
  // is instead of becoming empty.
  if (setting.path.size() > 1) setting.path.pop_back();  // no trailing separator, as the components
  try {
    Owned<IRegistryService> registry = host.CreateService<IRegistryService>(ID_REGISTRY_SERVICE);
    uintptr_t key = 0;
    if (registry->OpenKey(kRegistryRoot, kRootPathKey, 1, kRegistryRoot, &key) == 0) {
      setting.source = Fallback("no registry key orvak_rootpath");
      return setting;
    }
    char value[kMaxValueSize] = {};
    uint32_t type = kRegistryText;
    int32_t size = sizeof(value);
    if (registry->QueryValue(key, kRootPathValue, &type, value, &size) == 0) {
      setting.source =
          Fallback("no registry value orvak_rootpath_data, or one of 260 bytes or more");
      return setting;
    }
    setting.path = value;
    setting.source = "registry value orvak_rootpath\\orvak_rootpath_data";
  } catch (const CommandError& error) {
    setting.source =
        Fallback(std::string("the registry service is not available: ") + error.what());
  }
  return setting;
}

void WriteRootPath(Host& host, const std::string& path) {
  // The terminating NUL needs a byte too: 259 characters fill the 260 bytes exactly, 260 are
  // refused.
  if (static_cast<int32_t>(path.size()) >= kMaxValueSize) {
    FailUsage(path + ": the components read root paths of at most 259 characters");
  }
  Owned<IRegistryService> registry = host.CreateService<IRegistryService>(ID_REGISTRY_SERVICE);
  uintptr_t key = 0;
  if (registry->CreateKey(kRegistryRoot, kRootPathKey, &key) == 0) {
    Fail(
        "the registry service cannot open key orvak_rootpath (on Linux: is [991] File set in the "
        "configuration?)");
  }
  // The size passed includes the terminating NUL, so "/opt" goes in with size 5.
  if (registry->SetValue(key, kRootPathValue, kRegistryText, path.c_str(),
                         static_cast<int32_t>(path.size() + 1)) == 0) {
    Fail("the registry service refused the value " + path);
  }
}

}  // namespace orvak::cli
