// The INI store in cache mode through the real modules: loading, lookup,
// update, close and flush; the file kept line for line; duplicate headers;
// the loader on odd line ends; two caches of one file losing nothing; a
// round trip of random files.
#include <stdint.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "inifile/ini_store_test_env.h"
#include "orvak/ini_store.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

using namespace std::string_literals;

class IniCacheTest : public IniStoreFixture {
 protected:
  // Writes content as the file, turns cache mode on and selects it.
  void LoadText(const std::string& content, const char* section = "Main") {
    dir_.Write("store.ini", content);
    store_->SetCacheMode(1);
    Select(section);
  }
  std::string Value(const char* key) {
    std::string text;
    return ReadText(key, text, 2048, "<none>") == 1 ? text : "<none>";
  }
  std::vector<std::string> CachedSections() {
    const int32_t n = store_->EnumSections(file_.c_str(), nullptr, 0);
    std::vector<SectionNameRecord> records(static_cast<size_t>(n));
    std::vector<std::string> names;
    const int32_t filled = store_->EnumSections(file_.c_str(), records.data(), n);
    for (int32_t i = 0; i < filled; ++i) names.push_back(records[i].name);
    return names;
  }
  std::vector<std::pair<std::string, std::string>> CachedKeys(const char* section) {
    const int32_t n = store_->EnumKeys(file_.c_str(), section, nullptr, 0);
    std::vector<KeyValueRecord> records(static_cast<size_t>(n));
    std::vector<std::pair<std::string, std::string>> keys;
    const int32_t filled = store_->EnumKeys(file_.c_str(), section, records.data(), n);
    for (int32_t i = 0; i < filled; ++i) keys.emplace_back(records[i].key, records[i].value);
    return keys;
  }
  // Loads content, changes nothing but one key (when key is not null),
  // closes: the file afterwards.
  std::string Flushed(const std::string& content, const char* key = nullptr,
                      const char* value = nullptr) {
    LoadText(content);
    if (key != nullptr) {
      EXPECT_EQ(store_->WriteString(key, value), 1);
    }
    EXPECT_EQ(store_->CloseFile(), 1);
    return ReadFileText(file_);
  }
};

struct LookupCase {
  const char* what;
  const char* content;
  const char* section;
  const char* key;
  const char* value;  // "<none>": not found
};

const LookupCase kLookups[] = {
    {"keys before any header are not loaded", "k=1\r\n[Main]\r\nx=2\r\n", "Main", "k", "<none>"},
    {"a header with spaces around it", "  [General]  \r\nk=1\r\n", "General", "k", "1"},
    {"a line without its closing bracket is no header", "[General\r\nk=1\r\n", "Genera", "k",
     "<none>"},
    {"the value runs from the first equals sign", "[Main]\r\nk = a=b \r\n", "Main", "k", "a=b"},
    {"keys match ignoring case", "[Main]\r\nKey=1\r\n", "Main", "kEY", "1"},
    {"keys match ignoring surrounding spaces", "[Main]\r\n  key  =1\r\n", "Main", " key ", "1"},
    {"the first of two equal keys wins", "[Main]\r\nk=1\r\nK=2\r\n", "Main", "k", "1"},
    {"section names match ignoring case", "[main]\r\nk=1\r\n", "Main", "k", "1"},
    {"a comment is no key", "[Main]\r\n; k=1\r\n", "Main", "k", "<none>"},
    {"an empty key finds no comment line", "[Main]\r\n;comment\r\n", "Main", "", "<none>"},
    {"only the first of repeated headers is read", "[Main]\r\na=1\r\n[X]\r\n[Main]\r\nb=2\r\n",
     "Main", "b", "<none>"},
    {"lone LF line ends", "[Main]\na=1\nb=2\n", "Main", "b", "2"},
    {"lone CR line ends", "[Main]\ra=1\rb=2\r", "Main", "b", "2"},
    {"a value of 600 characters reads whole", "[Main]\r\nk=" /* filled in by the test */, "Main",
     "k", "<long>"},
};

TEST_F(IniCacheTest, LoadedFilesAnswerLookups) {
  const std::string long_value(600, 'v');
  for (const LookupCase& c : kLookups) {
    std::string content = c.content;
    std::string expected = c.value;
    if (expected == "<long>") {
      content += long_value + "\r\n";
      expected = long_value;
    }
    LoadText(content, c.section);
    EXPECT_EQ(Value(c.key), expected) << c.what;
    EXPECT_EQ(store_->CloseFile(), 1) << c.what;
  }
}

