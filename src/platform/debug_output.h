// Debugger output: the channel for the module's error reports and log lines.
//
// Windows: OutputDebugStringA, which nobody sees unless a debugger listens.
// Linux: silent by default, like that channel; the environment variable
// ORVAK_DEBUG_OUTPUT turns it on: "stderr", or a file path that each message
// is appended to with one write. "off" or unset: silent. "stderr" and "off"
// match in any letter case. The variable is read once per module, and not at
// all by a Linux process running with privileges its caller lacks
// (secure_getenv). The Windows build honours the variable as well, in
// addition to OutputDebugStringA, so that hosts and tests under Wine can
// collect the messages.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_PLATFORM_DEBUG_OUTPUT_H_
#define ORVAK_PLATFORM_DEBUG_OUTPUT_H_

namespace orvak::platform {

// Sends text (NUL-terminated, without an added line end) as one message.
// A message is at most one line: a line feed as its last byte stays, every
// other control byte but the tab is sent as \xHH (lower-case hex), so that a
// file name inside a message cannot forge a line. A null text sends nothing.
void DebugOutput(const char* text);

// Stops in the debugger when one is attached. Without a debugger the process
// goes on and the text "[debug break]\n" is sent to the debugger output
// instead, so that a consistency check never kills a host.
void RaiseDebugBreak();

// In-process capture for tests: while a sink is set, every message of this
// module's DebugOutput (and the debug-break text) goes to the sink instead of
// the channel. Pass a null sink to restore the channel. The sink may be
// called from several threads at once. Once SetDebugOutputSink returns, the
// previous sink is no longer called and no call of it is still running, so
// its context may be destroyed; a sink must not call SetDebugOutputSink.
using DebugOutputSink = void (*)(void* context, const char* text);
void SetDebugOutputSink(DebugOutputSink sink, void* context);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_DEBUG_OUTPUT_H_
