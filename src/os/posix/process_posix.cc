/*
 * Answers two questions about the running process: which file it was started from, read from its
 * /proc link, and whether a standard stream is a terminal.
 */
#include "os/process.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "os/posix/system_calls_posix.h"

namespace orvak::platform {

int32_t ExecutablePath(char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  char path[4096];
  const ssize_t length = sys::Call(sys::Calls().readlinkat, AT_FDCWD, "/proc/self/exe",
                                   static_cast<char*>(path), sizeof(path) - 1);
  if (length <= 0) {
    out[0] = '\0';
    return 0;
  }
  // With capacity 5, a path of 4 characters fits and returns 4; one of 5 is cut to 4 and returns
  // 5.
  if (length > capacity - 1) {
    memcpy(out, path, static_cast<size_t>(capacity - 1));
    out[capacity - 1] = '\0';
    return capacity;
  }
  memcpy(out, path, static_cast<size_t>(length));
  // readlinkat writes no terminator.
  out[length] = '\0';
  return static_cast<int32_t>(length);
}

bool IsTerminal(StandardStream stream) {
  return isatty(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

}  // namespace orvak::platform
