// Thread-local state of the platform code, kept in the static TLS block.
//
// The modules are loaded and unloaded at run time. A thread-local variable
// of a loaded module is otherwise allocated on its first use in each thread
// (dynamic TLS), and LeakSanitizer, which tracks those blocks, reads stale
// records of an unloaded module's blocks and crashes at exit. The
// initial-exec model places the few bytes of state in the static block that
// the C library reserves for modules loaded later, which is also faster.
#ifndef ORVAK_OS_STATIC_TLS_H_
#define ORVAK_OS_STATIC_TLS_H_

#if defined(__ELF__)
#define ORVAK_STATIC_TLS __attribute__((tls_model("initial-exec")))
#else
#define ORVAK_STATIC_TLS
#endif

#endif  // ORVAK_OS_STATIC_TLS_H_
