#include "platform/module_loader.h"

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace orvak::platform {

const char kFactoryModuleName[] = "OrvFact.so";
const char kUtilModuleName[] = "OrvUtil.so";

namespace {

// A configuration may write a Windows-style relative name (Fact\OrvFact.so).
std::string NativePath(const char* path) {
  std::string native(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

}  // namespace

ModuleHandle LoadModule(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  // A bare file name goes through the system's library search, as with
  // LoadLibraryA; the configuration chain always hands over a full path.
  ModuleHandle handle = dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) dlerror();  // clear the message for the next caller
  return handle;
}

ModuleHandle FindLoadedModule(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  // RTLD_NOLOAD finds a loaded object by file name or soname and adds a
  // reference, which is dropped at once: the module stays loaded by whoever
  // loaded it, as with GetModuleHandleA.
  ModuleHandle handle = dlopen(NativePath(name).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) {
    dlerror();
    return nullptr;
  }
  dlclose(handle);
  return handle;
}

void* FindSymbol(ModuleHandle module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  void* symbol = dlsym(module, name);
  if (symbol == nullptr) dlerror();
  return symbol;
}

bool UnloadModule(ModuleHandle module) {
  if (module == nullptr) return false;
  if (dlclose(module) != 0) {
    dlerror();
    return false;
  }
  return true;
}

ModuleHandle OwnModuleHandle() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&OwnModuleHandle), &info) == 0 ||
      info.dli_fname == nullptr) {
    return nullptr;
  }
  // This code is in the executable itself (a test program linked with the
  // module's objects): dlopen(NULL) is its handle.
  char executable[4096];
  ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  if (length > 0) {
    executable[length] = '\0';
    if (strcmp(executable, info.dli_fname) == 0) {
      ModuleHandle self = dlopen(nullptr, RTLD_LAZY);
      if (self != nullptr) dlclose(self);
      return self;
    }
  }
  return FindLoadedModule(info.dli_fname);
}

}  // namespace orvak::platform
