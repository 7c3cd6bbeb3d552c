/*
 * Holds a profile file as line records, spans of offset and length into one text store, grouped by
 * section. Load fills them; a section's key index is built at the first lookup, set or delete in
 * it and dropped when its lines are cleared or replaced. The public changes run an Apply step and
 * then journal it; Replay runs the same steps on another cache without journalling them. Serialize
 * writes the preamble and then the sections in order. Text replaced or deleted stays in the store
 * until Clear.
 */
#include "components/inifile/ini_cache.h"

#include <stdexcept>
#include <utility>

namespace orvak::ini {
namespace {

constexpr size_t kMaxLineLength = (size_t{1} << 30) - 1;
// Records keep their offset as uint32_t, so the store may not grow past what that can address.
constexpr size_t kMaxStoreSize = 0xFFFFFFFFu;
constexpr char kLineEnd[] = "\r\n";
constexpr size_t kSerializeChunk = 256 * 1024;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a of the key as keys match: trimmed, ASCII case folded.
uint64_t HashKey(std::string_view key) {
  uint64_t hash = 14695981039346656037u;
  for (char c : TrimSpaces(key)) {
    hash ^= static_cast<unsigned char>(AsciiLower(c));
    hash *= 1099511628211u;
  }
  // Mixes high bits into the low ones, from which SlotOf takes its starting slot.
  return hash ^ (hash >> 29);
}

uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

// The index stores no keys: they are parsed from the line's text when compared, by the rule that
// fits a written or a loaded line.
std::string_view MatchKeyOf(const CachedLine& line, const TextStore& text) {
  const std::string_view raw = text.View(line.offset, line.length);
  return TrimSpaces(line.written ? EntryOfWrittenLine(raw).key : EntryOfLine(raw).key);
}

// A power of two, so that SlotOf can mask, and at least 2 x keys + 2: 10 keys need 22 and get 32
// slots.
size_t SlotCountFor(size_t keys) {
  size_t count = 16;
  while (count < keys * 2 + 2) count *= 2;
  return count;
}

}  // namespace

void KeyIndex::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  used_ = 0;
}

