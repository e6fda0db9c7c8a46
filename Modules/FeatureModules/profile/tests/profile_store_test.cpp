// The profile store on a local printer and on a client of a shared printer
// of the spooler stand-in: the stored table read within its bounds, the
// list's order, additions, removals and moves, the registration numbers,
// the store a client uses, and a list written whole or not at all.
#include "profile/profile_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/state.h"
#include "printer_data_test_printers.h"
#include "profile/control_set_profil.h"
#include "vtable_slots.h"

namespace {

// The record starts zeroed and strncpy copies at most one byte less than the field, so a long name
// still ends in a zero. A regNum of 0 makes an unregistered profile, which FindUnregisteredProfile
// looks for.
ProfileTableRecord Record(const char* name, INT regNum, INT icon = 0, DWORD color = 0) {
  ProfileTableRecord r{};
  std::strncpy(r.szName, name, sizeof(r.szName) - 1);
  std::snprintf(r.szDescription, sizeof(r.szDescription), "about %s", name);
  r.nIcon = icon;
  r.dwIconColor = color;
  r.nRegNum = regNum;
  return r;
}

// Lays the records end to end as the binary value is stored. An empty vector may return a null
// data pointer, which memcpy must not be given, hence the check.
std::vector<BYTE> Table(const std::vector<ProfileTableRecord>& records) {
  std::vector<BYTE> bytes(records.size() * sizeof(ProfileTableRecord));
  if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
  return bytes;
}

// The head node carries no profile, so the walk starts at its pNext; a store without a head gives
// an empty list.
std::vector<std::string> Names(CProfilLinkFromToReg& store) {
  std::vector<std::string> names;
  ProfileListNode* pHead = store.GetListHead();
  for (ProfileListNode* p = pHead ? pHead->pNext : nullptr; p; p = p->pNext) names.emplace_back(p->strProfileName);
  return names;
}

// A printer-data object on the stand-in's printers whose store fails as on
// a full disk from the count's write on (the records are written before
// it); the test turns the fault off again.
class CProfilePrinterData : public CPrinterData {
 public:
  bool bFailFromCountWrite = false;
  // The fault is raised before the base class writes, so the count's own write already fails. Both
  // setters are overridden because a list can go to the printer's data or to the user's store.
  bool SetPrinterReg(LPCSTR pszName, DWORD dwType, LPCVOID pData, DWORD cb, HANDLE hPrinter) override {
    FailFrom(pszName);
    return CPrinterData::SetPrinterReg(pszName, dwType, pData, cb, hPrinter);
  }
  bool SetUserReg(LPCSTR pszName, LPCVOID pData, DWORD dwType, DWORD cb) override {
    FailFrom(pszName);
    return CPrinterData::SetUserReg(pszName, pData, dwType, cb);
  }

