/*
 * Checks how the loader finds the factory module, creates the factory component in it and reports
 * failures. Most tests write a small configuration into a temporary directory, pass its path to
 * the loader, and then compare the returned pointer, the captured debug output and the calls the
 * factory double recorded. A module handle set beforehand takes the place of the configuration.
 * That handle is shared by the whole program, so the fixture clears it around each test.
 */
#include "module/factory_loader.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "module/module_state.h"
#include "support/debug_capture.h"
#include "support/factory_double.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

using testing::DebugCapture;
using testing::FactoryDouble;
using testing::TempDir;

// The output is compared character by character, so these texts must match the loader's lines
// exactly, line ends included.
constexpr char kLoadFail[] = "[Orvak_Error] Load OrvFact.dll Fail.\n";
constexpr char kCreateFail[] = "[Orvak_Error] Create ComponentFactory in OrvFact.dll Fail\n";

class FactoryLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(double_.handle(), nullptr);
    // Starts the recorded calls afresh, because the tests expect exact counts.
    double_.Reset();
    SetFactoryModuleHandle(nullptr);
  }
  void TearDown() override { SetFactoryModuleHandle(nullptr); }

  // A configuration that names the factory double by its absolute path.
  std::string DoubleConfig() const {
    // The file name is fixed, so a second call in the same test overwrites the first file and
    // returns the same path. AChangedFactoryEntryTakesEffectForTheNextLookup uses this to restore
    // the entry.
    return dir_.Write("Orvak.ini", "[361]\r\nDLL=" + testing::FactoryDoublePath() + "\r\n");
  }

  FactoryDouble double_;
  TempDir dir_;
};

TEST_F(FactoryLoaderTest, ConfigurationNamesTheFactoryModule) {
  const std::string config = DoubleConfig();
  DebugCapture capture;
  IComponentFactory* factory = LoadComponentFactory(config.c_str());
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->GetComponentID(), static_cast<uint32_t>(ID_COMPONENT_FACTORY));
  // A successful lookup prints nothing.
  EXPECT_EQ(capture.Text(), "");
}

TEST_F(FactoryLoaderTest, EveryCallCreatesTheFactoryAgain) {
  const std::string config = DoubleConfig();
  ASSERT_NE(LoadComponentFactory(config.c_str()), nullptr);
  ASSERT_NE(LoadComponentFactory(config.c_str()), nullptr);
  // Two lookups give two creations with component id 361 and creator id 0: the module may be kept
  // between calls, but the component is not.
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 2);
}

TEST_F(FactoryLoaderTest, FactoryHandleBypassesTheConfiguration) {
  // The entry names a module that doesn't exist, so the lookups below can succeed only if the
  // handle is used before the file is considered.
  const std::string broken = dir_.Write("Broken.ini", "[361]\r\nDLL=missing-module\r\n");
  SetFactoryModuleHandle(double_.handle());
  EXPECT_EQ(LoadFactoryModule(broken.c_str()), double_.handle());
  ASSERT_NE(LoadComponentFactory(broken.c_str()), nullptr);
  ASSERT_NE(LoadComponentFactory(broken.c_str()), nullptr);
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 2);
}

// A failed load prints the fixed line and then the path the loader was given
// and the system's reason for refusing it.
TEST_F(FactoryLoaderTest, LoadFailuresSayWhatWasTriedAndWhy) {
  struct Case {
    const char* name;
    std::string config_content;
    std::string tried;
  } const cases[] = {
      {"no module entry", "[Other]\r\nx=1\r\n", dir_.File("")},
      {"missing module", "[361]\r\nDLL=" + dir_.File("none") + "\r\n", dir_.File("none")},
      {"not a module", "[361]\r\nDLL=" + dir_.Write("text.mod", "text") + "\r\n",
       dir_.File("text.mod")},
  };
  // Each case rewrites the same Case.ini, so the path reported must come from the current content.
  // Without a module entry, the path tried is the configuration's directory itself.
  for (const Case& c : cases) {
    const std::string config = dir_.Write("Case.ini", c.config_content);
    DebugCapture capture;
    EXPECT_EQ(LoadComponentFactory(config.c_str()), nullptr) << c.name;
    const std::vector<std::string> messages = capture.Messages();
    // Stops here on a wrong count, because the lines below index both messages.
    ASSERT_EQ(messages.size(), 2u) << c.name << ": " << capture.Text();
    EXPECT_EQ(messages[0], kLoadFail) << c.name;
    const std::string head = "[Orvak_Error] Tried " + c.tried + ": ";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(messages[1].rfind(head, 0), 0u) << c.name << ": " << messages[1];
    // A message with no reason would be the head plus the line end, exactly head.size() + 1
    // characters, so a longer one has at least one character of reason.
    EXPECT_GT(messages[1].size(), head.size() + 1) << c.name << ": no reason";
    EXPECT_EQ(messages[1].back(), '\n') << c.name;
  }
}

TEST_F(FactoryLoaderTest, CreateComponentReturningNullIsReported) {
  const std::string config = DoubleConfig();
  double_.SetFailures(kDoubleFailCreateComponent);
  DebugCapture capture;
  EXPECT_EQ(LoadComponentFactory(config.c_str()), nullptr);
  // The module itself was loaded, so the creation line follows the specific reason and kLoadFail
  // doesn't appear.
  EXPECT_EQ(
      capture.Text(),
      std::string("[Orvak_Error] CreateComponent(ComponentId=361) return null.\n") + kCreateFail);
}

