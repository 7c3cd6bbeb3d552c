// The module host through its exports, in process: the module's objects are
// linked into this program, the factory is the double.
#include <stdio.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "exports/creator_table.h"
#include "gtest/gtest.h"
#include "module/live_components.h"
#include "module/module_state.h"
#include "orvak/exports.h"
#include "probe_component.h"
#include "support/debug_capture.h"
#include "support/factory_double.h"

namespace orvak {
namespace {

using testing::DebugCapture;
using testing::FactoryDouble;
using testing::kProbeId;
using testing::Probe;

constexpr uint32_t kNullCreatorId = 902;
constexpr uint32_t kThrowingCreatorId = 903;

// The creators this program adds after the module's own.
void AddTestCreators() {
  // SetUp calls this before each test, but the table outlives the tests and keeps duplicates, so a
  // second pass would add the three ids again.
  static bool added = false;
  if (added) return;
  added = true;
  AddCreator(kProbeId, CreateComponentObject<Probe>);
  AddCreator(kNullCreatorId, testing::CreateNothing);
  AddCreator(kThrowingCreatorId, testing::CreateThrowing);
}

// Asks twice: the first call has no room and only returns the total, the second fills a vector of
// that size.
std::vector<uint32_t> ListIds() {
  std::vector<uint32_t> ids(GetComponentIDs(nullptr, 0));
  GetComponentIDs(ids.data(), static_cast<uint32_t>(ids.size()));
  return ids;
}

class ModuleHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddTestCreators();
    ASSERT_NE(double_.handle(), nullptr);
    double_.Reset();
    // Directs the unload requests to the double, which records them for the tests to count.
    SetFactoryHandle(double_.handle());
    OrvakSetDllSafe(1);
    SetDLLRegistry(nullptr);
    // Fails early if an earlier test left a component alive, since the tests below rely on an
    // empty map at the start.
    ASSERT_EQ(OrvakDllCanUnloadNow(), 1);
  }
  // Components can be released again and the handle no longer points at the double, whatever the
  // test set.
  void TearDown() override {
    OrvakSetDllSafe(1);
    SetFactoryHandle(nullptr);
  }

  IComponent* CreateProbe(uint32_t creator_id = 0) { return CreateComponent(kProbeId, creator_id); }

  FactoryDouble double_;
};

TEST_F(ModuleHostTest, ComponentIdsKeepTheOrderCreatorsWereAdded) {
  const std::vector<uint32_t> ids = ListIds();
  ASSERT_GE(ids.size(), 3u);
  // Only the last three ids are compared, because the module's own creators come first and their
  // number is not fixed here.
  EXPECT_EQ(std::vector<uint32_t>(ids.end() - 3, ids.end()),
            (std::vector<uint32_t>{kProbeId, kNullCreatorId, kThrowingCreatorId}));

  const uint32_t total = static_cast<uint32_t>(ids.size());
  uint32_t few[2] = {0, 0};
  // The second argument limits what is written, not what is returned: room for 0 leaves few[0]
  // untouched, and room for 1 fills few[0] but not few[1].
  EXPECT_EQ(GetComponentIDs(few, 0), total);
  EXPECT_EQ(few[0], 0u);
  EXPECT_EQ(GetComponentIDs(few, 1), total);
  EXPECT_EQ(few[0], ids[0]);
  EXPECT_EQ(few[1], 0u);
  // With more room than ids, the entries past the total must keep the filler value 77.
  std::vector<uint32_t> room(total + 5, 77);
  EXPECT_EQ(GetComponentIDs(room.data(), static_cast<uint32_t>(room.size())), total);
  EXPECT_EQ(room[total], 77u);
  // A null array with a count is treated as no room.
  EXPECT_EQ(GetComponentIDs(nullptr, 10), total);
}

