/*
 * Answers three path queries straight from the system, each turning a null path into its failure
 * result first.
 */
#include "platform/file_attributes.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

namespace orvak::platform {

uint32_t GetPathAttributes(const char* path) {
  if (path == nullptr) return kInvalidAttributes;
  return GetFileAttributesA(path);
}

bool IsSymbolicLink(const char* path) {
  if (path == nullptr) return false;
  const DWORD attributes = GetFileAttributesA(path);
  // The failure value has every bit set, so it must be ruled out before the reparse bit means
  // anything.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool PathAccessible(const char* path) { return path != nullptr && _access(path, 0) == 0; }

}  // namespace orvak::platform
