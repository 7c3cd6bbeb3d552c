// orvak's man page and its completions for bash, zsh and fish, as the
// build makes them from the command definitions: each names every command,
// and each shell, run for real, completes what a user types.
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/orvak_fixture.h"

namespace orvak::testing {
namespace {

std::string Reference(const std::string& name) { return ORVAK_REFERENCE_DIR "/" + name; }

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// A shell run on a script, as a user's shell would run it.
RunResult RunShell(const std::string& shell, const std::vector<std::string>& arguments) {
  EXPECT_TRUE(std::filesystem::exists(shell)) << shell << " is missing: run scripts/setup.sh";
  RunOptions options;
  options.executable = shell;
  return RunOrvak(arguments, options);
}

// What bash completes for the words typed so far (the last one is being
// typed), one candidate per line.
std::string BashCompletes(const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& word : words) array += " '" + word + "'";
  const RunResult result = RunShell(
      "/bin/bash", {"--noprofile", "--norc", "-c",
                    "source \"$0\" && COMP_WORDS=(" + array +
                        ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _orvak && "
                        "for word in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$word\"; done",
                    Reference("orvak.bash")});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

// What fish completes for a command line, one "candidate<TAB>text" a line.
std::string FishCompletes(const std::string& line) {
  const RunResult result =
      RunShell("/usr/bin/fish", {"--no-config", "-c", "source $argv[1]; complete -C $argv[2]",
                                 Reference("orvak.fish"), line});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

// What zsh offers, with the completion system's functions standing in as
// printers: _describe prints its "name:text" items, _files prints FILES.
std::string ZshCompletes(const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& word : words) array += " '" + word + "'";
  const RunResult result =
      RunShell("/usr/bin/zsh", {"-f", "-c",
                                "_describe() { local name=${@[-1]}; print -l -- ${(P)name} }; "
                                "_files() { print FILES }; source $1 >/dev/null; words=(" +
                                    array + "); CURRENT=${#words}; PREFIX=${words[-1]}; _orvak",
                                "zsh", Reference("_orvak")});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Every group offers each of its commands, through every shell.
TEST(OrvakReferenceTest, EveryShellCompletesEveryCommandOfEveryGroup) {
  const std::vector<std::vector<std::string>>& commands = EveryCommand();
  for (const std::vector<std::string>& group : commands) {
    std::vector<std::string> words = {"orvak"};
    words.insert(words.end(), group.begin(), group.end());
    words.push_back("");
    const std::string bash = BashCompletes(words);
    const std::string zsh = ZshCompletes(words);
    const std::string fish = FishCompletes(Joined(words) + " ");
    for (const std::vector<std::string>& command : commands) {
      if (command.size() != group.size() + 1 ||
          !std::equal(group.begin(), group.end(), command.begin()))
        continue;
      const std::string& word = command.back();
      EXPECT_TRUE(HasLine(bash, word)) << Joined(words) << "| bash:\n" << bash;
      EXPECT_NE(("\n" + zsh).find("\n" + word + ":"), std::string::npos)
          << Joined(words) << "| zsh:\n"
          << zsh;
      EXPECT_NE(("\n" + fish).find("\n" + word + "\t"), std::string::npos)
          << Joined(words) << "| fish:\n"
          << fish;
    }
  }
}

TEST(OrvakReferenceTest, ShellsCompleteOptionsAndLeaveValuesAndNamesToFiles) {
  EXPECT_EQ(BashCompletes({"orvak", "ini", "g"}), "get\n");
  EXPECT_EQ(BashCompletes({"orvak", "--config", "my.ini", "ini", "l"}), "list\n");
  EXPECT_EQ(BashCompletes({"orvak", "ini", "get", "--e"}), "--encrypt\n");
  EXPECT_EQ(BashCompletes({"orvak", "fs", "walk", "--n"}), "--no-recurse\n--null\n");
  // Values of options and the file arguments: bash's own file names.
  EXPECT_EQ(BashCompletes({"orvak", "--config", ""}), "");
  EXPECT_EQ(BashCompletes({"orvak", "fs", "walk", "tree", "--pattern", ""}), "");
  EXPECT_EQ(BashCompletes({"orvak", "ini", "get", "app.ini", ""}), "");

  EXPECT_NE(ZshCompletes({"orvak", "ini", "get", "--"}).find("--encrypt:hashed key"),
            std::string::npos);
  EXPECT_EQ(ZshCompletes({"orvak", "--config", ""}), "FILES\n");
  EXPECT_EQ(ZshCompletes({"orvak", "text", "cat", ""}), "FILES\n");

  EXPECT_TRUE(HasLine(FishCompletes("orvak ini g"),
                      "get\tprint a value (exit 1 when the file, the section or the key is "
                      "missing)"));
  EXPECT_NE(FishCompletes("orvak fs walk --n").find("--null\tend each path with a NUL byte"),
            std::string::npos);
  EXPECT_NE(FishCompletes("orvak --config my.ini fs ").find("copy\t"), std::string::npos);
}

// The man page names every command with its arguments, the exit codes and
// the environment, and groff reads it without a warning.
TEST(OrvakReferenceTest, ManPageDescribesEveryCommand) {
  const RunResult warnings =
      RunShell("/usr/bin/groff", {"-man", "-Tutf8", "-ww", "-z", Reference("orvak.1")});
  EXPECT_EQ(warnings.exit_code, 0);
  EXPECT_EQ(warnings.err, "");
  // Plain text: no escape sequences, no overstriking.
  const RunResult page =
      RunShell("/usr/bin/groff", {"-man", "-Tascii", "-P-cbou", "-rLL=200n", Reference("orvak.1")});
  ASSERT_EQ(page.exit_code, 0) << page.err;
  for (const std::vector<std::string>& command : EveryCommand()) {
    EXPECT_NE(page.out.find("orvak " + Joined(command)), std::string::npos) << Joined(command);
  }
  for (const char* text :
       {"orvak ini copy-section [OPTIONS] FILE SECTION TO_FILE TO_SECTION",
        "orvak text append [OPTIONS] FILE [LINE...]", "-0, --null", "-n, --lines INT",
        "EXIT STATUS", "Exit codes: 0 success; 1 failure (compare: different)",
        "ORVAK_DEBUG_OUTPUT", "Orvak.ini"}) {
    EXPECT_NE(page.out.find(text), std::string::npos) << text << " in:\n" << page.out;
  }
}

}  // namespace
}  // namespace orvak::testing
