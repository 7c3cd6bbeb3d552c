// orvak fs: directories and files through the file-system component (178).
#include <stdio.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "orvak/file_system.h"
#include "orvak/ids.h"
#include "os/process.h"
#include "progress.h"
#include "reasons.h"
#include "session.h"

namespace orvak::cli {

namespace {

// The component's sizes and reads are 32-bit.
constexpr uint64_t kSizeLimit = uint64_t{1} << 32;
// ReadFileData and WriteFileData take their byte count as int32_t, so a count has to stay below
// 2^31: 2147483647 bytes pass and 2147483648 are refused. GetFileSizeLow answers in uint32_t,
// hence the higher limit for sizes alone.
constexpr uint64_t kReadLimit = uint64_t{1} << 31;

// The fields serve several commands: pattern is the wildcard of list and walk but the name prefix
// of unique, and target is the receiving place of copy and move but the second file of compare.
struct FsOptions {
  std::string path, target, pattern, data;
  bool trash = false;
  bool append = false;
  bool json = false;
  bool no_recurse = false;
  bool null = false;
  // Write asks this option whether DATA was on the command line, because the data field looks the
  // same for an empty DATA and for none.
  CLI::Option* data_option = nullptr;

  // Only path and target name files, so only they go through FromCommandLine; pattern and data
  // stay as typed.
  void ResolveNames() {
    path = FromCommandLine(path);
    target = FromCommandLine(target);
  }
};

// Create fails the command when there is no component, so callers use the result without a null
// check. In FileSystem(session)->X(...) the temporary releases the component at the end of that
// full expression; code that makes several calls keeps the Owned in a variable.
Owned<IFileSystem> FileSystem(Session& session) {
  return session.host().Create<IFileSystem>(ID_FILE_SYSTEM);
}

// The limit of every path the component takes or hands out.
constexpr size_t kMaxPath = 259;

// Adds a separator only where none is there: "a" and "a/" joined with "b" both give one separator
// between them. A '/' counts as an end on every platform. An empty directory gets a separator too,
// which turns the name into one at the root.
std::string JoinPath(const std::string& directory, const std::string& name) {
  const bool ends =
      !directory.empty() && (directory.back() == Separator() || directory.back() == '/');
  return ends ? directory + name : directory + Separator() + name;
}

// Asks twice: the call without a buffer tells how many records to make room for, the second one
// fills them. An empty result stands for an empty directory, for no match and for an unreadable
// directory alike, so callers turn to ListProblem to tell them apart.
std::vector<DirEntryRecord> ListEntries(IFileSystem& fs, const std::string& pattern) {
  std::vector<DirEntryRecord> records(fs.EnumDirectory(pattern.c_str(), nullptr, 0, 0));
  if (!records.empty()) {
    // The second answer sets the final size, as the directory can change between the calls: if 5
    // entries were counted and 4 came back, the list ends at 4 instead of with a blank record.
    records.resize(
        fs.EnumDirectory(pattern.c_str(), records.data(), static_cast<int32_t>(records.size()), 0));
  }
  return records;
}

// symlink_status looks at the link itself and not at what it leads to. A path that cannot be
// examined counts as no link, and nothing is thrown.
bool IsLink(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

// Why a directory that lists nothing cannot be read; "" when it is empty.
std::string ListProblem(const std::string& directory) {
  // Opening the iterator is the test: it fails for a directory that cannot be read and succeeds
  // for an empty one. The error_code form keeps the failure from being thrown.
  std::error_code error;
  std::filesystem::directory_iterator entries(std::filesystem::path(directory), error);
  return error ? ReasonText(error) : std::string();
}

// Prints each file of a walk as it comes. An exception must not pass
// through the component: a failed write ends the walk and is kept.
class PrintingVisitor final : public DirWalkVisitor {
 public:
  PrintingVisitor(Progress& progress, char separator)
      : progress_(progress), separator_(separator) {}
  int32_t OnFile(const char* path, const DirEntryRecord*) override {
    try {
      WriteOut(path);
      // The view has an explicit length of 1 because the separator can be NUL, which a plain C
      // string would drop.
      WriteOut(std::string_view(&separator_, 1));
      FinishOutput();
    } catch (...) {
      failure_ = std::current_exception();
      return 0;
    }
    // Counted only after the path and its separator were written, so a file whose output failed is
    // not part of the progress.
    progress_.Update(++count_);
    return 1;
  }
  // To be called once the walk has returned. Without it a failed write would merely end the walk
  // early and the command would look successful.
  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }
  // The 0 that OnFile returns ends a single WalkDirectory call only. TreeWalk makes one such call
  // for each directory and therefore asks here before it goes on.
  bool failed() const { return failure_ != nullptr; }

 private:
  Progress& progress_;
  char separator_;
  int64_t count_ = 0;
  std::exception_ptr failure_;
};

// Returns 1 for each file so that the walk runs to its end; neither the path nor the record
// matters for the count.
class CountingVisitor final : public DirWalkVisitor {
 public:
  int32_t OnFile(const char*, const DirEntryRecord*) override {
    ++count_;
    return 1;
  }
  int64_t count() const { return count_; }

