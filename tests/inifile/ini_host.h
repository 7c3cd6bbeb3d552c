// A host of the INI store for tests, child programs and benchmarks: both
// real modules (OrvUtil and OrvFact from the build's bin/) loaded as a host
// loads them, under a configuration written into a directory of the
// caller's, whose registry value makes that directory the root path.
#ifndef ORVAK_TESTS_INIFILE_INI_HOST_H_
#define ORVAK_TESTS_INIFILE_INI_HOST_H_

#include <string>

#include "orvak/exports.h"
#include "orvak/factory.h"
#include "orvak/ini_store.h"
#include "os/module_loader.h"

namespace orvak::testing {

// The name of the log file that WriteIniConfig names, beside the
// configuration.
inline constexpr char kIniLogName[] = "ini.log";

// Writes <dir>/<name>: the real factory module, the text file component's
// module (the INI store reads files through it), the registry store
// (Linux), both log levels to kIniLogName, and, unless cipher_key is null,
// "[113] CipherKey=<cipher_key>". Returns its full path.
std::string WriteIniConfig(const std::string& dir, const std::string& name, const char* cipher_key);

class IniHost {
 public:
  // Loads the modules (kept for the process, as a host keeps them), names
  // config with SetDLLRegistry and, unless root is empty, makes root the
  // root path of the INI store (until the host ends); call before the first
  // INI store of the process exists.
  IniHost(const std::string& config, const std::string& root);
  ~IniHost();
  IniHost(const IniHost&) = delete;
  IniHost& operator=(const IniHost&) = delete;

  bool ok() const { return create_ != nullptr && factory_ != nullptr; }
  // A new INI store, or null.
  IIniStore* Create() const;
  // Names another configuration for the components created from now on.
  void UseConfig(const std::string& config) const;
  IComponentFactory* factory() const { return factory_; }

 private:
  void SetRootPath(const std::string& root);

  OrvakCreateComponentFn create_ = nullptr;
  OrvakSetDLLRegistryFn set_registry_ = nullptr;
  IComponentFactory* factory_ = nullptr;
  std::string config_;
  bool root_set_ = false;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_INIFILE_INI_HOST_H_