TEST_F(IniCacheTest, RecordsOfOddLinesListAsTheLoaderHoldsThem) {
  LoadText("[Main]\r\n=lead\r\n  ; note  \r\n\r\n   \r\nk=v\r\n[Empty]\r\n[Next]\r\nz=1");
  using Keys = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(CachedKeys("Main"), (Keys{{"", "lead"}, {"", "; note"}, {"k", "v"}}));
  EXPECT_EQ(CachedKeys("Empty"), Keys{});
  EXPECT_EQ(CachedSections(), (std::vector<std::string>{"Main", "Empty", "Next"}));
}

TEST_F(IniCacheTest, CloseWithoutChangeLeavesTheFileAndASecondCloseGivesZero) {
  const std::string content = "; top\n[Main]\n\nk = 1\n";
  LoadText(content);
  const auto before = std::filesystem::last_write_time(file_);
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), content);
  EXPECT_EQ(std::filesystem::last_write_time(file_), before);
  EXPECT_EQ(store_->CloseFile(), 0);
}

TEST_F(IniCacheTest, ReadsAndWritesWorkOnMemoryUntilClose) {
  LoadText("[Main]\r\nk=1\r\n");
  ASSERT_EQ(store_->WriteString("k", "2"), 1);
  ASSERT_EQ(store_->WriteInt("n", -5), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=1\r\n");
  EXPECT_EQ(Value("k"), "2");
  int32_t n = 0;
  EXPECT_EQ(store_->ReadInt("n", &n, 0), 1);
  EXPECT_EQ(n, -5);
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=2\r\nn=-5\r\n");
}

TEST_F(IniCacheTest, AKeyInANewSectionGoesToTheEnd) {
  LoadText("[A]\r\na=1\r\n[B]\r\nb=2\r\n", "New");
  ASSERT_EQ(store_->WriteString("k", "v"), 1);
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[A]\r\na=1\r\n[B]\r\nb=2\r\n[New]\r\nk=v\r\n");
}

TEST_F(IniCacheTest, AMissingFileIsCreatedByTheFlush) {
  store_->SetCacheMode(1);
  Select();
  EXPECT_EQ(Value("k"), "<none>");
  ASSERT_EQ(store_->WriteString("k", "v"), 1);
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=v\r\n");
}

TEST_F(IniCacheTest, SelectingAnotherFileWritesTheFirstBack) {
  LoadText("[Main]\r\nk=1\r\n");
  ASSERT_EQ(store_->WriteString("k", "2"), 1);
  const std::string other = dir_.File("other.ini");
  ASSERT_EQ(store_->SetFileSection(other.c_str(), "Main"), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=2\r\n");
  EXPECT_EQ(Value("k"), "<none>");
  // The same file again loads nothing anew.
  ASSERT_EQ(store_->WriteString("o", "1"), 1);
  ASSERT_EQ(store_->SetFileSection(other.c_str(), "Main"), 1);
  EXPECT_EQ(Value("o"), "1");
}

TEST_F(IniCacheTest, KeysTheFileCannotHoldAreRefused) {
  LoadText("[Main]\r\n;comment\r\nk=1\r\n");
  EXPECT_EQ(store_->WriteString("", "x"), 0);
  EXPECT_EQ(store_->WriteString("  ", "x"), 0);
  EXPECT_EQ(store_->WriteString(std::string(128, 'k').c_str(), "x"), 0);
  EXPECT_EQ(store_->WriteString("a=b", "x"), 0);
  EXPECT_EQ(store_->WriteString("[x", "x"), 0);
  EXPECT_EQ(store_->WriteString("k", "line\nbreak"), 0);
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\n;comment\r\nk=1\r\n");
}

TEST_F(IniCacheTest, EncryptedValuesRoundTripThroughTheFile) {
  store_->SetEncrypt(1);
  store_->SetCacheMode(1);
  Select();
  const std::string long_value(300, 'x');  // a ciphertext of more than 511 hex digits
  ASSERT_EQ(store_->WriteString("secret", "plain text"), 1);
  ASSERT_EQ(store_->WriteString("long", long_value.c_str()), 1);
  EXPECT_EQ(Value("long"), long_value);
  ASSERT_EQ(store_->CloseFile(), 1);
  const std::string file = ReadFileText(file_);
  EXPECT_EQ(file.find("plain"), std::string::npos);
  ASSERT_EQ(store_->SetFileSection(file_.c_str(), "Main"), 1);
  EXPECT_EQ(Value("secret"), "plain text");
  EXPECT_EQ(Value("long"), long_value);
}

// Every line the cache did not change comes back byte for byte, with its
// own line end; only the changed record's value is new.
TEST_F(IniCacheTest, UnchangedLinesSurviveAFlushByteForByte) {
  const std::string long_line = "long=" + std::string(3000, 'L');
  const std::string long_key = std::string(200, 'K') + "=kv";
  const std::string long_value = "lv=" + std::string(800, 'V');
  const std::string long_header = "[" + std::string(300, 'H') + "]";
  const std::string content =
      "preamble line\n"
      "pre=1\r\n"
      "\r\n"
      "[Main]\r\n"
      "  spaced   =   \"quoted value\"  \r\n"
      "tab\t=\tvalue\t\r\n"
      "; comment line\r"
      "no equals sign here\n"
      "   \r\n"
      "change me = old\r\n" +
      long_line + "\r\n" + long_key + "\r\n" + long_value + "\r\n" + long_header + "\r\n" + "h=1";
  std::string expected = content;
  expected.replace(expected.find("change me = old"), 15, "change me = new");
  EXPECT_EQ(Flushed(content, "CHANGE ME", "new"), expected);
  // Once more without a change: the same file.
  EXPECT_EQ(Flushed(expected, "change me", "new"), expected);
}

// A repeated header stays where it is: reads and writes use the first
// section of the name, as direct reads do, and nothing moves.
TEST_F(IniCacheTest, RepeatedHeadersStayWhereTheyAre) {
  const std::string content =
      "[A]\r\na=1\r\n[B]\r\nb=1\r\n[a]\r\na2=2\r\n;c\r\n[C]\r\n[A]\r\na3=3\r\n";
  LoadText(content, "A");
  EXPECT_EQ(CachedSections(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Value("a3"), "<none>");
  ASSERT_EQ(store_->WriteString("a", "9"), 1);
  ASSERT_EQ(store_->WriteString("a3", "4"), 1);
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_),
            "[A]\r\na=9\r\na3=4\r\n[B]\r\nb=1\r\n[a]\r\na2=2\r\n;c\r\n[C]\r\n[A]\r\na3=3\r\n");
}

TEST_F(IniCacheTest, TheLoaderEndsOnOddLineEnds) {
  const char* const contents[] = {
      "[A]",         "[A]\r[B]",        "[A]\n[B]",         "x\n[A",          "[", "[\r[\n[\r\n[",
      "[A]\rk=1\r[", "\r\n\r\n[A]\n\n", "[A]\nk=[x\n[[B]]", "[A]\r\r\r\n\n[",
  };
  for (const char* content : contents) {
    LoadText(content, "A");
    EXPECT_GE(store_->EnumSections(file_.c_str(), nullptr, 0), 0) << content;
    ASSERT_EQ(store_->WriteString("new", "1"), 1) << content;
    EXPECT_EQ(store_->CloseFile(), 1) << content;
    EXPECT_NE(ReadFileText(file_).find("new=1"), std::string::npos) << content;
  }
}

TEST_F(IniCacheTest, TwoCachesOfOneFileLoseNeitherChange) {
  LoadText("[Main]\r\nshared=0\r\n;kept\r\n[Gone]\r\nx=1\r\n");
  IIniStore* other = IniTestEnv::Get().host().Create();
  ASSERT_NE(other, nullptr);
  other->SetCacheMode(1);
  ASSERT_EQ(other->SetFileSection(file_.c_str(), "Main"), 1);
  ASSERT_EQ(store_->WriteString("mine", "1"), 1);
  ASSERT_EQ(store_->WriteString("shared", "mine"), 1);
  ASSERT_EQ(other->WriteString("theirs", "2"), 1);
  ASSERT_EQ(other->DeleteSection(file_.c_str(), "Gone", 1), 1);
  EXPECT_EQ(other->CloseFile(), 1);
  EXPECT_EQ(store_->CloseFile(), 1);
  other->Release(0);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nshared=mine\r\ntheirs=2\r\nmine=1\r\n;kept\r\n");
}

TEST_F(IniCacheTest, CacheModeOffKeepsTheCacheForLater) {
  LoadText("[Main]\r\nk=1\r\n");
  ASSERT_EQ(store_->WriteString("k", "2"), 1);
  store_->SetCacheMode(0);
  EXPECT_EQ(Value("k"), "1");  // direct: the file
  store_->SetCacheMode(1);
  EXPECT_EQ(Value("k"), "2");
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=2\r\n");
}

// A file selected while cache mode was off is not the loaded file: the
// loaded file's changes go back to the loaded file, never into it.
TEST_F(IniCacheTest, TheLoadedFileIsWrittenBackWhateverIsSelectedAtClose) {
  LoadText("[Main]\r\nk=1\r\n");
  ASSERT_EQ(store_->WriteString("k", "2"), 1);
  const std::string other = dir_.Write("other.ini", "[Main]\r\no=1\r\n");
  store_->SetCacheMode(0);
  ASSERT_EQ(store_->SetFileSection(other.c_str(), "Main"), 1);
  store_->SetCacheMode(1);
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=2\r\n");
  EXPECT_EQ(ReadFileText(other), "[Main]\r\no=1\r\n");
}

TEST_F(IniCacheTest, AFailedFlushLeavesTheFile) {
  LoadText("[Main]\r\nk=1\r\n");
  ASSERT_EQ(store_->WriteString("k", "2"), 1);
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read);
  EXPECT_EQ(store_->CloseFile(), 0);
  std::filesystem::permissions(file_, std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=1\r\n");
}

// The cache's key index against a pass over the records in order: random
// reads, writes and deletions of keys that differ in case and surrounding
// spaces, in a section that holds some of them more than once, give the
// first matching record's answer every time.
TEST_F(IniCacheTest, KeyLookupsMatchAPassInOrder) {
  struct Record {
    std::string key;  // as matched: trimmed, lower case
    std::string value;
  };
  const auto matched = [](std::string key) {
    key = key.substr(key.find_first_not_of(' '));
    key = key.substr(0, key.find_last_not_of(' ') + 1);
    for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return key;
  };
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  const char* const spellings[] = {"k%d", "K%d", " k%d ", "k%d  "};
  std::string content = "[Main]\r\n";
  std::vector<Record> model;
  for (int i = 0; i < 400; ++i) {
    char key[16];
    snprintf(key, sizeof(key), spellings[i % 4], std::uniform_int_distribution<int>(0, 99)(random));
    content += std::string(key) + "=v" + std::to_string(i) + "\r\n";
    model.push_back({matched(key), "v" + std::to_string(i)});
  }
  LoadText(content);
  for (int step = 0; step < 3000; ++step) {
    char key[16];
    snprintf(key, sizeof(key), spellings[step % 4],
             std::uniform_int_distribution<int>(0, 119)(random));
    const std::string wanted = matched(key);
    auto first = std::find_if(model.begin(), model.end(),
                              [&](const Record& record) { return record.key == wanted; });
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
      case 0:
        ASSERT_EQ(Value(key), first != model.end() ? first->value : "<none>") << step;
        break;
      case 1: {
        const std::string value = "w" + std::to_string(step);
        ASSERT_EQ(store_->WriteString(key, value.c_str()), 1);
        if (first != model.end()) {
          first->value = value;
        } else {
          model.push_back({wanted, value});
        }
        break;
      }
      default:
        ASSERT_EQ(store_->DeleteKey(nullptr, nullptr, key), first != model.end() ? 1 : 0) << step;
        if (first != model.end()) model.erase(first);
        break;
    }
  }
  ASSERT_EQ(store_->EnumKeys(file_.c_str(), "Main", nullptr, 0),
            static_cast<int32_t>(model.size()));
}

