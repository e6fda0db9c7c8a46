// Mutexes (local and named across processes) and thread-local storage slots.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/threads.h"
#include "test_state_dir.h"

namespace {

// The child tests are registered like any other test, so a normal run reaches them too and this
// check makes them skip there. Looks at the first character alone: "1" and "10" both count, while
// an unset or empty variable gives false.
bool InChild() {
  const char* v = std::getenv("ZV_TEST_STATE_INHERIT");
  return v && *v == '1';
}

// Ownership is counted per thread: creation gives 1, the owner's wait makes it 2, so two releases
// are needed and a third fails.
TEST(Mutexes, OwnerReentersOthersWaitAndOnlyTheOwnerReleases) {
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // the owner again: count 2
  DWORD otherWait = 0;
  BOOL otherRelease = TRUE;
  DWORD otherError = 0;
  // The other thread's last error is read inside that thread, because each thread has its own.
  // Joining at once makes the captured locals readable without a lock.
  std::thread([&] {
    otherWait = WaitForSingleObject(m, 0);
    otherRelease = ReleaseMutex(m);
    otherError = GetLastError();
  }).join();
  EXPECT_EQ(otherWait, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(otherRelease);
  EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));
  // The count goes from 2 to 1, so the second thread's attempt below must still time out.
  EXPECT_TRUE(ReleaseMutex(m));
  std::thread([&] { otherWait = WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(otherWait, static_cast<DWORD>(WAIT_TIMEOUT)) << "one release of two leaves it owned";
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m)) << "no longer owned";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  // A null handle gives a different error from a valid mutex that the caller does not own.
  EXPECT_FALSE(ReleaseMutex(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(m);
}

// The main thread owns the mutex from its creation, so the waiter cannot succeed before the
// release. Whether the waiter is already blocked at that moment is left open: both orders must end
// with WAIT_OBJECT_0. The starting 1234 shows that the wait wrote its result.
TEST(Mutexes, AWaiterIsWokenByTheRelease) {
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  DWORD got = 1234;
  std::thread waiter([&] {
    got = WaitForSingleObject(m, INFINITE);
    // Only the thread that took the mutex can release it, so this cannot be left to the main
    // thread.
    ReleaseMutex(m);
  });
  EXPECT_TRUE(ReleaseMutex(m));
  waiter.join();
  EXPECT_EQ(got, WAIT_OBJECT_0);
  CloseHandle(m);
}

TEST(Mutexes, AThreadThatEndsHoldingTheMutexLeavesItAbandoned) {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  ASSERT_NE(m, nullptr);
  DWORD took = 1234;
  std::thread([&] { took = WaitForSingleObject(m, 0); }).join();
  ASSERT_EQ(took, WAIT_OBJECT_0);
  // An abandoned result still hands over ownership, which is why a release must follow. That
  // release also clears the abandoned state for the next wait.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED_0) << "the waiter owns it now";
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "abandoned only once";
  EXPECT_TRUE(ReleaseMutex(m));
  // In a list the index comes with the abandoned result.
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The mutex is abandoned a second time. The event is never set, so only index 1 can end the wait
  // below, giving WAIT_ABANDONED_0 + 1.
  std::thread([&] { WaitForSingleObject(m, 0); }).join();
  HANDLE both[2] = {e, m};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_ABANDONED_0 + 1);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(e);
  CloseHandle(m);
}

TEST(NamedMutexes, SecondCreateFindsTheSameMutexWithoutOwningIt) {
  HANDLE a = CreateMutexW(nullptr, TRUE, u"Global\\ZvSameMutex");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Asking for initial ownership has no effect on a mutex that exists. The count stays 1, so the
  // single release through b frees it and the one through a fails.
  HANDLE b = CreateMutexW(nullptr, TRUE, u"zvsamemutex");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  DWORD other = 0;
  std::thread([&] {
    // Tried from another thread because the owner would simply enter again. 999 marks a failed
    // open, so it cannot pass for a time-out.
    HANDLE c = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, u"ZvSameMutex");
    other = c ? WaitForSingleObject(c, 0) : 999;
    if (c) CloseHandle(c);
  }).join();
  EXPECT_EQ(other, static_cast<DWORD>(WAIT_TIMEOUT)) << "held through the first handle";
  EXPECT_TRUE(ReleaseMutex(b)) << "the same mutex through either handle";
  EXPECT_FALSE(ReleaseMutex(a));
  CloseHandle(a);
  CloseHandle(b);
  // The name lasts only as long as some handle to it, and all three are closed by now.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"ZvSameMutex"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"bad\\name"), nullptr);
}

