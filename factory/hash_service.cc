/*
 * Checks the arguments of a digest request and computes the MD5 into a local array first, so that
 * a failing primitive leaves the caller's digest as it was.
 */
#include "factory/hash_service.h"

#include <string.h>

#include "platform/crypto.h"

namespace orvak::fact {

int32_t HashService::HashData(uint8_t* digest, const void* data, int32_t length) noexcept {
  if (digest == nullptr || length < 0 || (data == nullptr && length > 0)) return 0;
  uint8_t computed[platform::kMd5Size];
  if (!platform::Md5(data, static_cast<size_t>(length), computed)) return 0;
  memcpy(digest, computed, sizeof(computed));
  return 1;
}

}  // namespace orvak::fact
