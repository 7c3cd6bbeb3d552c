// Path names at the Linux system boundary.
#ifndef ORVAK_PLATFORM_POSIX_NATIVE_PATH_POSIX_H_
#define ORVAK_PLATFORM_POSIX_NATIVE_PATH_POSIX_H_

#include <limits.h>

namespace orvak::platform {

// A path with every '\' turned into '/', so that a Windows-style name from a
// configuration file ("Fact\OrvFact.so") reaches the system as a path. Held
// in the object itself: the seam's calls allocate nothing and throw nothing.
class NativePath {
 public:
  // path must not be null.
  explicit NativePath(const char* path);
  NativePath(const NativePath&) = delete;
  NativePath& operator=(const NativePath&) = delete;

  // False when the path is longer than any the system takes; c_str() is
  // then empty and the caller fails with ENAMETOOLONG.
  bool ok() const { return ok_; }
  const char* c_str() const { return path_; }

 private:
  bool ok_ = false;
  char path_[PATH_MAX];
};

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_POSIX_NATIVE_PATH_POSIX_H_
