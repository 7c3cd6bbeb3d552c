// What the child program of the platform tests sends, shared by the child
// and the tests that check it.
#ifndef ORVAK_TESTS_PLATFORM_PLATFORM_TEST_CHILD_H_
#define ORVAK_TESTS_PLATFORM_PLATFORM_TEST_CHILD_H_

#include <stdio.h>

#include <string>

namespace orvak::testing {

inline constexpr char kChildFile[] = ORVAK_TEST_CHILD_FILE;

// What "messages" sends, in this order.
inline constexpr char kChildMessages[] = "one\ntwo[debug break]\n";

// The module "find-modules" looks for without loading it.
inline constexpr char kChildMissingModule[] = "NotLoadedAnywhere.so";

inline constexpr int kChildThreads = 4;
inline constexpr int kChildLines = 200;

// One line of "threads": long enough that a message split by the channel
// would show, and the same length for every thread and line.
inline std::string ChildLine(int thread, int line) {
  char text[96];
  snprintf(text, sizeof(text), "thread %02d line %04d %s\n", thread, line,
           "................................................................");
  return text;
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_PLATFORM_PLATFORM_TEST_CHILD_H_
