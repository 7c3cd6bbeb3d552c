// The real module under load from several threads at once, as a host may
// use it. These programs matter most in the ThreadSanitizer build, which
// reports any access to shared state that is not properly handed over; the
// native builds check that nothing is lost or torn.
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "orvak/ids.h"
#include "orvak/text_file.h"
#include "os/module_loader.h"
#include "support/factory_double.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

constexpr int kWorkers = 8;

// The module's exports, loaded once per program with the factory double as
// its factory.
struct HostedModule {
  HostedModule() {
    module = platform::LoadModule(testing::UtilModulePath().c_str());
    if (module == nullptr) return;
    create = Export<OrvakCreateComponentFn>("CreateComponent");
    free_map = Export<OrvakDllFreeMapFn>("OrvakDllFreeMap");
    can_unload = Export<OrvakDllCanUnloadNowFn>("OrvakDllCanUnloadNow");
    set_registry = Export<OrvakSetDLLRegistryFn>("SetDLLRegistry");
    Export<OrvakSetFactoryHandleFn>("SetFactoryHandle")(factory.handle());
  }

  template <typename Function>
  Function Export(const char* name) const {
    return reinterpret_cast<Function>(platform::FindSymbol(module, name));
  }

  ITextFile* CreateTextFile() const { return static_cast<ITextFile*>(create(ID_TEXT_FILE, 0)); }

  testing::FactoryDouble factory;
  platform::ModuleHandle module = nullptr;
  OrvakCreateComponentFn create = nullptr;
  OrvakDllFreeMapFn free_map = nullptr;
  OrvakDllCanUnloadNowFn can_unload = nullptr;
  OrvakSetDLLRegistryFn set_registry = nullptr;
};

const HostedModule& Module() {
  static const HostedModule module;
  return module;
}

class ModuleRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Module().module, nullptr) << testing::UtilModulePath();
    ASSERT_EQ(Module().can_unload(), 1);
  }
};

// Eight owners create, use and end text file components while another
// thread keeps calling OrvakDllFreeMap. Every other component is handed
// over instead of released: its owner sets the auto-release flag as its last
// act, and the mass release frees it on its own thread, after the owner's
// writes to it. Nothing may be lost, released twice or left behind.
TEST_F(ModuleRaceTest, AutoReleaseHandsComponentsOverToTheMassRelease) {
  const HostedModule& module = Module();
  testing::TempDir dir;
  constexpr int kRounds = 100;
  std::atomic<int> workers_left{kWorkers};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // One file per round: a handed-over component keeps its file open until
  // the mass release closes it, and Windows lets no second writer open it.
  auto file_of = [&dir](int worker, int round) {
    return dir.File("w" + std::to_string(worker) + "_" + std::to_string(round) + ".txt");
  };
  for (int worker = 0; worker < kWorkers; ++worker) {
    threads.emplace_back([&, worker] {
      for (int round = 0; round < kRounds; ++round) {
        ITextFile* text_file = module.CreateTextFile();
        if (text_file == nullptr || text_file->OpenWrite(file_of(worker, round).c_str(), 0) != 1 ||
            text_file->WriteLine("line") != 1) {
          failures.fetch_add(1);
          if (text_file != nullptr) text_file->Release(0);
          continue;
        }
        text_file->SetAutoRelease(0);
        if (round % 2 == 0) {
          text_file->Release(0);  // closes the file
        } else {
          text_file->SetAutoRelease(1);  // the file stays open for the mass release to close
        }
      }
      workers_left.fetch_sub(1);
    });
  }
  threads.emplace_back([&] {
    while (workers_left.load() > 0) module.free_map();
  });
  for (std::thread& thread : threads) thread.join();
  module.free_map();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(module.can_unload(), 1);
  // Every line reached its file: the handed-over components were closed.
  for (int worker = 0; worker < kWorkers; ++worker) {
    for (int round = 0; round < kRounds; ++round) {
      ASSERT_EQ(testing::ReadFileText(file_of(worker, round)), "line\r\n")
          << worker << " " << round;
    }
  }
}

// Hosts set the registry path while components read it (every component's
// GetRegistryPath without a path of its own, and every holder and unload
// request of the module): a reader sees one whole path that was set, never a
// mix of two, and never reads a text while it is being rewritten.
TEST_F(ModuleRaceTest, RegistryPathReadersGetAWholePath) {
  const HostedModule& module = Module();
  const std::string paths[] = {std::string(200, 'a') + ".ini", std::string(120, 'b') + ".ini", ""};
  constexpr int kReadersPerWorker = 200;
  constexpr int kReadsPerComponent = 20;
  std::atomic<int> readers_left{kWorkers - 1};
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; readers_left.load() > 0; ++i) module.set_registry(paths[i % 3].c_str());
  });
  for (int worker = 0; worker < kWorkers - 1; ++worker) {
    threads.emplace_back([&] {
      for (int i = 0; i < kReadersPerWorker; ++i) {
        ITextFile* text_file = module.CreateTextFile();
        if (text_file == nullptr) continue;
        // Several reads between two calls that take the module lock, so
        // that a read is not ordered before the next rewrite by that lock.
        for (int read = 0; read < kReadsPerComponent; ++read) {
          char buffer[260] = {};
          text_file->GetRegistryPath(nullptr, buffer, sizeof(buffer));
          if (buffer != paths[0] && buffer != paths[1] && buffer != paths[2]) torn.fetch_add(1);
        }
        text_file->Release(0);  // may empty the map and ask for the unload
      }
      readers_left.fetch_sub(1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  module.set_registry(nullptr);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(module.can_unload(), 1);
}

}  // namespace
}  // namespace orvak
