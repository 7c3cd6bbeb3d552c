// Every system call of the Linux trash, of a file copy, a tree copy, a move
// and a tree delete made to fail in turn, with the errors a full or failing
// disk gives: afterwards every item is where it was, in the trash, or whole
// at its new place; none is gone, nothing half-written is left, and the
// result says which happened.
#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"
#include "os/system_call_faults.h"
#include "platform/file_operations.h"
#include "platform/shell_operation.h"
#include "support/temp_dir.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;
using platform::ShellFunction;
using Tree = std::map<std::string, std::string>;

constexpr uint16_t kSilent = platform::kShellNoConfirmation | platform::kShellNoErrorUi;
constexpr uint16_t kToTrash = kSilent | platform::kShellAllowUndo;

// The errors a fault test gives the failing calls, in turn.
constexpr int kErrors[] = {EIO, ENOSPC, EDQUOT};

// The entries of tree below prefix ("" for all), with prefix taken off.
Tree Below(const Tree& tree, const std::string& prefix) {
  Tree below;
  for (const auto& [path, what] : tree) {
    if (prefix.empty()) {
      below[path] = what;
    } else if (path.compare(0, prefix.size() + 1, prefix + "/") == 0) {
      below[path.substr(prefix.size() + 1)] = what;
    }
  }
  return below;
}

