// The profile functions' contract: what callers of the Windows functions
// see. One table of cases (the file before, the operation, what it gives,
// the file after) runs against the system functions on Windows (under
// Wine) and against our own implementation on Linux. Where Wine is known to
// differ from Windows, the case is skipped under Wine with the reason.
#include "platform/profile.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/path_rules.h"
#include "platform/replace_file.h"
#include "profile_test_support.h"
#include "read_only_file.h"
#include "replace_fault_check.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using platform::WriteProfileString;

// What an operation is asked to do in a row of the table.
enum class Op {
  kRead,           // ReadProfileString: the text delivered
  kReadValue,      // ReadProfileValue: the text, or "(missing)"
  kWrite,          // WriteProfileString: "true" or "false"
  kDeleteKey,      // DeleteProfileKey: "true" or "false"
};

// A file's state: no file at all, or (for the state after) the same bytes
// as before.
constexpr std::string_view kNoFile = "<no file>";
// Both markers are compared by content, so no row can have a file of exactly these bytes.
constexpr std::string_view kSame = "<same>";

// The file states are string views because some rows hold a NUL: the sv literals keep their full
// length, where a plain C string would end at the NUL. Value reads and deletions leave text null,
// and operations other than reads leave capacity 0. A row with wine_differs set still runs on
// Windows and Linux.
struct ProfileCase {
  const char* name;
  std::string_view before;  // the file's bytes, or kNoFile
  Op op;
  const char* section;
  const char* key;
  const char* text;  // the value written, or the default of a read
  int32_t capacity;  // of a read
  std::string_view expected;
  std::string_view after;    // the file's bytes, kSame or kNoFile
  const char* wine_differs;  // why Wine's result differs from Windows', or null
};

// Failure messages name the row.
void PrintTo(const ProfileCase& row, std::ostream* out) { *out << row.name; }

// The state after is kSame, so each of these rows also checks that reading changes no byte and
// creates no file. Capacity counts the terminating NUL: with 5, "0123456789" comes back as "0123".
// One matching pair of quotes is taken off before the cut, so "quoted value" in quotes, 12
// characters without them, just fits 13. Trimming comes before the quotes, so spaces inside them
// stay. A default loses a pair of quotes and trailing spaces, but keeps leading spaces and a
// trailing tab.
constexpr ProfileCase Read(const char* name, std::string_view before, const char* section,
                           const char* key, const char* default_value, int32_t capacity,
                           std::string_view expected, const char* wine_differs = nullptr) {
  return {name,          before,   Op::kRead, section, key,
          default_value, capacity, expected,  kSame,   wine_differs};
}

// There is no default to pass, so a missing value shows as "(missing)". An empty value, quoted or
// not, counts as found and is expected as "", which a read with an empty default could not tell
// apart.
constexpr ProfileCase ReadValue(const char* name, std::string_view before, const char* section,
                                const char* key, int32_t capacity, std::string_view expected) {
  return {name, before, Op::kReadValue, section, key, nullptr, capacity, expected, kSame, nullptr};
}

// These rows all expect success; refused writes have tests of their own further down. A changed
// value keeps the spelling, padding and line end around it. A new key goes right after the
// section's last entry, before blank lines and comments that follow, and ends in CR LF even in a
// file of bare LFs: "alpha = 1\n\n[B]" becomes "alpha = 1\nbeta=2\r\n\n[B]". A last line without
// an end gets one before anything is added.
constexpr ProfileCase Write(const char* name, std::string_view before, const char* section,
                            const char* key, const char* value, std::string_view after,
                            const char* wine_differs = nullptr) {
  return {name, before, Op::kWrite, section, key, value, 0, "true", after, wine_differs};
}

// The state after has no default here, so a row that changes nothing has to say kSame. Deleting
// takes the whole line with its end and leaves the blank lines around it. It also removes a line
// without '=', which a read treats as missing. A key or section that is not there still gives
// "true", and no file is created for it.
constexpr ProfileCase Change(const char* name, std::string_view before, Op op, const char* section,
                             const char* key, std::string_view after,
                             const char* wine_differs = nullptr) {
  return {name, before, op, section, key, nullptr, 0, "true", after, wine_differs};
}

constexpr Op kDeleteKey = Op::kDeleteKey;

// Used for rows whose files hold bytes that a rebuild would not give back, such as bare LF ends,
// indentation and blank lines.
constexpr char kWineRebuilds[] = "Wine rebuilds the whole file from its parsed copy";

