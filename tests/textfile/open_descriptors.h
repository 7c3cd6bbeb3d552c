// How many descriptors this process has open, to catch handles left open.
#ifndef ORVAK_TESTS_TEXTFILE_OPEN_DESCRIPTORS_H_
#define ORVAK_TESTS_TEXTFILE_OPEN_DESCRIPTORS_H_

#include <filesystem>
#include <system_error>

#include "platform/path_rules.h"

namespace orvak::testing {

// The count, or -1 where the system does not list them. /proc/self/fd is
// Linux's list; a Windows program under Wine can see the list of the Wine
// process, whose own descriptors come and go, so Windows builds count none.
inline int CountOpenDescriptors() {
  if (platform::kPathSeparator != '/') return -1;
  std::error_code error;
  std::filesystem::directory_iterator it("/proc/self/fd", error);
  if (error) return -1;
  int count = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) ++count;
  return count;
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_TEXTFILE_OPEN_DESCRIPTORS_H_
