// Reading the names of an open directory on Linux, through the system-call
// table (getdents64), for the directory search, the tree operations and
// the trash.
#ifndef ORVAK_OS_POSIX_DIRECTORY_LISTING_POSIX_H_
#define ORVAK_OS_POSIX_DIRECTORY_LISTING_POSIX_H_

#include <memory>
#include <string>
#include <vector>

namespace orvak::platform {

class DirectoryListing {
 public:
  // Lists the directory open at fd, which stays the caller's and must stay
  // open, from where its position stands (the start, for a new
  // descriptor).
  explicit DirectoryListing(int fd) : fd_(fd) {}

  // The next entry, "." and ".." included: its name and its type (a DT_
  // value; DT_UNKNOWN where the file system does not tell). False at the
  // end, or on an error, which error() then holds (0 at the end).
  bool Next(const char** name, unsigned char* type);
  int error() const { return error_; }

 private:
  static constexpr size_t kBufferSize = 32 * 1024;

  int fd_;
  std::unique_ptr<char[]> buffer_;
  size_t filled_ = 0;
  size_t offset_ = 0;
  int error_ = 0;
};

// The names in the directory open at fd, without "." and "..". 0, or the
// errno of a failed read (or ENOMEM).
int ListNames(int fd, std::vector<std::string>* names);

}  // namespace orvak::platform

#endif  // ORVAK_OS_POSIX_DIRECTORY_LISTING_POSIX_H_
