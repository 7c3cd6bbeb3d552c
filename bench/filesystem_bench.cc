// The file-system component against the tools a user would run instead, on
// the same files in one run, through the real modules as a host loads them:
//   WalkDirectory of 100,000 files   vs  find DIR -type f -printf '%s %T@\n'
//   ShellCopy of a 200 MB tree       vs  cp -r
//   CompareFiles of two 200 MB files vs  cmp
// The tools run as child processes, so the ratios (ours / tool) compare
// real time. Everything is written to one temporary directory, removed at
// the end.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/time_ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "orvak/exports.h"
#include "orvak/file_system.h"
#include "orvak/ids.h"
#include "os/module_loader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWalkDirectories = 100;
constexpr int kFilesPerDirectory = 1000;  // 100,000 files
constexpr int64_t kCompareBytes = 200 << 20;

// Writes back every dirty page of the system.
void Sync() {
  if (system("sync") != 0) fprintf(stderr, "sync failed\n");
}

// The files of the run.
class Workspace {
 public:
  Workspace() {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("orvak-filesystem-bench-" + std::to_string(seed()));
    fs::create_directories(root_);
    MakeWalkTree();
    MakeCopyTree();
    MakeCompareFiles();
    // Written back now, so that no timing pays for the writing of the set-up,
    // and read once, so that the first timing does not pay for the reading.
    Sync();
    const std::string tree = Path("copy/tree");
    if (system(("find " + tree + " -type f -exec cat {} + >/dev/null").c_str()) != 0) {
      fprintf(stderr, "warm-up failed\n");
    }
  }
  ~Workspace() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }

 private:
  void MakeWalkTree() {
    for (int d = 0; d < kWalkDirectories; ++d) {
      const fs::path dir = root_ / "walk" / ("d" + std::to_string(d));
      fs::create_directories(dir);
      for (int f = 0; f < kFilesPerDirectory; ++f) {
        std::ofstream(dir / ("file" + std::to_string(f) + ".dat")) << f;
      }
    }
  }
  // About 200 MB: many small files, some medium ones, a few large ones.
  void MakeCopyTree() {
    std::mt19937 random(7);
    const struct {
      int count;
      size_t size;
    } kinds[] = {{2000, 8 << 10}, {200, 256 << 10}, {16, 8 << 20}};
    int n = 0;
    for (const auto& kind : kinds) {
      std::string data(kind.size, '\0');
      for (int i = 0; i < kind.count; ++i, ++n) {
        for (size_t j = 0; j < data.size(); j += 512) data[j] = static_cast<char>(random());
        const fs::path dir = root_ / "copy" / "tree" / ("d" + std::to_string(n % 40));
        fs::create_directories(dir);
        std::ofstream(dir / ("f" + std::to_string(n)), std::ios::binary) << data;
      }
    }
  }
  void MakeCompareFiles() {
    std::string chunk(1 << 20, '\0');
    std::mt19937 random(11);
    for (char& c : chunk) c = static_cast<char>(random());
    std::ofstream a(root_ / "a.bin", std::ios::binary);
    std::ofstream b(root_ / "b.bin", std::ios::binary);
    for (int64_t i = 0; i < kCompareBytes / static_cast<int64_t>(chunk.size()); ++i) {
      chunk[0] = static_cast<char>(i);
      a << chunk;
      b << chunk;
    }
  }

  fs::path root_;
};

// The modules as a host loads them: OrvUtil with OrvFact as its factory.
class Host {
 public:
  Host() {
    const std::string bin = fs::read_symlink("/proc/self/exe").parent_path().string();
    const auto factory = orvak::platform::LoadModule((bin + "/OrvFact.so").c_str());
    const auto util = orvak::platform::LoadModule((bin + "/OrvUtil.so").c_str());
    if (factory == nullptr || util == nullptr) return;
    reinterpret_cast<OrvakSetFactoryHandleFn>(
        orvak::platform::FindSymbol(util, "SetFactoryHandle"))(factory);
    auto create = reinterpret_cast<OrvakCreateComponentFn>(
        orvak::platform::FindSymbol(util, "CreateComponent"));
    file_system_ = static_cast<orvak::IFileSystem*>(create(ID_FILE_SYSTEM, 0xBE));
  }
  orvak::IFileSystem* file_system() const { return file_system_; }