 private:
  int64_t count_ = 0;
};

// Files under path (one for a file, 0 when it is gone), with a component of
// the calling thread's own.
int64_t CountFiles(Session& session, const std::string& path) {
  // A path that is gone counts as 0 and not as an error, since Delete and CopyTree also ask while
  // the tree is vanishing or not there yet.
  if (!IsDirectory(path)) return PathExists(path) ? 1 : 0;
  Owned<IFileSystem> fs = FileSystem(session);
  CountingVisitor visitor;
  // The 1 makes the component enter subdirectories itself, whereas TreeWalk passes 0 and descends
  // on its own.
  fs->WalkDirectory(path.c_str(), "", 1, &visitor);
  return visitor.count();
}

// Trailing separators go first, otherwise "a/b/" would have an empty last part; with them cut,
// "a/b//" becomes "a/b" and gives "b". The loop leaves at least one character, so "/" is not
// trimmed to nothing.
std::string BaseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
    trimmed.pop_back();
  return trimmed.substr(DirectoryWithSeparator(trimmed).size());
}

void RequireDone(int32_t result, const std::string& what) {
  if (result == 0) Fail(what);
}

// The directory must be there at the end: a file of that name is no
// directory, whatever the component answers.
void Mkdir(Session& session, const FsOptions& o) {
  const std::string what = "cannot create directory " + o.path;
  if (o.path.size() > kMaxPath) Fail(what + ": the path is longer than 259 characters");
  // A directory that is already there passes this check and is left to the component; only
  // something else of that name stops the command here.
  if (PathExists(o.path) && !IsDirectory(o.path)) Fail(what + ": file exists");
  if (FileSystem(session)->CreateDirectoryTree(o.path.c_str()) != 0 && IsDirectory(o.path)) return;
  // The reason is looked for only after the failure, and it may come back empty; the message then
  // ends without a colon.
  const std::string problem = CreateDirectoryProblem(o.path);
  Fail(what + (problem.empty() ? "" : ": " + problem));
}

void Unique(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  // Room for 259 characters and the closing zero, the same limit as kMaxPath.
  char out[260] = {};
  RequireDone(
      FileSystem(session)->MakeUniquePath(o.path.c_str(), o.pattern.c_str(), out, sizeof(out)),
      "no free name " + o.pattern + "1 to " + o.pattern + "19999 in " + o.path +
          " of at most 259 characters");
  WriteOut(std::string(out) + "\n");
}

void List(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  if (!IsDirectory(o.path)) Fail("cannot list " + o.path + ": not a directory");
  Owned<IFileSystem> fs = FileSystem(session);
  // The limit applies to the directory and the pattern together: with "*.*" a directory of 255
  // characters makes 255 + 1 + 3 = 259 and passes, one of 256 is refused.
  const std::string pattern = JoinPath(o.path, o.pattern.empty() ? "*.*" : o.pattern);
  if (pattern.size() > kMaxPath) Fail("cannot list " + pattern + ": longer than 259 characters");
  const std::vector<DirEntryRecord> records = ListEntries(*fs, pattern);
  // No records is no failure by itself: when the directory can be read, the text form prints
  // nothing and the JSON form an empty array.
  if (records.empty()) {
    const std::string problem = ListProblem(o.path);
    if (!problem.empty()) Fail("cannot read directory " + o.path + ": " + problem);
  }
  if (o.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const DirEntryRecord& r : records) {
      list.push_back({{"name", r.name},
                      {"type", r.isDirectory != 0 ? "directory" : "file"},
                      {"size", r.sizeLow}});
    }
    PrintJson(list);
    return;
  }
  for (const DirEntryRecord& r : records) {
    WriteOut(std::string(r.name) + (r.isDirectory != 0 ? std::string(1, Separator()) : "") + "\n");
  }
}

