/*
 * Turns the global options into a configuration and a host that the commands share. The host is
 * built on the first call of host() and kept, so the options must be set before then; later
 * changes to them no longer reach it. configuration() keeps nothing and looks at the file system
 * anew on each call.
 */
#include "session.h"

#include "commands.h"

namespace orvak::cli {

namespace {

// SetDLLRegistry empties a name of this many characters or more.
constexpr size_t kMaxRegistryPath = 260;

}  // namespace

Configuration Session::configuration() const {
  Configuration configuration;
  if (config_option.empty()) {
    configuration.file = ExecutableDirectory() + "Orvak.ini";
    configuration.found = "Orvak.ini beside the orvak executable";
    const std::string installed = InstalledModuleDirectory() + "Orvak.ini";
    // When neither file exists, the name beside the executable stays, so the returned file may be
    // missing.
    if (!PathExists(configuration.file) && PathExists(installed)) {
      // An installed orvak: the modules, which look beside the executable,
      // are told the configuration installed beside them.
      configuration.file = installed;
      configuration.given = true;
      configuration.found = "the installed Orvak.ini beside the modules";
    }
    return configuration;
  }
  configuration.given = true;
  configuration.found = "named with --config";
  configuration.file = FromCommandLine(config_option);
  // The converted name is measured, not the option as typed: 259 characters pass, 260 do not.
  if (configuration.file.size() >= kMaxRegistryPath) {
    FailUsage("--config " + config_option + ": the modules take names of at most 259 characters");
  }
  if (!PathExists(configuration.file)) FailUsage("--config " + config_option + ": no such file");
  return configuration;
}

Host& Session::host() {
  if (host_ == nullptr) {
    const std::string module =
        module_option.empty() ? DefaultModulePath() : FromCommandLine(module_option);
    host_ = std::make_unique<Host>(module, configuration());
  }
  return *host_;
}

void ReportEquality(Session& session, bool equal, bool json) {
  if (json) {
    PrintJson({{"equal", equal}});
  } else {
    WriteOut(equal ? "equal\n" : "different\n");
  }
  // Equality leaves exit_code untouched, so a failure recorded earlier is not overwritten.
  if (!equal) session.exit_code = kExitFailure;
}

}  // namespace orvak::cli
