/*
 * Sets up a host for INI store tests: it writes a configuration, loads the two modules and takes
 * the entry points it needs from them. The constructor names the configuration first, then creates
 * the factory, and through the factory a registry service that stores the root path. The
 * destructor takes that value out again, guided by root_set_.
 */
#include "inifile/ini_host.h"

#include <fstream>

#include "orvak/ids.h"
#include "platform/path_rules.h"
#include "support/module_paths.h"

namespace orvak::testing {
namespace {

constexpr char kRootKey[] = "orvak_rootpath";
constexpr char kRootValue[] = "orvak_rootpath_data";

template <typename Fn>
Fn Export(platform::ModuleHandle module, const char* name) {
  return module != nullptr ? reinterpret_cast<Fn>(platform::FindSymbol(module, name)) : nullptr;
}

}  // namespace

std::string WriteIniConfig(const std::string& dir, const std::string& name,
                           const char* cipher_key) {
  const std::string path = dir + platform::kPathSeparator + name;
  // Binary mode keeps each "\r\n" as written; text mode on Windows would turn it into "\r\r\n".
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[361]\r\nDLL=" << FactoryModulePath() << "\r\n"
      << "[183]\r\nDLL=" << UtilModulePath() << "\r\n"
      << "[991]\r\nFile=registry.ini\r\n"
      << "[Log]\r\nDebugLevels=0\r\nFileLevels=3\r\nFile=" << kIniLogName << "\r\n";
  if (cipher_key != nullptr) out << "[113]\r\nCipherKey=" << cipher_key << "\r\n";
  return path;
}

IniHost::IniHost(const std::string& config, const std::string& root) : config_(config) {
  platform::ModuleHandle util = platform::LoadModule(UtilModulePath().c_str());
  platform::ModuleHandle fact = platform::LoadModule(FactoryModulePath().c_str());
  create_ = Export<OrvakCreateComponentFn>(util, "CreateComponent");
  set_registry_ = Export<OrvakSetDLLRegistryFn>(util, "SetDLLRegistry");
  auto fact_create = Export<OrvakCreateComponentFn>(fact, "CreateComponent");
  // Leaves factory_ null, so ok() is false even when create_ was found.
  if (create_ == nullptr || set_registry_ == nullptr || fact_create == nullptr) return;
  set_registry_(config.c_str());
  factory_ = static_cast<IComponentFactory*>(fact_create(ID_COMPONENT_FACTORY, 0));
  if (factory_ != nullptr && !root.empty()) SetRootPath(root);
}

IniHost::~IniHost() {
  // The Windows registry outlives the test: the value goes with it.
  if (!root_set_) return;
  // root_set_ is true only after SetRootPath has used factory_, so factory_ is not null here.
  auto* registry = static_cast<IRegistryService*>(
      factory_->CreateInstance(ID_REGISTRY_SERVICE, config_.c_str()));
  if (registry == nullptr) return;
  uintptr_t key = 0;
  if (registry->OpenKey(kRegistryRoot, kRootKey, 1, kRegistryRoot, &key)) {
    registry->DeleteValue(key, kRootValue);
  }
  registry->Release(0);
}

void IniHost::SetRootPath(const std::string& root) {
  auto* registry = static_cast<IRegistryService*>(
      factory_->CreateInstance(ID_REGISTRY_SERVICE, config_.c_str()));
  if (registry == nullptr) return;
  uintptr_t key = 0;
  if (registry->CreateKey(kRegistryRoot, kRootKey, &key)) {
    // The size counts the terminating NUL: a root of "/tmp" is stored as 5 bytes.
    root_set_ = registry->SetValue(key, kRootValue, kRegistryText, root.c_str(),
                                   static_cast<int32_t>(root.size() + 1)) != 0;
  }
  registry->Release(0);
}

IIniStore* IniHost::Create() const {
  return create_ != nullptr ? static_cast<IIniStore*>(create_(ID_INI_STORE, 0x113)) : nullptr;
}

void IniHost::UseConfig(const std::string& config) const {
  // config_ keeps the constructor's configuration, so the destructor looks for the root value
  // under the one it was written with.
  if (set_registry_ != nullptr) set_registry_(config.c_str());
}

}  // namespace orvak::testing
