// Key hashing and value encryption of the INI store: the factory's hash
// (65) and encryption (64) services, and the hex form between them and the
// file.
#include "components/inifile/stored_form.h"

#include <string.h>

#include <algorithm>

#include "base/bounded_string.h"
#include "components/inifile/hex_text.h"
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

void StoredForm::LoadKey() {
  key_ = LoadCipherKey(registry_path_);
  key_loaded_ = true;
  if (key_.usable) return;
  if (key_.config_file[0] == '\0') {
    log_.Error("%s", ini_text::kCipherKeyUnresolved);
  } else {
    log_.Error(ini_text::kCipherKeyMalformed, key_.config_file);
  }
}

bool StoredForm::KeyUsable() {
  if (encrypt_ == 0) return true;
  if (!key_loaded_) LoadKey();
  if (key_.usable) return true;
  log_.Error("%s", ini_text::kCipherKeyRefused);
  return false;
}

int32_t StoredForm::Key(const char* key, char* out, int32_t capacity) {
  if (key == nullptr) return 0;
  if (encrypt_ != 0) return HashString(key, out, capacity);
  return CopyString(out, capacity, key);
}

int32_t StoredForm::Value(const char* value, char* out, int32_t capacity) {
  if (encrypt_ != 0) return CryptString(value, out, capacity);
  return CopyString(out, capacity, value);
}

bool StoredForm::PlainValue(const char* stored, char* out, int32_t capacity) {
  if (encrypt_ == 0) return CopyString(out, capacity, stored) != 0;
  DecryptString(stored, out, capacity);
  return true;
}

int32_t StoredForm::HashString(const char* text, char* out, int32_t capacity) {
  IHashService* hash = nullptr;
  if (!services_.GetHashService(&hash, nullptr)) {
    log_.Error("%s", ini_text::kHashServiceMissing);
    return 0;
  }
  uint8_t digest[kDigestSize] = {};
  // The service's own result means nothing to the store. A digest still all
  // zero is one the service never wrote: taken as a key, every key would
  // share that one entry, so the key is not stored or found instead.
  hash->HashData(digest, text, static_cast<int32_t>(strlen(text)));
  if (std::all_of(digest, digest + kDigestSize, [](uint8_t byte) { return byte == 0; })) return 0;
  char hex[kHexDigestBuffer] = {};
  HexEncode(digest, kDigestSize, hex, kHexDigestBuffer);
  log_.Trace(ini_text::kHashedKey, hex);
  if (IsBlank(hex)) return 0;
  return StringFits(hex, capacity) ? CopyString(out, capacity, hex) : 0;
}

int32_t StoredForm::CryptString(const char* plain_text, char* out, int32_t capacity) {
  ICryptService* crypt = nullptr;
  if (!services_.GetCryptService(&crypt, nullptr)) {
    log_.Error("%s", ini_text::kCryptServiceMissing);
    return 0;
  }
  uint8_t cipher[kCipherBuffer] = {};
  int32_t length = kCipherBuffer;
  // Only the ciphertext and its length count. A service that refuses a text
  // (one too long to encrypt) leaves a length no hex text holds, or none,
  // so nothing is stored rather than a cut value.
  crypt->EncryptData(plain_text, static_cast<int32_t>(strlen(plain_text)), key_.key, cipher,
                     &length);
  log_.Trace(ini_text::kCipherLength, length);
  char hex[kHexCipherBuffer] = {};
  HexEncode(cipher, length, hex, kHexCipherBuffer);
  log_.Trace(ini_text::kCipherHex, hex);
  if (IsBlank(hex)) return 0;
  return StringFits(hex, capacity) ? CopyString(out, capacity, hex) : 0;
}

int32_t StoredForm::DecryptString(const char* hex_text, char* out, int32_t capacity) {
  ICryptService* crypt = nullptr;
  if (!services_.GetCryptService(&crypt, nullptr)) {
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
  // Only the plain text counts, not the service's result or length. A failed
  // decryption writes nothing and leaves it empty, which delivers nothing;
  // a blank text that was deciphered is delivered as it is, so a value of
  // spaces reads back as written.
  crypt->DecryptData(decoded, kPlainBuffer, key_.key, plain, &length);
  const char* text = reinterpret_cast<const char*>(plain);
  if (*text == '\0') return 0;
  return StringFits(text, capacity) ? CopyString(out, capacity, text) : 0;
}

}  // namespace orvak
