// The file-system component as a host gets it: the real module loaded once
// per test program, the factory double as its factory (memory for listings,
// the root path), and a fixture with a fresh component and directory.
#ifndef ORVAK_TESTS_FILESYSTEM_COMPONENT_FIXTURE_H_
#define ORVAK_TESTS_FILESYSTEM_COMPONENT_FIXTURE_H_

#include <stdint.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "filesystem/tree_fixture.h"
#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "orvak/file_system.h"
#include "orvak/ids.h"
#include "os/module_loader.h"
#include "support/factory_double.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak::testing {

// Loads the module, gives it the factory double and keeps its entry points for the life of the
// test program. The module is not unloaded here, and the factory and root directory are members so
// that they last as long as the module may use them.
class LoadedModule {
 public:
  LoadedModule() {
    factory_.SetRootPath(root_.path().c_str());
    module_ = platform::LoadModule(UtilModulePath().c_str());
    // A failed load leaves both function pointers null: Create then returns null, which SetUp
    // reports, and ComponentIds returns an empty list.
    if (module_ == nullptr) return;
    reinterpret_cast<OrvakSetFactoryHandleFn>(platform::FindSymbol(module_, "SetFactoryHandle"))(
        factory_.handle());
    create_ =
        reinterpret_cast<OrvakCreateComponentFn>(platform::FindSymbol(module_, "CreateComponent"));
    list_ids_ =
        reinterpret_cast<OrvakGetComponentIDsFn>(platform::FindSymbol(module_, "GetComponentIDs"));
  }

  IFileSystem* Create() {
    return create_ != nullptr ? static_cast<IFileSystem*>(create_(ID_FILE_SYSTEM, 0x5178))
                              : nullptr;
  }
  std::vector<uint32_t> ComponentIds() const {
    std::vector<uint32_t> ids(16);
    // The module returns how many IDs it wrote, and the list is cut to that: a result of 3 keeps
    // the first three of the 16 places.
    ids.resize(list_ids_ != nullptr ? list_ids_(ids.data(), 16) : 0);
    return ids;
  }
  const FactoryDouble& factory() const { return factory_; }
  const TempDir& root() const { return root_; }

 private:
  FactoryDouble factory_;
  TempDir root_;
  platform::ModuleHandle module_ = nullptr;
  OrvakCreateComponentFn create_ = nullptr;
  OrvakGetComponentIDsFn list_ids_ = nullptr;
};

// Loaded on the first call and shared by all tests of the program, also across source files, since
// an inline function has one static.
inline LoadedModule& Module() {
  static LoadedModule module;
  return module;
}

// The slots as a caller in another module sees them.
class VtableView {
 public:
  explicit VtableView(void* object) : object_(object), table_(*static_cast<void***>(object)) {}
  template <class Result, class... Args>
  Result Call(int slot, Args... args) const {
    // Nothing checks the signature: Result and the argument types must match the slot exactly.
    return reinterpret_cast<Result (*)(void*, Args...)>(table_[slot])(object_, args...);
  }

 private:
  void* object_;
  void** table_;
};

// A visitor that records what it was given and can stop at one file.
class RecordingVisitor final : public DirWalkVisitor {
 public:
  // Returns 1 to go on and 0 to stop. The file is recorded and on_file run before that choice, so
  // with stop_at "b.txt" the names still end with "b.txt". An empty stop_at never stops the walk.
  int32_t OnFile(const char* path, const DirEntryRecord* record) override {
    paths.push_back(path);
    names.push_back(record->name);
    if (on_file) on_file(path);
    return stop_at.empty() || names.back() != stop_at ? 1 : 0;
  }
  std::vector<std::string> paths;
  std::vector<std::string> names;
  std::string stop_at;
  std::function<void(const char*)> on_file;
};

class FileSystemComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory double is shared, so what an earlier test left in it is cleared first. The root
    // path is set after the reset, so that it holds whatever the reset clears.
    Module().factory().Reset();
    Module().factory().SetRootPath(Module().root().path().c_str());
    fs_ = Module().Create();
    ASSERT_NE(fs_, nullptr) << "CreateComponent(178) of " << UtilModulePath();
  }
  void TearDown() override {
    // googletest runs TearDown even after a fatal failure in SetUp, when there may be no
    // component.
    if (fs_ != nullptr) fs_->Release(0);
  }
  std::string At(const std::string& relative) const { return Below(dir_.path(), relative); }
  std::vector<std::string> Walk(const std::string& directory, const char* pattern, int32_t recurse,
                                RecordingVisitor* visitor) {
    EXPECT_EQ(fs_->WalkDirectory(directory.c_str(), pattern, recurse, visitor), 1);
    // A sorted copy, so that tests need not depend on the order of the walk; the visitor keeps the
    // order of the visits. Its names add up, so a visitor used for two walks returns the files of
    // both.
    std::vector<std::string> names = visitor->names;
    std::sort(names.begin(), names.end());
    return names;
  }

  IFileSystem* fs_ = nullptr;
  // Fresh for each test, unlike the root directory, which all tests share through Module().
  TempDir dir_;
};

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_FILESYSTEM_COMPONENT_FIXTURE_H_