// A walk done one directory at a time: the component visits the files of
// each (WalkDirectory without recursion) and lists its subdirectories, which
// are entered whatever the pattern, never through a link. What the
// component cannot reach (a directory it cannot read, a path longer than
// it takes) is reported on standard error and makes the walk fail at its
// end, as find does.
class TreeWalk {
 public:
  TreeWalk(IFileSystem& fs, const FsOptions& o, PrintingVisitor& visitor)
      : fs_(fs), o_(o), visitor_(visitor) {}

  // Prints the files of directory first and then enters its subdirectories in listing order: with
  // a.txt and sub/b.txt under root, root/a.txt comes before root/sub/b.txt. Each problem skips the
  // part it concerns and lets the neighbours go on; only a failed write stops the whole walk.
  void Walk(const std::string& directory) {
    // Two searches are needed: listing finds the subdirectories even if the pattern is "*.txt",
    // search holds the user's pattern. Both have to fit the component's limit, so a long pattern
    // alone can make a directory unreachable.
    const std::string listing = JoinPath(directory, "*.*");
    const std::string search = JoinPath(directory, o_.pattern.empty() ? "*.*" : o_.pattern);
    if (listing.size() > kMaxPath || search.size() > kMaxPath) {
      return Skip(directory, "the path is longer than 259 characters");
    }
    const std::vector<DirEntryRecord> entries = ListEntries(fs_, listing);
    if (entries.empty()) {
      const std::string problem = ListProblem(directory);
      if (!problem.empty()) Skip("cannot read directory " + directory + ": " + problem);
      return;
    }
    fs_.WalkDirectory(directory.c_str(), o_.pattern.c_str(), 0, &visitor_);
    // Output is broken at this point, so neither reports nor further directories make sense.
    if (visitor_.failed()) return;
    // Works on the entries listed above, so the directory is read again only when a name in it is
    // too long.
    ReportLongFileNames(directory, search, entries);
    for (const DirEntryRecord& entry : entries) {
      if (entry.isDirectory == 0 || o_.no_recurse) continue;
      const std::string path = JoinPath(directory, entry.name);
      if (path.size() > kMaxPath) {
        Skip(path, "the path is longer than 259 characters");
      } else if (!IsLink(path)) {
        Walk(path);
      }
      // A failure deep in the tree has to be noticed at each level on the way up; otherwise the
      // parent would go on with its next subdirectory and try to print again.
      if (visitor_.failed()) return;
    }
  }

  bool skipped() const { return skipped_; }

 private:
  // Files whose path is too long are passed over by the component; they
  // are reported when the pattern names them.
  void ReportLongFileNames(const std::string& directory, const std::string& search,
                           const std::vector<DirEntryRecord>& entries) {
    std::vector<std::string> names;
    for (const DirEntryRecord& entry : entries) {
      // In a directory of 250 characters a name of 8 makes 250 + 1 + 8 = 259 and fits, while one
      // of 9 makes 260 and is collected.
      if (entry.isFile != 0 && JoinPath(directory, entry.name).size() > kMaxPath)
        names.emplace_back(entry.name);
    }
    if (names.empty()) return;
    std::vector<std::string> matching;
    // The component does the matching again, so its own wildcard rules decide which of the long
    // names the walk would have printed. Names that do not match are left unreported.
    for (const DirEntryRecord& entry : ListEntries(fs_, search)) matching.emplace_back(entry.name);
    for (const std::string& name : names) {
      if (std::find(matching.begin(), matching.end(), name) != matching.end())
        Skip(JoinPath(directory, name), "the path is longer than 259 characters");
    }
  }

