/*
 * Holds an INI file as one text store plus lists of line records that point into it by offset, so
 * that an untouched line is written back from its original bytes. Load or LoadText fills the store
 * and Parse cuts it into a preamble and sections. Lookups go from the folded section name to its
 * first section and then through a KeyIndex, built when a key is first asked for. Changes append
 * new text to the store and repoint, insert or mark line records. Set, DeleteKey, ClearSection,
 * CopySection and ReplaceSection call an Apply step and then record the change in a journal, which
 * Replay runs on another document. Serialize writes the result in pieces.
 */
#include "components/inifile/ini_document.h"

#include <string.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "base/ascii.h"
#include "platform/profile_text.h"

namespace orvak::ini {
namespace {

using platform::profile::LineBreakLength;
using platform::profile::ParseProfileLine;
using platform::profile::ProfileLine;
using platform::profile::ProfileLineKind;
using platform::profile::TrimProfileSpace;

constexpr size_t kMaxLineLength = (size_t{1} << 31) - 1;
// Line offsets are narrowed to 32 bits, so the store must not outgrow them. Load, LoadText and
// Store check this before they add text.
constexpr size_t kMaxStoreSize = 0xFFFFFFFFu;
constexpr size_t kReadChunk = 1 << 20;
// The least a read asks for. Load reserves this much beyond the size hint, so the final read that
// returns 0 has room without growing the store.
constexpr size_t kReadTail = 64 * 1024;
constexpr size_t kSerializeChunk = 256 * 1024;

// The form in which by_name_ holds section names. Only ASCII letters change, and other bytes must
// match exactly.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

// The hash of a (trimmed) key, ASCII case folded.
uint64_t HashKey(std::string_view key) {
  // The slot number comes from the low bits, so higher bits are mixed into them.
  const uint64_t hash = AsciiFoldedHash(key);
  return hash ^ (hash >> 29);
}

// Taken from the high half, while the slot number uses the low bits, so two keys that meet in one
// slot can still be told apart by tag.
uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

// The line without its line break (CR LF, CR or LF).
std::string_view WithoutBreak(std::string_view raw) {
  // LF has to go before CR: "a=1\r\n" then loses both bytes, and a line ending in a lone CR or LF
  // loses just that one.
  if (!raw.empty() && raw.back() == '\n') raw.remove_suffix(1);
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  return raw;
}

bool EndsWithBreak(std::string_view raw) {
  return !raw.empty() && (raw.back() == '\n' || raw.back() == '\r');
}

// The key an entry line is found by (it may be empty: "=v"); false for
// every other line.
bool EntryKeyOf(const CachedLine& line, const TextStore& text, std::string_view* key) {
  const ProfileLine parsed = ParseProfileLine(WithoutBreak(text.View(line.offset, line.length)));
  *key = parsed.name;
  return parsed.kind == ProfileLineKind::kEntry;
}

// The key of an entry line.
std::string_view MatchKeyOf(const CachedLine& line, const TextStore& text) {
  // The line kind is not checked here, so callers pass only lines that entered the index, which
  // EntryKeyOf accepted.
  std::string_view key;
  EntryKeyOf(line, text, &key);
  return key;
}

size_t SlotCountFor(size_t keys) {
  // The count is a power of two, because SlotOf masks the hash instead of dividing, and at least
  // twice the keys: 7 keys need 16 slots, 8 keys need 18 and so get 32.
  size_t count = 16;
  while (count < keys * 2 + 2) count *= 2;
  return count;
}

// The first c in all at or after from; all.size() when there is none.
size_t FindByte(std::string_view all, size_t from, char c) {
  if (from >= all.size()) return all.size();
  const void* found = memchr(all.data() + from, c, all.size() - from);
  return found == nullptr ? all.size()
                          : static_cast<size_t>(static_cast<const char*>(found) - all.data());
}

}  // namespace

// An empty slot table is what built() reads as "not built", so the next EnsureIndex builds the
// index anew from the current lines.
void KeyIndex::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  used_ = 0;
}

