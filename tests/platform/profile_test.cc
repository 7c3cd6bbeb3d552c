// The profile functions' contract: what callers of the Windows functions
// see. The same cases run against the system functions on Windows (under
// Wine) and against our own implementation on Linux. Where Wine is known to
// differ from Windows, the case is skipped under Wine with the reason.
#include "platform/profile.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "platform/path_rules.h"
#include "profile_test_support.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using platform::WriteProfileString;

struct ReadRow {
  const char* name;
  std::string_view content;
  const char* section;
  const char* key;
  const char* default_value;  // may be null
  int32_t capacity;
  std::string_view expected;
  const char* wine_differs;  // why Wine's result differs from Windows', or null
};

// Failure messages name the row.
void PrintTo(const ReadRow& row, std::ostream* out) { *out << row.name; }

constexpr ReadRow kReadRows[] = {
    {"Plain", "[S]\r\nk=v\r\n"sv, "S", "k", "d", 64, "v"sv, nullptr},
    {"LfOnly", "[S]\nk=v\n"sv, "S", "k", "d", 64, "v"sv, nullptr},
    {"CrOnly", "[S]\rk=v\r"sv, "S", "k", "d", 64, "v"sv, nullptr},
    {"NoFinalBreak", "[S]\r\nk=v"sv, "S", "k", "d", 64, "v"sv, nullptr},
    {"BlankLinesAndPadding", "\r\n\r\n  [S]  \r\n\r\n\t k \t=\t v \t\r\n"sv, "S", "k", "d", 64,
     "v"sv, nullptr},
    {"CtrlZIsWhiteSpace", "[S]\r\nk=v\x1A"sv, "S", "k", "d", 64, "v"sv, nullptr},
    {"HeaderPaddingAndTail", "  [  Sec A  ]  junk\r\nk=1\r\n"sv, "Sec A", "k", "d", 64, "1"sv,
     nullptr},
    {"HeaderEndsAtLastBracket", "[x]y]tail\r\nk=2\r\n"sv, "x]y", "k", "d", 64, "2"sv, nullptr},
    {"HeaderWithComment", "[two] ; note\r\nk=3\r\n"sv, "two", "k", "d", 64, "3"sv, nullptr},
    {"BracketWithoutCloseIsNoHeader", "[S]\r\na=1\r\n[broken\r\nb=2\r\n"sv, "S", "b", "d", 64,
     "2"sv, nullptr},
    {"SplitAtFirstEquals", "[S]\r\neq=a=b=c\r\n"sv, "S", "eq", "d", 64, "a=b=c"sv, nullptr},
    {"LineWithoutEqualsGivesDefault", "[S]\r\nname3\r\n"sv, "S", "name3", "d", 64, "d"sv, nullptr},
    {"SemicolonLineIsComment", "[S]\r\n; comment=x\r\n"sv, "S", "; comment", "d", 64, "d"sv,
     "Wine reads a ';' line as an entry"},
    {"HashIsNoComment", "[S]\r\n#stack=splotchy\r\n"sv, "S", "#stack", "d", 64, "splotchy"sv,
     nullptr},
    {"NoTrailingComments", "[S]\r\nk=val ; trailing comment\r\n"sv, "S", "k", "d", 64,
     "val ; trailing comment"sv, nullptr},
    {"DoubleQuotesStripped", "[S]\r\nk=\"val2\"\r\n"sv, "S", "k", "d", 64, "val2"sv, nullptr},
    {"QuotesKeepInnerSpaces", "[S]\r\nk=' padded '\r\n"sv, "S", "k", "d", 64, " padded "sv,
     nullptr},
    {"DoubledQuotesKeepOnePair", "[S]\r\nk=\"\"x\"\"\r\n"sv, "S", "k", "d", 64, "\"x\""sv, nullptr},
    {"EmptyQuotes", "[S]\r\nk=\"\"\r\n"sv, "S", "k", "d", 64, ""sv, nullptr},
    {"MixedQuotesKept", "[S]\r\nk=\"abc'\r\n"sv, "S", "k", "d", 64, "\"abc'"sv, nullptr},
    {"LoneQuoteKept", "[S]\r\nk=\"\r\n"sv, "S", "k", "d", 64, "\""sv, nullptr},
    {"InnerQuotesKept", "[S]\r\nk=a\"b\"c\r\n"sv, "S", "k", "d", 64, "a\"b\"c"sv, nullptr},
    {"QuotedDefault", "[S]\r\n"sv, "S", "k", "\"quoted default\"", 64, "quoted default"sv, nullptr},
    {"NamesIgnoreCase", "[Main]\r\nAlpha=1\r\n"sv, "mAIN", "ALPHA", "d", 64, "1"sv, nullptr},
    {"CallerNamesTrimmed", "[Main]\r\nAlpha=1\r\n"sv, "  Main\t", " Alpha ", "d", 64, "1"sv,
     nullptr},
    {"FirstDuplicateKeyWins", "[S]\r\nk=1\r\nk=2\r\n"sv, "S", "k", "d", 64, "1"sv, nullptr},
    {"OnlyFirstSectionSearched", "[S]\r\na=1\r\n[T]\r\n[S]\r\nb=2\r\n"sv, "S", "b", "d", 64, "d"sv,
     nullptr},
    {"LinesBeforeFirstHeaderUnreachable", "orphan=1\r\n[A]\r\na=1\r\n"sv, "", "orphan", "d", 64,
     "d"sv, "Wine reads lines before the first header as a nameless section"},
    {"EmptyHeaderIsASection", "orphan=1\r\n[]\r\nk=v\r\n"sv, "", "k", "d", 64, "v"sv,
     "Wine's nameless pseudo-section hides a [] section"},
    {"ValueStopsAtNul", "[S]\r\nk=ab\0cd\r\n"sv, "S", "k", "d", 64, "ab"sv, nullptr},
    {"HighBytesPassThrough", "[S\xE9]\r\nk=\x80\xFF\r\n"sv, "S\xE9", "k", "d", 64, "\x80\xFF"sv,
     nullptr},
    {"MissingSection", "[S]\r\nk=v\r\n"sv, "T", "k", "dflt", 64, "dflt"sv, nullptr},
    {"MissingKey", "[S]\r\nk=v\r\n"sv, "S", "x", "dflt", 64, "dflt"sv, nullptr},
    {"EmptyValueIsNoDefault", "[S]\r\nk=\r\n"sv, "S", "k", "dflt", 64, ""sv, nullptr},
    {"DefaultLosesTrailingSpaces", ""sv, "S", "k", "dflt   ", 64, "dflt"sv, nullptr},
    {"DefaultKeepsLeadingSpaces", ""sv, "S", "k", "  lead", 64, "  lead"sv, nullptr},
    {"DefaultKeepsTrailingTab", ""sv, "S", "k", "dflt\t", 64, "dflt\t"sv, nullptr},
    {"NullDefaultIsEmpty", ""sv, "S", "k", nullptr, 64, ""sv, nullptr},
    {"ValueCutToCapacity", "[S]\r\nk=0123456789\r\n"sv, "S", "k", "d", 5, "0123"sv, nullptr},
    {"ValueFitsExactly", "[S]\r\nk=0123\r\n"sv, "S", "k", "d", 5, "0123"sv, nullptr},
    {"CapacityOneGivesEmpty", "[S]\r\nk=0123\r\n"sv, "S", "k", "d", 1, ""sv, nullptr},
    {"DefaultCutToCapacity", ""sv, "S", "k", "abcdef", 4, "abc"sv, nullptr},
    {"QuotedValueFitsExactly", "[S]\r\nk=\"quoted value\"\r\n"sv, "S", "k", "d", 13,
     "quoted value"sv, "Wine drops one more character when a quoted value fills the buffer"},
    {"QuotedValueCut", "[S]\r\nk=\"quoted value\"\r\n"sv, "S", "k", "d", 6, "quote"sv, nullptr},
};

