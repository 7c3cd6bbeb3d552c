// The encryption service (component 64): the sealed blobs of
// factory/sealed_blob.h under the caller's 16-byte key. The service keeps
// the primitives prepared for the last key it was given (wiped when another
// key comes or the service ends), so that calls under one key set nothing
// up; it logs nothing. Any thread may use it: one lock guards the prepared
// state.
#ifndef ORVAK_FACTORY_CRYPT_SERVICE_H_
#define ORVAK_FACTORY_CRYPT_SERVICE_H_

#include <mutex>
#include <optional>

#include "factory/factory_component.h"
#include "factory/sealed_blob.h"
#include "orvak/factory.h"
#include "orvak/ids.h"

namespace orvak::fact {

class CryptService final : public ServiceComponent<CryptService, ICryptService, ID_CRYPT_SERVICE> {
 public:
  int32_t GetCipherLength(int32_t plainLength) noexcept override;
  // A text of 0 to 480 bytes; null data only with length 0. Failure (0)
  // leaves out and *outLength untouched.
  int32_t EncryptData(const void* data, int32_t length, const uint8_t* key, uint8_t* out,
                      int32_t* outLength) noexcept override;
  // Writes the text, and a terminating zero when *outLength leaves room for
  // it; *outLength receives the text's length. Failure (0) leaves out and
  // *outLength untouched, also when the text does not fit.
  int32_t DecryptData(const void* data, int32_t length, const uint8_t* key, uint8_t* out,
                      int32_t* outLength) noexcept override;

 private:
  // The sealer of key, prepared when key is not the last one; null when it
  // cannot be prepared. Call with mutex_ held.
  BlobSealer* SealerFor(const uint8_t* key);

  std::mutex mutex_;
  std::optional<BlobSealer> sealer_;
};

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_CRYPT_SERVICE_H_
