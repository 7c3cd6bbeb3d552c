// IniDocument: the editable in-memory copy of one profile file, with the
// journal of its changes. The INI store's cache mode keeps the selected
// file in one (cache_session.h); its section edits on disk load a file
// into one of their own.
//
// The document holds the file's bytes as they are, line by line, every line
// with its own line break (CR LF, CR, LF, or none at the end), blank lines,
// comments, NUL bytes and a byte order mark included, and reads them by the
// rules the direct reads use (platform/profile_text.h): a section is the
// first one of its name, names match ignoring ASCII case, a key is found as
// the first entry of its name in that section, a value reads without its
// outer quotes. A repeated header stays where it is; its entries are no
// more reachable than they are to a direct read.
//
// A change touches only the lines it is about: a set value replaces the
// value part of its line, a new key is a new line after the section's last
// entry, a new section goes at the end, a deleted key takes its line, a
// cleared section its lines. New lines end with the file's line break (the
// first in the file; CR LF for a file without any). So a flush after one
// change differs from the file in one line.
//
// Each line costs 12 bytes beside its text. Keys of a section are found
// through an index built on first use, which gives exactly the line a pass
// over the section in order would give.
//
// The document also remembers its own changes (its change journal) so that they can be applied
// once more on top of a file that another writer changed meanwhile
// (Replay).
//
// Thread safety: none; one user at a time.
#ifndef ORVAK_COMPONENTS_INIFILE_INI_DOCUMENT_H_
#define ORVAK_COMPONENTS_INIFILE_INI_DOCUMENT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/inifile/ini_lines.h"
#include "orvak/text_file.h"
#include "platform/profile.h"

namespace orvak::ini {

// One line of the file: its text and its line break, in the text store.
struct CachedLine {
  uint32_t offset = 0;         // in the text store
  uint32_t length : 31;        // bytes, the line break included
  uint32_t removed : 1;        // deleted; kept so that positions stay
  uint32_t next_same_key = 0;  // the index's chain (see KeyIndex)

  CachedLine() : length(0), removed(0) {}
};

// The index of one section's keys: open addressing over positions in the
// section's line list, each slot pointing at the first live entry line of
// its key; later lines of the same key follow through next_same_key.
class KeyIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  bool built() const { return !slots_.empty(); }
  void Clear();
  void Build(std::vector<CachedLine>& lines, const TextStore& text);
  // The first live line whose key matches key; kNone when there is none.
  uint32_t Find(std::string_view key, const std::vector<CachedLine>& lines,
                const TextStore& text) const;
  // Line i, just put at a position after every entry line, takes its place
  // (when built).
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

// One header of the file and the lines up to the next header.
struct CachedSection {
  CachedLine header;
  std::vector<CachedLine> lines;
  bool first = false;    // the first section of its name: the one reads use
  bool removed = false;  // deleted with its header
  KeyIndex index;        // of the first section of a name
};

class IniDocument {
 public:
  IniDocument() = default;
  IniDocument(const IniDocument&) = delete;
  IniDocument& operator=(const IniDocument&) = delete;

  // Empties the document and forgets its changes.
  void Clear();

  // Reads the open file's bytes into the (cleared) document. size_hint: the
  // file's size, so that the text store grows once. False when the file
  // cannot be read. Throws std::bad_alloc or std::length_error (a file over
  // 4 GiB) when the file does not fit; the caller then clears the document.
  bool Load(ITextFile& file, size_t size_hint);
  // The same for bytes at hand.
  void LoadText(std::string_view text);

  // False when the file holds no narrow text (a UTF-16 byte order mark):
  // nothing in it is found, and the store changes nothing in it.
  bool is_text() const { return is_text_; }

