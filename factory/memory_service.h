// The memory service (component 3): blocks charged to the calling component
// through the factory's MemoryLedger. The ledger must outlive the service.
// One object is used by one thread at a time; the ledger is shared safely.
#ifndef ORVAK_FACTORY_MEMORY_SERVICE_H_
#define ORVAK_FACTORY_MEMORY_SERVICE_H_

#include "factory/factory_component.h"
#include "factory/memory_ledger.h"
#include "orvak/factory.h"
#include "orvak/ids.h"

namespace orvak::fact {

class MemoryService final
    : public ServiceComponent<MemoryService, IMemoryService, ID_MEMORY_SERVICE> {
 public:
  explicit MemoryService(MemoryLedger& ledger) : ledger_(ledger) {}

  void* Allocate(uint32_t ownerId, int32_t size) noexcept override;
  int32_t Free(void* block) noexcept override;
  int32_t GetOwnerUsage(uint32_t ownerId, int32_t* blocks, int64_t* bytes) noexcept override;

 private:
  MemoryLedger& ledger_;
};

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_MEMORY_SERVICE_H_
