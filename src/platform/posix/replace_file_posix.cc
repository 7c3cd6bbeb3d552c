#include "platform/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "platform/posix/native_path_posix.h"
#include "platform/posix/path_names_posix.h"
#include "platform/posix/replace_file_posix.h"
#include "platform/posix/retry_posix.h"
#include "platform/posix/system_calls_posix.h"

namespace orvak::platform {
namespace replace {
namespace {

using sys::Call;
using sys::Calls;

// Links followed before giving up, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;
// Writers that find the file replaced while they waited for the lock try
// again; only a pathological stream of replacements exhausts this.
constexpr int kMaxLockAttempts = 1000;
constexpr char kTempSuffix[] = ".orvak-tmp";

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool HasWriteBit(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The one temporary name of a target: fixed, so that the writer holding the
// target's lock knows that a file of that name is a killed writer's
// leftover and removes it. A long name keeps its start and a digest of the
// whole, so distinct targets keep distinct names.
std::string TempNameOf(const std::string& name) {
  std::string base = name;
  constexpr size_t kRoom = NAME_MAX - sizeof(kTempSuffix) - 1;
  if (base.size() > kRoom) {
    char digest[20];
    snprintf(digest, sizeof(digest), ".%016zx", std::hash<std::string>()(base));
    base = base.substr(0, kRoom - 17) + digest;
  }
  return "." + base + kTempSuffix;
}

int Flock(int fd, int operation) {
  return RetryOnInterrupt([&] { return Call(Calls().flock, fd, operation); });
}

}  // namespace

bool ResolveLinks(const std::string& path, std::string* target) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info;
    if (Call(Calls().lstat, current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = std::move(current);
      return true;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t length =
        Call(Calls().readlinkat, AT_FDCWD, current.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<size_t>(length) >= link.size()) return false;
    link.resize(static_cast<size_t>(length));
    const size_t slash = current.rfind('/');
    current = link.front() == '/' || slash == std::string::npos
                  ? link
                  : current.substr(0, slash + 1) + link;
  }
  errno = ELOOP;
  return false;
}

TargetLock::~TargetLock() {
  if (directory_locked_) Flock(directory_fd_, LOCK_UN);
}

bool TargetLock::Lock(const std::string& target, Existing existing) {
  const std::string directory = ParentOf(target);
  own_directory_fd_.Reset(Call(Calls().openat, AT_FDCWD, directory.c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0}));
  if (!own_directory_fd_.valid()) return false;
  return LockAt(own_directory_fd_.get(), NameOf(target), existing);
}

void TargetLock::TakeMissingAt(int directory_fd, const std::string& name) {
  directory_fd_ = directory_fd;
  name_ = name;
  kind_ = Kind::kNothing;
}

bool TargetLock::LockAt(int directory_fd, const std::string& name, Existing existing) {
  directory_fd_ = directory_fd;
  name_ = name;
  locked_ = true;
  for (int attempt = 0; attempt < kMaxLockAttempts; ++attempt) {
    struct stat seen;
    Step step;
    if (Call(Calls().fstatat, directory_fd_, name_.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return false;
      step = LockName(nullptr);
    } else if (S_ISLNK(seen.st_mode)) {
      step = LockName(&seen);
    } else if (S_ISREG(seen.st_mode)) {
      step = LockFile(seen, existing);
    } else {
      errno = S_ISDIR(seen.st_mode) ? EISDIR : EINVAL;
      return false;
    }
    if (step != Step::kAgain) return step == Step::kDone;
  }
  return false;
}

TargetLock::Step TargetLock::LockFile(const struct stat& seen, Existing existing) {
  if (!HasWriteBit(seen)) {
    const uid_t writer = geteuid();
    if (existing == Existing::kWritableFile || (writer != 0 && writer != seen.st_uid)) {
      errno = EACCES;
      return Step::kFailed;
    }
  }
  // Opened for writing where it may be written, so that the writer's
  // access is checked as an open for writing checks it; without following
  // a link or waiting on what took the name meanwhile.
  const int access = HasWriteBit(seen) ? O_RDWR : O_RDONLY;
  const int fd = RetryOnInterrupt([&] {
    return Call(Calls().openat, directory_fd_, name_.c_str(),
                access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t{0});
  });
  if (fd < 0) return errno == ENOENT || errno == ELOOP ? Step::kAgain : Step::kFailed;
  target_fd_.Reset(fd);
  if (Flock(fd, LOCK_EX) != 0 || Call(Calls().fstat, fd, &info_) != 0) return Step::kFailed;
  if (!S_ISREG(info_.st_mode)) {
    errno = EINVAL;
    return Step::kFailed;
  }
  struct stat now;
  if (Call(Calls().fstatat, directory_fd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(now, info_)) {
    kind_ = Kind::kFile;
    return Step::kDone;
  }
  target_fd_.Reset();
  return Step::kAgain;
}

TargetLock::Step TargetLock::LockName(const struct stat* seen) {
  if (Flock(directory_fd_, LOCK_EX) != 0) return Step::kFailed;
  struct stat now;
  const bool missing =
      Call(Calls().fstatat, directory_fd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0;
  if (missing && errno != ENOENT) {
    Flock(directory_fd_, LOCK_UN);
    return Step::kFailed;
  }
  if (seen == nullptr ? missing : !missing && SameFile(now, *seen)) {
    directory_locked_ = true;
    kind_ = seen == nullptr ? Kind::kNothing : Kind::kLink;
    return Step::kDone;
  }
  // Another writer put something there meanwhile: look again.
  Flock(directory_fd_, LOCK_UN);
  return Step::kAgain;
}

NewFile::NewFile(const TargetLock& lock) : lock_(lock), temp_name_(TempNameOf(lock.name())) {}

NewFile::~NewFile() {
  if (!linked_name_.empty()) Call(Calls().unlinkat, lock_.directory_fd(), linked_name_.c_str(), 0);
}

bool NewFile::Create(mode_t mode) {
  fd_.Reset(Call(Calls().open_unnamed, lock_.directory_fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                 mode));
  if (fd_.valid()) return true;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  if (!lock_.locked()) {
    errno = EOPNOTSUPP;
    return false;
  }
  return CreateNamed(mode);
}

bool NewFile::CreateNamed(mode_t mode) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    fd_.Reset(Call(Calls().openat, lock_.directory_fd(), temp_name_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd_.valid()) {
      linked_name_ = temp_name_;
      return true;
    }
    if (errno != EEXIST || !RemoveLeftover()) return false;
  }
  return false;
}

// Under the target's lock, a file of the temporary name is what a killed
// writer left: nobody else writes it.
bool NewFile::RemoveLeftover() {
  return Call(Calls().unlinkat, lock_.directory_fd(), temp_name_.c_str(), 0) == 0;
}

bool NewFile::Write(std::string_view bytes) {
  return WriteAll(fd_.get(), bytes.data(), bytes.size()) == 0;
}

bool NewFile::KeepOwner() {
  if (!lock_.exists()) return true;
  const struct stat& original = lock_.info();
  // The new file is asked what it got: in a set-group-ID directory its
  // group is the directory's, not the writer's.
  struct stat created;
  if (Call(Calls().fstat, fd_.get(), &created) != 0) return false;
  if (created.st_uid == original.st_uid && created.st_gid == original.st_gid) return true;
  if (Call(Calls().fchown, fd_.get(), original.st_uid, original.st_gid) == 0) return true;
  if (errno != EPERM) return false;
  if (Call(Calls().fchown, fd_.get(), static_cast<uid_t>(-1), original.st_gid) == 0) return true;
  // Not a member of the group either: the file becomes the writer's, as
  // any file it creates.
  return errno == EPERM;
}

// A name that cannot be copied (a security label only a privileged writer
// may set, a file system without them) is left out, and the replacement
// goes on.
void NewFile::KeepExtendedAttributes() {
  if (!lock_.exists()) return;
  const int from = lock_.target_fd();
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
    Call(Calls().fsetxattr, fd_.get(), name, static_cast<const void*>(value.data()),
         static_cast<size_t>(read), 0);
  }
}

bool NewFile::SetMode(mode_t mode) { return Call(Calls().fchmod, fd_.get(), mode) == 0; }

bool NewFile::SetTimes(const struct timespec (&times)[2]) {
  return Call(Calls().futimens, fd_.get(), static_cast<const struct timespec*>(times)) == 0;
}

bool NewFile::Sync() { return Call(Calls().fsync, fd_.get()) == 0; }

bool NewFile::Commit() {
  const int directory = lock_.directory_fd();
  const char* name = lock_.name().c_str();
  if (!lock_.occupied()) {
    // A killed first write leaves no file, or the whole one.
    if (linked_name_.empty()) return LinkAs(lock_.name());
    // A file system without RENAME_NOREPLACE links, which fails on an
    // existing name as well.
    if (Call(Calls().renameat2, directory, linked_name_.c_str(), directory, name,
             static_cast<unsigned int>(RENAME_NOREPLACE)) != 0) {
      if (errno != EINVAL ||
          Call(Calls().linkat, directory, linked_name_.c_str(), directory, name, 0) != 0) {
        return false;
      }
      Call(Calls().unlinkat, directory, linked_name_.c_str(), 0);
    }
    linked_name_.clear();
    return true;
  }
  if (linked_name_.empty()) {
    // The temporary name is linked in only now, just before the rename.
    if (!LinkAs(temp_name_) && (errno != EEXIST || !RemoveLeftover() || !LinkAs(temp_name_))) {
      return false;
    }
    linked_name_ = temp_name_;
  }
  if (Call(Calls().renameat2, directory, linked_name_.c_str(), directory, name, 0u) != 0) {
    return false;
  }
  linked_name_.clear();
  return true;
}

// Gives the unnamed file a name, through /proc where it is mounted, else
// by its descriptor (which takes a privileged writer).
bool NewFile::LinkAs(const std::string& name) {
  char proc_path[64];
  snprintf(proc_path, sizeof(proc_path), "/proc/self/fd/%d", fd_.get());
  if (Call(Calls().linkat, AT_FDCWD, static_cast<const char*>(proc_path), lock_.directory_fd(),
           name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  if (errno != ENOENT) return false;
  return Call(Calls().linkat, fd_.get(), "", lock_.directory_fd(), name.c_str(), AT_EMPTY_PATH) ==
         0;
}

bool ReadLocked(const TargetLock& lock, std::string* content) {
  content->clear();
  if (!lock.exists()) return true;
  return ReadToEnd(lock.target_fd(), lock.info().st_size, content) == 0;
}

bool RewriteLocked(const TargetLock& lock,
                   const std::function<bool(const ByteSink& write)>& produce) {
  NewFile file(lock);
  // A new file takes the usual 0666 less the umask; a replacement the old
  // file's mode, set once the writer's content is in.
  if (!file.Create(lock.exists() ? S_IRUSR | S_IWUSR : 0666)) return false;
  const ByteSink write = [&file](std::string_view bytes) { return file.Write(bytes); };
  if (!produce(write)) return false;
  if (lock.exists()) {
    if (!file.KeepOwner() || !file.SetMode(lock.info().st_mode & 07777)) return false;
    file.KeepExtendedAttributes();
  }
  if (!file.Sync() || !file.Commit()) return false;
  // Some file systems cannot sync a directory; the rename stands there.
  return Call(Calls().fsync, lock.directory_fd()) == 0 || errno == EINVAL;
}

bool ReplaceLocked(const TargetLock& lock, std::string_view bytes) {
  return RewriteLocked(lock, [bytes](const ByteSink& write) { return write(bytes); });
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
    return lock.Lock(target) && replace::ReplaceLocked(lock, bytes);
  } catch (const std::exception&) {
    // No memory for a name: nothing was replaced.
    return false;
  }
}

}  // namespace orvak::platform
