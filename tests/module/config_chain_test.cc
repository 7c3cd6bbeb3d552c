/*
 * Checks how a configuration name is resolved to a path, how redirects lead from that file to
 * another, and how the DLL entry of a section becomes a module path. Small helpers call the code
 * with a 260-byte buffer and turn a failure into "<failed>", so that tests compare plain strings.
 * What counts as absolute and where a path is split depend on the platform, and kWindowsRules
 * picks the expected values. Joining, trimming and reading a single setting are also tested on
 * their own.
 */
#include "base/config_chain.h"

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/path_rules.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

using testing::TempDir;

// Taken from the separator the platform layer reports, at run time, so both module tables are
// compiled everywhere.
const bool kWindowsRules = platform::kPathSeparator == '\\';
const std::string kSep(1, platform::kPathSeparator);

// Replaces "{dir}" in pattern by the directory (with its separator).
std::string Expand(const std::string& pattern, const std::string& dir) {
  std::string text = pattern;
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
    // 5 is the length of "{dir}". The separator comes with the directory, so a pattern reads
    // {dir}a.dll, and a bare {dir} ends in a separator.
    text.replace(at, 5, dir + kSep);
  }
  return text;
}

std::string ResolveModule(const std::string& config_file) {
  char out[260] = {};
  if (!ResolveModulePath(config_file.c_str(), "361", out, sizeof(out))) return "<failed>";
  return out;
}

struct ModuleCase {
  const char* name;
  const char* config;  // the configuration file's content
  const char* expected;
};

// The cases are the same on both platforms where the rules agree; the
// tables differ in what counts as absolute and how paths are joined.
const ModuleCase kWindowsModuleCases[] = {
    {"relative entry joins the configuration's directory", "[361]\r\nDLL=Fact\\OrvFact.dll\r\n",
     "{dir}Fact\\OrvFact.dll"},
    {"DllPath is the base of a relative entry",
     "[361]\r\nDLL=Fact\\OrvFact.dll\r\n[DefaultValue]\r\nDllPath=E:\\Libs\r\n",
     "E:\\Libs\\Fact\\OrvFact.dll"},
    {"NotUseDefaultDllPath 1 ignores the base",
     "[361]\r\nDLL=Fact\\OrvFact.dll\r\nNotUseDefaultDllPath=1\r\n"
     "[DefaultValue]\r\nDllPath=E:\\Libs\r\n",
     "{dir}Fact\\OrvFact.dll"},
    {"NotUseDefaultDllPath 1x counts as 1",
     "[361]\r\nDLL=a.dll\r\nNotUseDefaultDllPath=1x\r\n[DefaultValue]\r\nDllPath=E:\\L\r\n",
     "{dir}a.dll"},
    {"a flag of 10 or more characters counts as off",
     "[361]\r\nDLL=a.dll\r\nNotUseDefaultDllPath=1234567890\r\n"
     "[DefaultValue]\r\nDllPath=E:\\L\r\n",
     "E:\\L\\a.dll"},
    {"blanks around an absolute entry go", "[361]\r\nDLL=  E:\\Libs\\OrvFact.dll\t\r\n",
     "E:\\Libs\\OrvFact.dll"},
    {"an inner space stays", "[361]\r\nDLL=E:\\Program Files\\OrvFact.dll\r\n",
     "E:\\Program Files\\OrvFact.dll"},
    {"a colon anywhere is absolute", "[361]\r\nDLL=x:y.dll\r\n", "x:y.dll"},
    {"a leading backslash is absolute", "[361]\r\nDLL=\\\\server\\OrvFact.dll\r\n",
     "\\\\server\\OrvFact.dll"},
    {"a leading slash is relative", "[361]\r\nDLL=/x.dll\r\n", "{dir}/x.dll"},
    {"no entry names the directory itself", "[Other]\r\nx=1\r\n", "{dir}"},
};

