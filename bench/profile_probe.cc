// The anchor of the INI store's direct-mode benchmark on Windows: the
// system's profile functions (platform::ReadProfileString and
// WriteProfileString are GetPrivateProfileStringA and
// WritePrivateProfileStringA there), called in the same loop as the store's
// ReadString or WriteString on the same file. Built for Windows and run
// under Wine by ini_bench.
// Usage: profile_probe read|write <file> <section> <key count> <calls>
// Prints the nanoseconds per call. A read first reads once, so the system
// has parsed the file before the clock starts; a write changes the value of
// one of the first 100 keys each call, as the store's loop does.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>

#include "bench/key_names.h"
#include "platform/profile.h"

using orvak::bench::KeyName;

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const bool write = strcmp(argv[1], "write") == 0;
  if (!write && strcmp(argv[1], "read") != 0) return 2;
  const char* file = argv[2];
  const char* section = argv[3];
  const long keys = atol(argv[4]);
  const long calls = atol(argv[5]);
  if (keys <= 0 || calls <= 0) return 2;
  char value[2048];
  auto call = [&](long i) {
    if (write) {
      return orvak::platform::WriteProfileString(section, KeyName(i % 100).c_str(),
                                                 std::to_string(i).c_str(), file)
                 ? 1
                 : 0;
    }
    return static_cast<int>(orvak::platform::ReadProfileString(
        section, KeyName((i * 7919) % keys).c_str(), "", value, sizeof(value), file));
  };
  if (call(0) <= 0) return 3;  // a missing key or a refused write means a wrong file
  const auto start = std::chrono::steady_clock::now();
  for (long i = 1; i <= calls; ++i) call(i);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  printf("%.1f\n", std::chrono::duration<double, std::nano>(elapsed).count() / calls);
  return 0;
}
