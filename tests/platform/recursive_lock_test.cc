#include "os/recursive_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "test_module.h"

namespace orvak::platform {
namespace {

using EnterFn = void (*)(void*);
using LeaveFn = void (*)(void*);

constexpr int kThreads = 4;
constexpr int kRounds = 2000;

// Adds one to *counter kRounds times, reading and writing it in two steps
// inside the lock entered twice, with the inner entry left in between: a
// thread that got in after the inner leave would lose an update.
void AddUnderLock(EnterFn enter, LeaveFn leave, void* lock, int* counter) {
  for (int round = 0; round < kRounds; ++round) {
    enter(lock);
    enter(lock);
    const int value = *counter;
    leave(lock);
    std::this_thread::yield();
    *counter = value + 1;
    leave(lock);
  }
}

// Runs AddUnderLock on kThreads threads, entering through the functions of
// the thread's row, and returns the count.
int CountFromThreads(void* lock, const EnterFn (&enter)[kThreads],
                     const LeaveFn (&leave)[kThreads]) {
  int counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back(AddUnderLock, enter[i], leave[i], lock, &counter);
  }
  for (std::thread& thread : threads) thread.join();
  return counter;
}

constexpr std::chrono::seconds kEnterWait{10};

// Returns once another thread could enter the lock. A lock left held would
// keep that thread waiting for good: after kEnterWait the test fails and
// the program ends, as the waiting thread can neither be joined nor outlive
// the lock it waits for.
void EnterFromAnotherThread(void* lock) {
  std::promise<void> entered;
  std::future<void> done = entered.get_future();
  std::thread other([lock, &entered] {
    EnterNativeLock(lock);
    LeaveNativeLock(lock);
    entered.set_value();
  });
  if (done.wait_for(kEnterWait) != std::future_status::ready) {
    ADD_FAILURE() << "another thread could not enter the lock within " << kEnterWait.count()
                  << " s: it was left held";
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
  }
  other.join();
}

TEST(RecursiveLockTest, ReentersOnOneThread) {
  RecursiveLock lock;
  lock.Lock();
  lock.Lock();
  lock.Lock();
  lock.Unlock();
  lock.Unlock();
  lock.Unlock();
  EnterFromAnotherThread(lock.native_handle());
}

TEST(RecursiveLockTest, ExcludesOtherThreadsUntilFullyLeft) {
  RecursiveLock lock;
  const EnterFn enter[kThreads] = {EnterNativeLock, EnterNativeLock, EnterNativeLock,
                                   EnterNativeLock};
  const LeaveFn leave[kThreads] = {LeaveNativeLock, LeaveNativeLock, LeaveNativeLock,
                                   LeaveNativeLock};
  EXPECT_EQ(CountFromThreads(lock.native_handle(), enter, leave), kThreads * kRounds);
}

TEST(RecursiveLockTest, StorageOwnedByTheCaller) {
  NativeLockStorage storage;
  InitNativeLock(&storage);
  const EnterFn enter[kThreads] = {EnterNativeLock, EnterNativeLock, EnterNativeLock,
                                   EnterNativeLock};
  const LeaveFn leave[kThreads] = {LeaveNativeLock, LeaveNativeLock, LeaveNativeLock,
                                   LeaveNativeLock};
  EXPECT_EQ(CountFromThreads(&storage, enter, leave), kThreads * kRounds);
  DestroyNativeLock(&storage);
}

TEST(RecursiveLockTest, GuardsHoldForTheirScopeAndIgnoreNull) {
  RecursiveLock lock;
  {
    NativeLockGuard outer(lock.native_handle());
    NativeLockGuard inner(lock.native_handle());
    NativeLockGuard none(nullptr);
  }
  EnterNativeLock(nullptr);
  LeaveNativeLock(nullptr);
  EnterFromAnotherThread(lock.native_handle());
}

// The shared log lock: one module creates it, another enters it by address.
TEST(RecursiveLockTest, AnotherModuleEntersTheSameLock) {
  ModuleHandle module = LoadModule(testing::TestModulePath().c_str());
  ASSERT_NE(module, nullptr) << testing::TestModulePath();
  auto module_enter = testing::ModuleExport<EnterFn>(module, "TestModuleEnterLock");
  auto module_leave = testing::ModuleExport<LeaveFn>(module, "TestModuleLeaveLock");
  ASSERT_NE(module_enter, nullptr);
  ASSERT_NE(module_leave, nullptr);

  RecursiveLock lock;
  lock.Lock();
  module_enter(lock.native_handle());
  module_leave(lock.native_handle());
  lock.Unlock();
  EnterFromAnotherThread(lock.native_handle());

  const EnterFn enter[kThreads] = {EnterNativeLock, module_enter, EnterNativeLock, module_enter};
  const LeaveFn leave[kThreads] = {module_leave, LeaveNativeLock, LeaveNativeLock, module_leave};
  EXPECT_EQ(CountFromThreads(lock.native_handle(), enter, leave), kThreads * kRounds);
  EXPECT_TRUE(UnloadModule(module));
}

}  // namespace
}  // namespace orvak::platform
