/*
 * Runs one orvak process with its streams tied to files, then reads those files back as the texts
 * a test checks.
 */
#include "tools/orvak_runner.h"

#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak::testing {

namespace {

// Only a CR directly before an LF is dropped, so a lone CR survives: "a\r\r\n" becomes "a\r\n".
std::string WithoutCarriageReturns(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

RunResult RunOrvak(const std::vector<std::string>& arguments, const RunOptions& options) {
  TempDir streams;
  const std::string input = streams.Write("stdin", options.input);
  const std::string output = options.output.empty() ? streams.File("stdout") : options.output;
  const std::string error = streams.File("stderr");
  RunResult result;
  result.exit_code = RunProcess(options.executable.empty() ? OrvakPath() : options.executable,
                                arguments, options, input, output, error);
  // With a caller's own output file, result.out stays empty and that file is left as orvak wrote
  // it.
  if (options.output.empty()) result.out = WithoutCarriageReturns(ReadFileText(output));
  result.err = WithoutCarriageReturns(ReadFileText(error));
  return result;
}

}  // namespace orvak::testing
