#include "factory/crypt_service.h"

#include <string.h>

#include "factory/sealed_blob.h"
#include "platform/crypto.h"

namespace orvak::fact {

int32_t CryptService::GetCipherLength(int32_t plainLength) { return SealedSize(plainLength); }

int32_t CryptService::EncryptData(const void* data, int32_t length, const uint8_t* key,
                                  uint8_t* out, int32_t* outLength) {
  const int32_t size = SealedSize(length);
  if (size < 0 || (data == nullptr && length > 0) || key == nullptr || out == nullptr ||
      outLength == nullptr || *outLength < size) {
    return 0;
  }
  if (!SealText(key, static_cast<const uint8_t*>(data), length, out)) return 0;
  *outLength = size;
  return 1;
}

int32_t CryptService::DecryptData(const void* data, int32_t length, const uint8_t* key,
                                  uint8_t* out, int32_t* outLength) {
  if (data == nullptr || length <= 0 || key == nullptr || out == nullptr || outLength == nullptr ||
      *outLength < 0) {
    return 0;
  }
  uint8_t text[kMaxSealedText];
  int32_t text_length = 0;
  int32_t result = 0;
  if (OpenBlob(key, static_cast<const uint8_t*>(data), length, text, &text_length) &&
      text_length <= *outLength) {
    memcpy(out, text, static_cast<size_t>(text_length));
    if (text_length < *outLength) out[text_length] = 0;
    *outLength = text_length;
    result = 1;
  }
  platform::WipeMemory(text, sizeof(text));
  return result;
}

}  // namespace orvak::fact
