/*
 * Builds a CRITICAL_SECTION, which its owning thread may enter again, inside the caller's storage,
 * so the storage's address serves as the lock pointer.
 */
#include "os/recursive_lock.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace orvak::platform {

// The casts below rely on both assertions: the object must fit in the bytes and be aligned within
// them.
static_assert(sizeof(CRITICAL_SECTION) <= sizeof(NativeLockStorage::bytes),
              "NativeLockStorage too small for CRITICAL_SECTION");
static_assert(alignof(CRITICAL_SECTION) <= alignof(NativeLockStorage),
              "NativeLockStorage not aligned for CRITICAL_SECTION");

void InitNativeLock(NativeLockStorage* storage) {
  InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage->bytes));
}

void DestroyNativeLock(NativeLockStorage* storage) {
  DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage->bytes));
}

void EnterNativeLock(void* lock) {
  if (lock != nullptr) EnterCriticalSection(static_cast<CRITICAL_SECTION*>(lock));
}

void LeaveNativeLock(void* lock) {
  // Must run on the owning thread, once for each enter.
  if (lock != nullptr) LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(lock));
}

}  // namespace orvak::platform