TEST_F(ModuleHostTest, IdZeroAndNullCreatorsAreDropped) {
  const uint32_t before = GetComponentIDs(nullptr, 0);
  AddCreator(0, CreateComponentObject<Probe>);
  AddCreator(904, nullptr);
  EXPECT_EQ(GetComponentIDs(nullptr, 0), before);
}

TEST_F(ModuleHostTest, DuplicateIdUsesTheFirstCreator) {
  // This entry stays in the table for the rest of the program.
  // ComponentIdsKeepTheOrderCreatorsWereAdded expects other ids at the end, so it has to run
  // before this test, as the order in this file makes it do.
  AddCreator(kProbeId, testing::CreateNothing);
  // A non-null probe shows that the first creator was used, because the one just added returns
  // nothing.
  IComponent* probe = CreateProbe();
  ASSERT_NE(probe, nullptr);
  probe->Release(0);
  const std::vector<uint32_t> ids = ListIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kProbeId), 2);
}

TEST_F(ModuleHostTest, CreationFailuresPrintTwoLines) {
  struct Case {
    uint32_t component_id;
    uint32_t creator_id;
    std::string first_line;
  } const cases[] = {
      {999, 7, "Orvak[Error]: Can't find the factory method of Component\n"},
      {kNullCreatorId, 8, "Orvak[Error]:CreateComponent method return NULL.\n"},
      {kThrowingCreatorId, 9, "Orvak[Error]:CreateComponent method return NULL.\n"},
  };
  // The throwing creator gives the same lines as the one that returns null: the exception must not
  // leave CreateComponent.
  for (const Case& c : cases) {
    DebugCapture capture;
    EXPECT_EQ(CreateComponent(c.component_id, c.creator_id), nullptr) << c.component_id;
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{
                  c.first_line, "Orvak[Error]: ComponentID=" + std::to_string(c.component_id) +
                                    " CreatorID=" + std::to_string(c.creator_id) + "\n"}))
        << c.component_id;
    // A failed creation must not leave an entry that would block unloading.
    EXPECT_EQ(OrvakDllCanUnloadNow(), 1);
  }
}

TEST_F(ModuleHostTest, ReleaseOfTheLastComponentAsksForUnloadOnce) {
  IComponent* first = CreateProbe();
  IComponent* second = CreateProbe();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(OrvakDllCanUnloadNow(), 0);
  // One component remains, so this release must not ask for the unload; the second release empties
  // the map and makes the single request.
  first->Release(0);
  EXPECT_EQ(double_.Count("RequestUnload"), 0);
  EXPECT_EQ(OrvakDllCanUnloadNow(), 0);
  second->Release(0);
  EXPECT_EQ(OrvakDllCanUnloadNow(), 1);
  EXPECT_EQ(double_.Count("RequestUnload"), 1);
  // The factory component is set to auto-release and never released.
  EXPECT_EQ(double_.Count("SetAutoRelease 361 1"), 1);
  EXPECT_EQ(double_.Count("Release 361"), 0);
}

TEST_F(ModuleHostTest, RegistryPathKeepsAtMost259Characters) {
  struct Case {
    const char* name;
    std::string path;
    bool null_path;
    std::string expected;
  } const cases[] = {
      {"259 characters", std::string(259, 'p'), false, std::string(259, 'p')},
      {"260 characters empty it", std::string(260, 'p'), false, ""},
      {"null empties it", "", true, ""},
      {"a short path", "cfg.ini", false, "cfg.ini"},
  };
  for (const Case& c : cases) {
    // Sets a known text first, so an empty result proves that the call cleared the path and didn't
    // just leave it alone. A path of 260 characters is dropped whole, not cut to 259.
    SetDLLRegistry("previous");
    EXPECT_EQ(SetDLLRegistry(c.null_path ? nullptr : c.path.c_str()), 0) << c.name;
    EXPECT_EQ(std::string(RegistryPath().text), c.expected) << c.name;
  }
}

