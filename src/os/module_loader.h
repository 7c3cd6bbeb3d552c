// Loading modules and looking up their exports.
//
// A ModuleHandle is an HMODULE on Windows and a dlopen handle on Linux; the
// same loaded object always has the same handle, whoever loaded it.
// Path names may use '\' as a separator on Linux; it becomes '/' here.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_OS_MODULE_LOADER_H_
#define ORVAK_OS_MODULE_LOADER_H_

namespace orvak::platform {

using ModuleHandle = void*;

// File names of the two modules: "OrvFact.dll" / "OrvFact.so" and
// "OrvUtil.dll" / "OrvUtil.so". Each .so carries its file name as soname.
extern const char kFactoryModuleName[];
extern const char kUtilModuleName[];

// Why a LoadModule call failed, in the system's own words: dlerror() on
// Linux; on Windows the message of GetLastError() followed by its number, as
// in "The specified module could not be found. (error 126)". Always
// terminated; cut to fit; empty after a successful load.
struct ModuleLoadError {
  char reason[512];
};

// LoadLibraryA: loads path (adding one reference) and returns its handle, or
// null. Linux: resolves all symbols at once and keeps them local. When error
// is given it receives the reason of a failure (and is emptied on success).
ModuleHandle LoadModule(const char* path, ModuleLoadError* error = nullptr);

// GetModuleHandleA: the handle of the module named name (its file name, or
// soname on Linux) only if it is already loaded; never loads it and adds no
// reference. Null when it is not loaded or name is null.
ModuleHandle FindLoadedModule(const char* name);

// GetProcAddress: the address of the export name in module, or null.
void* FindSymbol(ModuleHandle module, const char* name);

// FreeLibrary: drops one reference. True on success.
bool UnloadModule(ModuleHandle module);

// The handle of the module (or executable) that holds this code.
ModuleHandle OwnModuleHandle();

}  // namespace orvak::platform

#endif  // ORVAK_OS_MODULE_LOADER_H_
