/*
 * Builds a recursive pthread mutex inside the caller's storage, so the storage's address is also
 * the lock pointer that enter and leave take.
 */
#include "os/recursive_lock.h"

#include <pthread.h>

namespace orvak::platform {

static_assert(sizeof(pthread_mutex_t) <= sizeof(NativeLockStorage::bytes),
              "NativeLockStorage too small for pthread_mutex_t");

void InitNativeLock(NativeLockStorage* storage) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // A default mutex gives no re-entry; with this type the owner may lock again and must unlock as
  // often as it locked.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(reinterpret_cast<pthread_mutex_t*>(storage->bytes), &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void DestroyNativeLock(NativeLockStorage* storage) {
  pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t*>(storage->bytes));
}

void EnterNativeLock(void* lock) {
  if (lock != nullptr) pthread_mutex_lock(static_cast<pthread_mutex_t*>(lock));
}

void LeaveNativeLock(void* lock) {
  if (lock != nullptr) pthread_mutex_unlock(static_cast<pthread_mutex_t*>(lock));
}

}  // namespace orvak::platform