// A leading slash or backslash makes an entry absolute here, but a drive letter does not, so
// E:\Libs\OrvFact.so is joined to the directory. Backslashes inside an entry are kept. The flag
// 1234567890 has ten characters and counts as off, so DllPath stays the base and gives /L/a.so.
const ModuleCase kPosixModuleCases[] = {
    {"relative entry joins the configuration's directory", "[361]\nDLL=Fact\\OrvFact.so\n",
     "{dir}Fact\\OrvFact.so"},
    {"DllPath is the base of a relative entry",
     "[361]\nDLL=Fact/OrvFact.so\n[DefaultValue]\nDllPath=/opt/libs\n",
     "/opt/libs/Fact/OrvFact.so"},
    {"NotUseDefaultDllPath 1 ignores the base",
     "[361]\nDLL=Fact/OrvFact.so\nNotUseDefaultDllPath=1\n[DefaultValue]\nDllPath=/opt/libs\n",
     "{dir}Fact/OrvFact.so"},
    {"a flag of 10 or more characters counts as off",
     "[361]\nDLL=a.so\nNotUseDefaultDllPath=1234567890\n[DefaultValue]\nDllPath=/L\n", "/L/a.so"},
    {"blanks around an absolute entry go", "[361]\nDLL=  /opt/OrvFact.so\t\n", "/opt/OrvFact.so"},
    {"an inner space stays", "[361]\nDLL=/opt/Program Files/OrvFact.so\n",
     "/opt/Program Files/OrvFact.so"},
    {"a drive letter means nothing", "[361]\nDLL=E:\\Libs\\OrvFact.so\n",
     "{dir}E:\\Libs\\OrvFact.so"},
    {"a leading backslash is absolute", "[361]\nDLL=\\opt\\OrvFact.so\n", "\\opt\\OrvFact.so"},
    {"no entry names the directory itself", "[Other]\nx=1\n", "{dir}"},
};

TEST(ResolveModulePathTest, PlatformTable) {
  // The tables have 11 and 9 rows and so different array types; plain pointers let one loop run
  // either.
  const ModuleCase* begin =
      kWindowsRules ? std::begin(kWindowsModuleCases) : std::begin(kPosixModuleCases);
  const ModuleCase* end =
      kWindowsRules ? std::end(kWindowsModuleCases) : std::end(kPosixModuleCases);
  for (const ModuleCase* c = begin; c != end; ++c) {
    TempDir dir;
    const std::string config = dir.Write("Orvak.ini", c->config);
    EXPECT_EQ(ResolveModule(config), Expand(c->expected, dir.path())) << c->name;
  }
}

TEST(ResolveModulePathTest, PathsThatDoNotFitAreRefused) {
  TempDir dir;
  // The base has 251 characters; with a separator and the 8 of module.x the path comes to 260, and
  // the terminator no longer fits into 260 bytes.
  const std::string long_base = kSep + std::string(250, 'b');
  const std::string config =
      dir.Write("Orvak.ini", "[361]\nDLL=module.x\n[DefaultValue]\nDllPath=" + long_base + "\n");
  EXPECT_EQ(ResolveModule(config), "<failed>");

  const std::string long_entry =
      dir.Write("Long.ini", "[361]\nDLL=" + std::string(300, 'e') + "\n");
  EXPECT_EQ(ResolveModule(long_entry), "<failed>");
}

TEST(ResolveModulePathTest, OtherSectionsResolveAlike) {
  TempDir dir;
  const std::string config = dir.Write("Orvak.ini", "[183]\nDLL=util.mod\n");
  char out[260] = {};
  ASSERT_EQ(ResolveModulePath(config.c_str(), "183", out, sizeof(out)), 1);
  EXPECT_EQ(std::string(out), dir.File("util.mod"));
}

std::string Follow(const std::string& file) {
  char out[260] = {};
  if (!FollowRedirect(file.c_str(), out, sizeof(out))) return "<failed>";
  return out;
}

