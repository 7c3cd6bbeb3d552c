/*
 * Pins the results of the bounded copy, append and format routines, mostly by tables that give
 * capacity, input, expected code and the text left behind. The copy and format tests write into a
 * Destination full of '#', which ExpectContent reads back as a text or as wholly untouched. The
 * append and wrapper tests start from an existing text, to show what a failure keeps. Capacities
 * count the terminating zero.
 */
#include "base/bounded_string.h"

#include <string.h>

#include <string>

#include "gtest/gtest.h"
#include "base/debug_print.h"
#include "support/debug_capture.h"

namespace orvak {
namespace {

constexpr char kUntouched[] = "#########";

// A destination of 16 bytes pre-filled with '#', so untouched bytes show.
struct Destination {
  // No zero is written here, so a routine that forgets its terminator leaves '#' behind its text
  // and fails the comparison.
  Destination() { memset(bytes, '#', sizeof(bytes)); }
  std::string Text() const { return std::string(bytes, strnlen(bytes, sizeof(bytes))); }
  bool Untouched() const {
    for (char c : bytes) {
      if (c != '#') return false;
    }
    return true;
  }
  char bytes[16];
};

// expected null: the destination must be untouched.
void ExpectContent(const Destination& d, const char* expected, const char* name) {
  // The untouched check covers all 16 bytes, but Text ends at the first zero; a test that cares
  // about the bytes behind it must look at d.bytes itself.
  if (expected == nullptr) {
    EXPECT_TRUE(d.Untouched()) << name;
  } else {
    EXPECT_EQ(d.Text(), expected) << name;
  }
}

struct CopyCase {
  const char* name;
  int32_t capacity;
  const char* source;
  int32_t expected_code;
  const char* expected_text;  // null: destination untouched
};

TEST(BoundedCopyTest, Table) {
  // A text needs its length plus one: "abc" goes into 4 but not into 3, and then nothing is
  // written, not even a shortened copy. A negative capacity is invalid, while 0 is merely too
  // small.
  const CopyCase cases[] = {
      {"empty into capacity 1", 1, "", STR_OK, ""},
      {"one char into capacity 1", 1, "a", STR_NO_ROOM, nullptr},
      {"exact fit", 4, "abc", STR_OK, "abc"},
      {"one too long", 3, "abc", STR_NO_ROOM, nullptr},
      {"capacity 0", 0, "a", STR_NO_ROOM, nullptr},
      {"negative capacity", -5, "a", STR_INVALID, nullptr},
      {"missing source", 4, nullptr, STR_INVALID, nullptr},
  };
  for (const CopyCase& c : cases) {
    Destination d;
    EXPECT_EQ(BoundedCopy(d.bytes, c.capacity, c.source), c.expected_code) << c.name;
    ExpectContent(d, c.expected_text, c.name);
  }
  EXPECT_EQ(BoundedCopy(nullptr, 4, "a"), STR_INVALID);
  // Capacity 0 is answered ahead of the null destination, which is why this call and the one above
  // differ in their code.
  EXPECT_EQ(BoundedCopy(nullptr, 0, "a"), STR_NO_ROOM);
}

struct AppendCase {
  const char* name;
  const char* start;
  int32_t capacity;
  const char* source;
  int32_t expected_code;
  const char* expected_text;
};

TEST(BoundedAppendTest, Table) {
  // The terminator is counted once for the joined text: 2 + 2 characters need 5 bytes. With 4 the
  // append is refused whole instead of adding just the "c".
  const AppendCase cases[] = {
      {"lengths add up to capacity - 1", "ab", 5, "cd", STR_OK, "abcd"},
      {"lengths add up to capacity", "ab", 4, "cd", STR_NO_ROOM, "ab"},
      {"empty source", "ab", 3, "", STR_OK, "ab"},
      {"capacity 0", "", 0, "a", STR_NO_ROOM, ""},
      {"negative capacity", "", -5, "a", STR_INVALID, ""},
      {"missing source", "ab", 8, nullptr, STR_INVALID, "ab"},
  };
  for (const AppendCase& c : cases) {
    char buffer[16] = {};
    strcpy(buffer, c.start);
    EXPECT_EQ(BoundedAppend(buffer, c.capacity, c.source), c.expected_code) << c.name;
    EXPECT_STREQ(buffer, c.expected_text) << c.name;
  }
}

TEST(BoundedAppendTest, UnterminatedDestinationIsInvalid) {
  // Four characters fill the array and leave no zero, so no end of the text is found within the
  // capacity. The comparison below passes the length 4 for the same reason.
  char buffer[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(BoundedAppend(buffer, 4, "x"), STR_INVALID);
  EXPECT_EQ(AppendString(buffer, 4, "x"), 0);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
}

TEST(BoundedCopyNTest, Table) {
  // Count must lie between 1 and capacity - 1. Count 4 with capacity 4 fails like the other bad
  // rows but leaves an empty string, where those leave the destination alone.
  struct Case {
    const char* name;
    int32_t capacity;
    const char* source;
    int32_t count;
    int32_t expected_code;
    const char* expected_text;  // null: untouched
  } const cases[] = {
      {"count = capacity - 1", 4, "abcdef", 3, STR_OK, "abc"},
      {"count = capacity empties", 4, "abcdef", 4, STR_INVALID, ""},
      {"capacity 0", 0, "abc", 1, STR_INVALID, nullptr},
      {"count 0", 4, "abc", 0, STR_INVALID, nullptr},
      {"negative count", 4, "abc", -1, STR_INVALID, nullptr},
      {"missing source", 4, nullptr, 1, STR_INVALID, nullptr},
  };
  for (const auto& c : cases) {
    Destination d;
    EXPECT_EQ(BoundedCopyN(d.bytes, c.capacity, c.source, c.count), c.expected_code) << c.name;
    ExpectContent(d, c.expected_text, c.name);
  }
}

TEST(BoundedCopyNTest, ShortSourceIsZeroFilledUpToCount) {
  Destination d;
  ASSERT_EQ(BoundedCopyN(d.bytes, 16, "ab", 6), STR_OK);
  // The six counted bytes are 'a', 'b' and four zeros; the terminator follows at index 6, and
  // index 7 still holds '#'. The explicit length 8 keeps std::string from stopping at the first
  // zero.
  EXPECT_EQ(std::string(d.bytes, 8), std::string("ab\0\0\0\0\0#", 8));
}

TEST(BoundedFormatVTest, CountMinusOneUsesTheWholeCapacity) {
  Destination d;
  EXPECT_EQ(BoundedFormat(d.bytes, 10, 9, "%s", "123456789"), 9);
  EXPECT_EQ(d.Text(), "123456789");
  Destination cut;
  EXPECT_EQ(FormatToBuffer(cut.bytes, 10, 1, "%s", "123456789012"), 1);
  EXPECT_EQ(cut.Text(), "123456789");
}

// A va_list for these arguments has to be started inside a variadic function, so this bridge lets
// the tests call BoundedFormatV with plain arguments.
int32_t FormatV(char* destination, int32_t capacity, int32_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t result = BoundedFormatV(destination, capacity, count, format, args);
  va_end(args);
  return result;
}

TEST(BoundedFormatVTest, Table) {
  // Count -1 stands for as much as the capacity takes. The result is the length written, or -1
  // once anything is cut, yet the cut text stays: count 4 turns "123456" into "1234" and -1, while
  // "1234" returns 4.
  struct Case {
    const char* name;
    int32_t capacity;
    int32_t count;
    const char* text;
    int32_t expected;
    const char* expected_text;  // null: untouched
  } const cases[] = {
      {"fits whole capacity", 10, -1, "123456789", 9, "123456789"},
      {"cut to capacity - 1", 10, -1, "123456789012", -1, "123456789"},
      {"count below capacity", 10, 4, "123456", -1, "1234"},
      {"exactly count", 10, 4, "1234", 4, "1234"},
      {"count 0", 10, 0, "1", -1, nullptr},
      {"count -2", 10, -2, "1", -1, nullptr},
      {"capacity 0", 0, -1, "1", -1, nullptr},
      {"capacity 1", 1, -1, "", 0, ""},
  };
  for (const auto& c : cases) {
    Destination d;
    EXPECT_EQ(FormatV(d.bytes, c.capacity, c.count, "%s", c.text), c.expected) << c.name;
    ExpectContent(d, c.expected_text, c.name);
  }
  EXPECT_EQ(FormatV(nullptr, 10, -1, "%s", "x"), -1);
  Destination d;
  EXPECT_EQ(FormatV(d.bytes, 10, -1, nullptr), -1);
  EXPECT_TRUE(d.Untouched());
}

TEST(BoundedFormatTest, CountMustBePositive) {
  Destination d;
  // BoundedFormatV takes -1 as the whole capacity; here it is refused like 0.
  EXPECT_EQ(BoundedFormat(d.bytes, 10, -1, "%d", 5), -1);
  EXPECT_EQ(BoundedFormat(d.bytes, 10, 0, "%d", 5), -1);
  EXPECT_TRUE(d.Untouched());
  // A count of 20 over a capacity of 10 is no error here: the text has 5 + 1 + 2 characters and
  // fits.
  EXPECT_EQ(BoundedFormat(d.bytes, 10, 20, "%05d|%02X", 42, 0xab), 8);
  EXPECT_EQ(d.Text(), "00042|AB");
}

TEST(FormatToBufferTest, CutTextStaysAndTheFlagDecides) {
  Destination strict;
  // Capacity 6 leaves room for five characters. The flag changes only the result for a cut text, 0
  // or 1; the buffer holds "abcde" either way.
  EXPECT_EQ(FormatToBuffer(strict.bytes, 6, 0, "%s", "abcdefgh"), 0);
  EXPECT_EQ(strict.Text(), "abcde");
  Destination lenient;
  EXPECT_EQ(FormatToBuffer(lenient.bytes, 6, 1, "%s", "abcdefgh"), 1);
  EXPECT_EQ(lenient.Text(), "abcde");
  Destination fits;
  EXPECT_EQ(FormatToBuffer(fits.bytes, 6, 0, "%u", 12345u), 1);
  EXPECT_EQ(fits.Text(), "12345");
  EXPECT_EQ(FormatToBuffer(nullptr, 6, 1, "x"), 0);
  Destination untouched;
  EXPECT_EQ(FormatToBuffer(untouched.bytes, 0, 1, "x"), 0);
  EXPECT_EQ(FormatToBuffer(untouched.bytes, 6, 1, nullptr), 0);
  EXPECT_TRUE(untouched.Untouched());
}

TEST(WrappersTest, Table) {
  struct Case {
    const char* name;
    int32_t (*call)(char*, int32_t, const char*);
    const char* start;
    int32_t capacity;
    const char* source;
    int32_t expected;
    const char* expected_text;
  } const cases[] = {
      {"CopyString fits", CopyString, "old", 4, "abc", 1, "abc"},
      {"CopyString too long keeps old", CopyString, "old", 3, "abc", 0, "old"},
      {"CopyString capacity 0", CopyString, "old", 0, "", 0, "old"},
      {"CopyString no source", CopyString, "old", 8, nullptr, 0, "old"},
      {"AppendString fits", AppendString, "ab", 5, "cd", 1, "abcd"},
      {"AppendString full", AppendString, "ab", 4, "cd", 0, "ab"},
      {"AppendString negative", AppendString, "ab", -1, "cd", 0, "ab"},
  };
  for (const auto& c : cases) {
    char buffer[16] = {};
    strcpy(buffer, c.start);
    EXPECT_EQ(c.call(buffer, c.capacity, c.source), c.expected) << c.name;
    EXPECT_STREQ(buffer, c.expected_text) << c.name;
  }
  EXPECT_EQ(CopyString(nullptr, 4, "a"), 0);
  EXPECT_EQ(AppendString(nullptr, 4, "a"), 0);
}

TEST(CopyCharsTest, Table) {
  // A count equal to the capacity leaves the destination untouched, where BoundedCopyN empties it
  // in that case. A source shorter than count still succeeds.
  struct Case {
    const char* name;
    int32_t capacity;
    const char* source;
    int32_t count;
    int32_t expected;
    const char* expected_text;  // null: untouched
  } const cases[] = {
      {"first count chars", 8, "abcdef", 3, 1, "abc"},
      {"shorter source", 8, "ab", 5, 1, "ab"},
      {"capacity equal to count", 3, "abcdef", 3, 0, nullptr},
      {"count 0", 8, "abc", 0, 0, nullptr},
      {"missing source", 8, nullptr, 2, 0, nullptr},
  };
  for (const auto& c : cases) {
    Destination d;
    EXPECT_EQ(CopyChars(d.bytes, c.capacity, c.source, c.count), c.expected) << c.name;
    ExpectContent(d, c.expected_text, c.name);
  }
}

TEST(StringFitsTest, Table) {
  EXPECT_EQ(StringFits("abc", 4), 1);
  EXPECT_EQ(StringFits("abc", 3), 0);
  EXPECT_EQ(StringFits("", 1), 1);
  EXPECT_EQ(StringFits("", 0), 0);
  EXPECT_EQ(StringFits(nullptr, 10), 0);
  EXPECT_EQ(StringFits("a", -1), 0);
}

TEST(DebugPrintTest, LongMessagesAreCutAtTheirLimits) {
  testing::DebugCapture capture;
  const std::string message(2000, 'm');
  DebugPrint("%s", message.c_str());
  DebugPrintBounded("%s", message.c_str());
  const auto messages = capture.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], message.substr(0, 1023));
  // The message exceeds both limits, and the bounded print keeps one character fewer than the
  // plain one, 1022 against 1023.
  EXPECT_EQ(messages[1], message.substr(0, 1022));
}

TEST(BoundedStringTableTest, HoldsTheFourRoutinesInOrder) {
  // BoundedAppend and BoundedCopy are called with the same kinds of arguments, so the compiler
  // might accept them swapped; comparing addresses field by field catches that.
  EXPECT_EQ(kBoundedStringTable.format_v, &BoundedFormatV);
  EXPECT_EQ(kBoundedStringTable.append, &BoundedAppend);
  EXPECT_EQ(kBoundedStringTable.copy_n, &BoundedCopyN);
  EXPECT_EQ(kBoundedStringTable.copy, &BoundedCopy);
}

}  // namespace
}  // namespace orvak
