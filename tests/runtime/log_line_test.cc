#include "runtime/log_line.h"

#include <stdarg.h>

#include <string>

#include "gtest/gtest.h"

namespace orvak {
namespace {

std::string Compose(const char* level, const char* name, const char* format, ...) {
  LogLineBuffer line;
  va_list args;
  va_start(args, format);
  const int32_t length = ComposeLogLine(level, name, format, args, line);
  va_end(args);
  EXPECT_EQ(static_cast<size_t>(length), std::string(line).size());
  return line;
}

std::string Repeat(char c, size_t count) { return std::string(count, c); }

TEST(LogLineTest, ComposesLines) {
  const std::string long_argument = Repeat('y', 2000);
  struct Case {
    const char* level;
    const char* name;
    std::string format;
    const char* text_argument;
    std::string expected;
  } const cases[] = {
      {"Trace", "", "ReadValue start", "k", "Trace_ ReadValue start\n"},
      {"Error", "IniStore", "ReadValue start", "k", "Error_IniStore ReadValue start\n"},
      {"Trace", "", "value %d of %s", "k", "Trace_ value 42 of k\n"},
      {"Trace", "", "[%-4d|%5s]", "k", "Trace_ [42  |    k]\n"},
      {"Trace", "", "%%d", "k", "Trace_ %d\n"},
      // The component name is printed literally.
      {"Trace", "50%d%s", "x", "k", "Trace_50%d%s x\n"},
      // A '%' that starts no valid directive prints as itself.
      {"Trace", "", "100%", "k", "Trace_ 100%\n"},
      {"Trace", "", "a%yb", "k", "Trace_ a%yb\n"},
      {"Trace", "", "%hs %d", "k", "Trace_ %hs %d\n"},
      // A template over 231 characters loses its line feed, then its end.
      {"Trace", "", Repeat('x', 300), "k", "Trace_ " + Repeat('x', 224)},
      {"Trace", "", Repeat('x', 224), "k", "Trace_ " + Repeat('x', 224)},
      {"Trace", "", Repeat('x', 223), "k", "Trace_ " + Repeat('x', 223) + "\n"},
      // A directive cut by the limit is dropped whole.
      {"Trace", "", Repeat('a', 218) + "%-10d", "k", "Trace_ " + Repeat('a', 218) + "42        \n"},
      {"Trace", "", Repeat('a', 219) + "%-10d", "k", "Trace_ " + Repeat('a', 219) + "42        "},
      {"Trace", "", Repeat('a', 220) + "%-10d", "k", "Trace_ " + Repeat('a', 220)},
      {"Trace", "", Repeat('a', 222) + "%%", "k", "Trace_ " + Repeat('a', 222) + "%"},
      {"Trace", "", Repeat('a', 223) + "%%", "k", "Trace_ " + Repeat('a', 223)},
      // The finished line is cut at 999 characters.
      {"Trace", "", "%d%s", long_argument.c_str(), ("Trace_ 42" + long_argument).substr(0, 999)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compose(c.level, c.name, c.format.c_str(), 42, c.text_argument), c.expected)
        << "level " << c.level << ", name \"" << c.name << "\", format \"" << c.format << "\"";
  }
}

// Wherever the limit falls, the template ends with a whole directive or
// none of it.
TEST(LogLineTest, TemplateCutNeverSplitsADirective) {
  const char* const directives[] = {"%-10d", "%%", "%s", "%.3s", "%*d", "%lld", "%+08.3f", "%zu"};
  for (const char* directive : directives) {
    for (size_t prefix = 200; prefix <= 231; ++prefix) {
      const std::string format = Repeat('a', prefix) + directive;
      LogTemplateBuffer line_template;
      const int32_t length = BuildLogTemplate("Trace", "", format.c_str(), line_template);
      ASSERT_LE(length, kMaxLogTemplate);
      const std::string built(line_template);
      const std::string head = "Trace_ " + Repeat('a', prefix);
      const std::string tail = built.size() > head.size() ? built.substr(head.size()) : "";
      EXPECT_TRUE(tail.empty() || tail == directive || tail == std::string(directive) + "\n")
          << "directive " << directive << ", prefix " << prefix << ", tail \"" << tail << "\"";
    }
  }
}

// A directive that only some printf knows, or one that writes through its
// argument, refuses the caller's format whole: it prints as written and no
// argument is read, so no later directive reads the wrong one.
TEST(LogLineTest, FormatsWithUnknownDirectivesPrintAsWritten) {
  const char* const formats[] = {
      "%'d %s",  "%Ld %s",  "%1$s %2$d", "%S %s", "%C %s", "%m %s", "%I64d %s", "%qd %s",
      "%Zd %s",  "%n %s",   "%hhn %s",   "%d %n", "%d %s %", "%d 50%!",
  };
  for (const char* format : formats) {
    EXPECT_EQ(Compose("Trace", "", format, 5, "x"), std::string("Trace_ ") + format + "\n")
        << "format \"" << format << "\"";
  }
  EXPECT_EQ(Compose("Trace", "", "%d %s %%", 5, "x"), "Trace_ 5 x %\n");
}

TEST(LogLineTest, NullTextsCountAsEmpty) {
  LogTemplateBuffer line_template;
  EXPECT_EQ(BuildLogTemplate(nullptr, nullptr, nullptr, line_template), 3);
  EXPECT_STREQ(line_template, "_ \n");
}

}  // namespace
}  // namespace orvak
