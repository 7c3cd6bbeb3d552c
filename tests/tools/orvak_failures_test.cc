// Every failure a user can meet is a failure: its exit code (1 failure, 2
// a wrong command line or, for compare, trouble) and a message that names
// what failed and why. The cases that need another user or a Linux device
// are in orvak_posix_test.cc.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/orvak_fixture.h"

namespace orvak::testing {
namespace {

// One row of a table of failing runs. message is a part of the text expected on standard error, so
// a row may give the whole sentence with its path or just the reason, as ": is a directory" does.
struct FailureCase {
  const char* what;
  std::vector<std::string> arguments;
  int exit_code;
  std::string message;  // on standard error
  // Reaches orvak as standard input. The default lets rows that read nothing from there leave it
  // out.
  std::string input = std::string();
};

// Gives each test a small set of files in its own directory and a loop that runs a table of
// failures against them.
class OrvakFailureTest : public OrvakTest {
 protected:
  void SetUp() override {
    // The values of [One] are chosen for the typed reads: Ann Lee has no digits, 12abc only begins
    // with them, 4294967295 fits 32 bits unsigned but not signed, -5 fits signed but not unsigned,
    // and the last is empty. The line after the header is a comment, which must not turn up as a
    // record. Other tests compare the whole key list of [One], so a key added here changes their
    // expected output too.
    dir_.Write("a.ini",
               "[One]\n;comment\nname=Ann Lee\ncount=12abc\nbig=4294967295\nneg=-5\n"
               "empty=\n[Two]\nx=1\n");
    std::filesystem::create_directory(File("folder"));
    dir_.Write("folder/inside.txt", "inside\n");
    dir_.Write("same.txt", "same\n");
    dir_.Write("other.txt", "other\n");
  }

