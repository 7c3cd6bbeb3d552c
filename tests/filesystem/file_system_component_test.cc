// The file-system component through the real module, as a host uses it:
// OrvUtil loaded from the build's bin/ directory, component 178 created
// with its CreateComponent export, used through IFileSystem (and by slot
// number), ended with Release. The factory is the double: it hands out the
// memory for listings (and records each block) and the root path.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filesystem/component_fixture.h"
#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "orvak/file_system.h"
#include "orvak/ids.h"
#include "os/module_loader.h"
#include "platform/path_rules.h"
#include "support/factory_double.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;
// Tests use this both to build paths that end in a separator and, by comparing it with a
// backslash, to choose the Windows expectations at run time.
const char kSep = platform::kPathSeparator;

// Each call goes through the table by slot number, so a reordered table or a changed parameter
// list shows here even if IFileSystem still compiles. The steps build on one another:
// slots/a/f.txt, written through slot 22, is the source of the later copies, so the order of the
// calls matters.
TEST_F(FileSystemComponentTest, IsListedAndAnswersEverySlotByNumber) {
  const std::vector<uint32_t> ids = Module().ComponentIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), 178u), ids.end());
  VtableView view(fs_);
  EXPECT_EQ(view.Call<uint32_t>(0), 178u);
  EXPECT_EQ(view.Call<int32_t>(1), 1);
  const std::string tree = At("slots/a");
  EXPECT_EQ(view.Call<int32_t>(5, tree.c_str()), 1);  // CreateDirectoryTree
  const std::string file = At("slots/a/f.txt");
  EXPECT_EQ(view.Call<int32_t>(22, static_cast<const void*>("12345"), int32_t{5}, file.c_str(),
                               int32_t{0}),
            5);                                          // WriteFileData
  EXPECT_EQ(view.Call<uint32_t>(19, file.c_str()), 5u);  // GetFileSizeLow
  EXPECT_EQ(view.Call<int32_t>(20, file.c_str()), 0);    // IsReadOnly
  // Five bytes are read into eight zeroed ones, so the zeros left behind end the string for the
  // comparison. ReadFileData itself adds no terminator.
  char data[8] = {};
  EXPECT_EQ(view.Call<int32_t>(21, static_cast<void*>(data), int32_t{8}, file.c_str()), 5);
  EXPECT_STREQ(data, "12345");                                       // ReadFileData
  EXPECT_EQ(view.Call<int32_t>(17, file.c_str(), file.c_str()), 1);  // CompareFiles
  // slots/b does not exist yet; the copy has to create it.
  const std::string copy = At("slots/b/g.txt");
  EXPECT_EQ(view.Call<int32_t>(9, file.c_str(), copy.c_str()), 1);  // CopyFileTo
  const std::string moved = At("slots/b/h.txt");
  // Success is checked as nonzero, not as exactly 1, unlike most of the other slots.
  EXPECT_NE(view.Call<int32_t>(7, copy.c_str(), moved.c_str()), 0);  // MovePath
  const std::string pattern = At("slots/a/*.*");
  // A null buffer with capacity 0 asks only for the number of matches, and slots/a holds just
  // f.txt. The casts give the null pointer and the zeros the types the slot's parameters have.
  EXPECT_EQ(view.Call<int32_t>(15, pattern.c_str(), static_cast<DirEntryRecord*>(nullptr),
                               int32_t{0}, int32_t{0}),
            1);  // EnumDirectory
  RecordingVisitor visitor;
  EXPECT_EQ(view.Call<int32_t>(18, At("slots").c_str(), static_cast<const char*>(nullptr),
                               int32_t{1}, static_cast<DirWalkVisitor*>(&visitor)),
            1);  // WalkDirectory
  // The two files are a/f.txt and b/h.txt. The copy g.txt no longer counts, because MovePath
  // renamed it to h.txt.
  EXPECT_EQ(visitor.names.size(), 2u);
  char out[64] = {};
  // The prefix "a" of "ab" is replaced by "x", giving "xb". The result is appended to what the
  // buffer holds, so out has to start as an empty string.
  EXPECT_EQ(view.Call<int32_t>(8, "ab", "a", "x", static_cast<char*>(out), int32_t{64},
                               static_cast<char*>(nullptr), int32_t{0}),
            1);  // RebasePath
  EXPECT_STREQ(out, "xb");
  char unique[260] = {};
  EXPECT_EQ(
      view.Call<int32_t>(6, At("slots").c_str(), "u", static_cast<char*>(unique), int32_t{260}),
      1);  // MakeUniquePath
  // Numbering starts at 1, and nothing named u1 exists under slots.
  EXPECT_EQ(std::string(unique), At("slots/u1"));
  EXPECT_EQ(view.Call<int32_t>(10, file.c_str(), At("slots/c").c_str()), 1);
  EXPECT_EQ(ReadFileText(At("slots/c/f.txt")), "12345");  // CopyFileIntoDirectory
  // The shell calls refuse a target directory that does not exist, so d and later e are made
  // first. CopyFileIntoDirectory above created slots/c by itself.
  MakeDir(dir_.path(), "slots/d");
  EXPECT_EQ(view.Call<int32_t>(14, file.c_str(), At("slots/d").c_str()), 1);
  EXPECT_EQ(ReadFileText(At("slots/d/f.txt")), "12345");  // ShellCopy
  MakeDir(dir_.path(), "slots/e");
  // The directory moves into the target under its own name, so d ends up as slots/e/d and is gone
  // from its old place.
  EXPECT_EQ(view.Call<int32_t>(13, At("slots/d").c_str(), At("slots/e").c_str()), 1);
  EXPECT_EQ(ReadFileText(At("slots/e/d/f.txt")), "12345");  // ShellMove
  EXPECT_FALSE(Exists(At("slots/d")));
  EXPECT_EQ(view.Call<int32_t>(16, At("slots/a/*.*").c_str(), At("slots/g").c_str(), int32_t{0}),
            1);
  EXPECT_EQ(ReadFileText(At("slots/g/f.txt")), "12345");  // CopyDirectoryContents
  // DeleteToRecycleBin: a missing path makes no shell request, so nothing
  // reaches the user's recycle bin.
  EXPECT_EQ(view.Call<int32_t>(11, At("slots/missing").c_str()), 0);
  // slots/b still holds h.txt, so this deletes a directory that is not empty.
  EXPECT_EQ(view.Call<int32_t>(12, At("slots/b").c_str()), 1);  // DeletePermanently
  EXPECT_FALSE(Exists(At("slots/b")));
  // The object has to stay usable after this slot, since slot 24 is called on it next.
  view.Call<void>(23);  // OnFinalRelease does nothing
  char registry[16] = {};
  view.Call<void>(24, "conf.ini", static_cast<char*>(registry), int32_t{16});
  EXPECT_STREQ(registry, "conf.ini");
}

