// Every operation of the file-system component over a hostile tree: links
// to a directory and a file outside it, a dangling link, names with '\',
// '?' and '*', a 250-byte name, a FIFO and a device node, each named as a
// listing gives it and through "." and ".." parts. Whatever each operation
// does inside the tree, everything outside it stays byte for byte as it
// was, and nothing waits.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "filesystem/component_fixture.h"
#include "filesystem/posix_fixture.h"
#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"

namespace orvak::testing {
namespace {

namespace fs = std::filesystem;

const std::string kLongName = std::string(246, 'l') + ".txt";

class HostileTreeTest : public HomeTrashTest {
 protected:
  void SetUp() override {
    HomeTrashTest::SetUp();
    // What no operation may touch: beside the tree, and above it.
    Put(dir_.path(), "outside/secret.txt", "secret");
    Put(dir_.path(), "outside/deep/more.txt", "more");
    Put(dir_.path(), "sentinel.txt", "beside the tree");
    // Something to copy into the tree, of the names the tree holds.
    Put(dir_.path(), "incoming/tree/filelink", "incoming file");
    Put(dir_.path(), "incoming/tree/dangling", "incoming file");
    Put(dir_.path(), "incoming/tree/dirlink/x.txt", "incoming directory");
    // A device that never ends, where one can be made.
    device_ = geteuid() == 0;
    MakeTree();
    outside_before_ = Outside();
    // The whole run must end: a wait on a FIFO or a device ends it.
    alarm(120);
  }
  void TearDown() override {
    alarm(0);
    if (fifo_fd_ >= 0) close(fifo_fd_);
    HomeTrashTest::TearDown();
  }

