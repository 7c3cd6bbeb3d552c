// Key hashing and value encryption of the INI store: the factory's hash
// (65) and encryption (64) services, and the hex form between them and the
// file.
#include <string.h>

#include "base/bounded_string.h"
#include "components/inifile/hex_text.h"
#include "components/inifile/ini_file_component.h"
#include "components/inifile/ini_messages.h"
#include "runtime/path_functions.h"

namespace orvak {
namespace {

constexpr int32_t kDigestSize = 16;
constexpr int32_t kHexDigestBuffer = 2 * kDigestSize + 1;
constexpr int32_t kCipherBuffer = 1024;
constexpr int32_t kHexCipherBuffer = 1025;
constexpr int32_t kDecodedBuffer = 2048;
constexpr int32_t kPlainBuffer = 1024;

}  // namespace

int32_t IniFileComponent::HashString(const char* text, char* out, int32_t capacity) {
  IHashService* hash = nullptr;
  if (!GetHashService(&hash, nullptr)) {
    log_.Error("%s", ini_text::kHashServiceMissing);
    return 0;
  }
  uint8_t digest[kDigestSize] = {};
  // A failed digest would give every key the same stored form, so all keys
  // would share one entry: the key is not stored instead.
  if (hash->HashData(digest, text, static_cast<int32_t>(strlen(text))) == 0) return 0;
  char hex[kHexDigestBuffer] = {};
  HexEncode(digest, kDigestSize, hex, kHexDigestBuffer);
  log_.Trace(ini_text::kHashedKey, hex);
  if (IsBlank(hex)) return 0;
  return StringFits(hex, capacity) ? CopyString(out, capacity, hex) : 0;
}

int32_t IniFileComponent::CryptString(const char* plain_text, char* out, int32_t capacity) {
  ICryptService* crypt = nullptr;
  if (!GetCryptService(&crypt, nullptr)) {
    log_.Error("%s", ini_text::kCryptServiceMissing);
    return 0;
  }
  uint8_t cipher[kCipherBuffer] = {};
  int32_t length = kCipherBuffer;
  // A refused text (too long to encrypt) leaves no ciphertext: nothing is
  // stored, rather than a cut value.
  if (crypt->EncryptData(plain_text, static_cast<int32_t>(strlen(plain_text)), cipher_key_.key,
                         cipher, &length) == 0) {
    length = 0;
  }
  log_.Trace(ini_text::kCipherLength, length);
  char hex[kHexCipherBuffer] = {};
  HexEncode(cipher, length, hex, kHexCipherBuffer);
  log_.Trace(ini_text::kCipherHex, hex);
  if (IsBlank(hex)) return 0;
  return StringFits(hex, capacity) ? CopyString(out, capacity, hex) : 0;
}

int32_t IniFileComponent::DecryptString(const char* hex_text, char* out, int32_t capacity) {
  ICryptService* crypt = nullptr;
  if (!GetCryptService(&crypt, nullptr)) {
    log_.Error("%s", ini_text::kDecryptServiceMissing);
    return 0;
  }
  // The ciphertext followed by zero bytes up to 1024 bytes, as the service
  // expects it; a stored text that is not whole hex decodes to nothing,
  // which no key opens.
  uint8_t decoded[kDecodedBuffer] = {};
  HexDecode(hex_text, static_cast<int32_t>(strlen(hex_text)), decoded, kDecodedBuffer);
  // One byte beyond the capacity the service is given, so the text ends in
  // a zero whatever the service writes.
  uint8_t plain[kPlainBuffer + 1] = {};
  int32_t length = kPlainBuffer;
  // A blank text that was deciphered is delivered as it is (a value of
  // spaces reads back as written); only a failed decryption delivers
  // nothing.
  if (crypt->DecryptData(decoded, kPlainBuffer, cipher_key_.key, plain, &length) == 0) return 0;
  const char* text = reinterpret_cast<const char*>(plain);
  return StringFits(text, capacity) ? CopyString(out, capacity, text) : 0;
}

}  // namespace orvak
