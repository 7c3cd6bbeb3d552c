// Names no other writer is likely to draw: the trash's entries and the
// temporary files of a writer whose usual name another user holds.
#ifndef ORVAK_OS_POSIX_RANDOM_PART_POSIX_H_
#define ORVAK_OS_POSIX_RANDOM_PART_POSIX_H_

#include <stdint.h>

namespace orvak::platform {

// A number no other try of any process is likely to draw; n tells the
// caller's tries apart.
uint64_t RandomPart(uint64_t n);

}  // namespace orvak::platform

#endif  // ORVAK_OS_POSIX_RANDOM_PART_POSIX_H_
