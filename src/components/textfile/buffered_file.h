// BufferedFile: one platform file, read through a buffer of its own.
//
// Every position a caller can observe (Seek32 with any origin, the position
// after Fill/Consume, Seek64, Read, Write) is exactly the position the
// platform file would report had every consumed byte been read by a platform
// call of its own. Bytes are read ahead only into the buffer; nothing read
// ahead is ever counted as consumed.
//
// Ownership: the object owns its handle and closes it in Close() and in its
// destructor. Thread safety: none; one user at a time.
#ifndef ORVAK_COMPONENTS_TEXTFILE_BUFFERED_FILE_H_
#define ORVAK_COMPONENTS_TEXTFILE_BUFFERED_FILE_H_

#include <stddef.h>
#include <stdint.h>

#include <string_view>

#include "platform/file.h"

namespace orvak {

class BufferedFile {
 public:
  static constexpr uint32_t kMaxWindow = 64 * 1024;

  // window_size: bytes read ahead per platform read, clamped to
  // 1..kMaxWindow (small sizes exist for tests of the window's edges).
  explicit BufferedFile(uint32_t window_size = kMaxWindow);
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Closes any handle held, then opens path at position 0. False, and
  // closed, when the platform open fails or path is null.
  bool Open(const char* path, platform::FileAccess access, platform::FileCreation creation);
  // The platform's close result (non-zero) when a file was open, else 0.
  // Closed afterwards in either case.
  int32_t Close();
  bool IsOpen() const { return file_ != platform::kInvalidFile; }

  // The buffered bytes from the logical position on; when none are left,
  // reads the next block from the platform first. Empty at end of file, on
  // a read failure (a file opened for writing, for instance) or when closed.
  // The view is valid until the next call of a non-const member.
  std::string_view Fill() {
    if (cursor_ == filled_) Refill();
    return std::string_view(window_ + cursor_, filled_ - cursor_);
  }
  // Consumes n bytes of the last Fill(); n must not exceed its size.
  void Consume(size_t n) { cursor_ += static_cast<uint32_t>(n); }

  // A 64-bit move (SetFilePointerEx) by distance from origin (0 start, 1 the
  // logical position, 2 end). False, position unchanged, when the platform
  // refuses it: closed, a bad origin, a target before the start.
  bool Seek64(int64_t distance, int32_t origin);

  // The platform's 32-bit move (SetFilePointer without a high part) from
  // the logical position: the new position, or platform::kSeekFailure with
  // the position unchanged in the platform's failure cases (closed, a bad
  // origin, before the start, beyond 32 bits).
  uint32_t Seek32(int32_t distance, int32_t origin);

  // The file's size; false when closed or the platform call fails.
  bool Size(uint64_t* size);

  // Reads up to size bytes from the logical position, like one platform
  // read: true when it succeeded, also for a short or empty read at end of
  // file; false on failure (closed, opened for writing). Bytes of buffer
  // past those read keep their content.
  bool Read(void* buffer, uint32_t size);

  // Writes size bytes at the logical position, like one platform write:
  // true when the platform write succeeded.
  bool Write(const void* data, uint32_t size);

 private:
  int64_t LogicalPosition() const { return window_start_ + cursor_; }
  bool WindowHolds(int64_t position) const;
  // Reads the next block after the window; false on a platform failure.
  bool Refill();
  bool ReturnPlatformToLogical();
  void AdoptPlatformPosition(int64_t fallback);
  void EmptyWindowAt(int64_t position);

  platform::FileHandle file_ = platform::kInvalidFile;
  const uint32_t window_size_;
  // File offset of window_[0]; the platform position is always
  // window_start_ + filled_.
  int64_t window_start_ = 0;
  uint32_t cursor_ = 0;  // logical position - window_start_
  uint32_t filled_ = 0;  // valid bytes in window_
  char window_[kMaxWindow];
};

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_TEXTFILE_BUFFERED_FILE_H_
