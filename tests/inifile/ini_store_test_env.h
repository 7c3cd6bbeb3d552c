// What the INI store tests of one program share: both real modules loaded
// once, under a configuration in a temporary directory whose "root"
// subdirectory is the root path, and the log the configuration names.
#ifndef ORVAK_TESTS_INIFILE_INI_STORE_TEST_ENV_H_
#define ORVAK_TESTS_INIFILE_INI_STORE_TEST_ENV_H_

#include <string>

#include "gtest/gtest.h"
#include "inifile/ini_host.h"
#include "orvak/ini_store.h"
#include "support/temp_dir.h"

namespace orvak::testing {

// The cipher key the configuration sets.
inline constexpr char kTestCipherKey[] = "Test-Key:16chars";

class IniTestEnv {
 public:
  static IniTestEnv& Get();

  const TempDir& base() const { return base_; }
  const std::string& root() const { return root_; }
  const std::string& config() const { return config_; }
  const IniHost& host() const { return *host_; }
  // The whole log so far.
  std::string LogText() const;

 private:
  IniTestEnv();

  TempDir base_;
  std::string root_;
  std::string config_;
  IniHost* host_ = nullptr;  // kept for the process, like the modules
};

// A fixture with a fresh store (ended with Release), a temporary directory
// and the log lines written during the test.
class IniStoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The log lines written since SetUp.
  std::string NewLog() const;
  // Selects file_ and section "Main" (or the given ones); asserts success.
  void Select(const char* section = "Main");
  // ReadString into a buffer of capacity bytes that holds fill before the
  // call; returns the result and sets text to the buffer.
  int32_t ReadText(const char* key, std::string& text, int32_t capacity = 1024,
                   const char* default_value = "", const char* fill = "");

  // Writes each value under a key of its own ("key<index>"), reads it back
  // at once and again once all are written: the same text each time.
  template <size_t kCount>
  void ExpectRoundTrips(const std::string (&values)[kCount]) {
    ExpectRoundTrips(values, kCount);
  }
  void ExpectRoundTrips(const std::string* values, size_t count);

  IIniStore* store_ = nullptr;
  TempDir dir_;
  std::string file_;

 private:
  size_t log_start_ = 0;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_INIFILE_INI_STORE_TEST_ENV_H_
