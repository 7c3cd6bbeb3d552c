// The crypto primitives on Linux: OpenSSL's libcrypto (EVP).
//
// A prepared key fetches its algorithm and sets its key up once; a call
// then only re-initialises the context with what changes per message (an
// HMAC restarts with the same key; a GCM context takes a new nonce and
// keeps its key schedule), which is most of the saving against setting
// everything up per call.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <string.h>

#include <memory>

#include "platform/crypto.h"
#include "platform/crypto_backend.h"

namespace orvak::platform::crypto_backend {
namespace {

// Some OpenSSL versions refuse a null input even with a zero length.
const uint8_t* NonNull(const void* data) {
  static const uint8_t kEmpty = 0;
  return data != nullptr ? static_cast<const uint8_t*>(data) : &kEmpty;
}

struct MacDeleter {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};
struct CipherDeleter {
  void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// A context of the fetched AES-128-GCM with the key set, for one direction.
std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> GcmContext(EVP_CIPHER* cipher, const uint8_t* key,
                                                          int encrypt) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context(EVP_CIPHER_CTX_new());
  if (context == nullptr ||
      EVP_CipherInit_ex2(context.get(), cipher, key, nullptr, encrypt, nullptr) != 1) {
    return nullptr;
  }
  return context;
}

}  // namespace

struct HmacSha256State {
  std::unique_ptr<EVP_MAC_CTX, MacDeleter> context;
};

struct Aes128GcmState {
  std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> encrypt;
  std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> decrypt;
};

bool Md5(const void* data, size_t length, uint8_t* digest) {
  unsigned int size = 0;
  return EVP_Digest(NonNull(data), length, digest, &size, EVP_md5(), nullptr) == 1 &&
         size == kMd5Size;
}

HmacSha256State* NewHmacSha256(const uint8_t* key, size_t key_length) {
  std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr));
  if (mac == nullptr) return nullptr;
  auto state = std::make_unique<HmacSha256State>();
  state->context.reset(EVP_MAC_CTX_new(mac.get()));  // holds its own reference to mac
  char digest[] = "SHA256";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
  if (state->context == nullptr ||
      EVP_MAC_init(state->context.get(), NonNull(key), key_length, params) != 1) {
    return nullptr;
  }
  return state.release();
}

void DeleteHmacSha256(HmacSha256State* state) {
  // The context's free cleanses its key material.
  std::unique_ptr<HmacSha256State> owned(state);
}

bool RunHmacSha256(HmacSha256State& state, const void* data, size_t length, uint8_t* mac) {
  size_t size = 0;
  // A null key restarts the MAC with the key already set.
  return EVP_MAC_init(state.context.get(), nullptr, 0, nullptr) == 1 &&
         EVP_MAC_update(state.context.get(), NonNull(data), length) == 1 &&
         EVP_MAC_final(state.context.get(), mac, &size, kSha256Size) == 1 && size == kSha256Size;
}

Aes128GcmState* NewAes128Gcm(const uint8_t* key) {
  std::unique_ptr<EVP_CIPHER, CipherDeleter> cipher(
      EVP_CIPHER_fetch(nullptr, "AES-128-GCM", nullptr));
  if (cipher == nullptr) return nullptr;
  auto state = std::make_unique<Aes128GcmState>();
  state->encrypt = GcmContext(cipher.get(), key, 1);
  state->decrypt = GcmContext(cipher.get(), key, 0);
  if (state->encrypt == nullptr || state->decrypt == nullptr) return nullptr;
  return state.release();
}

void DeleteAes128Gcm(Aes128GcmState* state) { std::unique_ptr<Aes128GcmState> owned(state); }

bool RunAes128Gcm(Aes128GcmState& state, bool encrypt, const uint8_t* nonce, const uint8_t* aad,
                  size_t aad_length, const uint8_t* in, size_t length, uint8_t* tag, uint8_t* out) {
  EVP_CIPHER_CTX* context = encrypt ? state.encrypt.get() : state.decrypt.get();
  int produced = 0;
  // The default nonce length of GCM is 12 bytes; a null key keeps the key
  // schedule.
  if (EVP_CipherInit_ex2(context, nullptr, nullptr, nonce, encrypt ? 1 : 0, nullptr) != 1 ||
      (aad_length > 0 &&
       EVP_CipherUpdate(context, nullptr, &produced, aad, static_cast<int>(aad_length)) != 1) ||
      (length > 0 &&
       EVP_CipherUpdate(context, out, &produced, in, static_cast<int>(length)) != 1)) {
    return false;
  }
  if (!encrypt && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag) != 1) {
    return false;
  }
  // GCM is a stream mode: the final step produces nothing more.
  uint8_t rest[16];
  if (EVP_CipherFinal_ex(context, rest, &produced) != 1 || produced != 0) return false;
  return !encrypt || EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, kGcmTagSize, tag) == 1;
}

void WipeMemory(void* data, size_t length) { OPENSSL_cleanse(data, length); }

}  // namespace orvak::platform::crypto_backend