// Where names repeat, the rows hold reads, writes and deletions to the same rule: the first
// section of a name and its first entry of a key count, and later ones are neither searched nor
// changed. With "[S] a=1 [T] [S] b=2", reading b of S gives the default, and writing b adds it to
// the first S. After the first k is deleted, the second becomes the one that reads find.
constexpr ProfileCase kProfileCases[] = {
    // Reading.
    Read("Plain", "[S]\r\nk=v\r\n"sv, "S", "k", "d", 64, "v"sv),
    Read("LfOnly", "[S]\nk=v\n"sv, "S", "k", "d", 64, "v"sv),
    Read("CrOnly", "[S]\rk=v\r"sv, "S", "k", "d", 64, "v"sv),
    Read("NoFinalBreak", "[S]\r\nk=v"sv, "S", "k", "d", 64, "v"sv),
    Read("BlankLinesAndPadding", "\r\n\r\n  [S]  \r\n\r\n\t k \t=\t v \t\r\n"sv, "S", "k", "d", 64,
         "v"sv),
    Read("CtrlZIsWhiteSpace", "[S]\r\nk=v\x1A"sv, "S", "k", "d", 64, "v"sv),
    Read("HeaderPaddingAndTail", "  [  Sec A  ]  junk\r\nk=1\r\n"sv, "Sec A", "k", "d", 64, "1"sv),
    Read("HeaderEndsAtLastBracket", "[x]y]tail\r\nk=2\r\n"sv, "x]y", "k", "d", 64, "2"sv),
    Read("HeaderWithComment", "[two] ; note\r\nk=3\r\n"sv, "two", "k", "d", 64, "3"sv),
    Read("BracketWithoutCloseIsNoHeader", "[S]\r\na=1\r\n[broken\r\nb=2\r\n"sv, "S", "b", "d", 64,
         "2"sv),
    Read("SplitAtFirstEquals", "[S]\r\neq=a=b=c\r\n"sv, "S", "eq", "d", 64, "a=b=c"sv),
    Read("LineWithoutEqualsGivesDefault", "[S]\r\nname3\r\n"sv, "S", "name3", "d", 64, "d"sv),
    Read("SemicolonLineIsComment", "[S]\r\n; comment=x\r\n"sv, "S", "; comment", "d", 64, "d"sv,
         "Wine reads a ';' line as an entry"),
    Read("HashIsNoComment", "[S]\r\n#stack=splotchy\r\n"sv, "S", "#stack", "d", 64, "splotchy"sv),
    Read("NoTrailingComments", "[S]\r\nk=val ; trailing comment\r\n"sv, "S", "k", "d", 64,
         "val ; trailing comment"sv),
    Read("DoubleQuotesStripped", "[S]\r\nk=\"val2\"\r\n"sv, "S", "k", "d", 64, "val2"sv),
    Read("QuotesKeepInnerSpaces", "[S]\r\nk=' padded '\r\n"sv, "S", "k", "d", 64, " padded "sv),
    Read("DoubledQuotesKeepOnePair", "[S]\r\nk=\"\"x\"\"\r\n"sv, "S", "k", "d", 64, "\"x\""sv),
    Read("EmptyQuotes", "[S]\r\nk=\"\"\r\n"sv, "S", "k", "d", 64, ""sv),
    Read("MixedQuotesKept", "[S]\r\nk=\"abc'\r\n"sv, "S", "k", "d", 64, "\"abc'"sv),
    Read("LoneQuoteKept", "[S]\r\nk=\"\r\n"sv, "S", "k", "d", 64, "\""sv),
    Read("InnerQuotesKept", "[S]\r\nk=a\"b\"c\r\n"sv, "S", "k", "d", 64, "a\"b\"c"sv),
    Read("QuotedDefault", "[S]\r\n"sv, "S", "k", "\"quoted default\"", 64, "quoted default"sv),
    Read("NamesIgnoreCase", "[Main]\r\nAlpha=1\r\n"sv, "mAIN", "ALPHA", "d", 64, "1"sv),
    Read("CallerNamesTrimmed", "[Main]\r\nAlpha=1\r\n"sv, "  Main\t", " Alpha ", "d", 64, "1"sv),
    Read("FirstDuplicateKeyWins", "[S]\r\nk=1\r\nk=2\r\n"sv, "S", "k", "d", 64, "1"sv),
    Read("OnlyFirstSectionSearched", "[S]\r\na=1\r\n[T]\r\n[S]\r\nb=2\r\n"sv, "S", "b", "d", 64,
         "d"sv),
    Read("LinesBeforeFirstHeaderUnreachable", "orphan=1\r\n[A]\r\na=1\r\n"sv, "", "orphan", "d", 64,
         "d"sv, "Wine reads lines before the first header as a nameless section"),
    Read("EmptyHeaderIsASection", "orphan=1\r\n[]\r\nk=v\r\n"sv, "", "k", "d", 64, "v"sv,
         "Wine's nameless pseudo-section hides a [] section"),
    Read("ValueStopsAtNul", "[S]\r\nk=ab\0cd\r\n"sv, "S", "k", "d", 64, "ab"sv),
    Read("HighBytesPassThrough", "[S\xE9]\r\nk=\x80\xFF\r\n"sv, "S\xE9", "k", "d", 64,
         "\x80\xFF"sv),
    Read("MissingFile", kNoFile, "S", "k", "dflt", 64, "dflt"sv),
    Read("MissingSection", "[S]\r\nk=v\r\n"sv, "T", "k", "dflt", 64, "dflt"sv),
    Read("MissingKey", "[S]\r\nk=v\r\n"sv, "S", "x", "dflt", 64, "dflt"sv),
    Read("EmptyValueIsNoDefault", "[S]\r\nk=\r\n"sv, "S", "k", "dflt", 64, ""sv),
    Read("DefaultLosesTrailingSpaces", ""sv, "S", "k", "dflt   ", 64, "dflt"sv),
    Read("DefaultKeepsLeadingSpaces", ""sv, "S", "k", "  lead", 64, "  lead"sv),
    Read("DefaultKeepsTrailingTab", ""sv, "S", "k", "dflt\t", 64, "dflt\t"sv),
    Read("NullDefaultIsEmpty", ""sv, "S", "k", nullptr, 64, ""sv),
    Read("ValueCutToCapacity", "[S]\r\nk=0123456789\r\n"sv, "S", "k", "d", 5, "0123"sv),
    Read("ValueFitsExactly", "[S]\r\nk=0123\r\n"sv, "S", "k", "d", 5, "0123"sv),
    Read("CapacityOneGivesEmpty", "[S]\r\nk=0123\r\n"sv, "S", "k", "d", 1, ""sv),
    Read("DefaultCutToCapacity", ""sv, "S", "k", "abcdef", 4, "abc"sv),
    Read("QuotedValueFitsExactly", "[S]\r\nk=\"quoted value\"\r\n"sv, "S", "k", "d", 13,
         "quoted value"sv, "Wine drops one more character when a quoted value fills the buffer"),
    Read("QuotedValueCut", "[S]\r\nk=\"quoted value\"\r\n"sv, "S", "k", "d", 6, "quote"sv),

    // Reading with the answer whether the value is there.
    ReadValue("ValueFound", "[S]\r\nk=v\r\n"sv, "S", "K", 64, "v"sv),
    ReadValue("EmptyValueFound", "[S]\r\nk=\r\n"sv, "S", "k", 64, ""sv),
    ReadValue("QuotedEmptyValueFound", "[S]\r\nk=\"\"\r\n"sv, "S", "k", 64, ""sv),
    ReadValue("CutValueFound", "[S]\r\nk=0123456789\r\n"sv, "S", "k", 5, "0123"sv),
    ReadValue("MissingKeyNotFound", "[S]\r\nk=v\r\n"sv, "S", "x", 64, "(missing)"sv),
    ReadValue("MissingSectionNotFound", "[S]\r\nk=v\r\n"sv, "T", "k", 64, "(missing)"sv),
    ReadValue("MissingFileNotFound", kNoFile, "S", "k", 64, "(missing)"sv),
    ReadValue("LineWithoutEqualsNotFound", "[S]\r\nk\r\n"sv, "S", "k", 64, "(missing)"sv),
    ReadValue("LaterDuplicateSectionNotSearched", "[S]\r\n[S]\r\nk=v\r\n"sv, "S", "k", 64,
              "(missing)"sv),

    // Writing.
    Write("CreatesMissingFile", kNoFile, "Sec", "key", "value", "[Sec]\r\nkey=value\r\n"sv),
    Write("FillsEmptyFile", ""sv, "Sec", "key", "value", "[Sec]\r\nkey=value\r\n"sv),
    Write("AppendsSectionWithoutBlankLine", "[A]\r\na=1\r\n"sv, "B", "b", "2",
          "[A]\r\na=1\r\n[B]\r\nb=2\r\n"sv),
    Write("AppendsSectionAfterUnendedLine", "[A]\r\na=1"sv, "B", "b", "2",
          "[A]\r\na=1\r\n[B]\r\nb=2\r\n"sv),
    Write("AddsKeyAfterSectionsLastEntry", "[A]\r\na=1\r\n[B]\r\nb=1\r\n"sv, "A", "c", "3",
          "[A]\r\na=1\r\nc=3\r\n[B]\r\nb=1\r\n"sv),
    Write("AddsKeyToHeaderAtEnd", "[A]"sv, "A", "a", "1", "[A]\r\na=1\r\n"sv),
    Write("ReplacesKeepingSpelling", "[Main]\r\nAlpha=1\r\n"sv, "MAIN", "ALPHA", "2",
          "[Main]\r\nAlpha=2\r\n"sv),
    Write("ReplacesFirstDuplicate", "[S]\r\nk=1\r\nk=2\r\n"sv, "S", "k", "9",
          "[S]\r\nk=9\r\nk=2\r\n"sv),
    Write("AddsToFirstOfDuplicateSections", "[S]\r\na=1\r\n[T]\r\nt=1\r\n[S]\r\nb=1\r\n"sv, "S",
          "b", "2", "[S]\r\na=1\r\nb=2\r\n[T]\r\nt=1\r\n[S]\r\nb=1\r\n"sv),
    Write("KeepsLinesBeforeFirstHeader", "orphan\r\n[A]\r\na=1\r\n"sv, "A", "b", "2",
          "orphan\r\n[A]\r\na=1\r\nb=2\r\n"sv),
    Write("DropsLeadingWhiteSpaceOfValue", kNoFile, "S", "k", " \t v", "[S]\r\nk=v\r\n"sv),
    Write("WritesQuotesAsGiven", kNoFile, "S", "k", "\"q\"", "[S]\r\nk=\"q\"\r\n"sv),
    Write("KeepsOtherBytes", "; top\n\n[A]\n  alpha = 1\n\n[B]\nb=1"sv, "A", "beta", "2",
          "; top\n\n[A]\n  alpha = 1\nbeta=2\r\n\n[B]\nb=1"sv, kWineRebuilds),
    Write("ReplacesOnlyTheValue", "[A]\n  alpha = 1\n\n[B]\n"sv, "A", "alpha", "2",
          "[A]\n  alpha = 2\n\n[B]\n"sv, kWineRebuilds),
    Write("AddsKeyBeforeCommentOfNextSection", "[A]\r\na=1\r\n; about B\r\n[B]\r\n"sv, "A", "b",
          "2", "[A]\r\na=1\r\nb=2\r\n; about B\r\n[B]\r\n"sv,
          "Wine counts a comment as an entry of the section above it"),

    // Deleting a key.
    Change("DeletesKeyLine", "[A]\r\na=1\r\nb=2\r\n[B]\r\nb=3\r\n"sv, kDeleteKey, "a", "B",
           "[A]\r\na=1\r\n[B]\r\nb=3\r\n"sv),
    Change("DeletesFirstDuplicateKeyOnly", "[S]\r\nk=1\r\nk=2\r\n"sv, kDeleteKey, "S", "k",
           "[S]\r\nk=2\r\n"sv),
    Change("DeletesKeyWithoutValue", "[S]\r\nname\r\nk=1\r\n"sv, kDeleteKey, "S", "name",
           "[S]\r\nk=1\r\n"sv),
    Change("DeletesUnendedLastLine", "[A]\r\na=1\r\nb=2"sv, kDeleteKey, "A", "b",
           "[A]\r\na=1\r\n"sv),
    Change("DeletingKeyKeepsOtherBytes", "; top\n[A]\n  a = 1\n\n  b = 2\n[B]\n"sv, kDeleteKey, "A",
           "a", "; top\n[A]\n\n  b = 2\n[B]\n"sv, kWineRebuilds),
    Change("DeletingMissingKeyChangesNothing", "[A]\r\na=1\r\n"sv, kDeleteKey, "A", "x", kSame),
    Change("DeletingKeyOfMissingSectionChangesNothing", "[A]\r\na=1\r\n"sv, kDeleteKey, "B", "a",
           kSame),
    Change("DeletingKeyCreatesNoFile", kNoFile, kDeleteKey, "A", "a", kNoFile),
};