  // Runs the rows in order in one directory without resetting it between them. A row that did
  // write something would be seen by later rows and by the checks that follow the table.
  void ExpectCases(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) {
      // The checks below do not stop the loop, so a failed one needs the row's name to be traced.
      SCOPED_TRACE(c.what);
      const RunResult result = Run(c.arguments, c.input);
      ExpectFailure(result, c.exit_code, c.message);
      // ExpectFailure looks at the exit code and standard error alone. A failed run must also
      // leave standard output empty, so that a script capturing it gets no half result.
      EXPECT_EQ(result.out, "");
    }
  }
};

// The compare rows expect 2 where the others expect 1, because for compare 1 already means that
// the two differ.
TEST_F(OrvakFailureTest, WhatCannotBeReadIsNamedWithTheSystemsReason) {
  // The arguments are names relative to the run's directory, while the messages are expected to
  // hold the path that File gives.
  const std::string folder = File("folder");
  const std::string missing = File("missing.ini");
  ExpectCases({
      {"directory as INI file, get",
       {"ini", "get", "folder", "One", "name"},
       1,
       "cannot read " + folder + ": is a directory"},
      {"directory as INI file, sections",
       {"ini", "sections", "folder"},
       1,
       "cannot read " + folder + ": is a directory"},
      {"directory as INI file, keys", {"ini", "keys", "folder", "One"}, 1, ": is a directory"},
      {"directory as INI file, list", {"ini", "list", "folder"}, 1, ": is a directory"},
      {"directory as INI file, copy-section",
       {"ini", "copy-section", "folder", "One", "b.ini", "One"},
       1,
       ": is a directory"},
      {"directory as INI file, compare",
       {"ini", "compare", "folder", "One", "a.ini", "One"},
       2,
       ": is a directory"},
      {"missing file",
       {"ini", "get", "missing.ini", "One", "name"},
       1,
       "cannot read " + missing + ": no such file or directory"},
      {"missing section",
       {"ini", "get", "a.ini", "Nowhere", "name"},
       1,
       "no section [Nowhere] in " + File("a.ini")},
      {"missing key",
       {"ini", "get", "a.ini", "One", "nokey"},
       1,
       "key 'nokey' not found in [One] of " + File("a.ini")},
      {"keys of a missing section",
       {"ini", "keys", "a.ini", "Nowhere"},
       1,
       "no section [Nowhere] in"},
      {"copy of a missing section",
       {"ini", "copy-section", "a.ini", "Nowhere", "b.ini", "X"},
       1,
       "no section [Nowhere] in"},
      {"compare with a missing section",
       {"ini", "compare", "a.ini", "One", "a.ini", "Nowhere"},
       2,
       "no section [Nowhere] in"},
      {"compare with a missing file",
       {"ini", "compare", "a.ini", "One", "missing.ini", "One"},
       2,
       "cannot read " + missing + ": no such file or directory"},
      {"fs read of a directory", {"fs", "read", "folder"}, 1, ": is a directory"},
      {"fs size of a missing file",
       {"fs", "size", "missing.bin"},
       1,
       "cannot read " + File("missing.bin") + ": no such file or directory"},
      {"text cat of a directory", {"text", "cat", "folder"}, 1, ": is a directory"},
  });
  // b.ini is the target of two refused copies above. Neither may leave it behind, not even empty.
  EXPECT_FALSE(std::filesystem::exists(File("b.ini")));
}

// Each refused value is quoted in the message along with the range of the type asked for. Text is
// not cut down to its leading digits: 12abc is refused, not read as 12.
TEST_F(OrvakFailureTest, TypedReadsPrintOnlyWholeNumbersThatFit) {
  ExpectCases({
      {"a name",
       {"ini", "get", "a.ini", "One", "name", "--int"},
       1,
       "the value of 'name' in [One] of " + File("a.ini") +
           " is not a whole number from -2147483648 to 2147483647: 'Ann Lee'"},
      {"digits and letters",
       {"ini", "get", "a.ini", "One", "count", "--int"},
       1,
       "is not a whole number from -2147483648 to 2147483647: '12abc'"},
      {"too big for --int",
       {"ini", "get", "a.ini", "One", "big", "--int"},
       1,
       "is not a whole number from -2147483648 to 2147483647: '4294967295'"},
      {"negative for --uint",
       {"ini", "get", "a.ini", "One", "neg", "--uint"},
       1,
       "is not a whole number from 0 to 4294967295: '-5'"},
      {"empty",
       {"ini", "get", "a.ini", "One", "empty", "--uint"},
       1,
       "is not a whole number from 0 to 4294967295: ''"},
  });
  // The same values pass under the type that holds them: 4294967295 is above the signed limit
  // 2147483647 but is exactly the unsigned one, and -5 needs the signed type.
  EXPECT_EQ(Run({"ini", "get", "a.ini", "One", "big", "--uint"}).out, "4294967295\n");
  EXPECT_EQ(Run({"ini", "get", "a.ini", "One", "neg", "--int"}).out, "-5\n");
  EXPECT_EQ(Run({"ini", "get", "a.ini", "Two", "x", "--int"}).out, "1\n");
}

// The three places lack the file, the section and the key in turn. Each must give the default with
// exit code 0, just as if the value had been found.
TEST_F(OrvakFailureTest, DefaultsStandForWhatIsMissingOnly) {
  for (const std::vector<std::string>& where :
       {std::vector<std::string>{"missing.ini", "One", "name"},
        std::vector<std::string>{"a.ini", "Nowhere", "name"},
        std::vector<std::string>{"a.ini", "One", "nokey"}}) {
    std::vector<std::string> arguments = {"ini", "get"};
    arguments.insert(arguments.end(), where.begin(), where.end());
    arguments.insert(arguments.end(), {"--default", "fallback"});
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exit_code, 0) << where[0] << " " << where[1] << ": " << result.err;
    EXPECT_EQ(result.out, "fallback\n");
  }
  // A directory is not a missing file; a present value that is no number
  // is not a missing one.
  ExpectCases({
      {"directory",
       {"ini", "get", "folder", "One", "name", "--default", "x"},
       1,
       ": is a directory"},
      {"no number",
       {"ini", "get", "a.ini", "One", "name", "--int", "--default", "3"},
       1,
       "is not a whole number"},
  });
}

