// Text file ReadLine throughput over a 50 MB file of 80-character lines,
// against std::getline on an std::ifstream of the same file (the anchor),
// and once with a window of one byte: one platform read per byte, as a
// reader without a buffer of its own would do. Prints the ratios.
#include <stdint.h>
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "bench/time_ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "components/textfile/text_file_core.h"

namespace {

namespace fs = std::filesystem;

constexpr char kGetline[] = "StdGetline";
constexpr char kReadLine[] = "ReadLine";
constexpr char kOneByte[] = "ReadLineOneBytePerCall";
constexpr int kLineCharacters = 80;
constexpr int64_t kLineBytes = kLineCharacters + 2;  // CR LF
constexpr int64_t kFileLines = 50 * 1000 * 1000 / kLineBytes;
// The one-byte reader pays a system call per byte; a slice is enough.
constexpr int64_t kOneByteLines = 50 * 1000;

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
    for (int64_t i = 0; i < kFileLines; ++i) {
      for (char& c : line) c = static_cast<char>('!' + random() % 90);
      out << line << "\r\n";
    }
  }
  ~LineFile() {
    std::error_code error;
    fs::remove_all(dir_, error);
  }
  const std::string& path() const { return path_; }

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
  state.SetBytesProcessed(state.iterations() * kFileLines * kLineBytes);
}
BENCHMARK(StdGetline)->Unit(benchmark::kMillisecond);

// Reads at most max_lines lines; the bytes read.
int64_t ReadLines(orvak::TextFileCore& core, const std::string& path, int64_t max_lines) {
  char line[1024];
  int32_t complete = 0;
  core.OpenRead(path.c_str());
  int64_t lines = 0;
  while (lines < max_lines && core.ReadLine(line, sizeof(line), &complete)) ++lines;
  core.Close();
  return lines * kLineBytes;
}

void ReadLine(benchmark::State& state) {
  const LineFile& file = TheFile();
  orvak::TextFileCore core;
  int64_t bytes = 0;
  for (auto _ : state) bytes += ReadLines(core, file.path(), kFileLines);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(ReadLine)->Unit(benchmark::kMillisecond);

void ReadLineOneBytePerCall(benchmark::State& state) {
  const LineFile& file = TheFile();
  orvak::TextFileCore core(/*window_size=*/1);
  int64_t bytes = 0;
  for (auto _ : state) bytes += ReadLines(core, file.path(), kOneByteLines);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(ReadLineOneBytePerCall)->Unit(benchmark::kMillisecond)->Iterations(1);

// Throughput of name against the anchor's, from times per iteration.
void PrintRatio(const orvak::bench::TimeRatioReporter& reporter, const char* name,
                int64_t lines_per_iteration) {
  using Times = orvak::bench::TimeRatioReporter::Times;
  const Times anchor = reporter.Time(kGetline);
  const Times times = reporter.Time(name);
  if (anchor.real <= 0.0 || anchor.cpu <= 0.0 || times.real <= 0.0 || times.cpu <= 0.0) return;
  const double share = static_cast<double>(lines_per_iteration) / kFileLines;
  printf("%s / std::getline throughput: %.4fx real time, %.4fx CPU time\n", name,
         share * anchor.real / times.real, share * anchor.cpu / times.cpu);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  orvak::bench::TimeRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter, kReadLine, kFileLines);
  PrintRatio(reporter, kOneByte, kOneByteLines);
  benchmark::Shutdown();
  return 0;
}
