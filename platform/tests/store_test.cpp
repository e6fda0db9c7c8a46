// The store under the registry and the printer data: write failures, held
// transactions and test points.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/transaction.h"
#include "own_state_folder.h"
#include "test_state_dir.h"

namespace {

bool IsChild() {
  const char* v = std::getenv("ZV_TEST_STATE_INHERIT");
  return v && *v == '1';
}

constexpr char16_t kKeyPath[] = u"SOFTWARE\\ZvTest\\Store";

HKEY OpenTestKey() {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

LONG SetDword(HKEY key, const char16_t* name, DWORD v) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

// The stored DWORD, or 0xFFFFFFFF when there is none.
DWORD GetDword(HKEY key, const char16_t* name) {
  DWORD v = 0, size = sizeof v;
  return RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) == ERROR_SUCCESS
             ? v
             : 0xFFFFFFFFu;
}

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath);
    key_ = OpenTestKey();
    ASSERT_NE(key_, nullptr);
  }
  void TearDown() override {
    zv::state::SetStoreWriteFaultForTests(0);
    zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, nullptr);
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath);
  }
  HKEY key_ = nullptr;
};

// ---- write faults ----------------------------------------------------------

struct FaultCase {
  const char* env;
  DWORD code;
};
constexpr FaultCase kFaults[] = {{"disk-full", ERROR_DISK_FULL}, {"access-denied", ERROR_ACCESS_DENIED}};

TEST_F(Store, WriteFaultsFailEveryWriteWithTheirCodeAndKeepReadsWorking) {
  for (const FaultCase& f : kFaults) {
    SCOPED_TRACE(f.env);
    ASSERT_EQ(SetDword(key_, u"Kept", 1), ERROR_SUCCESS);
    zv::state::SetStoreWriteFaultForTests(f.code);
    EXPECT_EQ(SetDword(key_, u"Kept", 2), static_cast<LONG>(f.code));
    EXPECT_EQ(SetDword(key_, u"New", 3), static_cast<LONG>(f.code));
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(key_, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              static_cast<LONG>(f.code));
    EXPECT_EQ(RegDeleteValueW(key_, u"Kept"), static_cast<LONG>(f.code));
    // Nothing of the failed writes is seen, in this process or after a reopen.
    EXPECT_EQ(GetDword(key_, u"Kept"), 1u);
    EXPECT_EQ(GetDword(key_, u"New"), 0xFFFFFFFFu);
    zv::state::ResetForTests();
    EXPECT_EQ(GetDword(key_, u"Kept"), 1u);
    EXPECT_EQ(GetDword(key_, u"New"), 0xFFFFFFFFu);
    zv::state::SetStoreWriteFaultForTests(0);
    EXPECT_EQ(SetDword(key_, u"Kept", 4), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key_, u"Kept"), 4u);
    RegDeleteValueW(key_, u"Kept");
  }
}

TEST_F(Store, WriteFaultFromTheEnvironmentReachesChildProcesses) {
  for (const FaultCase& f : kFaults) {
    SCOPED_TRACE(f.env);
    ASSERT_EQ(SetDword(key_, u"Expected", f.code), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key_, u"Seen", 0), ERROR_SUCCESS);
    setenv("ZV_STOREWRITEFAULT", f.env, 1);
    int status = zvtest::RunSelfInChild("StoreChild.WritesUnderAFault");
    unsetenv("ZV_STOREWRITEFAULT");
    EXPECT_EQ(status, 0);
    // The child reports the code it got in a value written once the switch
    // is off again.
    EXPECT_EQ(GetDword(key_, u"Seen"), f.code);
  }
}

