#include "platform/profile_parser.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"
#include "os/huge_pages.h"

namespace orvak::platform::profile {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineBreak = "\r\n";

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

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
  line.reserve(key.size() + value.size() + 3);
  line.append(key).append("=").append(value).append(kLineBreak);
  return line;
}

constexpr uint32_t kNone = UINT32_MAX;

// A section of at most this many bytes is searched line by line; a longer
// one gets an index of its keys at its first lookup.
constexpr size_t kScannedSectionBytes = 512;
// A file of at most this many sections is searched header by header.
constexpr size_t kScannedSections = 8;

// White space inside a line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

// The end of the text of the line whose '[' is at bracket, and in *close
// the position of its last ']' (0 when it has none). One table look-up a
// byte: the scan of the headers spends most of its time here.
size_t ScanHeaderLine(std::string_view text, size_t bracket, size_t* close) {
  enum : unsigned char { kOther, kClose, kBreak };
  static const auto kKinds = [] {
    std::array<unsigned char, 256> kinds{};
    kinds[static_cast<unsigned char>(']')] = kClose;
    kinds[static_cast<unsigned char>('\r')] = kBreak;
    kinds[static_cast<unsigned char>('\n')] = kBreak;
    return kinds;
  }();
  size_t end = bracket + 1;
  for (; end < text.size(); ++end) {
    const unsigned char kind = kKinds[static_cast<unsigned char>(text[end])];
    if (kind == kOther) continue;
    if (kind == kBreak) break;
    *close = end;
  }
  return end;
}

