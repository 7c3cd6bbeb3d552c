// The INI store in cache mode, in one run:
//   - loading a 10 MB file (100 sections x 1,000 keys, about 100 bytes a
//     line) into the cache, against inih parsing the same file, as a ratio;
//     the memory the loaded cache holds and the peak growth of the
//     process's resident memory during the load, beside the file's size;
//   - ReadString of every key of one section of 1k, 10k and 100k keys from
//     the cache: the cost per key (the ratio 100k / 1k is printed);
//   - the flush (CloseFile after one change) of the 10 MB file, against
//     writing the same bytes with one buffered write and an fsync.
// The store is the module's own objects linked into this program; its
// services (the text file component among them) come from the real factory
// module beside it (bin/Orvak.ini).
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_modules.h"
#include "bench/time_ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "components/inifile/ini_file_component.h"
#include "ini.h"
#include "orvak/exports.h"
#include "orvak/factory.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
#include "os/module_loader.h"
#include "os/process.h"

namespace {

using orvak::bench::KeyName;
using orvak::bench::ResetPeakResident;
using orvak::bench::StatusKilobytes;

namespace fs = std::filesystem;

constexpr char kLoad[] = "CacheLoad10MB";
constexpr char kInih[] = "InihParse10MB";
constexpr char kRead[] = "CacheReadString";
constexpr char kFlush[] = "CacheFlush10MB";
constexpr char kWriteSync[] = "OneWriteAndFsync10MB";
constexpr long kSizes[] = {1000, 10000, 100000};
constexpr int kSections = 100;
constexpr int kKeysPerSection = 1000;

// About 100 bytes a line with its line end.
std::string Value(long i) {
  std::string value = "value number " + std::to_string(i) + " of the cache benchmark, ";
  value.resize(86, 'x');
  return value;
}

// The benchmark files, in a temporary directory on the disk of the build
// (fsync must reach a disk for the flush to be measured).
class BenchFiles {
 public:
  const fs::path& dir() const { return dir_.path(); }

  // The 10 MB file of kSections x kKeysPerSection keys.
  const std::string& Large() {
    if (large_.empty()) large_ = Write("large.ini", kSections, kKeysPerSection);
    return large_;
  }
  // One section "S0" of keys keys.
  std::string OneSection(long keys) {
    return Write("section" + std::to_string(keys) + ".ini", 1, keys);
  }

 private:
  std::string Write(const std::string& name, int sections, long keys) {
    const std::string path = (dir() / name).string();
    if (fs::exists(path)) return path;
    std::ofstream out(path, std::ios::binary);
    long n = 0;
    for (int s = 0; s < sections; ++s) {
      out << "[S" << s << "]\r\n";
      for (long i = 0; i < keys; ++i, ++n) out << KeyName(i) << "=" << Value(n) << "\r\n";
    }
    return path;
  }

  orvak::bench::ScratchDirectory dir_{"orvak-ini-cache-bench-"};
  std::string large_;
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

class Store {
 public:
  Store() : store_(static_cast<orvak::IIniStore*>(orvak::CreateIniFileComponent())) {
    store_->SetCacheMode(1);
  }
  ~Store() { store_->Release(0); }
  orvak::IIniStore* operator->() { return store_; }

