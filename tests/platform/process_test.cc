/*
 * Checks the path ExecutablePath writes and the length it returns, from ample room down to none.
 * FullPath reads the whole path through a large buffer, and the capacity test uses that text to
 * work out what each smaller buffer must hold.
 */
#include "os/process.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/file_attributes.h"
#include "platform/path_rules.h"

namespace orvak::platform {
namespace {

std::string FullPath() {
  char path[4096];
  const int32_t length = ExecutablePath(path, sizeof(path));
  return std::string(path, length > 0 ? static_cast<size_t>(length) : 0);
}

TEST(ExecutablePathTest, NamesTheRunningProgram) {
  const std::string path = FullPath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(IsAbsolutePath(path.c_str())) << path;
  EXPECT_TRUE(PathAccessible(path.c_str())) << path;
  const char* separator = FindSystemSeparator(path.c_str());
  ASSERT_NE(separator, nullptr) << path;
  // Only the start of the file name is compared, so an ending such as .exe does not matter.
  EXPECT_EQ(std::string(separator + 1).rfind("platform_test", 0), 0u) << path;
}

TEST(ExecutablePathTest, CutsToCapacityTerminatesAndSaysSo) {
  const std::string full = FullPath();
  const int32_t length = static_cast<int32_t>(full.size());
  ASSERT_GT(length, 4);
  // These straddle the limit. With a length of 20, capacity 20 holds 19 characters and the NUL and
  // returns 20, equal to the capacity, so it is cut; capacity 21 holds everything and also returns
  // 20, now below the capacity.
  const int32_t capacities[] = {1, 2, 5, length, length + 1, length + 2};
  for (int32_t capacity : capacities) {
    std::vector<char> out(static_cast<size_t>(capacity) + 8, '#');
    const int32_t result = ExecutablePath(out.data(), capacity);
    // A cut path reports capacity, so that no caller takes it for a path.
    const bool cut = capacity <= length;
    EXPECT_EQ(result, cut ? capacity : length) << "capacity " << capacity;
    EXPECT_EQ(std::string(out.data()),
              full.substr(0, static_cast<size_t>(cut ? capacity - 1 : length)))
        << "capacity " << capacity;
    for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i) {
      ASSERT_EQ(out[i], '#') << "written beyond capacity " << capacity << " at " << i;
    }
  }
}

TEST(ExecutablePathTest, NoRoomWritesNothing) {
  char out[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(ExecutablePath(out, 0), 0);
  EXPECT_EQ(ExecutablePath(out, -1), 0);
  EXPECT_EQ(memcmp(out, "####", 4), 0);
  EXPECT_EQ(ExecutablePath(nullptr, 260), 0);
}

}  // namespace
}  // namespace orvak::platform
