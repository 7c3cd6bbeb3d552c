// A plain (non-re-entrant) mutex and its scoped holder, annotated so that
// clang's -Wthread-safety sees them: std::mutex of libstdc++ carries no
// annotations.
#ifndef ORVAK_BASE_MUTEX_H_
#define ORVAK_BASE_MUTEX_H_

#include <mutex>

#include "base/thread_annotations.h"

namespace orvak {

class ORVAK_CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ORVAK_ACQUIRE() { mutex_.lock(); }
  void Unlock() ORVAK_RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Holds a Mutex for a scope.
class ORVAK_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex* mutex) ORVAK_ACQUIRE(mutex) : mutex_(mutex) { mutex_->Lock(); }
  ~MutexLock() ORVAK_RELEASE() { mutex_->Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex* const mutex_;
};

}  // namespace orvak

#endif  // ORVAK_BASE_MUTEX_H_