// A result of 1 means that the directory exists when the call returns, whether or not the call had
// to make it. Blank names, a file in the way and an overlong path give 0.
TEST_F(FileSystemComponentTest, CreateDirectoryTreeMakesEveryLevel) {
  const std::string deep = At("a/b/d");
  EXPECT_EQ(fs_->CreateDirectoryTree(deep.c_str()), 1);
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_EQ(fs_->CreateDirectoryTree(deep.c_str()), 1) << "exists already";
  const std::string slashed = dir_.path() + "/f/g/h";
  EXPECT_EQ(fs_->CreateDirectoryTree(slashed.c_str()), 1);
  EXPECT_TRUE(fs::is_directory(At("f/g/h")));
  // The cast is needed because the list's element type is deduced from all its members, and a bare
  // nullptr would not agree with the string literals.
  for (const char* blank : {static_cast<const char*>(nullptr), "", "   "}) {
    EXPECT_EQ(fs_->CreateDirectoryTree(blank), 0);
  }
  // A plain file stands where the first level would have to be a directory, so no directory can be
  // made below it.
  Put(dir_.path(), "file", "x");
  EXPECT_EQ(fs_->CreateDirectoryTree(At("file/sub").c_str()), 0);
  // A level that does not fit 259 characters is never created cut.
  const std::string too_long = At(std::string(150, 'l') + "/" + std::string(150, 'm'));
  // Each part has 150 characters, an ordinary length for one name. Only the total is too long: the
  // two parts and their separators take 302 characters before the temporary directory is counted.
  EXPECT_EQ(fs_->CreateDirectoryTree(too_long.c_str()), 0);
  EXPECT_FALSE(
      Exists(At(std::string(150, 'l') + "/" + std::string(150 - dir_.path().size(), 'm'))));
}

// The candidate is the directory, a separator, the prefix and a number counted up from 1. With
// log1 present the answer is log2, and a refused call leaves the buffer as it was.
TEST_F(FileSystemComponentTest, MakeUniquePathFindsTheFirstFreeNumber) {
  Put(dir_.path(), "log1", "");
  char out[260] = {};
  ASSERT_EQ(fs_->MakeUniquePath(dir_.path().c_str(), "log", out, sizeof(out)), 1);
  EXPECT_EQ(std::string(out), At("log2"));
  const std::string ending = dir_.path() + kSep;
  // log2 comes back a second time, so the call only finds a free name: it neither creates nor
  // reserves it. A caller has to create the item before asking for the next name.
  ASSERT_EQ(fs_->MakeUniquePath(ending.c_str(), "log", out, sizeof(out)), 1);
  EXPECT_EQ(std::string(out), At("log2")) << "no doubled separator";
  // Four bytes hold "old" and its terminator but not the full path, so the call has to fail
  // without writing a cut result.
  char small[4] = "old";
  EXPECT_EQ(fs_->MakeUniquePath(dir_.path().c_str(), "log", small, sizeof(small)), 0);
  EXPECT_STREQ(small, "old");
  EXPECT_EQ(fs_->MakeUniquePath(dir_.path().c_str(), "log", nullptr, 10), 0);
  EXPECT_EQ(fs_->MakeUniquePath(dir_.path().c_str(), "log", out, -1), 0);
  EXPECT_EQ(fs_->MakeUniquePath(nullptr, "log", out, sizeof(out)), 0);
  EXPECT_EQ(
      fs_->MakeUniquePath(dir_.path().c_str(), std::string(300, 'p').c_str(), out, sizeof(out)), 0)
      << "a candidate that does not fit";
}