// Covers refused writes first, then checks that the files they aimed at are as before. Copying
// something onto itself is refused instead of being passed over as a success.
TEST_F(OrvakFailureTest, WritesThatCannotBeDoneSayWhy) {
  ExpectCases({
      {"mkdir of an existing file",
       {"fs", "mkdir", "same.txt"},
       1,
       "cannot create directory " + File("same.txt") + ": file exists"},
      {"mkdir below a file",
       {"fs", "mkdir", "same.txt/below"},
       1,
       File("same.txt") + " is not a directory"},
      {"fs write to a directory",
       {"fs", "write", "folder", "data"},
       1,
       "cannot write " + File("folder") + ": is a directory"},
      {"fs write of nothing to a directory",
       {"fs", "write", "folder", ""},
       1,
       "cannot write " + File("folder") + ": is a directory"},
      {"copy of a file onto itself",
       {"fs", "copy", "same.txt", "same.txt"},
       1,
       "cannot copy " + File("same.txt") + " to " + File("same.txt") + ": they are the same file"},
      {"copy of a file into its own directory",
       {"fs", "copy", "same.txt", "."},
       1,
       ": they are the same file"},
      {"copy of a tree into itself",
       {"fs", "copy", "folder", "folder"},
       1,
       "the copy would be inside the tree itself"},
      {"section onto itself",
       {"ini", "copy-section", "a.ini", "One", "a.ini", " one "},
       1,
       "it is the same section"},
      {"empty key", {"ini", "set", "a.ini", "One", "", "v"}, 1, "the key is empty"},
      {"empty section", {"ini", "set", "a.ini", "", "k", "v"}, 1, "the section name is empty"},
      {"missing directory",
       {"ini", "set", "no-dir/x.ini", "s", "k", "v"},
       1,
       "no such directory " + File("no-dir")},
      {"directory as INI file, set",
       {"ini", "set", "folder", "s", "k", "v"},
       1,
       ": is a directory"},
      {"empty standard input",
       {"ini", "set", "a.ini", "One", "secret", "--value-stdin"},
       2,
       "standard input holds no value (--allow-empty stores an empty one)",
       ""},
      {"empty line on standard input",
       {"ini", "set", "a.ini", "One", "secret", "--value-stdin"},
       2,
       "standard input holds no value",
       "\n"},
  });
  // The refused mkdir and copies named this file as their target or source, and its content must
  // have survived them.
  EXPECT_EQ(ReadFileText(File("same.txt")), "same\n");
  // The full list in file order shows that no refused set left a key behind: neither secret nor an
  // empty name is in it. It also shows that the section refused as its own copy, given as " one "
  // in other case and with blanks around it, was not doubled or emptied.
  EXPECT_EQ(Run({"ini", "keys", "a.ini", "One"}).out, "name\ncount\nbig\nneg\nempty\n");
  // A tree copied into an existing directory goes below it under its own name, here folder/folder.
  // The refusal has to come before that directory is made.
  EXPECT_FALSE(std::filesystem::exists(File("folder/folder")));

  // The same input that was refused above is accepted with --allow-empty. The line end is not part
  // of the value, so what is stored is empty.
  const RunResult result =
      Run({"ini", "set", "a.ini", "One", "secret", "--value-stdin", "--allow-empty"}, "\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // get ends the value with a line end, so an empty value prints as a single "\n". This comes
  // after the key list above because it adds secret to [One].
  EXPECT_EQ(Run({"ini", "get", "a.ini", "One", "secret"}).out, "\n");
}

// Both compare commands keep to one scheme: 0 for equal, 1 for different, 2 when the comparison
// could not be made. In the last case nothing is printed, so trouble cannot be taken for an
// answer.
TEST_F(OrvakFailureTest, CompareExitsZeroOneOrTwoAsCmp) {
  // Differs from FailureCase in that rows may succeed, so it holds the expected standard output
  // instead of a message.
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string out;
  };
  // Holds the records of [One] in another form: another section name, NAME in capitals, blanks
  // around its equals sign and no comment line. The two must still compare equal, so none of these
  // may count as a difference.
  dir_.Write("b.ini", "[Copy]\nNAME = Ann Lee\ncount=12abc\nbig=4294967295\nneg=-5\nempty=\n");
  const Case cases[] = {
      {{"fs", "compare", "same.txt", "same.txt"}, 0, "equal\n"},
      {{"fs", "compare", "same.txt", "other.txt"}, 1, "different\n"},
      {{"fs", "compare", "folder", "folder"}, 2, ""},
      {{"fs", "compare", "same.txt", "missing.txt"}, 2, ""},
      {{"ini", "compare", "a.ini", "One", "b.ini", "Copy"}, 0, "equal\n"},
      {{"ini", "compare", "a.ini", "One", "a.ini", "Two"}, 1, "different\n"},
      {{"ini", "compare", "a.ini", "One", "b.ini", "Nowhere"}, 2, ""},
  };
  for (const Case& c : cases) {
    const RunResult result = Run(c.arguments);
    // Index 3 needs rows of at least four words. It is the second file for fs compare and the
    // first section for ini compare.
    EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments[3] << " " << result.err;
    EXPECT_EQ(result.out, c.out) << c.arguments[3];
  }
  // The table checks just the exit code and standard output, so the reason given for trouble is
  // checked here once.
  ExpectFailure(Run({"fs", "compare", "folder", "folder"}), 2,
                "cannot read " + File("folder") + ": is a directory");
}