TEST(StoreChild, WritesUnderAFault) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of Store.WriteFaultFromTheEnvironmentReachesChildProcesses";
  HKEY key = OpenTestKey();
  LONG rc = SetDword(key, u"Seen", 12345);
  EXPECT_EQ(static_cast<DWORD>(rc), GetDword(key, u"Expected"));
  unsetenv("ZV_STOREWRITEFAULT");
  ASSERT_EQ(SetDword(key, u"Seen", static_cast<DWORD>(rc)), ERROR_SUCCESS);
  RegCloseKey(key);
}

// ---- held transactions -----------------------------------------------------

TEST_F(Store, TransactionStoresItsWritesTogetherOrNotAtAll) {
  ASSERT_EQ(SetDword(key_, u"A", 1), ERROR_SUCCESS);
  {
    zv::state::StoreTransaction tx;
    ASSERT_EQ(tx.Status(), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key_, u"A", 2), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key_, u"B", 2), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key_, u"A"), 2u);  // its own writes are seen inside
    // Another process meanwhile sees the state before the transaction.
    std::filesystem::remove(zvtest::StateDir() + "/child-saw");
    EXPECT_EQ(zvtest::RunSelfInChild("StoreChild.ReadsA"), 0);
    std::string saw;
    std::getline(std::ifstream(zvtest::StateDir() + "/child-saw"), saw);
    EXPECT_EQ(saw, "1 4294967295");
  }  // ended without Commit: undone
  EXPECT_EQ(GetDword(key_, u"A"), 1u);
  EXPECT_EQ(GetDword(key_, u"B"), 0xFFFFFFFFu);

  {
    zv::state::StoreTransaction tx;
    ASSERT_EQ(SetDword(key_, u"A", 3), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key_, u"B", 3), ERROR_SUCCESS);
    EXPECT_EQ(tx.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(tx.Commit(), ERROR_INVALID_FUNCTION);  // over
  }
  zv::state::ResetForTests();
  EXPECT_EQ(GetDword(key_, u"A"), 3u);
  EXPECT_EQ(GetDword(key_, u"B"), 3u);
}

// A write that fails inside a held transaction leaves nothing of itself and
// the transaction usable, for each of its writes.
TEST_F(Store, AFailedWriteInsideATransactionLeavesTheOthers) {
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyExW(key_, u"Parent\\Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(sub);
  {
    zv::state::StoreTransaction tx;
    ASSERT_EQ(tx.Status(), ERROR_SUCCESS);
    for (DWORD n = 1; n <= 3; ++n) {
      SCOPED_TRACE(n);
      ASSERT_EQ(SetDword(key_, u"A", n), ERROR_SUCCESS);
      // A key with a sub-key is not deleted on its own.
      EXPECT_NE(RegDeleteKeyW(key_, u"Parent"), ERROR_SUCCESS);
      ASSERT_EQ(SetDword(key_, u"B", n), ERROR_SUCCESS);
    }
    EXPECT_EQ(tx.Commit(), ERROR_SUCCESS);
  }
  zv::state::ResetForTests();
  EXPECT_EQ(GetDword(key_, u"A"), 3u);
  EXPECT_EQ(GetDword(key_, u"B"), 3u);
  EXPECT_EQ(RegOpenKeyExW(key_, u"Parent\\Child", 0, KEY_READ, &sub), ERROR_SUCCESS);
  RegCloseKey(sub);
}

TEST(StoreChild, ReadsA) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of Store.TransactionStoresItsWritesTogetherOrNotAtAll";
  HKEY key = OpenTestKey();
  // Reported in a file: the parent's transaction holds the store.
  std::ofstream(zvtest::StateDir() + "/child-saw") << GetDword(key, u"A") << ' ' << GetDword(key, u"B");
  RegCloseKey(key);
}

