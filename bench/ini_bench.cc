// The INI store in direct mode, per call, in one run:
//   - ReadString on files of 1k, 10k and 100k keys in one section: flat
//     once the file is parsed (the ratio 100k / 1k is printed);
//   - WriteString of a changing value (every call replaces the file), on
//     the same sizes;
//   - both loops against the Windows profile functions under Wine on the
//     same files (profile_probe.exe of the win64 build, found in
//     build/win64/bin or through ORVAK_WINE_PROBE), as ratios;
//   - ReadString with encryption on against plain, on 1k keys.
// The store is the module's own objects linked into this program; its
// services come from the real factory module beside it (bin/Orvak.ini).
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>

#include "bench/bench_modules.h"
#include "bench/time_ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "components/inifile/ini_file_component.h"
#include "orvak/exports.h"
#include "orvak/factory.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
#include "os/module_loader.h"
#include "os/process.h"
#include "platform/path_rules.h"

namespace {

using orvak::bench::BinDirectory;
using orvak::bench::Factory;
using orvak::bench::KeyName;

namespace fs = std::filesystem;

constexpr char kSection[] = "Main";
constexpr char kRead[] = "DirectReadString";
constexpr char kReadEncrypted[] = "DirectReadStringEncrypted";
constexpr char kWrite[] = "DirectWriteString";
constexpr long kSizes[] = {1000, 10000, 100000};
constexpr long kWineReads = 2000;
constexpr long kWineWrites = 200;

std::string PlainValue(long i) { return "value number " + std::to_string(i) + " of the bench"; }

std::string Hex(const uint8_t* bytes, int32_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int32_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

// "key=value" of entry i as the store keeps it with encryption on, made
// with the factory's own services under the build's default key.
std::string EncryptedLine(orvak::IHashService& hash, orvak::ICryptService& crypt, long i) {
  const std::string key = KeyName(i);
  const std::string value = PlainValue(i);
  uint8_t digest[16] = {};
  hash.HashData(digest, key.data(), static_cast<int32_t>(key.size()));
  uint8_t blob[1024] = {};
  int32_t length = sizeof(blob);
  crypt.EncryptData(value.data(), static_cast<int32_t>(value.size()),
                    reinterpret_cast<const uint8_t*>(ORVAK_INI_CIPHER_KEY), blob, &length);
  return Hex(digest, 16) + "=" + Hex(blob, length);
}

// The benchmark files, written once per run in a temporary directory, with
// a modification time in the past (Wine trusts its parsed copy only for a
// file older than 2.1 seconds).
class BenchFiles {
 public:
  BenchFiles() {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("orvak-ini-bench-" + std::to_string(seed()));
    fs::create_directory(dir_);
  }
  ~BenchFiles() {
    std::error_code error;
    fs::remove_all(dir_, error);
  }

  // name: "plain", "encrypted", "write" or "wine-write"; one file of each
  // per size.
  const std::string& Get(const std::string& name, long keys) {
    const std::string file_name = name + std::to_string(keys) + ".ini";
    auto found = files_.find(file_name);
    if (found != files_.end()) return found->second;
    const std::string path = (dir_ / file_name).string();
    Write(path, name == "encrypted", keys);
    return files_[file_name] = path;
  }

 private:
  static void Write(const std::string& path, bool encrypted, long keys) {
    auto* hash = static_cast<orvak::IHashService*>(Factory()->CreateInstance(ID_HASH_SERVICE, ""));
    auto* crypt =
        static_cast<orvak::ICryptService*>(Factory()->CreateInstance(ID_CRYPT_SERVICE, ""));
    std::ofstream out(path, std::ios::binary);
    out << "[" << kSection << "]\r\n";
    for (long i = 0; i < keys; ++i) {
      if (encrypted) {
        out << EncryptedLine(*hash, *crypt, i) << "\r\n";
      } else {
        out << KeyName(i) << "=" << PlainValue(i) << "\r\n";
      }
    }
    out.close();
    hash->Release(0);
    crypt->Release(0);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }

  fs::path dir_;
  std::map<std::string, std::string> files_;
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

// A store selecting file, section kSection, ended with Release.
class Store {
 public:
  Store(const std::string& file, int32_t encrypt)
      : store_(static_cast<orvak::IIniStore*>(orvak::CreateIniFileComponent())) {
    store_->SetEncrypt(encrypt);
    store_->SetFileSection(file.c_str(), kSection);
  }
  ~Store() { store_->Release(0); }
  orvak::IIniStore* operator->() { return store_; }

 private:
  orvak::IIniStore* store_;
};

void ReadLoop(benchmark::State& state, const std::string& file, int32_t encrypt) {
  const long keys = state.range(0);
  Store store(file, encrypt);
  char value[256];
  long i = 0;
  for (auto _ : state) {
    const std::string key = KeyName((i++ * 7919) % keys);
    if (store->ReadString(key.c_str(), value, sizeof(value), "") != 1) {
      state.SkipWithError("a key was not found");
      break;
    }
    benchmark::DoNotOptimize(value);
  }
}

void DirectReadString(benchmark::State& state) {
  ReadLoop(state, Files().Get("plain", state.range(0)), 0);
}
BENCHMARK(DirectReadString)->Arg(1000)->Arg(10000)->Arg(100000);

void DirectReadStringEncrypted(benchmark::State& state) {
  ReadLoop(state, Files().Get("encrypted", state.range(0)), 1);
}
BENCHMARK(DirectReadStringEncrypted)->Arg(1000);

void DirectWriteString(benchmark::State& state) {
  Store store(Files().Get("write", state.range(0)), 0);
  long i = 0;
  for (auto _ : state) {
    // A changed value each time, so every call replaces the file.
    if (store->WriteString(KeyName(i % 100).c_str(), std::to_string(i).c_str()) != 1) {
      state.SkipWithError("a write failed");
      break;
    }
    ++i;
  }
}
BENCHMARK(DirectWriteString)->Arg(1000)->Arg(10000)->Arg(100000);

std::string RunName(const char* function, long keys) {
  return std::string(function) + "/" + std::to_string(keys);
}

// The Windows profile function under Wine ("read" or "write") in the loop
// of that name, on a file of that size, in nanoseconds per call; 0 with why
// in *reason when it cannot be measured.
double WineNanosPerCall(const std::string& mode, long keys, std::string* reason) {
  const char* configured = getenv("ORVAK_WINE_PROBE");
  const std::string probe = configured != nullptr ? configured : ORVAK_DEFAULT_WINE_PROBE;
  const char* wine = "/usr/lib/wine/wine64";
  if (!fs::exists(probe) || !fs::exists(wine)) {
    *reason = "no " + (fs::exists(wine) ? probe : std::string(wine)) +
              " (build the win64 preset with -DORVAK_BUILD_BENCH=ON, or set ORVAK_WINE_PROBE)";
    return 0.0;
  }
  std::string windows_path = "Z:" + Files().Get(mode == "read" ? "plain" : "wine-write", keys);
  for (char& c : windows_path) c = c == '/' ? '\\' : c;
  const std::string prefix = fs::path(probe).parent_path().parent_path().string() + "/wineprefix";
  const std::string command =
      "WINEDEBUG=-all WINEPREFIX='" + prefix + "' " + wine + " '" + probe + "' " + mode + " '" +
      windows_path + "' " + kSection + " " + std::to_string(keys) + " " +
      std::to_string(mode == "read" ? kWineReads : kWineWrites) + " 2>/dev/null";
  FILE* output = popen(command.c_str(), "r");
  double nanos = 0.0;
  if (output == nullptr || fscanf(output, "%lf", &nanos) != 1) nanos = 0.0;
  if (output != nullptr) pclose(output);
  if (nanos <= 0.0) *reason = "the probe gave no time: " + command;
  return nanos;
}

// One line per size: ours per call, Wine's per call on the same file and
// the ratio; the Wine column says why when it cannot be measured.
void PrintAgainstWine(const orvak::bench::TimeRatioReporter& reporter, const char* function,
                      const std::string& mode) {
  for (long keys : kSizes) {
    const double ours = reporter.Time(RunName(function, keys)).real;
    std::string reason;
    const double wine = WineNanosPerCall(mode, keys, &reason);
    if (wine <= 0.0 || ours <= 0.0) {
      printf("Windows profile %s under Wine: not measured: %s\n", mode.c_str(), reason.c_str());
      return;
    }
    printf(
        "%s, %ld keys: ours %.0f ns, Windows profile %s under Wine %.0f ns per call; "
        "Wine / ours: %.1fx\n",
        function, keys, ours, mode.c_str(), wine, wine / ours);
  }
}

void PrintResults(const orvak::bench::TimeRatioReporter& reporter) {
  const double first = reporter.Time(RunName(kRead, kSizes[0])).cpu;
  const double last = reporter.Time(RunName(kRead, kSizes[2])).cpu;
  printf("\nDirect-mode ReadString per call (CPU):");
  for (long keys : kSizes) {
    printf(" %ld keys %.0f ns;", keys, reporter.Time(RunName(kRead, keys)).cpu);
  }
  if (first > 0.0) printf(" %ld / %ld keys: %.2fx", kSizes[2], kSizes[0], last / first);
  const double encrypted = reporter.Time(RunName(kReadEncrypted, 1000)).cpu;
  if (first > 0.0 && encrypted > 0.0) {
    printf("\nEncrypted / plain ReadString (1000 keys, CPU): %.2fx", encrypted / first);
  }
  printf("\nWriteString per call (real, each call replaces the file and syncs it):");
  for (long keys : kSizes) {
    printf(" %ld keys %.1f us;", keys, reporter.Time(RunName(kWrite, keys)).real / 1000.0);
  }
  printf("\n");
  PrintAgainstWine(reporter, kRead, "read");
  PrintAgainstWine(reporter, kWrite, "write");
}

}  // namespace

int main(int argc, char** argv) {
  return orvak::bench::RunStoreBenchmarks(argc, argv, PrintResults);
}
