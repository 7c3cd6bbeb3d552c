/*
 * Tests how log settings are read from an INI file: two level masks and a shared record of the
 * open log file. ParseLevelMask is tested alone, and the fixture's Get then asks a
 * ComponentFactory for the settings of one component. The tests rewrite the file between calls,
 * because the factory keeps answers and must notice when the file has changed. DebugCapture
 * collects the messages about bad settings, so it has to exist before the call that is expected to
 * report.
 */
#include "factory/log_settings.h"

#include <string.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "factory/component_factory.h"
#include "gtest/gtest.h"
#include "os/recursive_lock.h"
#include "platform/file.h"
#include "platform/path_rules.h"
#include "support/debug_capture.h"
#include "support/temp_dir.h"

namespace orvak::fact {
namespace {

// The whole text must be a number that fits 32 bits: 4294967295 is the largest accepted and
// 4294967296 is refused. Signs, spaces and trailing letters are refused as well.
TEST(ParseLevelMaskTest, AcceptsDecimalAndHexOnly) {
  static const struct {
    const char* text;
    bool ok;
    uint32_t mask;
  } kCases[] = {
      {"0", true, 0},
      {"3", true, 3},
      {"010", true, 10},  // decimal, not octal
      {"0x3", true, 3},
      {"0XfF", true, 255},
      {"4294967295", true, 0xFFFFFFFFu},
      {"0xFFFFFFFF", true, 0xFFFFFFFFu},
      {"4294967296", false, 0},
      {"0x100000000", false, 0},
      {"", false, 0},
      {"0x", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {"3 ", false, 0},
      {"1e3", false, 0},
      {"0x1g", false, 0},
      {"trace", false, 0},
  };
  for (const auto& row : kCases) {
    // No row expects 77, so finding it afterwards proves that a refused text leaves the mask
    // alone.
    uint32_t mask = 77;
    EXPECT_EQ(ParseLevelMask(row.text, &mask), row.ok) << "text \"" << row.text << "\"";
    EXPECT_EQ(mask, row.ok ? row.mask : 77u) << "text \"" << row.text << "\"";
  }
}

class GetLogSettingsTest : public ::testing::Test {
 protected:
  struct Settings {
    int32_t result;
    uint32_t debug;
    uint32_t file;
    SharedLogFile* record;
  };
  Settings Get(const std::string& config, uint32_t id) {
    // The 99s differ from the masks the tests expect, so an output that was not written shows up
    // as a wrong value.
    Settings settings{0, 99, 99, nullptr};
    settings.result = factory_.GetLogSettings(config.c_str(), id, &settings.debug, &settings.file,
                                              &settings.record);
    return settings;
  }

  // Declared before factory_, so the directory is still there while the factory is destroyed.
  testing::TempDir dir_;
  ComponentFactory factory_;
};

TEST_F(GetLogSettingsTest, ComponentSectionsOverrideTheMasks) {
  std::string config = dir_.Write("Orvak.ini",
                                  "[Log]\nDebugLevels=1\nFileLevels=0x3\nFile=orvak.log\n"
                                  "[Log.113]\nDebugLevels = 2\n"
                                  "[Log.178]\nFileLevels=0\n");
  static const struct {
    uint32_t id;
    uint32_t debug;
    uint32_t file;
  } kCases[] = {{113, 2, 3}, {178, 1, 0}, {183, 1, 3}};
  for (const auto& row : kCases) {
    Settings settings = Get(config, row.id);
    EXPECT_EQ(settings.result, 1) << "component " << row.id;
    EXPECT_EQ(settings.debug, row.debug) << "component " << row.id;
    EXPECT_EQ(settings.file, row.file) << "component " << row.id;
    EXPECT_NE(settings.record, nullptr) << "component " << row.id;
  }
}

TEST_F(GetLogSettingsTest, WithoutSettingsEverythingIsSilent) {
  // A missing file is not a failure: the call returns 1 and sets both masks to 0.
  Settings missing_file = Get(dir_.File("missing.ini"), 113);
  EXPECT_EQ(missing_file.result, 1);
  EXPECT_EQ(missing_file.debug, 0u);
  EXPECT_EQ(missing_file.file, 0u);
  EXPECT_EQ(missing_file.record, nullptr);

  std::string config = dir_.Write("Orvak.ini", "[Log]\nDebugLevels=3\n");
  Settings no_log_file = Get(config, 113);
  EXPECT_EQ(no_log_file.debug, 3u);
  EXPECT_EQ(no_log_file.record, nullptr);
}

TEST_F(GetLogSettingsTest, AValueThatIsNoMaskEnablesNothingAndIsReported) {
  std::string config = dir_.Write("Orvak.ini", "[Log]\nDebugLevels=all\nFileLevels=2\n");
  testing::DebugCapture capture;
  Settings settings = Get(config, 113);
  EXPECT_EQ(settings.debug, 0u);
  // The bad value costs its own mask only; the setting next to it still applies.
  EXPECT_EQ(settings.file, 2u);
  EXPECT_NE(capture.Text().find("DebugLevels=all is not a level mask"), std::string::npos)
      << capture.Text();
}

TEST_F(GetLogSettingsTest, OneRecordPerLogFileAppendingToWhatIsThere) {
  dir_.Write("orvak.log", "earlier line\n");
  std::string config = dir_.Write("Orvak.ini", "[Log]\nFileLevels=1\nFile=orvak.log\n");
  SharedLogFile* first = Get(config, 113).record;
  SharedLogFile* second = Get(config, 178).record;
  ASSERT_NE(first, nullptr);
  // Different components that log to the same file get the same record, and so share its handle
  // and its lock.
  EXPECT_EQ(first, second);
  ASSERT_NE(first->file, kInvalidLogFile);
  ASSERT_NE(first->lock, nullptr);

  // What the component log does with the record: the lock (re-entrant)
  // around a write at the end of the file.
  platform::EnterNativeLock(first->lock);
  // The second entry on the same thread would hang if the lock were not re-entrant; each entry
  // needs its own leave below.
  platform::EnterNativeLock(first->lock);
  uint32_t written = 0;
  EXPECT_TRUE(platform::WriteToFile(first->file, "Error_ one\n", 11, &written));
  platform::LeaveNativeLock(first->lock);
  platform::LeaveNativeLock(first->lock);
  // Even after a seek to the start the next write must land at the end, so earlier lines cannot be
  // overwritten.
  platform::SeekFile32(first->file, 0, platform::kFromStart);
  EXPECT_TRUE(platform::WriteToFile(second->file, "Error_ two\n", 11, &written));
  EXPECT_EQ(testing::ReadFileText(dir_.File("orvak.log")),
            "earlier line\nError_ one\nError_ two\n");
}

TEST_F(GetLogSettingsTest, LogFileNamesAreRelativeToTheConfigurationFile) {
  const std::string relative = std::string("logs") + platform::kPathSeparator + "x.log";
  std::string config = dir_.Write("Orvak.ini", "[Log]\nFile=" + relative + "\n");
  {
    testing::DebugCapture capture;
    EXPECT_EQ(Get(config, 113).record, nullptr);  // its directory is not there yet
    EXPECT_NE(capture.Text().find("cannot open the log file"), std::string::npos);
  }
  std::filesystem::create_directory(dir_.File("logs"));
  // The INI file has not changed since the failed call, so this proves that a failure to open the
  // log is tried again and not kept as the answer.
  SharedLogFile* record = Get(config, 113).record;
  ASSERT_NE(record, nullptr);
  uint32_t written = 0;
  platform::WriteToFile(record->file, "x", 1, &written);
  EXPECT_EQ(testing::ReadFileText(dir_.File(relative)), "x");

  // The INI file lies in one directory and names a log in another, so the log can be found in dir_
  // only if the absolute path is used as it stands.
  testing::TempDir other;
  std::string absolute = other.Write(
      "Orvak.ini", "[Log]\nFile=" + dir_.path() + platform::kPathSeparator + "abs.log\n");
  record = Get(absolute, 113).record;
  ASSERT_NE(record, nullptr);
  platform::WriteToFile(record->file, "y", 1, &written);
  EXPECT_EQ(testing::ReadFileText(dir_.File("abs.log")), "y");
}

// What is kept for a configuration holds only while the file is the same:
// every change gives the next call the new masks and log file.
TEST_F(GetLogSettingsTest, KeptAnswersFollowEveryChangeOfTheFile) {
  std::string config = dir_.Write("Orvak.ini", "[Log]\nDebugLevels=1\nFileLevels=2\n");
  testing::WaitUntilSettled();
  // The second pass must repeat the answer of the first while the file is unchanged.
  for (int i = 0; i < 2; ++i) {
    Settings settings = Get(config, 178);
    EXPECT_EQ(settings.debug, 1u);
    EXPECT_EQ(settings.file, 2u);
    EXPECT_EQ(settings.record, nullptr);
  }
  // The new text is exactly as long as the old one, so the file size cannot reveal the change.
  // There is also no wait before the next call, which must see the new masks at once.
  dir_.Write("Orvak.ini", "[Log]\nDebugLevels=3\nFileLevels=0\n");
  Settings changed = Get(config, 178);
  EXPECT_EQ(changed.debug, 3u);
  EXPECT_EQ(changed.file, 0u);
  testing::WaitUntilSettled();
  dir_.Write("Orvak.ini", "[Log]\nDebugLevels=2\nFileLevels=1\nFile=kept.log\n");
  testing::WaitUntilSettled();
  Settings with_file = Get(config, 178);
  EXPECT_EQ(with_file.debug, 2u);
  EXPECT_EQ(with_file.file, 1u);
  EXPECT_NE(with_file.record, nullptr);
  EXPECT_EQ(Get(config, 178).record, with_file.record);
  // The new version must reach other components too, not just the one that asked first.
  EXPECT_EQ(Get(config, 113).debug, 2u);
}

// A value that is no mask is reported once for each version of the file,
// not at every creation.
TEST_F(GetLogSettingsTest, AValueThatIsNoMaskIsReportedOncePerVersion) {
  std::string config = dir_.Write("Orvak.ini", "[Log]\nDebugLevels=all\n");
  testing::WaitUntilSettled();
  testing::DebugCapture capture;
  Get(config, 113);
  Get(config, 113);
  EXPECT_EQ(capture.Messages().size(), 1u) << capture.Text();
  // Again a text of the same length. The capture is not emptied, so the count below is the total:
  // one message for each of the two versions.
  dir_.Write("Orvak.ini", "[Log]\nDebugLevels=any\n");
  testing::WaitUntilSettled();
  Get(config, 113);
  Get(config, 113);
  EXPECT_EQ(capture.Messages().size(), 2u) << capture.Text();
}

// Many threads ask while the file is replaced under them: each answer is
// the whole answer of one version, never a mix.
TEST(GetLogSettingsConcurrencyTest, AnswersWhileTheFileChanges) {
  if (platform::kPathSeparator == '\\') GTEST_SKIP() << "Windows refuses renames over open files";
  testing::TempDir dir;
  ComponentFactory factory;
  const std::string config = dir.Write("Orvak.ini", "[Log]\nDebugLevels=1\nFileLevels=1\n");
  testing::WaitUntilSettled();
  std::vector<std::thread> threads;
  // One counter per thread, sized before the threads start, so they need no lock. The threads only
  // count, and the checks run after the join.
  std::vector<int> mixed(4, 0);
  for (size_t t = 0; t < mixed.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        uint32_t debug = 0;
        uint32_t file = 0;
        SharedLogFile* record = nullptr;
        factory.GetLogSettings(config.c_str(), 113 + static_cast<uint32_t>(t), &debug, &file,
                               &record);
        // Each version sets both masks to the same number, 1 or 2. Unequal masks therefore come
        // from two versions, and a 0 from a file that was not read properly.
        if (debug != file || (debug != 1 && debug != 2)) ++mixed[t];
      }
    });
  }
  for (int i = 0; i < 30; ++i) {
    const char* levels = i % 2 == 0 ? "2" : "1";
    // The new version is written under another name and renamed over the old one, so a reader
    // never finds a half-written file.
    const std::string next = dir.Write(
        "next.ini", std::string("[Log]\nDebugLevels=") + levels + "\nFileLevels=" + levels + "\n");
    std::filesystem::rename(next, config);
  }
  for (std::thread& thread : threads) thread.join();
  for (int count : mixed) EXPECT_EQ(count, 0);
}

TEST_F(GetLogSettingsTest, NullOutPointersFailWithoutWriting) {
  // Both settings have values that would show: a mask of 3 would replace a 7, and the log file
  // would make the record non-null.
  std::string config = dir_.Write("Orvak.ini", "[Log]\nDebugLevels=3\nFile=orvak.log\n");
  uint32_t debug = 7, file = 7;
  SharedLogFile* record = nullptr;
  EXPECT_EQ(factory_.GetLogSettings(config.c_str(), 113, nullptr, &file, &record), 0);
  EXPECT_EQ(factory_.GetLogSettings(config.c_str(), 113, &debug, nullptr, &record), 0);
  EXPECT_EQ(factory_.GetLogSettings(config.c_str(), 113, &debug, &file, nullptr), 0);
  EXPECT_EQ(debug, 7u);
  EXPECT_EQ(file, 7u);
  EXPECT_EQ(record, nullptr);
}

}  // namespace
}  // namespace orvak::fact
