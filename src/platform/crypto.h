// Cryptographic primitives of the factory module's hash and encryption
// services: MD5, HMAC-SHA-256 and AES-128-GCM.
//
// Linux: OpenSSL's libcrypto (EVP). Windows: CNG (bcrypt). Both produce the
// same bytes for the same input; the factory's tests hold the standard test
// vectors and a shared vector of the whole encryption construction.
//
// Only the factory module links this (the static library
// orvak_platform_crypto); the component module does not depend on it.
//
// Every function returns false when the primitive fails (or an argument that
// the contract below requires is missing) and then states what its outputs
// hold. A null data pointer is allowed together with a length of 0.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_PLATFORM_CRYPTO_H_
#define ORVAK_PLATFORM_CRYPTO_H_

#include <stddef.h>
#include <stdint.h>

namespace orvak::platform {

constexpr size_t kMd5Size = 16;
constexpr size_t kSha256Size = 32;
constexpr size_t kAes128KeySize = 16;
constexpr size_t kGcmNonceSize = 12;
constexpr size_t kGcmTagSize = 16;

// The MD5 digest of length bytes of data into digest (16 bytes). On failure
// digest is zero-filled.
bool Md5(const void* data, size_t length, uint8_t* digest);

// HMAC-SHA-256 of length bytes of data under key into mac (32 bytes). On
// failure mac is zero-filled.
bool HmacSha256(const uint8_t* key, size_t key_length, const void* data, size_t length,
                uint8_t* mac);

// AES-128-GCM with a 12-byte nonce and a 16-byte tag. Encrypts length bytes
// of plain into cipher (length bytes; cipher may not overlap plain) and
// writes the tag; aad is authenticated, not encrypted. On failure cipher and
// tag are zero-filled.
bool Aes128GcmEncrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* plain, size_t length, uint8_t* cipher,
                      uint8_t* tag);

// The inverse: false when the tag does not match (or the primitive fails);
// plain (length bytes) then holds zeros, never unauthenticated text.
bool Aes128GcmDecrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* cipher, size_t length, const uint8_t* tag,
                      uint8_t* plain);

// Keys prepared once for many operations: the key schedule, the fetched
// algorithm and the contexts are set up at construction, so a call does
// only the work on its data. One object is not for concurrent use; distinct
// objects may be used from different threads. Each call checks its
// arguments and leaves its outputs as the functions above do.

namespace crypto_backend {
struct HmacSha256State;
struct Aes128GcmState;
}  // namespace crypto_backend

class HmacSha256Key {
 public:
  // ok() is false when key is missing (with key_length > 0), too long, or
  // the primitive cannot be prepared.
  HmacSha256Key(const uint8_t* key, size_t key_length);
  ~HmacSha256Key();
  HmacSha256Key(const HmacSha256Key&) = delete;
  HmacSha256Key& operator=(const HmacSha256Key&) = delete;

  bool ok() const { return state_ != nullptr; }
  // HmacSha256 under the prepared key.
  bool Mac(const void* data, size_t length, uint8_t* mac);

 private:
  crypto_backend::HmacSha256State* state_ = nullptr;
};

class Aes128GcmKey {
 public:
  // ok() is false when key is null or the primitive cannot be prepared.
  explicit Aes128GcmKey(const uint8_t* key);
  ~Aes128GcmKey();
  Aes128GcmKey(const Aes128GcmKey&) = delete;
  Aes128GcmKey& operator=(const Aes128GcmKey&) = delete;

  bool ok() const { return state_ != nullptr; }
  // Aes128GcmEncrypt and Aes128GcmDecrypt under the prepared key.
  bool Encrypt(const uint8_t* nonce, const uint8_t* aad, size_t aad_length, const uint8_t* plain,
               size_t length, uint8_t* cipher, uint8_t* tag);
  bool Decrypt(const uint8_t* nonce, const uint8_t* aad, size_t aad_length, const uint8_t* cipher,
               size_t length, const uint8_t* tag, uint8_t* plain);

 private:
  crypto_backend::Aes128GcmState* state_ = nullptr;
};

// Overwrites length bytes with zeros in a way the compiler does not drop,
// for key material and plain text that are about to go out of scope.
void WipeMemory(void* data, size_t length);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_CRYPTO_H_
