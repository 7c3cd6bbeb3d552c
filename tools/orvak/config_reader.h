// The configuration chain as a host sees it: the files it passes through
// ([Redirect] Path) and the module each section's DLL entry names, read with
// the INI store (113) in plain direct mode and resolved by the same rules
// the modules follow (docs/configuration.md). orvak uses it to find the
// factory module and to explain in info and doctor how it found things.
#ifndef ORVAK_TOOLS_ORVAK_CONFIG_READER_H_
#define ORVAK_TOOLS_ORVAK_CONFIG_READER_H_

#include <string>
#include <vector>

#include "host.h"
#include "orvak/ini_store.h"

namespace orvak::cli {

struct ConfigChain {
  std::vector<std::string> files;  // the start file and each redirect target
  std::string file;                // the configuration in use (the last one)
  std::string problem;             // why the chain cannot be followed, or ""
};

struct ModuleEntry {
  std::string entry;  // the DLL value as written, trimmed; "" when absent
  std::string path;   // the module it names
};

class ConfigReader {
 public:
  explicit ConfigReader(Host& host);

  // section/key of file; "" when absent (or the file is missing).
  std::string Read(const std::string& file, const std::string& section, const std::string& key);
  ConfigChain Follow(const std::string& start);
  ModuleEntry ResolveModule(const std::string& config_file, const std::string& section);
  // Why the INI store of config_file refuses to encrypt: its [113] CipherKey
  // is there but not exactly 16 printable ASCII characters; "" when fine.
  std::string CipherKeyProblem(const std::string& config_file);

 private:
  Owned<IIniStore> store_;
};

// How many CipherKey entries config_file holds under a second or later
// [113] header: the store reads the first [113] section only, so they are
// ignored.
int CountIgnoredCipherKeys(const std::string& config_file);

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_CONFIG_READER_H_
