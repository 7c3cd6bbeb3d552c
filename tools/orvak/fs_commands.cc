// orvak fs: directories and files through the file-system component (178).
#include <stdio.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "orvak/file_system.h"
#include "orvak/ids.h"
#include "platform/process.h"
#include "progress.h"
#include "session.h"

namespace orvak::cli {

namespace {

// The component's sizes and reads are 32-bit.
constexpr uint64_t kSizeLimit = uint64_t{1} << 32;
constexpr uint64_t kReadLimit = uint64_t{1} << 31;

struct FsOptions {
  std::string path, target, pattern, data;
  bool trash = false;
  bool append = false;
  bool json = false;
  bool no_recurse = false;
  CLI::Option* data_option = nullptr;

  void ResolveNames() {
    path = FromCommandLine(path);
    target = FromCommandLine(target);
  }
};

Owned<IFileSystem> FileSystem(Session& session) {
  return session.host().Create<IFileSystem>(ID_FILE_SYSTEM);
}

// Prints each file of a walk as it comes.
class PrintingVisitor : public DirWalkVisitor {
 public:
  explicit PrintingVisitor(Progress& progress) : progress_(progress) {}
  int32_t OnFile(const char* path, const DirEntryRecord*) override {
    WriteOut(path);
    WriteOut("\n");
    fflush(stdout);
    progress_.Update(++count_);
    return 1;
  }

