#include "platform/path_rules.h"

#include <string.h>

namespace orvak::platform {

const char kPathSeparator = '/';
const char kForeignSeparator = '\\';
const char kJoinFormat[] = "%s/%s";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAbsolutePath(const char* path) { return path != nullptr && IsSeparator(path[0]); }

const char* FindLastSeparatorOfEither(const char* path) {
  if (path == nullptr) return nullptr;
  const char* last = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
    if (IsSeparator(*p)) last = p;
  }
  return last;
}

const char* FindDirectorySeparator(const char* path) { return FindLastSeparatorOfEither(path); }

const char* FindSystemSeparator(const char* path) { return FindLastSeparatorOfEither(path); }

}  // namespace orvak::platform