class ProfileReadTest : public ::testing::TestWithParam<ReadRow> {};

TEST_P(ProfileReadTest, DeliversWhatWindowsDelivers) {
  const ReadRow& row = GetParam();
  if (row.wine_differs != nullptr && RunningUnderWine()) {
    GTEST_SKIP() << "Wine differs from Windows: " << row.wine_differs;
  }
  TempDir dir;
  const std::string file = dir.Write("read.ini", row.content);
  const ProfileRead read = ReadProfile(file, row.section, row.key, row.default_value, row.capacity);
  EXPECT_EQ(read.text, row.expected) << row.name;
  EXPECT_EQ(read.result, static_cast<int32_t>(row.expected.size())) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileReadTest, ::testing::ValuesIn(kReadRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileRead, CapacityZeroOrLessWritesNothing) {
  TempDir dir;
  const std::string file = dir.Write("read.ini", "[S]\r\nk=v\r\n");
  for (const int32_t capacity : {0, -1}) {
    char out[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(platform::ReadProfileString("S", "k", "d", out, capacity, file.c_str()), 0)
        << capacity;
    EXPECT_EQ(std::string(out, 4), "####") << capacity;
  }
  EXPECT_EQ(platform::ReadProfileString("S", "k", "d", nullptr, 8, file.c_str()), 0);
}

TEST(ProfileRead, LongValueAndTheKeyAfterIt) {
  TempDir dir;
  const std::string value(100000, 'x');
  const std::string file = dir.Write("long.ini", "[S]\r\nlong=" + value + "\r\nafter=1\r\n");
  EXPECT_EQ(ReadProfile(file, "S", "long", "d", 100001).text, value);
  EXPECT_EQ(ReadProfile(file, "S", "after").text, "1");
}

TEST(ProfileRead, MissingOrUnnamedFileGivesDefault) {
  TempDir dir;
  const std::string missing_dir = dir.File("no-dir") + platform::kPathSeparator + "x.ini";
  for (const std::string& file : {dir.File("missing.ini"), missing_dir, std::string()}) {
    const ProfileRead read = ReadProfile(file, "S", "k", "dflt");
    EXPECT_EQ(read.text, "dflt") << "file '" << file << "'";
    EXPECT_EQ(read.result, 4) << "file '" << file << "'";
  }
  char out[8] = "#";
  EXPECT_EQ(platform::ReadProfileString("S", "k", "dflt", out, sizeof(out), nullptr), 4);
  EXPECT_STREQ(out, "dflt");
}

TEST(ProfileRead, NullSectionOrKeyGivesEmpty) {
  TempDir dir;
  const std::string file = dir.Write("read.ini", "[S]\r\nk=v\r\n");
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
  const std::string other = dir.Write("other.ini", "[361]\r\nOther=1\r\n[Redirect]\r\n");
  const std::string missing = dir.File("missing.ini");
  for (const ConfigRow& row : kConfigRows) {
    SCOPED_TRACE(std::string(row.section) + "/" + row.key);
    EXPECT_EQ(ReadProfile(configured, row.section, row.key, row.default_value, row.capacity).text,
              row.configured);
    for (const std::string& file : {empty, other, missing}) {
      EXPECT_EQ(ReadProfile(file, row.section, row.key, row.default_value, row.capacity).text,
                row.default_value)
          << file;
    }
  }
}

struct WriteRow {
  const char* name;
  std::optional<std::string_view> initial;  // no file when empty
  const char* section;
  const char* key;
  const char* value;
  std::string_view expected;   // the file afterwards
  std::string_view read_back;  // what a read of section/key then gives
  const char* wine_differs;
};

// Failure messages name the row.
void PrintTo(const WriteRow& row, std::ostream* out) { *out << row.name; }

constexpr WriteRow kWriteRows[] = {
    {"CreatesMissingFile", std::nullopt, "Sec", "key", "value", "[Sec]\r\nkey=value\r\n"sv,
     "value"sv, nullptr},
    {"FillsEmptyFile", ""sv, "Sec", "key", "value", "[Sec]\r\nkey=value\r\n"sv, "value"sv, nullptr},
    {"AppendsSectionWithoutBlankLine", "[A]\r\na=1\r\n"sv, "B", "b", "2",
     "[A]\r\na=1\r\n[B]\r\nb=2\r\n"sv, "2"sv, nullptr},
    {"AppendsSectionAfterUnendedLine", "[A]\r\na=1"sv, "B", "b", "2",
     "[A]\r\na=1\r\n[B]\r\nb=2\r\n"sv, "2"sv, nullptr},
    {"AddsKeyAfterSectionsLastEntry", "[A]\r\na=1\r\n[B]\r\nb=1\r\n"sv, "A", "c", "3",
     "[A]\r\na=1\r\nc=3\r\n[B]\r\nb=1\r\n"sv, "3"sv, nullptr},
    {"AddsKeyToHeaderAtEnd", "[A]"sv, "A", "a", "1", "[A]\r\na=1\r\n"sv, "1"sv, nullptr},
    {"ReplacesKeepingSpelling", "[Main]\r\nAlpha=1\r\n"sv, "MAIN", "ALPHA", "2",
     "[Main]\r\nAlpha=2\r\n"sv, "2"sv, nullptr},
    {"ReplacesFirstDuplicate", "[S]\r\nk=1\r\nk=2\r\n"sv, "S", "k", "9", "[S]\r\nk=9\r\nk=2\r\n"sv,
     "9"sv, nullptr},
    {"AddsToFirstOfDuplicateSections", "[S]\r\na=1\r\n[T]\r\nt=1\r\n[S]\r\nb=1\r\n"sv, "S", "b",
     "2", "[S]\r\na=1\r\nb=2\r\n[T]\r\nt=1\r\n[S]\r\nb=1\r\n"sv, "2"sv, nullptr},
    {"KeepsLinesBeforeFirstHeader", "orphan\r\n[A]\r\na=1\r\n"sv, "A", "b", "2",
     "orphan\r\n[A]\r\na=1\r\nb=2\r\n"sv, "2"sv, nullptr},
    {"DropsLeadingWhiteSpaceOfValue", std::nullopt, "S", "k", " \t v", "[S]\r\nk=v\r\n"sv, "v"sv,
     nullptr},
    {"WritesQuotesAsGiven", std::nullopt, "S", "k", "\"q\"", "[S]\r\nk=\"q\"\r\n"sv, "q"sv,
     nullptr},
    {"KeepsOtherBytes", "; top\n\n[A]\n  alpha = 1\n\n[B]\nb=1"sv, "A", "beta", "2",
     "; top\n\n[A]\n  alpha = 1\nbeta=2\r\n\n[B]\nb=1"sv, "2"sv,
     "Wine rebuilds the whole file from its parsed copy"},
    {"ReplacesOnlyTheValue", "[A]\n  alpha = 1\n\n[B]\n"sv, "A", "alpha", "2",
     "[A]\n  alpha = 2\n\n[B]\n"sv, "2"sv, "Wine rebuilds the whole file from its parsed copy"},
    {"AddsKeyBeforeCommentOfNextSection", "[A]\r\na=1\r\n; about B\r\n[B]\r\n"sv, "A", "b", "2",
     "[A]\r\na=1\r\nb=2\r\n; about B\r\n[B]\r\n"sv, "2"sv,
     "Wine counts a comment as an entry of the section above it"},
};

class ProfileWriteTest : public ::testing::TestWithParam<WriteRow> {};

TEST_P(ProfileWriteTest, ChangesOnlyWhatWindowsChanges) {
  const WriteRow& row = GetParam();
  if (row.wine_differs != nullptr && RunningUnderWine()) {
    GTEST_SKIP() << "Wine differs from Windows: " << row.wine_differs;
  }
  TempDir dir;
  const std::string file =
      row.initial ? dir.Write("write.ini", *row.initial) : dir.File("write.ini");
  ASSERT_TRUE(WriteProfileString(row.section, row.key, row.value, file.c_str())) << row.name;
  EXPECT_EQ(ReadFileText(file), row.expected) << row.name;
  EXPECT_EQ(ReadProfile(file, row.section, row.key, "<default>").text, row.read_back) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileWriteTest, ::testing::ValuesIn(kWriteRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWrite, EveryWriteIsVisibleToTheNextRead) {
  TempDir dir;
  const std::string file = dir.File("seq.ini");
  for (const char* value : {"1", "22", "3", "44", "5"}) {
    ASSERT_TRUE(WriteProfileString("S", "k", value, file.c_str()));
    EXPECT_EQ(ReadProfile(file, "S", "k", "d").text, value);
  }
}

TEST(ProfileWrite, UnchangedValueLeavesFileUntouched) {
  TempDir dir;
  const std::string content = "[S]\n k = same \n";
  const std::string file = dir.Write("same.ini", content);
  AgeFile(file, std::chrono::hours(1));
  const fs::file_time_type before = fs::last_write_time(file);
  EXPECT_TRUE(WriteProfileString("S", "k", "same", file.c_str()));
  EXPECT_EQ(ReadFileText(file), content);
  EXPECT_EQ(fs::last_write_time(file), before);
}

TEST(ProfileWrite, FailsWhereTheFileCannotBeWritten) {
  TempDir dir;
  const std::string missing_dir = dir.File("no-dir") + platform::kPathSeparator + "x.ini";
  EXPECT_FALSE(WriteProfileString("S", "k", "v", missing_dir.c_str()));
  EXPECT_FALSE(fs::exists(dir.File("no-dir")));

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
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  if (RunningUnderWine() && WritableAnyway(file)) {
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "Wine differs from Windows: it lets a privileged user write a read-only file";
  }
  EXPECT_FALSE(WriteProfileString("S", "k", "2", file.c_str()));
  EXPECT_EQ(ReadFileText(file), content);
  EXPECT_EQ(ReadProfile(file, "S", "k").text, "1");
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

TEST(ProfileWrite, DeletingFormsAreRefused) {
  TempDir dir;
  const std::string content = "[S]\r\nk=1\r\n";
  const std::string file = dir.Write("keep.ini", content);
  EXPECT_FALSE(WriteProfileString("S", "k", nullptr, file.c_str()));
  EXPECT_FALSE(WriteProfileString("S", nullptr, "v", file.c_str()));
  EXPECT_FALSE(WriteProfileString(nullptr, "k", "v", file.c_str()));
  EXPECT_EQ(ReadFileText(file), content);
}

}  // namespace
}  // namespace orvak::testing
