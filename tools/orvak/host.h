// The host side of orvak: the component module loaded by path, the
// components it creates, and the factory module the configuration names.
// Everything goes through the module's exports and the public interfaces,
// as in any other host.
#ifndef ORVAK_TOOLS_ORVAK_HOST_H_
#define ORVAK_TOOLS_ORVAK_HOST_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "cli_support.h"
#include "orvak/exports.h"
#include "orvak/factory.h"

namespace orvak::cli {

// Which configuration orvak uses and how it came to it.
struct Configuration {
  std::string file;    // the start of the chain, a full path
  bool given = false;  // named to the modules (else they read Orvak.ini beside orvak)
  std::string found;   // how orvak came to it, in words
  // What the modules are told: the named file, or "" for their default.
  std::string RegistryPath() const { return given ? file : std::string(); }
};

// The directory of the orvak executable, with a trailing separator.
std::string ExecutableDirectory();
// The installed module directory as the installed orvak sees it, with a
// trailing separator; it holds the installed configuration too.
std::string InstalledModuleDirectory();
// The component module beside orvak (as in a build tree), else the one in
// the installed module directory; the one beside when neither exists.
std::string DefaultModulePath();

// One component or service this host owns: released once, at the end.
template <typename Interface>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Interface* object) : object_(object) {}
  Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (object_ != nullptr) object_->Release(0);
  }
  Interface* operator->() const { return object_; }
  Interface& operator*() const { return *object_; }
  Interface* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  Interface* object_ = nullptr;
};

class Host {
 public:
  Host(std::string module_path, Configuration configuration);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const std::string& module_path() const { return module_path_; }
  const Configuration& configuration() const { return configuration_; }

  // Loads the component module once and names the configuration to it;
  // false with the system's reason when it cannot be loaded or is not a
  // component module.
  bool LoadModule(std::string* reason);
  // The IDs the module offers, in its order.
  std::vector<uint32_t> ComponentIds();
  // CreateComponent of the module; null when it gives none.
  IComponent* TryCreate(uint32_t id);
  // A component as its interface; the command fails when there is none.
  template <typename Interface>
  Owned<Interface> Create(uint32_t id) {
    return Owned<Interface>(static_cast<Interface*>(RequireCreated(TryCreate(id), id)));
  }

  // The factory (361) of the factory module at path; null with the reason.
  IComponentFactory* LoadFactory(const std::string& path, std::string* reason);
  // The factory of the module the configuration names; the command fails
  // when it cannot be had.
  IComponentFactory& Factory();
  // A service of the factory under this configuration; the command fails
  // when the factory gives none.
  template <typename Interface>
  Owned<Interface> CreateService(uint32_t id) {
    IComponent* service = Factory().CreateInstance(id, configuration_.RegistryPath().c_str());
    return Owned<Interface>(static_cast<Interface*>(RequireCreated(service, id)));
  }

 private:
  IComponent* RequireCreated(IComponent* component, uint32_t id);

  std::string module_path_;
  Configuration configuration_;
  void* module_ = nullptr;
  OrvakCreateComponentFn create_ = nullptr;
  OrvakGetComponentIDsFn get_ids_ = nullptr;
  IComponentFactory* factory_ = nullptr;
};

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_HOST_H_
