/*
 * Loads the component module on first need and creates components through its exports.
 * ComponentIds and TryCreate both pass through LoadModule, which finds the exports and names the
 * configuration before anything is created. Factory goes another way: it follows the configuration
 * chain to its last file, finds the factory module named there and keeps the factory it gets for
 * later calls. LoadModule and LoadFactory hand back a reason on failure, while ComponentIds,
 * TryCreate and Factory end the command. No module is unloaded here.
 */
#include "host.h"

#include <filesystem>

#include "base/config_names.h"
#include "config_reader.h"
#include "os/module_loader.h"
#include "os/process.h"

namespace orvak::cli {

namespace {

// Function has to be a pointer type that matches the export, as the cast checks nothing. A missing
// export is null, which callers test before use.
template <typename Function>
Function Export(void* module, const char* name) {
  return reinterpret_cast<Function>(platform::FindSymbol(module, name));
}

}  // namespace

// ORVAK_INSTALLED_MODULE_DIR (set by cmake/OrvakInstall.cmake): "/"
// separated, relative to the installed orvak's directory unless absolute.
std::string InstalledModuleDirectory() {
  std::string directory = ORVAK_INSTALLED_MODULE_DIR;
  for (char& c : directory) {
    if (c == '/') c = Separator();
  }
  if (!IsRootedName(directory)) directory = ExecutableDirectory() + directory;
  // "/usr/bin/../lib/orvak" as "/usr/lib/orvak": the executable's own path
  // has no links left to pass through.
  directory = std::filesystem::path(directory).lexically_normal().string();
  // Cut and then added again, so the result ends in exactly one separator whether or not the
  // setting had one.
  if (!directory.empty() && directory.back() == Separator()) directory.pop_back();
  return directory + Separator();
}

std::string ExecutableDirectory() {
  char executable[4096] = {};
  const int32_t length = platform::ExecutablePath(executable, sizeof(executable));
  // A length that reaches the 4096 bytes of the buffer may stand for a path that was cut off, so
  // it is refused like a failure.
  if (length <= 0 || length >= static_cast<int32_t>(sizeof(executable))) {
    Fail("cannot tell where the orvak executable is");
  }
  return DirectoryWithSeparator(executable);
}

std::string DefaultModulePath() {
  const std::string beside = ExecutableDirectory() + platform::kUtilModuleName;
  if (PathExists(beside)) return beside;
  const std::string installed = InstalledModuleDirectory() + platform::kUtilModuleName;
  return PathExists(installed) ? installed : beside;
}

Host::Host(std::string module_path, Configuration configuration)
    : module_path_(std::move(module_path)), configuration_(std::move(configuration)) {}

bool Host::LoadModule(std::string* reason) {
  // create_ is the mark of a finished load, which is why it is set back to null when another
  // export is missing. module_ is kept then, so a later call looks for the exports again without
  // loading twice.
  if (create_ != nullptr) return true;
  platform::ModuleLoadError error;
  if (module_ == nullptr) module_ = platform::LoadModule(module_path_.c_str(), &error);
  if (module_ == nullptr) {
    *reason = error.reason;
    return false;
  }
  auto set_registry = Export<OrvakSetDLLRegistryFn>(module_, "SetDLLRegistry");
  get_ids_ = Export<OrvakGetComponentIDsFn>(module_, "GetComponentIDs");
  create_ = Export<OrvakCreateComponentFn>(module_, "CreateComponent");
  if (set_registry == nullptr || get_ids_ == nullptr || create_ == nullptr) {
    create_ = nullptr;
    *reason = "not a component module (CreateComponent, GetComponentIDs or SetDLLRegistry missing)";
    return false;
  }
  // Must come before the first component is created; without a named configuration the module
  // keeps its own default.
  if (configuration_.given) set_registry(configuration_.file.c_str());
  return true;
}

std::vector<uint32_t> Host::ComponentIds() {
  std::string reason;
  if (!LoadModule(&reason))
    Fail("cannot load the component module " + module_path_ + ": " + reason);
  std::vector<uint32_t> ids(get_ids_(nullptr, 0));
  // The first call only counts; the second fills the list and its answer sets the final size.
  ids.resize(get_ids_(ids.data(), static_cast<uint32_t>(ids.size())));
  return ids;
}

IComponent* Host::TryCreate(uint32_t id) {
  std::string reason;
  if (!LoadModule(&reason))
    Fail("cannot load the component module " + module_path_ + ": " + reason);
  return create_(id, 0);
}

IComponent* Host::RequireCreated(IComponent* component, uint32_t id) {
  if (component == nullptr) {
    Fail("component " + std::to_string(id) + " cannot be created (run 'orvak doctor')");
  }
  return component;
}

IComponentFactory* Host::LoadFactory(const std::string& path, std::string* reason) {
  platform::ModuleLoadError error;
  void* module = platform::LoadModule(path.c_str(), &error);
  if (module == nullptr) {
    *reason = error.reason;
    return nullptr;
  }
  auto create = Export<OrvakCreateComponentFn>(module, "CreateComponent");
  if (create == nullptr) {
    *reason = "it has no CreateComponent export";
    return nullptr;
  }
  // The factory object is never released: it lives as long as its module.
  IComponent* factory = create(ID_COMPONENT_FACTORY, 0);
  // Only the reason is set here; the cast below keeps null as null, so the caller still sees the
  // failure.
  if (factory == nullptr) *reason = "its CreateComponent(361) gave null";
  return static_cast<IComponentFactory*>(factory);
}

IComponentFactory& Host::Factory() {
  if (factory_ != nullptr) return *factory_;
  const ConfigChain chain = FollowConfigChain(configuration_.file);
  if (!chain.problem.empty()) Fail("configuration " + configuration_.file + ": " + chain.problem);
  // The section is read from the last file of the chain, not from the one the command started
  // with.
  const ModuleEntry entry = ResolveModule(chain.file, config_names::kFactorySection);
  if (!entry.problem.empty()) Fail("cannot load the factory module: " + entry.problem);
  std::string reason;
  factory_ = LoadFactory(entry.path, &reason);
  if (factory_ == nullptr) {
    Fail("cannot load the factory module " + entry.path + ": " + reason + " (run 'orvak doctor')");
  }
  return *factory_;
}

}  // namespace orvak::cli
