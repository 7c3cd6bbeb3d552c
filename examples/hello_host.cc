// The smallest useful host: load the component module, create the INI store
// (component 113), write and read a plain and an encrypted value, release.
//
// A host needs the public headers (include/orvak/) and the system's loader
// (dlopen / LoadLibraryA; here through the project's thin wrapper of both,
// os/module_loader.h). The module finds its factory module through
// Orvak.ini beside this program, which the build places there.
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <random>
#include <string>

#include "orvak/exports.h"
#include "orvak/ini_store.h"
#include "os/module_loader.h"
#include "os/process.h"

namespace {

// The module beside this program.
std::string ModulePath() {
  char executable[4096] = {};
  orvak::platform::ExecutablePath(executable, sizeof(executable));
  std::string path = executable;
  path.resize(path.find_last_of("/\\") + 1);
  return path + orvak::platform::kUtilModuleName;
}

// Writes value under key, reads it back; true when it came back unchanged.
bool RoundTrip(orvak::IIniStore* store, const char* key, const char* value) {
  char read_back[1024] = {};
  if (store->WriteString(key, value) == 0) return false;
  if (store->ReadString(key, read_back, sizeof(read_back), "") == 0) return false;
  printf("%s = %s\n", key, read_back);
  return strcmp(read_back, value) == 0;
}

}  // namespace

int main() {
  const std::string module_path = ModulePath();
  void* module = orvak::platform::LoadModule(module_path.c_str());
  auto create = module != nullptr ? reinterpret_cast<OrvakCreateComponentFn>(
                                        orvak::platform::FindSymbol(module, "CreateComponent"))
                                  : nullptr;
  if (create == nullptr) {
    fprintf(stderr, "cannot load %s\n", module_path.c_str());
    return 1;
  }
  // Interfaces are reached through the component pointer; one Release ends it.
  auto* store = static_cast<orvak::IIniStore*>(create(ID_INI_STORE, 0));
  if (store == nullptr) {
    fprintf(stderr, "CreateComponent(113) gave null\n");
    return 1;
  }
  std::mt19937_64 random(std::random_device{}());
  const std::string file =
      (std::filesystem::temp_directory_path() / ("hello-host-" + std::to_string(random()) + ".ini"))
          .string();
  store->SetFileSection(file.c_str(), "Greeting");
  bool ok = RoundTrip(store, "text", "Hello from a host");
  store->SetEncrypt(1);  // hashed key, encrypted value, from the next call on
  ok = RoundTrip(store, "secret", "only the host can read this") && ok;
  store->Release(0);
  std::filesystem::remove(file);
  printf("%s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
