// A process in which the factory module was never loaded.
#include "gtest/gtest.h"
#include "orvak/ids.h"
#include "os/module_loader.h"
#include "runtime/component_log.h"
#include "support/debug_capture.h"

namespace orvak {
namespace {

TEST(ComponentLogUnloadedTest, LogWithoutTheFactoryModuleIsSilent) {
  ASSERT_EQ(platform::FindLoadedModule(platform::kFactoryModuleName), nullptr);
  testing::DebugCapture capture;
  ComponentLog log(ID_INI_STORE);
  log.Trace("t");
  log.Error("e");
  EXPECT_EQ(log.settings().debug_levels, 0u);
  EXPECT_EQ(log.settings().file_levels, 0u);
  EXPECT_EQ(capture.Text(), "");
  // The log looks for the module; it never loads it.
  EXPECT_EQ(platform::FindLoadedModule(platform::kFactoryModuleName), nullptr);
}

}  // namespace
}  // namespace orvak
