// What the Linux build does beyond the Windows calls it stands in for: the
// freedesktop.org trash, and symbolic links, which no recursive operation
// follows into a directory.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"
#include "platform/file_operations.h"
#include "platform/shell_operation.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;
using platform::ShellFunction;

// Runs deletes, copies and moves on real files in temporary directories and then inspects what is
// on disk. TrashTest points the two environment variables that locate the home trash below its own
// directory, so kToTrash deletions land under trash_, where the tests read back both the item and
// its info record. LinkTest builds a tree with links into a second directory and checks that the
// file there survives. The environment and the current directory belong to the whole process, so a
// test that changes either must put it back.
constexpr uint16_t kToTrash =
    platform::kShellNoConfirmation | platform::kShellAllowUndo | platform::kShellNoErrorUi;

// The home trash of the test: XDG_DATA_HOME and HOME point into the test's
// temporary directory for its duration, so the user's own trash is never
// touched.
class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Save("XDG_DATA_HOME", &saved_data_);
    Save("HOME", &saved_home_);
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    setenv("HOME", dir_.File("home").c_str(), 1);
  }
  void TearDown() override {
    Restore("XDG_DATA_HOME", saved_data_);
    Restore("HOME", saved_home_);
  }
  // Stores the variable in value, or a string of one NUL byte when it is unset. An environment
  // value cannot contain a NUL, so this differs from a variable that is set but empty.
  static void Save(const char* name, std::string* value) {
    const char* current = getenv(name);
    *value = current != nullptr ? current : std::string(1, '\0');
  }
  static void Restore(const char* name, const std::string& value) {
    if (value == std::string(1, '\0')) {
      // An unset variable must become unset again; passing the marker to setenv would leave it
      // defined as an empty string.
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
  }

  // Members initialise in this order: data_ needs dir_ and trash_ needs data_, so the order must
  // stay.
  TempDir dir_;
  std::string data_ = dir_.File("data");
  std::string trash_ = data_ + "/Trash";
  std::string saved_data_;
  std::string saved_home_;
};

TEST_F(TrashTest, ItemAndItsInfoGoToTheHomeTrash) {
  // The space and the percent sign tell the two namings apart: the item under files keeps its name
  // as it is, while the Path line escapes them as %20 and %25.
  const std::string file = Put(dir_.path(), "sp ace%.txt", "content");
  ASSERT_EQ(Shell(ShellFunction::kDelete, file, "", kToTrash), 0u);
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(ReadFileText(trash_ + "/files/sp ace%.txt"), "content");
  const std::string info = ReadFileText(trash_ + "/info/sp ace%.txt.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
  EXPECT_NE(info.find("Path=" + dir_.path() + "/sp%20ace%25.txt\n"), std::string::npos) << info;
  EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos) << info;
  EXPECT_EQ(fs::status(trash_).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(TrashTest, SameNameTrashedAgainNeverReplacesTheFirst) {
  const std::string file = dir_.File("twice.txt");
  for (const char* content : {"first", "second", "third"}) {
    Put(dir_.path(), "twice.txt", content);
    ASSERT_EQ(Shell(ShellFunction::kDelete, file, "", kToTrash), 0u);
  }
  EXPECT_EQ(ReadFileText(trash_ + "/files/twice.txt"), "first");
  EXPECT_EQ(ReadFileText(trash_ + "/files/twice.txt.2"), "second");
  EXPECT_EQ(ReadFileText(trash_ + "/files/twice.txt.3"), "third");
  EXPECT_TRUE(Exists(trash_ + "/info/twice.txt.3.trashinfo"));
}

TEST_F(TrashTest, DirectoryAndRelativeNamesAndWildcards) {
  Put(dir_.path(), "tree/a/b.txt", "b");
  ASSERT_EQ(Shell(ShellFunction::kDelete, dir_.File("tree"), "", kToTrash), 0u);
  EXPECT_EQ(ReadFileText(trash_ + "/files/tree/a/b.txt"), "b");
  // A relative name is recorded with its full path.
  const std::string previous = fs::current_path().string();
  fs::current_path(dir_.path());
  Put(dir_.path(), "rel.txt", "rel");
  const uint32_t result = Shell(ShellFunction::kDelete, "rel.txt", "", kToTrash);
  // The directory is put back before result is asserted, since a failing ASSERT returns at once
  // and would leave later tests running inside this one's directory.
  fs::current_path(previous);
  ASSERT_EQ(result, 0u);
  EXPECT_NE(
      ReadFileText(trash_ + "/info/rel.txt.trashinfo").find("Path=" + dir_.path() + "/rel.txt"),
      std::string::npos);
  Put(dir_.path(), "w/one.log", "1");
  Put(dir_.path(), "w/two.log", "2");
  ASSERT_EQ(Shell(ShellFunction::kDelete, dir_.File("w/*.log"), "", kToTrash), 0u);
  EXPECT_TRUE(Exists(trash_ + "/files/one.log"));
  EXPECT_TRUE(Exists(trash_ + "/files/two.log"));
  EXPECT_TRUE(Exists(dir_.File("w")));
}

// Where no trash can take an item, it is deleted for good, as Windows does
// without asking.
TEST_F(TrashTest, AnItemNoTrashTakesIsDeleted) {
  Put(dir_.path(), "blocker", "a file where the data directory would be");
  // blocker is a regular file, so no directory can be created below it and the home trash cannot
  // exist. TearDown still restores the values saved in SetUp.
  setenv("XDG_DATA_HOME", dir_.File("blocker/data").c_str(), 1);
  const std::string file = Put(dir_.path(), "gone.txt", "x");
  ASSERT_EQ(Shell(ShellFunction::kDelete, file, "", kToTrash), 0u);
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(TreeOf(dir_.path()), std::vector<std::string>{"blocker"});
}

// The tree lies in dir_ and its two links lead to outside_, a separate temporary directory, so
// damage done through a link shows up there.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Put(outside_, "precious.txt", "precious");
    Put(dir_.path(), "tree/file.txt", "file");
    fs::create_directory_symlink(outside_, dir_.File("tree/dirlink"));
    fs::create_symlink(Below(outside_, "precious.txt"), dir_.File("tree/filelink"));
  }
  TempDir dir_;
  TempDir outside_dir_;
  std::string outside_ = outside_dir_.path();
};

