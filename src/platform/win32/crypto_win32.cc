// The crypto primitives on Windows: CNG (bcrypt).
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#include <string.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/crypto.h"
#include "platform/crypto_backend.h"

namespace orvak::platform::crypto_backend {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

// CNG takes non-const pointers for input it only reads; an empty input gets
// a valid address as well.
PUCHAR InputBytes(const void* data) {
  static UCHAR empty = 0;
  return data != nullptr ? static_cast<PUCHAR>(const_cast<void*>(data)) : &empty;
}

// Opening an algorithm provider costs far more than the work done with it,
// so the three providers are opened once per module and closed when it is
// unloaded. Algorithm handles may be used from several threads at once.
class Providers {
 public:
  Providers() {
    Open(&md5_, BCRYPT_MD5_ALGORITHM, 0);
    Open(&hmac_sha256_, BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (Open(&aes_gcm_, BCRYPT_AES_ALGORITHM, 0) &&
        !Succeeded(
            BCryptSetProperty(aes_gcm_, BCRYPT_CHAINING_MODE,
                              reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                              sizeof(BCRYPT_CHAIN_MODE_GCM), 0))) {
      BCryptCloseAlgorithmProvider(aes_gcm_, 0);
      aes_gcm_ = nullptr;
    }
  }
  ~Providers() {
    for (BCRYPT_ALG_HANDLE provider : {md5_, hmac_sha256_, aes_gcm_}) {
      if (provider != nullptr) BCryptCloseAlgorithmProvider(provider, 0);
    }
  }
  Providers(const Providers&) = delete;
  Providers& operator=(const Providers&) = delete;

  BCRYPT_ALG_HANDLE md5() const { return md5_; }
  BCRYPT_ALG_HANDLE hmac_sha256() const { return hmac_sha256_; }
  BCRYPT_ALG_HANDLE aes_gcm() const { return aes_gcm_; }

 private:
  static bool Open(BCRYPT_ALG_HANDLE* provider, const wchar_t* algorithm, ULONG flags) {
    if (Succeeded(BCryptOpenAlgorithmProvider(provider, algorithm, nullptr, flags))) return true;
    *provider = nullptr;
    return false;
  }

  BCRYPT_ALG_HANDLE md5_ = nullptr;
  BCRYPT_ALG_HANDLE hmac_sha256_ = nullptr;
  BCRYPT_ALG_HANDLE aes_gcm_ = nullptr;
};

const Providers& GetProviders() {
  static const Providers providers;
  return providers;
}

// One hash or MAC; the hash object's memory is left to CNG (a null object
// buffer, which Windows 7 and later allow).
bool RunHash(BCRYPT_ALG_HANDLE algorithm, const uint8_t* secret, size_t secret_length,
             const void* data, size_t length, uint8_t* out, size_t out_length) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (algorithm == nullptr ||
      !Succeeded(BCryptCreateHash(algorithm, &hash, nullptr, 0,
                                  secret_length > 0 ? InputBytes(secret) : nullptr,
                                  static_cast<ULONG>(secret_length), 0))) {
    return false;
  }
  bool ok = (length == 0 ||
             Succeeded(BCryptHashData(hash, InputBytes(data), static_cast<ULONG>(length), 0))) &&
            Succeeded(BCryptFinishHash(hash, out, static_cast<ULONG>(out_length), 0));
  BCryptDestroyHash(hash);
  return ok;
}

}  // namespace

// CNG keeps an HMAC secret only inside a hash object; the secret is kept
// here and each MAC creates its object from the provider opened once.
struct HmacSha256State {
  std::vector<uint8_t> secret;
  ~HmacSha256State() { SecureZeroMemory(secret.data(), secret.size()); }
};

// The key object holds the key schedule; the mode info carries what
// changes per message.
struct Aes128GcmState {
  BCRYPT_KEY_HANDLE key = nullptr;
  ~Aes128GcmState() {
    if (key != nullptr) BCryptDestroyKey(key);
  }
};

bool Md5(const void* data, size_t length, uint8_t* digest) {
  return RunHash(GetProviders().md5(), nullptr, 0, data, length, digest, kMd5Size);
}

HmacSha256State* NewHmacSha256(const uint8_t* key, size_t key_length) {
  if (GetProviders().hmac_sha256() == nullptr) return nullptr;
  auto state = std::make_unique<HmacSha256State>();
  // CNG takes an empty HMAC secret as no secret at all and computes a plain
  // hash; a single zero byte is the same HMAC key as the empty one.
  if (key_length > 0) {
    state->secret.assign(key, key + key_length);
  } else {
    state->secret.assign(1, 0);
  }
  return state.release();
}

void DeleteHmacSha256(HmacSha256State* state) { std::unique_ptr<HmacSha256State> owned(state); }

bool RunHmacSha256(HmacSha256State& state, const void* data, size_t length, uint8_t* mac) {
  return RunHash(GetProviders().hmac_sha256(), state.secret.data(), state.secret.size(), data,
                 length, mac, kSha256Size);
}

Aes128GcmState* NewAes128Gcm(const uint8_t* key) {
  BCRYPT_ALG_HANDLE algorithm = GetProviders().aes_gcm();
  if (algorithm == nullptr) return nullptr;
  auto state = std::make_unique<Aes128GcmState>();
  if (!Succeeded(BCryptGenerateSymmetricKey(algorithm, &state->key, nullptr, 0, InputBytes(key),
                                            kAes128KeySize, 0))) {
    state->key = nullptr;
    return nullptr;
  }
  return state.release();
}

void DeleteAes128Gcm(Aes128GcmState* state) { std::unique_ptr<Aes128GcmState> owned(state); }

bool RunAes128Gcm(Aes128GcmState& state, bool encrypt, const uint8_t* nonce, const uint8_t* aad,
                  size_t aad_length, const uint8_t* in, size_t length, uint8_t* tag, uint8_t* out) {
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = InputBytes(nonce);
  info.cbNonce = kGcmNonceSize;
  info.pbAuthData = aad_length > 0 ? InputBytes(aad) : nullptr;
  info.cbAuthData = static_cast<ULONG>(aad_length);
  info.pbTag = tag;
  info.cbTag = kGcmTagSize;
  // CNG wants an output address even for an empty text.
  uint8_t empty_output = 0;
  PUCHAR output = length > 0 ? out : &empty_output;
  ULONG produced = 0;
  NTSTATUS status =
      encrypt ? BCryptEncrypt(state.key, InputBytes(in), static_cast<ULONG>(length), &info, nullptr,
                              0, output, static_cast<ULONG>(length), &produced, 0)
              : BCryptDecrypt(state.key, InputBytes(in), static_cast<ULONG>(length), &info, nullptr,
                              0, output, static_cast<ULONG>(length), &produced, 0);
  return Succeeded(status) && produced == length;
}

void WipeMemory(void* data, size_t length) { SecureZeroMemory(data, length); }

}  // namespace orvak::platform::crypto_backend
