#include "platform/module_loader.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace orvak::platform {

const char kFactoryModuleName[] = "OrvFact.dll";
const char kUtilModuleName[] = "OrvUtil.dll";

ModuleHandle LoadModule(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  return LoadLibraryA(path);
}

ModuleHandle FindLoadedModule(const char* name) {
  // GetModuleHandleA(NULL) would name the executable.
  if (name == nullptr || *name == '\0') return nullptr;
  return GetModuleHandleA(name);
}

void* FindSymbol(ModuleHandle module, const char* name) {
  // GetProcAddress(NULL, ...) would search the executable.
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

bool UnloadModule(ModuleHandle module) {
  return module != nullptr && FreeLibrary(static_cast<HMODULE>(module)) != FALSE;
}

ModuleHandle OwnModuleHandle() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&OwnModuleHandle), &self)) {
    return nullptr;
  }
  return self;
}

}  // namespace orvak::platform
