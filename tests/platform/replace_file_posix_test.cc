// What a Linux file replacement keeps and leaves behind: a writer killed at
// any moment leaves the old or the new whole file and no other name (also
// where the file system has no unnamed temporary files), and a replaced
// file keeps its group, extended attributes and ACL.
#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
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
#include "os/posix/system_calls_posix.h"
#include "platform/profile.h"
#include "platform/replace_file.h"
#include "profile_test_support.h"
#include "replace_fault_check.h"
#include "support/stress_scale.h"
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
  // The file system refuses unnamed temporary files: the writer names its
  // temporary file from the start.
  bool named_temp;
  int kills;
  // Prepares the directory before each writer.
  void (*prepare)(const TempDir& dir);
  // The writer's i-th write (from 0).
  bool (*write)(const TempDir& dir, long i);
  // What is wrong with the directory after a kill ("" when nothing).
  std::string (*check)(const TempDir& dir, bool named_temp);
};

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

std::string CheckCountedFile(const TempDir& dir, bool /*named_temp*/) {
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
// at all, and nothing else is. A named temporary file is the one exception:
// the last writer's may be left, for the next writer of that file.
std::string CheckNewFiles(const TempDir& dir, bool named_temp) {
  static const std::regex kNewName("new[0-9]+\\.ini");
  static const std::regex kPendingNewName("\\.new[0-9]+\\.ini\\.orvak-tmp");
  int pending = 0;
  for (const std::string& name : DirectoryNames(dir.path())) {
    if (named_temp && std::regex_match(name, kPendingNewName) && ++pending == 1) continue;
    if (!std::regex_match(name, kNewName)) return "left behind: " + name;
    if (ReadFileText(dir.File(name)) != "[S]\r\nk=v\r\n") return name + " is not whole";
  }
  return "";
}

void PrintTo(const KillRow& row, std::ostream* out) { *out << row.name; }

constexpr KillRow kKillRows[] = {
    {"ExistingFile", false, 200, &WriteFixed, &WriteCounter, &CheckCountedFile},
    {"FirstWrites", false, 200, &EmptyDirectory, &WriteNewFile, &CheckNewFiles},
    {"ExistingFileNamedTemp", true, 100, &WriteFixed, &WriteCounter, &CheckCountedFile},
    {"FirstWritesNamedTemp", true, 100, &EmptyDirectory, &WriteNewFile, &CheckNewFiles},
};

// Makes this thread's replacements find no unnamed temporary files.
void RefuseUnnamedTempFiles(bool refuse) {
  platform::sys::RefuseCalls(refuse ? "open_unnamed" : nullptr, EOPNOTSUPP);
}

class KilledWriterTest : public ::testing::TestWithParam<KillRow> {};

TEST_P(KilledWriterTest, LeavesWholeFilesAndNothingElse) {
  const KillRow& row = GetParam();
  TempDir dir;
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  // After the first write: a write takes some milliseconds, so the kills
  // fall on every step of the next few writes.
  std::uniform_int_distribution<int> microseconds(0, 30000);
  int pending_seen = 0;
  const int kills = row.kills * StressScale();
  for (int round = 0; round < kills; ++round) {
    row.prepare(dir);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = Spawn([&] {
      close(ready[0]);
      RefuseUnnamedTempFiles(row.named_temp);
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
    const std::string wrong = row.check(dir, row.named_temp);
    ASSERT_EQ(wrong, "") << "kill " << round << ", seed "
                         << ::testing::UnitTest::GetInstance()->random_seed();
    if (std::filesystem::exists(dir.File(kPendingName))) ++pending_seen;
  }
  // A temporary name left behind is the next writer's to remove.
  RefuseUnnamedTempFiles(row.named_temp);
  const bool written = row.write(dir, kills);
  RefuseUnnamedTempFiles(false);
  ASSERT_TRUE(written);
  const std::vector<std::string> names = DirectoryNames(dir.path());
  EXPECT_EQ(std::count(names.begin(), names.end(), kPendingName), 0);
  RecordProperty("pending_name_after_kill", pending_seen);
  RecordProperty("kills", kills);
}

INSTANTIATE_TEST_SUITE_P(Rows, KilledWriterTest, ::testing::ValuesIn(kKillRows),
                         [](const auto& row) { return std::string(row.param.name); });

// A file system without unnamed temporary files: the replacement writes a
// named one, and every failed call still leaves the old file and nothing
// else.
class NamedTempFaultTest : public ::testing::TestWithParam<FaultRow> {
 protected:
  NamedTempFaultTest() { RefuseUnnamedTempFiles(true); }
  ~NamedTempFaultTest() override {
    RefuseUnnamedTempFiles(false);
    platform::FailReplaceSystemCall(0);
  }
};

TEST_P(NamedTempFaultTest, EveryFailedCallLeavesTheOldFileAndNothingElse) {
  ExpectEveryFailedCallLeavesTheOldFile(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, NamedTempFaultTest, ::testing::ValuesIn(kFaultRows),
                         [](const auto& row) { return std::string(row.param.name); });

// --- What a replaced file keeps ---------------------------------------------

struct Account {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary
};

// Runs write in a child process as account; its exit status (0: the write
// succeeded).
int WriteAs(const Account& account, const std::function<bool()>& write) {
  return ExitStatusOf(Spawn([&] {
    if (setgroups(account.groups.size(), account.groups.data()) != 0 ||
        setresgid(account.gid, account.gid, account.gid) != 0 ||
        setresuid(account.uid, account.uid, account.uid) != 0) {
      return 3;
    }
    return write() ? 0 : 1;
  }));
}

gid_t GroupId(const char* name, gid_t fallback) {
  const struct group* entry = getgrnam(name);
  return entry != nullptr ? entry->gr_gid : fallback;
}

uid_t UserId(const char* name, uid_t fallback) {
  const struct passwd* entry = getpwnam(name);
  return entry != nullptr ? entry->pw_uid : fallback;
}

struct Accounts {
  gid_t daemon_group = GroupId("daemon", 1);
  uid_t nobody = UserId("nobody", 65534);
  gid_t nogroup = GroupId("nogroup", 65534);
  Account root{0, 0, {0}};
  Account member{nobody, nogroup, {nogroup, daemon_group}};
  // A second member of the group, with no account of its own.
  Account other_member{nobody - 1, nogroup, {nogroup, daemon_group}};
  Account outsider{nobody, nogroup, {nogroup}};
};

const Accounts& Users() {
  static const Accounts accounts;
  return accounts;
}

// A file (owner, group, mode) in a directory (group, mode) rewritten by
// writers one after the other; what the file is afterwards.
struct OwnershipRow {
  const char* name;
  gid_t directory_group;
  mode_t directory_mode;
  uid_t file_owner;
  gid_t file_group;
  mode_t file_mode;
  std::vector<Account> writers;
  uid_t owner_after;
  gid_t group_after;
};

void PrintTo(const OwnershipRow& row, std::ostream* out) { *out << row.name; }

std::vector<OwnershipRow> OwnershipRows() {
  const Accounts& u = Users();
  return {
      // Only a privileged writer can give the file away; a member of the
      // file's group keeps the group, so the group's next writer may write.
      {"GroupMembersKeepTheGroup",
       0,
       0777,
       0,
       u.daemon_group,
       0664,
       {u.member, u.other_member},
       u.other_member.uid,
       u.daemon_group},
      {"PrivilegedWriterKeepsOwnerAndGroup",
       0,
       0755,
       1,
       u.daemon_group,
       0640,
       {u.root},
       1,
       u.daemon_group},
      // A set-group-ID directory gives new files its group; the replacement
      // keeps the file's.
      {"SetGroupIdDirectoryDoesNotChangeTheGroup",
       u.daemon_group,
       02775,
       0,
       0,
       0644,
       {u.root},
       0,
       0},
      // Neither owner nor group can be kept: the file becomes the writer's,
      // as any file it creates.
      {"OutsiderMakesTheFileItsOwn",
       0,
       0777,
       0,
       u.daemon_group,
       0666,
       {u.outsider},
       u.nobody,
       u.nogroup},
  };
}

class OwnershipTest : public ::testing::TestWithParam<OwnershipRow> {};

TEST_P(OwnershipTest, ReplacementKeepsWhatTheWriterMayKeep) {
  if (geteuid() != 0) GTEST_SKIP() << "only a privileged user can set up other users' files";
  const OwnershipRow& row = GetParam();
  TempDir base;
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
  const std::string directory = base.File("shared");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  ASSERT_EQ(chown(directory.c_str(), 0, row.directory_group), 0);
  ASSERT_EQ(chmod(directory.c_str(), row.directory_mode), 0);
  const std::string file = directory + "/x.ini";
  ASSERT_TRUE(platform::ReplaceFileContents(file.c_str(), "[S]\r\nk=0\r\n"));
  ASSERT_EQ(chown(file.c_str(), row.file_owner, row.file_group), 0);
  ASSERT_EQ(chmod(file.c_str(), row.file_mode), 0);

  for (size_t w = 0; w < row.writers.size(); ++w) {
    const std::string value = std::to_string(w + 1);
    EXPECT_EQ(WriteAs(row.writers[w],
                      [&] { return WriteProfileString("S", "k", value.c_str(), file.c_str()); }),
              0)
        << "writer " << w;
    EXPECT_EQ(ReadFileText(file), "[S]\r\nk=" + value + "\r\n") << "writer " << w;
  }
  struct stat after;
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, row.owner_after);
  EXPECT_EQ(after.st_gid, row.group_after);
  EXPECT_EQ(after.st_mode & 07777, row.file_mode);
}

INSTANTIATE_TEST_SUITE_P(Rows, OwnershipTest, ::testing::ValuesIn(OwnershipRows()),
                         [](const auto& row) { return std::string(row.param.name); });

// An access ACL as the kernel stores it (system.posix_acl_access): the
// owner rw, user 1 r, the owning group r, mask rw, others r.
std::string AccessAcl() {
  struct Entry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
  };
  constexpr uint32_t kVersion = 2;
  constexpr uint32_t kNoId = UINT32_MAX;
  const Entry entries[] = {
      {0x01, 6, kNoId}, {0x02, 4, 1}, {0x04, 4, kNoId}, {0x10, 6, kNoId}, {0x20, 4, kNoId}};
  std::string acl(reinterpret_cast<const char*>(&kVersion), sizeof(kVersion));
  acl.append(reinterpret_cast<const char*>(entries), sizeof(entries));
  return acl;
}

std::string AttributeOf(const std::string& file, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = getxattr(file.c_str(), name, value.data(), value.size());
  if (size < 0) return "<none>";
  value.resize(static_cast<size_t>(size));
  return value;
}

TEST(ReplaceFileAttributes, ExtendedAttributesAndAclSurviveARewrite) {
  TempDir dir;
  const std::string file = dir.Write("x.ini", "[S]\r\nk=0\r\n");
  const std::string acl = AccessAcl();
  const std::pair<const char*, std::string> attributes[] = {
      {"user.orvak.note", std::string("kept\0bytes", 10)},
      {"system.posix_acl_access", acl},
  };
  for (const auto& [name, value] : attributes) {
    if (setxattr(file.c_str(), name, value.data(), value.size(), 0) != 0) {
      GTEST_SKIP() << "this file system keeps no " << name << ": " << strerror(errno);
    }
  }
  struct stat before;
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  ASSERT_TRUE(WriteProfileString("S", "k", "1", file.c_str()));
  EXPECT_EQ(ReadFileText(file), "[S]\r\nk=1\r\n");
  for (const auto& [name, value] : attributes) EXPECT_EQ(AttributeOf(file, name), value) << name;
  struct stat after;
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

}  // namespace
}  // namespace orvak::testing
