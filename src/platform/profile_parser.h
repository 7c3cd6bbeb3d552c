// The profile (INI) text model behind the Linux profile functions: parsing,
// lookup and the edit that a write makes. Pure functions over bytes, no file
// access, so the fuzz target drives exactly what the profile functions use,
// and a test built for Windows reads the same files with the system's
// functions beside it.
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
// Thread safety: a ParsedProfile does not change once built (what it
// builds on demand it builds under a lock) and may be read from any number
// of threads.
#ifndef ORVAK_PLATFORM_PROFILE_PARSER_H_
#define ORVAK_PLATFORM_PROFILE_PARSER_H_

#include <stddef.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// The parsed file. Its bytes are kept once; what a lookup needs is found
// when first asked for and what helps later lookups is kept: the first
// lookup scans the bytes for its section's header and records nothing (a
// search for '[' with a look at the lines that start with one), the second
// lists the headers and indexes the first section of each name, and the
// first lookup in a section longer than a few lines indexes the first
// entry of each of its keys. So the first read of a file costs little more
// than reading it, and later reads cost the same whatever the file's size.
// sections() and entries(), and the pointers of FindSection and FindEntry
// into them, are the full model, built on their first use.
class ParsedProfile {
 public:
  explicit ParsedProfile(std::string text);
  ParsedProfile(const ParsedProfile&) = delete;
  ParsedProfile& operator=(const ParsedProfile&) = delete;
  ~ParsedProfile();

  const std::string& text() const { return text_; }
  std::string_view View(ProfileSpan span) const;
  // Offset of the first byte after a UTF-8 byte order mark (0 without one).
  size_t body_begin() const { return body_begin_; }
  // In file order, duplicates included.
  const std::vector<ProfileSectionInfo>& sections() const;
  const std::vector<ProfileEntryInfo>& entries() const;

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
  friend class ProfileEditor;
  // A section's lines: from the first byte of its header line to the next
  // header line or the end of the text.
  struct Section {
    size_t line;
    size_t end;
  };
  struct Entry;
  struct Indexes;

  // Calls visit(line, name, line_end) for each header line at or after the
  // line start from, in file order, until it returns false: the line's
  // first byte, the header's name (trimmed) and the end of the line's text.
  template <typename Visit>
  void ScanHeaders(size_t from, Visit visit) const;
  // The first byte of the line after the section's header line, and the
  // end of that header line's text.
  size_t SectionBody(const Section& section) const;
  size_t HeaderLineEnd(const Section& section) const;
  // The first section called name and its first entry called key (both
  // trimmed here).
  std::optional<Section> FirstSection(std::string_view name) const;
  std::optional<Entry> FirstEntry(const Section& section, std::string_view key) const;
  // Calls visit(entry) for each entry of the section in file order until it
  // returns false.
  template <typename Visit>
  void ForEachEntry(const Section& section, Visit visit) const;
  // The entry whose line starts at line.
  Entry EntryAt(size_t line) const;

  const std::string text_;
  size_t body_begin_ = 0;
  // What lookups build, under its own lock; the text never changes.
  std::unique_ptr<Indexes> indexes_;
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

}  // namespace orvak::platform::profile

#endif  // ORVAK_PLATFORM_PROFILE_PARSER_H_