// Runs the row's operation on file and says what it gave.
std::string Outcome(const ProfileCase& row, const std::string& file) {
  // Each operation's result becomes text, so that one comparison with the row's expected string
  // serves them all.
  const char* path = file.c_str();
  switch (row.op) {
    case Op::kRead: {
      const ProfileRead read = ReadProfile(file, row.section, row.key, row.text, row.capacity);
      // The count returned has to match the length of the text delivered. A mismatch becomes a
      // string that no row expects, so the row fails with a telling message.
      if (read.result != static_cast<int32_t>(read.text.size())) return "(result differs)";
      return read.text;
    }
    case Op::kReadValue: {
      bool found = false;
      const ProfileRead read = ReadValueOf(file, row.section, row.key, row.capacity, &found);
      if (read.result != static_cast<int32_t>(read.text.size())) return "(result differs)";
      // Not found must also mean that no text was delivered; the third string shows the case where
      // the two disagree.
      return found ? read.text : read.text.empty() ? "(missing)" : "(missing, but text)";
    }
    case Op::kWrite:
      return WriteProfileString(row.section, row.key, row.text, path) ? "true" : "false";
    case Op::kDeleteKey:
      return platform::DeleteProfileKey(row.section, row.key, path) ? "true" : "false";
  }
  // Every enumerator returns inside the switch, so this is reached only by a value of op outside
  // the enum.
  return "(unknown operation)";
}

class ProfileCaseTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileCaseTest, BehavesAsOnWindows) {
  const ProfileCase& row = GetParam();
  // The skip comes before the file is made and the operation run, so a row known to differ does
  // nothing under Wine.
  if (row.wine_differs != nullptr && RunningUnderWine()) {
    GTEST_SKIP() << "Wine differs from Windows: " << row.wine_differs;
  }
  TempDir dir;
  // For kNoFile only the path is made up, and the operation meets a name with no file behind it.
  const std::string file =
      row.before == kNoFile ? dir.File("case.ini") : dir.Write("case.ini", row.before);
  EXPECT_EQ(Outcome(row, file), row.expected) << row.name;
  // kSame is resolved first. A read of a missing file has kNoFile before and kSame after, so it
  // ends up in the check that the file still does not exist.
  const std::string_view after = row.after == kSame ? row.before : row.after;
  if (after == kNoFile) {
    EXPECT_FALSE(fs::exists(file)) << row.name;
  } else {
    EXPECT_EQ(ReadFileText(file), after) << row.name;
  }
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ProfileCaseTest, ::testing::ValuesIn(kProfileCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ProfileRead, CapacityZeroOrLessWritesNothing) {
  TempDir dir;
  const std::string file = dir.Write("read.ini", "[S]\r\nk=v\r\n");
  for (const int32_t capacity : {0, -1}) {
    // The buffer is filled with '#' so that even a single terminating NUL written into it would
    // show. With no capacity there is no room for that NUL either.
    char out[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(platform::ReadProfileString("S", "k", "d", out, capacity, file.c_str()), 0)
        << capacity;
    EXPECT_EQ(std::string(out, 4), "####") << capacity;
  }
  // A null buffer gives 0 as well, even though the capacity claims room for 8 bytes.
  EXPECT_EQ(platform::ReadProfileString("S", "k", "d", nullptr, 8, file.c_str()), 0);
}

TEST(ProfileRead, LongValueAndTheKeyAfterIt) {
  TempDir dir;
  const std::string value(100000, 'x');
  const std::string file = dir.Write("long.ini", "[S]\r\nlong=" + value + "\r\nafter=1\r\n");
  // The capacity is the value's 100000 characters and the NUL, so nothing may be cut. The next
  // read shows that the search gets past the long line to the key after it.
  EXPECT_EQ(ReadProfile(file, "S", "long", "d", 100001).text, value);
  EXPECT_EQ(ReadProfile(file, "S", "after").text, "1");
}

TEST(ProfileRead, MissingOrUnnamedFileGivesDefault) {
  TempDir dir;
  // Not only the file but its directory is missing here, and the empty string in the list stands
  // for no name at all. The answer is the default in each case, with its length 4 as the result.
  const std::string missing_dir = dir.File("no-dir") + platform::kPathSeparator + "x.ini";
  for (const std::string& file : {dir.File("missing.ini"), missing_dir, std::string()}) {
    const ProfileRead read = ReadProfile(file, "S", "k", "dflt");
    EXPECT_EQ(read.text, "dflt") << "file '" << file << "'";
    EXPECT_EQ(read.result, 4) << "file '" << file << "'";
  }
  char out[8] = "#";
  // A null file name cannot go through a std::string, so it is passed to the function directly.
  EXPECT_EQ(platform::ReadProfileString("S", "k", "dflt", out, sizeof(out), nullptr), 4);
  EXPECT_STREQ(out, "dflt");
}

TEST(ProfileRead, NullSectionOrKeyGivesEmpty) {
  TempDir dir;
  const std::string file = dir.Write("read.ini", "[S]\r\nk=v\r\n");
  // The Windows function takes a null section or key as a request for a list of names. Here the
  // answer is empty: neither such a list nor the default "dflt".
  EXPECT_EQ(ReadProfile(file, nullptr, "k", "dflt").text, "");
  EXPECT_EQ(ReadProfile(file, "S", nullptr, "dflt").text, "");
  EXPECT_EQ(ReadProfile(file, nullptr, nullptr, "dflt").result, 0);
}

// The four keys the configuration chain reads, with its buffer sizes and
// defaults.
struct ConfigRow {
  const char* section;
  const char* key;
  const char* default_value;
  int32_t capacity;
  const char* configured;  // the value in kConfiguredChain
};

// The DLL value has spaces before it and a tab after it, which the read must take off. The
// backslashes are ordinary characters of the values and come back as they are.
constexpr char kConfiguredChain[] =
    "[Redirect]\r\nPath=conf\\main.ini\r\n"
    "[361]\r\nDLL=  Fact\\OrvFact.dll\t\r\nNotUseDefaultDllPath=1\r\n"
    "[DefaultValue]\r\nDllPath=E:\\Libs\r\n";

constexpr ConfigRow kConfigRows[] = {
    {"Redirect", "Path", "", 260, "conf\\main.ini"},
    {"361", "DLL", "", 1024, "Fact\\OrvFact.dll"},
    {"361", "NotUseDefaultDllPath", "0", 1024, "1"},
    {"DefaultValue", "DllPath", "", 260, "E:\\Libs"},
};

TEST(ProfileRead, ConfigurationKeysAndTheirDefaults) {
  TempDir dir;
  const std::string configured = dir.Write("configured.ini", kConfiguredChain);
  const std::string empty = dir.Write("empty.ini", "");
  // This file has [361] without the wanted keys, an empty [Redirect] and no [DefaultValue], so the
  // four rows meet both a missing key and a missing section.
  const std::string other = dir.Write("other.ini", "[361]\r\nOther=1\r\n[Redirect]\r\n");
  const std::string missing = dir.File("missing.ini");
  for (const ConfigRow& row : kConfigRows) {
    SCOPED_TRACE(std::string(row.section) + "/" + row.key);
    EXPECT_EQ(ReadProfile(configured, row.section, row.key, row.default_value, row.capacity).text,
              row.configured);
    // A file that is empty, lacks the keys or does not exist looks the same to the caller: the
    // default comes back.
    for (const std::string& file : {empty, other, missing}) {
      EXPECT_EQ(ReadProfile(file, row.section, row.key, row.default_value, row.capacity).text,
                row.default_value)
          << file;
    }
  }
}

TEST(ProfileWrite, EveryWriteIsVisibleToTheNextRead) {
  TempDir dir;
  const std::string file = dir.File("seq.ini");
  // The values change length in both directions, so a shorter one must not leave a piece of the
  // longer one behind. The writes follow each other quickly and may share a write time, which then
  // cannot be what tells the next read of the change.
  for (const char* value : {"1", "22", "3", "44", "5"}) {
    ASSERT_TRUE(WriteProfileString("S", "k", value, file.c_str()));
    EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, value);
  }
}

// Another writer edits the file in place, keeping its size, and puts the
// write time back (utimensat on Linux; whole seconds, which Windows' runtime
// under Wine sets exactly too). The file was read long after its last
// change, so a reader may keep what it read: the next read still sees the
// edit, and a write keeps it.
TEST(ProfileWrite, AnEditThatKeepsSizeAndWriteTimeIsReadAndKept) {
  if (RunningUnderWine()) {
    GTEST_SKIP() << "Wine differs from Windows: it keeps a parsed copy while the write time "
                    "stays, so it reads the old value and a write puts it back";
  }
  TempDir dir;
  const std::string file = dir.Write("edited.ini", "[S]\r\nk=1\r\nj=1\r\n");
  // Rounding to whole seconds lets the same time be set again exactly after each edit. The hour
  // taken off puts it well before the reads.
  const auto written = std::chrono::time_point_cast<std::chrono::seconds>(
      fs::last_write_time(file) - std::chrono::hours(1));
  auto edit_keeping_time = [&](std::string_view value) {
    // Offset 7 is the value of k, after the five bytes of the header line and "k=". One digit
    // replaces another, so the size stays, and the next line hides the edit from the write time.
    PatchInPlace(file, 7, value);
    fs::last_write_time(file, written);
  };
  fs::last_write_time(file, written);
  WaitUntilSettled();
  ASSERT_EQ(ReadProfile(file, "S", "k", "d").text, "1");
  edit_keeping_time("2");
  // The bytes are checked directly first, so a wrong value in the read after it cannot be blamed
  // on the edit.
  ASSERT_EQ(ReadFileText(file), "[S]\r\nk=2\r\nj=1\r\n");
  EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, "2");

