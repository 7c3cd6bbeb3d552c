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

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    auto found = times_.find(name);
    return found != times_.end() ? found->second : 0.0;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double disabled = reporter.Time(kDisabled);
  const double formatting = reporter.Time(kFormatting);
  if (disabled > 0.0 && formatting > 0.0) {
    printf("formatting call / call with both masks 0: %.1fx\n", formatting / disabled);
  }
  benchmark::Shutdown();
  return 0;
}
