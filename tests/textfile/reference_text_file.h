// The text file operations written the plain way: one platform call per
// byte, every step back a platform move. The buffered TextFileCore must be
// indistinguishable from this in results, buffers, flags and positions.
#ifndef ORVAK_TESTS_TEXTFILE_REFERENCE_TEXT_FILE_H_
#define ORVAK_TESTS_TEXTFILE_REFERENCE_TEXT_FILE_H_

#include <stdint.h>

#include "orvak/text_file.h"
#include "platform/file.h"

namespace orvak::testing {

// Keeps no buffer, so the platform's file position alone says where reading stands: ReadByte moves
// it forward, and a relative seek gives back what was read too far. OpenRead and OpenWrite close
// the held file first, so a failed open leaves none open. Copying is deleted because the
// destructor closes the handle.
class ReferenceTextFile {
 public:
  ReferenceTextFile() = default;
  ~ReferenceTextFile() { Close(); }
  ReferenceTextFile(const ReferenceTextFile&) = delete;
  ReferenceTextFile& operator=(const ReferenceTextFile&) = delete;

  int32_t OpenRead(const char* path) {
    Close();
    file_ = platform::OpenFileHandle(path, platform::FileAccess::kRead,
                                     platform::FileCreation::kOpenExisting);
    if (file_ == platform::kInvalidFile) return 0;
    mode_ = TEXT_FILE_READING;
    return 1;
  }

  int32_t OpenWrite(const char* path, int32_t append) {
    Close();
    file_ = platform::OpenFileHandle(
        path, platform::FileAccess::kWrite,
        append ? platform::FileCreation::kOpenAlways : platform::FileCreation::kCreateAlways);
    if (file_ == platform::kInvalidFile) return 0;
    mode_ = TEXT_FILE_WRITING;
    // Opening an existing file does not move to its end, so appending needs this seek.
    if (append) platform::SeekFile32(file_, 0, platform::kFromEnd);
    return 1;
  }

  int32_t Close() {
    int32_t result = 0;
    if (file_ != platform::kInvalidFile) result = platform::CloseFileHandle(file_);
    file_ = platform::kInvalidFile;
    mode_ = TEXT_FILE_CLOSED;
    return result;
  }

  int32_t ReadLine(char* buffer, int32_t capacity, int32_t* complete) {
    if (file_ == platform::kInvalidFile || buffer == nullptr || complete == nullptr ||
        capacity < 2) {
      return 0;
    }
    *complete = 1;
    int32_t i = 0;
    char c;
    // End of file before any byte returns 0, while end of file after some bytes returns 1 with
    // complete still 1, so a last line needs no terminator.
    if (!ReadByte(&c)) {
      buffer[0] = '\0';
      return 0;
    }
    for (;;) {
      if (c == '\r' || c == '\n') {
        buffer[i] = '\0';
        SkipLineFeed();
        return 1;
      }
      // The terminator test comes first, so a line that just fits is complete. With capacity 4,
      // "abc" and a line end gives complete 1; "abcd" stores "abc", gives complete 0 and steps
      // back so that 'd' is read next.
      if (i >= capacity - 1) {
        *complete = 0;
        buffer[capacity - 1] = '\0';
        platform::SeekFile32(file_, -1, platform::kFromCurrent);
        return 1;
      }
      buffer[i++] = c;
      if (!ReadByte(&c)) {
        buffer[i] = '\0';
        return 1;
      }
    }
  }

  // Counts the bytes before the next line end or the end of the file, then moves back over
  // everything it read, so a following ReadLine starts at the same place.
  int32_t PeekLineLength() {
    if (file_ == platform::kInvalidFile) return 0;
    int64_t count = 0;
    char c;
    for (;;) {
      if (!ReadByte(&c)) {
        platform::SeekFile32(file_, static_cast<int32_t>(-count), platform::kFromCurrent);
        return static_cast<int32_t>(count);
      }
      if (c == '\r' || c == '\n') {
        // The line end was read but not counted, hence one more byte: "first" moves back 6 and
        // returns 5.
        platform::SeekFile32(file_, static_cast<int32_t>(-(count + 1)), platform::kFromCurrent);
        return static_cast<int32_t>(count);
      }
      // INT32_MAX bytes are counted and one more is read, so the way back is 2^31 bytes.
      if (count == INT32_MAX) {
        platform::SeekFile64(file_, -(int64_t{1} << 31), platform::kFromCurrent, nullptr);
        return -1;
      }
      ++count;
    }
  }

  int32_t WriteLine(const char* text) {
    if (file_ == platform::kInvalidFile || text == nullptr) return 0;
    uint32_t written = 0;
    uint32_t length = 0;
    while (text[length] != '\0') ++length;
    if (!platform::WriteToFile(file_, text, length, &written)) return 0;
    return platform::WriteToFile(file_, "\r\n", 2, &written) ? 1 : 0;
  }

  uint32_t Seek(int32_t distance, int32_t origin) {
    return platform::SeekFile32(file_, distance, origin);
  }

  uint32_t GetSize() {
    if (file_ == platform::kInvalidFile) return 0;
    uint64_t size = 0;
    if (!platform::GetFileSize64(file_, &size)) return kTextFileFailure;
    // Keeps the low 32 bits: a size of 2^32 + 5 gives 5.
    return static_cast<uint32_t>(size);
  }

  int32_t ReadBytes(char* buffer, int32_t size, int32_t terminate) {
    if (file_ == platform::kInvalidFile || buffer == nullptr || size <= 0 ||
        mode_ != TEXT_FILE_READING) {
      return 0;
    }
    uint32_t wanted = static_cast<uint32_t>(size);
    // The terminator takes the last byte of size: size 4 reads at most 3 bytes and sets buffer[3].
    if (terminate) buffer[--wanted] = '\0';
    uint32_t read = 0;
    return platform::ReadFromFile(file_, buffer, wanted, &read) ? 1 : 0;
  }

 private:
  bool ReadByte(char* c) {
    uint32_t read = 0;
    return platform::ReadFromFile(file_, c, 1, &read) && read == 1;
  }

  // Runs after '\r' and '\n' alike, so "\r\n" and also "\n\n" are consumed as one line end. Any
  // other byte is given back.
  void SkipLineFeed() {
    char c;
    if (ReadByte(&c) && c != '\n') platform::SeekFile32(file_, -1, platform::kFromCurrent);
  }

  platform::FileHandle file_ = platform::kInvalidFile;
  int32_t mode_ = TEXT_FILE_CLOSED;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_TEXTFILE_REFERENCE_TEXT_FILE_H_
