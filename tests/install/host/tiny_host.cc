// A host as a third party writes one against an installed tree: only the
// public <orvak/...> headers; the component module is loaded with the
// system's loader from the path the installed package names.
//
// Prints the module's component IDs, then creates and releases one text file
// component (183). The installed configuration is named to the module, since
// this program is not installed beside it; releasing the last component makes
// the module look up its factory through that configuration, so the factory
// module it names is loaded afterwards.
#include <orvak/exports.h>
#include <orvak/ids.h>
#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#ifdef _WIN32
void* OpenModule(const char* path) { return LoadLibraryA(path); }
void* FindExport(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
bool IsLoaded(const char* path) { return GetModuleHandleA(path) != nullptr; }
const char* LoadError() { return "LoadLibrary failed"; }
#else
void* OpenModule(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void* FindExport(void* module, const char* name) { return dlsym(module, name); }
bool IsLoaded(const char* path) {
  void* module = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return false;
  dlclose(module);  // drops the reference RTLD_NOLOAD took
  return true;
}
const char* LoadError() { return dlerror(); }
#endif

template <typename Function>
Function Export(void* module, const char* name) {
  return reinterpret_cast<Function>(FindExport(module, name));
}

}  // namespace

int main() {
  void* module = OpenModule(ORVAK_UTIL_MODULE);
  if (module == nullptr) {
    fprintf(stderr, "tiny_host: cannot load %s: %s\n", ORVAK_UTIL_MODULE, LoadError());
    return 1;
  }
  auto get_ids = Export<OrvakGetComponentIDsFn>(module, "GetComponentIDs");
  auto set_registry = Export<OrvakSetDLLRegistryFn>(module, "SetDLLRegistry");
  auto create = Export<OrvakCreateComponentFn>(module, "CreateComponent");
  auto can_unload = Export<OrvakDllCanUnloadNowFn>(module, "OrvakDllCanUnloadNow");
  if (get_ids == nullptr || set_registry == nullptr || create == nullptr || can_unload == nullptr) {
    fprintf(stderr, "tiny_host: %s lacks an export\n", ORVAK_UTIL_MODULE);
    return 1;
  }
  set_registry(ORVAK_CONFIG_FILE);

  uint32_t ids[32] = {};
  const uint32_t count = get_ids(ids, 32);
  printf("module: %s\ncomponent IDs:", ORVAK_UTIL_MODULE);
  for (uint32_t i = 0; i < count && i < 32; ++i) printf(" %u", ids[i]);
  printf("\n");

  OrvakComponent* component = create(ID_TEXT_FILE, 0);
  if (component == nullptr) {
    fprintf(stderr, "tiny_host: CreateComponent(%d) gave null\n", ID_TEXT_FILE);
    return 1;
  }
  printf("created: %u\n", component->GetComponentID());
  component->Release(0);
  printf("released, no live component: %s\n", can_unload() != 0 ? "yes" : "no");
  printf("factory loaded from %s: %s\n", ORVAK_FACT_MODULE,
         IsLoaded(ORVAK_FACT_MODULE) ? "yes" : "no");
  return 0;
}
