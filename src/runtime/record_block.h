// RecordBlock: records of an interface's fixed layout in a block of the
// memory service (3), given back when the block goes out of scope.
#ifndef ORVAK_RUNTIME_RECORD_BLOCK_H_
#define ORVAK_RUNTIME_RECORD_BLOCK_H_

#include <stdint.h>

#include <limits>

#include "runtime/service_cache.h"

namespace orvak {

template <class Record>
class RecordBlock {
 public:
  // count zero-filled records charged to owner_id; records() is null when
  // count is not positive, the block would exceed 2^31 bytes or the memory
  // service has none.
  RecordBlock(ServiceCache& cache, int32_t count, uint32_t owner_id) : cache_(cache) {
    constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(Record));
    constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max() / kRecordSize;
    if (count <= 0 || count > kMaxCount) return;
    void* block = nullptr;
    if (cache_.AllocateMemory(&block, count * kRecordSize, 1, owner_id) != 0) {
      records_ = static_cast<Record*>(block);
    }
  }
  ~RecordBlock() {
    if (records_ != nullptr) cache_.FreeMemory(records_);
  }
  RecordBlock(const RecordBlock&) = delete;
  RecordBlock& operator=(const RecordBlock&) = delete;

  Record* records() const { return records_; }

 private:
  ServiceCache& cache_;
  Record* records_ = nullptr;
};

}  // namespace orvak

#endif  // ORVAK_RUNTIME_RECORD_BLOCK_H_
