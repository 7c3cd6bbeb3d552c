// The wildcard rules of a Windows directory search, against the results
// recorded on Windows for a fixed set of names (long names only).
#include "platform/wildcard_match.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace orvak::platform {
namespace {

// Compares MatchesWildcard with a table of masks and the names each one lists, then probes single
// rules: the last extension, letter case and HasWildcard. Each mask in the table is tried on all
// of kNames, so a name that matches wrongly fails as surely as one that is missed. Passing true as
// the last argument makes case count.
const std::vector<std::string> kNames = {"..a",  "..a.a", ".a",    ".a..a", ".a.a", ".aaa", "a",
                                         "a..a", "a.a",   "a.a.a", "aa",    "aaa",  "aaaa", " .a"};

// matches must keep the order of kNames, because results are gathered in that order and the
// vectors are compared element by element.
struct Row {
  const char* mask;
  std::vector<std::string> matches;
};

TEST(WildcardMatchTest, MatchesWhatWindowsLists) {
  const std::vector<std::string> all = kNames;
  const Row rows[] = {
      {"*", all},
      {"*.*", all},
      {"**", all},
      {"*.*.*", all},
      {"*.", {"a", "aa", "aaa", "aaaa"}},
      {"*.a", {"..a", "..a.a", ".a", ".a..a", ".a.a", "a..a", "a.a", "a.a.a", " .a"}},
      {".*", {"..a", "..a.a", ".a", ".a..a", ".a.a", ".aaa"}},
      {"aa.*", {"aa"}},
      {"*aa*", {".aaa", "aa", "aaa", "aaaa"}},
      {"?", {"a"}},
      {"??.", {"a", "aa"}},
      {"a*.", {"a", "aa", "aaa", "aaaa"}},
      {"a?", {"a", "aa"}},
      {"a.a", {"a.a"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> matched;
    for (const std::string& name : kNames) {
      if (MatchesWildcard(row.mask, name, true)) matched.push_back(name);
    }
    EXPECT_EQ(matched, row.matches) << "mask " << row.mask;
  }
}

TEST(WildcardMatchTest, FinalExtensionAndCase) {
  EXPECT_TRUE(MatchesWildcard("*.txt", "a.b.txt", true));
  EXPECT_FALSE(MatchesWildcard("*.txt", "a.txt.bak", true));
  EXPECT_TRUE(MatchesWildcard("name.*", "name", true));
  EXPECT_FALSE(MatchesWildcard("*.TXT", "a.txt", true));
  EXPECT_TRUE(MatchesWildcard("*.TXT", "a.txt", false));
  EXPECT_TRUE(HasWildcard("a?"));
  EXPECT_FALSE(HasWildcard("a.txt"));
  // Longer than any name: no match, and no overrun.
  EXPECT_FALSE(MatchesWildcard(std::string(400, '?'), std::string(300, 'a'), true));
}

}  // namespace
}  // namespace orvak::platform
