#include "platform/posix/file_copy_posix.h"

#include <errno.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "os/posix/descriptor_posix.h"
#include "os/posix/retry_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/posix/path_names_posix.h"
#include "platform/posix/replace_file_posix.h"

namespace orvak::platform {
namespace {

using sys::Call;
using sys::Calls;

constexpr size_t kChunk = 1 << 20;
constexpr size_t kSmallChunk = 64 * 1024;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The plain way, from the current positions on, through a buffer no larger
// than the file needs.
int CopyByReadWrite(int in, int out, off_t size) {
  std::vector<char> buffer;
  try {
    buffer.resize(std::clamp(static_cast<size_t>(std::max<off_t>(size, 0)), kSmallChunk, kChunk));
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  for (;;) {
    size_t got = 0;
    const int error = ReadAll(in, buffer.data(), buffer.size(), &got);
    if (got > 0) {
      const int written = WriteAll(out, buffer.data(), got);
      if (written != 0) return written;
    }
    if (error != 0) return error;
    if (got < buffer.size()) return 0;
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
    const ssize_t moved = RetryOnInterrupt([&] {
      return Call(Calls().copy_file_range, in, static_cast<off64_t*>(nullptr), out,
                  static_cast<off64_t*>(nullptr), kChunk * 16, 0u);
    });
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

// The source, opened only once its name is seen to be a regular file: a
// device is never opened, a FIFO never waited on.
int OpenSource(NameAt source, bool follow, const struct stat* known, UniqueFd* in,
               struct stat* status) {
  const int no_follow = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  struct stat seen;
  if (known != nullptr) {
    seen = *known;
  } else if (Call(Calls().fstatat, source.directory, source.name, &seen, no_follow) != 0) {
    return errno;
  }
  if (S_ISDIR(seen.st_mode)) return EISDIR;
  if (!S_ISREG(seen.st_mode)) return EINVAL;
  in->Reset(RetryOnInterrupt([&] {
    return Call(Calls().openat, source.directory, source.name,
                O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW),
                mode_t{0});
  }));
  if (!in->valid()) return errno;
  if (Call(Calls().fstat, in->get(), status) != 0) return errno;
  // Something else took the name between the look and the open.
  return S_ISREG(status->st_mode) && SameFile(*status, seen) ? 0 : EINVAL;
}

// Fills the new file and gives it the source's permissions (its read-only
// state included) and times, as CopyFile keeps them, and an old file's
// owner and attributes.
int FillNewFile(int in, const struct stat& source, replace::NewFile* file) {
  const int error = CopyData(in, file->fd(), source.st_size);
  if (error != 0) return error;
  if (!file->KeepOwner()) return errno;
  file->KeepExtendedAttributes();
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (!file->SetMode(source.st_mode & 07777) || !file->SetTimes(times)) return errno;
  return 0;
}

// The copy into a new file that takes the lock's name once whole.
int CopyThrough(int in, const struct stat& source, const replace::TargetLock& lock) {
  replace::NewFile file(lock);
  if (!file.Create(S_IRUSR | S_IWUSR)) return errno;
  const int error = FillNewFile(in, source, &file);
  if (error != 0) return error;
  return file.Commit() ? 0 : errno;
}

int CopyToMissing(int in, const struct stat& source, NameAt target) {
  replace::TargetLock missing;
  missing.TakeMissingAt(target.directory, target.name);
  return CopyThrough(in, source, missing);
}

}  // namespace

int CopyFileAt(NameAt source, NameAt target, const CopyRules& rules,
               const struct stat* source_status) {
  UniqueFd in;
  struct stat status;
  int error = OpenSource(source, rules.follow_source_link, source_status, &in, &status);
  if (error != 0) return error;
  const auto look = [&](struct stat* existing) {
    return Call(Calls().fstatat, target.directory, target.name, existing, AT_SYMLINK_NOFOLLOW) == 0;
  };
  struct stat existing;
  bool seen = look(&existing);
  if (!seen) {
    if (errno != ENOENT) return errno;
    // The common case, a new name: no lock to take, and nothing taken
    // meanwhile is replaced.
    error = CopyToMissing(in.get(), status, target);
    if (error != EEXIST && error != EOPNOTSUPP) return error;
    if (error == EEXIST && !rules.replace) return error;
    // Copied in vain: the next copy starts again from the start.
    if (error == EEXIST && Call(Calls().lseek, in.get(), off_t{0}, SEEK_SET) != 0) return errno;
    seen = look(&existing);
    if (!seen && errno != ENOENT) return errno;
  }
  // The same file by another name (a hard link, or a link to it) is never
  // emptied or replaced by itself; a dangling link is no file.
  if (seen && S_ISLNK(existing.st_mode)) {
    seen = Call(Calls().fstatat, target.directory, target.name, &existing, 0) == 0;
  }
  if (seen && SameFile(existing, status)) return EEXIST;
  replace::TargetLock lock;
  const replace::Existing taken = rules.read_only == ReadOnlyTarget::kRefuse
                                      ? replace::Existing::kWritableFile
                                      : replace::Existing::kReadOnlyToo;
  if (!lock.LockAt(target.directory, target.name, taken)) return errno;
  if (!rules.replace && lock.occupied()) return EEXIST;
  return CopyThrough(in.get(), status, lock);
}

int CopyFileByPath(const char* source, const char* target, const CopyRules& rules) {
  try {
    const std::string path = target;
    const UniqueFd directory(Call(Calls().openat, AT_FDCWD, ParentOf(path).c_str(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0}));
    if (!directory.valid()) return errno;
    const std::string name = NameOf(path);
    return CopyFileAt({AT_FDCWD, source}, {directory.get(), name.c_str()}, rules);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

}  // namespace orvak::platform
