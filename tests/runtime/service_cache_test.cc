/*
 * Tests the two ways of owning components: holders, which release theirs at the end of a scope,
 * and ServiceCache, which keeps one component per ID until it is told to release it. The factory
 * double records each call as a line of text, and the tests compare these lines, which carry the
 * component ID and the registry path. The fixture's TearDown fails a test that leaves a component
 * alive, so whatever is detached must be released by the test itself.
 */
#include "runtime/service_cache.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "orvak/ids.h"
#include "module/factory_loader.h"
#include "runtime/orvak_ptr.h"
#include "runtime/runtime_fixture.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

using testing::DebugCapture;
using testing::TempDir;

class HolderTest : public testing::RuntimeTest {};

TEST_F(HolderTest, HolderOwnsWhatItObtained) {
  {
    TOrvakPtr holder(nullptr, ID_HASH_SERVICE);
    ASSERT_NE(holder.component(), nullptr);
    EXPECT_EQ(holder.component()->GetComponentID(), static_cast<uint32_t>(ID_HASH_SERVICE));
    EXPECT_NE(holder.factory(), nullptr);
    // The CreateInstance line ends in a blank because the registry path follows the ID and is
    // empty here.
    EXPECT_EQ(double_.Calls(),
              (std::vector<std::string>{"CreateComponent 361 0", "CreateInstance 65 ",
                                        "SetAutoRelease 65 0"}));
  }
  EXPECT_EQ(double_.Count("Release 65"), 1);
}

TEST_F(HolderTest, EmptyRegistryPathMeansTheModules) {
  struct Case {
    const char* path;
    const char* expected_call;
  } const cases[] = {
      {nullptr, "CreateInstance 3 module.ini"},
      {"", "CreateInstance 3 module.ini"},
      {"own.ini", "CreateInstance 3 own.ini"},
  };
  SetRegistryPath("module.ini");
  for (const Case& c : cases) {
    // Clears the recorded calls so that each row counts its own. The module's registry path is not
    // part of the double and stays set.
    double_.Reset();
    { TOrvakPtr holder(c.path, ID_MEMORY_SERVICE); }
    EXPECT_EQ(double_.Count(c.expected_call), 1) << (c.path ? c.path : "(null)");
  }
}

TEST_F(HolderTest, ComponentIdZeroIsReportedAndStillAskedFor) {
  DebugCapture capture;
  { TOrvakPtr holder(nullptr, 0); }
  EXPECT_EQ(capture.Text(), "[Orvak_Error] TOrvakPtr with ComponentId = 0\n");
  // The double makes a plain object for an ID it does not know, so the holder does get a component
  // for 0 and has to release it.
  EXPECT_EQ(double_.Count("CreateInstance 0 "), 1);
  EXPECT_EQ(double_.Count("Release 0"), 1);
}

TEST_F(HolderTest, RegistryServiceHolder) {
  SetRegistryPath("module.ini");
  {
    // The tag takes the place of both arguments: it asks for ID 991 with the module's registry
    // path.
    TOrvakPtr holder(kRegistryService);
    ASSERT_NE(holder.get<IRegistryService>(), nullptr);
  }
  EXPECT_EQ(double_.Count("CreateInstance 991 module.ini"), 1);
  EXPECT_EQ(double_.Count("Release 991"), 1);
}

TEST_F(HolderTest, HolderWithNothingReleasesNothing) {
  double_.SetFailures(kDoubleFailCreateInstance);
  {
    TOrvakPtr holder(nullptr, ID_HASH_SERVICE);
    EXPECT_EQ(holder.component(), nullptr);
  }
  // The prefix also matches a release of the factory, which was obtained here although the
  // instance was not.
  EXPECT_TRUE(double_.CallsStartingWith("Release").empty());
}

TEST_F(HolderTest, DetachHandsTheComponentOver) {
  IComponent* component = nullptr;
  {
    TOrvakPtr holder(nullptr, ID_HASH_SERVICE);
    component = holder.Detach();
    EXPECT_EQ(holder.component(), nullptr);
  }
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(double_.Count("Release 65"), 0);
  // After Detach the caller owns the component; without this call TearDown would find it alive.
  component->Release(0);
}

TEST_F(HolderTest, FactoryHolderKeepsItsComponent) {
  SetRegistryPath("module.ini");
  {
    FactoryHolder holder;
    IComponentFactory* factory = holder.component();
    ASSERT_NE(factory, nullptr);
    factory->RequestUnload(nullptr);
  }
  // The list is complete: the factory holder sets auto release to 1 and, unlike TOrvakPtr, records
  // no Release when it ends.
  EXPECT_EQ(double_.Calls(),
            (std::vector<std::string>{"CreateComponent 361 0", "CreateInstance 361 module.ini",
                                      "SetAutoRelease 361 1", "RequestUnload"}));
}

