// The barrier between the module's C++ and its callers, which may know only
// C: no exception may unwind through a slot or an export. Where a slot's work
// can throw (running out of memory in a container, say) it runs its body
// through ResultOrFailure, which gives the slot's failure value instead.
#ifndef ORVAK_BASE_EXCEPTION_BARRIER_H_
#define ORVAK_BASE_EXCEPTION_BARRIER_H_

#include <utility>

namespace orvak {

// What body() returns; failure when it throws, after report() has run (it
// may log; it must not throw itself).
template <class Result, class Body, class Report>
Result ResultOrFailure(Result failure, Body&& body, Report&& report) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    std::forward<Report>(report)();
    return failure;
  }
}

template <class Result, class Body>
Result ResultOrFailure(Result failure, Body&& body) noexcept {
  return ResultOrFailure(failure, std::forward<Body>(body), [] {});
}

}  // namespace orvak

#endif  // ORVAK_BASE_EXCEPTION_BARRIER_H_
