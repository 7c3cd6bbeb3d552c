// The platform seam of the file-system component, run natively and under
// Wine: directory search, directory creation, moves and copies, the
// temporary directory and the shell's delete, copy and move.
#include <stdint.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"
#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/file_operations.h"
#include "platform/path_rules.h"
#include "platform/shell_operation.h"
#include "platform/temp_path.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;
using platform::DirectoryEntry;
using platform::DirectorySearch;
using platform::SearchDetail;
using platform::ShellFunction;

// Every name a search lists, in order.
std::vector<std::string> Search(const std::string& pattern) {
  std::vector<std::string> names;
  DirectorySearch search;
  DirectoryEntry entry;
  // Open already delivers the first match in entry, so its name is stored before Next is called. A
  // failed Open skips the loop, so a bad pattern and a pattern without matches both give an empty
  // list.
  for (bool found = search.Open(pattern.c_str(), SearchDetail::kFull, &entry); found;
       found = search.Next(&entry)) {
    names.push_back(entry.name);
  }
  return names;
}

// A set makes the comparison independent of the order in which the file system lists names.
// Erasing a name that is not there does nothing, so listings without the dot entries, as for
// "*.txt", pass through unchanged.
std::set<std::string> WithoutDots(const std::vector<std::string>& names) {
  std::set<std::string> set(names.begin(), names.end());
  set.erase(".");
  set.erase("..");
  return set;
}

// A directory with two .txt files, an empty file without an extension and a subdirectory, built
// anew for each test. The expected name sets and sizes below depend on exactly these entries.
class DirectorySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Put(dir_.path(), "b.txt", "bb");
    Put(dir_.path(), "a.txt", "a");
    Put(dir_.path(), "noext", "");
    MakeDir(dir_.path(), "sub");
  }
  std::string Pattern(const std::string& mask) const { return dir_.File(mask); }
  TempDir dir_;
};

