#include "platform/file_operations.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/file_copy_posix.h"
#include "platform/posix/native_path_posix.h"

namespace orvak::platform {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// rename(2) replaces an existing target; MoveFile never does. Some file
// systems (network ones) do not know RENAME_NOREPLACE and answer EINVAL:
// then a file goes by link and unlink, where link fails atomically on an
// existing name, and a directory by a check and rename.
bool RenameNoReplace(const char* from, const char* to, const struct stat& source) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  if (S_ISDIR(source.st_mode)) {
    struct stat existing;
    return lstat(to, &existing) != 0 && errno == ENOENT && rename(from, to) == 0;
  }
  if (link(from, to) != 0) return false;
  unlink(from);
  return true;
}

// A file to another file system: copied under the new name, then the source
// deleted. As with MoveFile, the move stands when that delete fails.
bool MoveAcross(const char* from, const char* to, const struct stat& source) {
  struct stat existing;
  if (S_ISDIR(source.st_mode) || lstat(to, &existing) == 0) return false;
  if (CopyRegularFile(from, to, ReadOnlyTarget::kRefuse) != 0) return false;
  unlink(from);
  return true;
}

}  // namespace

bool MakeDirectory(const char* path) {
  if (path == nullptr) return false;
  const NativePath native(path);
  return native.ok() && mkdir(native.c_str(), 0777) == 0;
}

bool MovePath(const char* existing, const char* target) {
  if (existing == nullptr || target == nullptr) return false;
  const NativePath from(existing);
  const NativePath to(target);
  if (!from.ok() || !to.ok()) return false;
  struct stat source;
  struct stat destination;
  if (lstat(from.c_str(), &source) != 0) return false;
  if (stat(to.c_str(), &destination) == 0 && SameFile(source, destination)) return false;
  if (RenameNoReplace(from.c_str(), to.c_str(), source)) return true;
  return errno == EXDEV && !S_ISLNK(source.st_mode) && MoveAcross(from.c_str(), to.c_str(), source);
}

bool CopyFileOver(const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return false;
  const NativePath from(source);
  const NativePath to(target);
  return from.ok() && to.ok() &&
         CopyRegularFile(from.c_str(), to.c_str(), ReadOnlyTarget::kRefuse) == 0;
}

}  // namespace orvak::platform
