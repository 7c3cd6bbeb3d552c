/*
 * Takes a block of directory records from the memory service on construction and gives it back on
 * destruction, so a listing lives as long as its scope.
 */
#include "components/filesystem/listing_block.h"

#include <limits>

#include "orvak/ids.h"

namespace orvak {

ListingBlock::ListingBlock(ServiceCache& cache, int32_t count) : cache_(cache) {
  constexpr int32_t kMaxCount =
      std::numeric_limits<int32_t>::max() / static_cast<int32_t>(sizeof(DirEntryRecord));
  // The upper bound keeps the byte count passed below within int32_t.
  if (count <= 0 || count > kMaxCount) return;
  void* block = nullptr;
  if (cache_.AllocateMemory(&block, count * static_cast<int32_t>(sizeof(DirEntryRecord)), 1,
                            ID_FILE_SYSTEM) != 0) {
    records_ = static_cast<DirEntryRecord*>(block);
  }
}

ListingBlock::~ListingBlock() {
  if (records_ != nullptr) cache_.FreeMemory(records_);
}

}  // namespace orvak
