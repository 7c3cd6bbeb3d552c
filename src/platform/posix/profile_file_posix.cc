#include "platform/posix/profile_file_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace orvak::platform::profile {
namespace {

// File timestamps come from a clock that advances in ticks of a few
// milliseconds, so an outside edit in the same tick that keeps the size
// would keep the whole stamp. A parsed copy is kept only when the file's
// modification time lies further back than this when the read began: any
// later edit then carries a newer time.
constexpr int64_t kStampSettleNs = 50'000'000;
constexpr size_t kMaxParsedCopies = 16;
// Links followed before giving up, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;
// Writers that find the file replaced while they waited for the lock try
// again; only a pathological stream of replacements exhausts this.
constexpr int kMaxLockAttempts = 1000;
// Room kept in a temporary file name for the "." prefix and the suffix.
constexpr size_t kMaxTempBaseName = NAME_MAX - 16;

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Closes and reports the result, which for a written file is the last
  // chance to learn of a failed write-back.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

// What identifies one version of a file.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;

  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified_ns == other.modified_ns;
  }
};

FileStamp StampOf(const struct stat& info) {
  return FileStamp{
      info.st_dev, info.st_ino, info.st_size,
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

int64_t NowNs() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

template <typename Call>
auto RetryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

bool ReadAll(int fd, off_t size_hint, std::string* text) {
  text->clear();
  text->reserve(static_cast<size_t>(std::max<off_t>(size_hint, 0)));
  char chunk[65536];
  for (;;) {
    const ssize_t count = RetryOnInterrupt([&] { return read(fd, chunk, sizeof(chunk)); });
    if (count < 0) return false;
    if (count == 0) return true;
    text->append(chunk, static_cast<size_t>(count));
  }
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = RetryOnInterrupt([&] { return write(fd, text.data(), text.size()); });
    if (count <= 0) return false;
    text.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The most recently used parsed files, newest first.
class ParsedCopies {
 public:
  std::shared_ptr<const ParsedProfile> Find(const std::string& path, const FileStamp& stamp) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = copies_.begin(); it != copies_.end(); ++it) {
      if (it->path != path) continue;
      if (!(it->stamp == stamp)) return nullptr;
      std::rotate(copies_.begin(), it, it + 1);
      return copies_.front().profile;
    }
    return nullptr;
  }

  void Keep(const std::string& path, const FileStamp& stamp,
            std::shared_ptr<const ParsedProfile> profile) {
    std::lock_guard<std::mutex> lock(mutex_);
    EraseLocked(path);
    if (copies_.size() == kMaxParsedCopies) copies_.pop_back();
    copies_.insert(copies_.begin(), Copy{path, stamp, std::move(profile)});
  }

  void Forget(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    EraseLocked(path);
  }

 private:
  struct Copy {
    std::string path;
    FileStamp stamp;
    std::shared_ptr<const ParsedProfile> profile;
  };

  void EraseLocked(const std::string& path) {
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(),
                                 [&](const Copy& copy) { return copy.path == path; }),
                  copies_.end());
  }

  std::mutex mutex_;
  std::vector<Copy> copies_;
};

struct ProfileState {
  // Serialises this process's writers; the flock covers other processes.
  std::mutex write_mutex;
  ParsedCopies copies;
};

// Never destroyed: a host may still read its configuration from its own
// static destructors, which can run after this module's.
ProfileState& State() {
  alignas(ProfileState) static unsigned char storage[sizeof(ProfileState)];
  static ProfileState* const state = new (storage) ProfileState();
  return *state;
}

// The file that path finally names, following symbolic links; a missing
// final target is returned as is, so that a write creates it.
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
    if (length < 0 || static_cast<size_t>(length) >= link.size()) return false;
    link.resize(static_cast<size_t>(length));
    current = link.front() == '/' ? link : DirectoryOf(current) + link;
  }
  errno = ELOOP;
  return false;
}

