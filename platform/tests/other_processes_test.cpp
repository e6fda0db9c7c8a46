/*
 * Starts real child processes and checks how they are listed, opened, waited for and ended, then
 * checks that a thread can act for another user. The children are long sleeps, found by process id
 * in a fresh snapshot and ended with TerminateProcess. The ZV_STATE_DIR variable in force when a
 * child starts decides whether this process's snapshots show it, so the test that changes it puts
 * it back before looking.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/identity.h"
#include "platform/process.h"
#include "platform/threads.h"
#include "platform/tlhelp32.h"

namespace {

// Starts /bin/sleep under the name the test gives it (a copy in the state
// folder's C:\ drive), as a program with a Windows name.
PROCESS_INFORMATION StartSleeper() {
  // CreateProcessW takes a writable command line, so it is held in a string and not passed as a
  // literal. The sleep outlasts any test: the caller must end the process and close both handles.
  // If the start fails, the result is all zeros.
  std::u16string line = u"/bin/sleep 600";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  EXPECT_TRUE(CreateProcessW(u"/bin/sleep", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      << GetLastError();
  return pi;
}

// Takes a new snapshot on each call, so the answer is current. Writes the name only when the id is
// found, and expects the process to be a child of this one.
bool SnapshotLists(DWORD pid, std::u16string* name) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snap, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  bool found = false;
  // Goes on after a match: only running to the end leaves ERROR_NO_MORE_FILES, which is checked
  // below.
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
    if (e.th32ProcessID == pid) {
      found = true;
      *name = e.szExeFile;
      EXPECT_EQ(e.th32ParentProcessID, GetCurrentProcessId());
    }
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  CloseHandle(snap);
  return found;
}

}  // namespace

TEST(OtherProcesses, ASnapshotListsAChildThatOpenProcessCanEndWithItsCode) {
  PROCESS_INFORMATION pi = StartSleeper();
  std::u16string name;
  ASSERT_TRUE(SnapshotLists(pi.dwProcessId, &name));
  EXPECT_EQ(name, u"sleep");

  HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pi.dwProcessId);
  ASSERT_NE(opened, nullptr) << GetLastError();
  // A zero wait that times out shows the process is still running.
  EXPECT_EQ(WaitForSingleObject(opened, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(TerminateProcess(opened, 9));
  // The end must be awaited before the exit code is read, as termination may not be complete when
  // TerminateProcess returns.
  EXPECT_EQ(WaitForSingleObject(opened, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 9u) << "the code TerminateProcess gave, through the starter's handle too";
  EXPECT_FALSE(TerminateProcess(opened, 1)) << "an ended process";
  CloseHandle(opened);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // The id is a plain number and can still be looked up after the handles are closed; the ended
  // process must no longer be listed.
  EXPECT_FALSE(SnapshotLists(pi.dwProcessId, &name));
}

// A process of another state folder is another machine's: the snapshot
// leaves it out, as it does the processes of other test programs.
TEST(OtherProcesses, ASnapshotListsOnlyTheProcessesOfThisStateFolder) {
  PROCESS_INFORMATION same = StartSleeper();
  // Copied into a string because the setenv calls below may invalidate the pointer getenv
  // returned.
  const std::string own = std::getenv("ZV_STATE_DIR") ? std::getenv("ZV_STATE_DIR") : "";
  ASSERT_FALSE(own.empty());
  ::setenv("ZV_STATE_DIR", (own + "-other").c_str(), 1);
  // Started with a null environment argument, so it inherits the changed variable.
  PROCESS_INFORMATION other = StartSleeper();
  ::setenv("ZV_STATE_DIR", own.c_str(), 1);
  std::u16string name;
  EXPECT_TRUE(SnapshotLists(same.dwProcessId, &name));
  EXPECT_FALSE(SnapshotLists(other.dwProcessId, &name)) << "a process of another state folder";
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  // Searched for by hand because SnapshotLists expects the process it finds to be a child of this
  // one.
  bool self = false;
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e))
    self = self || e.th32ProcessID == GetCurrentProcessId();
  CloseHandle(snap);
  EXPECT_TRUE(self) << "the process itself, whose folder was set after its start";
  // The checks above only record failures, so both sleepers are ended even when one of them fails.
  for (PROCESS_INFORMATION* pi : {&same, &other}) {
    TerminateProcess(pi->hProcess, 9);
    WaitForSingleObject(pi->hProcess, INFINITE);
    CloseHandle(pi->hThread);
    CloseHandle(pi->hProcess);
  }
}

TEST(OtherProcesses, ErrorsOfTheProcessCalls) {
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // An id far above what Linux hands out: no such process gives the same error as the id zero.
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0x7FFFFFF0u), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A failed snapshot is INVALID_HANDLE_VALUE, whereas a failed OpenProcess is null.
  EXPECT_EQ(CreateToolhelp32Snapshot(0x8, 0), INVALID_HANDLE_VALUE);
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W e{};
  // Too small for the structure, whose name field alone is larger, so the size must be refused
  // before anything is filled in.
  e.dwSize = 100;
  EXPECT_FALSE(Process32FirstW(snap, &e));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  CloseHandle(snap);
  EXPECT_FALSE(TerminateProcess(nullptr, 1));
}

TEST(Impersonation, TheThreadActsForTheTokensUserUntilItReverts) {
  // The name before impersonation is the baseline for both the other thread and the state after
  // reverting.
  const std::u16string self = zv::identity::ImpersonatedUserName();
  HANDLE token = zv::identity::MakeUserToken(u"alice");
  ASSERT_TRUE(SetThreadToken(nullptr, token));
  EXPECT_EQ(zv::identity::ImpersonatedUserName(), u"alice");
  std::u16string other;
  // Started while this thread is impersonating, so it also shows that a new thread does not take
  // over the token. The lambda captures nothing, as a thread routine must, and gets the string
  // through its parameter.
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        *static_cast<std::u16string*>(p) = zv::identity::ImpersonatedUserName();
        return 0;
      },
      &other, 0, nullptr);
  // Must finish before the string is read, since the other thread writes it.
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  EXPECT_EQ(other, self) << "other threads keep their own user";
  ASSERT_TRUE(RevertToSelf());
  EXPECT_EQ(zv::identity::ImpersonatedUserName(), self);
  // A valid handle of the wrong kind, so the refusal cannot come from a mere null check.
  HANDLE notAToken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(SetThreadToken(nullptr, notAToken));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(notAToken);
  CloseHandle(token);
}
