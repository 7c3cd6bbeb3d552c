// Files opened by handle, against real files in a temporary directory.
#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_attributes.h"
#include "platform/path_rules.h"
#include "read_only_file.h"
#include "support/temp_dir.h"

namespace orvak::platform {
namespace {

using testing::ReadFileText;
using testing::ReadOnlyFile;
using testing::TempDir;

// Exercises opening, reading, writing, seeking, sizing and closing through raw file handles, and
// checks the results against what the file system shows. Tables of cases drive the open modes and
// both seek widths, with a label per row to identify a failure. Most tests hold the handle in a
// scope guard, inside an inner block where the file is read back by other means, so that it is
// closed first. Failing calls are also checked for a nonzero error code and, for seeks, an unmoved
// position. This constant is the first position that no longer fits in 32 bits.
constexpr int64_t k4GiB = int64_t{1} << 32;

// Closes the handle it holds, if any, when it goes.
class ScopedFile {
 public:
  // Takes over the handle, so nobody else may close it. An invalid handle is accepted, which lets
  // a test wrap the result of an open before checking it.
  explicit ScopedFile(FileHandle file) : file_(file) {}
  ~ScopedFile() {
    if (file_ != kInvalidFile) CloseFileHandle(file_);
  }
  // A copy would close the same handle a second time.
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;

  FileHandle get() const { return file_; }
  bool valid() const { return file_ != kInvalidFile; }

