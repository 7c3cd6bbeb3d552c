#include "module/factory_loader.h"

#include <string.h>

#include <mutex>
#include <new>

#include "base/config_chain.h"
#include "base/config_names.h"
#include "base/debug_print.h"
#include "module/module_state.h"

namespace orvak {

namespace {

// The factory modules this module loaded, by the path it gave the loader.
// It keeps its reference to each for the life of the process, so a path
// found here leads to the module the system loader would give for it again.
class LoadedFactoryModules {
 public:
  platform::ModuleHandle Load(const char* path, platform::ModuleLoadError* error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (platform::ModuleHandle known = KnownLocked(path)) return known;
    }
    // Loaded outside the lock: loading runs the module's initialisers.
    platform::ModuleHandle handle = platform::LoadModule(path, error);
    if (handle == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ < kMaxModules && KnownLocked(path) == nullptr) {
      CopyString(modules_[count_].path, kMaxPathBuffer, path);
      modules_[count_].handle = handle;
      modules_[count_].create = nullptr;
      ++count_;
    }
    return handle;
  }

  // The CreateComponent export of module: kept for a module of the table,
  // which stays loaded, so its export stays where it is; looked up anew for
  // any other module.
  OrvakCreateComponentFn CreateFunction(platform::ModuleHandle module) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int i = 0; i < count_; ++i) {
        if (modules_[i].handle == module && modules_[i].create != nullptr) {
          return modules_[i].create;
        }
      }
    }
    auto create =
        reinterpret_cast<OrvakCreateComponentFn>(platform::FindSymbol(module, "CreateComponent"));
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count_; ++i) {
      if (modules_[i].handle == module) modules_[i].create = create;
    }
    return create;
  }

  // The module that the last successful current lookup under name found,
  // or null.
  platform::ModuleHandle LastFound(const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_found_ != nullptr && strcmp(last_name_, name) == 0 ? last_found_ : nullptr;
  }

  void RememberFound(const char* name, platform::ModuleHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A name too long to keep is not remembered: its lookups stay current.
    last_found_ = CopyString(last_name_, kMaxPathBuffer, name) == 1 ? handle : nullptr;
  }

 private:
  // A handful of factory modules at most; one more path than that is
  // loaded each time, as without any keeping.
  static constexpr int kMaxModules = 8;

  platform::ModuleHandle KnownLocked(const char* path) const {
    for (int i = 0; i < count_; ++i) {
      if (strcmp(modules_[i].path, path) == 0) return modules_[i].handle;
    }
    return nullptr;
  }

  struct Module {
    char path[kMaxPathBuffer];
    platform::ModuleHandle handle;
    OrvakCreateComponentFn create;  // null until first asked for
  };

  std::mutex mutex_;
  Module modules_[kMaxModules] = {};
  int count_ = 0;
  char last_name_[kMaxPathBuffer] = {};
  platform::ModuleHandle last_found_ = nullptr;
};

// Never destroyed: a host's own static destructors may still release a
// component, and so make an unload request, after this module's static
// objects are gone.
LoadedFactoryModules& LoadedFactories() {
  alignas(LoadedFactoryModules) static unsigned char storage[sizeof(LoadedFactoryModules)];
  static LoadedFactoryModules* const modules = new (storage) LoadedFactoryModules();
  return *modules;
}

// The line after the fixed load message: the path the loader was given and
// the system's reason, or why no path was tried at all.
void ReportLoadFailure(const FactoryLoadFailure& failure) {
  if (failure.path[0] != '\0') {
    DebugPrintBounded("[Orvak_Error] Tried %s: %s\n", failure.path, failure.error.reason);
  } else {
    DebugPrintBounded("[Orvak_Error] No module path tried: %s\n", failure.error.reason);
  }
}

}  // namespace

platform::ModuleHandle LoadFactoryModule(const char* name, FactoryLoadFailure* failure,
                                         FactoryLookup lookup) {
  FactoryLoadFailure ignored;
  if (failure == nullptr) failure = &ignored;
  failure->path[0] = '\0';
  failure->error.reason[0] = '\0';
  platform::ModuleHandle handle = FactoryModuleHandle();
  if (handle != nullptr) return handle;
  const char* const config_name = name != nullptr ? name : "";
  if (lookup == FactoryLookup::kLastFound) {
    handle = LoadedFactories().LastFound(config_name);
    if (handle != nullptr) return handle;
  }
  // A path that could not be resolved whole (cut, or a redirect cycle) is
  // never handed to the loader.
  const Configuration config(config_name);
  if (!config.resolved()) {
    FormatToBuffer(failure->error.reason, sizeof(failure->error.reason), 1,
                   "the configuration %s leads to too long a path or a redirect cycle",
                   *config_name != '\0' ? config_name : "Orvak.ini");
    return nullptr;
  }
  char module_path[kMaxPathBuffer] = {};
  if (!config.file().ResolveModulePath(config_names::kFactorySection, module_path,
                                       kMaxPathBuffer)) {
    FormatToBuffer(failure->error.reason, sizeof(failure->error.reason), 1,
                   "the module path of [361] DLL in %s is too long", config.path());
    return nullptr;
  }
  CopyString(failure->path, sizeof(failure->path), module_path);
  handle = LoadedFactories().Load(module_path, &failure->error);
  if (handle != nullptr) LoadedFactories().RememberFound(config_name, handle);
  return handle;
}

OrvakCreateComponentFn FactoryCreateFunction(platform::ModuleHandle module) {
  return module != nullptr ? LoadedFactories().CreateFunction(module) : nullptr;
}

IComponentFactory* LoadComponentFactory(const char* name, FactoryLookup lookup) {
  FactoryLoadFailure failure;
  platform::ModuleHandle handle = LoadFactoryModule(name, &failure, lookup);
  if (handle == nullptr) {
    DebugPrintBounded("[Orvak_Error] Load OrvFact.dll Fail.\n");
    ReportLoadFailure(failure);
    return nullptr;
  }
  OrvakCreateComponentFn create_component = FactoryCreateFunction(handle);
  if (create_component == nullptr) {
    DebugPrintBounded("[Orvak_Error] Can't find CreateComponent().\n");
    DebugPrintBounded("[Orvak_Error] Create ComponentFactory in OrvFact.dll Fail\n");
    return nullptr;
  }
  IComponent* factory = create_component(ID_COMPONENT_FACTORY, 0);
  if (factory == nullptr) {
    DebugPrintBounded("[Orvak_Error] CreateComponent(ComponentId=%u) return null.\n",
                      static_cast<unsigned>(ID_COMPONENT_FACTORY));
    DebugPrintBounded("[Orvak_Error] Create ComponentFactory in OrvFact.dll Fail\n");
    return nullptr;
  }
  return static_cast<IComponentFactory*>(factory);
}

IComponent* ObtainFromFactory(const char* registry_path, uint32_t component_id,
                              int32_t auto_release, IComponentFactory** factory,
                              FactoryLookup lookup) {
  *factory = LoadComponentFactory(registry_path, lookup);
  if (*factory == nullptr) return nullptr;
  IComponent* component = (*factory)->CreateInstance(component_id, registry_path);
  if (component != nullptr) component->SetAutoRelease(auto_release);
  return component;
}

FactoryHolder::FactoryHolder() {
  component_ = AsInterface<IComponentFactory>(ObtainFromFactory(
      RegistryPath().text, ID_COMPONENT_FACTORY, 1, &factory_, FactoryLookup::kLastFound));
}

}  // namespace orvak
