// A copy over an existing file killed at random moments: the target holds
// the old content or the new, whole, never a mix; and no other name is left
// but the one the next copy of that target removes.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"
#include "os/system_call_faults.h"
#include "platform/file_operations.h"
#include "platform/shell_operation.h"
#include "support/stress_scale.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;

// Large enough that a copy takes a few milliseconds, so that the kills
// land inside copies.
constexpr size_t kFileSize = 4 << 20;
// The name a copy gives the new content just before it renames it over
// the target: a copy killed between the two leaves it, and the next copy
// of that target removes it.
constexpr char kPendingName[] = ".target.bin.orvak-tmp";

std::string Pattern(char seed) {
  std::string content(kFileSize, '\0');
  for (size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<char>(seed + i * 31 + i / 4093);
  }
  return content;
}

// The file holds expected, read plainly in pieces (a stream and a whole
// copy of the content are slow under the sanitizers).
bool Holds(const std::string& path, const std::string& expected) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  static char buffer[256 * 1024];
  size_t offset = 0;
  bool same = true;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got <= 0) {
      same = same && got == 0 && offset == expected.size();
      break;
    }
    const size_t count = static_cast<size_t>(got);
    if (offset + count > expected.size() || memcmp(buffer, expected.data() + offset, count) != 0) {
      same = false;
      break;
    }
    offset += count;
  }
  close(fd);
  return same;
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct KillRow {
  const char* name;
  // The file system refuses unnamed temporary files: the copy names its
  // new file from the start.
  bool named_temp;
  int kills;
};

void PrintTo(const KillRow& row, std::ostream* out) { *out << row.name; }

class KilledCopyTest : public ::testing::TestWithParam<KillRow> {};

// A tmpfs over the test's directory where the process may mount one (in a
// mount namespace of its own), so that the copies and checks run at memory
// speed; the rename they rely on is the same on every file system.
class TmpfsOver {
 public:
  explicit TmpfsOver(const std::string& directory) : directory_(directory) {
    static const bool kPrivate = unshare(CLONE_NEWNS) == 0 &&
                                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    mounted_ = kPrivate && mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=64m") == 0;
  }
  ~TmpfsOver() {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
  }

 private:
  std::string directory_;
  bool mounted_ = false;
};

TEST_P(KilledCopyTest, LeavesTheOldOrTheNewFileWhole) {
  const KillRow& row = GetParam();
  TempDir dir;
  const TmpfsOver tmpfs(dir.path());
  const std::string old_content = Pattern('o');
  const std::string new_content = Pattern('n');
  const std::string old_source = dir.Write("old.src", old_content);
  const std::string new_source = dir.Write("new.src", new_content);
  const std::string target = dir.Write("target.bin", old_content);
  const auto copy = [&](long i) {
    const std::string& source = i % 2 == 0 ? new_source : old_source;
    return platform::CopyFileOver(source.c_str(), target.c_str());
  };
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  // A copy takes some milliseconds: the kills fall on every step of the
  // next copies.
  std::uniform_int_distribution<int> microseconds(0, 8000);
  int pending_seen = 0;
  const int kills = row.kills * StressScale();
  RecordProperty("kills", kills);
  for (int round = 0; round < kills; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t copier = fork();
    if (copier == 0) {
      close(ready[0]);
      if (row.named_temp) platform::sys::RefuseCalls("open_unnamed", EOPNOTSUPP);
      for (long i = 0;; ++i) {
        if (!copy(i)) _exit(1);
        if (i == 0 && write(ready[1], "c", 1) != 1) _exit(1);
      }
    }
    ASSERT_GT(copier, 0);
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
    kill(copier, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(copier, &status, 0), copier);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copier failed on its own";
    ASSERT_TRUE(Holds(target, old_content) || Holds(target, new_content))
        << "kill " << round << ": the target holds a mix, seed "
        << ::testing::UnitTest::GetInstance()->random_seed();
    std::vector<std::string> names = NamesIn(dir.path());
    const auto pending = std::find(names.begin(), names.end(), kPendingName);
    if (pending != names.end()) {
      ++pending_seen;
      names.erase(pending);
    }
    ASSERT_EQ(names, (std::vector<std::string>{"new.src", "old.src", "target.bin"}))
        << "kill " << round;
  }
  // A name left behind is the next copy's to remove.
  if (row.named_temp) platform::sys::RefuseCalls("open_unnamed", EOPNOTSUPP);
  const bool copied = copy(0);
  platform::sys::RefuseCalls(nullptr, 0);
  ASSERT_TRUE(copied);
  EXPECT_TRUE(Holds(target, new_content));
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"new.src", "old.src", "target.bin"}));
  RecordProperty("pending_name_after_kill", pending_seen);
}

constexpr KillRow kKillRows[] = {
    {"UnnamedTemp", false, 200},
    {"NamedTemp", true, 50},
};

INSTANTIATE_TEST_SUITE_P(Rows, KilledCopyTest, ::testing::ValuesIn(kKillRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace orvak::testing