// Run in a child process by the tests below.
TEST(NamedMutexesChild, FindsTheMutexHeldThenTakesItAfterTheRelease) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  // Ownership is requested here too, but ERROR_ALREADY_EXISTS shows that the parent's mutex was
  // found, so the child does not own it yet.
  HANDLE m = CreateMutexW(nullptr, TRUE, u"ZvCrossMutex");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE tried = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, u"ZvCrossMutexTried");
  ASSERT_NE(tried, nullptr);
  ASSERT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the parent holds it";
  // Set only after the failed attempt. The parent releases once it sees this event, so the
  // time-out above cannot race with the release.
  ASSERT_TRUE(SetEvent(tried));
  ASSERT_EQ(WaitForSingleObject(m, 20000), WAIT_OBJECT_0);
  // Ending without this release would make the parent's last wait report an abandoned mutex.
  ASSERT_TRUE(ReleaseMutex(m));
  CloseHandle(tried);
  CloseHandle(m);
}

TEST(NamedMutexes, AnotherProcessWaitsUntilTheHolderReleases) {
  // Both objects must exist before the child starts, since the child expects to find the mutex and
  // only opens the event.
  HANDLE m = CreateMutexW(nullptr, TRUE, u"ZvCrossMutex");
  HANDLE tried = CreateEventW(nullptr, FALSE, FALSE, u"ZvCrossMutexTried");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(tried, nullptr);
  int status = -1;
  // The child is run from a helper thread so that the main thread, which owns the mutex, stays
  // free to release it while the child waits.
  std::thread child([&] { status = zvtest::RunSelfInChild("NamedMutexesChild.FindsTheMutexHeld*"); });
  EXPECT_EQ(WaitForSingleObject(tried, 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  child.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "released by the child, not abandoned";
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(tried);
  CloseHandle(m);
}

TEST(NamedMutexesChild, TakesTheMutexAndIsKilled) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  HANDLE m = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, u"ZvKilledHolder");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  // SIGKILL cannot be caught, so the child runs no release, handle close or exit handler of its
  // own.
  std::raise(SIGKILL);
}

// The parent's handle keeps the name alive for the child to open. A child that skipped would exit
// with 0, and one that failed before taking the mutex would leave it free, not abandoned.
TEST(NamedMutexes, AHolderKilledInAnotherProcessLeavesTheMutexAbandoned) {
  HANDLE m = CreateMutexW(nullptr, FALSE, u"ZvKilledHolder");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(zvtest::RunSelfInChild("NamedMutexesChild.TakesTheMutexAndIsKilled"), 0) << "killed";
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_ABANDONED_0);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

TEST(ThreadLocalStorage, EachThreadHasItsOwnValueAndAFreedSlotComesBackNull) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  // A non-zero error is planted first, so the check below proves that a successful read of a null
  // value clears it.
  SetLastError(ERROR_INVALID_FUNCTION);
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "a null value, not a failure";
  int mine = 1;
  int theirs = 2;
  ASSERT_TRUE(TlsSetValue(slot, &mine));
  // The starting values are the opposite of what is expected, so a read that never happened would
  // be noticed.
  void* seenBefore = &mine;
  void* seenAfter = nullptr;
  std::thread([&] {
    seenBefore = TlsGetValue(slot);
    TlsSetValue(slot, &theirs);
    seenAfter = TlsGetValue(slot);
  }).join();
  EXPECT_EQ(seenBefore, nullptr) << "a new thread starts null";
  EXPECT_EQ(seenAfter, &theirs);
  EXPECT_EQ(TlsGetValue(slot), &mine);
  ASSERT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsFree(slot));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A freed slot also reads as null; only the last error tells it from a live slot holding null.
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(TlsSetValue(slot, &mine));
  DWORD again = TlsAlloc();
  ASSERT_EQ(again, slot) << "the freed index is the first free one";
  EXPECT_EQ(TlsGetValue(again), nullptr) << "the old value does not come back";
  EXPECT_TRUE(TlsFree(again));
  EXPECT_EQ(TlsGetValue(TLS_OUT_OF_INDEXES), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ThreadLocalStorage, AllocationFailsWhenEverySlotIsTaken) {
  std::vector<DWORD> taken;
  for (;;) {
    DWORD s = TlsAlloc();
    if (s == TLS_OUT_OF_INDEXES) break;
    taken.push_back(s);
    // Stops the loop if allocation never runs out. Fewer slots than the limit are accepted, as
    // others may already be in use in this process.
    ASSERT_LE(taken.size(), static_cast<size_t>(zv::threads::kTlsSlotCount));
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_GE(taken.size(), 64u);
  // Slots belong to the whole process, so they are given back for later tests, and one more
  // allocation proves they can be used again.
  for (DWORD s : taken) EXPECT_TRUE(TlsFree(s));
  DWORD s = TlsAlloc();
  EXPECT_NE(s, TLS_OUT_OF_INDEXES);
  TlsFree(s);
}

}  // namespace
