// Text file ReadLine throughput over a 50 MB file of 80-character lines,
// against std::getline on an std::ifstream of the same file (the anchor),
// and once with a window of one byte: one platform read per byte, as a
// reader without a buffer of its own would do. Prints the ratios.
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "benchmark/benchmark.h"
#include "components/textfile/text_file_core.h"

namespace {

namespace fs = std::filesystem;

constexpr char kGetline[] = "StdGetline";
constexpr char kReadLine[] = "ReadLine";
constexpr char kOneByte[] = "ReadLineOneBytePerCall";
constexpr int64_t kFileBytes = 50 * 1000 * 1000;
constexpr int kLineCharacters = 80;
// The one-byte reader pays a system call per byte; a slice is enough.
constexpr int64_t kOneByteSlice = 4 * 1000 * 1000;

// The test file, written once per run in its own temporary directory.
class LineFile {
 public:
  LineFile() {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("orvak-textfile-bench-" + std::to_string(seed()));
    fs::create_directory(dir_);
    path_ = (dir_ / "lines.txt").string();
    std::ofstream out(path_, std::ios::binary);
    std::string line(kLineCharacters, ' ');
    std::mt19937 random(1);
    for (int64_t written = 0; written < kFileBytes; written += kLineCharacters + 2) {
      for (char& c : line) c = static_cast<char>('!' + random() % 90);
      out << line << "\r\n";
    }
  }
  ~LineFile() {
    std::error_code error;
    fs::remove_all(dir_, error);
  }
  const std::string& path() const { return path_; }
  int64_t size() const { return static_cast<int64_t>(fs::file_size(path_)); }

 private:
  fs::path dir_;
  std::string path_;
};

const LineFile& TheFile() {
  static const LineFile file;
  return file;
}

void StdGetline(benchmark::State& state) {
  const LineFile& file = TheFile();
  int64_t lines = 0;
  for (auto _ : state) {
    std::ifstream in(file.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(StdGetline)->Unit(benchmark::kMillisecond);

// Lines until end of file or until limit bytes were read; the bytes read.
int64_t ReadLines(orvak::TextFileCore& core, const std::string& path, int64_t limit) {
  char line[1024];
  int32_t complete = 0;
  core.OpenRead(path.c_str());
  int64_t read = 0;
  while (read < limit && core.ReadLine(line, sizeof(line), &complete)) {
    read += kLineCharacters + 2;
  }
  core.Close();
  return read;
}

void ReadLine(benchmark::State& state) {
  const LineFile& file = TheFile();
  orvak::TextFileCore core;
  int64_t bytes = 0;
  for (auto _ : state) bytes += ReadLines(core, file.path(), INT64_MAX);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(ReadLine)->Unit(benchmark::kMillisecond);

void ReadLineOneBytePerCall(benchmark::State& state) {
  const LineFile& file = TheFile();
  orvak::TextFileCore core(/*window_size=*/1);
  int64_t bytes = 0;
  for (auto _ : state) bytes += ReadLines(core, file.path(), kOneByteSlice);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(ReadLineOneBytePerCall)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps each benchmark's throughput for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto found = run.counters.find("bytes_per_second");
      if (found != run.counters.end()) rates_[run.run_name.function_name] = found->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Rate(const std::string& name) const {
    auto found = rates_.find(name);
    return found != rates_.end() ? found->second : 0.0;
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double anchor = reporter.Rate(kGetline);
  if (anchor > 0.0) {
    for (const char* name : {kReadLine, kOneByte}) {
      const double rate = reporter.Rate(name);
      if (rate > 0.0) printf("%s / std::getline throughput: %.4fx\n", name, rate / anchor);
    }
  }
  benchmark::Shutdown();
  return 0;
}
