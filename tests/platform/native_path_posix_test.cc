// How the Linux build reads a caller's name at the system: "." and ".."
// parts folded by text, as Windows folds them, and '\' taken as written
// where a name exists so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/posix/native_path_posix.h"
#include "support/temp_dir.h"

namespace orvak::platform {
namespace {

using testing::TempDir;

TEST(NativePathTest, FoldsDotPartsByText) {
  const struct {
    const char* name;
    const char* folded;
    bool ends_in_dot_part;
  } rows[] = {
      {"a/./b", "a/b", false},
      {"lnk/../x", "x", false},
      {"a/b/..", "a", true},
      {"a/b/.", "a/b", true},
      {"a/b/./", "a/b/", true},
      {"a//b///c", "a/b/c", false},
      {"/..", "/", true},
      {"/../x", "/x", false},
      {"/a/../..", "/", true},
      {"../x", "../x", false},
      {"a/../../x", "../x", false},
      {"../../a/..", "../..", true},
      {".", ".", true},
      {"./", "./", true},
      {"..", "..", true},
      {"a/..", ".", true},
      {"dir/", "dir/", false},
      {"/", "/", false},
      {"", "", false},
      {"a\\..\\b", "b", false},  // '\' is a separator where no such name exists
      {".hidden/..x", ".hidden/..x", false},
  };
  for (const auto& row : rows) {
    const NativePath path(row.name);
    ASSERT_TRUE(path.ok()) << row.name;
    EXPECT_STREQ(path.c_str(), row.folded) << row.name;
    EXPECT_EQ(path.ends_in_dot_part(), row.ends_in_dot_part) << row.name;
  }
  EXPECT_TRUE(NativePath("/").is_root());
  EXPECT_TRUE(NativePath("/tmp/..").is_root());
  EXPECT_FALSE(NativePath("/tmp").is_root());
  EXPECT_FALSE(NativePath(std::string(PATH_MAX, 'x').c_str()).ok());
}

// A name that exists with '\' is that name; so is a new name in a
// directory whose own name holds it. Any other '\' separates.
TEST(NativePathTest, TakesABackslashAsWrittenWhereTheNameExists) {
  TempDir dir;
  dir.Write("a\\b", "literal");
  std::filesystem::create_directory(dir.File("d\\e"));
  std::filesystem::create_directory(dir.File("x"));
  EXPECT_EQ(std::string(NativePath(dir.File("a\\b").c_str()).c_str()), dir.File("a\\b"));
  EXPECT_EQ(std::string(NativePath(dir.File("x/../a\\b").c_str()).c_str()), dir.File("a\\b"));
  EXPECT_EQ(std::string(NativePath(dir.File("d\\e/new").c_str()).c_str()), dir.File("d\\e/new"));
  EXPECT_EQ(std::string(NativePath(dir.File("x\\new").c_str()).c_str()), dir.File("x/new"));
  EXPECT_EQ(std::string(NativePath(dir.File("a\\c").c_str()).c_str()), dir.File("a/c"));
}

}  // namespace
}  // namespace orvak::platform
