// Copying one regular file's data on Linux, shared by CopyFileOver and the
// shell operations.
#ifndef ORVAK_PLATFORM_POSIX_FILE_COPY_POSIX_H_
#define ORVAK_PLATFORM_POSIX_FILE_COPY_POSIX_H_

namespace orvak::platform {

enum class ReadOnlyTarget {
  kRefuse,   // CopyFile: a read-only target is not replaced (EACCES)
  kReplace,  // the shell: a read-only target is replaced
};

// Copies source (a link is followed) over target, created or emptied, with
// the source's permission bits and times. 0 on success, else an errno
// value: EISDIR for a directory on either side, EINVAL for anything else
// that is no regular file (a FIFO, socket or device is never waited on),
// EEXIST when both are the same file (nothing is emptied), EACCES for a
// refused read-only target. A target created by the call is removed again
// when the copy fails. Paths are native ('/' only).
int CopyRegularFile(const char* source, const char* target, ReadOnlyTarget read_only);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_POSIX_FILE_COPY_POSIX_H_
