// The profile grammar (platform/profile_parser.h) on a table of small
// files: each row asks for a value, the section names or a section's key
// names, and gives what our grammar answers. Built for Windows, the same
// test also reads each file with the system's GetPrivateProfileStringA and
// GetPrivateProfileSectionNamesA and checks that the system agrees, or, on
// the rows where the two differ on purpose, that the system gives what the
// row says it gives, and why. Windows is the contract; where Wine differs
// from Windows, the row says so too, and the run under Wine expects Wine's
// answer.
#include "platform/profile_parser.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <stdlib.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace orvak::testing {
namespace {

using namespace std::string_view_literals;
using platform::profile::ParsedProfile;

enum class Ask {
  kValue,     // the value of section/key, or kMissing
  kSections,  // the section names, joined by '|'
  kKeys,      // the key names of section, joined by '|'
};

// What a read of a missing value gives: the default of the system's read.
constexpr const char* kMissing = "(missing)";

struct GrammarCase {
  const char* name;
  std::string_view text;  // the file's bytes
  Ask ask;
  const char* section;
  const char* key;
  const char* expected;  // our grammar's answer
  // Where Windows answers otherwise on purpose: its answer and why; null
  // when it agrees.
  const char* windows = nullptr;
  const char* windows_why = nullptr;
  // Where Wine answers otherwise than Windows: its answer and why; null
  // when it answers as Windows does.
  const char* wine = nullptr;
  const char* wine_why = nullptr;
};

void PrintTo(const GrammarCase& row, std::ostream* out) { *out << row.name; }

// clang-format off
const GrammarCase kCases[] = {
  // Lines and white space.
  {"CrLfLines", "[A]\r\nk=v\r\n", Ask::kValue, "A", "k", "v"},
  {"LfLines", "[A]\nk=v\n", Ask::kValue, "A", "k", "v"},
  {"CrLines", "[A]\rk=v\r", Ask::kValue, "A", "k", "v"},
  {"NoFinalLineBreak", "[A]\r\nk=v", Ask::kValue, "A", "k", "v"},
  {"BlankLinesVanish", "[A]\r\n\r\n  \r\n\nk=v\r\n", Ask::kValue, "A", "k", "v"},
  {"WhiteSpaceTrimmed", " [ A ] \r\n\t k \t= \t v \t\r\n", Ask::kValue, "A", "k", "v"},
  {"CtrlZIsWhiteSpace", "[A]\r\nk=v\x1A\r\n", Ask::kValue, "A", "k", "v"},
  {"InnerSpacesKept", "[A]\r\nmy key=a  b\r\n", Ask::kValue, "A", "my key", "a  b"},
  {"CallerNamesTrimmed", "[A]\r\nk=v\r\n", Ask::kValue, " A ", " k ", "v"},
  {"AsciiCaseIgnored", "[Main]\r\nAlpha=1\r\n", Ask::kValue, "MAIN", "alpha", "1"},
  // Headers.
  {"HeaderNamedToLastBracket", "[x]y]tail\r\nk=v\r\n", Ask::kValue, "x]y", "k", "v"},
  {"TextAfterBracketIgnored", "[two] ; note\r\nk=v\r\n", Ask::kValue, "two", "k", "v"},
  {"OpenBracketLineIsNoHeader", "[A]\r\n[broken\r\nk=v\r\n", Ask::kValue, "A", "k", "v"},
  {"OpenBracketLineNamesNoSection", "[A]\r\n[broken\r\nk=v\r\n", Ask::kValue, "[broken", "k",
   kMissing},
  // Entries.
  {"SplitAtFirstEquals", "[A]\r\neq=a=b=c\r\n", Ask::kValue, "A", "eq", "a=b=c"},
  {"EmptyValue", "[A]\r\nk=\r\n", Ask::kValue, "A", "k", ""},
  {"LineWithoutEqualsHasNoValue", "[A]\r\nname\r\n", Ask::kValue, "A", "name", kMissing},
  {"EmptyKeyName", "[A]\r\n=v\r\n", Ask::kValue, "A", "", "v"},
  {"HashIsNoComment", "[A]\r\n#k=v\r\n", Ask::kValue, "A", "#k", "v"},
  {"NoTrailingComment", "[A]\r\nk=val ; note\r\n", Ask::kValue, "A", "k", "val ; note"},
  {"SemicolonLineIsComment", "[A]\r\n; c=x\r\n", Ask::kValue, "A", "; c", kMissing, nullptr,
   nullptr, "x", "Wine keeps a ';' line as an entry a lookup reaches"},
  {"NulEndsValue", "[A]\r\nk=ab\0cd\r\n"sv, Ask::kValue, "A", "k", "ab"},
  // Quotes.
  {"DoubleQuotesStripped", "[A]\r\nk=\" padded \"\r\n", Ask::kValue, "A", "k", " padded "},
  {"SingleQuotesStripped", "[A]\r\nk='v'\r\n", Ask::kValue, "A", "k", "v"},
  {"DoubledQuotesKeepOnePair", "[A]\r\nk=\"\"x\"\"\r\n", Ask::kValue, "A", "k", "\"x\""},
  {"MixedQuotesKept", "[A]\r\nk=\"abc'\r\n", Ask::kValue, "A", "k", "\"abc'"},
  {"InnerQuotesKept", "[A]\r\nk=a\"b\"c\r\n", Ask::kValue, "A", "k", "a\"b\"c"},
  {"LoneQuoteKept", "[A]\r\nk=\"\r\n", Ask::kValue, "A", "k", "\""},
  // Duplicates and what lies outside a section.
  {"FirstKeyWins", "[A]\r\nk=1\r\nK=2\r\n", Ask::kValue, "A", "k", "1"},
  {"OnlyFirstSectionSearched", "[A]\r\nk=1\r\n[a]\r\nj=2\r\n", Ask::kValue, "a", "j", kMissing},
  {"LinesBeforeFirstHeaderUnreachable", "k=v\r\n[A]\r\nx=1\r\n", Ask::kValue, "", "k", kMissing,
   nullptr, nullptr, "v", "Wine reads lines before the first header as a nameless section"},
  {"EmptySectionNameIsASection", "[]\r\nk=v\r\n", Ask::kValue, "", "k", "v", nullptr, nullptr,
   kMissing, "Wine's nameless section of the lines before the first header hides a [] section"},
  // Byte order marks and case folding.
  {"Utf8BomSkipped", "\xEF\xBB\xBF[A]\r\nk=v\r\n", Ask::kValue, "A", "k", "v", kMissing,
   "Windows reads a UTF-8 byte order mark as part of line 1, which breaks its header; we skip it",
   "v", "Wine honours a UTF-8 byte order mark"},
  {"AsciiOnlyCaseFolding", "[A]\r\n\xC9=v\r\n", Ask::kValue, "A", "\xE9", kMissing, "v",
   "Windows probably folds the code page's letters too (not verified); we fold ASCII only, "
   "whatever the locale",
   kMissing, "Wine folds ASCII only"},
  // Section names.
  {"SectionsInFileOrder", "[B]\r\nk=1\r\n[A]\r\n", Ask::kSections, nullptr, nullptr, "B|A"},
  {"SectionNamesTrimmed", "[ A ]\r\n[B]x\r\n", Ask::kSections, nullptr, nullptr, "A|B"},
  {"EmptySectionNameNotListed", "[]\r\n[A]\r\n", Ask::kSections, nullptr, nullptr, "A"},
  {"LinesBeforeFirstHeaderNotListed", "k=v\r\n[A]\r\n", Ask::kSections, nullptr, nullptr, "A"},
  {"DuplicateSectionListedOnce", "[A]\r\n[a]\r\n[B]\r\n", Ask::kSections, nullptr, nullptr, "A|B",
   "A|a|B", "a later section of a name cannot be read, so we list each name once"},
  {"Utf8BomSectionsListed", "\xEF\xBB\xBF[A]\r\n[B]\r\n", Ask::kSections, nullptr, nullptr, "A|B",
   "B", "Windows reads a UTF-8 byte order mark as part of line 1, which breaks its header; we skip it",
   "A|B", "Wine honours a UTF-8 byte order mark"},
  // Key names.
  {"KeysWithValueInFileOrder", "[A]\r\nb=1\r\nname\r\na=2\r\n", Ask::kKeys, "A", nullptr, "b|a"},
  {"CommentKeyNotListed", "[A]\r\n; c=x\r\nk=v\r\n", Ask::kKeys, "A", nullptr, "k"},
  {"DuplicateKeyListedOnce", "[A]\r\nk=1\r\nK=2\r\n", Ask::kKeys, "A", nullptr, "k", "k|K",
   "a later entry of a key cannot be read, so we list each key once"},
  {"KeysOfMissingSection", "[A]\r\nk=1\r\n", Ask::kKeys, "B", nullptr, ""},
};
// clang-format on

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += '|';
    joined += name;
  }
  return joined;
}

