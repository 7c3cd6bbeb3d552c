// The real OrvUtil module from the build's bin/ directory, loaded as a host
// loads it, with the factory double handed over as its factory
// (SetFactoryHandle). Loaded once per program and kept.
#ifndef ORVAK_TESTS_SUPPORT_DOUBLE_HOSTED_MODULE_H_
#define ORVAK_TESTS_SUPPORT_DOUBLE_HOSTED_MODULE_H_

#include <stdint.h>

#include "orvak/component.h"
#include "orvak/exports.h"
#include "support/factory_double.h"

namespace orvak::testing {

class DoubleHostedModule {
 public:
  static DoubleHostedModule& Get();

  // A new component of component_id from the module's CreateComponent, as
  // Interface; null when it cannot be created.
  template <class Interface>
  Interface* Create(uint32_t component_id, uint32_t creator_id = 0) const {
    return create_ != nullptr ? static_cast<Interface*>(create_(component_id, creator_id))
                              : nullptr;
  }
  const FactoryDouble& factory() const { return factory_; }

 private:
  DoubleHostedModule();

  FactoryDouble factory_;
  OrvakCreateComponentFn create_ = nullptr;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_SUPPORT_DOUBLE_HOSTED_MODULE_H_