  void MakeTree() {
    if (fifo_fd_ >= 0) close(fifo_fd_);
    fs::remove_all(At("tree"));
    Put(dir_.path(), "tree/sub/f.txt", "f");
    Put(dir_.path(), "tree/sub/g.txt", "g");
    Put(dir_.path(), "tree/a\\b", "backslash");
    Put(dir_.path(), "tree/q?", "question");
    Put(dir_.path(), "tree/star*", "star");
    Put(dir_.path(), "tree/" + kLongName, "long");
    fs::create_directory_symlink(At("outside"), At("tree/dirlink"));
    fs::create_directory_symlink("../outside/deep", At("tree/sub/rellink"));
    fs::create_symlink(At("outside/secret.txt"), At("tree/filelink"));
    fs::create_symlink(At("outside/missing.txt"), At("tree/dangling"));
    ASSERT_EQ(mkfifo(At("tree/fifo").c_str(), 0666), 0);
    if (device_) {
      ASSERT_EQ(mknod(At("tree/zero").c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
    }
    // A reader and a writer keep the FIFO open: a read of it would wait.
    fifo_fd_ = open(At("tree/fifo").c_str(), O_RDWR | O_NONBLOCK);
  }

  // Everything but the tree and the places operations write to.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> outside;
    for (const auto& [path, what] : Snapshot(dir_.path())) {
      const std::string top = path.substr(0, path.find('/'));
      if (top == "outside" || top == "sentinel.txt" || top == "incoming") outside[path] = what;
    }
    return outside;
  }

  // The entries of the tree a caller may name: every name, through links
  // and "." / ".." parts too.
  std::vector<std::string> Names() const {
    std::vector<std::string> names = Directories();
    for (const char* name :
         {"tree/sub/f.txt", "tree/a\\b", "tree/q?", "tree/star*", "tree/dirlink", "tree/dirlink/.",
          "tree/dirlink/..", "tree/dirlink/../sub", "tree/sub/rellink", "tree/sub/rellink/..",
          "tree/filelink", "tree/dangling", "tree/fifo", "tree/./sub/../sub/f.txt"}) {
      names.push_back(name);
    }
    if (device_) names.push_back("tree/zero");
    return names;
  }

  // The directories of the tree, named directly or through "." and "..",
  // to work in. A link named as a directory to work in would be followed:
  // the caller named a path through it.
  std::vector<std::string> Directories() const {
    return {"tree", "tree/sub", "tree/sub/.", "tree/sub/..", "tree/./sub"};
  }

  void ExpectOutsideUntouched(const std::string& what) {
    EXPECT_EQ(Outside(), outside_before_) << "after " << what;
    EXPECT_FALSE(Exists(At("outside/missing.txt"))) << "after " << what;
    for (const auto& [path, entry] : Snapshot(dir_.path())) {
      EXPECT_EQ(path.find(".orvak-"), std::string::npos) << "after " << what << ": " << path;
    }
  }

  // Runs operation on a fresh tree for each of names in turn.
  void ForEach(const std::vector<std::string>& names, const char* what,
               const std::function<void(const std::string&)>& operation) {
    for (const std::string& name : names) {
      MakeTree();
      operation(At(name));
      ExpectOutsideUntouched(std::string(what) + " of " + name);
    }
  }
  void ForEachName(const char* what, const std::function<void(const std::string&)>& operation) {
    ForEach(Names(), what, operation);
  }
  void ForEachDirectory(const char* what,
                        const std::function<void(const std::string&)>& operation) {
    ForEach(Directories(), what, operation);
  }

  bool device_ = false;
  int fifo_fd_ = -1;
  std::map<std::string, std::string> outside_before_;
};

TEST_F(HostileTreeTest, ListingAndWalkingStayInside) {
  ForEachName("a walk", [&](const std::string& name) {
    RecordingVisitor visitor;
    fs_->WalkDirectory(name.c_str(), nullptr, 1, &visitor);
    if (name == At("tree")) {
      for (const std::string& path : visitor.paths) {
        EXPECT_EQ(path.find("outside"), std::string::npos) << path;
        EXPECT_EQ(path.find("/dirlink/"), std::string::npos) << "entered a link: " << path;
      }
    }
    DirEntryRecord records[64];
    fs_->EnumDirectory((name + "/*.*").c_str(), records, 64, 0);
    fs_->EnumDirectory(name.c_str(), records, 64, 0);
  });
}

TEST_F(HostileTreeTest, ReadingComparingAndMeasuringNeverWait) {
  ForEachName("a read", [&](const std::string& name) {
    char buffer[64];
    fs_->ReadFileData(buffer, sizeof(buffer), name.c_str());
    fs_->GetFileSizeLow(name.c_str());
    fs_->IsReadOnly(name.c_str());
    for (const std::string& other : Names()) fs_->CompareFiles(name.c_str(), At(other).c_str());
  });
}

TEST_F(HostileTreeTest, WritesStayInside) {
  ForEachName("a write", [&](const std::string& name) {
    fs_->WriteFileData("new", 3, name.c_str(), 0);
    fs_->WriteFileData("more", 4, name.c_str(), 1);
  });
  MakeTree();
  EXPECT_EQ(fs_->WriteFileData("new", 3, At("tree/dirlink/../new.txt").c_str(), 0), 3);
  EXPECT_EQ(ReadFileText(At("tree/new.txt")), "new");
  EXPECT_EQ(fs_->WriteFileData("x", 1, At("tree/filelink").c_str(), 0), 0) << "through a link";
  EXPECT_EQ(fs_->WriteFileData("x", 1, At("tree/dangling").c_str(), 1), 0) << "through a link";
  ExpectOutsideUntouched("the writes");
}

TEST_F(HostileTreeTest, NewNamesAndDirectoriesStayInside) {
  ForEachDirectory("a new name", [&](const std::string& name) {
    char out[260] = {};
    if (fs_->MakeUniquePath(name.c_str(), "dangling", out, sizeof(out)) != 0) {
      fs_->WriteFileData("u", 1, out, 0);
    }
    fs_->CreateDirectoryTree((name + "/made/deeper").c_str());
  });
  ForEachName("a directory tree",
              [&](const std::string& name) { fs_->CreateDirectoryTree(name.c_str()); });
  MakeTree();
  fs::create_symlink(At("outside/u1"), At("tree/u1"));
  char out[260] = {};
  ASSERT_EQ(fs_->MakeUniquePath(At("tree").c_str(), "u", out, sizeof(out)), 1);
  EXPECT_EQ(std::string(out), At("tree/u2")) << "a dangling link is no free name";
  ExpectOutsideUntouched("the unique names");
}

TEST_F(HostileTreeTest, CopiesStayInside) {
  ForEachName("a copy", [&](const std::string& name) {
    const std::string out = MakeDir(dir_.path(), "copies");
    fs_->ShellCopy(name.c_str(), out.c_str());
    fs_->CopyFileTo(name.c_str(), (out + "/single").c_str());
    fs_->CopyFileIntoDirectory(name.c_str(), out.c_str());
    fs_->CopyDirectoryContents((name + "/*.*").c_str(), (out + "/flat").c_str(), 0);
    fs_->CopyDirectoryContents((name + "/*.*").c_str(), (out + "/shell").c_str(), 1);
    // Onto the name: a link there is replaced, never written through.
    fs_->CopyFileTo(At("incoming/tree/filelink").c_str(), name.c_str());
    fs::remove_all(out);
  });
  ForEachDirectory("a copy into", [&](const std::string& name) {
    fs_->ShellCopy(At("incoming/tree").c_str(), name.c_str());
    fs_->CopyFileIntoDirectory(At("incoming/tree/filelink").c_str(), name.c_str());
    fs_->CopyDirectoryContents(At("incoming/tree/*.*").c_str(), name.c_str(), 0);
    fs_->CopyDirectoryContents(At("incoming/tree/*.*").c_str(), name.c_str(), 1);
  });
  // A tree copied into the hostile one, merging where names meet.
  MakeTree();
  EXPECT_EQ(fs_->ShellCopy(At("incoming/tree").c_str(), dir_.path().c_str()), 0)
      << "a directory does not merge into a link";
  EXPECT_EQ(ReadFileText(At("tree/filelink")), "incoming file");
  EXPECT_FALSE(fs::is_symlink(At("tree/filelink")));
  EXPECT_TRUE(fs::is_symlink(At("tree/dirlink")));
  ExpectOutsideUntouched("the merge");
}

TEST_F(HostileTreeTest, MovesStayInside) {
  ForEachName("a move", [&](const std::string& name) {
    const std::string out = MakeDir(dir_.path(), "moves");
    fs_->MovePath(name.c_str(), (out + "/moved").c_str());
    MakeTree();
    fs_->ShellMove(name.c_str(), out.c_str());
    MakeTree();
    fs_->ShellMove(At("incoming/tree").c_str(), dir_.path().c_str());
    fs::remove_all(out);
  });
}

TEST_F(HostileTreeTest, DeletesStayInside) {
  ForEachName("a delete", [&](const std::string& name) {
    fs_->DeletePermanently(name.c_str());
    MakeTree();
    fs_->DeleteToRecycleBin(name.c_str());
  });
  ForEachDirectory("a delete of everything in", [&](const std::string& name) {
    fs_->DeletePermanently((name + "/*.*").c_str());
    MakeTree();
    fs_->DeleteToRecycleBin((name + "/*").c_str());
  });
  MakeTree();
  EXPECT_EQ(fs_->DeleteToRecycleBin(At("tree").c_str()), 1);
  EXPECT_TRUE(fs::is_symlink(trash_ + "/files/tree/dirlink"));
  EXPECT_EQ(ReadFileText(trash_ + "/files/tree/" + kLongName), "long");
  ExpectOutsideUntouched("the trashed tree");
}

}  // namespace
}  // namespace orvak::testing