TEST(FollowRedirectTest, RelativeTargetEndsTheChain) {
  TempDir dir;
  const std::string start = dir.Write("Orvak.ini", "[Redirect]\nPath=conf" + kSep + "main.ini\n");
  const std::string other = dir.Write("other.ini", "");
  std::filesystem::create_directory(dir.File("conf"));
  // This redirect is absolute and its target exists, yet it must not be taken: a relative step is
  // the last one, whatever the file it names contains.
  dir.Write("conf" + kSep + "main.ini", "[Redirect]\nPath=" + other + "\n");
  EXPECT_EQ(Follow(start), dir.File("conf" + kSep + "main.ini"));
}

TEST(FollowRedirectTest, AbsoluteTargetsAreFollowed) {
  TempDir dir;
  const std::string b = dir.Write("b.ini", "[361]\nDLL=x\n");
  const std::string a = dir.Write("a.ini", "[Redirect]\nPath=" + b + "\n");
  const std::string start = dir.Write("Orvak.ini", "[Redirect]\nPath=" + a + "\n");
  EXPECT_EQ(Follow(start), b);
}

TEST(FollowRedirectTest, BlankTargetEndsAtTheFileItself) {
  TempDir dir;
  const std::string start = dir.Write("Orvak.ini", "[Redirect]\nPath=   \n");
  EXPECT_EQ(Follow(start), start);
  // A missing file has no redirect to offer, so the call succeeds with the name it was given;
  // existence is not required.
  const std::string missing = dir.File("missing.ini");
  EXPECT_EQ(Follow(missing), missing);
}

TEST(FollowRedirectTest, CyclesAndDeepChainsFail) {
  TempDir dir;
  // The path is needed before the file is written, because the content of a cycle names that very
  // path.
  const std::string self = dir.File("self.ini");
  dir.Write("self.ini", "[Redirect]\nPath=" + self + "\n");
  EXPECT_EQ(Follow(self), "<failed>");

  const std::string a = dir.File("a.ini");
  const std::string b = dir.File("b.ini");
  dir.Write("a.ini", "[Redirect]\nPath=" + b + "\n");
  dir.Write("b.ini", "[Redirect]\nPath=" + a + "\n");
  EXPECT_EQ(Follow(a), "<failed>");

  // A chain of exactly kMaxRedirects redirects resolves; one more does not.
  auto chain_file = [&](int i) { return dir.File("chain" + std::to_string(i) + ".ini"); };
  // Files 0 to kMaxRedirects each redirect to the next, so chain1 needs kMaxRedirects steps to the
  // end and chain0 one more. With a limit of 3, chain1 would end at chain4 after three steps,
  // while chain0 would need a fourth.
  for (int i = 0; i < kMaxRedirects + 1; ++i) {
    dir.Write("chain" + std::to_string(i) + ".ini", "[Redirect]\nPath=" + chain_file(i + 1) + "\n");
  }
  // The empty last file ends the chain, so only the limit can make the longer walk fail.
  dir.Write("chain" + std::to_string(kMaxRedirects + 1) + ".ini", "");
  EXPECT_EQ(Follow(chain_file(1)), chain_file(kMaxRedirects + 1));
  EXPECT_EQ(Follow(chain_file(0)), "<failed>");
}

