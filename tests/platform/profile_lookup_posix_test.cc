// The Linux profile read finds a value in one of several ways: the first
// read of a file scans it for the section's header; later reads of the same
// parsed copy go through a list and an index of the headers, and through an
// index of the keys of a long section (a short one is searched line by
// line); listings and writes use the same. Every way must find what the
// others find: the first section of a name, its first entry of a key. The
// file here is large enough for every way to be taken.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/posix/profile_cache_posix.h"
#include "platform/profile.h"
#include "platform/profile_parser.h"
#include "profile_test_support.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

using platform::DropProfileCache;
using platform::profile::LoadProfile;
using platform::profile::ParsedProfile;

constexpr int kSections = 20;
constexpr int kKeys = 40;  // about 600 bytes a section: its keys get an index

// Sections S0..S19 of keys k0..k39 = v<section>_<key>, each section with its
// own twist, and after them a short section, a later duplicate of S3 and a
// section that holds lines of every kind.
std::string LargeFile() {
  std::string text = "orphan=before any header\r\n";
  for (int s = 0; s < kSections; ++s) {
    // LF alone in S2, CR alone in S4, CR LF elsewhere.
    const std::string end = s == 2 ? "\n" : s == 4 ? "\r" : "\r\n";
    text += s == 9 ? "  [\t S9  ]  junk" + end : "[S" + std::to_string(s) + "]" + end;
    if (s == 6) text += "nokey" + end + "nokey=x" + end;
    if (s == 7) text += ";k8=comment" + end + "\r\n\r\n";
    if (s == 8) text += "[broken" + end + "after=1" + end;
    for (int k = 0; k < kKeys; ++k) {
      text += "k" + std::to_string(k) + " = v" + std::to_string(s) + "_" + std::to_string(k) + end;
    }
    if (s == 5) text += "K7=second" + end;
    if (s == 10) text += "quoted=\" spaced \"" + end;
  }
  text += "[Small]\r\na=1\r\nA=2\r\n";
  text += "[s3]\r\nk0=dup\r\nonly_in_dup=1\r\n";
  text += "[Kinds]\r\n=empty name\r\n\tpadded\t=\tvalue\t\r\n#hash=1\r\nnul=ab";
  text += std::string(1, '\0') + "cd\r\nlast=no line end";
  return text;
}

struct LookupRow {
  const char* section;
  const char* key;
  const char* expected;  // "(missing)" when the key is not found
};

void PrintTo(const LookupRow& row, std::ostream* out) {
  *out << "[" << row.section << "] " << row.key;
}

constexpr LookupRow kLookups[] = {
    {"S0", "k0", "v0_0"},
    {"S19", "k39", "v19_39"},
    {"s12", "K20", "v12_20"},
    {"S2", "k5", "v2_5"},
    {"S4", "k39", "v4_39"},
    {"S3", "k0", "v3_0"},
    {"S3", "only_in_dup", "(missing)"},
    {"S5", "k7", "v5_7"},
    {"S6", "nokey", "(missing)"},
    {"S7", "k8", "v7_8"},
    {"S7", ";k8", "(missing)"},
    {"S8", "after", "1"},
    {"S8", "[broken", "(missing)"},
    {"S9", "k1", "v9_1"},
    {"S10", "quoted", " spaced "},
    {"S1", "k40", "(missing)"},
    {"Small", "a", "1"},
    {"Small", "b", "(missing)"},
    {"Kinds", "", "empty name"},
    {"Kinds", "padded", "value"},
    {"Kinds", "#hash", "1"},
    {"Kinds", "nul", "ab"},
    {"Kinds", "last", "no line end"},
    {"", "orphan", "(missing)"},
    {"Missing", "k0", "(missing)"},
};

std::string Read(const std::string& file, const LookupRow& row) {
  bool found = false;
  const ProfileRead read = ReadValueOf(file, row.section, row.key, 64, &found);
  return found ? read.text : "(missing)";
}

class ProfileLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.Write("large.ini", LargeFile());
    // Settled, so that its parsed copy is kept between reads.
    AgeFile(file_, std::chrono::hours(1));
    WaitUntilSettled();
    DropProfileCache();
  }
  void TearDown() override { DropProfileCache(); }

  TempDir dir_;
  std::string file_;
};

TEST_F(ProfileLookupTest, FirstReadsOfTheFileFindTheFirstOccurrence) {
  for (const LookupRow& row : kLookups) {
    DropProfileCache();
    EXPECT_EQ(Read(file_, row), row.expected) << ::testing::PrintToString(row);
  }
}

TEST_F(ProfileLookupTest, LaterReadsOfTheParsedCopyFindTheSame) {
  for (int round = 0; round < 3; ++round) {
    for (const LookupRow& row : kLookups) {
      EXPECT_EQ(Read(file_, row), row.expected)
          << "round " << round << ": " << ::testing::PrintToString(row);
    }
  }
}

TEST_F(ProfileLookupTest, ListingsNameTheFirstOfEachName) {
  for (int round = 0; round < 2; ++round) {
    const std::shared_ptr<const ParsedProfile> parsed = LoadProfile(file_);
    ASSERT_NE(parsed, nullptr);
    const std::vector<std::string> sections = parsed->SectionNames();
    ASSERT_EQ(sections.size(), kSections + 2u);
    EXPECT_EQ(sections.front(), "S0");
    EXPECT_EQ(sections[9], "S9");
    EXPECT_EQ(sections.back(), "Kinds");
    EXPECT_EQ(parsed->KeyNames("s5").size(), static_cast<size_t>(kKeys)) << "K7 is a second k7";
    EXPECT_EQ(parsed->KeyNames("Kinds"),
              (std::vector<std::string>{"padded", "#hash", "nul", "last"}));
  }
}

// Threads share the parsed copy and the indexes its lookups build.
TEST_F(ProfileLookupTest, ThreadsReadingOneParsedCopyFindTheSame) {
  constexpr int kThreads = 4;
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < kThreads; ++t) {
    readers.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < std::size(kLookups); ++i) {
          const LookupRow& row = kLookups[(i + static_cast<size_t>(t) * 7) % std::size(kLookups)];
          if (Read(file_, row) != row.expected) ++wrong;
        }
        const std::shared_ptr<const ParsedProfile> parsed = LoadProfile(file_);
        if (parsed == nullptr || parsed->SectionNames().size() != kSections + 2u) ++wrong;
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
}

// Writes into a long section (its keys get an index) change its first entry
// of the key, a new key goes after the first section's last entry, and the
// next read sees the change.
TEST_F(ProfileLookupTest, WritesAndDeletesChangeTheFirstOccurrence) {
  ASSERT_EQ(Read(file_, {"S5", "k7", ""}), "v5_7");
  ASSERT_TRUE(platform::WriteProfileString("s5", "K7", "new", file_.c_str()));
  EXPECT_EQ(Read(file_, {"S5", "k7", ""}), "new");
  const std::string text = ReadFileText(file_);
  EXPECT_NE(text.find("k7 = new\r\n"), std::string::npos);
  EXPECT_NE(text.find("K7=second\r\n"), std::string::npos);

  ASSERT_TRUE(platform::DeleteProfileKey("S5", "k7", file_.c_str()));
  EXPECT_EQ(Read(file_, {"S5", "k7", ""}), "second");
  ASSERT_TRUE(platform::WriteProfileString("S3", "only_in_dup", "2", file_.c_str()));
  EXPECT_EQ(Read(file_, {"S3", "only_in_dup", ""}), "2");
  EXPECT_NE(ReadFileText(file_).find("k39 = v3_39\r\nonly_in_dup=2\r\n[S4]"), std::string::npos);
}

}  // namespace
}  // namespace orvak::testing
