// The setting every runtime test starts from: the module's state as after
// its process attach, the factory double handed over as the factory module,
// and a check at the end of each test that no component was left alive.
#ifndef ORVAK_TESTS_RUNTIME_RUNTIME_FIXTURE_H_
#define ORVAK_TESTS_RUNTIME_RUNTIME_FIXTURE_H_

#include "gtest/gtest.h"
#include "module/live_components.h"
#include "module/module_state.h"
#include "support/debug_capture.h"
#include "support/factory_double.h"

namespace orvak::testing {

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(double_.handle(), nullptr);
    double_.Reset();
    InitModuleLock();
    SetDllSafe(1);
    SetRegistryPath(nullptr);
    SetFactoryModuleHandle(double_.handle());
  }

  void TearDown() override {
    DebugCapture capture;
    ReportLeakedComponents();
    EXPECT_EQ(capture.Text(), "") << "components left alive";
    EXPECT_EQ(double_.LiveObjects(), 0) << "services left unreleased";
    SetFactoryModuleHandle(nullptr);
    SetRegistryPath(nullptr);
  }

  FactoryDouble double_;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_RUNTIME_RUNTIME_FIXTURE_H_
