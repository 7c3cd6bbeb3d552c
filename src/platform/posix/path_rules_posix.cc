#include "platform/path_rules.h"

namespace orvak::platform {

const char kPathSeparator = '/';
const char kForeignSeparator = '\\';
const char kJoinFormat[] = "%s/%s";

bool IsAbsolutePath(const char* path) { return path != nullptr && IsSeparator(path[0]); }

const char* FindDirectorySeparator(const char* path) { return FindLastSeparatorOfEither(path); }

const char* FindSystemSeparator(const char* path) { return FindLastSeparatorOfEither(path); }

}  // namespace orvak::platform
