// The writers in a shared directory (sticky and world-writable, as /tmp)
// against another local user: a child process that drops to nobody plants
// a link or a file, and the writer runs as the test's user. Neither can
// steer a write elsewhere, make the writer take over a planted file, or
// stop the owner's writes; a lock held for ever makes a writer give up
// after its limit instead of waiting for ever.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "os/system_call_faults.h"
#include "platform/append_file.h"
#include "platform/file.h"
#include "platform/posix/file_copy_posix.h"
#include "platform/profile.h"
#include "platform/replace_file.h"
#include "platform/write_refusal.h"
#include "profile_test_support.h"
#include "support/other_user.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

using platform::WriteKind;
using platform::WriteRefusal;
using platform::WriteRefusalOf;

constexpr char kSecret[] = "[General]\r\nuser=Bob\r\n";

uid_t OwnerOf(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool CloseHandle(platform::FileHandle handle) {
  if (handle == platform::kInvalidFile) return false;
  const bool written = platform::WriteToFile(handle, "x", 1, nullptr);
  return platform::CloseFileHandle(handle) != 0 && written;
}

// One write of the module at path, as a caller asks for it.
struct WriterRow {
  const char* name;
  std::function<bool(const std::string& path)> write;
  // What the writers say afterwards of a link planted there.
  WriteKind kind;
};

std::vector<WriterRow> Writers() {
  return {
      {"ProfileWrite",
       [](const std::string& p) {
         return platform::WriteProfileString("General", "user", "Ann", p.c_str());
       },
       WriteKind::kReplacement},
      {"ProfileKeyDeletion",
       [](const std::string& p) {
         return platform::DeleteProfileKey("General", "user", p.c_str());
       },
       WriteKind::kReplacement},
      {"ProfileEdit",
       [](const std::string& p) {
         return platform::EditProfileFile(p.c_str(), [](std::string& content) {
           content += "[General]\r\n";
           return true;
         });
       },
       WriteKind::kReplacement},
      {"ProfileRewrite",
       [](const std::string& p) {
         return platform::RewriteProfileFile(
             p.c_str(), [](const platform::ByteSink& write) { return write("[General]\r\n"); });
       },
       WriteKind::kReplacement},
      {"Replacement",
       [](const std::string& p) { return platform::ReplaceFileContents(p.c_str(), "new"); },
       WriteKind::kReplacement},
      {"FileWriteOpenAlways",
       [](const std::string& p) {
         return CloseHandle(platform::OpenFileHandle(p.c_str(), platform::FileAccess::kWrite,
                                                     platform::FileCreation::kOpenAlways));
       },
       WriteKind::kInPlace},
      {"FileWriteCreateAlways",
       [](const std::string& p) {
         return CloseHandle(platform::OpenFileHandle(p.c_str(), platform::FileAccess::kWrite,
                                                     platform::FileCreation::kCreateAlways));
       },
       WriteKind::kInPlace},
      {"Append",
       [](const std::string& p) { return CloseHandle(platform::OpenFileForAppend(p.c_str())); },
       WriteKind::kInPlace},
  };
}

std::string RowName(const ::testing::TestParamInfo<WriterRow>& info) { return info.param.name; }
void PrintTo(const WriterRow& row, std::ostream* out) { *out << row.name; }

class SharedDirectoryTest : public ::testing::TestWithParam<WriterRow> {
 protected:
  void SetUp() override {
    const std::string why = WhyNoOtherUser();
    if (!why.empty()) GTEST_SKIP() << why;
    shared_ = MakeSharedDirectory(dir_);
    secret_ = dir_.Write("secret.conf", kSecret);
    chmod(secret_.c_str(), 0600);
  }

  TempDir dir_;
  std::string shared_;
  std::string secret_;
};

// A link that nobody planted is not followed: the file it names keeps its
// content, and a missing one is not created.
TEST_P(SharedDirectoryTest, PlantedLinkIsNotFollowed) {
  const WriterRow& row = GetParam();
  const std::string link = shared_ + "/app.ini";
  ASSERT_TRUE(PlantLink(secret_, link));
  EXPECT_FALSE(row.write(link));
  EXPECT_EQ(ReadFileText(secret_), kSecret);
  EXPECT_EQ(WriteRefusalOf(link.c_str(), row.kind), WriteRefusal::kPlantedLink);

  const std::string dangling = shared_ + "/dangling.ini";
  const std::string missing = dir_.File("created.conf");
  ASSERT_TRUE(PlantLink(missing, dangling));
  EXPECT_FALSE(row.write(dangling));
  EXPECT_FALSE(Exists(missing));
  EXPECT_EQ(OwnerOf(dangling), kNobody);  // the planted link stays as it was
}

// The writer's own link there, and a link of nobody's in an ordinary
// directory, are followed as before.
TEST_P(SharedDirectoryTest, OwnLinksAndLinksElsewhereAreFollowed) {
  const WriterRow& row = GetParam();
  const std::string own = shared_ + "/own.ini";
  ASSERT_EQ(symlink(secret_.c_str(), own.c_str()), 0);
  EXPECT_TRUE(row.write(own));
  EXPECT_NE(ReadFileText(secret_), kSecret);

  const std::string ordinary = dir_.File("ordinary");
  ASSERT_EQ(mkdir(ordinary.c_str(), 0777), 0);
  ASSERT_EQ(chmod(ordinary.c_str(), 0777), 0);
  const std::string other = dir_.Write("other.conf", kSecret);
  ASSERT_TRUE(PlantLink(other, ordinary + "/app.ini"));
  EXPECT_TRUE(row.write(ordinary + "/app.ini"));
  EXPECT_NE(ReadFileText(other), kSecret);
}

// A file that nobody created first is not taken over by a write that
// would have created it: it keeps its content and nobody's writes are not
// made the writer's.
TEST_P(SharedDirectoryTest, PlantedFileIsNotTakenOver) {
  const WriterRow& row = GetParam();
  const std::string file = shared_ + "/app.ini";
  ASSERT_TRUE(PlantFile(file, kSecret));
  EXPECT_FALSE(row.write(file));
  EXPECT_EQ(ReadFileText(file), kSecret);
  EXPECT_EQ(OwnerOf(file), kNobody);
  EXPECT_EQ(WriteRefusalOf(file.c_str(), row.kind), WriteRefusal::kPlantedFile);
}

INSTANTIATE_TEST_SUITE_P(Writers, SharedDirectoryTest, ::testing::ValuesIn(Writers()), RowName);

// A write that only opens an existing file does not create it: it may
// open nobody's file, as the system lets it.
TEST(SharedDirectoryOpenTest, OpeningAnExistingFileIsNotCreating) {
  const std::string why = WhyNoOtherUser();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string file = MakeSharedDirectory(dir) + "/app.ini";
  ASSERT_TRUE(PlantFile(file, kSecret));
  EXPECT_TRUE(CloseHandle(platform::OpenFileHandle(file.c_str(), platform::FileAccess::kWrite,
                                                   platform::FileCreation::kOpenExisting)));
}

TEST(SharedDirectoryCopyTest, CopyOntoAPlantedFileIsRefused) {
  const std::string why = WhyNoOtherUser();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string target = MakeSharedDirectory(dir) + "/copy.ini";
  ASSERT_TRUE(PlantFile(target, kSecret));
  const std::string source = dir.Write("source.ini", "[S]\r\nk=v\r\n");
  const platform::CopyRules rules{true, platform::ReadOnlyTarget::kRefuse, true};
  EXPECT_EQ(platform::CopyFileByPath(source.c_str(), target.c_str(), rules), EACCES);
  EXPECT_EQ(ReadFileText(target), kSecret);
  EXPECT_EQ(OwnerOf(target), kNobody);
}

// --- The temporary name --------------------------------------------------

struct TempRow {
  const char* name;
  bool named_temp;  // the file system refuses unnamed temporary files
};

void PrintTo(const TempRow& row, std::ostream* out) { *out << row.name; }

class TemporaryNameTest : public ::testing::TestWithParam<TempRow> {
 protected:
  void SetUp() override {
    if (GetParam().named_temp) platform::sys::RefuseCalls("open_unnamed", EOPNOTSUPP);
  }
  void TearDown() override { platform::sys::RefuseCalls(nullptr, 0); }
};

// nobody's file at the writer's temporary name neither stops the owner's
// writes nor is written or removed by them.
TEST_P(TemporaryNameTest, PlantedTemporaryFileNeitherBlocksNorIsTouched) {
  const std::string why = WhyNoOtherUser();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string shared = MakeSharedDirectory(dir);
  const std::string file = shared + "/mine.ini";
  const std::string planted = shared + "/.mine.ini.orvak-tmp";
  ASSERT_TRUE(PlantFile(planted, "nobody's"));
  for (const char* value : {"1", "2", "3"}) {
    EXPECT_TRUE(platform::WriteProfileString("S", "k", value, file.c_str())) << value;
    EXPECT_EQ(ReadFileText(file), std::string("[S]\r\nk=") + value + "\r\n");
  }
  EXPECT_EQ(ReadFileText(planted), "nobody's");
  EXPECT_EQ(OwnerOf(planted), kNobody);
  EXPECT_EQ(DirectoryNames(shared).size(), 2u);  // mine.ini and the planted file
}

// The writer's own leftover (a killed run's) is removed by the next write
// of the file, also when that write changes nothing; with nobody's file at
// the usual name, the writer's own names are cleared as well.
TEST_P(TemporaryNameTest, OwnLeftoverIsRemovedByAWriteThatChangesNothing) {
  TempDir dir;
  const std::string file = dir.Write("mine.ini", "[S]\r\nk=1\r\n");
  const std::string leftover = dir.Write(".mine.ini.orvak-tmp", "killed");
  EXPECT_TRUE(platform::WriteProfileString("S", "k", "1", file.c_str()));
  EXPECT_FALSE(Exists(leftover));

  const std::string why = WhyNoOtherUser();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string shared = MakeSharedDirectory(dir);
  const std::string shared_file = shared + "/mine.ini";
  ASSERT_TRUE(platform::WriteProfileString("S", "k", "1", shared_file.c_str()));
  ASSERT_TRUE(PlantFile(shared + "/.mine.ini.orvak-tmp", "nobody's"));
  const std::string own = shared + "/.mine.ini.orvak-tmp.0123456789abcdef";
  std::filesystem::copy_file(file, own);
  EXPECT_TRUE(platform::DeleteProfileKey("S", "missing", shared_file.c_str()));
  EXPECT_FALSE(Exists(own));
  EXPECT_TRUE(Exists(shared + "/.mine.ini.orvak-tmp"));
}

INSTANTIATE_TEST_SUITE_P(Rows, TemporaryNameTest,
                         ::testing::Values(TempRow{"UnnamedTemporaryFiles", false},
                                           TempRow{"NamedTemporaryFiles", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// --- Locks held by another process -----------------------------------------

// Runs write in a child process and waits at most a few seconds for it: its
// exit status (0: the write succeeded), or -2 when it still waited and was
// killed.
int WriteWithin(const std::function<bool()>& write, std::chrono::seconds patience) {
  const pid_t pid = fork();
  if (pid == 0) _exit(write() ? 0 : 1);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct LockRow {
  const char* name;
  bool file_exists;  // else the directory is what the writers lock
};

void PrintTo(const LockRow& row, std::ostream* out) { *out << row.name; }

class LockWaitTest : public ::testing::TestWithParam<LockRow> {
 protected:
  void TearDown() override { platform::SetLockWaitLimit(platform::kDefaultLockWaitMs); }
};

// A shared lock that another holder keeps for ever: the writer gives up
// after its limit with nothing written, and says that the file is locked.
TEST_P(LockWaitTest, WriterGivesUpAfterItsLimit) {
  TempDir dir;
  const std::string file = dir.File("app.ini");
  if (GetParam().file_exists) dir.Write("app.ini", "[S]\r\nk=1\r\n");
  const int held = open(GetParam().file_exists ? file.c_str() : dir.path().c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  platform::SetLockWaitLimit(200);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(WriteWithin([&] { return platform::WriteProfileString("S", "k", "2", file.c_str()); },
                        std::chrono::seconds(20)),
            1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(ReadFileText(file), GetParam().file_exists ? "[S]\r\nk=1\r\n" : "");
  EXPECT_EQ(WriteRefusalOf(file.c_str(), WriteKind::kReplacement), WriteRefusal::kLocked);
  close(held);
  EXPECT_TRUE(platform::WriteProfileString("S", "k", "2", file.c_str()));
  EXPECT_EQ(WriteRefusalOf(file.c_str(), WriteKind::kReplacement), WriteRefusal::kNone);
}

INSTANTIATE_TEST_SUITE_P(Rows, LockWaitTest,
                         ::testing::Values(LockRow{"LockedFile", true},
                                           LockRow{"LockedDirectoryOfAMissingFile", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// --- A writable file in a directory that takes no new file -----------------

// The file is replaced as a whole, never written in place: nobody's own
// writable file in a directory nobody cannot write is refused, unchanged,
// and the reason says why.
TEST(ReadOnlyDirectoryTest, WritableFileIsRefusedWithTheReason) {
  const std::string why = WhyNoOtherUser();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string locked = dir.File("ro");
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  const std::string file = locked + "/app.ini";
  dir.Write("ro/app.ini", "[S]\r\nk=1\r\n");
  ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(RunAsNobody([&] {
              return !platform::WriteProfileString("S", "k", "2", file.c_str()) &&
                     WriteRefusalOf(file.c_str(), WriteKind::kReplacement) ==
                         WriteRefusal::kNoNewFiles;
            }),
            0);
  EXPECT_EQ(ReadFileText(file), "[S]\r\nk=1\r\n");
}

}  // namespace
}  // namespace orvak::testing
