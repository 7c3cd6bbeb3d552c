// What the Linux profile functions do beyond the Windows ones: byte order
// marks, refusing text that would corrupt the file, atomic replacement,
// locking between writers, and the parsed copy noticing outside changes.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/profile.h"
#include "profile_test_support.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using platform::WriteProfileString;

// The three mark bytes stand right before "[S]". Taken as part of the first line, they would keep
// it from starting with '[' and the section would not be found. A write has to leave them where
// they are, so the whole file is compared.
TEST(ProfileEncoding, Utf8ByteOrderMarkSkippedAndKept) {
  TempDir dir;
  const std::string file = dir.Write("bom.ini", "\xEF\xBB\xBF[S]\r\nk=v\r\n");
  EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, "v");
  ASSERT_TRUE(WriteProfileString("S", "n", "1", file.c_str()));
  EXPECT_EQ(ReadFileText(file), "\xEF\xBB\xBF[S]\r\nk=v\r\nn=1\r\n");

  // With nothing but the mark in the file, the new section starts directly after it, without a
  // line break in between.
  const std::string bare = dir.Write("bare.ini", "\xEF\xBB\xBF");
  ASSERT_TRUE(WriteProfileString("S", "k", "v", bare.c_str()));
  EXPECT_EQ(ReadFileText(bare), "\xEF\xBB\xBF[S]\r\nk=v\r\n");
}

TEST(ProfileEncoding, Utf16FileIsNeitherReadNorWritten) {
  TempDir dir;
  // The explicit length of 18 is the two mark bytes and eight characters of two bytes each.
  // Without it the string would end at the first NUL, right after the '['.
  const std::string content("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0", 18);
  const std::string file = dir.Write("wide.ini", content);
  EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, "d");
  EXPECT_FALSE(WriteProfileString("S", "k", "w", file.c_str()));
  EXPECT_EQ(ReadFileText(file), content);
}

TEST(ProfileEncoding, CaseFoldingIsAsciiOnly) {
  TempDir dir;
  const std::string file = dir.Write("fold.ini", "[\xC9t\xC9]\r\n\xC4pfel=1\r\nApple=2\r\n");
  // ASCII letters fold, so T finds t and PFEL finds pfel, while the bytes C9 and C4 match only
  // themselves. In the two reads that follow, E9 and E4 differ from them, so the default comes
  // back.
  EXPECT_EQ(ReadProfile(file, "\xC9T\xC9", "\xC4PFEL", "d").text, "1");
  EXPECT_EQ(ReadProfile(file, "\xE9t\xE9", "\xC4pfel", "d").text, "d");
  EXPECT_EQ(ReadProfile(file, "\xC9t\xC9", "\xE4pfel", "d").text, "d");
  EXPECT_EQ(ReadProfile(file, "\xC9t\xC9", "aPPLE", "d").text, "2");
}

TEST(ProfilePath, BackslashIsASeparator) {
  TempDir dir;
  fs::create_directory(dir.File("sub"));
  // Linux allows a backslash in a file name, so without translation no file would appear inside
  // sub. Reading the bytes back through a path with slashes proves where the file went.
  const std::string windows_style = dir.path() + "\\sub\\x.ini";
  ASSERT_TRUE(WriteProfileString("S", "k", "v", windows_style.c_str()));
  EXPECT_EQ(ReadFileText(dir.path() + "/sub/x.ini"), "[S]\r\nk=v\r\n");
  EXPECT_EQ(ReadProfile(windows_style, "S", "k", "d").text, "v");
}

struct RefusedRow {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
};

// Failure messages name the row.
void PrintTo(const RefusedRow& row, std::ostream* out) { *out << row.name; }

