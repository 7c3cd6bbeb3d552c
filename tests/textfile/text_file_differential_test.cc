// The buffered text file against the one-byte-per-call reference: the same
// random files, the same random call sequences, identical answers.
//
// A failure prints the base seed; ORVAK_TEXTFILE_SEED=<seed> repeats the run.
#include <stdint.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "components/textfile/buffered_file.h"
#include "components/textfile/text_file_core.h"
#include "gtest/gtest.h"
#include "support/temp_dir.h"
#include "textfile/reference_text_file.h"

namespace orvak::testing {
namespace {

// This byte is an upper case Z, which RandomText does not produce and which is no line end. A byte
// left alone can therefore not be mistaken for file content.
constexpr char kFill = 0x5A;
// Outside the flag values 0 and 1, so a flag that only one side sets shows up as a difference.
constexpr int32_t kUntouchedFlag = 7;

// Window sizes: one byte and a few bytes put every line across window edges;
// the production size covers long lines.
constexpr uint32_t kWindows[] = {1, 2, 3, 5, 16, 4096, BufferedFile::kMaxWindow};

// Reads the seed as a 64-bit number before narrowing it, so seeds above INT32_MAX, such as
// 4000000000, come through whole. Text that does not start with a number gives seed 0.
uint32_t BaseSeed() {
  if (const char* text = getenv("ORVAK_TEXTFILE_SEED")) return static_cast<uint32_t>(atoll(text));
  return std::random_device()();
}

// Both bounds are included, and low must not exceed high. The standard leaves the algorithm of the
// distribution open, so one seed can give other numbers with another standard library.
size_t Uniform(std::mt19937& rng, size_t low, size_t high) {
  return std::uniform_int_distribution<size_t>(low, high)(rng);
}

// True with a chance of 1 in n, where n must be at least 1. Each call draws from rng, so adding or
// removing one changes everything drawn after it.
bool OneIn(std::mt19937& rng, size_t n) { return Uniform(rng, 1, n) == 1; }

std::string RandomText(std::mt19937& rng, bool long_lines) {
  static constexpr char kChars[] = "abcxyz= []\t;\x01\x7f\xff";
  size_t length = Uniform(rng, 0, 40);
  if (OneIn(rng, 8)) length = Uniform(rng, 80, 400);
  if (long_lines && OneIn(rng, 100)) length = Uniform(rng, 65000, 70000);  // about one window
  std::string text(length, 'a');
  // The array has 15 characters and the literal's NUL, so sizeof is 16. The highest index allowed
  // is 14, because Uniform includes its upper bound and the NUL must stay out.
  for (char& c : text) c = kChars[Uniform(rng, 0, sizeof(kChars) - 2)];
  // Length 0 is possible, hence the check before text[0]. The draw comes first in the condition,
  // so it takes place for empty texts too.
  if (OneIn(rng, 20) && !text.empty()) text[0] = '\0';  // an embedded NUL
  return text;
}

// Lines with every kind of line end, sometimes none at the end, sometimes
// no content at all.
std::string RandomFile(std::mt19937& rng, bool long_lines) {
  // The empty entry joins a piece to the next one, which makes a longer line. The draw below uses
  // the indexes 0 to 6, so it has to change along with this list.
  static constexpr const char* kEnds[] = {"\r\n", "\n", "\r", "\r\r", "\n\n", "\n\r", ""};
  std::string content;
  // About one file in 15 gets no pieces. It can still receive the last line added below, so not
  // all of these files are empty.
  const size_t pieces = OneIn(rng, 15) ? 0 : Uniform(rng, 1, 50);
  for (size_t i = 0; i < pieces; ++i) {
    content += RandomText(rng, long_lines);
    content += kEnds[Uniform(rng, 0, 6)];
  }
  if (OneIn(rng, 3)) content += RandomText(rng, long_lines);  // a last line without an end
  return content;
}

// One draw in ten is a capacity that ReadLine must refuse, four are 2 to 8 so that lines come in
// pieces, four are 9 to 120, and one goes up to 150000 to take in a long line whole.
int32_t RandomCapacity(std::mt19937& rng) {
  switch (Uniform(rng, 0, 9)) {
    case 0: {
      static constexpr int32_t kBad[] = {1, 0, -1, INT32_MIN};
      return kBad[Uniform(rng, 0, 3)];
    }
    case 1:
    case 2:
    case 3:
    case 4:
      return static_cast<int32_t>(Uniform(rng, 2, 8));
    case 9:
      return static_cast<int32_t>(Uniform(rng, 2, 150000));
    default:
      return static_cast<int32_t>(Uniform(rng, 9, 120));
  }
}

// Besides 0 and the two extremes, distances run from -(size + 4) to size + 4: for 10 bytes the
// draw is 0 to 28, less 14. From any valid origin some moves thus fall before the start or beyond
// the end. The draw is cast to a signed type before the subtraction, since size_t would wrap below
// zero.
int32_t RandomDistance(std::mt19937& rng, int64_t file_size) {
  switch (Uniform(rng, 0, 11)) {
    case 0:
      return 0;
    case 1:
      return INT32_MIN;
    case 2:
      return INT32_MAX;
    default:
      return static_cast<int32_t>(static_cast<int64_t>(Uniform(rng, 0, 2 * file_size + 8)) -
                                  file_size - 4);
  }
}

int32_t RandomOrigin(std::mt19937& rng) {
  // Repeated entries set the weights. Two of the nine, 3 and -1, are not valid origins, so failing
  // moves are compared as well.
  static constexpr int32_t kOrigins[] = {0, 0, 1, 1, 1, 2, 2, 3, -1};
  return kOrigins[Uniform(rng, 0, 8)];
}

// One implementation's side of a step: a fresh buffer and flag.
struct Outputs {
  explicit Outputs(size_t size) : buffer(size, kFill) {}
  std::vector<char> buffer;
  int32_t flag = kUntouchedFlag;
};

// Keeps both implementations open on the same file and gives them the same calls, so their
// positions must stay equal throughout. After the first disagreement the positions may differ and
// later results mean nothing, which is why the methods return false and the caller stops.
class Differential {
 public:
  Differential(const std::string& path, uint32_t window, int64_t size)
      : core_(window), size_(size) {
    // EXPECT and not ASSERT, because ASSERT contains a return statement that a constructor does
    // not allow. A failed open is recorded and the object is built all the same.
    EXPECT_EQ(core_.OpenRead(path.c_str()), 1);
    EXPECT_EQ(reference_.OpenRead(path.c_str()), 1);
  }