// The prefix is compared character by character, with no knowledge of path parts and no treatment
// of "/" and "\" as equal. A path that does not match still gives 1, with both buffers unchanged;
// 0 is left for results that do not fit and for bad arguments.
TEST_F(FileSystemComponentTest, RebasePathIsTextual) {
  // out_before is what the output buffer holds before the call. A rest of "#" means that the rest
  // buffer must stay unwritten, and an empty out means that the output must stay as it was.
  struct Row {
    const char* path;
    const char* out_before;
    int32_t out_capacity;
    int32_t result;
    const char* out;
    const char* rest;
  };
  // "D:\src2\x.txt" matches the prefix "D:\src" in mid-name, which leaves "2\x.txt" as the rest.
  // When the remainder starts with a separator, the rest skips it, so "\a\b.txt" becomes
  // "a\b.txt". In the last row "E:\dst\long" needs 12 bytes with its terminator and only 10 are
  // offered, so the result is 0.
  const Row rows[] = {
      {"D:\\src\\a\\b.txt", "", 64, 1, "E:\\dst\\a\\b.txt", "a\\b.txt"},
      {"D:\\src2\\x.txt", "", 64, 1, "E:\\dst2\\x.txt", "2\\x.txt"},
      {"D:\\src/y", "", 64, 1, "E:\\dst/y", "y"},
      {"D:/src/y", "", 64, 1, "", "#"},
      {"C:\\other", "", 64, 1, "", "#"},
      {"D:\\src\\k", "pre:", 64, 1, "pre:E:\\dst\\k", "k"},
      {"D:\\src\\long", "", 10, 0, "", "#"},
  };
  for (const Row& row : rows) {
    char out[64] = {};
    // Setting the buffer beforehand shows that the call appends: "pre:" followed by the rebased
    // path gives "pre:E:\dst\k".
    strcpy(out, row.out_before);
    char rest[16] = "#";
    EXPECT_EQ(
        fs_->RebasePath(row.path, "D:\\src", "E:\\dst", out, row.out_capacity, rest, sizeof(rest)),
        row.result)
        << row.path;
    // A row without a match has result 1 and an empty out, so its buffer is compared with
    // out_before, just as for a failed row.
    EXPECT_STREQ(out, row.result == 1 && strcmp(row.out, "") != 0 ? row.out : row.out_before)
        << row.path;
    EXPECT_STREQ(rest, row.rest) << row.path;
  }
  char out[8] = {};
  char small_rest[2] = "#";
  // The rest "cd" needs three bytes with its terminator and small_rest has two. It is left out,
  // yet the call still succeeds, because only the rebased path decides the result.
  EXPECT_EQ(fs_->RebasePath("ab/cd", "ab", "", out, sizeof(out), small_rest, 2), 1);
  EXPECT_STREQ(small_rest, "#") << "rest that does not fit stays";
  EXPECT_EQ(fs_->RebasePath(nullptr, "a", "b", out, 8, nullptr, 0), 0);
  EXPECT_EQ(fs_->RebasePath("a", "a", nullptr, out, 8, nullptr, 0), 0);
  EXPECT_EQ(fs_->RebasePath("a", "a", "b", nullptr, 8, nullptr, 0), 0);
  EXPECT_EQ(fs_->RebasePath("a", "a", "b", out, 0, nullptr, 0), 0);
  const std::string long_prefix(300, 'n');
  // 1024 bytes have room for the 301 characters of the result, so it is the limit on path length,
  // not the capacity, that refuses this call.
  char big[1024] = {};
  EXPECT_EQ(fs_->RebasePath("ab", "a", long_prefix.c_str(), big, sizeof(big), nullptr, 0), 0)
      << "a rebased path over 259 characters";
  EXPECT_STREQ(big, "");
}

// Gives the listing tests five entries: three files of 1, 2 and 3 bytes and two directories. One
// file and one directory have no dot in their names, so a count of 5 also shows that "*.*" matches
// names without one.
class EnumDirectoryTest : public FileSystemComponentTest {
 protected:
  void SetUp() override {
    FileSystemComponentTest::SetUp();
    Put(dir_.path(), "one.txt", "1");
    Put(dir_.path(), "two.txt", "22");
    Put(dir_.path(), "three", "333");
    MakeDir(dir_.path(), "sub1");
    MakeDir(dir_.path(), "sub2.d");
  }
  // This initializer runs while the fixture is constructed, before SetUp. It can call At because
  // the base class and its members are complete by then.
  std::string pattern_ = At("*.*");
};

// The result has two meanings: without a usable buffer it is the number of matches, and with one
// it is the number of records filled. A caller can therefore count first, allocate, and list
// again.
TEST_F(EnumDirectoryTest, CountsFillsAndLeavesTheRestAlone) {
  EXPECT_EQ(fs_->EnumDirectory(pattern_.c_str(), nullptr, 0, 0), 5);
  EXPECT_EQ(fs_->EnumDirectory(pattern_.c_str(), nullptr, 7, 0), 5);
  DirEntryRecord records[5];
  // The 0x5A bytes mark untouched memory, so a record that is written without need can be told
  // from one left alone.
  memset(records, 0x5A, sizeof(records));
  EXPECT_EQ(fs_->EnumDirectory(pattern_.c_str(), records, 0, 0), 5);
  // A capacity of zero or below counts like a null buffer; it is not an error.
  EXPECT_EQ(fs_->EnumDirectory(pattern_.c_str(), records, -3, 0), 5);
  EXPECT_EQ(static_cast<unsigned char>(records[0].name[0]), 0x5A) << "nothing filled";
  ASSERT_EQ(fs_->EnumDirectory(pattern_.c_str(), records, 5, 0), 5);
  std::vector<std::string> all;
  for (const DirEntryRecord& record : records) all.push_back(record.name);
  memset(records, 0x5A, sizeof(records));
  // With room for two of the five entries the result is 2, not 5, so a full buffer alone does not
  // tell the caller that entries are missing.
  ASSERT_EQ(fs_->EnumDirectory(pattern_.c_str(), records, 2, 0), 2);
  EXPECT_EQ(std::string(records[0].name), all[0]) << "the first ones listed";
  EXPECT_EQ(std::string(records[1].name), all[1]);
  EXPECT_EQ(records[2].sizeLow, 0x5A5A5A5Au) << "records past the filled ones untouched";
}

TEST_F(EnumDirectoryTest, RecordsDescribeEachEntry) {
  // The records are left uninitialized on purpose of the check below: flags, sizes and the
  // reserved bytes hold the expected values only if the call writes them.
  DirEntryRecord records[5];
  ASSERT_EQ(fs_->EnumDirectory(pattern_.c_str(), records, 5, 0), 5);
  for (const DirEntryRecord& record : records) {
    const std::string name = record.name;
    const bool directory = name.rfind("sub", 0) == 0;
    EXPECT_EQ(record.isDirectory, directory ? 1 : 0) << name;
    EXPECT_EQ(record.isFile, directory ? 0 : 1) << name;
    // A directory reports size 0 whatever the file system says; the files report the lengths that
    // SetUp wrote.
    EXPECT_EQ(record.sizeLow, directory ? 0u
                                        : (name == "one.txt"   ? 1u
                                           : name == "two.txt" ? 2u
                                                               : 3u))
        << name;
    for (uint8_t byte : record.reserved) EXPECT_EQ(byte, 0) << name;
  }
  // Only one.txt and two.txt match; three and sub2.d do not.
  EXPECT_EQ(fs_->EnumDirectory(At("*.txt").c_str(), nullptr, 0, 0), 2);
  EXPECT_EQ(fs_->EnumDirectory(At("*.none").c_str(), records, 5, 0), 0);
  // A missing directory, a null or empty pattern and an overlong one give the same 0 as a pattern
  // without matches, so the caller cannot tell these cases apart.
  EXPECT_EQ(fs_->EnumDirectory(At("missing/*.*").c_str(), nullptr, 0, 0), 0);
  EXPECT_EQ(fs_->EnumDirectory(nullptr, records, 5, 0), 0);
  EXPECT_EQ(fs_->EnumDirectory("", nullptr, 0, 0), 0);
  EXPECT_EQ(fs_->EnumDirectory(At(std::string(300, 'p') + "*").c_str(), nullptr, 0, 0), 0);
}

