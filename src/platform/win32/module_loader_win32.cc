/*
 * Loads, finds and releases DLLs and looks up their exports, passing the system's module handles
 * through as ModuleHandle. A failed load can leave its reason as text in the caller's buffer. A
 * successful load takes a reference that UnloadModule gives back, while FindLoadedModule and
 * OwnModuleHandle take none, so their handles are not to be unloaded on that account.
 */
#include "platform/module_loader.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <stdio.h>
#include <string.h>
#include <windows.h>

namespace orvak::platform {

const char kFactoryModuleName[] = "OrvFact.dll";
const char kUtilModuleName[] = "OrvUtil.dll";

namespace {

// "error <code>: <the system's message>", without the message's line break.
void Explain(DWORD code, char* reason, int capacity) {
  if (reason == nullptr || capacity <= 0) return;
  // Zeroed so that a failed FormatMessageA leaves an empty string, which selects the fallback text
  // at the end.
  char message[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                 message, sizeof(message), nullptr);
  size_t length = strlen(message);
  while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' ||
                        message[length - 1] == ' ')) {
    message[--length] = '\0';
  }
  snprintf(reason, static_cast<size_t>(capacity), "error %lu: %s", static_cast<unsigned long>(code),
           length > 0 ? message : "no system message");
}

}  // namespace

ModuleHandle LoadModule(const char* path) { return LoadModuleWithReason(path, nullptr, 0); }

ModuleHandle LoadModuleWithReason(const char* path, char* reason, int capacity) {
  if (path == nullptr || *path == '\0') {
    if (reason != nullptr && capacity > 0) snprintf(reason, capacity, "%s", "no module path");
    return nullptr;
  }
  HMODULE module = LoadLibraryA(path);
  // The error code is fetched before Explain runs, since the system calls in there could replace
  // it.
  if (module == nullptr) Explain(GetLastError(), reason, capacity);
  return module;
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
  // The function's own address picks out the module that contains this code, whatever its file is
  // called. The second flag leaves the reference count alone, so the caller owes no release.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&OwnModuleHandle), &self)) {
    return nullptr;
  }
  return self;
}

}  // namespace orvak::platform