 private:
  // The flag only arms the fault. Once raised, the fault outlasts the flag, so a test has to clear
  // both.
  void FailFrom(LPCSTR pszName) {
    if (bFailFromCountWrite && std::strcmp(pszName, kProfileCountValue) == 0)
      zv::state::SetStoreWriteFaultForTests(ERROR_DISK_FULL);
  }
};

class ProfileStoreTest : public pdtest::PrinterFixture {
 protected:
  // Has to run before BindStore, since the store gets at its printer data through the owner.
  void Bind(const char16_t* printer) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
    owner.SetPrinterData(&pd);
  }
  // The store as the page binds it: through its owner, with pdMain.
  void BindStore(CProfilLinkFromToReg& store) {
    // Init also takes the server or user mark from main, so a test sets main.bProfilesPerUser
    // before calling this.
    store.Init(&main, nullptr, nullptr, &owner, 1);
  }
  // The count is passed separately from the records so that a test can make the two disagree, for
  // example a count of 5 over two records.
  void PutPrinterTable(const std::vector<ProfileTableRecord>& records, DWORD count) {
    const std::vector<BYTE> bytes = Table(records);
    ASSERT_TRUE(pd.SetPrinterRegData(kProfileCountValue, REG_DWORD, &count, sizeof(count)));
    ASSERT_TRUE(pd.SetPrinterRegData(kProfileDataValue, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())));
  }
  // "ZvProfileCount" and the size of "ZvProfileData" of one store; -1 for
  // a value that is not there.
  std::pair<long, long> Stored(bool bUser) {
    DWORD count = 0;
    DWORD cb = sizeof(count);
    const bool bCount = bUser ? pd.GetUserReg(kProfileCountValue, &count, &cb)
                              : pd.GetPrinterRegData(kProfileCountValue, &count, &cb);
    // A null buffer asks for the size alone. If the value is absent, cbData stays 0 and is
    // reported as -1.
    DWORD cbData = 0;
    if (bUser) {
      pd.GetUserReg(kProfileDataValue, nullptr, &cbData);
    } else {
      pd.GetPrinterRegData(kProfileDataValue, nullptr, &cbData);
    }
    return {bCount ? static_cast<long>(count) : -1, cbData ? static_cast<long>(cbData) : -1};
  }

  // Members are destroyed in reverse order, so the owner goes before the printer data it points
  // to. The value-initialised main starts with personal profiles off.
  CProfilePrinterData pd;
  CControlSetProfil owner{nullptr};
  PDMAIN main{};
};