// Probes linearly and returns the slot that heads key's chain, or the first empty one. Slots hold
// a line's index plus one: 0 is empty and ends the probe, while kNone marks a key with no line
// left and is stepped over. The index must be built and keep an empty slot, or the loop would not
// end.
size_t KeyIndex::SlotOf(std::string_view key, uint64_t hash, const std::vector<CachedLine>& lines,
                        const TextStore& text) const {
  const size_t mask = slots_.size() - 1;
  const uint32_t tag = TagOf(hash);
  for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const Slot& entry = slots_[slot];
    if (entry.entry == 0) return slot;
    if (entry.tag == tag && entry.entry != kNone &&
        SameTrimmedNoCase(MatchKeyOf(lines[entry.entry - 1], text), key)) {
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
  for (const CachedLine& line : lines) keyed += !line.removed ? 1 : 0;
  slots_.assign(SlotCountFor(keyed), Slot());
  used_ = 0;
  // The last line of each key's chain while the chains are built.
  std::vector<uint32_t> tails(slots_.size(), kNone);
  for (uint32_t i = 0; i < lines.size(); ++i) {
    lines[i].next_same_key = kNone;
    const std::string_view key = MatchKeyOf(lines[i], text);
    if (!lines[i].removed && !key.empty()) Insert(i, key, lines, text, &tails);
  }
}

uint32_t KeyIndex::Find(std::string_view key, const std::vector<CachedLine>& lines,
                        const TextStore& text) const {
  if (!built() || TrimSpaces(key).empty()) return kNone;
  const uint32_t entry = slots_[SlotOf(key, HashKey(key), lines, text)].entry;
  return entry == 0 ? kNone : entry - 1;
}

void KeyIndex::Add(uint32_t i, std::vector<CachedLine>& lines, const TextStore& text) {
  if (!built()) return;
  lines[i].next_same_key = kNone;
  const std::string_view key = MatchKeyOf(lines[i], text);
  if (key.empty()) return;
  // Keeps at least half of the slots empty: with 16 slots and 8 used, 18 > 16 forces a rebuild,
  // which also drops the slots of deleted keys. The new line must already be in lines, as Build
  // indexes it along with the rest.
  if ((used_ + 1) * 2 > slots_.size()) {
    Build(lines, text);
    return;
  }
  Insert(i, key, lines, text, nullptr);
}

// i must head its chain, as a line returned by Find does. The next line with the key takes over
// the slot, so a duplicate becomes visible once the first is deleted.
void KeyIndex::RemoveFirst(uint32_t i, std::vector<CachedLine>& lines, const TextStore& text) {
  if (!built()) return;
  const std::string_view key = MatchKeyOf(lines[i], text);
  const size_t slot = SlotOf(key, HashKey(key), lines, text);
  const uint32_t next = lines[i].next_same_key;
  // A key with no line left keeps its slot as used, so that the probes of
  // other keys that passed it still reach them.
  slots_[slot].entry = next == kNone ? kNone : next + 1;
}

void IniCache::Clear() {
  text_.Clear();
  preamble_.clear();
  preamble_.shrink_to_fit();
  sections_.clear();
  sections_.shrink_to_fit();
  by_name_.clear();
  // Goes together with the text its records point into; after a load it holds just the changes
  // made since.
  journal_.clear();
  journal_.shrink_to_fit();
}

void IniCache::Load(ITextFile& file, size_t size_hint) {
  Clear();
  text_.ReserveTotal(size_hint + kReadLineCapacity);
  CachedSection* current = nullptr;
  for (;;) {
    const size_t start = text_.size();
    if (!AppendWholeLine(file, text_)) break;
    const size_t length = text_.size() - start;
    if (length > kMaxLineLength || text_.size() > kMaxStoreSize) {
      throw std::length_error("profile file too large for the cache");
    }
    CachedLine line;
    line.offset = static_cast<uint32_t>(start);
    line.length = static_cast<uint32_t>(length);
    const std::string_view text = TextOf(line);
    if (IsBlankLine(text)) {
      text_.Truncate(start);
    } else if (IsSectionHeader(text)) {
      const std::string_view name = SectionNameOf(text);
      CachedSection* known = Find(name);
      if (known != nullptr) {
        // A repeated header: its records join the section's first occurrence.
        text_.Truncate(start);
        current = known;
      } else {
        // Adding a section can move the others in memory, so current is set from the new
        // reference.
        current = &FindOrAdd(name);
        current->has_header = true;
        current->header = line;
      }
    } else if (current == nullptr) {
      // Lines before the first header belong to no section: Serialize writes them back, but Lookup
      // does not see them.
      preamble_.push_back(line);
    } else {
      current->lines.push_back(line);
      ++current->live;
    }
  }
}

CachedSection* IniCache::Find(std::string_view name) {
  const auto found = by_name_.find(std::string(name));
  return found != by_name_.end() ? &sections_[found->second] : nullptr;
}

const CachedSection* IniCache::FindSection(std::string_view name) const {
  const auto found = by_name_.find(std::string(name));
  return found != by_name_.end() ? &sections_[found->second] : nullptr;
}

CachedSection& IniCache::FindOrAdd(std::string_view name) {
  CachedSection* known = Find(name);
  if (known != nullptr) return *known;
  sections_.emplace_back();
  sections_.back().name.assign(name.data(), name.size());
  by_name_.emplace(sections_.back().name, static_cast<uint32_t>(sections_.size() - 1));
  return sections_.back();
}

void IniCache::Reindex() {
  by_name_.clear();
  for (uint32_t i = 0; i < sections_.size(); ++i) by_name_.emplace(sections_[i].name, i);
}

LineEntry IniCache::EntryOf(const CachedLine& line) const {
  return line.written ? EntryOfWrittenLine(TextOf(line)) : EntryOfLine(TextOf(line));
}

CachedLine IniCache::Store(std::string_view text, bool written) {
  if (text.size() > kMaxLineLength || text_.size() + text.size() > kMaxStoreSize) {
    throw std::length_error("profile file too large for the cache");
  }
  CachedLine line;
  line.offset = static_cast<uint32_t>(text_.Append(text));
  line.length = static_cast<uint32_t>(text.size());
  line.written = written ? 1 : 0;
  return line;
}

void IniCache::Remember(ChangeKind kind, std::string_view section, const CachedLine& line,
                        std::vector<CachedLine> lines) {
  journal_.push_back(Change{kind, std::string(section), line, std::move(lines)});
}

// Gives the first line with the key. The value is a view into the store, so it has to be copied
// before the cache changes.
bool IniCache::Lookup(std::string_view section, std::string_view key, std::string_view* value) {
  CachedSection* found = Find(section);
  if (found == nullptr) return false;
  if (!found->index.built()) found->index.Build(found->lines, text_);
  const uint32_t i = found->index.Find(key, found->lines, text_);
  if (i == KeyIndex::kNone) return false;
  *value = EntryOf(found->lines[i]).value;
  return true;
}

// The journal gets a line of its own with the key as passed; the section's record may keep an
// older spelling and be repointed by a later set.
void IniCache::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string written = std::string(key) + "=" + std::string(value);
  ApplySet(section, key, value);
  Remember(ChangeKind::kSet, section, Store(written, true));
}

