// A component's slots as a caller in another module sees them: the object
// starts with the address of its table of functions, each taking the
// object first. Tests call slots by number through it, so the slot order
// is checked as compiled, not only as declared.
#ifndef ORVAK_TESTS_SUPPORT_VTABLE_VIEW_H_
#define ORVAK_TESTS_SUPPORT_VTABLE_VIEW_H_

#include <stdint.h>

namespace orvak::testing {

class VtableView {
 public:
  explicit VtableView(void* object) : object_(object), table_(*static_cast<void***>(object)) {}

  template <class Result, class... Args>
  Result Call(int slot, Args... args) const {
    return reinterpret_cast<Result (*)(void*, Args...)>(table_[slot])(object_, args...);
  }
  // A slot that takes further arguments the C way.
  template <class... Args>
  int32_t CallFormatted(int slot, const char* format, Args... args) const {
    using Function = int32_t (*)(void*, const char*, ...);
    return reinterpret_cast<Function>(table_[slot])(object_, format, args...);
  }

 private:
  void* object_;
  void** table_;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_SUPPORT_VTABLE_VIEW_H_
