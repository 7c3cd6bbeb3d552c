// A minimal component on the real ComponentBase, for the module host's
// release flows: it answers the common slots and nothing else.
#ifndef ORVAK_TESTS_MODULE_PROBE_COMPONENT_H_
#define ORVAK_TESTS_MODULE_PROBE_COMPONENT_H_

#include <stdexcept>

#include "orvak/component.h"
#include "runtime/component_base.h"

namespace orvak::testing {

constexpr uint32_t kProbeId = 901;

class IProbe : public IComponent {
 public:
  virtual void OnFinalRelease() = 0;
  virtual void GetRegistryPath(const char* path, char* buffer, int32_t capacity) = 0;

 protected:
  ~IProbe() = default;
};

class Probe : public ComponentBase<IProbe, kProbeId> {
 public:
  void OnFinalRelease() override {}
};

inline IComponent* CreateNothing() { return nullptr; }
inline IComponent* CreateThrowing() { throw std::runtime_error("construction failed"); }

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_MODULE_PROBE_COMPONENT_H_
