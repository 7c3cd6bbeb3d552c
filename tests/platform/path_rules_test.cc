// How each platform reads path names: one table for Linux, one for Windows,
// side by side; the build's own separator picks the table that applies.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvak::platform {
namespace {

struct AbsoluteCase {
  const char* path;
  bool absolute;
};

// Offsets of the separator that each search finds in path; -1: none.
struct SeparatorCase {
  const char* path;
  int directory;  // FindDirectorySeparator
  int either;     // FindLastSeparatorOfEither
  int system;     // FindSystemSeparator
};

// The expected answers for one platform. The separator in join_format has to be the same character
// as separator, and foreign is the other of '/' and '\'.
struct PlatformRules {
  char separator;
  char foreign;
  const char* join_format;
  std::vector<AbsoluteCase> absolute;
  std::vector<SeparatorCase> separators;
};

// Both characters separate here, so the three searches agree in every row, and a leading one of
// either kind makes a name absolute. A drive letter has no meaning: C:\Orvak.ini is relative.
const PlatformRules& LinuxRules() {
  static const PlatformRules rules{
      '/',
      '\\',
      "%s/%s",
      {
          {"/etc/Orvak.ini", true},
          {"\\etc\\Orvak.ini", true},
          {"/", true},
          {"C:\\Orvak.ini", false},
          {"C:Orvak.ini", false},
          {"data/user.ini", false},
          {"data\\user.ini", false},
          {"Fact\\OrvFact.so", false},
          {"", false},
          {nullptr, false},
      },
      {
          {"a/b/c", 3, 3, 3},
          {"a\\b\\c", 3, 3, 3},
          {"a\\b/c", 3, 3, 3},
          {"a/b\\c", 3, 3, 3},
          {"/x", 0, 0, 0},
          {"dir/", 3, 3, 3},
          {"C:name", -1, -1, -1},
          {"name", -1, -1, -1},
          {"", -1, -1, -1},
          {nullptr, -1, -1, -1},
      },
  };
  return rules;
}

const PlatformRules& WindowsRules() {
  static const PlatformRules rules{
      '\\',
      '/',
      "%s\\%s",
      {
          {"C:\\Orvak.ini", true},
          {"C:Orvak.ini", true},
          {"data\\odd:name", true},
          {"\\\\server\\share\\x.ini", true},
          {"\\x.ini", true},
          {"/x.ini", false},
          {"data/user.ini", false},
          {"data\\user.ini", false},
          {"", false},
          {nullptr, false},
      },
      {
          // The directory part ends at the last '\'; a '/' counts only
          // when there is no '\' at all.
          {"a\\b/c", 1, 3, 1},
          {"a/b\\c", 3, 3, 3},
          {"a\\b\\c", 3, 3, 3},
          {"a/b/c", 3, 3, -1},
          {"C:\\x", 2, 2, 2},
          {"dir\\", 3, 3, 3},
          {"C:name", -1, -1, -1},
          {"", -1, -1, -1},
          {nullptr, -1, -1, -1},
      },
  };
  return rules;
}

// Both tables compile everywhere, but a test run checks only one, so a change to the other is
// proved only by a build for that platform.
const PlatformRules& Rules() { return kPathSeparator == '/' ? LinuxRules() : WindowsRules(); }

// Null needs its own branch because a std::string cannot be built from it; the quotes make an
// empty path visible in a failure message.
std::string Show(const char* path) {
  return path == nullptr ? "(null)" : '"' + std::string(path) + '"';
}

// Null is tested before the subtraction, which is defined only when found points into path. In
// "a/b/c" a pointer to the second '/' gives 3.
int Offset(const char* path, const char* found) {
  return found == nullptr ? -1 : static_cast<int>(found - path);
}

TEST(PathRulesTest, SeparatorsAndJoinFormat) {
  EXPECT_EQ(kPathSeparator, Rules().separator);
  EXPECT_EQ(kForeignSeparator, Rules().foreign);
  EXPECT_STREQ(kJoinFormat, Rules().join_format);
  EXPECT_TRUE(IsSeparator('/'));
  EXPECT_TRUE(IsSeparator('\\'));
  EXPECT_FALSE(IsSeparator(':'));
  // The terminator must not count as a separator, or a scan could take the end of a name for one.
  EXPECT_FALSE(IsSeparator('\0'));
}

TEST(PathRulesTest, AbsoluteNames) {
  for (const AbsoluteCase& row : Rules().absolute) {
    EXPECT_EQ(IsAbsolutePath(row.path), row.absolute) << "path " << Show(row.path);
  }
}

TEST(PathRulesTest, SeparatorSearches) {
  for (const SeparatorCase& row : Rules().separators) {
    EXPECT_EQ(Offset(row.path, FindDirectorySeparator(row.path)), row.directory)
        << "FindDirectorySeparator " << Show(row.path);
    EXPECT_EQ(Offset(row.path, FindLastSeparatorOfEither(row.path)), row.either)
        << "FindLastSeparatorOfEither " << Show(row.path);
    EXPECT_EQ(Offset(row.path, FindSystemSeparator(row.path)), row.system)
        << "FindSystemSeparator " << Show(row.path);
  }
}

}  // namespace
}  // namespace orvak::platform
