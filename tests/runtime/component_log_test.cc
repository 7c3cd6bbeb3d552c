/*
 * Checks where log lines end up: in the debugger text, in a shared file, in both or nowhere. A
 * test normally puts a lock and an open file into a record, hands it to double_ with two level
 * masks, and then constructs the log. That order matters, because the log asks the factory for its
 * settings during construction. Logs, record and threads use the fixture's raw lock and file
 * handles, so these must stay valid until the last line is written.
 */
#include "runtime/component_log.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "orvak/ids.h"
#include "os/recursive_lock.h"
#include "platform/file.h"
#include "runtime/runtime_fixture.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

using testing::DebugCapture;
using testing::ReadFileText;
using testing::TempDir;

class ComponentLogTest : public testing::RuntimeTest {
 protected:
  void TearDown() override {
    // A test that closes the file itself must set file_ back to kInvalidFile, or the handle would
    // be closed twice here. The handle is closed before dir_ is destroyed with the fixture.
    if (file_ != platform::kInvalidFile) platform::CloseFileHandle(file_);
    RuntimeTest::TearDown();
  }

  // The shared log file, opened the way a factory opens it.
  platform::FileHandle OpenLogFile(const std::string& content = "") {
    // Writing first gives the file known content, and the second round of the concurrency test
    // needs this to start empty. The open that follows keeps the content and starts at offset 0.
    path_ = dir_.Write("shared.log", content);
    file_ = platform::OpenFileHandle(path_.c_str(), platform::FileAccess::kWrite,
                                     platform::FileCreation::kOpenAlways);
    // An ASSERT cannot be used here, since it returns without a value and this function returns a
    // handle.
    EXPECT_NE(file_, platform::kInvalidFile);
    return file_;
  }

  std::string LogFileText() const { return ReadFileText(path_); }

  TempDir dir_;
  std::string path_;
  platform::FileHandle file_ = platform::kInvalidFile;
  platform::RecursiveLock lock_;
};

TEST_F(ComponentLogTest, ConstructionAsksTheLoadedFactoryOnce) {
  SharedLogFile record{lock_.native_handle(), OpenLogFile()};
  double_.SetLogSettings(2, 1, &record);
  SetRegistryPath("module.ini");
  ComponentLog log(ID_INI_STORE);
  // The whole call list is compared, so an extra call to the factory would fail as well. The
  // registry path and the component's own id, 113, travel with the request.
  EXPECT_EQ(double_.Calls(),
            (std::vector<std::string>{"CreateComponent 361 0", "GetLogSettings module.ini 113"}));
  EXPECT_EQ(log.settings().debug_levels, 2u);
  EXPECT_EQ(log.settings().file_levels, 1u);
  EXPECT_EQ(log.settings().log_lock, lock_.native_handle());
  EXPECT_EQ(log.settings().log_file, file_);
}

// Nothing of an earlier answer is kept: every construction asks the factory
// once and takes what it says now.
TEST_F(ComponentLogTest, EveryConstructionAsksAgain) {
  const struct {
    uint32_t debug_levels;
    uint32_t file_levels;
  } settings[] = {{2, 1}, {0, 0}, {3, 2}};
  int asked = 0;
  for (const auto& row : settings) {
    double_.SetLogSettings(row.debug_levels, row.file_levels, nullptr);
    ComponentLog log(ID_FILE_SYSTEM);
    // The two spaces enclose an empty registry path, as this test sets none. The recorded calls
    // accumulate over the rows, so the expected count grows by one each time.
    EXPECT_EQ(double_.Count("GetLogSettings  178"), ++asked);
    EXPECT_EQ(log.settings().debug_levels, row.debug_levels);
    EXPECT_EQ(log.settings().file_levels, row.file_levels);
  }
}

TEST_F(ComponentLogTest, EachLevelGoesWhereItsMasksSay) {
  SharedLogFile record{lock_.native_handle(), OpenLogFile("earlier line\n")};
  // The masks are deliberately disjoint, so a line sent to the wrong place shows up as surplus
  // text in one output and a gap in the other.
  double_.SetLogSettings(LOG_LEVEL_TRACE, LOG_LEVEL_ERROR, &record);
  ComponentLog log(ID_INI_STORE);
  DebugCapture capture;
  log.Trace("ReadValue %s", "start");
  log.Error("ReadValue failed: %d", 5);
  EXPECT_EQ(capture.Text(), "Trace_ ReadValue start\n");
  // Appended at the end, although the file was open at its start.
  EXPECT_EQ(LogFileText(), "earlier line\nError_ ReadValue failed: 5\n");
}

TEST_F(ComponentLogTest, WithoutAFileLinesReachOnlyTheDebugger) {
  // This record has a usable lock but no file. With both masks at 3, both lines must still reach
  // the debugger, without a message about the failed file output.
  SharedLogFile invalid_file{lock_.native_handle(), kInvalidLogFile};
  struct Case {
    const char* name;
    uint32_t debug_levels;
    uint32_t file_levels;
    SharedLogFile* record;
    const char* expected;
  } const cases[] = {
      {"invalid file", 3, 3, &invalid_file, "Trace_ t\nError_ e\n"},
      {"no record", LOG_LEVEL_ERROR, LOG_LEVEL_TRACE, nullptr, "Error_ e\n"},
      {"masks 0", 0, 0, &invalid_file, ""},
  };
  for (const Case& c : cases) {
    double_.SetLogSettings(c.debug_levels, c.file_levels, c.record);
    ComponentLog log(ID_INI_STORE);
    DebugCapture capture;
    log.Trace("t");
    log.Error("e");
    EXPECT_EQ(capture.Text(), c.expected) << c.name;
  }
}

