// orvak fs and orvak text: the file-system and text file components driven
// from the command line on real trees.
#include <filesystem>
#include <string>

#include "tools/orvak_fixture.h"

namespace orvak::testing {
namespace {

namespace stdfs = std::filesystem;

// Gives each test a tree with one file at each of three levels and an empty directory. Each file
// has its own content, so a copy or move that mixed them up would show.
class OrvakFsTest : public OrvakTest {
 protected:
  void SetUp() override {
    stdfs::create_directories(stdfs::path(File("tree")) / "a" / "b");
    stdfs::create_directories(stdfs::path(File("tree")) / "empty");
    dir_.Write("tree/top.txt", "top\n");
    dir_.Write("tree/a/one.txt", "one\n");
    dir_.Write("tree/a/b/two.txt", "two\n");
  }
  // Expected paths are written with slashes, and this turns them into the form the program prints
  // on the platform.
  std::string Native(const std::string& relative) const {
    return stdfs::path(File(relative)).make_preferred().string();
  }
};

TEST_F(OrvakFsTest, WalkPrintsEveryFileAndNoProgressWhenRedirected) {
  RunResult result = Run({"fs", "walk", "tree"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // Progress goes to standard error. Here that is captured, not a terminal, so it must stay empty.
  EXPECT_EQ(result.err, "");
  for (const char* file : {"tree/top.txt", "tree/a/one.txt", "tree/a/b/two.txt"}) {
    EXPECT_NE(result.out.find(Native(file) + "\n"), std::string::npos) << file << " in\n"
                                                                       << result.out;
  }
  // Compared whole, not searched: without recursion top.txt is the single file left, and
  // directories are not printed.
  result = Run({"fs", "walk", "tree", "--no-recurse"});
  EXPECT_EQ(result.out, Native("tree/top.txt") + "\n");
  ExpectFailure(Run({"fs", "walk", "nowhere"}), 1, File("nowhere") + ": no such directory");
}

TEST_F(OrvakFsTest, ListNamesEntriesOnePerLineAndAsJson) {
  RunResult result = Run({"fs", "list", "tree/a"});
  EXPECT_EQ(result.exit_code, 0);
  // The separator is a wide character on Windows and a narrow one elsewhere. Comparing it with a
  // wide literal works for both and yields a plain char.
  const std::string separator(1, stdfs::path::preferred_separator == L'\\' ? '\\' : '/');
  // A directory is marked by a separator after its name, which tells it from a file such as
  // one.txt.
  EXPECT_NE(result.out.find("b" + separator + "\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("one.txt\n"), std::string::npos) << result.out;
  result = Run({"fs", "list", "tree/a/b", "--json"});
  // The size 4 counts the three letters of two and the line end.
  EXPECT_EQ(
      result.out,
      "[\n  {\n    \"name\": \"two.txt\",\n    \"size\": 4,\n    \"type\": \"file\"\n  }\n]\n");
  // For list the pattern applies to directories as well: a and empty are left out.
  EXPECT_EQ(Run({"fs", "list", "tree", "--pattern", "*.txt"}).out, "top.txt\n");
}

TEST_F(OrvakFsTest, MkdirUniqueSizeReadWrite) {
  EXPECT_EQ(Run({"fs", "mkdir", "new/deeper/deepest"}).exit_code, 0);
  EXPECT_TRUE(stdfs::is_directory(File("new/deeper/deepest")));
  dir_.Write("new/log1", "");
  // log1 is taken, so the next free number gives log2.
  EXPECT_EQ(Run({"fs", "unique", "new", "log"}).out,
            File("new") + static_cast<char>(stdfs::path::preferred_separator) + "log2\n");
  EXPECT_EQ(Run({"fs", "write", "data.bin", "first"}).exit_code, 0);
  // With no data argument, the bytes come from standard input.
  EXPECT_EQ(Run({"fs", "write", "data.bin", "--append"}, " and more").exit_code, 0);
  EXPECT_EQ(Run({"fs", "read", "data.bin"}).out, "first and more");
  // Five bytes of first and nine of the appended text, whose leading blank counts, make 14.
  EXPECT_EQ(Run({"fs", "size", "data.bin"}).out, "14\n");
  ExpectFailure(Run({"fs", "size", "missing.bin"}), 1,
                File("missing.bin") + ": no such file or directory");
  ExpectFailure(Run({"fs", "read", "tree"}), 1, "is a directory");
  // Writing a file does not create the directory it should go into.
  ExpectFailure(Run({"fs", "write", "nowhere/x.bin", "data"}), 1, "cannot write");
}

// One chain of steps, each working on what the earlier ones left: copy becomes moved, and
// into/top.txt serves the comparison before it is moved away. The steps cannot be reordered
// freely.
TEST_F(OrvakFsTest, CopyMoveCompareDelete) {
  // A tree to a new name, and into an existing directory.
  ASSERT_EQ(Run({"fs", "copy", "tree", "copy"}).exit_code, 0);
  EXPECT_EQ(ReadFileText(File("copy/a/b/two.txt")), "two\n");
  // A copy made from the files alone would miss this directory.
  EXPECT_TRUE(stdfs::is_directory(File("copy/empty")));
  stdfs::create_directory(File("into"));
  RunResult result = Run({"fs", "copy", "tree", "into"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The target exists, so the tree lands below it under its own name, not spread over it.
  EXPECT_EQ(ReadFileText(File("into/tree/a/one.txt")), "one\n");
  ASSERT_EQ(Run({"fs", "copy", "tree/top.txt", "into"}).exit_code, 0);
  EXPECT_EQ(ReadFileText(File("into/top.txt")), "top\n");

  result = Run({"fs", "compare", "tree/top.txt", "into/top.txt"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "equal\n");
  result = Run({"fs", "compare", "tree/top.txt", "tree/a/one.txt", "--json"});
  // 1 is the answer "different" here, not a failure, so the result is printed as usual.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "{\n  \"equal\": false\n}\n");
  ExpectFailure(Run({"fs", "compare", "tree/top.txt", "missing"}), 2, "no such file");

  ASSERT_EQ(Run({"fs", "move", "copy", "moved"}).exit_code, 0);
  EXPECT_TRUE(stdfs::exists(File("moved/a/b/two.txt")));
  // A move to the name of an existing file is refused, even though both hold the same text.
  ExpectFailure(Run({"fs", "move", "into/top.txt", "tree/top.txt"}), 1, "(it exists)");
  // A move into a directory never replaces a file of the same name there.
  dir_.Write("moved/top.txt", "standing\n");
  ExpectFailure(Run({"fs", "move", "into/top.txt", "moved"}), 1, "(it exists)");
  // Source and target have different contents, so these two checks show that neither was lost or
  // replaced.
  EXPECT_EQ(ReadFileText(File("into/top.txt")), "top\n");
  EXPECT_EQ(ReadFileText(File("moved/top.txt")), "standing\n");
  // moved/a has no top.txt, so the same move now succeeds.
  ASSERT_EQ(Run({"fs", "move", "into/top.txt", "moved/a"}).exit_code, 0);
  EXPECT_TRUE(stdfs::exists(File("moved/a/top.txt")));

  result = Run({"fs", "delete", "moved"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(stdfs::exists(File("moved")));
  // Deleting what is already gone is a failure, not a silent success.
  ExpectFailure(Run({"fs", "delete", "moved"}), 1, "no such file or directory");
}

TEST_F(OrvakFsTest, DeleteToTheTrash) {
  // Run points XDG_DATA_HOME into the test's directory, which keeps the trash of the user running
  // the tests out of it where that variable is honoured.
  ASSERT_EQ(Run({"fs", "delete", "tree/a", "--trash"}).exit_code, 0);
  EXPECT_FALSE(stdfs::exists(File("tree/a")));
}

TEST_F(OrvakFsTest, TextCatHeadAppend) {
  dir_.Write("notes.txt", "first\r\nsecond\nthird\r\n" + std::string(5000, 'L') + "\n");
  RunResult result = Run({"text", "cat", "notes.txt"});
  EXPECT_EQ(result.exit_code, 0);
  // Mixed line ends all come out as "\n", and the line of 5000 characters must not be cut or
  // split.
  EXPECT_EQ(result.out, "first\nsecond\nthird\n" + std::string(5000, 'L') + "\n");
  EXPECT_EQ(Run({"text", "head", "notes.txt", "-n", "2"}).out, "first\nsecond\n");
  ASSERT_EQ(Run({"text", "append", "notes.txt", "fourth line", "fifth"}).exit_code, 0);
  ASSERT_EQ(Run({"text", "append", "new.txt"}, "from\nstandard input\n").exit_code, 0);
  // Lines are appended with "\r\n" whatever ends they had on standard input. The final line end of
  // the input does not add an empty line.
  EXPECT_EQ(ReadFileText(File("new.txt")), "from\r\nstandard input\r\n");
  // The leading "\n" is the end of the line that was last before, so the new text starts on a line
  // of its own. Each argument becomes one line.
  EXPECT_NE(ReadFileText(File("notes.txt")).find("\nfourth line\r\nfifth\r\n"), std::string::npos);
  ExpectFailure(Run({"text", "cat", "missing.txt"}), 1, File("missing.txt") + ": no such file");
  // A negative count after -n is a wrong command line, unlike a bare -1, which asks for one line.
  // The empty message means that just the exit code is checked.
  ExpectFailure(Run({"text", "head", "notes.txt", "-n", "-1"}), 2, "");
}

}  // namespace
}  // namespace orvak::testing
