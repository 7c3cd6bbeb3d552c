// The INI store's cache on Linux: two names are one file only when they
// lead to the same file; names that differ only in letter case are two
// files, as they are to the file system.
#include <stdint.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "inifile/ini_store_test_env.h"
#include "orvak/ini_store.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

class IniFileNamesTest : public IniStoreFixture {
 protected:
  std::string Value(const char* key) {
    std::string text;
    return ReadText(key, text, 64, "<none>") == 1 ? text : "<none>";
  }
};

TEST_F(IniFileNamesTest, NamesInOtherLetterCaseAreOtherFiles) {
  const std::string upper = dir_.Write("Up.ini", "[S]\r\nk=upper\r\n");
  const std::string lower = dir_.Write("up.ini", "[S]\r\nk=lower\r\n[T]\r\nt=1\r\n");
  store_->SetCacheMode(1);
  ASSERT_EQ(store_->SetFileSection(upper.c_str(), "S"), 1);
  ASSERT_EQ(store_->WriteString("n", "1"), 1);
  // The other file is listed, changed and selected as itself.
  EXPECT_EQ(store_->EnumSections(lower.c_str(), nullptr, 0), 2);
  EXPECT_EQ(store_->DeleteSection(lower.c_str(), "S", 1), 1);
  EXPECT_EQ(ReadFileText(lower), "[T]\r\nt=1\r\n");
  EXPECT_EQ(store_->DeleteKey(lower.c_str(), "T", "t"), 0);
  EXPECT_EQ(Value("k"), "upper");
  ASSERT_EQ(store_->SetFileSection(lower.c_str(), "T"), 1);  // writes Up.ini back
  EXPECT_EQ(Value("t"), "1");
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(upper), "[S]\r\nk=upper\r\nn=1\r\n");
  EXPECT_EQ(ReadFileText(lower), "[T]\r\nt=1\r\n");
}

// Another spelling of the loaded file's path, or a link to it, is that
// file: selecting it keeps the cache and writes nothing yet.
TEST_F(IniFileNamesTest, AnotherPathToTheLoadedFileIsTheLoadedFile) {
  const std::string file = dir_.Write("store.ini", "[S]\r\nk=1\r\n");
  const std::string link = dir_.File("link.ini");
  std::filesystem::create_symlink(file, link);
  const std::string spellings[] = {dir_.path() + "//store.ini", dir_.path() + "/./store.ini", link};
  store_->SetCacheMode(1);
  ASSERT_EQ(store_->SetFileSection(file.c_str(), "S"), 1);
  ASSERT_EQ(store_->WriteString("k", "2"), 1);
  for (const std::string& name : spellings) {
    ASSERT_EQ(store_->SetFileSection(name.c_str(), "S"), 1) << name;
    EXPECT_EQ(Value("k"), "2") << name;
    EXPECT_EQ(ReadFileText(file), "[S]\r\nk=1\r\n") << name;
  }
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file), "[S]\r\nk=2\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

}  // namespace
}  // namespace orvak::testing
