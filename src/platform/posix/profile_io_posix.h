// Descriptor helpers of the Linux profile files.
#ifndef ORVAK_PLATFORM_POSIX_PROFILE_IO_POSIX_H_
#define ORVAK_PLATFORM_POSIX_PROFILE_IO_POSIX_H_

#include <errno.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/posix/retry_posix.h"

namespace orvak::platform::profile {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Closes and reports the result, which for a written file is the last
  // chance to learn of a failed write-back.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

// Reads from the current position to the end; size_hint (the file's size)
// only reserves room.
inline bool ReadAll(int fd, off_t size_hint, std::string* text) {
  text->clear();
  text->reserve(static_cast<size_t>(std::max<off_t>(size_hint, 0)));
  char chunk[65536];
  for (;;) {
    const ssize_t count = RetryOnInterrupt([&] { return read(fd, chunk, sizeof(chunk)); });
    if (count < 0) return false;
    if (count == 0) return true;
    text->append(chunk, static_cast<size_t>(count));
  }
}

}  // namespace orvak::platform::profile

#endif  // ORVAK_PLATFORM_POSIX_PROFILE_IO_POSIX_H_
