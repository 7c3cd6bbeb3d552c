// The hash and encryption services' cost per call against calling OpenSSL
// directly for the same work, in the same run:
//   - encrypt + decrypt of a 64-byte value through the encryption service,
//     called as the INI store calls it (the blob followed by zero bytes up
//     to 1024), against the same construction written straight on EVP with
//     its contexts prepared once (per call: the nonce MAC, an AES-128-GCM
//     encryption and a decryption);
//   - MD5 of a 32-byte key through the hash service against EVP_Digest.
// Prints each ratio (real and CPU time; with repetitions, of the medians):
// what the service layer adds.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "bench/time_ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "factory/component_factory.h"
#include "factory/sealed_blob.h"
#include "orvak/factory.h"
#include "orvak/ids.h"

namespace {

constexpr char kServiceCrypt[] = "ServiceEncryptDecrypt64";
constexpr char kDirectCrypt[] = "OpenSslEncryptDecrypt64";
constexpr char kServiceHash[] = "ServiceMd5Of32";
constexpr char kDirectHash[] = "OpenSslMd5Of32";

const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::string Value64() { return std::string(64, 'v'); }

orvak::fact::ComponentFactory& Factory() {
  static orvak::fact::ComponentFactory factory;
  return factory;
}

void ServiceEncryptDecrypt64(benchmark::State& state) {
  auto* crypt = static_cast<orvak::ICryptService*>(Factory().CreateInstance(ID_CRYPT_SERVICE, ""));
  const std::string value = Value64();
  uint8_t blob[1024];
  uint8_t plain[1024];
  for (auto _ : state) {
    memset(blob, 0, sizeof(blob));
    int32_t blob_length = sizeof(blob);
    crypt->EncryptData(value.data(), 64, kKey, blob, &blob_length);
    int32_t plain_length = sizeof(plain);
    if (crypt->DecryptData(blob, sizeof(blob), kKey, plain, &plain_length) != 1) {
      state.SkipWithError("decryption failed");
    }
    benchmark::DoNotOptimize(plain);
  }
  crypt->Release(0);
}
BENCHMARK(ServiceEncryptDecrypt64);

// The same construction on EVP with every context prepared once, as a
// careful direct user of OpenSSL would write it: the derived keys computed
// once, the nonce MAC keyed once, one GCM context per direction keyed once;
// per call only the MAC of the text and the two GCM passes. No argument
// checks, no scan of the padding, no wiping.
class PreparedConstruction {
 public:
  PreparedConstruction() {
    uint8_t cipher_key[32];
    uint8_t nonce_key[32];
    unsigned int size = 0;
    const char* cipher_label = orvak::fact::kCipherKeyLabel;
    const char* nonce_label = orvak::fact::kNonceKeyLabel;
    HMAC(EVP_sha256(), kKey, 16, reinterpret_cast<const uint8_t*>(cipher_label),
         strlen(cipher_label), cipher_key, &size);
    HMAC(EVP_sha256(), kKey, 16, reinterpret_cast<const uint8_t*>(nonce_label), strlen(nonce_label),
         nonce_key, &size);
    mac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    mac_context_ = EVP_MAC_CTX_new(mac_);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                                 OSSL_PARAM_construct_end()};
    EVP_MAC_init(mac_context_, nonce_key, sizeof(nonce_key), params);
    cipher_ = EVP_CIPHER_fetch(nullptr, "AES-128-GCM", nullptr);
    encrypt_ = EVP_CIPHER_CTX_new();
    decrypt_ = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex2(encrypt_, cipher_, cipher_key, nullptr, 1, nullptr);
    EVP_CipherInit_ex2(decrypt_, cipher_, cipher_key, nullptr, 0, nullptr);
  }
  ~PreparedConstruction() {
    EVP_CIPHER_CTX_free(encrypt_);
    EVP_CIPHER_CTX_free(decrypt_);
    EVP_CIPHER_free(cipher_);
    EVP_MAC_CTX_free(mac_context_);
    EVP_MAC_free(mac_);
  }

