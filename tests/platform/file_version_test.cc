// Versions of real files: what tells one version of a file from another.
#include "platform/file_version.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace orvak::platform {
namespace {

using testing::TempDir;

// A write time in whole seconds an hour back, which every file system and
// runtime (Windows' under Wine too) sets exactly.
std::filesystem::file_time_type AnHourBack(const std::string& file) {
  return std::chrono::time_point_cast<std::chrono::seconds>(std::filesystem::last_write_time(file) -
                                                            std::chrono::hours(1));
}

// A new size and a new file renamed over the name give other versions; the
// same file untouched keeps its version; a missing name has none.
TEST(FileVersionTest, TellsVersionsApart) {
  TempDir dir;
  const std::string file = dir.Write("file.txt", "abc");
  const FileVersion first = GetFileVersion(file.c_str());
  ASSERT_TRUE(first.exists);
  EXPECT_EQ(first, GetFileVersion(file.c_str()));
  EXPECT_EQ(first.size, 3u);
  dir.Write("file.txt", "abcd");
  const FileVersion grown = GetFileVersion(file.c_str());
  EXPECT_NE(grown, first);
  EXPECT_TRUE(grown.SameFileAs(first));
  const std::string other = dir.Write("other.txt", "abcd");
  std::filesystem::rename(other, file);
  const FileVersion replaced = GetFileVersion(file.c_str());
  EXPECT_TRUE(replaced.exists);
  EXPECT_FALSE(replaced.SameFileAs(grown));

  const FileVersion missing = GetFileVersion(dir.File("missing.txt").c_str());
  EXPECT_FALSE(missing.exists);
  EXPECT_EQ(missing, FileVersion());
  EXPECT_FALSE(missing.SameFileAs(missing));
  EXPECT_EQ(GetFileVersion(nullptr), FileVersion());
  std::filesystem::create_directory(dir.File("sub"));
  EXPECT_TRUE(GetFileVersion(dir.File("sub").c_str()).exists);
}

// An edit in place that keeps the size and sets the write time back still
// gives another version: the change time moves, and no program sets it.
TEST(FileVersionTest, SeesEditsThatRestoreTheWriteTime) {
  TempDir dir;
  const std::string file = dir.Write("file.txt", "abc");
  const auto modified = AnHourBack(file);
  std::filesystem::last_write_time(file, modified);
  const FileVersion before = GetFileVersion(file.c_str());
  {
    std::ofstream edit(file, std::ios::binary | std::ios::in | std::ios::out);
    edit.put('X');
  }
  std::filesystem::last_write_time(file, modified);
  const FileVersion after = GetFileVersion(file.c_str());
  EXPECT_EQ(after.size, before.size);
  EXPECT_EQ(after.modified, before.modified);
  EXPECT_NE(after, before);
}

// A write time set back does not make a fresh change look settled.
TEST(FileVersionTest, AFreshChangeIsNotSettledWhateverItsWriteTime) {
  TempDir dir;
  const std::string file = dir.Write("file.txt", "abc");
  std::filesystem::last_write_time(file, AnHourBack(file));
  const FileVersion version = GetFileVersion(file.c_str());
  const int64_t now = FileClockNow();
  EXPECT_FALSE(IsSettled(version, now));
  EXPECT_TRUE(IsSettled(version, now + (kSettleMs + 1000) * kFileClockUnitsPerMs));
}

}  // namespace
}  // namespace orvak::platform
