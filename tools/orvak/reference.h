// orvak's manual page and its shell completions (bash, zsh, fish), made
// from the command definitions themselves and the shared help texts, so
// that what --help says, what the man page says and what a shell completes
// cannot drift apart.
#ifndef ORVAK_TOOLS_ORVAK_REFERENCE_H_
#define ORVAK_TOOLS_ORVAK_REFERENCE_H_

#include <string>

#include <CLI/CLI.hpp>

namespace orvak::cli {

// orvak(1) in the man macros.
std::string ManPage(const CLI::App& app);

// Completion scripts: "bash" (a function for `complete -F`), "zsh" (a
// #compdef file, _orvak) and "fish" (complete lines).
std::string BashCompletion(const CLI::App& app);
std::string ZshCompletion(const CLI::App& app);
std::string FishCompletion(const CLI::App& app);

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_REFERENCE_H_