  void Skip(const std::string& path, const std::string& why) {
    Skip("skipped " + path + ": " + why);
  }
  void Skip(const std::string& message) {
    // Paths already printed leave the buffer first, so that the message appears after them when
    // both streams go to the same terminal.
    fflush(stdout);
    fprintf(stderr, "orvak: %s\n", message.c_str());
    // Only a mark: the walk continues, and Walk turns it into the exit code at the end.
    skipped_ = true;
  }

  // The component, the options and the visitor are borrowed, so they must outlive the TreeWalk;
  // Walk declares its component and visitor before it.
  IFileSystem& fs_;
  const FsOptions& o_;
  PrintingVisitor& visitor_;
  bool skipped_ = false;
};

void Walk(Session& session, const FsOptions& o) {
  if (!IsDirectory(o.path)) Fail(o.path + ": no such directory");
  std::string root = o.path;
  // Cuts trailing separators so that printed paths do not double them: "dir//" becomes "dir". "/"
  // stays for its length, and "C:\" stays because "C:" alone would mean the current directory of
  // that drive.
  while (root.size() > 1 && (root.back() == '/' || root.back() == '\\') &&
         root[root.size() - 2] != ':') {
    root.pop_back();
  }
  Owned<IFileSystem> fs = FileSystem(session);
  // The paths themselves show the progress when they go to the terminal.
  Progress progress("walking " + root, -1,
                    !platform::IsTerminal(platform::StandardStream::kOutput));
  PrintingVisitor visitor(progress, o.null ? '\0' : '\n');
  TreeWalk walk(*fs, o, visitor);
  walk.Walk(root);
  // Comes before the exit code is set, so a failed write is reported as the error even if parts
  // were skipped as well.
  visitor.RethrowFailure();
  // Sets the code instead of calling Fail, because each skipped part already has its own message.
  if (walk.skipped()) session.exit_code = kExitFailure;
}

std::string WithReason(const std::string& what, const std::string& problem) {
  return problem.empty() ? what : what + ": " + problem;
}

// The first thing of a source tree that cannot be read, as "cannot read
// X: reason"; "" when every part can be. Links are not followed.
std::string SourceTreeProblem(const std::string& source) {
  namespace stdfs = std::filesystem;
  // Directories wait on this stack instead of in recursive calls. The last one found is taken
  // next, so the first problem reported is the first in this order, not in the order of names.
  std::vector<stdfs::path> pending = {stdfs::path(source)};
  while (!pending.empty()) {
    const stdfs::path directory = pending.back();
    pending.pop_back();
    std::error_code error;
    stdfs::directory_iterator entry(directory, error);
    for (; !error && entry != stdfs::directory_iterator(); entry.increment(error)) {
      // The status is that of the entry itself, so a link is neither a regular file nor a
      // directory here and is neither tested nor entered.
      const stdfs::file_status status = entry->symlink_status(error);
      const std::string path = entry->path().string();
      const std::string problem = stdfs::is_regular_file(status) ? ReadProblem(path) : "";
      if (!problem.empty()) return "cannot read " + path + ": " + problem;
      if (stdfs::is_directory(status)) pending.push_back(entry->path());
    }
    // An error at this point came from opening the directory or from stepping to its next entry;
    // both mean that it was not read to its end.
    if (error) return "cannot read directory " + directory.string() + ": " + ReasonText(error);
  }
  return std::string();
}

// Where a path leads once its links and dots are resolved (as far as it
// exists).
std::filesystem::path Resolved(const std::string& path) {
  // weakly_canonical follows the links of the part that exists and tidies the rest by text. If it
  // fails, the path is tidied by text alone, with links left in place.
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::path(path).lexically_normal() : resolved;
}

// Compares whole path elements, so "/a/bc" is not within "/a/b" although the text starts the same.
// "/a/b/c" is, as all of outer is used up, and a path counts as within itself.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  const auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return mismatch.first == outer.end();
}

