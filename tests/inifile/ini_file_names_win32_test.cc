// The INI store's cache on Windows: file names match ignoring letter case
// and surrounding spaces, as the system's names do.
#include <stdint.h>

#include <string>

#include "gtest/gtest.h"
#include "inifile/ini_store_test_env.h"
#include "orvak/ini_store.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

class IniFileNamesTest : public IniStoreFixture {};

TEST_F(IniFileNamesTest, NamesInOtherLetterCaseAreTheLoadedFile) {
  const std::string file = dir_.Write("Up.ini", "[S]\r\nk=1\r\n[T]\r\nt=1\r\n");
  std::string other = file;
  other.replace(other.size() - 6, 2, "UP");
  store_->SetCacheMode(1);
  ASSERT_EQ(store_->SetFileSection(file.c_str(), "S"), 1);
  EXPECT_EQ(store_->DeleteSection(other.c_str(), "T", 1), 1);
  EXPECT_EQ(ReadFileText(file), "[S]\r\nk=1\r\n[T]\r\nt=1\r\n");  // in the cache until the flush
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file), "[S]\r\nk=1\r\n");
}

}  // namespace
}  // namespace orvak::testing