// The text without white space at either end; inline for the scans.
inline std::string_view Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (IsBlank(text[begin]) || IsLineBreak(text[begin]))) ++begin;
  while (end > begin && (IsBlank(text[end - 1]) || IsLineBreak(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// The ASCII-folded hash, folded to 32 bits.
uint32_t FoldedHash(std::string_view name) {
  const uint64_t hash = AsciiFoldedHash(name);
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// The line breaks of a scan that only moves forward: the next CR and the
// next LF are each searched for once, so the scan reads the text once
// whatever its line ends (a file of CR alone or of LF alone included).
class LineBreaks {
 public:
  LineBreaks(std::string_view text, size_t end) : text_(text), end_(end) {}

  // The first CR or LF at or after from, or the end; from never goes back.
  size_t After(size_t from) {
    Advance('\r', from, &next_cr_);
    Advance('\n', from, &next_lf_);
    return std::min(next_cr_, next_lf_);
  }

 private:
  static constexpr size_t kUnknown = SIZE_MAX;

  void Advance(char c, size_t from, size_t* next) const {
    if (*next != kUnknown && *next >= from) return;
    const void* found = memchr(text_.data() + from, c, end_ - from);
    *next = found == nullptr ? end_
                             : static_cast<size_t>(static_cast<const char*>(found) - text_.data());
  }

  std::string_view text_;
  size_t end_;
  size_t next_cr_ = kUnknown;
  size_t next_lf_ = kUnknown;
};

// The end of the text of the line that holds from.
size_t LineEndFrom(std::string_view text, size_t from) {
  while (from < text.size() && !IsLineBreak(text[from])) ++from;
  return from;
}

// The first byte of the line after the one whose text ends at end: CR LF
// is one line break; every other CR or LF is one on its own.
size_t NextLine(std::string_view text, size_t end) {
  if (end >= text.size()) return text.size();
  return end + (text.substr(end, 2) == kLineBreak ? 2 : 1);
}

ProfileSpan SpanIn(std::string_view text, std::string_view part) {
  return ProfileSpan{static_cast<size_t>(part.data() - text.data()), part.size()};
}

// An index of names, each the name of a reference (a section's position,
// an entry's line), by their ASCII-folded hash: open addressing with linear
// probing, at most half full, 8 bytes a place.
class FoldedIndex {
 public:
  // Room for count names.
  explicit FoldedIndex(size_t count) {
    size_t capacity = 8;
    while (capacity < 2 * count) capacity *= 2;
    slots_.assign(capacity, Slot{0, kNone});
    mask_ = capacity - 1;
  }

  // The reference of the name equal to name, or kNone; name_of(reference)
  // gives the name of a reference in the index.
  template <typename NameOf>
  uint32_t Find(std::string_view name, uint32_t hash, NameOf name_of) const {
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.reference == kNone) return kNone;
      if (slot.hash == hash && AsciiEqualIgnoringCase(name_of(slot.reference), name))
        return slot.reference;
    }
  }

  // Adds reference under name unless an equal name is there: the first
  // stays.
  template <typename NameOf>
  void Add(std::string_view name, uint32_t hash, uint32_t reference, NameOf name_of) {
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.reference == kNone) {
        slot = Slot{hash, reference};
        return;
      }
      if (slot.hash == hash && AsciiEqualIgnoringCase(name_of(slot.reference), name)) return;
    }
  }

 private:
  struct Slot {
    uint32_t hash;
    uint32_t reference;
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace

struct ParsedProfile::Entry {
  size_t line = 0;      // the line's first byte
  size_t line_end = 0;  // the end of its text, before its line break
  size_t next = 0;      // the first byte of the line after it
  ProfileSpan key;      // trimmed
  ProfileSpan value;    // trimmed, quotes kept; meaningful when has_value
  bool has_value = false;

  // The line [begin, end) of text, followed by next_line; false for a blank or
  // comment line, which is no entry.
  bool Read(std::string_view text, size_t begin, size_t end, size_t next_line);
};

namespace {

// A header line of the list: its first byte, and its name (trimmed) as an
// offset from there and a size; kLongHeader in both when either does not
// fit, and the name is then found again in the line.
struct Header {
  size_t line;
  uint32_t name_offset;
  uint32_t name_size;
};
constexpr uint32_t kLongHeader = UINT32_MAX;

std::string_view NameOf(std::string_view text, const Header& header) {
  if (header.name_offset != kLongHeader) {
    return text.substr(header.line + header.name_offset, header.name_size);
  }
  size_t bracket = header.line;
  while (text[bracket] != '[') ++bracket;
  size_t close = 0;
  ScanHeaderLine(text, bracket, &close);
  return Trim(text.substr(bracket + 1, close - bracket - 1));
}

// The headers in file order, in blocks of 256, 512, 1024... headers that
// stay where they are as more come: no copying and no memory held twice
// while the list grows, and a large block asks for huge pages.
class HeaderList {
 public:
  void Add(std::string_view text, size_t line, std::string_view name) {
    if (blocks_.empty() || blocks_.back().size() == kFirstBlock << (blocks_.size() - 1)) {
      const size_t capacity = kFirstBlock << blocks_.size();
      blocks_.emplace_back();
      blocks_.back().reserve(capacity);
      PreferHugePages(blocks_.back().data(), capacity * sizeof(Header));
    }
    const size_t offset = static_cast<size_t>(name.data() - text.data()) - line;
    if (offset < kLongHeader && name.size() < kLongHeader) {
      blocks_.back().push_back(
          Header{line, static_cast<uint32_t>(offset), static_cast<uint32_t>(name.size())});
    } else {
      blocks_.back().push_back(Header{line, kLongHeader, kLongHeader});
    }
    ++size_;
  }

  size_t size() const { return size_; }

  const Header& operator[](size_t i) const {
    const size_t block = 63 - static_cast<size_t>(__builtin_clzll(i / kFirstBlock + 1));
    return blocks_[block][i - kFirstBlock * ((size_t{1} << block) - 1)];
  }

  // Calls visit(header, position) in file order until it returns false.
  template <typename Visit>
  void ForEach(Visit visit) const {
    size_t position = 0;
    for (const std::vector<Header>& block : blocks_) {
      for (const Header& header : block) {
        if (!visit(header, position++)) return;
      }
    }
  }

 private:
  static constexpr size_t kFirstBlock = 256;
  std::vector<std::vector<Header>> blocks_;
  size_t size_ = 0;
};

}  // namespace

// What lookups build as they go, under one lock.
struct ParsedProfile::Indexes {
  std::mutex mutex;
  // A lookup scanned the text for its section already: the next one lists
  // the headers.
  bool scanned = false;
  std::optional<HeaderList> headers;
  std::optional<FoldedIndex> sections;
  // By the section's first byte: line offsets from the section's body.
  std::unordered_map<size_t, FoldedIndex> keys;
  // The full model.
  std::once_flag model_built;
  std::vector<ProfileSectionInfo> model_sections;
  std::vector<ProfileEntryInfo> model_entries;

  std::optional<Section> FirstSection(const ParsedProfile& profile, std::string_view name);
  std::optional<size_t> FirstPosition(const ParsedProfile& profile, std::string_view name);
  std::optional<Entry> FirstEntry(const ParsedProfile& profile, const Section& section,
                                  std::string_view key);
  const HeaderList& Headers(const ParsedProfile& profile);
  Section SectionAt(const ParsedProfile& profile, size_t position);
  void BuildModel(const ParsedProfile& profile);
};

ParsedProfile::ParsedProfile(std::string text)
    : text_(std::move(text)), indexes_(std::make_unique<Indexes>()) {
  body_begin_ =
      std::string_view(text_).substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

ParsedProfile::~ParsedProfile() = default;

std::string_view ParsedProfile::View(ProfileSpan span) const {
  return std::string_view(text_).substr(span.begin, span.size);
}

// A header is a line whose first character after white space is '[' and
// that holds a ']' after it. Only '[' are looked for, so lines without one
// cost a fast search over their bytes, and only header lines are read byte
// by byte.
template <typename Visit>
void ParsedProfile::ScanHeaders(size_t from, Visit visit) const {
  const std::string_view text(text_);
  while (from < text.size()) {
    const void* found = memchr(text.data() + from, '[', text.size() - from);
    if (found == nullptr) return;
    const size_t bracket = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    size_t line = bracket;
    while (line > body_begin_ && IsBlank(text[line - 1])) --line;
    if (line != body_begin_ && !IsLineBreak(text[line - 1])) {
      from = bracket + 1;  // inside a line
      continue;
    }
    size_t close = 0;
    const size_t line_end = ScanHeaderLine(text, bracket, &close);
    if (close != 0 && !visit(line, Trim(text.substr(bracket + 1, close - bracket - 1)), line_end)) {
      return;
    }
    from = line_end;
  }
}

size_t ParsedProfile::HeaderLineEnd(const Section& section) const {
  return LineEndFrom(text_, section.line);
}

size_t ParsedProfile::SectionBody(const Section& section) const {
  return NextLine(text_, HeaderLineEnd(section));
}

bool ParsedProfile::Entry::Read(std::string_view text, size_t begin, size_t end, size_t next_line) {
  const std::string_view content = Trim(text.substr(begin, end - begin));
  if (content.empty() || content.front() == ';') return false;
  *this = Entry();
  line = begin;
  line_end = end;
  next = next_line;
  const size_t equals = content.find('=');
  if (equals == std::string_view::npos) {
    key = SpanIn(text, content);
  } else {
    key = SpanIn(text, Trim(content.substr(0, equals)));
    value = SpanIn(text, TrimLeadingProfileSpace(content.substr(equals + 1)));
    has_value = true;
  }
  return true;
}

template <typename Visit>
void ParsedProfile::ForEachEntry(const Section& section, Visit visit) const {
  const std::string_view text(text_);
  LineBreaks breaks(text, section.end);
  for (size_t begin = SectionBody(section); begin < section.end;) {
    const size_t line_end = breaks.After(begin);
    const size_t next = NextLine(text, line_end);
    Entry entry;
    if (entry.Read(text, begin, line_end, next) && !visit(entry)) return;
    begin = next;
  }
}

ParsedProfile::Entry ParsedProfile::EntryAt(size_t line) const {
  const size_t line_end = LineEndFrom(text_, line);
  Entry entry;
  entry.Read(text_, line, line_end, NextLine(text_, line_end));
  return entry;
}

const HeaderList& ParsedProfile::Indexes::Headers(const ParsedProfile& profile) {
  if (!headers) {
    HeaderList list;
    profile.ScanHeaders(profile.body_begin_, [&](size_t line, std::string_view name, size_t) {
      list.Add(profile.text_, line, name);
      return true;
    });
    headers = std::move(list);
  }
  return *headers;
}

ParsedProfile::Section ParsedProfile::Indexes::SectionAt(const ParsedProfile& profile,
                                                         size_t position) {
  const HeaderList& list = Headers(profile);
  const size_t end = position + 1 < list.size() ? list[position + 1].line : profile.text_.size();
  return Section{list[position].line, end};
}

std::optional<size_t> ParsedProfile::Indexes::FirstPosition(const ParsedProfile& profile,
                                                            std::string_view name) {
  const std::string_view text(profile.text_);
  const HeaderList& list = Headers(profile);
  if (list.size() <= kScannedSections || list.size() >= kNone) {
    std::optional<size_t> found;
    list.ForEach([&](const Header& header, size_t position) {
      if (AsciiEqualIgnoringCase(NameOf(text, header), name)) found = position;
      return !found;
    });
    return found;
  }
  auto name_of = [&](uint32_t position) { return NameOf(text, list[position]); };
  if (!sections) {
    FoldedIndex index(list.size());
    list.ForEach([&](const Header& header, size_t position) {
      const std::string_view header_name = NameOf(text, header);
      index.Add(header_name, FoldedHash(header_name), static_cast<uint32_t>(position), name_of);
      return true;
    });
    sections = std::move(index);
  }
  const uint32_t found = sections->Find(name, FoldedHash(name), name_of);
  if (found == kNone) return std::nullopt;
  return found;
}

std::optional<ParsedProfile::Section> ParsedProfile::Indexes::FirstSection(
    const ParsedProfile& profile, std::string_view name) {
  if (!headers && !scanned) {
    // One lookup: a scan for the header, with nothing recorded, costs less
    // than listing the headers.
    scanned = true;
    std::optional<Section> found;
    profile.ScanHeaders(profile.body_begin_, [&](size_t line, std::string_view header, size_t) {
      if (found) {
        found->end = line;
        return false;
      }
      if (AsciiEqualIgnoringCase(header, name)) found = Section{line, profile.text_.size()};
      return true;
    });
    return found;
  }
  const std::optional<size_t> position = FirstPosition(profile, name);
  if (!position) return std::nullopt;
  return SectionAt(profile, *position);
}

std::optional<ParsedProfile::Entry> ParsedProfile::Indexes::FirstEntry(const ParsedProfile& profile,
                                                                       const Section& section,
                                                                       std::string_view key) {
  const size_t body = profile.SectionBody(section);
  const size_t size = section.end - body;
  if (size <= kScannedSectionBytes || size >= kNone) {
    std::optional<Entry> found;
    profile.ForEachEntry(section, [&](const Entry& entry) {
      if (AsciiEqualIgnoringCase(profile.View(entry.key), key)) found = entry;
      return !found;
    });
    return found;
  }
  auto key_of = [&](uint32_t offset) { return profile.View(profile.EntryAt(body + offset).key); };
  auto index = keys.find(section.line);
  if (index == keys.end()) {
    struct Found {
      ProfileSpan key;
      uint32_t offset;
    };
    std::vector<Found> found;
    profile.ForEachEntry(section, [&](const Entry& entry) {
      found.push_back(Found{entry.key, static_cast<uint32_t>(entry.line - body)});
      return true;
    });
    FoldedIndex built(found.size());
    for (const Found& entry : found) {
      const std::string_view name = profile.View(entry.key);
      built.Add(name, FoldedHash(name), entry.offset, key_of);
    }
    index = keys.emplace(section.line, std::move(built)).first;
  }
  const uint32_t offset = index->second.Find(key, FoldedHash(key), key_of);
  if (offset == kNone) return std::nullopt;
  return profile.EntryAt(body + offset);
}

void ParsedProfile::Indexes::BuildModel(const ParsedProfile& profile) {
  std::lock_guard<std::mutex> lock(mutex);
  const HeaderList& list = Headers(profile);
  std::vector<ProfileSectionInfo> all_sections;
  std::vector<ProfileEntryInfo> all_entries;
  all_sections.reserve(list.size());
  for (size_t position = 0; position < list.size(); ++position) {
    const Section place = SectionAt(profile, position);
    ProfileSectionInfo section;
    section.name = SpanIn(profile.text_, NameOf(profile.text_, list[position]));
    section.lines = ProfileSpan{place.line, place.end - place.line};
    section.entry_begin = all_entries.size();
    section.insert_at = profile.SectionBody(place);
    section.insert_needs_break = profile.HeaderLineEnd(place) == profile.text_.size();
    profile.ForEachEntry(place, [&](const Entry& entry) {
      all_entries.push_back(ProfileEntryInfo{position, entry.key, entry.value, entry.has_value,
                                             entry.line_end,
                                             ProfileSpan{entry.line, entry.next - entry.line}});
      section.insert_at = entry.next;
      section.insert_needs_break = entry.next == entry.line_end;
      return true;
    });
    section.entry_end = all_entries.size();
    all_sections.push_back(section);
  }
  model_sections = std::move(all_sections);
  model_entries = std::move(all_entries);
}

std::optional<ParsedProfile::Section> ParsedProfile::FirstSection(std::string_view name) const {
  std::lock_guard<std::mutex> lock(indexes_->mutex);
  return indexes_->FirstSection(*this, Trim(name));
}

std::optional<ParsedProfile::Entry> ParsedProfile::FirstEntry(const Section& section,
                                                              std::string_view key) const {
  std::lock_guard<std::mutex> lock(indexes_->mutex);
  return indexes_->FirstEntry(*this, section, Trim(key));
}

const std::vector<ProfileSectionInfo>& ParsedProfile::sections() const {
  std::call_once(indexes_->model_built, [&] { indexes_->BuildModel(*this); });
  return indexes_->model_sections;
}

const std::vector<ProfileEntryInfo>& ParsedProfile::entries() const {
  std::call_once(indexes_->model_built, [&] { indexes_->BuildModel(*this); });
  return indexes_->model_entries;
}

const ProfileSectionInfo* ParsedProfile::FindSection(std::string_view name) const {
  const std::optional<Section> found = FirstSection(name);
  if (!found) return nullptr;
  const std::vector<ProfileSectionInfo>& all = sections();
  return &*std::lower_bound(
      all.begin(), all.end(), found->line,
      [](const ProfileSectionInfo& section, size_t line) { return section.lines.begin < line; });
}

const ProfileEntryInfo* ParsedProfile::FindEntry(const ProfileSectionInfo& section,
                                                 std::string_view key) const {
  const std::optional<Entry> found =
      FirstEntry(Section{section.lines.begin, section.lines.end()}, key);
  if (!found) return nullptr;
  const std::vector<ProfileEntryInfo>& all = entries();
  return &*std::lower_bound(
      all.begin() + static_cast<ptrdiff_t>(section.entry_begin),
      all.begin() + static_cast<ptrdiff_t>(section.entry_end), found->line,
      [](const ProfileEntryInfo& entry, size_t line) { return entry.line.begin < line; });
}

std::optional<std::string_view> ParsedProfile::Lookup(std::string_view section,
                                                      std::string_view key) const {
  std::optional<Entry> entry;
  {
    std::lock_guard<std::mutex> lock(indexes_->mutex);
    const std::optional<Section> found = indexes_->FirstSection(*this, Trim(section));
    if (found) entry = indexes_->FirstEntry(*this, *found, Trim(key));
  }
  if (!entry || !entry->has_value) return std::nullopt;
  std::string_view value = View(entry->value);
  value = value.substr(0, value.find('\0'));
  return StripOuterQuotes(value);
}

std::vector<std::string> ParsedProfile::SectionNames() const {
  std::vector<std::string> names;
  std::lock_guard<std::mutex> lock(indexes_->mutex);
  indexes_->Headers(*this).ForEach([&](const Header& header, size_t position) {
    const std::string_view name = NameOf(text_, header);
    if (!name.empty() && indexes_->FirstPosition(*this, name) == position) {
      names.emplace_back(name);
    }
    return true;
  });
  return names;
}

std::vector<std::string> ParsedProfile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  std::lock_guard<std::mutex> lock(indexes_->mutex);
  const std::optional<Section> found = indexes_->FirstSection(*this, Trim(section));
  if (!found) return names;
  ForEachEntry(*found, [&](const Entry& entry) {
    const std::string_view name = View(entry.key);
    if (entry.has_value && !name.empty() &&
        indexes_->FirstEntry(*this, *found, name)->line == entry.line) {
      names.emplace_back(name);
    }
    return true;
  });
  return names;
}

// The edits of a write, through the lookup indexes, without the full model.
class ProfileEditor {
 public:
  using Entry = ParsedProfile::Entry;

  static std::optional<std::string> Write(const ParsedProfile& profile, std::string_view section,
                                          std::string_view key, std::string_view value) {
    const std::string& text = profile.text();
    const std::optional<ParsedProfile::Section> found = profile.FirstSection(section);
    if (!found) {
      std::string appended = text;
      if (text.size() > profile.body_begin() && !IsLineBreak(text.back())) appended += kLineBreak;
      appended.append("[").append(section).append("]").append(kLineBreak);
      return appended.append(EntryLine(key, value));
    }
    const std::optional<Entry> entry = profile.FirstEntry(*found, key);
    if (!entry) {
      // After the section's last entry, or after its header.
      size_t insert_at = profile.SectionBody(*found);
      bool needs_break = profile.HeaderLineEnd(*found) == text.size();
      profile.ForEachEntry(*found, [&](const Entry& line) {
        insert_at = line.next;
        needs_break = line.next == line.line_end;
        return true;
      });
      std::string line = needs_break ? std::string(kLineBreak) : "";
      line += EntryLine(key, value);
      return Splice(text, insert_at, insert_at, line);
    }
    if (!entry->has_value) {
      // "name" alone: the first entry of the key, so it becomes
      // "name=value" rather than a later duplicate that reads would never
      // reach.
      return Splice(text, entry->key.end(), entry->line_end, std::string("=").append(value));
    }
    if (profile.View(entry->value) == value) return std::nullopt;
    return Splice(text, entry->value.begin, entry->line_end, value);
  }

  static std::optional<std::string> DeleteKey(const ParsedProfile& profile,
                                              std::string_view section, std::string_view key) {
    const std::optional<ParsedProfile::Section> found = profile.FirstSection(section);
    if (!found) return std::nullopt;
    const std::optional<Entry> entry = profile.FirstEntry(*found, key);
    if (!entry) return std::nullopt;
    return Splice(profile.text(), entry->line, entry->next, "");
  }
};

std::optional<std::string> ApplyWrite(const ParsedProfile& profile, std::string_view section,
                                      std::string_view key, std::string_view value) {
  return ProfileEditor::Write(profile, section, key, value);
}

std::optional<std::string> ApplyDeleteKey(const ParsedProfile& profile, std::string_view section,
                                          std::string_view key) {
  return ProfileEditor::DeleteKey(profile, section, key);
}

}  // namespace orvak::platform::profile
