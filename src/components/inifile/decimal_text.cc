/*
 * Converts decimal text through one saturating parser; the two entry points differ in the limits
 * they pass.
 */
#include "components/inifile/decimal_text.h"

#include <limits>

namespace orvak {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text's value, saturated to [minimum, maximum].
int64_t ParseSaturated(const char* text, int64_t minimum, int64_t maximum) {
  if (text == nullptr) return 0;
  while (IsSpace(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Accumulated as a magnitude, which holds one more than the largest
  // signed value.
  const uint64_t limit =
      negative ? uint64_t{0} - static_cast<uint64_t>(minimum) : static_cast<uint64_t>(maximum);
  uint64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const unsigned digit = static_cast<unsigned>(*text - '0');
    // Tested before multiplying, so magnitude stays within limit. With limit 2147483647 and
    // magnitude 214748364, digit 7 still fits, while digit 8 gives (limit - 8) / 10 = 214748363
    // and saturates.
    if (magnitude > (limit - digit) / 10) return negative ? minimum : maximum;
    magnitude = magnitude * 10 + digit;
  }
  // Negated as unsigned, because the magnitude of the int64_t minimum has no positive int64_t.
  return negative ? static_cast<int64_t>(uint64_t{0} - magnitude) : static_cast<int64_t>(magnitude);
}

}  // namespace

int32_t ParseLong32(const char* text) {
  return static_cast<int32_t>(ParseSaturated(text, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
}

int64_t ParseInt64(const char* text) {
  return ParseSaturated(text, std::numeric_limits<int64_t>::min(),
                        std::numeric_limits<int64_t>::max());
}

}  // namespace orvak
