// The platform-neutral half of the debugger output: the test sink and the
// ORVAK_DEBUG_OUTPUT channel. debug_channel.h does the system calls.
#include "platform/debug_output.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <thread>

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

ChannelSetting ReadChannelSetting() {
  ChannelSetting setting{Channel::kOff, ""};
  const char* value = getenv("ORVAK_DEBUG_OUTPUT");
  if (value == nullptr || *value == '\0' || strcmp(value, "off") == 0) return setting;
  if (strcmp(value, "stderr") == 0) {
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
  if (!SendToSink(text)) SendToChannel(text);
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
