// What is tested on Linux only: orvak config root-path, where the registry
// store is a file of the test's own configuration (on Windows it is the
// registry of the test prefix, which every test running at once reads), the
// progress drawn on a terminal (a pseudo-terminal here), and the failures a
// user meets where another user's files, a full device or paths longer than
// the components take are involved.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/other_user.h"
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

// The failures of someone who may not read or write what they name, run as
// the unprivileged user 65534 on files of root's.
class OrvakOtherUserTest : public OrvakTest {
 protected:
  static constexpr int kNobody = 65534;

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run orvak as another user";
    namespace stdfs = std::filesystem;
    dir_.Write("open.ini", "[s]\nk=1\n");
    Private(dir_.Write("secret.ini", "[s]\nk=1\n"));
    stdfs::create_directories(File("tree/closed"));
    dir_.Write("tree/open.txt", "open\n");
    dir_.Write("tree/closed/hidden.txt", "hidden\n");
    Private(File("tree/closed"));
    stdfs::create_directory(File("locked"));  // root's, others may only read it
    stdfs::create_directory(File("out"));
    ASSERT_EQ(chown(File("out").c_str(), kNobody, kNobody), 0);
    stdfs::permissions(dir_.path(), stdfs::perms::others_read | stdfs::perms::others_exec,
                       stdfs::perm_options::add);
  }

  static void Private(const std::string& path) {
    ASSERT_EQ(chmod(path.c_str(), std::filesystem::is_directory(path) ? 0700 : 0600), 0);
  }

  RunResult RunAsNobody(const std::vector<std::string>& arguments) {
    RunOptions options;
    options.directory = dir_.path();
    options.user = kNobody;
    options.environment = {"TMPDIR=" + File("out"), "XDG_DATA_HOME=" + File("out/xdg")};
    return RunOrvak(arguments, options);
  }
};

TEST_F(OrvakOtherUserTest, WhatCannotBeReadOrWrittenFailsWithPermissionDenied) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string message;
  };
  const std::string unreadable = "cannot read " + File("secret.ini") + ": permission denied";
  const Case cases[] = {
      {{"fs", "read", "secret.ini"}, 1, unreadable},
      {{"fs", "size", "secret.ini"}, 1, unreadable},
      {{"text", "cat", "secret.ini"}, 1, unreadable},
      {{"text", "head", "secret.ini"}, 1, unreadable},
      {{"ini", "sections", "secret.ini"}, 1, unreadable},
      {{"ini", "keys", "secret.ini", "s"}, 1, unreadable},
      {{"ini", "list", "secret.ini"}, 1, unreadable},
      {{"ini", "get", "secret.ini", "s", "k"}, 1, unreadable},
      {{"ini", "get", "secret.ini", "s", "k", "--default", "x"}, 1, unreadable},
      {{"ini", "copy-section", "secret.ini", "s", "out/copy.ini", "s"}, 1, unreadable},
      {{"ini", "compare", "secret.ini", "s", "open.ini", "s"}, 2, unreadable},
      {{"fs", "compare", "open.ini", "secret.ini"}, 2, unreadable},
      {{"fs", "copy", "secret.ini", "out/copy.ini"}, 1, unreadable},
      {{"fs", "mkdir", "locked/new"},
       1,
       "cannot create directory " + File("locked/new") + ": permission denied"},
      {{"ini", "set", "locked/new.ini", "s", "k", "v"},
       1,
       "cannot store 'k' in [s] of " + File("locked/new.ini") + ": permission denied"},
      {{"ini", "set", "open.ini", "s", "k", "v"}, 1, ": permission denied"},
      {{"fs", "write", "locked/new.bin", "data"},
       1,
       "cannot write " + File("locked/new.bin") + ": permission denied"},
      {{"text", "append", "open.ini", "line"}, 1, ": permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const RunResult result = RunAsNobody(c.arguments);
    ExpectFailure(result, c.exit_code, c.message);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(File("out/copy.ini")));
  EXPECT_FALSE(std::filesystem::exists(File("locked/new")));
  EXPECT_TRUE(std::filesystem::is_empty(File("locked")));
  EXPECT_EQ(ReadFileText(File("open.ini")), "[s]\nk=1\n");
}

// The INI store replaces a file as a whole and never writes it in place:
// nobody's own writable file in a directory where nobody cannot create the
// new file is refused, unchanged, with that reason.
TEST_F(OrvakOtherUserTest, AWritableFileInAReadOnlyDirectoryIsRefusedWithTheReason) {
  std::filesystem::create_directory(File("ro"));  // root's, others may only read it
  const std::string file = dir_.Write("ro/app.ini", "[s]\nk=1\n");
  ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
  const RunResult result = RunAsNobody({"ini", "set", "ro/app.ini", "s", "k", "2"});
  ExpectFailure(result, 1,
                "cannot store 'k' in [s] of " + file +
                    ": its directory does not allow new files, and the file is only ever "
                    "replaced as a whole, never written in place");
  EXPECT_EQ(ReadFileText(file), "[s]\nk=1\n");
}

