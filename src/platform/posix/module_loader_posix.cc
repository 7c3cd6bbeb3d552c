#include "platform/module_loader.h"

#include <dlfcn.h>
#include <link.h>
#include <stdio.h>

#include "platform/posix/native_path_posix.h"

namespace orvak::platform {

const char kFactoryModuleName[] = "OrvFact.so";
const char kUtilModuleName[] = "OrvUtil.so";

namespace {

// The handle of an object that is already loaded (null name: the
// executable). RTLD_NOLOAD finds it by file name or soname and adds a
// reference, which is dropped at once: the object stays loaded by whoever
// loaded it, as with GetModuleHandleA.
ModuleHandle HandleOfLoaded(const char* name) {
  ModuleHandle handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) {
    dlerror();  // clear the message for the next caller
    return nullptr;
  }
  dlclose(handle);
  return handle;
}

void SetReason(ModuleLoadError* error, const char* reason) {
  if (error != nullptr) snprintf(error->reason, sizeof(error->reason), "%s", reason);
}

}  // namespace

ModuleHandle LoadModule(const char* path, ModuleLoadError* error) {
  SetReason(error, "");
  if (path == nullptr || *path == '\0') {
    SetReason(error, "no module path");
    return nullptr;
  }
  // A bare file name goes through the system's library search, as with
  // LoadLibraryA; the configuration chain always hands over a full path.
  const NativePath native(path);
  if (!native.ok()) {
    SetReason(error, "the module path is too long");
    return nullptr;
  }
  ModuleHandle handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Read at once, and always, so that the next caller starts clean.
    const char* reason = dlerror();
    SetReason(error, reason != nullptr ? reason : "unknown dlopen failure");
  }
  return handle;
}

ModuleHandle FindLoadedModule(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  const NativePath native(name);
  return native.ok() ? HandleOfLoaded(native.c_str()) : nullptr;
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
  // The loaded object's own name, not dladdr's dli_fname: for code in the
  // executable that is argv[0], which need not name the file at all (a
  // relative path, a symbolic link, a name found through PATH).
  Dl_info info;
  link_map* object = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&OwnModuleHandle), &info, reinterpret_cast<void**>(&object),
              RTLD_DL_LINKMAP) == 0 ||
      object == nullptr) {
    return nullptr;
  }
  // The executable's entry has an empty name; dlopen(NULL) is its handle.
  return HandleOfLoaded(object->l_name[0] == '\0' ? nullptr : object->l_name);
}

}  // namespace orvak::platform
