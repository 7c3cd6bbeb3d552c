#include "platform/posix/tree_operations_posix.h"

#include <errno.h>
#include <limits.h>

#include <string>
#include <vector>

#include "os/posix/descriptor_posix.h"
#include "os/posix/directory_listing_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/posix/file_copy_posix.h"
#include "platform/posix/path_names_posix.h"

namespace orvak::platform {
namespace {

using sys::Call;
using sys::Calls;

// What a copy does with a name that is taken: a copy replaces a file; a
// move (copying across file systems) never does.
enum class Taken { kReplace, kKeep };

// The directory that holds a path, open, and the path's last part.
class Place {
 public:
  bool Open(const std::string& path) {
    name_ = NameOf(path);
    directory_.Reset(Call(Calls().openat, AT_FDCWD, ParentOf(path).c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0}));
    return directory_.valid();
  }
  NameAt at() const { return {directory_.get(), name_.c_str()}; }

 private:
  UniqueFd directory_;
  std::string name_;
};

bool StatAt(NameAt at, struct stat* status) {
  return Call(Calls().fstatat, at.directory, at.name, status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SameItem(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A directory entered only as itself: a link in its place fails (ELOOP).
int OpenDirectoryAt(NameAt at) {
  return Call(Calls().openat, at.directory, at.name,
              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, mode_t{0});
}

// The names of the directory open at fd, or false.
bool NamesIn(int fd, std::vector<std::string>* names) { return ListNames(fd, names) == 0; }

// A directory and the one it goes to, both entered as themselves, and the
// names in the first: what a merge walks through.
struct DirectoryPair {
  bool Open(NameAt item, NameAt target) {
    from.Reset(OpenDirectoryAt(item));
    to.Reset(OpenDirectoryAt(target));
    return from.valid() && to.valid() && NamesIn(from.get(), &names);
  }
  NameAt From(const std::string& name) const { return {from.get(), name.c_str()}; }
  NameAt To(const std::string& name) const { return {to.get(), name.c_str()}; }

  UniqueFd from;
  UniqueFd to;
  std::vector<std::string> names;
};

uint32_t RemoveAt(NameAt at);

uint32_t RemoveContents(int directory) {
  std::vector<std::string> names;
  if (!NamesIn(directory, &names)) return kShellUnknownError;
  for (const std::string& name : names) {
    const uint32_t result = RemoveAt({directory, name.c_str()});
    if (result != 0) return result;
  }
  return 0;
}

uint32_t RemoveAt(NameAt at) {
  struct stat status;
  if (!StatAt(at, &status)) return errno == ENOENT ? 0 : kShellUnknownError;
  if (S_ISDIR(status.st_mode)) {
    const UniqueFd directory(OpenDirectoryAt(at));
    if (!directory.valid()) return kShellUnknownError;
    const uint32_t result = RemoveContents(directory.get());
    if (result != 0) return result;
  }
  const int flags = S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0;
  return Call(Calls().unlinkat, at.directory, at.name, flags) == 0 ? 0 : kShellUnknownError;
}

uint32_t CopyAt(NameAt item, NameAt target, Taken taken);

// A link made at a name that is taken replaces it at once: made under a
// name of its own first, then renamed over.
uint32_t CopyLinkAt(NameAt item, NameAt target, Taken taken) {
  char content[PATH_MAX];
  const ssize_t length =
      Call(Calls().readlinkat, item.directory, item.name, content, sizeof(content) - 1);
  if (length < 0) return kShellUnknownError;
  content[length] = '\0';
  struct stat existing;
  if (!StatAt(target, &existing)) {
    if (errno != ENOENT) return kShellUnknownError;
    return Call(Calls().symlinkat, static_cast<const char*>(content), target.directory,
                target.name) == 0
               ? 0
               : kShellUnknownError;
  }
  if (S_ISDIR(existing.st_mode)) return kShellFileOntoFolder;
  if (taken == Taken::kKeep) return kShellTargetExists;
  const std::string temp = std::string(".") + target.name + ".orvak-link";
  Call(Calls().unlinkat, target.directory, temp.c_str(), 0);  // a killed copy's leftover
  if (Call(Calls().symlinkat, static_cast<const char*>(content), target.directory, temp.c_str()) !=
      0) {
    return kShellUnknownError;
  }
  if (Call(Calls().renameat2, target.directory, temp.c_str(), target.directory, target.name, 0u) ==
      0) {
    return 0;
  }
  Call(Calls().unlinkat, target.directory, temp.c_str(), 0);
  return kShellUnknownError;
}

uint32_t CopyFileEntry(NameAt item, NameAt target, const struct stat& source, Taken taken) {
  const CopyRules rules = {/*follow_source_link=*/false, ReadOnlyTarget::kReplace,
                           /*replace=*/taken == Taken::kReplace};
  switch (CopyFileAt(item, target, rules, &source)) {
    case 0:
      return 0;
    case EEXIST:
      return taken == Taken::kReplace ? kShellSameFile : kShellTargetExists;
    case EISDIR:  // the item is a file: the target is a directory
      return kShellFileOntoFolder;
    default:
      return kShellUnknownError;
  }
}

uint32_t CopyDirectoryAt(NameAt item, NameAt target, const struct stat& source, Taken taken) {
  struct stat existing;
  if (StatAt(target, &existing)) {
    // A link in the target's place is no directory to merge into.
    if (!S_ISDIR(existing.st_mode)) return kShellFolderOntoFile;
  } else if (errno != ENOENT ||
             Call(Calls().mkdirat, target.directory, target.name, mode_t{0700}) != 0) {
    return kShellUnknownError;
  }
  DirectoryPair pair;
  if (!pair.Open(item, target)) return kShellUnknownError;
  // An entry that cannot be copied (a FIFO, a device) fails the copy, but
  // the others are still copied.
  uint32_t failure = 0;
  for (const std::string& name : pair.names) {
    const uint32_t result = CopyAt(pair.From(name), pair.To(name), taken);
    if (failure == 0) failure = result;
  }
  // The permissions go on last, so that a read-only directory can be filled.
  if (Call(Calls().fchmod, pair.to.get(), source.st_mode & 07777) != 0 && failure == 0) {
    failure = kShellUnknownError;
  }
  return failure;
}

uint32_t CopyAt(NameAt item, NameAt target, Taken taken) {
  struct stat source;
  if (!StatAt(item, &source)) return kShellFileNotFound;
  if (S_ISLNK(source.st_mode)) return CopyLinkAt(item, target, taken);
  if (S_ISDIR(source.st_mode)) return CopyDirectoryAt(item, target, source, taken);
  if (S_ISREG(source.st_mode)) return CopyFileEntry(item, target, source, taken);
  return kShellUnknownError;  // devices, FIFOs and sockets are not copied
}

// What a move of item onto target would meet that it must not replace,
// anywhere in the directories it merges into (0: nothing).
uint32_t FindConflict(NameAt item, NameAt target) {
  struct stat source;
  struct stat existing;
  if (!StatAt(target, &existing)) return errno == ENOENT ? 0 : kShellUnknownError;
  if (!StatAt(item, &source)) return kShellFileNotFound;
  if (SameItem(source, existing)) return kShellSameFile;
  const bool from_directory = S_ISDIR(source.st_mode);
  const bool to_directory = S_ISDIR(existing.st_mode);
  if (from_directory && to_directory) {
    DirectoryPair pair;
    if (!pair.Open(item, target)) return kShellUnknownError;
    for (const std::string& name : pair.names) {
      const uint32_t conflict = FindConflict(pair.From(name), pair.To(name));
      if (conflict != 0) return conflict;
    }
    return 0;
  }
  if (from_directory) return kShellFolderOntoFile;
  return to_directory ? kShellFileOntoFolder : kShellTargetExists;
}

uint32_t MoveAt(NameAt item, NameAt target);

uint32_t MergeInto(NameAt item, NameAt target) {
  DirectoryPair pair;
  if (!pair.Open(item, target)) return kShellUnknownError;
  for (const std::string& name : pair.names) {
    const uint32_t result = MoveAt(pair.From(name), pair.To(name));
    if (result != 0) return result;
  }
  return Call(Calls().unlinkat, item.directory, item.name, AT_REMOVEDIR) == 0 ? 0
                                                                              : kShellUnknownError;
}

// A move that rename cannot make: copy everything, and remove the source
// only when the copy is complete.
uint32_t MoveByCopy(NameAt item, NameAt target) {
  const uint32_t copied = CopyAt(item, target, Taken::kKeep);
  return copied != 0 ? copied : RemoveAt(item);
}

// rename(2) replaces a file; a move never does. A file system without
// RENAME_NOREPLACE (EINVAL) moves a file by link and unlink, where the link
// fails atomically on a taken name, and a directory by a check and rename.
uint32_t Rename(NameAt item, NameAt target, const struct stat& source) {
  if (Call(Calls().renameat2, item.directory, item.name, target.directory, target.name,
           static_cast<unsigned int>(RENAME_NOREPLACE)) == 0) {
    return 0;
  }
  if (errno == EEXIST) return kShellTargetExists;
  if (errno == EXDEV) return MoveByCopy(item, target);
  if (errno != EINVAL) return kShellUnknownError;
  struct stat existing;
  if (S_ISDIR(source.st_mode)) {
    const bool free = !StatAt(target, &existing) && errno == ENOENT;
    return free && Call(Calls().renameat2, item.directory, item.name, target.directory, target.name,
                        0u) == 0
               ? 0
               : kShellUnknownError;
  }
  if (Call(Calls().linkat, item.directory, item.name, target.directory, target.name, 0) != 0) {
    return errno == EEXIST ? kShellTargetExists : kShellUnknownError;
  }
  Call(Calls().unlinkat, item.directory, item.name, 0);
  return 0;
}

uint32_t MoveAt(NameAt item, NameAt target) {
  struct stat source;
  struct stat existing;
  if (!StatAt(item, &source)) return kShellFileNotFound;
  if (!StatAt(target, &existing)) {
    if (errno != ENOENT) return kShellUnknownError;
    return Rename(item, target, source);
  }
  if (SameItem(source, existing)) return kShellSameFile;
  if (S_ISDIR(source.st_mode) && S_ISDIR(existing.st_mode)) return MergeInto(item, target);
  if (S_ISDIR(source.st_mode)) return kShellFolderOntoFile;
  return S_ISDIR(existing.st_mode) ? kShellFileOntoFolder : kShellTargetExists;
}

}  // namespace

uint32_t RemoveTree(const std::string& path) {
  Place place;
  return place.Open(path) ? RemoveAt(place.at()) : kShellUnknownError;
}

uint32_t CopyTree(const std::string& item, const std::string& target) {
  Place from;
  Place to;
  if (!from.Open(item) || !to.Open(target)) return kShellUnknownError;
  return CopyAt(from.at(), to.at(), Taken::kReplace);
}

uint32_t MoveTree(const std::string& item, const std::string& target) {
  Place from;
  Place to;
  if (!from.Open(item) || !to.Open(target)) return kShellUnknownError;
  const uint32_t conflict = FindConflict(from.at(), to.at());
  return conflict != 0 ? conflict : MoveAt(from.at(), to.at());
}

}  // namespace orvak::platform
