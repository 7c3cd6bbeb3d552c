// The text of profile (INI) files as a reader of GetPrivateProfileStringA
// sees it, in one place for every reader of this system: the Linux profile
// functions and the INI store's cache read a file by these rules, so a
// value written in one mode is read back in the other.
//
// Lines end at CR, LF or CR LF. White space is space, TAB, LF, VT, FF, CR
// and ^Z. A line that is empty or only white space is blank. A header is a
// trimmed line that starts with '[' and holds a ']': it names the text
// between the '[' and the last ']', trimmed; anything after that ']' is
// ignored, and a '[' line without ']' is an ordinary line. A trimmed line
// starting with ';' is a comment. Every other line is an entry: its key is
// the text before the first '=', trimmed, and its value the text after it
// without leading white space (the line's trailing white space is already
// gone); a line without '=' is an entry without a value, which a read does
// not deliver. Names match ignoring ASCII case. A read delivers a value up
// to its first NUL byte, without one pair of matching outer quotes. A
// leading UTF-8 byte order mark is not part of the first line (Windows
// itself would read it as part of that line); a file that starts with a
// UTF-16 byte order mark holds no narrow text.
//
// Two writers change these files, and each reads by these rules: the
// profile functions (platform/profile.h; on Linux platform/profile_parser.h)
// and the INI store's cache (components/inifile/ini_document.h), which keeps
// a file line for line and writes it back whole. Where they differ, they
// differ on purpose:
//
//   what                    profile functions         INI store's cache
//   ----------------------  ------------------------  ---------------------------
//   a new line ends with    CR LF                     the file's first line
//                                                     break (CR LF without one)
//   a section deleted       (no such operation)       every section of the name,
//                                                     with or without its header
//   a key deleted           its first entry           its first entry
//   a value stored          leading white space       as given; the store quotes a
//                           dropped                   value a read would trim
//                                                     (stored_text.h), in both modes
//   sections listed         (no such operation)       each name once, as first
//                                                     spelt; on disk every header
//   the file's changes      one locked rewrite each   journalled, replayed on the
//                                                     file as it is at the flush
//
// Thread safety: pure functions.
#ifndef ORVAK_PLATFORM_PROFILE_TEXT_H_
#define ORVAK_PLATFORM_PROFILE_TEXT_H_

#include <stddef.h>

#include <string_view>

namespace orvak::platform::profile {

inline bool IsProfileSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

std::string_view TrimProfileSpace(std::string_view text);
std::string_view TrimLeadingProfileSpace(std::string_view text);

// One pair of matching outer quotes (' or ") removed; anything else whole.
std::string_view StripOuterQuotes(std::string_view text);

// True when text starts with a UTF-16 little-endian byte order mark. Such a
// file holds no narrow text: reads find nothing and writes refuse it
// instead of mixing narrow lines into it.
bool HasUtf16Bom(std::string_view text);

// 3 when text starts with a UTF-8 byte order mark, else 0.
size_t Utf8BomLength(std::string_view text);

// The length of the line break at text[at]: 2 for CR LF, 1 for a CR or an
// LF on its own, 0 for anything else (and at the end).
size_t LineBreakLength(std::string_view text, size_t at);

// a and b equal ignoring ASCII case (names as given; callers trim).
bool SameProfileName(std::string_view a, std::string_view b);

// True when section can be written as a header and read back as it is:
// no CR, LF or NUL, not empty after trimming. It may hold ']': its header
// "[a]b]" names "a]b" by the last ']'.
bool IsStorableSection(std::string_view section);

// True when section, key and value can be written as a "key=value" line of
// the section and read back as they are: a storable section; no CR, LF or
// NUL in key or value; a key not empty after trimming, without '=', that
// begins with neither '[' (it could read back as a header) nor ';' (it
// would read back as a comment, and the value would be lost).
bool IsStorableEntry(std::string_view section, std::string_view key, std::string_view value);

enum class ProfileLineKind { kBlank, kHeader, kComment, kEntry };

// What one line (without its line break) is to a reader.
struct ProfileLine {
  ProfileLineKind kind = ProfileLineKind::kBlank;
  // Header: its name. Entry: its key (the whole trimmed line without '=').
  std::string_view name;
  // Entry with '=': the stored value (quotes kept, NUL bytes kept).
  std::string_view value;
  bool has_value = false;
};

// The views point into line.
ProfileLine ParseProfileLine(std::string_view line);

// The header name of line, when line is a header.
bool ProfileHeaderName(std::string_view line, std::string_view* name);

// What a read delivers of a stored value: the text up to its first NUL
// byte, one pair of outer quotes removed.
std::string_view ReadableValue(std::string_view stored);

}  // namespace orvak::platform::profile

#endif  // ORVAK_PLATFORM_PROFILE_TEXT_H_
