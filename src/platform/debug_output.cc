// The platform-neutral half of the debugger output: the test sink and the
// ORVAK_DEBUG_OUTPUT channel. debug_channel.h does the system calls.
#include "platform/debug_output.h"

#include <string.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "base/ascii.h"
#include "platform/debug_channel.h"

namespace orvak::platform {
namespace {

// Everything here is constant-initialised and trivially destructible: a
// module's detach reports leaks after the module's other static objects may
// already be gone, and on Linux objects of this library initialise after
// the module's attach.

// std::mutex is not trivially destructible everywhere (MinGW). The lock is
// held only to copy two pointers and count, so spinning costs nothing.
class SpinLock {
 public:
  void lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

constexpr char kBreakText[] = "[debug break]\n";

enum class Channel { kOff, kStderr, kFile };

struct ChannelSetting {
  Channel channel;
  char file[4096];
};

// ASCII only: the two words are ASCII, and a file name must not match them
// by the rules of some locale.
bool EqualsIgnoringCase(const char* text, const char* word) {
  return AsciiEqualIgnoringCase(text, word);
}

ChannelSetting ReadChannelSetting() {
  ChannelSetting setting{Channel::kOff, ""};
  const char* value = internal::ReadEnvironment("ORVAK_DEBUG_OUTPUT");
  if (value == nullptr || *value == '\0' || EqualsIgnoringCase(value, "off")) return setting;
  if (EqualsIgnoringCase(value, "stderr")) {
    setting.channel = Channel::kStderr;
  } else if (strlen(value) < sizeof(setting.file)) {
    strcpy(setting.file, value);
    setting.channel = Channel::kFile;
  }
  return setting;
}

// Read on the first message that reaches the channel, then kept.
const ChannelSetting& Setting() {
  static const ChannelSetting setting = ReadChannelSetting();
  return setting;
}

void SendToChannel(const char* text) {
  internal::SendToSystemDebugger(text);
  const ChannelSetting& setting = Setting();
  switch (setting.channel) {
    case Channel::kStderr:
      internal::WriteToStandardError(text, strlen(text));
      break;
    case Channel::kFile:
      internal::AppendToFile(setting.file, text, strlen(text));
      break;
    case Channel::kOff:
      break;
  }
}

// A message is one line at most: its only line end is its last byte. Any
// other control byte, such as a line feed or carriage return inside a file
// name, or a terminal escape, is written as \xHH, so that text from outside a
// message can neither start a line of its own nor rewrite one. Tabs stay.
class OneLineMessage {
 public:
  explicit OneLineMessage(const char* text) : text_(text) {
    const size_t length = strlen(text);
    const bool ends_line = length > 0 && text[length - 1] == '\n';
    const size_t body = ends_line ? length - 1 : length;
    size_t at = 0;
    while (at < body && !NeedsEscape(text[at])) ++at;
    if (at == body) return;  // nothing to escape: sent as it is
    memcpy(escaped_, text, at);
    size_t out = at;
    // Room for one escape and the line end is kept; a message too long for
    // the buffer (four times the longest message this system sends) is cut.
    for (; at < body && out + 4 + 1 < sizeof(escaped_); ++at) {
      const unsigned char c = static_cast<unsigned char>(text[at]);
      if (NeedsEscape(text[at])) {
        static constexpr char kHex[] = "0123456789abcdef";
        escaped_[out++] = '\\';
        escaped_[out++] = 'x';
        escaped_[out++] = kHex[c >> 4];
        escaped_[out++] = kHex[c & 0x0f];
      } else {
        escaped_[out++] = text[at];
      }
    }
    if (ends_line) escaped_[out++] = '\n';
    escaped_[out] = '\0';
    text_ = escaped_;
  }
  OneLineMessage(const OneLineMessage&) = delete;
  OneLineMessage& operator=(const OneLineMessage&) = delete;

  const char* c_str() const { return text_; }

 private:
  static bool NeedsEscape(char byte) {
    const unsigned char c = static_cast<unsigned char>(byte);
    return (c < 0x20 && c != '\t') || c == 0x7f;
  }

  const char* text_;
  char escaped_[4 * 1024 + 2];
};

// The sink and its context change together, and calls in progress are
// counted so that SetDebugOutputSink can wait for them to end.
struct SinkState {
  SpinLock lock;
  DebugOutputSink sink = nullptr;
  void* context = nullptr;
  int calls = 0;
};
SinkState g_sink;
// Lets messages pass without the lock while no sink is set.
std::atomic<bool> g_sink_set{false};

// False when no sink is set.
bool SendToSink(const char* text) {
  if (!g_sink_set.load(std::memory_order_acquire)) return false;
  DebugOutputSink sink;
  void* context;
  {
    std::lock_guard<SpinLock> lock(g_sink.lock);
    sink = g_sink.sink;
    if (sink == nullptr) return false;
    context = g_sink.context;
    ++g_sink.calls;
  }
  sink(context, text);
  std::lock_guard<SpinLock> lock(g_sink.lock);
  --g_sink.calls;
  return true;
}

}  // namespace

void DebugOutput(const char* text) {
  if (text == nullptr) return;
  const OneLineMessage message(text);
  if (!SendToSink(message.c_str())) SendToChannel(message.c_str());
}

void RaiseDebugBreak() {
  if (!g_sink_set.load(std::memory_order_acquire) && internal::DebuggerPresent()) {
    internal::BreakIntoDebugger();
    return;
  }
  DebugOutput(kBreakText);
}

void SetDebugOutputSink(DebugOutputSink sink, void* context) {
  std::unique_lock<SpinLock> lock(g_sink.lock);
  g_sink.sink = sink;
  g_sink.context = context;
  g_sink_set.store(sink != nullptr, std::memory_order_release);
  // Other threads may still be inside the previous sink; once this returns
  // the caller may destroy its context.
  while (g_sink.calls > 0) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
}

}  // namespace orvak::platform