TEST_F(DirectorySearchTest, ListsDotsFirstThenTheMatches) {
  const std::vector<std::string> names = Search(Pattern("*.*"));
  // Guards the two index accesses below; with fewer names the test stops here instead of reading
  // past the end.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");
  EXPECT_EQ(WithoutDots(names), (std::set<std::string>{"a.txt", "b.txt", "noext", "sub"}));
  EXPECT_EQ(WithoutDots(Search(Pattern("*.txt"))), (std::set<std::string>{"a.txt", "b.txt"}));
  // Compared as a vector without removing dots: a pattern with no wildcard must give exactly one
  // entry and no "." or "..".
  EXPECT_EQ(Search(Pattern("a.txt")), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(Search(Pattern("sub")), std::vector<std::string>{"sub"}) << "the entry itself";
  if (!RunningUnderWine()) {  // Wine 8 lists every name for "*."
    // A mask ending in a dot selects names without an extension, so both .txt files drop out while
    // the directory stays.
    EXPECT_EQ(WithoutDots(Search(Pattern("*."))), (std::set<std::string>{"noext", "sub"}));
  }
}

TEST_F(DirectorySearchTest, ReportsAttributesAndSizes) {
  DirectorySearch search;
  DirectoryEntry entry;
  ASSERT_TRUE(search.Open(Pattern("b.txt").c_str(), SearchDetail::kFull, &entry));
  EXPECT_EQ(entry.size, 2u);
  EXPECT_EQ(entry.attributes & platform::kAttributeDirectory, 0u);
  // The same search object is opened again without closing it first. entry still holds the size 2
  // of b.txt, so the zero size expected below also shows that the second Open overwrites the old
  // result.
  ASSERT_TRUE(search.Open(Pattern("sub").c_str(), SearchDetail::kFull, &entry));
  EXPECT_NE(entry.attributes & platform::kAttributeDirectory, 0u);
  EXPECT_EQ(entry.size, 0u);
}

TEST_F(DirectorySearchTest, FindsNothingForBadPatterns) {
  const std::string empty_dir = MakeDir(dir_.path(), "empty");
  // Dots are removed first, so it does not matter whether "*" lists them for an empty directory.
  EXPECT_EQ(WithoutDots(Search(Below(empty_dir, "*"))), std::set<std::string>{});
  // In turn: no matching name, a missing parent directory, a path ending in a separator with no
  // mask after it, an empty pattern, and a name of 300 characters, longer than the 255 that common
  // file systems allow in one name.
  const std::string patterns[] = {Pattern("nothing*"), Pattern("missing") + "\\*",
                                  dir_.path() + platform::kPathSeparator, "",
                                  Pattern(std::string(300, 'x') + "*")};
  for (const std::string& pattern : patterns) {
    // Shortened to keep the 300-character pattern from flooding the failure message.
    EXPECT_EQ(Search(pattern), std::vector<std::string>{}) << pattern.substr(0, 80);
  }
  DirectorySearch search;
  DirectoryEntry entry;
  EXPECT_FALSE(search.Open(nullptr, SearchDetail::kFull, &entry));
  // After an Open that failed, Next must report the end rather than touch a search that does not
  // exist.
  EXPECT_FALSE(search.Next(&entry));
}

class FileOperationsTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(FileOperationsTest, MakeDirectoryCreatesOneLevel) {
  const std::string one = dir_.File("one");
  EXPECT_TRUE(platform::MakeDirectory(one.c_str()));
  // Depends on the call above having made the directory: an existing one counts as failure, not as
  // success.
  EXPECT_FALSE(platform::MakeDirectory(one.c_str())) << "exists";
  // "x" does not exist, so creating "x/y" would take two levels, and the call must not fill in the
  // missing parent.
  EXPECT_FALSE(platform::MakeDirectory(Below(dir_.path(), "x/y").c_str())) << "parent missing";
  EXPECT_FALSE(platform::MakeDirectory(nullptr));
}

TEST_F(FileOperationsTest, MoveNeverReplacesAndRefusesItself) {
  const std::string a = Put(dir_.path(), "a.txt", "A");
  const std::string b = Put(dir_.path(), "b.txt", "B");
  EXPECT_FALSE(platform::MovePath(a.c_str(), b.c_str()));
  // A refusal must also leave the target's content alone, so the file is read back after the
  // failed move.
  EXPECT_EQ(ReadFileText(b), "B");
  // A plain POSIX rename of a file onto itself reports success, so this result needs an explicit
  // refusal.
  EXPECT_FALSE(platform::MovePath(a.c_str(), a.c_str()));
  EXPECT_EQ(ReadFileText(a), "A");
  const std::string moved = dir_.File("c.txt");
  EXPECT_TRUE(platform::MovePath(a.c_str(), moved.c_str()));
  EXPECT_EQ(ReadFileText(moved), "A");
  EXPECT_FALSE(Exists(a));
  const std::string tree = MakeDir(dir_.path(), "tree/inner");
  // A directory moves with its contents; the inner directory is looked up under the new name.
  EXPECT_TRUE(platform::MovePath(dir_.File("tree").c_str(), dir_.File("renamed").c_str()));
  EXPECT_TRUE(Exists(Below(dir_.path(), "renamed/inner")));
  EXPECT_FALSE(platform::MovePath(nullptr, moved.c_str()));
}

TEST_F(FileOperationsTest, CopyReplacesKeepingTimeAndReadOnly) {
  const std::string source = Put(dir_.path(), "src.txt", "new content");
  // Two days back, so a target stamped with the time of copying cannot match by chance.
  const auto old_time = fs::last_write_time(source) - std::chrono::hours(48);
  fs::last_write_time(source, old_time);
  // 24 characters against the source's 11: if the target were overwritten without being cut, the
  // old tail would remain and the comparison below would fail.
  const std::string target = Put(dir_.path(), "dst.txt", "older and longer content");
  ASSERT_TRUE(platform::CopyFileOver(source.c_str(), target.c_str()));
  EXPECT_EQ(ReadFileText(target), "new content");
  EXPECT_EQ(fs::last_write_time(target), old_time);

  // Windows has one read-only attribute instead of separate write bits, so write permission is
  // removed for owner, group and others alike.
  fs::permissions(source, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // This target does not exist yet, so a read-only attribute on it can come just from the source.
  const std::string copy = dir_.File("copy.txt");
  ASSERT_TRUE(platform::CopyFileOver(source.c_str(), copy.c_str()));
  EXPECT_NE(platform::GetPathAttributes(copy.c_str()) & platform::kAttributeReadOnly, 0u);
  if (!RunningUnderWine()) {  // Wine running as root replaces a read-only target
    EXPECT_FALSE(platform::CopyFileOver(target.c_str(), copy.c_str())) << "read-only target";
    EXPECT_EQ(ReadFileText(copy), "new content");
  }
  // Windows refuses to delete read-only files by default; with write access restored, neither file
  // blocks removal of the temporary directory.
  fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(source, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(FileOperationsTest, CopyRefusesItselfDirectoriesAndMissingParts) {
  const std::string file = Put(dir_.path(), "f.txt", "keep me");
  const std::string sub = MakeDir(dir_.path(), "sub");
  // Opening the target for writing would truncate the source before it is read, so the same path
  // has to be detected before anything is opened for output.
  EXPECT_FALSE(platform::CopyFileOver(file.c_str(), file.c_str()));
  EXPECT_EQ(ReadFileText(file), "keep me") << "never emptied";
  EXPECT_FALSE(platform::CopyFileOver(sub.c_str(), dir_.File("x").c_str()));
  EXPECT_FALSE(platform::CopyFileOver(file.c_str(), sub.c_str()));
  EXPECT_FALSE(platform::CopyFileOver(dir_.File("missing").c_str(), dir_.File("y").c_str()));
  EXPECT_FALSE(platform::CopyFileOver(file.c_str(), Below(dir_.path(), "no/dir/f").c_str()));
  // A missing source must be noticed before the target is created, otherwise an empty "y" would be
  // left behind.
  EXPECT_FALSE(Exists(dir_.File("y")));
}

TEST_F(FileOperationsTest, CopiesLargeFilesWhole) {
  // 3145745 bytes: several megabytes plus 17, so a copy working in blocks of a power of two must
  // also handle a short last block.
  std::string content(3 * 1024 * 1024 + 17, '\0');
  // i * 7 alone repeats every 256 bytes; adding i / 4096 makes neighbouring 4 KiB blocks differ.
  // Byte 0 is 0, while byte 4096 is 28672 + 1, which is 1 after the cast, so a repeated or swapped
  // neighbouring block is noticed.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
  const std::string source = Put(dir_.path(), "big.bin", content);
  const std::string target = dir_.File("big.copy");
  ASSERT_TRUE(platform::CopyFileOver(source.c_str(), target.c_str()));
  // A plain truth check, because EXPECT_EQ would print both strings of over 3 MB on failure.
  EXPECT_TRUE(ReadFileText(target) == content);
}

TEST(TempPathTest, EndsInSeparatorAndNeedsRoom) {
  char path[260] = {};
  ASSERT_EQ(platform::GetTempDirectory(path, sizeof(path)), 1);
  // An empty result would make the index strlen(path) - 1 below wrap around.
  ASSERT_GT(strlen(path), 0u);
  EXPECT_TRUE(platform::IsSeparator(path[strlen(path) - 1])) << path;
  // Room for one character and the terminator. The marks show whether a call that fails for lack
  // of room has already written part of the path.
  char small[2] = {'#', '#'};
  EXPECT_EQ(platform::GetTempDirectory(small, sizeof(small)), 0);
  EXPECT_EQ(small[0], '#');
  EXPECT_EQ(platform::GetTempDirectory(nullptr, 10), 0);
}

// The shell's operations: whole trees, wildcards, and the destination rules.
class ShellOperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Put(src_, "file.txt", "file");
    Put(src_, "a.dat", "dat");
    Put(src_, "noext", "noext");
    Put(src_, "sub/inner.txt", "inner");
    Put(src_, "sub/deeper/x.txt", "x");
  }
  // Runs one operation with the prompts, error windows and questions about creating directories
  // switched off, since a dialog would stall an unattended test. The result is 0 for success.
  uint32_t Run(ShellFunction function, const std::string& from, const std::string& to) {
    return Shell(function, from, to,
                 platform::kShellNoConfirmation | platform::kShellNoErrorUi |
                     platform::kShellNoConfirmMkdir);
  }
  // What TreeOf gives for the tree built in SetUp: sorted paths relative to the root, directories
  // ending in a slash. It must change together with SetUp, as tests compare both untouched sources
  // and finished copies with it.
  const std::vector<std::string> kSourceTree = {
      "a.dat", "file.txt", "noext", "sub/", "sub/deeper/", "sub/deeper/x.txt", "sub/inner.txt"};
  TempDir dir_;
  // Members are initialised in declaration order and this one uses dir_, so dir_ must stay
  // declared above it.
  std::string src_ = MakeDir(dir_.path(), "src");
};

TEST_F(ShellOperationTest, DeleteTakesWholeTreesAndWildcardContents) {
  EXPECT_EQ(Run(ShellFunction::kDelete, Below(src_, "sub"), ""), 0u);
  EXPECT_FALSE(Exists(Below(src_, "sub")));
  EXPECT_EQ(Run(ShellFunction::kDelete, Below(src_, "*.txt"), ""), 0u);
  // "*.txt" matches at the top level; sub is already gone, so file.txt is the one item this delete
  // takes.
  EXPECT_EQ(TreeOf(src_), (std::vector<std::string>{"a.dat", "noext"}));
  Put(src_, "again/deep/f", "f");
  // "*.*" stands for every name here, including "again" and "noext", which have no dot, and it
  // takes "again" with everything below it.
  EXPECT_EQ(Run(ShellFunction::kDelete, Below(src_, "*.*"), ""), 0u);
  EXPECT_TRUE(Exists(src_)) << "the directory stays";
  EXPECT_EQ(TreeOf(src_), std::vector<std::string>{});
  EXPECT_EQ(Run(ShellFunction::kDelete, Below(src_, "*.*"), ""), 0u) << "no match is no error";
}

TEST_F(ShellOperationTest, DeleteOfAMissingItemFailsAndDeletesNothing) {
  // An exact name that is missing is an error, unlike a wildcard that matches nothing.
  EXPECT_NE(Run(ShellFunction::kDelete, Below(src_, "missing.txt"), ""), 0u);
  EXPECT_NE(Run(ShellFunction::kDelete, Below(src_, "nodir/missing.txt"), ""), 0u);
  if (!RunningUnderWine()) {  // Wine 8 deletes the items before the missing one
    // A list of names, each ended by a zero character; the terminator that c_str() adds forms the
    // empty name that closes the list. The zeros are built with std::string(1, '\0') because
    // appending the literal "\0" would add nothing.
    const std::string list = Below(src_, "file.txt") + std::string(1, '\0') +
                             Below(src_, "missing") + std::string(1, '\0');
    EXPECT_NE(platform::RunShellOperation(ShellFunction::kDelete, list.c_str(), nullptr,
                                          platform::kShellNoConfirmation),
              0u);
  }
  // file.txt stands before the missing name in the list, so finding it here means the whole list
  // was checked before the first deletion.
  EXPECT_EQ(TreeOf(src_), kSourceTree);
}

TEST_F(ShellOperationTest, CopyFollowsTheDestinationRules) {
  const std::string existing = MakeDir(dir_.path(), "existing");
  // A directory into an existing directory nests.
  EXPECT_EQ(Run(ShellFunction::kCopy, src_, existing), 0u);
  EXPECT_EQ(TreeOf(Below(existing, "src")), kSourceTree);
  // ... and merges with a directory of the same name, replacing files.
  Put(existing, "src/file.txt", "changed");
  // This file has no counterpart in the source; its survival tells a merge from replacing the
  // whole directory.
  Put(existing, "src/keep.txt", "keep");
  EXPECT_EQ(Run(ShellFunction::kCopy, src_, existing), 0u);
  EXPECT_EQ(ReadFileText(Below(existing, "src/file.txt")), "file");
  EXPECT_EQ(ReadFileText(Below(existing, "src/keep.txt")), "keep");
  // A directory to a missing name takes that name.
  EXPECT_EQ(Run(ShellFunction::kCopy, src_, dir_.File("fresh")), 0u);
  // The files lie directly in "fresh", with no "src" level between, unlike the copy into an
  // existing directory.
  EXPECT_EQ(TreeOf(dir_.File("fresh")), kSourceTree);
  // Wildcards to a missing directory: created, contents copied in.
  EXPECT_EQ(Run(ShellFunction::kCopy, Below(src_, "*.*"), Below(dir_.path(), "new/dir")), 0u);
  EXPECT_EQ(TreeOf(Below(dir_.path(), "new/dir")), kSourceTree);
  // One file to a missing path with missing parents.
  EXPECT_EQ(Run(ShellFunction::kCopy, Below(src_, "file.txt"), Below(dir_.path(), "p/q/name.txt")),
            0u);
  // The last part of the missing path is taken as the file's name, not as a directory to copy
  // into; "p" and "q" are created on the way.
  EXPECT_EQ(ReadFileText(Below(dir_.path(), "p/q/name.txt")), "file");
  // A read-only file is replaced as well.
  const std::string read_only = Put(dir_.path(), "ro.txt", "old");
  fs::permissions(read_only,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // This differs from CopyFileOver, which fails on a read-only target in the native test above.
  EXPECT_EQ(Run(ShellFunction::kCopy, Below(src_, "file.txt"), read_only), 0u);
  EXPECT_EQ(ReadFileText(read_only), "file");
  fs::permissions(read_only, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(ShellOperationTest, CopyRefusesItselfAndItsOwnTree) {
  EXPECT_NE(Run(ShellFunction::kCopy, Below(src_, "file.txt"), Below(src_, "file.txt")), 0u);
  EXPECT_EQ(ReadFileText(Below(src_, "file.txt")), "file");
  if (!RunningUnderWine()) {  // Wine 8 does not refuse a copy into the source's own tree
    // A copy into the source's own subdirectory would add to the tree while it is being read.
    EXPECT_NE(Run(ShellFunction::kCopy, src_, Below(src_, "sub")), 0u);
  }
  EXPECT_NE(Run(ShellFunction::kCopy, Below(src_, "missing"), dir_.File("out")), 0u);
  EXPECT_FALSE(Exists(dir_.File("out")));
  EXPECT_EQ(TreeOf(src_), kSourceTree);
}

TEST_F(ShellOperationTest, MoveNestsRenamesAndEmptiesWildcardSources) {
  const std::string existing = MakeDir(dir_.path(), "existing");
  // The destination exists, so the directory lands inside it as "existing/sub"; the next move has
  // a missing destination and is therefore a rename.
  EXPECT_EQ(Run(ShellFunction::kMove, Below(src_, "sub"), existing), 0u);
  EXPECT_TRUE(Exists(Below(existing, "sub/deeper/x.txt")));
  EXPECT_FALSE(Exists(Below(src_, "sub")));
  EXPECT_EQ(Run(ShellFunction::kMove, Below(src_, "file.txt"), dir_.File("renamed.txt")), 0u);
  EXPECT_EQ(ReadFileText(dir_.File("renamed.txt")), "file");
  if (RunningUnderWine()) return;  // Wine 8 moves only the subdirectories here (1223)
  // By now a.dat and noext are what is left in the source. The wildcard names the contents, so
  // both go and the emptied directory itself stays.
  EXPECT_EQ(Run(ShellFunction::kMove, Below(src_, "*.*"), existing), 0u);
  EXPECT_TRUE(Exists(src_));
  EXPECT_EQ(TreeOf(src_), std::vector<std::string>{});
  EXPECT_EQ(TreeOf(existing), (std::vector<std::string>{"a.dat", "noext", "sub/", "sub/deeper/",
                                                        "sub/deeper/x.txt", "sub/inner.txt"}));
}

TEST_F(ShellOperationTest, MoveMergesIntoADirectoryOfTheSameName) {
  if (RunningUnderWine()) GTEST_SKIP() << "Wine 8 leaves both directories as they were";
  const std::string target = MakeDir(dir_.path(), "target");
  Put(target, "src/keep.txt", "keep");
  // "src" and "src/sub" both exist on the target side, so the merge has to work at two levels. No
  // file name occurs on both sides, which keeps the rule for existing files out of this test.
  Put(target, "src/sub/other.txt", "other");
  EXPECT_EQ(Run(ShellFunction::kMove, src_, target), 0u);
  // Naming the directory itself, not a wildcard, means it must be gone once its contents are
  // merged.
  EXPECT_FALSE(Exists(src_));
  EXPECT_EQ(ReadFileText(Below(target, "src/file.txt")), "file");
  EXPECT_EQ(ReadFileText(Below(target, "src/keep.txt")), "keep");
  EXPECT_EQ(ReadFileText(Below(target, "src/sub/other.txt")), "other");
  EXPECT_TRUE(Exists(Below(target, "src/sub/deeper/x.txt")));
}

// A file that is there already: the Windows shell replaces it (no
// confirmation asked); the Linux build never replaces a file by a move, and
// refuses the whole move, also one that would meet the file deep in a merge,
// before anything moves.
TEST_F(ShellOperationTest, MoveOntoAFileThatIsThere) {
  // The separator tells the Windows build, also when run under Wine, from the Linux one.
  const bool replaces = platform::kPathSeparator == '\\';
  const std::string target = Put(dir_.path(), "target.txt", "standing");
  // Compares success with the expected behaviour, so one line demands 0 where files are replaced
  // and an error where they are not.
  EXPECT_EQ(Run(ShellFunction::kMove, Below(src_, "file.txt"), target) == 0u, replaces);
  EXPECT_EQ(ReadFileText(target), replaces ? "file" : "standing");
  EXPECT_EQ(Exists(Below(src_, "file.txt")), !replaces);
  if (replaces) return;
  const std::string into = MakeDir(dir_.path(), "into");
  // The clash sits at the deepest level, while a.dat, noext and sub/inner.txt could move freely. A
  // move that starts before checking the whole tree would leave some of them in "into", and the
  // tree comparisons below would fail.
  Put(into, "src/sub/deeper/x.txt", "standing x");
  EXPECT_NE(Run(ShellFunction::kMove, src_, into), 0u);
  // The full source tree is expected, file.txt included, because the first move was refused too.
  EXPECT_EQ(TreeOf(src_), kSourceTree);
  EXPECT_EQ(TreeOf(into), (std::vector<std::string>{"src/", "src/sub/", "src/sub/deeper/",
                                                    "src/sub/deeper/x.txt"}));
  EXPECT_EQ(ReadFileText(Below(into, "src/sub/deeper/x.txt")), "standing x");
}

}  // namespace
}  // namespace orvak::testing
