// The text file component through the real module, as a host uses it:
// OrvUtil loaded from the build's bin/ directory, component 183 created with
// its CreateComponent export, used through ITextFile (and by slot number),
// ended with Release. The factory is the double, which also hands out the
// root path that relative names are resolved against.
#include <stdint.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "orvak/ids.h"
#include "orvak/text_file.h"
#include "os/module_loader.h"
#include "support/double_hosted_module.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"
#include "support/vtable_view.h"
#include "textfile/open_descriptors.h"

namespace orvak::testing {
namespace {

// The module with the double as its factory, and a temporary directory as
// the text file class's root path (looked up once per module load, so it is
// set before the first component exists).
class LoadedModule {
 public:
  LoadedModule() { DoubleHostedModule::Get().factory().SetRootPath(root_.path().c_str()); }

  // A new text file component, or null.
  ITextFile* Create() { return DoubleHostedModule::Get().Create<ITextFile>(ID_TEXT_FILE, 0x5183); }
  const TempDir& root() const { return root_; }

 private:
  TempDir root_;
};

LoadedModule& Module() {
  static LoadedModule module;
  return module;
}

class TextFileComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = Module().Create();
    ASSERT_NE(file_, nullptr) << "CreateComponent(183) of " << UtilModulePath();
  }
  void TearDown() override {
    if (file_ != nullptr) file_->Release(0);
  }

  ITextFile* file_ = nullptr;
  TempDir dir_;
};

TEST_F(TextFileComponentTest, EverySlotAnswersByNumber) {
  const std::string path = dir_.File("slots.txt");
  VtableView view(file_);
  EXPECT_EQ(view.Call<uint32_t>(0), 183u);
  EXPECT_EQ(view.Call<int32_t>(1), 1);
  EXPECT_EQ(view.Call<int32_t>(6, path.c_str(), int32_t{0}), 1);  // OpenWrite
  EXPECT_EQ(view.Call<int32_t>(10, "first"), 1);                  // WriteLine
  EXPECT_EQ(view.CallFormatted(11, "%s=%d", "k", 7), 1);          // WriteFormatted
  EXPECT_EQ(view.Call<uint32_t>(13), 12u);                        // GetSize
  EXPECT_EQ(view.Call<int32_t>(5, path.c_str()), 1);              // OpenRead
  EXPECT_EQ(view.Call<int32_t>(9), 5);                            // PeekLineLength
  char line[16] = {};
  int32_t complete = 0;
  EXPECT_EQ(view.Call<int32_t>(8, static_cast<char*>(line), int32_t{16}, &complete), 1);
  EXPECT_STREQ(line, "first");
  EXPECT_EQ(view.Call<uint32_t>(12, int32_t{0}, int32_t{1}), 7u);  // Seek
  EXPECT_EQ(view.Call<int32_t>(14, static_cast<char*>(line), int32_t{4}, int32_t{1}), 1);
  EXPECT_STREQ(line, "k=7");            // ReadBytes
  EXPECT_NE(view.Call<int32_t>(7), 0);  // Close
  EXPECT_EQ(view.Call<int32_t>(5, path.c_str()), 1);
  view.Call<void>(15);  // OnFinalRelease closes
  EXPECT_EQ(file_->Close(), 0);
  char registry[16] = {};
  view.Call<void>(16, "conf.ini", static_cast<char*>(registry), int32_t{16});
  EXPECT_STREQ(registry, "conf.ini");
}

TEST_F(TextFileComponentTest, RelativeNamesResolveAgainstTheRootPath) {
  const std::string name =
      "relative-" + std::to_string(reinterpret_cast<uintptr_t>(file_)) + ".txt";
  ASSERT_EQ(file_->OpenWrite(name.c_str(), 0), 1);
  EXPECT_EQ(file_->WriteLine("in the root"), 1);
  EXPECT_NE(file_->Close(), 0);
  EXPECT_EQ(ReadFileText(Module().root().File(name)), "in the root\r\n");

  ASSERT_EQ(file_->OpenRead(name.c_str()), 1);
  char line[32];
  int32_t complete;
  EXPECT_EQ(file_->ReadLine(line, sizeof(line), &complete), 1);
  EXPECT_STREQ(line, "in the root");
}

// A null name, an empty one (the root directory itself), one too long to
// resolve, and for reading a missing file: 0, and the file open before is
// closed.
TEST_F(TextFileComponentTest, NamesThatOpenNoFileFailAndClose) {
  const std::string path = dir_.Write("open.txt", "abc");
  const std::string too_long(300, 'n');
  const char* const names[] = {nullptr, "", too_long.c_str(), "missing-file.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name == nullptr ? "null" : std::string(name).substr(0, 20));
    ASSERT_EQ(file_->OpenRead(path.c_str()), 1);
    EXPECT_EQ(file_->OpenRead(name), 0);
    EXPECT_EQ(file_->Close(), 0) << "nothing stayed open";
    if (name == names[3]) continue;  // OpenWrite would create it
    ASSERT_EQ(file_->OpenRead(path.c_str()), 1);
    EXPECT_EQ(file_->OpenWrite(name, 1), 0);
    EXPECT_EQ(file_->Close(), 0) << "nothing stayed open";
  }
}

TEST_F(TextFileComponentTest, ReleaseClosesTheOpenFile) {
  const int before = CountOpenDescriptors();
  const std::string path = dir_.Write("held.txt", "abc\r\n");
  ITextFile* other = Module().Create();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->OpenRead(path.c_str()), 1);
  if (before >= 0) {
    EXPECT_EQ(CountOpenDescriptors(), before + 1);
  }
  other->Release(0);
  if (before >= 0) {
    EXPECT_EQ(CountOpenDescriptors(), before);
  }
  // Windows refuses to delete a file that is still open.
  std::error_code error;
  EXPECT_TRUE(std::filesystem::remove(path, error)) << error.message();
}

TEST_F(TextFileComponentTest, ManyComponentsLeaveNoHandleBehind) {
  const int before = CountOpenDescriptors();
  const std::string read = dir_.Write("many.txt", "line\r\n");
  const std::string written = dir_.File("out.txt");
  for (int i = 0; i < 50; ++i) {
    ITextFile* file = Module().Create();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->OpenRead(read.c_str()), 1);
    ASSERT_EQ(file->OpenWrite(written.c_str(), i % 2), 1);
    if (i % 3 == 0) {
      ASSERT_EQ(file->OpenRead(read.c_str()), 1);
    }
    file->Release(0);
  }
  if (before >= 0) {
    EXPECT_EQ(CountOpenDescriptors(), before);
  }
  std::error_code error;
  EXPECT_TRUE(std::filesystem::remove(read, error)) << error.message();
  EXPECT_TRUE(std::filesystem::remove(written, error)) << error.message();
}

}  // namespace
}  // namespace orvak::testing
