// orvak as a whole: help, version, usage errors and their exit codes, info,
// doctor on a working and on a broken installation, the root path setting.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "os/module_loader.h"
#include "platform/path_rules.h"
#include "support/module_paths.h"
#include "tools/orvak_fixture.h"

namespace orvak::testing {
namespace {

TEST_F(OrvakTest, HelpOfEveryCommandGoesToStandardOutputWithExitZero) {
  // The expected usage line is built from the words of the command, so {"ini", "get"} must print
  // "Usage: orvak ini get". A command added to EveryCommand is covered here without further work.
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
  // Compares the whole output, newline included, so this line has to change together with the
  // version number.
  EXPECT_EQ(result.out, "orvak 1.0.0\n");
}

TEST_F(OrvakTest, UsageErrorsNameTheBadArgumentAndExitTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string ini = File("a.ini");
  // The messages are the part of the error text that must appear, some only a piece of it.
  // 4294967296 is 2^32, one more than --uint can hold, and 2147483648 is 2^31, one more than --int
  // can hold. The row with 12x shows that digits followed by other text are refused and not cut to
  // 12.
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
  // The file named by ini has to exist, so that the commands fail because of their arguments and
  // not because the file cannot be read.
  dir_.Write("a.ini", "[s]\nk=1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult result = Run(c.arguments);
    ExpectFailure(result, 2, c.message);
    // A usage error prints nothing on standard output, so a script that captures the output does
    // not take the message for a result.
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(OrvakTest, DoctorFindsAWorkingInstallation) {
  const RunResult result = Run({"doctor"});
  // The installation under test has one warning, for the default cipher key, and the exit code is
  // still 0: warnings do not count as problems.
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  // Each text is searched for on its own, so their order in the output is not checked. The leading
  // spaces belong to the texts and pin the indentation of the detail lines. Neighbouring literals
  // without a comma between them form one text, as with the two halves of "created by the module".
  for (const char* line : {"component module: ", "  component IDs: 113 178 183",
                           "  found: Orvak.ini beside the orvak executable",
                           "factory module: ", "  named by: [361] DLL=OrvFact", "  loads: yes",
                           "created by the module: yes; "
                           "through the factory: yes",
                           "  991 registry: created", "root path: ",
                           "  WARNING: the INI store enciphers values with the build's default key",
                           "doctor: no problems, 1 warning(s) above"}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
  }
  EXPECT_EQ(result.out.find("PROBLEM"), std::string::npos) << result.out;
}

TEST_F(OrvakTest, InfoTellsTheConfigurationNamedAndTheRedirectFollowed) {
  const std::string target = WriteConfig("target.ini");
  // Path holds a bare file name, while the output is expected to give the full path of target.ini.
  // The test thus covers resolving a relative redirect as well as following it.
  const std::string start = dir_.Write("start.ini", "[Redirect]\nPath=target.ini\n");
  const RunResult result = Run({"--config", "start.ini", "info"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // One text across three lines, so it also fixes their order: the file finally used, how the
  // first one was named, and the step from start to target.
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
  // The installation is put together in a directory of its own, because the test leaves out one
  // module and later deletes Orvak.ini. The build's own files stay as they are for the other
  // tests.
  const stdfs::path copy = stdfs::path(dir_.path()) / "install";
  stdfs::create_directory(copy);
  const stdfs::path orvak = stdfs::path(OrvakPath());
  // Keeps the file name the executable already has, so a suffix such as .exe is kept where the
  // platform uses one.
  stdfs::copy_file(orvak, copy / orvak.filename());
  stdfs::copy_file(UtilModulePath(), copy / platform::kUtilModuleName);
  stdfs::copy_file(BinFile("Orvak.ini"), copy / "Orvak.ini");
  RunOptions options;
  // Runs the copy and not the built orvak: what counts is what lies beside the executable, and
  // only the copy has no factory module beside it. The run directory is the parent of install, so
  // Orvak.ini is not in it.
  options.executable = (copy / orvak.filename()).string();
  options.directory = dir_.path();

  RunResult result = RunOrvak({"doctor"}, options);
  EXPECT_EQ(result.exit_code, 1) << result.out;
  // The text stops at the colon, because the reason that follows comes from the system and differs
  // between platforms. The check below accepts either wording.
  EXPECT_NE(result.out.find("PROBLEM: the factory module " +
                            (copy / platform::kFactoryModuleName).string() + " cannot be used: "),
            std::string::npos)
      << result.out;
  // dlerror names the file; Windows gives its error code and message.
  EXPECT_TRUE(result.out.find("No such file") != std::string::npos ||
              result.out.find("error 126") != std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("doctor: "), std::string::npos);

  // The second run uses the same copy, now without its configuration. The exit code is 1 again,
  // but the output must now name Orvak.ini as what does not exist.
  stdfs::remove(copy / "Orvak.ini");
  result = RunOrvak({"doctor"}, options);
  EXPECT_EQ(result.exit_code, 1) << result.out;
  EXPECT_NE(result.out.find("Orvak.ini does not exist"), std::string::npos) << result.out;
}

// The build's default cipher key is public: doctor passes but warns that
// encrypted values are only obfuscated, and says how to set a key; a key
// under a second [113] header, which the store never reads, is named too.
TEST_F(OrvakTest, DoctorWarnsOfThePublicDefaultKeyAndOfAnIgnoredOne) {
  // lines is the text handed to WriteConfig for the file. default_key and ignored_key say which of
  // the two warnings must appear; they are independent, and second-key.ini expects both.
  struct Case {
    const char* name;
    const char* lines;
    bool default_key;
    bool ignored_key;
  };
  // The keys given here are 16 characters long, so none of the rows runs into the problem of a
  // wrong length. In second-key.ini the key does not count, so the default key is in use and
  // reported as well. In both-keys.ini the second entry is written in lower case and must still be
  // found.
  const Case cases[] = {
      {"own-key.ini", "CipherKey=k3y-of-16-chars!\n", false, false},
      {"no-key.ini", "", true, false},
      {"second-key.ini", "[113]\nCipherKey=k3y-of-16-chars!\n", true, true},
      {"both-keys.ini", "CipherKey=k3y-of-16-chars!\n[113]\ncipherkey=another-16-chars\n", false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig(c.name, c.lines);
    const RunResult result = Run({"--config", c.name, "doctor"});
    // Neither warning changes the exit code, not even when both appear.
    EXPECT_EQ(result.exit_code, 0) << result.out;
    const bool warned_default =
        result.out.find(
            "WARNING: the INI store enciphers values with the build's default key, "
            "which is public: encrypted values are only obfuscated until [113] "
            "CipherKey is set in " +
            File(c.name)) != std::string::npos;
    // Comparing two booleans checks both directions: the warning must be there when expected and
    // must not be there otherwise. The checks below work the same way.
    EXPECT_EQ(warned_default, c.default_key) << result.out;
    // The command that sets a key is offered only together with the default key warning. With
    // both-keys.ini the store has a key already, so the command must not appear.
    EXPECT_EQ(
        result.out.find("orvak ini set " + File(c.name) + " 113 CipherKey") != std::string::npos,
        c.default_key)
        << result.out;
    EXPECT_EQ(result.out.find("WARNING: " + File(c.name) +
                              " has 1 CipherKey entry under a second [113] header, which the "
                              "store ignores") != std::string::npos,
              c.ignored_key)
        << result.out;
    // The number in the last line of the output must match the warnings above it: 0 for
    // own-key.ini, which prints "everything works" instead, 1 for no-key.ini and both-keys.ini, 2
    // for second-key.ini.
    const int warnings = (c.default_key ? 1 : 0) + (c.ignored_key ? 1 : 0);
    EXPECT_NE(result.out.find(warnings == 0 ? std::string("doctor: everything works")
                                            : "doctor: no problems, " + std::to_string(warnings) +
                                                  " warning(s) above"),
              std::string::npos)
        << result.out;
  }
}

TEST_F(OrvakTest, DoctorReportsACipherKeyOfTheWrongLength) {
  // A key of the wrong length is a problem with exit code 1, whereas no key at all is only a
  // warning. The 5 in the expected message is the length of "short".
  WriteConfig("short-key.ini", "CipherKey=short\n");
  const RunResult result = Run({"--config", "short-key.ini", "doctor"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(
      result.out.find("[113] CipherKey in " + File("short-key.ini") + " is 5 characters long"),
      std::string::npos)
      << result.out;
}

// doctor explains a configuration the way the modules follow it: a chain
// they cannot follow or a path too long for them is a problem, a cipher key
// that is there but empty is no key rather than the default, and a module
// entry resolves by the modules' reading of NotUseDefaultDllPath.
TEST_F(OrvakTest, DoctorExplainsTheConfigurationAsTheModulesFollowIt) {
  namespace stdfs = std::filesystem;
  const stdfs::path factory(FactoryModulePath());
  // The name alone has 304 characters before the directory is added. No file is created under it;
  // the rows only mention it in a configuration.
  const std::string long_name = File(std::string(300, 'x') + ".ini");
  // present holds texts that must appear in the output and absent texts that must not. The second
  // list guards against follow-up messages, such as a default key warning for a key that is there
  // but empty.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // raw files besides the config
    std::vector<std::string> present;
    std::vector<std::string> absent;
    int exit_code;
  };
  // The two cycle files redirect to each other, so no configuration is reached and neither a
  // module nor a key can be named. In default-dll-path.ini the value of NotUseDefaultDllPath is a
  // 1 followed by more text, and the factory module must still be found under DllPath. The entries
  // for 113, 178 and 183 give full module paths, so that nothing else in that file causes a
  // problem.
  const Case cases[] = {
      {"empty-key.ini",
       {},
       {"cipher key: [113] CipherKey\n",
        "[113] CipherKey in " + File("empty-key.ini") + " is 0 characters long"},
       {"WARNING: the INI store enciphers values with the build's default key"},
       1},
      {"cycle-a.ini",
       {{"cycle-a.ini", "[Redirect]\nPath=" + File("cycle-b.ini") + "\n"},
        {"cycle-b.ini", "[Redirect]\nPath=" + File("cycle-a.ini") + "\n"}},
       {"[Redirect] Path of " + File("cycle-b.ini") + " leads back to " + File("cycle-a.ini"),
        "factory module: none\n  PROBLEM: the modules find no factory module", "cipher key: none\n",
        "PROBLEM: there is no [113] CipherKey: the configuration chain cannot be followed"},
       {"WARNING: the INI store enciphers values", "cannot be used"},
       1},
      {"long-redirect.ini",
       {{"long-redirect.ini", "[Redirect]\nPath=" + long_name + "\n"}},
       {"PROBLEM: [Redirect] Path of " + File("long-redirect.ini") +
        " names a path too long for the modules"},
       {"redirected: "},
       1},
      {"long-module.ini",
       {{"long-module.ini", "[361]\nDLL=" + long_name + "\n"}},
       {"PROBLEM: the module path of [361] DLL in " + File("long-module.ini") +
        " is too long for the modules"},
       {"  loads: no"},
       1},
      {"default-dll-path.ini",
       {{"default-dll-path.ini",
         "[DefaultValue]\nDllPath=" + factory.parent_path().string() +
             "\n[361]\nDLL=" + factory.filename().string() +
             "\nNotUseDefaultDllPath=1 (beside this file)\n[113]\nDLL=" + UtilModulePath() +
             "\n[178]\nDLL=" + UtilModulePath() + "\n[183]\nDLL=" + UtilModulePath() + "\n"}},
       {"factory module: " + factory.parent_path().string() + platform::kPathSeparator +
            factory.filename().string() + "\n  named by: [361] DLL=" + factory.filename().string() +
            "\n  loads: yes",
        "doctor: no problems"},
       {"PROBLEM"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the row without files of its own, empty-key.ini, goes through WriteConfig. The other
    // rows list their main configuration among files and write it in full, so c.name has to be one
    // of those names.
    if (c.files.empty()) WriteConfig(c.name, "CipherKey=\n");
    for (const auto& [name, text] : c.files) dir_.Write(name, text);
    const RunResult result = Run({"--config", c.name, "doctor"});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
    for (const std::string& text : c.present) {
      EXPECT_NE(result.out.find(text), std::string::npos) << text << " in:\n" << result.out;
    }
    // Passes also when the output is empty, so these checks mean something only together with the
    // texts in present and the exit code.
    for (const std::string& text : c.absent) {
      EXPECT_EQ(result.out.find(text), std::string::npos) << text << " in:\n" << result.out;
    }
  }
}

}  // namespace
}  // namespace orvak::testing
