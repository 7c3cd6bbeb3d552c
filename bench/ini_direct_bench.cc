// The INI store in direct mode, the read that parses the file, in one run:
//   - the first ReadString of a file (its parsed copy dropped before each
//     call, as a new process starts) against inih parsing the same file,
//     as a ratio, on three files: 10 MB and 100 MB of sections of 100 keys
//     (about 100 bytes a line), and 1,000,000 sections of one key (about
//     21 bytes a section);
//   - the time per byte of each, so that the million-section file can be
//     set beside the 100-key ones;
//   - the peak growth of resident memory during that first read, beside
//     the file's size;
//   - later reads per call (the parsed copy reused), 4,096 keys spread over
//     the file, on the three files and on a file of 100 keys: flat in the
//     size.
// Each large buffer is fresh memory, as in a new process (a fixed mmap
// threshold of malloc).
// The store is the module's own objects linked into this program; its
// services come from the real factory module beside it (bin/Orvak.ini).
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_modules.h"
#include "bench/time_ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "components/inifile/ini_file_component.h"
#include "ini.h"
#include "orvak/ini_store.h"
#include "platform/profile.h"

namespace {

using orvak::bench::KeyName;
using orvak::bench::ResetPeakResident;
using orvak::bench::StatusKilobytes;

namespace fs = std::filesystem;

constexpr char kFirstRead[] = "FirstRead";
constexpr char kInih[] = "InihParse";
constexpr char kLaterRead[] = "LaterRead";

// The shapes of the benchmark files.
struct FileShape {
  const char* name;
  long sections;
  long keys_per_section;
};

constexpr FileShape kShapes[] = {
    {"10 MB, 1,000 sections x 100 keys", 1000, 100},
    {"100 MB, 10,000 sections x 100 keys", 10000, 100},
    {"1,000,000 sections x 1 key", 1000000, 1},
    {"100 keys", 1, 100},
};
constexpr long kTenMb = 0;
constexpr long kHundredMb = 1;
constexpr long kManySections = 2;
constexpr long kSmall = 3;         // later reads only
constexpr long kParsedShapes = 3;  // the first three are parsed against inih

std::string SectionName(long s) { return "S" + std::to_string(s); }

// About 100 bytes a line with its line end; short for sections of one key.
std::string Value(const FileShape& shape, long i) {
  if (shape.keys_per_section == 1) return std::to_string(i);
  std::string value = "value number " + std::to_string(i) + " of the direct-read benchmark, ";
  value.resize(86, 'x');
  return value;
}

std::string Key(const FileShape& shape, long i) {
  return shape.keys_per_section == 1 ? std::string("k") : KeyName(i);
}

// The benchmark files, written once per run in a temporary directory, with
// a modification time in the past so that their parsed copies are kept.
class BenchFiles {
 public:
  const std::string& Get(long shape) {
    std::string& path = paths_[shape];
    if (path.empty()) path = Write(kShapes[shape], "shape" + std::to_string(shape) + ".ini");
    return path;
  }

 private:
  std::string Write(const FileShape& shape, const std::string& name) {
    const std::string path = (dir_.path() / name).string();
    std::ofstream out(path, std::ios::binary);
    std::string buffer;
    long n = 0;
    for (long s = 0; s < shape.sections; ++s) {
      buffer += "[" + SectionName(s) + "]\r\n";
      for (long i = 0; i < shape.keys_per_section; ++i, ++n) {
        buffer += Key(shape, i) + "=" + Value(shape, n) + "\r\n";
      }
      if (buffer.size() > (1 << 20)) {
        out << buffer;
        buffer.clear();
      }
    }
    out << buffer;
    out.close();
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return path;
  }

  orvak::bench::ScratchDirectory dir_{"orvak-ini-direct-bench-"};
  std::string paths_[std::size(kShapes)];
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

int64_t FileBytes(long shape) { return static_cast<int64_t>(fs::file_size(Files().Get(shape))); }

// A store in direct mode on one file.
class Store {
 public:
  explicit Store(const std::string& file)
      : file_(file), store_(static_cast<orvak::IIniStore*>(orvak::CreateIniFileComponent())) {}
  ~Store() { store_->Release(0); }

  // Selects section s and reads key with ReadString; true when found.
  bool Read(long s, const std::string& key) {
    char value[256];
    return store_->SetFileSection(file_.c_str(), SectionName(s).c_str()) == 1 &&
           store_->ReadString(key.c_str(), value, sizeof(value), "") == 1;
  }

