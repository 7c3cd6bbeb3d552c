// Every system call of a replacement made to fail in turn: the check that
// the fault tests of both platforms share.
#ifndef ORVAK_TESTS_PLATFORM_REPLACE_FAULT_CHECK_H_
#define ORVAK_TESTS_PLATFORM_REPLACE_FAULT_CHECK_H_

#include <stdint.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/profile.h"
#include "platform/replace_file.h"
#include "profile_test_support.h"
#include "support/temp_dir.h"

namespace orvak::testing {

// One way of writing kNewContent over a file that holds kOldContent or is
// missing.
struct FaultRow {
  const char* name;
  bool file_exists;
  bool (*write)(const char* file);  // writes kNewContent
};

inline constexpr char kOldContent[] = "[S]\r\nold=1\r\n";
inline constexpr char kNewContent[] = "[S]\r\nold=1\r\nnew=2\r\n";

inline bool ReplaceWhole(const char* file) {
  return platform::ReplaceFileContents(file, kNewContent);
}
inline bool EditToNew(const char* file) {
  return platform::EditProfileFile(file, [](std::string& content) {
    content = kNewContent;
    return true;
  });
}

inline bool RewriteToNew(const char* file) {
  return platform::RewriteProfileFile(
      file, [](const platform::ByteSink& write) { return write(kNewContent); });
}

inline void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

inline constexpr FaultRow kFaultRows[] = {
    {"ReplaceExisting", true, &ReplaceWhole}, {"ReplaceMissing", false, &ReplaceWhole},
    {"EditExisting", true, &EditToNew},       {"EditMissing", false, &EditToNew},
    {"RewriteExisting", true, &RewriteToNew}, {"RewriteMissing", false, &RewriteToNew},
};

// The system calls of the row's write are made to fail in turn, the first,
// the second, and so on, until none is left to fail. Each failure must
// leave the old file whole (or, for a new file, no file) and no temporary
// file. The one failure that comes after the new content took the file's
// name, the directory sync (the last sync made), leaves the new content and
// still reports it; so do calls that come after the write is done (a
// descriptor closed, a lock released).
inline void ExpectEveryFailedCallLeavesTheOldFile(const FaultRow& row) {
  namespace fs = std::filesystem;
  struct Outcome {
    bool written;
    std::string failed;
    std::string content;
    std::vector<std::string> names;
  };
  const auto run = [&](int32_t fail_at) {
    TempDir dir;
    const std::string file = row.file_exists ? dir.Write("x.ini", kOldContent) : dir.File("x.ini");
    platform::FailReplaceSystemCall(fail_at);
    Outcome outcome;
    outcome.written = row.write(file.c_str());
    outcome.failed = platform::FailedReplaceSystemCall();
    outcome.content = fs::exists(file) ? ReadFileText(file) : std::string("<no file>");
    outcome.names = DirectoryNames(dir.path());
    return outcome;
  };
  const std::string old_state = row.file_exists ? kOldContent : "<no file>";
  const std::vector<std::string> old_names =
      row.file_exists ? std::vector<std::string>{"x.ini"} : std::vector<std::string>{};
  ASSERT_TRUE(run(0).written);
  const int32_t calls = platform::ReplaceSystemCallsMade();
  std::vector<Outcome> outcomes;
  int32_t directory_sync = 0;
  for (int32_t n = 1; n <= calls; ++n) {
    outcomes.push_back(run(n));
    if (outcomes.back().failed == "fsync") directory_sync = n;
  }
  for (int32_t n = 1; n <= calls; ++n) {
    const Outcome& outcome = outcomes[static_cast<size_t>(n - 1)];
    SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls) + ": " +
                 outcome.failed);
    EXPECT_FALSE(outcome.failed.empty());
    if (outcome.written || n == directory_sync) {
      // A call whose failure the replacement may take (an attribute that
      // cannot be copied, one after the write) or the directory sync.
      EXPECT_EQ(outcome.content, kNewContent);
      EXPECT_EQ(outcome.names, std::vector<std::string>{"x.ini"});
    } else {
      EXPECT_EQ(outcome.content, old_state);
      EXPECT_EQ(outcome.names, old_names);
    }
  }
  platform::FailReplaceSystemCall(0);
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_PLATFORM_REPLACE_FAULT_CHECK_H_
