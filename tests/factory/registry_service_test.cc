// The registry service on either platform's store: the real registry under
// HKEY_CURRENT_USER\Software\Orvak (Windows, here the Wine prefix's) or the
// configured profile file (Linux).
#include "factory/registry_service.h"

#include <string.h>

#include <string>

#include "factory/component_factory.h"
#include "factory/factory_test_util.h"
#include "gtest/gtest.h"
#include "platform/registry.h"
#include "support/temp_dir.h"

namespace orvak::fact {
namespace {

using testing::CreateService;

// Drives the registry service through its results, 1 for done and 0 for refused, and through what
// it writes back. The fixture gives each test its own directory, configuration and service. Most
// tests get a key from CreateTestKey, store text with SetText and read it with QueryValue, whose
// size goes in as the buffer's capacity and comes out as the text length plus its terminator. A
// key works only with the service that gave it out, and only until CloseKey.
constexpr char kTestKey[] = "orvak_factory_test";

class RegistryServiceTest : public ::testing::Test {
 protected:
  RegistryServiceTest()
      : config_(dir_.Write("Orvak.ini", "[991]\r\nFile=registry.ini\r\n")),
        registry_(CreateService<IRegistryService>(factory_, ID_REGISTRY_SERVICE, config_.c_str())) {
  }

  uintptr_t CreateTestKey() {
    uintptr_t key = 0;
    // EXPECT rather than ASSERT, since gtest's fatal asserts cannot be used in a function that
    // returns a value. A failed creation is recorded and the test goes on with the key it got.
    EXPECT_EQ(registry_->CreateKey(kRegistryRoot, kTestKey, &key), 1);
    return key;
  }

  // Counts the terminator in the size, as SetValue requires: "12345" is passed with size 6. The
  // name goes through unchanged, null included, so tests can use this for bad names too.
  int32_t SetText(uintptr_t key, const char* name, const std::string& text) {
    return registry_->SetValue(key, name, kRegistryText, text.c_str(),
                               static_cast<int32_t>(text.size() + 1));
  }

