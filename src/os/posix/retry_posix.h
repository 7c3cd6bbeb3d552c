// System calls interrupted by a signal are repeated.
#ifndef ORVAK_OS_POSIX_RETRY_POSIX_H_
#define ORVAK_OS_POSIX_RETRY_POSIX_H_

#include <errno.h>

namespace orvak::platform {

// Calls call() again while it fails (a negative result) with EINTR; returns
// its last result, errno as that call left it.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace orvak::platform

#endif  // ORVAK_OS_POSIX_RETRY_POSIX_H_