void IniCache::ApplySet(std::string_view section, std::string_view key, std::string_view value) {
  CachedSection& target = FindOrAdd(section);
  if (!target.index.built()) target.index.Build(target.lines, text_);
  const uint32_t i = target.index.Find(key, target.lines, text_);
  if (i == KeyIndex::kNone) {
    target.lines.push_back(Store(std::string(key) + "=" + std::string(value), true));
    ++target.live;
    target.index.Add(static_cast<uint32_t>(target.lines.size() - 1), target.lines, text_);
    return;
  }
  // The record keeps its key as stored; only its value changes.
  CachedLine& line = target.lines[i];
  const std::string text = std::string(EntryOf(line).key) + "=" + std::string(value);
  const CachedLine stored = Store(text, true);
  line.offset = stored.offset;
  line.length = stored.length;
  line.written = 1;
}

bool IniCache::DeleteKey(std::string_view section, std::string_view key) {
  const std::string copy(key);
  if (!ApplyDeleteKey(section, copy)) return false;
  Remember(ChangeKind::kDeleteKey, section, Store(copy, false));
  return true;
}

// Deletes one line per call: with a=1 and a=2 a lookup then gives 2. The record is marked rather
// than erased, because the index and the chains refer to lines by position.
bool IniCache::ApplyDeleteKey(std::string_view section, std::string_view key) {
  CachedSection* target = Find(section);
  if (target == nullptr) return false;
  if (!target->index.built()) target->index.Build(target->lines, text_);
  const uint32_t i = target->index.Find(key, target->lines, text_);
  if (i == KeyIndex::kNone) return false;
  target->index.RemoveFirst(i, target->lines, text_);
  target->lines[i].removed = 1;
  --target->live;
  return true;
}

bool IniCache::ClearSection(std::string_view section, bool remove_header) {
  if (!ApplyClearSection(section, remove_header)) return false;
  Remember(remove_header ? ChangeKind::kRemoveSection : ChangeKind::kClearSection, section,
           CachedLine());
  return true;
}

bool IniCache::ApplyClearSection(std::string_view section, bool remove_header) {
  CachedSection* target = Find(section);
  if (target == nullptr) return false;
  if (remove_header) {
    // Later sections move down by one, so the positions in by_name_ are rebuilt.
    sections_.erase(sections_.begin() + (target - sections_.data()));
    Reindex();
    return true;
  }
  target->lines.clear();
  target->lines.shrink_to_fit();
  target->live = 0;
  target->index.Clear();
  return true;
}

