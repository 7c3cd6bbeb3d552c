/*
 * Runs orvak in a test's temporary directory, writes configurations for it and checks failed runs.
 * A test writes its files through the fixture, calls Run with names relative to that directory,
 * and hands the result to ExpectFailure or checks it itself. Run does not pick up a configuration
 * by itself: a test that wants one calls WriteConfig first and passes the file with --config.
 * Files last from one Run to the next within a test, so the order of runs matters.
 */
#include "tools/orvak_fixture.h"

#include "os/module_loader.h"
#include "support/module_paths.h"

namespace orvak::testing {

// Fills in the directory, standard input and environment, and leaves the start of the program to
// RunOrvak. It judges nothing: a failing exit code is handed back like any other.
RunResult OrvakTest::Run(const std::vector<std::string>& arguments, const std::string& input) {
  RunOptions options;
  options.input = input;
  options.directory = dir_.path();
  // The trash and temporary files of the run stay in the test's directory.
  options.environment = {"TMPDIR=" + dir_.path(), "XDG_DATA_HOME=" + dir_.File("xdg")};
  return RunOrvak(arguments, options);
}

// With the name key-a.ini, the registry store becomes key-a.ini.registry.ini, so two
// configurations in one test do not share a store.
std::string OrvakTest::WriteConfig(const std::string& name, const std::string& ini_store_lines) {
  const std::string util = UtilModulePath();
  std::string text = "[361]\nDLL=" + FactoryModulePath() + "\n";
  // The extra lines belong to [113] because they follow its DLL line directly. They must end with
  // a line end, or the header [178] would be joined to the last of them.
  text += "[113]\nDLL=" + util + "\n" + ini_store_lines;
  for (const char* id : {"178", "183"}) text += std::string("[") + id + "]\nDLL=" + util + "\n";
  text += "[991]\nFile=" + name + ".registry.ini\n";
  return dir_.Write(name, text);
}

// The empty first entry is orvak with no words at all, and each group stands before its commands.
// The list is written by hand, so a new command has to be added here for the tests that go through
// it. It is built on the first call and the reference stays valid until the program ends.
const std::vector<std::vector<std::string>>& EveryCommand() {
  static const std::vector<std::vector<std::string>> commands = {{},
                                                                 {"ini"},
                                                                 {"ini", "get"},
                                                                 {"ini", "set"},
                                                                 {"ini", "del"},
                                                                 {"ini", "keys"},
                                                                 {"ini", "sections"},
                                                                 {"ini", "list"},
                                                                 {"ini", "copy-section"},
                                                                 {"ini", "delete-section"},
                                                                 {"ini", "compare"},
                                                                 {"fs"},
                                                                 {"fs", "mkdir"},
                                                                 {"fs", "unique"},
                                                                 {"fs", "list"},
                                                                 {"fs", "walk"},
                                                                 {"fs", "copy"},
                                                                 {"fs", "move"},
                                                                 {"fs", "delete"},
                                                                 {"fs", "compare"},
                                                                 {"fs", "size"},
                                                                 {"fs", "read"},
                                                                 {"fs", "write"},
                                                                 {"text"},
                                                                 {"text", "cat"},
                                                                 {"text", "head"},
                                                                 {"text", "append"},
                                                                 {"info"},
                                                                 {"doctor"},
                                                                 {"config"},
                                                                 {"config", "root-path"}};
  return commands;
}

// Uses checks that do not stop the test, so the caller goes on after a mismatch. An empty message
// is found in any text, which leaves just the exit code to be checked.
void ExpectFailure(const RunResult& result, int exit_code, const std::string& message) {
  EXPECT_EQ(result.exit_code, exit_code) << result.err;
  EXPECT_NE(result.err.find(message), std::string::npos) << "expected \"" << message << "\" in:\n"
                                                         << result.err;
}

}  // namespace orvak::testing
