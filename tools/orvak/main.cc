// orvak: the command-line host of the OrvUtil module. It loads the module
// and the factory module like any host and drives the INI store, the
// file-system and the text file components from the command line.
//
// Exit codes: 0 success; 1 the operation failed (or, for compare, the two
// differ); 2 the command line is wrong (or compare could not compare).
#include <stdio.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "session.h"

namespace {

// CLI11's own message, with what was wrong and where to look. A group
// without a command gets the word that was not one of its commands, which
// CLI11 keeps aside rather than names.
int UsageError(const CLI::App& app, const CLI::ParseError& error) {
  const CLI::App* command = &app;
  std::string path = "orvak";
  while (!command->get_subcommands().empty()) {
    command = command->get_subcommands().front();
    path += " " + command->get_name();
  }
  std::string message = error.what();
  if (!command->get_subcommands({}).empty()) {
    std::string choices;
    for (const CLI::App* sub : command->get_subcommands({})) {
      choices += (choices.empty() ? "" : ", ") + sub->get_name();
    }
    const std::vector<std::string> extras = app.remaining();
    message =
        (extras.empty() ? "a command is required" : "unknown command '" + extras.front() + "'") +
        " (one of: " + choices + ")";
  }
  fprintf(stderr, "%s: %s\nRun '%s --help' for usage.\n", path.c_str(), message.c_str(),
          path.c_str());
  return orvak::cli::kExitUsage;
}

// "text head -20" as head reads it: -N is -n N.
std::vector<std::string> ReversedArguments(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto head = std::adjacent_find(
      arguments.begin(), arguments.end(),
      [](const std::string& a, const std::string& b) { return a == "text" && b == "head"; });
  for (auto at = head == arguments.end() ? head : head + 2; at != arguments.end(); ++at) {
    if (*at == "--") break;
    if (at->size() > 1 && (*at)[0] == '-' &&
        at->find_first_not_of("0123456789", 1) == std::string::npos) {
      *at = "-n" + at->substr(1);
    }
  }
  // CLI11 takes the arguments last first.
  std::reverse(arguments.begin(), arguments.end());
  return arguments;
}

int Report(const orvak::cli::CommandError& error) {
  fflush(stdout);
  fprintf(stderr, "orvak: %s\n", error.what());
  return error.exit_code();
}

// What CLI11 printed (help, the version) must reach its reader too.
int Finish(int exit_code) {
  std::cout.flush();
  try {
    orvak::cli::FinishOutput();
  } catch (const orvak::cli::CommandError& error) {
    return Report(error);
  }
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  orvak::cli::Session session;
  CLI::App app;
  orvak::cli::DefineCommands(app, session);
  std::vector<std::string> arguments = ReversedArguments(argc, argv);
  try {
    app.parse(arguments);
    orvak::cli::FinishOutput();
  } catch (const CLI::CallForHelp& help) {
    return Finish(app.exit(help));
  } catch (const CLI::CallForVersion& version) {
    return Finish(app.exit(version));
  } catch (const CLI::ParseError& error) {
    return UsageError(app, error);
  } catch (const orvak::cli::CommandError& error) {
    return Report(error);
  }
  return session.exit_code;
}
