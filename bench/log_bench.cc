// The component log's cost per call: a call whose level is off for both
// outputs (two mask tests) against the anchor, a call that composes its line
// (the level enabled for a log file that the factory did not open, so that
// nothing but the formatting is paid). Prints the ratio of the two.
#include <stdio.h>

#include "bench/time_ratio_reporter.h"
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  orvak::bench::TimeRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const orvak::bench::TimeRatioReporter::Times disabled = reporter.Time(kDisabled);
  const orvak::bench::TimeRatioReporter::Times formatting = reporter.Time(kFormatting);
  if (disabled.real > 0.0 && disabled.cpu > 0.0) {
    printf("formatting call / call with both masks 0: %.1fx real time, %.1fx CPU time\n",
           formatting.real / disabled.real, formatting.cpu / disabled.cpu);
  }
  benchmark::Shutdown();
  return 0;
}
