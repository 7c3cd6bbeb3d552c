/*
 * Collects debug messages by registering itself as the output sink for its lifetime. A mutex
 * guards the list, so messages may arrive from other threads while a test reads it.
 */
#include "support/debug_capture.h"

#include "platform/debug_output.h"

namespace orvak::testing {

DebugCapture::DebugCapture() { platform::SetDebugOutputSink(&DebugCapture::Receive, this); }

// Clears the sink and does not restore an earlier one, so captures must not be nested.
DebugCapture::~DebugCapture() { platform::SetDebugOutputSink(nullptr, nullptr); }

void DebugCapture::Receive(void* context, const char* text) {
  auto* capture = static_cast<DebugCapture*>(context);
  std::lock_guard<std::mutex> lock(capture->mutex_);
  capture->messages_.emplace_back(text);
}

std::vector<std::string> DebugCapture::Messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

std::string DebugCapture::Text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text;
  for (const std::string& message : messages_) text += message;
  return text;
}

void DebugCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.clear();
}

}  // namespace orvak::testing
