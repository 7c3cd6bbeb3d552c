// Lock annotations that clang's -Wthread-safety checks: which lock guards a
// piece of state, and which functions take, leave or need it. They expand
// to nothing on other compilers, so GCC and MinGW builds ignore them.
#ifndef ORVAK_BASE_THREAD_ANNOTATIONS_H_
#define ORVAK_BASE_THREAD_ANNOTATIONS_H_

#if defined(__clang__)
#define ORVAK_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ORVAK_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks.
#define ORVAK_CAPABILITY(name) ORVAK_THREAD_ANNOTATION(capability(name))
// A type whose objects hold a lock for their lifetime.
#define ORVAK_SCOPED_CAPABILITY ORVAK_THREAD_ANNOTATION(scoped_lockable)
// State read and written only with the lock held.
#define ORVAK_GUARDED_BY(lock) ORVAK_THREAD_ANNOTATION(guarded_by(lock))
// A function the caller must call with the lock held.
#define ORVAK_REQUIRES(...) ORVAK_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes the lock and returns holding it.
#define ORVAK_ACQUIRE(...) ORVAK_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// A function that leaves the lock.
#define ORVAK_RELEASE(...) ORVAK_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function the analysis does not follow (say why where it is used).
#define ORVAK_NO_THREAD_SAFETY_ANALYSIS ORVAK_THREAD_ANNOTATION(no_thread_safety_analysis)

#endif  // ORVAK_BASE_THREAD_ANNOTATIONS_H_
