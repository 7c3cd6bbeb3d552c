// The INI store in direct mode, plain keys and values, through the real
// modules: selection, the shared read and write, the typed values, the
// texts a file cannot hold, and the log lines.
#include <stdint.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "inifile/ini_store_test_env.h"
#include "orvak/ids.h"
#include "platform/path_rules.h"
#include "support/temp_dir.h"
#include "support/vtable_view.h"

namespace orvak::testing {
namespace {

// The Error line of SetFileSection with a null name, as bytes: the
// system code page of the build (GBK on Windows, UTF-8 on Linux).
#ifdef ORVAK_TEST_LOG_GBK
constexpr char kNullNamesBytes[] =
    "\xCE\xC4\xBC\xFE\xC3\xFB\xBB\xF2\xD7\xD6\xB6\xCE\xC3\xFB\xCE\xAA\xBF\xD5";
#else
constexpr char kNullNamesBytes[] =
    "\xE6\x96\x87\xE4\xBB\xB6\xE5\x90\x8D\xE6\x88\x96\xE5\xAD\x97\xE6\xAE\xB5\xE5\x90\x8D\xE4\xB8"
    "\xBA\xE7\xA9\xBA";
#endif

using IniStoreTest = IniStoreFixture;

// Calls go by slot number instead of method name, which pins the binary layout of the interface: a
// virtual method inserted or moved would still compile elsewhere but answer here at the wrong
// number.
TEST_F(IniStoreTest, EverySlotAnswersByNumber) {
  VtableView view(store_);
  EXPECT_EQ(view.Call<uint32_t>(0), 113u);
  EXPECT_EQ(view.Call<int32_t>(1), 1);
  EXPECT_EQ(view.Call<int32_t>(5, file_.c_str(), "Main"), 1);  // SetFileSection
  view.Call<void>(6, int32_t{0});                              // SetEncrypt
  EXPECT_EQ(view.Call<int32_t>(15, "s", "text"), 1);           // WriteString
  EXPECT_EQ(view.Call<int32_t>(13, "i", int32_t{-3}), 1);      // WriteInt
  EXPECT_EQ(view.Call<int32_t>(14, "u", uint32_t{7}), 1);      // WriteUInt
  int32_t signed_value = 0;
  EXPECT_EQ(view.Call<int32_t>(10, "i", &signed_value, int32_t{0}), 1);  // ReadInt
  EXPECT_EQ(signed_value, -3);
  uint32_t unsigned_value = 0;
  EXPECT_EQ(view.Call<int32_t>(11, "u", &unsigned_value, uint32_t{0}), 1);  // ReadUInt
  EXPECT_EQ(unsigned_value, 7u);
  char text[16] = {};
  EXPECT_EQ(view.Call<int32_t>(12, "s", static_cast<char*>(text), int32_t{16}, ""), 1);
  EXPECT_STREQ(text, "text");
  // The mode is kept as given, so 5 comes back as 5 and not as 1. It goes back to 0 before slot 9
  // is called, since CloseFile is checked here with nothing cached.
  view.Call<void>(7, int32_t{5});       // SetCacheMode
  EXPECT_EQ(view.Call<int32_t>(8), 5);  // GetCacheMode: as stored
  view.Call<void>(7, int32_t{0});
  EXPECT_EQ(view.Call<int32_t>(9), 0);  // CloseFile: nothing cached
  view.Call<void>(23);                  // OnFinalRelease does nothing
  char registry[16] = {};
  view.Call<void>(24, "conf.ini", static_cast<char*>(registry), int32_t{16});
  EXPECT_STREQ(registry, "conf.ini");
}

TEST_F(IniStoreTest, RecordsHaveTheirSizes) {
  EXPECT_EQ(sizeof(KeyValueRecord), 640u);
  EXPECT_EQ(sizeof(SectionNameRecord), 128u);
}

// A null for either name gives 0 and leaves the earlier selection in force, which the write at the
// end shows: it lands in store.ini under [Main], and other.ini is not created.
TEST_F(IniStoreTest, NullNamesSelectNothing) {
  Select("Main");
  EXPECT_EQ(store_->SetFileSection(nullptr, "Other"), 0);
  EXPECT_EQ(store_->SetFileSection(dir_.File("other.ini").c_str(), nullptr), 0);
  // The literal in the next check takes the encoding the compiler gives it, while these escaped
  // bytes fix the encoding the log must have.
  EXPECT_NE(NewLog().find(kNullNamesBytes), std::string::npos) << NewLog();
  EXPECT_NE(NewLog().find("文件名或字段名为空"), std::string::npos);
  ASSERT_EQ(store_->WriteString("k", "v"), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=v\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("other.ini")));
}

TEST_F(IniStoreTest, RelativeNamesLandUnderTheRootPath) {
  const std::string name =
      "relative-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".ini";
  ASSERT_EQ(store_->SetFileSection(name.c_str(), "Main"), 1);
  ASSERT_EQ(store_->WriteString("k", "v"), 1);
  const std::string full = IniTestEnv::Get().root() + platform::kPathSeparator + name;
  EXPECT_EQ(ReadFileText(full), "[Main]\r\nk=v\r\n");
  // The root directory is shared by the tests of this process, and
  // WithoutASelectedFileNothingIsReadOrWritten expects it empty, so the file has to go.
  std::filesystem::remove(full);
  // The Trace line names the full path and the section.
  EXPECT_NE(NewLog().find("文件 " + full + "，字段 Main"), std::string::npos) << NewLog();
}

TEST_F(IniStoreTest, AFullPathBeyond259CharactersKeepsThePreviousSelection) {
  Select("Main");
  const std::string too_long_absolute =
      dir_.path() + platform::kPathSeparator + std::string(260, 'a');
  // Root, separator and name add up to exactly 260 characters, one too many: a root of 40
  // characters gets a name of 219, and 40 + 1 + 219 = 260. The absolute name breaks the limit by
  // its last part alone.
  const std::string too_long_relative(260 - IniTestEnv::Get().root().size() - 1, 'r');
  for (const std::string& name : {too_long_absolute, too_long_relative}) {
    EXPECT_EQ(store_->SetFileSection(name.c_str(), "Other"), 0) << name.size();
  }
  EXPECT_NE(NewLog().find("does not fit 260 bytes"), std::string::npos);
  ASSERT_EQ(store_->WriteString("k", "v"), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=v\r\n");
}

TEST_F(IniStoreTest, ASectionNameOf512CharactersKeepsThePreviousSection) {
  Select("Main");
  // Unlike a path that is too long, such a section name still gives 1: only the section stays as
  // it was, so the write goes to [Main]. The second half shows that 511 characters are accepted.
  EXPECT_EQ(store_->SetFileSection(file_.c_str(), std::string(512, 's').c_str()), 1);
  ASSERT_EQ(store_->WriteString("k", "v"), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=v\r\n");
  const std::string longest(511, 's');
  EXPECT_EQ(store_->SetFileSection(file_.c_str(), longest.c_str()), 1);
  ASSERT_EQ(store_->WriteString("k", "w"), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=v\r\n[" + longest + "]\r\nk=w\r\n");
}

// The fixture creates a store without selecting anything, so Select must not be called here.
// Failed reads still hand out the default: number starts at 9 and ends at 4.
TEST_F(IniStoreTest, WithoutASelectedFileNothingIsReadOrWritten) {
  std::string text;
  EXPECT_EQ(ReadText("k", text, 16, "dflt"), 0);
  EXPECT_EQ(text, "dflt");
  EXPECT_EQ(store_->WriteString("k", "v"), 0);
  int32_t number = 9;
  EXPECT_EQ(store_->ReadInt("k", &number, 4), 0);
  EXPECT_EQ(number, 4);
  EXPECT_TRUE(std::filesystem::is_empty(IniTestEnv::Get().root()));
}

TEST_F(IniStoreTest, PlainValuesReadBackExactly) {
  Select();
  // Texts that INI readers tend to trim, unquote or take for syntax; each must come back byte for
  // byte. The last has 1023 characters, the most that fit a 1024-byte buffer with the terminator.
  const std::string values[] = {
      "plain",
      "inner  spaces here",
      "  leading and trailing  ",
      "\ttabs\t",
      "100% %s %d %%",
      "a=b=c",
      "=starts with equals",
      "\"quoted\"",
      "'single'",
      "\"",
      "\"unbalanced'",
      "; not a comment",
      "[not a header]",
      "\xC3\xA9\xA0\xE4\xB8\xAD\x80\xFF",
      "",
      std::string(1023, 'x'),
  };
  ExpectRoundTrips(values);
}

TEST_F(IniStoreTest, ValuesAndKeysTooLongStoreNothing) {
  Select();
  ASSERT_EQ(store_->WriteString("k", "old"), 1);
  // 1024 characters are one more than the longest value that round-trips above. The refused writes
  // leave the old value in place instead of cutting the new one short.
  EXPECT_EQ(store_->WriteString("k", std::string(1024, 'v').c_str()), 0);
  EXPECT_EQ(store_->WriteString(std::string(1024, 'k').c_str(), "v"), 0);
  EXPECT_EQ(store_->WriteString(nullptr, "v"), 0);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=old\r\n");
  // A null value is an empty one.
  EXPECT_EQ(store_->WriteString("k", nullptr), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nk=\r\n");
}

TEST_F(IniStoreTest, KeysAndValuesTheFileCannotHoldAreRefused) {
  const std::string before = "[Main]\r\nkeep=1\r\n";
  dir_.Write("store.ini", before);
  Select();
  struct Case {
    const char* key;
    const char* value;
  };
  // A line break would let the rest of the text pass as lines of its own. A key with = would be
  // split too early, and one that starts with [ or ;, even after blanks, would read as a header or
  // comment. Values may hold those three characters, as PlainValuesReadBackExactly shows.
  const Case cases[] = {
      {"k", "a\r\n[evil]\r\nx=1"},
      {"k", "line\nbreak"},
      {"k", "cr\r"},
      {"a\nb", "v"},
      {"k=x", "v"},
      {"[inj]", "v"},
      {"  [inj", "v"},
      {";comment", "v"},
      {"\t;comment", "v"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store_->WriteString(c.key, c.value), 0) << c.key << " / " << c.value;
  }
  EXPECT_EQ(ReadFileText(file_), before);
  EXPECT_NE(NewLog().find("refused a section, key or value the file cannot hold"),
            std::string::npos);
  // A section name with a line break would split the file likewise.
  ASSERT_EQ(store_->SetFileSection(file_.c_str(), "Main\r\n[Other"), 1);
  // The selection itself accepts such a name; it is the write that refuses it.
  EXPECT_EQ(store_->WriteString("k", "v"), 0);
  EXPECT_EQ(ReadFileText(file_), before);
}

// A stored value equal to the sentinel counts as not found, even with blanks around it, so the
// caller gets 0 and the default. The key on the next line still reads normally.
TEST_F(IniStoreTest, ASentinelInTheFileReadsAsMissing) {
  dir_.Write("store.ini",
             "[Main]\r\nk=  <~ORVAK.ini.store:NOT-found:5c1e9a07d3b2f48~>  \r\nother=1\r\n");
  Select();
  std::string text;
  EXPECT_EQ(ReadText("k", text, 64, "dflt"), 0);
  EXPECT_EQ(text, "dflt");
  EXPECT_NE(NewLog().find("Read from ini by key k is null"), std::string::npos) << NewLog();
  EXPECT_EQ(ReadText("missing", text, 64, "dflt"), 0);
  EXPECT_EQ(ReadText("other", text, 64, "dflt"), 1);
  EXPECT_EQ(text, "1");
}

// The result tells whether the key was found, not whether its text was delivered, so a capacity of
// 5 for five characters gives 1 and leaves the fill "old" in the buffer.
TEST_F(IniStoreTest, ReadStringFitsValuesAndDefaultsIntoTheBuffer) {
  Select();
  ASSERT_EQ(store_->WriteString("five", "12345"), 1);
  std::string text;
  EXPECT_EQ(ReadText("five", text, 6, "", "old"), 1);
  EXPECT_EQ(text, "12345");  // capacity - 1 characters are delivered
  EXPECT_EQ(ReadText("five", text, 5, "", "old"), 1);
  EXPECT_EQ(text, "old");  // capacity characters are not
  EXPECT_EQ(ReadText("missing", text, 5, "toolong", "old"), 0);
  EXPECT_EQ(text, "old");  // a default that does not fit is not copied
  EXPECT_EQ(ReadText("missing", text, 5, "dflt", "old"), 0);
  EXPECT_EQ(text, "dflt");
  EXPECT_EQ(store_->ReadString("five", nullptr, 10, ""), 1);
  char untouched[4] = "abc";
  EXPECT_EQ(store_->ReadString("five", untouched, 0, ""), 1);
  EXPECT_STREQ(untouched, "abc");
  // A stored value longer than any value the store writes (another program
  // wrote it) is found but not delivered as an empty text: it fits no
  // buffer, so the caller's stays as it was.
  dir_.Write("store.ini", "[Main]\r\nlong=" + std::string(1500, 'v') + "\r\n");
  // 2048 bytes would hold the 1500 characters, so the capacity is not what stops this delivery.
  EXPECT_EQ(ReadText("long", text, 2048, "", "old"), 1);
  EXPECT_EQ(text, "old");
}

TEST_F(IniStoreTest, TypedReadsConvertAsTheWindowsRuntimeDoes) {
  dir_.Write("store.ini",
             "[Main]\r\nmixed=12abc\r\nempty=\r\nmax=4294967295\r\nminus=-1\r\n"
             "spaced=  -7 \r\nbig=99999999999999999999\r\nsmall=-2147483649\r\n"
             "plus=+42\r\nwords=abc\r\nlong=" +
                 std::string(49, '1') +
                 "\r\n"
                 "toolong=" +
                 std::string(50, '1') + "\r\n");
  Select();
  struct Case {
    const char* key;
    int32_t found;
    int32_t as_int;
    uint32_t as_uint;
  };
  // Signed results are clamped to the 32-bit range. Unsigned ones wrap for negatives: -7 becomes
  // 4294967296 - 7 = 4294967289, and -2147483649 becomes 2147483647, which is 0x7FFFFFFF; a number
  // too large becomes 0xFFFFFFFF. 49 digits and the terminator just fill the 50 bytes; with one
  // digit more the value is 0, yet the key counts as found.
  const Case cases[] = {
      {"mixed", 1, 12, 12},
      {"empty", 1, 0, 0},
      {"max", 1, 2147483647, 4294967295u},
      {"minus", 1, -1, 4294967295u},
      {"spaced", 1, -7, 4294967289u},
      {"big", 1, 2147483647, 0xFFFFFFFFu},
      {"small", 1, -2147483647 - 1, 0x7FFFFFFFu},
      {"plus", 1, 42, 42},
      {"words", 1, 0, 0},
      {"long", 1, 2147483647, 0xFFFFFFFFu},
      {"toolong", 1, 0, 0},  // does not fit the 50-byte buffer
      {"missing", 0, 55, 66},
  };
  for (const Case& c : cases) {
    int32_t as_int = 1;
    uint32_t as_uint = 1;
    EXPECT_EQ(store_->ReadInt(c.key, &as_int, 55), c.found) << c.key;
    EXPECT_EQ(as_int, c.as_int) << c.key;
    EXPECT_EQ(store_->ReadUInt(c.key, &as_uint, 66), c.found) << c.key;
    EXPECT_EQ(as_uint, c.as_uint) << c.key;
  }
  EXPECT_EQ(store_->ReadInt("mixed", nullptr, 0), 0);
  EXPECT_EQ(store_->ReadUInt("mixed", nullptr, 0), 0);
}

TEST_F(IniStoreTest, TypedWritesStoreDecimalText) {
  Select();
  ASSERT_EQ(store_->WriteInt("neg", -5), 1);
  ASSERT_EQ(store_->WriteUInt("max", 4294967295u), 1);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating it would
  // not give an int constant.
  ASSERT_EQ(store_->WriteInt("min", -2147483647 - 1), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nneg=-5\r\nmax=4294967295\r\nmin=-2147483648\r\n");
}

TEST_F(IniStoreTest, KeysMatchIgnoringCaseAndSurroundingSpaces) {
  Select();
  ASSERT_EQ(store_->WriteString("Name", "Ann"), 1);
  // This replaces the value on the existing line, which keeps its first spelling of the key, and
  // adds no second line.
  ASSERT_EQ(store_->WriteString(" NAME ", "Bob"), 1);
  EXPECT_EQ(ReadFileText(file_), "[Main]\r\nName=Bob\r\n");
  std::string text;
  EXPECT_EQ(ReadText("name", text), 1);
  EXPECT_EQ(text, "Bob");
}

TEST_F(IniStoreTest, ReadsAndWritesLogTheirTraceLines) {
  Select();
  ASSERT_EQ(store_->WriteString("k", "v"), 1);
  std::string text;
  ReadText("k", text);
  // Select runs after SetUp has noted the log's length, so the line of the selection is in this
  // text too.
  const std::string log = NewLog();
  for (const char* line : {"WriteValue start", "ReadValue start", "文件 "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

}  // namespace
}  // namespace orvak::testing
