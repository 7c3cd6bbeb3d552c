// The system side of the debugger output, one implementation per platform.
// Only debug_output.cc calls these; everything else uses debug_output.h.
#ifndef ORVAK_PLATFORM_DEBUG_CHANNEL_H_
#define ORVAK_PLATFORM_DEBUG_CHANNEL_H_

#include <stddef.h>

namespace orvak::platform::internal {

// The value of the environment variable name, or null. On Linux a process
// running with privileges its caller does not have (set-user-ID and the
// like) gets null: its caller must not choose where it writes.
const char* ReadEnvironment(const char* name);

// OutputDebugStringA on Windows; nothing on Linux, which has no such channel.
void SendToSystemDebugger(const char* text);

bool DebuggerPresent();
void BreakIntoDebugger();

// Writes text to the process's standard error with one write.
void WriteToStandardError(const char* text, size_t length);

// Appends text to the file at path with one write, creating the file when
// it is missing. Failures are ignored: the channel has no one to tell.
void AppendToFile(const char* path, const char* text, size_t length);

}  // namespace orvak::platform::internal

#endif  // ORVAK_PLATFORM_DEBUG_CHANNEL_H_