// The tree has files on three levels, an empty directory that the walk must pass through, and
// exactly five entries at the top. The allocation test depends on that five, so a new top-level
// entry changes its numbers.
class WalkTest : public FileSystemComponentTest {
 protected:
  void SetUp() override {
    FileSystemComponentTest::SetUp();
    Put(dir_.path(), "top.txt", "t");
    Put(dir_.path(), "a/a1.txt", "1");
    Put(dir_.path(), "a/deep/d1.txt", "d");
    Put(dir_.path(), "a/deep/d2.log", "d");
    MakeDir(dir_.path(), "empty");
    Put(dir_.path(), "docs/readme.txt", "r");
    Put(dir_.path(), "z.log", "z");
  }
};

TEST_F(WalkTest, VisitsEveryFileOnceWithItsFullPath) {
  RecordingVisitor visitor;
  EXPECT_EQ(
      Walk(dir_.path(), nullptr, 1, &visitor),
      (std::vector<std::string>{"a1.txt", "d1.txt", "d2.log", "readme.txt", "top.txt", "z.log"}));
  EXPECT_NE(std::find(visitor.paths.begin(), visitor.paths.end(), At("a/deep/d1.txt")),
            visitor.paths.end());
  RecordingVisitor flat;
  // An empty pattern filters nothing, like a null one, and with the third argument 0 the walk
  // stays in the top directory.
  EXPECT_EQ(Walk(dir_.path(), "", 0, &flat), (std::vector<std::string>{"top.txt", "z.log"}));
  RecordingVisitor txt;
  EXPECT_EQ(Walk(dir_.path(), "*.txt", 1, &txt), (std::vector<std::string>{"top.txt"}))
      << "directories whose names do not match are not entered";
  // A walk without a visitor is allowed and reports on the start directory alone: 1, because it
  // exists.
  EXPECT_EQ(fs_->WalkDirectory(dir_.path().c_str(), nullptr, 1, nullptr), 1);
}

TEST_F(WalkTest, MissingDirectoryGivesZeroWithoutVisits) {
  RecordingVisitor visitor;
  EXPECT_EQ(fs_->WalkDirectory(At("missing").c_str(), nullptr, 1, &visitor), 0);
  EXPECT_EQ(fs_->WalkDirectory(nullptr, nullptr, 1, &visitor), 0);
  EXPECT_TRUE(visitor.names.empty());
}

// d1.txt lies two directories down, so the visitor's zero has to pass up through deep and a to end
// the top level as well. The walk still returns 1, so the result does not show that it was cut
// short.
TEST_F(WalkTest, AVisitorsZeroDeepDownEndsTheWholeWalk) {
  RecordingVisitor all;
  // The order of entries is up to the file system, so a full walk records it first. The stopped
  // walk must then give the same names up to and including d1.txt, which relies on the tree
  // staying unchanged between the two.
  fs_->WalkDirectory(dir_.path().c_str(), nullptr, 1, &all);
  const auto deep = std::find(all.names.begin(), all.names.end(), "d1.txt");
  ASSERT_NE(deep, all.names.end());
  RecordingVisitor stopping;
  stopping.stop_at = "d1.txt";
  EXPECT_EQ(fs_->WalkDirectory(dir_.path().c_str(), nullptr, 1, &stopping), 1);
  EXPECT_EQ(stopping.names, std::vector<std::string>(all.names.begin(), deep + 1));
}

TEST_F(WalkTest, HoldsOneListingPerLevel) {
  const FactoryDouble& factory = Module().factory();
  RecordingVisitor visitor;
  std::vector<int> live_at_d1;
  // The callback runs in the middle of the walk, when blocks are still held. Allocations minus
  // frees at that moment is the number of listings alive.
  visitor.on_file = [&](const char* path) {
    if (std::string(path) != At("a/deep/d1.txt")) return;
    live_at_d1.push_back(static_cast<int>(factory.CallsStartingWith("Allocate 178 ").size()) -
                         factory.Count("Free"));
  };
  fs_->WalkDirectory(dir_.path().c_str(), nullptr, 1, &visitor);
  // Comparing the whole vector checks two things at once: d1.txt was visited exactly once, and
  // three listings were held at that time. A listing is kept until its level is done, so memory
  // use grows with depth.
  EXPECT_EQ(live_at_d1, std::vector<int>{3}) << "top, a and deep";
  // Once the walk is over, as many blocks have been freed as were allocated.
  EXPECT_EQ(static_cast<int>(factory.CallsStartingWith("Allocate 178 ").size()),
            factory.Count("Free"));
  // The top directory has five entries, so its block is 5 x 292 = 1460 bytes. No other directory
  // here has five entries, which is why one such request is expected.
  EXPECT_EQ(factory.Count("Allocate 178 " + std::to_string(5 * 292)), 1) << "count x 292 bytes";
}

// The start directory exists, so the result is 1 even though no listing could be allocated. A
// caller sees the same as for an empty directory.
TEST_F(WalkTest, WithoutMemoryTheWalkEndsButStillGivesOne) {
  Module().factory().SetFailures(kDoubleFailAllocate);
  RecordingVisitor visitor;
  EXPECT_EQ(fs_->WalkDirectory(dir_.path().c_str(), nullptr, 1, &visitor), 1);
  EXPECT_TRUE(visitor.names.empty());
  Module().factory().SetFailures(kDoubleFailNone);
}

