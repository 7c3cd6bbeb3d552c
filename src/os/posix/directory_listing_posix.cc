/*
 * Walks a directory by filling one buffer from getdents64 and handing out its records one by one,
 * refilling it once they are used up. ListNames runs that walk to its end and copies each name,
 * since the pointer from Next reaches into the buffer and a refill overwrites it.
 */
#include "os/posix/directory_listing_posix.h"

#include <dirent.h>
#include <errno.h>
#include <stddef.h>
#include <string.h>

#include <new>

#include "os/posix/retry_posix.h"
#include "os/posix/system_calls_posix.h"

namespace orvak::platform {

bool DirectoryListing::Next(const char** name, unsigned char* type) {
  if (buffer_ == nullptr) {
    buffer_.reset(new (std::nothrow) char[kBufferSize]);
    if (buffer_ == nullptr) {
      error_ = ENOMEM;
      return false;
    }
  }
  if (offset_ >= filled_) {
    const ssize_t got = RetryOnInterrupt([&] {
      return sys::Call(sys::Calls().getdents64, fd_, static_cast<void*>(buffer_.get()),
                       kBufferSize);
    });
    if (got <= 0) {
      error_ = got < 0 ? errno : 0;
      return false;
    }
    filled_ = static_cast<size_t>(got);
    offset_ = 0;
  }
  const auto* entry = reinterpret_cast<const struct dirent64*>(buffer_.get() + offset_);
  // Records differ in length, so d_reclen rather than the struct's size leads to the next one.
  offset_ += entry->d_reclen;
  *name = entry->d_name;
  *type = entry->d_type;
  return true;
}

int ListNames(int fd, std::vector<std::string>* names) {
  DirectoryListing listing(fd);
  const char* name = nullptr;
  unsigned char type = 0;
  try {
    while (listing.Next(&name, &type)) {
      if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) names->emplace_back(name);
    }
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return listing.error();
}

}  // namespace orvak::platform
