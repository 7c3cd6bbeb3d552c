// The INI store's view of profile file lines, shared by the cache and the
// operations that read files on disk: what key and value a line holds as a
// record, how records are filled, the text store lines are kept in, and
// the reader that delivers a file's lines from the text file component.
//
// Lines are read as bytes, by the rules of platform/profile_text.h: a line
// ends at CR, LF or CR LF, holds every other byte (NULs too), and is never
// cut into pieces however long it is.
//
// Thread safety: the functions are pure; a reader belongs to one user.
#ifndef ORVAK_COMPONENTS_INIFILE_INI_LINES_H_
#define ORVAK_COMPONENTS_INIFILE_INI_LINES_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "orvak/ini_store.h"
#include "orvak/text_file.h"

namespace orvak::ini {

// Longest names and texts a 640-byte record or a 128-byte section name
// record holds.
constexpr size_t kMaxRecordKey = sizeof(KeyValueRecord::key) - 1;
constexpr size_t kMaxRecordValue = sizeof(KeyValueRecord::value) - 1;
constexpr size_t kMaxSectionName = sizeof(SectionNameRecord::name) - 1;

// text without the spaces (0x20 only) at both ends.
std::string_view TrimSpaces(std::string_view text);

// Empty or only white space.
bool IsBlankLine(std::string_view line);

// A line of a section as a listing shows it.
struct LineEntry {
  // An entry with '=': its key and its stored value (quotes kept). Any
  // other non-blank line: an empty key, and the line trimmed as the value.
  std::string_view key;
  std::string_view value;
};

// The entry of a line (without its line break).
LineEntry EntryOfLine(std::string_view line);

// Fills record (zeroed first) from an entry: the key when it has at most
// 127 characters and the value when it has at most 511; a text that does
// not fit leaves its field empty. Returns whether both fitted.
bool FillRecord(const LineEntry& entry, KeyValueRecord* record);

// Fills record (zeroed first) with name when it has 1 to 127 characters.
void FillSectionRecord(std::string_view name, SectionNameRecord* record);

// Reads up to capacity bytes from the position of an open text file
// component into out; *read receives how many. False when the file cannot
// be read there.
bool ReadFileBytes(ITextFile& file, char* out, int32_t capacity, size_t* read);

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
  // Room for at least n bytes in all, so that a load of known size grows
  // the store once.
  void ReserveTotal(size_t n);
  void Clear();

  size_t size() const { return size_; }
  // Bytes that can be appended without growing.
  size_t room() const { return capacity_ - size_; }
  std::string_view View(size_t offset, size_t length) const {
    return std::string_view(data_.get() + offset, length);
  }

 private:
  struct Free {
    void operator()(char* block) const;
  };
  // Uninitialised memory: the file is read over it, and clearing megabytes
  // first would cost the load as much as reading them.
  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Reads the lines of an open text file component, one at a time, without
// holding the whole file. A UTF-8 byte order mark before the first line is
// not part of it; a file that starts with a UTF-16 byte order mark has no
// lines and counts as unreadable.
class LineReader {
 public:
  explicit LineReader(ITextFile& file) : file_(file) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its break, valid until the next call; false at
  // the end of the file and when it cannot be read (then failed()).
  // Throws std::bad_alloc when a line does not fit in memory.
  bool Next(std::string_view* line);
  bool failed() const { return failed_; }

 private:
  // Appends the next piece of the file; false at its end or on failure.
  bool ReadMore();

  ITextFile& file_;
  std::string buffer_;
  size_t begin_ = 0;  // of the next line in buffer_
  bool started_ = false;
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace orvak::ini

#endif  // ORVAK_COMPONENTS_INIFILE_INI_LINES_H_