void CopyFile(Session& session, const FsOptions& o) {
  const std::string what = "cannot copy " + o.path + " to " + o.target;
  // The component forms the name inside a directory by itself; this copy of it serves the
  // same-file check and the search for a reason.
  const std::string destination =
      IsDirectory(o.target) ? JoinPath(o.target, BaseName(o.path)) : o.target;
  std::error_code error;
  // Recognises one file under two names, through links as well. If the destination does not exist
  // yet the answer is false and the copy goes on.
  if (std::filesystem::equivalent(o.path, destination, error)) {
    Fail(what + ": they are the same file");
  }
  Owned<IFileSystem> fs = FileSystem(session);
  const int32_t copied = IsDirectory(o.target)
                             ? fs->CopyFileIntoDirectory(o.path.c_str(), o.target.c_str())
                             : fs->CopyFileTo(o.path.c_str(), o.target.c_str());
  if (copied != 0) return;
  // The source is examined first; the destination is blamed only when the source can be read.
  const std::string unreadable = ReadProblem(o.path);
  Fail(WithReason(what, unreadable.empty() ? ReplaceProblem(destination)
                                           : "cannot read " + o.path + ": " + unreadable));
}

// A tree goes to a new name, or into an existing directory. A failed copy
// says what it left at the destination.
void CopyTree(Session& session, const FsOptions& o) {
  const std::string what = "cannot copy " + o.path + " to " + o.target;
  if (PathExists(o.target) && !IsDirectory(o.target))
    Fail(what + ": a directory cannot replace the file " + o.target);
  // An existing directory receives the tree inside it; a new name becomes
  // the copy (the shell copy wants an existing target, so the contents go
  // into a new directory).
  const bool into = IsDirectory(o.target);
  // Copying "src" to an existing "out" makes "out/src", while a new name "new" becomes the copy
  // itself.
  const std::string destination = into ? JoinPath(o.target, BaseName(o.path)) : o.target;
  // Copying "a" to "a/b" would feed the copy its own output. Both sides are resolved first, so a
  // link or ".." cannot hide that, and copying a tree onto itself is refused too.
  if (IsWithin(Resolved(destination), Resolved(o.path))) {
    Fail(what + ": the copy would be inside the tree itself");
  }
  // This and the count below have to be taken before the copy starts, as the failure report
  // compares them with what is there afterwards.
  const bool existed = PathExists(destination);
  const int64_t before = CountFiles(session, destination);
  const std::string contents = JoinPath(o.path, "*.*");
  bool copied = false;
  RunWithProgress(
      "copying", CountFiles(session, o.path),
      [&] {
        Owned<IFileSystem> fs = FileSystem(session);
        // The result leaves through the captured variable and is read only after RunWithProgress
        // has returned. For a new name the directory must be made first, and if that fails the
        // contents are not tried.
        copied = into ? fs->ShellCopy(o.path.c_str(), o.target.c_str()) != 0
                      : fs->CreateDirectoryTree(o.target.c_str()) != 0 &&
                            fs->CopyDirectoryContents(contents.c_str(), o.target.c_str(), 1) != 0;
      },
      [&] { return CountFiles(session, destination); });
  if (copied) return;
  std::string problem = SourceTreeProblem(o.path);
  // With a readable source, a destination that never came into being points to the place it should
  // go to.
  if (problem.empty() && !existed && !PathExists(destination)) problem = WriteProblem(destination);
  // With 3 files there before and 10 now, 7 are reported. Files that were replaced do not raise
  // the count, so 0 is worded as no file added.
  const int64_t added = CountFiles(session, destination) - before;
  std::string left;
  if (!existed && !PathExists(destination)) {
    left = "nothing was copied";
  } else if (added <= 0) {
    left = existed ? "no file was added to " + destination
                   : destination + " was made and holds no file (left in place)";
  } else {
    left = std::to_string(added) + " file(s) copied before the failure are in " + destination +
           " (left in place)";
  }
  Fail(WithReason(what, problem) + "; " + left);
}

void Copy(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  if (IsDirectory(o.path)) return CopyTree(session, o);
  CopyFile(session, o);
}

void Move(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  Owned<IFileSystem> fs = FileSystem(session);
  // Into a directory, a file of the same name there is never replaced.
  const std::string inside = o.target + Separator() + BaseName(o.path);
  // A directory of the same name inside the target does not count here; that case is left to
  // ShellMove.
  const bool replaces = IsDirectory(o.target) && PathExists(inside) && !IsDirectory(inside);
  // When a file would be replaced the result is 0 without asking the component, so nothing has
  // been touched.
  const int32_t moved = replaces                ? 0
                        : IsDirectory(o.target) ? fs->ShellMove(o.path.c_str(), o.target.c_str())
                                                : fs->MovePath(o.path.c_str(), o.target.c_str());
  // The message is put together after the move in either case, but is used only when the result is
  // 0.
  RequireDone(
      moved,
      "cannot move " + o.path + " to " + o.target +
          ((PathExists(o.target) && !IsDirectory(o.target)) || replaces ? " (it exists)" : ""));
}

