/*
 * Starts a program with CreateProcess and returns its exit code. RunProcess joins the quoted
 * arguments into one command line, builds the environment block and opens the three stream files
 * as inheritable handles, which the child receives as its standard streams. It waits for the child
 * without a time limit. The terminal and user options are not read here.
 */
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <string.h>
#include <windows.h>

#include "support/module_paths.h"
#include "tools/orvak_runner.h"

namespace orvak::testing {

std::string OrvakPath() { return BinFile("orvak.exe"); }

namespace {

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled only where they precede a quote.
std::string Quote(const std::string& argument) {
  std::string quoted = "\"";
  // Backslashes are held back until the next character shows whether they precede a quote.
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, each backslash is doubled and one more escapes the quote: one backslash and
    // a quote become three backslashes and a quote.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled too; otherwise the last one
  // would escape it.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// This process's environment and the extra entries, as CreateProcess takes it.
std::string EnvironmentBlock(const std::vector<std::string>& extra) {
  std::string block;
  char* strings = GetEnvironmentStringsA();
  // The strings lie back to back, each ended by a NUL; an empty string marks the end.
  for (const char* entry = strings; *entry != '\0'; entry += strlen(entry) + 1) {
    block.append(entry);
    block += '\0';
  }
  FreeEnvironmentStringsA(strings);
  for (const std::string& entry : extra) {
    block += entry;
    block += '\0';
  }
  return block + '\0';
}

// TRUE in the attributes makes the handle inheritable. Writing empties or creates the file, while
// reading needs it to exist.
HANDLE OpenInherited(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
               const RunOptions& options, const std::string& input_file,
               const std::string& output_file, const std::string& error_file) {
  std::string command_line = Quote(executable);
  for (const std::string& argument : arguments) command_line += " " + Quote(argument);
  std::string environment = EnvironmentBlock(options.environment);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = OpenInherited(input_file, false);
  startup.hStdOutput = OpenInherited(output_file, true);
  startup.hStdError = OpenInherited(error_file, true);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(
      executable.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, environment.data(),
      options.directory.empty() ? nullptr : options.directory.c_str(), &startup, &process);
  // Stays -1 when the process could not be started.
  int exit_code = -1;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // Codes above INT_MAX turn negative: 0xC0000005 becomes -1073741819.
    exit_code = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  return exit_code;
}

}  // namespace orvak::testing