TEST_F(FactoryLoaderTest, ModuleWithoutTheExportIsReported) {
  platform::ModuleHandle plain = platform::LoadModule(testing::TestModulePath("NoExport").c_str());
  ASSERT_NE(plain, nullptr);
  // With the handle set, the lookup needs no configuration, which is why a null path can be passed
  // below.
  SetFactoryModuleHandle(plain);
  DebugCapture capture;
  EXPECT_EQ(LoadComponentFactory(nullptr), nullptr);
  EXPECT_EQ(capture.Text(),
            std::string("[Orvak_Error] Can't find CreateComponent().\n") + kCreateFail);
}

TEST_F(FactoryLoaderTest, RedirectCycleFailsWithoutLoading) {
  const std::string self = dir_.File("Self.ini");
  // The file redirects to itself but also holds a usable factory entry. If the redirect were
  // ignored, the double would be loaded and asked for a component, and the count of 0 at the end
  // would fail.
  dir_.Write("Self.ini", "[Redirect]\r\nPath=" + self +
                             "\r\n[361]\r\nDLL=" + testing::FactoryDoublePath() + "\r\n");
  DebugCapture capture;
  EXPECT_EQ(LoadComponentFactory(self.c_str()), nullptr);
  EXPECT_EQ(capture.Text(), std::string(kLoadFail) +
                                "[Orvak_Error] No module path tried: " + "the configuration " +
                                self + " leads to too long a path or a redirect cycle\n");
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 0);
}

// A configuration that lookups have read and kept: the next lookup after a
// change of the factory entry loads what the entry names now.
TEST_F(FactoryLoaderTest, AChangedFactoryEntryTakesEffectForTheNextLookup) {
  const std::string config = DoubleConfig();
  // Long enough that the lookups keep what they read.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  ASSERT_NE(LoadComponentFactory(config.c_str()), nullptr);
  ASSERT_NE(LoadComponentFactory(config.c_str()), nullptr);
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 2);

  const std::string plain = testing::TestModulePath("NoExport");
  dir_.Write("Orvak.ini", "[361]\r\nDLL=" + plain + "\r\n");
  DebugCapture capture;
  EXPECT_EQ(LoadComponentFactory(config.c_str()), nullptr);
  EXPECT_EQ(capture.Text(),
            std::string("[Orvak_Error] Can't find CreateComponent().\n") + kCreateFail);
  // Still 2: the double was not asked while the entry named the other module.
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 2);

  DoubleConfig();
  ASSERT_NE(LoadComponentFactory(config.c_str()), nullptr);
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 3);
}

// The unload request asks the factory module that the last lookup under the
// same name found, without reading the configuration; a name that no lookup
// found anything for is looked up as the files are.
TEST_F(FactoryLoaderTest, TheLastFoundModuleNeedsNoConfiguration) {
  const std::string config = DoubleConfig();
  EXPECT_EQ(LoadFactoryModule(config.c_str()), double_.handle());
  // With the file gone, the next two lookups can succeed only from what the first one found.
  std::filesystem::remove(config);
  EXPECT_EQ(LoadFactoryModule(config.c_str(), nullptr, FactoryLookup::kLastFound),
            double_.handle());
  ASSERT_NE(LoadComponentFactory(config.c_str(), FactoryLookup::kLastFound), nullptr);
  // Only LoadComponentFactory creates a component; the LoadFactoryModule calls above merely return
  // the module.
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 1);

  // A current lookup reads the files: the configuration is gone.
  FactoryLoadFailure failure;
  EXPECT_EQ(LoadFactoryModule(config.c_str(), &failure), nullptr);
  EXPECT_EQ(std::string(failure.path), dir_.File(""));

  // Nothing was ever found under this name, so kLastFound has no result to return and falls back
  // to the files, failing with the same path as a current lookup.
  const std::string unknown = dir_.File("Never.ini");
  EXPECT_EQ(LoadFactoryModule(unknown.c_str(), &failure, FactoryLookup::kLastFound), nullptr);
  EXPECT_EQ(std::string(failure.path), dir_.File(""));
}

// The export is the module's own, whether this module loaded the module
// (and keeps what it found) or somebody else did.
TEST_F(FactoryLoaderTest, CreateFunctionIsTheModulesExport) {
  const auto export_of = [](platform::ModuleHandle module) {
    return reinterpret_cast<OrvakCreateComponentFn>(
        platform::FindSymbol(module, "CreateComponent"));
  };
  const std::string config = DoubleConfig();
  platform::ModuleHandle loaded_here = LoadFactoryModule(config.c_str());
  ASSERT_NE(loaded_here, nullptr);
  // The second round must give the same answer as the first, even if it comes from a kept result
  // instead of a new symbol search.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(FactoryCreateFunction(loaded_here), export_of(loaded_here));
  }
  // This module is loaded by the test directly and not through LoadFactoryModule, so the loader
  // has kept nothing about it.
  platform::ModuleHandle plain = platform::LoadModule(testing::TestModulePath("NoExport").c_str());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(FactoryCreateFunction(plain), nullptr);
  EXPECT_EQ(FactoryCreateFunction(nullptr), nullptr);
}

}  // namespace
}  // namespace orvak
