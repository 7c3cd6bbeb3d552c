// The file replacement's fault hooks for tests, on the system-call tables
// of the OS layer.
#include <errno.h>

#include "os/system_call_faults.h"
#include "platform/replace_file.h"

namespace orvak::platform {

void FailReplaceSystemCall(int32_t n) { sys::FailSystemCall(n, EIO); }

int32_t ReplaceSystemCallsMade() { return sys::SystemCallsMade(); }

const char* FailedReplaceSystemCall() { return sys::FailedSystemCall(); }

}  // namespace orvak::platform
