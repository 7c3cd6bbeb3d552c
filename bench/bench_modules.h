// What the INI store benchmarks share: the directory of the program (where
// the modules and bin/Orvak.ini are), a scratch directory beside it, the
// real factory module loaded as a host loads it, the key names of their
// files (key_names.h), and the process's resident memory.
#ifndef ORVAK_BENCH_BENCH_MODULES_H_
#define ORVAK_BENCH_BENCH_MODULES_H_

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "bench/key_names.h"
#include "bench/time_ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "orvak/exports.h"
#include "orvak/factory.h"
#include "orvak/ids.h"
#include "os/module_loader.h"
#include "os/process.h"

namespace orvak::bench {

inline std::string BinDirectory() {
  char path[4096] = {};
  platform::ExecutablePath(path, sizeof(path));
  std::string directory = path;
  return directory.substr(0, directory.find_last_of('/'));
}

// A directory of its own beside the program, on the disk of the build
// (fsync must reach a disk where a flush is measured), removed with
// everything in it when the object ends.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& prefix) {
    std::random_device seed;
    path_ = std::filesystem::path(BinDirectory()) / (prefix + std::to_string(seed()));
    std::filesystem::create_directory(path_);
  }
  ~ScratchDirectory() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A field of /proc/self/status in kilobytes: "VmRSS:" the resident memory,
// "VmHWM:" its peak.
inline long StatusKilobytes(const char* field) {
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  long value = 0;
  while (status != nullptr && fgets(line, sizeof(line), status) != nullptr) {
    if (strncmp(line, field, strlen(field)) == 0) value = atol(line + strlen(field));
  }
  if (status != nullptr) fclose(status);
  return value;
}

// Sets the peak of resident memory ("VmHWM:") to the current size.
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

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

// The main program of an INI store benchmark: runs the benchmarks that
// the command line selects, then print_results with their times. 1 when
// the factory module beside the program cannot be loaded.
inline int RunStoreBenchmarks(int argc, char** argv,
                              void (*print_results)(const TimeRatioReporter& reporter)) {
  benchmark::Initialize(&argc, argv);
  if (Factory() == nullptr) {
    fprintf(stderr, "the factory module beside this program cannot be loaded\n");
    return 1;
  }
  TimeRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_results(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace orvak::bench

#endif  // ORVAK_BENCH_BENCH_MODULES_H_
