/*
 * Supplies the Linux path constants and separator searches; the directory and system searches
 * share one helper and so agree on every path.
 */
#include "platform/path_rules.h"

namespace orvak::platform {

const char kPathSeparator = '/';
const char kForeignSeparator = '\\';
const char kJoinFormat[] = "%s/%s";
const bool kLeadingSeparatorIsRoot = true;
const bool kFileNamesIgnoreCase = false;

bool IsAbsolutePath(const char* path) { return path != nullptr && IsSeparator(path[0]); }

const char* FindDirectorySeparator(const char* path) { return FindLastSeparatorOfEither(path); }

// Returns from itself when it already points at a separator, so a caller going level by level must
// step past the previous result first.
const char* FindNextLevelSeparator(const char* from) {
  if (from == nullptr) return nullptr;
  while (*from != '\0' && !IsSeparator(*from)) ++from;
  return *from != '\0' ? from : nullptr;
}

const char* FindSystemSeparator(const char* path) { return FindLastSeparatorOfEither(path); }

}  // namespace orvak::platform
