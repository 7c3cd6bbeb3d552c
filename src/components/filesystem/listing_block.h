// A block of DirEntryRecords from the memory service, given back when it
// goes out of scope.
#ifndef ORVAK_COMPONENTS_FILESYSTEM_LISTING_BLOCK_H_
#define ORVAK_COMPONENTS_FILESYSTEM_LISTING_BLOCK_H_

#include <stdint.h>

#include "orvak/file_system.h"
#include "runtime/service_cache.h"

namespace orvak {

class ListingBlock {
 public:
  // count zero-filled records charged to the file-system component;
  // records() is null when count is not positive, the block would exceed
  // 2^31 bytes or the memory service has none.
  ListingBlock(ServiceCache& cache, int32_t count);
  ~ListingBlock();
  ListingBlock(const ListingBlock&) = delete;
  ListingBlock& operator=(const ListingBlock&) = delete;

  DirEntryRecord* records() const { return records_; }

 private:
  ServiceCache& cache_;
  DirEntryRecord* records_ = nullptr;
};

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_FILESYSTEM_LISTING_BLOCK_H_