  // Calls visit with the name of each section a read can reach, in file
  // order: the first header of each name, as it spells it.
  template <class Visit>
  void ForEachSectionName(Visit visit) const {
    if (!is_text_) return;
    for (const CachedSection& section : sections_) {
      if (section.first && !section.removed) visit(NameOf(section));
    }
  }
  // Calls visit with the text (without its line break) of each non-blank
  // line of section's first header, in order, until visit returns false;
  // false when there is no such section.
  template <class Visit>
  bool ForEachLineOf(std::string_view section, Visit visit) const {
    const CachedSection* found = is_text_ ? FindFirst(section) : nullptr;
    if (found == nullptr) return false;
    for (const CachedLine& line : found->lines) {
      if (line.removed) continue;
      const std::string_view text = TextOf(line);
      if (!IsBlankLine(text) && !visit(text)) break;
    }
    return true;
  }

  // The value a read of key in section gives (quotes removed, up to a NUL
  // byte); false when the section, the key or its '=' is missing.
  bool Lookup(std::string_view section, std::string_view key, std::string_view* value);

  // Operations that change the document; each is remembered for Replay.
  // Sets key (storable, platform/profile_text.h) to value (as the line is
  // to hold it) in section, adding the section at the end and the entry
  // after the section's last entry when missing. False when the value was
  // already stored so: nothing changes.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the line of the first entry of key (with or without a value);
  // false when there is none.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes the lines of every section of that name, and with
  // remove_header their headers too; false when there is no such section.
  bool ClearSection(std::string_view section, bool remove_header);
  // dst's lines become copies of src's non-blank lines (dst is added when
  // missing); false when there is no src.
  bool CopySection(std::string_view src, std::string_view dst);
  // section's lines become one key=value line for each entry (added when
  // missing).
  void ReplaceSection(std::string_view section, const std::vector<LineEntry>& entries);

  // Applies the changes that changes made since its load on top of this
  // document, in the order they were made.
  void Replay(const IniDocument& changes);
  bool HasChanges() const { return !journal_.empty(); }

  // Hands the file's bytes to write in pieces of about 256 KiB; false when
  // write refused one.
  bool Serialize(const platform::ByteSink& write) const;
  // The file's bytes.
  std::string ToText() const;

 private:
  enum class ChangeKind { kSet, kDeleteKey, kClearSection, kRemoveSection, kReplaceSection };
  struct Change {
    ChangeKind kind;
    std::string section;
    std::string key;                 // kSet, kDeleteKey
    std::string value;               // kSet
    std::vector<std::string> lines;  // kReplaceSection: whole lines, breaks included
  };

  void Parse();
  const CachedSection* FindFirst(std::string_view name) const;
  CachedSection* FindFirst(std::string_view name);
  CachedSection& AddSection(std::string_view name, const CachedLine& header);
  CachedSection& AppendSection(std::string_view name);
  CachedLine Store(std::string_view text);
  // The line's text, without or with its break.
  std::string_view TextOf(const CachedLine& line) const;
  std::string_view RawOf(const CachedLine& line) const {
    return text_.View(line.offset, line.length);
  }
  std::string_view NameOf(const CachedSection& section) const;
  bool IsEntryLine(const CachedLine& line) const;
  void EnsureIndex(CachedSection& section);
  void InsertEntry(CachedSection& section, const std::string& line);
  bool ApplySet(std::string_view section, std::string_view key, std::string_view value);
  bool ApplyDeleteKey(std::string_view section, std::string_view key);
  bool ApplyClearSection(std::string_view section, bool remove_header);
  void ApplyReplaceSection(std::string_view section, const std::vector<std::string>& lines);

  TextStore text_;
  size_t bom_ = 0;  // bytes of a UTF-8 byte order mark before the first line
  bool is_text_ = true;
  std::string line_break_ = "\r\n";
  std::vector<CachedLine> preamble_;  // lines before the first header
  std::vector<CachedSection> sections_;
  // The first section of each name, by its name folded to lower case.
  std::unordered_map<std::string, uint32_t> by_name_;
  // The name the last search found, as asked, and where: reads mostly ask
  // for one section again and again. Forgotten when sections go.
  static constexpr uint32_t kNoSection = 0xFFFFFFFFu;
  std::string last_name_;
  uint32_t last_section_ = kNoSection;
  std::vector<Change> journal_;
};

}  // namespace orvak::ini

#endif  // ORVAK_COMPONENTS_INIFILE_INI_DOCUMENT_H_