 private:
  std::string file_;
  orvak::IIniStore* store_;
};

// The last key of the last section: the whole file lies before it.
bool ReadLastKey(Store& store, long shape) {
  const FileShape& file = kShapes[shape];
  return store.Read(file.sections - 1, Key(file, file.keys_per_section - 1));
}

void FirstRead(benchmark::State& state) {
  const long shape = state.range(0);
  Store store(Files().Get(shape));
  for (auto _ : state) {
    orvak::platform::DropProfileCache();
    if (!ReadLastKey(store, shape)) {
      state.SkipWithError("the key was not found");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(shape));
}
BENCHMARK(FirstRead)->DenseRange(0, kParsedShapes - 1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int CountEntry(void* user, const char*, const char*, const char*) {
  ++*static_cast<long*>(user);
  return 1;
}

void InihParse(benchmark::State& state) {
  const long shape = state.range(0);
  const std::string& file = Files().Get(shape);
  const long expected = kShapes[shape].sections * kShapes[shape].keys_per_section;
  for (auto _ : state) {
    long entries = 0;
    if (ini_parse(file.c_str(), CountEntry, &entries) != 0 || entries != expected) {
      state.SkipWithError("inih failed");
      break;
    }
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(shape));
}
BENCHMARK(InihParse)->DenseRange(0, kParsedShapes - 1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The keys of later reads: kLaterKeys of them spread evenly over the file.
constexpr long kLaterKeys = 4096;

void LaterRead(benchmark::State& state) {
  const long shape = state.range(0);
  const FileShape& file = kShapes[shape];
  const long total = file.sections * file.keys_per_section;
  const long keys = std::min(total, kLaterKeys);
  Store store(Files().Get(shape));
  auto read = [&](long i) {
    const long n = i % keys * (total / keys);
    return store.Read(n / file.keys_per_section, Key(file, n % file.keys_per_section));
  };
  orvak::platform::DropProfileCache();
  // Parses the file and builds whatever the reads of these keys build.
  for (long i = 0; i < keys; ++i) read(i);
  long i = 0;
  for (auto _ : state) {
    if (!read(i++)) {
      state.SkipWithError("a key was not found");
      break;
    }
  }
}
BENCHMARK(LaterRead)->DenseRange(0, std::size(kShapes) - 1);

// The peak growth of resident memory during the first read, in bytes.
double PeakGrowthOfFirstRead(long shape) {
  Store store(Files().Get(shape));
  orvak::platform::DropProfileCache();
  malloc_trim(0);
  const long rss_before = StatusKilobytes("VmRSS:");
  ResetPeakResident();
  ReadLastKey(store, shape);
  const long peak = StatusKilobytes("VmHWM:");
  orvak::platform::DropProfileCache();
  return static_cast<double>(peak - rss_before) * 1024;
}

std::string RunName(const char* function, long shape) {
  return std::string(function) + "/" + std::to_string(shape);
}

void PrintResults(const orvak::bench::TimeRatioReporter& reporter) {
  printf("\nFirst direct read (parses the file) vs inih, same file, same run (real / CPU):\n");
  double per_byte[kParsedShapes] = {};
  for (long shape = 0; shape < kParsedShapes; ++shape) {
    const double bytes = static_cast<double>(FileBytes(shape));
    const auto ours = reporter.Time(RunName(kFirstRead, shape));
    const auto inih = reporter.Time(RunName(kInih, shape));
    const double growth = PeakGrowthOfFirstRead(shape);
    per_byte[shape] = ours.cpu * 1e6 / bytes;  // ms -> ns
    printf(
        "  %s (%.1f MB): %.1f / %.1f ms; inih %.1f / %.1f ms; ours / inih %.2fx / %.2fx; "
        "CPU per byte %.2f ns, inih %.2f ns; peak resident growth %.1f MB (%.2fx the file)\n",
        kShapes[shape].name, bytes / 1e6, ours.real, ours.cpu, inih.real, inih.cpu,
        inih.real > 0.0 ? ours.real / inih.real : 0.0, inih.cpu > 0.0 ? ours.cpu / inih.cpu : 0.0,
        per_byte[shape], inih.cpu * 1e6 / bytes, growth / 1e6, growth / bytes);
  }
  if (per_byte[kTenMb] > 0.0 && per_byte[kHundredMb] > 0.0) {
    printf("  CPU per byte, million sections / 10 MB: %.2fx; million sections / 100 MB: %.2fx\n",
           per_byte[kManySections] / per_byte[kTenMb],
           per_byte[kManySections] / per_byte[kHundredMb]);
  }
  printf("Later reads per call (CPU):");
  for (long shape = 0; shape < static_cast<long>(std::size(kShapes)); ++shape) {
    printf(" %s %.0f ns;", kShapes[shape].name, reporter.Time(RunName(kLaterRead, shape)).cpu);
  }
  const double small = reporter.Time(RunName(kLaterRead, kSmall)).cpu;
  const double largest = reporter.Time(RunName(kLaterRead, kHundredMb)).cpu;
  if (small > 0.0) printf(" 100 MB / 100 keys: %.2fx", largest / small);
  printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // A fixed threshold: each large buffer is fresh memory from the system,
  // as in a new process, instead of the heap keeping the last one's pages.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  return orvak::bench::RunStoreBenchmarks(argc, argv, PrintResults);
}
