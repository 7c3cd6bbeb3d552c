// The file-system component on Linux beyond Windows: the recycle bin is the
// freedesktop.org trash, redirected here into the test's own directory.
#include <stdlib.h>

#include <string>

#include "filesystem/component_fixture.h"
#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"

namespace orvak::testing {
namespace {

class TrashComponentTest : public FileSystemComponentTest {};

TEST_F(TrashComponentTest, DeleteToRecycleBinMovesTheTreeToTheTrash) {
  const std::string data = At("data");
  const char* saved = getenv("XDG_DATA_HOME");
  const std::string saved_value = saved != nullptr ? saved : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  Put(dir_.path(), "tree/a/b.txt", "b");
  const int32_t result = fs_->DeleteToRecycleBin(At("tree").c_str());
  if (saved != nullptr) {
    setenv("XDG_DATA_HOME", saved_value.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(Exists(At("tree")));
  EXPECT_EQ(ReadFileText(Below(data, "Trash/files/tree/a/b.txt")), "b");
  EXPECT_TRUE(Exists(Below(data, "Trash/info/tree.trashinfo")));
}

}  // namespace
}  // namespace orvak::testing
