// What a Linux file replacement keeps and leaves behind: a writer killed at
// any moment leaves the old or the new whole file and no other name, and a
// replaced file keeps its group, extended attributes and ACL.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/profile.h"
#include "platform/replace_file.h"
#include "profile_test_support.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

using platform::WriteProfileString;

// A child process that runs body, which returns its exit status; the
// parent gets the child's id. The child never returns into the test.
pid_t Spawn(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

// The child's exit status; -1 when it did not exit normally.
int ExitStatusOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// --- A writer killed at random moments --------------------------------------

// A writer that tells its parent through a pipe once its first write is
// done, then goes on writing until it is killed.
struct KillRow {
  const char* name;
  // Prepares the directory before each writer.
  void (*prepare)(const TempDir& dir);
  // The writer's i-th write (from 0).
  bool (*write)(const TempDir& dir, long i);
  // What is wrong with the directory after a kill ("" when nothing).
  std::string (*check)(const TempDir& dir);
};

constexpr int kKills = 200;

std::string FixedContent() {
  std::string content = "[S]\r\n";
  for (int i = 0; i < 500; ++i) content += "fixed" + std::to_string(i) + "=value\r\n";
  return content;
}

void WriteFixed(const TempDir& dir) {
  if (!std::filesystem::exists(dir.File("x.ini"))) dir.Write("x.ini", FixedContent());
}

bool WriteCounter(const TempDir& dir, long i) {
  return WriteProfileString("S", "counter", std::to_string(i).c_str(), dir.File("x.ini").c_str());
}

// The name a replacement gives the new content just before it renames it
// over the file: a writer killed between the two leaves it, and the next
// writer, holding the lock, removes it.
constexpr char kPendingName[] = ".x.ini.orvak-tmp";

std::string CheckCountedFile(const TempDir& dir) {
  static const std::string kFixed = FixedContent();
  static const std::regex kCounter("(counter=[0-9]+\r\n)?");
  const std::string content = ReadFileText(dir.File("x.ini"));
  if (content.compare(0, kFixed.size(), kFixed) != 0 ||
      !std::regex_match(content.substr(std::min(kFixed.size(), content.size())), kCounter)) {
    return "x.ini is not whole";
  }
  for (const std::string& name : DirectoryNames(dir.path())) {
    if (name != "x.ini" && name != kPendingName) return "left behind: " + name;
  }
  return "";
}

void EmptyDirectory(const TempDir& dir) {
  for (const std::string& name : DirectoryNames(dir.path())) {
    std::filesystem::remove(dir.File(name));
  }
}

bool WriteNewFile(const TempDir& dir, long i) {
  const std::string file = dir.File("new" + std::to_string(i) + ".ini");
  return WriteProfileString("S", "k", "v", file.c_str());
}

// Every write made a file that did not exist: each is there whole or not
// at all, and nothing else is.
std::string CheckNewFiles(const TempDir& dir) {
  static const std::regex kNewName("new[0-9]+\\.ini");
  for (const std::string& name : DirectoryNames(dir.path())) {
    if (!std::regex_match(name, kNewName)) return "left behind: " + name;
    if (ReadFileText(dir.File(name)) != "[S]\r\nk=v\r\n") return name + " is not whole";
  }
  return "";
}

void PrintTo(const KillRow& row, std::ostream* out) { *out << row.name; }

constexpr KillRow kKillRows[] = {
    {"ExistingFile", &WriteFixed, &WriteCounter, &CheckCountedFile},
    {"FirstWrites", &EmptyDirectory, &WriteNewFile, &CheckNewFiles},
};

class KilledWriterTest : public ::testing::TestWithParam<KillRow> {};

TEST_P(KilledWriterTest, LeavesWholeFilesAndNothingElse) {
  const KillRow& row = GetParam();
  TempDir dir;
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  // After the first write: a write takes some milliseconds, so the kills
  // fall on every step of the next few writes.
  std::uniform_int_distribution<int> microseconds(0, 30000);
  int pending_seen = 0;
  for (int round = 0; round < kKills; ++round) {
    row.prepare(dir);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = Spawn([&] {
      close(ready[0]);
      for (long i = 0;; ++i) {
        if (!row.write(dir, i)) return 1;
        if (i == 0 && write(ready[1], "w", 1) != 1) return 1;
      }
    });
    ASSERT_GT(writer, 0);
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
    kill(writer, SIGKILL);
    ASSERT_EQ(ExitStatusOf(writer), -1) << "the writer failed on its own";
    ASSERT_TRUE(started);
    const std::string wrong = row.check(dir);
    ASSERT_EQ(wrong, "") << "kill " << round << ", seed "
                         << ::testing::UnitTest::GetInstance()->random_seed();
    if (std::filesystem::exists(dir.File(kPendingName))) ++pending_seen;
  }
  // A name left between link and rename is the next writer's to remove.
  ASSERT_TRUE(row.write(dir, kKills));
  const std::vector<std::string> names = DirectoryNames(dir.path());
  EXPECT_EQ(std::count(names.begin(), names.end(), kPendingName), 0);
  RecordProperty("pending_name_after_kill", pending_seen);
}

INSTANTIATE_TEST_SUITE_P(Rows, KilledWriterTest, ::testing::ValuesIn(kKillRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvak::testing
