// Module-wide settings of the OrvUtil module and its lock.
//
// The one-word settings are read without the lock; the lock guards the
// creator table, the live component map and the registry path, which readers
// get as a copy taken under it.
#ifndef ORVAK_MODULE_MODULE_STATE_H_
#define ORVAK_MODULE_MODULE_STATE_H_

#include <stdint.h>

#include "base/limits.h"
#include "base/thread_annotations.h"
#include "os/module_loader.h"

namespace orvak {

// A copy of the configuration name the host set with SetDLLRegistry ("" by
// default), taken under the module lock: a SetDLLRegistry on another thread
// cannot change the text while its reader still uses it. Keep the copy for
// as long as its text is used (not only the pointer to it).
struct RegistryPathCopy {
  char text[kMaxPathBuffer];
};
RegistryPathCopy RegistryPath();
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

// The module lock as the lock annotations name it (kModuleLock); the lock
// itself lives in module_state.cc.
class ORVAK_CAPABILITY("mutex") ModuleLockName {};
extern const ModuleLockName kModuleLock;

// The re-entrant module lock. The first Enter initialises it (and sets
// DllSafe to 1) when it is not ready; process detach destroys it.
void InitModuleLock();
void EnterModuleLock() ORVAK_ACQUIRE(kModuleLock);
void LeaveModuleLock() ORVAK_RELEASE(kModuleLock);
void DestroyModuleLock();
bool ModuleLockReady();

class ORVAK_SCOPED_CAPABILITY ModuleLockGuard {
 public:
  ModuleLockGuard() ORVAK_ACQUIRE(kModuleLock) { EnterModuleLock(); }
  ~ModuleLockGuard() ORVAK_RELEASE() { LeaveModuleLock(); }
  ModuleLockGuard(const ModuleLockGuard&) = delete;
  ModuleLockGuard& operator=(const ModuleLockGuard&) = delete;
};

}  // namespace orvak

#endif  // ORVAK_MODULE_MODULE_STATE_H_