// The walk a host explains a chain by: the files in order, why it stopped
// and the target it would not follow.
TEST(WalkRedirectsTest, TellsTheFilesAndWhyTheWalkStopped) {
  TempDir dir;
  const std::string a = dir.File("a.ini");
  const std::string b = dir.File("b.ini");
  dir.Write("a.ini", "[Redirect]\nPath=" + b + "\n");
  dir.Write("b.ini", "[Redirect]\nPath=" + a + "\n");
  // next.ini is not written in this test: the walk lists a relative target without needing it to
  // be there.
  const std::string relative = dir.Write("relative.ini", "[Redirect]\nPath=next.ini\n");
  // The last part of the target alone has 300 characters. The walk ends at the file that holds it,
  // with refused left empty instead of showing a cut path.
  const std::string too_long =
      dir.Write("long.ini", "[Redirect]\nPath=" + dir.File(std::string(300, 'x')) + "\n");
  auto chain_file = [&](int i) { return dir.File("chain" + std::to_string(i) + ".ini"); };
  std::vector<std::string> deep;
  // The upper bound is included, so deep holds one file more than the limit: the start and the
  // target of each permitted redirect. The target after those is expected in refused.
  for (int i = 0; i <= kMaxRedirects; ++i) {
    deep.push_back(chain_file(i));
    dir.Write("chain" + std::to_string(i) + ".ini", "[Redirect]\nPath=" + chain_file(i + 1) + "\n");
  }
  struct Case {
    std::string start;
    RedirectWalk::End end;
    std::vector<std::string> files;
    std::string refused;
  };
  const Case cases[] = {
      {relative, RedirectWalk::End::kResolved, {relative, dir.File("next.ini")}, ""},
      {a, RedirectWalk::End::kCycle, {a, b}, a},
      {chain_file(0), RedirectWalk::End::kTooDeep, deep, chain_file(kMaxRedirects + 1)},
      {too_long, RedirectWalk::End::kTooLong, {too_long}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    RedirectWalk walk;
    // Only kResolved returns 1, but the walk is filled in on failure too, as the checks below
    // require.
    EXPECT_EQ(WalkRedirects(c.start.c_str(), &walk), c.end == RedirectWalk::End::kResolved ? 1 : 0);
    EXPECT_EQ(walk.end, c.end);
    EXPECT_EQ(std::vector<std::string>(walk.files, walk.files + walk.count), c.files);
    EXPECT_EQ(std::string(walk.refused), c.refused);
  }
}

// Takes a plain pointer because a null name is one of the inputs, and a std::string cannot be made
// from null.
std::string ResolveConfig(const char* name) {
  char out[260] = {};
  if (!ResolveConfigFile(name, out, sizeof(out))) return "<failed>";
  return out;
}

TEST(ResolveConfigFileTest, NamesResolveAgainstTheExecutableDirectory) {
  EXPECT_EQ(std::string(ExecutableDirectory()), testing::BinDirectory());
  const std::string default_file = testing::BinFile("Orvak.ini");
  EXPECT_EQ(ResolveConfig(nullptr), ResolveConfig(""));
  // The build's own Orvak.ini may redirect; without it the default is itself.
  const std::string relative = "sub" + kSep + "none.ini";
  EXPECT_EQ(ResolveConfig(relative.c_str()), testing::BinFile(relative));

  TempDir dir;
  const std::string absolute = dir.Write("abs.ini", "");
  EXPECT_EQ(ResolveConfig(absolute.c_str()), absolute);
}

TEST(ResolveConfigFileTest, RelativeNameWithLeadingSlashFollowsThePlatformRule) {
  if (kWindowsRules) {
    // A leading slash is relative under Windows rules, so the name is joined as it stands and two
    // separators follow each other.
    EXPECT_EQ(ResolveConfig("/x.ini"), testing::BinDirectory() + "\\/x.ini");
  } else {
    EXPECT_EQ(ResolveConfig("/x.ini"), "/x.ini");
  }
}

TEST(ResolveConfigFileTest, CutJoinIsRefused) {
  const std::string long_name(300, 'n');
  EXPECT_EQ(ResolveConfig(long_name.c_str()), "<failed>");
}

TEST(JoinWithFileDirectoryTest, Table) {
  // The name replaces what follows the platform's own last separator; the other kind counts only
  // if that one is absent. So a\b/c.ini gives a\x on Windows and a\b/x elsewhere. With no
  // separator at all, the whole text is taken as a directory and the platform's separator is
  // added.
  struct Case {
    const char* file;
    const char* name;
    const char* expected_windows;
    const char* expected_posix;
  } const cases[] = {
      {"D:\\App\\Orvak.ini", "x.dll", "D:\\App\\x.dll", "D:\\App\\x.dll"},
      {"/etc/orvak/Orvak.ini", "x.so", "/etc/orvak/x.so", "/etc/orvak/x.so"},
      {"a\\b/c.ini", "x", "a\\x", "a\\b/x"},
      {"dir", "x", "dir\\x", "dir/x"},
  };
  for (const auto& c : cases) {
    char out[260] = {};
    ASSERT_EQ(JoinWithFileDirectory(c.file, c.name, out, sizeof(out)), 1) << c.file;
    EXPECT_STREQ(out, kWindowsRules ? c.expected_windows : c.expected_posix) << c.file;
  }
  char out[8] = "keep";
  EXPECT_EQ(JoinWithFileDirectory(nullptr, "x", out, 8), 0);
  EXPECT_EQ(JoinWithFileDirectory("a", nullptr, out, 8), 0);
  EXPECT_EQ(JoinWithFileDirectory("a", "x", out, 0), 0);
  EXPECT_STREQ(out, "keep");
}

TEST(TrimBlanksTest, Table) {
  // The trimmed length counts, not that of the source: "\tx\t" has three characters, but x fits
  // into 2 bytes. Ten characters do not fit into 10 with the terminator, and the output is then
  // empty, not cut.
  struct Case {
    const char* source;
    int32_t capacity;
    const char* expected;
  } const cases[] = {
      {"  a b\t", 10, "a b"},         {" \t ", 10, ""},  {"", 10, ""}, {"abcdefghij", 10, ""},
      {"abcdefghi", 10, "abcdefghi"}, {"\tx\t", 2, "x"},
  };
  for (const auto& c : cases) {
    char out[16] = "old";
    TrimBlanks(c.source, out, c.capacity);
    EXPECT_STREQ(out, c.expected) << "[" << c.source << "]";
  }
}

// A setting tells a key that is there, empty or not, from one that is
// missing, and never hands out a value that does not fit.
TEST(ConfigFileReadSettingTest, Table) {
  TempDir dir;
  const std::string file =
      dir.Write("settings.ini",
                "[S]\r\nk=value\r\nempty=\r\nblank=   \r\nquoted=\"\"\r\n"
                "long=0123456789abcdefghijklmn\r\nodd=\x01orvak:absent:a\x02\r\n");
  const ConfigFile config(file.c_str());
  struct Case {
    const char* key;
    // False only where a value exists but does not fit. A missing key is whole but not found,
    // while the empty, blank and quoted keys are found with an empty value.
    bool whole;
    bool found;
    const char* value;
  } const cases[] = {
      {"k", true, true, "value"}, {"K", true, true, "value"},
      {"empty", true, true, ""},  {"blank", true, true, ""},
      {"quoted", true, true, ""}, {"missing", true, false, ""},
      {"long", false, true, ""},  {"odd", true, true, "\x01orvak:absent:a\x02"},
  };
  for (const Case& c : cases) {
    // The value of long has 24 characters and would need 25 bytes, so it is withheld and the
    // output emptied.
    char out[24] = "old";
    // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
    // check.
    bool found = !c.found;
    EXPECT_EQ(config.ReadSetting("S", c.key, out, sizeof(out), &found), c.whole) << c.key;
    EXPECT_EQ(found, c.found) << c.key;
    EXPECT_STREQ(out, c.value) << c.key;
  }
  bool found = true;
  char out[8] = "old";
  // A missing file reads like a missing key: the call succeeds, found turns false and the old text
  // is cleared.
  EXPECT_TRUE(ConfigFile(dir.File("none.ini").c_str()).ReadSetting("S", "k", out, 8, &found));
  EXPECT_FALSE(found);
  EXPECT_STREQ(out, "");
}

TEST(IsRelativePathTest, PlatformRules) {
  EXPECT_EQ(IsRelativePath(nullptr), 1);
  EXPECT_EQ(IsRelativePath("a\\b"), 1);
  EXPECT_EQ(IsRelativePath("\\a"), 0);
  // The drive letter and the leading slash swap roles between the platforms, while the leading
  // backslash above is absolute on both.
  EXPECT_EQ(IsRelativePath("C:\\a"), kWindowsRules ? 0 : 1);
  EXPECT_EQ(IsRelativePath("/a"), kWindowsRules ? 1 : 0);
}

}  // namespace
}  // namespace orvak