TEST_F(ModuleHostTest, SettersReturnWhatTheyWereGiven) {
  int marker = 0;
  EXPECT_EQ(SetFactoryHandle(&marker), &marker);
  EXPECT_EQ(FactoryModuleHandle(), &marker);
  // The marker is no module, so the real handle must be back before the probe's release empties
  // the map and the unload request goes to the factory.
  SetFactoryHandle(double_.handle());
  EXPECT_EQ(OrvakSetDllSafe(5), 5);
  IComponent* probe = CreateProbe();
  ASSERT_NE(probe, nullptr);
  probe->Release(0);  // any non-zero value works as 1
  EXPECT_EQ(OrvakDllCanUnloadNow(), 1);
}

TEST_F(ModuleHostTest, DllSafeZeroKeepsEveryComponentAlive) {
  IComponent* probe = CreateProbe();
  ASSERT_NE(probe, nullptr);
  // Marks the probe for the mass release too, so that only the zero setting can keep it alive
  // through both calls below.
  probe->SetAutoRelease(1);
  EXPECT_EQ(OrvakSetDllSafe(0), 0);
  probe->Release(0);
  OrvakDllFreeMap();
  EXPECT_EQ(OrvakDllCanUnloadNow(), 0);
  EXPECT_EQ(probe->GetComponentID(), kProbeId);  // still usable
  OrvakSetDllSafe(1);
  // The earlier release had no effect, so this one is not a second release of a dead object.
  probe->Release(0);
  EXPECT_EQ(OrvakDllCanUnloadNow(), 1);
}

TEST_F(ModuleHostTest, FreeMapReleasesOnlyAutoReleaseComponents) {
  std::vector<IComponent*> probes;
  for (int i = 0; i < 3; ++i) probes.push_back(CreateProbe(static_cast<uint32_t>(i)));
  // After sorting, the component that stays is the middle one, so entries on both sides of it are
  // removed in one pass.
  std::sort(probes.begin(), probes.end());  // the map's order: ascending address
  probes[0]->SetAutoRelease(1);
  probes[1]->SetAutoRelease(0);
  probes[2]->SetAutoRelease(1);
  OrvakDllFreeMap();
  EXPECT_EQ(OrvakDllCanUnloadNow(), 0);
  // The map still holds one entry, so no request is due until the second mass release empties it.
  EXPECT_EQ(double_.Count("RequestUnload"), 0);
  EXPECT_EQ(probes[1]->GetAutoRelease(), 0);  // the survivor is alive
  probes[1]->SetAutoRelease(1);
  OrvakDllFreeMap();
  EXPECT_EQ(OrvakDllCanUnloadNow(), 1);
  EXPECT_EQ(double_.Count("RequestUnload"), 1);
}

TEST_F(ModuleHostTest, FreeMapOfAnEmptyMapDoesNothing) {
  OrvakDllFreeMap();
  // No call at all may reach the factory: a mass release that finds nothing doesn't ask for the
  // unload.
  EXPECT_EQ(double_.Calls(), std::vector<std::string>{});
}

// The pointer line: "0x" once, then every hex digit of the pointer, null
// included.
TEST_F(ModuleHostTest, RemovingAnUnknownComponentIsReported) {
  int not_a_component = 0;
  // Only the address matters here; the integer is never used as a component.
  IComponent* unknown = reinterpret_cast<IComponent*>(&not_a_component);
  // Two hex digits for each byte: with 8-byte pointers the line has 16 digits, padded with zeros
  // on the left, so null is printed as sixteen zeros.
  const int digits = static_cast<int>(2 * sizeof(void*));
  char unknown_digits[40];
  snprintf(unknown_digits, sizeof(unknown_digits), "%0*llX", digits,
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(unknown)));
  struct Case {
    IComponent* pointer;
    std::string digits;
  } const cases[] = {
      {unknown, unknown_digits},
      {nullptr, std::string(digits, '0')},
  };
  for (const Case& c : cases) {
    // Clears the request recorded for the previous case, so that each case expects exactly 1.
    double_.Reset();
    DebugCapture capture;
    RemoveLiveComponent(c.pointer, 1);
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"Orvak[Error]: To remove a component not exist\n",
                                        "Orvak[Error]: IComponent* = 0x" + c.digits + "\n"}));
    // The map was empty, so the unload request is made all the same.
    EXPECT_EQ(double_.Count("RequestUnload"), 1);
  }
}