// Random files of headers (repeated ones too), records, comments, blank and
// long lines and every kind of line end: after one flush the file is
// stable, and no non-blank line of the input is lost.
TEST_F(IniCacheTest, RandomFilesRoundTrip) {
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\n", "\r\r\n"};
  const char* const headers[] = {"[A]", "[b]", " [A] ", "[A", "[]", "[C]x"};
  for (int round = 0; round < 60; ++round) {
    std::string content;
    std::vector<std::string> lines;
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < count; ++i) {
      std::string line;
      switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0:
          line = headers[std::uniform_int_distribution<int>(0, 5)(random)];
          break;
        case 1:
          line = "k" + std::to_string(i % 7) + " = v" + std::to_string(i);
          break;
        case 2:
          line = "; comment " + std::to_string(i);
          break;
        case 3:
          line = "   ";
          break;
        case 4:
          line = "x" + std::string(std::uniform_int_distribution<int>(1000, 2100)(random), 'y');
          break;
        case 5:
          line = "\tno equals " + std::to_string(i);
          break;
        default:
          line = "=" + std::to_string(i);
          break;
      }
      lines.push_back(line);
      content += line + ends[std::uniform_int_distribution<int>(0, 4)(random)];
    }
    if (std::uniform_int_distribution<int>(0, 1)(random) == 1 && !content.empty()) {
      content.pop_back();  // no line end at the end
    }
    const std::string once = Flushed(content, "k1", "changed");
    const std::string twice = Flushed(once, "k1", "changed");
    ASSERT_EQ(once, twice) << "round " << round;
    std::set<std::string> headers_seen;
    for (const std::string& line : lines) {
      const size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos) continue;  // blank lines are dropped
      if (line[first] == '[') {
        // A repeated header merges into the first one of its name.
        const std::string trimmed = line.substr(first, line.find_last_not_of(' ') - first + 1);
        const std::string name = trimmed.size() < 2 ? "" : trimmed.substr(1, trimmed.size() - 2);
        if (!headers_seen.insert(name).second) continue;
      }
      EXPECT_NE(once.find(line), std::string::npos) << "round " << round << ": " << line;
    }
  }
}

