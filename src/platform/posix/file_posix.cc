#include "platform/file.h"

#include <errno.h>
#include <limits.h>

#include "os/posix/descriptor_posix.h"
#include "os/posix/native_path_posix.h"
#include "os/posix/retry_posix.h"
#include "os/posix/system_calls_posix.h"
#include "os/static_tls.h"
#include "platform/posix/path_names_posix.h"
#include "platform/posix/shared_directory_posix.h"

namespace orvak::platform {
namespace {

using sys::Call;
using sys::Calls;

thread_local uint32_t t_last_error ORVAK_STATIC_TLS = 0;

// Records the error of the call that just failed; every caller passes
// errno read on the line after that call (or its own code).
void RecordError(int error) { t_last_error = static_cast<uint32_t>(error); }

// The descriptor a handle carries, or -1 for kInvalidFile and any other
// value no descriptor can have.
int Descriptor(FileHandle file) { return file <= INT_MAX ? static_cast<int>(file) : -1; }

bool ValidOrigin(int32_t origin) {
  return origin == kFromStart || origin == kFromCurrent || origin == kFromEnd;
}

int Whence(int32_t origin) {
  return origin == kFromStart ? SEEK_SET : origin == kFromCurrent ? SEEK_CUR : SEEK_END;
}

int OpenDescriptor(const NativePath& path, int flags) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for its other end.
  return RetryOnInterrupt([&] {
    return Call(Calls().open, path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                mode_t{0666});
  });
}

// What keeps a disk-file-only open from opening path at all (0: nothing):
// anything but a regular file, seen before it is opened; for a write, a
// link at the path too.
int RefusedBeforeOpen(const NativePath& path, FileAccess access) {
  struct stat status;
  const int follow = access == FileAccess::kWrite ? AT_SYMLINK_NOFOLLOW : 0;
  if (Call(Calls().fstatat, AT_FDCWD, path.c_str(), &status, follow) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (S_ISLNK(status.st_mode)) return ELOOP;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  return S_ISREG(status.st_mode) ? 0 : EINVAL;
}

// An open that would have created the file, and writes it or empties it:
// what another user may have planted in a shared directory is not taken.
bool MayCreate(FileAccess access, FileCreation creation) {
  return creation != FileCreation::kOpenExisting &&
         (access == FileAccess::kWrite || creation == FileCreation::kCreateAlways);
}

// The rule of shared directories for the file just opened: the name's
// directory is looked at once the file is open, so that a file planted
// between the look at the name and the open is judged too.
int CheckTaken(const NativePath& path, const struct stat& opened) {
  struct stat directory;
  if (Call(Calls().stat, ParentOf(path.c_str()).c_str(), &directory) != 0) return errno;
  return shared::MayTakeExisting(directory, opened) ? 0 : EACCES;
}

// What Windows would refuse of a file just opened (0: nothing). A
// directory is never a file. An existing file without any write permission
// bit is read-only and is not opened for writing, also for a privileged
// user, as Windows refuses a file with the read-only attribute.
int CheckOpened(const NativePath& path, int fd, FileAccess access, FileCreation creation,
                FileKind kind, bool created) {
  struct stat status;
  if (Call(Calls().fstat, fd, &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  const bool regular = S_ISREG(status.st_mode);
  // Also a file this open created: another user may have created the
  // name between the two opens (a file of the writer's own passes).
  if (regular && MayCreate(access, creation)) {
    const int refused = CheckTaken(path, status);
    if (refused != 0) return refused;
  }
  if (kind == FileKind::kRegularFile && !regular) return EINVAL;
  if (access == FileAccess::kWrite && regular && !created &&
      (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return EACCES;
  }
  // Emptied only now, after the read-only check.
  if (access == FileAccess::kWrite && creation == FileCreation::kCreateAlways && regular &&
      !created && RetryOnInterrupt([&] { return Call(Calls().ftruncate, fd, off_t{0}); }) != 0) {
    return errno;
  }
  // Reads and writes of devices and FIFOs wait, as they would on Windows.
  if (!regular) {
    const int flags = Call(Calls().fcntl, fd, F_GETFL, 0);
    if (flags == -1 || Call(Calls().fcntl, fd, F_SETFL, flags & ~O_NONBLOCK) == -1) return errno;
  }
  return 0;
}

// The position a SetFilePointer-style move starts from.
bool OriginBase(int fd, int32_t origin, int64_t* base) {
  struct stat status;
  bool ok;
  switch (origin) {
    case kFromStart:
      *base = 0;
      return true;
    case kFromCurrent:
      *base = Call(Calls().lseek, fd, off_t{0}, SEEK_CUR);
      ok = *base >= 0;
      break;
    case kFromEnd:
      ok = Call(Calls().fstat, fd, &status) == 0;
      *base = ok ? status.st_size : 0;
      break;
    default:
      RecordError(EINVAL);
      return false;
  }
  if (!ok) RecordError(errno);
  return ok;
}

bool IsRegularFile(int fd) {
  struct stat status;
  return Call(Calls().fstat, fd, &status) == 0 && S_ISREG(status.st_mode);
}

FileHandle FailOpen(int error) {
  RecordError(error);
  return kInvalidFile;
}

}  // namespace

FileHandle OpenFileHandle(const char* path, FileAccess access, FileCreation creation,
                          FileKind kind) {
  if (path == nullptr) return FailOpen(ENOENT);
  const NativePath native(path);
  if (!native.ok()) return FailOpen(ENAMETOOLONG);
  int flags = access == FileAccess::kRead ? O_RDONLY : O_WRONLY;
  // A file opened for reading cannot be emptied by ftruncate; Linux empties
  // it at open when the caller may write it.
  if (access == FileAccess::kRead && creation == FileCreation::kCreateAlways) flags |= O_TRUNC;
  if (kind == FileKind::kRegularFile) {
    const int refused = RefusedBeforeOpen(native, access);
    if (refused != 0) return FailOpen(refused);
    if (access == FileAccess::kWrite) flags |= O_NOFOLLOW;
  }
  // A link that another user planted in a shared directory is not
  // followed by a write.
  if (access == FileAccess::kWrite) {
    const int refused = shared::CheckName(native.c_str(), false);
    if (refused != 0) return FailOpen(refused);
  }
  // The existing file first, so that it can be checked before it is
  // emptied; a missing one is then created.
  bool created = false;
  int fd = OpenDescriptor(native, flags);
  if (fd < 0 && errno == ENOENT && creation != FileCreation::kOpenExisting) {
    fd = OpenDescriptor(native, flags | O_CREAT);
    created = true;
  }
  if (fd < 0) return FailOpen(errno);
  const int error = CheckOpened(native, fd, access, creation, kind, created);
  if (error != 0) {
    sys::Close(fd);
    return FailOpen(error);
  }
  return static_cast<FileHandle>(fd);
}

int32_t CloseFileHandle(FileHandle file) {
  const int fd = Descriptor(file);
  if (fd < 0) {
    RecordError(EBADF);
    return 0;
  }
  // Linux releases the descriptor even when close reports EINTR; closing
  // again could close a descriptor another thread has just opened.
  if (sys::Close(fd) != 0 && errno != EINTR) {
    RecordError(errno);
    return 0;
  }
  return 1;
}

bool ReadFromFile(FileHandle file, void* buffer, uint32_t size, uint32_t* read_count) {
  // Like ReadFile: on a pipe or a device, what one read gives, so that a
  // reader gets a line as soon as it arrives instead of waiting for the
  // whole request; on a disk file the whole request, unless the end of the
  // file comes first. One call at least, so that an empty request on a
  // handle that cannot be read fails as well.
  const int fd = Descriptor(file);
  const ssize_t first =
      RetryOnInterrupt([&] { return Call(Calls().read, fd, buffer, static_cast<size_t>(size)); });
  size_t total = first > 0 ? static_cast<size_t>(first) : 0;
  int error = first < 0 ? errno : 0;
  if (first > 0 && total < size && IsRegularFile(fd)) {
    size_t rest = 0;
    error = ReadAll(fd, static_cast<char*>(buffer) + total, size - total, &rest);
    total += rest;
  }
  if (error != 0) RecordError(error);
  if (read_count != nullptr) *read_count = static_cast<uint32_t>(total);
  return error == 0;
}

bool WriteToFile(FileHandle file, const void* buffer, uint32_t size, uint32_t* written) {
  size_t total = 0;
  const int error = WriteAll(Descriptor(file), buffer, size, &total);
  if (error != 0) RecordError(error);
  if (written != nullptr) *written = static_cast<uint32_t>(total);
  return error == 0;
}

uint32_t SeekFile32(FileHandle file, int32_t distance, int32_t origin) {
  // Computed and checked before the move, so that a failure leaves the
  // position where it was.
  int64_t base = 0;
  if (!OriginBase(Descriptor(file), origin, &base)) return kSeekFailure;
  const int64_t target = base + distance;
  if (target < 0 || target > UINT32_MAX) {
    RecordError(target < 0 ? EINVAL : EOVERFLOW);
    return kSeekFailure;
  }
  if (Call(Calls().lseek, Descriptor(file), static_cast<off_t>(target), SEEK_SET) < 0) {
    RecordError(errno);
    return kSeekFailure;
  }
  // A real position that equals the failure value: as with SetFilePointer,
  // the caller tells it apart by the error code 0.
  if (target == kSeekFailure) RecordError(0);
  return static_cast<uint32_t>(target);
}

bool SeekFile64(FileHandle file, int64_t distance, int32_t origin, int64_t* position) {
  // lseek knows more origins (SEEK_DATA, SEEK_HOLE) than SetFilePointerEx.
  if (!ValidOrigin(origin)) {
    RecordError(EINVAL);
    return false;
  }
  const off_t moved =
      Call(Calls().lseek, Descriptor(file), static_cast<off_t>(distance), Whence(origin));
  if (moved < 0) {
    RecordError(errno);
    return false;
  }
  if (position != nullptr) *position = moved;
  return true;
}

bool GetFileSize64(FileHandle file, uint64_t* size) {
  struct stat status;
  if (Call(Calls().fstat, Descriptor(file), &status) != 0) {
    RecordError(errno);
    return false;
  }
  if (size != nullptr) *size = static_cast<uint64_t>(status.st_size);
  return true;
}

uint32_t LastFileError() { return t_last_error; }

}  // namespace orvak::platform
