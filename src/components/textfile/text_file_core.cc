#include "components/textfile/text_file_core.h"

#include <string.h>

#include <algorithm>
#include <string_view>

#include "base/bounded_string.h"
#include "orvak/text_file.h"

namespace orvak {
namespace {

using platform::FileAccess;
using platform::FileCreation;

// A line may be longer than PeekLineLength can count; from this many
// characters on it reports -1.
constexpr uint64_t kPeekLimit = uint64_t{1} << 31;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool HasByte(uint64_t word, char c) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ((x - kOnes) & ~x & kHighs) != 0;
}

// The index of the first CR or LF in text, or text.size(). Lines are mostly
// dozens of bytes long, so whole words are skipped while none of their bytes
// can be a line end.
size_t FindLineEnd(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    memcpy(&word, text.data() + i, sizeof(word));
    if (HasByte(word, '\r') || HasByte(word, '\n')) break;
  }
  while (i < text.size() && !IsLineEnd(text[i])) ++i;
  return i;
}

}  // namespace

TextFileCore::TextFileCore(uint32_t window_size) : file_(window_size), mode_(TEXT_FILE_CLOSED) {}

int32_t TextFileCore::OpenRead(const char* path) {
  Close();
  if (!file_.Open(path, FileAccess::kRead, FileCreation::kOpenExisting)) return 0;
  mode_ = TEXT_FILE_READING;
  return 1;
}

int32_t TextFileCore::OpenWrite(const char* path, int32_t append) {
  Close();
  const FileCreation creation = append ? FileCreation::kOpenAlways : FileCreation::kCreateAlways;
  if (!file_.Open(path, FileAccess::kWrite, creation)) return 0;
  mode_ = TEXT_FILE_WRITING;
  // A 64-bit move: a 32-bit one fails on a file of 4 GiB or more and would
  // leave the writes at the start of the file, over its content.
  if (append) file_.Seek64(0, SEEK_FROM_END);
  return 1;
}

int32_t TextFileCore::Close() {
  mode_ = TEXT_FILE_CLOSED;
  return file_.Close();
}

int32_t TextFileCore::ReadLine(char* buffer, int32_t capacity, int32_t* complete) {
  if (!file_.IsOpen() || buffer == nullptr || complete == nullptr || capacity < 2) return 0;
  *complete = 1;
  const size_t room = static_cast<size_t>(capacity) - 1;
  size_t stored = 0;
  bool read_any = false;
  for (;;) {
    const std::string_view window = file_.Fill();
    if (window.empty()) {  // end of file: the line so far, if any, is the last
      buffer[stored] = '\0';
      return read_any ? 1 : 0;
    }
    read_any = true;
    const size_t limit = std::min(window.size(), room - stored);
    const size_t taken = FindLineEnd(window.substr(0, limit));
    memcpy(buffer + stored, window.data(), taken);
    stored += taken;
    if (taken < window.size() && IsLineEnd(window[taken])) {
      file_.Consume(taken + 1);
      buffer[stored] = '\0';
      SkipLineFeed();
      return 1;
    }
    file_.Consume(taken);
    if (taken < window.size()) {
      // The buffer is full and the line goes on: the next call starts at
      // the byte that did not fit.
      *complete = 0;
      buffer[stored] = '\0';
      return 1;
    }
  }
}

// CR LF and LF LF are one line end each; CR CR and LF CR are two.
void TextFileCore::SkipLineFeed() {
  const std::string_view window = file_.Fill();
  if (!window.empty() && window[0] == '\n') file_.Consume(1);
}

int32_t TextFileCore::PeekLineLength() {
  if (!file_.IsOpen()) return 0;
  uint64_t count = 0;
  for (;;) {
    const std::string_view window = file_.Fill();
    if (window.empty()) break;
    const size_t limit = static_cast<size_t>(std::min<uint64_t>(window.size(), kPeekLimit - count));
    const size_t taken = FindLineEnd(window.substr(0, limit));
    file_.Consume(taken);
    count += taken;
    if (taken < limit) break;
    if (count == kPeekLimit) {
      file_.Seek64(-static_cast<int64_t>(kPeekLimit), SEEK_FROM_CURRENT);
      return -1;
    }
  }
  file_.Seek64(-static_cast<int64_t>(count), SEEK_FROM_CURRENT);
  return static_cast<int32_t>(count);
}

int32_t TextFileCore::WriteLine(const char* text) {
  if (!file_.IsOpen() || text == nullptr) return 0;
  const size_t length = strlen(text);
  if (length > UINT32_MAX || !file_.Write(text, static_cast<uint32_t>(length))) return 0;
  return file_.Write("\r\n", 2) ? 1 : 0;
}

int32_t TextFileCore::WriteFormattedV(const char* format, va_list args) {
  if (format == nullptr) return 0;
  char line[kMaxFormatted + 1] = {};
  BoundedFormatV(line, sizeof(line), kMaxFormatted, format, args);
  return WriteLine(line);
}

uint32_t TextFileCore::Seek(int32_t distance, int32_t origin) {
  return file_.Seek32(distance, origin);
}

uint32_t TextFileCore::GetSize() {
  if (!file_.IsOpen()) return 0;
  uint64_t size = 0;
  if (!file_.Size(&size)) return kTextFileFailure;
  return static_cast<uint32_t>(size);
}

int32_t TextFileCore::ReadBytes(char* buffer, int32_t size, int32_t terminate) {
  if (mode_ != TEXT_FILE_READING || buffer == nullptr || size <= 0) return 0;
  uint32_t wanted = static_cast<uint32_t>(size);
  if (terminate) buffer[--wanted] = '\0';
  return file_.Read(buffer, wanted) ? 1 : 0;
}

}  // namespace orvak
