// The Linux descriptor helpers: whole transfers across short reads and
// writes, and failures reported with their errno.
#include "os/posix/descriptor_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "gtest/gtest.h"

namespace orvak::platform {
namespace {

struct Pipe {
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_end.Reset(fds[0]);
    write_end.Reset(fds[1]);
  }
  UniqueFd read_end;
  UniqueFd write_end;
};

TEST(DescriptorTest, ReadAllCollectsShortReadsUntilTheEnd) {
  Pipe pipe;
  std::thread writer([&] {
    // Three pieces: every read but the last one comes back short.
    for (const char* piece : {"first ", "second ", "third"}) {
      EXPECT_EQ(WriteAll(pipe.write_end.get(), piece), 0);
      usleep(2000);
    }
    pipe.write_end.Reset();
  });
  char buffer[64] = {};
  size_t got = 0;
  EXPECT_EQ(ReadAll(pipe.read_end.get(), buffer, sizeof(buffer), &got), 0);
  writer.join();
  EXPECT_EQ(std::string(buffer, got), "first second third");
}

TEST(DescriptorTest, WriteAllMovesMoreThanThePipeHolds) {
  Pipe pipe;
  const std::string text(1 << 20, 'x');
  std::string received;
  std::thread reader([&] { EXPECT_EQ(ReadToEnd(pipe.read_end.get(), 0, &received), 0); });
  size_t written = 0;
  EXPECT_EQ(WriteAll(pipe.write_end.get(), text.data(), text.size(), &written), 0);
  EXPECT_EQ(written, text.size());
  pipe.write_end.Reset();
  reader.join();
  EXPECT_EQ(received, text);
}

TEST(DescriptorTest, FailuresCarryTheirErrnoAlsoForEmptyRequests) {
  // An empty request still reaches the system, so a bad descriptor fails.
  char byte = 0;
  EXPECT_EQ(WriteAll(-1, &byte, 0), EBADF);
  EXPECT_EQ(ReadAll(-1, &byte, 0), EBADF);

  Pipe pipe;
  pipe.read_end.Reset();
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  size_t written = 7;
  EXPECT_EQ(WriteAll(pipe.write_end.get(), "abc", 3, &written), EPIPE);
  EXPECT_EQ(written, 0u);
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace orvak::platform
