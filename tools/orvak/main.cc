// orvak: the command-line host of the OrvUtil module. It loads the module
// and the factory module like any host and drives the INI store, the
// file-system and the text file components from the command line.
//
// Exit codes: 0 success; 1 the operation failed (or, for compare, the two
// differ); 2 the command line is wrong.
#include <stdio.h>

#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "session.h"

namespace {

constexpr char kFooter[] =
    "Exit codes: 0 success; 1 failure (compare: different); 2 wrong command line.\n"
    "Names are relative to the current directory. Without --config the modules read\n"
    "Orvak.ini beside orvak.";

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

// Every group (orvak, orvak ini, ...) needs one of its commands.
void RequireCommands(CLI::App& app) {
  for (CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_subcommands({}).empty()) continue;
    sub->require_subcommand(1);
    RequireCommands(*sub);
  }
}

}  // namespace

int main(int argc, char** argv) {
  orvak::cli::Session session;
  CLI::App app{"orvak " ORVAK_VERSION ": the command-line host of the OrvUtil module", "orvak"};
  app.footer(kFooter);
  app.set_version_flag("--version", "orvak " ORVAK_VERSION);
  app.require_subcommand(1);
  app.fallthrough();
  app.add_option(
      "--config", session.config_option,
      "configuration file (the modules' registry path); default: Orvak.ini beside orvak");
  app.add_option("--module", session.module_option,
                 "the component module; default: the one beside orvak, else the installed one");
  orvak::cli::AddIniCommands(app, session);
  orvak::cli::AddFsCommands(app, session);
  orvak::cli::AddTextCommands(app, session);
  orvak::cli::AddInfoCommands(app, session);
  orvak::cli::AddConfigCommands(app, session);
  RequireCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    return UsageError(app, error);
  } catch (const orvak::cli::CommandError& error) {
    fflush(stdout);
    fprintf(stderr, "orvak: %s\n", error.what());
    return error.exit_code();
  }
  fflush(stdout);
  return session.exit_code;
}