TEST_F(LinkTest, DeleteRemovesLinksNotWhatTheyPointTo) {
  // The flags leave out kShellAllowUndo; this fixture does not redirect the trash.
  ASSERT_EQ(Shell(ShellFunction::kDelete, dir_.File("tree"), "", platform::kShellNoConfirmation),
            0u);
  EXPECT_FALSE(Exists(dir_.File("tree")));
  EXPECT_EQ(ReadFileText(Below(outside_, "precious.txt")), "precious");
  // A link named directly goes, and only the link.
  fs::create_directory_symlink(outside_, dir_.File("direct"));
  ASSERT_EQ(Shell(ShellFunction::kDelete, dir_.File("direct"), "", platform::kShellNoConfirmation),
            0u);
  EXPECT_EQ(ReadFileText(Below(outside_, "precious.txt")), "precious");
}

TEST_F(LinkTest, CopyReproducesLinks) {
  ASSERT_EQ(Shell(ShellFunction::kCopy, dir_.File("tree"), dir_.File("copy"),
                  platform::kShellNoConfirmation),
            0u);
  EXPECT_TRUE(fs::is_symlink(dir_.File("copy/dirlink")));
  EXPECT_EQ(fs::read_symlink(dir_.File("copy/dirlink")), fs::path(outside_));
  EXPECT_TRUE(fs::is_symlink(dir_.File("copy/filelink")));
  EXPECT_EQ(TreeOf(outside_), std::vector<std::string>{"precious.txt"});
}

TEST_F(LinkTest, CopyOrMoveOntoTheSameFileThroughALinkEmptiesNothing) {
  const std::string target = dir_.File("tree/filelink");
  const std::string source = Below(outside_, "precious.txt");
  // Source and target are one file, so opening the target with truncation would empty the source
  // before its first byte is read.
  EXPECT_FALSE(platform::CopyFileOver(source.c_str(), target.c_str()));
  EXPECT_NE(Shell(ShellFunction::kCopy, source, target, platform::kShellNoConfirmation), 0u);
  const std::string hard = dir_.File("hard.txt");
  // A hard link is a second name for the same file, so neither path shows a link to detect.
  // Creating one needs both temporary directories on one file system.
  fs::create_hard_link(source, hard);
  EXPECT_FALSE(platform::CopyFileOver(hard.c_str(), source.c_str()));
  // POSIX rename between two hard links of one file reports success and leaves both names, so
  // refusing the move takes a check of its own.
  EXPECT_FALSE(platform::MovePath(hard.c_str(), source.c_str()));
  EXPECT_NE(Shell(ShellFunction::kMove, hard, source, platform::kShellNoConfirmation), 0u);
  EXPECT_EQ(ReadFileText(source), "precious");
  EXPECT_EQ(ReadFileText(hard), "precious");
}

}  // namespace
}  // namespace orvak::testing
