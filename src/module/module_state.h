// Module-wide settings of the OrvUtil module and its lock.
//
// The settings are read without the lock (each is one word, or a text that
// only SetDLLRegistry writes, under the lock); the lock guards the creator
// table, the live component map and writes of the registry path.
#ifndef ORVAK_MODULE_MODULE_STATE_H_
#define ORVAK_MODULE_MODULE_STATE_H_

#include <stdint.h>

#include "base/limits.h"
#include "platform/module_loader.h"

namespace orvak {

// The configuration name the host set with SetDLLRegistry; "" by default.
// Never null.
const char* RegistryPath();
// Stores path when it is shorter than 260 characters; otherwise (null
// included) empties the registry path. Takes the module lock.
void SetRegistryPath(const char* path);

platform::ModuleHandle FactoryModuleHandle();
void SetFactoryModuleHandle(platform::ModuleHandle handle);

int32_t DllSafe();
void SetDllSafe(int32_t value);

// The module's own handle, stored at process attach.
platform::ModuleHandle ModuleHandle();
void SetModuleHandle(platform::ModuleHandle handle);

// The re-entrant module lock. The first Enter initialises it (and sets
// DllSafe to 1) when it is not ready; process detach destroys it.
void InitModuleLock();
void EnterModuleLock();
void LeaveModuleLock();
void DestroyModuleLock();
bool ModuleLockReady();

class ModuleLockGuard {
 public:
  ModuleLockGuard() { EnterModuleLock(); }
  ~ModuleLockGuard() { LeaveModuleLock(); }
  ModuleLockGuard(const ModuleLockGuard&) = delete;
  ModuleLockGuard& operator=(const ModuleLockGuard&) = delete;
};

}  // namespace orvak

#endif  // ORVAK_MODULE_MODULE_STATE_H_