  // The second half repeats the wait and the read, so that a copy holding k=2 may be kept, and
  // then writes another key. The write has to start from the bytes on disk: made from the kept
  // copy, it would put k=2 back over the 3.
  WaitUntilSettled();
  ASSERT_EQ(ReadProfile(file, "S", "k", "d").text, "2");
  edit_keeping_time("3");
  ASSERT_TRUE(WriteProfileString("S", "j", "5", file.c_str()));
  EXPECT_EQ(ReadFileText(file), "[S]\r\nk=3\r\nj=5\r\n");
  EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, "3");
}

TEST(ProfileWrite, UnchangedValueLeavesFileUntouched) {
  TempDir dir;
  const std::string content = "[S]\n k = same \n";
  const std::string file = dir.Write("same.ini", content);
  // With the file an hour old, even a rewrite of the same bytes would show as a new write time.
  // The unusual spacing would show a rewrite that tidies the line.
  AgeFile(file, std::chrono::hours(1));
  const fs::file_time_type before = fs::last_write_time(file);
  // Writing a value that is already there still counts as success.
  EXPECT_TRUE(WriteProfileString("S", "k", "same", file.c_str()));
  EXPECT_EQ(ReadFileText(file), content);
  EXPECT_EQ(fs::last_write_time(file), before);
}

