#include "platform/file_attributes.h"

#include <string.h>

#include "os/posix/native_path_posix.h"
#include "os/posix/system_calls_posix.h"

namespace orvak::platform {
namespace {

using sys::Call;
using sys::Calls;

// The last component begins with '.' and is not "." or ".."; trailing
// separators belong to no component.
bool IsDotName(const char* path) {
  size_t end = strlen(path);
  while (end > 0 && path[end - 1] == '/') --end;
  size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  const size_t length = end - start;
  if (length == 0 || path[start] != '.') return false;
  return length > 2 || (length == 2 && path[start + 1] != '.');
}

}  // namespace

// The mapping Wine shows its programs, so that both builds see the same.
uint32_t GetPathAttributes(const char* path) {
  if (path == nullptr) return kInvalidAttributes;
  const NativePath native(path);
  struct stat status;
  if (!native.ok() || Call(Calls().stat, native.c_str(), &status) != 0) return kInvalidAttributes;
  uint32_t attributes = S_ISDIR(status.st_mode) ? kAttributeDirectory : kAttributeArchive;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttributeReadOnly;
  if (IsDotName(native.c_str())) attributes |= kAttributeHidden;
  return attributes;
}

bool IsSymbolicLink(const char* path) {
  if (path == nullptr) return false;
  const NativePath native(path);
  struct stat status;
  return native.ok() && Call(Calls().lstat, native.c_str(), &status) == 0 &&
         S_ISLNK(status.st_mode);
}

// As _access on Windows, which asks for the attributes of the name itself:
// a symbolic link exists whether or not its target does.
bool PathAccessible(const char* path) {
  if (path == nullptr) return false;
  const NativePath native(path);
  struct stat status;
  return native.ok() && Call(Calls().lstat, native.c_str(), &status) == 0;
}

}  // namespace orvak::platform
