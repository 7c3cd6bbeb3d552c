// Loading the module built for these tests, finding it, its exports and its
// entry.
#include "os/module_loader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "platform/path_rules.h"
#include "platform_test_child.h"
#include "support/temp_dir.h"
#include "test_module.h"

namespace orvak::platform {
namespace {

using testing::CountFn;
using testing::HandleFn;
using testing::kTestModuleFile;
using testing::kWitnessAlive;
using testing::ModuleExport;
using testing::ReportFn;
using testing::TestModulePath;

// A fatal failure in SetUp keeps the test body from running, so no test counts attaches or looks
// up the module on top of an earlier load. Each test therefore has to unload the module as often
// as it loaded it.
class ModuleLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FindLoadedModule(kTestModuleFile), nullptr) << "left loaded by an earlier test";
  }
};

// Follows one load from attach to detach. The single unload at the end must take the module out,
// which also shows that the repeated lookups held nothing.
TEST_F(ModuleLoaderTest, LoadFindUseAndUnload) {
  ModuleHandle module = LoadModule(TestModulePath().c_str());
  ASSERT_NE(module, nullptr) << TestModulePath();

  // By file name (soname on Linux), as often as asked, without a reference.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FindLoadedModule(kTestModuleFile), module);

  auto attach_count = ModuleExport<CountFn>(module, "TestModuleAttachCount");
  auto witness_at_attach = ModuleExport<CountFn>(module, "TestModuleWitnessAtAttach");
  auto attach_handle = ModuleExport<HandleFn>(module, "TestModuleAttachHandle");
  auto own_handle = ModuleExport<HandleFn>(module, "TestModuleOwnHandle");
  auto report_detach = ModuleExport<ReportFn>(module, "TestModuleReportDetachTo");
  // All exports are checked before the first call, because calling a null function pointer would
  // end the whole test program instead of failing one test.
  ASSERT_NE(attach_count, nullptr);
  ASSERT_NE(witness_at_attach, nullptr);
  ASSERT_NE(attach_handle, nullptr);
  ASSERT_NE(own_handle, nullptr);
  ASSERT_NE(report_detach, nullptr);

  EXPECT_EQ(attach_count(), 1);
  EXPECT_EQ(witness_at_attach(), kWitnessAlive) << "attach could not use its static object";
  EXPECT_EQ(attach_handle(), module);
  EXPECT_EQ(own_handle(), module);

  // The module writes here while it unloads, so this variable must outlive the UnloadModule call.
  int32_t detach_state = 0;
  report_detach(&detach_state);
  EXPECT_TRUE(UnloadModule(module));
  EXPECT_EQ(detach_state, kWitnessAlive) << "0: no detach; 2: detach after the static objects";
  EXPECT_EQ(FindLoadedModule(kTestModuleFile), nullptr);
}

TEST_F(ModuleLoaderTest, EachLoadAddsAReference) {
  ModuleHandle first = LoadModule(TestModulePath().c_str());
  ASSERT_NE(first, nullptr);
  ModuleHandle second = LoadModule(TestModulePath().c_str());
  EXPECT_EQ(second, first);
  EXPECT_EQ(ModuleExport<CountFn>(first, "TestModuleAttachCount")(), 1);
  EXPECT_TRUE(UnloadModule(second));
  // Two loads less one unload leave one reference, so the handle is still good here. After the
  // next unload it must not be used.
  EXPECT_EQ(FindLoadedModule(kTestModuleFile), first);
  EXPECT_TRUE(UnloadModule(first));
  EXPECT_EQ(FindLoadedModule(kTestModuleFile), nullptr);
}

// Turns a path such as /dir/m.so into \dir\m.so, which the loader must still read as directories
// and a file name.
TEST_F(ModuleLoaderTest, BackslashSeparatorsInThePath) {
  std::string path = TestModulePath();
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  ModuleHandle module = LoadModule(path.c_str());
  ASSERT_NE(module, nullptr) << path;
  EXPECT_EQ(FindLoadedModule(kTestModuleFile), module);
  EXPECT_TRUE(UnloadModule(module));
}

