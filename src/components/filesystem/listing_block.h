// A block of DirEntryRecords from the memory service, given back when it
// goes out of scope.
#ifndef ORVAK_COMPONENTS_FILESYSTEM_LISTING_BLOCK_H_
#define ORVAK_COMPONENTS_FILESYSTEM_LISTING_BLOCK_H_

#include <stdint.h>

#include "orvak/file_system.h"
#include "orvak/ids.h"
#include "runtime/record_block.h"
#include "runtime/service_cache.h"

namespace orvak {

class ListingBlock : public RecordBlock<DirEntryRecord> {
 public:
  // count zero-filled records charged to the file-system component;
  // records() is null when count is not positive, the block would exceed
  // 2^31 bytes or the memory service has none.
  ListingBlock(ServiceCache& cache, int32_t count)
      : RecordBlock<DirEntryRecord>(cache, count, ID_FILE_SYSTEM) {}
};

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_FILESYSTEM_LISTING_BLOCK_H_
