// A program the platform tests start as a child process, for what can only
// be seen from outside: the debugger output channel, which reads
// ORVAK_DEBUG_OUTPUT once, and the handle of a program started through a
// path other than its own.
//
//   platform_test_child messages    sends "one\n", "two", then a debug break
//   platform_test_child threads     kThreads threads send kLines lines each
//   platform_test_child own-handle  exits 0 when OwnModuleHandle() is found
//   platform_test_child find-modules MODULE
//       looks for a module that is not loaded, then loads MODULE and finds
//       it by its file name; exits 0 when both answers are right
#include <stdio.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "os/module_loader.h"
#include "platform/debug_output.h"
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

int FindModules(const char* module_path) {
  using orvak::platform::FindLoadedModule;
  if (FindLoadedModule(orvak::testing::kChildMissingModule) != nullptr) return 4;
  orvak::platform::ModuleHandle module = orvak::platform::LoadModule(module_path);
  if (module == nullptr) return 5;
  const char* file_name = strrchr(module_path, '/');
  file_name = file_name != nullptr ? file_name + 1 : module_path;
  for (int i = 0; i < 2; ++i) {
    if (FindLoadedModule(file_name) != module) return 6;
  }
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
  if (strcmp(mode, "find-modules") == 0 && argc > 2) return FindModules(argv[2]);
  fprintf(stderr, "unknown mode '%s'\n", mode);
  return 2;
}