struct FlushCase {
  const char* what;
  std::string content;
  const char* section;
  const char* key;
  const char* value;  // null: the key is deleted
  std::string expected;
};

// A flush changes only the lines it must: untouched lines keep their bytes
// and line ends, blank lines and comments stay where they were, a new
// record takes the file's line ends, a deleted key takes just its line.
const FlushCase kFlushes[] = {
    {"LF line ends and blank lines stay", "; top\n\n[Main]\nk=1\n\nj = 2\n", "Main", "k", "9",
     "; top\n\n[Main]\nk=9\n\nj = 2\n"},
    {"a new key goes after the section's last entry, with LF", "[Main]\nk=1\n\n[B]\nb=1\n", "Main",
     "n", "1", "[Main]\nk=1\nn=1\n\n[B]\nb=1\n"},
    {"a new key with lone CR line ends", "[Main]\rk=1\r", "Main", "n", "1", "[Main]\rk=1\rn=1\r"},
    {"mixed line ends: each line keeps its own", "[Main]\r\nk=1\nj=2\r", "Main", "j", "3",
     "[Main]\r\nk=1\nj=3\r"},
    {"a deleted key takes just its line", "[Main]\nk=1\n; note\nj=2\n", "Main", "k", nullptr,
     "[Main]\n; note\nj=2\n"},
    {"no final line end: a changed value", "[Main]\nk=1", "Main", "k", "2", "[Main]\nk=2"},
    {"no final line end: a new key", "[Main]\nk=1", "Main", "n", "1", "[Main]\nk=1\nn=1\n"},
    {"a new section in an LF file", "[A]\na=1\n", "New", "k", "v", "[A]\na=1\n[New]\nk=v\n"},
    {"spacing before the value stays", "\n[Main]\n  ; c\n\tk = 1  \n\n", "Main", "k", "2",
     "\n[Main]\n  ; c\n\tk = 2\n\n"},
    {"a line without an equals sign gets one", "[Main]\r\nk\r\n", "Main", "k", "1",
     "[Main]\r\nk=1\r\n"},
    {"outer blanks of a value are kept in quotes", "[Main]\n", "Main", "k", " a ",
     "[Main]\nk=\" a \"\n"},
    {"a byte order mark stays", "\xEF\xBB\xBF[Main]\nk=1\n", "Main", "k", "2",
     "\xEF\xBB\xBF[Main]\nk=2\n"},
};

