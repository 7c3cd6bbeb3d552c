/*
 * Converts bytes to hex text and back with plain loops; FromHex does not check its digits.
 */
#include "factory/factory_test_util.h"

namespace orvak::testing {

std::string ToHex(const uint8_t* data, size_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    hex += kDigits[data[i] >> 4];
    hex += kDigits[data[i] & 0xF];
  }
  return hex;
}

std::vector<uint8_t> FromHex(std::string_view hex) {
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
  };
  std::vector<uint8_t> bytes;
  // Takes two digits at a time, high half first, so "4A" gives 0x4A; a single digit left at the
  // end is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(value(hex[i]) << 4 | value(hex[i + 1])));
  }
  return bytes;
}

}  // namespace orvak::testing
