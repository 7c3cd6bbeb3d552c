/*
 * Checks that the hash service returns the MD5 digest of exactly the bytes it is given. The
 * fixture creates the service from its own factory, and the tests compare 16-byte digests as hex
 * text or directly. Refused calls return 0 and must leave the digest buffer alone.
 */
#include "factory/hash_service.h"

#include <string.h>

#include "factory/component_factory.h"
#include "factory/factory_test_util.h"
#include "gtest/gtest.h"

namespace orvak::fact {
namespace {

using testing::CreateService;
using testing::ToHex;

class HashServiceTest : public ::testing::Test {
 protected:
  // Declared before hash_ so that the service is released before its factory is destroyed.
  ComponentFactory factory_;
  testing::ServiceHandle<IHashService> hash_ =
      CreateService<IHashService>(factory_, ID_HASH_SERVICE);
};

TEST_F(HashServiceTest, DigestsAreMd5OfTheExactBytes) {
  static const struct {
    const char* text;
    const char* digest;
  } kCases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"Name", "49EE3087348E8D44E1FEDA1917443987"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
  };
  ASSERT_NE(hash_, nullptr);
  EXPECT_EQ(hash_->GetComponentID(), static_cast<uint32_t>(ID_HASH_SERVICE));
  for (const auto& row : kCases) {
    uint8_t digest[16];
    // strlen leaves out the terminating zero, so "abc" is hashed as 3 bytes.
    ASSERT_EQ(hash_->HashData(digest, row.text, static_cast<int32_t>(strlen(row.text))), 1)
        << row.text;
    EXPECT_EQ(ToHex(digest, sizeof(digest)), row.digest) << "text \"" << row.text << "\"";
  }
}

TEST_F(HashServiceTest, KeysDifferingInCaseOrSpacesGetDifferentDigests) {
  uint8_t plain[16], upper[16], spaced[16];
  ASSERT_EQ(hash_->HashData(plain, "Name", 4), 1);
  ASSERT_EQ(hash_->HashData(upper, "NAME", 4), 1);
  ASSERT_EQ(hash_->HashData(spaced, "Name ", 5), 1);
  EXPECT_NE(memcmp(plain, upper, 16), 0);
  EXPECT_NE(memcmp(plain, spaced, 16), 0);
}

TEST_F(HashServiceTest, BadInputFailsAndWritesNothing) {
  static const struct {
    const char* what;
    bool null_digest;
    const char* data;
    int32_t length;
  } kCases[] = {
      {"null digest", true, "abc", 3},
      {"negative length", false, "abc", -1},
      {"null data with a length", false, nullptr, 3},
  };
  for (const auto& row : kCases) {
    uint8_t digest[16];
    // A known fill makes a partly written digest visible after a refused call.
    memset(digest, 0xA5, sizeof(digest));
    EXPECT_EQ(hash_->HashData(row.null_digest ? nullptr : digest, row.data, row.length), 0)
        << row.what;
    for (uint8_t byte : digest) ASSERT_EQ(byte, 0xA5) << row.what;
  }
  uint8_t empty[16];
  // Null data is fine when the length is 0, and gives the digest of the empty text.
  EXPECT_EQ(hash_->HashData(empty, nullptr, 0), 1);
  EXPECT_EQ(ToHex(empty, sizeof(empty)), "D41D8CD98F00B204E9800998ECF8427E");
}

}  // namespace
}  // namespace orvak::fact