// One link leads to a separate directory and the other back to the top of the tree. Following the
// first would add outside.txt; following the second would visit the same files again and again.
TEST_F(WalkTest, NeverEntersALinkToADirectory) {
  TempDir outside;
  Put(outside.path(), "outside.txt", "o");
  std::error_code error;
  fs::create_directory_symlink(outside.path(), At("a/link"), error);
  // The second link is tried only if the first succeeded, so error keeps the first failure.
  // Creating links can need a privilege the user lacks, and then the test is skipped, not failed.
  if (!error) fs::create_directory_symlink(dir_.path(), At("a/deep/loop"), error);
  if (error) GTEST_SKIP() << "symbolic links cannot be created here: " << error.message();
  RecordingVisitor visitor;
  EXPECT_EQ(
      Walk(dir_.path(), nullptr, 1, &visitor),
      (std::vector<std::string>{"a1.txt", "d1.txt", "d2.log", "readme.txt", "top.txt", "z.log"}))
      << "no loop, nothing from outside";
}

TEST_F(WalkTest, SkipsEntriesWhosePathWouldBeCut) {
  if (kSep == '\\') GTEST_SKIP() << "Windows paths end at 259 characters; none can be listed";
  // The directory's own path stays just below the 259-character limit. There is room for a
  // separator and the six characters of ok.txt, but not for a-name-too-long.txt or the twelve
  // characters of subdirectory. The subtraction needs a temporary directory whose path is shorter
  // than 250.
  const std::string long_dir =
      MakeDir(dir_.path(), std::string(250 - dir_.path().size(), 'n'));  // 250 characters
  Put(long_dir, "ok.txt", "fits: 257 characters");
  Put(long_dir, "a-name-too-long.txt", "would be cut");
  Put(long_dir, "subdirectory/inside.txt", "its directory would be cut");
  RecordingVisitor visitor;
  const std::vector<std::string> names = Walk(dir_.path(), nullptr, 1, &visitor);
  EXPECT_NE(std::find(names.begin(), names.end(), "ok.txt"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "a-name-too-long.txt"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "inside.txt"), names.end());
  // 260 is the limit of 259 characters plus the terminator.
  for (const std::string& path : visitor.paths) EXPECT_LT(path.size(), 260u) << path;
  EXPECT_NE(std::find(names.begin(), names.end(), "z.log"), names.end()) << "the walk goes on";
}

class CopyTest : public FileSystemComponentTest {};

TEST_F(CopyTest, CopyFileToCreatesDirectoriesAndReplaces) {
  const std::string source = Put(dir_.path(), "f.txt", "data");
  const std::string target = At("new/dir/f.txt");
  EXPECT_EQ(fs_->CopyFileTo(source.c_str(), target.c_str()), 1);
  EXPECT_EQ(ReadFileText(target), "data");
  // The old content is longer than the new, so a copy that overwrote without truncating would
  // leave its tail behind.
  Put(dir_.path(), "new/dir/f.txt", "old and longer");
  EXPECT_EQ(fs_->CopyFileTo(source.c_str(), target.c_str()), 1);
  EXPECT_EQ(ReadFileText(target), "data");
  EXPECT_EQ(fs_->CopyFileTo(At("missing").c_str(), At("new/x").c_str()), 0);
  // Opening the target for writing would empty the source before it was read, so a copy onto
  // itself has to be refused first.
  EXPECT_EQ(fs_->CopyFileTo(source.c_str(), source.c_str()), 0);
  EXPECT_EQ(ReadFileText(source), "data") << "a copy onto itself empties nothing";
  EXPECT_EQ(fs_->CopyFileTo(nullptr, target.c_str()), 0);
  EXPECT_EQ(fs_->CopyFileTo(source.c_str(), nullptr), 0);
}

TEST_F(CopyTest, CopyFileIntoDirectoryAddsTheName) {
  const std::string source = Put(dir_.path(), "a/f.txt", "f");
  const std::string b = MakeDir(dir_.path(), "b");
  EXPECT_EQ(fs_->CopyFileIntoDirectory(source.c_str(), b.c_str()), 1);
  EXPECT_EQ(ReadFileText(At("b/f.txt")), "f");
  // Covers two cases at once: the separator at the end is not a problem, and the directory c does
  // not exist before the call.
  const std::string ending = At("c") + kSep;
  EXPECT_EQ(fs_->CopyFileIntoDirectory(source.c_str(), ending.c_str()), 1);
  EXPECT_EQ(ReadFileText(At("c/f.txt")), "f");
  EXPECT_EQ(fs_->CopyFileIntoDirectory(nullptr, b.c_str()), 0);
  EXPECT_EQ(fs_->CopyFileIntoDirectory(source.c_str(), nullptr), 0);
  // The directory path has 256 characters and would fit by itself; with a separator and "f.txt"
  // the target reaches 262. The call has to check the complete path before it creates the
  // directory.
  const std::string long_dir = At(std::string(255 - dir_.path().size(), 'd'));
  EXPECT_EQ(fs_->CopyFileIntoDirectory(source.c_str(), long_dir.c_str()), 0)
      << "a target path that does not fit is not used cut";
  EXPECT_FALSE(Exists(long_dir));
}

TEST_F(CopyTest, CopyDirectoryContentsFileByFile) {
  Put(dir_.path(), "src/one.txt", "1");
  Put(dir_.path(), "src/two.txt", "2");
  EXPECT_EQ(fs_->CopyDirectoryContents(At("src/*.txt").c_str(), At("out").c_str(), 0), 1);
  EXPECT_EQ(TreeOf(At("out")), (std::vector<std::string>{"one.txt", "two.txt"}));
  EXPECT_EQ(fs_->CopyDirectoryContents(At("src/*.none").c_str(), At("out2").c_str(), 0), 0);
  // A matching subdirectory turns the result into 0, but the files are copied all the same. In
  // this mode 0 does not mean that nothing was written.
  MakeDir(dir_.path(), "src/sub");
  EXPECT_EQ(fs_->CopyDirectoryContents(At("src/*.*").c_str(), At("out3").c_str(), 0), 0)
      << "a subdirectory is not copied";
  EXPECT_EQ(ReadFileText(At("out3/one.txt")), "1") << "the files are";
  EXPECT_EQ(ReadFileText(At("out3/two.txt")), "2");
  EXPECT_EQ(fs_->CopyDirectoryContents(nullptr, At("x").c_str(), 0), 0);
  EXPECT_EQ(fs_->CopyDirectoryContents(At("src/*.*").c_str(), nullptr, 1), 0);
}

