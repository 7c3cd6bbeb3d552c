// A fresh temporary directory for one test, removed with everything in it.
#ifndef ORVAK_TESTS_SUPPORT_TEMP_DIR_H_
#define ORVAK_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>
#include <string_view>

namespace orvak::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, without a trailing separator, in the platform's form.
  const std::string& path() const { return path_; }
  // path() + separator + name.
  std::string File(std::string_view name) const;
  // Writes content (bytes as given) to name; returns its full path.
  std::string Write(std::string_view name, std::string_view content) const;

 private:
  std::string path_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFileText(const std::string& path);

// Waits long enough that every file changed before the call counts as
// settled: readers that keep what they read of a file (its parsed copy, a
// configuration's values) trust a version only once its change time lies a
// few ticks of the file clock back.
void WaitUntilSettled();

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_SUPPORT_TEMP_DIR_H_
