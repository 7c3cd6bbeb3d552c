// The INI store in direct mode with other processes (Linux): writers in
// eight processes lose no key, and a writer killed at any moment leaves a
// complete file. The other processes are ini_writer programs, each a host
// of its own with both real modules.
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "inifile/ini_store_test_env.h"
#include "support/stress_scale.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

constexpr int kWriters = 8;
constexpr int kKeysPerWriter = 500;
constexpr int kFixedKeys = 1000;
constexpr int kKills = 20;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string WriterCommand(const std::string& arguments) {
  return Quoted(INI_WRITER_PROGRAM) + " " + arguments;
}

using IniStoreProcessTest = IniStoreFixture;

TEST_F(IniStoreProcessTest, EightWritingProcessesLoseNoKey) {
  // The long run: up to 32 processes at once.
  const int writer_count = kWriters * std::min(StressScale(), 4);
  RecordProperty("writers", writer_count);
  std::vector<int> status(writer_count, -1);
  std::vector<std::thread> writers;
  for (int w = 0; w < writer_count; ++w) {
    writers.emplace_back([&, w] {
      status[w] = std::system(WriterCommand("write " + Quoted(IniTestEnv::Get().config()) + " " +
                                            Quoted(file_) + " w" + std::to_string(w) + "_ " +
                                            std::to_string(kKeysPerWriter))
                                  .c_str());
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (int w = 0; w < writer_count; ++w) EXPECT_EQ(status[w], 0) << "writer " << w;

  Select();
  int missing = 0;
  for (int w = 0; w < writer_count; ++w) {
    for (int i = 0; i < kKeysPerWriter; ++i) {
      const std::string key = "w" + std::to_string(w) + "_" + std::to_string(i);
      std::string text;
      if (ReadText(key.c_str(), text) != 1 || text != "value " + key) ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
}

TEST_F(IniStoreProcessTest, AWriterKilledAtAnyMomentLeavesACompleteFile) {
  std::string content = "[Main]\r\n";
  for (int i = 0; i < kFixedKeys; ++i) {
    content += "fixed" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  }
  dir_.Write("store.ini", content);
  Select();
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  std::uniform_int_distribution<int> milliseconds(50, 600);
  int32_t last_counter = -1;
  const int kills = kKills * StressScale();
  RecordProperty("kills", kills);
  for (int kill = 0; kill < kills; ++kill) {
    const int after = milliseconds(random);
    // The shell's report of the killed writer goes nowhere.
    const std::string command =
        "exec 2>/dev/null; timeout -s KILL " + std::to_string(after / 1000.0) + " " +
        WriterCommand("churn " + Quoted(IniTestEnv::Get().config()) + " " + Quoted(file_));
    std::system(command.c_str());
    const std::string file = ReadFileText(file_);
    ASSERT_EQ(file.substr(0, content.size()), content) << "kill " << kill << " after " << after;
    ASSERT_EQ(file.back(), '\n') << "kill " << kill;
    for (int i = 0; i < kFixedKeys; i += 97) {
      std::string text;
      EXPECT_EQ(ReadText(("fixed" + std::to_string(i)).c_str(), text), 1);
      EXPECT_EQ(text, "value " + std::to_string(i));
    }
    int32_t counter = -1;
    store_->ReadInt("counter", &counter, -1);
    last_counter = std::max(last_counter, counter);
  }
  // The writers did write before they were killed.
  EXPECT_GT(last_counter, 0) << "seed " << ::testing::UnitTest::GetInstance()->random_seed();
}

}  // namespace
}  // namespace orvak::testing