TEST_F(CopyTest, CopyDirectoryContentsThroughTheShell) {
  Put(dir_.path(), "src/one.txt", "1");
  Put(dir_.path(), "src/sub/deep/two.txt", "2");
  // With the last argument 1 the copy includes subdirectories, and both missing levels of the
  // target are created.
  EXPECT_EQ(fs_->CopyDirectoryContents(At("src/*.*").c_str(), At("out/new").c_str(), 1), 1);
  EXPECT_EQ(TreeOf(At("out/new")),
            (std::vector<std::string>{"one.txt", "sub/", "sub/deep/", "sub/deep/two.txt"}));
  EXPECT_EQ(fs_->CopyDirectoryContents(At("missing/x.txt").c_str(), At("out/new").c_str(), 1), 0);
  const std::string long_pattern = At(std::string(260, 's') + "/*.*");
  EXPECT_EQ(fs_->CopyDirectoryContents(long_pattern.c_str(), At("out/new").c_str(), 1), 0);
  // The same overlong pattern as before, now with a target that does not exist: the source has to
  // be checked before the target directory is made.
  EXPECT_EQ(fs_->CopyDirectoryContents(long_pattern.c_str(), At("refused").c_str(), 1), 0);
  EXPECT_FALSE(Exists(At("refused"))) << "a refused copy creates nothing";
}

// Unlike CopyFileTo and CopyFileIntoDirectory, the shell calls do not create the target. They
// place the source inside it under its own name, so copying a into b gives b/a.
TEST_F(CopyTest, ShellCopyAndMoveNeedAnExistingTarget) {
  const std::string source = Put(dir_.path(), "a/f.txt", "f");
  EXPECT_EQ(fs_->ShellCopy(source.c_str(), At("b").c_str()), 0);
  EXPECT_EQ(fs_->ShellMove(source.c_str(), At("b").c_str()), 0);
  EXPECT_FALSE(Exists(At("b")));
  MakeDir(dir_.path(), "b");
  // Forward slashes are handed to the shell as the platform's separators.
  const std::string forward = dir_.path() + "/a/f.txt";
  EXPECT_EQ(fs_->ShellCopy(forward.c_str(), (dir_.path() + "/b").c_str()), 1);
  EXPECT_EQ(ReadFileText(At("b/f.txt")), "f");
  EXPECT_EQ(fs_->ShellCopy(At("a").c_str(), At("b").c_str()), 1);
  EXPECT_EQ(ReadFileText(At("b/a/f.txt")), "f");
  MakeDir(dir_.path(), "c");
  EXPECT_EQ(fs_->ShellMove(At("a").c_str(), At("c").c_str()), 1);
  EXPECT_EQ(ReadFileText(At("c/a/f.txt")), "f");
  EXPECT_FALSE(Exists(At("a")));
  EXPECT_EQ(fs_->ShellMove(nullptr, At("c").c_str()), 0);
  EXPECT_EQ(fs_->ShellCopy(At("c").c_str(), nullptr), 0);
}

// DeleteToRecycleBin is tried only with a missing and a null path, because a real one would put an
// item into the user's recycle bin.
TEST_F(CopyTest, DeletesNeedAnExistingPath) {
  EXPECT_EQ(fs_->DeletePermanently(At("missing").c_str()), 0);
  EXPECT_EQ(fs_->DeleteToRecycleBin(At("missing").c_str()), 0);
  EXPECT_EQ(fs_->DeletePermanently(nullptr), 0);
  EXPECT_EQ(fs_->DeleteToRecycleBin(nullptr), 0);
  Put(dir_.path(), "tree/a/b.txt", "b");
  EXPECT_EQ(fs_->DeletePermanently(At("tree").c_str()), 1);
  EXPECT_FALSE(Exists(At("tree")));
}

class FileDataTest : public FileSystemComponentTest {};

TEST_F(FileDataTest, CompareFilesByContent) {
  const std::string empty_a = Put(dir_.path(), "e1", "");
  const std::string empty_b = Put(dir_.path(), "e2", "");
  EXPECT_EQ(fs_->CompareFiles(empty_a.c_str(), empty_b.c_str()), 1);
  // The odd size, 600 KiB and 3 bytes, makes the last part of any block-wise comparison a short
  // one.
  std::string content(600 * 1024 + 3, 'c');
  const std::string a = Put(dir_.path(), "a", content);
  const std::string b = Put(dir_.path(), "b", content);
  EXPECT_EQ(fs_->CompareFiles(a.c_str(), b.c_str()), 1);
  // The size stays the same and only the final byte changes, so the difference is found only if
  // the contents are read to the end.
  content.back() = 'd';
  const std::string last = Put(dir_.path(), "last", content);
  EXPECT_EQ(fs_->CompareFiles(a.c_str(), last.c_str()), 0) << "last byte differs";
  EXPECT_EQ(fs_->CompareFiles(a.c_str(), empty_a.c_str()), 0);
  EXPECT_EQ(fs_->CompareFiles(a.c_str(), a.c_str()), 1);
  const std::string sub = MakeDir(dir_.path(), "sub");
  // Directories are refused even when both names are the same, while a file compared with itself
  // gives 1.
  EXPECT_EQ(fs_->CompareFiles(sub.c_str(), sub.c_str()), 0);
  EXPECT_EQ(fs_->CompareFiles(a.c_str(), At("missing").c_str()), 0);
  EXPECT_EQ(fs_->CompareFiles(nullptr, a.c_str()), 0);
}

