/*
 * Tests how memory blocks are charged to owner ids and given back. Services made by one factory
 * share its books, so the tests allocate through one service and may count or free through
 * another. MemoryLedger, which keeps such books, is also tested directly for its report of blocks
 * that are left over.
 */
#include "factory/memory_service.h"

#include <string.h>

#include <thread>
#include <vector>

#include "factory/component_factory.h"
#include "factory/factory_test_util.h"
#include "gtest/gtest.h"
#include "support/debug_capture.h"

namespace orvak::fact {
namespace {

using testing::CreateService;

class MemoryServiceTest : public ::testing::Test {
 protected:
  MemoryLedger::Usage Usage(uint32_t owner) {
    // Blocks and bytes are both filled by the service; the call must succeed even for an owner
    // that has nothing allocated.
    MemoryLedger::Usage usage;
    EXPECT_EQ(memory_->GetOwnerUsage(owner, &usage.blocks, &usage.bytes), 1);
    return usage;
  }

  // Has to outlive memory_, so it is declared first.
  ComponentFactory factory_;
  testing::ServiceHandle<IMemoryService> memory_ =
      CreateService<IMemoryService>(factory_, ID_MEMORY_SERVICE);
};

TEST_F(MemoryServiceTest, ChargesBlocksToTheirOwners) {
  ASSERT_NE(memory_, nullptr);
  void* first = memory_->Allocate(ID_INI_STORE, 16);
  void* second = memory_->Allocate(ID_INI_STORE, 32);
  void* other = memory_->Allocate(ID_FILE_SYSTEM, 8);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(other, nullptr);
  memset(first, 1, 16);
  memset(second, 2, 32);
  EXPECT_EQ(Usage(ID_INI_STORE).blocks, 2);
  // 16 + 32 = 48; freeing the first block below leaves 32.
  EXPECT_EQ(Usage(ID_INI_STORE).bytes, 48);
  EXPECT_EQ(Usage(ID_FILE_SYSTEM).blocks, 1);
  EXPECT_EQ(Usage(ID_TEXT_FILE).blocks, 0);

  EXPECT_EQ(memory_->Free(first), 1);
  EXPECT_EQ(Usage(ID_INI_STORE).blocks, 1);
  EXPECT_EQ(Usage(ID_INI_STORE).bytes, 32);
  EXPECT_EQ(memory_->Free(second), 1);
  EXPECT_EQ(memory_->Free(other), 1);
  EXPECT_EQ(Usage(ID_INI_STORE).bytes, 0);
  EXPECT_EQ(Usage(ID_FILE_SYSTEM).blocks, 0);
}

TEST_F(MemoryServiceTest, PointersThatAreNotLiveBlocksAreRefused) {
  void* block = memory_->Allocate(ID_INI_STORE, 24);
  ASSERT_NE(block, nullptr);
  int on_stack = 0;
  EXPECT_EQ(memory_->Free(nullptr), 0);
  EXPECT_EQ(memory_->Free(&on_stack), 0);
  // An address inside a live block does not count as the block; only the pointer that Allocate
  // returned does.
  EXPECT_EQ(memory_->Free(static_cast<char*>(block) + 1), 0);
  EXPECT_EQ(Usage(ID_INI_STORE).blocks, 1);
  EXPECT_EQ(memory_->Free(block), 1);
  // Nothing may be allocated between the two calls, because a new block could get the same address
  // and make the second Free valid.
  EXPECT_EQ(memory_->Free(block), 0);  // already given back
}

TEST_F(MemoryServiceTest, BadSizesAndOutPointersFail) {
  EXPECT_EQ(memory_->Allocate(ID_INI_STORE, 0), nullptr);
  EXPECT_EQ(memory_->Allocate(ID_INI_STORE, -16), nullptr);
  int32_t blocks = 7;
  int64_t bytes = 7;
  EXPECT_EQ(memory_->GetOwnerUsage(ID_INI_STORE, nullptr, &bytes), 0);
  EXPECT_EQ(memory_->GetOwnerUsage(ID_INI_STORE, &blocks, nullptr), 0);
  EXPECT_EQ(blocks, 7);
  EXPECT_EQ(bytes, 7);
  EXPECT_EQ(Usage(ID_INI_STORE).blocks, 0);
}

// Each component has its own memory service object; blocks belong to the
// factory and outlive the service that handed them out.
TEST_F(MemoryServiceTest, BlocksOutliveTheirServiceAndFreeThroughAnother) {
  auto other = CreateService<IMemoryService>(factory_, ID_MEMORY_SERVICE);
  void* block = other->Allocate(ID_FILE_SYSTEM, 40);
  ASSERT_NE(block, nullptr);
  other.reset();
  EXPECT_EQ(Usage(ID_FILE_SYSTEM).bytes, 40);
  EXPECT_EQ(memory_->Free(block), 1);
  EXPECT_EQ(Usage(ID_FILE_SYSTEM).bytes, 0);
}

TEST_F(MemoryServiceTest, ConcurrentUseKeepsTheBooksExact) {
  constexpr uint32_t kOwners = 4;
  // Indexed by owner id, 1 to 4, so slot 0 stays unused and each thread writes a slot of its own.
  void* kept[kOwners + 1] = {};
  std::vector<std::thread> threads;
  for (uint32_t owner = 1; owner <= kOwners; ++owner) {
    threads.emplace_back([this, owner, &kept] {
      auto memory = CreateService<IMemoryService>(factory_, ID_MEMORY_SERVICE);
      std::vector<void*> blocks;
      // Sizes run from 1 to 50 four times over, 5100 bytes per owner. All of it is freed again, so
      // the 10 bytes allocated last must be exactly what remains.
      for (int i = 0; i < 200; ++i) blocks.push_back(memory->Allocate(owner, 1 + i % 50));
      for (void* block : blocks) memory->Free(block);
      kept[owner] = memory->Allocate(owner, 10);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (uint32_t owner = 1; owner <= kOwners; ++owner) {
    EXPECT_EQ(Usage(owner).blocks, 1) << "owner " << owner;
    EXPECT_EQ(Usage(owner).bytes, 10) << "owner " << owner;
    EXPECT_EQ(memory_->Free(kept[owner]), 1) << "owner " << owner;
  }
}

TEST(MemoryLedgerTest, ReportsWhatIsLeftPerOwner) {
  MemoryLedger ledger;
  testing::DebugCapture capture;
  ledger.ReportLeaks();
  // The capture is never emptied, so the full comparison below also covers this first report,
  // which must add nothing.
  EXPECT_EQ(capture.Text(), "");

  void* a = ledger.Allocate(ID_INI_STORE, 40);
  void* b = ledger.Allocate(ID_INI_STORE, 24);
  void* c = ledger.Allocate(ID_FILE_SYSTEM, 8);
  ledger.ReportLeaks();
  // Blocks are added up per owner: 40 + 24 = 64 bytes in 2 blocks for owner 113.
  EXPECT_EQ(capture.Text(),
            "OrvFact[Error]: memory still allocated at unload, by owner:\n"
            "OrvFact[Error]: owner 113: 2 blocks, 64 bytes\n"
            "OrvFact[Error]: owner 178: 1 blocks, 8 bytes\n");
  ledger.Free(a);
  ledger.Free(b);
  ledger.Free(c);
}

}  // namespace
}  // namespace orvak::fact
