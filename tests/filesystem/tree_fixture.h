// Small trees of real files in a test's temporary directory.
#ifndef ORVAK_TESTS_FILESYSTEM_TREE_FIXTURE_H_
#define ORVAK_TESTS_FILESYSTEM_TREE_FIXTURE_H_

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/path_rules.h"
#include "platform/shell_operation.h"
#include "support/temp_dir.h"

namespace orvak::testing {

// relative ('/' separated) in the platform's form below base.
inline std::string Below(const std::string& base, std::string relative) {
  std::replace(relative.begin(), relative.end(), '/', platform::kPathSeparator);
  return relative.empty() ? base : base + platform::kPathSeparator + relative;
}

// Writes content to base/relative, creating its directories.
inline std::string Put(const std::string& base, const std::string& relative,
                       const std::string& content) {
  const std::string path = Below(base, relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  return path;
}

inline std::string MakeDir(const std::string& base, const std::string& relative) {
  const std::string path = Below(base, relative);
  std::filesystem::create_directories(path);
  return path;
}

inline bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Every file and directory below root, '/' separated and sorted; links are
// listed, not entered.
inline std::vector<std::string> TreeOf(const std::string& root) {
  std::vector<std::string> entries;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::string relative = std::filesystem::relative(it->path(), root, error).generic_string();
    if (it->is_directory() && !it->is_symlink()) relative += '/';
    entries.push_back(relative);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// What a tree holds, entry by entry ('/' separated paths relative to root,
// links neither followed nor resolved): "d" for a directory, "f:" and the
// content for a file, "l:" and the target for a link, "o" for anything
// else. Two snapshots are equal when the trees hold the same bytes.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    const std::string relative = path.lexically_relative(root).generic_string();
    const fs::file_status status = it->symlink_status(error);
    if (fs::is_symlink(status)) {
      entries[relative] = "l:" + fs::read_symlink(path, error).string();
    } else if (fs::is_directory(status)) {
      entries[relative] = "d";
    } else if (fs::is_regular_file(status)) {
      entries[relative] = "f:" + ReadFileText(path.string());
    } else {
      entries[relative] = "o";
    }
  }
  return entries;
}

// Wine sets these for every program it runs; Windows does not.
inline bool RunningUnderWine() {
  return getenv("WINECONFIGDIR") != nullptr || getenv("WINEDATADIR") != nullptr;
}

// Double-NUL list of one name, as the shell takes it.
inline std::string ShellList(const std::string& name) { return name + std::string(1, '\0'); }

// The shell's operation on one name (to: none when empty).
inline uint32_t Shell(platform::ShellFunction function, const std::string& from,
                      const std::string& to, uint16_t flags) {
  const std::string from_list = ShellList(from);
  const std::string to_list = ShellList(to);
  return platform::RunShellOperation(function, from_list.c_str(),
                                     to.empty() ? nullptr : to_list.c_str(), flags);
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_FILESYSTEM_TREE_FIXTURE_H_
