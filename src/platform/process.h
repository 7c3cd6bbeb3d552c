// The host process.
#ifndef ORVAK_PLATFORM_PROCESS_H_
#define ORVAK_PLATFORM_PROCESS_H_

#include <stdint.h>

namespace orvak::platform {

// GetModuleFileNameA of the executable: writes its full path into out. When
// the path has capacity characters or more it is cut to capacity - 1
// characters and terminated. Returns the number of characters written (0 on
// failure, out then empty). A capacity of 0 or less writes nothing.
// Linux: /proc/self/exe.
int32_t ExecutablePath(char* out, int32_t capacity);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_PROCESS_H_
