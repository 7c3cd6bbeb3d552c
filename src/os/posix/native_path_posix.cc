/*
 * Copies a path into a fixed buffer, settles whether its '\' characters are separators or part of
 * a name, and folds ".", ".." and repeated slashes by text alone, without following symbolic
 * links. The order matters: folding splits at '/' only, and the check for a final dot part must
 * come before folding removes that part.
 */
#include "os/posix/native_path_posix.h"

#include <string.h>
#include <sys/stat.h>

#include "os/posix/system_calls_posix.h"

namespace orvak::platform {
namespace {

bool IsDotDot(const char* part, size_t length) {
  return length == 2 && part[0] == '.' && part[1] == '.';
}

// The start of the part that ends at end (exclusive), in path.
size_t PartStart(const char* path, size_t end) {
  size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  return start;
}

}  // namespace

// Rewrites path in place: "a/./b/../../../c/" becomes "../c/", keeping the final slash, and "a/.."
// becomes "." rather than an empty name.
void FoldDotParts(char* path) {
  const size_t length = strlen(path);
  if (length == 0) return;
  const bool absolute = path[0] == '/';
  const bool trailing = length > 1 && path[length - 1] == '/';
  const size_t base = absolute ? 1 : 0;
  // Written parts below floor are leading ".." parts of a relative name,
  // which nothing folds away.
  size_t out = base;
  size_t floor = base;
  size_t read = 0;
  while (read < length) {
    while (read < length && path[read] == '/') ++read;
    const size_t start = read;
    while (read < length && path[read] != '/') ++read;
    const size_t part = read - start;
    if (part == 0 || (part == 1 && path[start] == '.')) continue;
    const bool dot_dot = IsDotDot(path + start, part);
    if (dot_dot && out > floor) {
      const size_t previous = PartStart(path, out);
      // Drops the slash before the part as well, unless the part is the first: "a/b" goes back to
      // "a", but "/a" to "/".
      out = previous > base ? previous - 1 : base;
      continue;
    }
    if (dot_dot && absolute) continue;  // ".." of the root is the root
    if (out > base) path[out++] = '/';
    memmove(path + out, path + start, part);
    out += part;
    if (dot_dot) floor = out;
  }
  if (out == 0) path[out++] = '.';
  if (trailing && path[out - 1] != '/') path[out++] = '/';
  path[out] = '\0';
}

bool EndsInDotPart(const char* path) {
  size_t end = strlen(path);
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t start = PartStart(path, end);
  const size_t part = end - start;
  return (part == 1 && path[start] == '.') || IsDotDot(path + start, part);
}

NativePath::NativePath(const char* path) {
  const size_t length = strlen(path);
  if (length >= PATH_MAX) {
    path_[0] = '\0';
    return;
  }
  memcpy(path_, path, length + 1);
  if (memchr(path_, '\\', length) != nullptr) ChooseBackslashes();
  ends_in_dot_part_ = EndsInDotPart(path_);
  FoldDotParts(path_);
  ok_ = true;
}

void NativePath::ChooseBackslashes() {
  char literal[PATH_MAX];
  memcpy(literal, path_, strlen(path_) + 1);
  FoldDotParts(literal);
  struct stat status;
  // lstat, so that a symbolic link whose target is gone still counts as an existing name and keeps
  // its '\'.
  if (sys::Call(sys::Calls().lstat, static_cast<const char*>(literal), &status) == 0) return;
  // A new name in a directory whose own name holds '\' (one a listing
  // gave) is in that directory.
  char* slash = strrchr(literal, '/');
  if (slash != nullptr && slash != literal) {
    *slash = '\0';
    // For a new name, "d\x/new" stays as it is when "d\x" is a directory, while "d/x\new" becomes
    // "d/x/new", its parent "d" holding no '\'.
    if (strchr(literal, '\\') != nullptr &&
        sys::Call(sys::Calls().stat, static_cast<const char*>(literal), &status) == 0 &&
        S_ISDIR(status.st_mode)) {
      return;
    }
  }
  for (char* c = path_; *c != '\0'; ++c) {
    if (*c == '\\') *c = '/';
  }
}

}  // namespace orvak::platform
