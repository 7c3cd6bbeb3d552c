#include "platform/write_refusal.h"

#include <errno.h>

#include <exception>
#include <string>

#include "os/posix/native_path_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/posix/replace_file_posix.h"
#include "platform/posix/shared_directory_posix.h"

namespace orvak::platform {
namespace {

// What keeps the replacement of target from happening: the lock that
// another process holds, or a directory that takes no new file for a file
// that the writer could write in place.
WriteRefusal ReplacementRefusal(const std::string& target) {
  replace::TargetLock lock;
  lock.set_wait_ms(0);
  if (!lock.Lock(target)) return errno == EWOULDBLOCK ? WriteRefusal::kLocked : WriteRefusal::kNone;
  if (!lock.exists()) return WriteRefusal::kNone;
  const bool takes_new_files =
      sys::Call(sys::Calls().faccessat, lock.directory_fd(), ".", W_OK | X_OK, AT_EACCESS) == 0;
  return takes_new_files ? WriteRefusal::kNone : WriteRefusal::kNoNewFiles;
}

}  // namespace

WriteRefusal WriteRefusalOf(const char* path, WriteKind kind) {
  if (path == nullptr || *path == '\0') return WriteRefusal::kNone;
  const NativePath native(path);
  if (!native.ok()) return WriteRefusal::kNone;
  try {
    std::string target;
    if (!replace::ResolveLinks(native.c_str(), &target)) {
      return errno == EACCES ? WriteRefusal::kPlantedLink : WriteRefusal::kNone;
    }
    if (shared::CheckName(target, true) != 0) return WriteRefusal::kPlantedFile;
    return kind == WriteKind::kReplacement ? ReplacementRefusal(target) : WriteRefusal::kNone;
  } catch (const std::exception&) {
    return WriteRefusal::kNone;
  }
}

}  // namespace orvak::platform