// Each row would give a file that reads back as something else. The first value would add a header
// [evil] of its own; the key "k=x" with value "v" would come back as key "k" with value "x=v",
// since a line splits at its first '='; the key ";c" would turn into a comment. The rows with
// leading spaces show that padding does not hide a bracket or make a blank name count as a name.
constexpr RefusedRow kRefusedRows[] = {
    {"ValueInjectsSection", "S", "k", "a\r\n[evil]\r\nx=1"},
    {"ValueWithLf", "S", "k", "a\nb"},
    {"ValueWithCr", "S", "k", "a\rb"},
    {"ValueEndingInBreak", "S", "k", "a\r\n"},
    {"KeyWithBreak", "S", "k\nx", "v"},
    {"KeyWithEquals", "S", "k=x", "v"},
    {"KeyStartingWithBracket", "S", "[inj]", "v"},
    {"KeyStartingWithBracketAfterSpace", "S", "  [inj]", "v"},
    {"KeyStartingWithSemicolon", "S", ";c", "v"},
    {"EmptyKey", "S", "", "v"},
    {"BlankKey", "S", " \t", "v"},
    {"EmptySection", "", "k", "v"},
    {"BlankSection", "  ", "k", "v"},
    {"SectionWithBreak", "S\r\n[T]", "k", "v"},
};

