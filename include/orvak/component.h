// IComponent: the common slots every component answers, in slot order.
//
// A component is used only through its interface pointer. Interfaces are
// abstract classes of pure virtual operations in a fixed slot order; slots are
// only ever appended. No interface has a virtual destructor: a component ends
// with exactly one Release(), never with delete.
#ifndef ORVAK_COMPONENT_H_
#define ORVAK_COMPONENT_H_

#include <stdint.h>

namespace orvak {

class IComponent {
 public:
  // Slot 0: the class's component ID.
  virtual uint32_t GetComponentID() = 0;
  // Slot 1: always 1.
  virtual int32_t GetVersion() = 0;
  // Slot 2: ends the component (the flag changes nothing). While the module's
  // DllSafe setting is 0 it does nothing. Any later use of the pointer is a
  // use of a destroyed object.
  virtual void Release(int32_t flag) = 0;
  // Slot 3: the auto-release flag (non-zero: OrvakDllFreeMap releases it).
  virtual int32_t GetAutoRelease() = 0;
  // Slot 4: stores the auto-release flag.
  virtual void SetAutoRelease(int32_t value) = 0;

 protected:
  ~IComponent() = default;
};

}  // namespace orvak

#endif  // ORVAK_COMPONENT_H_
