// A re-entrant lock: a thread that holds it may enter it again.
//
// Windows: a CRITICAL_SECTION. Linux: a recursive pthread mutex. The native
// object can be handed to another module (the shared log lock), which enters
// it with EnterNativeLock / LeaveNativeLock; both modules are built from this
// same code, so they agree on what the pointer is.
#ifndef ORVAK_OS_RECURSIVE_LOCK_H_
#define ORVAK_OS_RECURSIVE_LOCK_H_

namespace orvak::platform {

// Room for the native lock object, for owners that fix the lock's creation
// and destruction themselves (the module lock is created lazily and
// destroyed at detach).
struct NativeLockStorage {
  alignas(16) unsigned char bytes[64];
};

void InitNativeLock(NativeLockStorage* storage);
void DestroyNativeLock(NativeLockStorage* storage);
// Enter and leave a native lock given by address (a NativeLockStorage, or a
// lock another module handed out). A null lock is ignored.
void EnterNativeLock(void* lock);
void LeaveNativeLock(void* lock);

// Owns one native lock for its lifetime.
class RecursiveLock {
 public:
  RecursiveLock() { InitNativeLock(&storage_); }
  ~RecursiveLock() { DestroyNativeLock(&storage_); }
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void Lock() { EnterNativeLock(&storage_); }
  void Unlock() { LeaveNativeLock(&storage_); }
  // The native lock, for EnterNativeLock in another module.
  void* native_handle() { return &storage_; }

 private:
  NativeLockStorage storage_;
};

// Holds a native lock (null: none) for a scope.
class NativeLockGuard {
 public:
  explicit NativeLockGuard(void* lock) : lock_(lock) { EnterNativeLock(lock_); }
  ~NativeLockGuard() { LeaveNativeLock(lock_); }
  NativeLockGuard(const NativeLockGuard&) = delete;
  NativeLockGuard& operator=(const NativeLockGuard&) = delete;

 private:
  void* lock_;
};

}  // namespace orvak::platform

#endif  // ORVAK_OS_RECURSIVE_LOCK_H_
