// The module built for the platform tests (test_module/), seen from the
// test program.
#ifndef ORVAK_TESTS_PLATFORM_TEST_MODULE_H_
#define ORVAK_TESTS_PLATFORM_TEST_MODULE_H_

#include <stdint.h>

#include <string>

#include "os/module_loader.h"
#include "support/module_paths.h"

namespace orvak::testing {

// Its file name, which is also its soname on Linux.
inline constexpr char kTestModuleFile[] = ORVAK_TEST_MODULE_FILE;

// Values of TestModuleWitnessAtAttach and of the detach report.
inline constexpr int32_t kWitnessAlive = 1;
inline constexpr int32_t kWitnessDestroyed = 2;

inline std::string TestModulePath() { return BinFile(kTestModuleFile); }

// The export name of module as a function of type Fn; null when missing.
template <typename Fn>
Fn ModuleExport(platform::ModuleHandle module, const char* name) {
  return reinterpret_cast<Fn>(platform::FindSymbol(module, name));
}

using CountFn = int32_t (*)();
using HandleFn = void* (*)();
using ReportFn = void (*)(int32_t*);
using LockFn = void (*)(void*);

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_PLATFORM_TEST_MODULE_H_
