/*
 * Parses INI text once into sections and entries held as byte ranges of that text, then answers
 * lookups and computes edits from the ranges. The constructor walks the lines, and ParseLine
 * passes each header or entry on to be appended to a vector and indexed by name. A section's
 * extent is known only when the next header or the end of the text closes it. The Apply functions
 * leave the profile alone and return a new text, which has to be parsed again before a further
 * edit.
 */
#include "platform/posix/profile_parser_posix.h"

#include <string.h>

namespace orvak::platform::profile {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineBreak = "\r\n";

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Replaces the bytes [begin, end) with insert; begin == end is a plain insertion. Needs begin <=
// end <= text.size(). Splice("a=1", 2, 3, "25") gives "a=25".
std::string Splice(const std::string& text, size_t begin, size_t end, std::string_view insert) {
  std::string result;
  result.reserve(text.size() - (end - begin) + insert.size());
  result.append(text, 0, begin);
  result.append(insert);
  result.append(text, end, std::string::npos);
  return result;
}

std::string EntryLine(std::string_view key, std::string_view value) {
  std::string line;
  // The 3 is for '=' and the CR LF.
  line.reserve(key.size() + value.size() + 3);
  line.append(key).append("=").append(value).append(kLineBreak);
  return line;
}

}  // namespace

// Folds exactly as FoldedEqual does: names that compare equal must hash alike, or the maps would
// miss them.
size_t ParsedProfile::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a over the folded bytes.
  size_t hash = static_cast<size_t>(14695981039346656037ull);
  for (char c : name) {
    hash ^= static_cast<unsigned char>(FoldAscii(c));
    hash *= static_cast<size_t>(1099511628211ull);
  }
  return hash;
}

// Mixing in the section index spreads out a key name that recurs in many sections.
size_t ParsedProfile::FoldedHash::operator()(const EntryKey& key) const {
  return (*this)(key.name) ^ (key.section * static_cast<size_t>(0x9E3779B97F4A7C15ull));
}

bool ParsedProfile::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool ParsedProfile::FoldedEqual::operator()(const EntryKey& a, const EntryKey& b) const {
  return a.section == b.section && (*this)(a.name, b.name);
}

ParsedProfile::ParsedProfile(std::string text) : text_(std::move(text)) {
  // The view is taken from text_, not from the moved-from parameter, since spans and map keys
  // refer to the member.
  const std::string_view all(text_);
  body_begin_ = all.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  size_t begin = body_begin_;
  while (begin < all.size()) {
    size_t end = all.find_first_of(kLineBreak, begin);
    if (end == std::string_view::npos) end = all.size();
    // CR LF is one line break; every other CR or LF is one on its own.
    size_t next = end;
    // In "a\r\nb" end is 1 and next is 3. next stays equal to end only when the text stops without
    // a line break, which AddSection and AddEntry record as insert_needs_break.
    if (next < all.size()) next += all.substr(next, 2) == kLineBreak ? 2 : 1;
    ParseLine(begin, end, next);
    begin = next;
  }
  CloseLastSection(all.size());
}

std::string_view ParsedProfile::View(ProfileSpan span) const {
  return std::string_view(text_).substr(span.begin, span.size);
}

// Recovers the offset by pointer subtraction, so part must be a view into text_.
ProfileSpan ParsedProfile::SpanOf(std::string_view part) const {
  return ProfileSpan{static_cast<size_t>(part.data() - text_.data()), part.size()};
}

void ParsedProfile::ParseLine(size_t begin, size_t end, size_t next) {
  const std::string_view line =
      TrimProfileSpace(std::string_view(text_).substr(begin, end - begin));
  if (line.empty()) return;
  if (line.front() == '[') {
    const size_t close = line.rfind(']');
    if (close != std::string_view::npos) {
      // close is at least 1, because position 0 holds '[', so close - 1 cannot wrap: "[]" gives an
      // empty name. Text after the last ']' is dropped, so "[a] x" names "a".
      AddSection(SpanOf(TrimProfileSpace(line.substr(1, close - 1))), begin, end, next);
      return;
    }
  }
  if (line.front() == ';') return;
  // Lines before the first header cannot be reached on Windows.
  if (sections_.empty()) return;
  AddEntry(SpanOf(line), begin, end, next);
}

// Acts on the section at the back, so AddSection must call it before pushing the new one;
// entries_.size() is then one past the closing section's last entry.
void ParsedProfile::CloseLastSection(size_t end) {
  if (sections_.empty()) return;
  ProfileSectionInfo& last = sections_.back();
  last.lines.size = end - last.lines.begin;
  last.entry_end = entries_.size();
}

void ParsedProfile::AddSection(ProfileSpan name, size_t begin, size_t line_end, size_t next) {
  CloseLastSection(begin);
  // emplace leaves an existing name alone, so a later duplicate never displaces the first section.
  // The size is the index this section is about to get.
  first_section_.emplace(View(name), sections_.size());
  ProfileSectionInfo section;
  section.name = name;
  section.lines = ProfileSpan{begin, next - begin};
  section.entry_begin = section.entry_end = entries_.size();
  section.insert_at = next;
  section.insert_needs_break = next == line_end;
  sections_.push_back(section);
}