// Linear probing that stops only at the key's own slot or a free one. It needs a built table with
// at least one free slot, or a missing key would loop forever; Build and Add keep half the table
// free for this.
size_t KeyIndex::SlotOf(std::string_view key, uint64_t hash, const std::vector<CachedLine>& lines,
                        const TextStore& text) const {
  const size_t mask = slots_.size() - 1;
  const uint32_t tag = TagOf(hash);
  for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const Slot& entry = slots_[slot];
    if (entry.entry == 0) return slot;
    // A slot marked kNone is passed over and never returned, so entry - 1 is a real line position
    // here and in the callers. An equal tag is just a hint; the names decide.
    if (entry.tag == tag && entry.entry != kNone &&
        platform::profile::SameProfileName(MatchKeyOf(lines[entry.entry - 1], text), key)) {
      return slot;
    }
  }
}

void KeyIndex::Insert(uint32_t i, std::string_view key, std::vector<CachedLine>& lines,
                      const TextStore& text, std::vector<uint32_t>* tails) {
  lines[i].next_same_key = kNone;
  const uint64_t hash = HashKey(key);
  const size_t slot = SlotOf(key, hash, lines, text);
  Slot& entry = slots_[slot];
  if (entry.entry == 0) {
    entry.entry = i + 1;
    entry.tag = TagOf(hash);
    ++used_;
  } else if (tails != nullptr) {
    lines[(*tails)[slot]].next_same_key = i;
  } else {
    uint32_t last = entry.entry - 1;
    while (lines[last].next_same_key != kNone) last = lines[last].next_same_key;
    lines[last].next_same_key = i;
  }
  if (tails != nullptr) (*tails)[slot] = i;
}

void KeyIndex::Build(std::vector<CachedLine>& lines, const TextStore& text) {
  size_t keyed = 0;
  // Counts every live line, comments too, so the figure can exceed the number of keys but never
  // fall short of it, and the table cannot fill up while Build inserts.
  for (const CachedLine& line : lines) keyed += !line.removed ? 1 : 0;
  slots_.assign(SlotCountFor(keyed), Slot());
  used_ = 0;
  // The last line of each key's chain while the chains are built.
  std::vector<uint32_t> tails(slots_.size(), kNone);
  for (uint32_t i = 0; i < lines.size(); ++i) {
    lines[i].next_same_key = kNone;
    std::string_view key;
    if (!lines[i].removed && EntryKeyOf(lines[i], text, &key)) Insert(i, key, lines, text, &tails);
  }
}

// The key must come trimmed, since its bytes are hashed as given. An index that is not built
// answers kNone just like a missing key, so callers run EnsureIndex first.
uint32_t KeyIndex::Find(std::string_view key, const std::vector<CachedLine>& lines,
                        const TextStore& text) const {
  if (!built()) return kNone;
  const uint32_t entry = slots_[SlotOf(key, HashKey(key), lines, text)].entry;
  return entry == 0 || entry == kNone ? kNone : entry - 1;
}

void KeyIndex::Add(uint32_t i, std::vector<CachedLine>& lines, const TextStore& text) {
  if (!built()) return;
  lines[i].next_same_key = kNone;
  std::string_view key;
  if (!EntryKeyOf(lines[i], text, &key)) return;
  // Keeps at most half the slots used. With 16 slots and 8 used, (8 + 1) * 2 = 18 exceeds 16 and
  // the index is rebuilt; that pass already covers line i and drops the slots of deleted keys,
  // which still count in used_.
  if ((used_ + 1) * 2 > slots_.size()) {
    Build(lines, text);
    return;
  }
  Insert(i, key, lines, text, nullptr);
}

void KeyIndex::RemoveFirst(uint32_t i, std::vector<CachedLine>& lines, const TextStore& text) {
  if (!built()) return;
  const std::string_view key = MatchKeyOf(lines[i], text);
  const size_t slot = SlotOf(key, HashKey(key), lines, text);
  // The next line of the key moves up to the head: in a chain from position 0 to 2, the slot's
  // entry turns from 1 into 3. The tag stays right because the key is the same.
  const uint32_t next = lines[i].next_same_key;
  // A key with no line left keeps its slot as used, so that the probes of
  // other keys that passed it still reach them.
  slots_[slot].entry = next == kNone ? kNone : next + 1;
}

