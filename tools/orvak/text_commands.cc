// orvak text: files as lines through the text file component (183).
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "orvak/ids.h"
#include "orvak/text_file.h"
#include "reasons.h"
#include "session.h"

namespace orvak::cli {

namespace {

struct TextOptions {
  std::string file;
  std::vector<std::string> lines;
  int64_t count = 10;

  void ResolveNames() { file = FromCommandLine(file); }
};

Owned<ITextFile> OpenForReading(Session& session, const std::string& file) {
  RequireReadable(file);
  Owned<ITextFile> text = session.host().Create<ITextFile>(ID_TEXT_FILE);
  if (text->OpenRead(file.c_str()) == 0) Fail("cannot open " + file + " for reading");
  return text;
}

// Prints up to limit lines (all when negative), each ended with LF
// whatever ended it in the file. A line longer than the buffer comes in
// pieces. A line may hold NUL bytes: the reader ends what it stored with
// one NUL and leaves the bytes after it as they were, so in a buffer filled
// with other bytes beforehand the last NUL marks the end.
void PrintLines(ITextFile& text, int64_t limit) {
  constexpr char kFill = '\n';
  char buffer[4096];
  memset(buffer, kFill, sizeof(buffer));
  int32_t complete = 0;
  for (int64_t printed = 0; limit < 0 || printed < limit;) {
    if (text.ReadLine(buffer, sizeof(buffer), &complete) == 0) break;
    size_t length = sizeof(buffer) - 1;
    while (buffer[length] != '\0') --length;
    WriteOut(std::string_view(buffer, length));
    memset(buffer, kFill, length + 1);
    if (complete != 0) {
      WriteOut("\n");
      ++printed;
    }
  }
}

void Cat(Session& session, const TextOptions& o) {
  PrintLines(*OpenForReading(session, o.file), -1);
}

void Head(Session& session, const TextOptions& o) {
  if (o.count < 0) FailUsage("-n " + std::to_string(o.count) + ": expected 0 or more lines");
  PrintLines(*OpenForReading(session, o.file), o.count);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void Append(Session& session, const TextOptions& o) {
  const std::vector<std::string> lines =
      o.lines.empty() ? SplitLines(ReadStandardInput()) : o.lines;
  const auto fail = [&](const std::string& what) {
    const std::string problem = WriteProblem(o.file);
    Fail(what + (problem.empty() ? "" : ": " + problem));
  };
  Owned<ITextFile> text = session.host().Create<ITextFile>(ID_TEXT_FILE);
  if (text->OpenWrite(o.file.c_str(), 1) == 0) fail("cannot open " + o.file + " for writing");
  for (const std::string& line : lines) {
    if (text->WriteLine(line.c_str()) == 0) fail("cannot write to " + o.file);
  }
  if (text->Close() == 0) fail("cannot close " + o.file);
}

void AddFile(CLI::App* command, TextOptions& o) {
  command->add_option("FILE", o.file, "text file")->required();
}

}  // namespace

void AddTextCommands(CLI::App& app, Session& session) {
  CLI::App* text =
      app.add_subcommand("text", "text files line by line through the text file component (183)");
  std::shared_ptr<TextOptions> o;
  {
    CLI::App* command = AddCommand(text, session, "cat", "print every line", Cat, o);
    AddFile(command, *o);
  }
  CLI::App* head = AddCommand(text, session, "head", "print the first lines", Head, o);
  AddFile(head, *o);
  head->add_option("-n,--lines", o->count, "how many (default 10); -N is the same as -n N");
  CLI::App* append =
      AddCommand(text, session, "append", "add lines (ended with CR LF) to a file", Append, o);
  AddFile(append, *o);
  append->add_option("LINE", o->lines, "lines to add; standard input when none");
}

}  // namespace orvak::cli
