// The text file component on Linux beyond Windows: a FIFO, whose writer may
// hold it open for as long as it likes, gives each line as it arrives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "gtest/gtest.h"
#include "orvak/ids.h"
#include "orvak/text_file.h"
#include "support/double_hosted_module.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

// Long enough for any reader that is not stuck; it only bounds a test that
// would otherwise hang.
constexpr auto kGuard = std::chrono::seconds(20);

TEST(TextFileFifo, ALineArrivesWhileTheWriterHoldsTheFifoOpen) {
  TempDir dir;
  const std::string fifo = dir.File("lines");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Open for reading and writing, so that opening waits for no other end;
  // the test is the writer, and it does not close until the reader is done.
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "a\nb\n", 4), 4);

  ITextFile* file = DoubleHostedModule::Get().Create<ITextFile>(ID_TEXT_FILE, 0x5183);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->OpenRead(fifo.c_str()), 1);
  std::future<std::string> first_line = std::async(std::launch::async, [file] {
    char line[16] = {};
    int32_t complete = 0;
    return file->ReadLine(line, sizeof(line), &complete) == 1 ? std::string(line) : "<failed>";
  });
  const bool arrived = first_line.wait_for(kGuard) == std::future_status::ready;
  // Closing lets a reader that waits for more go on, so the test ends.
  close(writer);
  EXPECT_TRUE(arrived) << "the first line waited for the writer to close";
  EXPECT_EQ(first_line.get(), "a");
  file->Release(0);
}

}  // namespace
}  // namespace orvak::testing
