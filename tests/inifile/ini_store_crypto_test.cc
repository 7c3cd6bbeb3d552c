// The INI store with encryption on, through the real modules: keys stored
// as hex digests, values as hex ciphertext under the configured key, what
// a damaged stored value reads as, and where the key comes from.
#include <stdint.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "factory/factory_test_util.h"
#include "gtest/gtest.h"
#include "inifile/ini_store_test_env.h"
#include "orvak/factory.h"
#include "orvak/ids.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

// The longest value whose ciphertext fits the 1022 hex digits of a stored
// value.
constexpr size_t kLongestSealedValue = 480;

bool IsUpperHex(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The "key=value" lines of a file (the header and blank lines left out).
std::vector<std::pair<std::string, std::string>> Entries(const std::string& content) {
  std::vector<std::pair<std::string, std::string>> entries;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find("\r\n", start);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos)
      entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    start = end + 2;
  }
  return entries;
}

// What the factory's own services make of a key and a stored value.
std::string DigestHex(const std::string& key) {
  auto* hash = static_cast<IHashService*>(
      IniTestEnv::Get().host().factory()->CreateInstance(ID_HASH_SERVICE, ""));
  uint8_t digest[16] = {};
  hash->HashData(digest, key.data(), static_cast<int32_t>(key.size()));
  hash->Release(0);
  return ToHex(digest, 16);
}

// The plain text of a stored value under key, or "<not decryptable>".
std::string Decipher(const std::string& stored, const char* key) {
  auto* crypt = static_cast<ICryptService*>(
      IniTestEnv::Get().host().factory()->CreateInstance(ID_CRYPT_SERVICE, ""));
  std::vector<uint8_t> blob = FromHex(stored);
  blob.resize(1024, 0);
  uint8_t plain[1024] = {};
  int32_t length = 1023;
  const int32_t ok =
      crypt->DecryptData(blob.data(), 1024, reinterpret_cast<const uint8_t*>(key), plain, &length);
  crypt->Release(0);
  return ok ? std::string(reinterpret_cast<char*>(plain), static_cast<size_t>(length))
            : "<not decryptable>";
}

class IniStoreCryptoTest : public IniStoreFixture {
 protected:
  void SetUp() override {
    IniStoreFixture::SetUp();
    if (store_ == nullptr) return;
    store_->SetEncrypt(1);
    Select();
  }

  // The only entry's stored value, after checking the file's form.
  std::string OnlyStoredValue() {
    const auto entries = Entries(ReadFileText(file_));
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? std::string() : entries[0].second;
  }

  // A store created under a configuration of its own, with encryption on
  // and file_ selected (the cipher key is read from that configuration when
  // the store first needs it); the caller releases it.
  IIniStore* CreateUnder(const char* name, const char* cipher_key) {
    const IniTestEnv& env = IniTestEnv::Get();
    const std::string config = WriteIniConfig(env.base().path(), name, cipher_key);
    env.host().UseConfig(config);
    IIniStore* store = env.host().Create();
    env.host().UseConfig(env.config());
    if (store != nullptr) {
      store->SetEncrypt(1);
      store->SetFileSection(file_.c_str(), "Main");
    }
    return store;
  }
};

TEST_F(IniStoreCryptoTest, ValuesReadBackExactly) {
  const std::string values[] = {
      "Ann",
      "  spaces around  ",
      "   ",
      "100% %s %d",
      "a=b=c",
      "\"quoted\"",
      "line\r\nbreak",
      "\xC3\xA9\xA0\xE4\xB8\xAD\x80\xFF",
      "",
      std::string(kLongestSealedValue, 'x'),
  };
  ExpectRoundTrips(values);
  // The file holds only upper-case hex on both sides of each '='.
  const auto entries = Entries(ReadFileText(file_));
  ASSERT_EQ(entries.size(), std::size(values));
  for (const auto& [key, value] : entries) {
    EXPECT_EQ(key.size(), 32u);
    EXPECT_TRUE(IsUpperHex(key)) << key;
    EXPECT_TRUE(IsUpperHex(value)) << value;
  }
}

TEST_F(IniStoreCryptoTest, KeysAreTheirDigestsAndValuesTheirCiphertextUnderTheConfiguredKey) {
  ASSERT_EQ(store_->WriteString("Name", "Ann"), 1);
  const auto entries = Entries(ReadFileText(file_));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, DigestHex("Name"));
  EXPECT_EQ(Decipher(entries[0].second, kTestCipherKey), "Ann");
  // The same key replaces its entry; another spelling is another entry.
  ASSERT_EQ(store_->WriteString("Name", "Bob"), 1);
  EXPECT_EQ(Entries(ReadFileText(file_)).size(), 1u);
  ASSERT_EQ(store_->WriteString("name", "Cy"), 1);
  EXPECT_EQ(Entries(ReadFileText(file_)).size(), 2u);
  std::string text;
  EXPECT_EQ(ReadText("Name", text), 1);
  EXPECT_EQ(text, "Bob");
}

TEST_F(IniStoreCryptoTest, KeysAndValuesOfAnyTextAreStoredAsHex) {
  // What a plain file cannot hold, the hex forms can.
  ASSERT_EQ(store_->WriteString("k=x", "v"), 1);
  ASSERT_EQ(store_->WriteString("[inj]", "a\r\n[evil]"), 1);
  std::string text;
  EXPECT_EQ(ReadText("[inj]", text), 1);
  EXPECT_EQ(text, "a\r\n[evil]");
  EXPECT_EQ(Entries(ReadFileText(file_)).size(), 2u);
}