 private:
  Progress& progress_;
  int64_t count_ = 0;
};

class CountingVisitor : public DirWalkVisitor {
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
  if (!IsDirectory(path)) return PathExists(path) ? 1 : 0;
  Owned<IFileSystem> fs = FileSystem(session);
  CountingVisitor visitor;
  fs->WalkDirectory(path.c_str(), "", 1, &visitor);
  return visitor.count();
}

std::string BaseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
    trimmed.pop_back();
  return trimmed.substr(DirectoryWithSeparator(trimmed).size());
}

void RequireDone(int32_t result, const std::string& what) {
  if (result == 0) Fail(what);
}

void Mkdir(Session& session, const FsOptions& o) {
  RequireDone(FileSystem(session)->CreateDirectoryTree(o.path.c_str()),
              "cannot create directory " + o.path);
}

void Unique(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  char out[260] = {};
  RequireDone(
      FileSystem(session)->MakeUniquePath(o.path.c_str(), o.pattern.c_str(), out, sizeof(out)),
      "no free name " + o.pattern + "1 to " + o.pattern + "19999 in " + o.path +
          " of at most 259 characters");
  WriteOut(std::string(out) + "\n");
}

void List(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  Owned<IFileSystem> fs = FileSystem(session);
  const std::string pattern = o.path + Separator() + (o.pattern.empty() ? "*.*" : o.pattern);
  std::vector<DirEntryRecord> records(fs->EnumDirectory(pattern.c_str(), nullptr, 0, 0));
  if (!records.empty()) {
    records.resize(fs->EnumDirectory(pattern.c_str(), records.data(),
                                     static_cast<int32_t>(records.size()), 0));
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

void Walk(Session& session, const FsOptions& o) {
  if (!IsDirectory(o.path)) Fail(o.path + ": no such directory");
  Owned<IFileSystem> fs = FileSystem(session);
  // The paths themselves show the progress when they go to the terminal.
  Progress progress("walking " + o.path, -1,
                    !platform::IsTerminal(platform::StandardStream::kOutput));
  PrintingVisitor visitor(progress);
  RequireDone(fs->WalkDirectory(o.path.c_str(), o.pattern.c_str(), o.no_recurse ? 0 : 1, &visitor),
              o.path + ": no such directory");
}

void Copy(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  if (!IsDirectory(o.path)) {
    Owned<IFileSystem> fs = FileSystem(session);
    const int32_t copied = IsDirectory(o.target)
                               ? fs->CopyFileIntoDirectory(o.path.c_str(), o.target.c_str())
                               : fs->CopyFileTo(o.path.c_str(), o.target.c_str());
    RequireDone(copied, "cannot copy " + o.path + " to " + o.target);
    return;
  }
  if (PathExists(o.target) && !IsDirectory(o.target))
    Fail("cannot copy a directory over the file " + o.target);
  // An existing directory receives the tree inside it; a new name becomes
  // the copy (the shell copy wants an existing target, so the contents go
  // into a new directory).
  const bool into = IsDirectory(o.target);
  const std::string destination = into ? o.target + Separator() + BaseName(o.path) : o.target;
  const std::string contents = o.path + Separator() + "*.*";
  RunWithProgress(
      "copying", CountFiles(session, o.path),
      [&] {
        Owned<IFileSystem> fs = FileSystem(session);
        const bool copied =
            into ? fs->ShellCopy(o.path.c_str(), o.target.c_str()) != 0
                 : fs->CreateDirectoryTree(o.target.c_str()) != 0 &&
                       fs->CopyDirectoryContents(contents.c_str(), o.target.c_str(), 1) != 0;
        RequireDone(copied, "cannot copy " + o.path + " to " + o.target);
      },
      [&] { return CountFiles(session, destination); });
}

void Move(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  Owned<IFileSystem> fs = FileSystem(session);
  // Into a directory, a file of the same name there is never replaced.
  const std::string inside = o.target + Separator() + BaseName(o.path);
  const bool replaces = IsDirectory(o.target) && PathExists(inside) && !IsDirectory(inside);
  const int32_t moved = replaces                ? 0
                        : IsDirectory(o.target) ? fs->ShellMove(o.path.c_str(), o.target.c_str())
                                                : fs->MovePath(o.path.c_str(), o.target.c_str());
  RequireDone(
      moved,
      "cannot move " + o.path + " to " + o.target +
          ((PathExists(o.target) && !IsDirectory(o.target)) || replaces ? " (it exists)" : ""));
}

void Delete(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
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

void Compare(Session& session, const FsOptions& o) {
  RequireExisting(o.path);
  RequireExisting(o.target);
  ReportEquality(session, FileSystem(session)->CompareFiles(o.path.c_str(), o.target.c_str()) != 0,
                 o.json);
}

// The file's size, refused where the component's 32 bits cannot tell it.
uint32_t FileSize(IFileSystem& fs, const std::string& path, uint64_t limit) {
  RequireExisting(path);
  if (IsDirectory(path)) Fail(path + ": is a directory");
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(std::filesystem::path(path), error);
  if (!error && size >= limit) {
    Fail(path + ": " + std::to_string(size) + " bytes; the component handles files below " +
         std::to_string(limit) + " bytes");
  }
  return fs.GetFileSizeLow(path.c_str());
}

void Size(Session& session, const FsOptions& o) {
  Owned<IFileSystem> fs = FileSystem(session);
  WriteOut(std::to_string(FileSize(*fs, o.path, kSizeLimit)) + "\n");
}

void Read(Session& session, const FsOptions& o) {
  Owned<IFileSystem> fs = FileSystem(session);
  std::vector<char> data(FileSize(*fs, o.path, kReadLimit));
  if (data.empty()) return;
  const int32_t count =
      fs->ReadFileData(data.data(), static_cast<int32_t>(data.size()), o.path.c_str());
  if (count <= 0) Fail("cannot read " + o.path);
  WriteOut(std::string_view(data.data(), static_cast<size_t>(count)));
}

void Write(Session& session, const FsOptions& o) {
  const std::string data = o.data_option->count() > 0 ? o.data : ReadStandardInput();
  if (data.size() >= kReadLimit) Fail("the data is 2 GiB or more; the component writes less");
  const int32_t written = FileSystem(session)->WriteFileData(
      data.data(), static_cast<int32_t>(data.size()), o.path.c_str(), o.append ? 1 : 0);
  if (static_cast<size_t>(written) != data.size()) Fail("cannot write " + o.path);
}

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
  std::shared_ptr<FsOptions> o;

  {
    CLI::App* command = AddCommand(fs, session, "mkdir",
                                   "create a directory and every missing level above it", Mkdir, o);
    AddPath(command, *o, "DIR");
  }

  CLI::App* unique =
      AddCommand(fs, session, "unique", "print the first free name DIR/PREFIX<n>", Unique, o);
  AddPath(unique, *o, "DIR");
  unique->add_option("PREFIX", o->pattern, "name prefix")->required();

  CLI::App* list = AddCommand(fs, session, "list",
                              "list a directory (directories end with a separator)", List, o);
  AddPath(list, *o, "DIR");
  list->add_option("--pattern", o->pattern, "wildcard pattern (default *.*)");
  AddJsonFlag(list, o->json);

  CLI::App* walk =
      AddCommand(fs, session, "walk", "print every file under a directory as it is found", Walk, o);
  AddPath(walk, *o, "DIR");
  walk->add_option("--pattern", o->pattern,
                   "wildcard pattern for files and the directories entered");
  walk->add_flag("--no-recurse", o->no_recurse, "this directory only");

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
                 "compare two files: prints equal (exit 0) or different (exit 1)", Compare, o);
  AddPath(compare, *o, "FILE");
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
