// The hex form in which the INI store keeps digests and ciphertexts in a
// file: two upper-case digits per byte, first byte first.
//
// Pure functions; any thread may call them.
#ifndef ORVAK_COMPONENTS_INIFILE_HEX_TEXT_H_
#define ORVAK_COMPONENTS_INIFILE_HEX_TEXT_H_

#include <stdint.h>

namespace orvak {

// Writes two upper-case hex digits per byte at the start of out, without a
// terminator (callers pass a zero-filled buffer longer than the text). 1
// when written; 0, out untouched, when bytes or out is null, count is
// negative or 2 x count exceeds capacity.
int32_t HexEncode(const uint8_t* bytes, int32_t count, char* out, int32_t capacity);

// Turns each pair of hex digits (either case) of the first length
// characters of text into one byte, from out's start. 1 when decoded; 0,
// out untouched, when an argument is null or negative, length is odd or
// greater than 2 x capacity, or a character is not a hex digit (so a
// damaged stored value never decodes into other bytes).
int32_t HexDecode(const char* text, int32_t length, uint8_t* out, int32_t capacity);

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_HEX_TEXT_H_
