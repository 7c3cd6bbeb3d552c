/*
 * Classifies and slices profile text without copying: the string views handed back point into the
 * caller's text and live only as long as it does. ParseProfileLine trims a line once, then tries
 * blank, header, comment and entry in turn. ProfileHeaderName shares its header test, so the two
 * agree on what a header is. The IsStorable checks apply the same rules from the writing side.
 */
#include "platform/profile_text.h"

#include "base/ascii.h"

namespace orvak::platform::profile {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
// The explicit length keeps the NUL in the set; without it the view would end before that byte.
constexpr std::string_view kBreaksAndNul("\r\n\0", 3);

bool ContainsAny(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

// The header name of a line already trimmed, when it is a header.
bool HeaderNameOfTrimmed(std::string_view trimmed, std::string_view* name) {
  if (trimmed.empty() || trimmed.front() != '[') return false;
  const size_t close = trimmed.rfind(']');
  // The front is '[', so a found ']' is at 1 or later and close - 1 cannot wrap. "[]" is a header
  // with an empty name.
  if (close == std::string_view::npos) return false;
  *name = TrimProfileSpace(trimmed.substr(1, close - 1));
  return true;
}

}  // namespace

std::string_view TrimLeadingProfileSpace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && IsProfileSpace(text[begin])) ++begin;
  return text.substr(begin);
}

std::string_view TrimProfileSpace(std::string_view text) {
  text = TrimLeadingProfileSpace(text);
  size_t end = text.size();
  while (end > 0 && IsProfileSpace(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string_view StripOuterQuotes(std::string_view text) {
  // The size test stops a lone quote from pairing with itself.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

bool HasUtf16Bom(std::string_view text) { return text.substr(0, 2) == kUtf16LeBom; }

size_t Utf8BomLength(std::string_view text) {
  return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

size_t LineBreakLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  return text[at] == '\n' ? 1 : 0;
}

bool SameProfileName(std::string_view a, std::string_view b) {
  return AsciiEqualIgnoringCase(a, b);
}

bool IsStorableSection(std::string_view section) {
  // The raw name is searched because trimming would hide a CR or LF at its ends.
  return !ContainsAny(section, kBreaksAndNul) && !TrimProfileSpace(section).empty();
}

bool IsStorableEntry(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsStorableSection(section) || ContainsAny(key, kBreaksAndNul) ||
      ContainsAny(value, kBreaksAndNul)) {
    return false;
  }
  const std::string_view key_name = TrimProfileSpace(key);
  // '[' is refused even without a ']' in the key, since the value may supply one: key "[a" with
  // value "b]" would read back as the header "a=b".
  return !key_name.empty() && key_name.front() != '[' && key_name.front() != ';' &&
         key_name.find('=') == std::string_view::npos;
}

bool ProfileHeaderName(std::string_view line, std::string_view* name) {
  return HeaderNameOfTrimmed(TrimProfileSpace(line), name);
}

ProfileLine ParseProfileLine(std::string_view line) {
  ProfileLine parsed;
  const std::string_view trimmed = TrimProfileSpace(line);
  if (trimmed.empty()) return parsed;
  if (HeaderNameOfTrimmed(trimmed, &parsed.name)) {
    parsed.kind = ProfileLineKind::kHeader;
    return parsed;
  }
  if (trimmed.front() == ';') {
    parsed.kind = ProfileLineKind::kComment;
    return parsed;
  }
  parsed.kind = ProfileLineKind::kEntry;
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) {
    parsed.name = trimmed;
    return parsed;
  }
  parsed.name = TrimProfileSpace(trimmed.substr(0, equals));
  parsed.value = TrimLeadingProfileSpace(trimmed.substr(equals + 1));
  parsed.has_value = true;
  return parsed;
}

std::string_view ReadableValue(std::string_view stored) {
  // Without a NUL, find gives npos and substr keeps everything. Cutting comes first so that quotes
  // closing just before the NUL still pair up.
  return StripOuterQuotes(stored.substr(0, stored.find('\0')));
}

}  // namespace orvak::platform::profile
