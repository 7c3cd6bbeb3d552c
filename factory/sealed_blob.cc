/*
 * Seals short texts into blobs and opens them again under keys derived from one caller key. The
 * public BlobSealer constructor derives the keys, and the private one loads them into nonce_mac_
 * and cipher_. Seal and Open refuse to work unless ok_ is set, and both build their result in a
 * local buffer that is copied out only on success. SealText and OpenBlob prepare a sealer for a
 * single call.
 */
#include "factory/sealed_blob.h"

#include <string.h>

#include "platform/crypto.h"

namespace orvak::fact {

// Both labels are part of the stored format. With another cipher label existing blobs no longer
// open; with another nonce label they still open, but sealing the same text gives a different
// blob.
const char kCipherKeyLabel[] = "OrvFact encryption service v1: cipher key";
const char kNonceKeyLabel[] = "OrvFact encryption service v1: nonce key";

namespace {

// Without an early exit, so that the compiler can take many bytes a step:
// the padding after a blob is most of what a caller passes.
bool OnlyZeros(const uint8_t* data, int32_t length) {
  uint8_t any = 0;
  for (int32_t i = 0; i < length; ++i) any |= data[i];
  return any == 0;
}

}  // namespace

struct BlobSealer::DerivedKeys {
  explicit DerivedKeys(const uint8_t* key) {
    // The null test must come first, since the HMAC calls read kSealKeySize bytes from key.
    ok = key != nullptr &&
         platform::HmacSha256(key, kSealKeySize, kCipherKeyLabel, strlen(kCipherKeyLabel),
                              cipher_mac) &&
         platform::HmacSha256(key, kSealKeySize, kNonceKeyLabel, strlen(kNonceKeyLabel), nonce_key);
  }
  ~DerivedKeys() {
    platform::WipeMemory(cipher_mac, sizeof(cipher_mac));
    platform::WipeMemory(nonce_key, sizeof(nonce_key));
  }
  DerivedKeys(const DerivedKeys&) = delete;
  DerivedKeys& operator=(const DerivedKeys&) = delete;

  bool ok = false;
  uint8_t cipher_mac[platform::kSha256Size] = {};  // the cipher key: its first 16 bytes
  uint8_t nonce_key[platform::kSha256Size] = {};
};

// The temporary DerivedKeys lives until the delegated constructor returns, so its keys are wiped
// only after nonce_mac_ and cipher_ have been prepared.
BlobSealer::BlobSealer(const uint8_t* key) : BlobSealer(key, DerivedKeys(key)) {}

BlobSealer::BlobSealer(const uint8_t* key, const DerivedKeys& derived)
    : nonce_mac_(derived.nonce_key, sizeof(derived.nonce_key)), cipher_(derived.cipher_mac) {
  if (key != nullptr) memcpy(key_, key, kSealKeySize);
  ok_ = derived.ok && nonce_mac_.ok() && cipher_.ok();
}

BlobSealer::~BlobSealer() { platform::WipeMemory(key_, sizeof(key_)); }

bool BlobSealer::HasKey(const uint8_t* key) const {
  return key != nullptr && memcmp(key, key_, kSealKeySize) == 0;
}

bool BlobSealer::Seal(const uint8_t* text, int32_t length, uint8_t* blob) {
  const int32_t size = SealedSize(length);
  if (!ok_ || blob == nullptr || size < 0 || (text == nullptr && length > 0)) return false;
  uint8_t sealed[kMaxBlobSize];
  sealed[0] = kBlobVersion;
  // A length of 300 is stored as the bytes 1 and 44; Open joins them as (1 << 8) | 44.
  sealed[1] = static_cast<uint8_t>(length >> 8);
  sealed[2] = static_cast<uint8_t>(length & 0xFF);
  uint8_t* nonce = sealed + kBlobHeaderSize;
  uint8_t* cipher = nonce + kBlobNonceSize;
  uint8_t* tag = cipher + length;
  uint8_t mac[platform::kSha256Size];
  // GCM must not use one nonce for two different texts under the same key, so the nonce is
  // computed from the text itself.
  if (!nonce_mac_.Mac(text, static_cast<size_t>(length), mac)) return false;
  memcpy(nonce, mac, kBlobNonceSize);
  if (!cipher_.Encrypt(nonce, sealed, kBlobHeaderSize, text, static_cast<size_t>(length), cipher,
                       tag)) {
    return false;
  }
  memcpy(blob, sealed, static_cast<size_t>(size));
  return true;
}

bool BlobSealer::Open(const uint8_t* data, int32_t length, uint8_t* text, int32_t* text_length) {
  if (!ok_ || data == nullptr || text == nullptr || text_length == nullptr ||
      length < kBlobOverhead || data[0] != kBlobVersion) {
    return false;
  }
  const int32_t sealed_length = (data[1] << 8) | data[2];
  const int32_t size = SealedSize(sealed_length);
  // The size test must precede OnlyZeros, which would otherwise start past the data. A 5-byte text
  // gives size 36, so in a 64-byte buffer the last 28 bytes must be zero.
  if (size < 0 || size > length || !OnlyZeros(data + size, length - size)) return false;

  const uint8_t* nonce = data + kBlobHeaderSize;
  const uint8_t* cipher = nonce + kBlobNonceSize;
  const uint8_t* tag = cipher + sealed_length;
  uint8_t opened[kMaxSealedText];
  const bool ok = cipher_.Decrypt(nonce, data, kBlobHeaderSize, cipher,
                                  static_cast<size_t>(sealed_length), tag, opened);
  // The text reaches the caller only after the tag has matched; the local copy is wiped either
  // way.
  if (ok) {
    memcpy(text, opened, static_cast<size_t>(sealed_length));
    *text_length = sealed_length;
  }
  platform::WipeMemory(opened, static_cast<size_t>(sealed_length));
  return ok;
}

int32_t SealedSize(int32_t length) {
  // Testing the limit before adding rules out overflow: 480 gives 511, 481 gives -1.
  if (length < 0 || length > kMaxSealedText) return -1;
  return kBlobOverhead + length;
}

bool SealText(const uint8_t* key, const uint8_t* text, int32_t length, uint8_t* blob) {
  BlobSealer sealer(key);
  return sealer.Seal(text, length, blob);
}

bool OpenBlob(const uint8_t* key, const uint8_t* data, int32_t length, uint8_t* text,
              int32_t* text_length) {
  BlobSealer sealer(key);
  return sealer.Open(data, length, text, text_length);
}

}  // namespace orvak::fact