  void Nonce(const uint8_t* text, size_t length, uint8_t* mac) {
    size_t size = 0;
    EVP_MAC_init(mac_context_, nullptr, 0, nullptr);
    EVP_MAC_update(mac_context_, text, length);
    EVP_MAC_final(mac_context_, mac, &size, 32);
  }
  void Gcm(bool encrypt, const uint8_t* nonce, const uint8_t* header, const uint8_t* in, int length,
           uint8_t* out, uint8_t* tag) {
    EVP_CIPHER_CTX* context = encrypt ? encrypt_ : decrypt_;
    int produced = 0;
    EVP_CipherInit_ex2(context, nullptr, nullptr, nonce, encrypt ? 1 : 0, nullptr);
    EVP_CipherUpdate(context, nullptr, &produced, header, 3);
    EVP_CipherUpdate(context, out, &produced, in, length);
    if (!encrypt) EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag);
    EVP_CipherFinal_ex(context, out + produced, &produced);
    if (encrypt) EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag);
  }

 private:
  EVP_MAC* mac_ = nullptr;
  EVP_MAC_CTX* mac_context_ = nullptr;
  EVP_CIPHER* cipher_ = nullptr;
  EVP_CIPHER_CTX* encrypt_ = nullptr;
  EVP_CIPHER_CTX* decrypt_ = nullptr;
};

void OpenSslEncryptDecrypt64(benchmark::State& state) {
  const std::string value = Value64();
  const uint8_t* text = reinterpret_cast<const uint8_t*>(value.data());
  PreparedConstruction construction;
  uint8_t blob[3 + 12 + 64 + 16];
  uint8_t plain[64];
  for (auto _ : state) {
    uint8_t nonce[32];
    construction.Nonce(text, 64, nonce);
    blob[0] = 1;
    blob[1] = 0;
    blob[2] = 64;
    memcpy(blob + 3, nonce, 12);
    construction.Gcm(true, nonce, blob, text, 64, blob + 15, blob + 79);
    construction.Gcm(false, blob + 3, blob, blob + 15, 64, plain, blob + 79);
    benchmark::DoNotOptimize(plain);
  }
  if (memcmp(plain, text, 64) != 0) state.SkipWithError("the anchor does not round-trip");
}
BENCHMARK(OpenSslEncryptDecrypt64);

void ServiceMd5Of32(benchmark::State& state) {
  auto* hash = static_cast<orvak::IHashService*>(Factory().CreateInstance(ID_HASH_SERVICE, ""));
  const std::string key(32, 'k');
  uint8_t digest[16];
  for (auto _ : state) {
    hash->HashData(digest, key.data(), 32);
    benchmark::DoNotOptimize(digest);
  }
  hash->Release(0);
}
BENCHMARK(ServiceMd5Of32);

void OpenSslMd5Of32(benchmark::State& state) {
  const std::string key(32, 'k');
  uint8_t digest[16];
  for (auto _ : state) {
    unsigned int size = 0;
    EVP_Digest(key.data(), 32, digest, &size, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(OpenSslMd5Of32);

void PrintRatio(const orvak::bench::TimeRatioReporter& reporter, const char* what,
                const char* service, const char* direct) {
  const auto service_time = reporter.Time(service);
  const auto direct_time = reporter.Time(direct);
  if (direct_time.real > 0.0 && direct_time.cpu > 0.0) {
    printf("%s: service / OpenSSL directly: %.2fx real time, %.2fx CPU time\n", what,
           service_time.real / direct_time.real, service_time.cpu / direct_time.cpu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  orvak::bench::TimeRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter, "encrypt + decrypt of 64 bytes", kServiceCrypt, kDirectCrypt);
  PrintRatio(reporter, "MD5 of 32 bytes", kServiceHash, kDirectHash);
  benchmark::Shutdown();
  return 0;
}