class ProfileRefusalTest : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(ProfileRefusalTest, WritesNothing) {
  const RefusedRow& row = GetParam();
  TempDir dir;
  const std::string content = "[S]\r\nk=1\r\n";
  const std::string existing = dir.Write("existing.ini", content);
  EXPECT_FALSE(WriteProfileString(row.section, row.key, row.value, existing.c_str())) << row.name;
  EXPECT_EQ(ReadFileText(existing), content) << row.name;
  // The second round has no file to start from: a refused write must not leave a new or empty one
  // behind.
  const std::string missing = dir.File("missing.ini");
  EXPECT_FALSE(WriteProfileString(row.section, row.key, row.value, missing.c_str())) << row.name;
  EXPECT_FALSE(fs::exists(missing)) << row.name;
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds the name of any new row.
INSTANTIATE_TEST_SUITE_P(Rows, ProfileRefusalTest, ::testing::ValuesIn(kRefusedRows),
                         [](const auto& row) { return std::string(row.param.name); });

// A ']' in a section name is held by the header's last ']': written and
// read back as it is.
TEST(ProfileWrite, SectionNamesWithBracketsRoundTrip) {
  TempDir dir;
  const std::string file = dir.File("brackets.ini");
  // The sections pile up in one file, so each lookup also has to tell its header from the similar
  // ones before it. In "[s]]" the name runs from the first '[' to the last ']', which gives "s]".
  for (const char* section : {"s]x", "s]", "[s"}) {
    ASSERT_TRUE(WriteProfileString(section, "k", section, file.c_str())) << section;
    EXPECT_EQ(ReadProfile(file, section, "k", "d").text, section) << section;
  }
  EXPECT_EQ(ReadFileText(file), "[s]x]\r\nk=s]x\r\n[s]]\r\nk=s]\r\n[[s]\r\nk=[s\r\n");
}

TEST(ProfileReplace, ReaderOfTheOldFileSeesItWhole) {
  TempDir dir;
  const std::string old_content = "[S]\r\nk=" + std::string(4096, 'o') + "\r\n";
  const std::string file = dir.Write("atomic.ini", old_content);
  // The stream is opened before the write and read after it. Renaming a new file over the old name
  // leaves the old bytes to whoever has them open; writing in place would show through here.
  std::ifstream old_reader(file, std::ios::binary);
  ASSERT_TRUE(WriteProfileString("S", "k", "new", file.c_str()));
  const std::string seen((std::istreambuf_iterator<char>(old_reader)),
                         std::istreambuf_iterator<char>());
  EXPECT_EQ(seen, old_content);
  EXPECT_EQ(ReadFileText(file), "[S]\r\nk=new\r\n");
  EXPECT_EQ(DirectoryNames(dir.path()), std::vector<std::string>{"atomic.ini"});
}

TEST(ProfileReplace, KeepsTheFilesMode) {
  TempDir dir;
  const std::string file = dir.Write("mode.ini", "[S]\r\nk=1\r\n");
  // Mode 640. The replacement is a new file, so it has the old mode only if the write carries it
  // over.
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(file, mode);
  ASSERT_TRUE(WriteProfileString("S", "k", "2", file.c_str()));
  EXPECT_EQ(fs::status(file).permissions(), mode);
}

TEST(ProfileReplace, FollowsSymbolicLinks) {
  TempDir dir;
  fs::create_directory(dir.File("real"));
  const std::string target = dir.Write("real/target.ini", "[S]\r\nk=1\r\n");
  const std::string link = dir.File("link.ini");
  // The link's target is relative to the link's own directory, not to the working directory.
  // Renaming over the link's path would turn the link into a plain file and leave the target as it
  // was.
  fs::create_symlink("real/target.ini", link);
  ASSERT_TRUE(WriteProfileString("S", "k", "2", link.c_str()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileText(target), "[S]\r\nk=2\r\n");

  // Here the link points to a file that does not exist yet; the write creates it there and keeps
  // the link.
  const std::string dangling = dir.File("dangling.ini");
  fs::create_symlink("real/created.ini", dangling);
  ASSERT_TRUE(WriteProfileString("S", "k", "3", dangling.c_str()));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadFileText(dir.File("real/created.ini")), "[S]\r\nk=3\r\n");
}

TEST(ProfileReplace, WritableFileInReadOnlyDirectoryIsRefused) {
  TempDir dir;
  fs::create_directory(dir.File("locked"));
  const std::string content = "[S]\r\nk=1\r\n";
  const std::string file = dir.Write("locked/x.ini", content);
  fs::permissions(dir.File("locked"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Root is not held back by permission bits, so the refusal can be expected only when the probe
  // shows that they apply.
  const bool privileged = WritableAnyway(dir.File("locked/probe"));
  if (!privileged) {
    // Replacing the file needs a new entry in its directory.
    EXPECT_FALSE(WriteProfileString("S", "k", "2", file.c_str()));
    EXPECT_EQ(ReadFileText(file), content);
  }
  // Removing a directory's entries needs write permission on it, so it is given back while dir
  // still exists, and before the skip, which returns from the test.
  fs::permissions(dir.File("locked"), fs::perms::owner_write, fs::perm_options::add);
  if (privileged) GTEST_SKIP() << "this user may write into read-only directories";
}

// The parsed copy is trusted only for files last changed well before the
// read, so the files here are left to settle first.
TEST(ProfileParsedCopy, NoticesInPlaceEditOfAnotherSize) {
  TempDir dir;
  const std::string file = dir.Write("edit.ini", "[S]\r\nk=1\r\n");
  AgeFile(file, std::chrono::hours(2));
  WaitUntilSettled();
  ASSERT_EQ(ReadProfile(file, "S", "k", "d").text, "1");
  // The temporary stream closes at the end of this statement, so the time set next is not
  // overwritten by a late flush.
  std::ofstream(file, std::ios::binary | std::ios::app) << "n=2\r\n";
  AgeFile(file, std::chrono::hours(2));
  EXPECT_EQ(ReadProfile(file, "S", "n", "d").text, "2");
}

TEST(ProfileParsedCopy, NoticesInPlaceEditOfTheSameSize) {
  TempDir dir;
  const std::string file = dir.Write("edit.ini", "[S]\r\nk=1\r\n");
  AgeFile(file, std::chrono::hours(2));
  WaitUntilSettled();
  ASSERT_EQ(ReadProfile(file, "S", "k", "d").text, "1");
  // Offset 7 is the value: "[S]" and CR LF take 0 to 4, "k=" takes 5 and 6. The size stays the
  // same and only the times tell the edit.
  PatchInPlace(file, 7, "7");
  AgeFile(file, std::chrono::hours(1));
  EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, "7");
}

TEST(ProfileParsedCopy, NoticesReplacementWithTheSameSizeAndTime) {
  TempDir dir;
  const std::string file = dir.Write("swap.ini", "[S]\r\nk=1\r\n");
  const std::string other = dir.Write("other.ini", "[S]\r\nk=2\r\n");
  AgeFile(file, std::chrono::hours(2));
  // Size and write time now agree between the two files, so the rename below leaves the file's
  // identity to tell them apart.
  fs::last_write_time(other, fs::last_write_time(file));
  WaitUntilSettled();
  ASSERT_EQ(ReadProfile(file, "S", "k", "d").text, "1");
  fs::rename(other, file);
  EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, "2");
  // A parsed copy must not outlive its file: the read goes back to the default.
  fs::remove(file);
  EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, "d");
}