void IniDocument::Clear() {
  text_.Clear();
  bom_ = 0;
  is_text_ = true;
  // Used for new lines unless Parse finds a break in the text.
  line_break_ = "\r\n";
  preamble_.clear();
  preamble_.shrink_to_fit();
  sections_.clear();
  sections_.shrink_to_fit();
  by_name_.clear();
  last_section_ = kNoSection;
  journal_.clear();
  journal_.shrink_to_fit();
}

bool IniDocument::Load(ITextFile& file, size_t size_hint) {
  Clear();
  // Room for the whole file and the last (empty) read, so the store grows
  // once, and no more: each read asks for the room there is.
  text_.ReserveTotal(size_hint + kReadTail);
  for (;;) {
    // Asks for all the room left, but at least kReadTail and at most kReadChunk. For a 100 KiB
    // file with an exact hint the first read can take it whole, and the second finds the end.
    const int32_t wanted = static_cast<int32_t>(
        std::min<size_t>(std::max<size_t>(text_.room(), kReadTail), kReadChunk));
    char* room = text_.Reserve(static_cast<size_t>(wanted));
    size_t read = 0;
    if (!ReadFileBytes(file, room, wanted, &read)) return false;
    if (read == 0) break;
    if (text_.size() + read > kMaxStoreSize) {
      throw std::length_error("profile file too large for the cache");
    }
    text_.Commit(read);
  }
  // Parsing waits until all bytes are in, because a line or a CR LF pair may be split between two
  // reads.
  Parse();
  return true;
}

void IniDocument::LoadText(std::string_view text) {
  Clear();
  if (text.size() > kMaxStoreSize) throw std::length_error("profile file too large for the cache");
  text_.Append(text);
  Parse();
}

// One pass over the bytes: every line is kept with its break; a header
// starts a section, every other line belongs to the section before it (or
// to the lines before the first header).
void IniDocument::Parse() {
  const std::string_view all = text_.View(0, text_.size());
  // A UTF-16 file is still cut into lines and can be written back, but Lookup answers false for
  // it.
  is_text_ = !platform::profile::HasUtf16Bom(all);
  // The mark is skipped so that a header on the first line is recognised; Serialize puts it back
  // in front.
  bom_ = platform::profile::Utf8BomLength(all);
  // The first break in the text becomes the one for all new lines, so a file that starts with LF
  // lines gets LF even if CR LF follows later.
  const size_t first_break = all.find_first_of("\r\n", bom_);
  if (first_break != std::string_view::npos) {
    line_break_.assign(all.substr(first_break, LineBreakLength(all, first_break)));
  }
  // The next CR and the next LF, each searched again only once passed, so
  // a file with few of one kind is not searched to its end for every line.
  size_t cr = FindByte(all, bom_, '\r');
  size_t lf = FindByte(all, bom_, '\n');
  CachedSection* current = nullptr;
  // For "[a]\r\nx=1", cr is 3 and lf is 4, so the header line ends at 3 and, with its break,
  // covers 5 bytes. From 5 on neither is found, both become 8, the text's size, and the last line
  // is the 3 bytes "x=1".
  for (size_t begin = bom_; begin < all.size();) {
    if (cr < begin) cr = FindByte(all, begin, '\r');
    if (lf < begin) lf = FindByte(all, begin, '\n');
    const size_t end = std::min(cr, lf);
    const size_t next = end + LineBreakLength(all, end);
    if (next - begin > kMaxLineLength) throw std::length_error("profile line too long");
    CachedLine line;
    line.offset = static_cast<uint32_t>(begin);
    line.length = static_cast<uint32_t>(next - begin);
    std::string_view name;
    if (platform::profile::ProfileHeaderName(all.substr(begin, end - begin), &name)) {
      // AddSection may move the sections in memory, but current is replaced at the same moment, so
      // it never points at an old place.
      current = &AddSection(name, line);
    } else if (current != nullptr) {
      current->lines.push_back(line);
    } else {
      preamble_.push_back(line);
    }
    begin = next;
  }
}

