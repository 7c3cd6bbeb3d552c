// The file-system component on Linux beyond Windows: the recycle bin is the
// freedesktop.org trash, redirected here into the test's own directory (and
// a tmpfs mounted inside it for the trash at a mount's top); names may hold
// wildcard characters and '\'; links, FIFOs, sockets and devices are never
// reached through, copied or waited on.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "filesystem/component_fixture.h"
#include "filesystem/posix_fixture.h"
#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;

class LinuxComponentTest : public FileSystemComponentTest {};

std::string Uid() { return std::to_string(geteuid()); }

bool IsFifo(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

TEST_F(LinuxComponentTest, DeleteToRecycleBinMovesTheTreeToTheTrash) {
  const std::string data = At("data");
  const char* saved = getenv("XDG_DATA_HOME");
  const std::string saved_value = saved != nullptr ? saved : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  Put(dir_.path(), "tree/a/b.txt", "b");
  const int32_t result = fs_->DeleteToRecycleBin(At("tree").c_str());
  if (saved != nullptr) {
    setenv("XDG_DATA_HOME", saved_value.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(Exists(At("tree")));
  EXPECT_EQ(ReadFileText(Below(data, "Trash/files/tree/a/b.txt")), "b");
  EXPECT_TRUE(Exists(Below(data, "Trash/info/tree.trashinfo")));
}

// Linux names may hold '?' and '*': a source that exists as given is that
// one item, never a pattern for its look-alikes.
TEST_F(LinuxComponentTest, ANameThatExistsIsNeverAPattern) {
  struct Row {
    const char* literal;
    std::vector<std::string> lookalikes;
  };
  const Row rows[] = {{"what?.txt", {"what.txt", "whatX.txt"}}, {"*", {"a.txt", "b"}}};
  using Operation = std::function<int32_t(const std::string&, const std::string&)>;
  const struct {
    const char* name;
    Operation run;
    bool source_stays;
    bool copied;
  } operations[] = {
      {"DeletePermanently",
       [&](const std::string& from, const std::string&) {
         return fs_->DeletePermanently(from.c_str());
       },
       false, false},
      {"ShellCopy",
       [&](const std::string& from, const std::string& to) {
         return fs_->ShellCopy(from.c_str(), to.c_str());
       },
       true, true},
      {"ShellMove",
       [&](const std::string& from, const std::string& to) {
         return fs_->ShellMove(from.c_str(), to.c_str());
       },
       false, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    for (const auto& operation : operations) {
      const std::string case_dir = "case" + std::to_string(++n);
      const std::string d = MakeDir(dir_.path(), case_dir + "/d");
      const std::string out = MakeDir(dir_.path(), case_dir + "/out");
      Put(d, row.literal, row.literal);
      for (const std::string& other : row.lookalikes) Put(d, other, other);
      SCOPED_TRACE(std::string(operation.name) + " of " + row.literal);
      EXPECT_EQ(operation.run(d + "/" + row.literal, out), 1);
      std::vector<std::string> left = row.lookalikes;
      if (operation.source_stays) left.push_back(row.literal);
      std::sort(left.begin(), left.end());
      EXPECT_EQ(TreeOf(d), left);
      EXPECT_EQ(TreeOf(out), operation.copied ? std::vector<std::string>{row.literal}
                                              : std::vector<std::string>{});
    }
  }
}

// A FIFO, a socket: neither is a file to copy, and a copy never waits on
// one. A single copy fails; a tree copy fails but copies everything else.
TEST_F(LinuxComponentTest, CopiesRefuseWhatIsNoFileWithoutWaiting) {
  using Make = std::function<bool(const std::string&)>;
  const struct {
    const char* kind;
    Make make;
  } kinds[] = {
      {"FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
      {"socket",
       [](const std::string& path) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         struct sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         if (fd < 0 || path.size() >= sizeof(address.sun_path)) return false;
         memcpy(address.sun_path, path.c_str(), path.size() + 1);
         const bool bound =
             bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
         close(fd);  // the name stays, without anyone listening
         return bound;
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.kind);
    const std::string base = MakeDir(dir_.path(), kind.kind);
    const std::string special = base + "/tree/special";
    Put(base, "tree/a.txt", "a");
    Put(base, "tree/sub/b.txt", "b");
    ASSERT_TRUE(kind.make(special));
    EXPECT_EQ(fs_->CopyFileTo(special.c_str(), (base + "/single/copy").c_str()), 0);
    EXPECT_FALSE(Exists(base + "/single/copy"));
    // An existing target that is no file is not opened to wait on either.
    const std::string file = Put(base, "file.txt", "file");
    EXPECT_EQ(fs_->CopyFileTo(file.c_str(), special.c_str()), 0);
    EXPECT_FALSE(fs::is_regular_file(special));
    const std::string out = MakeDir(base, "out");
    EXPECT_EQ(fs_->ShellCopy((base + "/tree").c_str(), out.c_str()), 0);
    EXPECT_EQ(ReadFileText(out + "/tree/a.txt"), "a") << "the rest is copied";
    EXPECT_EQ(ReadFileText(out + "/tree/sub/b.txt"), "b");
    EXPECT_EQ(
        fs_->CopyDirectoryContents((base + "/tree/*.txt").c_str(), (base + "/flat").c_str(), 0), 1);
    EXPECT_EQ(fs_->CopyDirectoryContents((base + "/tree/*").c_str(), (base + "/all").c_str(), 0),
              0);
    EXPECT_EQ(ReadFileText(base + "/all/a.txt"), "a");
  }
  const std::string fifo = dir_.path() + "/FIFO/tree/special";
  EXPECT_TRUE(IsFifo(fifo));
}

// A directory that holds the home trash is never trashed or deleted: that
// would take everything trashed with it. Nothing is touched.
TEST_F(HomeTrashTest, ADirectoryHoldingTheTrashStays) {
  struct Row {
    const char* data_home;  // below the test's directory; null: unset
    const char* item;
  };
  const Row rows[] = {
      {"box/data", "box"},         {"box/data", "box/data"}, {"box/data", "box/data/Trash"},
      {"box/data", "box/data/.."}, {nullptr, "home/.local"}, {nullptr, "home"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.data_home != nullptr ? row.data_home : "(unset)") + ", " +
                 row.item);
    const std::string data = row.data_home != nullptr ? At(row.data_home) : "";
    ScopedVariable data_home("XDG_DATA_HOME", row.data_home != nullptr ? data.c_str() : nullptr);
    const std::string trash =
        row.data_home != nullptr ? data + "/Trash" : At("home/.local/share/Trash");
    const std::string old = Put(dir_.path(), "old.txt", "trashed before");
    ASSERT_EQ(fs_->DeleteToRecycleBin(old.c_str()), 1);
    ASSERT_EQ(ReadFileText(trash + "/files/old.txt"), "trashed before");
    const std::string item = dir_.path() + "/" + row.item;
    EXPECT_EQ(fs_->DeleteToRecycleBin(item.c_str()), 0);
    EXPECT_TRUE(Exists(item));
    EXPECT_EQ(ReadFileText(trash + "/files/old.txt"), "trashed before");
    EXPECT_TRUE(Exists(trash + "/info/old.txt.trashinfo"));
    fs::remove_all(At("box"));
    fs::remove_all(At("home"));
  }
}

// Runs check as an unprivileged user: in a child that drops root, when the
// test runs as root. The child's exit status is check's result.
int RunUnprivileged(const std::function<int()>& check) {
  if (geteuid() != 0) return check();
  const pid_t child = fork();
  if (child == 0) {
    const uid_t nobody = 65534;
    _exit(setgid(nobody) == 0 && setuid(nobody) == 0 ? check() : 99);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 98;
  return WEXITSTATUS(status);
}

// An item that no rename can move for lack of access (a directory without
// write permission cannot have its ".." changed) is no item for a
// permanent delete: it stays, and the result is 0.
TEST_F(HomeTrashTest, AnItemTheUserCannotMoveStays) {
  fs::permissions(dir_.path(), fs::perms::all);
  const std::string locked = MakeDir(dir_.path(), "locked");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  const int result = RunUnprivileged([&] {
    if (fs_->DeleteToRecycleBin(locked.c_str()) != 0) return 1;
    return Exists(locked) ? 0 : 2;
  });
  ASSERT_NE(result, 99) << "cannot drop privileges";
  EXPECT_EQ(result, 0) << "1: reported success, 2: the directory went";
  EXPECT_TRUE(Exists(locked));
}

// A tmpfs mounted inside the test's directory: another file system than the
// home trash's, with its own trash at its top. Mounted in a private mount
// namespace where the process may have one, so that a test that dies leaves
// no mount behind; unmounted at the end of each test.
class MountTest : public HomeTrashTest {
 protected:
  void SetUp() override {
    HomeTrashTest::SetUp();
    if (HasFatalFailure()) return;
    static const bool kPrivate = unshare(CLONE_NEWNS) == 0 &&
                                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    (void)kPrivate;
    // A long name: a short link to it gives a shorter path to the same
    // files.
    top_ = MakeDir(dir_.path(), "a-tmpfs-mounted-on-a-directory-with-a-long-name");
    if (mount("tmpfs", top_.c_str(), "tmpfs", 0, "size=8m,mode=0755") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(top_.c_str(), MNT_DETACH);
    HomeTrashTest::TearDown();
  }
  // The Path= line of a .trashinfo file.
  static std::string RecordedPath(const std::string& info) {
    const std::string text = ReadFileText(info);
    const size_t start = text.find("\nPath=");
    if (start == std::string::npos) return "(no Path in " + info + ")";
    const size_t end = text.find('\n', start + 1);
    return text.substr(start + 6, end - start - 6);
  }
  void EmptyTheMount() const {
    for (const auto& entry : fs::directory_iterator(top_)) fs::remove_all(entry.path());
  }

  std::string top_;
  bool mounted_ = false;
};

TEST_F(MountTest, TrashAtTheTopOfTheMount) {
  using Prepare = std::function<void(const std::string&)>;
  const struct {
    const char* name;
    Prepare prepare;
    std::string trash;
  } rows[] = {
      {"no .Trash", [](const std::string&) {}, ".Trash-" + Uid()},
      {"a sticky .Trash",
       [](const std::string& top) {
         fs::create_directory(top + "/.Trash");
         fs::permissions(top + "/.Trash", fs::perms::all | fs::perms::sticky_bit);
       },
       ".Trash/" + Uid()},
      {"a .Trash without the sticky bit",
       [](const std::string& top) {
         fs::create_directory(top + "/.Trash");
         fs::permissions(top + "/.Trash", fs::perms::all);
       },
       ".Trash-" + Uid()},
      {"a .Trash that links to a sticky directory",
       [](const std::string& top) {
         fs::create_directory(top + "/shared");
         fs::permissions(top + "/shared", fs::perms::all | fs::perms::sticky_bit);
         fs::create_directory_symlink(top + "/shared", top + "/.Trash");
       },
       ".Trash-" + Uid()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyTheMount();
    row.prepare(top_);
    const std::string file = Put(top_, "sub/file.txt", "on the mount");
    EXPECT_EQ(fs_->DeleteToRecycleBin(file.c_str()), 1);
    EXPECT_FALSE(Exists(file));
    const std::string trash = top_ + "/" + row.trash;
    EXPECT_EQ(ReadFileText(trash + "/files/file.txt"), "on the mount");
    EXPECT_EQ(RecordedPath(trash + "/info/file.txt.trashinfo"), "sub/file.txt")
        << "relative to the top";
    Put(top_, "sub/deeper/x.txt", "x");
    EXPECT_EQ(fs_->DeleteToRecycleBin((top_ + "/sub").c_str()), 1) << "a directory";
    EXPECT_EQ(ReadFileText(trash + "/files/sub/deeper/x.txt"), "x");
    EXPECT_EQ(RecordedPath(trash + "/info/sub.trashinfo"), "sub");
    EXPECT_FALSE(Exists(trash_)) << "the home trash is on another file system";
  }
}

// The top reached through a link: the recorded path and the top come from
// the same resolved name, whatever the link's length. A link that is the
// item is trashed as the link.
TEST_F(MountTest, TrashThroughALinkedPath) {
  const std::string trash = top_ + "/.Trash-" + Uid();
  int n = 0;
  for (const char* link : {"l", "a-link-with-a-much-longer-name-than-the-mounted-directory"}) {
    SCOPED_TRACE(link);
    fs::create_directory_symlink(top_, At(link));
    const std::string name = "file" + std::to_string(++n) + ".txt";
    Put(top_, name, name);
    EXPECT_EQ(fs_->DeleteToRecycleBin((At(link) + "/" + name).c_str()), 1);
    EXPECT_FALSE(Exists(top_ + "/" + name));
    EXPECT_EQ(ReadFileText(trash + "/files/" + name), name);
    EXPECT_EQ(RecordedPath(trash + "/info/" + name + ".trashinfo"), name);
  }
  const std::string target = Put(dir_.path(), "target.txt", "kept");
  fs::create_symlink(target, top_ + "/link");
  EXPECT_EQ(fs_->DeleteToRecycleBin((At("l") + "/link").c_str()), 1);
  EXPECT_TRUE(fs::is_symlink(trash + "/files/link"));
  EXPECT_EQ(ReadFileText(target), "kept");
}

// The mount's top itself holds its trash: it stays, with everything in it.
TEST_F(MountTest, TheTopItselfStays) {
  Put(top_, "keep.txt", "keep");
  EXPECT_EQ(fs_->DeleteToRecycleBin(top_.c_str()), 0);
  EXPECT_EQ(TreeOf(top_), std::vector<std::string>{"keep.txt"});
  const std::string top_name = fs::path(top_).filename().string();
  EXPECT_EQ(TreeOf(dir_.path()), (std::vector<std::string>{top_name + "/", top_name + "/keep.txt"}))
      << "no trash made anywhere";
}

// A file system that has run out of room for the trash's info file: the
// item stays where it is, and the result says so; it is never deleted for
// good for want of a trash entry.
TEST_F(MountTest, AFullFileSystemKeepsTheItem) {
  const std::string item = Put(top_, "item.txt", "kept");
  const std::string trash = top_ + "/.Trash-" + Uid();
  fs::create_directories(trash + "/files");
  fs::create_directories(trash + "/info");
  // Every inode taken: no info file can be made.
  ASSERT_EQ(mount(nullptr, top_.c_str(), nullptr, MS_REMOUNT, "size=8m,nr_inodes=16"), 0)
      << strerror(errno);
  for (int n = 0;; ++n) {
    std::ofstream filler(top_ + "/filler" + std::to_string(n));
    if (!filler) break;
    ASSERT_LT(n, 64) << "the file system takes more files than it should";
  }
  EXPECT_EQ(fs_->DeleteToRecycleBin(item.c_str()), 0);
  EXPECT_EQ(ReadFileText(item), "kept");
  EXPECT_EQ(TreeOf(trash), (std::vector<std::string>{"files/", "info/"}));
}

// MovePath across file systems: a file is copied, then its source deleted;
// a directory is not moved, and nothing of it is lost.
TEST_F(MountTest, MoveAcrossFileSystems) {
  const std::string file = Put(top_, "f.txt", "moved");
  const std::string moved = At("moved.txt");
  EXPECT_NE(fs_->MovePath(file.c_str(), moved.c_str()), 0);
  EXPECT_EQ(ReadFileText(moved), "moved");
  EXPECT_FALSE(Exists(file));
  Put(top_, "d/x.txt", "x");
  EXPECT_EQ(fs_->MovePath((top_ + "/d").c_str(), At("d2").c_str()), 0);
  EXPECT_EQ(ReadFileText(top_ + "/d/x.txt"), "x");
  EXPECT_FALSE(Exists(At("d2")));
}

// --- Names that must not reach past what they name ---------------------------

// A tree with a link to a directory outside it, and that outside directory
// beside a file of the same name as one in the tree.
class NamesTest : public HomeTrashTest {
 protected:
  void SetUp() override {
    HomeTrashTest::SetUp();
    Put(dir_.path(), "tree/keep.txt", "inside");
    Put(dir_.path(), "tree/sub/f.txt", "f");
    Put(dir_.path(), "elsewhere/keep.txt", "outside");
    Put(dir_.path(), "elsewhere/deep/precious.txt", "precious");
    fs::create_directory_symlink(At("elsewhere/deep"), At("tree/lnk"));
  }
  std::vector<std::string> Everything() const {
    std::vector<std::string> all = TreeOf(At("tree"));
    for (const std::string& name : TreeOf(At("elsewhere"))) all.push_back("elsewhere/" + name);
    return all;
  }
};

// A name whose last part is "." or ".." names no item of its own: deleting,
// trashing, moving or copying it is refused and touches nothing, also
// through a link.
TEST_F(NamesTest, ALastPartOfDotOrDotDotIsRefused) {
  const std::string out = MakeDir(dir_.path(), "out");
  using Operation = std::function<int32_t(const std::string&)>;
  const struct {
    const char* name;
    Operation run;
  } operations[] = {
      {"DeletePermanently",
       [&](const std::string& p) { return fs_->DeletePermanently(p.c_str()); }},
      {"DeleteToRecycleBin",
       [&](const std::string& p) { return fs_->DeleteToRecycleBin(p.c_str()); }},
      {"ShellMove", [&](const std::string& p) { return fs_->ShellMove(p.c_str(), out.c_str()); }},
      {"ShellCopy", [&](const std::string& p) { return fs_->ShellCopy(p.c_str(), out.c_str()); }},
      {"MovePath",
       [&](const std::string& p) { return fs_->MovePath(p.c_str(), At("out/moved").c_str()); }},
      {"CopyFileTo",
       [&](const std::string& p) { return fs_->CopyFileTo(p.c_str(), At("out/copied").c_str()); }},
  };
  const std::vector<std::string> before = Everything();
  for (const char* name : {"tree/sub/.", "tree/sub/..", "tree/lnk/.", "tree/lnk/..", "tree/sub/./",
                           "tree/sub\\.", "tree/lnk/sub/../."}) {
    for (const auto& operation : operations) {
      SCOPED_TRACE(std::string(operation.name) + " of " + name);
      EXPECT_EQ(operation.run(At(name)), 0);
      EXPECT_EQ(Everything(), before);
      EXPECT_EQ(TreeOf(out), std::vector<std::string>{});
    }
  }
  EXPECT_FALSE(Exists(trash_ + "/files"));
}

// ".." as the whole name, from inside the tree: its parent stays.
TEST_F(NamesTest, DeleteOfDotDotFromTheCurrentDirectoryIsRefused) {
  const fs::path previous = fs::current_path();
  fs::current_path(At("tree/sub"));
  const int32_t deleted = fs_->DeletePermanently("..");
  const int32_t trashed = fs_->DeleteToRecycleBin(".");
  fs::current_path(previous);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(trashed, 0);
  EXPECT_EQ(ReadFileText(At("tree/sub/f.txt")), "f");
  EXPECT_EQ(ReadFileText(At("tree/keep.txt")), "inside");
}

// The root of the file system is never deleted or trashed. Shown in a
// child process whose root is a directory of the test, so that nothing
// else can be reached even if the refusal were missing.
TEST_F(NamesTest, TheRootIsNeverDeleted) {
  if (geteuid() != 0) GTEST_SKIP() << "a root of its own needs privileges";
  const std::string jail = MakeDir(dir_.path(), "jail");
  Put(jail, "a/b.txt", "b");
  const pid_t child = fork();
  if (child == 0) {
    if (chroot(jail.c_str()) != 0 || chdir("/") != 0) _exit(99);
    setenv("XDG_DATA_HOME", "/data", 1);
    int bad = 0;
    for (const char* root : {"/", "//", "/.", "/..", "/a/..", "/a/../"}) {
      if (fs_->DeletePermanently(root) != 0) bad |= 1;
      if (fs_->DeleteToRecycleBin(root) != 0) bad |= 2;
    }
    _exit(bad);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: deleted, 2: trashed, 99: no root of its own";
  EXPECT_EQ(ReadFileText(jail + "/a/b.txt"), "b");
}

// Elsewhere in a name, "." and ".." fold by text, as on Windows: lnk/../x
// is x beside the link, never a name beside the link's target.
TEST_F(NamesTest, DotPartsFoldByText) {
  char buffer[16] = {};
  EXPECT_EQ(fs_->ReadFileData(buffer, sizeof(buffer), At("tree/lnk/../keep.txt").c_str()), 6);
  EXPECT_EQ(std::string(buffer, 6), "inside");
  EXPECT_EQ(fs_->GetFileSizeLow(At("tree/lnk/../keep.txt").c_str()), 6u);
  EXPECT_EQ(fs_->CompareFiles(At("tree/lnk/../keep.txt").c_str(), At("tree/keep.txt").c_str()), 1);
  EXPECT_EQ(fs_->WriteFileData("new", 3, At("tree/lnk/../new.txt").c_str(), 0), 3);
  EXPECT_EQ(ReadFileText(At("tree/new.txt")), "new");
  EXPECT_FALSE(Exists(At("elsewhere/new.txt")));
  EXPECT_EQ(fs_->DeletePermanently(At("tree/lnk/../keep.txt").c_str()), 1);
  EXPECT_FALSE(Exists(At("tree/keep.txt")));
  EXPECT_EQ(ReadFileText(At("elsewhere/keep.txt")), "outside");
  EXPECT_EQ(fs_->CreateDirectoryTree(At("tree/lnk/../made").c_str()), 1);
  EXPECT_TRUE(fs::is_directory(At("tree/made")));
  EXPECT_FALSE(Exists(At("elsewhere/made")));
}

// A search for dir/. gives dir itself, dir/.. the entry of its parent, as
// the Windows search does.
TEST_F(NamesTest, SearchOfDotNamesGivesTheDirectoryItself) {
  const struct {
    const char* pattern;
    const char* name;
  } rows[] = {{"tree/sub/.", "sub"},
              {"tree/sub/..", "tree"},
              {"tree/lnk/..", "tree"},
              {"tree/./sub", "sub"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pattern);
    DirEntryRecord record[2] = {};
    ASSERT_EQ(fs_->EnumDirectory(At(row.pattern).c_str(), record, 2, 0), 1);
    EXPECT_STREQ(record[0].name, row.name);
    EXPECT_EQ(record[0].isDirectory, 1);
  }
}

// Trashing never deletes for good on an error: long names go under a
// shortened unique name (the info file keeps the whole original path), and
// any number of items of one name find a name.
TEST_F(NamesTest, LongNamesAndManyOfOneNameGoToTheTrash) {
  // Relative names: a full path to a name this long does not fit the
  // component's 259 characters.
  const fs::path previous = fs::current_path();
  fs::current_path(At("tree"));
  for (const size_t length : {size_t{244}, size_t{246}, size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    for (const char* content : {"first", "second"}) {
      const std::string file = Put(dir_.path(), "tree/" + name, content);
      EXPECT_EQ(fs_->DeleteToRecycleBin(name.c_str()), 1);
      EXPECT_FALSE(Exists(file));
    }
    int found = 0;
    for (const auto& entry : fs::directory_iterator(trash_ + "/info")) {
      const std::string info = ReadFileText(entry.path().string());
      if (info.find("\nPath=" + At("tree/" + name) + "\n") == std::string::npos) continue;
      const std::string stem = entry.path().stem().string();
      EXPECT_LE(entry.path().filename().string().size(), 255u);
      const std::string content = ReadFileText(trash_ + "/files/" + stem);
      EXPECT_TRUE(content == "first" || content == "second") << stem;
      ++found;
    }
    EXPECT_EQ(found, 2);
  }
  fs::current_path(previous);
  // A thousand trashed items of one name take the plain numbered names.
  fs::create_directories(trash_ + "/info");
  fs::create_directories(trash_ + "/files");
  std::ofstream(trash_ + "/info/many.txt.trashinfo") << "[Trash Info]\n";
  for (int n = 2; n <= 1000; ++n) {
    std::ofstream(trash_ + "/info/many.txt." + std::to_string(n) + ".trashinfo")
        << "[Trash Info]\n";
  }
  const std::string many = Put(dir_.path(), "tree/many.txt", "1001st");
  EXPECT_EQ(fs_->DeleteToRecycleBin(many.c_str()), 1);
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(trash_ + "/files")) {
    kept = kept || ReadFileText(entry.path().string()) == "1001st";
  }
  EXPECT_TRUE(kept) << "the 1001st item of one name is in the trash";
}

// A link whose target is missing is a name all the same: no free name for
// MakeUniquePath, and a delete or trash removes the link.
TEST_F(NamesTest, ADanglingLinkIsAnExistingName) {
  fs::create_symlink(At("elsewhere/missing.txt"), At("tree/u1"));
  char out[260] = {};
  ASSERT_EQ(fs_->MakeUniquePath(At("tree").c_str(), "u", out, sizeof(out)), 1);
  EXPECT_EQ(std::string(out), At("tree/u2"));
  EXPECT_EQ(fs_->DeletePermanently(At("tree/u1").c_str()), 1);
  EXPECT_FALSE(Exists(At("tree/u1")));
  fs::create_symlink(At("elsewhere/missing.txt"), At("tree/u1"));
  EXPECT_EQ(fs_->DeleteToRecycleBin(At("tree/u1").c_str()), 1);
  EXPECT_FALSE(Exists(At("tree/u1")));
  EXPECT_TRUE(fs::is_symlink(trash_ + "/files/u1"));
  EXPECT_FALSE(Exists(At("elsewhere/missing.txt")));
}

// A listing hands out names with '\' (Linux names may hold it): every later
// use of such a name is that one item, never a path through a directory.
TEST_F(NamesTest, ANameWithABackslashIsThatItem) {
  const std::string dir = MakeDir(dir_.path(), "bs");
  Put(dir, "a\\b", "literal");
  Put(dir, "a/b", "nested");
  DirEntryRecord records[4] = {};
  ASSERT_EQ(fs_->EnumDirectory((dir + "/a\\b").c_str(), records, 4, 0), 1);
  EXPECT_STREQ(records[0].name, "a\\b");
  const std::string literal = dir + "/a\\b";
  char buffer[16] = {};
  EXPECT_EQ(fs_->ReadFileData(buffer, sizeof(buffer), literal.c_str()), 7);
  EXPECT_EQ(std::string(buffer, 7), "literal");
  EXPECT_EQ(fs_->GetFileSizeLow(literal.c_str()), 7u);
  EXPECT_EQ(fs_->CompareFiles(literal.c_str(), (dir + "/a/b").c_str()), 0);
  EXPECT_EQ(fs_->CopyFileTo(literal.c_str(), At("copy.txt").c_str()), 1);
  EXPECT_EQ(ReadFileText(At("copy.txt")), "literal");
  EXPECT_EQ(fs_->WriteFileData("rewritten", 9, literal.c_str(), 0), 9);
  EXPECT_EQ(ReadFileText(literal), "rewritten");
  EXPECT_EQ(fs_->DeletePermanently(literal.c_str()), 1);
  EXPECT_FALSE(Exists(literal));
  EXPECT_EQ(ReadFileText(dir + "/a/b"), "nested");
  // A name that does not exist as written takes '\' as a separator.
  EXPECT_EQ(fs_->GetFileSizeLow((dir + "\\a\\b").c_str()), 6u);
}

// A move never replaces a file that is there: into a directory that holds
// one of the same name, the move is refused and both stay whole.
TEST_F(NamesTest, AShellMoveNeverReplacesAFile) {
  const std::string a = Put(dir_.path(), "a", "moving");
  const std::string d = MakeDir(dir_.path(), "d");
  Put(d, "a", "standing");
  EXPECT_EQ(fs_->ShellMove(a.c_str(), d.c_str()), 0);
  EXPECT_EQ(ReadFileText(a), "moving");
  EXPECT_EQ(ReadFileText(d + "/a"), "standing");
  // A tree that meets a file of the same name is not moved either, not in
  // part.
  Put(dir_.path(), "t/x.txt", "x");
  Put(dir_.path(), "t/y.txt", "y");
  Put(d, "t/y.txt", "standing y");
  EXPECT_EQ(fs_->ShellMove(At("t").c_str(), d.c_str()), 0);
  EXPECT_EQ(TreeOf(At("t")), (std::vector<std::string>{"x.txt", "y.txt"}));
  EXPECT_EQ(TreeOf(d + "/t"), std::vector<std::string>{"y.txt"});
  EXPECT_EQ(ReadFileText(d + "/t/y.txt"), "standing y");
}

// A copy never writes through a link in its target: the link is replaced
// by the copied file, and what it pointed to stays as it was.
TEST_F(NamesTest, ACopyReplacesALinkInItsTarget) {
  Put(dir_.path(), "src/d/f", "copied");
  Put(dir_.path(), "dst/src/d/other", "kept");
  fs::create_symlink(At("elsewhere/keep.txt"), At("dst/src/d/f"));
  EXPECT_EQ(fs_->ShellCopy(At("src").c_str(), At("dst").c_str()), 1);
  EXPECT_EQ(ReadFileText(At("elsewhere/keep.txt")), "outside");
  EXPECT_FALSE(fs::is_symlink(At("dst/src/d/f")));
  EXPECT_EQ(ReadFileText(At("dst/src/d/f")), "copied");
  fs::create_symlink(At("elsewhere/keep.txt"), At("single"));
  EXPECT_EQ(fs_->CopyFileTo(At("src/d/f").c_str(), At("single").c_str()), 1);
  EXPECT_EQ(ReadFileText(At("elsewhere/keep.txt")), "outside");
  EXPECT_EQ(ReadFileText(At("single")), "copied");
  fs::create_symlink(At("elsewhere/keep.txt"), At("dst/f"));
  EXPECT_EQ(fs_->CopyDirectoryContents(At("src/d/*").c_str(), At("dst").c_str(), 0), 1);
  EXPECT_EQ(ReadFileText(At("elsewhere/keep.txt")), "outside");
  EXPECT_EQ(ReadFileText(At("dst/f")), "copied");
}

// Compare, read and size take regular files only: a device or a FIFO is
// refused without waiting on it. Run in a child that a timer ends, so that
// a wait shows as a failure, not as a test that never ends.
TEST_F(NamesTest, DevicesAndFifosAreNoFilesToReadOrCompare) {
  if (geteuid() != 0) GTEST_SKIP() << "device nodes need privileges";
  const std::string zero = At("zero");
  const std::string fifo = At("fifo");
  ASSERT_EQ(mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const std::string file = Put(dir_.path(), "file", "12345");
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);
    int bad = 0;
    if (fs_->CompareFiles(zero.c_str(), zero.c_str()) != 0) bad |= 1;
    char buffer[64] = {};
    if (fs_->ReadFileData(buffer, sizeof(buffer), zero.c_str()) != 0) bad |= 2;
    if (fs_->ReadFileData(buffer, sizeof(buffer), fifo.c_str()) != 0) bad |= 4;
    if (fs_->CompareFiles(fifo.c_str(), file.c_str()) != 0) bad |= 8;
    if (fs_->GetFileSizeLow(zero.c_str()) != 0) bad |= 16;
    _exit(bad);
  }
  // A writer that holds the FIFO open keeps a reader waiting for data.
  const int writer = open(fifo.c_str(), O_RDWR);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (writer >= 0) close(writer);
  ASSERT_TRUE(WIFEXITED(status)) << "waited on a device or a FIFO";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(NamesTest, CreateDirectoryTreeOnAFileFails) {
  EXPECT_EQ(fs_->CreateDirectoryTree(At("tree/keep.txt").c_str()), 0);
  EXPECT_EQ(ReadFileText(At("tree/keep.txt")), "inside");
  fs::create_symlink(At("elsewhere/missing"), At("tree/dangling"));
  EXPECT_EQ(fs_->CreateDirectoryTree(At("tree/dangling").c_str()), 0);
  EXPECT_FALSE(Exists(At("elsewhere/missing")));
}

}  // namespace
}  // namespace orvak::testing
