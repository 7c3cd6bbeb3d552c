#include "platform/replace_file.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "os/posix/directory_listing_posix.h"
#include "os/posix/native_path_posix.h"
#include "os/posix/random_part_posix.h"
#include "os/posix/retry_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/posix/path_names_posix.h"
#include "platform/posix/replace_file_posix.h"
#include "platform/posix/shared_directory_posix.h"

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
// Temporary names tried before a replacement gives up: the usual one, then
// names of the writer's own, which only a file planted by someone guessing
// them could take.
constexpr int kMaxTempNames = 8;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool HasWriteBit(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Room for the part that makes a temporary name a writer's own.
constexpr size_t kOwnPartSize = 17;  // '.' and 16 hex digits

// The usual temporary name of a target, with room left for extra
// characters after it: fixed, so that the writer holding the target's lock
// knows that its own file of that name is a killed writer's leftover and
// removes it. A long name keeps its start and a digest of the whole, so
// distinct targets keep distinct names.
std::string TempNameOf(const std::string& name, size_t extra = 0) {
  std::string base = name;
  const size_t room = NAME_MAX - sizeof(kTempSuffix) - 1 - extra;
  if (base.size() > room) {
    char digest[20];
    snprintf(digest, sizeof(digest), ".%016zx", std::hash<std::string>()(base));
    base = base.substr(0, room - 17) + digest;
  }
  return "." + base + kTempSuffix;
}

// The start of the names of the writer's own that replace the usual one
// while another user's file holds it.
std::string OwnTempPrefix(const std::string& name) { return TempNameOf(name, kOwnPartSize) + "."; }

std::string OwnTempName(const std::string& name) {
  char part[kOwnPartSize + 1];
  static std::atomic<uint64_t> draws{0};
  snprintf(part, sizeof(part), "%016llx",
           static_cast<unsigned long long>(RandomPart(draws.fetch_add(1))));
  return OwnTempPrefix(name) + part;
}

bool IsOwnTempName(const std::string& entry, const std::string& prefix) {
  return entry.size() == prefix.size() + kOwnPartSize - 1 &&
         entry.compare(0, prefix.size(), prefix) == 0 &&
         std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A name in the directory that holds the writer's own regular file: what a
// killed writer of the same user left, when the lock is held.
bool IsOwnFileAt(int directory_fd, const std::string& name) {
  struct stat info;
  return Call(Calls().fstatat, directory_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

// Removes what killed writers of this user left for the target: its usual
// temporary name, and where another user's file holds that name, the names
// of the writer's own used instead. Another user's file is never touched.
void RemoveLeftoversAt(int directory_fd, const std::string& name) {
  const std::string usual = TempNameOf(name);
  struct stat info;
  if (Call(Calls().fstatat, directory_fd, usual.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
    Call(Calls().unlinkat, directory_fd, usual.c_str(), 0);
    return;
  }
  const UniqueFd listing(
      Call(Calls().openat, directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0}));
  std::vector<std::string> names;
  if (!listing.valid() || ListNames(listing.get(), &names) != 0) return;
  const std::string prefix = OwnTempPrefix(name);
  for (const std::string& entry : names) {
    if (IsOwnTempName(entry, prefix) && IsOwnFileAt(directory_fd, entry)) {
      Call(Calls().unlinkat, directory_fd, entry.c_str(), 0);
    }
  }
}

int Flock(int fd, int operation) {
  return RetryOnInterrupt([&] { return Call(Calls().flock, fd, operation); });
}

// The directory a name is in, for the rules of shared directories.
bool DirectoryInfo(int directory_fd, struct stat* info) {
  return Call(Calls().fstat, directory_fd, info) == 0;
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
    struct stat directory;
    if (Call(Calls().stat, ParentOf(current).c_str(), &directory) != 0) return false;
    if (!shared::MayFollowLink(directory, info)) {
      errno = EACCES;
      return false;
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

// The exclusive lock on fd, waited for at most this lock's limit: -1 with
// EWOULDBLOCK when another process still holds it then. Polled, since
// flock cannot wait for a time; the pauses grow so that a long wait costs
// little, and stay short so that a freed lock is taken soon.
int TargetLock::LockExclusive(int fd) const {
  using Clock = std::chrono::steady_clock;
  if (Flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno != EWOULDBLOCK) return -1;
  // The limit is asked for only now, as finding it may read a file.
  const int32_t wait_ms = wait_ms_ >= 0 ? wait_ms_ : LockWaitLimit();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  std::chrono::microseconds pause(50);
  constexpr std::chrono::microseconds kLongestPause(5000);
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      errno = EWOULDBLOCK;
      return -1;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
    if (Flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK) return -1;
  }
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
    if (step == Step::kDone) RemoveLeftoversAt(directory_fd_, name_);
    if (step != Step::kAgain) return step == Step::kDone;
  }
  return false;
}

TargetLock::Step TargetLock::LockFile(const struct stat& seen, Existing existing) {
  struct stat directory;
  if (!DirectoryInfo(directory_fd_, &directory)) return Step::kFailed;
  if (!shared::MayTakeExisting(directory, seen)) {
    errno = EACCES;
    return Step::kFailed;
  }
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
  if (LockExclusive(fd) != 0 || Call(Calls().fstat, fd, &info_) != 0) return Step::kFailed;
  if (!S_ISREG(info_.st_mode)) {
    errno = EINVAL;
    return Step::kFailed;
  }
  struct stat now;
  if (Call(Calls().fstatat, directory_fd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(now, info_)) {
    if (!shared::MayTakeExisting(directory, info_)) {
      errno = EACCES;
      return Step::kFailed;
    }
    kind_ = Kind::kFile;
    return Step::kDone;
  }
  target_fd_.Reset();
  return Step::kAgain;
}

TargetLock::Step TargetLock::LockName(const struct stat* seen) {
  if (LockExclusive(directory_fd_) != 0) return Step::kFailed;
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
  for (int attempt = 0; attempt < kMaxTempNames; ++attempt) {
    fd_.Reset(Call(Calls().openat, lock_.directory_fd(), temp_name_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd_.valid()) {
      linked_name_ = temp_name_;
      return true;
    }
    if (errno != EEXIST) return false;
    TakeOwnTempName();
  }
  return false;
}

// The lock's holder removed its own leftovers when it took the lock: what
// still holds the temporary name is another user's, which the writer leaves
// alone and passes by with a name of its own.
void NewFile::TakeOwnTempName() { temp_name_ = OwnTempName(lock_.name()); }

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
    for (int attempt = 0; !LinkAs(temp_name_); ++attempt) {
      if (errno != EEXIST || attempt + 1 == kMaxTempNames) return false;
      TakeOwnTempName();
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