  // One random call on both; false once they disagreed.
  bool Step(std::mt19937& rng) {
    switch (Uniform(rng, 0, 9)) {
      case 0:
      case 1:
      case 2:
      case 3:
        return ReadLine(RandomCapacity(rng), Uniform(rng, 0, 20));
      case 4:
        return Compare("PeekLineLength", core_.PeekLineLength(), reference_.PeekLineLength());
      case 5:
      case 6: {
        const int32_t distance = RandomDistance(rng, size_);
        const int32_t origin = RandomOrigin(rng);
        return Compare("Seek(" + std::to_string(distance) + ", " + std::to_string(origin) + ")",
                       core_.Seek(distance, origin), reference_.Seek(distance, origin));
      }
      case 7: {
        // Sizes run from -2 to 18 beyond the file size, so invalid sizes, 0 and short reads all
        // occur. One time in three the next line replaces this by 1 to 12, which keeps the
        // position from running to the end too soon.
        int32_t size = static_cast<int32_t>(Uniform(rng, 0, static_cast<size_t>(size_) + 20)) - 2;
        if (OneIn(rng, 3)) size = static_cast<int32_t>(Uniform(rng, 1, 12));
        return ReadBytes(size, static_cast<int32_t>(Uniform(rng, 0, 1)), OneIn(rng, 15));
      }
      case 8:
        return Compare("GetSize", core_.GetSize(), reference_.GetSize());
      default:
        return Tell();
    }
  }

  bool Tell() { return Compare("Seek(0, 1)", core_.Seek(0, 1), reference_.Seek(0, 1)); }

  // Reads both to the end.
  bool Drain() {
    // The loop ends when ReadLine returns 0. The guard only serves the case that both sides keep
    // returning lines without moving forward, which would otherwise hang the test.
    for (int guard = 0; guard < 1000000; ++guard) {
      const int32_t capacity = 64;
      Outputs mine(capacity), theirs(capacity);
      const int32_t a = core_.ReadLine(mine.buffer.data(), capacity, &mine.flag);
      const int32_t b = reference_.ReadLine(theirs.buffer.data(), capacity, &theirs.flag);
      if (!Compare("drain ReadLine", a, b, mine, theirs)) return false;
      if (a == 0) return true;
    }
    ADD_FAILURE() << "no end of file";
    return false;
  }