 private:
  orvak::IFileSystem* file_system_ = nullptr;
};

const Workspace& Files() {
  static const Workspace workspace;
  return workspace;
}

orvak::IFileSystem* FileSystem() {
  static const Host host;
  return host.file_system();
}

void RunTool(benchmark::State& state, const std::string& command, int expected_status = 0) {
  const int status = system(command.c_str());
  if (status != expected_status) state.SkipWithError(("failed: " + command).c_str());
}

// Reads what find prints for each file: its size (and the record has it).
class SizeVisitor final : public orvak::DirWalkVisitor {
 public:
  int32_t OnFile(const char* /*path*/, const orvak::DirEntryRecord* record) override {
    bytes += record->sizeLow;
    ++files;
    return 1;
  }
  int64_t bytes = 0;
  int64_t files = 0;
};

void WalkDirectory(benchmark::State& state) {
  const std::string dir = Files().Path("walk");
  for (auto _ : state) {
    SizeVisitor visitor;
    FileSystem()->WalkDirectory(dir.c_str(), nullptr, 1, &visitor);
    if (visitor.files != kWalkDirectories * kFilesPerDirectory) state.SkipWithError("files missed");
  }
}
BENCHMARK(WalkDirectory)->Unit(benchmark::kMillisecond)->Iterations(3);

void Find(benchmark::State& state) {
  const std::string command =
      "find " + Files().Path("walk") + " -type f -printf '%s %T@\\n' >/dev/null";
  for (auto _ : state) RunTool(state, command);
}
BENCHMARK(Find)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each copy goes to a fresh directory; removing it is not timed.
void ClearCopy(benchmark::State& state) {
  state.PauseTiming();
  std::error_code error;
  fs::remove_all(Files().Path("copy/out"), error);
  fs::create_directories(Files().Path("copy/out"));
  Sync();  // each copy starts without the previous one's writes pending
  state.ResumeTiming();
}

void ShellCopy(benchmark::State& state) {
  const std::string tree = Files().Path("copy/tree");
  const std::string out = Files().Path("copy/out");
  for (auto _ : state) {
    ClearCopy(state);
    if (FileSystem()->ShellCopy(tree.c_str(), out.c_str()) != 1) state.SkipWithError("copy failed");
  }
}
BENCHMARK(ShellCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void CpRecursive(benchmark::State& state) {
  const std::string command = "cp -r " + Files().Path("copy/tree") + " " + Files().Path("copy/out");
  for (auto _ : state) {
    ClearCopy(state);
    RunTool(state, command);
  }
}
BENCHMARK(CpRecursive)->Unit(benchmark::kMillisecond)->Iterations(3);

void CompareFiles(benchmark::State& state) {
  const std::string a = Files().Path("a.bin");
  const std::string b = Files().Path("b.bin");
  for (auto _ : state) {
    if (FileSystem()->CompareFiles(a.c_str(), b.c_str()) != 1) state.SkipWithError("not equal");
  }
}
BENCHMARK(CompareFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void Cmp(benchmark::State& state) {
  const std::string command = "cmp " + Files().Path("a.bin") + " " + Files().Path("b.bin");
  for (auto _ : state) RunTool(state, command);
}
BENCHMARK(Cmp)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintRatio(const orvak::bench::TimeRatioReporter& reporter, const char* ours,
                const char* anchor, const char* label) {
  const double mine = reporter.Time(ours).real;
  const double theirs = reporter.Time(anchor).real;
  if (mine <= 0.0 || theirs <= 0.0) return;
  printf("%s: %.3fx the real time of %s (%.1f ms vs %.1f ms)\n", ours, mine / theirs, label, mine,
         theirs);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (FileSystem() == nullptr) {
    fprintf(stderr, "cannot load OrvUtil and OrvFact beside this program\n");
    return 1;
  }
  Files();  // written before the first timing
  orvak::bench::TimeRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter, "WalkDirectory", "Find", "find -type f -printf '%s %T@\\n'");
  PrintRatio(reporter, "ShellCopy", "CpRecursive", "cp -r");
  PrintRatio(reporter, "CompareFiles", "Cmp", "cmp");
  benchmark::Shutdown();
  return 0;
}