std::string OursAnswer(const GrammarCase& row) {
  const ParsedProfile profile{std::string(row.text)};
  switch (row.ask) {
    case Ask::kValue: {
      const std::optional<std::string_view> value = profile.Lookup(row.section, row.key);
      return value ? std::string(*value) : kMissing;
    }
    case Ask::kSections:
      return Joined(profile.SectionNames());
    case Ask::kKeys:
      return Joined(profile.KeyNames(row.section));
  }
  return "";
}

class ProfileGrammarTest : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(ProfileGrammarTest, OurGrammarGivesTheExpectedAnswer) {
  EXPECT_EQ(OursAnswer(GetParam()), GetParam().expected);
}

#ifdef _WIN32
// Wine sets these for every program it runs; Windows does not.
bool RunningUnderWine() {
  return getenv("WINECONFIGDIR") != nullptr || getenv("WINEDATADIR") != nullptr;
}

// A list of names as the system gives it, each ending with NUL, the list
// with one more; joined by '|'.
std::string JoinedList(const std::vector<char>& list, DWORD size) {
  std::vector<std::string> names;
  for (size_t at = 0; at < size && list[at] != '\0';) {
    names.emplace_back(&list[at]);
    at += names.back().size() + 1;
  }
  return Joined(names);
}

// The system's answer; names are passed in writable copies (the system's
// read is reported to crash on an empty name in read-only memory).
std::string SystemAnswer(const GrammarCase& row, const std::string& file) {
  std::string section = row.section != nullptr ? row.section : "";
  std::string key = row.key != nullptr ? row.key : "";
  std::string missing = kMissing;
  std::vector<char> out(4096);
  const DWORD capacity = static_cast<DWORD>(out.size());
  switch (row.ask) {
    case Ask::kValue: {
      const DWORD size = GetPrivateProfileStringA(section.data(), key.data(), missing.data(),
                                                  out.data(), capacity, file.c_str());
      return std::string(out.data(), size);
    }
    case Ask::kSections:
      return JoinedList(out, GetPrivateProfileSectionNamesA(out.data(), capacity, file.c_str()));
    case Ask::kKeys:
      return JoinedList(out, GetPrivateProfileStringA(section.data(), nullptr, "", out.data(),
                                                      capacity, file.c_str()));
  }
  return "";
}

TEST_P(ProfileGrammarTest, SystemAgreesOrDiffersAsTheRowSays) {
  const GrammarCase& row = GetParam();
  TempDir dir;
  const std::string file = dir.Write("grammar.ini", row.text);
  const char* windows = row.windows != nullptr ? row.windows : row.expected;
  if (RunningUnderWine() && row.wine != nullptr) {
    EXPECT_EQ(SystemAnswer(row, file), row.wine) << row.wine_why;
  } else {
    EXPECT_EQ(SystemAnswer(row, file), windows) << (row.windows_why ? row.windows_why : "");
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(Rows, ProfileGrammarTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GrammarCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace orvak::testing
