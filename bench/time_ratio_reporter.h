// A console reporter that keeps each benchmark's time per iteration (real
// and CPU; with repetitions, the median), so that a benchmark program can
// print its result as a ratio against the anchor measured in the same run.
#ifndef ORVAK_BENCH_TIME_RATIO_REPORTER_H_
#define ORVAK_BENCH_TIME_RATIO_REPORTER_H_

#include <map>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"

namespace orvak::bench {

class TimeRatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real = 0.0;
    double cpu = 0.0;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions, the median (reported after the single runs) wins.
    for (const Run& run : runs) {
      if (run.aggregate_name.empty() || run.aggregate_name == "median") {
        const Times times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        times_[run.run_name.function_name] = times;
        times_[run.run_name.str()] = times;  // with its arguments: "Name/1000"
        // The same without the options a run may carry ("/min_time:2.000").
        if (!run.run_name.args.empty()) {
          times_[run.run_name.function_name + "/" + run.run_name.args] = times;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The times of the benchmark function called name, or of one run of it
  // named with its arguments ("Name/1000"); zero when it did not run. A
  // function run with several arguments answers to its bare name with the
  // last of them.
  Times Time(const std::string& name) const {
    auto found = times_.find(name);
    return found != times_.end() ? found->second : Times{};
  }

 private:
  std::map<std::string, Times> times_;
};

}  // namespace orvak::bench

#endif  // ORVAK_BENCH_TIME_RATIO_REPORTER_H_
