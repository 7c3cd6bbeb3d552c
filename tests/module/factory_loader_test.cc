#include "module/factory_loader.h"

#include <string>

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

constexpr char kLoadFail[] = "[Orvak_Error] Load OrvFact.dll Fail.\n";
constexpr char kCreateFail[] = "[Orvak_Error] Create ComponentFactory in OrvFact.dll Fail\n";

class FactoryLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(double_.handle(), nullptr);
    double_.Reset();
    SetFactoryModuleHandle(nullptr);
  }
  void TearDown() override { SetFactoryModuleHandle(nullptr); }

  // A configuration that names the factory double by its absolute path.
  std::string DoubleConfig() const {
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
  EXPECT_EQ(capture.Text(), "");
}

TEST_F(FactoryLoaderTest, EveryCallCreatesTheFactoryAgain) {
  const std::string config = DoubleConfig();
  ASSERT_NE(LoadComponentFactory(config.c_str()), nullptr);
  ASSERT_NE(LoadComponentFactory(config.c_str()), nullptr);
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 2);
}

TEST_F(FactoryLoaderTest, FactoryHandleBypassesTheConfiguration) {
  const std::string broken = dir_.Write("Broken.ini", "[361]\r\nDLL=missing-module\r\n");
  SetFactoryModuleHandle(double_.handle());
  EXPECT_EQ(LoadFactoryModule(broken.c_str()), double_.handle());
  ASSERT_NE(LoadComponentFactory(broken.c_str()), nullptr);
  ASSERT_NE(LoadComponentFactory(broken.c_str()), nullptr);
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 2);
}

TEST_F(FactoryLoaderTest, FailuresPrintTheirLines) {
  struct Case {
    const char* name;
    std::string config_content;
    uint32_t failures;
    std::string expected;
  } const cases[] = {
      {"no module entry", "[Other]\r\nx=1\r\n", kDoubleFailNone, kLoadFail},
      {"missing module", "[361]\r\nDLL=" + dir_.File("none") + "\r\n", kDoubleFailNone, kLoadFail},
      {"CreateComponent returns null", "[361]\r\nDLL=" + testing::FactoryDoublePath() + "\r\n",
       kDoubleFailCreateComponent,
       std::string("[Orvak_Error] CreateComponent(ComponentId=361) return null.\n") + kCreateFail},
  };
  for (const Case& c : cases) {
    const std::string config = dir_.Write("Case.ini", c.config_content);
    double_.SetFailures(c.failures);
    DebugCapture capture;
    EXPECT_EQ(LoadComponentFactory(config.c_str()), nullptr) << c.name;
    EXPECT_EQ(capture.Text(), c.expected) << c.name;
  }
}

TEST_F(FactoryLoaderTest, ModuleWithoutTheExportIsReported) {
  platform::ModuleHandle plain = platform::LoadModule(testing::TestModulePath("NoExport").c_str());
  ASSERT_NE(plain, nullptr);
  SetFactoryModuleHandle(plain);
  DebugCapture capture;
  EXPECT_EQ(LoadComponentFactory(nullptr), nullptr);
  EXPECT_EQ(capture.Text(),
            std::string("[Orvak_Error] Can't find CreateComponent().\n") + kCreateFail);
}

TEST_F(FactoryLoaderTest, RedirectCycleFailsWithoutLoading) {
  const std::string self = dir_.File("Self.ini");
  dir_.Write("Self.ini", "[Redirect]\r\nPath=" + self +
                             "\r\n[361]\r\nDLL=" + testing::FactoryDoublePath() + "\r\n");
  DebugCapture capture;
  EXPECT_EQ(LoadComponentFactory(self.c_str()), nullptr);
  EXPECT_EQ(capture.Text(), kLoadFail);
  EXPECT_EQ(double_.Count("CreateComponent 361 0"), 0);
}

}  // namespace
}  // namespace orvak
