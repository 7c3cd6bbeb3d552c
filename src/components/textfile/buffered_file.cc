#include "components/textfile/buffered_file.h"

#include <string.h>

#include <algorithm>

namespace orvak {

using platform::kFromCurrent;
using platform::kFromStart;

BufferedFile::BufferedFile(uint32_t window_size)
    : window_size_(std::clamp<uint32_t>(window_size, 1, kMaxWindow)) {}

BufferedFile::~BufferedFile() { Close(); }

bool BufferedFile::Open(const char* path, platform::FileAccess access,
                        platform::FileCreation creation) {
  Close();
  if (path == nullptr) return false;
  file_ = platform::OpenFileHandle(path, access, creation);
  EmptyWindowAt(0);
  return IsOpen();
}

int32_t BufferedFile::Close() {
  if (!IsOpen()) return 0;
  const int32_t result = platform::CloseFileHandle(file_);
  file_ = platform::kInvalidFile;
  EmptyWindowAt(0);
  return result;
}

// The logical position.
//
// Callers of a line reader step back over what they have just read: the INI
// loader seeks back over a header line by its length plus two, PeekLineLength
// reads a whole line and returns to where it began, and everybody uses a seek
// of 0 from the current position to ask where they are. Those positions must
// be what a reader that asks the platform for one byte at a time would see,
// although we read the platform ahead by up to a window at a time.
//
// So two positions exist. The platform's position always stands at the end
// of the window (window_start_ + filled_): every platform read appends to the
// window from there. The logical position, window_start_ + cursor_, is the
// one callers see; it is the platform's position minus the bytes read ahead
// and not yet consumed. Every observable answer is computed from the logical
// position, never from the platform's.
//
// A move whose target lies inside the window (stepping back over the line
// just read, a seek to the current position) only moves the cursor: it cannot
// fail, and it is what the platform would have answered, because the target
// is a position the platform has already been at. Every other move first
// returns the platform to the logical position, so that the platform judges
// the move from the right place with its own failure rules, then drops the
// window and adopts wherever the platform ended up. A write does the same
// before it writes, so it lands at the logical position and no stale byte can
// be served from the window afterwards.
bool BufferedFile::WindowHolds(int64_t position) const {
  return position >= window_start_ && position <= window_start_ + filled_;
}

void BufferedFile::EmptyWindowAt(int64_t position) {
  window_start_ = position;
  cursor_ = 0;
  filled_ = 0;
}

bool BufferedFile::ReturnPlatformToLogical() {
  const int64_t logical = LogicalPosition();
  if (cursor_ != filled_ &&
      !platform::SeekFile64(file_, logical, kFromStart, /*position=*/nullptr)) {
    return false;
  }
  EmptyWindowAt(logical);
  return true;
}

void BufferedFile::AdoptPlatformPosition(int64_t fallback) {
  int64_t position = 0;
  EmptyWindowAt(platform::SeekFile64(file_, 0, kFromCurrent, &position) ? position : fallback);
}

bool BufferedFile::Refill() {
  if (!IsOpen()) return false;
  EmptyWindowAt(window_start_ + filled_);
  uint32_t read = 0;
  if (!platform::ReadFromFile(file_, window_, window_size_, &read)) return false;
  filled_ = read;
  return true;
}

bool BufferedFile::Seek64(int64_t distance, int32_t origin) {
  if (!IsOpen()) return false;
  // Moves within the window, bounded so that the sum cannot overflow.
  if ((origin == kFromStart || origin == kFromCurrent) && distance >= -int64_t{UINT32_MAX} &&
      distance <= int64_t{UINT32_MAX}) {
    const int64_t target = origin == kFromStart ? distance : LogicalPosition() + distance;
    if (WindowHolds(target)) {
      cursor_ = static_cast<uint32_t>(target - window_start_);
      return true;
    }
  }
  if (!ReturnPlatformToLogical()) return false;
  int64_t position = 0;
  if (!platform::SeekFile64(file_, distance, origin, &position)) return false;
  EmptyWindowAt(position);
  return true;
}

uint32_t BufferedFile::Seek32(int32_t distance, int32_t origin) {
  if (!IsOpen()) return platform::kSeekFailure;
  int64_t target = -1;
  if (origin == kFromStart) target = distance;
  if (origin == kFromCurrent) target = LogicalPosition() + distance;
  if (target >= 0 && target <= int64_t{UINT32_MAX} && WindowHolds(target)) {
    cursor_ = static_cast<uint32_t>(target - window_start_);
    return static_cast<uint32_t>(target);
  }
  if (!ReturnPlatformToLogical()) return platform::kSeekFailure;
  const int64_t before = window_start_;
  const uint32_t result = platform::SeekFile32(file_, distance, origin);
  // The 32-bit result alone may not be the whole position (a platform may
  // report only the low part of a position beyond 4 GiB), so ask.
  AdoptPlatformPosition(result == platform::kSeekFailure ? before : result);
  return result;
}

bool BufferedFile::Size(uint64_t* size) { return IsOpen() && platform::GetFileSize64(file_, size); }

bool BufferedFile::Read(void* buffer, uint32_t size) {
  if (!IsOpen()) return false;
  if (size == 0 && cursor_ < filled_) return true;  // the handle reads
  char* out = static_cast<char*>(buffer);
  const uint32_t buffered = std::min(size, filled_ - cursor_);
  memcpy(out, window_ + cursor_, buffered);
  cursor_ += buffered;
  out += buffered;
  size -= buffered;
  if (buffered > 0 && size == 0) return true;
  // The window is used up, so the platform stands at the logical position:
  // the rest is one platform read, as it would have been without a window.
  if (size >= window_size_) {
    EmptyWindowAt(LogicalPosition());
    uint32_t read = 0;
    if (!platform::ReadFromFile(file_, out, size, &read)) return false;
    window_start_ += read;
    return true;
  }
  if (!Refill()) return false;
  cursor_ = std::min(size, filled_);
  memcpy(out, window_, cursor_);
  return true;
}

bool BufferedFile::Write(const void* data, uint32_t size) {
  if (!IsOpen() || !ReturnPlatformToLogical()) return false;
  const int64_t before = window_start_;
  uint32_t written = 0;
  if (platform::WriteToFile(file_, data, size, &written)) {
    window_start_ += written;
    return true;
  }
  AdoptPlatformPosition(before);
  return false;
}

}  // namespace orvak
