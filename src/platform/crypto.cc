// The checks and the failure outputs that platform/crypto.h promises, for
// both backends.
#include "platform/crypto.h"

#include <string.h>

#include "platform/crypto_backend.h"

namespace orvak::platform {
namespace {

// A pointer is needed only for a length above 0.
bool Present(const void* data, size_t length) { return data != nullptr || length == 0; }

// OpenSSL takes int lengths, CNG ULONG ones: both hold what fits an int.
bool FitsInt32(size_t length) { return length <= 0xFFFFFFFFu / 2; }

}  // namespace

bool Md5(const void* data, size_t length, uint8_t* digest) {
  if (digest == nullptr) return false;
  if (Present(data, length) && FitsInt32(length) && crypto_backend::Md5(data, length, digest)) {
    return true;
  }
  memset(digest, 0, kMd5Size);
  return false;
}

bool HmacSha256(const uint8_t* key, size_t key_length, const void* data, size_t length,
                uint8_t* mac) {
  if (mac == nullptr) return false;
  if (Present(key, key_length) && Present(data, length) && FitsInt32(key_length) &&
      FitsInt32(length) && crypto_backend::HmacSha256(key, key_length, data, length, mac)) {
    return true;
  }
  memset(mac, 0, kSha256Size);
  return false;
}

bool Aes128GcmEncrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* plain, size_t length, uint8_t* cipher,
                      uint8_t* tag) {
  if (tag == nullptr || !Present(cipher, length)) return false;
  if (key != nullptr && nonce != nullptr && Present(aad, aad_length) && Present(plain, length) &&
      FitsInt32(aad_length) && FitsInt32(length) &&
      crypto_backend::Aes128GcmEncrypt(key, nonce, aad, aad_length, plain, length, cipher, tag)) {
    return true;
  }
  if (length > 0) memset(cipher, 0, length);
  memset(tag, 0, kGcmTagSize);
  return false;
}

bool Aes128GcmDecrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* cipher, size_t length, const uint8_t* tag,
                      uint8_t* plain) {
  if (!Present(plain, length)) return false;
  if (key != nullptr && nonce != nullptr && tag != nullptr && Present(aad, aad_length) &&
      Present(cipher, length) && FitsInt32(aad_length) && FitsInt32(length) &&
      crypto_backend::Aes128GcmDecrypt(key, nonce, aad, aad_length, cipher, length, tag, plain)) {
    return true;
  }
  // Never leave unauthenticated text behind.
  WipeMemory(plain, length);
  return false;
}

void WipeMemory(void* data, size_t length) {
  if (data != nullptr && length > 0) crypto_backend::WipeMemory(data, length);
}

}  // namespace orvak::platform
