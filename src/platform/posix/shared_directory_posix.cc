/*
 * Judges by ownership whether a link or file standing in a directory may be used: outside shared
 * directories anything passes, inside them its owner must be the effective user or the directory's
 * owner.
 */
#include "platform/posix/shared_directory_posix.h"

#include <errno.h>

#include "os/posix/system_calls_posix.h"
#include "platform/posix/path_names_posix.h"

namespace orvak::platform::shared {
namespace {

using sys::Call;
using sys::Calls;

bool OwnedByWriterOrDirectoryOwner(const struct stat& directory, const struct stat& item) {
  return item.st_uid == geteuid() || item.st_uid == directory.st_uid;
}

}  // namespace

bool IsShared(const struct stat& directory) {
  // Mode 1777 is shared; 0777 lacks the sticky bit and 1775 the write bit for others, so neither
  // is.
  return S_ISDIR(directory.st_mode) && (directory.st_mode & S_ISVTX) != 0 &&
         (directory.st_mode & S_IWOTH) != 0;
}

bool MayFollowLink(const struct stat& directory, const struct stat& link) {
  return !IsShared(directory) || OwnedByWriterOrDirectoryOwner(directory, link);
}

bool MayTakeExisting(const struct stat& directory, const struct stat& file) {
  return !IsShared(directory) || OwnedByWriterOrDirectoryOwner(directory, file);
}

int CheckName(const std::string& path, bool creating) {
  struct stat item;
  // lstat, so that a link is judged by its own owner, not by its target's.
  if (Call(Calls().lstat, path.c_str(), &item) != 0) return 0;
  const bool link = S_ISLNK(item.st_mode);
  if (!link && !(creating && S_ISREG(item.st_mode))) return 0;
  struct stat directory;
  if (Call(Calls().stat, ParentOf(path).c_str(), &directory) != 0) return 0;
  const bool allowed = link ? MayFollowLink(directory, item) : MayTakeExisting(directory, item);
  return allowed ? 0 : EACCES;
}

}  // namespace orvak::platform::shared
