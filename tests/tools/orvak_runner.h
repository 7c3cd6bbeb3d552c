// Runs the built orvak as a user would: a separate process with its own
// arguments, standard input, working directory and environment, its
// standard output and error captured from files (never a terminal).
#ifndef ORVAK_TESTS_TOOLS_ORVAK_RUNNER_H_
#define ORVAK_TESTS_TOOLS_ORVAK_RUNNER_H_

#include <string>
#include <vector>

namespace orvak::testing {

struct RunResult {
  int exit_code = -1;
  std::string out;  // standard output, with CR LF turned into LF
  std::string err;  // standard error, likewise
};

struct RunOptions {
  std::string input;                     // standard input
  std::string output;                    // where standard output goes ("" = captured)
  std::string directory;                 // working directory ("" = this one)
  std::vector<std::string> environment;  // NAME=value entries added
  std::string executable;                // "" = the built orvak
  bool error_on_terminal = false;        // standard error on a terminal (Linux only)
  int user = -1;  // Linux: run as this user and group ID, without others (needs root)
};

// The built orvak: bin/orvak (orvak.exe on Windows).
std::string OrvakPath();

RunResult RunOrvak(const std::vector<std::string>& arguments, const RunOptions& options = {});

// Started and waited for by the platform's runner; files for the three
// streams are prepared by RunOrvak.
int RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
               const RunOptions& options, const std::string& input_file,
               const std::string& output_file, const std::string& error_file);

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_TOOLS_ORVAK_RUNNER_H_
