/*
 * Fills the fixed buffer in one pass and leaves ok_ false unless the whole path fits.
 */
#include "platform/posix/native_path_posix.h"

namespace orvak::platform {

NativePath::NativePath(const char* path) {
  int length = 0;
  for (; path[length] != '\0'; ++length) {
    // The last slot is kept for the terminator, so PATH_MAX - 1 characters still fit.
    if (length == PATH_MAX - 1) {
      path_[0] = '\0';
      return;
    }
    path_[length] = path[length] == '\\' ? '/' : path[length];
  }
  path_[length] = '\0';
  ok_ = true;
}

}  // namespace orvak::platform
