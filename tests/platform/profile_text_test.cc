// The profile line grammar that every reader of this system shares: what a
// line is, its name, its value, and what a write may store.
#include "platform/profile_text.h"

#include <string>
#include <string_view>

#include "gtest/gtest.h"

namespace orvak::platform::profile {
namespace {

using namespace std::string_literals;

// The line is a std::string so that a row can hold a NUL. The name is empty for blank and comment
// lines, which the test checks too.
struct LineRow {
  std::string line;
  ProfileLineKind kind;
  const char* name;
  const char* value;  // null: no '='
};

// A header runs to the last ']', so "[x]y]tail" names "x]y", and without a ']' the line is an
// entry. The first '=' ends a name, so "k=a=b" gives "k" and "a=b". Quotes stay in the parsed
// value.
const LineRow kLines[] = {
    {"", ProfileLineKind::kBlank, "", nullptr},
    {" \t\x1A\v\f", ProfileLineKind::kBlank, "", nullptr},
    {"[S]", ProfileLineKind::kHeader, "S", nullptr},
    {"  [ S ]  ", ProfileLineKind::kHeader, "S", nullptr},
    {"\t[S] ; note", ProfileLineKind::kHeader, "S", nullptr},
    {"[x]y]tail", ProfileLineKind::kHeader, "x]y", nullptr},
    {"[]", ProfileLineKind::kHeader, "", nullptr},
    {"[S", ProfileLineKind::kEntry, "[S", nullptr},
    {"[k=v", ProfileLineKind::kEntry, "[k", "v"},
    {"; note=1", ProfileLineKind::kComment, "", nullptr},
    {"  ;", ProfileLineKind::kComment, "", nullptr},
    {"#k=v", ProfileLineKind::kEntry, "#k", "v"},
    {"k=v", ProfileLineKind::kEntry, "k", "v"},
    {"\tk \t= \t\"a b\" \t", ProfileLineKind::kEntry, "k", "\"a b\""},
    {"k=a=b", ProfileLineKind::kEntry, "k", "a=b"},
    {"k=", ProfileLineKind::kEntry, "k", ""},
    {"=v", ProfileLineKind::kEntry, "", "v"},
    {"noeq", ProfileLineKind::kEntry, "noeq", nullptr},
    {"k=a\0b"s, ProfileLineKind::kEntry, "k", nullptr},  // value checked below
};

TEST(ProfileText, LinesReadAsTheProfileFunctionsReadThem) {
  for (const LineRow& row : kLines) {
    const ProfileLine parsed = ParseProfileLine(row.line);
    EXPECT_EQ(parsed.kind, row.kind) << row.line;
    EXPECT_EQ(parsed.name, row.name) << row.line;
    // A const char* column would end at the NUL, so this row is compared here and leaves before
    // the has_value check, which its null would fail. Parsing keeps the NUL; ReadableValue cuts
    // there.
    if (row.line == "k=a\0b"s) {
      EXPECT_EQ(parsed.value, "a\0b"s);
      EXPECT_EQ(ReadableValue(parsed.value), "a");
      continue;
    }
    EXPECT_EQ(parsed.has_value, row.value != nullptr) << row.line;
    if (row.value != nullptr) {
      EXPECT_EQ(parsed.value, row.value) << row.line;
    }
  }
}

TEST(ProfileText, ReadableValuesLoseOnePairOfOuterQuotes) {
  EXPECT_EQ(ReadableValue("\"a b\""), "a b");
  EXPECT_EQ(ReadableValue("' a '"), " a ");
  // Just one layer goes, and both ends must be the same quote character.
  EXPECT_EQ(ReadableValue("\"\"x\"\""), "\"x\"");
  EXPECT_EQ(ReadableValue("\"a'"), "\"a'");
  EXPECT_EQ(ReadableValue("\""), "\"");
  // The cut at the NUL comes before the quotes are matched: what is left is "ab with no closing
  // quote, so the opening one stays.
  EXPECT_EQ(ReadableValue("\"ab\0\""s), "\"ab");
}

TEST(ProfileText, LineBreaksAndByteOrderMarks) {
  EXPECT_EQ(LineBreakLength("a\r\nb", 1), 2u);
  EXPECT_EQ(LineBreakLength("a\rb", 1), 1u);
  // Only CR followed by LF is one break; LF followed by CR counts as two.
  EXPECT_EQ(LineBreakLength("a\n\rb", 1), 1u);
  EXPECT_EQ(LineBreakLength("a\r", 1), 1u);
  EXPECT_EQ(LineBreakLength("ab", 1), 0u);
  // A position at the end of the text is allowed and finds no break.
  EXPECT_EQ(LineBreakLength("ab", 2), 0u);
  EXPECT_EQ(Utf8BomLength("\xEF\xBB\xBF[S]"), 3u);
  EXPECT_EQ(Utf8BomLength("\xEF\xBB"), 0u);
  EXPECT_TRUE(HasUtf16Bom("\xFF\xFE[\0"s));
  EXPECT_FALSE(HasUtf16Bom("\xFE\xFF"));
}

struct StorableRow {
  std::string section;
  std::string key;
  std::string value;
  bool storable;
};

// Refused entries would read back as something else: key "k=x" with value "v" would come back as
// "k" with "x=v", and a key starting with ';' as a comment. A ']' inside a section is fine because
// the last one closes the header.
const StorableRow kStorable[] = {
    {"S", "k", "v", true},      {"s]x", "k", "v", true},       {"[s", "k]", " v ", true},
    {"S", "k", "", true},       {"", "k", "v", false},         {" \t", "k", "v", false},
    {"S", "", "v", false},      {"S", "k=x", "v", false},      {"S", " [k", "v", false},
    {"S", "\t;k", "v", false},  {"S\r\n[T]", "k", "v", false}, {"S", "k", "a\nb", false},
    {"S", "k", "a\0b"s, false},
};

TEST(ProfileText, StorableEntriesAreWhatReadsGiveBack) {
  for (const StorableRow& row : kStorable) {
    EXPECT_EQ(IsStorableEntry(row.section, row.key, row.value), row.storable)
        << row.section << " / " << row.key << " / " << row.value;
  }
  EXPECT_TRUE(IsStorableSection(" a]b "));
  EXPECT_FALSE(IsStorableSection("a\nb"));
  EXPECT_FALSE(IsStorableSection("a\0b"s));
  // A section of white space alone would trim to an empty name.
  EXPECT_FALSE(IsStorableSection("\t"));
}

}  // namespace
}  // namespace orvak::platform::profile
