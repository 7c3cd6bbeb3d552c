// The INI store through the real module with the factory double, whose
// services can be made to fail: what reads and writes give when the
// memory, hash or encryption service is missing. The module's log lines go
// to the debugger output, which ctest sends to a file (ORVAK_DEBUG_OUTPUT).
#include <stdlib.h>

#include <string>

#include "gtest/gtest.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
#include "support/double_hosted_module.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

class IniStoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* output = getenv("ORVAK_DEBUG_OUTPUT");
    ASSERT_NE(output, nullptr) << "run through ctest, which sets ORVAK_DEBUG_OUTPUT";
    output_ = output;
    DoubleHostedModule::Get().factory().Reset();
    // Both levels to the debugger output, for the stores created from now.
    DoubleHostedModule::Get().factory().SetLogSettings(3, 0, nullptr);
    output_start_ = ReadFileText(output_).size();
    file_ = dir_.File("store.ini");
  }

  IIniStore* NewStore(int32_t encrypt) {
    IIniStore* store = DoubleHostedModule::Get().Create<IIniStore>(ID_INI_STORE);
    if (store != nullptr) {
      store->SetEncrypt(encrypt);
      store->SetFileSection(file_.c_str(), "Main");
    }
    return store;
  }
  std::string NewOutput() const { return ReadFileText(output_).substr(output_start_); }
  std::string Read(IIniStore* store, const char* key, int32_t* result) {
    char buffer[64] = "junk";
    *result = store->ReadString(key, buffer, sizeof(buffer), "dflt");
    return buffer;
  }

  TempDir dir_;
  std::string file_;
  std::string output_;
  size_t output_start_ = 0;
};

TEST_F(IniStoreFaultTest, WithoutMemoryTheSentinelIsStillNoValue) {
  dir_.Write("store.ini",
             "[Main]\r\nk=<~orvak.ini.store:not-found:5c1e9a07d3b2f48~>\r\nother=1\r\n");
  DoubleHostedModule::Get().factory().FailComponent(ID_MEMORY_SERVICE);
  IIniStore* store = NewStore(0);
  ASSERT_NE(store, nullptr);
  int32_t result = -1;
  EXPECT_EQ(Read(store, "k", &result), "dflt");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Read(store, "missing", &result), "dflt");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Read(store, "other", &result), "1");
  EXPECT_EQ(result, 1);
  store->Release(0);
}

TEST_F(IniStoreFaultTest, WithoutTheHashServiceEncryptedKeysFindAndStoreNothing) {
  DoubleHostedModule::Get().factory().FailComponent(ID_HASH_SERVICE);
  IIniStore* store = NewStore(1);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->WriteString("k", "v"), 0);
  int32_t result = -1;
  EXPECT_EQ(Read(store, "k", &result), "dflt");
  EXPECT_EQ(result, 0);
  store->Release(0);
  EXPECT_NE(NewOutput().find("HashString：创建加密模块失败"), std::string::npos) << NewOutput();
  EXPECT_EQ(ReadFileText(file_), "");
}

TEST_F(IniStoreFaultTest, WithoutTheEncryptionServiceWritesFailAndReadsGiveEmptyText) {
  IIniStore* writer = NewStore(1);
  ASSERT_NE(writer, nullptr);
  ASSERT_EQ(writer->WriteString("k", "value"), 1);
  writer->Release(0);
  const std::string before = ReadFileText(file_);

  DoubleHostedModule::Get().factory().FailComponent(ID_CRYPT_SERVICE);
  IIniStore* store = NewStore(1);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->WriteString("k", "other"), 0);
  int32_t result = -1;
  EXPECT_EQ(Read(store, "k", &result), "");
  EXPECT_EQ(result, 1);
  store->Release(0);
  const std::string output = NewOutput();
  EXPECT_NE(output.find("CryptString：创建加密模块失败"), std::string::npos) << output;
  EXPECT_NE(output.find("DecryptString：创建加密模块失败"), std::string::npos) << output;
  EXPECT_EQ(ReadFileText(file_), before);
}

// The store goes by what the services write, whatever their calls return: a
// factory module whose results mean something else still stores and reads
// values, and one that writes nothing has no key and no value stored.
TEST_F(IniStoreFaultTest, EncryptionGoesByWhatTheServicesWriteNotByTheirResults) {
  struct Case {
    uint32_t failures;
    int32_t write_result;
    const char* read_back;
    int32_t read_result;
  };
  const Case cases[] = {
      {kDoubleServiceResultsZero, 1, "value of the peer", 1},
      {kDoubleServicesRefuse, 0, "dflt", 0},
  };
  for (const Case& c : cases) {
    dir_.Write("store.ini", "[Main]\r\nold=1\r\n");
    DoubleHostedModule::Get().factory().SetFailures(c.failures);
    IIniStore* store = NewStore(1);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->WriteString("k", "value of the peer"), c.write_result) << c.failures;
    int32_t result = -1;
    EXPECT_EQ(Read(store, "k", &result), c.read_back) << c.failures;
    EXPECT_EQ(result, c.read_result) << c.failures;
    store->Release(0);
    if (c.write_result == 0) {
      EXPECT_EQ(ReadFileText(file_), "[Main]\r\nold=1\r\n");
    }
  }
}

// A file that exists but could not be read when it was selected in cache
// mode is never replaced by the empty cache.
TEST_F(IniStoreFaultTest, AFileUnreadableAtSelectionIsNeverOverwritten) {
  const std::string content = "[Main]\r\nk=1\r\n";
  dir_.Write("store.ini", content);
  DoubleHostedModule::Get().factory().FailComponent(ID_TEXT_FILE);
  IIniStore* store = DoubleHostedModule::Get().Create<IIniStore>(ID_INI_STORE);
  ASSERT_NE(store, nullptr);
  store->SetCacheMode(1);
  ASSERT_EQ(store->SetFileSection(file_.c_str(), "Main"), 1);
  DoubleHostedModule::Get().factory().Reset();
  int32_t result = -1;
  EXPECT_EQ(Read(store, "k", &result), "dflt");
  ASSERT_EQ(store->WriteString("other", "2"), 1);
  EXPECT_EQ(store->CloseFile(), 0);
  EXPECT_EQ(ReadFileText(file_), content);
  store->Release(0);
}

}  // namespace
}  // namespace orvak::testing