 private:
  orvak::IIniStore* store_;
};

void CacheLoad10MB(benchmark::State& state) {
  const std::string& file = Files().Large();
  Store store;
  for (auto _ : state) {
    // Each selection after CloseFile loads the file anew.
    if (store->SetFileSection(file.c_str(), "S0") != 1 || store->CloseFile() != 1) {
      state.SkipWithError("the load failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(CacheLoad10MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int CountEntry(void* user, const char*, const char*, const char*) {
  ++*static_cast<long*>(user);
  return 1;
}

void InihParse10MB(benchmark::State& state) {
  const std::string& file = Files().Large();
  for (auto _ : state) {
    long entries = 0;
    if (ini_parse(file.c_str(), CountEntry, &entries) != 0 ||
        entries != long{kSections} * kKeysPerSection) {
      state.SkipWithError("inih failed");
      break;
    }
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(InihParse10MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void CacheReadString(benchmark::State& state) {
  const long keys = state.range(0);
  const std::string file = Files().OneSection(keys);
  Store store;
  store->SetFileSection(file.c_str(), "S0");
  char value[256];
  long i = 0;
  for (auto _ : state) {
    const std::string key = KeyName(i++ % keys);  // every key of the section, in turn
    if (store->ReadString(key.c_str(), value, sizeof(value), "") != 1) {
      state.SkipWithError("a key was not found");
      break;
    }
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(CacheReadString)->Arg(1000)->Arg(10000)->Arg(100000);

void CacheFlush10MB(benchmark::State& state) {
  const std::string& file = Files().Large();
  Store store;
  long i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store->SetFileSection(file.c_str(), "S50");
    store->WriteString(KeyName(500).c_str(), std::to_string(i++).c_str());
    state.ResumeTiming();
    if (store->CloseFile() != 1) {
      state.SkipWithError("the flush failed");
      break;
    }
  }
}
BENCHMARK(CacheFlush10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void OneWriteAndFsync10MB(benchmark::State& state) {
  std::string bytes;
  {
    std::ifstream in(Files().Large(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string target = (Files().dir() / "anchor.ini").string();
  for (auto _ : state) {
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0) {
      state.SkipWithError("the write failed");
    }
    if (fd >= 0) close(fd);
  }
}
BENCHMARK(OneWriteAndFsync10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// What the loaded cache holds (heap in use after the load, less before)
// and the peak growth of resident memory while it loads.
void PrintMemory() {
  const std::string& file = Files().Large();
  const double file_mb = static_cast<double>(fs::file_size(file)) / 1e6;
  Store store;
  malloc_trim(0);
  const size_t heap_before = mallinfo2().uordblks;
  const long rss_before = StatusKilobytes("VmRSS:");
  ResetPeakResident();
  store->SetFileSection(file.c_str(), "S0");
  const size_t heap_after = mallinfo2().uordblks;
  const long peak = StatusKilobytes("VmHWM:");
  const double held_mb = static_cast<double>(heap_after - heap_before) / 1e6;
  const double peak_mb = static_cast<double>(peak - rss_before) * 1024 / 1e6;
  printf(
      "Loaded cache of the %.1f MB file: %.1f MB held (%.2fx the file); "
      "peak resident growth during the load %.1f MB (%.2fx)\n",
      file_mb, held_mb, held_mb / file_mb, peak_mb, peak_mb / file_mb);
}

std::string RunName(const char* function, long arg) {
  return std::string(function) + "/" + std::to_string(arg);
}

void PrintResults(const orvak::bench::TimeRatioReporter& reporter) {
  const double load = reporter.Time(kLoad).real;
  const double inih = reporter.Time(kInih).real;
  printf("\nCache load of 10 MB: %.1f ms; inih: %.1f ms; cache / inih: %.2fx\n", load, inih,
         inih > 0.0 ? load / inih : 0.0);
  PrintMemory();
  printf("Cache ReadString per key (CPU):");
  for (long keys : kSizes)
    printf(" %ld keys %.0f ns;", keys, reporter.Time(RunName(kRead, keys)).cpu);
  const double first = reporter.Time(RunName(kRead, kSizes[0])).cpu;
  const double last = reporter.Time(RunName(kRead, kSizes[2])).cpu;
  if (first > 0.0) printf(" %ld / %ld keys: %.2fx", kSizes[2], kSizes[0], last / first);
  const double flush = reporter.Time(kFlush).real;
  const double anchor = reporter.Time(kWriteSync).real;
  printf("\nFlush of 10 MB: %.1f ms; one write + fsync: %.1f ms; flush / write: %.2fx\n", flush,
         anchor, anchor > 0.0 ? flush / anchor : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  return orvak::bench::RunStoreBenchmarks(argc, argv, PrintResults);
}
