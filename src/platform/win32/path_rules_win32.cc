/*
 * Classifies and searches Windows path text without touching the file system; the searches return
 * pointers into the caller's string, or null.
 */
#include "platform/path_rules.h"

#include <string.h>

namespace orvak::platform {

const char kPathSeparator = '\\';
const char kForeignSeparator = '/';
const char kJoinFormat[] = "%s\\%s";
const bool kLeadingSeparatorIsRoot = false;
const bool kFileNamesIgnoreCase = true;

bool IsAbsolutePath(const char* path) {
  // A colon anywhere is enough, so "C:file" counts like "C:\file", while "/file" does not.
  return path != nullptr && (path[0] == '\\' || strchr(path, ':') != nullptr);
}

const char* FindDirectorySeparator(const char* path) {
  if (path == nullptr) return nullptr;
  const char* backslash = strrchr(path, '\\');
  // A slash counts only when there is no backslash at all: "a\b/c" gives index 1.
  return backslash != nullptr ? backslash : strrchr(path, '/');
}

const char* FindNextLevelSeparator(const char* from) {
  if (from == nullptr) return nullptr;
  const char* backslash = strchr(from, '\\');
  return backslash != nullptr ? backslash : strchr(from, '/');
}

const char* FindSystemSeparator(const char* path) {
  return path == nullptr ? nullptr : strrchr(path, '\\');
}

}  // namespace orvak::platform
