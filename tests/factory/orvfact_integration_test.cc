// Both real modules loaded as a host loads them, with the configuration the
// build writes beside them (bin/Orvak.ini): one of each component the
// component module offers created through it, the services and a text file
// component through the factory, everything released, and the component module's live map empty
// after exactly one unload request. The modules' debugger output goes
// where ORVAK_DEBUG_OUTPUT says, which ctest sets for this program.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "orvak/factory.h"
#include "os/module_loader.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

int CountOccurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class OrvFactIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* output = getenv("ORVAK_DEBUG_OUTPUT");
    ASSERT_NE(output, nullptr) << "run through ctest, which sets ORVAK_DEBUG_OUTPUT";
    output_ = output;
    std::filesystem::remove(output_);

    // Loaded for the rest of the process, as a real host keeps them: the
    // component module holds the factory module for good anyway.
    util_ = platform::LoadModule(testing::UtilModulePath().c_str());
    fact_ = platform::LoadModule(testing::FactoryModulePath().c_str());
    ASSERT_NE(util_, nullptr);
    ASSERT_NE(fact_, nullptr);
    util_create_ = Export<OrvakCreateComponentFn>(util_, "CreateComponent");
    util_can_unload_ = Export<OrvakDllCanUnloadNowFn>(util_, "OrvakDllCanUnloadNow");
    util_list_ids_ = Export<OrvakGetComponentIDsFn>(util_, "GetComponentIDs");
    auto set_registry = Export<OrvakSetDLLRegistryFn>(util_, "SetDLLRegistry");
    auto fact_create = Export<OrvakCreateComponentFn>(fact_, "CreateComponent");
    ASSERT_TRUE(util_create_ && util_can_unload_ && util_list_ids_ && set_registry && fact_create);
    set_registry("");  // the configuration beside the host
    factory_ = static_cast<IComponentFactory*>(fact_create(ID_COMPONENT_FACTORY, 0));
    ASSERT_NE(factory_, nullptr);
  }

  template <typename Fn>
  static Fn Export(platform::ModuleHandle module, const char* name) {
    return reinterpret_cast<Fn>(platform::FindSymbol(module, name));
  }

  std::string output_;
  platform::ModuleHandle util_ = nullptr;
  platform::ModuleHandle fact_ = nullptr;
  OrvakCreateComponentFn util_create_ = nullptr;
  OrvakDllCanUnloadNowFn util_can_unload_ = nullptr;
  OrvakGetComponentIDsFn util_list_ids_ = nullptr;
  IComponentFactory* factory_ = nullptr;
};

TEST_F(OrvFactIntegrationTest, HostCreatesThroughBothModulesAndReleasesEverything) {
  // One of each component the module offers, as a host that lists them.
  uint32_t ids[16] = {};
  const uint32_t offered = util_list_ids_(ids, 16);
  ASSERT_LE(offered, 16u);
  for (uint32_t id : {ID_INI_STORE, ID_FILE_SYSTEM, ID_TEXT_FILE}) {
    ASSERT_NE(std::find(ids, ids + offered, id), ids + offered) << "component " << id;
  }
  std::vector<IComponent*> components;
  for (uint32_t i = 0; i < offered; ++i) {
    IComponent* component = util_create_(ids[i], 7);
    ASSERT_NE(component, nullptr) << "component " << ids[i] << " from the module";
    EXPECT_EQ(component->GetComponentID(), ids[i]);
    components.push_back(component);
  }
  std::vector<IComponent*> services;
  for (uint32_t id :
       {ID_MEMORY_SERVICE, ID_CRYPT_SERVICE, ID_HASH_SERVICE, ID_REGISTRY_SERVICE, ID_TEXT_FILE}) {
    IComponent* component = factory_->CreateInstance(id, "");
    ASSERT_NE(component, nullptr) << "component " << id << " from the factory";
    EXPECT_EQ(component->GetComponentID(), id);
    component->SetAutoRelease(0);
    services.push_back(component);
  }
  EXPECT_EQ(util_can_unload_(), 0);

  // The services do their work across the module boundary.
  auto* memory = static_cast<IMemoryService*>(services[0]);
  void* block = memory->Allocate(ID_INI_STORE, 64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memory->Free(block), 1);
  auto* crypt = static_cast<ICryptService*>(services[1]);
  const uint8_t key[16] = {7};
  uint8_t blob[1024] = {};
  int32_t blob_length = sizeof(blob);
  ASSERT_EQ(crypt->EncryptData("Ann", 3, key, blob, &blob_length), 1);
  uint8_t plain[1024] = {};
  int32_t plain_length = sizeof(plain);
  ASSERT_EQ(crypt->DecryptData(blob, sizeof(blob), key, plain, &plain_length), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(plain), "Ann");

  for (IComponent* component : components) component->Release(0);
  EXPECT_EQ(util_can_unload_(), 0);  // the text file component of the factory lives on
  for (IComponent* component : services) component->Release(0);
  EXPECT_EQ(util_can_unload_(), 1);
  std::string messages = testing::ReadFileText(output_);
  EXPECT_EQ(CountOccurrences(messages, "OrvFact: unload request"), 1) << messages;
  EXPECT_EQ(CountOccurrences(messages, "OrvFact: unload request recorded"), 1) << messages;

  // The factory drops the reference it took when it created 183; the
  // host's own reference keeps the module loaded.
  EXPECT_EQ(factory_->UnloadUnusedModules(), 1);
  EXPECT_NE(platform::FindLoadedModule(platform::kUtilModuleName), nullptr);
}

}  // namespace
}  // namespace orvak
