#include "platform/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "platform/posix/native_path_posix.h"
#include "platform/posix/replace_file_posix.h"
#include "platform/posix/retry_posix.h"
#include "platform/posix/system_calls_posix.h"

namespace orvak::platform {
namespace replace {
namespace {

using sys::Call;
using sys::CallForError;
using sys::Calls;

// Links followed before giving up, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;
// Writers that find the file replaced while they waited for the lock try
// again; only a pathological stream of replacements exhausts this.
constexpr int kMaxLockAttempts = 1000;
constexpr char kTempSuffix[] = ".orvak-tmp";

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool HasWriteBit(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The one temporary name of a target: fixed, so that the writer holding the
// target's lock knows that a file of that name is a killed writer's
// leftover and removes it. A long base name keeps its start and a digest
// of the whole, so distinct targets keep distinct names.
std::string TempNameOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
  constexpr size_t kRoom = NAME_MAX - sizeof(kTempSuffix) - 1;
  if (base.size() > kRoom) {
    char digest[20];
    snprintf(digest, sizeof(digest), ".%016zx", std::hash<std::string>()(base));
    base = base.substr(0, kRoom - 17) + digest;
  }
  return DirectoryOf(target) + "." + base + kTempSuffix;
}

// The owner and group of the old file. Only a privileged writer can give a
// file away; a writer that cannot keeps at least the group, which any member
// of it may set, so that the group's other writers keep their access. The
// new file is asked what it got: in a set-group-ID directory its group is
// the directory's, not the writer's.
bool KeepOwnership(int fd, const struct stat& original) {
  struct stat created;
  if (Call(Calls().fstat, fd, &created) != 0) return false;
  if (created.st_uid == original.st_uid && created.st_gid == original.st_gid) return true;
  if (Call(Calls().fchown, fd, original.st_uid, original.st_gid) == 0) return true;
  if (errno != EPERM) return false;
  if (Call(Calls().fchown, fd, static_cast<uid_t>(-1), original.st_gid) == 0) return true;
  // Not a member of the group either: the file becomes the writer's, as
  // any file it creates.
  return errno == EPERM;
}

// Extended attributes, POSIX ACLs among them (system.posix_acl_access),
// copied where the file system and the writer's rights allow: a name that
// cannot be copied (a security label only a privileged writer may set, a
// file system without them) is left out, and the replacement goes on.
void CopyExtendedAttributes(int from, int to) {
  const ssize_t size = Call(Calls().flistxattr, from, static_cast<char*>(nullptr), size_t{0});
  if (size <= 0) return;
  std::string names(static_cast<size_t>(size), '\0');
  const ssize_t listed = Call(Calls().flistxattr, from, names.data(), names.size());
  if (listed <= 0) return;
  names.resize(static_cast<size_t>(listed));
  std::string value;
  for (size_t begin = 0; begin < names.size();) {
    const char* name = names.c_str() + begin;
    begin += strlen(name) + 1;
    const ssize_t length =
        Call(Calls().fgetxattr, from, name, static_cast<void*>(nullptr), size_t{0});
    if (length < 0) continue;
    value.resize(static_cast<size_t>(length));
    const ssize_t read =
        Call(Calls().fgetxattr, from, name, static_cast<void*>(value.data()), value.size());
    if (read < 0) continue;
    Call(Calls().fsetxattr, to, name, static_cast<const void*>(value.data()),
         static_cast<size_t>(read), 0);
  }
}

// The new content on its way to the target's name.
class NewFile {
 public:
  NewFile(const std::string& target, const TargetLock& lock)
      : target_(target), temp_name_(TempNameOf(target)), lock_(lock) {}
  ~NewFile() {
    if (!linked_name_.empty()) unlink(linked_name_.c_str());
  }