// Comment lines are no records: they are not listed, and a copy (which
// leaves them out) compares equal to its source.
TEST_F(OrvakFailureTest, CommentLinesAreNoRecords) {
  // b.ini does not exist yet, so the copy has to create it.
  EXPECT_EQ(Run({"ini", "copy-section", "a.ini", "One", "b.ini", "Copy"}).exit_code, 0);
  const RunResult result = Run({"ini", "compare", "a.ini", "One", "b.ini", "Copy"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "equal\n");
  // The comment stands first in [One], directly below the header, yet the listing starts with
  // name.
  EXPECT_EQ(Run({"ini", "keys", "a.ini", "One", "--values"}).out,
            "name=Ann Lee\ncount=12abc\nbig=4294967295\nneg=-5\nempty=\n");
}

// Stores two values under one key, then reads them with the right key, with another key, and after
// damage. A value that cannot be decrypted has to fail and must not come out as garbage or as
// empty.
TEST_F(OrvakFailureTest, ValuesThatCannotBeDecryptedAreFailures) {
  // The two configurations differ in the key and in the registry store that WriteConfig names
  // after each. Both runs open the same e.ini, so what changes between them is the key.
  WriteConfig("key-a.ini", "CipherKey=aaaaaaaaaaaaaaaa\n");
  WriteConfig("key-b.ini", "CipherKey=bbbbbbbbbbbbbbbb\n");
  // Puts --config before the command words and --encrypt after them, for set and get alike. The
  // arguments are taken by value because they are changed here.
  const auto run = [&](const char* config, std::vector<std::string> arguments,
                       const std::string& input = std::string()) {
    arguments.insert(arguments.begin(), {"--config", config});
    arguments.push_back("--encrypt");
    return Run(arguments, input);
  };
  // Asserted, not just expected: all reads below depend on these two stored values.
  ASSERT_EQ(run("key-a.ini", {"ini", "set", "e.ini", "s", "secret", "hello"}).exit_code, 0);
  ASSERT_EQ(run("key-a.ini",
                {"ini", "set", "e.ini", "s", "blank", "--value-stdin", "--allow-empty"}, "\n")
                .exit_code,
            0);
  // An empty value is a value: it reads as empty with the right key.
  RunResult result = run("key-a.ini", {"ini", "get", "e.ini", "s", "blank"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "\n");
  EXPECT_EQ(run("key-a.ini", {"ini", "get", "e.ini", "s", "secret"}).out, "hello\n");

  const std::string cannot = "cannot be decrypted (wrong key or damaged value)";
  ExpectFailure(run("key-b.ini", {"ini", "get", "e.ini", "s", "secret"}), 1,
                "the value of 'secret' in [s] of " + File("e.ini") + " " + cannot);
  // The empty value fails too under the wrong key, so it is told apart from a value that decrypts
  // to nothing.
  ExpectFailure(run("key-b.ini", {"ini", "get", "e.ini", "s", "blank"}), 1, cannot);
  // Decryption comes before the number check. Otherwise this would complain that the value is not
  // a whole number and hide the real cause.
  ExpectFailure(run("key-b.ini", {"ini", "get", "e.ini", "s", "secret", "--int"}), 1, cannot);

  // One changed digit of the stored value.
  std::string file = ReadFileText(File("e.ini"));
  // secret was set before blank, so the first equals sign is taken to be its own, and the tenth
  // character after it lies within the stored value. This holds as long as that value has at least
  // ten characters.
  const size_t value = file.find('=') + 10;
  // Changes the character whatever it was: 0 becomes 1, and anything else becomes 0. The length
  // stays the same, so the damage lies in the content alone.
  file[value] = file[value] == '0' ? '1' : '0';
  dir_.Write("e.ini", file);
  // The right key is used here, so the failure can come only from the changed character.
  result = run("key-a.ini", {"ini", "get", "e.ini", "s", "secret"});
  ExpectFailure(result, 1, cannot);
  EXPECT_EQ(result.out, "");
}

// The pattern chooses which files are printed, not which directories are searched. The second half
// checks the NUL endings meant for names that may hold line ends.
TEST_F(OrvakFailureTest, WalkEntersEveryDirectoryWhateverThePatternAndEndsPathsWithNul) {
  std::filesystem::create_directories(File("tree/docs/deeper"));
  dir_.Write("tree/top.txt", "");
  dir_.Write("tree/top.dat", "");
  dir_.Write("tree/docs/deeper/note.txt", "");
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  // The walk prints paths with the platform's separator, while the names in this test are written
  // with slashes.
  const auto native = [&](const std::string& name) {
    return std::filesystem::path(File(name)).make_preferred().string();
  };
  RunResult result = Run({"fs", "walk", "tree", "--pattern", "*.txt"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find(native("tree/top.txt") + "\n"), std::string::npos) << result.out;
  // Neither docs nor deeper matches *.txt, so this file is found only if the walk enters both
  // regardless.
  EXPECT_NE(result.out.find(native("tree/docs/deeper/note.txt") + "\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("top.dat"), std::string::npos) << result.out;

  result = Run({"fs", "walk", "tree/docs", "-0"});
  EXPECT_EQ(result.out, native("tree/docs/deeper/note.txt") + std::string(1, '\0'));
  // A slash at the end of the argument must not show up as a doubled separator in the printed
  // path.
  result = Run({"fs", "walk", "tree/docs/", "--null"});
  EXPECT_EQ(result.out, native("tree/docs/deeper/note.txt") + std::string(1, '\0'));
}

TEST_F(OrvakFailureTest, TextHeadTakesMinusNAndCatKeepsNulBytes) {
  dir_.Write("lines.txt", "one\ntwo\nthree\n");
  EXPECT_EQ(Run({"text", "head", "lines.txt", "-2"}).out, "one\ntwo\n");
  // The count may stand before the file name as well as after it.
  EXPECT_EQ(Run({"text", "head", "-1", "lines.txt"}).out, "one\n");
  // Built by length because a string made from a plain literal would end at the NUL.
  const std::string nul(1, '\0');
  const std::string long_line = std::string(5000, 'a') + nul + "z";
  // NUL bytes stand inside a line, alone on a line, after 5000 other characters and at the very
  // end. Code that took a NUL for the end of a string would lose text at each of these places.
  dir_.Write("zeros.txt", "a" + nul + "b\r\n" + nul + "\n" + long_line + "\n" + "end" + nul);
  const RunResult result = Run({"text", "cat", "zeros.txt"});
  EXPECT_EQ(result.exit_code, 0);
  // The "\r\n" comes out as "\n", and the last line, which has no line end in the file, gains one.
  EXPECT_EQ(result.out, "a" + nul + "b\n" + nul + "\n" + long_line + "\n" + "end" + nul + "\n");
}

TEST_F(OrvakFailureTest, ListPrintsEveryRecordAsSectionDotKey) {
  // Holds what must not be listed: a key before the first section, a comment, and a second section
  // whose name differs from [One] only in case. The blanks around x and 1 are not part of the
  // record.
  dir_.Write("list.ini", "top=ignored\n[One]\n; note\nname=Ann\n[Two]\nx = 1 \n[one]\nlater=2\n");
  RunResult result = Run({"ini", "list", "list.ini"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // later=2 is absent because the first [One] answers for that name, as a lookup by section and
  // key would have it.
  EXPECT_EQ(result.out, "One.name=Ann\nTwo.x=1\n");
  result = Run({"ini", "list", "list.ini", "--json"});
  // The number stays a JSON string, since values of an INI file are text.
  EXPECT_EQ(
      result.out,
      "[\n  {\n    \"key\": \"name\",\n    \"section\": \"One\",\n    \"value\": \"Ann\"\n  },"
      "\n  {\n    \"key\": \"x\",\n    \"section\": \"Two\",\n    \"value\": \"1\"\n  }\n]\n");
  ExpectFailure(Run({"ini", "list", "missing.ini"}), 1, "no such file or directory");
}

}  // namespace
}  // namespace orvak::testing
