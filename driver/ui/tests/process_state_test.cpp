// The library's DllMain and its process-wide state, driven directly: the
// thread-local slot of each thread's printer-data cache, the four locks and
// the sheet flag.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/printer_data.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/threads.h"
#include "ui/entry_points.h"
#include "ui/process_state.h"

namespace {

using zv::ui::LibraryMain;
using zv::ui::State;

HINSTANCE FakeInstance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000)); }

class ProcessStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LibraryMain(FakeInstance(), DLL_PROCESS_ATTACH, nullptr)); }
  void TearDown() override {
    if (State().dwTlsIndex != zv::ui::kNoTlsSlot) LibraryMain(FakeInstance(), DLL_PROCESS_DETACH, nullptr);
  }
};

TEST_F(ProcessStateTest, AttachKeepsTheInstanceTakesASlotAndMakesTheLocks) {
  EXPECT_EQ(State().hInstance, FakeInstance());
  EXPECT_NE(State().dwTlsIndex, zv::ui::kNoTlsSlot);
  EXPECT_EQ(State().upgradeLock.SpinCount, zv::ui::kUpgradeLockSpinCount);
  EXPECT_EQ(State().installLock.SpinCount, 0u);
  EXPECT_EQ(State().printMgmtLock.SpinCount, 0u);
  EXPECT_EQ(State().documentEventLock.SpinCount, 0u);
  const DWORD slot = State().dwTlsIndex;
  ASSERT_TRUE(LibraryMain(FakeInstance(), DLL_PROCESS_DETACH, nullptr));
  EXPECT_EQ(State().dwTlsIndex, zv::ui::kNoTlsSlot);
  SetLastError(ERROR_SUCCESS);
  TlsGetValue(slot);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "the slot was freed";
}

TEST(ProcessStateAttach, FailsWhenNoThreadSlotIsFree) {
  std::vector<DWORD> taken;
  for (DWORD s = TlsAlloc(); s != TLS_OUT_OF_INDEXES; s = TlsAlloc()) taken.push_back(s);
  const BOOL attached = LibraryMain(FakeInstance(), DLL_PROCESS_ATTACH, nullptr);
  for (DWORD s : taken) TlsFree(s);
  EXPECT_FALSE(attached);
  EXPECT_EQ(State().dwTlsIndex, zv::ui::kNoTlsSlot);
  EXPECT_EQ(State().hInstance, nullptr);
}

TEST_F(ProcessStateTest, EachThreadGetsItsOwnCacheAndItsDetachDeletesIt) {
  zv::ui::PrinterCache* mine = zv::ui::GetThreadPrinterCache();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(zv::ui::GetThreadPrinterCache(), mine) << "made once per thread";
  zv::ui::PrinterCache* theirs = nullptr;
  void* slotAfterDetach = reinterpret_cast<void*>(1);
  std::thread([&] {
    EXPECT_EQ(TlsGetValue(State().dwTlsIndex), nullptr) << "nothing is made before first use";
    theirs = zv::ui::GetThreadPrinterCache();
    ASSERT_NE(theirs, nullptr);
    theirs->push_back(std::make_unique<CPrinterData>());
    LibraryMain(FakeInstance(), DLL_THREAD_DETACH, nullptr);
    slotAfterDetach = TlsGetValue(State().dwTlsIndex);
  }).join();
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(slotAfterDetach, nullptr) << "the detach deleted the thread's cache";
  mine->push_back(std::make_unique<CPrinterData>());
  zv::ui::EmptyThreadPrinterCache();
  EXPECT_TRUE(mine->empty());
  EXPECT_EQ(zv::ui::GetThreadPrinterCache(), mine) << "emptied, not deleted";
}

TEST_F(ProcessStateTest, AThreadThatNeverAskedLeavesNothingToFree) {
  void* slot = reinterpret_cast<void*>(1);
  std::thread([&] {
    EXPECT_TRUE(LibraryMain(FakeInstance(), DLL_THREAD_ATTACH, nullptr));
    EXPECT_TRUE(LibraryMain(FakeInstance(), DLL_THREAD_DETACH, nullptr));
    slot = TlsGetValue(State().dwTlsIndex);
  }).join();
  EXPECT_EQ(slot, nullptr);
}

TEST_F(ProcessStateTest, OtherReasonsAnswerTrueAndChangeNothing) {
  const DWORD slot = State().dwTlsIndex;
  const int threads = State().nThreads;
  for (DWORD reason : {4u, 7u, 0xFFFFFFFFu}) {
    EXPECT_TRUE(LibraryMain(FakeInstance(), reason, nullptr)) << reason;
  }
  EXPECT_EQ(State().dwTlsIndex, slot);
  EXPECT_EQ(State().nThreads, threads);
  EXPECT_EQ(State().hInstance, FakeInstance());
}

TEST_F(ProcessStateTest, TheCacheTakesASlotWhenTheLibraryHasNone) {
  ASSERT_TRUE(LibraryMain(FakeInstance(), DLL_PROCESS_DETACH, nullptr));
  ASSERT_EQ(State().dwTlsIndex, zv::ui::kNoTlsSlot);
  zv::ui::PrinterCache* cache = zv::ui::GetThreadPrinterCache();
  ASSERT_NE(cache, nullptr);
  EXPECT_NE(State().dwTlsIndex, zv::ui::kNoTlsSlot);
  zv::ui::DestroyThreadPrinterCache();
  TlsFree(State().dwTlsIndex);
  State().dwTlsIndex = zv::ui::kNoTlsSlot;
}

TEST(ProcessStateSheets, TheDocumentSheetFlagFollowsTheLastSheetOnAnyThread) {
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  zv::ui::DocumentPropertySheets(&info, 0);
  EXPECT_EQ(State().nDocumentSheet, 1);
  std::thread([&] { zv::ui::DevicePropertySheets(&info, 0); }).join();
  EXPECT_EQ(State().nDocumentSheet, 0);
  std::thread([&] { zv::ui::DocumentPropertySheets(&info, 0); }).join();
  EXPECT_EQ(State().nDocumentSheet, 1);
}

}  // namespace
