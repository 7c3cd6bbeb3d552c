// Makes a file read-only for the life of the object: the read-only attribute
// on Windows, no write permission bit on Linux. Writable again afterwards,
// so that its temporary directory can be removed.
#ifndef ORVAK_TESTS_PLATFORM_READ_ONLY_FILE_H_
#define ORVAK_TESTS_PLATFORM_READ_ONLY_FILE_H_

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace orvak::testing {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
    namespace fs = std::filesystem;
    fs::permissions(path_,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  ~ReadOnlyFile() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_PLATFORM_READ_ONLY_FILE_H_
