// Captures this process's debugger output (the module's objects linked into
// the test program) while it lives.
#ifndef ORVAK_TESTS_SUPPORT_DEBUG_CAPTURE_H_
#define ORVAK_TESTS_SUPPORT_DEBUG_CAPTURE_H_

#include <mutex>
#include <string>
#include <vector>

namespace orvak::testing {

class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  // Every message so far, in order.
  std::vector<std::string> Messages() const;
  // All messages concatenated.
  std::string Text() const;
  void Clear();

 private:
  static void Receive(void* context, const char* text);

  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_SUPPORT_DEBUG_CAPTURE_H_