void Delete(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  // Counted before anything goes, since progress is this number less what remains: of 10 files
  // with 4 left, 6 are done.
  const int64_t total = CountFiles(session, o.path);
  RunWithProgress(
      o.trash ? "moving to the trash" : "deleting", total,
      [&] {
        Owned<IFileSystem> fs = FileSystem(session);
        RequireDone(o.trash ? fs->DeleteToRecycleBin(o.path.c_str())
                            : fs->DeletePermanently(o.path.c_str()),
                    "cannot delete " + o.path);
      },
      [&] { return total - CountFiles(session, o.path); });
}

// As cmp: 0 equal, 1 different, 2 when a file cannot be read (a directory
// is no file to compare).
void Compare(Session& session, const FsOptions& o) {
  // Failing with kExitTrouble keeps exit code 1 for files that were compared and differ.
  RequireReadable(o.path, kExitTrouble);
  RequireReadable(o.target, kExitTrouble);
  const bool equal = FileSystem(session)->CompareFiles(o.path.c_str(), o.target.c_str()) != 0;
  if (!equal) {
    // The component answers 0 for a read that failed on the way too.
    RequireReadable(o.path, kExitTrouble);
    RequireReadable(o.target, kExitTrouble);
  }
  ReportEquality(session, equal, o.json);
}

// The file's size, refused where the component's 32 bits cannot tell it.
uint32_t FileSize(IFileSystem& fs, const std::string& path, uint64_t limit) {
  RequireReadable(path);
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(std::filesystem::path(path), error);
  // With kSizeLimit 4294967295 bytes pass and 4294967296 are refused. If the size cannot be had
  // this way, the check is passed over and the component's answer stands.
  if (!error && size >= limit) {
    Fail(path + ": " + std::to_string(size) + " bytes; the component handles files below " +
         std::to_string(limit) + " bytes");
  }
  const uint32_t low = fs.GetFileSizeLow(path.c_str());
  // 0 is also the component's answer for a file it cannot open.
  if (low == 0 && !error && size != 0) {
    // Gives the precise reason if there is one; the general message follows for a file that can be
    // opened after all. An empty file does not come here, as its real size is 0 too.
    RequireReadable(path);
    Fail("cannot read " + path);
  }
  return low;
}

void Size(Session& session, const FsOptions& o) {
  Owned<IFileSystem> fs = FileSystem(session);
  WriteOut(std::to_string(FileSize(*fs, o.path, kSizeLimit)) + "\n");
}

void Read(Session& session, const FsOptions& o) {
  Owned<IFileSystem> fs = FileSystem(session);
  std::vector<char> data(FileSize(*fs, o.path, kReadLimit));
  // An empty file is a success with no output. It has to leave here, because a count of 0 is taken
  // as a failed read below.
  if (data.empty()) return;
  const int32_t count =
      fs->ReadFileData(data.data(), static_cast<int32_t>(data.size()), o.path.c_str());
  if (count <= 0) {
    RequireReadable(o.path);
    Fail("cannot read " + o.path);
  }
  // Only the bytes the component delivered are written, which can be fewer than the buffer holds
  // if the file shrank meanwhile.
  WriteOut(std::string_view(data.data(), static_cast<size_t>(count)));
}

void Write(Session& session, const FsOptions& o) {
  const std::string what = "cannot write " + o.path;
  if (IsDirectory(o.path)) Fail(what + ": is a directory");
  // An empty DATA that was given is written as it is; standard input is read only when the
  // argument is absent.
  const std::string data = o.data_option->count() > 0 ? o.data : ReadStandardInput();
  if (data.size() >= kReadLimit) Fail("the data is 2 GiB or more; the component writes less");
  // A negative answer becomes a huge size_t in the test below and cannot match, since the data is
  // under 2^31 bytes.
  const int32_t written = FileSystem(session)->WriteFileData(
      data.data(), static_cast<int32_t>(data.size()), o.path.c_str(), o.append ? 1 : 0);
  // Nothing to write is also 0 written: the file must be there afterwards.
  if (static_cast<size_t>(written) == data.size() && PathExists(o.path)) return;
  Fail(WithReason(what, WriteProblem(o.path)));
}

