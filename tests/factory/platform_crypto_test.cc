// The crypto primitives against their published test vectors (RFC 1321,
// RFC 4231, McGrew and Viega's AES-128 GCM test cases), so that the OpenSSL and
// the CNG implementation are held to the same bytes.
#include "platform/crypto.h"

#include <string.h>

#include <string>
#include <vector>

#include "factory/factory_test_util.h"
#include "gtest/gtest.h"

namespace orvak::platform {
namespace {

using testing::FromHex;
using testing::ToHex;

// Runs the hash, MAC and AES-GCM functions over fixed inputs and compares the results with
// upper-case hex text, then covers failing input, wiping and key objects used for several
// messages. FromHex turns the table texts into bytes and ToHex turns results back, so a mismatch
// prints as readable hex. The GCM tests share kGcmCases, and two of them pick the row with
// associated data by its index 2, so the order of that table matters.
TEST(PlatformCryptoTest, Md5MatchesRfc1321Suite) {
  static const struct {
    const char* text;
    const char* digest;
  } kCases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
  };
  for (const auto& row : kCases) {
    uint8_t digest[kMd5Size];
    ASSERT_TRUE(Md5(row.text, strlen(row.text), digest)) << row.text;
    EXPECT_EQ(ToHex(digest, sizeof(digest)), row.digest) << "text \"" << row.text << "\"";
  }
}

TEST(PlatformCryptoTest, HmacSha256MatchesRfc4231) {
  static const struct {
    const char* key_hex;
    const char* data;
    const char* mac;
  } kCases[] = {
      {"0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B", "Hi There",
       "B0344C61D8DB38535CA8AFCEAF0BF12B881DC200C9833DA726E9376C2E32CFF7"},
      {"4A656665", "what do ya want for nothing?",
       "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843"},
  };
  for (const auto& row : kCases) {
    // Only the key and the MAC are hex; the data is hashed as the plain characters, without the
    // terminator. The keys are 20 and 4 bytes long, both below the 64-byte block of SHA-256, so
    // HMAC pads them with zeros and does not hash them first.
    std::vector<uint8_t> key = FromHex(row.key_hex);
    uint8_t mac[kSha256Size];
    ASSERT_TRUE(HmacSha256(key.data(), key.size(), row.data, strlen(row.data), mac)) << row.data;
    EXPECT_EQ(ToHex(mac, sizeof(mac)), row.mac) << "data \"" << row.data << "\"";
  }
}

// Every field but name is hex text. The cipher text is as long as the plain text, because GCM adds
// no padding, and the tag is kept apart from it.
struct GcmCase {
  const char* name;
  const char* key;
  const char* nonce;
  const char* aad;
  const char* plain;
  const char* cipher;
  const char* tag;
};

// The rows go from no text at all over one full 16-byte block to 60 bytes with 20 bytes of
// associated data, where the last block is only partly filled (60 = 3 * 16 + 12).
const GcmCase kGcmCases[] = {
    {"empty text", "00000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "58E2FCCEFA7E3061367F1D57A4E7455A"},
    {"one block", "00000000000000000000000000000000", "000000000000000000000000", "",
     "00000000000000000000000000000000", "0388DACE60B6A392F328C2B971B2FE78",
     "AB6E47D42CEC13BDF53A67B21257BDDF"},
    {"associated data", "FEFFE9928665731C6D6A8F9467308308", "CAFEBABEFACEDBADDECAF888",
     "FEEDFACEDEADBEEFFEEDFACEDEADBEEFABADDAD2",
     "D9313225F88406E5A55909C5AFF5269A86A7A9531534F7DA2E4C303D8A318A721C3C0C95956809532FCF0E"
     "2449A6B525B16AEDF5AA0DE657BA637B39",
     "42831EC2217774244B7221B784D0D49CE3AA212F2C02A4E035C17E2329ACA12E21D514B25466931C7D8F6A"
     "5AAC84AA051BA30B396A0AAC973D58E091",
     "5BC94FBC3221A5DB94FAE95AE7121A47"},
};

TEST(PlatformCryptoTest, Aes128GcmMatchesPublishedVectors) {
  for (const GcmCase& row : kGcmCases) {
    std::vector<uint8_t> key = FromHex(row.key), nonce = FromHex(row.nonce), aad = FromHex(row.aad),
                         plain = FromHex(row.plain);
    // In the "empty text" row this vector and plain are empty and their data() may be null, so the
    // functions have to accept a null pointer with length 0 and still produce or check a tag.
    std::vector<uint8_t> cipher(plain.size());
    uint8_t tag[kGcmTagSize];
    ASSERT_TRUE(Aes128GcmEncrypt(key.data(), nonce.data(), aad.data(), aad.size(), plain.data(),
                                 plain.size(), cipher.data(), tag))
        << row.name;
    EXPECT_EQ(ToHex(cipher), row.cipher) << row.name;
    EXPECT_EQ(ToHex(tag, sizeof(tag)), row.tag) << row.name;

    std::vector<uint8_t> opened(plain.size());
    ASSERT_TRUE(Aes128GcmDecrypt(key.data(), nonce.data(), aad.data(), aad.size(), cipher.data(),
                                 cipher.size(), tag, opened.data()))
        << row.name;
    EXPECT_EQ(opened, plain) << row.name;
  }
}

TEST(PlatformCryptoTest, Aes128GcmDecryptRefusesTamperingAndLeavesZeros) {
  const GcmCase& row = kGcmCases[2];
  std::vector<uint8_t> key = FromHex(row.key), nonce = FromHex(row.nonce), aad = FromHex(row.aad),
                       cipher = FromHex(row.cipher), tag = FromHex(row.tag);
  struct Tamper {
    const char* what;
    std::vector<uint8_t>* bytes;
  };
  // Each entry points at one of the local vectors, so the loop can change an input in place and
  // the decrypt call below sees the change.
  const Tamper kTampers[] = {{"cipher", &cipher}, {"tag", &tag}, {"aad", &aad}, {"nonce", &nonce}};
  // One bit of the first byte is flipped before the call and flipped back after it, so each round
  // has exactly one wrong input: the cipher's 0x42 becomes 0x43 and then 0x42 again.
  for (const Tamper& tamper : kTampers) {
    (*tamper.bytes)[0] ^= 0x01;
    // The buffer starts as 0xA5 bytes, so the zeros expected below can only come from the decrypt
    // call; an untouched buffer fails the comparison just as released plain text would.
    std::vector<uint8_t> opened(cipher.size(), 0xA5);
    EXPECT_FALSE(Aes128GcmDecrypt(key.data(), nonce.data(), aad.data(), aad.size(), cipher.data(),
                                  cipher.size(), tag.data(), opened.data()))
        << tamper.what;
    EXPECT_EQ(opened, std::vector<uint8_t>(cipher.size(), 0)) << tamper.what;
    (*tamper.bytes)[0] ^= 0x01;
  }
}

TEST(PlatformCryptoTest, MissingArgumentsFail) {
  uint8_t digest[kMd5Size];
  uint8_t mac[kSha256Size];
  uint8_t key[kAes128KeySize] = {};
  uint8_t nonce[kGcmNonceSize] = {};
  uint8_t tag[kGcmTagSize] = {};
  uint8_t out[4];
  EXPECT_FALSE(Md5(nullptr, 3, digest));
  EXPECT_FALSE(Md5("abc", 3, nullptr));
  // Null data is refused only when a length comes with it; with length 0 it is the empty message.
  EXPECT_TRUE(Md5(nullptr, 0, digest));
  EXPECT_FALSE(HmacSha256(nullptr, 4, "abc", 3, mac));
  EXPECT_FALSE(HmacSha256(key, sizeof(key), nullptr, 3, mac));
  // The associated data is null with length 0, which is allowed, so the missing key is what must
  // make this call fail. The next two calls leave out the nonce and the tag in the same way.
  EXPECT_FALSE(Aes128GcmEncrypt(nullptr, nonce, nullptr, 0, out, sizeof(out), out, tag));
  EXPECT_FALSE(Aes128GcmEncrypt(key, nullptr, nullptr, 0, out, sizeof(out), out, tag));
  EXPECT_FALSE(Aes128GcmDecrypt(key, nonce, nullptr, 0, out, sizeof(out), nullptr, out));
}

TEST(PlatformCryptoTest, WipeMemoryZeroes) {
  uint8_t secret[24];
  // A non-zero fill, so that the zeros checked below must come from WipeMemory.
  memset(secret, 0x5C, sizeof(secret));
  WipeMemory(secret, sizeof(secret));
  for (uint8_t byte : secret) EXPECT_EQ(byte, 0);
}

// A prepared key serves message after message: each with its own nonce and
// data, a failed tag check in between changing nothing for the next.
TEST(PlatformCryptoTest, PreparedKeysGiveTheVectorsCallAfterCall) {
  const GcmCase& row = kGcmCases[2];
  std::vector<uint8_t> key = FromHex(row.key), nonce = FromHex(row.nonce), aad = FromHex(row.aad),
                       plain = FromHex(row.plain), tag = FromHex(row.tag);
  Aes128GcmKey prepared(key.data());
  // A constructor returns no result, so ok() tells whether the key could be set up.
  ASSERT_TRUE(prepared.ok());
  std::vector<uint8_t> other_nonce(kGcmNonceSize, 7);
  for (int round = 0; round < 3; ++round) {
    std::vector<uint8_t> cipher(plain.size());
    uint8_t written_tag[kGcmTagSize];
    // This message has another nonce and no associated data, and the next call overwrites its
    // output. If the key object carried anything over from it, the published cipher text or tag
    // would no longer match.
    ASSERT_TRUE(prepared.Encrypt(other_nonce.data(), nullptr, 0, plain.data(), plain.size(),
                                 cipher.data(), written_tag));
    ASSERT_TRUE(prepared.Encrypt(nonce.data(), aad.data(), aad.size(), plain.data(), plain.size(),
                                 cipher.data(), written_tag));
    EXPECT_EQ(ToHex(cipher), row.cipher) << round;
    EXPECT_EQ(ToHex(written_tag, sizeof(written_tag)), row.tag) << round;
    std::vector<uint8_t> opened(plain.size());
    // The tag's first byte goes from 0x5B to 0x5A for the call that must fail, and back to 0x5B
    // for the one that must succeed with the same key object.
    tag[0] ^= 1;
    EXPECT_FALSE(prepared.Decrypt(nonce.data(), aad.data(), aad.size(), cipher.data(),
                                  cipher.size(), tag.data(), opened.data()));
    tag[0] ^= 1;
    ASSERT_TRUE(prepared.Decrypt(nonce.data(), aad.data(), aad.size(), cipher.data(), cipher.size(),
                                 tag.data(), opened.data()));
    EXPECT_EQ(opened, plain) << round;
  }

  const std::vector<uint8_t> mac_key = FromHex("4A656665");
  HmacSha256Key mac(mac_key.data(), mac_key.size());
  ASSERT_TRUE(mac.ok());
  for (int round = 0; round < 3; ++round) {
    uint8_t out[kSha256Size];
    // The first MAC is overwritten by the second, which must come out as if it were the only one.
    // The lengths 10 and 28 leave out the terminators.
    ASSERT_TRUE(mac.Mac("other data", 10, out));
    ASSERT_TRUE(mac.Mac("what do ya want for nothing?", 28, out));
    EXPECT_EQ(ToHex(out, sizeof(out)),
              "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843")
        << round;
  }
}

}  // namespace
}  // namespace orvak::platform
