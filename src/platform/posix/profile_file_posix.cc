#include "platform/posix/profile_file_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <utility>

#include "platform/posix/descriptor_posix.h"
#include "platform/posix/retry_posix.h"

namespace orvak::platform::profile {
namespace {

// Links followed before giving up, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;
// Writers that find the file replaced while they waited for the lock try
// again; only a pathological stream of replacements exhausts this.
constexpr int kMaxLockAttempts = 1000;
// Room kept in a temporary file name for the "." prefix and the suffix.
constexpr size_t kMaxTempBaseName = NAME_MAX - 16;

// Serialises this process's writers; the flock covers other processes.
// Constant-initialised and trivially destroyed, so usable at any time.
std::mutex g_write_mutex;

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    return WriteAll(fd_.get(), text) == 0 && fchmod(fd_.get(), original.st_mode & 07777) == 0 &&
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
  if (ReadToEnd(locked.fd(), locked.info().st_size, &text) != 0 || HasUtf16Bom(text)) return false;
  const ParsedProfile profile(std::move(text));
  const std::optional<std::string> updated = ApplyWrite(profile, section, key, value);
  return !updated || ReplaceFile(target, *updated, locked.info());
}

}  // namespace

bool UpdateProfile(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
  if (path.empty()) return false;
  std::lock_guard<std::mutex> lock(g_write_mutex);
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
  return written;
}

}  // namespace orvak::platform::profile
