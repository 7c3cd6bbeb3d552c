// What the Linux tests of the component share: a redirected home trash.
#ifndef ORVAK_TESTS_FILESYSTEM_POSIX_FIXTURE_H_
#define ORVAK_TESTS_FILESYSTEM_POSIX_FIXTURE_H_

#include <stdlib.h>

#include <string>

#include "filesystem/component_fixture.h"

namespace orvak::testing {

// An environment variable set (or unset, for null) for the scope's
// duration.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* current = getenv(name);
    had_value_ = current != nullptr;
    if (had_value_) saved_ = current;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (had_value_) {
      setenv(name_, saved_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_value_ = false;
  std::string saved_;
};

// The home trash of the test: XDG_DATA_HOME and HOME point into the test's
// own directory, so the user's trash is never touched.
class HomeTrashTest : public FileSystemComponentTest {
 protected:
  std::string data_ = At("data");
  std::string trash_ = data_ + "/Trash";
  ScopedVariable data_home_{"XDG_DATA_HOME", data_.c_str()};
  ScopedVariable home_{"HOME", At("home").c_str()};
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_FILESYSTEM_POSIX_FIXTURE_H_
