// A module built only for the tests of the module loader, the module entry
// and the native lock: it reports what its entry saw, and lends the test its
// own copy of the platform code.
#include <stdint.h>

#include "os/module_loader.h"
#include "os/recursive_lock.h"
#include "platform/module_entry.h"
#include "platform_export.h"

namespace {

constexpr int32_t kWitnessAlive = 1;
constexpr int32_t kWitnessDestroyed = 2;

// Read through a volatile, so that the witness is initialised by running
// code, like any static object of a module, and never folded to a constant.
volatile int32_t g_alive = kWitnessAlive;

// A static object of the module that attach constructs on first use, as
// the modules keep everything attach touches: detach must run before it is
// destroyed.
struct Witness {
  Witness() : state(g_alive) {}
  ~Witness() { state = kWitnessDestroyed; }
  int32_t state;
};
Witness& TheWitness() {
  static Witness witness;
  return witness;
}

int32_t g_attach_count = 0;
int32_t g_witness_at_attach = 0;
orvak::platform::ModuleHandle g_attach_handle = nullptr;
int32_t* g_detach_report = nullptr;

}  // namespace

namespace orvak {

void OnModuleAttach(platform::ModuleHandle self) {
  ++g_attach_count;
  g_attach_handle = self;
  g_witness_at_attach = TheWitness().state;
}

void OnModuleDetach() {
  if (g_detach_report != nullptr) *g_detach_report = TheWitness().state;
}

}  // namespace orvak

extern "C" {

ORVAK_EXPORT int32_t TestModuleAttachCount() { return g_attach_count; }

// kWitnessAlive when the static object attach used was constructed.
ORVAK_EXPORT int32_t TestModuleWitnessAtAttach() { return g_witness_at_attach; }

ORVAK_EXPORT void* TestModuleAttachHandle() { return g_attach_handle; }

ORVAK_EXPORT void* TestModuleOwnHandle() { return orvak::platform::OwnModuleHandle(); }

// Detach stores the witness's state there: kWitnessAlive, or
// kWitnessDestroyed when detach came too late.
ORVAK_EXPORT void TestModuleReportDetachTo(int32_t* state) { g_detach_report = state; }

ORVAK_EXPORT void TestModuleEnterLock(void* lock) { orvak::platform::EnterNativeLock(lock); }

ORVAK_EXPORT void TestModuleLeaveLock(void* lock) { orvak::platform::LeaveNativeLock(lock); }

}  // extern "C"
