// The host process.
#ifndef ORVAK_OS_PROCESS_H_
#define ORVAK_OS_PROCESS_H_

#include <stdint.h>

namespace orvak::platform {

// GetModuleFileNameA of the executable: writes its full path into out and
// returns its length. When the path has capacity characters or more, out
// receives its first capacity - 1 characters, terminated, and the result is
// capacity: a cut path, which callers must not use as a path. 0 on failure
// (out then empty). A capacity of 0 or less writes nothing and returns 0.
// Linux: /proc/self/exe.
int32_t ExecutablePath(char* out, int32_t capacity);

enum class StandardStream { kOutput, kError };

// True when the process's standard output or error is a terminal (a
// console on Windows), false when it goes to a file, a pipe or nowhere.
bool IsTerminal(StandardStream stream);

}  // namespace orvak::platform

#endif  // ORVAK_OS_PROCESS_H_
