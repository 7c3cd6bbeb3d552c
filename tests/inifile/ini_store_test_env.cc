/*
 * Gives the tests of one process a common host and compares file texts for them. Each
 * IniStoreFixture takes the host from the single IniTestEnv, creates its own store and notes how
 * long the shared log already is, so that NewLog can cut off what earlier tests wrote.
 * Independently of that, EditBetween splits the old text into lines and looks for one place where
 * the new text differs.
 */
#include "inifile/ini_store_test_env.h"

#include <stdio.h>

#include <filesystem>
#include <vector>

#include "platform/path_rules.h"

namespace orvak::testing {

// The object is created on first use and never deleted, so the host is not destroyed at exit.
IniTestEnv& IniTestEnv::Get() {
  static IniTestEnv* env = new IniTestEnv();
  return *env;
}

IniTestEnv::IniTestEnv() {
  root_ = base_.File("root");
  std::filesystem::create_directory(root_);
  config_ = WriteIniConfig(base_.path(), "Orvak.ini", kTestCipherKey);
  host_ = new IniHost(config_, root_);
}

std::string IniTestEnv::LogText() const { return ReadFileText(base_.File(kIniLogName)); }

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) {
      end = text.size();
    } else {
      // CR LF counts as one break. For a lone CR at the very end, compare sees only one character,
      // finds no match and the step is 1.
      end += text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  return lines;
}

namespace {

bool HasBreak(const std::string& text, size_t begin, size_t end) {
  return text.find_first_of("\r\n", begin) < end;
}

// The line break a line ends with ("" for none).
std::string BreakOf(const std::string& line) {
  const size_t at = line.find_first_of("\r\n");
  return at == std::string::npos ? std::string() : line.substr(at);
}

// The number of whole lines text holds when each ends with a break; 0
// when it holds anything else.
size_t WholeLines(const std::string& text) {
  const std::vector<std::string> lines = LinesOf(text);
  for (const std::string& line : lines) {
    if (BreakOf(line).empty()) return 0;
  }
  return lines.size();
}

}  // namespace

LineEdit EditBetween(const std::string& before, const std::string& after, size_t* added) {
  if (before == after) return LineEdit::kNone;
  // A byte order mark that both begin with is no line.
  const std::string bom = "\xEF\xBB\xBF";
  // Otherwise the mark would belong to the first line, and removing that line while keeping the
  // mark would come out as kOther.
  if (before.compare(0, 3, bom) == 0 && after.compare(0, 3, bom) == 0) {
    return EditBetween(before.substr(3), after.substr(3), added);
  }
  const std::vector<std::string> lines = LinesOf(before);
  // offset[i] is where line i starts, and the extra last entry is the size of before: lines of 2
  // and 3 bytes give 0, 2, 5.
  std::vector<size_t> offset(1, 0);
  for (const std::string& line : lines) offset.push_back(offset.back() + line.size());
  // Whether after begins with before's first head bytes and ends with its
  // bytes from tail_from on.
  const auto keeps = [&](size_t head, size_t tail_from) {
    const size_t tail = before.size() - tail_from;
    // The size test keeps head and tail from overlapping in after, and the subtraction that finds
    // the tail from wrapping.
    return after.size() >= head + tail && after.compare(0, head, before, 0, head) == 0 &&
           after.compare(after.size() - tail, tail, before, tail_from, tail) == 0;
  };
  // Removal is tried before replacement because both can fit: dropping a last line that has no
  // break could also pass as replacing it with empty text.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (after.size() + lines[i].size() == before.size() && keeps(offset[i], offset[i + 1])) {
      return LineEdit::kRemoved;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!keeps(offset[i], offset[i + 1])) continue;
    const std::string middle =
        after.substr(offset[i], after.size() - offset[i] - (before.size() - offset[i + 1]));
    const std::string line_break = BreakOf(lines[i]);
    // The new text must end with the old line's break and hold no other, so a change from CR LF to
    // LF is no replacement.
    if (middle.size() >= line_break.size() &&
        middle.compare(middle.size() - line_break.size(), line_break.size(), line_break) == 0 &&
        !HasBreak(middle, 0, middle.size() - line_break.size())) {
      return LineEdit::kReplaced;
    }
  }
  for (size_t i = 0; i <= lines.size(); ++i) {
    if (!keeps(offset[i], offset[i])) continue;
    std::string middle = after.substr(offset[i], after.size() - before.size());
    // Lines added after a last line without a break give it one.
    if (i == lines.size() && i > 0 && BreakOf(lines.back()).empty()) {
      // If before is "a" and after adds CR LF, "b", CR LF, own is 2 and one whole added line
      // remains. With 0, the new text merely continues the last line.
      const size_t own = middle.compare(0, 2, "\r\n") == 0 ? 2 : (HasBreak(middle, 0, 1) ? 1 : 0);
      if (own == 0) continue;
      middle.erase(0, own);
    }
    const size_t count = WholeLines(middle);
    if (count > 0) {
      if (added != nullptr) *added = count;
      return LineEdit::kAdded;
    }
  }
  return LineEdit::kOther;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      snprintf(hex, sizeof(hex), "\\x%02X", byte);
      out += hex;
    } else {
      out += text[i];
    }
    size_t run = 1;
    while (i + run < text.size() && text[i + run] == text[i]) ++run;
    // Twenty x come out as x{20}, while a run of 16 is written out in full. The skip is run - 1
    // because the loop adds the last step.
    if (run > 16) {
      out += "{" + std::to_string(run) + "}";
      i += run - 1;
    }
  }
  return out;
}

void IniStoreFixture::SetUp() {
  IniTestEnv& env = IniTestEnv::Get();
  ASSERT_TRUE(env.host().ok()) << "the real modules beside the test program";
  log_start_ = env.LogText().size();
  store_ = env.host().Create();
  ASSERT_NE(store_, nullptr);
  file_ = dir_.File("store.ini");
}

void IniStoreFixture::TearDown() {
  // GoogleTest calls TearDown even after a fatal failure in SetUp, when store_ may still be null.
  if (store_ != nullptr) store_->Release(0);
}

std::string IniStoreFixture::NewLog() const {
  const std::string text = IniTestEnv::Get().LogText();
  return text.size() > log_start_ ? text.substr(log_start_) : std::string();
}

void IniStoreFixture::Select(const char* section) {
  ASSERT_EQ(store_->SetFileSection(file_.c_str(), section), 1);
}

int32_t IniStoreFixture::ReadText(const char* key, std::string& text, int32_t capacity,
                                  const char* default_value, const char* fill) {
  // The extra zero byte ends the text even if all capacity bytes get filled. fill may have at most
  // capacity characters, since copy does not check the buffer's size.
  std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '\0');
  text = fill;
  text.copy(buffer.data(), text.size());
  const int32_t result = store_->ReadString(key, buffer.data(), capacity, default_value);
  text = buffer.data();
  return result;
}

void IniStoreFixture::ExpectRoundTrips(const std::string* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const std::string key = "key" + std::to_string(i);
    ASSERT_EQ(store_->WriteString(key.c_str(), values[i].c_str()), 1) << values[i];
    std::string text;
    EXPECT_EQ(ReadText(key.c_str(), text, 1024, "", "junk"), 1) << values[i];
    EXPECT_EQ(text, values[i]);
  }
  // This second pass finds a later write that damaged an earlier key.
  for (size_t i = 0; i < count; ++i) {
    std::string text;
    EXPECT_EQ(ReadText(("key" + std::to_string(i)).c_str(), text), 1) << values[i];
    EXPECT_EQ(text, values[i]);
  }
}

}  // namespace orvak::testing