TEST(ProfileWrite, FailsWhereTheFileCannotBeWritten) {
  TempDir dir;
  // A write creates a missing file but not a missing directory, as the check for no-dir confirms.
  const std::string missing_dir = dir.File("no-dir") + platform::kPathSeparator + "x.ini";
  EXPECT_FALSE(WriteProfileString("S", "k", "v", missing_dir.c_str()));
  EXPECT_FALSE(fs::exists(dir.File("no-dir")));

  // A directory in the file's place must not be replaced or removed.
  const std::string directory = dir.File("sub");
  fs::create_directory(directory);
  EXPECT_FALSE(WriteProfileString("S", "k", "v", directory.c_str()));
  EXPECT_TRUE(fs::is_directory(directory));

  EXPECT_FALSE(WriteProfileString("S", "k", "v", ""));
  EXPECT_FALSE(WriteProfileString("S", "k", "v", nullptr));
}

TEST(ProfileWrite, ReadOnlyFileIsRefused) {
  TempDir dir;
  const std::string content = "[S]\r\nk=1\r\n";
  const std::string file = dir.Write("ro.ini", content);
  // Only the file loses its write permission; its directory stays writable, so a new file could
  // still be renamed over it. The refusal therefore has to come from looking at the file's own
  // permissions.
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The exception holds under Wine alone. On Linux the write must be refused even for a user whom
  // the system would let write. Permission is given back before the skip, which returns from the
  // test.
  if (RunningUnderWine() && WritableAnyway(file)) {
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "Wine differs from Windows: it lets a privileged user write a read-only file";
  }
  EXPECT_FALSE(WriteProfileString("S", "k", "2", file.c_str()));
  EXPECT_EQ(ReadFileText(file), content);
  EXPECT_EQ(ReadProfile(file, "S", "k").text, "1");
  // Windows does not delete read-only files, so the permission comes back before the directory is
  // cleaned up.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

TEST(ProfileWrite, DeletingFormsAreRefused) {
  TempDir dir;
  const std::string content = "[S]\r\nk=1\r\n";
  const std::string file = dir.Write("keep.ini", content);
  // In the Windows function a null value deletes the key and a null key deletes the whole section.
  // Here neither form deletes anything; DeleteProfileKey is the way to remove a key.
  EXPECT_FALSE(WriteProfileString("S", "k", nullptr, file.c_str()));
  EXPECT_FALSE(WriteProfileString("S", nullptr, "v", file.c_str()));
  EXPECT_FALSE(WriteProfileString(nullptr, "k", "v", file.c_str()));
  EXPECT_EQ(ReadFileText(file), content);
}

TEST(ProfileDeleteAndReadValue, RefuseNullArguments) {
  TempDir dir;
  const std::string content = "[S]\r\nk=1\r\n";
  const std::string file = dir.Write("keep.ini", content);
  EXPECT_FALSE(platform::DeleteProfileKey(nullptr, "k", file.c_str()));
  EXPECT_FALSE(platform::DeleteProfileKey("S", nullptr, file.c_str()));
  EXPECT_FALSE(platform::DeleteProfileKey("S", "k", nullptr));
  EXPECT_FALSE(platform::DeleteProfileKey("S", "k", ""));
  EXPECT_EQ(ReadFileText(file), content);
  // Starting from true shows that the call sets the flag to false itself, even when it refuses the
  // null section.
  bool found = true;
  EXPECT_EQ(ReadValueOf(file, nullptr, "k", 8, &found).text, "");
  EXPECT_FALSE(found);
  // Now the flag starts from false and must become true. Capacity 0 lets a caller ask whether a
  // value exists without receiving it: the result is 0 and the buffer keeps its '#'.
  found = false;
  char out[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(platform::ReadProfileValue("S", "k", out, 0, file.c_str(), &found), 0);
  EXPECT_TRUE(found) << "found is told whatever the capacity";
  EXPECT_EQ(std::string(out, 4), "####");
}

TEST(ProfileEdit, WritesWhatTheEditMakesOfTheCurrentBytes) {
  TempDir dir;
  // The length 9 keeps the NUL inside the value. Together with the bare CR line ends it shows that
  // the edit gets the raw bytes, not text that was parsed and put together again.
  const std::string file = dir.Write("edit.ini", std::string("[S]\rk=\0v\r", 9));
  std::string seen;
  ASSERT_TRUE(platform::EditProfileFile(file.c_str(), [&](std::string& content) {
    seen = content;
    content += "tail";
    return true;
  }));
  EXPECT_EQ(seen, std::string("[S]\rk=\0v\r", 9));
  // The nine old bytes and the four of "tail" make 13. Nothing is added, not even a line end after
  // the last line.
  EXPECT_EQ(ReadFileText(file), std::string("[S]\rk=\0v\rtail", 13));
  EXPECT_EQ(DirectoryNames(dir.path()), std::vector<std::string>{"edit.ini"});

  // For a file that does not exist the edit starts from empty content, and what it leaves there
  // becomes the new file.
  const std::string created = dir.File("created.ini");
  ASSERT_TRUE(platform::EditProfileFile(created.c_str(), [](std::string& content) {
    EXPECT_EQ(content, "");
    content = "[New]\r\n";
    return true;
  }));
  EXPECT_EQ(ReadFileText(created), "[New]\r\n");
}

TEST(ProfileEdit, WritesNothingUnlessTheEditSucceedsAndChangesSomething) {
  TempDir dir;
  const std::string content = "[S]\r\nk=1\r\n";
  const std::string file = dir.Write("keep.ini", content);
  AgeFile(file, std::chrono::hours(1));
  const fs::file_time_type before = fs::last_write_time(file);
  const std::string missing = dir.File("missing.ini");
  // Three edits run on an existing and on a missing file: one that returns false, one that throws,
  // and one that succeeds without a change. The first two alter the text before failing, so the
  // changed text must be dropped.
  for (const std::string& path : {file, missing}) {
    EXPECT_FALSE(platform::EditProfileFile(path.c_str(), [](std::string& text) {
      text = "changed";
      return false;
    }));
    // The exception must end inside EditProfileFile and come out as false; if it escaped, it would
    // end the test. The return type is spelled out because a lambda that only throws would
    // otherwise return void.
    EXPECT_FALSE(platform::EditProfileFile(path.c_str(), [](std::string& text) -> bool {
      text = "changed";
      throw std::runtime_error("edit failed");
    }));
    // An edit that changes nothing is a success, yet it leaves the write time alone and does not
    // create the missing file.
    EXPECT_TRUE(platform::EditProfileFile(path.c_str(), [](std::string&) { return true; }));
  }
  EXPECT_EQ(ReadFileText(file), content);
  EXPECT_EQ(fs::last_write_time(file), before);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(platform::EditProfileFile(nullptr, [](std::string&) { return true; }));
  EXPECT_FALSE(platform::EditProfileFile("", [](std::string&) { return true; }));
  // A null edit is refused with false instead of being called.
  EXPECT_FALSE(platform::EditProfileFile(file.c_str(), nullptr));
}

TEST(ProfileEdit, RefusesWhatCannotBeWritten) {
  TempDir dir;
  const std::string content = "[S]\r\nk=1\r\n";
  const ReadOnlyFile read_only(dir.Write("ro.ini", content));
  // This edit succeeds and always changes the text, so a false result below can only come from the
  // file that cannot be written.
  const auto append = [](std::string& text) {
    text += "x=1\r\n";
    return true;
  };
  if (!(RunningUnderWine() && WritableAnyway(read_only.path()))) {
    EXPECT_FALSE(platform::EditProfileFile(read_only.path().c_str(), append));
    EXPECT_EQ(ReadFileText(read_only.path()), content);
  }
  const std::string missing_dir = dir.File("no-dir") + platform::kPathSeparator + "x.ini";
  EXPECT_FALSE(platform::EditProfileFile(missing_dir.c_str(), append));
  fs::create_directory(dir.File("sub"));
  EXPECT_FALSE(platform::EditProfileFile(dir.File("sub").c_str(), append));
  EXPECT_TRUE(fs::is_directory(dir.File("sub")));
}

// Threads of one process writing keys directly while others edit the file
// as a whole: no edit replaces the file without a write it did not see.
TEST(ProfileEdit, NoDirectWriteOfAnotherThreadIsLost) {
  TempDir dir;
  const std::string file = dir.Write("mixed.ini", "[S]\r\n");
  constexpr int kRounds = 100;
  // Each edit reads the whole file, changes it and replaces it. A direct write landing between
  // that read and the replacement would vanish unless both functions keep each other out for the
  // whole of their work.
  std::thread writer([&] {
    for (int i = 0; i < kRounds; ++i) {
      const std::string key = "w" + std::to_string(i);
      EXPECT_TRUE(WriteProfileString("S", key.c_str(), "1", file.c_str()));
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    // The edit adds its line at the very end, with a line end of its own, so it never joins the
    // line of a direct write. It must build on the content it is given, as that holds the writer's
    // latest keys.
    EXPECT_TRUE(platform::EditProfileFile(file.c_str(), [i](std::string& content) {
      content += "e" + std::to_string(i) + "=1\r\n";
      return true;
    }));
  }
  // The writer has to be finished before the file is read, or its last keys could be missing for
  // no fault of the functions.
  writer.join();
  const std::string content = ReadFileText(file);
  for (int i = 0; i < kRounds; ++i) {
    // The '=' after the number keeps the searches apart: "w1=1" is not found inside "w11=1".
    EXPECT_NE(content.find("w" + std::to_string(i) + "=1\r\n"), std::string::npos) << i;
    EXPECT_NE(content.find("e" + std::to_string(i) + "=1\r\n"), std::string::npos) << i;
  }
}

TEST(ProfileRewrite, ReplacesWithWhatTheWriterProduces) {
  TempDir dir;
  const std::string file = dir.Write("rewrite.ini", "[S]\r\nk=1\r\n");
  // In two pieces: the file holds them in order.
  const auto produce = [](const platform::ByteSink& write) {
    // The second piece is written only if the first one succeeded, and a failure of either becomes
    // the producer's own result.
    return write("[New]") && write("\r\n");
  };
  ASSERT_TRUE(platform::RewriteProfileFile(file.c_str(), produce));
  EXPECT_EQ(ReadFileText(file), "[New]\r\n");
  // The same producer also works where there is no file yet.
  const std::string created = dir.File("created.ini");
  ASSERT_TRUE(platform::RewriteProfileFile(created.c_str(), produce));
  EXPECT_EQ(ReadFileText(created), "[New]\r\n");
  // Only the two finished files may remain in the directory, with no temporary file beside them.
  EXPECT_EQ(DirectoryNames(dir.path()), (std::vector<std::string>{"created.ini", "rewrite.ini"}));
}

TEST(ProfileRewrite, WritesNothingWhenTheWriterFailsOrTheFileCannotBeWritten) {
  TempDir dir;
  const std::string content = "[S]\r\nk=1\r\n";
  const std::string file = dir.Write("keep.ini", content);
  const std::string missing = dir.File("missing.ini");
  for (const std::string& path : {file, missing}) {
    EXPECT_FALSE(platform::RewriteProfileFile(path.c_str(), [](const platform::ByteSink& write) {
      // Both producers write something before they fail. Those bytes must not reach the file or
      // create the missing one, so output may take the file's place only after the producer has
      // returned true.
      write("changed");
      return false;
    }));
    EXPECT_FALSE(
        platform::RewriteProfileFile(path.c_str(), [](const platform::ByteSink& write) -> bool {
          write("changed");
          // As with edits, the exception has to be turned into false rather than reach the caller.
          throw std::runtime_error("writer failed");
        }));
  }
  EXPECT_EQ(ReadFileText(file), content);
  EXPECT_FALSE(fs::exists(missing));
  // This producer succeeds, so each refusal below is due to the name, the null function or the
  // file itself.
  const auto produce = [](const platform::ByteSink& write) { return write("x=1\r\n"); };
  EXPECT_FALSE(platform::RewriteProfileFile(nullptr, produce));
  EXPECT_FALSE(platform::RewriteProfileFile("", produce));
  EXPECT_FALSE(platform::RewriteProfileFile(file.c_str(), nullptr));
  const ReadOnlyFile read_only(dir.Write("ro.ini", content));
  if (!(RunningUnderWine() && WritableAnyway(read_only.path()))) {
    EXPECT_FALSE(platform::RewriteProfileFile(read_only.path().c_str(), produce));
    EXPECT_EQ(ReadFileText(read_only.path()), content);
  }
  const std::string missing_dir = dir.File("no-dir") + platform::kPathSeparator + "x.ini";
  EXPECT_FALSE(platform::RewriteProfileFile(missing_dir.c_str(), produce));
  fs::create_directory(dir.File("sub"));
  EXPECT_FALSE(platform::RewriteProfileFile(dir.File("sub").c_str(), produce));
  EXPECT_TRUE(fs::is_directory(dir.File("sub")));
}

TEST(ReplaceFile, CreatesOrReplacesWithExactlyTheBytes) {
  TempDir dir;
  const std::string file = dir.File("whole.bin");
  // The literal has six characters, and the length 7 takes in its terminating NUL as well. The
  // content thus has one NUL inside and one at the end, and neither may cut it short. CR LF must
  // pass unchanged, too.
  const std::string bytes("a\0b\r\nc", 7);
  ASSERT_TRUE(platform::ReplaceFileContents(file.c_str(), bytes));
  EXPECT_EQ(ReadFileText(file), bytes);
  // "second" is one byte shorter than the first content, so a leftover of the old bytes would
  // show.
  ASSERT_TRUE(platform::ReplaceFileContents(file.c_str(), "second"));
  EXPECT_EQ(ReadFileText(file), "second");
  // Empty contents give an existing file of no bytes; they do not remove it.
  ASSERT_TRUE(platform::ReplaceFileContents(file.c_str(), ""));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(ReadFileText(file), "");
  EXPECT_EQ(DirectoryNames(dir.path()), std::vector<std::string>{"whole.bin"});
}

TEST(ReplaceFile, RefusesWhatCannotBeReplaced) {
  TempDir dir;
  const ReadOnlyFile read_only(dir.Write("ro.ini", "old"));
  if (!(RunningUnderWine() && WritableAnyway(read_only.path()))) {
    EXPECT_FALSE(platform::ReplaceFileContents(read_only.path().c_str(), "new"));
    EXPECT_EQ(ReadFileText(read_only.path()), "old");
  }
  fs::create_directory(dir.File("sub"));
  // A directory under the given name is not replaced, even though it is empty.
  EXPECT_FALSE(platform::ReplaceFileContents(dir.File("sub").c_str(), "new"));
  EXPECT_TRUE(fs::is_directory(dir.File("sub")));
  const std::string missing_dir = dir.File("no-dir") + platform::kPathSeparator + "x.ini";
  EXPECT_FALSE(platform::ReplaceFileContents(missing_dir.c_str(), "new"));
  EXPECT_FALSE(platform::ReplaceFileContents(nullptr, "new"));
  EXPECT_FALSE(platform::ReplaceFileContents("", "new"));
  // The listing shows two things at once: no temporary file was left by the refused calls, and the
  // missing directory was not created.
  EXPECT_EQ(DirectoryNames(dir.path()), (std::vector<std::string>{"ro.ini", "sub"}));
}

class ReplaceFaultTest : public ::testing::TestWithParam<FaultRow> {
 protected:
  // The destructor runs however the test body ends, so the call with 0 follows each row, even one
  // that stopped at a failed assertion. A setting made for one row is then not left to the next
  // test.
  ~ReplaceFaultTest() override { platform::FailReplaceSystemCall(0); }
};

// The check itself is shared and takes the row as its argument, so a new case needs only a new row
// in kFaultRows.
TEST_P(ReplaceFaultTest, EveryFailedCallLeavesTheOldFileAndNothingElse) {
  ExpectEveryFailedCallLeavesTheOldFile(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceFaultTest, ::testing::ValuesIn(kFaultRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace orvak::testing
