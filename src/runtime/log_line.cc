#include "runtime/log_line.h"

#include <string.h>

#include <string_view>

#include "base/bounded_string.h"

namespace orvak {
namespace {

constexpr std::string_view kEscapedPercent = "%%";

// Appends whole tokens to the template while they fit; the first token that
// does not fit ends the template, so a directive is never split.
class TemplateWriter {
 public:
  explicit TemplateWriter(LogTemplateBuffer& out) : out_(out) { out_[0] = '\0'; }

  bool full() const { return full_; }
  int32_t length() const { return length_; }

  void Append(std::string_view token) {
    if (full_) return;
    if (token.size() > static_cast<size_t>(kMaxLogTemplate - length_)) {
      full_ = true;
      return;
    }
    memcpy(out_ + length_, token.data(), token.size());
    length_ += static_cast<int32_t>(token.size());
    out_[length_] = '\0';
  }

  // Text that is to print as itself.
  void AppendLiteral(std::string_view text) {
    for (size_t i = 0; i < text.size() && !full_; ++i) {
      Append(text[i] == '%' ? kEscapedPercent : text.substr(i, 1));
    }
  }

 private:
  LogTemplateBuffer& out_;
  int32_t length_ = 0;
  bool full_ = false;
};

size_t SkipDigits(std::string_view text, size_t at) {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// A width or precision: digits, or '*' (which takes an int argument).
size_t SkipCount(std::string_view text, size_t at) {
  if (at < text.size() && text[at] == '*') return at + 1;
  return SkipDigits(text, at);
}

size_t SkipLengthModifier(std::string_view text, size_t at, std::string_view* modifier) {
  for (std::string_view candidate : {"hh", "ll", "h", "l", "j", "z", "t", "L"}) {
    if (text.substr(at, candidate.size()) == candidate) {
      *modifier = candidate;
      return at + candidate.size();
    }
  }
  *modifier = {};
  return at;
}

// The length modifiers the C library defines for a conversion; any other
// pairing is undefined.
bool ModifierFits(char conversion, std::string_view modifier) {
  if (modifier.empty()) return true;
  switch (conversion) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return modifier != "L";
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return modifier == "l" || modifier == "L";
    case 'c':
    case 's':
      return modifier == "l";
    default:
      return false;
  }
}

// The length of the directive that begins with the '%' at text[0] (flags,
// width, precision, length modifier, conversion) when it is one of the C
// standard's that reads its argument only, or 0. Not known, so 0: %n, which
// writes through its argument; a flag, length or conversion that only some
// printf has ("%'d", "%Ld", "%I64d", "%S", "%m"); positional arguments
// ("%1$s").
size_t DirectiveLength(std::string_view text) {
  size_t at = 1;
  while (at < text.size() && strchr("-+ #0", text[at]) != nullptr) ++at;
  at = SkipCount(text, at);
  if (at < text.size() && text[at] == '.') at = SkipCount(text, at + 1);
  std::string_view modifier;
  at = SkipLengthModifier(text, at, &modifier);
  if (at >= text.size()) return 0;
  const char conversion = text[at];
  if (strchr("diouxXfFeEgGaAcsp", conversion) == nullptr) return 0;
  if (!ModifierFits(conversion, modifier)) return 0;
  return at + 1;
}

// The length of the token at format[at]: one plain character, "%%", a
// known directive, or 0 for a '%' that begins none of these.
size_t TokenLength(std::string_view format, size_t at) {
  if (format[at] != '%') return 1;
  if (format.substr(at, 2) == kEscapedPercent) return 2;
  return DirectiveLength(format.substr(at));
}

// True when every '%' of format begins "%%" or a known directive.
bool EveryDirectiveKnown(std::string_view format) {
  for (size_t at = 0; at < format.size();) {
    const size_t length = TokenLength(format, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// A format with a '%' that begins no known directive is refused whole and
// spliced as literal text, so no argument is read at all: the platform's
// printf may take such a '%' for a directive of its own, and then which
// argument every later directive reads would be anybody's guess.
void AppendCallerFormat(std::string_view format, TemplateWriter& writer) {
  if (!EveryDirectiveKnown(format)) {
    writer.AppendLiteral(format);
    return;
  }
  for (size_t at = 0; at < format.size() && !writer.full();) {
    const size_t length = TokenLength(format, at);
    writer.Append(format.substr(at, length));
    at += length;
  }
}

std::string_view TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

int32_t BuildLogTemplate(const char* level_name, const char* component_name, const char* format,
                         LogTemplateBuffer& out) {
  TemplateWriter writer(out);
  writer.AppendLiteral(TextOrEmpty(level_name));
  writer.AppendLiteral("_");
  writer.AppendLiteral(TextOrEmpty(component_name));
  writer.AppendLiteral(" ");
  AppendCallerFormat(TextOrEmpty(format), writer);
  writer.Append("\n");
  return writer.length();
}

int32_t ComposeLogLine(const char* level_name, const char* component_name, const char* format,
                       va_list args, LogLineBuffer& out) {
  LogTemplateBuffer line_template;
  BuildLogTemplate(level_name, component_name, format, line_template);
  out[0] = '\0';
  // A line longer than kMaxLogLine is cut there (and so loses its line
  // feed); BoundedFormatV terminates it in every case.
  BoundedFormatV(out, kMaxLogLine + 1, kMaxLogLine, line_template, args);
  return static_cast<int32_t>(strlen(out));
}

}  // namespace orvak
