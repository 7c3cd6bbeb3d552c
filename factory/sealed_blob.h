// Deterministic authenticated encryption of short texts: the stored form
// behind the encryption service (component 64).
//
// From the 16-byte key K: cipher key = the first 16 bytes of
// HMAC-SHA-256(K, kCipherKeyLabel); nonce key = HMAC-SHA-256(K,
// kNonceKeyLabel); nonce = the first 12 bytes of HMAC-SHA-256(nonce key,
// text). The text is enciphered with AES-128-GCM under the cipher key and
// the nonce. Equal keys and texts give equal blobs (so stored values compare
// equal), and a changed byte never opens into another text.
//
// Blob layout:
//   byte 0       version (kBlobVersion)
//   bytes 1-2    text length, big-endian
//   bytes 3-14   nonce
//   then         ciphertext (text length bytes), 16-byte tag
// The three header bytes are the associated data, so the length cannot be
// changed without the tag failing. The length field lets OpenBlob ignore the
// zero bytes that may follow a blob in the caller's buffer.
//
// Pure functions; any thread may call them.
#ifndef ORVAK_FACTORY_SEALED_BLOB_H_
#define ORVAK_FACTORY_SEALED_BLOB_H_

#include <stdint.h>

#include "platform/crypto.h"

namespace orvak::fact {

constexpr uint8_t kBlobVersion = 1;
constexpr int32_t kBlobHeaderSize = 3;
constexpr int32_t kBlobNonceSize = 12;
constexpr int32_t kBlobTagSize = 16;
constexpr int32_t kBlobOverhead = kBlobHeaderSize + kBlobNonceSize + kBlobTagSize;
// The INI store keeps at most 1022 hex digits of a value.
constexpr int32_t kMaxBlobSize = 511;
constexpr int32_t kMaxSealedText = kMaxBlobSize - kBlobOverhead;  // 480
constexpr int32_t kSealKeySize = 16;

extern const char kCipherKeyLabel[];
extern const char kNonceKeyLabel[];

// The construction under one key K, prepared once: the derived keys, the
// keyed nonce MAC and the keyed cipher. Not for concurrent use.
class BlobSealer {
 public:
  // ok() is false when key is null or a primitive cannot be prepared.
  explicit BlobSealer(const uint8_t* key);
  ~BlobSealer();
  BlobSealer(const BlobSealer&) = delete;
  BlobSealer& operator=(const BlobSealer&) = delete;

  bool ok() const { return ok_; }
  // True when key is the K this sealer was prepared for.
  bool HasKey(const uint8_t* key) const;
  // SealText and OpenBlob under K.
  bool Seal(const uint8_t* text, int32_t length, uint8_t* blob);
  bool Open(const uint8_t* data, int32_t length, uint8_t* text, int32_t* text_length);

 private:
  // The keys derived from K, wiped once the prepared keys hold them.
  struct DerivedKeys;
  BlobSealer(const uint8_t* key, const DerivedKeys& derived);

  uint8_t key_[kSealKeySize] = {};
  platform::HmacSha256Key nonce_mac_;
  platform::Aes128GcmKey cipher_;
  bool ok_ = false;
};

// The blob size of a text of length bytes, or -1 when such a text is
// refused (negative, or longer than kMaxSealedText).
int32_t SealedSize(int32_t length);

// Seals length bytes of text under key into blob (room for
// SealedSize(length) bytes). False, blob untouched, for a refused length or
// a failing primitive.
bool SealText(const uint8_t* key, const uint8_t* text, int32_t length, uint8_t* blob);

// Opens the blob at the start of data (length bytes: the blob, then only
// zero bytes) into text (room for kMaxSealedText bytes); *text_length
// receives its length. False, text untouched, for anything else: a short or
// unknown header, a length field that does not fit, non-zero bytes after
// the blob, a tag that does not match.
bool OpenBlob(const uint8_t* key, const uint8_t* data, int32_t length, uint8_t* text,
              int32_t* text_length);

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_SEALED_BLOB_H_
