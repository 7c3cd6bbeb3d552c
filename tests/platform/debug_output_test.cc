// The debugger output: captured in process through the sink, and its
// ORVAK_DEBUG_OUTPUT channel seen from outside a child process (the
// variable is read once per process).
#include "platform/debug_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_attributes.h"
#include "platform/path_rules.h"
#include "platform_test_child.h"
#include "support/debug_capture.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak::platform {
namespace {

using testing::DebugCapture;
using testing::ReadFileText;
using testing::TempDir;

TEST(DebugOutputSinkTest, ReceivesEachMessageAsSent) {
  DebugCapture capture;
  DebugOutput("one\n");
  DebugOutput("");
  DebugOutput(nullptr);
  DebugOutput("two");
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"one\n", "", "two"}));
}

// A message is one line: text from outside it (a file name) cannot start a
// line of its own or rewrite one on a terminal.
TEST(DebugOutputSinkTest, ControlBytesInsideAMessageAreEscaped) {
  struct Case {
    const char* sent;
    const char* received;
  } const cases[] = {
      {"plain line\n", "plain line\n"},
      {"tab\tstays", "tab\tstays"},
      {"cannot load /tmp/a\nOrvak[Error]: forged\n",
       "cannot load /tmp/a\\x0aOrvak[Error]: forged\n"},
      {"cr\rbell\aesc\x1b[2Jdel\x7f\n", "cr\\x0dbell\\x07esc\\x1b[2Jdel\\x7f\n"},
      {"two ends\n\n", "two ends\\x0a\n"},
      {"\xe4\xb8\xad high bytes stay", "\xe4\xb8\xad high bytes stay"},
  };
  for (const Case& c : cases) {
    DebugCapture capture;
    DebugOutput(c.sent);
    EXPECT_EQ(capture.Text(), c.received) << "sent: " << c.sent;
  }
}

// No test runs under a debugger here; with a sink set the break is text in
// any case.
TEST(DebugOutputSinkTest, DebugBreakBecomesText) {
  DebugCapture capture;
  RaiseDebugBreak();
  EXPECT_EQ(capture.Text(), "[debug break]\n");
}

