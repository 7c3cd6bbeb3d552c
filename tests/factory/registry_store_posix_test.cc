// The Linux registry store: the profile file that the configuration names.
#include <string>

#include "factory/component_factory.h"
#include "factory/factory_test_util.h"
#include "gtest/gtest.h"
#include "support/temp_dir.h"

namespace orvak::fact {
namespace {

class RegistryStorePosixTest : public ::testing::Test {
 protected:
  // A registry service under a configuration with the given text.
  testing::ServiceHandle<IRegistryService> Registry(const std::string& config) {
    std::string config_file = dir_.Write("Orvak.ini", config);
    return testing::CreateService<IRegistryService>(factory_, ID_REGISTRY_SERVICE,
                                                    config_file.c_str());
  }

  // The root path as the component module looks it up; "!" when it fails.
  static std::string QueryRootPath(IRegistryService& registry) {
    uintptr_t key = 0;
    if (registry.OpenKey(kRegistryRoot, "orvak_rootpath", 1, kRegistryRoot, &key) != 1) {
      return "!";
    }
    uint32_t type = kRegistryText;
    char buffer[260];
    int32_t size = sizeof(buffer);
    if (registry.QueryValue(key, "orvak_rootpath_data", &type, buffer, &size) != 1) return "!";
    return buffer;
  }

  testing::TempDir dir_;
  ComponentFactory factory_;
};

TEST_F(RegistryStorePosixTest, ReadsTheFileADeploymentWrites) {
  dir_.Write("registry.ini", "[orvak_rootpath]\norvak_rootpath_data = /srv/app/data\n");
  auto registry = Registry("[991]\nFile = registry.ini\n");
  EXPECT_EQ(QueryRootPath(*registry), "/srv/app/data");
}

TEST_F(RegistryStorePosixTest, WritesIntoTheConfiguredFileBesideTheConfiguration) {
  auto registry = Registry("[991]\nFile=store.ini\n");
  uintptr_t key = 0;
  ASSERT_EQ(registry->CreateKey(kRegistryRoot, "orvak_rootpath", &key), 1);
  ASSERT_EQ(registry->SetValue(key, "orvak_rootpath_data", kRegistryText, " /data ", 8), 1);
  EXPECT_EQ(testing::ReadFileText(dir_.File("store.ini")),
            "[orvak_rootpath]\r\norvak_rootpath_data=\" /data \"\r\n");
  EXPECT_EQ(QueryRootPath(*registry), " /data ");
}

TEST_F(RegistryStorePosixTest, WithoutAConfiguredFileEveryKeyFails) {
  auto registry = Registry("[361]\nDLL=OrvFact.so\n");
  ASSERT_NE(registry, nullptr);
  uintptr_t key = 0;
  EXPECT_EQ(registry->CreateKey(kRegistryRoot, "orvak_rootpath", &key), 0);
  EXPECT_EQ(QueryRootPath(*registry), "!");
}

TEST_F(RegistryStorePosixTest, DeletingAValueRemovesItsLineOnly) {
  dir_.Write("registry.ini", "[k]\nv=1\nw=2\n[other]\nv=3\n");
  auto registry = Registry("[991]\nFile=registry.ini\n");
  uintptr_t key = 0;
  ASSERT_EQ(registry->OpenKey(kRegistryRoot, "k", 1, kRegistryRoot, &key), 1);
  EXPECT_EQ(registry->DeleteValue(key, "V"), 1);
  EXPECT_EQ(testing::ReadFileText(dir_.File("registry.ini")), "[k]\nw=2\n[other]\nv=3\n");
  EXPECT_EQ(registry->DeleteValue(key, "v"), 0);
  EXPECT_EQ(registry->DeleteValue(key, "never"), 0);
}

// A value equal to any text a read could use as its default is still
// found: the store asks whether the key is there, not what a default gives.
TEST_F(RegistryStorePosixTest, EveryStoredTextIsFound) {
  dir_.Write("registry.ini",
             "[orvak_rootpath]\norvak_rootpath_data=\n[empty]\n[bare]\norvak_rootpath_data\n");
  auto registry = Registry("[991]\nFile=registry.ini\n");
  EXPECT_EQ(QueryRootPath(*registry), "");
  for (const char* missing : {"empty", "bare", "absent"}) {
    uintptr_t key = 0;
    ASSERT_EQ(registry->OpenKey(kRegistryRoot, missing, 1, kRegistryRoot, &key), 1);
    uint32_t type = kRegistryText;
    char buffer[8];
    int32_t size = sizeof(buffer);
    EXPECT_EQ(registry->QueryValue(key, "orvak_rootpath_data", &type, buffer, &size), 0) << missing;
  }
}

}  // namespace
}  // namespace orvak::fact
