// The configuration chain as a host explains it: the files it passes
// through ([Redirect] Path), the module each section's DLL entry names and
// whether the INI store has a cipher key, asked of the same code the modules
// run (base/config_chain.h, base/cipher_key_rule.h), so that orvak finds the
// factory module as they do and tells in info and doctor what they do.
#ifndef ORVAK_TOOLS_ORVAK_CONFIG_READER_H_
#define ORVAK_TOOLS_ORVAK_CONFIG_READER_H_

#include <string>
#include <vector>

#include "base/cipher_key_rule.h"

namespace orvak::cli {

struct ConfigChain {
  std::vector<std::string> files;  // the start file and each redirect target
  std::string file;                // the configuration in use (the last one)
  std::string problem;             // why the modules cannot follow the chain, or ""
};

struct ModuleEntry {
  std::string entry;    // the DLL value as written, trimmed; "" when absent
  std::string path;     // the module it names
  std::string problem;  // why the modules cannot name it (path is then ""), or ""
};

// section/key of file as a profile read gives it; "" when absent (or the
// file is missing).
std::string ReadConfigValue(const std::string& file, const char* section, const char* key);
// The chain from start through its redirects.
ConfigChain FollowConfigChain(const std::string& start);
// The module that section of config_file names.
ModuleEntry ResolveModule(const std::string& config_file, const std::string& section);

// The INI store's cipher key under the configuration start names.
CipherKeyEntry ReadCipherKey(const std::string& start);
// Why the INI store refuses to encrypt under the configuration start names:
// its [113] CipherKey is there but not exactly 16 printable ASCII
// characters, or the chain cannot be followed; "" when it does not.
std::string CipherKeyProblem(const CipherKeyEntry& key);
std::string CipherKeyProblem(const std::string& start);

// How many CipherKey entries config_file holds under a second or later
// [113] header: the store reads the first [113] section only, so they are
// ignored.
int CountIgnoredCipherKeys(const std::string& config_file);

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_CONFIG_READER_H_
