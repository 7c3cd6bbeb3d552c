// Helpers shared by the profile tests of both platforms.
#ifndef ORVAK_TESTS_PLATFORM_PROFILE_TEST_SUPPORT_H_
#define ORVAK_TESTS_PLATFORM_PROFILE_TEST_SUPPORT_H_

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"

namespace orvak::testing {

// What a read delivered: the characters copied and the result.
struct ProfileRead {
  std::string text;
  int32_t result = -1;
};

// Runs read(out, capacity) with a buffer of capacity bytes and checks that
// nothing beyond the terminator was written.
template <typename Read>
ProfileRead ReadIntoBuffer(int32_t capacity, Read read_call) {
  std::vector<char> out(static_cast<size_t>(capacity) + 1, '#');
  ProfileRead read;
  read.result = read_call(out.data(), capacity);
  if (read.result >= 0 && read.result < capacity) {
    read.text.assign(out.data(), static_cast<size_t>(read.result));
    if (out[static_cast<size_t>(read.result)] != '\0') read.text += "<unterminated>";
  }
  if (out[static_cast<size_t>(capacity)] != '#') read.text += "<overrun>";
  return read;
}

inline ProfileRead ReadProfile(const std::string& file, const char* section, const char* key,
                               const char* default_value = "", int32_t capacity = 256) {
  return ReadIntoBuffer(capacity, [&](char* out, int32_t size) {
    return platform::ReadProfileString(section, key, default_value, out, size, file.c_str());
  });
}

// The same with ReadProfileValue, which also says whether the value is there.
inline ProfileRead ReadValueOf(const std::string& file, const char* section, const char* key,
                               int32_t capacity, bool* found) {
  return ReadIntoBuffer(capacity, [&](char* out, int32_t size) {
    return platform::ReadProfileValue(section, key, out, size, file.c_str(), found);
  });
}

// The names in a directory, sorted.
inline std::vector<std::string> DirectoryNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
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

// Overwrites bytes at offset without replacing the file.
inline void PatchInPlace(const std::string& file, std::streamoff offset, std::string_view bytes) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  stream.seekp(offset);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// True when the file can be opened for writing although it is read-only
// (a privileged user), so a refusal cannot be observed.
inline bool WritableAnyway(const std::string& file) {
  return std::ofstream(file, std::ios::binary | std::ios::app).is_open();
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_PLATFORM_PROFILE_TEST_SUPPORT_H_