TEST_F(ProfileStoreTest, StoredTableIsReadInOrderAndWithinItsBounds) {
  Bind(pdtest::kLocalPrinter);
  std::vector<ProfileTableRecord> many;
  for (int i = 0; i < 30; ++i) many.push_back(Record(("P" + std::to_string(i)).c_str(), i + 1));
  // Both text fields are filled to their last byte with no terminating zero. The load must cut the
  // name to 31 characters instead of reading on into the next field.
  ProfileTableRecord unterminated = Record("x", 7);
  std::memset(unterminated.szName, 'N', sizeof(unterminated.szName));
  std::memset(unterminated.szDescription, 'D', sizeof(unterminated.szDescription));
  struct Case {
    const char* name;
    std::vector<ProfileTableRecord> records;
    DWORD count;
    bool loaded;
    std::vector<std::string> names;
  } cases[] = {
      {"three records in stored order", {Record("A", 1), Record("B", 2), Record("C", 3)}, 3, true, {"A", "B", "C"}},
      {"a count above the records held reads those there", {Record("A", 1), Record("B", 2)}, 5, true, {"A", "B"}},
      {"a count below the records held reads the count", {Record("A", 1), Record("B", 2)}, 1, true, {"A"}},
      {"count 0", {Record("A", 1)}, 0, false, {}},
      {"no records", {}, 2, false, {}},
      {"unterminated name and description", {unterminated}, 1, true, {std::string(31, 'N')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's records first, so that the case without records cannot load
    // them.
    pd.DeletePrinterRegData(kProfileDataValue);
    PutPrinterTable(c.records, c.count);
    CProfilLinkFromToReg store;
    BindStore(store);
    // A count of 0 and a missing table both make the load return false and leave the list empty.
    EXPECT_EQ(store.LoadProfiles(), c.loaded);
    EXPECT_EQ(Names(store), c.names);
  }

  // Never more than the list's 26 profiles.
  PutPrinterTable(many, 30);
  CProfilLinkFromToReg store;
  BindStore(store);
  ASSERT_TRUE(store.LoadProfiles());
  // Of the 30 stored records P0 to P25 are loaded, so P25 has the last index, 25, and P26 is not
  // found.
  EXPECT_EQ(store.CountNodes(), 26);
  EXPECT_EQ(store.GetProfileIndex("P2"), 2);
  EXPECT_EQ(store.GetProfileIndex("P25"), 25);
  EXPECT_EQ(store.GetProfileIndex("P26"), -1);
  EXPECT_EQ(store.GetProfileIndex("p2"), -1) << "names compare with case";
  ProfileListNode* pNode = store.FindProfile("P2");
  ASSERT_NE(pNode, nullptr);
  EXPECT_STREQ(pNode->strProfileInfo, "about P2");
  // Registration numbers are independent of the position: P2 has index 2 but was stored with
  // number 3.
  EXPECT_EQ(pNode->nProfRegNum, 3);
}

TEST_F(ProfileStoreTest, SaveWritesTheListAndItsCount) {
  Bind(pdtest::kLocalPrinter);
  PutPrinterTable({Record("A", 1), Record("B", 2), Record("C", 3)}, 3);
  {
    // Each block uses its own store object, so the next one sees only what was really written, not
    // nodes left in memory.
    CProfilLinkFromToReg store;
    BindStore(store);
    ASSERT_TRUE(store.LoadProfiles());
    EXPECT_EQ(store.GetProfileCount(), 3);
    // A null record is refused and adds no node, which the count of 4 after the save confirms.
    EXPECT_EQ(store.AddProfile(nullptr, 0), nullptr);
    const ProfileTableRecord d = Record("D", 0, 12, 0x00FF8000);
    ASSERT_NE(store.AddProfile(&d, 0), nullptr);
    EXPECT_TRUE(store.IsAdded());
    ASSERT_TRUE(store.SaveProfiles());
  }
  // The data's size is the count times the 556-byte record, here 4 * 556 = 2224.
  EXPECT_EQ(Stored(false), std::make_pair(4L, 4L * 556));
  {
    CProfilLinkFromToReg store;
    BindStore(store);
    ASSERT_TRUE(store.LoadProfiles());
    EXPECT_EQ(Names(store), (std::vector<std::string>{"A", "B", "C", "D"}));
    ProfileListNode* pD = store.FindProfile("D");
    ASSERT_NE(pD, nullptr);
    EXPECT_EQ(pD->nProfileIcon, 12);
    EXPECT_EQ(pD->rgbIconColor, 0x00FF8000u);
    EXPECT_EQ(pD->nProfRegNum, 0);
    // D was added with registration number 0, and that is what marks it as not yet registered.
    EXPECT_EQ(store.FindUnregisteredProfile(), pD);
    // Loaded and saved unchanged, or with a pending import count and one
    // addition: the count is always the records written.
    ASSERT_TRUE(store.SaveProfiles());
    EXPECT_EQ(Stored(false), std::make_pair(4L, 4L * 556));
    // The pending count of 3 differs on purpose from the five profiles in the list; the save must
    // store 5.
    store.SetPendingCount(3);
    const ProfileTableRecord e = Record("E", 5);
    ASSERT_NE(store.AddProfile(&e, 0), nullptr);
    ASSERT_TRUE(store.SaveProfiles());
    EXPECT_EQ(Stored(false), std::make_pair(5L, 5L * 556));
    // The result is the number of profiles removed, so repeating the call for the same name gives
    // 0.
    EXPECT_EQ(store.RemoveProfile("B"), 1);
    EXPECT_EQ(store.RemoveProfile("B"), 0);
    EXPECT_FALSE(store.IsAdded());
    store.SetRemoved(true);
    ASSERT_TRUE(store.SaveProfiles());
    EXPECT_EQ(Stored(false), std::make_pair(4L, 4L * 556));
  }
  CProfilLinkFromToReg store;
  BindStore(store);
  ASSERT_TRUE(store.LoadProfiles());
  EXPECT_EQ(Names(store), (std::vector<std::string>{"A", "C", "D", "E"}));
  // An emptied list writes nothing.
  for (const char* name : {"A", "C", "D", "E"}) store.RemoveProfile(name);
  // Saving an empty list returns false, and the four records of the last save stay stored.
  EXPECT_FALSE(store.SaveProfiles());
  EXPECT_EQ(Stored(false), std::make_pair(4L, 4L * 556));
}

// Two failures are tried: one at the count, after the records have gone out, and one that refuses
// the very first write. Either way the old two-record table must still be there, with a count and
// a size that agree.
TEST_F(ProfileStoreTest, AFailedWriteStoresNeitherTheListNorItsCount) {
  Bind(pdtest::kLocalPrinter);
  PutPrinterTable({Record("A", 1), Record("B", 2)}, 2);
  CProfilLinkFromToReg store;
  BindStore(store);
  ASSERT_TRUE(store.LoadProfiles());
  const ProfileTableRecord c = Record("C", 3);
  ASSERT_NE(store.AddProfile(&c, 0), nullptr);
  pd.bFailFromCountWrite = true;
  EXPECT_FALSE(store.SaveProfiles());
  // The flag goes down before the fault is cleared; left up, the next write of the count would
  // raise the fault again.
  pd.bFailFromCountWrite = false;
  zv::state::SetStoreWriteFaultForTests(0);
  EXPECT_EQ(Stored(false), std::make_pair(2L, 2L * 556)) << "the records written first are undone";
  zv::state::SetStoreWriteFaultForTests(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(store.SaveProfiles());
  zv::state::SetStoreWriteFaultForTests(0);
  EXPECT_EQ(Stored(false), std::make_pair(2L, 2L * 556));
  // The failed saves leave the list in memory intact, C included, so a plain retry writes all
  // three records.
  EXPECT_TRUE(store.SaveProfiles());
  EXPECT_EQ(Stored(false), std::make_pair(3L, 3L * 556));
}

TEST_F(ProfileStoreTest, MovesAndRegistrationNumbers) {
  // An empty "after" means the front of the list. The result is 1 for a move and 0 when nothing
  // changes, and a refused move must leave the order as it was.
  struct Case {
    const char* name;
    const char* move;
    const char* after;
    INT result;
    std::vector<std::string> order;
  } cases[] = {
      {"B to the front", "B", "", 1, {"B", "A", "C"}},
      {"A behind C", "A", "C", 1, {"B", "C", "A"}},
      {"A behind A: not moved", "A", "A", 0, {"A", "B", "C"}},
      {"behind a name not in the list", "A", "Z", 0, {"A", "B", "C"}},
      {"a name not in the list", "Z", "", 0, {"A", "B", "C"}},
      {"C behind A", "C", "A", 1, {"A", "C", "B"}},
  };
  {
    // B to the front, then A behind C.
    CProfilLinkFromToReg store;
    // These stores are never bound: adding, moving and numbering work on the list in memory and
    // need no printer.
    for (const char* n : {"A", "B", "C"}) {
      const ProfileTableRecord r = Record(n, 1);
      ASSERT_NE(store.AddProfile(&r, 0), nullptr);
    }
    ASSERT_EQ(store.MoveProfile("B", ""), 1);
    // The second move works on the result of the first: A B C becomes B A C, then B C A.
    ASSERT_EQ(store.MoveProfile("A", "C"), 1);
    EXPECT_EQ(Names(store), (std::vector<std::string>{"B", "C", "A"}));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProfilLinkFromToReg store;
    for (const char* n : {"A", "B", "C"}) {
      const ProfileTableRecord r = Record(n, 1);
      ASSERT_NE(store.AddProfile(&r, 0), nullptr);
    }
    EXPECT_EQ(store.MoveProfile(c.move, c.after), c.result);
    EXPECT_EQ(Names(store), c.order);
  }

  // The answer is the lowest number from 1 up that no profile uses. {1, 2, 4} gives 3, and {3, 1,
  // 2} gives 4 whatever the order. A 0 counts as no number, so {0, 1, 2} also gives 3.
  const std::vector<std::pair<std::vector<INT>, INT>> numbers = {
      {{1, 2, 4}, 3}, {{}, 1}, {{2, 3}, 1}, {{0, 1, 2}, 3}, {{3, 1, 2}, 4}};
  for (const auto& [used, expected] : numbers) {
    CProfilLinkFromToReg store;
    for (size_t i = 0; i < used.size(); ++i) {
      const ProfileTableRecord r = Record(("R" + std::to_string(i)).c_str(), used[i]);
      ASSERT_NE(store.AddProfile(&r, 0), nullptr);
    }
    EXPECT_EQ(store.GetAvailableRegNum(), expected);
  }

  CProfilLinkFromToReg store;
  store.SetPendingCount(1);
  // The returned value is two below the count that was set: 1 gives -1 and 4 gives 2. It is not
  // held at zero.
  EXPECT_EQ(store.DecrementPendingCount(), -1);
  store.SetPendingCount(4);
  EXPECT_EQ(store.DecrementPendingCount(), 2);
}

TEST_F(ProfileStoreTest, AClientWithPersonalProfilesUsesThePerUserStore) {
  Bind(pdtest::kConnection);
  ASSERT_TRUE(pd.IsThisClient());
  struct Case {
    const char* name;
    BYTE perUser;
    bool serverStore;  // the mark after binding, as the page's switch leaves it
    bool user;
  } cases[] = {
      {"personal profiles on", 1, false, true},
      {"personal profiles off: the server's list", 0, true, false},
      {"switched to the user's store", 0, false, true},
      {"switched to the server while personal profiles are on", 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the user's store so that the -1 pair expected for a refused save cannot be hidden by
    // the previous case's record.
    pd.DeleteUserReg(kProfileCountValue);
    pd.DeleteUserReg(kProfileDataValue);
    main.bProfilesPerUser = c.perUser;
    CProfilLinkFromToReg store;
    BindStore(store);
    // Binding alone sets the mark: the server's store when personal profiles are off, the user's
    // when they are on.
    EXPECT_EQ(store.IsServerStore(), c.perUser == 0);
    store.SetServerStore(c.serverStore);
    // The user's store is used if personal profiles are on or the server mark is off. In the last
    // case the mark says server, yet bProfilesPerUser still wins.
    EXPECT_EQ(store.UsesUserStore(), c.user);
    const ProfileTableRecord r = Record("Mine", 1);
    ASSERT_NE(store.AddProfile(&r, 1), nullptr);
    // A client writes only its own store.
    EXPECT_EQ(store.SaveProfiles(), c.user);
    EXPECT_EQ(Stored(true), c.user ? std::make_pair(1L, 556L) : std::make_pair(-1L, -1L));
    // Binding sets the mark afresh, so the second store needs the switch repeated before it loads.
    // Otherwise the third case would look in the server's list and miss the saved profile.
    CProfilLinkFromToReg again;
    BindStore(again);
    again.SetServerStore(c.serverStore);
    EXPECT_EQ(again.LoadProfiles(), c.user);
    EXPECT_EQ(again.GetProfileCount(), c.user ? 1 : 0);
  }
}

// Callers through the interface reach a method by its position in the virtual table, so reordering
// or inserting declarations would send them to the wrong method.
TEST(ProfileStoreSlots, TheInterfaceTableOrder) {
  using S = CApiProfilLinkFromToReg;
  zv::test::ExpectConsecutiveSlots({ZV_SLOT_OF(S, GetProfileCount), ZV_SLOT_OF(S, LoadProfiles),
                                    ZV_SLOT_OF(S, SaveProfiles), ZV_SLOT_OF(S, Init), ZV_SLOT_OF(S, GetListHead),
                                    ZV_SLOT_OF(S, FindProfile), ZV_SLOT_OF(S, AddProfile), ZV_SLOT_OF(S, SetRemoved),
                                    ZV_SLOT_OF(S, SetAdded), ZV_SLOT_OF(S, MoveProfile)},
                                   2);
  using C = CProfilLinkFromToReg;
  // The implementing class must override these methods in the interface's own slots, not add new
  // ones; the first and last of the run are compared.
  EXPECT_EQ(zv::test::SlotOf(&C::MoveProfile), zv::test::SlotOf(&S::MoveProfile));
  EXPECT_EQ(zv::test::SlotOf(&C::GetProfileCount), zv::test::SlotOf(&S::GetProfileCount));
}

}  // namespace
