// Before any header: the C++ library may define NOMINMAX itself.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include "platform/temp_path.h"

#include <string.h>

#include <windows.h>

namespace orvak::platform {

int32_t GetTempDirectory(char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  char path[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof(path), path);
  if (length == 0 || length >= sizeof(path) || length >= static_cast<DWORD>(capacity)) return 0;
  memcpy(out, path, length + 1);
  return 1;
}

}  // namespace orvak::platform
