/*
 * Gives the caller TMPDIR, or /tmp when that is unset or empty, ending in a slash.
 */
#include "platform/temp_path.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace orvak::platform {

int32_t GetTempDirectory(char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  const char* variable = getenv("TMPDIR");
  std::string path = variable != nullptr && variable[0] != '\0' ? variable : "/tmp";
  if (path.back() != '/') path += '/';
  // Equality fails too, for the terminator: "/tmp/" needs a capacity of 6.
  if (path.size() >= static_cast<size_t>(capacity)) return 0;
  memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}

}  // namespace orvak::platform
