/*
 * Loads, finds and unloads modules through the Windows loader, and turns a failed load into
 * readable text. LoadModule takes a reference that UnloadModule gives back, while FindLoadedModule
 * and OwnModuleHandle return handles without taking one.
 */
#include "os/module_loader.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>

namespace orvak::platform {

const char kFactoryModuleName[] = "OrvFact.dll";
const char kUtilModuleName[] = "OrvUtil.dll";

namespace {

// The system's message for code, without its line end, and the number.
void DescribeError(DWORD code, ModuleLoadError* error) {
  char message[400] = "";
  // Inserts are ignored because no arguments are passed for a message's placeholders.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, message, sizeof(message), nullptr);
  // Trims from the end, so a message "Not found.\r\n" becomes "Not found." and the error number
  // can follow on the same line.
  while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' ||
                        message[length - 1] == ' ')) {
    message[--length] = '\0';
  }
  const unsigned long number = code;
  if (length > 0) {
    snprintf(error->reason, sizeof(error->reason), "%s (error %lu)", message, number);
  } else {
    snprintf(error->reason, sizeof(error->reason), "error %lu", number);
  }
}

}  // namespace

ModuleHandle LoadModule(const char* path, ModuleLoadError* error) {
  ModuleLoadError unused;
  // A caller that passes no error still gives the code below a place to write.
  ModuleLoadError& out = error != nullptr ? *error : unused;
  out.reason[0] = '\0';
  // An empty name is no module, whatever LoadLibraryA would search for.
  const bool named = path != nullptr && *path != '\0';
  HMODULE module = named ? LoadLibraryA(path) : nullptr;
  if (module == nullptr) {
    if (named) {
      // The error code is read directly after the failed load, before another system call can
      // replace it.
      DescribeError(GetLastError(), &out);
    } else {
      snprintf(out.reason, sizeof(out.reason), "no module path");
    }
  }
  return module;
}

ModuleHandle FindLoadedModule(const char* name) {
  // GetModuleHandleA(NULL) would name the executable.
  if (name == nullptr || *name == '\0') return nullptr;
  // The count is left unchanged, so passing this handle to UnloadModule would drop a reference
  // that another holder took.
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
  // The address of this function lies inside the module that contains it, which identifies that
  // module without knowing its file name.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&OwnModuleHandle), &self)) {
    return nullptr;
  }
  return self;
}

}  // namespace orvak::platform
