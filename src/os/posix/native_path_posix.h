// Path names at the Linux system boundary.
#ifndef ORVAK_OS_POSIX_NATIVE_PATH_POSIX_H_
#define ORVAK_OS_POSIX_NATIVE_PATH_POSIX_H_

#include <limits.h>

namespace orvak::platform {

// A caller's name as the system takes it. Linux names may hold '\': a
// name that exists as written (or whose directory part holding the '\'
// exists so) is that item; only in any other name is '\' a separator, so
// that a Windows-style name from a configuration file ("Fact\OrvFact.so")
// reaches the system as a path. Then "." and ".." parts fold by text, as
// Windows folds them: a/./b is a/b, and lnk/../x is x beside lnk, never a
// name beside lnk's target; ".." above the root is the root, and leading
// ".." parts of a relative name stay. A trailing separator stays.
//
// Held in the object itself: the seam's calls allocate nothing and throw
// nothing.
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

  // The name's last part, trailing separators aside, was "." or "..": it
  // names a directory by another name, never an item of its own, and is
  // never deleted, moved or copied (as rm refuses it).
  bool ends_in_dot_part() const { return ends_in_dot_part_; }
  // The name is the root of the file system.
  bool is_root() const { return path_[0] == '/' && path_[1] == '\0'; }

 private:
  void ChooseBackslashes();

  bool ok_ = false;
  bool ends_in_dot_part_ = false;
  char path_[PATH_MAX];
};

// Folds "." and ".." parts and repeated separators of the '/'-separated
// name in place (see NativePath).
void FoldDotParts(char* path);

// The last part of the '/'-separated name, trailing separators aside, is
// "." or "..".
bool EndsInDotPart(const char* path);

}  // namespace orvak::platform

#endif  // ORVAK_OS_POSIX_NATIVE_PATH_POSIX_H_