 private:
  bool ReadLine(int32_t capacity, size_t null_choice) {
    // The 8 spare bytes hold kFill and are compared too, so a write past the capacity shows as a
    // difference. Capacities of 0 or less get 16 bytes, as they cannot be used as a length.
    const size_t size = capacity > 0 && capacity < 200000 ? static_cast<size_t>(capacity) + 8 : 16;
    Outputs mine(size), theirs(size);
    // null_choice is drawn from 0 to 20: 0 passes a null buffer, 1 a null flag, anything else two
    // valid pointers. Both sides get the null in the same place.
    char* mine_buffer = null_choice == 0 ? nullptr : mine.buffer.data();
    char* their_buffer = null_choice == 0 ? nullptr : theirs.buffer.data();
    int32_t* mine_flag = null_choice == 1 ? nullptr : &mine.flag;
    int32_t* their_flag = null_choice == 1 ? nullptr : &theirs.flag;
    const int32_t a = core_.ReadLine(mine_buffer, capacity, mine_flag);
    const int32_t b = reference_.ReadLine(their_buffer, capacity, their_flag);
    return Compare("ReadLine(capacity " + std::to_string(capacity) +
                       (null_choice == 0   ? ", null buffer"
                        : null_choice == 1 ? ", null flag"
                                           : "") +
                       ")",
                   a, b, mine, theirs);
  }

  bool ReadBytes(int32_t size, int32_t terminate, bool null_buffer) {
    const size_t length = size > 0 ? static_cast<size_t>(size) + 8 : 16;
    Outputs mine(length), theirs(length);
    const int32_t a = core_.ReadBytes(null_buffer ? nullptr : mine.buffer.data(), size, terminate);
    const int32_t b =
        reference_.ReadBytes(null_buffer ? nullptr : theirs.buffer.data(), size, terminate);
    return Compare("ReadBytes(" + std::to_string(size) + ", " + std::to_string(terminate) +
                       (null_buffer ? ", null buffer)" : ")"),
                   a, b, mine, theirs);
  }

  // Both values must have the same type, since T is deduced from each. calls_ goes up after the
  // message is built, so the number printed is that of the comparisons made before this one, Tell
  // included.
  template <typename T>
  bool Compare(const std::string& call, T mine, T theirs) {
    EXPECT_EQ(mine, theirs) << call << " after " << calls_ << " calls";
    ++calls_;
    return mine == theirs;
  }

  bool Compare(const std::string& call, int32_t mine, int32_t theirs, const Outputs& mine_out,
               const Outputs& their_out) {
    // Different results end the comparison here; flag and buffer are looked at only when the
    // results agree.
    if (!Compare(call, mine, theirs)) return false;
    EXPECT_EQ(mine_out.flag, their_out.flag) << call << ": completeness flag";
    // Compares the buffers over their full length, including the bytes behind the text and the
    // spare ones. The message shows at most 200 bytes of each, because a buffer can exceed 150000.
    EXPECT_TRUE(mine_out.buffer == their_out.buffer)
        << call << ": buffer differs, ours \""
        << std::string(mine_out.buffer.begin(), mine_out.buffer.end()).substr(0, 200)
        << "\" theirs \""
        << std::string(their_out.buffer.begin(), their_out.buffer.end()).substr(0, 200) << "\"";
    return mine_out.flag == their_out.flag && mine_out.buffer == their_out.buffer;
  }

