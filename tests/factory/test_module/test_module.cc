/*
 * Hands out components for one ID, counts those alive, and asks a factory to unload the module
 * when the last is released. The count in g_live drives both that request and the answer of
 * OrvakDllCanUnloadNow. OnModuleAttach has to store the module's handle before any release, since
 * the request passes it on.
 */
#include "factory/test_module/test_module.h"

#include <atomic>
#include <new>

#include "orvak/exports.h"
#include "platform/module_entry.h"
#include "platform_export.h"

namespace orvak {
namespace {

std::atomic<int32_t> g_live{0};
std::atomic<uint32_t> g_last_creator{0};
std::atomic<IComponentFactory*> g_factory{nullptr};
platform::ModuleHandle g_self = nullptr;

class TestComponent final : public IComponent {
 public:
  TestComponent() { g_live.fetch_add(1); }
  uint32_t GetComponentID() override { return kTestComponentId; }
  int32_t GetVersion() override { return 1; }
  void Release(int32_t /*flag*/) override {
    // The object is gone after this, so the rest of the method uses globals only.
    delete this;
    // Like the real module: the last release asks for the unload, while
    // this module's code is still running.
    if (g_live.fetch_sub(1) == 1) {
      // fetch_sub gives the count before the decrement, so 1 means none is left.
      IComponentFactory* factory = g_factory.load();
      if (factory != nullptr) factory->RequestUnload(g_self);
    }
  }
  int32_t GetAutoRelease() override { return 0; }
  void SetAutoRelease(int32_t /*value*/) override {}
};

}  // namespace

void OnModuleAttach(platform::ModuleHandle self) { g_self = self; }
void OnModuleDetach() {}

}  // namespace orvak

extern "C" {

ORVAK_EXPORT OrvakComponent* CreateComponent(uint32_t componentId, uint32_t creatorId) {
  // Stored before the ID is checked, so a refused call is recorded too.
  orvak::g_last_creator.store(creatorId);
  if (componentId != kTestComponentId) return nullptr;
  return new (std::nothrow) orvak::TestComponent;
}

ORVAK_EXPORT int32_t OrvakDllCanUnloadNow() { return orvak::g_live.load() == 0 ? 1 : 0; }

ORVAK_EXPORT void TestModuleSetFactory(orvak::IComponentFactory* factory) {
  orvak::g_factory.store(factory);
}

ORVAK_EXPORT int32_t TestModuleLiveCount() { return orvak::g_live.load(); }

ORVAK_EXPORT uint32_t TestModuleLastCreator() { return orvak::g_last_creator.load(); }

}  // extern "C"
