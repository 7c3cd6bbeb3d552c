#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdlib.h>

#include "platform/debug_channel.h"

namespace orvak::platform::internal {
namespace {

// One WriteFile per message: on a file opened for appending only, Windows
// places each write at the end as a whole.
void WriteOnce(HANDLE file, const char* text, size_t length) {
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace

const char* ReadEnvironment(const char* name) { return getenv(name); }

void SendToSystemDebugger(const char* text) { OutputDebugStringA(text); }

bool DebuggerPresent() { return IsDebuggerPresent() != FALSE; }

void BreakIntoDebugger() { DebugBreak(); }

void WriteToStandardError(const char* text, size_t length) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  WriteOnce(error, text, length);
}

void AppendToFile(const char* path, const char* text, size_t length) {
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // Wine 8 looks up the end and then writes there, so appends of several
  // threads or processes can land on the same bytes. A lock on one byte far
  // beyond any data lets one writer at a time through; Windows needs it
  // not, and loses nothing by it.
  OVERLAPPED far_byte{};
  far_byte.OffsetHigh = 0x7FFFFFFF;
  const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &far_byte) != FALSE;
  WriteOnce(file, text, length);
  if (locked) UnlockFileEx(file, 0, 1, 0, &far_byte);
  CloseHandle(file);
}

}  // namespace orvak::platform::internal
