// Taking a component another module made as the interface of its ID.
#ifndef ORVAK_BASE_AS_INTERFACE_H_
#define ORVAK_BASE_AS_INTERFACE_H_

#include "orvak/component.h"

namespace orvak {

// The interface of a component that the factory (another module) made.
// Such an object is known only by its slot layout, not as a C++ object of
// this module's types, so the pointer is taken as the interface of the ID it
// was asked for, without a checked downcast. Every interface derives from
// IComponent alone, so both pointers have the same address.
template <class Interface>
Interface* AsInterface(IComponent* component) {
  return reinterpret_cast<Interface*>(component);
}

}  // namespace orvak

#endif  // ORVAK_BASE_AS_INTERFACE_H_
