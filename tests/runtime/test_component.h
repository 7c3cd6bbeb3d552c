// A small component class on ComponentBase for the runtime tests, created
// through the module's CreateComponent like the real components.
#ifndef ORVAK_TESTS_RUNTIME_TEST_COMPONENT_H_
#define ORVAK_TESTS_RUNTIME_TEST_COMPONENT_H_

#include <stdint.h>

#include <functional>

#include "orvak/component.h"
#include "runtime/component_base.h"

namespace orvak::testing {

constexpr uint32_t kTestComponentId = 901;

class ITestComponent : public IComponent {
 public:
  // Slot 5: value + 1.
  virtual int32_t Probe(int32_t value) = 0;
  // Slot 6.
  virtual void OnFinalRelease() = 0;
  // Slot 7.
  virtual void GetRegistryPath(const char* path, char* buffer, int32_t capacity) = 0;

 protected:
  ~ITestComponent() = default;
};

class TestComponent final : public ComponentBase<ITestComponent, kTestComponentId> {
 public:
  // Run by OnFinalRelease and by the destructor, when set.
  static std::function<void()> on_final_release;
  static std::function<void()> on_destroyed;

  TestComponent() = default;
  ~TestComponent() override;

  int32_t Probe(int32_t value) override { return value + 1; }
  void OnFinalRelease() override;
};

// Registers the test class's creator once per process.
void RegisterTestComponent();

// A new test component from the module's CreateComponent, or null.
ITestComponent* CreateTestComponent();

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_RUNTIME_TEST_COMPONENT_H_
