// What the INI store benchmarks share: the directory of the program (where
// the modules and bin/Orvak.ini are), the real factory module loaded as a
// host loads it, and the key names of their files (key_names.h).
#ifndef ORVAK_BENCH_BENCH_MODULES_H_
#define ORVAK_BENCH_BENCH_MODULES_H_

#include <string>

#include "bench/key_names.h"
#include "orvak/exports.h"
#include "orvak/factory.h"
#include "orvak/ids.h"
#include "platform/module_loader.h"
#include "platform/process.h"

namespace orvak::bench {

inline std::string BinDirectory() {
  char path[4096] = {};
  platform::ExecutablePath(path, sizeof(path));
  std::string directory = path;
  return directory.substr(0, directory.find_last_of('/'));
}

// The stores created by a benchmark find the same module when they ask for
// their services.
inline IComponentFactory* Factory() {
  static IComponentFactory* factory = [] {
    const std::string path = BinDirectory() + "/" + platform::kFactoryModuleName;
    platform::ModuleHandle module = platform::LoadModule(path.c_str());
    auto create = module != nullptr ? reinterpret_cast<OrvakCreateComponentFn>(
                                          platform::FindSymbol(module, "CreateComponent"))
                                    : nullptr;
    return create != nullptr ? static_cast<IComponentFactory*>(create(ID_COMPONENT_FACTORY, 0))
                             : nullptr;
  }();
  return factory;
}

}  // namespace orvak::bench

#endif  // ORVAK_BENCH_BENCH_MODULES_H_
