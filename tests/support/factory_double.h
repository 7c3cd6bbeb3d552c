// The test side of the factory double (factory_double/factory_double_api.h):
// loads the double module and drives its control exports.
#ifndef ORVAK_TESTS_SUPPORT_FACTORY_DOUBLE_H_
#define ORVAK_TESTS_SUPPORT_FACTORY_DOUBLE_H_

#include <string>
#include <vector>

#include "os/module_loader.h"
#include "support/factory_double/factory_double_api.h"

namespace orvak::testing {

class FactoryDouble {
 public:
  // Loads bin/double/OrvFact (one more reference, kept for the process) and
  // resets it. handle() is null when it cannot be loaded.
  FactoryDouble();

  platform::ModuleHandle handle() const { return handle_; }

  void Reset() const;
  void SetFailures(uint32_t failures) const;
  void FailComponent(uint32_t component_id) const;
  void SetLogSettings(uint32_t debug_levels, uint32_t file_levels, SharedLogFile* record) const;
  // Null: the registry value is missing.
  void SetRootPath(const char* root_path) const;

  std::vector<std::string> Calls() const;
  // How many recorded calls equal line exactly.
  int Count(const std::string& line) const;
  // Recorded calls that begin with prefix, in order.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  int32_t LiveObjects() const;

 private:
  template <typename Function>
  Function Symbol(const char* name) const {
    return reinterpret_cast<Function>(platform::FindSymbol(handle_, name));
  }

  platform::ModuleHandle handle_ = nullptr;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_SUPPORT_FACTORY_DOUBLE_H_