TEST(DebugOutputSinkTest, TakesMessagesFromManyThreads) {
  DebugCapture capture;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < testing::kChildThreads; ++thread) {
    threads.emplace_back([thread] {
      for (int line = 0; line < testing::kChildLines; ++line) {
        DebugOutput(testing::ChildLine(thread, line).c_str());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> messages = capture.Messages();
  const std::set<std::string> distinct(messages.begin(), messages.end());
  EXPECT_EQ(messages.size(), static_cast<size_t>(testing::kChildThreads * testing::kChildLines));
  EXPECT_EQ(distinct.size(), messages.size());
}

struct BlockingSink {
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<bool> left{false};

  static void Receive(void* context, const char*) {
    auto* sink = static_cast<BlockingSink*>(context);
    sink->entered = true;
    while (!sink->release) std::this_thread::yield();
    sink->left = true;
  }
};

// Once the sink is reset, the old one's context may go: the reset waits for
// a call that is still running in another thread.
TEST(DebugOutputSinkTest, ResetWaitsForCallsInProgress) {
  BlockingSink sink;
  SetDebugOutputSink(&BlockingSink::Receive, &sink);
  std::thread sender([] { DebugOutput("held"); });
  while (!sink.entered) std::this_thread::yield();
  std::atomic<bool> left_before_reset_returned{false};
  std::thread resetter([&] {
    SetDebugOutputSink(nullptr, nullptr);
    left_before_reset_returned = sink.left.load();
  });
  // Gives a reset that does not wait the time to return early; a correct
  // one passes however long this takes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  sink.release = true;
  sender.join();
  resetter.join();
  EXPECT_TRUE(left_before_reset_returned);
}

// Runs the child program in mode with ORVAK_DEBUG_OUTPUT = setting and its
// standard error going to stderr_file, through the shell std::system uses
// (cmd on Windows, sh elsewhere). Returns the exit status.
// A working directory, when given, is where a relative setting would land.
int RunChild(const std::string& setting, const std::string& mode, const std::string& stderr_file,
             const std::string& working_directory = "") {
  const std::string child = testing::BinFile(testing::kChildFile);
  const std::string variable = "ORVAK_DEBUG_OUTPUT=" + setting;
  const bool windows = kPathSeparator == '\\';
  const std::string assignment =
      windows ? "set \"" + variable + "\" && " : "export \"" + variable + "\" && ";
  const std::string change_directory =
      working_directory.empty()
          ? ""
          : (windows ? "cd /d \"" : "cd \"") + working_directory + "\" && ";
  return std::system((change_directory + assignment + "\"" + child + "\" " + mode + " 2>\"" +
                      stderr_file + "\"")
                         .c_str());
}

class DebugOutputChannelTest : public ::testing::Test {
 protected:
  std::string Errors() const { return ReadFileText(errors_); }

  TempDir dir_;
  const std::string errors_ = dir_.File("stderr.txt");
};

TEST_F(DebugOutputChannelTest, FileGetsMessagesAppended) {
  const std::string log = dir_.Write("debug.log", "old\n");
  ASSERT_EQ(RunChild(log, "messages", errors_), 0);
  EXPECT_EQ(ReadFileText(log), std::string("old\n") + testing::kChildMessages);
  EXPECT_EQ(Errors(), "");
}

TEST_F(DebugOutputChannelTest, MissingFileIsCreated) {
  const std::string log = dir_.File("new.log");
  ASSERT_EQ(RunChild(log, "messages", errors_), 0);
  EXPECT_EQ(ReadFileText(log), testing::kChildMessages);
}

TEST_F(DebugOutputChannelTest, StandardError) {
  ASSERT_EQ(RunChild("stderr", "messages", errors_), 0);
  EXPECT_EQ(Errors(), testing::kChildMessages);
}

TEST_F(DebugOutputChannelTest, OffAndEmptyAreSilent) {
  const char* settings[] = {"off", "", "OFF", "Off"};
  for (const char* setting : settings) {
    ASSERT_EQ(RunChild(setting, "messages", errors_, dir_.path()), 0) << "'" << setting << "'";
    EXPECT_EQ(Errors(), "") << "'" << setting << "'";
    // Not taken for the name of a file to append to.
    if (*setting != '\0') {
      EXPECT_FALSE(PathAccessible(dir_.File(setting).c_str())) << "'" << setting << "'";
    }
  }
}

TEST_F(DebugOutputChannelTest, StandardErrorInAnyLetterCase) {
  const char* settings[] = {"STDERR", "StdErr"};
  for (const char* setting : settings) {
    ASSERT_EQ(RunChild(setting, "messages", errors_, dir_.path()), 0) << "'" << setting << "'";
    EXPECT_EQ(Errors(), testing::kChildMessages) << "'" << setting << "'";
    EXPECT_FALSE(PathAccessible(dir_.File(setting).c_str())) << "'" << setting << "'";
  }
}

// One write per message: lines of concurrent threads never interleave.
TEST_F(DebugOutputChannelTest, MessagesOfThreadsStayWhole) {
  const std::string log = dir_.File("threads.log");
  ASSERT_EQ(RunChild(log, "threads", errors_), 0);
  std::set<std::string> expected;
  for (int thread = 0; thread < testing::kChildThreads; ++thread) {
    for (int line = 0; line < testing::kChildLines; ++line) {
      expected.insert(testing::ChildLine(thread, line));
    }
  }
  std::istringstream content(ReadFileText(log));
  std::set<std::string> found;
  int lines = 0;
  for (std::string line; std::getline(content, line); ++lines) {
    EXPECT_EQ(expected.count(line + "\n"), 1u) << "damaged line '" << line << "'";
    found.insert(line + "\n");
  }
  EXPECT_EQ(lines, testing::kChildThreads * testing::kChildLines);
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace orvak::platform
