/*
 * Tests a text against the not-found marker and builds the bare or quoted text to store for a
 * value, both without allocating memory.
 */
#include "components/inifile/stored_text.h"

#include <string.h>

#include <string_view>

#include "base/ascii.h"
#include "platform/profile_text.h"

namespace orvak {

const char kNotFoundSentinel[] = "<~orvak.ini.store:not-found:5c1e9a07d3b2f48~>";
static_assert(sizeof(kNotFoundSentinel) == 46, "the sentinel has 45 characters");

namespace {

std::string_view TrimmedOf(std::string_view text, bool (*is_space)(char)) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

int32_t IsNotFoundSentinel(const char* text) {
  if (text == nullptr) return 0;
  const std::string_view trimmed = TrimmedOf(text, [](char c) { return c == ' '; });
  return AsciiEqualIgnoringCase(trimmed, kNotFoundSentinel) ? 1 : 0;
}

int32_t ProfileValueText(const char* value, char* out, int32_t capacity) {
  const std::string_view text = value != nullptr ? value : "";
  // A changed size means a read would strip a pair of quotes. The three characters "a" are
  // therefore stored with a second pair around them, five in all.
  const bool outer_quotes = platform::profile::StripOuterQuotes(text).size() != text.size();
  const bool quote =
      !text.empty() && (outer_quotes || platform::profile::IsProfileSpace(text.front()) ||
                        platform::profile::IsProfileSpace(text.back()));
  const size_t length = text.size() + (quote ? 2 : 0);
  // length leaves out the closing zero, hence the >=: a five-character result needs a capacity of
  // 6. The test comes before the first write, which keeps out untouched on failure.
  if (out == nullptr || capacity <= 0 || length >= static_cast<size_t>(capacity)) return 0;
  char* end = out;
  if (quote) *end++ = '"';
  memcpy(end, text.data(), text.size());
  end += text.size();
  if (quote) *end++ = '"';
  *end = '\0';
  return 1;
}

}  // namespace orvak
