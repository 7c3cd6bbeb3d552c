// Buffer sizes that both modules and their callers share.
#ifndef ORVAK_BASE_LIMITS_H_
#define ORVAK_BASE_LIMITS_H_

#include <stdint.h>

namespace orvak {

// Capacity of every path buffer: at most 259 characters and the terminator.
constexpr int32_t kMaxPathBuffer = 260;

}  // namespace orvak

#endif  // ORVAK_BASE_LIMITS_H_
