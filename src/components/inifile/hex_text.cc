/*
 * Converts between bytes and hex digits, high half first, and checks everything before the first
 * write.
 */
#include "components/inifile/hex_text.h"

namespace orvak {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The value of one hex digit, or -1.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t HexEncode(const uint8_t* bytes, int32_t count, char* out, int32_t capacity) {
  // Doubled in 64 bits, since twice a large count would overflow int32_t.
  if (bytes == nullptr || out == nullptr || count < 0 || 2 * int64_t{count} > capacity) return 0;
  for (int32_t i = 0; i < count; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return 1;
}

int32_t HexDecode(const char* text, int32_t length, uint8_t* out, int32_t capacity) {
  if (text == nullptr || out == nullptr || length < 0 || capacity < 0 || length % 2 != 0 ||
      length > 2 * int64_t{capacity}) {
    return 0;
  }
  // A full pass over the digits comes first, so that a bad one near the end cannot leave out half
  // written.
  for (int32_t i = 0; i < length; ++i) {
    if (DigitValue(text[i]) < 0) return 0;
  }
  for (int32_t i = 0; i < length / 2; ++i) {
    // For "4f" this gives 4 << 4 | 15, which is 0x4F.
    out[i] = static_cast<uint8_t>(DigitValue(text[2 * i]) << 4 | DigitValue(text[2 * i + 1]));
  }
  return 1;
}

}  // namespace orvak
