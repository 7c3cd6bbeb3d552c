/*
 * Turns raw file bytes into lines, and lines into key and value records. LineReader pulls chunks
 * through ReadFileBytes into one buffer and hands out views of it; EntryOfLine splits such a view
 * without copying, and FillRecord copies the parts into fixed fields. Entries therefore have to be
 * used before the next call to Next. TextStore is separate: it keeps text for longer, addressed by
 * offsets because its block moves when it grows.
 */
#include "components/inifile/ini_lines.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "platform/profile_text.h"

namespace orvak::ini {
namespace {

constexpr int32_t kReaderChunk = 64 * 1024;

void CopyField(std::string_view text, char* field, size_t capacity) {
  // The strict comparison keeps one byte for the terminator, which comes from the caller's
  // zeroing: a 128-byte field takes 127 characters, and a text of 128 is dropped whole.
  if (!text.empty() && text.size() < capacity) memcpy(field, text.data(), text.size());
}

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string_view();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool IsBlankLine(std::string_view line) {
  return platform::profile::TrimProfileSpace(line).empty();
}

LineEntry EntryOfLine(std::string_view line) {
  const platform::profile::ProfileLine parsed = platform::profile::ParseProfileLine(line);
  if (parsed.has_value) return LineEntry{parsed.name, parsed.value};
  return LineEntry{std::string_view(), platform::profile::TrimProfileSpace(line)};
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

// ReadBytes does not say how much it read; the position does.
bool ReadFileBytes(ITextFile& file, char* out, int32_t capacity, size_t* read) {
  *read = 0;
  const uint32_t before = file.Seek(0, SEEK_FROM_CURRENT);
  if (before == kTextFileFailure || !file.ReadBytes(out, capacity, 0)) return false;
  const uint32_t after = file.Seek(0, SEEK_FROM_CURRENT);
  // Checked before the subtraction, which is unsigned and would wrap if the position had moved
  // back.
  if (after == kTextFileFailure || after < before ||
      after - before > static_cast<uint32_t>(capacity)) {
    return false;
  }
  *read = after - before;
  return true;
}

char* TextStore::Reserve(size_t n) {
  if (capacity_ - size_ < n) {
    // Grows by at least half, so repeated appends rarely copy: with capacity 100, size 90 and n 20
    // the new block has 150 bytes, not 110.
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
  // The extra byte makes even an empty text allocate a block. Growing frees the old block, so text
  // must not be a view into this store.
  char* room = Reserve(text.size() + 1);
  if (!text.empty()) memcpy(room, text.data(), text.size());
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

bool LineReader::ReadMore() {
  if (at_end_) return false;
  buffer_.erase(0, begin_);
  begin_ = 0;
  const size_t kept = buffer_.size();
  buffer_.resize(kept + kReaderChunk);
  size_t read = 0;
  // A failed read leaves read at 0, so at_end_ is set below as well and the loop in Next ends.
  if (!ReadFileBytes(file_, &buffer_[kept], kReaderChunk, &read)) failed_ = true;
  buffer_.resize(kept + read);
  at_end_ = read == 0;
  return !at_end_;
}

bool LineReader::Next(std::string_view* line) {
  if (!started_) {
    started_ = true;
    // A read may return fewer than the three bytes a UTF-8 mark takes, hence the loop.
    while (buffer_.size() < 3 && ReadMore()) {
    }
    if (platform::profile::HasUtf16Bom(buffer_)) {
      failed_ = true;
      at_end_ = true;
      buffer_.clear();
      return false;
    }
    begin_ = platform::profile::Utf8BomLength(buffer_);
  }
  for (;;) {
    const size_t end = buffer_.find_first_of("\r\n", begin_);
    // A CR at the end of what was read may be the first half of CR LF.
    const bool whole =
        end != std::string::npos && (buffer_[end] == '\n' || end + 1 < buffer_.size() || at_end_);
    if (whole) {
      *line = std::string_view(buffer_).substr(begin_, end - begin_);
      begin_ = end + platform::profile::LineBreakLength(buffer_, end);
      return true;
    }
    if (!at_end_) {
      ReadMore();
      continue;
    }
    // After a failure an unfinished last line is withheld, since it may be cut. "a\n" gives one
    // line, "a\nb" two.
    if (begin_ >= buffer_.size() || failed_) return false;
    *line = std::string_view(buffer_).substr(begin_);
    begin_ = buffer_.size();
    return true;
  }
}

}  // namespace orvak::ini
