/*
 * Gives each test a directory of its own and whole-file helpers to fill and read it. The
 * constructor makes the directory under the system's temporary path, and the destructor removes
 * the tree.
 */
#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/path_rules.h"

namespace orvak::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path candidate = base / ("orvak-test-" + std::to_string(random()));
    std::error_code error;
    // create_directory returns false for a directory that already exists, so such a name is passed
    // over and another is drawn.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      break;
    }
  }
  while (!path_.empty() && platform::IsSeparator(path_.back())) path_.pop_back();
}

TempDir::~TempDir() {
  std::error_code error;
  // The error_code overload reports a failed removal without throwing a filesystem error out of
  // the destructor.
  fs::remove_all(path_, error);
}

std::string TempDir::File(std::string_view name) const {
  return path_ + platform::kPathSeparator + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view content) const {
  std::string file = File(name);
  // Binary mode keeps line endings as given; the stream closes on return, before the caller uses
  // the path.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return file;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WaitUntilSettled() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

}  // namespace orvak::testing
