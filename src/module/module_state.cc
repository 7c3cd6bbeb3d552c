#include "module/module_state.h"

#include <string.h>

#include <atomic>

#include "base/bounded_string.h"
#include "os/recursive_lock.h"

namespace orvak {
namespace {

// Every setting is constant-initialised, so it holds its load-time value
// before any static initialiser of the module runs.

char g_registry_path[kMaxPathBuffer] ORVAK_GUARDED_BY(kModuleLock);

std::atomic<platform::ModuleHandle> g_factory_module{nullptr};
std::atomic<int32_t> g_dll_safe{0};
std::atomic<platform::ModuleHandle> g_module_handle{nullptr};

platform::NativeLockStorage g_module_lock;
std::atomic<bool> g_lock_ready{false};

}  // namespace

const ModuleLockName kModuleLock{};

RegistryPathCopy RegistryPath() {
  RegistryPathCopy copy;
  ModuleLockGuard guard;
  memcpy(copy.text, g_registry_path, sizeof(copy.text));
  return copy;
}

void SetRegistryPath(const char* path) {
  ModuleLockGuard guard;
  if (!CopyString(g_registry_path, kMaxPathBuffer, path)) g_registry_path[0] = '\0';
}

platform::ModuleHandle FactoryModuleHandle() {
  return g_factory_module.load(std::memory_order_acquire);
}

void SetFactoryModuleHandle(platform::ModuleHandle handle) {
  g_factory_module.store(handle, std::memory_order_release);
}

int32_t DllSafe() { return g_dll_safe.load(std::memory_order_acquire); }

void SetDllSafe(int32_t value) { g_dll_safe.store(value, std::memory_order_release); }

platform::ModuleHandle ModuleHandle() { return g_module_handle.load(std::memory_order_acquire); }

void SetModuleHandle(platform::ModuleHandle handle) {
  g_module_handle.store(handle, std::memory_order_release);
}

// The lazy first initialisation is unguarded: it first happens in the
// module's static initialisers, on the loading thread, before any export can
// be called.
void InitModuleLock() {
  if (g_lock_ready.load(std::memory_order_acquire)) return;
  platform::InitNativeLock(&g_module_lock);
  g_lock_ready.store(true, std::memory_order_release);
  SetDllSafe(1);
}

// The analysis sees the native lock only through kModuleLock: these two are
// where the name and the lock meet.
void EnterModuleLock() ORVAK_NO_THREAD_SAFETY_ANALYSIS {
  InitModuleLock();
  platform::EnterNativeLock(&g_module_lock);
}

void LeaveModuleLock() ORVAK_NO_THREAD_SAFETY_ANALYSIS {
  platform::LeaveNativeLock(&g_module_lock);
}

void DestroyModuleLock() {
  if (!g_lock_ready.load(std::memory_order_acquire)) return;
  platform::DestroyNativeLock(&g_module_lock);
  g_lock_ready.store(false, std::memory_order_release);
}

bool ModuleLockReady() { return g_lock_ready.load(std::memory_order_acquire); }

}  // namespace orvak