CachedSection& IniDocument::AddSection(std::string_view name, const CachedLine& header) {
  const uint32_t index = static_cast<uint32_t>(sections_.size());
  sections_.emplace_back();
  CachedSection& section = sections_.back();
  section.header = header;
  // emplace leaves an existing name alone: with [A] and later [a], the name keeps leading to the
  // first, and the second section is stored with first set to false.
  section.first = by_name_.emplace(Folded(name), index).second;
  return section;
}

CachedSection& IniDocument::AppendSection(std::string_view name) {
  std::string header;
  header.append("[").append(name).append("]").append(line_break_);
  return AddSection(name, Store(header));
}

const CachedSection* IniDocument::FindFirst(std::string_view name) const {
  const auto found = by_name_.find(Folded(TrimProfileSpace(name)));
  return found != by_name_.end() ? &sections_[found->second] : nullptr;
}

CachedSection* IniDocument::FindFirst(std::string_view name) {
  // Repeated calls with the same bytes skip folding and hashing. An index is remembered rather
  // than a pointer, since sections_ may move when it grows; Clear and the removal of a section
  // reset it.
  if (last_section_ != kNoSection && name == last_name_) return &sections_[last_section_];
  const auto found = by_name_.find(Folded(TrimProfileSpace(name)));
  if (found == by_name_.end()) return nullptr;
  last_name_.assign(name.data(), name.size());
  last_section_ = found->second;
  return &sections_[found->second];
}

std::string_view IniDocument::TextOf(const CachedLine& line) const {
  return WithoutBreak(RawOf(line));
}

std::string_view IniDocument::NameOf(const CachedSection& section) const {
  std::string_view name;
  platform::profile::ProfileHeaderName(TextOf(section.header), &name);
  return name;
}

bool IniDocument::IsEntryLine(const CachedLine& line) const {
  return !line.removed && ParseProfileLine(TextOf(line)).kind == ProfileLineKind::kEntry;
}

CachedLine IniDocument::Store(std::string_view text) {
  if (text.size() > kMaxLineLength || text_.size() + text.size() > kMaxStoreSize) {
    throw std::length_error("profile file too large for the cache");
  }
  CachedLine line;
  line.offset = static_cast<uint32_t>(text_.Append(text));
  line.length = static_cast<uint32_t>(text.size());
  return line;
}

void IniDocument::EnsureIndex(CachedSection& section) {
  if (!section.index.built()) section.index.Build(section.lines, text_);
}

// A new entry goes after the section's last entry, before the comments and
// blank lines that follow it, as a direct write puts it. Lines after that
// entry are in no key's chain, so they may move.
void IniDocument::InsertEntry(CachedSection& section, const std::string& line) {
  std::vector<CachedLine>& lines = section.lines;
  size_t at = lines.size();
  while (at > 0 && !IsEntryLine(lines[at - 1])) --at;
  // Removed lines past the last live entry are in no chain and can be dropped. Those before it
  // must stay, as the index refers to lines by position.
  lines.erase(std::remove_if(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(),
                             [](const CachedLine& l) { return l.removed != 0; }),
              lines.end());
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Store(line));
  // The index reads the line at position at, so this has to follow the insertion.
  section.index.Add(static_cast<uint32_t>(at), lines, text_);
}

bool IniDocument::Lookup(std::string_view section, std::string_view key, std::string_view* value) {
  if (!is_text_) return false;
  CachedSection* found = FindFirst(section);
  if (found == nullptr) return false;
  EnsureIndex(*found);
  const uint32_t i = found->index.Find(TrimProfileSpace(key), found->lines, text_);
  if (i == KeyIndex::kNone) return false;
  const ProfileLine parsed = ParseProfileLine(TextOf(found->lines[i]));
  // An entry line may lack '='. The first record of the key decides, so a later one that has a
  // value is not tried.
  if (!parsed.has_value) return false;
  *value = platform::profile::ReadableValue(parsed.value);
  return true;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (!ApplySet(section, key, value)) return false;
  // The change keeps its own strings instead of offsets, because Replay applies it to a document
  // with a different text store.
  Change change{ChangeKind::kSet, std::string(section), std::string(key), std::string(value), {}};
  journal_.push_back(std::move(change));
  return true;
}

