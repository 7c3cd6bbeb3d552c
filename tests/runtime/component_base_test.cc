/*
 * Takes test components from creation through calls to release and destruction, and checks what
 * their common base does at each stage. The recorder double_ keeps the service calls as text, so a
 * release order can be compared as a list of strings. The hooks on TestComponent are static state
 * that outlives a test, and TearDown clears them. Once the DLL-safe flag allows it, Release
 * destroys the object, so nothing may use a component after that call.
 */
#include "runtime/component_base.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "runtime/runtime_fixture.h"
#include "runtime/test_component.h"

namespace orvak {
namespace {

using testing::CreateTestComponent;
using testing::DebugCapture;
using testing::ITestComponent;
using testing::kTestComponentId;
using testing::TestComponent;

// The slots as a caller in another module sees them: the object starts with
// the address of a table of function addresses, and each function takes the
// object as its first argument (the x86_64 System V and Win64 conventions
// for member functions). Declared apart from the interface on purpose.
class VtableView {
 public:
  // The table address is read from the object's first bytes, so the pointer must address the
  // interface whose slots are wanted.
  explicit VtableView(void* object) : object_(object), table_(*static_cast<void***>(object)) {}

  // Result is named by the caller and Args are deduced, so each argument must already have the
  // slot's exact type, as in int32_t{7}; the cast would hide a mismatch.
  template <class Result, class... Args>
  Result Call(int slot, Args... args) const {
    using Function = Result (*)(void*, Args...);
    return reinterpret_cast<Function>(table_[slot])(object_, args...);
  }

 private:
  void* object_;
  void** table_;
};

class ComponentBaseTest : public testing::RuntimeTest {
 protected:
  void TearDown() override {
    // The hooks capture locals of a test by reference; left set, they would refer to dead
    // variables when the next test releases a component.
    TestComponent::on_final_release = nullptr;
    TestComponent::on_destroyed = nullptr;
    RuntimeTest::TearDown();
  }

