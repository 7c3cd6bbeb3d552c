/*
 * Relative names become full paths through ResolvePath, which passes absolute ones on and sends
 * the rest to JoinRootPath; PathExists and GetDirectoryPart build on it with a local buffer of
 * kMaxPathBuffer bytes. The text helpers rest on TrimSpaces in the same way: IsBlank and
 * EqualsTrimmedNoCase trim into scratch memory and look at the result. The remaining functions
 * work on the caller's text alone. No function here keeps state of its own; the root path copies
 * and the caller's ServiceCache are used through their own interfaces.
 */
#include "runtime/path_functions.h"

#include <stdint.h>
#include <string.h>

#include "base/ascii.h"
#include "base/bounded_string.h"
#include "module/module_state.h"
#include "platform/file_attributes.h"
#include "platform/path_rules.h"
#include "runtime/root_path.h"

namespace orvak {
namespace {

constexpr int32_t kBlankScratch = 1024;

// The comparison of _stricmp in the "C" locale.
bool EqualsNoCase(const char* a, const char* b) { return AsciiEqualIgnoringCase(a, b); }

}  // namespace

int32_t ResolvePath(uint32_t component_id, const char* name, char* out, int32_t capacity) {
  if (name != nullptr && platform::IsAbsolutePath(name)) return CopyString(out, capacity, name);
  return JoinRootPath(component_id, name, out, capacity);
}

int32_t JoinRootPath(uint32_t component_id, const char* name, char* out, int32_t capacity) {
  if (name == nullptr || out == nullptr || capacity < 2) return 0;
  // At most capacity - 1 characters are asked for, 259 for a buffer of 260, and the last byte is
  // then set to the terminator, so the text ends even when the join fills every place.
  const int32_t produced = BoundedFormat(out, capacity, capacity - 1, platform::kJoinFormat,
                                         GetRootPath(component_id), name);
  out[capacity - 1] = '\0';
  if (produced >= 0) return 1;
  // A cut join names some other path; nobody is to act on it.
  out[0] = '\0';
  return 0;
}

int32_t PathExists(uint32_t component_id, const char* name, int32_t admit_directories) {
  if (name == nullptr || *name == '\0') return 0;
  char path[kMaxPathBuffer] = {};
  if (!ResolvePath(component_id, name, path, kMaxPathBuffer)) return 0;
  // A path whose attributes cannot be read reports every bit, the directory
  // bit included, so it does not exist here either.
  if (admit_directories == 0 &&
      (platform::GetPathAttributes(path) & platform::kAttributeDirectory) != 0) {
    return 0;
  }
  return platform::PathAccessible(path) ? 1 : 0;
}

int32_t TrimSpaces(const char* source, char* destination, int32_t capacity) {
  if (source == nullptr || destination == nullptr || capacity <= 0) return 0;
  const size_t length = strlen(source);
  size_t first = 0;
  while (first < length && source[first] == ' ') ++first;
  // Empty or only spaces. Without this exit length - 1 would wrap for an empty text, and the
  // backward scan would find no other character to stop at.
  if (first == length) {
    destination[0] = '\0';
    return 0;
  }
  size_t last = length - 1;
  while (source[last] == ' ') --last;
  // For "  ab " length is 5, first 2 and last 3, so count is 2 and a capacity of 3 is the least
  // that fits.
  const size_t count = last - first + 1;
  if (count >= static_cast<size_t>(capacity)) {
    destination[0] = '\0';
    return 0;
  }
  // The ranges may overlap when trimming in place, hence memmove; the terminator follows the move,
  // as writing it earlier could overwrite source characters not yet copied.
  memmove(destination, source + first, count);
  destination[count] = '\0';
  return static_cast<int32_t>(count);
}

int32_t IsBlank(const char* text) {
  // The zero fill decides the null case: TrimSpaces then returns without writing, and scratch
  // still reads as empty.
  char scratch[kBlankScratch] = {};
  TrimSpaces(text, scratch, kBlankScratch);
  return scratch[0] == '\0' ? 1 : 0;
}

int32_t EqualsTrimmedNoCase(ServiceCache& cache, uint32_t owner_id, const char* a, const char* b) {
  const char* text_a = a != nullptr ? a : "";
  const char* text_b = b != nullptr ? b : "";
  const size_t size_a = strlen(text_a) + 1;
  const size_t size_b = strlen(text_b) + 1;
  // Both sizes are narrowed to int32_t below, so a larger one is refused before it could turn
  // negative.
  if (size_a > INT32_MAX || size_b > INT32_MAX) return 0;
  void* block_a = nullptr;
  void* block_b = nullptr;
  const int32_t have_a = cache.AllocateMemory(&block_a, static_cast<int32_t>(size_a), 1, owner_id);
  const int32_t have_b = cache.AllocateMemory(&block_b, static_cast<int32_t>(size_b), 1, owner_id);
  int32_t equal = 0;
  // Each block is as large as its untrimmed text, so trimming cannot fail for lack of room and an
  // empty result means a blank text: "" and "   " compare equal. Each block is given back on its
  // own flag, also when the other could not be had.
  if (have_a && have_b) {
    char* trimmed_a = static_cast<char*>(block_a);
    char* trimmed_b = static_cast<char*>(block_b);
    TrimSpaces(text_a, trimmed_a, static_cast<int32_t>(size_a));
    TrimSpaces(text_b, trimmed_b, static_cast<int32_t>(size_b));
    equal = EqualsNoCase(trimmed_a, trimmed_b) ? 1 : 0;
  }
  if (have_a) cache.FreeMemory(block_a);
  if (have_b) cache.FreeMemory(block_b);
  return equal;
}

int32_t FitsIn(const char* text, uint32_t capacity) {
  return (text != nullptr && strlen(text) < capacity) ? 1 : 0;
}

int32_t GetDirectoryPart(uint32_t component_id, const char* path, char* out, int32_t capacity) {
  char resolved[kMaxPathBuffer] = {};
  if (!ResolvePath(component_id, path, resolved, kMaxPathBuffer)) return 0;
  const char* separator = platform::FindLastSeparatorOfEither(resolved);
  if (separator == nullptr) return 0;
  // For "/etc/a.ini" the last separator is at 4, so "/etc" needs a capacity of at least 5;
  // "/a.ini" gives 0 and fails.
  const int32_t length = static_cast<int32_t>(separator - resolved);
  if (length == 0 || out == nullptr || capacity <= length) return 0;
  return CopyChars(out, capacity, resolved, length);
}

int32_t GetFileNamePart(const char* path, char* out, int32_t capacity) {
  if (path == nullptr || out == nullptr || capacity <= 0) return 0;
  const char* separator = platform::FindDirectorySeparator(path);
  return CopyString(out, capacity, separator != nullptr ? separator + 1 : path);
}

int32_t NormalizeSlashes(char* path, int32_t capacity) {
  // strnlen stops after kMaxPathBuffer characters, and the refusal comes before the first
  // character is changed.
  if (path == nullptr || capacity <= 0 || strnlen(path, kMaxPathBuffer) >= kMaxPathBuffer) {
    return 0;
  }
  for (char* c = path; *c != '\0'; ++c) {
    if (*c == platform::kForeignSeparator) *c = platform::kPathSeparator;
  }
  return 1;
}

int32_t JoinDirAndName(const char* directory, const char* name, char* out, int32_t capacity) {
  if (directory == nullptr || name == nullptr || out == nullptr || capacity <= 0) return 0;
  const size_t length = strlen(directory);
  // The length test keeps an empty directory from reading before its start; such a directory takes
  // the join format, so the result begins with the separator.
  const bool ends_in_separator = length > 0 && directory[length - 1] == platform::kPathSeparator;
  return FormatToBuffer(out, capacity, 0, ends_in_separator ? "%s%s" : platform::kJoinFormat,
                        directory, name);
}

}  // namespace orvak
