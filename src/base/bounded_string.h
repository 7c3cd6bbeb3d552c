// Bounded string routines: every copy, append and formatted print into a
// fixed buffer goes through these. A destination is a pointer and a signed
// 32-bit capacity that counts the terminator; a capacity of 0 or less is
// never written to.
//
// The four table routines report STR_OK / STR_INVALID / STR_NO_ROOM (or a
// character count for the formatters); the 1/0 wrappers below them check
// before they call, so the routine they call always succeeds.
//
// All routines are re-entrant; the table is filled at load and never changes.
#ifndef ORVAK_BASE_BOUNDED_STRING_H_
#define ORVAK_BASE_BOUNDED_STRING_H_

#include <stdarg.h>
#include <stdint.h>

#define ORVAK_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(gnu_printf, format_index, first_arg)))

namespace orvak {

enum : int32_t { STR_OK = 0, STR_INVALID = 22, STR_NO_ROOM = 34 };

// Formats at most n characters (n = capacity - 1 when count is -1 or larger
// than capacity - 1, else count) and terminates at position n as well.
// Returns the characters produced, or -1 when the text was cut (the cut
// text stays, terminated) or the arguments are invalid (nothing written):
// no destination, capacity <= 0, count <= 0 other than -1, no format.
int32_t BoundedFormatV(char* destination, int32_t capacity, int32_t count, const char* format,
                       va_list args);
// Appends source when the whole result fits: 0; 34 when it does not
// (destination untouched); invalid arguments: 34 for capacity 0, else 22.
int32_t BoundedAppend(char* destination, int32_t capacity, const char* source);
// Copies at most count characters, zero-filling up to count, terminator at
// count: 0. count > capacity - 1 empties the destination and gives 22;
// invalid arguments (count <= 0 included) give 22 untouched.
int32_t BoundedCopyN(char* destination, int32_t capacity, const char* source, int32_t count);
// Copies source when it fits: 0; 34 when it does not (untouched); invalid
// arguments: 34 for capacity 0, else 22.
int32_t BoundedCopy(char* destination, int32_t capacity, const char* source);

// The module-wide table of the four routines, in this order.
struct BoundedStringTable {
  int32_t (*format_v)(char*, int32_t, int32_t, const char*, va_list);
  int32_t (*append)(char*, int32_t, const char*);
  int32_t (*copy_n)(char*, int32_t, const char*, int32_t);
  int32_t (*copy)(char*, int32_t, const char*);
};
extern const BoundedStringTable kBoundedStringTable;

// BoundedFormatV with the arguments given directly; count must be >= 1
// (0 or less, -1 included, gives -1 without writing).
int32_t BoundedFormat(char* destination, int32_t capacity, int32_t count, const char* format, ...)
    ORVAK_PRINTF_FORMAT(4, 5);

// Formats at most capacity - 1 characters. 1 when the text fitted; when it
// was cut, the cut text stays and the result is allow_truncation != 0.
// 0 without writing when destination or format is missing or capacity <= 0.
int32_t FormatToBuffer(char* destination, int32_t capacity, int32_t allow_truncation,
                       const char* format, ...) ORVAK_PRINTF_FORMAT(4, 5);

// Copies exactly the first count characters (fewer if source is shorter)
// and terminates: 1. 0 without writing when an argument is missing,
// count <= 0 or capacity <= count.
int32_t CopyChars(char* destination, int32_t capacity, const char* source, int32_t count);
// Appends source when length(destination) + length(source) < capacity: 1;
// else 0, untouched.
int32_t AppendString(char* destination, int32_t capacity, const char* source);
// Copies source when it fits: 1; else 0, untouched.
int32_t CopyString(char* destination, int32_t capacity, const char* source);
// 1 when source is present and shorter than capacity.
int32_t StringFits(const char* source, int32_t capacity);

}  // namespace orvak

#endif  // ORVAK_BASE_BOUNDED_STRING_H_