  std::vector<std::string> ServiceReleases() const { return double_.CallsStartingWith("Release "); }
};

// The bare numbers are the contract: reordering the interface's virtual functions would break
// binary callers and fails here. Slot 2 is the release and comes last because it destroys the
// object.
TEST_F(ComponentBaseTest, EverySlotAnswersByNumber) {
  SetRegistryPath("conf.ini");
  ITestComponent* component = CreateTestComponent();
  ASSERT_NE(component, nullptr);
  VtableView view(component);

  EXPECT_EQ(view.Call<uint32_t>(0), kTestComponentId);
  EXPECT_EQ(view.Call<int32_t>(1), 1);
  EXPECT_EQ(view.Call<int32_t>(3), 0);
  view.Call<void>(4, int32_t{7});
  EXPECT_EQ(view.Call<int32_t>(3), 7);
  EXPECT_EQ(view.Call<int32_t>(5, int32_t{41}), 42);
  bool final_release_ran = false;
  // Slot 6 is called without a release, so the object still lives for slot 7. The release at the
  // end runs this hook again, so the flag must stay in scope until then.
  TestComponent::on_final_release = [&] { final_release_ran = true; };
  view.Call<void>(6);
  EXPECT_TRUE(final_release_ran);
  char buffer[16] = {};
  view.Call<void>(7, static_cast<const char*>(nullptr), static_cast<char*>(buffer), int32_t{16});
  EXPECT_STREQ(buffer, "conf.ini");

  view.Call<void>(2, int32_t{0});
  EXPECT_EQ(LiveComponentCount(), 0u);
}

TEST_F(ComponentBaseTest, CommonSlotsOfANewComponent) {
  ITestComponent* component = CreateTestComponent();
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->GetComponentID(), kTestComponentId);
  EXPECT_EQ(component->GetVersion(), 1);
  EXPECT_EQ(component->GetAutoRelease(), 0);
  component->SetAutoRelease(7);
  EXPECT_EQ(component->GetAutoRelease(), 7);
  component->Release(0);
}

TEST_F(ComponentBaseTest, GetRegistryPathCopiesOnlyWhatFits) {
  // The capacity includes the terminating zero: own.ini has 7 characters, so 8 copies it and 7
  // leaves the buffer untouched. A null or empty path selects conf.ini, whose 8 characters need 9,
  // so 8 is refused too.
  struct Case {
    const char* path;
    int32_t capacity;
    const char* expected;
  } const cases[] = {
      {nullptr, 32, "conf.ini"},   {"", 32, "conf.ini"},       {"own.ini", 32, "own.ini"},
      {"own.ini", 8, "own.ini"},   {"own.ini", 7, "previous"}, {"own.ini", 0, "previous"},
      {"own.ini", -1, "previous"}, {"", 8, "previous"},
  };
  SetRegistryPath("conf.ini");
  ITestComponent* component = CreateTestComponent();
  ASSERT_NE(component, nullptr);
  for (const Case& c : cases) {
    char buffer[32] = "previous";
    component->GetRegistryPath(c.path, buffer, c.capacity);
    EXPECT_STREQ(buffer, c.expected)
        << "path " << (c.path ? c.path : "(null)") << ", capacity " << c.capacity;
  }
  component->GetRegistryPath("own.ini", nullptr, 32);
  component->Release(0);
}

TEST_F(ComponentBaseTest, ReleaseEndsServicesInIdOrderBeforeDestruction) {
  ITestComponent* component = CreateTestComponent();
  ASSERT_NE(component, nullptr);
  auto* object = static_cast<TestComponent*>(component);
  ITextFile* text_file = nullptr;
  IHashService* hash = nullptr;
  IMemoryService* memory = nullptr;
  ICryptService* crypt = nullptr;
  // The fetch order differs from the id order: the hash service, id 65, is fetched second but
  // released third.
  ASSERT_EQ(object->GetTextFileService(&text_file, nullptr), 1);
  ASSERT_EQ(object->GetHashService(&hash, nullptr), 1);
  ASSERT_EQ(object->GetMemoryService(&memory, nullptr), 1);
  ASSERT_EQ(object->GetCryptService(&crypt, nullptr), 1);

  std::vector<std::string> at_final_release;
  std::vector<std::string> at_destruction;
  // Each hook copies the release list at its own moment. An empty first copy shows that
  // OnFinalRelease still has its services; a full second one shows they are gone by destruction.
  TestComponent::on_final_release = [&] { at_final_release = ServiceReleases(); };
  TestComponent::on_destroyed = [&] { at_destruction = ServiceReleases(); };
  DebugCapture capture;
  component->Release(0);

  const std::vector<std::string> in_order = {"Release 3", "Release 64", "Release 65",
                                             "Release 183"};
  EXPECT_TRUE(at_final_release.empty());
  EXPECT_EQ(at_destruction, in_order);
  EXPECT_EQ(ServiceReleases(), in_order);
  EXPECT_EQ(LiveComponentCount(), 0u);
  EXPECT_EQ(capture.Text(), "");
  // The module's last component is gone: the factory hears of it once.
  EXPECT_EQ(double_.Count("RequestUnload"), 1);
}

TEST_F(ComponentBaseTest, ReleaseDoesNothingWhileDllSafeIsZero) {
  ITestComponent* component = CreateTestComponent();
  ASSERT_NE(component, nullptr);
  IHashService* hash = nullptr;
  ASSERT_EQ(static_cast<TestComponent*>(component)->GetHashService(&hash, nullptr), 1);
  bool final_release_ran = false;
  TestComponent::on_final_release = [&] { final_release_ran = true; };

  // At 0, Release neither runs the hook nor gives back the service, and the object still answers:
  // Probe(1) is 2. The second Release, with the flag at 1, does the whole work.
  SetDllSafe(0);
  component->Release(0);
  EXPECT_FALSE(final_release_ran);
  EXPECT_TRUE(ServiceReleases().empty());
  EXPECT_EQ(OrvakDllCanUnloadNow(), 0);
  EXPECT_EQ(component->Probe(1), 2);

  SetDllSafe(1);
  component->Release(0);
  EXPECT_TRUE(final_release_ran);
  EXPECT_EQ(ServiceReleases(), std::vector<std::string>{"Release 65"});
  EXPECT_EQ(OrvakDllCanUnloadNow(), 1);
}

TEST_F(ComponentBaseTest, DestructionWithoutReleaseRaisesADebugBreak) {
  IComponent* created = CreateComponentObject<TestComponent>();
  ASSERT_NE(created, nullptr);
  // The unique_ptr deletes the concrete object directly, bypassing Release. The base reports this
  // in the debug text, and destruction still runs to its end.
  std::unique_ptr<TestComponent> object(
      static_cast<TestComponent*>(static_cast<ITestComponent*>(created)));
  IHashService* hash = nullptr;
  ASSERT_EQ(object->GetHashService(&hash, nullptr), 1);

  DebugCapture capture;
  object.reset();
  EXPECT_EQ(capture.Text(), "[debug break]\n");
  // The cache still gives back what it held.
  EXPECT_EQ(ServiceReleases(), std::vector<std::string>{"Release 65"});
}

class ThrowingComponent final : public ComponentBase<ITestComponent, kTestComponentId> {
 public:
  // The base part is complete when this body throws, so unwinding runs the base destructor
  // although no Release took place; the destructor of ThrowingComponent itself does not run.
  ThrowingComponent() { throw std::runtime_error("construction failed"); }
  int32_t Probe(int32_t value) override { return value; }
  void OnFinalRelease() override {}
};

TEST_F(ComponentBaseTest, CreatorPassesAConstructionFailureOn) {
  // The memory is freed on the way (the leak checker of the sanitizer
  // build would report it otherwise).
  DebugCapture capture;
  EXPECT_THROW(CreateComponentObject<ThrowingComponent>(), std::runtime_error);
}

}  // namespace
}  // namespace orvak
