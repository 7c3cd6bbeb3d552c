/*
 * Tests a service that turns a short text and a 16-byte key into a blob and back. Encrypt makes a
 * blob, and DecryptPadded opens it the way a stored value is opened, with zero bytes behind it. A
 * blob begins with a version byte and the text length in two bytes, high byte first, and is 31
 * bytes longer than its text. A refused call returns 0 and must leave the output as it was, so
 * buffers are prefilled with a known byte and compared afterwards. Tests about exact room call the
 * service directly.
 */
#include "factory/crypt_service.h"

#include <string.h>

#include <string>
#include <vector>

#include "factory/component_factory.h"
#include "factory/factory_test_util.h"
#include "factory/sealed_blob.h"
#include "gtest/gtest.h"

namespace orvak::fact {
namespace {

using testing::CreateService;
using testing::FromHex;
using testing::ToHex;

// What the INI store hands over: the ciphertext buffer and the decoded
// buffer are 1024 bytes.
constexpr int32_t kStoreBuffer = 1024;

const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// A text of length bytes that is not all one character.
std::string SampleText(int32_t length) {
  std::string text;
  // The remainder is 0 to 89, so characters run from '!' (33) to 'z' (122). No zero byte can
  // occur, which matters because DecryptPadded reads the result back as a C string. The length is
  // part of the sum, so texts of different lengths start differently: length 17 starts with '2'
  // (33 + 17 = 50).
  for (int32_t i = 0; i < length; ++i) text += static_cast<char>('!' + (i * 37 + length) % 90);
  return text;
}

class CryptServiceTest : public ::testing::Test {
 protected:
  // The blob of text; empty when EncryptData fails.
  std::vector<uint8_t> Encrypt(const std::string& text, const uint8_t* key = kKey) {
    std::vector<uint8_t> out(kStoreBuffer);
    // Holds the room in the buffer on the way in and the size of the blob on the way out, which is
    // what the resize below relies on.
    int32_t length = kStoreBuffer;
    if (crypt_->EncryptData(text.data(), static_cast<int32_t>(text.size()), key, out.data(),
                            &length) != 1) {
      return {};
    }
    out.resize(static_cast<size_t>(length));
    return out;
  }

  // DecryptData as the INI store calls it: the blob followed by zero bytes
  // up to 1024, into a zero-filled 1024-byte buffer. `written` tells
  // whether any byte of the buffer changed.
  struct Opened {
    int32_t result;
    std::string text;
    bool written;
  };
  Opened DecryptPadded(const std::vector<uint8_t>& blob, const uint8_t* key = kKey) {
    std::vector<uint8_t> padded(blob);
    // A blob that was cut short gets zeros in place of its missing bytes, so the service sees 1024
    // bytes whatever the size of the blob.
    padded.resize(kStoreBuffer, 0);
    std::vector<uint8_t> plain(kStoreBuffer, 0);
    int32_t length = kStoreBuffer;
    int32_t result = crypt_->DecryptData(padded.data(), kStoreBuffer, key, plain.data(), &length);
    // Compares with the initial zeros, so this is a test for failed calls: opening an empty text
    // successfully also leaves it false.
    bool written = plain != std::vector<uint8_t>(kStoreBuffer, 0);
    // The text ends at the first zero byte. The longest text is 480 bytes, so the zero-filled
    // buffer still holds one behind it.
    return {result, reinterpret_cast<const char*>(plain.data()), written};
  }

