// A configuration that a lookup has read and kept is read again after any
// change of a file of its chain, and the next lookup sees the change.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/config_chain.h"
#include "gtest/gtest.h"
#include "platform/path_rules.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WaitUntilSettled;

const bool kWindowsRules = platform::kPathSeparator == '\\';

// The trimmed value of [Log] DebugLevels of the configuration name stands
// for, as a lookup finds it now.
std::string Levels(const std::string& name) {
  const Configuration config(name.c_str());
  if (!config.resolved()) return "<unresolved>";
  char out[64] = {};
  if (!config.file().ReadTrimmedValue("Log", "DebugLevels", out, sizeof(out))) return "<failed>";
  return out;
}

std::string LevelsFile(const std::string& levels) {
  return "[Log]\r\nDebugLevels=" + levels + "\r\n";
}

// Writes content over the file's bytes in place (same file, no truncation),
// so that a content of the same size keeps the identity and the size.
void OverwriteInPlace(const std::string& path, const std::string& content) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file.is_open()) << path;
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

struct ChangeCase {
  const char* name;
  // Writes the files of the chain; returns the configuration name.
  std::function<std::string(const TempDir&)> prepare;
  const char* before;
  std::function<void(const TempDir&)> change;
  const char* after;
};

TEST(ConfigurationChangeTest, TheNextLookupSeesEveryChange) {
  const ChangeCase cases[] = {
      {"rewritten with another size",
       [](const TempDir& dir) { return dir.Write("Orvak.ini", LevelsFile("1")); }, "1",
       [](const TempDir& dir) { dir.Write("Orvak.ini", LevelsFile("12")); }, "12"},
      {"rewritten in place with the same size",
       [](const TempDir& dir) { return dir.Write("Orvak.ini", LevelsFile("1")); }, "1",
       [](const TempDir& dir) { OverwriteInPlace(dir.File("Orvak.ini"), LevelsFile("2")); }, "2"},
      {"rewritten in place with the same size, its write time set back",
       [](const TempDir& dir) { return dir.Write("Orvak.ini", LevelsFile("1")); }, "1",
       [](const TempDir& dir) {
         // Only the change time tells the new content from the old.
         const std::string config = dir.File("Orvak.ini");
         const fs::file_time_type written = fs::last_write_time(config);
         OverwriteInPlace(config, LevelsFile("9"));
         fs::last_write_time(config, written);
       },
       "9"},
      {"replaced by another file of the same size and write time",
       [](const TempDir& dir) { return dir.Write("Orvak.ini", LevelsFile("1")); }, "1",
       [](const TempDir& dir) {
         const std::string config = dir.File("Orvak.ini");
         const std::string replacement = dir.Write("new.ini", LevelsFile("3"));
         fs::last_write_time(replacement, fs::last_write_time(config));
         fs::rename(replacement, config);
       },
       "3"},
      {"removed", [](const TempDir& dir) { return dir.Write("Orvak.ini", LevelsFile("1")); }, "1",
       [](const TempDir& dir) { fs::remove(dir.File("Orvak.ini")); }, ""},
      {"created where it was missing", [](const TempDir& dir) { return dir.File("Orvak.ini"); }, "",
       [](const TempDir& dir) { dir.Write("Orvak.ini", LevelsFile("4")); }, "4"},
      {"the redirect entry names another file",
       [](const TempDir& dir) {
         dir.Write("a.ini", LevelsFile("1"));
         dir.Write("b.ini", LevelsFile("5"));
         return dir.Write("Orvak.ini", "[Redirect]\r\nPath=a.ini\r\n");
       },
       "1", [](const TempDir& dir) { dir.Write("Orvak.ini", "[Redirect]\r\nPath=b.ini\r\n"); },
       "5"},
      {"the file a relative redirect names changed",
       [](const TempDir& dir) {
         dir.Write("conf.ini", LevelsFile("1"));
         return dir.Write("Orvak.ini", "[Redirect]\r\nPath=conf.ini\r\n");
       },
       "1", [](const TempDir& dir) { OverwriteInPlace(dir.File("conf.ini"), LevelsFile("6")); },
       "6"},
      {"a file further down an absolute chain changed",
       [](const TempDir& dir) {
         const std::string last = dir.Write("last.ini", LevelsFile("1"));
         const std::string middle = dir.Write("middle.ini", "[Redirect]\r\nPath=" + last + "\r\n");
         return dir.Write("Orvak.ini", "[Redirect]\r\nPath=" + middle + "\r\n");
       },
       "1", [](const TempDir& dir) { dir.Write("last.ini", LevelsFile("7")); }, "7"},
      {"a file of an absolute chain now redirects elsewhere",
       [](const TempDir& dir) {
         dir.Write("other.ini", LevelsFile("8"));
         const std::string middle = dir.Write("middle.ini", LevelsFile("1"));
         return dir.Write("Orvak.ini", "[Redirect]\r\nPath=" + middle + "\r\n");
       },
       "1",
       [](const TempDir& dir) {
         dir.Write("middle.ini", "[Redirect]\r\nPath=" + dir.File("other.ini") + "\r\n");
       },
       "8"},
  };
  for (const ChangeCase& c : cases) {
    TempDir dir;
    const std::string name = c.prepare(dir);
    WaitUntilSettled();
    EXPECT_EQ(Levels(name), c.before) << c.name;
    EXPECT_EQ(Levels(name), c.before) << c.name << ", read again unchanged";
    c.change(dir);
    EXPECT_EQ(Levels(name), c.after) << c.name;
  }
}

