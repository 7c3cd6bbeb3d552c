/*
 * Forwards allocation, release and usage queries to the ledger, turning its answers into 1 or 0
 * where the interface returns a status.
 */
#include "factory/memory_service.h"

namespace orvak::fact {

void* MemoryService::Allocate(uint32_t ownerId, int32_t size) noexcept {
  return ledger_.Allocate(ownerId, size);
}

int32_t MemoryService::Free(void* block) noexcept { return ledger_.Free(block) ? 1 : 0; }

int32_t MemoryService::GetOwnerUsage(uint32_t ownerId, int32_t* blocks, int64_t* bytes) noexcept {
  // Checked before the query, so a refused call writes neither output.
  if (blocks == nullptr || bytes == nullptr) return 0;
  MemoryLedger::Usage usage = ledger_.OwnerUsage(ownerId);
  *blocks = usage.blocks;
  *bytes = usage.bytes;
  return 1;
}

}  // namespace orvak::fact