// The items of a fault case live in a fresh directory: "src" (a small tree
// with a link), "dst" (what a copy or move meets) and "out" (a sentinel
// outside the items, which no case may change).
class Fixture {
 public:
  Fixture() {
    Put(src_, "a.txt", "alpha");
    Put(src_, "sub/b.txt", std::string(70000, 'b'));
    Put(src_, "sub/deeper/c.txt", "gamma");
    Put(dir_.path(), "out/precious.txt", "precious");
    fs::create_symlink("a.txt", src_ + "/link");
    fs::create_directory_symlink(dir_.File("out"), src_ + "/sub/outside");
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  ~Fixture() {
    for (const std::string& mounted : mounts_) umount2(mounted.c_str(), MNT_DETACH);
  }
  const std::string& root() const { return dir_.path(); }
  std::string At(const std::string& relative) const { return dir_.File(relative); }
  const std::string& src() const { return src_; }
  std::string trash() const { return data_ + "/Trash"; }

  // A tmpfs at relative, another file system than the rest, where the
  // process may mount one (in a mount namespace of its own, so that a test
  // that dies leaves no mount behind). False where it cannot.
  bool MountOtherFileSystem(const std::string& relative) const {
    static const bool kPrivate = unshare(CLONE_NEWNS) == 0 &&
                                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string point = MakeDir(dir_.path(), relative);
    if (!kPrivate || mount("tmpfs", point.c_str(), "tmpfs", 0, "size=4m") != 0) return false;
    mounts_.push_back(point);
    return true;
  }

 private:
  TempDir dir_;
  std::string src_ = MakeDir(dir_.path(), "src");
  std::string data_ = dir_.File("data");
  mutable std::vector<std::string> mounts_;
};

// One operation and what must hold after it, given the tree before
// (everything below the fixture's root) and whether it reported success.
struct FaultCase {
  const char* name;
  std::function<void(const Fixture&)> prepare;
  std::function<bool(const Fixture&)> run;
  std::function<void(const Fixture&, const Tree& before, bool done)> check;
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

// The files of item (a tree snapshot) each whole at one of the places, or
// at both.
void ExpectEachFileAtOnePlace(const Tree& item, const Tree& here, const Tree& there) {
  for (const auto& [path, what] : item) {
    if (what == "d") continue;
    const auto at_here = here.find(path);
    const auto at_there = there.find(path);
    const bool whole_here = at_here != here.end() && at_here->second == what;
    const bool whole_there = at_there != there.end() && at_there->second == what;
    EXPECT_TRUE(whole_here || whole_there) << path << " is gone or not whole";
  }
}

// No name the operations use for work in progress is left anywhere.
void ExpectNoLeftovers(const Tree& tree) {
  for (const auto& [path, what] : tree) {
    EXPECT_EQ(path.find(".orvak-"), std::string::npos) << "left behind: " << path;
  }
}

// Runs the case with each of its calls failing in turn.
void ExpectEveryFailedCallLosesNothing(const FaultCase& row) {
  int32_t calls = 0;
  {
    Fixture fixture;
    row.prepare(fixture);
    const Tree before = Snapshot(fixture.root());
    platform::sys::FailSystemCall(0, 0);
    const bool done = row.run(fixture);
    calls = platform::sys::SystemCallsMade();
    ASSERT_TRUE(done) << row.name << " fails without a fault";
    row.check(fixture, before, done);
  }
  ASSERT_GT(calls, 0);
  // Each call fails once, the errors taking turns.
  for (int32_t n = 1; n <= calls; ++n) {
    const int error = kErrors[static_cast<size_t>(n - 1) % std::size(kErrors)];
    Fixture fixture;
    row.prepare(fixture);
    const Tree before = Snapshot(fixture.root());
    platform::sys::FailSystemCall(n, error);
    const bool done = row.run(fixture);
    const std::string failed = platform::sys::FailedSystemCall();
    platform::sys::FailSystemCall(0, 0);
    SCOPED_TRACE(std::string(row.name) + ", call " + std::to_string(n) + " of " +
                 std::to_string(calls) + " (" + failed + ") failing with " + strerror(error));
    row.check(fixture, before, done);
    const Tree after = Snapshot(fixture.root());
    EXPECT_EQ(Below(after, "out"), Below(before, "out")) << "outside the items";
    ExpectNoLeftovers(after);
    if (::testing::Test::HasFailure()) return;  // one failing call tells enough
  }
}

class ShellFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    const char* data = getenv("XDG_DATA_HOME");
    saved_data_ = data != nullptr ? data : "";
    had_data_ = data != nullptr;
  }
  void TearDown() override {
    platform::sys::FailSystemCall(0, 0);
    if (had_data_) {
      setenv("XDG_DATA_HOME", saved_data_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  std::string saved_data_;
  bool had_data_ = false;
};

TEST_P(ShellFaultTest, EveryFailedCallLosesNothing) {
  ExpectEveryFailedCallLosesNothing(GetParam());
}

void Nothing(const Fixture&) {}

// A trashed item is in files/ whole, with its info file; an item that was
// not trashed is where it was, and the trash holds nothing of it.
void CheckTrashed(const std::string& item, const Fixture& f, const Tree& before, bool done) {
  const Tree after = Snapshot(f.root());
  const std::string name = fs::path(item).filename().string();
  const Tree in_trash = Snapshot(f.trash() + "/files");
  const Tree infos = Snapshot(f.trash() + "/info");
  const auto whole = [&](const Tree& tree, const std::string& at) {
    const auto entry = tree.find(at);
    return entry != tree.end() && entry->second == before.at(item) &&
           Below(tree, at) == Below(before, item);
  };
  if (done) {
    EXPECT_FALSE(Exists(f.At(item)));
    EXPECT_TRUE(whole(in_trash, name)) << "not whole in the trash";
    EXPECT_EQ(infos.count(name + ".trashinfo"), 1u);
  } else {
    EXPECT_TRUE(whole(after, item)) << "not where it was";
    EXPECT_EQ(in_trash, Tree{});
    EXPECT_EQ(infos, Tree{}) << "an info file without its item";
  }
}

void CheckFileCopied(const std::string& target, const std::string& old_content, const Fixture& f,
                     const Tree& before, bool done) {
  const Tree after = Snapshot(f.root());
  EXPECT_EQ(Below(after, "src"), Below(before, "src"));
  const auto copied = after.find(target);
  if (done) {
    ASSERT_NE(copied, after.end());
    EXPECT_EQ(copied->second, "f:alpha");
  } else if (old_content.empty()) {
    EXPECT_EQ(copied, after.end());
  } else {
    ASSERT_NE(copied, after.end());
    EXPECT_EQ(copied->second, "f:" + old_content);
  }
}

// A tree copied into dst/src: done, the copy is whole; else every entry
// there is the old one or the source's whole.
void CheckTreeCopied(const Fixture& f, const Tree& before, bool done) {
  const Tree after = Snapshot(f.root());
  const Tree source = Below(before, "src");
  EXPECT_EQ(Below(after, "src"), source);
  const Tree old_copy = Below(before, "dst/src");
  const Tree copy = Below(after, "dst/src");
  for (const auto& [path, what] : copy) {
    const auto from_source = source.find(path);
    const auto from_old = old_copy.find(path);
    const bool is_source = from_source != source.end() && from_source->second == what;
    const bool is_old = from_old != old_copy.end() && from_old->second == what;
    EXPECT_TRUE(is_source || is_old || what == "d") << path << " is neither old nor new";
  }
  for (const auto& [path, what] : old_copy) {
    EXPECT_EQ(copy.count(path), 1u) << path << " was there and is gone";
  }
  if (done) {
    for (const auto& [path, what] : source) {
      const auto at = copy.find(path);
      EXPECT_TRUE(at != copy.end() && at->second == what) << path << " not copied";
    }
  }
}

// A tree moved to dst/src: done, all of it is there and nothing at src;
// else every file is whole at one of the places, and what stood in dst
// stands.
void CheckTreeMoved(const std::string& target, const Fixture& f, const Tree& before, bool done) {
  const Tree after = Snapshot(f.root());
  const Tree source = Below(before, "src");
  ExpectEachFileAtOnePlace(source, Below(after, "src"), Below(after, target));
  for (const auto& [path, what] : Below(before, "dst")) {
    const auto at = after.find("dst/" + path);
    EXPECT_TRUE(at != after.end() && at->second == what) << "dst/" << path << " changed";
  }
  if (done) {
    EXPECT_FALSE(Exists(f.src()));
    for (const auto& [path, what] : source) {
      const auto at = after.find(target + "/" + path);
      EXPECT_TRUE(at != after.end() && at->second == what) << path << " not moved";
    }
  }
}

// A deleted tree: done, gone; else what is left of it is as it was.
void CheckTreeDeleted(const Fixture& f, const Tree& before, bool done) {
  const Tree after = Snapshot(f.root());
  const Tree left = Below(after, "src");
  if (done) {
    EXPECT_FALSE(Exists(f.src()));
  }
  const Tree source = Below(before, "src");
  for (const auto& [path, what] : left) {
    const auto at = source.find(path);
    EXPECT_TRUE(at != source.end() && (at->second == what || what == "d")) << path << " changed";
  }
}

void PrepareMerge(const Fixture& f) {
  Put(f.root(), "dst/src/a.txt", "old alpha");
  Put(f.root(), "dst/src/sub/kept.txt", "kept");
}

// A move merges only where no file of the same name stands.
void PrepareMoveMerge(const Fixture& f) { Put(f.root(), "dst/src/sub/kept.txt", "kept"); }

void PrepareMoveAcross(const Fixture& f) {
  f.MountOtherFileSystem("dst");
  PrepareMoveMerge(f);
}

bool MoveTreeIntoDst(const Fixture& f) {
  return Shell(ShellFunction::kMove, f.src(), f.At("dst"), kSilent) == 0;
}

void CheckTreeMovedIntoDst(const Fixture& f, const Tree& before, bool done) {
  CheckTreeMoved("dst/src", f, before, done);
}

const FaultCase kCases[] = {
    {"TrashAFile", Nothing,
     [](const Fixture& f) {
       return Shell(ShellFunction::kDelete, f.At("src/a.txt"), "", kToTrash) == 0;
     },
     [](const Fixture& f, const Tree& before, bool done) {
       CheckTrashed("src/a.txt", f, before, done);
     }},
    {"TrashATree", Nothing,
     [](const Fixture& f) { return Shell(ShellFunction::kDelete, f.src(), "", kToTrash) == 0; },
     [](const Fixture& f, const Tree& before, bool done) { CheckTrashed("src", f, before, done); }},
    {"CopyAFileOverAFile", [](const Fixture& f) { Put(f.root(), "dst.txt", "old"); },
     [](const Fixture& f) {
       return platform::CopyFileOver(f.At("src/a.txt").c_str(), f.At("dst.txt").c_str());
     },
     [](const Fixture& f, const Tree& before, bool done) {
       CheckFileCopied("dst.txt", "old", f, before, done);
     }},
    {"CopyAFileToANewName", Nothing,
     [](const Fixture& f) {
       return platform::CopyFileOver(f.At("src/a.txt").c_str(), f.At("new.txt").c_str());
     },
     [](const Fixture& f, const Tree& before, bool done) {
       CheckFileCopied("new.txt", "", f, before, done);
     }},
    {"CopyATreeIntoAnother", PrepareMerge,
     [](const Fixture& f) {
       return Shell(ShellFunction::kCopy, f.src(), f.At("dst"), kSilent) == 0;
     },
     CheckTreeCopied},
    {"MoveATreeIntoAnother", PrepareMoveMerge, MoveTreeIntoDst, CheckTreeMovedIntoDst},
    {"MoveATreeToAnotherFileSystem", PrepareMoveAcross, MoveTreeIntoDst, CheckTreeMovedIntoDst},
    {"MoveAFileToAnotherFileSystem", [](const Fixture& f) { f.MountOtherFileSystem("dst"); },
     [](const Fixture& f) {
       return platform::MovePath(f.At("src/a.txt").c_str(), f.At("dst/moved.txt").c_str());
     },
     [](const Fixture& f, const Tree& before, bool done) {
       const Tree after = Snapshot(f.root());
       const std::string& alpha = before.at("src/a.txt");
       const bool at_source = after.count("src/a.txt") == 1 && after.at("src/a.txt") == alpha;
       const bool moved = after.count("dst/moved.txt") == 1 && after.at("dst/moved.txt") == alpha;
       EXPECT_TRUE(at_source || moved);
       EXPECT_EQ(done, moved);
       if (!done) {
         EXPECT_EQ(after.count("dst/moved.txt"), 0u) << "no part of it";
       }
     }},
    {"DeleteATree", Nothing,
     [](const Fixture& f) { return Shell(ShellFunction::kDelete, f.src(), "", kSilent) == 0; },
     CheckTreeDeleted},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShellFaultTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace orvak::testing

namespace orvak::testing {
namespace {

// A new name that something takes while the copy is on its way (the link
// of the new file fails with EEXIST): the copy goes over it again, whole,
// from the start of the source.
TEST(CopyRaceTest, ANameTakenMeanwhileGetsTheWholeCopy) {
  TempDir dir;
  const std::string content(300000, 'c');
  const std::string source = dir.Write("source.bin", content);
  const std::string target = dir.File("target.bin");
  platform::sys::FailSystemCall(0, 0);
  ASSERT_TRUE(platform::CopyFileOver(source.c_str(), target.c_str()));
  const int32_t calls = platform::sys::SystemCallsMade();
  bool raced = false;
  for (int32_t n = 1; n <= calls; ++n) {
    fs::remove(target);
    platform::sys::FailSystemCall(n, EEXIST);
    const bool copied = platform::CopyFileOver(source.c_str(), target.c_str());
    const std::string failed = platform::sys::FailedSystemCall();
    platform::sys::FailSystemCall(0, 0);
    if (failed != "linkat") continue;
    raced = true;
    EXPECT_TRUE(copied);
    EXPECT_TRUE(ReadFileText(target) == content) << "not the whole copy";
  }
  EXPECT_TRUE(raced) << "no link to fail";
}

}  // namespace
}  // namespace orvak::testing
