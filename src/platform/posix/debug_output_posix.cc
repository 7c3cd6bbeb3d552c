#include "platform/debug_output.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace orvak::platform {
namespace {

std::atomic<DebugOutputSink> g_sink{nullptr};
std::atomic<void*> g_sink_context{nullptr};

enum class Channel { kUnread, kOff, kStderr, kFile };
std::atomic<Channel> g_channel{Channel::kUnread};
char g_channel_file[4096];

Channel ReadChannel() {
  Channel channel = g_channel.load(std::memory_order_acquire);
  if (channel != Channel::kUnread) return channel;
  const char* setting = getenv("ORVAK_DEBUG_OUTPUT");
  if (setting == nullptr || *setting == '\0' || strcmp(setting, "off") == 0) {
    channel = Channel::kOff;
  } else if (strcmp(setting, "stderr") == 0) {
    channel = Channel::kStderr;
  } else if (strlen(setting) < sizeof(g_channel_file)) {
    // Two threads reading the variable at once write the same text.
    strcpy(g_channel_file, setting);
    channel = Channel::kFile;
  } else {
    channel = Channel::kOff;
  }
  g_channel.store(channel, std::memory_order_release);
  return channel;
}

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += written;
    length -= static_cast<size_t>(written);
  }
}

// One write per message, so that messages of concurrent threads and
// processes appended to one file stay whole.
void SendToChannel(const char* text) {
  switch (ReadChannel()) {
    case Channel::kStderr:
      WriteAll(STDERR_FILENO, text, strlen(text));
      break;
    case Channel::kFile: {
      int fd = open(g_channel_file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (fd < 0) return;
      WriteAll(fd, text, strlen(text));
      close(fd);
      break;
    }
    default:
      break;
  }
}

bool DebuggerAttached() {
  int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char status[4096];
  ssize_t length = read(fd, status, sizeof(status) - 1);
  close(fd);
  if (length <= 0) return false;
  status[length] = '\0';
  const char* tracer = strstr(status, "TracerPid:");
  return tracer != nullptr && atoi(tracer + strlen("TracerPid:")) != 0;
}

}  // namespace

void DebugOutput(const char* text) {
  if (text == nullptr) return;
  DebugOutputSink sink = g_sink.load(std::memory_order_acquire);
  if (sink != nullptr) {
    sink(g_sink_context.load(std::memory_order_acquire), text);
    return;
  }
  SendToChannel(text);
}

void RaiseDebugBreak() {
  if (g_sink.load(std::memory_order_acquire) == nullptr && DebuggerAttached()) {
    raise(SIGTRAP);
    return;
  }
  DebugOutput("[debug break]\n");
}

void SetDebugOutputSink(DebugOutputSink sink, void* context) {
  g_sink.store(nullptr, std::memory_order_release);
  g_sink_context.store(context, std::memory_order_release);
  g_sink.store(sink, std::memory_order_release);
}

}  // namespace orvak::platform
