// The whole command line of orvak: its options, groups and commands, as
// orvak parses it and as its man page and completions describe it.
#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "help_texts.h"

namespace orvak::cli {

namespace {

// Every group (orvak, orvak ini, ...) needs one of its commands.
void RequireCommands(CLI::App& app) {
  for (CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_subcommands({}).empty()) continue;
    sub->require_subcommand(1);
    RequireCommands(*sub);
  }
}

}  // namespace

void DefineCommands(CLI::App& app, Session& session) {
  app.name("orvak");
  app.description(std::string("orvak " ORVAK_VERSION ": ") + help::kSummary);
  app.footer(std::string(help::kExitCodes) + "\n" + help::kNames);
  app.set_version_flag("--version", "orvak " ORVAK_VERSION);
  app.require_subcommand(1);
  app.fallthrough();
  app.add_option("--config", session.config_option,
                 "configuration file (the modules' registry path); default: Orvak.ini beside "
                 "orvak, else the installed one");
  app.add_option("--module", session.module_option,
                 "the component module; default: the one beside orvak, else the installed one");
  AddIniCommands(app, session);
  AddFsCommands(app, session);
  AddTextCommands(app, session);
  AddInfoCommands(app, session);
  AddConfigCommands(app, session);
  RequireCommands(app);
}

}  // namespace orvak::cli