TEST_F(ComponentLogTest, FactoryThatCannotBeCreatedLeavesTheLogSilent) {
  SharedLogFile record{lock_.native_handle(), OpenLogFile()};
  double_.SetLogSettings(3, 3, &record);
  // The generous masks set above are never fetched, so both lines vanish. The one message comes
  // from the construction and appears even though no level is enabled.
  double_.SetFailures(kDoubleFailCreateComponent);
  DebugCapture capture;
  ComponentLog log(ID_INI_STORE);
  log.Trace("t");
  log.Error("e");
  EXPECT_EQ(capture.Text(), "Invoke CreateComponent() in OrvFact.dll return null.\n");
  EXPECT_EQ(LogFileText(), "");
}

TEST_F(ComponentLogTest, FailedMoveToTheEndDropsTheLine) {
  // A handle that was valid once and is closed now.
  const platform::FileHandle stale = OpenLogFile();
  platform::CloseFileHandle(stale);
  // Clearing file_ keeps TearDown from closing the handle again. No other file may be opened
  // before the log calls, since the system could reuse the handle's value and make it valid.
  file_ = platform::kInvalidFile;
  SharedLogFile record{nullptr, stale};
  double_.SetLogSettings(0, LOG_LEVEL_ERROR, &record);
  ComponentLog log(ID_INI_STORE);
  DebugCapture capture;
  log.Error("first");
  log.Error("second");
  const std::vector<std::string> messages = capture.Messages();
  // Two messages for two lines: a failure does not switch the log off, and each line tries the
  // file again.
  ASSERT_EQ(messages.size(), 2u);
  for (const std::string& message : messages) {
    const std::string prefix = "Set log file pointer at end fail , error id = ";
    EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    // The two characters after the prefix would be "0 " if the error id were zero, so this demands
    // a real error code without fixing its value, which differs between platforms.
    EXPECT_NE(message.substr(prefix.size(), 2), "0 ") << message;
    EXPECT_EQ(message.substr(message.size() - 3), " !\n") << message;
  }
  EXPECT_EQ(LogFileText(), "");
}

TEST_F(ComponentLogTest, GivenSettingsNeedNoFactory) {
  LogSettings settings;
  settings.debug_levels = LOG_LEVEL_TRACE;
  // The doubled percent sign stores the name as Ini%s. Were the name used as part of a format, its
  // %s would consume the argument 1 meant for %d.
  snprintf(settings.component_name, sizeof(settings.component_name), "Ini%%s");
  ComponentLog log(settings);
  DebugCapture capture;
  log.Trace("x=%d", 1);
  EXPECT_EQ(capture.Text(), "Trace_Ini%s x=1\n");
  EXPECT_TRUE(double_.Calls().empty());
}

// Lines of many threads and components in one shared file stay whole and
// complete, under the factory's lock or, when the factory gives none, under
// the module's own.
TEST_F(ComponentLogTest, ConcurrentLinesNeverInterleave) {
  constexpr int kThreads = 8;
  constexpr int kLines = 10000;
  const std::string filler(40, '=');
  for (const bool with_factory_lock : {true, false}) {
    double_.Reset();
    SharedLogFile record{with_factory_lock ? lock_.native_handle() : nullptr, OpenLogFile()};
    double_.SetLogSettings(0, LOG_LEVEL_ERROR, &record);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &filler] {
        ComponentLog log(ID_INI_STORE);
        for (int i = 0; i < kLines; ++i) log.Error("thread %d line %05d %s", t, i, filler.c_str());
      });
    }
    for (std::thread& thread : threads) thread.join();
    // The threads are joined first, so no log still uses the handle. The next round opens the file
    // anew.
    platform::CloseFileHandle(file_);
    file_ = platform::kInvalidFile;

    std::vector<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kLines; ++i) {
        char line[128];
        snprintf(line, sizeof(line), "Error_ thread %d line %05d %s", t, i, filler.c_str());
        expected.emplace_back(line);
      }
    }
    std::vector<std::string> written;
    const std::string text = LogFileText();
    ASSERT_FALSE(text.empty());
    // The loop below collects text up to each line feed and would silently drop an unfinished last
    // line, so the ending is checked first.
    EXPECT_EQ(text.back(), '\n');
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      written.push_back(text.substr(start, end - start));
    }
    // The order between threads is not fixed, so both lists are sorted. Of the 80,000 lines in a
    // round, a torn, lost or repeated one still makes them differ.
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    // Comparing inside EXPECT_TRUE keeps a failure from printing the long lists; the two counts
    // are shown instead.
    EXPECT_TRUE(written == expected)
        << (with_factory_lock ? "factory lock" : "no factory lock") << ": " << written.size()
        << " lines written, " << expected.size() << " expected";
  }
}

}  // namespace
}  // namespace orvak
