// The hash service (component 65): MD5, the 16-byte digest under which the
// INI store hides key names. It hides names; it is not a security boundary.
// Stateless: any thread may use it.
#ifndef ORVAK_FACTORY_HASH_SERVICE_H_
#define ORVAK_FACTORY_HASH_SERVICE_H_

#include "factory/factory_component.h"
#include "orvak/factory.h"
#include "orvak/ids.h"

namespace orvak::fact {

class HashService final : public ServiceComponent<HashService, IHashService, ID_HASH_SERVICE> {
 public:
  // 1 with the digest written; 0 (digest untouched) for a null digest, a
  // negative length, null data with a length above 0, or a failing
  // primitive. An empty text (length 0) has a digest like any other.
  int32_t HashData(uint8_t* digest, const void* data, int32_t length) noexcept override;
};

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_HASH_SERVICE_H_