// The target, opened (or created empty) and exclusively flocked.
class LockedTarget {
 public:
  bool Lock(const std::string& target) {
    for (int attempt = 0; attempt < kMaxLockAttempts; ++attempt) {
      const int fd = OpenOrCreate(target);
      if (fd < 0) {
        // EEXIST: another writer created the file between the two opens.
        if (errno == EEXIST) continue;
        return false;
      }
      fd_.Reset(fd);
      if (RetryOnInterrupt([&] { return flock(fd_.get(), LOCK_EX); }) != 0) return false;
      if (fstat(fd_.get(), &info_) != 0 || !S_ISREG(info_.st_mode)) return false;
      // A file without any write permission bit is read-only, which Windows
      // refuses to every user, a privileged one included.
      if (!created_ && (info_.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
      }
      // A writer that held the lock meanwhile may have renamed a new file
      // over the target: this lock then guards a file nobody reads.
      struct stat now;
      if (stat(target.c_str(), &now) == 0 && SameFile(now, info_)) return true;
      fd_.Reset();
      created_ = false;
    }
    return false;
  }

  int fd() const { return fd_.get(); }
  const struct stat& info() const { return info_; }
  // This writer created the (empty) target.
  bool created() const { return created_; }

 private:
  // O_NONBLOCK: a FIFO in the file's place must not hang the writer.
  int OpenOrCreate(const std::string& target) {
    int fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
    created_ = fd >= 0;
    return fd;
  }

  UniqueFd fd_;
  struct stat info_ = {};
  bool created_ = false;
};

bool SyncDirectory(const std::string& directory) {
  UniqueFd fd(
      open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  // Some file systems cannot sync a directory; the rename stands there.
  return fsync(fd.get()) == 0 || errno == EINVAL;
}

// A temporary file beside the target, removed unless it was renamed.
class TempFile {
 public:
  ~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }

  bool Create(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string path = DirectoryOf(target) + "." + base.substr(0, kMaxTempBaseName) + ".XXXXXX";
    fd_.Reset(mkostemp(path.data(), O_CLOEXEC));
    if (fd_.get() < 0) return false;
    path_ = std::move(path);
    return true;
  }

  bool WriteAndSync(std::string_view text, const struct stat& original) {
    // Only a privileged writer can give the file back to its owner; others
    // write files they own anyway.
    if (original.st_uid != geteuid() || original.st_gid != getegid()) {
      if (fchown(fd_.get(), original.st_uid, original.st_gid) != 0 && errno != EPERM) {
        return false;
      }
    }
    return WriteAll(fd_.get(), text) && fchmod(fd_.get(), original.st_mode & 07777) == 0 &&
           fsync(fd_.get()) == 0 && fd_.Close();
  }

  bool RenameOver(const std::string& target) {
    if (rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  UniqueFd fd_;
  std::string path_;
};

bool ReplaceFile(const std::string& target, std::string_view text, const struct stat& original) {
  TempFile temp;
  return temp.Create(target) && temp.WriteAndSync(text, original) && temp.RenameOver(target) &&
         SyncDirectory(DirectoryOf(target));
}

bool UpdateLockedTarget(const std::string& target, const LockedTarget& locked,
                        std::string_view section, std::string_view key, std::string_view value) {
  std::string text;
  if (!ReadAll(locked.fd(), locked.info().st_size, &text) || HasUtf16Bom(text)) return false;
  const ParsedProfile profile(std::move(text));
  const std::optional<std::string> updated = ApplyWrite(profile, section, key, value);
  return !updated || ReplaceFile(target, *updated, locked.info());
}

}  // namespace

std::shared_ptr<const ParsedProfile> LoadProfile(const std::string& path) {
  if (path.empty()) return nullptr;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  ParsedCopies& copies = State().copies;
  if (auto copy = copies.Find(path, StampOf(info))) return copy;

  const int64_t read_start_ns = NowNs();
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat before;
  if (fd.get() < 0 || fstat(fd.get(), &before) != 0 || !S_ISREG(before.st_mode)) return nullptr;
  std::string text;
  struct stat after;
  if (!ReadAll(fd.get(), before.st_size, &text) || fstat(fd.get(), &after) != 0 ||
      HasUtf16Bom(text)) {
    return nullptr;
  }
  auto profile = std::make_shared<const ParsedProfile>(std::move(text));
  const FileStamp stamp = StampOf(before);
  if (stamp == StampOf(after) && stamp.modified_ns < read_start_ns - kStampSettleNs) {
    copies.Keep(path, stamp, profile);
  }
  return profile;
}

bool UpdateProfile(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
  if (path.empty()) return false;
  ProfileState& state = State();
  std::lock_guard<std::mutex> lock(state.write_mutex);
  std::string target;
  if (!ResolveLinks(path, &target)) return false;
  LockedTarget locked;
  if (!locked.Lock(target)) return false;
  const bool written = UpdateLockedTarget(target, locked, section, key, value);
  struct stat now;
  if (!written && locked.created() && stat(target.c_str(), &now) == 0 &&
      SameFile(now, locked.info())) {
    // Leave no empty file behind for a write that did not happen.
    unlink(target.c_str());
  }
  state.copies.Forget(path);
  return written;
}

}  // namespace orvak::platform::profile