// The line of an existing entry keeps everything before its value (the
// key's spelling and the spacing around '='); a line without '=' gets one
// after its key. Trailing white space goes, as in a direct write.
bool IniDocument::ApplySet(std::string_view section_name, std::string_view key,
                           std::string_view value) {
  const std::string_view name = TrimProfileSpace(section_name);
  key = TrimProfileSpace(key);
  std::string line;
  line.append(key).append("=").append(value).append(line_break_);
  CachedSection* section = FindFirst(name);
  if (section == nullptr) {
    InsertEntry(AppendSection(name), line);
    return true;
  }
  EnsureIndex(*section);
  const uint32_t i = section->index.Find(key, section->lines, text_);
  if (i == KeyIndex::kNone) {
    InsertEntry(*section, line);
    return true;
  }
  const std::string_view raw = RawOf(section->lines[i]);
  const std::string_view text = WithoutBreak(raw);
  const ProfileLine parsed = ParseProfileLine(text);
  // Compares the value as it stands in the line, not as ReadableValue gives it to Lookup. An equal
  // value adds nothing to the store or the journal.
  if (parsed.has_value && parsed.value == value) return false;
  const char* kept_end =
      parsed.has_value ? parsed.value.data() : parsed.name.data() + parsed.name.size();
  // Setting new on "Key = old  \r\n" keeps "Key = " and gives "Key = new\r\n"; a bare "flag\n" set
  // to 1 becomes "flag=1\n".
  line.assign(text.data(), static_cast<size_t>(kept_end - text.data()));
  if (!parsed.has_value) line += '=';
  line.append(value).append(raw.substr(text.size()));
  // Store may move the text store: raw and text are not used after it.
  const CachedLine stored = Store(line);
  // Only the text reference changes. Key and position stay the same, so the index and the chain
  // through this line remain valid.
  section->lines[i].offset = stored.offset;
  section->lines[i].length = stored.length;
  return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  if (!ApplyDeleteKey(section, key)) return false;
  journal_.push_back(
      Change{ChangeKind::kDeleteKey, std::string(section), std::string(key), {}, {}});
  return true;
}

bool IniDocument::ApplyDeleteKey(std::string_view section, std::string_view key) {
  CachedSection* target = FindFirst(section);
  if (target == nullptr) return false;
  EnsureIndex(*target);
  const uint32_t i = target->index.Find(TrimProfileSpace(key), target->lines, text_);
  if (i == KeyIndex::kNone) return false;
  target->index.RemoveFirst(i, target->lines, text_);
  // The record stays in the list so that later positions hold. If the key occurs twice, the second
  // record is now the one Lookup finds.
  target->lines[i].removed = 1;
  return true;
}

bool IniDocument::ClearSection(std::string_view section, bool remove_header) {
  if (!ApplyClearSection(section, remove_header)) return false;
  journal_.push_back(Change{remove_header ? ChangeKind::kRemoveSection : ChangeKind::kClearSection,
                            std::string(section),
                            {},
                            {},
                            {}});
  return true;
}

bool IniDocument::ApplyClearSection(std::string_view section, bool remove_header) {
  const std::string_view name = TrimProfileSpace(section);
  const auto first = by_name_.find(Folded(name));
  if (first == by_name_.end()) return false;
  // Every section of this name is emptied, not just the first, because Serialize writes them all
  // and the leftovers would come back on the next load. Their comments and blank lines go too.
  for (CachedSection& candidate : sections_) {
    if (candidate.removed || !platform::profile::SameProfileName(NameOf(candidate), name)) {
      continue;
    }
    candidate.removed = remove_header;
    candidate.lines.clear();
    candidate.lines.shrink_to_fit();
    candidate.index.Clear();
  }
  if (remove_header) {
    // The section itself stays in sections_, since by_name_ stores indexes into it. A later Set
    // under this name finds nothing and appends a fresh section at the end.
    by_name_.erase(first);
    last_section_ = kNoSection;
  }
  return true;
}

