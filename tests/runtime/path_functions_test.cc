/*
 * Pins down the limits of the path and text helpers, mostly with tables of inputs on both sides of
 * a boundary. Capacities count the terminating zero, so a text of n characters needs n + 1. Output
 * buffers start as "previous", which tells a buffer left alone from one that was emptied or partly
 * filled. The helpers differ in what they leave behind on failure, so a caller must look at the
 * result before using the output.
 */
#include "runtime/path_functions.h"

#include <string.h>

#include <string>

#include "orvak/ids.h"
#include "platform/path_rules.h"
#include "runtime/path_test_fixture.h"
#include "runtime/root_path.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

using testing::TempDir;

class PathFunctionsTest : public testing::PathTest {};

// Streaming a null char pointer is undefined, so null gets its own word, which also sets it apart
// from an empty text in failure messages.
std::string Show(const char* text) {
  return text != nullptr ? "\"" + std::string(text) + "\"" : "null";
}

TEST_F(PathFunctionsTest, ResolvePathFitsOrFails) {
  const std::string root = GetRootPath(ID_INI_STORE);
  ASSERT_EQ(root, TestRoot());
  constexpr int32_t kCapacity = 32;
  const std::string absolute = std::string(1, platform::kPathSeparator) + "abs";
  // Relative names: the root, a separator and the name must fit.
  const size_t relative_room = kCapacity - 1 - root.size() - 1;
  // With a root of 10 characters the room is 32 - 1 - 10 - 1 = 20, and root, separator and name
  // fill 31. The root must not exceed 30 characters, or the unsigned subtraction wraps. The
  // absolute names are padded to 31 and 32 characters.
  struct Case {
    std::string name;
    int32_t expected;
  } const cases[] = {
      {absolute + std::string(kCapacity - 1 - absolute.size(), 'x'), 1},
      {absolute + std::string(kCapacity - absolute.size(), 'x'), 0},
      {std::string(relative_room, 'r'), 1},
      {std::string(relative_room + 1, 'r'), 0},
  };
  for (const Case& c : cases) {
    char out[kCapacity] = "previous";
    const int32_t result = ResolvePath(ID_INI_STORE, c.name.c_str(), out, kCapacity);
    EXPECT_EQ(result, c.expected) << c.name;
    if (result == 1) {
      // Both accepted names are built to fill the buffer exactly, so one length check serves the
      // absolute and the relative case.
      EXPECT_EQ(strlen(out), static_cast<size_t>(kCapacity - 1)) << c.name;
    } else if (platform::IsAbsolutePath(c.name.c_str())) {
      EXPECT_STREQ(out, "previous") << c.name;
    } else {
      // A cut join is never left behind as if it were a path.
      EXPECT_STREQ(out, "") << c.name;
    }
  }
  char out[kCapacity] = "previous";
  EXPECT_EQ(ResolvePath(ID_INI_STORE, nullptr, out, kCapacity), 0);
  EXPECT_EQ(ResolvePath(ID_INI_STORE, absolute.c_str(), out, 0), 0);
  // A capacity of 1 has room for the terminating zero alone, so even a one-letter name fails.
  EXPECT_EQ(JoinRootPath(ID_INI_STORE, "a", out, 1), 0);
  EXPECT_EQ(JoinRootPath(ID_INI_STORE, "a", nullptr, kCapacity), 0);
}

TEST_F(PathFunctionsTest, PathExists) {
  TempDir dir;
  const std::string file = dir.Write("a.txt", "x");
  const std::string missing = dir.File("missing");
  // The flag widens the answer to directories and does not exclude files. Empty and null names are
  // refused even with the flag set, rather than being taken for the root directory.
  struct Case {
    const char* name;
    int32_t admit_directories;
    int32_t expected;
  } const cases[] = {
      {dir.path().c_str(), 0, 0},
      {dir.path().c_str(), 1, 1},
      {file.c_str(), 0, 1},
      {file.c_str(), 1, 1},
      {missing.c_str(), 0, 0},
      {missing.c_str(), 1, 0},
      {"", 1, 0},
      {nullptr, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(ID_INI_STORE, c.name, c.admit_directories), c.expected)
        << Show(c.name) << ", admitDirectories " << c.admit_directories;
  }
}

