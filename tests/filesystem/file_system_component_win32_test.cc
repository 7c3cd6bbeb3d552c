// The recycle bin under Wine. Wine keeps it in the freedesktop.org home
// trash, which it looks up through XDG_DATA_HOME when a process first
// trashes something, from the process's environment as it is then. The
// test points it into a temporary directory of the test program before
// anything is trashed. On Windows the recycle bin cannot be redirected, so
// there the test is skipped.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/component_fixture.h"
#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"
#include "os/module_loader.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;

// The Unix name of a Windows path, from Wine's own kernel32 export; empty
// where there is none. Wine allocates the name; the few bytes are left.
std::string UnixName(const std::string& path) {
  using ToUnix = char* (*)(const wchar_t*);
  const platform::ModuleHandle kernel32 = platform::FindLoadedModule("kernel32.dll");
  const auto to_unix = reinterpret_cast<ToUnix>(
      kernel32 != nullptr ? platform::FindSymbol(kernel32, "wine_get_unix_file_name") : nullptr);
  if (to_unix == nullptr) return "";
  const std::wstring wide(path.begin(), path.end());  // temporary paths are ASCII
  const char* name = to_unix(wide.c_str());
  return name != nullptr ? name : "";
}

// Points Wine's home trash into the test program's temporary directory,
// which lives as long as the program (as Wine keeps the trash it found);
// the trash's Windows name, or empty when it cannot be. Only the first
// trashing of a process reads the variable: done once, before any.
std::string RedirectWineTrash() {
  // Wine makes Trash below it, but not the directory itself.
  const std::string data = MakeDir(Module().root().path(), "wine-data");
  const std::string unix_data = UnixName(data);
  if (unix_data.empty() || unix_data[0] != '/') return "";
  if (_putenv_s("XDG_DATA_HOME", unix_data.c_str()) != 0) return "";
  const char* seen = getenv("XDG_DATA_HOME");
  return seen != nullptr && unix_data == seen ? Below(data, "Trash") : "";
}

// The entries of a directory, by name.
std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST_F(FileSystemComponentTest, DeleteToRecycleBinUnderWineGoesToTheTrash) {
  if (!RunningUnderWine()) GTEST_SKIP() << "the Windows recycle bin cannot be redirected";
  static const std::string trash = RedirectWineTrash();
  if (trash.empty()) GTEST_SKIP() << "Wine's trash cannot be put into a directory of the test";
  const std::string items = dir_.path();
  const std::string file = Put(items, "binned.txt", "binned");
  Put(items, "tree/a/b.txt", "b");
  ASSERT_EQ(fs_->DeleteToRecycleBin(file.c_str()), 1);
  ASSERT_EQ(fs_->DeleteToRecycleBin(Below(items, "tree").c_str()), 1);
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(Exists(Below(items, "tree")));
  // Wine names a trashed item like the original, with a suffix when the
  // trash holds that name already (a repeated run).
  bool file_found = false;
  bool tree_found = false;
  for (const std::string& name : NamesIn(Below(trash, "files"))) {
    const std::string info = ReadFileText(Below(trash, "info/" + name + ".trashinfo"));
    if (name.rfind("binned.txt", 0) == 0 &&
        info.find("\nPath=" + UnixName(file) + "\n") != std::string::npos) {
      file_found = ReadFileText(Below(trash, "files/" + name)) == "binned";
    }
    if (name.rfind("tree", 0) == 0) {
      tree_found = ReadFileText(Below(trash, "files/" + name + "/a/b.txt")) == "b";
    }
  }
  const std::vector<std::string> trashed = TreeOf(trash);
  EXPECT_TRUE(file_found) << "in " << trash << ": " << ::testing::PrintToString(trashed);
  EXPECT_TRUE(tree_found) << "in " << trash << ": " << ::testing::PrintToString(trashed);
}

}  // namespace
}  // namespace orvak::testing