// Gives each test a cache of its own, emptied before the fixture looks for leaks.
class ServiceCacheTest : public testing::RuntimeTest {
 protected:
  void TearDown() override {
    // Must run before the base TearDown: cache_ is destroyed only after TearDown, so its services
    // would still count as alive there.
    cache_.ReleaseAll();
    RuntimeTest::TearDown();
  }

  ServiceCache cache_;
};

TEST_F(ServiceCacheTest, AccessorCachesUntilReleaseService) {
  IHashService* first = nullptr;
  IHashService* second = nullptr;
  ASSERT_EQ(cache_.GetHashService(&first, nullptr), 1);
  ASSERT_EQ(cache_.GetHashService(&second, nullptr), 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(double_.Count("CreateInstance 65 "), 1);

  // Releasing through the cache also drops the entry, which is why the next accessor call creates
  // a second instance. The pointer in second is dangling from here on.
  EXPECT_EQ(cache_.ReleaseService(&first), 1);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(double_.Count("Release 65"), 1);
  IHashService* third = nullptr;
  ASSERT_EQ(cache_.GetHashService(&third, nullptr), 1);
  EXPECT_EQ(double_.Count("CreateInstance 65 "), 2);
}

// Each accessor asks for its own ID; the cache then ends them in ascending
// ID order, whatever the order they were obtained in.
TEST_F(ServiceCacheTest, AccessorsAndReleaseAll) {
  ITextFile* text_file = nullptr;
  IHashService* hash = nullptr;
  IMemoryService* memory = nullptr;
  ICryptService* crypt = nullptr;
  ASSERT_EQ(cache_.GetTextFileService(&text_file, nullptr), 1);
  ASSERT_EQ(cache_.GetHashService(&hash, nullptr), 1);
  ASSERT_EQ(cache_.GetMemoryService(&memory, nullptr), 1);
  ASSERT_EQ(cache_.GetCryptService(&crypt, nullptr), 1);
  EXPECT_EQ(double_.CallsStartingWith("CreateInstance"),
            (std::vector<std::string>{"CreateInstance 183 ", "CreateInstance 65 ",
                                      "CreateInstance 3 ", "CreateInstance 64 "}));
  // A null output pointer is refused even though the hash service is in the cache.
  EXPECT_EQ(cache_.GetHashService(nullptr, nullptr), 0);

  cache_.ReleaseAll();
  EXPECT_EQ(double_.CallsStartingWith("Release"),
            (std::vector<std::string>{"Release 3", "Release 64", "Release 65", "Release 183"}));
  // The cache is empty after the first ReleaseAll, so the second adds nothing to the four
  // releases.
  cache_.ReleaseAll();
  EXPECT_EQ(double_.CallsStartingWith("Release").size(), 4u);
}

// Every way the factory can fail leaves the caller's pointer alone and
// caches nothing, so the next call tries again.
TEST_F(ServiceCacheTest, FailedCreationIsNotCached) {
  TempDir dir;
  // The [361] section names a DLL that is never written, so a factory looked up through this file
  // cannot be loaded.
  const std::string no_factory =
      dir.Write("Orvak.ini", "[361]\r\nDLL=" + dir.File("none") + "\r\n");
  struct Case {
    const char* name;
    bool without_factory_module;
    uint32_t failures;
  } const cases[] = {
      {"no factory module", true, kDoubleFailNone},
      {"CreateComponent returns null", false, kDoubleFailCreateComponent},
      {"CreateInstance returns null", false, kDoubleFailCreateInstance},
  };
  for (const Case& c : cases) {
    double_.Reset();
    double_.SetFailures(c.failures);
    if (c.without_factory_module) {
      SetFactoryModuleHandle(nullptr);
      SetRegistryPath(no_factory.c_str());
    }
    ServiceCache cache;
    // A marker that is compared but never dereferenced; if it is still there after the call,
    // nothing was written to the pointer.
    auto* const untouched = reinterpret_cast<ICryptService*>(0x1234);
    ICryptService* crypt = untouched;
    DebugCapture capture;
    EXPECT_EQ(cache.GetCryptService(&crypt, nullptr), 0) << c.name;
    EXPECT_EQ(crypt, untouched) << c.name;
    IComponent* detached = nullptr;
    EXPECT_EQ(cache.CreateDetached(&detached, ID_TEXT_FILE, nullptr), 0) << c.name;
    EXPECT_EQ(detached, nullptr) << c.name;

    // Removes the cause of the failure and asks the same cache again, which must now succeed
    // because the failure left no entry behind.
    double_.SetFailures(kDoubleFailNone);
    SetFactoryModuleHandle(double_.handle());
    SetRegistryPath(nullptr);
    EXPECT_EQ(cache.GetCryptService(&crypt, nullptr), 1) << c.name;
    EXPECT_NE(crypt, untouched) << c.name;
  }
}

TEST_F(ServiceCacheTest, ReleaseServiceReleasesOnce) {
  ITextFile* detached = nullptr;
  ASSERT_EQ(cache_.CreateDetached(&detached, ID_TEXT_FILE, nullptr), 1);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(cache_.ReleaseService(&detached), 1);
  EXPECT_EQ(detached, nullptr);
  EXPECT_EQ(double_.Count("Release 183"), 1);

  IHashService* cached = nullptr;
  ASSERT_EQ(cache_.GetHashService(&cached, nullptr), 1);
  EXPECT_EQ(cache_.ReleaseService(&cached), 1);
  EXPECT_EQ(cached, nullptr);
  // The entry went with ReleaseService, so ReleaseAll must not release the component a second
  // time.
  cache_.ReleaseAll();
  EXPECT_EQ(double_.Count("Release 65"), 1);

  IComponent* none = nullptr;
  EXPECT_EQ(cache_.ReleaseService(&none), 0);
  // The cast gives the null pointer a component type, which a bare nullptr lacks.
  EXPECT_EQ(cache_.ReleaseService(static_cast<IComponent**>(nullptr)), 0);
}

TEST_F(ServiceCacheTest, CreateDetachedIsNeverCached) {
  ITextFile* first = nullptr;
  ITextFile* second = nullptr;
  ASSERT_EQ(cache_.CreateDetached(&first, ID_TEXT_FILE, nullptr), 1);
  ASSERT_EQ(cache_.CreateDetached(&second, ID_TEXT_FILE, "own.ini"), 1);
  EXPECT_NE(first, second);
  EXPECT_EQ(double_.Count("CreateInstance 183 own.ini"), 1);
  cache_.ReleaseAll();
  // The cache does not know detached components, so ReleaseAll leaves both alive and the test
  // releases them below.
  EXPECT_EQ(double_.Count("Release 183"), 0);
  cache_.ReleaseService(&first);
  cache_.ReleaseService(&second);
  EXPECT_EQ(cache_.CreateDetached(static_cast<ITextFile**>(nullptr), ID_TEXT_FILE, nullptr), 0);
}

TEST_F(ServiceCacheTest, AllocateMemoryZeroFillsForTheOwner) {
  void* block = nullptr;
  ASSERT_EQ(cache_.AllocateMemory(&block, 50, 1, ID_INI_STORE), 1);
  ASSERT_NE(block, nullptr);
  // The double takes its blocks from malloc, which promises no zeros, so AllocateMemory has to
  // clear them.
  EXPECT_EQ(std::string(static_cast<const char*>(block), 50), std::string(50, '\0'));
  EXPECT_EQ(double_.Count("Allocate 113 50"), 1);
  EXPECT_EQ(cache_.FreeMemory(block), 1);
  EXPECT_EQ(double_.Count("Free"), 1);
  // One memory service serves both.
  EXPECT_EQ(double_.Count("CreateInstance 3 "), 1);
}

TEST_F(ServiceCacheTest, AllocateMemoryFailures) {
  void* const untouched = reinterpret_cast<void*>(0x1234);
  void* block = untouched;
  EXPECT_EQ(cache_.AllocateMemory(nullptr, 50, 1, ID_INI_STORE), 0);
  EXPECT_EQ(cache_.AllocateMemory(&block, -1, 1, ID_INI_STORE), 0);
  // A null output pointer and a negative size are refused before the memory service is asked, so
  // no Allocate is recorded.
  EXPECT_EQ(double_.CallsStartingWith("Allocate").size(), 0u);

  double_.SetFailures(kDoubleFailAllocate);
  EXPECT_EQ(cache_.AllocateMemory(&block, 50, 1, ID_FILE_SYSTEM), 0);
  EXPECT_EQ(block, untouched);

  // A new cache is needed because cache_ already holds its memory service from the call above, and
  // a failing CreateInstance would no longer affect it.
  ServiceCache without_service;
  double_.SetFailures(kDoubleFailCreateInstance);
  EXPECT_EQ(without_service.AllocateMemory(&block, 50, 1, ID_FILE_SYSTEM), 0);
  // Without a memory service FreeMemory gives up before it uses the pointer, so the marker can be
  // passed here.
  EXPECT_EQ(without_service.FreeMemory(untouched), 0);
  EXPECT_EQ(block, untouched);
}

TEST_F(ServiceCacheTest, DestructionReleasesTheCache) {
  {
    ServiceCache cache;
    IHashService* hash = nullptr;
    ASSERT_EQ(cache.GetHashService(&hash, nullptr), 1);
  }
  // No release was called for: the destructor alone ended the cached service.
  EXPECT_EQ(double_.Count("Release 65"), 1);
}

}  // namespace
}  // namespace orvak
