// The INI store's view of profile file lines, shared by the cache loader and
// the operations that read files on disk: which lines are headers, what a
// header names, what key and value a line holds, how keys match, and the
// reader that delivers whole lines from the text file component.
//
// Lines are whole: a line longer than one ReadLine call holds arrives in
// pieces, which the reader joins with the completeness flag, so no piece
// of a long line is ever taken for a line of its own.
//
// Thread safety: the functions are pure; a reader belongs to one user.
#ifndef ORVAK_COMPONENTS_INIFILE_INI_LINES_H_
#define ORVAK_COMPONENTS_INIFILE_INI_LINES_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string_view>

#include "orvak/ini_store.h"
#include "orvak/text_file.h"

namespace orvak::ini {

// The piece size the readers ask ReadLine for.
constexpr int32_t kReadLineCapacity = 1024;
// Longest names and texts a 640-byte record or a 128-byte section name
// record holds.
constexpr size_t kMaxRecordKey = sizeof(KeyValueRecord::key) - 1;
constexpr size_t kMaxRecordValue = sizeof(KeyValueRecord::value) - 1;
constexpr size_t kMaxSectionName = sizeof(SectionNameRecord::name) - 1;

// text without the spaces (0x20 only) at both ends.
std::string_view TrimSpaces(std::string_view text);

// Empty or only spaces. Such lines are dropped by the loader.
bool IsBlankLine(std::string_view line);

// The line, trimmed of spaces, begins with '['.
bool IsSectionHeader(std::string_view line);

// The name a header line gives: the trimmed line from its second character
// to its next-to-last (the last is dropped whatever it is, so a missing ']'
// costs the name its last character). Only for header lines.
std::string_view SectionNameOf(std::string_view header_line);

// a and b trimmed of spaces are equal ignoring ASCII case: how keys,
// header lines and file names match. Needs no memory.
bool SameTrimmedNoCase(std::string_view a, std::string_view b);

// What a line that is not a header holds.
struct LineEntry {
  // The key lookups match: the text before the first '=' trimmed of
  // spaces, when that text (untrimmed) has 1 to 127 characters; empty
  // otherwise (no '=', or a key no record can hold), and an empty key
  // matches nothing.
  std::string_view key;
  // The text after the first '=' trimmed of spaces; for a line without
  // '=', the whole line trimmed.
  std::string_view value;
};

// The entry of a line as read from a file.
LineEntry EntryOfLine(std::string_view line);
// The entry of a line the store wrote as key "=" value: the key and the
// value exactly as they were given (the key has no '=').
LineEntry EntryOfWrittenLine(std::string_view line);

// Fills record (zeroed first) from an entry: the key when it has at most
// 127 characters and the value when it has at most 511; a text that does
// not fit leaves its field empty. Returns whether both fitted.
bool FillRecord(const LineEntry& entry, KeyValueRecord* record);

// Fills record (zeroed first) with name when it has 1 to 127 characters.
void FillSectionRecord(std::string_view name, SectionNameRecord* record);

// A growing run of text that lines are read straight into. Offsets stay
// valid as it grows; views into it do not.
class TextStore {
 public:
  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Room for n more bytes at the end (where the result points); throws
  // std::bad_alloc when it cannot be had.
  char* Reserve(size_t n);
  // Keeps n bytes of the room last reserved.
  void Commit(size_t n) { size_ += n; }
  // Appends text; returns its offset.
  size_t Append(std::string_view text);
  // Drops everything from offset on.
  void Truncate(size_t offset) { size_ = offset; }
  // Room for at least n bytes in all, so that a load of known size grows
  // the store once.
  void ReserveTotal(size_t n);
  void Clear();

  size_t size() const { return size_; }
  std::string_view View(size_t offset, size_t length) const {
    return std::string_view(data_.get() + offset, length);
  }

 private:
  struct Free {
    void operator()(char* block) const;
  };
  // Uninitialised memory: lines are read over it, and clearing megabytes
  // first would cost the load as much as reading them.
  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Reads one whole line and appends it to text, joining the pieces that
// ReadLine delivers; false at end of file (nothing appended).
bool AppendWholeLine(ITextFile& file, TextStore& text);

// Reads whole lines from an open text file component.
class LineReader {
 public:
  explicit LineReader(ITextFile& file) : file_(file) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next whole line, valid until the next call; false at end of file.
  // Throws std::bad_alloc when a line does not fit in memory.
  bool Next(std::string_view* line);

 private:
  ITextFile& file_;
  TextStore line_;
};

}  // namespace orvak::ini

#endif  // ORVAK_COMPONENTS_INIFILE_INI_LINES_H_