TEST_F(IniStoreCryptoTest, DamagedStoredValuesReadAsNotDecryptable) {
  ASSERT_EQ(store_->WriteString("k", "secret value"), 1);
  const std::string stored = OnlyStoredValue();
  const std::string key = DigestHex("k");
  std::string flipped = stored;
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  const std::string damaged[] = {
      flipped,                                         // one changed digit
      stored.substr(0, stored.size() - 2),             // truncated by a byte
      stored.substr(0, stored.size() - 1),             // odd length
      stored.substr(0, 20) + "G" + stored.substr(21),  // not hex
      stored + "01",                                   // a byte more
      "",                                              // empty
  };
  for (const std::string& value : damaged) {
    dir_.Write("store.ini", "[Main]\r\n" + key + "=" + value + "\r\n");
    std::string text;
    EXPECT_EQ(ReadText("k", text, 64, "", "junk"), 1) << value;
    EXPECT_EQ(text, "") << value;
  }
}

TEST_F(IniStoreCryptoTest, AValueTooLongToEncryptIsRefusedNotCut) {
  ASSERT_EQ(store_->WriteString("k", "old"), 1);
  const std::string before = ReadFileText(file_);
  EXPECT_EQ(store_->WriteString("k", std::string(kLongestSealedValue + 1, 'x').c_str()), 0);
  EXPECT_EQ(store_->WriteString("k", std::string(2000, 'x').c_str()), 0);
  EXPECT_EQ(ReadFileText(file_), before);
  std::string text;
  EXPECT_EQ(ReadText("k", text), 1);
  EXPECT_EQ(text, "old");
}

TEST_F(IniStoreCryptoTest, TraceLinesCarryHexFormsOnly) {
  ASSERT_EQ(store_->WriteString("PlainKeyName", "PlainValueText"), 1);
  std::string text;
  ReadText("PlainKeyName", text);
  ReadText("MissingKeyName", text);
  const std::string log = NewLog();
  EXPECT_NE(log.find("加密后的内容 " + DigestHex("PlainKeyName")), std::string::npos) << log;
  EXPECT_NE(log.find("加密后的长度 45"), std::string::npos) << log;
  EXPECT_NE(log.find("再次加密后的内容 " + OnlyStoredValue()), std::string::npos) << log;
  EXPECT_NE(log.find("Read from ini by key " + DigestHex("MissingKeyName") + " is null"),
            std::string::npos);
  EXPECT_EQ(log.find("PlainValueText"), std::string::npos);
  EXPECT_EQ(log.find("PlainKeyName"), std::string::npos);
}

TEST_F(IniStoreCryptoTest, WithoutCipherKeySettingTheBuildDefaultIsUsed) {
  IIniStore* store = CreateUnder("nokey.ini", nullptr);
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->WriteString("k", "under the default"), 1);
  store->Release(0);
  EXPECT_EQ(Decipher(OnlyStoredValue(), ORVAK_TEST_DEFAULT_CIPHER_KEY), "under the default");
  // The store of the test configuration has another key.
  std::string text;
  EXPECT_EQ(ReadText("k", text, 64, "", "junk"), 1);
  EXPECT_EQ(text, "");
}

TEST_F(IniStoreCryptoTest, AMalformedCipherKeySettingRefusesEncryption) {
  ASSERT_EQ(store_->WriteString("k", "kept"), 1);
  const std::string before = ReadFileText(file_);
  const std::string report = "is not 16 printable characters: encryption refused";
  size_t reports = 0;
  for (const char* setting : {"", "15-characters..", "17-characters...!", "tab\tinside.16chr"}) {
    IIniStore* store = CreateUnder("badkey.ini", setting);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->WriteString("k", "v"), 0) << setting;
    char buffer[32] = "untouched";
    EXPECT_EQ(store->ReadString("k", buffer, 32, "dflt"), 0) << setting;
    EXPECT_STREQ(buffer, "dflt");
    // One more report with each store, however often it refuses.
    const std::string log = NewLog();
    size_t count = 0;
    for (size_t at = log.find(report); at != std::string::npos; at = log.find(report, at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, ++reports) << setting;
    // Plain keys and values need no key.
    store->SetEncrypt(0);
    EXPECT_EQ(store->WriteString("plain", "v"), 1);
    store->Release(0);
  }
  EXPECT_EQ(ReadFileText(file_).substr(0, before.size()), before);
}

// A new key in the configuration is used by every store created after the
// change, also when the file keeps its size and write time and the old
// version was read long after it was written (and so kept); a store that
// has read its key keeps it.
TEST_F(IniStoreCryptoTest, AChangedCipherKeyTakesEffectForTheNextStore) {
  const char kFirst[] = "first-key:16char";
  const char kSecond[] = "secnd-key:16char";
  IIniStore* first = CreateUnder("keyed.ini", kFirst);
  ASSERT_NE(first, nullptr);
  const std::string config = IniTestEnv::Get().base().File("keyed.ini");
  const auto written = std::chrono::time_point_cast<std::chrono::seconds>(
      std::filesystem::last_write_time(config) - std::chrono::hours(1));
  std::filesystem::last_write_time(config, written);
  WaitUntilSettled();
  ASSERT_EQ(first->WriteString("k", "one"), 1);
  EXPECT_EQ(Decipher(OnlyStoredValue(), kFirst), "one");

  IIniStore* second = CreateUnder("keyed.ini", kSecond);
  ASSERT_NE(second, nullptr);
  std::filesystem::last_write_time(config, written);
  ASSERT_EQ(second->WriteString("k", "two"), 1);
  EXPECT_EQ(Decipher(OnlyStoredValue(), kSecond), "two");

  ASSERT_EQ(first->WriteString("k", "three"), 1);
  EXPECT_EQ(Decipher(OnlyStoredValue(), kFirst), "three");
  first->Release(0);
  second->Release(0);
}

}  // namespace
}  // namespace orvak::testing
