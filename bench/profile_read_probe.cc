// The anchor of the INI store's read benchmark on Windows: the system's
// profile read (platform::ReadProfileString is GetPrivateProfileStringA
// there), called in the same loop as the store's direct-mode ReadString on
// the same file. Built for Windows and run under Wine by ini_bench.
// Usage: profile_read_probe <file> <section> <key count> <calls>
// Prints the nanoseconds per call; one call before the clock starts lets
// the system parse the file first.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "platform/profile.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const char* file = argv[1];
  const char* section = argv[2];
  const long keys = atol(argv[3]);
  const long calls = atol(argv[4]);
  if (keys <= 0 || calls <= 0) return 2;
  char value[2048];
  auto read = [&](long i) {
    char key[32];
    snprintf(key, sizeof(key), "key%06ld", (i * 7919) % keys);
    return orvak::platform::ReadProfileString(section, key, "", value, sizeof(value), file);
  };
  if (read(0) <= 0) return 3;  // parses the file; a missing key means a wrong file
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < calls; ++i) read(i);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  printf("%.1f\n", std::chrono::duration<double, std::nano>(elapsed).count() / calls);
  return 0;
}
