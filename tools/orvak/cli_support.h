// What every orvak command shares: exit codes, how a command fails, how
// arguments become the texts the components take, and JSON output.
#ifndef ORVAK_TOOLS_ORVAK_CLI_SUPPORT_H_
#define ORVAK_TOOLS_ORVAK_CLI_SUPPORT_H_

#include <stdint.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvak::cli {

// The exit codes of every command (documented in --help, the man page and
// the README): compare says "different" with 1 and, as cmp does, that it
// could not compare with 2.
enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitTrouble = 2 };

// Ends a command: main prints "orvak: <message>" on standard error and exits
// with exit_code.
class CommandError : public std::runtime_error {
 public:
  CommandError(int exit_code, const std::string& message)
      : std::runtime_error(message), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

// The operation could not be done (exit 1).
[[noreturn]] void Fail(const std::string& message);
// The arguments are wrong (exit 2).
[[noreturn]] void FailUsage(const std::string& message);

// A name from the command line as the components should see it. The
// components resolve a relative name against their root path, not the
// current directory; a shell user means the current directory, so orvak
// hands them a name rooted there. Names that are already rooted stay as
// they are; on Windows '/' becomes '\'.
std::string FromCommandLine(const std::string& name);

// True when name is absolute by this platform's rules for the modules'
// paths: a leading '/' or '\' on Linux; a colon anywhere or a leading '\'
// on Windows.
bool IsRootedName(std::string_view name);

// The directory part of path up to and including its last separator ('\',
// else '/'); empty when it has none.
std::string DirectoryWithSeparator(std::string_view path);

// The platform's separator, for names orvak builds itself.
char Separator();

// True with *value when text is a whole decimal number from low to high,
// nothing before or after it ("12abc", " 12" and "" are not).
bool ParseWholeNumber(const std::string& text, long long low, long long high, long long* value);

// Whole numbers of VALUE-like arguments; a bad one is a usage error naming
// what (e.g. "VALUE") and the text.
int32_t ParseInt32(const std::string& text, const std::string& what);
uint32_t ParseUInt32(const std::string& text, const std::string& what);

// Everything on standard input.
std::string ReadStandardInput();

// The first line of text: up to a CR or LF.
std::string FirstLine(const std::string& text);

// Writes bytes to standard output as they are; the command fails with the
// system's reason when they cannot be written (a full disk, a closed pipe).
void WriteOut(std::string_view bytes);
// Writes out what standard output still holds; the command fails as
// WriteOut does when that cannot be done.
void FinishOutput();

// Prints json on standard output, indented; bytes that are not UTF-8 are
// replaced rather than refused (INI files may hold any code page).
void PrintJson(const nlohmann::json& json);

// Fails (exit 1) with "<what>: no such file or directory" unless path
// exists.
void RequireExisting(const std::string& path);
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_CLI_SUPPORT_H_
