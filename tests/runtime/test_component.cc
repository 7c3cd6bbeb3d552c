/*
 * Defines the test component's hooks and creates it through the module's own CreateComponent,
 * registering its creator beforehand.
 */
#include "runtime/test_component.h"

#include "exports/creator_table.h"
#include "orvak/exports.h"

namespace orvak::testing {

// Shared by all test components, so a hook must not outlive what it captures.
std::function<void()> TestComponent::on_final_release;
std::function<void()> TestComponent::on_destroyed;

TestComponent::~TestComponent() {
  if (on_destroyed) on_destroyed();
}

void TestComponent::OnFinalRelease() {
  if (on_final_release) on_final_release();
}

void RegisterTestComponent() {
  // A local static runs its initializer once, even with concurrent callers.
  static const bool registered = [] {
    AddCreator(kTestComponentId, &CreateComponentObject<TestComponent>);
    return true;
  }();
  (void)registered;
}

ITestComponent* CreateTestComponent() {
  RegisterTestComponent();
  return static_cast<ITestComponent*>(CreateComponent(kTestComponentId, 7));
}

}  // namespace orvak::testing
