// The command groups of orvak, and how each adds its subcommands.
#ifndef ORVAK_TOOLS_ORVAK_COMMANDS_H_
#define ORVAK_TOOLS_ORVAK_COMMANDS_H_

#include <memory>

#include <CLI/CLI.hpp>

#include "session.h"

namespace orvak::cli {

// The whole command line: global options, every group and command.
void DefineCommands(CLI::App& app, Session& session);

void AddIniCommands(CLI::App& app, Session& session);
void AddFsCommands(CLI::App& app, Session& session);
void AddTextCommands(CLI::App& app, Session& session);
void AddInfoCommands(CLI::App& app, Session& session);
void AddConfigCommands(CLI::App& app, Session& session);

// Adds subcommand name to group with fresh options in o. Once the command
// line is parsed, the options' names become full paths (ResolveNames) and
// action runs with them.
template <typename Options, typename Action>
CLI::App* AddCommand(CLI::App* group, Session& session, const char* name, const char* description,
                     Action action, std::shared_ptr<Options>& o) {
  o = std::make_shared<Options>();
  CLI::App* command = group->add_subcommand(name, description);
  command->callback([&session, action, options = o] {
    options->ResolveNames();
    action(session, *options);
  });
  return command;
}

inline void AddJsonFlag(CLI::App* command, bool& json) {
  command->add_flag("--json", json, "print JSON instead of lines");
}

// Prints the outcome of a comparison; different is exit 1, as with cmp.
void ReportEquality(Session& session, bool equal, bool json);

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_COMMANDS_H_
