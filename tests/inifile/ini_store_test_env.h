// What the INI store tests of one program share: both real modules loaded
// once, under a configuration in a temporary directory whose "root"
// subdirectory is the root path, and the log the configuration names.
#ifndef ORVAK_TESTS_INIFILE_INI_STORE_TEST_ENV_H_
#define ORVAK_TESTS_INIFILE_INI_STORE_TEST_ENV_H_

#include <stddef.h>

#include <string>
#include <vector>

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

// The lines of text, each with its line break (CR LF, CR or LF; the last
// may have none).
std::vector<std::string> LinesOf(const std::string& text);

// How after differs from before, in whole lines of before (a line's break
// is part of it): not at all; one line removed; one line replaced by other
// text that keeps its line break; lines added at one place (*added, when
// not null, receives how many; a last line without a break that lines
// follow gets one); or otherwise. A byte order mark both begin with is no
// line.
enum class LineEdit { kNone, kRemoved, kReplaced, kAdded, kOther };
LineEdit EditBetween(const std::string& before, const std::string& after, size_t* added = nullptr);

// text with CR, LF, NUL and other control bytes spelled out, and runs of
// more than 16 of one character as "c{count}", for messages.
std::string Escaped(const std::string& text);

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
