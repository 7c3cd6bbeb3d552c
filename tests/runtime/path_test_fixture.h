// Path function tests: a known root path from the factory double's registry
// service, and a table runner for the path rules of one platform.
#ifndef ORVAK_TESTS_RUNTIME_PATH_TEST_FIXTURE_H_
#define ORVAK_TESTS_RUNTIME_PATH_TEST_FIXTURE_H_

#include <stdint.h>

#include <ostream>
#include <string>

#include "orvak/ids.h"
#include "platform/path_rules.h"
#include "runtime/path_functions.h"
#include "runtime/runtime_fixture.h"

namespace orvak::testing {

class PathTest : public RuntimeTest {
 protected:
  // Every test of the program sets the same root, whichever runs first.
  static const char* TestRoot() {
    return platform::kPathSeparator == '\\' ? "D:\\App" : "/srv/app";
  }

  void SetUp() override {
    RuntimeTest::SetUp();
    double_.SetRootPath(TestRoot());
  }
};

enum class PathOperation { kResolve, kDirectory, kFileName, kJoin, kNormalize };

struct PathCase {
  PathOperation operation;
  const char* input;
  const char* name;  // JoinDirAndName only
  int32_t expected_result;
  const char* expected_output;  // the output on success
};

inline std::ostream& operator<<(std::ostream& out, const PathCase& c) {
  static const char* const kNames[] = {"ResolvePath", "GetDirectoryPart", "GetFileNamePart",
                                       "JoinDirAndName", "NormalizeSlashes"};
  out << kNames[static_cast<int>(c.operation)] << "(\"" << c.input << "\"";
  if (c.operation == PathOperation::kJoin) out << ", \"" << c.name << "\"";
  return out << ")";
}

struct PathResult {
  int32_t result;
  std::string output;
};

inline PathResult RunPathCase(const PathCase& c) {
  char out[kMaxPathBuffer] = {};
  int32_t result = 0;
  switch (c.operation) {
    case PathOperation::kResolve:
      result = ResolvePath(ID_INI_STORE, c.input, out, kMaxPathBuffer);
      break;
    case PathOperation::kDirectory:
      result = GetDirectoryPart(ID_INI_STORE, c.input, out, kMaxPathBuffer);
      break;
    case PathOperation::kFileName:
      result = GetFileNamePart(c.input, out, kMaxPathBuffer);
      break;
    case PathOperation::kJoin:
      result = JoinDirAndName(c.input, c.name, out, kMaxPathBuffer);
      break;
    case PathOperation::kNormalize:
      snprintf(out, sizeof(out), "%s", c.input);
      result = NormalizeSlashes(out, kMaxPathBuffer);
      break;
  }
  return {result, out};
}

// Runs a platform's table: each row's result, and its output on success.
inline void ExpectPathCases(const PathCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const PathResult actual = RunPathCase(cases[i]);
    EXPECT_EQ(actual.result, cases[i].expected_result) << cases[i];
    if (cases[i].expected_result != 0) {
      EXPECT_EQ(actual.output, cases[i].expected_output) << cases[i];
    }
  }
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_RUNTIME_PATH_TEST_FIXTURE_H_
