#include "components/inifile/ini_lines.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

namespace orvak::ini {
namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void CopyField(std::string_view text, char* field, size_t capacity) {
  if (!text.empty() && text.size() < capacity) memcpy(field, text.data(), text.size());
}

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string_view();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool IsBlankLine(std::string_view line) { return TrimSpaces(line).empty(); }

bool IsSectionHeader(std::string_view line) {
  const std::string_view trimmed = TrimSpaces(line);
  return !trimmed.empty() && trimmed.front() == '[';
}

std::string_view SectionNameOf(std::string_view header_line) {
  const std::string_view trimmed = TrimSpaces(header_line);
  if (trimmed.size() < 2) return std::string_view();
  return trimmed.substr(1, trimmed.size() - 2);
}

bool SameTrimmedNoCase(std::string_view a, std::string_view b) {
  a = TrimSpaces(a);
  b = TrimSpaces(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

LineEntry EntryOfLine(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return LineEntry{std::string_view(), TrimSpaces(line)};
  const std::string_view key = line.substr(0, equals);
  LineEntry entry;
  if (!key.empty() && key.size() <= kMaxRecordKey) entry.key = TrimSpaces(key);
  entry.value = TrimSpaces(line.substr(equals + 1));
  return entry;
}

LineEntry EntryOfWrittenLine(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return EntryOfLine(line);
  return LineEntry{line.substr(0, equals), line.substr(equals + 1)};
}

bool FillRecord(const LineEntry& entry, KeyValueRecord* record) {
  memset(record, 0, sizeof(*record));
  CopyField(entry.key, record->key, sizeof(record->key));
  CopyField(entry.value, record->value, sizeof(record->value));
  return entry.key.size() <= kMaxRecordKey && entry.value.size() <= kMaxRecordValue;
}

void FillSectionRecord(std::string_view name, SectionNameRecord* record) {
  memset(record, 0, sizeof(*record));
  CopyField(name, record->name, sizeof(record->name));
}

char* TextStore::Reserve(size_t n) {
  if (capacity_ - size_ < n) {
    const size_t wanted = std::max(size_ + n, capacity_ + capacity_ / 2);
    std::unique_ptr<char, Free> grown(static_cast<char*>(malloc(wanted)));
    if (grown == nullptr) throw std::bad_alloc();
    if (size_ > 0) memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = wanted;
  }
  return data_.get() + size_;
}

void TextStore::Free::operator()(char* block) const { free(block); }

size_t TextStore::Append(std::string_view text) {
  const size_t offset = size_;
  memcpy(Reserve(text.size() + 1), text.data(), text.size());
  Commit(text.size());
  return offset;
}

void TextStore::ReserveTotal(size_t n) {
  if (n > size_) Reserve(n - size_);
}

void TextStore::Clear() {
  data_.reset();
  size_ = 0;
  capacity_ = 0;
}

bool AppendWholeLine(ITextFile& file, TextStore& text) {
  bool read_any = false;
  for (;;) {
    char* room = text.Reserve(kReadLineCapacity);
    int32_t complete = 1;
    room[0] = '\0';
    if (file.ReadLine(room, kReadLineCapacity, &complete) == 0) return read_any;
    read_any = true;
    text.Commit(strlen(room));
    // A piece that filled the buffer continues in the next call.
    if (complete != 0) return true;
  }
}

bool LineReader::Next(std::string_view* line) {
  line_.Truncate(0);
  if (!AppendWholeLine(file_, line_)) return false;
  *line = line_.View(0, line_.size());
  return true;
}

}  // namespace orvak::ini
