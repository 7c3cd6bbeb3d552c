// The component factory: built-in services, components through a module
// that the configuration names (a tiny test module), and the unload of the
// modules it loaded.
#include "factory/component_factory.h"

#include <string.h>

#include <string>

#include "factory/factory_test_util.h"
#include "factory/test_module/test_module.h"
#include "gtest/gtest.h"
#include "os/module_loader.h"
#include "support/debug_capture.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak::fact {
namespace {

// One name serves both to write the module's path into the configuration and to find the module
// once it is loaded.
const char kTestModuleFile[] = ORVFACT_TEST_MODULE_FILE;

TEST(ComponentFactoryTest, CreatesTheBuiltInServices) {
  // These IDs are created with an empty configuration path, so no section naming a module is
  // involved.
  static const uint32_t kIds[] = {ID_MEMORY_SERVICE, ID_CRYPT_SERVICE, ID_HASH_SERVICE,
                                  ID_REGISTRY_SERVICE};
  ComponentFactory factory;
  for (uint32_t id : kIds) {
    IComponent* service = factory.CreateInstance(id, "");
    ASSERT_NE(service, nullptr) << "component " << id;
    EXPECT_EQ(service->GetComponentID(), id);
    EXPECT_EQ(service->GetVersion(), 1);
    EXPECT_EQ(service->GetAutoRelease(), 0);
    // The flag is read before and after the change, which shows that it starts at 0 and is stored;
    // the explicit Release(0) then ends the instance.
    service->SetAutoRelease(1);
    EXPECT_EQ(service->GetAutoRelease(), 1);
    service->Release(0);
  }
}

// The factory is a local object here, so a Release that destroyed it would break the calls that
// follow. Reading the flag back through factory as 1 shows that self is the same object and that
// its state outlives the release.
TEST(ComponentFactoryTest, ThreeSixtyOneIsTheFactoryItselfAndReleaseLeavesItAlive) {
  ComponentFactory factory;
  IComponent* self = factory.CreateInstance(ID_COMPONENT_FACTORY, nullptr);
  EXPECT_EQ(self, static_cast<IComponent*>(&factory));
  self->SetAutoRelease(1);
  self->Release(0);
  EXPECT_EQ(factory.GetComponentID(), static_cast<uint32_t>(ID_COMPONENT_FACTORY));
  EXPECT_EQ(factory.GetAutoRelease(), 1);
  EXPECT_EQ(factory.Reserved9(), 0);
}

TEST(ComponentFactoryTest, UnknownOrUncreatableComponentsGiveNull) {
  testing::TempDir dir;
  // Three ways to fail with a section present: 500 names a file that does not exist, 501 names the
  // factory's own module, and 502 has only blanks as its DLL. IDs 0 and 499 have no section at
  // all.
  std::string config = dir.Write(
      "Orvak.ini", "[500]\nDLL=no_such_module.so\n[501]\nDLL=" + testing::FactoryModulePath() +
                       "\n[502]\nDLL=   \n");
  ComponentFactory factory;
  testing::DebugCapture capture;
  static const uint32_t kIds[] = {0, 499, 500, 501, 502};
  for (uint32_t id : kIds) {
    EXPECT_EQ(factory.CreateInstance(id, config.c_str()), nullptr) << "component " << id;
  }
  // The section for 500 is out of reach here because the configuration file itself is absent.
  EXPECT_EQ(factory.CreateInstance(500, dir.File("missing.ini").c_str()), nullptr);
  // The load failure carries the system's reason after the component.
  const std::string text = capture.Text();
  // The configuration gives only a bare file name, so the full path expected here shows that a
  // relative DLL is resolved against the configuration file's directory.
  const std::string head =
      "OrvFact[Error]: cannot load " + dir.File("no_such_module.so") + " for component 500: ";
  const size_t line = text.find(head);
  ASSERT_NE(line, std::string::npos) << text;
  // The wording of the reason depends on the system, so only its presence is checked: the
  // character after the head must not already be the line feed.
  EXPECT_NE(text[line + head.size()], '\n') << "no reason: " << text;
}

TEST(ComponentFactoryTest, GetConfigFileResolvesLikeTheModule) {
  testing::TempDir dir;
  std::string target = dir.Write("main.ini", "");
  // The redirect target is a relative name, and the result must be its full path beside the
  // redirecting file.
  std::string config = dir.Write("Orvak.ini", "[Redirect]\nPath=main.ini\n");
  ComponentFactory factory;
  char buffer[260];
  ASSERT_EQ(factory.GetConfigFile(config.c_str(), buffer, sizeof(buffer)), 1);
  EXPECT_EQ(buffer, target);

  // The fill byte makes any write visible. A capacity of target.size() is one short, as the
  // terminator needs a place too, and the first byte must survive this and the later refusals.
  memset(buffer, 0x5A, sizeof(buffer));
  EXPECT_EQ(factory.GetConfigFile(config.c_str(), buffer, static_cast<int32_t>(target.size())), 0);
  EXPECT_EQ(buffer[0], 0x5A);
  EXPECT_EQ(factory.GetConfigFile(config.c_str(), nullptr, 260), 0);
  EXPECT_EQ(factory.GetConfigFile(config.c_str(), buffer, 0), 0);
  EXPECT_EQ(factory.GetConfigFile(config.c_str(), buffer, -1), 0);
  EXPECT_EQ(buffer[0], 0x5A);
}

// The module loads on the first creation, stays while its components live
// and after they are gone, until UnloadUnusedModules finds that it asked to
// go and agrees.
class ModuleComponentTest : public ::testing::Test {
 protected:
  ModuleComponentTest()
      : config_(
            dir_.Write("Orvak.ini", "[4242]\nDLL=" + testing::BinFile(kTestModuleFile) + "\n")) {}

