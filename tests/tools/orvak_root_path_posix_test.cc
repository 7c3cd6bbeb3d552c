// orvak config root-path on Linux, where the registry store is a file of
// the test's own configuration. (On Windows it is the registry of the test
// prefix, which every test running at once reads.)
#include "tools/orvak_fixture.h"

namespace orvak::testing {
namespace {

TEST_F(OrvakTest, RootPathIsSetAndShownThroughTheRegistryService) {
  WriteConfig("rooted.ini");
  RunResult result = Run({"--config", "rooted.ini", "config", "root-path"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find("from: the executable's directory"), std::string::npos) << result.err;

  result = Run({"--config", "rooted.ini", "config", "root-path", "data"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, File("data") + "\n");
  EXPECT_NE(result.err.find("from: registry value orvak_rootpath\\orvak_rootpath_data"), std::string::npos);
  const std::string store = ReadFileText(File("rooted.ini.registry.ini"));
  EXPECT_NE(store.find("orvak_rootpath_data="), std::string::npos) << store;
  EXPECT_NE(store.find(File("data")), std::string::npos) << store;
  result = Run({"--config", "rooted.ini", "info"});
  EXPECT_NE(result.out.find("root path: " + File("data") + "\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace orvak::testing
