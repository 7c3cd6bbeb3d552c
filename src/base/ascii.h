// ASCII case folding for names that match ignoring case: profile sections
// and keys, the INI store's sentinel, root path names, wildcard masks,
// setting words. Only 'A'..'Z' fold, whatever the locale, so a name never
// matches another by the rules of some code page.
//
// Header only and free of any other include of this system: every layer,
// the platform's included, uses it.
//
// Thread safety: pure functions.
#ifndef ORVAK_BASE_ASCII_H_
#define ORVAK_BASE_ASCII_H_

#include <stddef.h>
#include <stdint.h>

#include <string_view>

namespace orvak {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// a and b equal ignoring ASCII case.
inline bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Orders a and b by their ASCII-folded bytes (unsigned), a prefix first:
// below 0, 0 or above 0.
inline int AsciiCompareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(AsciiLower(a[i]));
    const unsigned char y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// 64-bit FNV-1a over the ASCII-folded bytes: names equal ignoring case
// hash alike. Callers fold the result to the width they index by.
inline uint64_t AsciiFoldedHash(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(AsciiLower(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace orvak

#endif  // ORVAK_BASE_ASCII_H_
