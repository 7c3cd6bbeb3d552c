// orvak as a whole: help, version, usage errors and their exit codes, info,
// doctor on a working and on a broken installation, the root path setting.
#include <filesystem>

#include "platform/module_loader.h"
#include "support/module_paths.h"
#include "tools/orvak_fixture.h"

namespace orvak::testing {
namespace {

TEST_F(OrvakTest, HelpOfEveryCommandGoesToStandardOutputWithExitZero) {
  for (const std::vector<std::string>& command : EveryCommand()) {
    std::string usage = "Usage: orvak";
    for (const std::string& word : command) usage += " " + word;
    std::vector<std::string> arguments = command;
    arguments.push_back("--help");
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exit_code, 0) << usage;
    EXPECT_NE(result.out.find(usage), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Exit codes: 0 success; 1 failure"), std::string::npos) << usage;
    EXPECT_EQ(result.err, "") << usage;
  }
}

TEST_F(OrvakTest, VersionIsPrinted) {
  const RunResult result = Run({"--version"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "orvak 1.0.0\n");
}

TEST_F(OrvakTest, UsageErrorsNameTheBadArgumentAndExitTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string ini = File("a.ini");
  const Case cases[] = {
      {{}, "orvak: a command is required"},
      {{"frob"}, "orvak: unknown command 'frob' (one of: ini, fs, text, info, doctor, config)"},
      {{"ini", "frob"}, "orvak ini: unknown command 'frob' (one of: get, set, del,"},
      {{"fs", "frob"}, "orvak fs: unknown command 'frob'"},
      {{"ini", "get", ini, "s"}, "KEY is required"},
      {{"ini", "get", ini, "s", "k", "--bogus"}, "--bogus"},
      {{"ini", "set", ini, "s", "k", "12x", "--int"}, "bad number '12x' for VALUE"},
      {{"ini", "set", ini, "s", "k", "4294967296", "--uint"}, "bad number '4294967296' for VALUE"},
      {{"ini", "set", ini, "s", "k", "2147483648", "--int"}, "bad number '2147483648' for VALUE"},
      {{"ini", "set", ini, "s", "k"}, "VALUE or --value-stdin is required"},
      {{"ini", "set", ini, "s", "k", "v", "--value-stdin"}, "excludes"},
      {{"ini", "get", ini, "s", "k", "--int", "--uint"}, "excludes"},
      {{"--config", "missing.ini", "info"}, "--config missing.ini: no such file"},
      {{"fs", "mkdir"}, "DIR is required"},
      {{"text", "head", ini, "-n", "many"}, "many"},
  };
  dir_.Write("a.ini", "[s]\nk=1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult result = Run(c.arguments);
    ExpectFailure(result, 2, c.message);
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(OrvakTest, DoctorFindsAWorkingInstallation) {
  const RunResult result = Run({"doctor"});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  for (const char* line : {"component module: ", "  component IDs: 113 178 183",
                           "  found: Orvak.ini beside the orvak executable",
                           "factory module: ", "  named by: [361] DLL=OrvFact", "  loads: yes",
                           "created by the module: yes; "
                           "through the factory: yes",
                           "  991 registry: created", "root path: ", "doctor: everything works"}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
  }
  EXPECT_EQ(result.out.find("PROBLEM"), std::string::npos) << result.out;
}

TEST_F(OrvakTest, InfoTellsTheConfigurationNamedAndTheRedirectFollowed) {
  const std::string target = WriteConfig("target.ini");
  const std::string start = dir_.Write("start.ini", "[Redirect]\nPath=target.ini\n");
  const RunResult result = Run({"--config", "start.ini", "info"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(
      result.out.find("configuration: " + target +
                      "\n  found: named with --config\n  redirected: " + start + " -> " + target),
      std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("  reads configuration: " + target), std::string::npos) << result.out;
}

// A copy of orvak and the component module without the factory module
// beside them: doctor says which module does not load and the system's
// reason, and exits 1; with no Orvak.ini at all it says so.
TEST_F(OrvakTest, DoctorReportsAMissingFactoryModuleWithTheSystemsReason) {
  namespace stdfs = std::filesystem;
  const stdfs::path copy = stdfs::path(dir_.path()) / "install";
  stdfs::create_directory(copy);
  const stdfs::path orvak = stdfs::path(OrvakPath());
  stdfs::copy_file(orvak, copy / orvak.filename());
  stdfs::copy_file(UtilModulePath(), copy / platform::kUtilModuleName);
  stdfs::copy_file(BinFile("Orvak.ini"), copy / "Orvak.ini");
  RunOptions options;
  options.executable = (copy / orvak.filename()).string();
  options.directory = dir_.path();

  RunResult result = RunOrvak({"doctor"}, options);
  EXPECT_EQ(result.exit_code, 1) << result.out;
  EXPECT_NE(result.out.find("PROBLEM: the factory module " +
                            (copy / platform::kFactoryModuleName).string() + " cannot be used: "),
            std::string::npos)
      << result.out;
  // dlerror names the file; Windows gives its error code and message.
  EXPECT_TRUE(result.out.find("No such file") != std::string::npos ||
              result.out.find("error 126") != std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("doctor: "), std::string::npos);

  stdfs::remove(copy / "Orvak.ini");
  result = RunOrvak({"doctor"}, options);
  EXPECT_EQ(result.exit_code, 1) << result.out;
  EXPECT_NE(result.out.find("Orvak.ini does not exist"), std::string::npos) << result.out;
}

TEST_F(OrvakTest, DoctorReportsACipherKeyOfTheWrongLength) {
  WriteConfig("short-key.ini", "CipherKey=short\n");
  const RunResult result = Run({"--config", "short-key.ini", "doctor"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(
      result.out.find("[113] CipherKey in " + File("short-key.ini") + " is 5 characters long"),
      std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace orvak::testing