TEST(ProfileParsedCopy, NoticesAnEditRightAfterTheRead) {
  TempDir dir;
  const std::string file = dir.Write("fresh.ini", "[S]\r\nk=1\r\n");
  ASSERT_EQ(ReadProfile(file, "S", "k", "d").text, "1");
  // No settling here: the edit may fall within the same tick of the file system's clock as the
  // first write.
  PatchInPlace(file, 7, "8");
  EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, "8");
}

// Threads of this process and a second process write distinct keys into one
// file while a reader keeps reading a key nobody writes.
TEST(ProfileConcurrency, WritersInThreadsAndProcessesLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kKeysPerWriter = 40;
  TempDir dir;
  const std::string file = dir.Write("shared.ini", "[Keep]\r\nuntouched=1\r\n");

  // The single quotes keep the shell from splitting the paths at spaces.
  const std::string command = std::string("'") + PROFILE_WRITER_PROGRAM + "' '" + file +
                              "' Shared process " + std::to_string(kKeysPerWriter);
  int process_status = -1;
  std::thread process([&] { process_status = std::system(command.c_str()); });

  std::atomic<bool> writing{true};
  std::atomic<int> torn_reads{0};
  std::thread reader([&] {
    // Each write replaces the whole file, so a reader meeting a half-written one would miss the
    // key and get "missing".
    while (writing) {
      if (ReadProfile(file, "Keep", "untouched", "missing").text != "1") ++torn_reads;
    }
  });
  std::vector<std::thread> writers;
  std::atomic<int> failed_writes{0};
  for (int t = 0; t < kThreads; ++t) {
    // A write reads the file, changes it and puts it back. Two writers starting from the same
    // bytes would drop one another's key, which only a lock across threads and processes prevents.
    writers.emplace_back([&, t] {
      for (int i = 0; i < kKeysPerWriter; ++i) {
        const std::string key = "thread" + std::to_string(t) + "_" + std::to_string(i);
        if (!WriteProfileString("Shared", key.c_str(), key.c_str(), file.c_str())) {
          ++failed_writes;
        }
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  process.join();
  // The reader is stopped after both kinds of writers have ended, so it covers all their writes.
  writing = false;
  reader.join();

  EXPECT_EQ(process_status, 0);
  EXPECT_EQ(failed_writes, 0);
  EXPECT_EQ(torn_reads, 0);
  EXPECT_EQ(ReadProfile(file, "Keep", "untouched").text, "1");
  // 40 keys of the process and 4 times 40 of the threads must all be there; a dropped one reads as
  // "lost".
  for (int i = 0; i < kKeysPerWriter; ++i) {
    const std::string key = "process" + std::to_string(i);
    EXPECT_EQ(ReadProfile(file, "Shared", key.c_str(), "lost").text, "v" + std::to_string(i));
    for (int t = 0; t < kThreads; ++t) {
      const std::string thread_key = "thread" + std::to_string(t) + "_" + std::to_string(i);
      EXPECT_EQ(ReadProfile(file, "Shared", thread_key.c_str(), "lost").text, thread_key);
    }
  }
}

}  // namespace
}  // namespace orvak::testing
