// Why the system refuses what a command was asked to do, in its own words.
// The components answer a refusal with 0 alone; orvak looks at the file
// system itself, before or after the component's call, to name the reason
// ("permission denied", "is a directory", "no such file or directory").
#ifndef ORVAK_TOOLS_ORVAK_REASONS_H_
#define ORVAK_TOOLS_ORVAK_REASONS_H_

#include <string>
#include <system_error>

namespace orvak::cli {

// The system's text for an error, starting lower-case, without a final dot.
std::string ReasonText(const std::error_code& error);
std::string ErrnoReason(int error_number);

// "" when path is a file this process can open for reading; otherwise why
// not ("is a directory" for a directory).
std::string ReadProblem(const std::string& path);

// Fails with "cannot read PATH: <reason>" and exit_code unless path is a
// readable file.
void RequireReadable(const std::string& path, int exit_code = 1);

// Why a file cannot be written at path, when the component failed to: a
// link or file that another user planted in a shared directory, a directory there, a missing or unusable directory above it, the system's
// answer to opening it (an existing file) or to creating it exclusively
// (a missing one, removed again at once). "" when none of these tells.
std::string WriteProblem(const std::string& path);

// WriteProblem for a file that the store replaces as a whole under the
// writers' lock: also another process's lock that outlasted the wait, and a
// directory that takes no new file.
std::string ReplaceProblem(const std::string& path);

// Why the directory path cannot be created, when the component failed to:
// a level above that is not a directory, a file of that name, or the
// system's answer to creating the first missing level (removed again
// should it succeed now). "" when none of these tells.
std::string CreateDirectoryProblem(const std::string& path);

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_REASONS_H_