  // Must stay declared before crypt_: the service is created from the factory, and members are
  // destroyed in reverse order, so the service is released first.
  ComponentFactory factory_;
  testing::ServiceHandle<ICryptService> crypt_ =
      CreateService<ICryptService>(factory_, ID_CRYPT_SERVICE);
};

TEST_F(CryptServiceTest, RoundTripsTextsUpToTheLimit) {
  // The empty text, both sides of 16 bytes, and the longest text allowed: 480 + 31 = 511.
  static const int32_t kLengths[] = {0, 1, 15, 16, 17, 480};
  ASSERT_NE(crypt_, nullptr);
  for (int32_t length : kLengths) {
    std::string text = SampleText(length);
    std::vector<uint8_t> blob = Encrypt(text);
    ASSERT_EQ(static_cast<int32_t>(blob.size()), length + kBlobOverhead) << "length " << length;
    EXPECT_EQ(crypt_->GetCipherLength(length), length + kBlobOverhead) << "length " << length;
    Opened opened = DecryptPadded(blob);
    EXPECT_EQ(opened.result, 1) << "length " << length;
    EXPECT_EQ(opened.text, text) << "length " << length;
  }
}

TEST_F(CryptServiceTest, RefusesATextWhoseBlobWouldExceed511Bytes) {
  // One byte too many: 481 + 31 = 512. The buffer has room for that, so the refusal comes from the
  // limit and not from lack of space.
  std::string text = SampleText(481);
  std::vector<uint8_t> out(kStoreBuffer, 0x5A);
  int32_t length = kStoreBuffer;
  EXPECT_EQ(crypt_->EncryptData(text.data(), 481, kKey, out.data(), &length), 0);
  EXPECT_EQ(length, kStoreBuffer);
  EXPECT_EQ(out, std::vector<uint8_t>(kStoreBuffer, 0x5A));
  EXPECT_EQ(crypt_->GetCipherLength(481), -1);
  EXPECT_EQ(crypt_->GetCipherLength(480), 511);
  EXPECT_EQ(crypt_->GetCipherLength(-1), -1);
}

TEST_F(CryptServiceTest, EqualKeyAndTextGiveEqualBlobs) {
  EXPECT_EQ(Encrypt("Ann"), Encrypt("Ann"));
  EXPECT_NE(Encrypt("Ann"), Encrypt("Anne"));
  uint8_t other_key[16];
  memcpy(other_key, kKey, sizeof(other_key));
  // Changes a single bit, 15 to 14, so the two keys are as close as they can be.
  other_key[15] ^= 1;
  EXPECT_NE(Encrypt("Ann"), Encrypt("Ann", other_key));
  EXPECT_EQ(DecryptPadded(Encrypt("Ann"), other_key).result, 0);
}

// The same vectors hold on Linux (OpenSSL) and Windows (CNG); they were
// computed with an independent implementation of the construction.
TEST_F(CryptServiceTest, MatchesTheFixedVectors) {
  static const struct {
    const char* text;
    const char* blob;
  } kCases[] = {
      {"", "01000030340B4BADEB9DEA8795C4B4B8CDC419DBC2B797D7AF6BD692F95F56"},
      {"Ann", "0100035D6C9DE95096B89DB85ECB14CCD1CE5FB64357C8DB6F14DDCF62F775552A20"},
      {"The quick brown fox jumps over the lazy dog",
       "01002B7E3467DF6C287EB802098088355C22118A4E22084266B04560AFB75C29A527468821B96FF2E2513D44"
       "DAE9622A4C13062364DEA0897956ABF7BC0FE8ECB8C3F1DDA1CAC804F25E"},
  };
  for (const auto& row : kCases) {
    EXPECT_EQ(ToHex(Encrypt(row.text)), row.blob) << "text \"" << row.text << "\"";
    EXPECT_EQ(DecryptPadded(FromHex(row.blob)).text, row.text) << "text \"" << row.text << "\"";
  }
}

// What a stored value goes through: hex text in the file, one digit
// changed, decoded again.
TEST_F(CryptServiceTest, AnySingleChangedHexDigitDecryptsToNothing) {
  for (int32_t length : {17, 480}) {
    const std::string hex = ToHex(Encrypt(SampleText(length)));
    for (size_t i = 0; i < hex.size(); ++i) {
      std::string changed = hex;
      // The replacement always differs from the digit it replaces: '0' becomes '8' and everything
      // else becomes '0'. Changes in the header count too; for length 17 (0x0011) turning the last
      // length digit into '0' makes the field claim 1 byte.
      changed[i] = changed[i] == '0' ? '8' : '0';
      Opened opened = DecryptPadded(FromHex(changed));
      ASSERT_EQ(opened.result, 0) << "length " << length << ", digit " << i;
      ASSERT_FALSE(opened.written) << "length " << length << ", digit " << i;
    }
  }
}

TEST_F(CryptServiceTest, MalformedBlobsDecryptToNothing) {
  const std::vector<uint8_t> blob = Encrypt("secret value");
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  // The rows from "version 2" on start as copies of the blob and are damaged below by index, so a
  // row added or moved here must keep those indexes right.
  std::vector<Case> cases = {
      {"all zeros", {}},
      {"one byte short", {blob.begin(), blob.end() - 1}},
      {"header only", {blob.begin(), blob.begin() + 3}},
      {"version 2", blob},
      {"length field too large", blob},
      {"length field above the limit", blob},
      {"a non-zero byte after the blob", blob},
  };
  cases[3].data[0] = 2;
  // The field now claims 13 bytes where the text has 12.
  cases[4].data[2] += 1;
  cases[5].data[1] = 0x01;
  cases[5].data[2] = 0xE1;  // 481
  // The blob stays intact, but what follows it is no longer all zeros, and that alone must make
  // the call fail.
  cases[6].data.push_back(0x01);
  for (const Case& row : cases) {
    Opened opened = DecryptPadded(row.data);
    EXPECT_EQ(opened.result, 0) << row.what;
    EXPECT_FALSE(opened.written) << row.what;
  }
}

TEST_F(CryptServiceTest, BadArgumentsFailWithoutWriting) {
  const std::vector<uint8_t> blob = Encrypt("Ann");
  std::vector<uint8_t> out(64, 0x5A);
  int32_t length = 64;
  // One argument is bad in each of these calls and the others are good, so the result can be
  // blamed on that argument.
  EXPECT_EQ(crypt_->EncryptData(nullptr, 3, kKey, out.data(), &length), 0);
  EXPECT_EQ(crypt_->EncryptData("Ann", -1, kKey, out.data(), &length), 0);
  EXPECT_EQ(crypt_->EncryptData("Ann", 3, nullptr, out.data(), &length), 0);
  EXPECT_EQ(crypt_->EncryptData("Ann", 3, kKey, nullptr, &length), 0);
  EXPECT_EQ(crypt_->EncryptData("Ann", 3, kKey, out.data(), nullptr), 0);
  // Room for 33 bytes where the blob of "Ann" needs 34. The length must come back unchanged, not
  // as the size that was needed.
  length = 3 + kBlobOverhead - 1;
  EXPECT_EQ(crypt_->EncryptData("Ann", 3, kKey, out.data(), &length), 0);
  EXPECT_EQ(length, 3 + kBlobOverhead - 1);

  length = 64;
  const int32_t size = static_cast<int32_t>(blob.size());
  EXPECT_EQ(crypt_->DecryptData(nullptr, size, kKey, out.data(), &length), 0);
  EXPECT_EQ(crypt_->DecryptData(blob.data(), 0, kKey, out.data(), &length), 0);
  EXPECT_EQ(crypt_->DecryptData(blob.data(), -5, kKey, out.data(), &length), 0);
  EXPECT_EQ(crypt_->DecryptData(blob.data(), size, nullptr, out.data(), &length), 0);
  EXPECT_EQ(crypt_->DecryptData(blob.data(), size, kKey, nullptr, &length), 0);
  EXPECT_EQ(crypt_->DecryptData(blob.data(), size, kKey, out.data(), nullptr), 0);
  length = 2;  // the text has 3 bytes
  EXPECT_EQ(crypt_->DecryptData(blob.data(), size, kKey, out.data(), &length), 0);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(out, std::vector<uint8_t>(64, 0x5A));
}

TEST_F(CryptServiceTest, ExactRoomGetsTheTextWithoutTerminator) {
  const std::vector<uint8_t> blob = Encrypt("Ann");
  uint8_t out[4] = {0x5A, 0x5A, 0x5A, 0x5A};
  // Room for the three text bytes and nothing more. The call must succeed, leave out the
  // terminator and keep the fourth byte. The blob is passed at its own size here, so zero padding
  // behind it is optional.
  int32_t length = 3;
  ASSERT_EQ(crypt_->DecryptData(blob.data(), static_cast<int32_t>(blob.size()), kKey, out, &length),
            1);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(memcmp(out, "Ann", 3), 0);
  EXPECT_EQ(out[3], 0x5A);
}

TEST_F(CryptServiceTest, EmptyTextIsValid) {
  std::vector<uint8_t> out(kBlobOverhead);
  int32_t length = kBlobOverhead;
  // A null text is accepted when its length is 0, unlike the null text of length 3 in
  // BadArgumentsFailWithoutWriting.
  ASSERT_EQ(crypt_->EncryptData(nullptr, 0, kKey, out.data(), &length), 1);
  EXPECT_EQ(length, kBlobOverhead);
  uint8_t plain[2] = {0x5A, 0x5A};
  int32_t plain_length = 2;
  ASSERT_EQ(crypt_->DecryptData(out.data(), length, kKey, plain, &plain_length), 1);
  EXPECT_EQ(plain_length, 0);
  // With room to spare a terminating zero is written behind the text, and it is not counted in the
  // length.
  EXPECT_EQ(plain[0], 0);
}

// The service keeps the primitives of the last key: calls that change keys
// back and forth must each use their own key.
TEST_F(CryptServiceTest, AlternatingKeysEachOpenOnlyTheirOwnBlobs) {
  const uint8_t other_key[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  for (int round = 0; round < 3; ++round) {
    const std::vector<uint8_t> mine = Encrypt("mine", kKey);
    const std::vector<uint8_t> theirs = Encrypt("theirs", other_key);
    ASSERT_FALSE(mine.empty());
    ASSERT_FALSE(theirs.empty());
    // The order of these four calls matters: under each key a blob of the other key is refused
    // first, and the key's own blob must still open right after that failure.
    EXPECT_EQ(DecryptPadded(theirs, kKey).result, 0);
    EXPECT_EQ(DecryptPadded(mine, kKey).text, "mine");
    EXPECT_EQ(DecryptPadded(mine, other_key).result, 0);
    EXPECT_EQ(DecryptPadded(theirs, other_key).text, "theirs");
  }
}

}  // namespace
}  // namespace orvak::fact
