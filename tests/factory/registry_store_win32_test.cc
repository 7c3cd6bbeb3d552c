// The Windows registry store: what only the real registry does.
#include <string>

#include "factory/component_factory.h"
#include "factory/factory_test_util.h"
#include "gtest/gtest.h"

namespace orvak::fact {
namespace {

using testing::CreateService;

TEST(RegistryStoreWin32Test, DeleteValueRemovesTheValue) {
  ComponentFactory factory;
  auto registry = CreateService<IRegistryService>(factory, ID_REGISTRY_SERVICE);
  uintptr_t key = 0;
  // The key lives in the real registry below kRegistryRoot, so the path is one that only these
  // tests use.
  ASSERT_EQ(registry->CreateKey(kRegistryRoot, "orvak_factory_test\\delete", &key), 1);
  // The size of 2 counts the terminating null of "x".
  ASSERT_EQ(registry->SetValue(key, "gone", kRegistryText, "x", 2), 1);
  EXPECT_EQ(registry->DeleteValue(key, "gone"), 1);
  // The same delete again finds nothing and returns 0, so the result tells a value removed from
  // one that was not there.
  EXPECT_EQ(registry->DeleteValue(key, "gone"), 0);
  char buffer[8];
  uint32_t type = 0;
  int32_t size = sizeof(buffer);
  EXPECT_EQ(registry->QueryValue(key, "gone", &type, buffer, &size), 0);
}

TEST(RegistryStoreWin32Test, OpeningAMissingKeyFails) {
  ComponentFactory factory;
  auto registry = CreateService<IRegistryService>(factory, ID_REGISTRY_SERVICE);
  // Starts at 1 so that the check at the end proves a failed open writes 0 to the handle, not
  // merely that it leaves it alone.
  uintptr_t key = 1;
  EXPECT_EQ(
      registry->OpenKey(kRegistryRoot, "orvak_factory_test\\never_created", 1, kRegistryRoot, &key),
      0);
  EXPECT_EQ(key, 0u);
}

}  // namespace
}  // namespace orvak::fact
