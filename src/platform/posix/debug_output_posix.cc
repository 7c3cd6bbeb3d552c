#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include "os/posix/descriptor_posix.h"
#include "os/posix/retry_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/debug_channel.h"

namespace orvak::platform::internal {

const char* ReadEnvironment(const char* name) { return secure_getenv(name); }

// Linux has no system-wide debugger channel; ORVAK_DEBUG_OUTPUT stands in.
void SendToSystemDebugger(const char*) {}

bool DebuggerPresent() {
  UniqueFd fd(sys::Call(sys::Calls().open, "/proc/self/status", O_RDONLY | O_CLOEXEC, mode_t{0}));
  if (!fd.valid()) return false;
  char status[4096];
  size_t length = 0;
  if (ReadAll(fd.get(), status, sizeof(status) - 1, &length) != 0 || length == 0) return false;
  status[length] = '\0';
  const char* tracer = strstr(status, "TracerPid:");
  return tracer != nullptr && atoi(tracer + strlen("TracerPid:")) != 0;
}

void BreakIntoDebugger() { raise(SIGTRAP); }

void WriteToStandardError(const char* text, size_t length) {
  WriteAll(STDERR_FILENO, text, length);
}

// O_APPEND and one write per message keep the messages of concurrent
// threads and processes whole in a shared file.
void AppendToFile(const char* path, const char* text, size_t length) {
  UniqueFd fd(RetryOnInterrupt([&] {
    return sys::Call(sys::Calls().open, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY,
                     mode_t{0644});
  }));
  if (fd.valid()) WriteAll(fd.get(), text, length);
}

}  // namespace orvak::platform::internal
