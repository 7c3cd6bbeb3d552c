// The file-system component on Linux beyond Windows: the recycle bin is the
// freedesktop.org trash, redirected here into the test's own directory;
// FIFOs show the platform's short reads.
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "filesystem/component_fixture.h"
#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"

namespace orvak::testing {
namespace {

class LinuxComponentTest : public FileSystemComponentTest {};

TEST_F(LinuxComponentTest, DeleteToRecycleBinMovesTheTreeToTheTrash) {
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

// A FIFO hands its data over in the pieces its writer wrote: the read goes
// on over the short counts until it has what was asked for.
TEST_F(LinuxComponentTest, ReadFileDataLoopsOverShortReads) {
  const std::string fifo = At("fifo");
  ASSERT_EQ(system(("mkfifo '" + fifo + "'").c_str()), 0);
  std::thread writer([&] {
    std::ofstream out(fifo, std::ios::binary);  // waits for the reader
    out << "abc" << std::flush;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    out << "def" << std::flush;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the writer waits in its open
  char buffer[6] = {};
  EXPECT_EQ(fs_->ReadFileData(buffer, sizeof(buffer), fifo.c_str()), 6);
  writer.join();
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
}

}  // namespace
}  // namespace orvak::testing
