// The file-system component on Linux beyond Windows: the recycle bin is the
// freedesktop.org trash, redirected here into the test's own directory (and
// a tmpfs mounted inside it for the trash at a mount's top); names may hold
// wildcard characters; FIFOs and sockets are no files to copy and show the
// platform's short reads.
#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "filesystem/component_fixture.h"
#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;

// An environment variable set (or unset, for null) for the scope's
// duration.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* current = getenv(name);
    had_value_ = current != nullptr;
    if (had_value_) saved_ = current;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (had_value_) {
      setenv(name_, saved_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_value_ = false;
  std::string saved_;
};

class LinuxComponentTest : public FileSystemComponentTest {};

// The home trash of the test: XDG_DATA_HOME and HOME point into the test's
// own directory, so the user's trash is never touched.
class HomeTrashTest : public FileSystemComponentTest {
 protected:
  std::string data_ = At("data");
  std::string trash_ = data_ + "/Trash";
  ScopedVariable data_home_{"XDG_DATA_HOME", data_.c_str()};
  ScopedVariable home_{"HOME", At("home").c_str()};
};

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

// A FIFO hands its data over in the pieces its writer wrote: the read goes
// on over the short counts until it has what was asked for.
TEST_F(LinuxComponentTest, ReadFileDataLoopsOverShortReads) {
  const std::string fifo = At("fifo");
  ASSERT_EQ(system(("mkfifo '" + fifo + "'").c_str()), 0);
  std::thread writer([&] {
    std::ofstream out(fifo, std::ios::binary);  // waits for the reader
    out << "abc" << std::flush;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    out << "def" << std::flush;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the writer waits in its open
  char buffer[6] = {};
  EXPECT_EQ(fs_->ReadFileData(buffer, sizeof(buffer), fifo.c_str()), 6);
  writer.join();
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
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

}  // namespace
}  // namespace orvak::testing
