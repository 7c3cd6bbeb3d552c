// Attributes and existence of real files and directories.
#include "platform/file_attributes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "read_only_file.h"
#include "support/temp_dir.h"

namespace orvak::platform {
namespace {

using testing::ReadOnlyFile;
using testing::TempDir;

// The bits both platforms report; Windows may add others of its own.
constexpr uint32_t kKnownBits = kAttributeDirectory | kAttributeArchive | kAttributeReadOnly;

class FileAttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("file.txt", "abc");
    std::filesystem::create_directory(dir_.File("sub"));
    dir_.Write("sub/inner.txt", "");
  }

  TempDir dir_;
};

struct AttributeCase {
  const char* name;  // under the temporary directory
  uint32_t known_bits;
};

constexpr AttributeCase kAttributeCases[] = {
    {"file.txt", kAttributeArchive},
    {"sub", kAttributeDirectory},
    {"sub/inner.txt", kAttributeArchive},
    {"sub\\inner.txt", kAttributeArchive},
};

TEST_F(FileAttributesTest, FilesAndDirectories) {
  for (const AttributeCase& row : kAttributeCases) {
    const std::string path = dir_.File(row.name);
    const uint32_t attributes = GetPathAttributes(path.c_str());
    ASSERT_NE(attributes, kInvalidAttributes) << path;
    EXPECT_EQ(attributes & kKnownBits, row.known_bits) << path;
    EXPECT_TRUE(PathAccessible(path.c_str())) << path;
  }
}

TEST_F(FileAttributesTest, ReadOnlyFile) {
  ReadOnlyFile read_only(dir_.File("file.txt"));
  EXPECT_EQ(GetPathAttributes(read_only.path().c_str()) & kKnownBits,
            kAttributeArchive | kAttributeReadOnly);
  EXPECT_TRUE(PathAccessible(read_only.path().c_str()));
}

TEST_F(FileAttributesTest, MissingPaths) {
  const std::string missing[] = {dir_.File("none.txt"), dir_.File("none/inner.txt"),
                                 dir_.File("file.txt/inner.txt"), ""};
  for (const std::string& path : missing) {
    EXPECT_EQ(GetPathAttributes(path.c_str()), kInvalidAttributes) << "'" << path << "'";
    EXPECT_FALSE(PathAccessible(path.c_str())) << "'" << path << "'";
  }
  EXPECT_EQ(GetPathAttributes(nullptr), kInvalidAttributes);
  EXPECT_FALSE(PathAccessible(nullptr));
}

// A stamp tells one version of a file from another: a new size, a new file
// renamed over the name; the same file untouched keeps it.
TEST_F(FileAttributesTest, StampsTellVersionsApart) {
  const std::string file = dir_.File("file.txt");
  FileStamp first;
  ASSERT_TRUE(GetFileStamp(file.c_str(), &first));
  FileStamp again;
  ASSERT_TRUE(GetFileStamp(file.c_str(), &again));
  EXPECT_EQ(first, again);
  EXPECT_EQ(first.size, 3u);
  dir_.Write("file.txt", "abcd");
  FileStamp grown;
  ASSERT_TRUE(GetFileStamp(file.c_str(), &grown));
  EXPECT_NE(grown, first);
  const std::string other = dir_.Write("other.txt", "abcd");
  std::filesystem::rename(other, file);
  FileStamp replaced;
  ASSERT_TRUE(GetFileStamp(file.c_str(), &replaced));
  EXPECT_NE(replaced.index, grown.index);
  FileStamp untouched = first;
  EXPECT_FALSE(GetFileStamp(dir_.File("missing.txt").c_str(), &untouched));
  EXPECT_EQ(untouched, first);
  EXPECT_FALSE(GetFileStamp(nullptr, &untouched));
  EXPECT_FALSE(GetFileStamp(file.c_str(), nullptr));
  EXPECT_TRUE(GetFileStamp(dir_.File("sub").c_str(), &untouched));
}

// An edit in place that keeps the size and sets the modification time back
// still gives another stamp: the change time moves, and no program sets it.
TEST_F(FileAttributesTest, StampsSeeEditsThatRestoreTheModificationTime) {
  const std::string file = dir_.File("file.txt");
  // A time in whole seconds, which every file system and runtime sets exactly.
  const auto modified = std::chrono::time_point_cast<std::chrono::seconds>(
      std::filesystem::last_write_time(file) - std::chrono::hours(1));
  std::filesystem::last_write_time(file, modified);
  FileStamp before;
  ASSERT_TRUE(GetFileStamp(file.c_str(), &before));
  {
    std::ofstream edit(file, std::ios::binary | std::ios::in | std::ios::out);
    edit.put('X');
  }
  std::filesystem::last_write_time(file, modified);
  FileStamp after;
  ASSERT_TRUE(GetFileStamp(file.c_str(), &after));
  EXPECT_EQ(after.size, before.size);
  EXPECT_EQ(after.modified, before.modified);
  EXPECT_NE(after, before);
}

}  // namespace
}  // namespace orvak::platform
