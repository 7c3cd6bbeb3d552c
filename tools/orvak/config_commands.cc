// orvak config: settings kept outside the configuration file.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "root_path.h"

namespace orvak::cli {

namespace {

// An omitted PATH stays empty through ResolveNames, and RootPath takes that as a request to show
// the setting.
struct ConfigOptions {
  std::string path;
  void ResolveNames() { path = FromCommandLine(path); }
};

// Reads the setting back after a write, so the output shows what is in force. The path alone goes
// to standard output and its source to standard error, so a script can capture the path.
void RootPath(Session& session, const ConfigOptions& o) {
  if (!o.path.empty()) {
    if (!IsDirectory(o.path))
      fprintf(stderr, "orvak: note: %s is not a directory (yet)\n", o.path.c_str());
    WriteRootPath(session.host(), o.path);
  }
  const RootPathSetting setting = ReadRootPath(session.host());
  WriteOut(setting.path + "\n");
  fprintf(stderr, "from: %s\n", setting.source.c_str());
}

}  // namespace

void AddConfigCommands(CLI::App& app, Session& session) {
  CLI::App* config =
      app.add_subcommand("config", "settings the modules read outside the configuration file");
  // AddCommand fills this pointer and its callback keeps a copy, so the path bound below outlives
  // this function.
  std::shared_ptr<ConfigOptions> o;
  CLI::App* root =
      AddCommand(config, session, "root-path",
                 "show, or set with PATH, the directory the components resolve relative "
                 "names against (registry value orvak_rootpath_data; a new process sees it)",
                 RootPath, o);
  root->add_option("PATH", o->path, "the new root path");
}

}  // namespace orvak::cli
