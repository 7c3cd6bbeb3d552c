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

// Prepared keys (platform/crypto.h): New gives null when the key cannot be
// prepared; Delete frees (and wipes) what New made, null included.
struct HmacSha256State;
HmacSha256State* NewHmacSha256(const uint8_t* key, size_t key_length);
void DeleteHmacSha256(HmacSha256State* state);
bool RunHmacSha256(HmacSha256State& state, const void* data, size_t length, uint8_t* mac);

struct Aes128GcmState;
Aes128GcmState* NewAes128Gcm(const uint8_t* key);
void DeleteAes128Gcm(Aes128GcmState* state);
// Enciphers (encrypt) or deciphers length bytes of in into out under nonce
// and aad; the tag is written when enciphering and checked when
// deciphering. Deciphering may leave deciphered bytes in out when the tag
// does not match.
bool RunAes128Gcm(Aes128GcmState& state, bool encrypt, const uint8_t* nonce, const uint8_t* aad,
                  size_t aad_length, const uint8_t* in, size_t length, uint8_t* tag, uint8_t* out);

void WipeMemory(void* data, size_t length);

}  // namespace orvak::platform::crypto_backend

#endif  // ORVAK_PLATFORM_CRYPTO_BACKEND_H_