TEST_F(PathFunctionsTest, TrimSpaces) {
  // Just spaces are trimmed; a tab stays and counts. The trimmed length decides the fit: "  abc  "
  // needs 4, and with 3 the output is emptied. A result of 0 can therefore mean a blank text or
  // one that is too long.
  struct Case {
    const char* source;
    int32_t capacity;
    int32_t expected;
    const char* expected_text;
  } const cases[] = {
      {"  a b  ", 16, 3, "a b"}, {"\ta ", 16, 2, "\ta"}, {"    ", 16, 0, ""}, {"", 16, 0, ""},
      {"  abc  ", 4, 3, "abc"},  {"  abc  ", 3, 0, ""},  {"abc", 1, 0, ""},
  };
  for (const Case& c : cases) {
    char out[16] = "previous";
    EXPECT_EQ(TrimSpaces(c.source, out, c.capacity), c.expected) << Show(c.source);
    EXPECT_STREQ(out, c.expected_text) << Show(c.source) << ", capacity " << c.capacity;
  }
  // Source and output may be the same buffer: the 8 remaining characters move three places to the
  // front, over their own old position.
  char in_place[] = "   in place ";
  EXPECT_EQ(TrimSpaces(in_place, in_place, sizeof(in_place)), 8);
  EXPECT_STREQ(in_place, "in place");
  char out[16] = "previous";
  EXPECT_EQ(TrimSpaces(nullptr, out, 16), 0);
  EXPECT_EQ(TrimSpaces("a", out, 0), 0);
  EXPECT_EQ(TrimSpaces("a", nullptr, 16), 0);
  // Invalid arguments leave the output untouched, unlike a text that does not fit, which empties
  // it.
  EXPECT_STREQ(out, "previous");
}

TEST_F(PathFunctionsTest, IsBlank) {
  // A text of 1024 characters counts as blank whatever it holds, while 1023 letters do not. A
  // result of 1 therefore does not prove that the text has nothing but spaces.
  const std::string letters_1023(1023, 'x');
  const std::string letters_1024(1024, 'x');
  struct Case {
    const char* text;
    int32_t expected;
  } const cases[] = {
      {nullptr, 1},
      {"", 1},
      {"   ", 1},
      {" x ", 0},
      {"\t", 0},
      {letters_1023.c_str(), 0},
      {letters_1024.c_str(), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBlank(c.text), c.expected) << Show(c.text);
}

TEST_F(PathFunctionsTest, EqualsTrimmedNoCase) {
  struct Case {
    const char* a;
    const char* b;
    int32_t expected;
  } const cases[] = {
      {" Abc", "aBC  ", 1}, {nullptr, "   ", 1}, {nullptr, nullptr, 1},
      {"abc", "abd", 0},    {"abc", "ab", 0},    {"\tabc", "abc", 0},
  };
  ServiceCache cache;
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsTrimmedNoCase(cache, ID_INI_STORE, c.a, c.b), c.expected)
        << Show(c.a) << ", " << Show(c.b);
  }
  // The reset drops the allocations of the table above. The sizes come from the untrimmed texts: 4
  // + 1 for " Abc" and 5 + 1 for "aBC  ". Both buffers must be freed again.
  double_.Reset();
  EXPECT_EQ(EqualsTrimmedNoCase(cache, ID_INI_STORE, " Abc", "aBC  "), 1);
  EXPECT_EQ(double_.Count("Allocate 113 5"), 1);
  EXPECT_EQ(double_.Count("Allocate 113 6"), 1);
  EXPECT_EQ(double_.Count("Free"), 2);

  // Equal texts compare as different when no memory is available, so 0 is not proof of a
  // difference.
  double_.SetFailures(kDoubleFailAllocate);
  EXPECT_EQ(EqualsTrimmedNoCase(cache, ID_INI_STORE, "abc", "abc"), 0);
  cache.ReleaseAll();
}