TEST_F(IniCacheTest, AFlushChangesOnlyTheLinesItMust) {
  for (const FlushCase& c : kFlushes) {
    LoadText(c.content, c.section);
    const int32_t result = c.value != nullptr ? store_->WriteString(c.key, c.value)
                                              : store_->DeleteKey(nullptr, nullptr, c.key);
    EXPECT_EQ(result, 1) << c.what;
    EXPECT_EQ(store_->CloseFile(), 1) << c.what;
    EXPECT_EQ(Escaped(ReadFileText(file_)), Escaped(c.expected)) << c.what;
  }
}

TEST_F(IniCacheTest, NulBytesStayInTheirLines) {
  const std::string content = "[Main]\nk1=ab\0cd-tail\n;x\0y\nk2=x\n"s;
  LoadText(content);
  EXPECT_EQ(Value("k1"), "ab");  // a read stops at the NUL, as a direct read does
  ASSERT_EQ(store_->WriteString("k2", "y"), 1);
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(Escaped(ReadFileText(file_)), Escaped("[Main]\nk1=ab\0cd-tail\n;x\0y\nk2=y\n"s));
}

// A UTF-16 file holds no text the store can read: no write or deletion
// changes it, and the log says why.
TEST_F(IniCacheTest, AFileThatIsNoNarrowTextIsNeverRewritten) {
  const std::string content =
      "\xFF\xFE[\0M\0a\0i\0n\0]\0\r\0\n\0k\0=\0"
      "1\0\r\0\n\0"s;
  LoadText(content);
  EXPECT_EQ(Value("k"), "<none>");
  EXPECT_EQ(store_->WriteString("k", "2"), 0);
  EXPECT_EQ(store_->DeleteKey(nullptr, nullptr, "k"), 0);
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), "Main", 1), 0);
  EXPECT_EQ(store_->CopyCachedSection("Main", "Copy"), 0);
  store_->CloseFile();
  EXPECT_EQ(ReadFileText(file_), content);
  EXPECT_NE(NewLog().find("UTF-16"), std::string::npos) << NewLog();
}

