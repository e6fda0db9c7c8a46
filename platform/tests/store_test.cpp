// The store under the registry and the printer data: write failures, held
// transactions and test points.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/registry.h"
#include "platform/state.h"
#include "platform/testpoint.h"
#include "platform/transaction.h"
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