TEST_F(Store, NestedTransactionsUndoOnlyTheirOwnPart) {
  struct Case {
    bool innerCommits, outerCommits;
    DWORD outer, inner;  // expected afterwards
  };
  const Case cases[] = {
      {true, true, 1, 1}, {false, true, 1, 0xFFFFFFFFu}, {true, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {false, false, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.innerCommits << c.outerCommits);
    RegDeleteValueW(key_, u"Outer");
    RegDeleteValueW(key_, u"Inner");
    {
      zv::state::StoreTransaction outer;
      ASSERT_EQ(SetDword(key_, u"Outer", 1), ERROR_SUCCESS);
      {
        zv::state::StoreTransaction inner;
        ASSERT_EQ(inner.Status(), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(key_, u"Inner", 1), ERROR_SUCCESS);
        if (c.innerCommits) {
          EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
        }
      }
      EXPECT_EQ(GetDword(key_, u"Outer"), 1u);
      if (c.outerCommits) {
        EXPECT_EQ(outer.Commit(), ERROR_SUCCESS);
      }
    }
    zv::state::ResetForTests();
    EXPECT_EQ(GetDword(key_, u"Outer"), c.outer);
    EXPECT_EQ(GetDword(key_, u"Inner"), c.inner);
  }
}

// The last-write time of a key written inside held transactions: seen as
// written while the transaction lasts, kept when it commits, and as before
// for the keys whose writes were undone.
uint64_t LastWrite(HKEY key) {
  FILETIME ft{};
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &ft),
            ERROR_SUCCESS);
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

HKEY OpenSubKey(HKEY parent, const char16_t* name) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  return key;
}

TEST_F(Store, KeysWrittenInATransactionTakeTheirWriteTimesWithIt) {
  struct Case {
    bool innerCommits, outerCommits;
  };
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << c.innerCommits << c.outerCommits);
    HKEY a = OpenSubKey(key_, u"A"), b = OpenSubKey(key_, u"B"), idle = OpenSubKey(key_, u"Idle");
    ASSERT_TRUE(a && b && idle);
    const uint64_t a0 = LastWrite(a), b0 = LastWrite(b), idle0 = LastWrite(idle);
    uint64_t aInside = 0, bInside = 0;
    {
      zv::state::StoreTransaction outer;
      ASSERT_EQ(SetDword(a, u"V", 1), ERROR_SUCCESS);
      aInside = LastWrite(a);
      EXPECT_GT(aInside, a0);
      {
        zv::state::StoreTransaction inner;
        ASSERT_EQ(SetDword(b, u"V", 1), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(a, u"W", 1), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(b, u"W", 1), ERROR_SUCCESS);
        bInside = LastWrite(b);
        EXPECT_GT(bInside, b0);
        if (c.innerCommits) {
          EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
        }
      }
      ASSERT_EQ(SetDword(a, u"X", 1), ERROR_SUCCESS);  // after every look
      if (c.outerCommits) {
        EXPECT_EQ(outer.Commit(), ERROR_SUCCESS);
      }
    }
    zv::state::ResetForTests();
    EXPECT_EQ(LastWrite(idle), idle0);
    if (c.outerCommits) {
      EXPECT_GT(LastWrite(a), bInside);
    } else {
      EXPECT_EQ(LastWrite(a), a0);
    }
    if (c.outerCommits && c.innerCommits) {
      EXPECT_GE(LastWrite(b), bInside);
    } else {
      EXPECT_EQ(LastWrite(b), b0);
    }
    for (HKEY k : {a, b, idle}) RegCloseKey(k);
    RegDeleteTreeW(key_, nullptr);
  }
}

TEST_F(Store, FailedCommitStoresNothingAndSaysWhy) {
  ASSERT_EQ(SetDword(key_, u"A", 1), ERROR_SUCCESS);
  for (const FaultCase& f : kFaults) {
    SCOPED_TRACE(f.env);
    zv::state::StoreTransaction tx;
    ASSERT_EQ(SetDword(key_, u"A", 2), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key_, u"B", 2), ERROR_SUCCESS);
    zv::state::SetStoreWriteFaultForTests(f.code);
    EXPECT_EQ(tx.Commit(), static_cast<LONG>(f.code));
    zv::state::SetStoreWriteFaultForTests(0);
    EXPECT_EQ(GetDword(key_, u"A"), 1u);
    EXPECT_EQ(GetDword(key_, u"B"), 0xFFFFFFFFu);
  }
  EXPECT_EQ(SetDword(key_, u"A", 5), ERROR_SUCCESS);  // the store is usable again
  EXPECT_EQ(GetDword(key_, u"A"), 5u);
}

