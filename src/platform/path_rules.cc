// The rules both platforms share: either character separates.
#include "platform/path_rules.h"

namespace orvak::platform {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

const char* FindLastSeparatorOfEither(const char* path) {
  if (path == nullptr) return nullptr;
  const char* last = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
    if (IsSeparator(*p)) last = p;
  }
  return last;
}

}  // namespace orvak::platform
