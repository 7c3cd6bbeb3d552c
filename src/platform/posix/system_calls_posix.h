// The system calls of file replacement and of the profile writers, made
// through one table, as SQLite's OS layer makes its calls, so that a test
// can make any one of them fail (FailReplaceSystemCall,
// platform/replace_file.h) and show that every failure leaves the old file
// whole and nothing behind.
//
// Thread safety: the table is constant.
#ifndef ORVAK_PLATFORM_POSIX_SYSTEM_CALLS_POSIX_H_
#define ORVAK_PLATFORM_POSIX_SYSTEM_CALLS_POSIX_H_

#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/system_call_faults.h"

namespace orvak::platform::sys {

struct SystemCallTable {
  SystemCall<int(const char*, int, mode_t)> open;
  // The open of an unnamed temporary file (O_TMPFILE), apart from the
  // others so that a test can refuse it as a file system without them does.
  SystemCall<int(const char*, int, mode_t)> open_unnamed;
  SystemCall<int(int, int)> flock;
  SystemCall<int(int, struct stat*)> fstat;
  // The descriptor helpers' loops (descriptor_posix.h), as one call each.
  SystemCall<int(int, off_t, std::string*)> read_to_end;
  SystemCall<int(int, const void*, size_t, size_t*)> write_all;
  SystemCall<int(int, uid_t, gid_t)> fchown;
  SystemCall<int(int, mode_t)> fchmod;
  SystemCall<ssize_t(int, char*, size_t)> flistxattr;
  SystemCall<ssize_t(int, const char*, void*, size_t)> fgetxattr;
  SystemCall<int(int, const char*, const void*, size_t, int)> fsetxattr;
  SystemCall<int(int)> fsync;
  SystemCall<int(int, const char*, int, const char*, int)> linkat;
  SystemCall<int(const char*, const char*)> rename;
  SystemCall<int(const char*)> unlink;
};

const SystemCallTable& Calls();

// Makes the call of the table entry, unless a test made it fail: then -1
// and errno EIO, as a failing disk would give, or the error of a refusal.
template <typename Function, typename... Args>
auto Call(const SystemCall<Function>& entry, Args... args) {
  using Result = decltype(entry.call(args...));
  if (const int refused = RefusalOf(entry.name)) {
    errno = refused;
    return static_cast<Result>(-1);
  }
  if (FailThisCall(entry.name)) {
    errno = EIO;
    return static_cast<Result>(-1);
  }
  return entry.call(args...);
}

// The same for a call that returns 0 or an errno value: EIO when failed.
template <typename Function, typename... Args>
int CallForError(const SystemCall<Function>& entry, Args... args) {
  if (FailThisCall(entry.name)) return EIO;
  return entry.call(args...);
}

}  // namespace orvak::platform::sys

#endif  // ORVAK_PLATFORM_POSIX_SYSTEM_CALLS_POSIX_H_
