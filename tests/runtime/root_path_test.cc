/*
 * Checks how the root path is found and kept, with the factory double playing the registry.
 * LookUpRootPath asks the registry service anew and falls back to the executable's directory when
 * it gets no answer. GetRootPath keeps the first non-empty answer for a class ID and returns the
 * same pointer from then on. The kept copies outlast a test, so a new test of GetRootPath needs an
 * ID not used here yet.
 */
#include "runtime/root_path.h"

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/config_chain.h"
#include "module/module_state.h"
#include "orvak/ids.h"
#include "runtime/runtime_fixture.h"

namespace orvak {
namespace {

// Each test that fills a class's copy uses a class of its own, so that the
// tests hold in any order within one process.
class RootPathTest : public testing::RuntimeTest {
 protected:
  std::string LookUp() {
    char out[kMaxPathBuffer];
    // An empty result must now come from the lookup itself and not from a buffer that happened to
    // hold zeros.
    memset(out, 'x', sizeof(out));
    LookUpRootPath(out);
    return out;
  }
};

TEST_F(RootPathTest, LookUpPrefersTheRegistryValue) {
  const std::string executable_directory = ExecutableDirectory();
  // With an empty fallback, the rows that expect it could not be told from the row with an empty
  // registry value.
  ASSERT_NE(executable_directory, "");
  struct Case {
    const char* name;
    const char* value;
    uint32_t failures;
    std::string expected;
  } const cases[] = {
      {"value", "/data/root", kDoubleFailNone, "/data/root"},
      {"empty value", "", kDoubleFailNone, ""},
      {"no value", nullptr, kDoubleFailNone, executable_directory},
      {"key cannot be opened", "/data/root", kDoubleFailOpenKey, executable_directory},
      {"no registry service", "/data/root", kDoubleFailCreateInstance, executable_directory},
      {"no factory", "/data/root", kDoubleFailCreateComponent, executable_directory},
  };
  for (const Case& c : cases) {
    // Reset comes first because it also clears the root path and the failures set below.
    double_.Reset();
    double_.SetRootPath(c.value);
    double_.SetFailures(c.failures);
    testing::DebugCapture quiet;
    EXPECT_EQ(LookUp(), c.expected) << c.name;
    // The service lives only for the lookup.
    EXPECT_EQ(double_.LiveObjects(), 0) << c.name;
  }
}

TEST_F(RootPathTest, LookUpAsksTheRegistryServiceInOrder) {
  SetRegistryPath("module.ini");
  double_.SetRootPath("/data/root");
  LookUp();
  EXPECT_EQ(double_.Calls(),
            (std::vector<std::string>{"CreateComponent 361 0", "CreateInstance 991 module.ini",
                                      "SetAutoRelease 991 0", "OpenKey orvak_rootpath",
                                      "QueryValue orvak_rootpath_data", "Release 991"}));
}

TEST_F(RootPathTest, FirstNonEmptyRootPathIsKept) {
  double_.SetRootPath("/first");
  const char* first = GetRootPath(ID_INI_STORE);
  EXPECT_STREQ(first, "/first");
  double_.SetRootPath("/second");
  // Compares pointers, not text: the second call must return the very buffer the first one filled.
  EXPECT_EQ(GetRootPath(ID_INI_STORE), first);
  EXPECT_STREQ(GetRootPath(ID_INI_STORE), "/first");
  EXPECT_EQ(double_.Count("OpenKey orvak_rootpath"), 1);
}

TEST_F(RootPathTest, EmptyRootPathIsLookedUpAgain) {
  double_.SetRootPath("");
  EXPECT_STREQ(GetRootPath(ID_TEXT_FILE), "");
  EXPECT_STREQ(GetRootPath(ID_TEXT_FILE), "");
  // Two calls made two lookups, so an empty answer is returned but not kept.
  EXPECT_EQ(double_.Count("OpenKey orvak_rootpath"), 2);
  double_.SetRootPath("/later");
  EXPECT_STREQ(GetRootPath(ID_TEXT_FILE), "/later");
}

TEST_F(RootPathTest, ConcurrentFirstUseFillsOnce) {
  constexpr int kThreads = 8;
  double_.SetRootPath("/concurrent");
  std::atomic<bool> go{false};
  std::vector<const char*> seen(kThreads, nullptr);
  std::vector<std::string> texts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is captured by value because the loop changes it; each thread writes only its
    // own elements.
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      seen[t] = GetRootPath(ID_FILE_SYSTEM);
      // Copies the text at once, so a pointer handed out before its buffer was filled would show
      // up as a wrong text.
      texts[t] = seen[t];
    });
  }
  // Lets the waiting threads go together, so that their first calls overlap.
  go.store(true);
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
    EXPECT_EQ(texts[t], "/concurrent") << "thread " << t;
  }
  EXPECT_EQ(double_.Count("OpenKey orvak_rootpath"), 1);
}

TEST_F(RootPathTest, OtherClassesShareOneCopy) {
  double_.SetRootPath("/other");
  // IDs without a copy of their own get the same pointer.
  EXPECT_EQ(GetRootPath(901), GetRootPath(902));
  EXPECT_STREQ(GetRootPath(903), "/other");
}

}  // namespace
}  // namespace orvak
