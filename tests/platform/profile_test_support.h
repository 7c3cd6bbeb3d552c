// Helpers shared by the profile tests of both platforms.
#ifndef ORVAK_TESTS_PLATFORM_PROFILE_TEST_SUPPORT_H_
#define ORVAK_TESTS_PLATFORM_PROFILE_TEST_SUPPORT_H_

#include <stdint.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace orvak::testing {

// What a read delivered: the characters copied and the result.
struct ProfileRead {
  std::string text;
  int32_t result = -1;
};

// Reads with a buffer of capacity bytes and checks that nothing beyond the
// terminator was written.
inline ProfileRead ReadProfile(const std::string& file, const char* section, const char* key,
                               const char* default_value = "", int32_t capacity = 256) {
  std::vector<char> out(static_cast<size_t>(capacity) + 1, '#');
  ProfileRead read;
  read.result =
      platform::ReadProfileString(section, key, default_value, out.data(), capacity, file.c_str());
  if (read.result >= 0 && read.result < capacity) {
    read.text.assign(out.data(), static_cast<size_t>(read.result));
    if (out[static_cast<size_t>(read.result)] != '\0') read.text += "<unterminated>";
  }
  if (out[static_cast<size_t>(capacity)] != '#') read.text += "<overrun>";
  return read;
}

// Wine sets these for every program it runs; Windows does not.
inline bool RunningUnderWine() {
  return getenv("WINECONFIGDIR") != nullptr || getenv("WINEDATADIR") != nullptr;
}

// Moves the file's modification time into the past.
inline void AgeFile(const std::string& file, std::chrono::hours age) {
  namespace fs = std::filesystem;
  fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

// True when the file can be opened for writing although it is read-only
// (a privileged user), so a refusal cannot be observed.
inline bool WritableAnyway(const std::string& file) {
  return std::ofstream(file, std::ios::binary | std::ios::app).is_open();
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_PLATFORM_PROFILE_TEST_SUPPORT_H_
