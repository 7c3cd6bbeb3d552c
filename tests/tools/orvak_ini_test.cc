// orvak ini: values through the INI store as a user stores them, plain and
// encrypted, typed, and the errors a user meets.
#include <string>

#include "tools/orvak_fixture.h"

namespace orvak::testing {
namespace {

// The longest values the store keeps: 1023 bytes plain; 480 encrypted (a
// ciphertext of at most 511 bytes).
constexpr size_t kLongestPlain = 1023;
constexpr size_t kLongestEncrypted = 480;

// One round-trip case. The name becomes part of the INI key and of the trace, so it has to be
// unique among the rows and free of '='.
struct Value {
  const char* name;
  std::string text;
  bool as_argument;  // also passed as an argument (ASCII only: a Windows
                     // command line is not UTF-8)
};

// Each text carries something a careless store could damage: a double space, printf-like percent
// signs, '=' inside the value, bytes outside ASCII, or a leading ';'. Sizes count bytes, not
// characters: 1020 times 'x' plus "end" makes exactly 1023.
const Value kValues[] = {
    {"spaces", "Ann Lee of  Tallinn", true},
    {"percent", "100% of %s and %d %%", true},
    {"equals", "a=b==c =", true},
    {"utf8", "Grüße, ünïcødé, 日本語, ✓", false},
    {"semicolon and brackets", "; not a comment [nor a header]", true},
    {"longest plain", std::string(kLongestPlain - 3, 'x') + "end", true},
    {"longest encrypted", std::string(kLongestEncrypted - 6, 'y') + "ü€", false},
};

class OrvakIniTest : public OrvakTest {
 protected:
  // Runs a get on the same file and section that Set writes, so the key alone ties the two
  // together. Options go in extra, after the key.
  RunResult Get(const std::string& key, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"ini", "get", "store.ini", "Values", key};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Run(arguments);
  }
  // The value comes either first in extra, as an argument, or through input, in which case extra
  // must hold --value-stdin.
  RunResult Set(const std::string& key, const std::vector<std::string>& extra,
                const std::string& input = std::string()) {
    std::vector<std::string> arguments = {"ini", "set", "store.ini", "Values", key};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Run(arguments, input);
  }
};

TEST_F(OrvakIniTest, ValuesSurviveSetThenGetPlainAndEncrypted) {
  // Both passes write into the same store.ini, and the checks after the loops rely on finding the
  // entries of both there.
  for (const bool encrypt : {false, true}) {
    for (const Value& value : kValues) {
      if (!encrypt && value.text.size() > kLongestPlain) continue;
      // The 1023-byte text is above 480, so the encrypted pass leaves it out.
      if (encrypt && value.text.size() > kLongestEncrypted) continue;
      const std::vector<std::string> mode =
          encrypt ? std::vector<std::string>{"--encrypt"} : std::vector<std::string>{};
      SCOPED_TRACE(std::string(value.name) + (encrypt ? ", encrypted" : ", plain"));
      std::vector<std::string> from_stdin = mode;
      from_stdin.push_back("--value-stdin");
      // The prefix keeps the two passes from overwriting each other's entries, and the suffix "
      // from stdin" does the same for the two ways of passing a value. "secret" must occur in no
      // plain key and in no value, because its absence from the file is checked at the end.
      const std::string key = std::string(encrypt ? "secret " : "plain ") + value.name;
      // The line end sent here is not part of the value: get prints the value with a single
      // newline, so a stored one would show up as a second.
      RunResult result = Set(key + " from stdin", from_stdin, value.text + "\n");
      // Stops the test at a failed set, as the get after it would only report a confusing
      // follow-up error.
      ASSERT_EQ(result.exit_code, 0) << result.err;
      result = Get(key + " from stdin", mode);
      EXPECT_EQ(result.exit_code, 0) << result.err;
      EXPECT_EQ(result.out, value.text + "\n");
      if (!value.as_argument) continue;
      std::vector<std::string> as_argument = {value.text};
      as_argument.insert(as_argument.end(), mode.begin(), mode.end());
      ASSERT_EQ(Set(key, as_argument).exit_code, 0);
      EXPECT_EQ(Get(key, mode).out, value.text + "\n");
    }
  }
  // Encrypted: neither the key nor the value is in the file; the plain
  // value is there twice (from the argument and from standard input).
  const std::string file = ReadFileText(File("store.ini"));
  EXPECT_EQ(file.find("secret"), std::string::npos);
  // Only the "spaces" text contains this word. It is stored four times, twice plain and twice
  // encrypted, so a third match would mean that an encrypted value had reached the file in the
  // clear.
  const size_t first = file.find("Tallinn");
  ASSERT_NE(first, std::string::npos);
  const size_t second = file.find("Tallinn", first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(file.find("Tallinn", second + 1), std::string::npos);
  // The UTF-8 bytes are in the file unchanged, right after the '=' with no space or quote between.
  EXPECT_NE(file.find("plain utf8 from stdin=Grüße"), std::string::npos);
}

TEST_F(OrvakIniTest, ValuesBeyondTheLongestAreRefusedWithTheLimit) {
  // One byte above each limit. The first text is refused for its plain length, while the second,
  // at 481 bytes, would still fit as a plain value.
  ExpectFailure(Set("k", {std::string(kLongestPlain + 1, 'x')}), 1,
                "the value is 1024 bytes; at most 1023");
  ExpectFailure(Set("k", {std::string(kLongestEncrypted + 1, 'x'), "--encrypt"}), 1,
                "the value is 481 bytes; encrypted values hold at most 480");
  // Neither refused set left any content behind.
  EXPECT_EQ(ReadFileText(File("store.ini")), "");
}

TEST_F(OrvakIniTest, KeysAndValuesTheFileCannotHoldAreRefused) {
  // The first '=' on a line ends the key: a line "a=b=v" would read back as key "a" with the value
  // "b=v". A key starting with '[' would look like a section header.
  ExpectFailure(Set("a=b", {"v"}), 1, "an INI key cannot contain '=' or begin with '[' or ';'");
  ExpectFailure(Set("[k", {"v"}), 1, "an INI key cannot contain '='");
  // The text after the break would become a line of its own in the file.
  ExpectFailure(Set("k", {"two\nlines"}), 1, "the value contains a line break");
  ExpectFailure(Set(std::string(1024, 'k'), {"v"}), 1, "the key is longer than 1023 bytes");
}

TEST_F(OrvakIniTest, TypedValues) {
  ASSERT_EQ(Set("signed", {"-5", "--int"}).exit_code, 0);
  // The largest 32-bit unsigned number, 2^32 - 1, which a signed 32-bit integer cannot hold.
  ASSERT_EQ(Set("unsigned", {"4294967295", "--uint"}).exit_code, 0);
  EXPECT_EQ(Get("signed", {"--int"}).out, "-5\n");
  EXPECT_EQ(Get("unsigned", {"--uint"}).out, "4294967295\n");
  // A typed value is kept as its decimal text, so a get without a type prints the same digits.
  EXPECT_EQ(Get("signed").out, "-5\n");
  // The store reads the text -5 as an unsigned number the C way; orvak
  // prints only a number that fits.
  ExpectFailure(Get("signed", {"--uint"}), 1, "is not a whole number from 0 to 4294967295: '-5'");
  ASSERT_EQ(Set("secret number", {"77", "--int", "--encrypt"}).exit_code, 0);
  EXPECT_EQ(Get("secret number", {"--int", "--encrypt"}).out, "77\n");
}

TEST_F(OrvakIniTest, MissingKeysFilesAndDefaults) {
  ASSERT_EQ(Set("present", {"here"}).exit_code, 0);
  ExpectFailure(Get("absent"), 1, "key 'absent' not found in [Values] of " + File("store.ini"));
  // The message names the key as the user typed it, in encrypted mode too.
  ExpectFailure(Get("absent", {"--encrypt"}), 1, "key 'absent' not found");
  RunResult result = Get("absent", {"--default", "fallback value"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "fallback value\n");
  // The default has to pass the same type check as a stored value: "-7" is printed, while "seven"
  // is a usage error with exit code 2, not the 1 of a missing key.
  result = Get("absent", {"--int", "--default", "-7"});
  EXPECT_EQ(result.out, "-7\n");
  ExpectFailure(Get("absent", {"--int", "--default", "seven"}), 2,
                "bad number 'seven' for --default");
  ExpectFailure(Run({"ini", "get", "missing.ini", "s", "k"}), 1,
                "cannot read " + File("missing.ini") + ": no such file or directory");
  // A set does not create the directory of its file.
  ExpectFailure(Run({"ini", "set", "no-such-dir/x.ini", "s", "k", "v"}), 1,
                "no such directory " + File("no-such-dir"));
}

TEST_F(OrvakIniTest, EncryptionWithACipherKeyOfTheWrongLengthIsRefused) {
  // 16 hexadecimal digits and one more character make the 17 that the message reports.
  WriteConfig("bad-key.ini", "CipherKey=0123456789abcdef0\n");
  ExpectFailure(
      Run({"--config", "bad-key.ini", "ini", "set", "store.ini", "s", "k", "v", "--encrypt"}), 1,
      "encryption is refused: [113] CipherKey in " + File("bad-key.ini") +
          " is 17 characters long");
  // Written directly, since the set above was refused. With the file and the key in place, the
  // failing get can only be due to the cipher key.
  dir_.Write("store.ini", "[s]\nk=v\n");
  ExpectFailure(Run({"--config", "bad-key.ini", "ini", "get", "store.ini", "s", "k", "--encrypt"}),
                1, "cannot read encrypted values: [113] CipherKey");
  // Plain values are not affected.
  EXPECT_EQ(Run({"--config", "bad-key.ini", "ini", "get", "store.ini", "s", "k"}).out, "v\n");
}

// A configuration chain the modules cannot follow leaves the store no key:
// the refusal says so instead of blaming the file.
TEST_F(OrvakIniTest, EncryptionUnderAChainThatCannotBeFollowedIsRefused) {
  // The two files redirect to each other, so following the chain would never reach an end.
  dir_.Write("cycle-a.ini", "[Redirect]\nPath=" + File("cycle-b.ini") + "\n");
  dir_.Write("cycle-b.ini", "[Redirect]\nPath=" + File("cycle-a.ini") + "\n");
  ExpectFailure(
      Run({"--config", "cycle-a.ini", "ini", "set", "store.ini", "s", "k", "v", "--encrypt"}), 1,
      "encryption is refused: there is no [113] CipherKey: the configuration chain cannot be "
      "followed");
}

TEST_F(OrvakIniTest, ValuesWrittenUnderOneCipherKeyCannotBeReadUnderAnother) {
  WriteConfig("key-a.ini", "CipherKey=aaaaaaaaaaaaaaaa\n");
  WriteConfig("key-b.ini", "CipherKey=bbbbbbbbbbbbbbbb\n");
  ASSERT_EQ(
      Run({"--config", "key-a.ini", "ini", "set", "store.ini", "s", "k", "secret", "--encrypt"})
          .exit_code,
      0);
  // Shows that the value is readable under its own key, so the failure below comes from the change
  // of key alone.
  EXPECT_EQ(Run({"--config", "key-a.ini", "ini", "get", "store.ini", "s", "k", "--encrypt"}).out,
            "secret\n");
  ExpectFailure(Run({"--config", "key-b.ini", "ini", "get", "store.ini", "s", "k", "--encrypt"}), 1,
                "cannot be decrypted (wrong key or damaged value)");
}

TEST_F(OrvakIniTest, CacheModeReadsAndWritesBack) {
  SKIP_UNTIL_INI_SECTION_OPERATIONS();
  ASSERT_EQ(Set("cached", {"value in cache", "--cache"}).exit_code, 0);
  // A get without the cache sees the value, so the cached set must have reached the file before
  // its command ended.
  EXPECT_EQ(Get("cached").out, "value in cache\n");
  EXPECT_EQ(Get("cached", {"--cache"}).out, "value in cache\n");
}

TEST_F(OrvakIniTest, DelRemovesAKeyPlainAndEncrypted) {
  SKIP_UNTIL_INI_SECTION_OPERATIONS();
  ASSERT_EQ(Set("gone", {"soon"}).exit_code, 0);
  ASSERT_EQ(Set("kept", {"stays"}).exit_code, 0);
  ASSERT_EQ(Set("hidden", {"soon", "--encrypt"}).exit_code, 0);
  RunResult result = Run({"ini", "del", "store.ini", "Values", "gone"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The encrypted entry's key is not readable in the file, so del needs --encrypt to find it, just
  // as get does.
  result = Run({"ini", "del", "store.ini", "Values", "hidden", "--encrypt"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  ExpectFailure(Get("gone"), 1, "not found");
  ExpectFailure(Get("hidden", {"--encrypt"}), 1, "not found");
  EXPECT_EQ(Get("kept").out, "stays\n");
  // Deleting a key that is already gone is a failure, not a silent success.
  ExpectFailure(Run({"ini", "del", "store.ini", "Values", "gone"}), 1, "key 'gone' not found");
  ExpectFailure(Run({"ini", "del", "missing.ini", "Values", "gone"}), 1, "no such file");
}

class OrvakIniSectionTest : public OrvakTest {
 protected:
  void SetUp() override {
    dir_.Write("a.ini", "[One]\nname=Ann\ncity=Tallinn\n[Two]\nx=1\n[Empty]\n");
    // [Other] holds the same pairs as [One] in a.ini, but in another order, with a key in capitals
    // and with stray spaces. [Third] differs from [One] only in the case of one value, "ann"
    // against "Ann".
    dir_.Write("b.ini", "[Other]\nCITY = Tallinn\n name=Ann\n[Third]\nname=ann\ncity=Tallinn\n");
  }
};

TEST_F(OrvakIniSectionTest, SectionsAndKeysAreListedOnePerLineAndAsJson) {
  SKIP_UNTIL_INI_SECTION_OPERATIONS();
  EXPECT_EQ(Run({"ini", "sections", "a.ini"}).out, "One\nTwo\nEmpty\n");
  EXPECT_EQ(Run({"ini", "keys", "a.ini", "One"}).out, "name\ncity\n");
  EXPECT_EQ(Run({"ini", "keys", "a.ini", "One", "--values"}).out, "name=Ann\ncity=Tallinn\n");
  // A section without keys prints nothing, though it is listed among the sections.
  EXPECT_EQ(Run({"ini", "keys", "a.ini", "Empty"}).out, "");
  EXPECT_EQ(Run({"ini", "sections", "a.ini", "--json"}).out,
            "[\n  \"One\",\n  \"Two\",\n  \"Empty\"\n]\n");
  EXPECT_EQ(Run({"ini", "keys", "a.ini", "Two", "--json"}).out,
            "[\n  {\n    \"key\": \"x\",\n    \"value\": \"1\"\n  }\n]\n");
  ExpectFailure(Run({"ini", "sections", "missing.ini"}), 1, "no such file");
}

TEST_F(OrvakIniSectionTest, CopyDeleteAndCompareSections) {
  SKIP_UNTIL_INI_SECTION_OPERATIONS();
  // Key order, key case and spaces around key and value do not count in a comparison, but the case
  // of a value does, as the next comparison shows.
  RunResult result = Run({"ini", "compare", "a.ini", "One", "b.ini", "Other"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "equal\n");
  result = Run({"ini", "compare", "a.ini", "One", "b.ini", "Third", "--json"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "{\n  \"equal\": false\n}\n");

  // The steps from here build on each other: [One] has to be copied before its keys are deleted
  // further down, and [Two] must be gone before the sections are listed.
  EXPECT_EQ(Run({"ini", "copy-section", "a.ini", "One", "b.ini", "Copy"}).exit_code, 0);
  EXPECT_EQ(Run({"ini", "get", "b.ini", "Copy", "city"}).out, "Tallinn\n");
  EXPECT_EQ(Run({"ini", "delete-section", "a.ini", "Two"}).exit_code, 0);
  EXPECT_EQ(Run({"ini", "sections", "a.ini"}).out, "One\nEmpty\n");
  EXPECT_EQ(Run({"ini", "delete-section", "a.ini", "One", "--keep-header"}).exit_code, 0);
  EXPECT_EQ(Run({"ini", "keys", "a.ini", "One"}).out, "");
  ExpectFailure(Run({"ini", "delete-section", "a.ini", "Nowhere"}), 1, "no section [Nowhere] in");
  ExpectFailure(Run({"ini", "copy-section", "missing.ini", "One", "b.ini", "Copy"}), 1,
                "no such file");
  // Compare exits with 2 when it cannot read a file, because 1 already means that the sections
  // differ.
  ExpectFailure(Run({"ini", "compare", "a.ini", "One", "missing.ini", "One"}), 2, "no such file");
}

}  // namespace
}  // namespace orvak::testing