 private:
  FileHandle file_;
};

// Asks for the position by moving zero bytes from the current one, so the question does not
// disturb the answer. The starting value of -1 matches no real position.
int64_t Position(FileHandle file) {
  int64_t position = -1;
  SeekFile64(file, 0, kFromCurrent, &position);
  return position;
}

// Reads from the current position until a read fails or returns no bytes. A failure therefore
// looks like the end of the file, and callers compare the content to notice it.
std::string ReadRest(FileHandle file) {
  std::string content;
  char buffer[7];  // small, so that reads end in the middle of the content
  uint32_t count = 0;
  while (ReadFromFile(file, buffer, sizeof(buffer), &count) && count > 0) {
    // Only the first count bytes are fresh, and they may include NUL bytes, so the length is
    // passed explicitly.
    content.append(buffer, count);
  }
  return content;
}

// Succeeds only when the whole text was taken; a short write counts as a failure. The length goes
// through a 32-bit count, so the text must stay below 4 GiB.
bool Write(FileHandle file, const std::string& text) {
  uint32_t written = 0;
  return WriteToFile(file, text.data(), static_cast<uint32_t>(text.size()), &written) &&
         written == text.size();
}

const char* Name(FileAccess access) { return access == FileAccess::kRead ? "read" : "write"; }

const char* Name(FileCreation creation) {
  switch (creation) {
    case FileCreation::kOpenExisting:
      return "open existing";
    case FileCreation::kOpenAlways:
      return "open always";
    case FileCreation::kCreateAlways:
      return "create always";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

class FileTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

struct OpenCase {
  bool exists;  // the file holds "abc" before the open
  FileAccess access;
  FileCreation creation;
  bool opens;
  const char* content_after;  // null: the file does not exist
};

// For an existing file, only create-always empties it; the other modes keep "abc". For a missing
// one, open-always creates an empty file even when the access is read, while open-existing fails
// and must leave nothing behind.
constexpr OpenCase kOpenCases[] = {
    {false, FileAccess::kRead, FileCreation::kOpenExisting, false, nullptr},
    {false, FileAccess::kWrite, FileCreation::kOpenExisting, false, nullptr},
    {false, FileAccess::kRead, FileCreation::kOpenAlways, true, ""},
    {false, FileAccess::kWrite, FileCreation::kOpenAlways, true, ""},
    {false, FileAccess::kWrite, FileCreation::kCreateAlways, true, ""},
    {true, FileAccess::kRead, FileCreation::kOpenExisting, true, "abc"},
    {true, FileAccess::kWrite, FileCreation::kOpenExisting, true, "abc"},
    {true, FileAccess::kWrite, FileCreation::kOpenAlways, true, "abc"},
    {true, FileAccess::kWrite, FileCreation::kCreateAlways, true, ""},
};

TEST_F(FileTest, OpenModes) {
  int index = 0;
  for (const OpenCase& row : kOpenCases) {
    // Each row gets a file name of its own, because a file created by an earlier row would spoil a
    // later row that expects it missing.
    const std::string name = "open" + std::to_string(index++) + ".txt";
    const std::string path = dir_.File(name);
    if (row.exists) dir_.Write(name, "abc");
    const std::string label = std::string(row.exists ? "existing" : "missing") + " file, " +
                              Name(row.access) + ", " + Name(row.creation);
    {
      ScopedFile file(OpenFileHandle(path.c_str(), row.access, row.creation));
      EXPECT_EQ(file.valid(), row.opens) << label;
      if (file.valid()) {
        EXPECT_EQ(Position(file.get()), 0) << label;
      }
    }
    // A null content_after also states that the failed open created no file.
    EXPECT_EQ(PathAccessible(path.c_str()), row.content_after != nullptr) << label;
    if (row.content_after != nullptr) {
      EXPECT_EQ(ReadFileText(path), row.content_after) << label;
    }
  }
}

TEST_F(FileTest, WritesThenReadsBack) {
  const std::string path = dir_.File("data.bin");
  {
    ScopedFile file(OpenFileHandle(path.c_str(), FileAccess::kWrite, FileCreation::kCreateAlways));
    ASSERT_TRUE(file.valid());
    EXPECT_TRUE(Write(file.get(), "hello "));
    // The length of 6 is needed: without it the string would end at the embedded NUL and hold just
    // "wor".
    EXPECT_TRUE(Write(file.get(), std::string("wor\0ld", 6)));
    // The odd starting value shows that an empty write sets the count to 0 itself.
    uint32_t written = 99;
    EXPECT_TRUE(WriteToFile(file.get(), "", 0, &written));
    EXPECT_EQ(written, 0u);
    // The count is optional, so null is accepted here.
    EXPECT_TRUE(WriteToFile(file.get(), "!", 1, nullptr));
    // 6 + 6 + 0 + 1 bytes have been written, the embedded NUL included.
    EXPECT_EQ(Position(file.get()), 13);
  }
  ScopedFile file(OpenFileHandle(path.c_str(), FileAccess::kRead, FileCreation::kOpenExisting));
  ASSERT_TRUE(file.valid());
  char buffer[5];
  uint32_t count = 0;
  ASSERT_TRUE(ReadFromFile(file.get(), buffer, sizeof(buffer), &count));
  EXPECT_EQ(std::string(buffer, count), "hello");
  // Eight of the 13 bytes are left after "hello". With its 7-byte buffer the helper gets 7, then
  // 1, then 0, so the pieces must join without loss.
  EXPECT_EQ(ReadRest(file.get()), std::string(" wor\0ld!", 8));
  count = 99;
  // The end of the file is a success with a count of 0, not a failure. The loop in ReadRest relies
  // on this to stop.
  EXPECT_TRUE(ReadFromFile(file.get(), buffer, sizeof(buffer), &count)) << "end of file";
  EXPECT_EQ(count, 0u);
}

TEST_F(FileTest, ReadingAFileOpenedForWritingFails) {
  const std::string path = dir_.Write("w.txt", "content");
  ScopedFile file(OpenFileHandle(path.c_str(), FileAccess::kWrite, FileCreation::kOpenAlways));
  ASSERT_TRUE(file.valid());
  char buffer[4];
  uint32_t count = 99;
  EXPECT_FALSE(ReadFromFile(file.get(), buffer, sizeof(buffer), &count));
  // A refused read still resets the count, so a caller that looks only at the count sees no data.
  EXPECT_EQ(count, 0u);
  EXPECT_NE(LastFileError(), 0u);
  EXPECT_EQ(Position(file.get()), 0);
}

TEST_F(FileTest, WritingAFileOpenedForReadingFails) {
  const std::string path = dir_.Write("r.txt", "content");
  {
    ScopedFile file(OpenFileHandle(path.c_str(), FileAccess::kRead, FileCreation::kOpenExisting));
    ASSERT_TRUE(file.valid());
    uint32_t written = 99;
    EXPECT_FALSE(WriteToFile(file.get(), "x", 1, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_NE(LastFileError(), 0u);
  }
  EXPECT_EQ(ReadFileText(path), "content");
}

TEST_F(FileTest, NeverOpensADirectory) {
  const std::string path = dir_.File("sub");
  std::filesystem::create_directory(path);
  const FileAccess accesses[] = {FileAccess::kRead, FileAccess::kWrite};
  const FileCreation creations[] = {FileCreation::kOpenExisting, FileCreation::kOpenAlways,
                                    FileCreation::kCreateAlways};
  for (FileAccess access : accesses) {
    for (FileCreation creation : creations) {
      ScopedFile file(OpenFileHandle(path.c_str(), access, creation));
      EXPECT_FALSE(file.valid()) << Name(access) << ", " << Name(creation);
      EXPECT_NE(LastFileError(), 0u);
    }
  }
  // Create-always in particular must not replace the directory with a file.
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(FileTest, ReadOnlyFileIsNotOpenedForWriting) {
  ReadOnlyFile read_only(dir_.Write("ro.txt", "keep"));
  const char* path = read_only.path().c_str();
  // Windows refuses, the Linux build refuses also for a privileged user;
  // Wine run by a privileged user lets the write through.
  if (kPathSeparator == '\\' && std::ofstream(path, std::ios::app).is_open()) {
    GTEST_SKIP() << "read-only attribute not enforced (Wine run by a privileged user)";
  }
  const FileCreation creations[] = {FileCreation::kOpenExisting, FileCreation::kOpenAlways,
                                    FileCreation::kCreateAlways};
  for (FileCreation creation : creations) {
    ScopedFile file(OpenFileHandle(path, FileAccess::kWrite, creation));
    EXPECT_FALSE(file.valid()) << Name(creation);
  }
  // Create-always has to be refused before anything is truncated, so the content must survive all
  // three attempts.
  EXPECT_EQ(ReadFileText(path), "keep");
  ScopedFile file(OpenFileHandle(path, FileAccess::kRead, FileCreation::kOpenExisting));
  EXPECT_TRUE(file.valid());
}

TEST_F(FileTest, AcceptsBackslashSeparators) {
  std::filesystem::create_directory(dir_.File("sub"));
  // Built by hand to force backslashes, whatever the platform's own separator is.
  std::string path = dir_.path() + "\\sub\\slash.txt";
  {
    ScopedFile file(OpenFileHandle(path.c_str(), FileAccess::kWrite, FileCreation::kCreateAlways));
    ASSERT_TRUE(file.valid()) << path;
    EXPECT_TRUE(Write(file.get(), "x"));
  }
  // Reading through the native separator proves that the file landed inside the directory, and not
  // beside it under a name that contains backslashes.
  EXPECT_EQ(ReadFileText(dir_.File("sub") + kPathSeparator + "slash.txt"), "x");
}

TEST_F(FileTest, NullPathOpensNothing) {
  // Open-always would create a file for a usable path, so this also covers the mode most likely to
  // make something out of nothing.
  EXPECT_EQ(OpenFileHandle(nullptr, FileAccess::kRead, FileCreation::kOpenAlways), kInvalidFile);
  EXPECT_NE(LastFileError(), 0u);
}

// Each row starts at position 4 of "0123456789".
struct Seek32Case {
  int32_t distance;
  int32_t origin;
  uint32_t result;
  int64_t position_after;
};

// The end is position 10, so -2 from there gives 8, while -5 from position 4 would give -1 and is
// refused. A refused move, or an unknown origin, leaves the position at 4.
constexpr Seek32Case kSeek32Cases[] = {
    {3, kFromStart, 3, 3},
    {0, kFromStart, 0, 0},
    {-1, kFromCurrent, 3, 3},
    {2, kFromCurrent, 6, 6},
    {0, kFromEnd, 10, 10},
    {-2, kFromEnd, 8, 8},
    {5, kFromEnd, 15, 15},  // past the end is a position like any other
    {-1, kFromStart, kSeekFailure, 4},
    {-5, kFromCurrent, kSeekFailure, 4},
    {-11, kFromEnd, kSeekFailure, 4},
    {0, 3, kSeekFailure, 4},
    {0, -1, kSeekFailure, 4},
};

TEST_F(FileTest, Seek32) {
  const std::string path = dir_.Write("digits.txt", "0123456789");
  ScopedFile file(OpenFileHandle(path.c_str(), FileAccess::kRead, FileCreation::kOpenExisting));
  ASSERT_TRUE(file.valid());
  for (const Seek32Case& row : kSeek32Cases) {
    // The previous row may have left the position anywhere, even past the end, so each row starts
    // over.
    ASSERT_EQ(SeekFile32(file.get(), 4, kFromStart), 4u);
    const uint32_t result = SeekFile32(file.get(), row.distance, row.origin);
    const std::string label =
        "distance " + std::to_string(row.distance) + " origin " + std::to_string(row.origin);
    EXPECT_EQ(result, row.result) << label;
    EXPECT_EQ(Position(file.get()), row.position_after) << label;
    if (result == kSeekFailure) {
      EXPECT_NE(LastFileError(), 0u) << label;
    }
    // Reading a byte shows that the real position moved and not just the reported one: position 6
    // must give '6'. Rows at 10 or 15 are left out because no byte is there to read.
    if (row.position_after < 10) {
      char byte = 0;
      uint32_t count = 0;
      EXPECT_TRUE(ReadFromFile(file.get(), &byte, 1, &count)) << label;
      EXPECT_EQ(byte, static_cast<char>('0' + row.position_after)) << label;
    }
  }
}

// Each row starts at position 4 of "0123456789".
struct Seek64Case {
  int64_t distance;
  int32_t origin;
  bool ok;
  int64_t position_after;
};

// The row beyond 4 GiB works on a ten-byte file because seeking past the end is allowed and does
// not grow it. Origins 3 and 4 matter on Linux, where lseek knows them as SEEK_DATA and SEEK_HOLE:
// an origin handed straight to it could succeed.
constexpr Seek64Case kSeek64Cases[] = {
    {3, kFromStart, true, 3},   {-1, kFromCurrent, true, 3},
    {-2, kFromEnd, true, 8},    {k4GiB + 5, kFromStart, true, k4GiB + 5},
    {-1, kFromStart, false, 4}, {-5, kFromCurrent, false, 4},
    {-11, kFromEnd, false, 4},  {0, 3, false, 4},  // an origin SetFilePointerEx does not know
    {0, 4, false, 4},           {0, -1, false, 4},
};

TEST_F(FileTest, Seek64) {
  const std::string path = dir_.Write("digits.txt", "0123456789");
  ScopedFile file(OpenFileHandle(path.c_str(), FileAccess::kRead, FileCreation::kOpenExisting));
  ASSERT_TRUE(file.valid());
  for (const Seek64Case& row : kSeek64Cases) {
    ASSERT_TRUE(SeekFile64(file.get(), 4, kFromStart, nullptr));
    int64_t position = -7;
    const bool ok = SeekFile64(file.get(), row.distance, row.origin, &position);
    const std::string label =
        "distance " + std::to_string(row.distance) + " origin " + std::to_string(row.origin);
    EXPECT_EQ(ok, row.ok) << label;
    // The reported position is compared only after a success. After a failure, the separate query
    // below shows that the file did not move.
    if (ok) {
      EXPECT_EQ(position, row.position_after) << label;
    } else {
      EXPECT_NE(LastFileError(), 0u) << label;
    }
    EXPECT_EQ(Position(file.get()), row.position_after) << label;
  }
}

// A sparse file a little over 4 GiB: the 32-bit move fails wherever the
// new position would need more than 32 bits, and leaves the position alone.
TEST_F(FileTest, Seek32FailsBeyond32Bits) {
  const std::string path = dir_.File("sparse.bin");
  ScopedFile file(OpenFileHandle(path.c_str(), FileAccess::kWrite, FileCreation::kCreateAlways));
  ASSERT_TRUE(file.valid());
  // Seeking past the end and writing one byte there makes the size 4 GiB + 16 + 1 without writing
  // the gap.
  ASSERT_TRUE(SeekFile64(file.get(), k4GiB + 16, kFromStart, nullptr));
  ASSERT_TRUE(Write(file.get(), "x"));
  uint64_t size = 0;
  ASSERT_TRUE(GetFileSize64(file.get(), &size));
  EXPECT_EQ(size, static_cast<uint64_t>(k4GiB + 17));

  struct Row {
    int32_t distance;
    int32_t origin;
  };
  // Each from the end of the file, where a move that lands at 4 GiB or
  // beyond fails; the failure value itself is a position (below).
  const Row beyond[] = {{0, kFromEnd}, {-17, kFromEnd}, {-10, kFromCurrent}, {0, kFromCurrent}};
  for (const Row& row : beyond) {
    ASSERT_TRUE(SeekFile64(file.get(), 0, kFromEnd, nullptr));
    EXPECT_EQ(SeekFile32(file.get(), row.distance, row.origin), kSeekFailure)
        << "distance " << row.distance << " origin " << row.origin;
    EXPECT_NE(LastFileError(), 0u);
    EXPECT_EQ(Position(file.get()), k4GiB + 17);
  }
  // Only the landing point counts, not the start: 4 GiB + 17 - 100 is 4 GiB - 83, which fits.
  ASSERT_EQ(SeekFile32(file.get(), -100, kFromCurrent), static_cast<uint32_t>(k4GiB - 83));

  // The last 32-bit position is a success that looks like the failure value;
  // the error code 0 tells them apart.
  ASSERT_TRUE(SeekFile64(file.get(), 0, kFromEnd, nullptr));
  // 4 GiB + 17 - 18 is 4 GiB - 1, whose 32 bits are all ones.
  EXPECT_EQ(SeekFile32(file.get(), -18, kFromCurrent), kSeekFailure);
  // The failures in the loop above set a nonzero code, so it must have been cleared by the time
  // this move returns. Otherwise this success could not be told from a failure.
  EXPECT_EQ(LastFileError(), 0u);
  EXPECT_EQ(Position(file.get()), k4GiB - 1);
  // One step further would be 4 GiB. The return value is the same as before, and only the nonzero
  // code and the unmoved position show the failure.
  EXPECT_EQ(SeekFile32(file.get(), 1, kFromCurrent), kSeekFailure);
  EXPECT_NE(LastFileError(), 0u);
  EXPECT_EQ(Position(file.get()), k4GiB - 1);
  EXPECT_EQ(SeekFile32(file.get(), 10, kFromStart), 10u);
}

TEST_F(FileTest, SizeFollowsWritesAndLeavesThePosition) {
  const std::string path = dir_.Write("size.txt", "0123456789");
  ScopedFile file(OpenFileHandle(path.c_str(), FileAccess::kWrite, FileCreation::kOpenExisting));
  ASSERT_TRUE(file.valid());
  uint64_t size = 0;
  ASSERT_TRUE(GetFileSize64(file.get(), &size));
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(SeekFile32(file.get(), 8, kFromStart), 8u);
  // Four bytes from position 8 overwrite two and add two, so the size grows from 10 to 12.
  ASSERT_TRUE(Write(file.get(), "abcd"));
  ASSERT_TRUE(GetFileSize64(file.get(), &size));
  EXPECT_EQ(size, 12u);
  // The write ended at 12, and asking for the size did not move the position.
  EXPECT_EQ(Position(file.get()), 12);
}

// Every call on a handle that is closed, or was never a file, fails.
TEST_F(FileTest, ClosedAndInvalidHandlesFail) {
  const std::string path = dir_.Write("c.txt", "abc");
  // Held without the scope guard, which would close it again at the end of the test.
  FileHandle closed = OpenFileHandle(path.c_str(), FileAccess::kRead, FileCreation::kOpenExisting);
  ASSERT_NE(closed, kInvalidFile);
  EXPECT_NE(CloseFileHandle(closed), 0);
  // No file is opened between the close and the calls below. A system may give the value of a
  // closed handle to the next file it opens, and the calls could then succeed.
  const FileHandle handles[] = {closed, kInvalidFile};
  for (FileHandle file : handles) {
    const char* label = file == kInvalidFile ? "invalid handle" : "closed handle";
    char buffer[4];
    uint32_t count = 99;
    EXPECT_FALSE(ReadFromFile(file, buffer, sizeof(buffer), &count)) << label;
    EXPECT_EQ(count, 0u) << label;
    EXPECT_FALSE(WriteToFile(file, "x", 1, &count)) << label;
    // Even a request for zero bytes must look at the handle; returning early with success would
    // hide that it is dead.
    EXPECT_FALSE(ReadFromFile(file, buffer, 0, &count)) << label << ", nothing to read";
    EXPECT_FALSE(WriteToFile(file, "", 0, &count)) << label << ", nothing to write";
    EXPECT_EQ(SeekFile32(file, 0, kFromStart), kSeekFailure) << label;
    EXPECT_NE(LastFileError(), 0u) << label;
    EXPECT_FALSE(SeekFile64(file, 0, kFromStart, nullptr)) << label;
    uint64_t size = 0;
    EXPECT_FALSE(GetFileSize64(file, &size)) << label;
    EXPECT_EQ(CloseFileHandle(file), 0) << label;
  }
}

// The error code describes the latest failure, not the latest call: it survives a successful open
// and write, and the next failure replaces it.
TEST_F(FileTest, LastFileErrorKeepsTheFailureOfItsThread) {
  const std::string missing = dir_.File("missing.txt");
  ASSERT_EQ(OpenFileHandle(missing.c_str(), FileAccess::kRead, FileCreation::kOpenExisting),
            kInvalidFile);
  const uint32_t not_found = LastFileError();
  EXPECT_NE(not_found, 0u);

  const std::string path = dir_.Write("e.txt", "abc");
  ScopedFile writer(OpenFileHandle(path.c_str(), FileAccess::kWrite, FileCreation::kOpenExisting));
  ASSERT_TRUE(writer.valid());
  ASSERT_TRUE(Write(writer.get(), "x"));
  EXPECT_EQ(LastFileError(), not_found) << "a success keeps the code";

  char byte;
  uint32_t count;
  ASSERT_FALSE(ReadFromFile(writer.get(), &byte, 1, &count));
  const uint32_t refused = LastFileError();
  EXPECT_NE(refused, 0u);
  // A missing file and a refused read must give different codes, so the second failure cannot pass
  // on the code left by the first.
  EXPECT_NE(refused, not_found);
}

// Counts the entries Linux lists for this process. The listing itself holds a descriptor open and
// is counted too, but equally in every call, so it cancels out when two counts are compared.
int OpenDescriptorCount() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST_F(FileTest, LeavesNoDescriptorOpen) {
  // Comes before the first count because iterating over the directory throws where /proc does not
  // exist.
  if (kPathSeparator != '/') GTEST_SKIP() << "counts Linux descriptors";
  const std::string path = dir_.Write("fd.txt", "abc");
  const std::string directory = dir_.File("sub");
  std::filesystem::create_directory(directory);
  ReadOnlyFile read_only(dir_.Write("ro.txt", "abc"));
  // Taken after the files and the directory are set up, so that only the opens in the loop can
  // change the count.
  const int before = OpenDescriptorCount();
  // A descriptor lost on any of these paths would add up over the rounds, three for one lost per
  // round.
  for (int round = 0; round < 3; ++round) {
    FileHandle file = OpenFileHandle(path.c_str(), FileAccess::kRead, FileCreation::kOpenExisting);
    ASSERT_NE(file, kInvalidFile);
    ASSERT_NE(CloseFileHandle(file), 0);
    // Failures after the system opened something: the directory and the
    // read-only file are opened, looked at and closed again.
    EXPECT_EQ(OpenFileHandle(directory.c_str(), FileAccess::kRead, FileCreation::kOpenExisting),
              kInvalidFile);
    EXPECT_EQ(
        OpenFileHandle(read_only.path().c_str(), FileAccess::kWrite, FileCreation::kCreateAlways),
        kInvalidFile);
    EXPECT_EQ(
        OpenFileHandle(dir_.File("none").c_str(), FileAccess::kRead, FileCreation::kOpenExisting),
        kInvalidFile);
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
}  // namespace orvak::platform
