// The profile (INI) text model behind the Linux profile functions: parsing,
// lookup and the edit that a write makes. Pure functions over bytes, no file
// access, so the fuzz target drives exactly what the profile functions use.
//
// Reading follows what callers of GetPrivateProfileStringA see on Windows:
// lines end at CR, LF or CR LF (blank lines vanish, so any run of them ends
// a line); white space is space, TAB, LF, VT, FF, CR and ^Z; a header is a
// trimmed line starting with '[' and naming the text up to its last ']',
// trimmed (a '[' line without ']' is an ordinary line); a ';' line is a
// comment; an entry splits at its first '=' and a line without '=' is an
// entry without a value; lines before the first header belong to no
// section; names match ignoring ASCII case only (locale-independent); the
// first section of a name and its first entry of a key win. A leading UTF-8
// byte order mark is skipped (Windows would read it as part of line 1).
// The rules of a line, the trimming and the quotes, what a write may store
// and the byte order marks are platform/profile_text.h's, which the INI
// store's cache reads by as well.
//
// Thread safety: a ParsedProfile is immutable once built and may be read
// from any number of threads.
#ifndef ORVAK_PLATFORM_POSIX_PROFILE_PARSER_POSIX_H_
#define ORVAK_PLATFORM_POSIX_PROFILE_PARSER_POSIX_H_

#include <stddef.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/profile_text.h"

namespace orvak::platform::profile {

// Byte range [begin, begin + size) of the text.
struct ProfileSpan {
  size_t begin = 0;
  size_t size = 0;
  size_t end() const { return begin + size; }
};

struct ProfileSectionInfo {
  ProfileSpan name;  // trimmed
  // The section's lines: from the start of its header line to the start of
  // the next header line (or the end of the text).
  ProfileSpan lines;
  // Its entries: [entry_begin, entry_end) of entries().
  size_t entry_begin = 0;
  size_t entry_end = 0;
  // Where a new entry goes: after the line break of the section's last
  // entry line, or of the header when it has no entry.
  size_t insert_at = 0;
  // That line ends the file without a line break.
  bool insert_needs_break = false;
};

struct ProfileEntryInfo {
  size_t section = 0;  // index into sections()
  ProfileSpan key;     // trimmed
  ProfileSpan value;   // trimmed, quotes kept; meaningful when has_value
  bool has_value = false;
  size_t line_end = 0;  // end of the line's text, before its line break
  // The whole line, from its first byte to after its line break.
  ProfileSpan line;
};

class ParsedProfile {
 public:
  explicit ParsedProfile(std::string text);
  ParsedProfile(const ParsedProfile&) = delete;
  ParsedProfile& operator=(const ParsedProfile&) = delete;

  const std::string& text() const { return text_; }
  std::string_view View(ProfileSpan span) const;
  // Offset of the first byte after a UTF-8 byte order mark (0 without one).
  size_t body_begin() const { return body_begin_; }
  // In file order, duplicates included.
  const std::vector<ProfileSectionInfo>& sections() const { return sections_; }
  const std::vector<ProfileEntryInfo>& entries() const { return entries_; }

  // The first section called name (trimmed, ASCII case ignored), or null.
  const ProfileSectionInfo* FindSection(std::string_view name) const;
  // The first entry called key (trimmed, ASCII case ignored) in section,
  // with or without a value, or null.
  const ProfileEntryInfo* FindEntry(const ProfileSectionInfo& section, std::string_view key) const;

  // The value a read returns: the first matching entry's value, cut at a
  // NUL byte, outer quotes removed. Nothing when the section or the key is
  // missing or the entry has no '='. The view points into text().
  std::optional<std::string_view> Lookup(std::string_view section, std::string_view key) const;

  // The names a read can reach, in file order: the first section of each
  // name (empty names left out); the keys with a value of the first section
  // called section, the first entry of each (empty names left out).
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

 private:
  struct EntryKey {
    size_t section;
    std::string_view name;
  };
  struct FoldedHash {
    size_t operator()(std::string_view name) const;
    size_t operator()(const EntryKey& key) const;
  };
  struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const;
    bool operator()(const EntryKey& a, const EntryKey& b) const;
  };

  void ParseLine(size_t begin, size_t end, size_t next);
  void AddSection(ProfileSpan name, size_t begin, size_t line_end, size_t next);
  void AddEntry(ProfileSpan text, size_t begin, size_t line_end, size_t next);
  void CloseLastSection(size_t end);
  ProfileSpan SpanOf(std::string_view part) const;

  // The views in the indexes point into text_, which never changes or
  // moves after construction.
  const std::string text_;
  size_t body_begin_ = 0;
  std::vector<ProfileSectionInfo> sections_;
  std::vector<ProfileEntryInfo> entries_;
  std::unordered_map<std::string_view, size_t, FoldedHash, FoldedEqual> first_section_;
  std::unordered_map<EntryKey, size_t, FoldedHash, FoldedEqual> first_entry_;
};

// The text after writing key=value into section (both trimmed, value
// without leading white space, all storable): the first entry of the key
// gets the new value and keeps its spelling and the rest of its line up to
// the value; a new key goes on its own line after the section's last entry;
// a new section goes at the end, with no blank line before it. New lines end
// with CR LF; every other byte stays. Nothing when the stored value already
// equals value byte for byte, so the file need not be rewritten.
std::optional<std::string> ApplyWrite(const ParsedProfile& profile, std::string_view section,
                                      std::string_view key, std::string_view value);

// The text without the first entry of key (with or without a value) in the
// first section called section: its whole line goes, every other byte stays.
// Nothing when there is no such entry.
std::optional<std::string> ApplyDeleteKey(const ParsedProfile& profile, std::string_view section,
                                          std::string_view key);

// The text without the first section called section: its header and every
// line up to the next header go, every other byte stays. Nothing when there
// is no such section.
std::optional<std::string> ApplyDeleteSection(const ParsedProfile& profile,
                                              std::string_view section);

}  // namespace orvak::platform::profile

#endif  // ORVAK_PLATFORM_POSIX_PROFILE_PARSER_POSIX_H_