void ParsedProfile::AddEntry(ProfileSpan line, size_t begin, size_t line_end, size_t next) {
  const std::string_view text = View(line);
  ProfileEntryInfo entry;
  entry.section = sections_.size() - 1;
  entry.line_end = line_end;
  entry.line = ProfileSpan{begin, next - begin};
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    entry.key = line;
  } else {
    entry.key = SpanOf(TrimProfileSpace(text.substr(0, equals)));
    // Only the front needs trimming, as ParseLine has already trimmed the line's end. "a=b=c"
    // gives key "a" and value "b=c".
    entry.value = SpanOf(TrimLeadingProfileSpace(text.substr(equals + 1)));
    entry.has_value = true;
  }
  // An entry without '=' claims its key here too, and so hides a later "name=value" from reads.
  first_entry_.emplace(EntryKey{entry.section, View(entry.key)}, entries_.size());
  entries_.push_back(entry);
  ProfileSectionInfo& section = sections_.back();
  // Comments and blank lines do not move the insertion point, so a new key lands before those that
  // trail the section.
  section.insert_at = next;
  section.insert_needs_break = next == line_end;
}

const ProfileSectionInfo* ParsedProfile::FindSection(std::string_view name) const {
  const auto found = first_section_.find(TrimProfileSpace(name));
  return found == first_section_.end() ? nullptr : &sections_[found->second];
}

const ProfileEntryInfo* ParsedProfile::FindEntry(const ProfileSectionInfo& section,
                                                 std::string_view key) const {
  // The index comes from the address, so section must be an element of this object's sections(),
  // not a copy.
  const size_t index = static_cast<size_t>(&section - sections_.data());
  const auto found = first_entry_.find(EntryKey{index, TrimProfileSpace(key)});
  return found == first_entry_.end() ? nullptr : &entries_[found->second];
}

std::optional<std::string_view> ParsedProfile::Lookup(std::string_view section,
                                                      std::string_view key) const {
  const ProfileSectionInfo* found_section = FindSection(section);
  if (found_section == nullptr) return std::nullopt;
  const ProfileEntryInfo* entry = FindEntry(*found_section, key);
  if (entry == nullptr || !entry->has_value) return std::nullopt;
  std::string_view value = View(entry->value);
  // Without a NUL, find gives npos and the whole value stays. Cutting first lets a closing quote
  // just before the NUL count as the outer one.
  value = value.substr(0, value.find('\0'));
  return StripOuterQuotes(value);
}

std::vector<std::string> ParsedProfile::SectionNames() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const std::string_view name = View(sections_[i].name);
    // The map holds the index of a name's first section, so duplicates fail the comparison; find
    // cannot miss, because AddSection entered every name.
    if (!name.empty() && first_section_.find(name)->second == i) names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> ParsedProfile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const ProfileSectionInfo* found = FindSection(section);
  if (found == nullptr) return names;
  const size_t index = static_cast<size_t>(found - sections_.data());
  for (size_t i = found->entry_begin; i < found->entry_end; ++i) {
    const std::string_view name = View(entries_[i].key);
    // When a key's first entry has no value, the key is left out altogether, even if a later entry
    // has one, in agreement with Lookup.
    if (entries_[i].has_value && !name.empty() &&
        first_entry_.find(EntryKey{index, name})->second == i) {
      names.emplace_back(name);
    }
  }
  return names;
}

std::optional<std::string> ApplyWrite(const ParsedProfile& profile, std::string_view section,
                                      std::string_view key, std::string_view value) {
  const std::string& text = profile.text();
  const ProfileSectionInfo* found_section = profile.FindSection(section);
  if (found_section == nullptr) {
    std::string appended = text;
    // The size test keeps back() off an empty text and adds no break after a lone byte order mark.
    // "[a]" without a line break becomes "[a]", CR LF, then the new section.
    if (text.size() > profile.body_begin() && !IsLineBreak(text.back())) appended += kLineBreak;
    appended.append("[").append(section).append("]").append(kLineBreak);
    return appended.append(EntryLine(key, value));
  }
  const ProfileEntryInfo* entry = profile.FindEntry(*found_section, key);
  if (entry == nullptr) {
    std::string line = found_section->insert_needs_break ? std::string(kLineBreak) : "";
    line += EntryLine(key, value);
    return Splice(text, found_section->insert_at, found_section->insert_at, line);
  }
  if (!entry->has_value) {
    // "name" alone: the first entry of the key, so it becomes "name=value"
    // rather than a later duplicate that reads would never reach.
    return Splice(text, entry->key.end(), entry->line_end, std::string("=").append(value));
  }
  // Compares the stored bytes with their quotes, so writing ab over "ab" in quotes still changes
  // the text.
  if (profile.View(entry->value) == value) return std::nullopt;
  // Replacing up to line_end also removes white space after the old value, while the line break
  // stays: "k = old  " becomes "k = new".
  return Splice(text, entry->value.begin, entry->line_end, value);
}

std::optional<std::string> ApplyDeleteKey(const ParsedProfile& profile, std::string_view section,
                                          std::string_view key) {
  const ProfileSectionInfo* found_section = profile.FindSection(section);
  if (found_section == nullptr) return std::nullopt;
  const ProfileEntryInfo* entry = profile.FindEntry(*found_section, key);
  if (entry == nullptr) return std::nullopt;
  // The range includes the line break, so no blank line is left behind. A later duplicate of the
  // key, if there is one, then becomes the entry that reads find.
  return Splice(profile.text(), entry->line.begin, entry->line.end(), "");
}

std::optional<std::string> ApplyDeleteSection(const ParsedProfile& profile,
                                              std::string_view section) {
  const ProfileSectionInfo* found = profile.FindSection(section);
  if (found == nullptr) return std::nullopt;
  // Comments inside the section go with it, and a later section of the same name becomes the one
  // that is found.
  return Splice(profile.text(), found->lines.begin, found->lines.end(), "");
}

}  // namespace orvak::platform::profile
