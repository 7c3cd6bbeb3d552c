// What one run of orvak shares between its commands: the global options,
// the host built from them once they are parsed, and the exit code.
#ifndef ORVAK_TOOLS_ORVAK_SESSION_H_
#define ORVAK_TOOLS_ORVAK_SESSION_H_

#include <memory>
#include <string>

#include "host.h"

namespace orvak::cli {

class Session {
 public:
  // --module and --config as given ("" when not).
  std::string module_option;
  std::string config_option;
  int exit_code = kExitOk;

  // The host for these options, made on first use.
  Host& host();
  // The configuration for these options.
  Configuration configuration() const;

 private:
  std::unique_ptr<Host> host_;
};

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_SESSION_H_