  TextFileCore core_;
  ReferenceTextFile reference_;
  int64_t size_;
  int calls_ = 0;
};

TEST(TextFileDifferentialTest, RandomReadSequencesMatchTheOneByteReader) {
  const uint32_t base_seed = BaseSeed();
  SCOPED_TRACE("ORVAK_TEXTFILE_SEED=" + std::to_string(base_seed));
  TempDir dir;
  // The seed keeps counting across the windows instead of starting again for each one, so 7
  // windows of 30 rounds use 210 different seeds.
  uint32_t seed = base_seed;
  for (uint32_t window : kWindows) {
    for (int round = 0; round < 30; ++round, ++seed) {
      SCOPED_TRACE("sequence seed " + std::to_string(seed) + ", window " + std::to_string(window));
      std::mt19937 rng(seed);
      // Lines of around 65000 characters are left to the two largest windows.
      const std::string content = RandomFile(rng, window >= 4096);
      const std::string path = dir.Write("random.txt", content);
      Differential both(path, window, static_cast<int64_t>(content.size()));
      const size_t steps = Uniform(rng, 20, 160);
      bool same = true;
      for (size_t step = 0; same && step < steps; ++step) {
        // Tell runs after only about half of the steps. The others follow each other directly, so
        // that reads are also tested without a Seek between them.
        same = both.Step(rng) && (OneIn(rng, 2) || both.Tell());
      }
      if (same) same = both.Tell() && both.Drain();
      // Leaves the whole test, not just this round, so the log ends with the first sequence that
      // went wrong.
      if (!same) return;
    }
  }
}

// Writing is never buffered; this pins down that reads, peeks and seeks on a
// file open for writing leave the written bytes where the reference puts them.
TEST(TextFileDifferentialTest, RandomWriteSequencesMatchTheOneByteWriter) {
  const uint32_t base_seed = BaseSeed();
  SCOPED_TRACE("ORVAK_TEXTFILE_SEED=" + std::to_string(base_seed));
  TempDir dir;
  for (uint32_t seed = base_seed; seed < base_seed + 60; ++seed) {
    SCOPED_TRACE("sequence seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::string before = RandomFile(rng, false);
    // Each side gets its own copy of the same content, since both write. The final comparison
    // needs the two files to start out equal.
    const std::string mine_path = dir.Write("mine.txt", before);
    const std::string their_path = dir.Write("theirs.txt", before);
    const int32_t append = static_cast<int32_t>(Uniform(rng, 0, 1));
    TextFileCore core(static_cast<uint32_t>(Uniform(rng, 1, 64)));
    ReferenceTextFile reference;
    ASSERT_EQ(core.OpenWrite(mine_path.c_str(), append), 1);
    ASSERT_EQ(reference.OpenWrite(their_path.c_str(), append), 1);
    for (size_t step = Uniform(rng, 1, 40); step > 0; --step) {
      char mine[16] = "untouched", theirs[16] = "untouched";
      int32_t mine_flag = kUntouchedFlag, their_flag = kUntouchedFlag;
      switch (Uniform(rng, 0, 5)) {
        case 0:
        case 1: {
          const std::string line = RandomText(rng, false);
          // c_str() ends at the first NUL. A text that RandomText gave an embedded NUL, which it
          // puts at index 0, is therefore written as an empty line by both.
          ASSERT_EQ(core.WriteLine(line.c_str()), reference.WriteLine(line.c_str()));
          break;
        }
        case 2: {
          // Near the content only: a write far beyond the end would make a
          // file of gigabytes.
          const int32_t distance = static_cast<int32_t>(Uniform(rng, 0, 2 * before.size() + 8)) -
                                   static_cast<int32_t>(before.size()) - 4;
          const int32_t origin = RandomOrigin(rng);
          ASSERT_EQ(core.Seek(distance, origin), reference.Seek(distance, origin))
              << "Seek(" << distance << ", " << origin << ")";
          break;
        }
        case 3:
          ASSERT_EQ(core.ReadLine(mine, 16, &mine_flag),
                    reference.ReadLine(theirs, 16, &their_flag));
          ASSERT_EQ(mine_flag, their_flag);
          // Compares the 16 bytes whole and not as C strings, so changes behind the first NUL are
          // found too.
          ASSERT_EQ(std::string(mine, 16), std::string(theirs, 16));
          break;
        case 4:
          ASSERT_EQ(core.PeekLineLength(), reference.PeekLineLength());
          ASSERT_EQ(core.ReadBytes(mine, 16, 1), reference.ReadBytes(theirs, 16, 1));
          ASSERT_EQ(std::string(mine, 16), std::string(theirs, 16));
          break;
        default:
          ASSERT_EQ(core.GetSize(), reference.GetSize());
          ASSERT_EQ(core.Seek(0, 1), reference.Seek(0, 1));
          break;
      }
    }
    ASSERT_NE(core.Close(), 0);
    ASSERT_NE(reference.Close(), 0);
    // The check that counts for writing: a line put at the wrong offset can return the same
    // results in every step and is seen only in the bytes of the file.
    ASSERT_EQ(ReadFileText(mine_path), ReadFileText(their_path));
  }
}

}  // namespace
}  // namespace orvak::testing
