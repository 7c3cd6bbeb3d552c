// The key names of the INI benchmark files, shared by the benchmarks and
// the Windows probe that runs the same loops under Wine.
#ifndef ORVAK_BENCH_KEY_NAMES_H_
#define ORVAK_BENCH_KEY_NAMES_H_

#include <stdio.h>

#include <string>

namespace orvak::bench {

inline std::string KeyName(long i) {
  char key[32];
  snprintf(key, sizeof(key), "key%06ld", i);
  return key;
}

}  // namespace orvak::bench

#endif  // ORVAK_BENCH_KEY_NAMES_H_