TEST_F(ModuleLoaderTest, FailuresGiveNull) {
  testing::TempDir dir;
  // This path ends in the real module's file name but lies in a directory without such a file, so
  // a load that dropped the directory and searched by name alone would show up here.
  const std::string missing = dir.File(kTestModuleFile);
  const std::string not_a_module = dir.Write("text.so", "not a module");
  EXPECT_EQ(LoadModule(nullptr), nullptr);
  EXPECT_EQ(LoadModule(""), nullptr);
  EXPECT_EQ(LoadModule(missing.c_str()), nullptr);
  EXPECT_EQ(LoadModule(not_a_module.c_str()), nullptr);
  EXPECT_EQ(FindLoadedModule(nullptr), nullptr);
  EXPECT_EQ(FindLoadedModule(""), nullptr);
  EXPECT_EQ(FindSymbol(nullptr, "TestModuleAttachCount"), nullptr);
  EXPECT_FALSE(UnloadModule(nullptr));

  // The symbol checks need a live handle, so that null can only come from the name asked for.
  ModuleHandle module = LoadModule(TestModulePath().c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(FindSymbol(module, nullptr), nullptr);
  EXPECT_EQ(FindSymbol(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(FindSymbol(module, "OnModuleAttach"), nullptr) << "not an export";
  EXPECT_TRUE(UnloadModule(module));
}

// A failure keeps the system's reason; a success leaves none.
TEST_F(ModuleLoaderTest, FailuresSayWhy) {
  testing::TempDir dir;
  const std::string missing = dir.File(kTestModuleFile);
  const std::string not_a_module = dir.Write("text.so", "not a module");
  const char* const paths[] = {nullptr, "", missing.c_str(), not_a_module.c_str()};
  for (const char* path : paths) {
    ModuleLoadError error;
    // Filling the buffer leaves no NUL in it. If LoadModule writes nothing, strnlen stops at the
    // full size and the first check fails; if it only empties the text, the length is 0 and the
    // second check fails.
    memset(error.reason, 'x', sizeof(error.reason));
    EXPECT_EQ(LoadModule(path, &error), nullptr);
    const size_t length = strnlen(error.reason, sizeof(error.reason));
    EXPECT_LT(length, sizeof(error.reason)) << "unterminated";
    EXPECT_GT(length, 0u) << (path != nullptr ? path : "(null)");
  }
  ModuleLoadError error;
  // Old text in a reused error object shows whether a successful load clears the reason or merely
  // leaves it alone.
  strcpy(error.reason, "stale");
  ModuleHandle module = LoadModule(TestModulePath().c_str(), &error);
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(error.reason, "");
  EXPECT_TRUE(UnloadModule(module));
}

TEST_F(ModuleLoaderTest, OwnHandleOfTheProgram) {
  ModuleHandle program = OwnModuleHandle();
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(OwnModuleHandle(), program);
  ModuleHandle module = LoadModule(TestModulePath().c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(program, module);
  // The module is loaded at this point and exports this very name, so null shows that a search
  // through the program's handle does not reach into it.
  EXPECT_EQ(FindSymbol(program, "TestModuleAttachCount"), nullptr);
  EXPECT_TRUE(UnloadModule(module));
}

// A program started through a relative path: its own name is not the
// path it was started by.
TEST_F(ModuleLoaderTest, OwnHandleOfAProgramStartedThroughARelativePath) {
  namespace fs = std::filesystem;
  std::string child =
      fs::relative(testing::BinFile(testing::kChildFile), fs::current_path()).string();
  // A child in the current directory comes out as a bare name, which a shell would look up in
  // PATH. Putting "./" before it keeps it a relative path.
  if (child.find(kPathSeparator) == std::string::npos) {
    child = std::string(".") + kPathSeparator + child;
  }
  // The quotes keep a path with spaces in one piece. A child that cannot be started gives a
  // nonzero status too, so it fails like a missing handle.
  EXPECT_EQ(std::system(("\"" + child + "\" own-handle").c_str()), 0) << child;
}

TEST(ModuleNamesTest, PlatformFileNames) {
  const std::string suffix = kPathSeparator == '\\' ? ".dll" : ".so";
  EXPECT_EQ(kFactoryModuleName, "OrvFact" + suffix);
  EXPECT_EQ(kUtilModuleName, "OrvUtil" + suffix);
}

}  // namespace
}  // namespace orvak::platform
