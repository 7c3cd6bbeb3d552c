// The crypto primitives on Linux: OpenSSL's libcrypto (EVP).
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <string.h>

#include <memory>

#include "platform/crypto.h"
#include "platform/crypto_backend.h"

namespace orvak::platform::crypto_backend {
namespace {

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Some OpenSSL versions refuse a null input even with a zero length.
const uint8_t* NonNull(const void* data) {
  static const uint8_t kEmpty = 0;
  return data != nullptr ? static_cast<const uint8_t*>(data) : &kEmpty;
}

// Starts an AES-128-GCM context (encrypt: 1, decrypt: 0) with key, nonce
// and the associated data.
CipherContext StartGcm(int encrypt, const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                       size_t aad_length) {
  CipherContext context(EVP_CIPHER_CTX_new());
  int produced = 0;
  if (context == nullptr ||
      EVP_CipherInit_ex(context.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr, encrypt) !=
          1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr) != 1 ||
      EVP_CipherInit_ex(context.get(), nullptr, nullptr, key, nonce, encrypt) != 1 ||
      (aad_length > 0 && EVP_CipherUpdate(context.get(), nullptr, &produced, aad,
                                          static_cast<int>(aad_length)) != 1)) {
    return nullptr;
  }
  return context;
}

// Runs length bytes through the context; GCM is a stream mode, so the
// final step produces nothing more.
bool RunGcm(EVP_CIPHER_CTX* context, const uint8_t* in, size_t length, uint8_t* out) {
  int produced = 0;
  if (length > 0 && EVP_CipherUpdate(context, out, &produced, in, static_cast<int>(length)) != 1) {
    return false;
  }
  uint8_t rest[16];
  return EVP_CipherFinal_ex(context, rest, &produced) == 1 && produced == 0;
}

}  // namespace

bool Md5(const void* data, size_t length, uint8_t* digest) {
  unsigned int size = 0;
  return EVP_Digest(NonNull(data), length, digest, &size, EVP_md5(), nullptr) == 1 &&
         size == kMd5Size;
}

bool HmacSha256(const uint8_t* key, size_t key_length, const void* data, size_t length,
                uint8_t* mac) {
  unsigned int size = 0;
  return HMAC(EVP_sha256(), NonNull(key), static_cast<int>(key_length), NonNull(data), length, mac,
              &size) != nullptr &&
         size == kSha256Size;
}

bool Aes128GcmEncrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* plain, size_t length, uint8_t* cipher,
                      uint8_t* tag) {
  CipherContext context = StartGcm(1, key, nonce, aad, aad_length);
  return context != nullptr && RunGcm(context.get(), plain, length, cipher) &&
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, tag) == 1;
}

bool Aes128GcmDecrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* cipher, size_t length, const uint8_t* tag,
                      uint8_t* plain) {
  CipherContext context = StartGcm(0, key, nonce, aad, aad_length);
  // The control call takes a non-const pointer but only reads the tag.
  uint8_t expected_tag[kGcmTagSize];
  memcpy(expected_tag, tag, kGcmTagSize);
  return context != nullptr &&
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, expected_tag) == 1 &&
         RunGcm(context.get(), cipher, length, plain);
}

void WipeMemory(void* data, size_t length) { OPENSSL_cleanse(data, length); }

}  // namespace orvak::platform::crypto_backend
