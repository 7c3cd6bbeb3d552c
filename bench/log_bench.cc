// The component log's cost per call: a call whose level is off for both
// outputs (two mask tests) against the anchor, a call that composes its line
// (the level enabled for a log file that the factory did not open, so that
// nothing but the formatting is paid). Prints the ratio of the two.
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "orvak/factory.h"
#include "runtime/component_log.h"

namespace {

using orvak::ComponentLog;
using orvak::LogSettings;

constexpr char kDisabled[] = "LogBothMasksZero";
constexpr char kFormatting[] = "LogFormattedLine";

void LogBothMasksZero(benchmark::State& state) {
  ComponentLog log{LogSettings{}};
  int value = 0;
  for (auto _ : state) {
    log.Trace("ReadValue key=%s value=%d", "Name", value++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(LogBothMasksZero);

void LogFormattedLine(benchmark::State& state) {
  LogSettings settings;
  settings.file_levels = orvak::LOG_LEVEL_TRACE;
  settings.log_file = orvak::kInvalidLogFile;
  ComponentLog log{settings};
  int value = 0;
  for (auto _ : state) {
    log.Trace("ReadValue key=%s value=%d", "Name", value++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(LogFormattedLine);

// Keeps each benchmark's real and CPU time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions, the median (reported after the single runs) wins.
    for (const Run& run : runs) {
      if (run.aggregate_name.empty() || run.aggregate_name == "median") {
        times_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  struct Times {
    double real = 0.0;
    double cpu = 0.0;
  };
  Times Time(const std::string& name) const {
    auto found = times_.find(name);
    return found != times_.end() ? found->second : Times{};
  }

 private:
  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const RatioReporter::Times disabled = reporter.Time(kDisabled);
  const RatioReporter::Times formatting = reporter.Time(kFormatting);
  if (disabled.real > 0.0 && disabled.cpu > 0.0) {
    printf("formatting call / call with both masks 0: %.1fx real time, %.1fx CPU time\n",
           formatting.real / disabled.real, formatting.cpu / disabled.cpu);
  }
  benchmark::Shutdown();
  return 0;
}
