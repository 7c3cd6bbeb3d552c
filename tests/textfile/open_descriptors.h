// How many descriptors this process has open, to catch handles left open.
#ifndef ORVAK_TESTS_TEXTFILE_OPEN_DESCRIPTORS_H_
#define ORVAK_TESTS_TEXTFILE_OPEN_DESCRIPTORS_H_

#include <filesystem>
#include <system_error>

namespace orvak::testing {

// The count, or -1 where the system does not list them (/proc/self/fd is
// Linux's list; Windows has none a test may read without the system header).
inline int CountOpenDescriptors() {
  std::error_code error;
  std::filesystem::directory_iterator it("/proc/self/fd", error);
  if (error) return -1;
  int count = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) ++count;
  return count;
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_TEXTFILE_OPEN_DESCRIPTORS_H_
