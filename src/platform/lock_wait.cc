/*
 * Holds the lock wait limit in milliseconds, either a fixed number or a callback asked anew on
 * each read, which wins while set.
 */
#include <algorithm>
#include <atomic>

#include "platform/replace_file.h"

namespace orvak::platform {
namespace {

std::atomic<int32_t> g_lock_wait_ms{kDefaultLockWaitMs};
std::atomic<LockWaitSource> g_lock_wait_source{nullptr};

}  // namespace

void SetLockWaitLimit(int32_t milliseconds) {
  g_lock_wait_source.store(nullptr, std::memory_order_relaxed);
  // Negative limits become 0: -5 is stored as 0.
  g_lock_wait_ms.store(std::max<int32_t>(milliseconds, 0), std::memory_order_relaxed);
}

void SetLockWaitSource(LockWaitSource source) {
  // A null source brings back the fixed limit last stored.
  g_lock_wait_source.store(source, std::memory_order_relaxed);
}

int32_t LockWaitLimit() {
  const LockWaitSource source = g_lock_wait_source.load(std::memory_order_relaxed);
  if (source != nullptr) return std::max<int32_t>(source(), 0);
  return g_lock_wait_ms.load(std::memory_order_relaxed);
}

}  // namespace orvak::platform
