// Every system call of the Linux platform seam's file code, made through
// one table, as SQLite's OS layer makes its calls, so that a test can make
// any one of them fail with the error it chooses (FailSystemCall,
// os/system_call_faults.h) and show what each failure leaves: the
// old file whole, an item where it was, in the trash or whole at its new
// place.
//
// The platform's Linux side includes no system header of its own: it takes
// the POSIX types, flags and modes it passes to these calls (struct stat,
// O_, AT_, LOCK_ and access modes) from here, and makes its file calls
// through the table.
//
// Thread safety: the table is constant.
#ifndef ORVAK_OS_POSIX_SYSTEM_CALLS_POSIX_H_
#define ORVAK_OS_POSIX_SYSTEM_CALLS_POSIX_H_

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <type_traits>

#include "os/system_call_faults.h"

namespace orvak::platform::sys {

struct SystemCallTable {
  SystemCall<int(const char*, int, mode_t)> open;
  SystemCall<int(int, const char*, int, mode_t)> openat;
  // The open of an unnamed temporary file (O_TMPFILE), apart from the
  // others so that a test can refuse it as a file system without them does.
  SystemCall<int(int, const char*, int, mode_t)> open_unnamed;
  SystemCall<int(int)> close;
  SystemCall<ssize_t(int, void*, size_t)> read;
  SystemCall<ssize_t(int, const void*, size_t)> write;
  SystemCall<off_t(int, off_t, int)> lseek;
  SystemCall<int(int, int, int)> fcntl;
  SystemCall<int(int, int)> flock;
  SystemCall<int(int, struct stat*)> fstat;
  SystemCall<int(int, const char*, struct stat*, int)> fstatat;
  SystemCall<int(const char*, struct stat*)> stat;
  SystemCall<int(const char*, struct stat*)> lstat;
  SystemCall<int(int, off_t)> ftruncate;
  SystemCall<int(int)> fsync;
  SystemCall<int(int, uid_t, gid_t)> fchown;
  SystemCall<int(int, mode_t)> fchmod;
  SystemCall<int(int, const struct timespec*)> futimens;
  SystemCall<ssize_t(int, char*, size_t)> flistxattr;
  SystemCall<ssize_t(int, const char*, void*, size_t)> fgetxattr;
  SystemCall<int(int, const char*, const void*, size_t, int)> fsetxattr;
  SystemCall<ssize_t(int, off64_t*, int, off64_t*, size_t, unsigned int)> copy_file_range;
  SystemCall<ssize_t(int, void*, size_t)> getdents64;
  SystemCall<int(const char*, mode_t)> mkdir;
  SystemCall<int(int, const char*, mode_t)> mkdirat;
  SystemCall<int(int, const char*, int)> unlinkat;
  SystemCall<int(int, const char*, int, const char*, unsigned int)> renameat2;
  SystemCall<int(int, const char*, int, const char*, int)> linkat;
  SystemCall<int(const char*, int, const char*)> symlinkat;
  SystemCall<ssize_t(int, const char*, char*, size_t)> readlinkat;
  SystemCall<int(int, const char*, int, int)> faccessat;
  SystemCall<char*(const char*, char*)> realpath;
  SystemCall<char*(char*, size_t)> getcwd;
};

const SystemCallTable& Calls();

// Makes the call of the table entry, unless a test made it fail: then the
// failure value (-1, or null for a call that gives a pointer) and errno as
// the test chose it, or the error of a refusal.
template <typename Function, typename... Args>
auto Call(const SystemCall<Function>& entry, Args... args) {
  using Result = decltype(entry.call(args...));
  int error = RefusalOf(entry.name);
  if (error == 0 && FailThisCall(entry.name)) error = FailedCallError();
  if (error != 0) {
    errno = error;
    if constexpr (std::is_pointer_v<Result>) {
      return static_cast<Result>(nullptr);
    } else {
      return static_cast<Result>(-1);
    }
  }
  return entry.call(args...);
}

// close, whose failure is made and then reported: Linux releases the
// descriptor whatever close says, so a failed close never leaves it open.
int Close(int fd);

}  // namespace orvak::platform::sys

#endif  // ORVAK_OS_POSIX_SYSTEM_CALLS_POSIX_H_
