// What is tested on Linux only: orvak config root-path, where the registry
// store is a file of the test's own configuration (on Windows it is the
// registry of the test prefix, which every test running at once reads), and
// the progress drawn on a terminal (a pseudo-terminal here).
#include <filesystem>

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
  EXPECT_NE(result.err.find("from: registry value orvak_rootpath\\orvak_rootpath_data"),
            std::string::npos);
  const std::string store = ReadFileText(File("rooted.ini.registry.ini"));
  EXPECT_NE(store.find("orvak_rootpath_data="), std::string::npos) << store;
  EXPECT_NE(store.find(File("data")), std::string::npos) << store;
  result = Run({"--config", "rooted.ini", "info"});
  EXPECT_NE(result.out.find("root path: " + File("data") + "\n"), std::string::npos) << result.out;
}

TEST_F(OrvakTest, LongOperationsDrawProgressOnATerminalOnly) {
  std::filesystem::create_directory(File("tree"));
  for (int i = 0; i < 30; ++i) dir_.Write("tree/f" + std::to_string(i), "x");
  RunOptions options;
  options.directory = dir_.path();
  options.error_on_terminal = true;
  RunResult result = RunOrvak({"fs", "walk", "tree"}, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.err.find("\rwalking " + File("tree") + ": 30 entries"), std::string::npos)
      << result.err;
  result = RunOrvak({"fs", "copy", "tree", "copy"}, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.err.find("copying [" + std::string(30, '#') + "] 30/30 entries"),
            std::string::npos)
      << result.err;
  result = RunOrvak({"fs", "delete", "copy"}, options);
  EXPECT_NE(result.err.find("deleting [" + std::string(30, '#') + "] 30/30 entries"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(File("copy")));
  // The same commands with standard error in a file draw nothing.
  EXPECT_EQ(Run({"fs", "copy", "tree", "copy"}).err, "");
  EXPECT_EQ(Run({"fs", "delete", "copy"}).err, "");
}

}  // namespace
}  // namespace orvak::testing
