#include "platform/posix/tree_operations_posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/posix/file_copy_posix.h"

namespace orvak::platform {
namespace {

bool Exists(const std::string& path, struct stat* status) {
  return lstat(path.c_str(), status) == 0;
}

// The names in a directory, without "." and "..". False when it cannot be
// read.
bool ListNames(const std::string& directory, std::vector<std::string>* names) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return false;
  while (const struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  closedir(dir);
  return true;
}

uint32_t CopyLink(const std::string& item, const std::string& target) {
  std::vector<char> content(PATH_MAX + 1);
  const ssize_t length = readlink(item.c_str(), content.data(), content.size() - 1);
  if (length < 0) return kShellUnknownError;
  content[static_cast<size_t>(length)] = '\0';
  struct stat existing;
  if (Exists(target, &existing)) {
    if (S_ISDIR(existing.st_mode)) return kShellFileOntoFolder;
    if (unlink(target.c_str()) != 0) return kShellUnknownError;
  }
  return symlink(content.data(), target.c_str()) == 0 ? 0 : kShellUnknownError;
}

uint32_t CopyFile(const std::string& item, const std::string& target) {
  switch (CopyRegularFile(item.c_str(), target.c_str(), ReadOnlyTarget::kReplace)) {
    case 0:
      return 0;
    case EEXIST:
      return kShellSameFile;
    case EISDIR:  // the item is a file: the target is a directory
      return kShellFileOntoFolder;
    default:
      return kShellUnknownError;
  }
}

uint32_t CopyDirectory(const std::string& item, const std::string& target,
                       const struct stat& source) {
  struct stat existing;
  if (Exists(target, &existing)) {
    if (!S_ISDIR(existing.st_mode)) return kShellFolderOntoFile;
  } else if (mkdir(target.c_str(), 0700) != 0) {
    return kShellUnknownError;
  }
  std::vector<std::string> names;
  if (!ListNames(item, &names)) return kShellUnknownError;
  // An entry that cannot be copied (a FIFO, a device) fails the copy, but
  // the others are still copied.
  uint32_t failure = 0;
  for (const std::string& name : names) {
    const uint32_t result = CopyTree(item + "/" + name, target + "/" + name);
    if (failure == 0) failure = result;
  }
  // The permissions go on last, so that a read-only directory can be filled.
  chmod(target.c_str(), source.st_mode & 07777);
  return failure;
}

// The names are the same file, or the same directory.
bool SameItem(const struct stat& a, const std::string& b) {
  struct stat other;
  return stat(b.c_str(), &other) == 0 && a.st_dev == other.st_dev && a.st_ino == other.st_ino;
}

uint32_t MoveIntoDirectory(const std::string& item, const std::string& target) {
  std::vector<std::string> names;
  if (!ListNames(item, &names)) return kShellUnknownError;
  for (const std::string& name : names) {
    const uint32_t result = MoveTree(item + "/" + name, target + "/" + name);
    if (result != 0) return result;
  }
  return rmdir(item.c_str()) == 0 ? 0 : kShellUnknownError;
}

// A move that rename cannot make: copy everything, and remove the source
// only when the copy is complete.
uint32_t MoveByCopy(const std::string& item, const std::string& target) {
  const uint32_t copied = CopyTree(item, target);
  return copied != 0 ? copied : RemoveTree(item);
}

}  // namespace

uint32_t RemoveTree(const std::string& path) {
  // remove_all works relative to directory descriptors opened without
  // following links: a link is removed, never entered.
  std::error_code error;
  std::filesystem::remove_all(path, error);
  return error ? kShellUnknownError : 0;
}

uint32_t CopyTree(const std::string& item, const std::string& target) {
  struct stat source;
  if (!Exists(item, &source)) return kShellFileNotFound;
  if (S_ISLNK(source.st_mode)) return CopyLink(item, target);
  if (S_ISDIR(source.st_mode)) return CopyDirectory(item, target, source);
  if (S_ISREG(source.st_mode)) return CopyFile(item, target);
  return kShellUnknownError;  // devices, FIFOs and sockets are not copied
}

uint32_t MoveTree(const std::string& item, const std::string& target) {
  struct stat source;
  struct stat existing;
  if (!Exists(item, &source)) return kShellFileNotFound;
  const bool is_directory = S_ISDIR(source.st_mode);
  if (Exists(target, &existing)) {
    if (SameItem(source, target)) return kShellSameFile;
    if (is_directory) {
      return S_ISDIR(existing.st_mode) ? MoveIntoDirectory(item, target) : kShellFolderOntoFile;
    }
    if (S_ISDIR(existing.st_mode)) return kShellFileOntoFolder;
    // A file replaces a file (rename does so atomically).
    if (rename(item.c_str(), target.c_str()) == 0) return 0;
    return errno == EXDEV ? MoveByCopy(item, target) : kShellUnknownError;
  }
  if (renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno == EINVAL && !Exists(target, &existing) && rename(item.c_str(), target.c_str()) == 0) {
    return 0;
  }
  return errno == EXDEV ? MoveByCopy(item, target) : kShellUnknownError;
}

}  // namespace orvak::platform