  // An unnamed file in the target's directory, or a named one where the
  // file system has no unnamed files. The mode of a new file is the usual
  // 0666 less the umask; a replacement gets the old file's mode later.
  bool Create() {
    const mode_t mode = lock_.exists() ? S_IRUSR | S_IWUSR : 0666;
    const std::string directory = DirectoryOf(target_);
    fd_.Reset(Call(Calls().open_unnamed, directory.empty() ? "." : directory.c_str(),
                   O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_.get() >= 0) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    return CreateNamed(mode);
  }

  bool Write(std::string_view bytes) {
    return CallForError(Calls().write_all, fd_.get(), static_cast<const void*>(bytes.data()),
                        bytes.size(), static_cast<size_t*>(nullptr)) == 0;
  }

  // Gives the written content the old file's owner, mode and attributes,
  // and puts it on disk.
  bool Sync() {
    if (lock_.exists()) {
      const struct stat& original = lock_.info();
      if (!KeepOwnership(fd_.get(), original) ||
          Call(Calls().fchmod, fd_.get(), original.st_mode & 07777) != 0) {
        return false;
      }
      CopyExtendedAttributes(lock_.target_fd(), fd_.get());
    }
    return Call(Calls().fsync, fd_.get()) == 0;
  }

  // Gives the synced content the target's name. An unnamed file is linked
  // in only now: directly as the target when there is none yet (a killed
  // first write then leaves no file or the whole one), else under the
  // temporary name just before the rename.
  bool Commit() {
    if (linked_name_.empty()) {
      if (!lock_.exists()) return Link(target_, /*owned=*/false);
      if (!Link(temp_name_, /*owned=*/true)) return false;
    }
    if (Call(Calls().rename, linked_name_.c_str(), target_.c_str()) != 0) return false;
    linked_name_.clear();
    return true;
  }

 private:
  bool CreateNamed(mode_t mode) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      fd_.Reset(
          Call(Calls().open, temp_name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
      if (fd_.get() >= 0) {
        linked_name_ = temp_name_;
        return true;
      }
      if (errno != EEXIST || !RemoveLeftover()) return false;
    }
    return false;
  }

  // Under the target's lock, a file of the temporary name is what a killed
  // writer left: nobody else writes it.
  bool RemoveLeftover() { return Call(Calls().unlink, temp_name_.c_str()) == 0; }

  bool Link(const std::string& name, bool owned) {
    char proc_path[64];
    snprintf(proc_path, sizeof(proc_path), "/proc/self/fd/%d", fd_.get());
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (Call(Calls().linkat, AT_FDCWD, static_cast<const char*>(proc_path), AT_FDCWD,
               name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (owned) linked_name_ = name;
        return true;
      }
      if (errno != EEXIST || !owned || !RemoveLeftover()) return false;
    }
    return false;
  }

  const std::string& target_;
  const std::string temp_name_;
  const TargetLock& lock_;
  UniqueFd fd_;
  // The name the new content has until it is renamed over the target;
  // removed when the replacement fails.
  std::string linked_name_;
};

}  // namespace

bool ResolveLinks(const std::string& path, std::string* target) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = std::move(current);
      return true;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(current.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<size_t>(length) >= link.size()) return false;
    link.resize(static_cast<size_t>(length));
    current = link.front() == '/' ? link : DirectoryOf(current) + link;
  }
  errno = ELOOP;
  return false;
}

bool TargetLock::Lock(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  directory_fd_.Reset(Call(Calls().open, directory.empty() ? "." : directory.c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0}));
  if (directory_fd_.get() < 0) return false;
  for (int attempt = 0; attempt < kMaxLockAttempts; ++attempt) {
    // O_NONBLOCK: a FIFO in the file's place must not hang the writer.
    const int fd = Call(Calls().open, target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK, mode_t{0});
    if (fd < 0 && errno != ENOENT) return false;
    bool settled = false;
    const bool locked =
        fd >= 0 ? LockExisting(target, fd, &settled) : LockMissing(target, &settled);
    if (settled) return locked;
  }
  return false;
}

bool TargetLock::LockExisting(const std::string& target, int fd, bool* settled) {
  target_fd_.Reset(fd);
  *settled = true;
  if (RetryOnInterrupt([&] { return Call(Calls().flock, fd, LOCK_EX); }) != 0) return false;
  if (Call(Calls().fstat, fd, &info_) != 0) return false;
  if (!S_ISREG(info_.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!HasWriteBit(info_)) {
    errno = EACCES;
    return false;
  }
  struct stat now;
  if (stat(target.c_str(), &now) == 0 && SameFile(now, info_)) {
    exists_ = true;
    return true;
  }
  target_fd_.Reset();
  *settled = false;
  return false;
}

bool TargetLock::LockMissing(const std::string& target, bool* settled) {
  *settled = true;
  const int fd = directory_fd_.get();
  if (RetryOnInterrupt([&] { return Call(Calls().flock, fd, LOCK_EX); }) != 0) return false;
  struct stat now;
  if (lstat(target.c_str(), &now) != 0 && errno == ENOENT) {
    exists_ = false;
    return true;
  }
  // Another writer created it meanwhile: lock the file instead.
  flock(fd, LOCK_UN);
  *settled = false;
  return false;
}

bool ReadLocked(const TargetLock& lock, std::string* content) {
  content->clear();
  if (!lock.exists()) return true;
  return CallForError(Calls().read_to_end, lock.target_fd(), lock.info().st_size, content) == 0;
}

bool RewriteLocked(const std::string& target, const TargetLock& lock,
                   const std::function<bool(const ByteSink& write)>& produce) {
  NewFile file(target, lock);
  if (!file.Create()) return false;
  const ByteSink write = [&file](std::string_view bytes) { return file.Write(bytes); };
  if (!produce(write) || !file.Sync() || !file.Commit()) return false;
  // Some file systems cannot sync a directory; the rename stands there.
  return Call(Calls().fsync, lock.directory_fd()) == 0 || errno == EINVAL;
}

bool ReplaceLocked(const std::string& target, std::string_view bytes, const TargetLock& lock) {
  return RewriteLocked(target, lock, [bytes](const ByteSink& write) { return write(bytes); });
}

}  // namespace replace

bool ReplaceFileContents(const char* path, std::string_view bytes) {
  if (path == nullptr || *path == '\0') return false;
  const NativePath native(path);
  if (!native.ok()) return false;
  try {
    std::string target;
    if (!replace::ResolveLinks(native.c_str(), &target)) return false;
    replace::TargetLock lock;
    return lock.Lock(target) && replace::ReplaceLocked(target, bytes, lock);
  } catch (const std::exception&) {
    // No memory for a name: nothing was replaced.
    return false;
  }
}

}  // namespace orvak::platform
