// One file, one reading: the INI store's cache mode and direct mode read the
// same sections, keys and values of a file, a write in one mode is read back
// in the other, and a flush changes only the line it must. Through the real
// modules, on real files; under Wine the direct reads are the system's.
#include <stdint.h>
#include <stdlib.h>

#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "inifile/ini_store_test_env.h"
#include "orvak/ini_store.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

using namespace std::string_literals;

constexpr int32_t kDirect = 0;
constexpr int32_t kCache = 1;

struct Read {
  int32_t result = 0;
  std::string text;
  bool operator==(const Read& other) const { return result == other.result && text == other.text; }
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
  return out << read.result << " \"" << Escaped(read.text) << "\"";
}

class IniModesTest : public IniStoreFixture {
 protected:
  // Reads key of section in the given mode into a buffer of capacity bytes
  // that holds "old"; a miss copies "<default>". The file is closed again.
  Read ReadIn(int32_t mode, const char* section, const char* key, int32_t capacity = 4096) {
    store_->SetCacheMode(mode);
    Read read;
    if (store_->SetFileSection(file_.c_str(), section) != 1) return Read{-1, "select failed"};
    read.result = ReadText(key, read.text, capacity, "<default>", "old");
    if (mode == kCache) store_->CloseFile();
    return read;
  }
  // Writes key=value into section in the given mode (closing in cache mode):
  // the write's result, or -1 when the flush failed.
  int32_t WriteIn(int32_t mode, const char* section, const char* key, const char* value) {
    store_->SetCacheMode(mode);
    if (store_->SetFileSection(file_.c_str(), section) != 1) return -1;
    const int32_t result = store_->WriteString(key, value);
    if (mode == kCache && store_->CloseFile() != 1) return -1;
    return result;
  }
  Read Found(const std::string& text) { return Read{1, text}; }
  Read Missing() { return Read{0, "<default>"}; }
};

struct ReadingCase {
  const char* what;
  std::string content;
  const char* section;
  const char* key;
  const char* value;  // null: not found
};

