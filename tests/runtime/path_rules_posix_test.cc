// The path rules of the Linux build, with the root path /srv/app: '/' is
// the separator, '\' a second one where a function accepts a second
// separator, and a name is absolute when it begins with either.
#include <iterator>

#include "runtime/path_test_fixture.h"

namespace orvak {
namespace {

using testing::PathCase;
using Op = testing::PathOperation;

class LinuxPathRulesTest : public testing::PathTest {};

TEST_F(LinuxPathRulesTest, Table) {
  ASSERT_STREQ(TestRoot(), "/srv/app");
  static const PathCase kCases[] = {
      {Op::kResolve, "data/a.ini", "", 1, "/srv/app/data/a.ini"},
      {Op::kResolve, "data\\a.ini", "", 1, "/srv/app/data\\a.ini"},
      {Op::kResolve, "/x.ini", "", 1, "/x.ini"},
      {Op::kResolve, "\\x.ini", "", 1, "\\x.ini"},
      {Op::kResolve, "D:x.ini", "", 1, "/srv/app/D:x.ini"},
      {Op::kResolve, "D:\\x.ini", "", 1, "/srv/app/D:\\x.ini"},
      {Op::kDirectory, "/a/b.txt", "", 1, "/a"},
      {Op::kDirectory, "/a\\b.txt", "", 1, "/a"},
      {Op::kDirectory, "/b.txt", "", 0, ""},
      {Op::kDirectory, "\\b.txt", "", 0, ""},
      {Op::kDirectory, "b.txt", "", 1, "/srv/app"},
      {Op::kDirectory, "a\\b.txt", "", 1, "/srv/app/a"},
      {Op::kFileName, "/a/b.txt", "", 1, "b.txt"},
      {Op::kFileName, "a\\b.txt", "", 1, "b.txt"},
      {Op::kFileName, "a\\b/e.txt", "", 1, "e.txt"},
      {Op::kFileName, "a/b\\e.txt", "", 1, "e.txt"},
      {Op::kFileName, "b.txt", "", 1, "b.txt"},
      {Op::kJoin, "/a/", "b", 1, "/a/b"},
      {Op::kJoin, "/a", "b", 1, "/a/b"},
      {Op::kJoin, "", "b", 1, "/b"},
      {Op::kJoin, "a\\", "b", 1, "a\\/b"},
      {Op::kNormalize, "x\\y\\z", "", 1, "x/y/z"},
      {Op::kNormalize, "x/y", "", 1, "x/y"},
  };
  testing::ExpectPathCases(kCases, std::size(kCases));
}

}  // namespace
}  // namespace orvak