  // The order of these members matters: config_ is written into dir_, and registry_ is created
  // from factory_ and config_. Destruction runs in reverse, so the service handle goes before the
  // factory and the directory.
  testing::TempDir dir_;
  std::string config_;
  ComponentFactory factory_;
  testing::ServiceHandle<IRegistryService> registry_;
};

// The root path lookup's own calls: OpenKey with the module's arguments and
// a 260-byte QueryValue.
TEST_F(RegistryServiceTest, ValueWrittenIsReadBackTheWayTheRootPathLookupReadsIt) {
  ASSERT_NE(registry_, nullptr);
  EXPECT_EQ(registry_->GetComponentID(), static_cast<uint32_t>(ID_REGISTRY_SERVICE));
  uintptr_t created = CreateTestKey();
  ASSERT_NE(created, 0u);
  ASSERT_EQ(SetText(created, "orvak_rootpath_data", "/srv/app/data"), 1);
  EXPECT_EQ(registry_->CloseKey(created), 1);

  uintptr_t key = 0;
  ASSERT_EQ(registry_->OpenKey(kRegistryRoot, kTestKey, 1, kRegistryRoot, &key), 1);
  ASSERT_NE(key, 0u);
  uint32_t type = kRegistryText;
  char buffer[260];
  int32_t size = sizeof(buffer);
  ASSERT_EQ(registry_->QueryValue(key, "orvak_rootpath_data", &type, buffer, &size), 1);
  EXPECT_STREQ(buffer, "/srv/app/data");
  // 13 characters and the terminator; the 260 passed in has been replaced.
  EXPECT_EQ(size, 14);
  EXPECT_EQ(type, kRegistryText);
  // The key is left open, as the lookup leaves it: the service closes it.
}

TEST_F(RegistryServiceTest, TextsComeBackExactly) {
  // Texts that a profile file could easily alter: outer blanks may be trimmed, quotes stripped,
  // and "=", ";" or brackets taken for syntax. The empty text counts as a value as well and comes
  // back with size 1.
  static const char* const kTexts[] = {
      "", "  padded  ", "\"quoted\"", "'single'", "a=b;c", "[x]", "tab\tinside", "caf\xC3\xA9",
  };
  uintptr_t key = CreateTestKey();
  for (const char* text : kTexts) {
    // Each round writes to the same name, so reading back also shows that the earlier text was
    // replaced.
    ASSERT_EQ(SetText(key, "value", text), 1) << "text \"" << text << "\"";
    uint32_t type = 0;
    char buffer[64];
    int32_t size = sizeof(buffer);
    ASSERT_EQ(registry_->QueryValue(key, "value", &type, buffer, &size), 1) << text;
    EXPECT_STREQ(buffer, text);
    EXPECT_EQ(size, static_cast<int32_t>(strlen(text) + 1)) << "text \"" << text << "\"";
  }
}

// What SetValue stores, QueryValue reads back: the longest text the store
// takes comes back whole, and a longer one is refused rather than stored
// for good out of every reader's reach.
TEST_F(RegistryServiceTest, OneLengthLimitForWritingAndReading) {
  constexpr size_t kLongest = static_cast<size_t>(platform::kMaxRegistryTextLength);
  uintptr_t key = CreateTestKey();
  const std::string longest(kLongest, 'x');
  ASSERT_EQ(SetText(key, "long", longest), 1);
  // Exactly the longest text and its terminator, so this read has no byte to spare.
  std::string buffer(kLongest + 1, '\0');
  uint32_t type = 0;
  int32_t size = static_cast<int32_t>(buffer.size());
  ASSERT_EQ(registry_->QueryValue(key, "long", &type, buffer.data(), &size), 1);
  EXPECT_EQ(size, static_cast<int32_t>(kLongest + 1));
  EXPECT_EQ(buffer.c_str(), longest);

  EXPECT_EQ(SetText(key, "too_long", longest + "y"), 0);
  // Three times the limit, so that the 0 below cannot come from a buffer that is too small: the
  // refused text must not be there at all.
  std::string large(3 * kLongest, '\0');
  size = static_cast<int32_t>(large.size());
  EXPECT_EQ(registry_->QueryValue(key, "too_long", &type, large.data(), &size), 0);
  EXPECT_EQ(registry_->DeleteValue(key, "long"), 1);
  // The value is gone after the first call, and deleting a missing value gives 0.
  EXPECT_EQ(registry_->DeleteValue(key, "long"), 0);
}

TEST_F(RegistryServiceTest, QueryWritesNothingWhenTheValueDoesNotFitOrIsMissing) {
  uintptr_t key = CreateTestKey();
  ASSERT_EQ(SetText(key, "value", "12345"), 1);
  char buffer[8];
  uint32_t type = 99;

  int32_t size = 6;  // the text and its terminator
  ASSERT_EQ(registry_->QueryValue(key, "value", &type, buffer, &size), 1);
  EXPECT_STREQ(buffer, "12345");

  // The 0x5A bytes and the type 99 are markers. They must survive all the failing calls up to the
  // check below, so a refused query leaves neither part of a text nor a type behind.
  memset(buffer, 0x5A, sizeof(buffer));
  type = 99;
  // Room for the five characters but not for the terminator: the query fails and does not cut the
  // text short.
  size = 5;
  EXPECT_EQ(registry_->QueryValue(key, "value", &type, buffer, &size), 0);
  EXPECT_EQ(registry_->QueryValue(key, "never_written", &type, buffer, &size), 0);
  size = 0;
  EXPECT_EQ(registry_->QueryValue(key, "value", &type, buffer, &size), 0);
  // A negative capacity must be refused as such; read as an unsigned number it would pass for a
  // huge buffer.
  size = -1;
  EXPECT_EQ(registry_->QueryValue(key, "value", &type, buffer, &size), 0);
  for (char c : buffer) ASSERT_EQ(c, 0x5A);
  EXPECT_EQ(type, 99u);
  // The size is large enough again, so each of the three calls below can fail only for its null
  // argument.
  size = 8;
  EXPECT_EQ(registry_->QueryValue(key, "value", nullptr, buffer, &size), 0);
  EXPECT_EQ(registry_->QueryValue(key, "value", &type, nullptr, &size), 0);
  EXPECT_EQ(registry_->QueryValue(key, "value", &type, buffer, nullptr), 0);
}

TEST_F(RegistryServiceTest, KeyPathsEitherStoreCannotHoldAreRefused) {
  static const struct {
    const char* what;
    uint32_t root;
    const char* path;
  } kCases[] = {
      {"other root", 0x80000001u, kTestKey},
      {"null path", kRegistryRoot, nullptr},
      {"empty path", kRegistryRoot, ""},
      {"leading blank", kRegistryRoot, " key"},
      {"trailing blank", kRegistryRoot, "key\t"},
      {"bracket", kRegistryRoot, "a[b"},
      {"closing bracket", kRegistryRoot, "a]b"},
      {"leading backslash", kRegistryRoot, "\\key"},
      {"trailing backslash", kRegistryRoot, "key\\"},
      {"line break", kRegistryRoot, "a\nb"},
  };
  for (const auto& row : kCases) {
    // A marker other than 0, set again before the second call: a refused call must overwrite it
    // with 0, so the caller is not left with a stale key.
    uintptr_t key = 1234;
    EXPECT_EQ(registry_->OpenKey(row.root, row.path, 1, kRegistryRoot, &key), 0) << row.what;
    EXPECT_EQ(key, 0u) << row.what;
    key = 1234;
    EXPECT_EQ(registry_->CreateKey(row.root, row.path, &key), 0) << row.what;
    EXPECT_EQ(key, 0u) << row.what;
  }
  EXPECT_EQ(registry_->CreateKey(kRegistryRoot, kTestKey, nullptr), 0);
  EXPECT_EQ(registry_->OpenKey(kRegistryRoot, kTestKey, 1, kRegistryRoot, nullptr), 0);
}

TEST_F(RegistryServiceTest, BadValueNamesAndDataAreRefused) {
  uintptr_t key = CreateTestKey();
  // Names that would not survive as the left side of a name=value line: "=" would end the name
  // early, "[" could open a section, ";" a comment, outer blanks could be trimmed, and a carriage
  // return would break the line.
  static const char* const kNames[] = {"", "a=b", "[x", ";x", " x", "x ", "x\r"};
  for (const char* name : kNames) {
    EXPECT_EQ(SetText(key, name, "v"), 0) << "name \"" << name << "\"";
  }
  EXPECT_EQ(SetText(key, nullptr, "v"), 0);
  EXPECT_EQ(SetText(key, "value", "two\r\nlines"), 0);
  // Size 2 is right for "v" and its terminator, so the type alone is at fault here.
  EXPECT_EQ(registry_->SetValue(key, "value", 4, "v", 2), 0);
  EXPECT_EQ(registry_->SetValue(key, "value", kRegistryText, nullptr, 2), 0);
  EXPECT_EQ(registry_->SetValue(key, "value", kRegistryText, "v", 0), 0);
  EXPECT_EQ(registry_->SetValue(key, "value", kRegistryText, "v", -2), 0);
  EXPECT_EQ(registry_->SetValue(key, "value", kRegistryText, "abc", 3), 0);  // no terminator
  // Only the text up to its terminator is stored.
  ASSERT_EQ(registry_->SetValue(key, "value", kRegistryText, "ab\0cd", 6), 1);
  char buffer[8];
  uint32_t type = 0;
  int32_t size = sizeof(buffer);
  ASSERT_EQ(registry_->QueryValue(key, "value", &type, buffer, &size), 1);
  EXPECT_STREQ(buffer, "ab");
}

TEST_F(RegistryServiceTest, OnlyKeysOfThisServiceAreAccepted) {
  // Both services use the same configuration and the same key path, so the key is refused for
  // where it came from, not for what it names.
  auto other = CreateService<IRegistryService>(factory_, ID_REGISTRY_SERVICE, config_.c_str());
  uintptr_t foreign = 0;
  ASSERT_EQ(other->CreateKey(kRegistryRoot, kTestKey, &foreign), 1);
  EXPECT_EQ(SetText(foreign, "value", "x"), 0);
  EXPECT_EQ(registry_->CloseKey(foreign), 0);
  EXPECT_EQ(registry_->DeleteValue(foreign, "value"), 0);

  uintptr_t key = CreateTestKey();
  EXPECT_EQ(registry_->CloseKey(key), 1);
  // Closing ends the key's validity at once: a second close and a write both give 0.
  EXPECT_EQ(registry_->CloseKey(key), 0);
  EXPECT_EQ(SetText(key, "value", "x"), 0);
  // 0 is what a refused open leaves in the key, and it is not accepted as one.
  EXPECT_EQ(registry_->CloseKey(0), 0);
  EXPECT_EQ(registry_->Reserved10(), 0);
}

}  // namespace
}  // namespace orvak::fact
