#include "inifile/ini_store_test_env.h"

#include <filesystem>
#include <vector>

#include "platform/path_rules.h"

namespace orvak::testing {

IniTestEnv& IniTestEnv::Get() {
  static IniTestEnv* env = new IniTestEnv();
  return *env;
}

IniTestEnv::IniTestEnv() {
  root_ = base_.File("root");
  std::filesystem::create_directory(root_);
  config_ = WriteIniConfig(base_.path(), "Orvak.ini", kTestCipherKey);
  host_ = new IniHost(config_, root_);
}

std::string IniTestEnv::LogText() const { return ReadFileText(base_.File(kIniLogName)); }

void IniStoreFixture::SetUp() {
  IniTestEnv& env = IniTestEnv::Get();
  ASSERT_TRUE(env.host().ok()) << "the real modules beside the test program";
  log_start_ = env.LogText().size();
  store_ = env.host().Create();
  ASSERT_NE(store_, nullptr);
  file_ = dir_.File("store.ini");
}

void IniStoreFixture::TearDown() {
  if (store_ != nullptr) store_->Release(0);
}

std::string IniStoreFixture::NewLog() const {
  const std::string text = IniTestEnv::Get().LogText();
  return text.size() > log_start_ ? text.substr(log_start_) : std::string();
}

void IniStoreFixture::Select(const char* section) {
  ASSERT_EQ(store_->SetFileSection(file_.c_str(), section), 1);
}

int32_t IniStoreFixture::ReadText(const char* key, std::string& text, int32_t capacity,
                                  const char* default_value, const char* fill) {
  std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '\0');
  text = fill;
  text.copy(buffer.data(), text.size());
  const int32_t result = store_->ReadString(key, buffer.data(), capacity, default_value);
  text = buffer.data();
  return result;
}

void IniStoreFixture::ExpectRoundTrips(const std::string* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const std::string key = "key" + std::to_string(i);
    ASSERT_EQ(store_->WriteString(key.c_str(), values[i].c_str()), 1) << values[i];
    std::string text;
    EXPECT_EQ(ReadText(key.c_str(), text, 1024, "", "junk"), 1) << values[i];
    EXPECT_EQ(text, values[i]);
  }
  for (size_t i = 0; i < count; ++i) {
    std::string text;
    EXPECT_EQ(ReadText(("key" + std::to_string(i)).c_str(), text), 1) << values[i];
    EXPECT_EQ(text, values[i]);
  }
}

}  // namespace orvak::testing
