/*
 * Bounds every write into a fixed buffer by working out the room before bytes are stored. The four
 * table routines do the work and report codes or lengths. The wrappers after the table turn that
 * into 1 or 0, testing the arguments and the fit themselves because they drop the code that copy,
 * append and copy_n return. Lengths are compared as size_t once the capacity is known to be
 * positive, so the subtractions cannot wrap.
 */
#include "base/bounded_string.h"

#include <stdio.h>
#include <string.h>

namespace orvak {
namespace {

// The length of a destination that must already hold a terminated text, or
// capacity when it holds none within its capacity (an unusable destination).
int32_t TerminatedLength(const char* text, int32_t capacity) {
  // The scan stops at capacity, so an unterminated destination is not read past its end: "abcd" in
  // 4 bytes gives 4, which callers compare with capacity.
  return static_cast<int32_t>(strnlen(text, static_cast<size_t>(capacity)));
}

int32_t InvalidCode(int32_t capacity) { return capacity == 0 ? STR_NO_ROOM : STR_INVALID; }

}  // namespace

int32_t BoundedFormatV(char* destination, int32_t capacity, int32_t count, const char* format,
                       va_list args) {
  if (destination == nullptr || capacity <= 0 || (count <= 0 && count != -1) || format == nullptr) {
    return -1;
  }
  // With capacity 8, a count of -1 or 20 gives limit 7, and a count of 3 gives 3.
  const int32_t limit = (count == -1 || count > capacity - 1) ? capacity - 1 : count;
  const int produced = vsnprintf(destination, static_cast<size_t>(limit) + 1, format, args);
  destination[limit] = '\0';
  // vsnprintf returns the length the full text needs: "12345" with limit 3 gives 5, so "123" stays
  // and the result is -1.
  if (produced < 0 || produced > limit) return -1;
  return produced;
}

int32_t BoundedAppend(char* destination, int32_t capacity, const char* source) {
  if (destination == nullptr || capacity <= 0 || source == nullptr) return InvalidCode(capacity);
  const int32_t length = TerminatedLength(destination, capacity);
  if (length == capacity) return STR_INVALID;
  // need includes the terminator: "ab" plus "cd" needs 5, so capacity 5 is enough and 4 is not.
  const size_t need = static_cast<size_t>(length) + strlen(source) + 1;
  if (static_cast<size_t>(capacity) < need) return STR_NO_ROOM;
  memcpy(destination + length, source, need - 1 - static_cast<size_t>(length));
  destination[need - 1] = '\0';
  return STR_OK;
}

int32_t BoundedCopyN(char* destination, int32_t capacity, const char* source, int32_t count) {
  if (destination == nullptr || capacity <= 0 || source == nullptr || count <= 0) {
    return STR_INVALID;
  }
  // count itself is tested, not the source length: capacity 4 with count 4 is refused even for
  // "a".
  if (count > capacity - 1) {
    destination[0] = '\0';
    return STR_INVALID;
  }
  // strncpy's rule: stop at the source's end and zero-fill up to count.
  const size_t copied = strnlen(source, static_cast<size_t>(count));
  memcpy(destination, source, copied);
  // For "ab" and count 5, two bytes are copied, three are zeroed and the terminator lands at index
  // 5.
  memset(destination + copied, 0, static_cast<size_t>(count) - copied);
  destination[count] = '\0';
  return STR_OK;
}

int32_t BoundedCopy(char* destination, int32_t capacity, const char* source) {
  if (destination == nullptr || capacity <= 0 || source == nullptr) return InvalidCode(capacity);
  const size_t length = strlen(source);
  if (length > static_cast<size_t>(capacity) - 1) return STR_NO_ROOM;
  memcpy(destination, source, length);
  destination[length] = '\0';
  return STR_OK;
}

const BoundedStringTable kBoundedStringTable = {BoundedFormatV, BoundedAppend, BoundedCopyN,
                                                BoundedCopy};

int32_t BoundedFormat(char* destination, int32_t capacity, int32_t count, const char* format, ...) {
  // Stops -1 here, since format_v would take it as a request for the whole capacity.
  if (count <= 0) return -1;
  va_list args;
  va_start(args, format);
  const int32_t result = kBoundedStringTable.format_v(destination, capacity, count, format, args);
  va_end(args);
  return result;
}

int32_t FormatToBuffer(char* destination, int32_t capacity, int32_t allow_truncation,
                       const char* format, ...) {
  if (destination == nullptr || capacity <= 0 || format == nullptr) return 0;
  destination[capacity - 1] = '\0';
  va_list args;
  va_start(args, format);
  const int32_t result = kBoundedStringTable.format_v(destination, capacity, -1, format, args);
  va_end(args);
  if (result != -1) return 1;
  destination[capacity - 1] = '\0';
  return allow_truncation != 0 ? 1 : 0;
}

int32_t CopyChars(char* destination, int32_t capacity, const char* source, int32_t count) {
  // As count is positive, capacity <= count also rejects a zero or negative capacity.
  if (destination == nullptr || count <= 0 || source == nullptr || capacity <= count) return 0;
  kBoundedStringTable.copy_n(destination, capacity, source, count);
  destination[count] = '\0';
  return 1;
}

int32_t AppendString(char* destination, int32_t capacity, const char* source) {
  if (destination == nullptr || capacity <= 0 || source == nullptr) return 0;
  const int32_t length = TerminatedLength(destination, capacity);
  // The room left includes the terminator: capacity 8 holding "abc" leaves 5, so source may have
  // up to 4 characters.
  if (length == capacity || !StringFits(source, capacity - length)) return 0;
  kBoundedStringTable.append(destination, capacity, source);
  return 1;
}

int32_t CopyString(char* destination, int32_t capacity, const char* source) {
  if (destination == nullptr || capacity <= 0 || source == nullptr ||
      !StringFits(source, capacity)) {
    return 0;
  }
  kBoundedStringTable.copy(destination, capacity, source);
  return 1;
}

int32_t StringFits(const char* source, int32_t capacity) {
  if (source == nullptr || capacity <= 0) return 0;
  // Reads no more than capacity bytes of source, however long it is; reaching capacity means no
  // place is left for the terminator.
  return strnlen(source, static_cast<size_t>(capacity)) < static_cast<size_t>(capacity) ? 1 : 0;
}

}  // namespace orvak