// As find: what can be walked is printed, each directory that cannot be
// read is named on standard error, and the exit code is 1.
TEST_F(OrvakOtherUserTest, WalkReportsADirectoryItCannotReadAndFails) {
  const RunResult result = RunAsNobody({"fs", "walk", "tree"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, File("tree/open.txt") + "\n");
  EXPECT_EQ(result.err,
            "orvak: cannot read directory " + File("tree/closed") + ": permission denied\n");
}

// A tree copy that fails half-way says why and what it left behind.
TEST_F(OrvakOtherUserTest, AFailedTreeCopySaysWhatItLeftBehind) {
  const RunResult result = RunAsNobody({"fs", "copy", "tree", "out/copy"});
  ExpectFailure(result, 1,
                "cannot copy " + File("tree") + " to " + File("out/copy") + ": cannot read ");
  EXPECT_NE(result.err.find("permission denied; "), std::string::npos) << result.err;
  if (std::filesystem::exists(File("out/copy/open.txt"))) {
    EXPECT_NE(result.err.find("1 file(s) copied before the failure are in " + File("out/copy") +
                              " (left in place)"),
              std::string::npos)
        << result.err;
  } else {
    EXPECT_NE(result.err.find("left in place"), std::string::npos) << result.err;
  }
}

TEST_F(OrvakTest, OutputThatCannotBeWrittenFailsWithTheReason) {
  dir_.Write("a.ini", "[s]\nk=1\n");
  dir_.Write("big.txt", std::string(100000, 'x'));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"ini", "list", "a.ini"},
        std::vector<std::string>{"fs", "read", "big.txt"},
        std::vector<std::string>{"ini", "get", "a.ini", "s", "k"},
        std::vector<std::string>{"--help"}}) {
    SCOPED_TRACE(arguments.front());
    RunOptions options;
    options.directory = dir_.path();
    options.output = "/dev/full";
    ExpectFailure(RunOrvak(arguments, options), 1,
                  "orvak: cannot write to standard output: no space left on device");
  }
}

// Paths longer than the 259 characters the component takes are reported,
// not passed over in silence; the rest of the walk goes on.
TEST_F(OrvakTest, WalkReportsPathsLongerThanTheComponentTakes) {
  const std::string level(100, 'd');
  const std::string deep = "tree/" + level + "/" + level + "/" + level;
  std::filesystem::create_directories(File(deep));
  dir_.Write(deep + "/far.txt", "");
  dir_.Write("tree/near.txt", "");
  const std::string long_file = "tree/" + level + "/" + level + "/" + std::string(80, 'f');
  dir_.Write(long_file, "");
  const RunResult result = Run({"fs", "walk", "tree"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, File("tree/near.txt") + "\n");
  EXPECT_NE(result.err.find("orvak: skipped " + File(deep) +
                            ": the path is longer than 259 characters\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("orvak: skipped " + File(long_file) +
                            ": the path is longer than 259 characters\n"),
            std::string::npos)
      << result.err;
}

// root's writes in a shared directory (sticky, world-writable) where
// nobody has planted names: a link is not followed, whatever the system's
// own protection says, and the command says why.
class OrvakSharedDirectoryTest : public OrvakTest {
 protected:
  void SetUp() override {
    const std::string why = WhyNoOtherUser();
    if (!why.empty()) GTEST_SKIP() << why;
    MakeSharedDirectory(dir_);
    secret_ = dir_.Write("secret.conf", kSecret);
    ASSERT_EQ(chmod(secret_.c_str(), 0600), 0);
  }

  static constexpr char kSecret[] = "[General]\nuser=Bob\n";
  std::string secret_;
};

TEST_F(OrvakSharedDirectoryTest, IniWritesDoNotFollowAPlantedLink) {
  const std::vector<std::vector<std::string>> commands = {
      {"ini", "set", "shared/app.ini", "General", "user", "Ann"},
      {"ini", "set", "--cache", "shared/app.ini", "General", "user", "Ann"},
      {"ini", "del", "shared/app.ini", "General", "user"},
      {"ini", "delete-section", "shared/app.ini", "General"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[1] + " " + command[2]);
    std::filesystem::remove(File("shared/app.ini"));
    ASSERT_TRUE(PlantLink(secret_, File("shared/app.ini")));
    const RunResult result = Run(command);
    ExpectFailure(result, 1,
                  ": it is a link that another user owns in a shared sticky directory, "
                  "which a writer does not follow");
    EXPECT_NE(result.err.find(File("shared/app.ini")), std::string::npos) << result.err;
    EXPECT_EQ(ReadFileText(secret_), kSecret);
  }
  // A dangling link does not make root create the file it names.
  ASSERT_TRUE(PlantLink(File("created.conf"), File("shared/new.ini")));
  ExpectFailure(Run({"ini", "set", "shared/new.ini", "General", "user", "Ann"}), 1,
                "a link that another user owns");
  EXPECT_FALSE(std::filesystem::exists(File("created.conf")));
}

// A shared lock that another process keeps: the write gives up after the
// configured wait, says so and exits 1, with nothing written.
TEST_F(OrvakTest, AWriteGivesUpOnALockHeldByAnotherProcess) {
  WriteConfig("fast.ini", "[Writers]\nLockWaitMs=100\n");
  const std::string file = dir_.Write("app.ini", "[s]\nk=1\n");
  const int held = open(file.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  for (const bool cache : {false, true}) {
    SCOPED_TRACE(cache ? "cache" : "direct");
    std::vector<std::string> command = {"--config", "fast.ini", "ini", "set", "app.ini", "s", "k",
                                        "2"};
    if (cache) command.push_back("--cache");
    const RunResult result = Run(command);
    ExpectFailure(result, 1, ": the file is locked by another process");
    EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
    EXPECT_EQ(ReadFileText(file), "[s]\nk=1\n");
  }
  close(held);
  EXPECT_EQ(Run({"--config", "fast.ini", "ini", "set", "app.ini", "s", "k", "2"}).exit_code, 0);
  EXPECT_NE(ReadFileText(file).find("k=2"), std::string::npos);
}

}  // namespace
}  // namespace orvak::testing
