/*
 * Drives the factory double through its control exports, looking each one up by name at every
 * call. The settings and the recorded calls live in the loaded module and not in this object,
 * which is why the methods are const. Count and CallsStartingWith filter a fresh copy of the
 * record.
 */
#include "support/factory_double.h"

#include "support/module_paths.h"

namespace orvak::testing {

FactoryDouble::FactoryDouble() : handle_(platform::LoadModule(FactoryDoublePath().c_str())) {
  // Without a module there is no export to call, so users check handle() before they call anything
  // else.
  if (handle_ != nullptr) Reset();
}

void FactoryDouble::Reset() const { Symbol<FactoryDoubleResetFn>(FACTORY_DOUBLE_RESET)(); }

void FactoryDouble::SetFailures(uint32_t failures) const {
  Symbol<FactoryDoubleSetFailuresFn>(FACTORY_DOUBLE_SET_FAILURES)(failures);
}

void FactoryDouble::FailComponent(uint32_t component_id) const {
  Symbol<FactoryDoubleFailComponentFn>(FACTORY_DOUBLE_FAIL_COMPONENT)(component_id);
}

void FactoryDouble::SetLogSettings(uint32_t debug_levels, uint32_t file_levels,
                                   SharedLogFile* record) const {
  Symbol<FactoryDoubleSetLogSettingsFn>(FACTORY_DOUBLE_SET_LOG_SETTINGS)(debug_levels, file_levels,
                                                                         record);
}

void FactoryDouble::SetRootPath(const char* root_path) const {
  Symbol<FactoryDoubleSetRootPathFn>(FACTORY_DOUBLE_SET_ROOT_PATH)(root_path);
}

std::vector<std::string> FactoryDouble::Calls() const {
  auto count = Symbol<FactoryDoubleCallCountFn>(FACTORY_DOUBLE_CALL_COUNT);
  auto get = Symbol<FactoryDoubleGetCallFn>(FACTORY_DOUBLE_GET_CALL);
  std::vector<std::string> calls;
  // Read once: calls recorded while the loop runs are left out.
  const int32_t total = count();
  for (int32_t i = 0; i < total; ++i) {
    char line[1024] = {};
    // A line that does not fit with its terminator, so one of 1024 characters or more, is refused
    // and skipped.
    if (get(i, line, sizeof(line))) calls.emplace_back(line);
  }
  return calls;
}

int FactoryDouble::Count(const std::string& line) const {
  int count = 0;
  // The whole line must match, including the blank that ends a CreateInstance line with no path.
  for (const std::string& call : Calls()) count += call == line ? 1 : 0;
  return count;
}

std::vector<std::string> FactoryDouble::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> matching;
  for (const std::string& call : Calls()) {
    if (call.compare(0, prefix.size(), prefix) == 0) matching.push_back(call);
  }
  return matching;
}

int32_t FactoryDouble::LiveObjects() const {
  return Symbol<FactoryDoubleLiveObjectsFn>(FACTORY_DOUBLE_LIVE_OBJECTS)();
}

}  // namespace orvak::testing
