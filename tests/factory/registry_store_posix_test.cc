// The Linux registry store: the profile file that the configuration names.
#include <string>

#include "factory/component_factory.h"
#include "factory/factory_test_util.h"
#include "gtest/gtest.h"
#include "support/temp_dir.h"

namespace orvak::fact {
namespace {

using testing::CreateService;

std::string QueryRootPath(IRegistryService& registry) {
  uintptr_t key = 0;
  if (registry.OpenKey(kRegistryRoot, "orvak_rootpath", 1, kRegistryRoot, &key) != 1) return "!";
  uint32_t type = kRegistryText;
  char buffer[260];
  int32_t size = sizeof(buffer);
  if (registry.QueryValue(key, "orvak_rootpath_data", &type, buffer, &size) != 1) return "!";
  return buffer;
}

TEST(RegistryStorePosixTest, ReadsTheFileADeploymentWrites) {
  testing::TempDir dir;
  dir.Write("registry.ini", "[orvak_rootpath]\norvak_rootpath_data = /srv/app/data\n");
  std::string config = dir.Write("Orvak.ini", "[991]\nFile = registry.ini\n");
  ComponentFactory factory;
  auto registry = CreateService<IRegistryService>(factory, ID_REGISTRY_SERVICE, config.c_str());
  EXPECT_EQ(QueryRootPath(*registry), "/srv/app/data");
}

TEST(RegistryStorePosixTest, WritesIntoTheConfiguredFileBesideTheConfiguration) {
  testing::TempDir dir;
  std::string config = dir.Write("Orvak.ini", "[991]\nFile=store.ini\n");
  ComponentFactory factory;
  auto registry = CreateService<IRegistryService>(factory, ID_REGISTRY_SERVICE, config.c_str());
  uintptr_t key = 0;
  ASSERT_EQ(registry->CreateKey(kRegistryRoot, "orvak_rootpath", &key), 1);
  ASSERT_EQ(registry->SetValue(key, "orvak_rootpath_data", kRegistryText, " /data ", 8), 1);
  EXPECT_EQ(testing::ReadFileText(dir.File("store.ini")),
            "[orvak_rootpath]\r\norvak_rootpath_data=\" /data \"\r\n");
  EXPECT_EQ(QueryRootPath(*registry), " /data ");
}

TEST(RegistryStorePosixTest, WithoutAConfiguredFileEveryKeyFails) {
  testing::TempDir dir;
  std::string config = dir.Write("Orvak.ini", "[361]\nDLL=OrvFact.so\n");
  ComponentFactory factory;
  auto registry = CreateService<IRegistryService>(factory, ID_REGISTRY_SERVICE, config.c_str());
  ASSERT_NE(registry, nullptr);
  uintptr_t key = 0;
  EXPECT_EQ(registry->CreateKey(kRegistryRoot, "orvak_rootpath", &key), 0);
  EXPECT_EQ(registry->OpenKey(kRegistryRoot, "orvak_rootpath", 1, kRegistryRoot, &key), 0);
}

TEST(RegistryStorePosixTest, DeletingAValueIsNotSupported) {
  testing::TempDir dir;
  dir.Write("registry.ini", "[k]\nv=1\n");
  std::string config = dir.Write("Orvak.ini", "[991]\nFile=registry.ini\n");
  ComponentFactory factory;
  auto registry = CreateService<IRegistryService>(factory, ID_REGISTRY_SERVICE, config.c_str());
  uintptr_t key = 0;
  ASSERT_EQ(registry->OpenKey(kRegistryRoot, "k", 1, kRegistryRoot, &key), 1);
  EXPECT_EQ(registry->DeleteValue(key, "v"), 0);
  EXPECT_EQ(testing::ReadFileText(dir.File("registry.ini")), "[k]\nv=1\n");
}

}  // namespace
}  // namespace orvak::fact
