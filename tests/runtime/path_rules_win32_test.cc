// The path rules of the Windows build, with the root path D:\App.
#include <iterator>

#include "runtime/path_test_fixture.h"

namespace orvak {
namespace {

using testing::PathCase;
using Op = testing::PathOperation;

class WindowsPathRulesTest : public testing::PathTest {};

TEST_F(WindowsPathRulesTest, Table) {
  // Stops before the table when the root differs, since the relative rows carry it in their
  // expected output.
  ASSERT_STREQ(TestRoot(), "D:\\App");
  // A leading '\' or a drive prefix makes a name absolute here, so /x.ini is appended to the root.
  // The file name rows show which separator counts first: a\b/e.txt is cut at '\' and gives
  // b/e.txt, while a/b.txt, having no '\', is cut at '/'. A directory that would come out empty is
  // a failure, as for \b.txt.
  static const PathCase kCases[] = {
      {Op::kResolve, "data\\a.ini", "", 1, "D:\\App\\data\\a.ini"},
      {Op::kResolve, "D:\\x.ini", "", 1, "D:\\x.ini"},
      {Op::kResolve, "D:x.ini", "", 1, "D:x.ini"},
      {Op::kResolve, "\\x.ini", "", 1, "\\x.ini"},
      {Op::kResolve, "/x.ini", "", 1, "D:\\App\\/x.ini"},
      {Op::kDirectory, "D:\\a\\b.txt", "", 1, "D:\\a"},
      {Op::kDirectory, "D:\\a/b.txt", "", 1, "D:\\a"},
      {Op::kDirectory, "D:\\b.txt", "", 1, "D:"},
      {Op::kDirectory, "\\b.txt", "", 0, ""},
      {Op::kDirectory, "b.txt", "", 1, "D:\\App"},
      {Op::kFileName, "D:\\a\\b.txt", "", 1, "b.txt"},
      {Op::kFileName, "a/b.txt", "", 1, "b.txt"},
      {Op::kFileName, "a\\b/e.txt", "", 1, "b/e.txt"},
      {Op::kFileName, "b.txt", "", 1, "b.txt"},
      {Op::kJoin, "D:\\a\\", "b", 1, "D:\\a\\b"},
      {Op::kJoin, "D:\\a", "b", 1, "D:\\a\\b"},
      {Op::kJoin, "", "b", 1, "\\b"},
      {Op::kNormalize, "x/y/z", "", 1, "x\\y\\z"},
  };
  testing::ExpectPathCases(kCases, std::size(kCases));
}

}  // namespace
}  // namespace orvak