TEST_F(FileDataTest, SizeAndReadOnly) {
  const std::string file = Put(dir_.path(), "f", "12345");
  EXPECT_EQ(fs_->GetFileSizeLow(file.c_str()), 5u);
  EXPECT_EQ(fs_->GetFileSizeLow(At("missing").c_str()), 0u);
  EXPECT_EQ(fs_->GetFileSizeLow(nullptr), 0u);
  const std::string big = Put(dir_.path(), "big", "");
  // The size is 4 GiB + 10, and only its low 32 bits are returned, which is 10. The constant is 64
  // bits wide because 4 << 30 does not fit an int.
  fs::resize_file(big, (uint64_t{4} << 30) + 10);  // sparse
  EXPECT_EQ(fs_->GetFileSizeLow(big.c_str()), 10u);
  EXPECT_EQ(fs_->IsReadOnly(file.c_str()), 0);
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(fs_->IsReadOnly(file.c_str()), 1);
  if (!RunningUnderWine()) {  // Wine running as root opens a read-only file for writing
    EXPECT_EQ(fs_->WriteFileData("x", 1, file.c_str(), 0), 0) << "a read-only file is not emptied";
    EXPECT_EQ(ReadFileText(file), "12345");
  }
  // Write permission is given back because Windows does not delete read-only files.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(fs_->IsReadOnly(At("missing").c_str()), 0);
  EXPECT_EQ(fs_->IsReadOnly(nullptr), 0);
}

TEST_F(FileDataTest, ReadFileDataGivesTheBytesRead) {
  const std::string file = Put(dir_.path(), "f", "abcdef");
  char buffer[16];
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(fs_->ReadFileData(buffer, sizeof(buffer), file.c_str()), 6);
  // The seventh byte still holds the "#" set before the call, so the caller has to use the
  // returned count to find the end of the data.
  EXPECT_EQ(std::string(buffer, 7), "abcdef#") << "not terminated";
  // A buffer shorter than the file is no error: 3 of the 6 bytes are read and 3 is returned.
  EXPECT_EQ(fs_->ReadFileData(buffer, 3, file.c_str()), 3);
  EXPECT_EQ(fs_->ReadFileData(buffer, sizeof(buffer), At("missing").c_str()), 0);
  EXPECT_EQ(fs_->ReadFileData(buffer, -1, file.c_str()), 0);
  EXPECT_EQ(fs_->ReadFileData(buffer, 0, file.c_str()), 0);
  EXPECT_EQ(fs_->ReadFileData(nullptr, 5, file.c_str()), 0);
  EXPECT_EQ(fs_->ReadFileData(buffer, 5, nullptr), 0);
  EXPECT_EQ(fs_->ReadFileData(buffer, 5, dir_.path().c_str()), 0);
}

// The last argument chooses between replacing (0) and appending (1). The result is the number of
// bytes written, so a successful write of length 0 returns the same 0 as a refused one.
TEST_F(FileDataTest, WriteFileDataReplacesOrAppends) {
  const std::string file = Put(dir_.path(), "f", "a much longer old content");
  EXPECT_EQ(fs_->WriteFileData("new", 3, file.c_str(), 0), 3);
  EXPECT_EQ(ReadFileText(file), "new");
  EXPECT_EQ(fs_->WriteFileData("+more", 5, file.c_str(), 1), 5);
  EXPECT_EQ(ReadFileText(file), "new+more");
  EXPECT_EQ(fs_->WriteFileData("", 0, file.c_str(), 0), 0);
  EXPECT_EQ(ReadFileText(file), "") << "length 0 empties";
  const std::string created = At("created");
  // Appending to a file that does not exist creates it.
  EXPECT_EQ(fs_->WriteFileData("abc", 3, created.c_str(), 1), 3);
  EXPECT_EQ(ReadFileText(created), "abc");
  std::string large(3 * 1024 * 1024 + 5, 'L');
  EXPECT_EQ(
      fs_->WriteFileData(large.data(), static_cast<int32_t>(large.size()), created.c_str(), 0),
      static_cast<int32_t>(large.size()));
  EXPECT_EQ(fs_->GetFileSizeLow(created.c_str()), large.size());
  // Requests that cannot be carried out touch nothing.
  EXPECT_EQ(fs_->WriteFileData("abc", -1, created.c_str(), 0), 0);
  EXPECT_EQ(fs_->WriteFileData(nullptr, 3, created.c_str(), 0), 0);
  // The size is unchanged, so the negative length and the null data were refused before the file
  // was opened for replacing, which would have emptied it.
  EXPECT_EQ(fs_->GetFileSizeLow(created.c_str()), large.size());
  EXPECT_EQ(fs_->WriteFileData("abc", 3, nullptr, 0), 0);
  EXPECT_EQ(fs_->WriteFileData("abc", 3, At("no/dir/f").c_str(), 0), 0) << "no directory made";
  EXPECT_FALSE(Exists(At("no")));
}

// An existing target is refused, including the source itself, and both files keep their contents.
// A caller that wants to replace a file has to delete the target first.
TEST_F(FileDataTest, MovePathNeverReplaces) {
  const std::string a = Put(dir_.path(), "a", "A");
  const std::string b = Put(dir_.path(), "b", "B");
  EXPECT_EQ(fs_->MovePath(a.c_str(), b.c_str()), 0);
  EXPECT_EQ(fs_->MovePath(a.c_str(), a.c_str()), 0);
  EXPECT_EQ(ReadFileText(a), "A");
  EXPECT_EQ(ReadFileText(b), "B");
  EXPECT_NE(fs_->MovePath(a.c_str(), At("c").c_str()), 0);
  EXPECT_EQ(fs_->MovePath(nullptr, b.c_str()), 0);
  EXPECT_EQ(fs_->MovePath(b.c_str(), nullptr), 0);
}

// Names with "." and ".." parts. Linux refuses a name whose last part is
// "." or ".." (it names no item of its own) and folds the other parts by
// text. Windows folds every such part before the call and acts on what the
// name then is: the directory itself, or its parent. Under Wine the Windows
// build calls the real shell functions; the notes say what they do.
class DotNameTest : public FileSystemComponentTest {
 protected:
  // A list of directories and files in the form TreeOf gives, with "/" at the end of directory
  // names. The result alone is not enough, since some rows return 1 although nothing moved.
  struct Outcome {
    int32_t result;
    std::vector<std::string> tree;  // what tree/ holds afterwards
    std::vector<std::string> out;   // what out/ holds afterwards
  };
  // The trace message prints the operation as its number, from 0 for kDelete to 4 for kCopyFileTo.
  enum Operation { kDelete, kShellMove, kShellCopy, kMovePath, kCopyFileTo };
  struct Row {
    const char* name;
    Operation operation;
    Outcome on_linux;
    Outcome on_windows;
    const char* windows_note;
  };

