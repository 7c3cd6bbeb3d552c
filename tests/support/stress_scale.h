// How many times longer the long tests run: ORVAK_STRESS_SCALE (a whole
// number from 1, 1 when unset), which scripts/stress.sh sets to run
// thousands of kills and many writers where the test command runs a few.
#ifndef ORVAK_TESTS_SUPPORT_STRESS_SCALE_H_
#define ORVAK_TESTS_SUPPORT_STRESS_SCALE_H_

#include <stdlib.h>

namespace orvak::testing {

inline int StressScale() {
  const char* text = getenv("ORVAK_STRESS_SCALE");
  const long scale = text != nullptr ? strtol(text, nullptr, 10) : 1;
  return scale >= 1 && scale <= 1000 ? static_cast<int>(scale) : 1;
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_SUPPORT_STRESS_SCALE_H_
