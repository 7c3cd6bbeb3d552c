// Descriptor helpers that every Linux file of the platform seam uses: an
// owned descriptor, and reads and writes that repeat until done.
#ifndef ORVAK_OS_POSIX_DESCRIPTOR_POSIX_H_
#define ORVAK_OS_POSIX_DESCRIPTOR_POSIX_H_

#include <sys/types.h>

#include <string>
#include <string_view>

namespace orvak::platform {

// Owns one descriptor and closes it when it ends.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd = -1);
  // Gives the descriptor to the caller, who then closes it.
  int Release();
  // Closes and reports the result, which for a written file is the last
  // chance to learn of a failed write-back.
  bool Close();

 private:
  int fd_;
};

// Both call the system at least once, also for size 0.
//
// Writes all size bytes, repeating after short writes and interrupts.
// Returns 0 when all were written, otherwise the errno of the failure (EIO
// for a write that makes no progress, which would otherwise repeat for
// ever). *written (may be null) receives the bytes written either way.
int WriteAll(int fd, const void* data, size_t size, size_t* written = nullptr);
inline int WriteAll(int fd, std::string_view text) {
  return WriteAll(fd, text.data(), text.size());
}

// Reads until size bytes arrived or the end of the file, repeating after
// short reads and interrupts. Returns 0 or the errno of the failure;
// *got (may be null) receives the bytes read either way.
int ReadAll(int fd, void* data, size_t size, size_t* got = nullptr);

// Reads from the current position to the end; size_hint (the file's size)
// only reserves room. Returns 0 or the errno of the failure.
int ReadToEnd(int fd, off_t size_hint, std::string* text);

}  // namespace orvak::platform

#endif  // ORVAK_OS_POSIX_DESCRIPTOR_POSIX_H_
