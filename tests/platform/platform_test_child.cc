// A program the platform tests start as a child process, for what can only
// be seen from outside: the debugger output channel, which reads
// ORVAK_DEBUG_OUTPUT once, and the handle of a program started through a
// path other than its own.
//
//   platform_test_child messages    sends "one\n", "two", then a debug break
//   platform_test_child threads     kThreads threads send kLines lines each
//   platform_test_child own-handle  exits 0 when OwnModuleHandle() is found
#include <stdio.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/debug_output.h"
#include "platform/module_loader.h"
#include "platform_test_child.h"

namespace {

using orvak::platform::DebugOutput;

void SendLines(int thread) {
  for (int line = 0; line < orvak::testing::kChildLines; ++line) {
    DebugOutput(orvak::testing::ChildLine(thread, line).c_str());
  }
}

int SendFromThreads() {
  std::vector<std::thread> threads;
  for (int thread = 0; thread < orvak::testing::kChildThreads; ++thread) {
    threads.emplace_back(SendLines, thread);
  }
  for (std::thread& thread : threads) thread.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (strcmp(mode, "messages") == 0) {
    DebugOutput("one\n");
    DebugOutput("two");
    orvak::platform::RaiseDebugBreak();
    return 0;
  }
  if (strcmp(mode, "threads") == 0) return SendFromThreads();
  if (strcmp(mode, "own-handle") == 0) {
    return orvak::platform::OwnModuleHandle() != nullptr ? 0 : 3;
  }
  fprintf(stderr, "unknown mode '%s'\n", mode);
  return 2;
}
