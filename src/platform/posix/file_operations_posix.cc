#include "platform/file_operations.h"

#include <errno.h>
#include <stdio.h>

#include "os/posix/native_path_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/posix/file_copy_posix.h"

namespace orvak::platform {
namespace {

using sys::Call;
using sys::Calls;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int Rename(const char* from, const char* to, unsigned int flags) {
  return Call(Calls().renameat2, AT_FDCWD, from, AT_FDCWD, to, flags);
}

// rename(2) replaces an existing target; MoveFile never does. Some file
// systems (network ones) do not know RENAME_NOREPLACE and answer EINVAL:
// then a file goes by link and unlink, where link fails atomically on an
// existing name, and a directory by a check and rename.
bool RenameNoReplace(const char* from, const char* to, const struct stat& source) {
  if (Rename(from, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  if (S_ISDIR(source.st_mode)) {
    struct stat existing;
    return Call(Calls().lstat, to, &existing) != 0 && errno == ENOENT && Rename(from, to, 0) == 0;
  }
  if (Call(Calls().linkat, AT_FDCWD, from, AT_FDCWD, to, 0) != 0) return false;
  Call(Calls().unlinkat, AT_FDCWD, from, 0);
  return true;
}

// A file to another file system: copied under the new name, which is
// never taken from a file that appeared there meanwhile, then the source
// deleted. As with MoveFile, the move stands when that delete fails.
bool MoveAcross(const char* from, const char* to, const struct stat& source) {
  if (S_ISDIR(source.st_mode) || S_ISLNK(source.st_mode)) return false;
  const CopyRules rules = {/*follow_source_link=*/false, ReadOnlyTarget::kRefuse,
                           /*replace=*/false};
  if (CopyFileByPath(from, to, rules) != 0) return false;
  Call(Calls().unlinkat, AT_FDCWD, from, 0);
  return true;
}

}  // namespace

bool MakeDirectory(const char* path) {
  if (path == nullptr) return false;
  const NativePath native(path);
  return native.ok() && Call(Calls().mkdir, native.c_str(), mode_t{0777}) == 0;
}

bool MovePath(const char* existing, const char* target) {
  if (existing == nullptr || target == nullptr) return false;
  const NativePath from(existing);
  const NativePath to(target);
  // "." and ".." name no item of their own.
  if (!from.ok() || !to.ok() || from.ends_in_dot_part() || to.ends_in_dot_part() ||
      from.is_root()) {
    return false;
  }
  struct stat source;
  struct stat destination;
  if (Call(Calls().lstat, from.c_str(), &source) != 0) return false;
  if (Call(Calls().stat, to.c_str(), &destination) == 0 && SameFile(source, destination)) {
    return false;
  }
  if (RenameNoReplace(from.c_str(), to.c_str(), source)) return true;
  return errno == EXDEV && MoveAcross(from.c_str(), to.c_str(), source);
}

bool CopyFileOver(const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return false;
  const NativePath from(source);
  const NativePath to(target);
  if (!from.ok() || !to.ok() || from.ends_in_dot_part() || to.ends_in_dot_part()) return false;
  const CopyRules rules = {/*follow_source_link=*/true, ReadOnlyTarget::kRefuse,
                           /*replace=*/true};
  return CopyFileByPath(from.c_str(), to.c_str(), rules) == 0;
}

}  // namespace orvak::platform
