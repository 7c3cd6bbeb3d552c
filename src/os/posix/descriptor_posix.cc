#include "os/posix/descriptor_posix.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "os/posix/retry_posix.h"
#include "os/posix/system_calls_posix.h"

namespace orvak::platform {

void UniqueFd::Reset(int fd) {
  // Linux releases the descriptor even when close reports EINTR; closing
  // again could close a descriptor another thread has just opened.
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = fd;
}

int UniqueFd::Release() { return std::exchange(fd_, -1); }

bool UniqueFd::Close() {
  const int fd = std::exchange(fd_, -1);
  return fd < 0 || sys::Close(fd) == 0;
}

int WriteAll(int fd, const void* data, size_t size, size_t* written) {
  const char* bytes = static_cast<const char*>(data);
  size_t total = 0;
  int error = 0;
  // The system is called at least once, so that an empty request on a bad
  // descriptor fails as it does on Windows.
  do {
    const ssize_t put = RetryOnInterrupt([&] {
      return sys::Call(sys::Calls().write, fd, static_cast<const void*>(bytes + total),
                       size - total);
    });
    if (put < 0 || (put == 0 && size > 0)) {
      error = put < 0 ? errno : EIO;
      break;
    }
    total += static_cast<size_t>(put);
  } while (total < size);
  if (written != nullptr) *written = total;
  return error;
}

int ReadAll(int fd, void* data, size_t size, size_t* got) {
  char* bytes = static_cast<char*>(data);
  size_t total = 0;
  int error = 0;
  do {
    const ssize_t count = RetryOnInterrupt([&] {
      return sys::Call(sys::Calls().read, fd, static_cast<void*>(bytes + total), size - total);
    });
    if (count < 0) error = errno;
    if (count <= 0) break;
    total += static_cast<size_t>(count);
  } while (total < size);
  if (got != nullptr) *got = total;
  return error;
}

int ReadToEnd(int fd, off_t size_hint, std::string* text) {
  text->clear();
  text->reserve(static_cast<size_t>(std::max<off_t>(size_hint, 0)));
  char chunk[65536];
  for (;;) {
    size_t count = 0;
    const int error = ReadAll(fd, chunk, sizeof(chunk), &count);
    text->append(chunk, count);
    if (error != 0) return error;
    if (count < sizeof(chunk)) return 0;
  }
}

}  // namespace orvak::platform
