#include "factory/sealed_blob.h"

#include <string.h>

#include "platform/crypto.h"

namespace orvak::fact {

const char kCipherKeyLabel[] = "OrvFact encryption service v1: cipher key";
const char kNonceKeyLabel[] = "OrvFact encryption service v1: nonce key";

namespace {

// The keys derived from K, wiped when they go out of scope.
class DerivedKeys {
 public:
  explicit DerivedKeys(const uint8_t* key) {
    uint8_t cipher_mac[platform::kSha256Size];
    ok_ =
        platform::HmacSha256(key, kSealKeySize, kCipherKeyLabel, strlen(kCipherKeyLabel),
                             cipher_mac) &&
        platform::HmacSha256(key, kSealKeySize, kNonceKeyLabel, strlen(kNonceKeyLabel), nonce_key_);
    memcpy(cipher_key_, cipher_mac, sizeof(cipher_key_));
    platform::WipeMemory(cipher_mac, sizeof(cipher_mac));
  }
  ~DerivedKeys() {
    platform::WipeMemory(cipher_key_, sizeof(cipher_key_));
    platform::WipeMemory(nonce_key_, sizeof(nonce_key_));
  }
  DerivedKeys(const DerivedKeys&) = delete;
  DerivedKeys& operator=(const DerivedKeys&) = delete;

  bool ok() const { return ok_; }
  const uint8_t* cipher_key() const { return cipher_key_; }

  bool Nonce(const uint8_t* text, int32_t length, uint8_t* nonce) const {
    uint8_t mac[platform::kSha256Size];
    if (!platform::HmacSha256(nonce_key_, sizeof(nonce_key_), text, static_cast<size_t>(length),
                              mac)) {
      return false;
    }
    memcpy(nonce, mac, kBlobNonceSize);
    return true;
  }

 private:
  bool ok_ = false;
  uint8_t cipher_key_[platform::kAes128KeySize] = {};
  uint8_t nonce_key_[platform::kSha256Size] = {};
};

bool OnlyZeros(const uint8_t* data, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

}  // namespace

int32_t SealedSize(int32_t length) {
  if (length < 0 || length > kMaxSealedText) return -1;
  return kBlobOverhead + length;
}

bool SealText(const uint8_t* key, const uint8_t* text, int32_t length, uint8_t* blob) {
  const int32_t size = SealedSize(length);
  if (key == nullptr || blob == nullptr || size < 0 || (text == nullptr && length > 0)) {
    return false;
  }
  DerivedKeys keys(key);
  if (!keys.ok()) return false;
  uint8_t sealed[kMaxBlobSize];
  sealed[0] = kBlobVersion;
  sealed[1] = static_cast<uint8_t>(length >> 8);
  sealed[2] = static_cast<uint8_t>(length & 0xFF);
  uint8_t* nonce = sealed + kBlobHeaderSize;
  uint8_t* cipher = nonce + kBlobNonceSize;
  uint8_t* tag = cipher + length;
  if (!keys.Nonce(text, length, nonce) ||
      !platform::Aes128GcmEncrypt(keys.cipher_key(), nonce, sealed, kBlobHeaderSize, text,
                                  static_cast<size_t>(length), cipher, tag)) {
    return false;
  }
  memcpy(blob, sealed, static_cast<size_t>(size));
  return true;
}

bool OpenBlob(const uint8_t* key, const uint8_t* data, int32_t length, uint8_t* text,
              int32_t* text_length) {
  if (key == nullptr || data == nullptr || text == nullptr || text_length == nullptr ||
      length < kBlobOverhead || data[0] != kBlobVersion) {
    return false;
  }
  const int32_t sealed_length = (data[1] << 8) | data[2];
  const int32_t size = SealedSize(sealed_length);
  if (size < 0 || size > length || !OnlyZeros(data + size, length - size)) return false;

  DerivedKeys keys(key);
  if (!keys.ok()) return false;
  const uint8_t* nonce = data + kBlobHeaderSize;
  const uint8_t* cipher = nonce + kBlobNonceSize;
  const uint8_t* tag = cipher + sealed_length;
  uint8_t opened[kMaxSealedText];
  bool ok = platform::Aes128GcmDecrypt(keys.cipher_key(), nonce, data, kBlobHeaderSize, cipher,
                                       static_cast<size_t>(sealed_length), tag, opened);
  if (ok) {
    memcpy(text, opened, static_cast<size_t>(sealed_length));
    *text_length = sealed_length;
  }
  platform::WipeMemory(opened, sizeof(opened));
  return ok;
}

}  // namespace orvak::fact
