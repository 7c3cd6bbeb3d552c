// The OrvFact module as a host loads it: its one export.
#include <string>

#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "orvak/factory.h"
#include "os/module_loader.h"
#include "support/module_paths.h"

namespace orvak {
namespace {

// Each test loads the factory module in SetUp and works through the CreateComponent pointer found
// there, or looks up further names in module_. SetUp's asserts end a test before its body when the
// load or the lookup fails. TearDown unloads the module, so create_ and the factory pointer it
// gives are good only within one test.
class OrvFactModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = platform::LoadModule(testing::FactoryModulePath().c_str());
    ASSERT_NE(module_, nullptr) << testing::FactoryModulePath();
    create_ =
        reinterpret_cast<OrvakCreateComponentFn>(platform::FindSymbol(module_, "CreateComponent"));
    ASSERT_NE(create_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a fatal failure in SetUp, when module_ may still be null.
    if (module_ != nullptr) platform::UnloadModule(module_);
  }

  platform::ModuleHandle module_ = nullptr;
  OrvakCreateComponentFn create_ = nullptr;
};

TEST_F(OrvFactModuleTest, CreateComponentGivesTheOneFactoryFor361Only) {
  IComponent* factory = create_(ID_COMPONENT_FACTORY, 0);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->GetComponentID(), static_cast<uint32_t>(ID_COMPONENT_FACTORY));
  // The second argument differs (7 after 0), yet the same object must come back.
  EXPECT_EQ(create_(ID_COMPONENT_FACTORY, 7), factory);
  static const uint32_t kOthers[] = {0, ID_MEMORY_SERVICE, ID_INI_STORE, ID_REGISTRY_SERVICE};
  for (uint32_t id : kOthers) EXPECT_EQ(create_(id, 0), nullptr) << "component " << id;
}

TEST_F(OrvFactModuleTest, ExportsNothingElse) {
  // The last name is the Itanium C++ mangling of orvak::OnModuleAttach(void*).
  static const char* const kNames[] = {"GetComponentIDs", "OrvakDllCanUnloadNow", "OnModuleAttach",
                                       "_ZN5orvak14OnModuleAttachEPv"};
  for (const char* name : kNames) {
    EXPECT_EQ(platform::FindSymbol(module_, name), nullptr) << name;
  }
}

TEST_F(OrvFactModuleTest, ServicesWorkThroughTheModulesFactory) {
  auto* factory = static_cast<IComponentFactory*>(create_(ID_COMPONENT_FACTORY, 0));
  auto* hash = static_cast<IHashService*>(factory->CreateInstance(ID_HASH_SERVICE, ""));
  ASSERT_NE(hash, nullptr);
  uint8_t digest[16] = {};
  EXPECT_EQ(hash->HashData(digest, "abc", 3), 1);
  // 0x72 ends the MD5 of "abc".
  EXPECT_EQ(digest[15], 0x72);
  hash->Release(0);
  EXPECT_EQ(factory->CreateInstance(ID_COMPONENT_FACTORY, ""), factory);
}

}  // namespace
}  // namespace orvak
