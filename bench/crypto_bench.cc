// The hash and encryption services' cost per call against calling OpenSSL
// directly for the same work, in the same run:
//   - encrypt + decrypt of a 64-byte value through the encryption service,
//     called as the INI store calls it (the blob followed by zero bytes up
//     to 1024), against the same construction written straight on EVP
//     (three HMAC-SHA-256 and an AES-128-GCM encryption, two HMACs and a
//     decryption);
//   - MD5 of a 32-byte key through the hash service against EVP_Digest.
// Prints each ratio (real and CPU time; with repetitions, of the medians):
// what the service layer adds.
#include <openssl/evp.h>
#include <openssl/hmac.h>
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

// The same construction on EVP, with no argument checks, no scan of the
// padding and no wiping.
void Hmac(const uint8_t* key, int key_length, const void* data, size_t length, uint8_t* mac) {
  unsigned int size = 0;
  HMAC(EVP_sha256(), key, key_length, static_cast<const uint8_t*>(data), length, mac, &size);
}

void Gcm(int encrypt, const uint8_t* key, const uint8_t* nonce, const uint8_t* header,
         const uint8_t* in, int length, uint8_t* out, uint8_t* tag) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int produced = 0;
  EVP_CipherInit_ex(context, EVP_aes_128_gcm(), nullptr, key, nonce, encrypt);
  EVP_CipherUpdate(context, nullptr, &produced, header, 3);
  EVP_CipherUpdate(context, out, &produced, in, length);
  if (!encrypt) EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag);
  EVP_CipherFinal_ex(context, out + produced, &produced);
  if (encrypt) EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag);
  EVP_CIPHER_CTX_free(context);
}

void OpenSslEncryptDecrypt64(benchmark::State& state) {
  const std::string value = Value64();
  const char* cipher_label = orvak::fact::kCipherKeyLabel;
  const char* nonce_label = orvak::fact::kNonceKeyLabel;
  uint8_t blob[3 + 12 + 64 + 16];
  uint8_t plain[64];
  for (auto _ : state) {
    uint8_t cipher_key[32], nonce_key[32], nonce[32];
    Hmac(kKey, 16, cipher_label, strlen(cipher_label), cipher_key);
    Hmac(kKey, 16, nonce_label, strlen(nonce_label), nonce_key);
    Hmac(nonce_key, 32, value.data(), 64, nonce);
    blob[0] = 1;
    blob[1] = 0;
    blob[2] = 64;
    memcpy(blob + 3, nonce, 12);
    Gcm(1, cipher_key, nonce, blob, reinterpret_cast<const uint8_t*>(value.data()), 64, blob + 15,
        blob + 79);

    Hmac(kKey, 16, cipher_label, strlen(cipher_label), cipher_key);
    Hmac(kKey, 16, nonce_label, strlen(nonce_label), nonce_key);
    Gcm(0, cipher_key, blob + 3, blob, blob + 15, 64, plain, blob + 79);
    benchmark::DoNotOptimize(plain);
  }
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