TEST_F(Store, OtherThreadsWaitForAHeldTransaction) {
  ASSERT_EQ(SetDword(key_, u"V", 0), ERROR_SUCCESS);
  std::atomic<bool> done{false};
  std::thread other;
  {
    zv::state::StoreTransaction tx;
    ASSERT_EQ(SetDword(key_, u"V", 1), ERROR_SUCCESS);
    other = std::thread([&] {
      EXPECT_EQ(SetDword(key_, u"V", 2), ERROR_SUCCESS);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(GetDword(key_, u"V"), 1u);
    EXPECT_EQ(tx.Commit(), ERROR_SUCCESS);
  }
  other.join();
  EXPECT_EQ(GetDword(key_, u"V"), 2u);  // written after, not overwritten by the commit
}

// Two processes each add one to a counter under a transaction, overlapping:
// neither increment is lost.
TEST_F(Store, IncrementsOfTwoProcessesUnderTransactionsCompose) {
  ASSERT_EQ(SetDword(key_, u"Counter", 0), ERROR_SUCCESS);
  std::string pause = zvtest::StateDir() + "/increment";
  std::error_code ec;
  std::filesystem::remove(pause + ".reached", ec);
  int status = -1;
  setenv("ZV_TESTPOINT", ("store-transaction-begun=pause:" + pause).c_str(), 1);
  std::thread child([&] { status = zvtest::RunSelfInChild("StoreChild.Increments"); });
  // Once the child holds its transaction, having read the counter...
  for (int i = 0; i < 6000 && !std::filesystem::exists(pause + ".reached"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  unsetenv("ZV_TESTPOINT");
  ASSERT_TRUE(std::filesystem::exists(pause + ".reached"));
  // ...this process's increment waits for the child's; let the child go on
  // from another thread while this one waits.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FILE* go = fopen((pause + ".go").c_str(), "w");
    if (go) fclose(go);
  });
  {
    zv::state::StoreTransaction tx;
    ASSERT_EQ(tx.Status(), ERROR_SUCCESS);
    DWORD v = GetDword(key_, u"Counter");
    ASSERT_EQ(SetDword(key_, u"Counter", v + 1), ERROR_SUCCESS);
    EXPECT_EQ(tx.Commit(), ERROR_SUCCESS);
  }
  release.join();
  child.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(GetDword(key_, u"Counter"), 2u);
}

// A write that waits for another process's transaction longer than the
// busy wait fails with ERROR_BUSY and says so.
TEST_F(Store, AWriteWaitsForAnotherProcessOnlyForTheBusyWait) {
  ASSERT_EQ(SetDword(key_, u"Counter", 0), ERROR_SUCCESS);
  std::string pause = zvtest::StateDir() + "/busy";
  setenv("ZV_TESTPOINT", ("store-transaction-begun=pause:" + pause).c_str(), 1);
  int status = -1;
  std::thread child([&] { status = zvtest::RunSelfInChild("StoreChild.Increments"); });
  for (int i = 0; i < 6000 && !std::filesystem::exists(pause + ".reached"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  unsetenv("ZV_TESTPOINT");
  ASSERT_TRUE(std::filesystem::exists(pause + ".reached"));
  {
    zv::settings::ScopedSetting wait("StoreBusyWait", "200");
    EXPECT_EQ(SetDword(key_, u"Other", 1), ERROR_BUSY);
    EXPECT_NE(zv::state::StoreProblem().find("the settings store is busy"), std::string::npos)
        << zv::state::StoreProblem();
    zv::state::StoreTransaction tx;
    EXPECT_EQ(tx.Status(), ERROR_BUSY);
  }
  EXPECT_EQ(GetDword(key_, u"Counter"), 0u);  // reads do not wait
  EXPECT_EQ(zv::state::StoreProblem(), "");
  std::ofstream(pause + ".go") << "go";
  child.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(GetDword(key_, u"Counter"), 1u);
  EXPECT_EQ(SetDword(key_, u"Other", 1), ERROR_SUCCESS);
}

TEST(StoreChild, Increments) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of Store.IncrementsOfTwoProcessesUnderTransactionsCompose";
  HKEY key = OpenTestKey();
  zv::state::StoreTransaction tx;
  ASSERT_EQ(tx.Status(), ERROR_SUCCESS);
  DWORD v = GetDword(key, u"Counter");
  ASSERT_EQ(SetDword(key, u"Counter", v + 1), ERROR_SUCCESS);
  EXPECT_EQ(tx.Commit(), ERROR_SUCCESS);
  RegCloseKey(key);
}

// Another process's write is seen at once by a process that holds the old
// value in its cache: when it ends normally, and when it dies between its
// commit and telling the others (the change counter then stays marked as
// "write under way" and readers ask the database every time).
TEST_F(Store, OtherProcessesWritesAreSeenAtOnce) {
  struct Case {
    const char* testPoint;  // for the writing child
    DWORD value;
    int status;
  };
  const Case cases[] = {
      {"", 2, 0}, {"store-committed=kill", 3, 128}, {"store-committed=kill", 4, 128}, {"", 5, 0}};
  const std::string ready = zvtest::StateDir() + "/writer-ready", go = zvtest::StateDir() + "/writer-go";
  ASSERT_EQ(SetDword(key_, u"V", 1), ERROR_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::filesystem::remove(ready);
    std::filesystem::remove(go);
    setenv("ZV_TESTPOINT", c.testPoint, 1);
    int status = -1;
    std::thread child([&] { status = zvtest::RunSelfInChild("StoreChild.WritesWhenTold"); });
    for (int i = 0; i < 6000 && !std::filesystem::exists(ready); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    unsetenv("ZV_TESTPOINT");
    DWORD before = GetDword(key_, u"V");  // now in this process's cache
    std::ofstream(go) << "go";
    child.join();
    EXPECT_EQ(status, c.status);
    EXPECT_NE(GetDword(key_, u"V"), before);
    EXPECT_EQ(GetDword(key_, u"V"), c.value);
  }
  ASSERT_EQ(SetDword(key_, u"V", 6), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key_, u"V"), 6u);
}

TEST(StoreChild, WritesWhenTold) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of Store.OtherProcessesWritesAreSeenAtOnce";
  HKEY key = OpenTestKey();
  std::ofstream(zvtest::StateDir() + "/writer-ready") << "ready";
  for (int i = 0; i < 6000 && !std::filesystem::exists(zvtest::StateDir() + "/writer-go"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(SetDword(key, u"V", GetDword(key, u"V") + 1), ERROR_SUCCESS);  // no write of the parent in between
  RegCloseKey(key);
}

// ---- names a key does not hold ---------------------------------------------

// Readers that probe numbered names ask for many a key does not hold; each
// such name reads as missing until a write of any process stores it, and the
// names the key holds keep reading as stored.
TEST_F(Store, NamesAKeyLacksReadAsMissingUntilAWriteStoresThem) {
  auto name = [](int n) { return u"Item" + zv::Utf8ToUtf16(std::to_string(n)); };
  auto probe = [&](HKEY key, int from, int to) {
    for (int n = from; n <= to; ++n) EXPECT_EQ(GetDword(key, name(n).c_str()), 0xFFFFFFFFu) << n;
  };
  ASSERT_EQ(SetDword(key_, u"Item1", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key_, u"Item2", 2), ERROR_SUCCESS);
  probe(key_, 3, 10);
  EXPECT_EQ(GetDword(key_, u"ITEM1"), 1u);
  EXPECT_EQ(GetDword(key_, u"item2"), 2u);

  // Written by this process, outside and inside a transaction.
  ASSERT_EQ(SetDword(key_, u"Item7", 7), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key_, u"item7"), 7u);
  probe(key_, 11, 14);
  {
    zv::state::StoreTransaction tx;
    ASSERT_EQ(SetDword(key_, u"Item12", 12), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key_, u"Item12"), 12u);
  }  // undone
  EXPECT_EQ(GetDword(key_, u"Item12"), 0xFFFFFFFFu);
  probe(key_, 13, 16);
  {
    zv::state::StoreTransaction tx;
    ASSERT_EQ(SetDword(key_, u"Item13", 13), ERROR_SUCCESS);
    ASSERT_EQ(tx.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(GetDword(key_, u"Item13"), 13u);

  // Deleted by this process.
  probe(key_, 17, 20);
  ASSERT_EQ(RegDeleteValueW(key_, u"Item1"), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key_, u"Item1"), 0xFFFFFFFFu);
  EXPECT_EQ(GetDword(key_, u"Item2"), 2u);

  // Written by another process.
  probe(key_, 21, 30);
  EXPECT_EQ(zvtest::RunSelfInChild("StoreChild.WritesItem25"), 0);
  EXPECT_EQ(GetDword(key_, u"Item25"), 25u);
  probe(key_, 26, 30);
}

// A key with more value names than are listed still answers every name.
TEST_F(Store, AKeyWithManyNamesAnswersEveryName) {
  for (DWORD n = 1; n <= 300; n += 1)
    ASSERT_EQ(SetDword(key_, (u"V" + zv::Utf8ToUtf16(std::to_string(n))).c_str(), n), ERROR_SUCCESS);
  for (DWORD n = 301; n <= 310; ++n)
    EXPECT_EQ(GetDword(key_, (u"V" + zv::Utf8ToUtf16(std::to_string(n))).c_str()), 0xFFFFFFFFu);
  for (DWORD n = 1; n <= 300; n += 7) EXPECT_EQ(GetDword(key_, (u"v" + zv::Utf8ToUtf16(std::to_string(n))).c_str()), n);
}

TEST(StoreChild, WritesItem25) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of Store.NamesAKeyLacksReadAsMissingUntilAWriteStoresThem";
  HKEY key = OpenTestKey();
  ASSERT_EQ(SetDword(key, u"Item25", 25), ERROR_SUCCESS);
  RegCloseKey(key);
}

// ---- test points -----------------------------------------------------------

TEST_F(Store, TestPointsRunInThisProcessAndFromTheEnvironment) {
  int reached = 0;
  zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, [&] { ++reached; });
  {
    zv::state::StoreTransaction tx;
    zv::state::StoreTransaction inner;
  }
  EXPECT_EQ(reached, 2);
  zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, nullptr);

  struct Case {
    const char* env;
    int status;
  };
  const Case cases[] = {
      {"store-transaction-begun=exit:7", 7},
      {"other=exit:9;store-transaction-begun=exit:8", 8},
      {"store-transaction-begun=kill", 128},  // ended by a signal
      {"store-transaction-begun=stall:10", 0},
      {"other-point=exit:9", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    setenv("ZV_TESTPOINT", c.env, 1);
    int status = zvtest::RunSelfInChild("StoreChild.BeginsATransaction");
    unsetenv("ZV_TESTPOINT");
    EXPECT_EQ(status, c.status);
  }
}

TEST(StoreChild, BeginsATransaction) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of Store.TestPointsRunInThisProcessAndFromTheEnvironment";
  zv::state::StoreTransaction tx;
  EXPECT_EQ(tx.Status(), ERROR_SUCCESS);
}

}  // namespace