  // Applies one operation to the name under test, with a fixed target below out/. The shell
  // operations get the directory out itself and add the item's name; MovePath and CopyFileTo need
  // the full name of the new item.
  int32_t Run(Operation operation, const std::string& path) {
    switch (operation) {
      case kDelete:
        return fs_->DeletePermanently(path.c_str());
      case kShellMove:
        return fs_->ShellMove(path.c_str(), At("out").c_str());
      case kShellCopy:
        return fs_->ShellCopy(path.c_str(), At("out").c_str());
      case kMovePath:
        return fs_->MovePath(path.c_str(), At("out/moved").c_str());
      case kCopyFileTo:
        return fs_->CopyFileTo(path.c_str(), At("out/copied").c_str());
    }
    // Not reached for the listed operations; -1 equals no expected result, so an operation without
    // a case would fail its row.
    return -1;
  }
};

TEST_F(DotNameTest, LinuxRefusesALastDotPartWindowsFoldsIt) {
  const std::vector<std::string> whole = {"keep.txt", "sub/", "sub/f.txt"};
  const std::vector<std::string> none;
  // Refused means result 0, with tree/ complete and out/ empty.
  const Outcome refused = {0, whole, none};
  // In the last four rows "tree/./sub/../sub/f.txt" folds step by step: "." drops out, "sub/.."
  // cancels itself, and tree/sub/f.txt is left. Both platforms then act on that file alike.
  const Row rows[] = {
      {"tree/sub/.", kDelete, refused, {1, {"keep.txt"}, none}, "sub\\. is sub: deleted"},
      {"tree/sub/.", kShellMove, refused, {1, whole, none}, "Wine 8: 1, nothing moved"},
      {"tree/sub/.", kShellCopy, refused, {1, whole, none}, "Wine 8: 1, nothing copied"},
      {"tree/sub/.",
       kMovePath,
       refused,
       {1, {"keep.txt"}, {"moved/", "moved/f.txt"}},
       "sub\\. is sub: moved"},
      {"tree/sub/.", kCopyFileTo, refused, refused, "sub is a directory: refused"},
      {"tree/sub/..", kDelete, refused, {1, none, none}, "sub\\.. is tree: all deleted"},
      {"tree/sub/..", kShellMove, refused, {1, whole, none}, "Wine 8: 1, nothing moved"},
      {"tree/sub/..", kShellCopy, refused, {1, whole, none}, "Wine 8: 1, nothing copied"},
      {"tree/sub/..",
       kMovePath,
       refused,
       {1, none, {"moved/", "moved/keep.txt", "moved/sub/", "moved/sub/f.txt"}},
       "sub\\.. is tree: moved"},
      {"tree/sub/..", kCopyFileTo, refused, refused, "tree is a directory: refused"},
      {"tree/sub/./", kDelete, refused, {1, {"keep.txt"}, none}, "deleted"},
      {"tree/sub/./", kShellCopy, refused, {1, whole, {"f.txt"}}, "Wine 8 copies sub's files"},
      // Elsewhere in a name the parts fold on both: the item is tree/sub/f.txt.
      {"tree/./sub/../sub/f.txt",
       kDelete,
       {1, {"keep.txt", "sub/"}, none},
       {1, {"keep.txt", "sub/"}, none},
       "folded"},
      {"tree/./sub/../sub/f.txt",
       kShellMove,
       {1, {"keep.txt", "sub/"}, {"f.txt"}},
       {1, {"keep.txt", "sub/"}, {"f.txt"}},
       "folded"},
      {"tree/./sub/../sub/f.txt",
       kMovePath,
       {1, {"keep.txt", "sub/"}, {"moved"}},
       {1, {"keep.txt", "sub/"}, {"moved"}},
       "folded"},
      {"tree/./sub/../sub/f.txt",
       kCopyFileTo,
       {1, whole, {"copied"}},
       {1, whole, {"copied"}},
       "folded"},
  };
  const bool windows = kSep == '\\';
  for (const Row& row : rows) {
    const Outcome& expected = windows ? row.on_windows : row.on_linux;
    SCOPED_TRACE(std::string(row.name) + ", operation " + std::to_string(row.operation) +
                 (windows ? std::string(", Windows: ") + row.windows_note : ""));
    // The operations delete and move parts of the tree, so each row starts from a fresh one.
    // remove_all accepts a path that is already gone, as on the first pass.
    fs::remove_all(At("tree"));
    fs::remove_all(At("out"));
    Put(dir_.path(), "tree/keep.txt", "k");
    Put(dir_.path(), "tree/sub/f.txt", "f");
    // out has to exist beforehand, because the shell operations refuse a missing target.
    MakeDir(dir_.path(), "out");
    EXPECT_EQ(Run(row.operation, At(row.name)), expected.result);
    // When tree/sub/.. is deleted or moved on Windows, tree itself is gone, and its expected list
    // is empty. For out an empty list means a directory that is still there with nothing in it.
    EXPECT_EQ(TreeOf(At("tree")), expected.tree);
    EXPECT_EQ(TreeOf(At("out")), expected.out);
  }
}

// A search folds the parts on both: dir/. gives dir itself, dir/.. the
// entry of its parent.
TEST_F(DotNameTest, SearchesFoldDotParts) {
  Put(dir_.path(), "tree/sub/f.txt", "f");
  const struct {
    const char* pattern;
    const char* name;
  } rows[] = {{"tree/sub/.", "sub"}, {"tree/sub/..", "tree"}, {"tree/./sub", "sub"}};
  for (const auto& row : rows) {
    // There is room for four records but one is expected: the search names the directory itself
    // and does not list what is in it. The record carries the folded name, such as "tree" for
    // tree/sub/.., not the dots.
    DirEntryRecord records[4] = {};
    ASSERT_EQ(fs_->EnumDirectory(At(row.pattern).c_str(), records, 4, 0), 1) << row.pattern;
    EXPECT_STREQ(records[0].name, row.name) << row.pattern;
    EXPECT_EQ(records[0].isDirectory, 1) << row.pattern;
  }
}

}  // namespace
}  // namespace orvak::testing
