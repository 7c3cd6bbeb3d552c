// TextFileCore on real files: line ends, long lines, peeks, raw reads,
// writes, bad arguments, the closed state and the handle it owns.
#include "components/textfile/text_file_core.h"

#include <stdarg.h>
#include <stdint.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "gtest/gtest.h"
#include "orvak/text_file.h"
#include "platform/file.h"
#include "support/temp_dir.h"
#include "textfile/open_descriptors.h"

namespace orvak::testing {
namespace {

// The result is held in a variable because va_end must run in the function that called va_start,
// before it returns. A null format is passed on as it is, so the tests can check how
// WriteFormattedV answers it.
int32_t WriteFormatted(TextFileCore& core, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32_t result = core.WriteFormattedV(format, args);
  va_end(args);
  return result;
}

class TextFileCoreTest : public ::testing::Test {
 protected:
  // Writes content to a fresh file and opens it for reading.
  void OpenWith(TextFileCore& core, std::string_view content) {
    dir_.Write("file.txt", content);
    // A failed ASSERT returns from this helper only. The calling test carries on with a core that
    // is not open, so the first failure in the log is the one to look at.
    ASSERT_EQ(core.OpenRead(path_.c_str()), 1);
  }

  // Must stay above path_: members are initialised in the order of declaration, and path_ is built
  // by calling dir_.File.
  TempDir dir_;
  const std::string path_ = dir_.File("file.txt");
};

// One expected answer of ReadLine. A complete of 0 means the buffer filled up before the line
// ended, so the next read continues the same line.
struct Line {
  const char* text;
  int32_t complete;
};

// The capacity includes the terminating NUL, so 4 leaves room for three characters. The lines are
// the answers in order, and an empty list means that the very first read meets the end of the
// file.
struct ReadLineCase {
  const char* name;
  std::string_view content;
  int32_t capacity;
  std::vector<Line> lines;  // then end of file
};

// Line ends pair up from the left: CR LF and LF LF each count as one, while CR CR and LF CR count
// as two. So "a\r\n\nb" takes CR LF first, and the LF left over ends an empty line. With capacity
// 4, "abcdefg" comes as "abc", "def" and "g", yet "abc\r\n" is complete at once although it fills
// the buffer. The NUL row passes its length 4, since a plain literal would be cut at the NUL.
const ReadLineCase kReadLineCases[] = {
    {"no line end", "abc", 16, {{"abc", 1}}},
    {"CR LF and LF", "ab\r\ncd\n", 16, {{"ab", 1}, {"cd", 1}}},
    {"LF LF is one line end", "a\n\nb", 16, {{"a", 1}, {"b", 1}}},
    {"CR CR is two", "a\r\rb", 16, {{"a", 1}, {"", 1}, {"b", 1}}},
    {"LF CR is two", "a\n\rb", 16, {{"a", 1}, {"", 1}, {"b", 1}}},
    {"CR LF LF is one and one", "a\r\n\nb", 16, {{"a", 1}, {"", 1}, {"b", 1}}},
    {"lone CR", "a\rb\r", 16, {{"a", 1}, {"b", 1}}},
    {"empty file", "", 16, {}},
    {"only a line end", "\r\n", 16, {{"", 1}}},
    {"long line in pieces", "abcdefg\r\n", 4, {{"abc", 0}, {"def", 0}, {"g", 1}}},
    {"capacity - 1 characters", "abc\r\nx", 4, {{"abc", 1}, {"x", 1}}},
    {"capacity - 1 at end of file", "abc", 4, {{"abc", 1}}},
    {"capacity 2", "ab\n", 2, {{"a", 0}, {"b", 1}}},
    {"NUL inside a line", std::string_view("a\0b\n", 4), 16, {{"a", 1}}},
};

TEST_F(TextFileCoreTest, ReadLineSplitsAtEveryKindOfLineEnd) {
  for (const ReadLineCase& row : kReadLineCases) {
    SCOPED_TRACE(row.name);
    TextFileCore core;
    OpenWith(core, row.content);
    for (const Line& line : row.lines) {
      // The buffer has exactly the capacity passed to ReadLine, so there is no slack for a longer
      // write. The 'x' filling shows up in the comparison if the terminating NUL is not written.
      std::vector<char> buffer(row.capacity, 'x');
      // 7 is neither of the two flag values, so a flag that ReadLine did not set fails the
      // comparison below.
      int32_t complete = 7;
      ASSERT_EQ(core.ReadLine(buffer.data(), row.capacity, &complete), 1);
      // EXPECT_STREQ stops at the first NUL. In the row with a NUL inside the line only the "a" is
      // compared, not the "b" behind it.
      EXPECT_STREQ(buffer.data(), line.text);
      EXPECT_EQ(complete, line.complete) << line.text;
    }
    char buffer[16] = "x";
    int32_t complete = 7;
    // The read at the end of the file returns 0 but still writes its outputs: an empty string and
    // a flag of 1. Rejected arguments also return 0 and leave both alone, as
    // BadArgumentsChangeNothing checks.
    EXPECT_EQ(core.ReadLine(buffer, sizeof(buffer), &complete), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(complete, 1);
  }
}

// The length is counted from position to the next line end, without the line end itself.
struct PeekCase {
  std::string_view content;
  int32_t position;
  int32_t length;
};

// In "hello\r\nx", offset 5 is the CR and offset 8 is the end of the file. Both give 0, so the
// result alone does not tell an empty rest of a line from the end of the file.
const PeekCase kPeekCases[] = {
    {"hello\r\nx", 0, 5}, {"hello\r\nx", 5, 0}, {"hello\r\nx", 7, 1}, {"hello\r\nx", 8, 0},
    {"abc", 0, 3},        {"abc", 1, 2},        {"", 0, 0},           {"\n\n", 1, 0},
};

TEST_F(TextFileCoreTest, PeekLineLengthLeavesThePosition) {
  for (const PeekCase& row : kPeekCases) {
    SCOPED_TRACE(std::string(row.content) + " at " + std::to_string(row.position));
    TextFileCore core;
    OpenWith(core, row.content);
    ASSERT_EQ(core.Seek(row.position, SEEK_FROM_START), static_cast<uint32_t>(row.position));
    EXPECT_EQ(core.PeekLineLength(), row.length);
    // Moving by 0 from the current position changes nothing and returns the position. The tests
    // use this call wherever they need to know where the file stands.
    EXPECT_EQ(core.Seek(0, SEEK_FROM_CURRENT), static_cast<uint32_t>(row.position));
  }
}

// Lines of about 2^31 characters, as sparse files of NULs (which are no
// line ends): 2^31 - 1 characters are counted, one more gives -1, and both
// return to where the peek began.
TEST_F(TextFileCoreTest, PeekLineLengthGivesUpAt2To31Characters) {
  // line_end_at is the file size before "\nx" is appended, hence the offset of the LF. In the
  // first row 2^31 - 1 characters precede it, which is INT32_MAX. In the second the LF is at 2^31
  // + 1 and the peek starts at 1, which leaves 2^31 characters, one too many for an int32_t.
  struct {
    uint64_t line_end_at;
    int32_t start;
    int32_t expected;
  } const rows[] = {{(uint64_t{1} << 31) - 1, 0, INT32_MAX}, {(uint64_t{1} << 31) + 1, 1, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    // Emptying the file matters for the second row. The first one left an LF at offset 2^31 - 1;
    // growing that file instead of starting over would keep it, and the peek would stop there.
    dir_.Write("file.txt", "");
    std::filesystem::resize_file(path_, row.line_end_at);
    // Append mode keeps the sparse content, which a plain output stream would truncate. The
    // temporary stream is destroyed at the end of the statement, so the two bytes are written
    // before OpenRead.
    std::ofstream(path_, std::ios::binary | std::ios::app) << "\nx";
    TextFileCore core;
    ASSERT_EQ(core.OpenRead(path_.c_str()), 1);
    ASSERT_EQ(core.Seek(row.start, SEEK_FROM_START), static_cast<uint32_t>(row.start));
    EXPECT_EQ(core.PeekLineLength(), row.expected);
    EXPECT_EQ(core.Seek(0, SEEK_FROM_CURRENT), static_cast<uint32_t>(row.start));
    char line[4];
    int32_t complete;
    // After the peek, reading goes on inside the long line: three NULs fill the buffer of 4 and no
    // line end is in reach, so the flag is 0.
    EXPECT_EQ(core.ReadLine(line, sizeof(line), &complete), 1);
    EXPECT_EQ(complete, 0);
  }
}

// The INI loader reads a header line and steps back over it by its length
// plus 2, so that the next read sees the header again. Small windows put the
// header across window edges.
TEST_F(TextFileCoreTest, SteppingBackOverALineReadsItAgain) {
  for (uint32_t window : {1u, 3u, 8u, BufferedFile::kMaxWindow}) {
    SCOPED_TRACE("window " + std::to_string(window));
    TextFileCore core(window);
    OpenWith(core, "[one]\r\nk=v\r\n[two]\r\nx=y\r\n");
    char line[1024];
    int32_t complete;
    for (const char* expected : {"[one]", "k=v", "[two]"}) {
      ASSERT_EQ(core.ReadLine(line, sizeof(line), &complete), 1);
      ASSERT_STREQ(line, expected);
    }
    // The first two lines take 7 and 5 bytes, so "[two]" starts at 12 and the position after it is
    // 19. Its length 5 plus 2 for CR LF steps back to 12.
    EXPECT_EQ(core.Seek(-7, SEEK_FROM_CURRENT), 12u);
    ASSERT_EQ(core.ReadLine(line, sizeof(line), &complete), 1);
    EXPECT_STREQ(line, "[two]");
  }
}

TEST_F(TextFileCoreTest, SeekReportsPositionsAndFailures) {
  TextFileCore core;
  OpenWith(core, "0123456789");
  EXPECT_EQ(core.Seek(0, SEEK_FROM_END), 10u);
  // The file has 10 bytes, so this lands on 6. The next move by -7 would give -1 and fails. The
  // origin 3 is none of the known ones and fails too.
  EXPECT_EQ(core.Seek(-4, SEEK_FROM_CURRENT), 6u);
  EXPECT_EQ(core.Seek(-7, SEEK_FROM_CURRENT), kTextFileFailure);
  EXPECT_EQ(core.Seek(-1, SEEK_FROM_START), kTextFileFailure);
  EXPECT_EQ(core.Seek(0, 3), kTextFileFailure);
  EXPECT_EQ(core.Seek(0, SEEK_FROM_CURRENT), 6u) << "failed moves leave the position";
  EXPECT_EQ(core.Seek(5, SEEK_FROM_END), 15u) << "beyond the end is a position";
  char line[8] = "x";
  int32_t complete;
  EXPECT_EQ(core.ReadLine(line, sizeof(line), &complete), 0);
  // Moving to 15 did not make the file longer; the read there simply found the end of the file.
  EXPECT_EQ(core.GetSize(), 10u);
}

TEST_F(TextFileCoreTest, ReadBytesKeepsTheBytesPastAShortRead) {
  TextFileCore core;
  OpenWith(core, "abc");
  char buffer[10];
  memset(buffer, '#', sizeof(buffer));
  // Ten bytes are asked for and three exist. The call still succeeds, and its last argument puts a
  // NUL in the last byte of the buffer, not behind the data: "abc", six '#' left as they were,
  // then the NUL at index 9.
  EXPECT_EQ(core.ReadBytes(buffer, 10, 1), 1);
  EXPECT_EQ(std::string(buffer, 10), std::string("abc######\0", 10));
  EXPECT_EQ(core.ReadBytes(buffer, 10, 0), 1) << "an empty read at end of file succeeds";
  EXPECT_EQ(core.Seek(1, SEEK_FROM_START), 1u);
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(core.ReadBytes(buffer, 1, 0), 1);
  EXPECT_EQ(buffer[0], 'b');
  int32_t complete;
  // ReadBytes and ReadLine share one position: after the single byte 'b' at offset 1, the line
  // read starts at 'c'.
  EXPECT_EQ(core.ReadLine(buffer, sizeof(buffer), &complete), 1);
  EXPECT_STREQ(buffer, "c");
}

TEST_F(TextFileCoreTest, WriteLineEndsLinesWithCrLf) {
  TextFileCore core;
  ASSERT_EQ(core.OpenWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(core.WriteLine("ab"), 1);
  EXPECT_EQ(core.WriteLine(""), 1);
  EXPECT_EQ(core.WriteLine(nullptr), 0);
  EXPECT_EQ(WriteFormatted(core, "%s=%d", "k", 42), 1);
  EXPECT_EQ(WriteFormatted(core, nullptr), 0);
  // 4 bytes for "ab", 2 for the empty line and 6 for "k=42" make 12, line ends included. The two
  // calls with null added nothing, not even a line end.
  EXPECT_EQ(core.GetSize(), 12u);
  EXPECT_NE(core.Close(), 0);
  EXPECT_EQ(ReadFileText(path_), "ab\r\n\r\nk=42\r\n");
}

TEST_F(TextFileCoreTest, WriteFormattedCutsAt1023Characters) {
  const std::string text(1500, 'q');
  TextFileCore core;
  ASSERT_EQ(core.OpenWrite(path_.c_str(), 0), 1);
  // Cutting is no failure: the call returns 1 and the rest is dropped. CR LF comes on top of the
  // 1023 characters, so the file has 1025 bytes.
  EXPECT_EQ(WriteFormatted(core, "%s", text.c_str()), 1);
  core.Close();
  EXPECT_EQ(ReadFileText(path_), std::string(1023, 'q') + "\r\n");
}

// exists says whether a file holding "old\r\n" is there before the open. The name also serves as
// the file name, so rows must have different names or one would find the file of another.
struct OpenWriteCase {
  const char* name;
  bool exists;
  int32_t append;
  const char* expected;
};

const OpenWriteCase kOpenWriteCases[] = {
    {"append 0 empties", true, 0, "new\r\n"},
    {"append 1 keeps", true, 1, "old\r\nnew\r\n"},
    {"append 0 creates", false, 0, "new\r\n"},
    {"append 1 creates", false, 1, "new\r\n"},
};

TEST_F(TextFileCoreTest, OpenWriteCreatesEmptiesOrAppends) {
  for (const OpenWriteCase& row : kOpenWriteCases) {
    SCOPED_TRACE(row.name);
    const std::string path = dir_.File(std::string(row.name) + ".txt");
    if (row.exists) dir_.Write(std::string(row.name) + ".txt", "old\r\n");
    TextFileCore core;
    ASSERT_EQ(core.OpenWrite(path.c_str(), row.append), 1);
    EXPECT_EQ(core.mode(), TEXT_FILE_WRITING);
    EXPECT_EQ(core.WriteLine("new"), 1);
    core.Close();
    EXPECT_EQ(ReadFileText(path), row.expected);
  }
}

// A sparse file of 4 GiB and 3 bytes: appending goes to its end, not over
// its first bytes (a 32-bit move to the end would fail there), and GetSize
// gives the low 32 bits of the size.
TEST_F(TextFileCoreTest, AppendingToAFileOf4GiBOrMoreWritesAtItsEnd) {
  // The file starts at 2^32 + 3 bytes and "z" with CR LF adds 3, giving 2^32 + 6. GetSize keeps
  // the low 32 bits, which is the 6 expected below.
  const uint64_t size = (uint64_t{1} << 32) + 3;
  dir_.Write("file.txt", "abc");
  std::filesystem::resize_file(path_, size);
  TextFileCore core;
  ASSERT_EQ(core.OpenWrite(path_.c_str(), 1), 1);
  EXPECT_EQ(core.WriteLine("z"), 1);
  EXPECT_EQ(core.GetSize(), 6u);
  core.Close();
  EXPECT_EQ(std::filesystem::file_size(path_), size + 3);
  // Four zeroed bytes for a read of three, so that the text is terminated for EXPECT_STREQ.
  char start[4] = {};
  std::ifstream(path_, std::ios::binary).read(start, 3);
  EXPECT_STREQ(start, "abc");
}

TEST_F(TextFileCoreTest, AFileOpenForWritingReadsAsEmpty) {
  TextFileCore core;
  dir_.Write("file.txt", "abc\r\n");
  ASSERT_EQ(core.OpenWrite(path_.c_str(), 1), 1);
  char buffer[8] = "xxxxxxx";
  int32_t complete = 7;
  // On a file open for writing ReadLine answers as at the end of a file, with an empty string and
  // a flag of 1. ReadBytes further down returns 0 and leaves its buffer alone, which is why the
  // buffer is filled again before it.
  EXPECT_EQ(core.ReadLine(buffer, sizeof(buffer), &complete), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(complete, 1);
  EXPECT_EQ(core.PeekLineLength(), 0);
  memcpy(buffer, "xxxxxxx", 8);
  EXPECT_EQ(core.ReadBytes(buffer, sizeof(buffer), 0), 0);
  EXPECT_STREQ(buffer, "xxxxxxx") << "ReadBytes needs a file open for reading";
  // Opening with append 1 placed the position behind the 5 bytes of "abc\r\n", and none of the
  // reads moved it.
  EXPECT_EQ(core.Seek(0, SEEK_FROM_CURRENT), 5u);
}

TEST_F(TextFileCoreTest, AFileOpenForReadingRefusesWrites) {
  TextFileCore core;
  OpenWith(core, "abc\r\n");
  EXPECT_EQ(core.WriteLine("x"), 0);
  EXPECT_EQ(WriteFormatted(core, "%d", 1), 0);
  char buffer[8];
  int32_t complete;
  // Reading "abc" from the start shows that the refused writes did not move the position either.
  EXPECT_EQ(core.ReadLine(buffer, sizeof(buffer), &complete), 1);
  EXPECT_STREQ(buffer, "abc");
  core.Close();
  EXPECT_EQ(ReadFileText(path_), "abc\r\n");
}

// Bad arguments: result 0, the buffer, the flag and the position unchanged.
struct BadCall {
  const char* name;
  // Each row gets the test's buffer and flag and swaps in a null or a bad size where it needs one.
  // The lambdas must not capture anything, or they would not convert to this function pointer.
  int32_t (*call)(TextFileCore&, char* buffer, int32_t* flag);
};

// Capacity 1 would hold the NUL and no character, so it is refused like 0 and -1. The smallest
// capacity that works is 2, which has its own row in kReadLineCases.
const BadCall kBadCalls[] = {
    {"ReadLine null buffer",
     [](TextFileCore& c, char*, int32_t* f) { return c.ReadLine(nullptr, 8, f); }},
    {"ReadLine null flag",
     [](TextFileCore& c, char* b, int32_t*) { return c.ReadLine(b, 8, nullptr); }},
    {"ReadLine capacity 1",
     [](TextFileCore& c, char* b, int32_t* f) { return c.ReadLine(b, 1, f); }},
    {"ReadLine capacity 0",
     [](TextFileCore& c, char* b, int32_t* f) { return c.ReadLine(b, 0, f); }},
    {"ReadLine capacity -1",
     [](TextFileCore& c, char* b, int32_t* f) { return c.ReadLine(b, -1, f); }},
    {"ReadBytes null buffer",
     [](TextFileCore& c, char*, int32_t*) { return c.ReadBytes(nullptr, 8, 1); }},
    {"ReadBytes size 0", [](TextFileCore& c, char* b, int32_t*) { return c.ReadBytes(b, 0, 1); }},
    {"ReadBytes size -1", [](TextFileCore& c, char* b, int32_t*) { return c.ReadBytes(b, -1, 0); }},
    {"ReadBytes size INT32_MIN",
     [](TextFileCore& c, char* b, int32_t*) { return c.ReadBytes(b, INT32_MIN, 1); }},
};

TEST_F(TextFileCoreTest, BadArgumentsChangeNothing) {
  for (const BadCall& row : kBadCalls) {
    SCOPED_TRACE(row.name);
    TextFileCore core;
    OpenWith(core, "line one\r\nline two\r\n");
    // The position is inside a line and not at 0, so a call that rewinds the file is noticed as
    // well as one that reads ahead.
    ASSERT_EQ(core.Seek(2, SEEK_FROM_START), 2u);
    char buffer[8] = "xxxxxxx";
    int32_t flag = 7;
    EXPECT_EQ(row.call(core, buffer, &flag), 0);
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(core.Seek(0, SEEK_FROM_CURRENT), 2u);
  }
}

TEST_F(TextFileCoreTest, ClosedAnswersWithoutAFile) {
  TextFileCore core;
  char buffer[8] = "xxxxxxx";
  int32_t flag = 7;
  EXPECT_EQ(core.mode(), TEXT_FILE_CLOSED);
  EXPECT_EQ(core.GetSize(), 0u);
  EXPECT_EQ(core.Seek(0, SEEK_FROM_START), kTextFileFailure);
  EXPECT_EQ(core.Close(), 0);
  EXPECT_EQ(core.WriteLine("x"), 0);
  EXPECT_EQ(WriteFormatted(core, "x"), 0);
  EXPECT_EQ(core.PeekLineLength(), 0);
  // With no file open ReadLine leaves buffer and flag unchanged, unlike on a file open for
  // writing, where it empties the buffer.
  EXPECT_EQ(core.ReadLine(buffer, sizeof(buffer), &flag), 0);
  EXPECT_EQ(core.ReadBytes(buffer, sizeof(buffer), 1), 0);
  EXPECT_STREQ(buffer, "xxxxxxx");
  EXPECT_EQ(flag, 7);
}

TEST_F(TextFileCoreTest, AFailedOpenClosesTheFileOpenBefore) {
  const std::string missing = dir_.File("missing.txt");
  TextFileCore core;
  OpenWith(core, "abc");
  // The file open before is given up even though the new one cannot be opened. The Close below
  // returns 0 because there is nothing left to close.
  EXPECT_EQ(core.OpenRead(missing.c_str()), 0);
  EXPECT_EQ(core.mode(), TEXT_FILE_CLOSED);
  EXPECT_EQ(core.Close(), 0) << "nothing stayed open";

  // Every failed open leaves the core closed, so a file is opened again before the next kind of
  // failure is tried.
  OpenWith(core, "abc");
  EXPECT_EQ(core.OpenRead(nullptr), 0) << "an unresolvable name";
  EXPECT_EQ(core.mode(), TEXT_FILE_CLOSED);

  ASSERT_EQ(core.OpenWrite(path_.c_str(), 1), 1);
  EXPECT_EQ(core.OpenWrite(dir_.File("no/such/dir.txt").c_str(), 0), 0);
  EXPECT_EQ(core.Close(), 0);

  OpenWith(core, "abc");
  EXPECT_EQ(core.OpenRead(dir_.File("").c_str()), 0) << "a directory";
  EXPECT_EQ(core.mode(), TEXT_FILE_CLOSED);
}

// Descriptors are counted where the system lists them. On Windows the share
// modes tell: a reader and a writer of one file exclude each other, and an
// open file cannot be deleted.
TEST_F(TextFileCoreTest, NeverHoldsTwoHandlesAndLeaksNone) {
  const int before = CountOpenDescriptors();
  auto expect_open = [&](int count) {
    // A negative count means that the system does not list descriptors; the checks are then
    // skipped, and the opens and the final remove carry the test alone.
    if (before >= 0) {
      EXPECT_EQ(CountOpenDescriptors(), before + count);
    }
  };
  dir_.Write("file.txt", "abc");
  {
    TextFileCore core;
    ASSERT_EQ(core.OpenRead(path_.c_str()), 1);
    expect_open(1);
    ASSERT_EQ(core.OpenRead(path_.c_str()), 1);
    expect_open(1);
    // Moves from reading to writing on the same path without a Close in between. Where the two
    // exclude each other, this open succeeds only if the reading handle is closed first.
    ASSERT_EQ(core.OpenWrite(path_.c_str(), 1), 1);
    expect_open(1);
    ASSERT_EQ(core.OpenRead(path_.c_str()), 1);
    expect_open(1);
    EXPECT_EQ(core.OpenRead(dir_.File("missing").c_str()), 0);
    expect_open(0);
    // Leaves a file open on purpose, so that the destructor at the end of this block has a handle
    // to close.
    ASSERT_EQ(core.OpenRead(path_.c_str()), 1);
  }
  expect_open(0);
  std::error_code error;
  // The overload with an error code reports a failure instead of throwing. It also returns false
  // when the file does not exist, so true means a file was really deleted.
  EXPECT_TRUE(std::filesystem::remove(path_, error))
      << "the destructor closes: " << error.message();
}

}  // namespace
}  // namespace orvak::testing
