#include "os/process.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <stdio.h>
#include <windows.h>

namespace orvak::platform {

int32_t ExecutablePath(char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  const DWORD length =
      GetModuleFileNameA(GetModuleHandleA(nullptr), out, static_cast<DWORD>(capacity));
  if (length == 0) {
    out[0] = '\0';
    return 0;
  }
  // A cut name: Windows XP leaves it unterminated; later versions and Wine
  // terminate it and return capacity, which this returns as well.
  if (length >= static_cast<DWORD>(capacity)) {
    out[capacity - 1] = '\0';
    return capacity;
  }
  return static_cast<int32_t>(length);
}

bool IsTerminal(StandardStream stream) {
  return _isatty(_fileno(stream == StandardStream::kOutput ? stdout : stderr)) != 0;
}

}  // namespace orvak::platform
