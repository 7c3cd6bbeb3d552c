// The blocks the memory service handed out, with their owners: live blocks
// and bytes per owner component ID. One ledger serves every memory service
// object of a component factory, so a block may be freed through any of
// them and outlives the service it came from.
//
// Thread safety: every member may be called from any thread.
#ifndef ORVAK_FACTORY_MEMORY_LEDGER_H_
#define ORVAK_FACTORY_MEMORY_LEDGER_H_

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <mutex>
#include <unordered_map>

namespace orvak::fact {

class MemoryLedger {
 public:
  MemoryLedger() = default;
  // Blocks still recorded are not freed: a component may still use them.
  // ReportLeaks first when they should be known.
  ~MemoryLedger() = default;
  MemoryLedger(const MemoryLedger&) = delete;
  MemoryLedger& operator=(const MemoryLedger&) = delete;

  // size bytes (aligned for any type) charged to owner, or null when size
  // is 0 or less or the memory is not there.
  void* Allocate(uint32_t owner, int32_t size);
  // Gives back a block from Allocate. False for null and for any pointer
  // that is not a live block of this ledger (nothing is freed then).
  bool Free(void* block);

  struct Usage {
    int32_t blocks = 0;
    int64_t bytes = 0;
  };
  // The live blocks and bytes charged to owner (zero when none).
  Usage OwnerUsage(uint32_t owner) const;

  // Sends one debugger-output line per owner that still has blocks, after a
  // heading line; nothing when every block was freed.
  void ReportLeaks() const;

 private:
  struct Block {
    uint32_t owner;
    size_t size;
  };

  mutable std::mutex mutex_;
  std::unordered_map<void*, Block> blocks_;
  // Ordered, so that the report lists owners by ID.
  std::map<uint32_t, Usage> usage_;
};

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_MEMORY_LEDGER_H_