// The name changes only what the help shows; the value lands in path whichever name is used.
void AddPath(CLI::App* command, FsOptions& o, const char* name = "PATH") {
  command->add_option(name, o.path, "file or directory")->required();
}

void AddTarget(CLI::App* command, FsOptions& o) {
  command->add_option("TARGET", o.target, "target (an existing directory receives it inside)")
      ->required();
}

}  // namespace

void AddFsCommands(CLI::App& app, Session& session) {
  CLI::App* fs =
      app.add_subcommand("fs", "directories and files through the file-system component (178)");
  // Starts out null and is passed to AddCommand, which has to fill it before *o is used, so the
  // options of a command follow its AddCommand call. They are bound to the fields by reference, so
  // the object must live until the command line is parsed.
  std::shared_ptr<FsOptions> o;

  {
    CLI::App* command = AddCommand(fs, session, "mkdir",
                                   "create a directory and every missing level above it", Mkdir, o);
    AddPath(command, *o, "DIR");
  }

  CLI::App* unique =
      AddCommand(fs, session, "unique", "print the first free name DIR/PREFIX<n>", Unique, o);
  AddPath(unique, *o, "DIR");
  // The prefix shares the pattern field, where Unique reads it.
  unique->add_option("PREFIX", o->pattern, "name prefix")->required();

  CLI::App* list = AddCommand(fs, session, "list",
                              "list a directory (directories end with a separator)", List, o);
  AddPath(list, *o, "DIR");
  list->add_option("--pattern", o->pattern, "wildcard pattern (default *.*)");
  AddJsonFlag(list, o->json);

  CLI::App* walk = AddCommand(fs, session, "walk",
                              "print every file under a directory as it is found; what cannot be "
                              "reached is reported and makes the exit code 1",
                              Walk, o);
  AddPath(walk, *o, "DIR");
  walk->add_option("--pattern", o->pattern,
                   "wildcard pattern for the files printed; every directory is entered");
  walk->add_flag("--no-recurse", o->no_recurse, "this directory only");
  // A file name can contain a line end but never a NUL, so this form stays unambiguous for readers
  // such as xargs -0.
  walk->add_flag("-0,--null", o->null, "end each path with a NUL byte instead of a line end");

  CLI::App* copy = AddCommand(fs, session, "copy", "copy a file or a directory tree", Copy, o);
  AddPath(copy, *o, "SOURCE");
  AddTarget(copy, *o);

  CLI::App* move =
      AddCommand(fs, session, "move", "move a file or directory (never replaces a file)", Move, o);
  AddPath(move, *o, "SOURCE");
  AddTarget(move, *o);

  CLI::App* remove =
      AddCommand(fs, session, "delete", "delete a file or a directory tree", Delete, o);
  AddPath(remove, *o);
  remove->add_flag("--trash", o->trash, "move it to the trash instead");

  CLI::App* compare =
      AddCommand(fs, session, "compare",
                 "compare two files: prints equal (exit 0) or different (exit 1); exit 2 when "
                 "one cannot be read",
                 Compare, o);
  AddPath(compare, *o, "FILE");
  // Not AddTarget, whose help text speaks of a directory that receives something.
  compare->add_option("FILE2", o->target, "the other file")->required();
  AddJsonFlag(compare, o->json);

  {
    CLI::App* command =
        AddCommand(fs, session, "size", "print a file's size in bytes (below 4 GiB)", Size, o);
    AddPath(command, *o, "FILE");
  }
  {
    CLI::App* command =
        AddCommand(fs, session, "read", "print a file's bytes (below 2 GiB)", Read, o);
    AddPath(command, *o, "FILE");
  }

  CLI::App* write =
      AddCommand(fs, session, "write", "write DATA (or standard input) to a file", Write, o);
  AddPath(write, *o, "FILE");
  o->data_option =
      write->add_option("DATA", o->data, "the bytes to write; standard input when absent");
  write->add_flag("--append", o->append, "add to the end instead of replacing");
}

}  // namespace orvak::cli