bool IniDocument::CopySection(std::string_view src, std::string_view dst) {
  const CachedSection* source = FindFirst(src);
  if (source == nullptr) return false;
  std::vector<std::string> lines;
  // The lines are copied into strings first: adding dst may move the sections, which would leave
  // source dangling, and storing text may move the store under any view.
  for (const CachedLine& line : source->lines) {
    if (!line.removed && !IsBlankLine(TextOf(line))) lines.emplace_back(RawOf(line));
  }
  ApplyReplaceSection(dst, lines);
  journal_.push_back(
      Change{ChangeKind::kReplaceSection, std::string(dst), {}, {}, std::move(lines)});
  return true;
}

void IniDocument::ReplaceSection(std::string_view section, const std::vector<LineEntry>& entries) {
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const LineEntry& entry : entries) {
    std::string line;
    line.append(entry.key).append("=").append(entry.value).append(line_break_);
    lines.push_back(std::move(line));
  }
  ApplyReplaceSection(section, lines);
  journal_.push_back(
      Change{ChangeKind::kReplaceSection, std::string(section), {}, {}, std::move(lines)});
}

void IniDocument::ApplyReplaceSection(std::string_view section,
                                      const std::vector<std::string>& lines) {
  CachedSection* target = FindFirst(section);
  if (target == nullptr) target = &AppendSection(TrimProfileSpace(section));
  std::vector<CachedLine> copied;
  copied.reserve(lines.size());
  // All lines are stored before the old list is replaced, so a length_error from Store leaves the
  // target's records as they were.
  for (const std::string& line : lines) copied.push_back(Store(line));
  target->lines = std::move(copied);
  // The old positions mean nothing for the new list; the next lookup builds the index again.
  target->index.Clear();
}

// Calls the Apply steps directly, so nothing is added to this document's own journal. Their
// results are ignored: a key or section that is already gone is simply nothing to delete.
void IniDocument::Replay(const IniDocument& changes) {
  for (const Change& change : changes.journal_) {
    switch (change.kind) {
      case ChangeKind::kSet:
        ApplySet(change.section, change.key, change.value);
        break;
      case ChangeKind::kDeleteKey:
        ApplyDeleteKey(change.section, change.key);
        break;
      case ChangeKind::kClearSection:
      case ChangeKind::kRemoveSection:
        ApplyClearSection(change.section, change.kind == ChangeKind::kRemoveSection);
        break;
      case ChangeKind::kReplaceSection:
        ApplyReplaceSection(change.section, change.lines);
        break;
    }
  }
}

// The text goes out through one small buffer rather than as one string of
// the file's size: fresh memory of that size costs more to touch than the
// write itself. A line without a break (the file's last, or a new line
// after it) gets the file's break when another line follows it.
bool IniDocument::Serialize(const platform::ByteSink& write) const {
  std::string chunk;
  // The extra 64 KiB lets the line that crosses the limit fit without growing the buffer, unless
  // that line is longer than this.
  chunk.reserve(kSerializeChunk + 64 * 1024);
  bool needs_break = false;
  const auto put = [&](const CachedLine& line) {
    if (line.removed) return true;
    // The break is added only once another line follows: "a=1" without a break, then a new "b=2",
    // come out on two lines, while a last line without a break stays that way.
    if (needs_break) chunk.append(line_break_);
    const std::string_view raw = RawOf(line);
    chunk.append(raw);
    needs_break = !EndsWithBreak(raw);
    if (chunk.size() < kSerializeChunk) return true;
    const bool written = write(chunk);
    chunk.clear();
    return written;
  };
  chunk.append(text_.View(0, bom_));
  for (const CachedLine& line : preamble_) {
    if (!put(line)) return false;
  }
  for (const CachedSection& section : sections_) {
    if (section.removed) continue;
    if (!put(section.header)) return false;
    for (const CachedLine& line : section.lines) {
      if (!put(line)) return false;
    }
  }
  // Sends what is left below the chunk size. With nothing to write, write is not called and the
  // result is true.
  return chunk.empty() || write(chunk);
}

std::string IniDocument::ToText() const {
  std::string text;
  // The sink accepts every piece, so Serialize cannot return false here and its result is not
  // needed.
  Serialize([&text](std::string_view piece) {
    text.append(piece);
    return true;
  });
  return text;
}

}  // namespace orvak::ini