TEST_F(ModuleHostTest, LeakReportListsComponentsByAddress) {
  {
    DebugCapture capture;
    ReportLeakedComponents();
    EXPECT_EQ(capture.Text(), "");
  }
  IComponent* a = CreateProbe(0xA1);
  IComponent* b = CreateProbe(0xB2);
  // The report follows the addresses, which need not follow the order of creation, so the expected
  // order is worked out from the pointers.
  IComponent* low = std::min(a, b);
  IComponent* high = std::max(a, b);
  DebugCapture capture;
  ReportLeakedComponents();
  const std::string separator =
      "Orvak[Error]:=================================================================\n";
  const std::vector<std::string> messages = capture.Messages();
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0], separator);
  EXPECT_EQ(messages[1], "Orvak[Error]:Found leak Orvak components. Count:2\n");
  // Picks the creator id by pointer, since either component may come first. Ids are padded to 8
  // digits, so 0xA1 is printed as 0x000000a1. The pointer has at least 8 lower-case digits, unlike
  // the full-width upper-case form used for unknown components.
  auto expected_line = [&](IComponent* component) {
    const uint32_t creator = component == a ? 0xA1 : 0xB2;
    char text[160];
    snprintf(text, sizeof(text),
             "Orvak[Error]:ComponentID:0x%08x CreatorID:0x%08x Pointer:0x%08llx\n", kProbeId,
             creator, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(component)));
    return std::string(text);
  };
  EXPECT_EQ(messages[2], expected_line(low));
  EXPECT_EQ(messages[3], expected_line(high));
  EXPECT_EQ(messages[4], separator);
  a->Release(0);
  b->Release(0);
}

// Creations and releases on several threads: no entry lost or doubled, and
// while one component stays alive throughout, the map never empties, so no
// unload request is made until that one goes.
TEST_F(ModuleHostTest, ConcurrentCreateAndReleaseKeepTheMapExact) {
  IComponent* keeper = CreateProbe();
  ASSERT_NE(keeper, nullptr);
  DebugCapture capture;
  constexpr int kThreads = 4;
  constexpr int kPairs = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < kPairs; ++i) {
        IComponent* probe = CreateProbe(static_cast<uint32_t>(i));
        // A failed creation is not lost by skipping it: it prints two lines, and the check for
        // empty output after the joins catches them.
        if (probe == nullptr) continue;
        probe->Release(0);
      }
    });
  }
  // All threads must have ended before the output and the counts are read, or the checks would see
  // a state still changing.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(OrvakDllCanUnloadNow(), 0);
  EXPECT_EQ(double_.Count("RequestUnload"), 0);
  keeper->Release(0);
  EXPECT_EQ(OrvakDllCanUnloadNow(), 1);
  EXPECT_EQ(double_.Count("RequestUnload"), 1);
}

TEST_F(ModuleHostTest, ConcurrentEmptyingsEachAskOnce) {
  DebugCapture capture;
  constexpr int kThreads = 4;
  constexpr int kPairs = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < kPairs; ++i) {
        IComponent* probe = CreateProbe();
        if (probe != nullptr) probe->Release(0);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(OrvakDllCanUnloadNow(), 1);
  const int requests = double_.Count("RequestUnload");
  // There is no keeper here, so the number of requests depends on timing. The last release of all
  // empties the map, which gives at least 1; each release can empty it at most once, which gives
  // at most 4 * 2000 = 8000. Overlapping lifetimes lower the number.
  EXPECT_GE(requests, 1);
  EXPECT_LE(requests, kThreads * kPairs);
}

}  // namespace
}  // namespace orvak
