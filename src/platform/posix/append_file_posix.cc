#include "platform/append_file.h"

#include <errno.h>
#include <fcntl.h>

#include <string>

namespace orvak::platform {

FileHandle OpenFileForAppend(const char* path) {
  if (path == nullptr || *path == '\0') return kInvalidFile;
  std::string native;
  try {
    native = path;
  } catch (...) {
    return kInvalidFile;
  }
  // A configuration may name the file with Windows separators.
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  int fd;
  do {
    fd = open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kInvalidFile : static_cast<FileHandle>(fd);
}

}  // namespace orvak::platform
