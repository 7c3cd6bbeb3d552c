/*
 * Mixes the clock, the process id, the caller's n and a process-wide counter into one 64-bit
 * number.
 */
#include "os/posix/random_part_posix.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

namespace orvak::platform {

uint64_t RandomPart(uint64_t n) {
  // Shared by all threads: calls that read the same time with the same n still differ.
  static std::atomic<uint64_t> counter{0};
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
               (static_cast<uint64_t>(getpid()) << 48) ^ (n << 20) ^ counter.fetch_add(1);
  // splitmix64's finaliser
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace orvak::platform
