// The INI store in cache mode with other processes (Linux): two processes
// caching one file lose neither's change, a flush killed at any moment
// leaves the old or the new complete file, and a flush keeps the file's
// identity (a symbolic link stays a link, the mode stays).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "inifile/ini_store_test_env.h"
#include "support/stress_scale.h"
#include "support/temp_dir.h"

// Runs a writer program as separate processes against one INI file and checks the bytes they
// leave. Writer starts a process on a pipe, waits for its ready message and can kill it; the kill
// test repeats that with random delays and inspects the file each time. The two-process test
// starts its writers through std::system in threads instead. The last test needs no second process
// and works through a symbolic link.
extern char** environ;

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr int kFixedKeys = 1000;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A writer program that reports on a pipe; its stderr goes nowhere.
class Writer {
 public:
  explicit Writer(const std::vector<std::string>& arguments) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> texts = {INI_WRITER_PROGRAM};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of texts, so texts must not change from here until the spawn.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, INI_WRITER_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
      // A failed posix_spawn leaves pid_ unspecified; -1 keeps the destructor from signalling some
      // other process.
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Unless the parent closes its copy of the write end, read never reports the end of the pipe
    // and WaitReady hangs when the writer ends early.
    close(fds[1]);
    out_ = fds[0];
  }
  ~Writer() {
    if (pid_ > 0) Kill();
    if (out_ >= 0) close(out_);
  }

  // True once the writer printed "ready"; false when it ended first.
  bool WaitReady() {
    std::string text;
    char c;
    while (text.find("ready") == std::string::npos && read(out_, &c, 1) == 1) text += c;
    return text.find("ready") != std::string::npos;
  }
  // Needs a running writer, since kill with pid -1 signals every process it may. SIGKILL cannot be
  // caught, so the writer gets no chance to tidy up; waitpid returns once it is gone, so it no
  // longer changes the file.
  void Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

using IniCacheProcessTest = IniStoreFixture;

TEST_F(IniCacheProcessTest, TwoProcessesCachingOneFileLoseNeitherChange) {
  const std::string content = "[Main]\r\nshared=0\r\n";
  dir_.Write("store.ini", content);
  const std::string go = dir_.File("go");
  const std::string config = IniTestEnv::Get().config();
  const char* const keys[] = {"first", "second"};
  std::vector<int> status(2, -1);
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      status[w] = std::system((Quoted(INI_WRITER_PROGRAM) + " cache-set " + Quoted(config) + " " +
                               Quoted(file_) + " " + keys[w] + " " + Quoted(go))
                                  .c_str());
    });
  }
  // Both have loaded the file and changed their cache before either
  // writes it back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // After the deadline the test goes on and creates go anyway, so that writers held back by it can
  // end and join returns.
  while ((!fs::exists(file_ + ".first.loaded") || !fs::exists(file_ + ".second.loaded")) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  dir_.Write("go", "");
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(status[0], 0);
  EXPECT_EQ(status[1], 0);
  const std::string file = ReadFileText(file_);
  EXPECT_EQ(file.substr(0, content.size()), content);
  EXPECT_NE(file.find("first=from first\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("second=from second\r\n"), std::string::npos) << file;
  // The two new lines take 18 and 20 bytes with their line ends. The exact size rules out a
  // repeated or extra line, while their order stays open because either process may flush first.
  EXPECT_EQ(file.size(), content.size() + 38) << file;
}

TEST_F(IniCacheProcessTest, AFlushKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  std::string base = "; fixed part\r\n[Main]\r\n";
  for (int i = 0; i < kFixedKeys; ++i) {
    base += "fixed" + std::to_string(i) + " = value " + std::to_string(i) + "\r\n";
  }
  dir_.Write("store.ini", base);
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  std::uniform_int_distribution<int> microseconds(0, 20000);
  long last_counter = -1;
  const int kills = kKills * StressScale();
  RecordProperty("kills", kills);
  for (int kill = 0; kill < kills; ++kill) {
    Writer writer({"cache-churn", IniTestEnv::Get().config(), file_});
    ASSERT_TRUE(writer.WaitReady()) << "kill " << kill;
    const int after = microseconds(random);
    std::this_thread::sleep_for(std::chrono::microseconds(after));
    writer.Kill();
    const std::string file = ReadFileText(file_);
    ASSERT_EQ(file.substr(0, base.size()), base) << "kill " << kill << " after " << after << "us";
    const std::string tail = file.substr(base.size());
    // A counter line is expected even after a delay of 0, so the writer must have flushed one
    // before it prints ready.
    ASSERT_EQ(tail.rfind("counter=", 0), 0u) << "kill " << kill << ": " << tail;
    const long counter = std::stol(tail.substr(8));
    // Rebuilding the line catches a cut that the number alone would hide: "counter=12" without its
    // line end still parses as 12.
    ASSERT_EQ(tail, "counter=" + std::to_string(counter) + "\r\n") << "kill " << kill;
    last_counter = std::max(last_counter, counter);
  }
  // Fails a run in which no kill found a counter above 0, where the checks in the loop would prove
  // little.
  EXPECT_GT(last_counter, 0) << "seed " << ::testing::UnitTest::GetInstance()->random_seed();
  // The next writer leaves nothing but the file behind.
  store_->SetCacheMode(1);
  Select();
  ASSERT_EQ(store_->WriteString("after", "1"), 1);
  ASSERT_EQ(store_->CloseFile(), 1);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"store.ini"});
}

TEST_F(IniCacheProcessTest, AFlushKeepsALinkAndTheMode) {
  const std::string target = dir_.Write("target.ini", "[Main]\r\nk=1\r\n");
  // A new file put in the target's place would not have this mode by itself, and a rename onto the
  // link would replace the link.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const std::string link = dir_.File("link.ini");
  fs::create_symlink(target, link);
  store_->SetCacheMode(1);
  ASSERT_EQ(store_->SetFileSection(link.c_str(), "Main"), 1);
  ASSERT_EQ(store_->WriteString("k", "2"), 1);
  ASSERT_EQ(store_->CloseFile(), 1);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileText(target), "[Main]\r\nk=2\r\n");
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // A section deletion on disk keeps them too.
  store_->SetCacheMode(0);
  // Main is the only section, so the target ends up empty but must still exist with its mode.
  ASSERT_EQ(store_->DeleteSection(link.c_str(), "Main", 1), 1);
  EXPECT_EQ(ReadFileText(target), "");
  EXPECT_TRUE(fs::is_symlink(link));
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace orvak::testing
