// The checks and the failure outputs that platform/crypto.h promises, for
// both backends.
#include "platform/crypto.h"

#include <string.h>

#include <new>

#include "platform/crypto_backend.h"

namespace orvak::platform {
namespace {

// A pointer is needed only for a length above 0.
bool Present(const void* data, size_t length) { return data != nullptr || length == 0; }

// OpenSSL takes int lengths, CNG ULONG ones: both hold what fits an int.
bool FitsInt32(size_t length) { return length <= 0xFFFFFFFFu / 2; }

}  // namespace

// A failed check and a failed backend run end in the same zero fill. A length of 2147483647 still
// passes FitsInt32; one more is refused without reaching the backend.
bool Md5(const void* data, size_t length, uint8_t* digest) {
  if (digest == nullptr) return false;
  if (Present(data, length) && FitsInt32(length) && crypto_backend::Md5(data, length, digest)) {
    return true;
  }
  memset(digest, 0, kMd5Size);
  return false;
}

// A refused key leaves state_ null, so the object can still be used but each Mac fails. A null key
// of length 0 passes the check and goes to the backend.
HmacSha256Key::HmacSha256Key(const uint8_t* key, size_t key_length) {
  if (!Present(key, key_length) || !FitsInt32(key_length)) return;
  try {
    state_ = crypto_backend::NewHmacSha256(key, key_length);
  } catch (const std::bad_alloc&) {
    // No memory for the state: not prepared (ok() is false).
  }
}

// Runs for a key that was never prepared too, and then hands the backend a null state.
HmacSha256Key::~HmacSha256Key() { crypto_backend::DeleteHmacSha256(state_); }

bool HmacSha256Key::Mac(const void* data, size_t length, uint8_t* mac) {
  if (mac == nullptr) return false;
  // state_ is tested first because the backend call dereferences it.
  if (state_ != nullptr && Present(data, length) && FitsInt32(length) &&
      crypto_backend::RunHmacSha256(*state_, data, length, mac)) {
    return true;
  }
  memset(mac, 0, kSha256Size);
  return false;
}

Aes128GcmKey::Aes128GcmKey(const uint8_t* key) {
  if (key == nullptr) return;
  try {
    state_ = crypto_backend::NewAes128Gcm(key);
  } catch (const std::bad_alloc&) {
    // No memory for the state: not prepared (ok() is false).
  }
}

Aes128GcmKey::~Aes128GcmKey() { crypto_backend::DeleteAes128Gcm(state_); }

bool Aes128GcmKey::Encrypt(const uint8_t* nonce, const uint8_t* aad, size_t aad_length,
                           const uint8_t* plain, size_t length, uint8_t* cipher, uint8_t* tag) {
  // Both are outputs that the failure path fills, so they are checked before anything else. With a
  // null cipher and a length of 16 nothing is written, not even the tag; with a length of 0 the
  // call goes on and yields a tag over aad alone.
  if (tag == nullptr || !Present(cipher, length)) return false;
  if (state_ != nullptr && nonce != nullptr && Present(aad, aad_length) && Present(plain, length) &&
      FitsInt32(aad_length) && FitsInt32(length) &&
      crypto_backend::RunAes128Gcm(*state_, true, nonce, aad, aad_length, plain, length, tag,
                                   cipher)) {
    return true;
  }
  // A null cipher is possible here when length is 0, and memset must not be given a null pointer.
  if (length > 0) memset(cipher, 0, length);
  memset(tag, 0, kGcmTagSize);
  return false;
}

bool Aes128GcmKey::Decrypt(const uint8_t* nonce, const uint8_t* aad, size_t aad_length,
                           const uint8_t* cipher, size_t length, const uint8_t* tag,
                           uint8_t* plain) {
  // Here plain is the only output. A missing tag is an input error, so it takes the path below
  // that wipes plain, whereas Encrypt returns at once without one.
  if (!Present(plain, length)) return false;
  if (state_ != nullptr && nonce != nullptr && tag != nullptr && Present(aad, aad_length) &&
      Present(cipher, length) && FitsInt32(aad_length) && FitsInt32(length)) {
    // The backends take a writable tag; deciphering only reads it.
    uint8_t expected_tag[kGcmTagSize];
    memcpy(expected_tag, tag, kGcmTagSize);
    // The flag false selects deciphering. A tag mismatch comes back as false like any other
    // failure, and falls through to the wipe.
    if (crypto_backend::RunAes128Gcm(*state_, false, nonce, aad, aad_length, cipher, length,
                                     expected_tag, plain)) {
      return true;
    }
  }
  // Never leave unauthenticated text behind.
  WipeMemory(plain, length);
  return false;
}

bool HmacSha256(const uint8_t* key, size_t key_length, const void* data, size_t length,
                uint8_t* mac) {
  if (mac == nullptr) return false;
  HmacSha256Key prepared(key, key_length);
  // Mac zeroes the output itself when it fails, so only a key that could not be prepared is left
  // for the fill below.
  if (prepared.ok()) return prepared.Mac(data, length, mac);
  memset(mac, 0, kSha256Size);
  return false;
}

bool Aes128GcmEncrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* plain, size_t length, uint8_t* cipher,
                      uint8_t* tag) {
  // The temporary key lives until the call has returned, then frees its state. If it could not be
  // prepared, Encrypt finds state_ null and zeroes the outputs.
  return Aes128GcmKey(key).Encrypt(nonce, aad, aad_length, plain, length, cipher, tag);
}

bool Aes128GcmDecrypt(const uint8_t* key, const uint8_t* nonce, const uint8_t* aad,
                      size_t aad_length, const uint8_t* cipher, size_t length, const uint8_t* tag,
                      uint8_t* plain) {
  return Aes128GcmKey(key).Decrypt(nonce, aad, aad_length, cipher, length, tag, plain);
}

void WipeMemory(void* data, size_t length) {
  // Decrypt depends on this test: it may pass a null plain with a length of 0.
  if (data != nullptr && length > 0) crypto_backend::WipeMemory(data, length);
}

}  // namespace orvak::platform