// Lines that the direct read (and Windows) understands in its own way; the
// cache used to read several of them differently, and a cache write to such
// a section went to a second header that direct reads never reach.
const ReadingCase kReadings[] = {
    {"a UTF-8 byte order mark before the first header", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k",
     "1"},
    {"blanks inside the brackets", "[ S ]\r\nk=1\r\n", "S", "k", "1"},
    {"a comment after the header", "[S] ; comment\r\nk=1\r\n", "S", "k", "1"},
    {"text after the last bracket", "[S]x\r\nk=1\r\n", "S", "k", "1"},
    {"a tab-indented header", "\t[S]\r\nk=1\r\n", "S", "k", "1"},
    {"a tab before the equals sign", "[S]\r\nk\t=\t1\r\n", "S", "k", "1"},
    {"a section named in other letter case", "[General]\r\nk=1\r\n", "general", "k", "1"},
    {"a double-quoted value", "[S]\r\nk=\"a b\"\r\n", "S", "k", "a b"},
    {"a single-quoted value", "[S]\r\nk=' a '\r\n", "S", "k", " a "},
    {"blanks around key and value", "[S]\r\n  k  =  v w  \r\n", "S", "k", "v w"},
    {"a second equals sign", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
    {"a bracket inside the name", "[a]b]\r\nk=1\r\n", "a]b", "k", "1"},
    {"a header without its bracket is an ordinary line", "[S\r\nk=1\r\n", "S", "k", nullptr},
    {"the line after such a line stays in its section", "[T]\r\n[S\r\nk=1\r\n", "T", "k", "1"},
    {"a comment is no key", "[S]\r\n; k=1\r\nk=2\r\n", "S", "k", "2"},
    {"a key without a value hides a later one", "[S]\r\nk\r\nk=2\r\n", "S", "k", nullptr},
    {"the first section of a name is the one read", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "1"},
    {"a key only in a later duplicate is not found", "[S]\r\n[T]\r\n[S]\r\nk=2\r\n", "S", "k",
     nullptr},
    {"keys before the first header are not found", "k=0\r\n[S]\r\nj=1\r\n", "S", "k", nullptr},
    {"a value stops at a NUL byte", "[S]\r\nk=ab\0cd\r\n"s, "S", "k", "ab"},
    {"lone LF and CR line ends", "[S]\nj=0\rk=1\n", "S", "k", "1"},
    {"an empty value", "[S]\r\nk=\r\n", "S", "k", ""},
    {"a line starting with '=' has the empty key", "[S]\r\n; c\r\n=v\r\n", "S", "", "v"},
};

TEST_F(IniModesTest, BothModesReadOneFileAlike) {
  for (const ReadingCase& c : kReadings) {
    dir_.Write("store.ini", c.content);
    const Read expected = c.value != nullptr ? Found(c.value) : Missing();
    EXPECT_EQ(ReadIn(kDirect, c.section, c.key), expected) << c.what;
    EXPECT_EQ(ReadIn(kCache, c.section, c.key), expected) << c.what;
  }
}

// A cache write to the section goes where a direct read finds it: exactly
// one line of the file changes (or is added), and both modes read the new
// value.
TEST_F(IniModesTest, ACacheWriteIsReadBackInDirectMode) {
  for (const ReadingCase& c : kReadings) {
    if (*c.key == '\0') continue;  // no write stores an empty key
    dir_.Write("store.ini", c.content);
    ASSERT_EQ(WriteIn(kCache, c.section, c.key, "new"), 1) << c.what;
    const std::string after = ReadFileText(file_);
    // One line changed or added; a section the file lacks adds its header.
    size_t added = 0;
    const LineEdit edit = EditBetween(c.content, after, &added);
    const bool one_line = edit == LineEdit::kReplaced || (edit == LineEdit::kAdded && added == 1) ||
                          (c.value == nullptr && edit == LineEdit::kAdded && added == 2);
    EXPECT_TRUE(one_line) << c.what << ": " << Escaped(after);
    EXPECT_EQ(ReadIn(kDirect, c.section, c.key), Found("new")) << c.what;
    EXPECT_EQ(ReadIn(kCache, c.section, c.key), Found("new")) << c.what;
  }
}

// Values longer than the store's working buffers read alike in both modes:
// found, and delivered whenever they fit; one that fits no working buffer
// leaves the caller's buffer as it was.
TEST_F(IniModesTest, LongValuesReadAlikeInBothModes) {
  const size_t lengths[] = {600, 1023, 1024, 1500, 2047, 2048, 3000, 5000};
  for (const size_t length : lengths) {
    const std::string value(length, 'v');
    dir_.Write("store.ini", "[S]\r\nk=" + value + "\r\n");
    const Read expected = length < 1024 ? Found(value) : Found("old");
    EXPECT_EQ(ReadIn(kDirect, "S", "k", 8192), expected) << length;
    EXPECT_EQ(ReadIn(kCache, "S", "k", 8192), expected) << length;
  }
}

// Blanks and quotes around a value are kept: each mode writes the value so
// that either mode reads it back exactly, also after the file was flushed.
TEST_F(IniModesTest, BlanksAndQuotesAroundValuesSurviveEitherMode) {
  const char* const values[] = {" a",   "a ", "\ta\t", " ", "\"q\"",   "'q'",
                                "\"q'", "\"", "x y",   "'", " \"a\" ", ""};
  for (const int32_t writer : {kDirect, kCache}) {
    for (const char* value : values) {
      dir_.Write("store.ini", "[S]\r\nk=old\r\n");
      ASSERT_EQ(WriteIn(writer, "S", "k", value), 1) << writer << " [" << value << "]";
      for (const int32_t reader : {kDirect, kCache}) {
        EXPECT_EQ(ReadIn(reader, "S", "k"), Found(value))
            << "written in " << writer << ", read in " << reader << ": [" << value << "] as "
            << Escaped(ReadFileText(file_));
      }
    }
  }
}

struct NameCase {
  const char* what;
  const char* section;
  const char* key;
  int32_t stored;  // 1: written and read back in both modes; 0: refused
};

// Accepted is what the file holds and reads back exactly; refused is what
// would change the file's structure or be lost to every read.
const NameCase kNames[] = {
    {"a bracket inside the section name", "s]x", "k", 1},
    {"a section name ending in a bracket", "s]", "k", 1},
    {"a section name starting with a bracket", "[s", "k", 1},
    {"a bracket inside the key", "s", "k]x", 1},
    {"an empty section name", "", "k", 0},
    {"a blank section name", " \t", "k", 0},
    {"an empty key", "s", "", 0},
    {"a key with an equals sign", "s", "k=x", 0},
    {"a key starting with a bracket", "s", "[k", 0},
    // A ';' line is a comment to every reader: the value would be lost.
    {"a key starting with a semicolon", "s", ";k", 0},
    {"a line break in the section name", "s\r\n[t]", "k", 0},
};

TEST_F(IniModesTest, NamesTheFileCanHoldAreAcceptedInBothModes) {
  for (const NameCase& c : kNames) {
    for (const int32_t writer : {kDirect, kCache}) {
      const std::string content = "[s]\r\nother=1\r\n";
      dir_.Write("store.ini", content);
      EXPECT_EQ(WriteIn(writer, c.section, c.key, "v"), c.stored) << c.what << " in " << writer;
      if (c.stored == 0) {
        EXPECT_EQ(ReadFileText(file_), content) << c.what << " in " << writer;
        continue;
      }
      for (const int32_t reader : {kDirect, kCache}) {
        EXPECT_EQ(ReadIn(reader, c.section, c.key), Found("v"))
            << c.what << ": written in " << writer << ", read in " << reader;
      }
    }
  }
}

// Random files and one change: the flush changes exactly the one line the
// change is about (none for the deletion of a missing key), and a direct
// read of the flushed file gives what the cache read before the flush.
class GeneratedFiles {
 public:
  explicit GeneratedFiles(uint32_t seed) : random_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // A file of headers (repeated ones, other letter case, blanks, comments
  // after them, ones without ']'), entries (keys spelled in several ways,
  // quoted and spaced values, NUL bytes, long values), entries without '=',
  // comments, blank lines, long lines, a byte order mark, and every kind of
  // line end, with or without a final one. headers: the section names it
  // holds headers of.
  std::string File(std::vector<std::string>* headers) {
    static const char* const kHeaders[] = {"[A]", "[a]", " [B] ",   "\t[C] ; note", "[ D ]", "[E]x",
                                           "[A",  "[x",  "[b]junk", "[ C ]",        "[]"};
    static const char* const kHeaderNames[] = {"A", "A", "B", "C", "D", "E", "", "", "B", "C", ""};
    static const char* const kKeys[] = {"k%d", "K%d", " k%d ", "k%d\t", "\tk%d"};
    static const char* const kEquals[] = {"=", " = ", "\t=\t", "= "};
    static const char* const kBreaks[] = {"\r\n", "\n", "\r"};
    const int style = Below(4);  // one kind of line end, or mixed (3)
    std::string text = Below(4) == 0 ? "\xEF\xBB\xBF" : "";
    const int lines = Below(40);
    for (int i = 0; i < lines; ++i) {
      std::string line;
      const int kind = Below(12);
      if (kind < 2) {
        const int h = Below(11);
        line = kHeaders[h];
        if (h != 6 && h != 7 && h != 10) headers->push_back(kHeaderNames[h]);
      } else if (kind < 7) {
        char key[16];
        snprintf(key, sizeof(key), kKeys[Below(5)], Below(6));
        line = std::string(key) + kEquals[Below(4)] + Value(i);
      } else if (kind == 7) {
        line = Below(2) == 0 ? "k" + std::to_string(Below(6)) : "no equals " + std::to_string(i);
      } else if (kind == 8) {
        line = Below(2) == 0 ? "; comment " + std::to_string(i) : ";k1=commented";
      } else if (kind == 9) {
        line = Below(2) == 0 ? "" : " \t ";
      } else if (kind == 10) {
        line = "line" + std::string(static_cast<size_t>(1000 + Below(3000)), 'x');
      } else {
        line = "junk\0junk"s + std::to_string(i);
      }
      text += line + kBreaks[style < 3 ? style : Below(3)];
    }
    if (Below(3) == 0 && !text.empty() && (text.back() == '\n' || text.back() == '\r')) {
      text.pop_back();
      if (!text.empty() && text.back() == '\r') text.pop_back();
    }
    return text;
  }

 private:
  std::string Value(int i) {
    switch (Below(8)) {
      case 0:
        return "\"quoted " + std::to_string(i) + "\"";
      case 1:
        return "'" + std::to_string(i) + "'";
      case 2:
        return "spaced " + std::to_string(i) + "  ";
      case 3:
        return "a=b" + std::to_string(i);
      case 4:
        return std::string(static_cast<size_t>(500 + Below(3000)), 'L');
      case 5:
        return "ab\0cd"s + std::to_string(i);
      case 6:
        return "";
      default:
        return "v" + std::to_string(i);
    }
  }

  std::mt19937 random_;
};

uint32_t TestSeed() {
  const char* forced = getenv("ORVAK_TEST_SEED");
  if (forced != nullptr) return static_cast<uint32_t>(strtoul(forced, nullptr, 10));
  return std::random_device()();
}

TEST_F(IniModesTest, OneChangeChangesOneLineAndBothModesReadTheFlushedFile) {
  const uint32_t seed = TestSeed();
  std::cout << "seed " << seed << " (ORVAK_TEST_SEED=" << seed << " repeats this run)\n";
  RecordProperty("seed", std::to_string(seed));
  GeneratedFiles files(seed);
  static const char* const kProbes[] = {"k0", "k1", "K2", " k3 ", "k4", "k5", "k6", "no equals 3"};
  for (int round = 0; round < 150; ++round) {
    std::vector<std::string> headers;
    const std::string content = files.File(&headers);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ": " +
                 Escaped(content));
    dir_.Write("store.ini", content);
    const std::string section = headers.empty() ? "A" : headers[files.Below(headers.size())];
    std::string key = "k" + std::to_string(files.Below(7));
    if (files.Below(3) == 0) key = " " + key + " ";
    const bool remove = files.Below(3) == 0;
    const std::string value =
        files.Below(4) == 0 ? " w" + std::to_string(round) + " " : "w" + std::to_string(round);

    // The change in cache mode; what the cache reads afterwards.
    store_->SetCacheMode(kCache);
    ASSERT_EQ(store_->SetFileSection(file_.c_str(), section.c_str()), 1);
    const int32_t result = remove ? store_->DeleteKey(nullptr, nullptr, key.c_str())
                                  : store_->WriteString(key.c_str(), value.c_str());
    std::vector<Read> cached;
    for (const char* probe : kProbes) {
      Read read;
      read.result = ReadText(probe, read.text, 8192, "<default>", "old");
      cached.push_back(read);
    }
    ASSERT_EQ(store_->CloseFile(), 1);

    const std::string after = ReadFileText(file_);
    size_t added = 0;
    const LineEdit edit = EditBetween(content, after, &added);
    if (remove && result == 0) {
      EXPECT_EQ(Escaped(after), Escaped(content)) << "a deletion of a missing key";
    } else if (remove) {
      EXPECT_EQ(edit, LineEdit::kRemoved) << "deleted " << key << ": " << Escaped(after);
    } else {
      ASSERT_EQ(result, 1);
      // A section the file lacks comes with its header.
      const bool one_line = edit == LineEdit::kReplaced ||
                            (edit == LineEdit::kAdded && added == (headers.empty() ? 2u : 1u));
      EXPECT_TRUE(one_line) << "set " << key << " in [" << section << "]: " << Escaped(after);
    }
    for (size_t i = 0; i < cached.size(); ++i) {
      EXPECT_EQ(ReadIn(kDirect, section.c_str(), kProbes[i], 8192), cached[i])
          << "[" << section << "] " << kProbes[i] << " after "
          << (remove ? "deleting " : "setting ") << key << ": " << Escaped(after);
    }
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace orvak::testing