TEST_F(PathFunctionsTest, FitsIn) {
  // The largest capacity guards the unsigned comparison: as an int32_t it would be -1, and "abc"
  // would seem not to fit.
  struct Case {
    const char* text;
    uint32_t capacity;
    int32_t expected;
  } const cases[] = {
      {nullptr, 10, 0}, {"abc", 4, 1}, {"abc", 3, 0},
      {"", 1, 1},       {"", 0, 0},    {"abc", 0xFFFFFFFFu, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitsIn(c.text, c.capacity), c.expected) << Show(c.text) << ", " << c.capacity;
  }
}

TEST_F(PathFunctionsTest, NormalizeSlashesLeavesLongPathsAlone) {
  std::string fits(259, platform::kForeignSeparator);
  EXPECT_EQ(NormalizeSlashes(fits.data(), 260), 1);
  EXPECT_EQ(fits, std::string(259, platform::kPathSeparator));
  // Capacity 261 has room for these 260 characters and the zero, yet the path is refused and no
  // separator is changed.
  std::string too_long(260, platform::kForeignSeparator);
  EXPECT_EQ(NormalizeSlashes(too_long.data(), 261), 0);
  EXPECT_EQ(too_long, std::string(260, platform::kForeignSeparator));
  // Both separators appear, so an unwanted conversion would show on either platform.
  char path[] = "a/b\\c";
  EXPECT_EQ(NormalizeSlashes(path, 0), 0);
  EXPECT_STREQ(path, "a/b\\c");
  EXPECT_EQ(NormalizeSlashes(nullptr, 10), 0);
}

TEST_F(PathFunctionsTest, OutputsThatDoNotFit) {
  const std::string joined = std::string("abc") + platform::kPathSeparator + "def";
  char out[16] = "previous";
  // A cut join stays in out but is reported.
  EXPECT_EQ(JoinDirAndName("abc", "def", out, 5), 0);
  EXPECT_EQ(std::string(out), joined.substr(0, 4));
  EXPECT_EQ(JoinDirAndName("abc", "def", out, 8), 1);
  EXPECT_EQ(std::string(out), joined);
  EXPECT_EQ(JoinDirAndName(nullptr, "def", out, 8), 0);
  EXPECT_EQ(JoinDirAndName("abc", "def", out, 0), 0);
  EXPECT_EQ(std::string(out), joined);

  const std::string file = std::string("dir") + platform::kPathSeparator + "name.txt";
  char name[16] = "previous";
  // The name has 8 characters and needs 9. Unlike the join above, a name that does not fit is not
  // copied in part.
  EXPECT_EQ(GetFileNamePart(file.c_str(), name, 8), 0);
  EXPECT_STREQ(name, "previous");
  EXPECT_EQ(GetFileNamePart(file.c_str(), name, 9), 1);
  EXPECT_STREQ(name, "name.txt");
  EXPECT_EQ(GetFileNamePart(nullptr, name, 9), 0);

  const std::string absolute =
      std::string(1, platform::kPathSeparator) + "abcd" + platform::kPathSeparator + "x";
  char directory[16] = "previous";
  // The directory is the leading separator and "abcd", 5 characters without the closing separator,
  // so 5 is one short and 6 fits.
  EXPECT_EQ(GetDirectoryPart(ID_INI_STORE, absolute.c_str(), directory, 5), 0);
  EXPECT_STREQ(directory, "previous");
  EXPECT_EQ(GetDirectoryPart(ID_INI_STORE, absolute.c_str(), directory, 6), 1);
  EXPECT_EQ(std::string(directory), absolute.substr(0, 5));
  EXPECT_EQ(GetDirectoryPart(ID_INI_STORE, absolute.c_str(), nullptr, 6), 0);
  EXPECT_EQ(GetDirectoryPart(ID_INI_STORE, nullptr, directory, 6), 0);
}

}  // namespace
}  // namespace orvak
