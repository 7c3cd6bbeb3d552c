// What the orvak tests share: a temporary directory to work in, orvak run
// in it, and configurations of its own that name the built modules.
#ifndef ORVAK_TESTS_TOOLS_ORVAK_FIXTURE_H_
#define ORVAK_TESTS_TOOLS_ORVAK_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/orvak_runner.h"

namespace orvak::testing {

// Key deletion, the listings and the section operations of the INI store
// (cache mode, EnumKeys, EnumSections, CopySection, DeleteSection,
// CompareSections) are not built yet; their orvak commands are, and their
// tests skip until the store has them.
constexpr bool kIniSectionOperationsBuilt = true;
#define SKIP_UNTIL_INI_SECTION_OPERATIONS()                                                \
  if (!kIniSectionOperationsBuilt)                                                         \
  GTEST_SKIP() << "waits on the INI store's cache mode and section operations (EnumKeys, " \
                  "EnumSections, DeleteKey, CopySection, DeleteSection, CompareSections)"

class OrvakTest : public ::testing::Test {
 protected:
  // orvak with arguments, run in the temporary directory.
  RunResult Run(const std::vector<std::string>& arguments,
                const std::string& input = std::string());
  // A configuration in the temporary directory naming the built modules,
  // its registry store beside it, and extra lines in section [113]; its
  // full path.
  std::string WriteConfig(const std::string& name,
                          const std::string& ini_store_lines = std::string());
  std::string File(const std::string& name) const { return dir_.File(name); }

  TempDir dir_;
};

// orvak itself and every group and command of it, as the words after orvak.
const std::vector<std::vector<std::string>>& EveryCommand();

// Asserts an exit code and that message appears on standard error.
void ExpectFailure(const RunResult& result, int exit_code, const std::string& message);

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_TOOLS_ORVAK_FIXTURE_H_