// Collects the records before the target is touched, since adding it may move the source, and both
// names can mean the same section. The copies share the stored text; a later set repoints one
// record and leaves the others, the journal's included, at the old value.
bool IniCache::CopySection(std::string_view src, std::string_view dst) {
  const CachedSection* source = Find(src);
  if (source == nullptr) return false;
  std::vector<CachedLine> lines;
  lines.reserve(source->live);
  for (const CachedLine& line : source->lines) {
    if (!line.removed) lines.push_back(line);
  }
  ApplyReplaceSection(dst, lines, *this);
  Remember(ChangeKind::kReplaceSection, dst, CachedLine(), std::move(lines));
  return true;
}

void IniCache::ReplaceSection(std::string_view section, const std::vector<LineEntry>& entries) {
  std::vector<CachedLine> lines;
  lines.reserve(entries.size());
  for (const LineEntry& entry : entries) {
    lines.push_back(Store(std::string(entry.key) + "=" + std::string(entry.value), true));
  }
  ApplyReplaceSection(section, lines, *this);
  Remember(ChangeKind::kReplaceSection, section, CachedLine(), std::move(lines));
}

void IniCache::ApplyReplaceSection(std::string_view section, const std::vector<CachedLine>& lines,
                                   const IniCache& from) {
  std::vector<CachedLine> copied;
  copied.reserve(lines.size());
  for (const CachedLine& line : lines) {
    // A span has meaning in its own store alone, so records from another cache have their text
    // appended to this one. copied is complete before the section changes, so a Store that throws
    // leaves its lines as they were.
    copied.push_back(&from == this ? line : Store(from.TextOf(line), line.written != 0));
    copied.back().removed = 0;
  }
  CachedSection& target = FindOrAdd(section);
  target.lines = std::move(copied);
  target.live = static_cast<uint32_t>(target.lines.size());
  target.index.Clear();
}

// Order matters: a clear followed by a set must leave that one key. The Apply steps are called
// directly, so this cache's journal does not grow, and a key or section already gone here is
// passed over.
void IniCache::Replay(const IniCache& changes) {
  for (const Change& change : changes.journal_) {
    switch (change.kind) {
      case ChangeKind::kSet: {
        const LineEntry entry = EntryOfWrittenLine(changes.TextOf(change.line));
        ApplySet(change.section, entry.key, entry.value);
        break;
      }
      case ChangeKind::kDeleteKey:
        ApplyDeleteKey(change.section, changes.TextOf(change.line));
        break;
      case ChangeKind::kClearSection:
      case ChangeKind::kRemoveSection:
        ApplyClearSection(change.section, change.kind == ChangeKind::kRemoveSection);
        break;
      case ChangeKind::kReplaceSection:
        ApplyReplaceSection(change.section, change.lines, changes);
        break;
    }
  }
}

// The text goes out through one small buffer rather than as one string of
// the file's size: fresh memory of that size costs more to touch than the
// write itself.
bool IniCache::Serialize(const platform::ByteSink& write) const {
  std::string chunk;
  chunk.reserve(kSerializeChunk + 2 * kReadLineCapacity);
  const auto pass_on_full = [&] {
    if (chunk.size() < kSerializeChunk) return true;
    const bool written = write(chunk);
    chunk.clear();
    return written;
  };
  for (const CachedLine& line : preamble_) {
    chunk.append(TextOf(line)).append(kLineEnd);
    if (!pass_on_full()) return false;
  }
  for (const CachedSection& section : sections_) {
    if (section.has_header) {
      chunk.append(TextOf(section.header));
    } else {
      // A section made by a set or a copy has no header line of its own, so one is formed from its
      // name.
      chunk.append("[").append(section.name).append("]");
    }
    chunk.append(kLineEnd);
    if (!pass_on_full()) return false;
    for (const CachedLine& line : section.lines) {
      if (line.removed) continue;
      chunk.append(TextOf(line)).append(kLineEnd);
      if (!pass_on_full()) return false;
    }
  }
  // Passes on the rest below the threshold; an empty document succeeds without a write.
  return chunk.empty() || write(chunk);
}

}  // namespace orvak::ini