namespace {

// ---- opening: what lies on disk is never harmed ----------------------------

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class StoreFolder : public zvtest::OwnStateFolder {
 protected:
  fs::path Db() const { return folder_ / "registry.db"; }
  fs::path Wal() const { return folder_ / "registry.db-wal"; }
};

constexpr char16_t kValues[] = u"SOFTWARE\\ZvTest\\Kept";

std::u16string ValueName(DWORD i) { return u"v" + std::u16string(1, static_cast<char16_t>(u'a' + i)); }

// Twenty values v<letter> = 0, 1, ... under kValues.
void WriteValues() {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (DWORD i = 0; i < 20; ++i) ASSERT_EQ(SetDword(key, ValueName(i).c_str(), i), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(StoreChild, WritesValuesAndDies) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of StoreFolder tests";
  WriteValues();
  std::_Exit(0);  // as if killed: the connection is never closed
}

TEST(StoreChild, WritesValuesAndEnds) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of StoreFolder tests";
  WriteValues();
}

TEST_F(StoreFolder, EmptyDatabaseWithAFullLogIsRefusedAndLeftAsItIs) {
  ASSERT_EQ(zvtest::RunSelfInChild("StoreChild.WritesValuesAndDies"), 0);
  ASSERT_GT(fs::file_size(Wal()), 32u);  // the values live in the log
  fs::resize_file(Db(), 0);
  const std::string db = ReadFile(Db()), wal = ReadFile(Wal());

  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, KEY_READ, &key), ERROR_BADDB);
  std::string problem = zv::state::StoreProblem();
  EXPECT_NE(problem.find("damaged"), std::string::npos) << problem;
  EXPECT_NE(problem.find(Db().string() + "\""), std::string::npos) << problem;
  EXPECT_NE(problem.find(Wal().string()), std::string::npos) << problem;
  EXPECT_TRUE(zv::spooler::ListPrinters().empty());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BADDB));
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZvTest\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_BADDB);
  zv::state::ResetForTests();
  EXPECT_EQ(ReadFile(Db()), db);
  EXPECT_EQ(ReadFile(Wal()), wal);
}

