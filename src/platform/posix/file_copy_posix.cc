#include "platform/posix/file_copy_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/posix/descriptor_posix.h"
#include "platform/posix/retry_posix.h"

namespace orvak::platform {
namespace {

constexpr size_t kChunk = 1 << 20;
constexpr size_t kSmallChunk = 64 * 1024;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// The plain way, from the current positions on, through a buffer no larger
// than the file needs (it is zeroed when obtained).
int CopyByReadWrite(int in, int out, off_t size) {
  std::vector<char> buffer;
  try {
    buffer.resize(std::clamp(static_cast<size_t>(std::max<off_t>(size, 0)), kSmallChunk, kChunk));
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  for (;;) {
    const ssize_t got = RetryOnInterrupt([&] { return read(in, buffer.data(), buffer.size()); });
    if (got < 0) return errno;
    if (got == 0) return 0;
    const int error = WriteAll(out, buffer.data(), static_cast<size_t>(got));
    if (error != 0) return error;
  }
}

// copy_file_range while the kernel takes it (the data may never pass
// through this process, or be shared on file systems that can), then the
// plain way for the rest: across file systems, for pseudo files that
// report size 0, or where the call is missing. The copy is of the file as
// it was measured: it ends once size bytes are over, without asking for
// more.
int CopyData(int in, int out, off_t size) {
  off_t copied = 0;
  for (;;) {
    const ssize_t moved = RetryOnInterrupt(
        [&] { return copy_file_range(in, nullptr, out, nullptr, kChunk * 16, 0); });
    if (moved > 0) {
      copied += moved;
      if (size > 0 && copied >= size) return 0;
      continue;
    }
    if (moved == 0 && copied > 0) return 0;
    if (moved < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
        errno != EBADF && errno != EPERM && errno != ETXTBSY) {
      return errno;
    }
    return CopyByReadWrite(in, out, size);
  }
}

// Opens target for writing without emptying it; *created tells whether the
// call made it. A new file is the common case, so it is tried first. An
// existing target is opened without blocking: a FIFO without a reader
// would otherwise wait forever (CheckTarget refuses what is no file).
int OpenTarget(const char* target, mode_t mode, bool* created) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = RetryOnInterrupt([&] {
      return open(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode | S_IWUSR);
    });
    *created = fd >= 0;
    if (fd >= 0 || errno != EEXIST) return fd;
    fd = RetryOnInterrupt(
        [&] { return open(target, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd >= 0 || errno != ENOENT) return fd;  // else it went in between: again
  }
  return -1;
}

// The shell replaces a read-only file: its write permission comes back
// first (a privileged user could write it anyway). False when there is
// nothing to clear.
bool ClearReadOnly(const char* target, const struct stat& source) {
  struct stat existing;
  if (stat(target, &existing) != 0 || !S_ISREG(existing.st_mode) ||
      (existing.st_mode & kWriteBits) != 0 ||
      (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)) {
    return false;
  }
  return chmod(target, (existing.st_mode & 07777) | S_IWUSR) == 0;
}

// What keeps target from being emptied and written (0: nothing), with the
// target's state in *status. Checked on the open descriptors, so that no
// rename in between can slip another file under the check.
int CheckTarget(int out, const struct stat& source, ReadOnlyTarget read_only, bool created,
                struct stat* target) {
  struct stat& status = *target;
  if (fstat(out, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  if (status.st_dev == source.st_dev && status.st_ino == source.st_ino) return EEXIST;
  if (!created && read_only == ReadOnlyTarget::kRefuse && (status.st_mode & kWriteBits) == 0) {
    return EACCES;
  }
  return 0;
}

int CopyInto(int in, int out, const struct stat& source, const struct stat& target, bool created) {
  // Only a file that held data is emptied: ext4 writes a file back at once
  // when it is closed after a truncation, which a new file does not need.
  if (!created && RetryOnInterrupt([&] { return ftruncate(out, 0); }) != 0) return errno;
  int error = CopyData(in, out, source.st_size);
  if (error != 0) return error;
  // The source's permissions (its read-only state included) and times, as
  // CopyFile keeps them; a new file mostly has its permissions already.
  if ((target.st_mode & 07777) != (source.st_mode & 07777) &&
      fchmod(out, source.st_mode & 07777) != 0) {
    return errno;
  }
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (futimens(out, times) != 0) return errno;
  return 0;
}

}  // namespace

int CopyRegularFile(const char* source, const char* target, ReadOnlyTarget read_only) {
  // Without blocking: the open of a FIFO would wait for a writer. Reads of
  // a regular file do not care.
  const UniqueFd in(
      RetryOnInterrupt([&] { return open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
  if (in.get() < 0) return errno;
  struct stat status;
  if (fstat(in.get(), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  bool created = false;
  int error = 0;
  {
    UniqueFd out(OpenTarget(target, status.st_mode & 0777, &created));
    if (!out.valid() && errno == EACCES && read_only == ReadOnlyTarget::kReplace &&
        ClearReadOnly(target, status)) {
      out.Reset(OpenTarget(target, status.st_mode & 0777, &created));
    }
    if (!out.valid()) return errno;
    struct stat target_status;
    error = CheckTarget(out.get(), status, read_only, created, &target_status);
    if (error == 0) error = CopyInto(in.get(), out.get(), status, target_status, created);
  }
  if (error != 0 && created) unlink(target);
  return error;
}

}  // namespace orvak::platform