TEST(ConfigurationChangeTest, AFileChangedMomentsAgoIsReadAgainEachTime) {
  TempDir dir;
  const std::string config = dir.Write("Orvak.ini", LevelsFile("1"));
  EXPECT_EQ(Levels(config), "1");
  OverwriteInPlace(config, LevelsFile("2"));
  EXPECT_EQ(Levels(config), "2");
  OverwriteInPlace(config, LevelsFile("3"));
  EXPECT_EQ(Levels(config), "3");
}

// The module path of [361] follows a change of the entry and of the base
// directory it is joined to.
TEST(ConfigurationChangeTest, TheModulePathFollowsTheConfiguration) {
  TempDir dir;
  const std::string config = dir.Write("Orvak.ini", "[361]\r\nDLL=first.mod\r\n");
  auto module_path = [&] {
    char out[260] = {};
    const Configuration resolved(config.c_str());
    if (!resolved.file().ResolveModulePath("361", out, sizeof(out))) return std::string("<failed>");
    return std::string(out);
  };
  WaitUntilSettled();
  EXPECT_EQ(module_path(), dir.File("first.mod"));
  dir.Write("Orvak.ini", "[361]\r\nDLL=second.mod\r\n");
  EXPECT_EQ(module_path(), dir.File("second.mod"));
  WaitUntilSettled();
  EXPECT_EQ(module_path(), dir.File("second.mod"));
  TempDir base;
  dir.Write("Orvak.ini",
            "[361]\r\nDLL=second.mod\r\n[DefaultValue]\r\nDllPath=" + base.path() + "\r\n");
  EXPECT_EQ(module_path(), base.File("second.mod"));
}

// Lookups on many threads while the file changes under them: each finds one
// of the contents the file had, never a mix or a failure.
TEST(ConfigChainConcurrencyTest, LookupsWhileTheFileChanges) {
  // Windows refuses to rename over a file that a reader holds open.
  if (kWindowsRules) GTEST_SKIP() << "renames over an open file are refused on Windows";
  TempDir dir;
  const std::string config = dir.Write("Orvak.ini", LevelsFile("10"));
  WaitUntilSettled();
  std::vector<std::thread> readers;
  std::vector<std::string> unexpected(4);
  for (size_t t = 0; t < unexpected.size(); ++t) {
    readers.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const std::string levels = Levels(config);
        if (levels != "10" && levels != "20" && unexpected[t].empty()) unexpected[t] = levels;
      }
    });
  }
  for (int i = 0; i < 30; ++i) {
    const std::string next = dir.Write("next.ini", LevelsFile(i % 2 == 0 ? "20" : "10"));
    fs::rename(next, config);
  }
  for (std::thread& reader : readers) reader.join();
  for (const std::string& levels : unexpected) EXPECT_EQ(levels, "") << "a lookup found " << levels;
  EXPECT_EQ(Levels(config), "10");
}

}  // namespace
}  // namespace orvak