TEST_F(StoreFolder, DatabaseWithADestroyedHeaderIsRefusedAndLeftAsItIs) {
  ASSERT_EQ(zvtest::RunSelfInChild("StoreChild.WritesValuesAndEnds"), 0);
  {
    std::fstream f(Db(), std::ios::in | std::ios::out | std::ios::binary);
    f.write(std::string(100, 'x').data(), 100);
  }
  const std::string db = ReadFile(Db());
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_NE(zv::state::StoreProblem().find(Db().string()), std::string::npos) << zv::state::StoreProblem();
  EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"X", 1), ERROR_BADDB);
  zv::state::ResetForTests();
  EXPECT_EQ(ReadFile(Db()), db);
  EXPECT_FALSE(fs::exists(Wal()) && fs::file_size(Wal()) > 0);
}

TEST_F(StoreFolder, AFolderThatCannotBeMadeIsAnError) {
  std::ofstream(folder_ / "plain-file") << "x";
  Use(folder_ / "plain-file" / "state");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key), ERROR_PATH_NOT_FOUND);
  EXPECT_NE(zv::state::StoreProblem().find("plain-file"), std::string::npos) << zv::state::StoreProblem();
  EXPECT_TRUE(zv::spooler::ListPrinters().empty());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(StoreFolder, ReadsOfAMissingStoreCreateNothing) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key, u"Missing"), 0xFFFFFFFFu);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(zv::spooler::ListPrinters().empty());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(fs::is_empty(folder_));

  // Another process creates the store: this one sees it at once.
  ASSERT_EQ(zvtest::RunSelfInChild("StoreChild.WritesValuesAndEnds"), 0);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key, u"vc"), 2u);
  RegCloseKey(key);
}

