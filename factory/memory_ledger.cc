/*
 * Hands out malloc blocks and remembers the owner and size of each, so that a bare address is
 * enough to free a block and correct its owner's totals. Allocate and Free change both maps under
 * one hold of mutex_, and the queries read under the same mutex.
 */
#include "factory/memory_ledger.h"

#include <inttypes.h>
#include <stdlib.h>

#include <new>

#include "base/debug_print.h"

namespace orvak::fact {

void* MemoryLedger::Allocate(uint32_t owner, int32_t size) {
  if (size <= 0) return nullptr;
  void* block = malloc(static_cast<size_t>(size));
  if (block == nullptr) return nullptr;
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.emplace(block, Block{owner, static_cast<size_t>(size)});
    Usage& usage = usage_[owner];
    usage.blocks += 1;
    usage.bytes += size;
  } catch (const std::bad_alloc&) {
    // Not recorded, so it could never be freed: give it back at once.
    free(block);
    return nullptr;
  }
  return block;
}

bool MemoryLedger::Free(void* block) {
  if (block == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = blocks_.find(block);
    // The address is only looked up, never read through, so a pointer from elsewhere is refused
    // without touching its memory.
    if (found == blocks_.end()) return false;
    auto usage = usage_.find(found->second.owner);
    usage->second.blocks -= 1;
    usage->second.bytes -= static_cast<int64_t>(found->second.size);
    // Owners without blocks are removed, so an empty usage_ tells ReportLeaks that there is
    // nothing to report.
    if (usage->second.blocks == 0) usage_.erase(usage);
    blocks_.erase(found);
  }
  // The record has to go before the memory does: once freed, the address may be given to another
  // thread, whose emplace would then meet the old entry.
  free(block);
  return true;
}

MemoryLedger::Usage MemoryLedger::OwnerUsage(uint32_t owner) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = usage_.find(owner);
  return found == usage_.end() ? Usage{} : found->second;
}

void MemoryLedger::ReportLeaks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (usage_.empty()) return;
  DebugPrint("OrvFact[Error]: memory still allocated at unload, by owner:\n");
  for (const auto& [owner, usage] : usage_) {
    DebugPrint("OrvFact[Error]: owner %u: %d blocks, %" PRId64 " bytes\n", owner, usage.blocks,
               usage.bytes);
  }
}

}  // namespace orvak::fact
