#include "platform/append_file.h"

#include "os/posix/native_path_posix.h"
#include "os/posix/retry_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/posix/shared_directory_posix.h"

namespace orvak::platform {

FileHandle OpenFileForAppend(const char* path) {
  if (path == nullptr || *path == '\0') return kInvalidFile;
  const NativePath native(path);
  if (!native.ok()) return kInvalidFile;
  // Neither a link nor a file that another user planted in a shared
  // directory takes the lines.
  if (shared::CheckName(native.c_str(), true) != 0) return kInvalidFile;
  const int fd = RetryOnInterrupt([&] {
    return sys::Call(sys::Calls().open, native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                     mode_t{0644});
  });
  return fd < 0 ? kInvalidFile : static_cast<FileHandle>(fd);
}

}  // namespace orvak::platform