TEST_F(StoreFolder, TheLogIsCopiedIntoTheDatabaseFile) {
  ASSERT_EQ(zvtest::RunSelfInChild("StoreChild.WritesValuesAndEnds"), 0);
  // Without its log the database file still holds every value.
  fs::remove(Wal());
  fs::remove(folder_ / "registry.db-shm");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (DWORD i = 0; i < 20; ++i) EXPECT_EQ(GetDword(key, ValueName(i).c_str()), i);
  RegCloseKey(key);
}

TEST(StoreChild, CreatesTheStore) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of StoreFolder tests";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"Created", 1), ERROR_SUCCESS);
  RegCloseKey(key);
}

// When the parent says so (a file "create" in the state folder), makes the
// store, writes to it, says it is there ("made") and keeps it open until the
// parent says go ("go"). It says first that it runs ("started").
TEST(StoreChild, MakesTheStoreAndKeepsItOpen) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of StoreFolder tests";
  std::ofstream(zv::state::Folder() / "started") << "started";
  for (int i = 0; i < 6000 && !fs::exists(zv::state::Folder() / "create"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"Created", 1), ERROR_SUCCESS);
  const fs::path folder = zv::state::Folder();
  std::ofstream(folder / "made") << "made";
  for (int i = 0; i < 6000 && !fs::exists(folder / "go"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  RegCloseKey(key);
}

// Another process makes the store between this opener's look at the
// database file (none yet) and its look at the log (with data): the store
// opens and reads what the other wrote; it is not taken for a damaged one.
TEST_F(StoreFolder, AStoreMadeByAnotherProcessWhileThisOneLooksOpens) {
  // The child is started first: a process cannot be started from within an
  // open of the store.
  int status = -1;
  std::thread child([&] { status = zvtest::RunSelfInChild("StoreChild.MakesTheStoreAndKeepsItOpen"); });
  for (int i = 0; i < 6000 && !fs::exists(folder_ / "started"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  bool made = false;
  zv::testpoint::SetForTests(zv::testpoint::kStoreFileSizeRead, [&] {
    if (made) return;
    std::ofstream(folder_ / "create") << "create";
    for (int i = 0; i < 6000 && !fs::exists(folder_ / "made"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    made = fs::exists(folder_ / "made");
  });
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, KEY_READ, &key);
  zv::testpoint::SetForTests(zv::testpoint::kStoreFileSizeRead, {});
  EXPECT_TRUE(made);
  EXPECT_EQ(rc, ERROR_SUCCESS) << zv::state::StoreProblem();
  if (key) {
    EXPECT_EQ(GetDword(key, u"Created"), 1u);
    RegCloseKey(key);
  }
  std::ofstream(folder_ / "go") << "go";
  child.join();
  EXPECT_EQ(status, 0);
}

TEST_F(StoreFolder, AStalledOpenerHoldsOthersOnlyForTheBusyWait) {
  std::string pause = (folder_ / "opening").string();
  setenv("ZV_TESTPOINT", ("store-opening=pause:" + pause).c_str(), 1);
  int status = -1;
  std::thread child([&] { status = zvtest::RunSelfInChild("StoreChild.CreatesTheStore"); });
  for (int i = 0; i < 6000 && !fs::exists(pause + ".reached"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  unsetenv("ZV_TESTPOINT");
  ASSERT_TRUE(fs::exists(pause + ".reached"));

  {
    zv::settings::ScopedSetting wait("StoreBusyWait", "300");
    auto start = std::chrono::steady_clock::now();
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZvTest\\Other", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(rc, ERROR_BUSY);
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(9));  // not the default wait, nor endless
    std::string problem = zv::state::StoreProblem();
    EXPECT_NE(problem.find("the settings store is busy"), std::string::npos) << problem;
  }
  std::ofstream(pause + ".go") << "go";
  child.join();
  EXPECT_EQ(status, 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kValues, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key, u"Created"), 1u);
  RegCloseKey(key);
}

}  // namespace
