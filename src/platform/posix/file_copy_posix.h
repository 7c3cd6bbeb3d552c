// Copying one regular file on Linux, shared by CopyFileOver, MovePath and
// the shell operations. The copy goes into a new file beside the target,
// which takes the target's name only when whole (platform/posix/
// replace_file_posix.h): a copy that fails or is killed leaves the old
// target or none, and nothing else.
#ifndef ORVAK_PLATFORM_POSIX_FILE_COPY_POSIX_H_
#define ORVAK_PLATFORM_POSIX_FILE_COPY_POSIX_H_

#include "os/posix/system_calls_posix.h"

namespace orvak::platform {

// An entry by its name in an open directory (AT_FDCWD: the current one).
struct NameAt {
  int directory;
  const char* name;
};

enum class ReadOnlyTarget {
  kRefuse,   // CopyFile: a read-only target is not replaced (EACCES)
  kReplace,  // the shell: a read-only target of the writer's is replaced
};

struct CopyRules {
  // CopyFile follows a source that is a link; a tree copy reproduces links
  // itself and copies only what is a regular file by its own name.
  bool follow_source_link;
  ReadOnlyTarget read_only;
  // False: a target name that is taken is never replaced (EEXIST), as a
  // move never replaces.
  bool replace;
};

// Copies the regular file source to target with the source's permission
// bits and times. An existing target file keeps its owner (where the
// writer may keep it) and extended attributes; a symbolic link at the
// target is replaced, never written through. 0 on success, else an errno
// value: EISDIR for a directory on either side, EINVAL for anything else
// that is no regular file (a FIFO, socket or device is never opened),
// EEXIST when both are the same file or a taken name must not be
// replaced, EACCES for a refused read-only target. source_status: what the
// caller saw at the source's name, so that it is not looked at again.
int CopyFileAt(NameAt source, NameAt target, const CopyRules& rules,
               const struct stat* source_status = nullptr);

// The same by path (native, '/' only), the target's directory opened
// through its name.
int CopyFileByPath(const char* source, const char* target, const CopyRules& rules);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_POSIX_FILE_COPY_POSIX_H_
