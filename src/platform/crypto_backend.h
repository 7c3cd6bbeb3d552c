// The platform half of platform/crypto.h: the bare primitives, one
// implementation per platform (posix/crypto_posix.cc: OpenSSL,
// win32/crypto_win32.cc: CNG). crypto.cc checks the arguments and clears
// the outputs on failure before and after these run, so a backend may
// assume: every pointer that a length above 0 needs is there (a pointer of
// a zero length may be null), and every length fits 32 bits.
#ifndef ORVAK_PLATFORM_CRYPTO_BACKEND_H_
#define ORVAK_PLATFORM_CRYPTO_BACKEND_H_

#include <stddef.h>
#include <stdint.h>

namespace orvak::platform::crypto_backend {

bool Md5(const void* data, size_t length, uint8_t* digest);
bool HmacSha256(const uint8_t* key, size_t key_length, const void* data, size_t length,
                uint8_t* mac);
bool Aes128GcmEncrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* plain, size_t length, uint8_t* cipher,
                      uint8_t* tag);
// May leave deciphered bytes in plain when the tag does not match.
bool Aes128GcmDecrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* cipher, size_t length, const uint8_t* tag,
                      uint8_t* plain);
void WipeMemory(void* data, size_t length);

}  // namespace orvak::platform::crypto_backend

#endif  // ORVAK_PLATFORM_CRYPTO_BACKEND_H_
