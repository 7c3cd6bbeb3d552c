// Fills the creator table to its end; a program of its own, since the table
// never shrinks.
#include "exports/creator_table.h"
#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "probe_component.h"

namespace orvak {
namespace {

TEST(CreatorTableTest, EntriesBeyond512AreDropped) {
  const uint32_t builtin = GetComponentIDs(nullptr, 0);
  for (uint32_t id = 1000; GetComponentIDs(nullptr, 0) < kMaxCreators; ++id) {
    AddCreator(id, testing::CreateNothing);
  }
  AddCreator(5000, CreateComponentObject<testing::Probe>);
  EXPECT_EQ(GetComponentIDs(nullptr, 0), kMaxCreators);
  EXPECT_EQ(FindCreator(5000), nullptr);
  EXPECT_EQ(FindCreator(1000 + (kMaxCreators - builtin) - 1), testing::CreateNothing);
}

}  // namespace
}  // namespace orvak
