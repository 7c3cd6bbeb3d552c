#include "os/huge_pages.h"

#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

namespace orvak::platform {
namespace {

// Two huge pages: a smaller buffer holds at most one whole one.
constexpr size_t kLargeBuffer = size_t{4} << 20;

}  // namespace

void PreferHugePages(void* data, size_t size) {
  if (data == nullptr || size < kLargeBuffer) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + page - 1) & ~(page - 1);
  const uintptr_t last = (begin + size) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace orvak::platform