// A '[' line without ']' is no header: it neither starts nor merges a
// section, and a cache write moves no key.
TEST_F(IniCacheTest, LinesWithoutClosingBracketStayWhereTheyAre) {
  const std::string content = "[A]\na=1\n[x\n[B]\nb=1\n[y\nc=1\n";
  LoadText(content, "A");
  ASSERT_EQ(store_->WriteString("n", "1"), 1);
  ASSERT_EQ(store_->SetFileSection(file_.c_str(), "B"), 1);
  EXPECT_EQ(Value("b"), "1");
  EXPECT_EQ(Value("c"), "1");
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[A]\na=1\n[x\nn=1\n[B]\nb=1\n[y\nc=1\n");
  store_->SetCacheMode(0);
  Select("B");
  EXPECT_EQ(Value("b"), "1");
  EXPECT_EQ(Value("c"), "1");
}

// Another writer's edit of the same size that puts the modification time
// back is still seen: the flush applies only this cache's change on top.
TEST_F(IniCacheTest, AnEditThatKeepsSizeAndTimeIsNotOverwritten) {
  dir_.Write("store.ini", "[Main]\r\nk=1\r\nj=1\r\n");
  // A time in whole seconds, which every file system and runtime sets exactly.
  const auto loaded_time = std::chrono::time_point_cast<std::chrono::seconds>(
      std::filesystem::last_write_time(file_) - std::chrono::hours(1));
  std::filesystem::last_write_time(file_, loaded_time);
  store_->SetCacheMode(1);
  Select();
  {
    std::ofstream edit(file_, std::ios::binary | std::ios::in | std::ios::out);
    edit.seekp(10);
    edit.put('2');
  }
  std::filesystem::last_write_time(file_, loaded_time);
  ASSERT_EQ(ReadFileText(file_), "[Main]\r\nk=2\r\nj=1\r\n");
  ASSERT_EQ(store_->WriteString("j", "5"), 1);
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=2\r\nj=5\r\n");
}

// After CloseFile nothing is loaded: a change either reaches the file or
// reports 0.
TEST_F(IniCacheTest, ChangesAfterCloseReachTheFileOrFail) {
  const std::string content = "[Main]\r\nk=1\r\n[T]\r\nt=1\r\n";
  LoadText(content);
  ASSERT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(store_->DeleteKey(file_.c_str(), "Main", "k"), 0);
  EXPECT_EQ(store_->DeleteKey(nullptr, nullptr, "k"), 0);
  EXPECT_EQ(store_->WriteString("n", "1"), 0);
  EXPECT_EQ(store_->CopyCachedSection("Main", "Copy"), 0);
  EXPECT_EQ(ReadFileText(file_), content);
  EXPECT_EQ(store_->DeleteSection(file_.c_str(), "T", 1), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=1\r\n");
  // Selected again: loaded, and changes work on the cache.
  Select();
  EXPECT_EQ(store_->WriteString("n", "1"), 1);
  EXPECT_EQ(store_->CloseFile(), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=1\r\nn=1\r\n");
}

}  // namespace
}  // namespace orvak::testing
