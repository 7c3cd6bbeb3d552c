// What the Linux build adds to the Windows attributes: hidden dot names and
// symbolic links (a dangling one exists as a name, as _access sees the
// link itself on Windows).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_attributes.h"
#include "support/temp_dir.h"

namespace orvak::platform {
namespace {

using testing::TempDir;

struct HiddenCase {
  const char* name;  // under the temporary directory
  bool hidden;
};

constexpr HiddenCase kHiddenCases[] = {
    {".profile", true},
    {".config", true},
    {".config/", true},
    {".config\\", true},
    {".config/plain.txt", false},
    {"plain.txt", false},
    {"name.with.dots", false},
    {".", false},
    {"..", false},
    // "." and ".." fold by text first, as on Windows: .config/. is .config.
    {".config/.", true},
    {".config/..", false},
};

TEST(FileAttributesPosixTest, LeadingDotMeansHidden) {
  TempDir dir;
  dir.Write(".profile", "");
  dir.Write("plain.txt", "");
  dir.Write("name.with.dots", "");
  std::filesystem::create_directory(dir.File(".config"));
  dir.Write(".config/plain.txt", "");
  for (const HiddenCase& row : kHiddenCases) {
    const std::string path = dir.File(row.name);
    const uint32_t attributes = GetPathAttributes(path.c_str());
    ASSERT_NE(attributes, kInvalidAttributes) << path;
    EXPECT_EQ((attributes & kAttributeHidden) != 0, row.hidden) << path;
  }
}

TEST(FileAttributesPosixTest, SymbolicLinkReportsItsTarget) {
  TempDir dir;
  dir.Write("target.txt", "abc");
  std::filesystem::create_directory(dir.File("target_dir"));
  std::filesystem::create_symlink(dir.File("target.txt"), dir.File("file_link"));
  std::filesystem::create_directory_symlink(dir.File("target_dir"), dir.File("dir_link"));
  std::filesystem::create_symlink(dir.File("gone"), dir.File("dangling"));

  EXPECT_EQ(GetPathAttributes(dir.File("file_link").c_str()), kAttributeArchive);
  EXPECT_EQ(GetPathAttributes(dir.File("dir_link").c_str()), kAttributeDirectory);
  EXPECT_EQ(GetPathAttributes(dir.File("dangling").c_str()), kInvalidAttributes);
  EXPECT_TRUE(PathAccessible(dir.File("dir_link").c_str()));
  // A link is a name that exists, whether or not its target does.
  EXPECT_TRUE(PathAccessible(dir.File("dangling").c_str()));
  EXPECT_FALSE(PathAccessible(dir.File("gone").c_str()));
}

}  // namespace
}  // namespace orvak::platform
