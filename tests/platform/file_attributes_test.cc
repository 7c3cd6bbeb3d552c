// Attributes and existence of real files and directories.
#include "platform/file_attributes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "read_only_file.h"
#include "support/temp_dir.h"

namespace orvak::platform {
namespace {

using testing::ReadOnlyFile;
using testing::TempDir;

// The bits both platforms report; Windows may add others of its own.
constexpr uint32_t kKnownBits = kAttributeDirectory | kAttributeArchive | kAttributeReadOnly;

// Each test gets a fresh tree: a file, a directory and a file inside that directory. The tests put
// the same path to GetPathAttributes and PathAccessible, so the two must agree on what exists.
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

// The last two rows name one file with either separator, and both spellings must reach it on each
// platform.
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
  // The read-only bit comes on top of the archive bit instead of replacing it, and the file still
  // counts as accessible.
  EXPECT_EQ(GetPathAttributes(read_only.path().c_str()) & kKnownBits,
            kAttributeArchive | kAttributeReadOnly);
  EXPECT_TRUE(PathAccessible(read_only.path().c_str()));
}

TEST_F(FileAttributesTest, MissingPaths) {
  // An absent name, an absent directory, a path that goes on through a regular file and the empty
  // path all count as missing.
  const std::string missing[] = {dir_.File("none.txt"), dir_.File("none/inner.txt"),
                                 dir_.File("file.txt/inner.txt"), ""};
  for (const std::string& path : missing) {
    EXPECT_EQ(GetPathAttributes(path.c_str()), kInvalidAttributes) << "'" << path << "'";
    EXPECT_FALSE(PathAccessible(path.c_str())) << "'" << path << "'";
  }
  // Null stands apart from the list because a std::string cannot be built from a null pointer.
  EXPECT_EQ(GetPathAttributes(nullptr), kInvalidAttributes);
  EXPECT_FALSE(PathAccessible(nullptr));
}

}  // namespace
}  // namespace orvak::platform