  IComponent* Create() { return factory_.CreateInstance(kTestComponentId, config_.c_str()); }
  // Asks the platform and not the factory's own records, so the tests see whether the module is
  // really in the process.
  platform::ModuleHandle LoadedModule() { return platform::FindLoadedModule(kTestModuleFile); }
  // Needs the module loaded, so call it only after a successful Create. Fn must match the export's
  // real signature, since the cast checks nothing.
  template <typename Fn>
  Fn Export(const char* name) {
    return reinterpret_cast<Fn>(platform::FindSymbol(LoadedModule(), name));
  }

  // The order of these members matters: config_ is initialized from a file written through dir_,
  // and factory_, declared last, is destroyed first, while the directory still exists.
  testing::TempDir dir_;
  std::string config_;
  ComponentFactory factory_;
};

TEST_F(ModuleComponentTest, ComponentsComeFromTheConfiguredModuleWithTheFactoryAsCreator) {
  // A module left over from earlier would make the later check for a loaded module prove nothing.
  ASSERT_EQ(LoadedModule(), nullptr);
  IComponent* component = Create();
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->GetComponentID(), kTestComponentId);
  ASSERT_NE(LoadedModule(), nullptr);
  // 361 is the factory's own component ID, which the module received as the creator.
  EXPECT_EQ(Export<TestModuleLastCreatorFn>(TEST_MODULE_LAST_CREATOR)(), 361u);
  auto books = factory_.modules().Snapshot();
  ASSERT_EQ(books.size(), 1u);
  EXPECT_EQ(books[0].references, 1);
  EXPECT_EQ(books[0].handle, LoadedModule());

  IComponent* second = Create();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(factory_.modules().Snapshot()[0].references, 1);  // still one kept reference

  // Without an unload request nothing goes.
  second->Release(0);
  component->Release(0);
  // Having no live components is not enough: the same call returns 0 before RequestUnload and 1
  // after it.
  EXPECT_EQ(factory_.UnloadUnusedModules(), 0);
  ASSERT_NE(LoadedModule(), nullptr);
  EXPECT_EQ(factory_.RequestUnload(LoadedModule()), 1);
  EXPECT_EQ(factory_.UnloadUnusedModules(), 1);
  EXPECT_EQ(LoadedModule(), nullptr);
}

TEST_F(ModuleComponentTest, TheRequestFromInsideTheLastReleaseIsActedOnLater) {
  IComponent* first = Create();
  IComponent* second = Create();
  ASSERT_NE(second, nullptr);
  // Gives the module the factory to send its unload request to; it must happen before the
  // releases, since the last of them triggers the request.
  Export<TestModuleSetFactoryFn>(TEST_MODULE_SET_FACTORY)(&factory_);
  testing::DebugCapture capture;

  // One component is still alive after this release, so the module asks for nothing and the
  // capture stays empty.
  first->Release(0);
  EXPECT_EQ(capture.Text(), "");
  second->Release(0);  // the module asks from inside this call
  EXPECT_EQ(capture.Text(), "OrvFact: unload request recorded\n");
  ASSERT_NE(LoadedModule(), nullptr);  // recorded only

  EXPECT_EQ(factory_.UnloadUnusedModules(), 1);
  EXPECT_EQ(LoadedModule(), nullptr);
  // The module has left the factory's books, so a second pass finds nothing to unload.
  EXPECT_EQ(factory_.UnloadUnusedModules(), 0);
}

TEST_F(ModuleComponentTest, AModuleWithLiveComponentsStaysUntilItAgrees) {
  IComponent* kept = Create();
  ASSERT_NE(kept, nullptr);
  Export<TestModuleSetFactoryFn>(TEST_MODULE_SET_FACTORY)(&factory_);
  // The request is accepted although a component is alive; the module's own answer is asked for
  // only in UnloadUnusedModules. A refusal there leaves the request flag set.
  ASSERT_EQ(factory_.RequestUnload(LoadedModule()), 1);
  EXPECT_EQ(factory_.UnloadUnusedModules(), 0);  // OrvakDllCanUnloadNow says 0
  ASSERT_NE(LoadedModule(), nullptr);
  EXPECT_TRUE(factory_.modules().Snapshot()[0].unload_requested);

  kept->Release(0);
  EXPECT_EQ(factory_.UnloadUnusedModules(), 1);
  EXPECT_EQ(LoadedModule(), nullptr);
}

// A host that loaded the module itself gets its request refused on every
// last release; that is expected, so nothing is printed.
TEST_F(ModuleComponentTest, RequestsForOtherModulesAreIgnoredQuietly) {
  // This factory has created nothing, so its books are empty and neither null nor a valid handle
  // can match an entry.
  EXPECT_EQ(factory_.RequestUnload(nullptr), 0);
  platform::ModuleHandle own = platform::OwnModuleHandle();
  testing::DebugCapture capture;
  EXPECT_EQ(factory_.RequestUnload(own), 0);
  EXPECT_EQ(factory_.UnloadUnusedModules(), 0);
  EXPECT_EQ(capture.Text(), "");
}

}  // namespace
}  // namespace orvak::fact
