// A second process for the profile concurrency test: writes
// <prefix><i>=v<i> for i below count into a section of a file.
// Usage: profile_writer <file> <section> <prefix> <count>. Exit status 0
// when every write succeeded.
#include <stdlib.h>

#include <string>

#include "platform/profile.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const int count = atoi(argv[4]);
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    const std::string key = argv[3] + std::to_string(i);
    const std::string value = "v" + std::to_string(i);
    if (!orvak::platform::WriteProfileString(argv[2], key.c_str(), value.c_str(), argv[1])) {
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
