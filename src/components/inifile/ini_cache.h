// IniCache: the INI store's in-memory copy of one profile file.
//
// The file's lines are kept as read, in one text store, and written back as
// they were unless the store changed them: lines before the first header,
// comments and other lines without '=', spacing and quotes around a key's
// value, long lines, keys, values and header names all travel unchanged;
// only a record whose value is set, or a new one, takes the key=value form.
// Blank lines are dropped. A section whose header occurs more than once is
// one section, at its first header, holding the records of every
// occurrence in file order, so nothing is lost or written twice.
//
// Each line costs 12 bytes beside its text. Keys of a section are found
// through an index built on first use, which gives exactly the record a
// pass over the section in order would give: the first whose key equals
// the key asked for, ignoring ASCII case and surrounding spaces.
//
// The cache also remembers its own changes (values set, keys and sections
// deleted, sections copied or replaced) so that they can be applied once
// more on top of a file that another writer changed meanwhile (Replay).
//
// Thread safety: none; one user at a time.
#ifndef ORVAK_COMPONENTS_INIFILE_INI_CACHE_H_
#define ORVAK_COMPONENTS_INIFILE_INI_CACHE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/inifile/ini_lines.h"
#include "orvak/ini_store.h"
#include "orvak/text_file.h"
#include "platform/profile.h"

namespace orvak::ini {

// One non-blank line of a section (or before the first header).
struct CachedLine {
  uint32_t offset = 0;         // in the text store
  uint32_t length : 30;        // bytes, without a line end
  uint32_t written : 1;        // set by the store: key and value as given
  uint32_t removed : 1;        // deleted; kept so that positions stay
  uint32_t next_same_key = 0;  // the index's chain (see KeyIndex)

  CachedLine() : length(0), written(0), removed(0) {}
};

// The index of one section's keys: open addressing over positions in the
// section's line list, each slot pointing at the first live line of its
// key; later lines of the same key follow through next_same_key.
class KeyIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  bool built() const { return !slots_.empty(); }
  void Clear();
  void Build(std::vector<CachedLine>& lines, const TextStore& text);
  // The first live line whose key matches key; kNone when there is none.
  uint32_t Find(std::string_view key, const std::vector<CachedLine>& lines,
                const TextStore& text) const;
  // Line i, just appended to lines, takes its place (when built).
  void Add(uint32_t i, std::vector<CachedLine>& lines, const TextStore& text);
  // Line i, which Find returned, is removed; the next of its key (if any)
  // becomes the first.
  void RemoveFirst(uint32_t i, std::vector<CachedLine>& lines, const TextStore& text);

 private:
  struct Slot {
    uint32_t entry = 0;  // line position + 1; 0 free; kNone once used
    uint32_t tag = 0;    // high bits of the key's hash: most probes of other
                         // keys end here without reading their lines
  };
  // The slot of key (its own, or the free one where it would go).
  size_t SlotOf(std::string_view key, uint64_t hash, const std::vector<CachedLine>& lines,
                const TextStore& text) const;
  // Puts line i (of key, with hash) into the index; tails: the last line
  // of each slot's chain while Build runs, else null.
  void Insert(uint32_t i, std::string_view key, std::vector<CachedLine>& lines,
              const TextStore& text, std::vector<uint32_t>* tails);

  std::vector<Slot> slots_;
  size_t used_ = 0;  // slots not free
};

struct CachedSection {
  std::string name;
  bool has_header = false;  // a header line was read (else "[name]" is written)
  CachedLine header;
  std::vector<CachedLine> lines;
  uint32_t live = 0;  // lines not removed
  KeyIndex index;
};

class IniCache {
 public:
  IniCache() = default;
  IniCache(const IniCache&) = delete;
  IniCache& operator=(const IniCache&) = delete;

  // Empties the cache and forgets its changes.
  void Clear();

  // Reads every line of the open file into the (cleared) cache. size_hint:
  // the file's size, so that the text store grows once. Throws
  // std::bad_alloc or std::length_error (a file over 4 GiB) when the file
  // does not fit; the caller then clears the cache.
  void Load(ITextFile& file, size_t size_hint);

  // The sections in the order first met (or added).
  size_t SectionCount() const { return sections_.size(); }
  const std::string& SectionName(size_t i) const { return sections_[i].name; }
  // The section called name (exact bytes), or null.
  const CachedSection* FindSection(std::string_view name) const;
  // The entry of one line of a section.
  LineEntry EntryOf(const CachedLine& line) const;

  // The value of the first record of section whose key matches key.
  bool Lookup(std::string_view section, std::string_view key, std::string_view* value);

  // Operations that change the cache; each is remembered for Replay.
  // Sets key (non-empty after trimming, without '=') to value in section,
  // adding the section at the end and the record at the section's end when
  // missing.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the first record of key; false when there is none.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes every record of section, and with remove_header the section
  // itself; false when there is no such section.
  bool ClearSection(std::string_view section, bool remove_header);
  // dst holds a copy of src's records (dst is added when missing); false
  // when there is no src.
  bool CopySection(std::string_view src, std::string_view dst);
  // section holds exactly the records key=value of entries (added when
  // missing).
  void ReplaceSection(std::string_view section, const std::vector<LineEntry>& entries);

  // Applies the changes that changes made since its load on top of this
  // cache, in the order they were made.
  void Replay(const IniCache& changes);
  bool HasChanges() const { return !journal_.empty(); }

  // The file text into out (its old content goes; its room is reused):
  // every kept line with a CR LF line end.
  // Hands the file text to write in pieces of about 256 KiB;
  // false when write refused one.
  bool Serialize(const platform::ByteSink& write) const;

 private:
  enum class ChangeKind { kSet, kDeleteKey, kClearSection, kRemoveSection, kReplaceSection };
  struct Change {
    ChangeKind kind;
    std::string section;
    CachedLine line;                // kSet: key=value as written; kDeleteKey: the key
    std::vector<CachedLine> lines;  // kReplaceSection: the records
  };

  CachedSection* Find(std::string_view name);
  CachedSection& FindOrAdd(std::string_view name);
  CachedLine Store(std::string_view text, bool written);
  std::string_view TextOf(const CachedLine& line) const {
    return text_.View(line.offset, line.length);
  }
  void Remember(ChangeKind kind, std::string_view section, const CachedLine& line,
                std::vector<CachedLine> lines = {});
  void ApplySet(std::string_view section, std::string_view key, std::string_view value);
  bool ApplyDeleteKey(std::string_view section, std::string_view key);
  bool ApplyClearSection(std::string_view section, bool remove_header);
  void ApplyReplaceSection(std::string_view section, const std::vector<CachedLine>& lines,
                           const IniCache& from);
  void AddLine(CachedSection& section, const CachedLine& line);
  void Reindex();

  TextStore text_;
  std::vector<CachedLine> preamble_;
  std::vector<CachedSection> sections_;
  std::unordered_map<std::string, uint32_t> by_name_;
  std::vector<Change> journal_;
};

}  // namespace orvak::ini

#endif  // ORVAK_COMPONENTS_INIFILE_INI_CACHE_H_
