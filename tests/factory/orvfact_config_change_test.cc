// Both real modules loaded as a host loads them, with a configuration of
// the test's own (SetDLLRegistry): a change of that configuration takes
// effect for the next component created after it, also once the modules
// have read the configuration and keep what they read. The modules'
// debugger output goes where ORVAK_DEBUG_OUTPUT says, which ctest sets for
// this program.
#include <stdlib.h>

#include <string>

#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
#include "orvak/text_file.h"
#include "os/module_loader.h"
#include "platform/path_rules.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

using testing::TempDir;
using testing::WaitUntilSettled;

int CountOccurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class ConfigChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* output = getenv("ORVAK_DEBUG_OUTPUT");
    ASSERT_NE(output, nullptr) << "run through ctest, which sets ORVAK_DEBUG_OUTPUT";
    output_ = output;
    // Loaded for the rest of the process, as a real host keeps them.
    platform::ModuleHandle util = platform::LoadModule(testing::UtilModulePath().c_str());
    platform::ModuleHandle fact = platform::LoadModule(testing::FactoryModulePath().c_str());
    ASSERT_NE(util, nullptr);
    ASSERT_NE(fact, nullptr);
    create_ =
        reinterpret_cast<OrvakCreateComponentFn>(platform::FindSymbol(util, "CreateComponent"));
    set_registry_ =
        reinterpret_cast<OrvakSetDLLRegistryFn>(platform::FindSymbol(util, "SetDLLRegistry"));
    ASSERT_TRUE(create_ != nullptr && set_registry_ != nullptr);
  }
  void TearDown() override {
    if (set_registry_ != nullptr) set_registry_("");
  }

  // The configuration: the real modules, the lines of section [113] after
  // its DLL entry, and the sections of rest.
  std::string Configuration(const std::string& ini_store_lines, const std::string& rest) const {
    const std::string util = testing::UtilModulePath();
    return "[361]\r\nDLL=" + testing::FactoryModulePath() + "\r\n[113]\r\nDLL=" + util + "\r\n" +
           ini_store_lines + "[178]\r\nDLL=" + util + "\r\n[183]\r\nDLL=" + util + "\r\n" + rest;
  }

  void CreateAndRelease(uint32_t component_id) const {
    IComponent* component = create_(component_id, 5);
    ASSERT_NE(component, nullptr) << "component " << component_id;
    component->Release(0);
  }

  // A new INI store that reads a value with encryption on, which needs the
  // cipher key, and is released.
  void ReadEncryptedWithNewStore() const {
    auto* store = static_cast<IIniStore*>(create_(ID_INI_STORE, 5));
    ASSERT_NE(store, nullptr);
    store->SetEncrypt(1);
    char value[16] = {};
    store->ReadString("k", value, sizeof(value), "");
    store->Release(0);
  }

  std::string Output() const { return testing::ReadFileText(output_); }

  std::string output_;
  OrvakCreateComponentFn create_ = nullptr;
  OrvakSetDLLRegistryFn set_registry_ = nullptr;
};

// An INI store reports a malformed CipherKey with an Error line when an
// operation first needs the key, if its log lets Error lines through: the
// levels of each new store are those of the configuration as it is when
// the store is created.
TEST_F(ConfigChangeTest, NewLogLevelsTakeEffectForTheNextComponent) {
  TempDir dir;
  auto configure = [&](const char* levels) {
    return dir.Write("Orvak.ini",
                     Configuration("CipherKey=short\r\n",
                                   std::string("[Log]\r\nDebugLevels=") + levels + "\r\n"));
  };
  set_registry_(configure("1").c_str());
  WaitUntilSettled();
  const std::string line = "Error_ CipherKey in [113]";
  const int before = CountOccurrences(Output(), line);
  ReadEncryptedWithNewStore();
  ReadEncryptedWithNewStore();
  EXPECT_EQ(CountOccurrences(Output(), line), before + 2);

  configure("0");  // the same size
  ReadEncryptedWithNewStore();
  EXPECT_EQ(CountOccurrences(Output(), line), before + 2) << "Error lines are off now";
  WaitUntilSettled();
  ReadEncryptedWithNewStore();
  EXPECT_EQ(CountOccurrences(Output(), line), before + 2);

  configure("1");
  ReadEncryptedWithNewStore();
  EXPECT_EQ(CountOccurrences(Output(), line), before + 3) << "Error lines are on again";
}

// The root path comes from the registry store that the configuration names
// (Linux; Windows keeps it in the registry): a text file component that
// first resolves a relative name after the store setting changed uses the
// new store's root path. (Once found, a class keeps its root path while the
// module stays loaded.)
TEST_F(ConfigChangeTest, ANewRootPathSettingTakesEffectForTheNextComponent) {
  if (platform::kPathSeparator == '\\')
    GTEST_SKIP() << "Windows keeps the root path in the registry";
  TempDir dir;
  TempDir first_root;
  TempDir second_root;
  first_root.Write("note.txt", "first root\r\n");
  second_root.Write("note.txt", "second root\r\n");
  dir.Write("first.ini", "[orvak_rootpath]\r\norvak_rootpath_data=" + first_root.path() + "\r\n");
  dir.Write("second.ini", "[orvak_rootpath]\r\norvak_rootpath_data=" + second_root.path() + "\r\n");
  auto configure = [&](const char* store) {
    return dir.Write("Orvak.ini",
                     Configuration("", std::string("[991]\r\nFile=") + store + "\r\n"));
  };
  set_registry_(configure("first.ini").c_str());
  WaitUntilSettled();
  CreateAndRelease(ID_FILE_SYSTEM);  // the factory reads the configuration and keeps it
  configure("second.ini");

  // Read, not written: a wrong root path must not leave a file anywhere.
  auto* text_file = static_cast<ITextFile*>(create_(ID_TEXT_FILE, 5));
  ASSERT_NE(text_file, nullptr);
  char line[64] = {};
  int32_t complete = 0;
  EXPECT_EQ(text_file->OpenRead("note.txt"), 1);
  EXPECT_EQ(text_file->ReadLine(line, sizeof(line), &complete), 1);
  EXPECT_STREQ(line, "second root");
  text_file->Release(0);
}

}  // namespace
}  // namespace orvak
