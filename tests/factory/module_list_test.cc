// The books of the modules the factory loaded, with stand-in handles (the
// list never dereferences them).
#include "factory/module_list.h"

#include "gtest/gtest.h"

namespace orvak::fact {
namespace {

platform::ModuleHandle Handle(int n) { return reinterpret_cast<platform::ModuleHandle>(n * 16); }

TEST(ModuleListTest, KeepsOneReferenceBetweenCalls) {
  ModuleList list;
  ASSERT_TRUE(list.Enter(Handle(1), "/a.so"));
  EXPECT_FALSE(list.Leave(Handle(1)));  // the first reference is kept
  ASSERT_TRUE(list.Enter(Handle(1), "/a.so"));
  ASSERT_TRUE(list.Enter(Handle(1), "/a.so"));
  EXPECT_TRUE(list.Leave(Handle(1)));
  EXPECT_TRUE(list.Leave(Handle(1)));
  auto books = list.Snapshot();
  ASSERT_EQ(books.size(), 1u);
  EXPECT_EQ(books[0].references, 1);
  EXPECT_EQ(books[0].calls_in_flight, 0);
  EXPECT_EQ(books[0].path, "/a.so");
}

TEST(ModuleListTest, OnlyRequestedModulesWithoutCallsAreCandidates) {
  ModuleList list;
  list.Enter(Handle(1), "/a.so");
  list.Leave(Handle(1));
  list.Enter(Handle(2), "/b.so");  // a call still running
  list.Enter(Handle(3), "/c.so");
  list.Leave(Handle(3));

  EXPECT_FALSE(list.RequestUnload(Handle(9)));  // not loaded by the factory
  EXPECT_TRUE(list.RequestUnload(Handle(1)));
  EXPECT_TRUE(list.RequestUnload(Handle(2)));
  auto candidates = list.TakeUnloadCandidates();
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].handle, Handle(1));
  EXPECT_EQ(candidates[0].references, 1);
  EXPECT_EQ(list.Snapshot().size(), 2u);
  EXPECT_TRUE(list.TakeUnloadCandidates().empty());

  list.Leave(Handle(2));
  candidates = list.TakeUnloadCandidates();
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].handle, Handle(2));
}

TEST(ModuleListTest, PutBackKeepsTheRequestAndMergesAReload) {
  ModuleList list;
  list.Enter(Handle(1), "/a.so");
  list.Leave(Handle(1));
  list.RequestUnload(Handle(1));
  auto candidates = list.TakeUnloadCandidates();
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(list.PutBack(candidates[0]), 0);
  EXPECT_EQ(list.TakeUnloadCandidates().size(), 1u);  // still asked for

  // Taken out, then loaded again by a creation before it is put back: the
  // books hold one record, and the candidate's reference is surplus.
  list.Enter(Handle(1), "/a.so");
  EXPECT_EQ(list.PutBack(candidates[0]), 1);
  list.Leave(Handle(1));
  auto books = list.Snapshot();
  ASSERT_EQ(books.size(), 1u);
  EXPECT_EQ(books[0].references, 1);
  EXPECT_TRUE(books[0].unload_requested);
}

}  // namespace
}  // namespace orvak::fact
