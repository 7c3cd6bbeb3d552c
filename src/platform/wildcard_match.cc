#include "platform/wildcard_match.h"

#include <stddef.h>

#include <utility>

#include "base/ascii.h"

namespace orvak::platform {
namespace {

constexpr size_t kMaxMask = 260;
constexpr size_t kMaxName = 260;

// What a mask character became after the rewrite.
enum class Token : char {
  kLiteral,
  kStar,     // any run of characters
  kDosStar,  // any run that does not take the name's last dot
  kDosQm,    // one character, or nothing at a dot or the end
  kDosDot,   // a dot, or nothing at the end
};

struct MaskItem {
  Token token;
  char literal;
};

// At most one item per mask character.
struct Mask {
  MaskItem items[kMaxMask];
  size_t size = 0;
  void Add(Token token, char literal) { items[size++] = {token, literal}; }
};

void Rewrite(std::string_view mask, Mask* out) {
  // A trailing dot only shapes the character before it ("*." -> DOS star)
  // and is then dropped; "*.*." is "*.*".
  const bool trailing_dot = mask.size() > 1 && mask.back() == '.';
  std::string_view kept = trailing_dot ? mask.substr(0, mask.size() - 1) : mask;
  if (kept == "*.*") {
    out->Add(Token::kStar, '*');
    return;
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    const char c = kept[i];
    const char next = i + 1 < mask.size() ? mask[i + 1] : '\0';
    if (c == '?') {
      out->Add(Token::kDosQm, c);
    } else if (c == '*') {
      out->Add(next == '.' ? Token::kDosStar : Token::kStar, c);
    } else if (c == '.' && (next == '?' || next == '*')) {
      out->Add(Token::kDosDot, c);
    } else {
      out->Add(Token::kLiteral, c);
    }
  }
}

char Fold(char c, bool case_sensitive) { return case_sensitive ? c : AsciiLower(c); }

}  // namespace

bool HasWildcard(std::string_view mask) {
  return mask.find_first_of("*?") != std::string_view::npos;
}

bool MatchesWildcard(std::string_view mask, std::string_view name, bool case_sensitive) {
  if (mask == "*" || mask == "*.*") return true;
  // Fixed buffers: matching allocates nothing. Longer texts are no names.
  if (mask.size() > kMaxMask || name.size() > kMaxName) return false;
  Mask rewritten;
  Rewrite(mask, &rewritten);
  const MaskItem* const items = rewritten.items;
  const size_t n = name.size();
  const size_t last_dot = name.rfind('.');
  // row[j]: the items from i on match name[j..]; filled from the last
  // item backwards, one row at a time, so the cost stays items x name.
  char rows[2][kMaxName + 1] = {};
  char* next_row = rows[0];
  char* row = rows[1];
  next_row[n] = 1;
  for (size_t i = rewritten.size; i-- > 0;) {
    const MaskItem& item = items[i];
    for (size_t j = n + 1; j-- > 0;) {
      const bool more = j < n;
      bool ok = false;
      switch (item.token) {
        case Token::kLiteral:
          ok = more && Fold(name[j], case_sensitive) == Fold(item.literal, case_sensitive) &&
               next_row[j + 1];
          break;
        case Token::kStar:
          ok = next_row[j] || (more && row[j + 1]);
          break;
        case Token::kDosStar:
          ok = next_row[j] || (more && j != last_dot && row[j + 1]);
          break;
        case Token::kDosQm:
          ok = more && name[j] != '.' ? next_row[j + 1] : next_row[j];
          break;
        case Token::kDosDot:
          ok = (more && name[j] == '.' && next_row[j + 1]) || (!more && next_row[j]);
          break;
      }
      row[j] = ok ? 1 : 0;
    }
    std::swap(row, next_row);
  }
  return next_row[0] != 0;
}

}  // namespace orvak::platform
