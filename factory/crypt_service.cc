/*
 * Seals and opens small texts under a caller's key, with one prepared sealer kept in sealer_ for
 * both directions. Each call checks its arguments, then takes mutex_ and holds it while it uses
 * the pointer from SealerFor, because another thread's key would replace the sealer behind it.
 * Callers that alternate between two keys pay for the preparation at every change.
 */
#include "factory/crypt_service.h"

#include <string.h>

#include "platform/crypto.h"

namespace orvak::fact {

int32_t CryptService::GetCipherLength(int32_t plainLength) noexcept {
  return SealedSize(plainLength);
}

BlobSealer* CryptService::SealerFor(const uint8_t* key) {
  if (!sealer_ || !sealer_->HasKey(key)) sealer_.emplace(key);
  return sealer_->ok() ? &*sealer_ : nullptr;
}

int32_t CryptService::EncryptData(const void* data, int32_t length, const uint8_t* key,
                                  uint8_t* out, int32_t* outLength) noexcept {
  const int32_t size = SealedSize(length);
  // *outLength comes in as the capacity of out and goes back as the size written. A negative size
  // means that the length cannot be sealed.
  if (size < 0 || (data == nullptr && length > 0) || key == nullptr || out == nullptr ||
      outLength == nullptr || *outLength < size) {
    return 0;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  BlobSealer* sealer = SealerFor(key);
  if (sealer == nullptr || !sealer->Seal(static_cast<const uint8_t*>(data), length, out)) return 0;
  *outLength = size;
  return 1;
}

int32_t CryptService::DecryptData(const void* data, int32_t length, const uint8_t* key,
                                  uint8_t* out, int32_t* outLength) noexcept {
  if (data == nullptr || length <= 0 || key == nullptr || out == nullptr || outLength == nullptr ||
      *outLength < 0) {
    return 0;
  }
  // The text's length is known only after opening, so it is opened here first and copied once it
  // is known to fit.
  uint8_t text[kMaxSealedText];
  int32_t text_length = 0;
  int32_t result = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    BlobSealer* sealer = SealerFor(key);
    if (sealer != nullptr &&
        sealer->Open(static_cast<const uint8_t*>(data), length, text, &text_length) &&
        text_length <= *outLength) {
      memcpy(out, text, static_cast<size_t>(text_length));
      // With a capacity of 10, a text of 9 bytes gets its zero at index 9, while a text of 10
      // fills the buffer and gets none.
      if (text_length < *outLength) out[text_length] = 0;
      *outLength = text_length;
      result = 1;
    }
  }
  // This also runs when the text was opened but did not fit the caller's buffer.
  platform::WipeMemory(text, static_cast<size_t>(text_length));
  return result;
}

}  // namespace orvak::fact
