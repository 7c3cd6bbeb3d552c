// Creating and releasing a component through the module's exports, as a
// host does for every file it touches: CreateComponent with the real
// factory (found through bin/Orvak.ini, as a host without SetFactoryHandle
// finds it), then Release, per cycle, for the INI store (113), the
// file-system component (178) and the text file component (183):
//   one alive, factory not loaded: another component of the kind stays
//     alive and nothing has loaded the factory module yet, so each
//     construction finds it missing;
//   none alive: each Release is the module's last, so it also makes the
//     unload request (and loads the factory module the first time);
//   one alive: another component of the kind stays alive, the factory
//     module is loaded, so each construction asks it for the log settings.
// The floor, in the same run: a new/delete of a 128 KiB block plus one stat
// of the configuration file. Each cycle is printed beside it as a ratio.
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bench/bench_modules.h"
#include "bench/time_ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "orvak/component.h"
#include "orvak/exports.h"
#include "orvak/ids.h"
#include "os/module_loader.h"

namespace {

using orvak::IComponent;

constexpr size_t kFloorBlock = 128 << 10;
constexpr uint32_t kCreatorId = 0xBE;
constexpr uint32_t kIds[] = {ID_INI_STORE, ID_FILE_SYSTEM, ID_TEXT_FILE};

// The component module as a host loads it: by path, without handing it a
// factory module, so that it finds the factory through Orvak.ini.
struct Host {
  Host() {
    const std::string bin = orvak::bench::BinDirectory();
    config_file = bin + "/Orvak.ini";
    const std::string util = bin + "/" + orvak::platform::kUtilModuleName;
    orvak::platform::ModuleHandle module = orvak::platform::LoadModule(util.c_str());
    if (module != nullptr) {
      create = reinterpret_cast<OrvakCreateComponentFn>(
          orvak::platform::FindSymbol(module, "CreateComponent"));
    }
  }
  bool FactoryLoaded() const {
    return orvak::platform::FindLoadedModule(orvak::platform::kFactoryModuleName) != nullptr;
  }

  std::string config_file;
  OrvakCreateComponentFn create = nullptr;
};

Host& TheHost() {
  static Host host;
  return host;
}

// The component kept alive between the cases of one scenario, so that
// releasing a case's other component never empties the module's map.
IComponent* g_kept = nullptr;

void KeepAlive(IComponent* component) {
  if (g_kept != nullptr) g_kept->Release(0);
  g_kept = component;
}

void Floor(benchmark::State& state) {
  const char* config = TheHost().config_file.c_str();
  for (auto _ : state) {
    char* block = new char[kFloorBlock];
    benchmark::DoNotOptimize(block);
    delete[] block;
    struct stat info;
    benchmark::DoNotOptimize(stat(config, &info));
  }
}

// Create + Release of component_id per iteration. With other_alive,
// another component of the kind lives through the loop.
void Cycle(benchmark::State& state, uint32_t component_id, bool other_alive) {
  Host& host = TheHost();
  if (host.create == nullptr) {
    state.SkipWithError("cannot load the component module");
    return;
  }
  if (other_alive) {
    KeepAlive(host.create(component_id, kCreatorId));
  } else {
    KeepAlive(nullptr);
  }
  for (auto _ : state) {
    IComponent* component = host.create(component_id, kCreatorId);
    if (component == nullptr) {
      state.SkipWithError("CreateComponent gave null");
      break;
    }
    component->Release(0);
  }
}

std::string CaseName(const char* scenario, uint32_t id) {
  return std::string(scenario) + "/" + std::to_string(id);
}

constexpr const char* kScenarios[] = {"OneAliveFactoryNotLoaded", "NoneAlive", "OneAlive"};

void RegisterAll() {
  benchmark::RegisterBenchmark("Floor", Floor);
  for (const char* scenario : kScenarios) {
    const bool other_alive = std::string(scenario) != "NoneAlive";
    for (uint32_t id : kIds) {
      benchmark::RegisterBenchmark(
          CaseName(scenario, id).c_str(),
          [id, other_alive](benchmark::State& state) { Cycle(state, id, other_alive); });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (TheHost().FactoryLoaded()) {
    fprintf(stderr, "the factory module is loaded before the first case\n");
    return 1;
  }
  RegisterAll();
  orvak::bench::TimeRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  KeepAlive(nullptr);

  const auto floor = reporter.Time("Floor");
  if (floor.real > 0.0 && floor.cpu > 0.0) {
    printf(
        "\nper cycle, beside the floor (new/delete of 128 KiB + one stat): %.2f us real, "
        "%.2f us CPU\n",
        floor.real / 1000.0, floor.cpu / 1000.0);
    printf("%-26s %4s %9s %8s %9s %8s\n", "case", "id", "real us", "x floor", "CPU us", "x floor");
    for (const char* scenario : kScenarios) {
      for (uint32_t id : kIds) {
        const auto cycle = reporter.Time(CaseName(scenario, id));
        if (cycle.real <= 0.0) continue;
        printf("%-26s %4u %9.2f %7.2fx %9.2f %7.2fx\n", scenario, id, cycle.real / 1000.0,
               cycle.real / floor.real, cycle.cpu / 1000.0, cycle.cpu / floor.cpu);
      }
    }
  }
  benchmark::Shutdown();
  return 0;
}
