// What the Linux module lookup does beyond the contract suite: it finds a
// module by its soname as well as by its file name, and it never searches
// the library path to find out whether a module is loaded.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "os/module_loader.h"
#include "platform_test_child.h"
#include "support/temp_dir.h"
#include "test_module.h"

namespace orvak::platform {
namespace {

namespace fs = std::filesystem;
using testing::kTestModuleFile;
using testing::TestModulePath;

// Loaded through a link of another name, the module is found by that name,
// by its soname and by the whole path it was loaded by.
TEST(ModuleLoaderPosixTest, FindsAModuleBySonameAndByTheNameItWasLoadedBy) {
  ASSERT_EQ(FindLoadedModule(kTestModuleFile), nullptr) << "left loaded by an earlier test";
  testing::TempDir dir;
  const std::string alias = dir.File("alias-of-test-module.so");
  fs::create_symlink(TestModulePath(), alias);
  ModuleHandle module = LoadModule(alias.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(FindLoadedModule(kTestModuleFile), module);
  EXPECT_EQ(FindLoadedModule("alias-of-test-module.so"), module);
  EXPECT_EQ(FindLoadedModule(alias.c_str()), module);
  EXPECT_EQ(FindLoadedModule(dir.File("other-name.so").c_str()), nullptr);
  EXPECT_EQ(FindLoadedModule("alias-of-test"), nullptr) << "a part of a name is no name";
  EXPECT_TRUE(UnloadModule(module));
  EXPECT_EQ(FindLoadedModule(kTestModuleFile), nullptr);
  EXPECT_EQ(FindLoadedModule("alias-of-test-module.so"), nullptr);
}

// The loader reports every library search it makes when LD_DEBUG asks it
// to; a child process looks for a missing module and for a loaded one, and
// the loader's report shows no search for either.
TEST(ModuleLoaderPosixTest, FindingAModuleNeverSearchesTheLibraryPath) {
  testing::TempDir dir;
  const std::string report = dir.File("loader");
  const std::string command = "LD_DEBUG=libs LD_DEBUG_OUTPUT='" + report + "' '" +
                              testing::BinFile(testing::kChildFile) + "' find-modules '" +
                              TestModulePath() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string text;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    text += testing::ReadFileText(entry.path().string());
  }
  ASSERT_NE(text.find("find library="), std::string::npos) << "no loader report: " << text;
  EXPECT_EQ(text.find(std::string("find library=") + testing::kChildMissingModule),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find(std::string("find library=") + kTestModuleFile), std::string::npos) << text;
}

}  // namespace
}  // namespace orvak::platform
