// The Quick Print page's profile list: the first profile of a store with
// none, the stored order with the factory-default profile hidden or shown,
// and the apply and edit commands by selection; PNG snapshots of the list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/profile_api.h"
#include "platform/commctrl_listview.h"
#include "qp_fixture.h"

namespace {

using qptest::World;

// A profile store kept in memory, in the interface's slot order; it counts
// its saves.
class MemoryProfileStore : public CApiProfilLinkFromToReg {
 public:
  explicit MemoryProfileStore(std::vector<ProfileTableRecord> records) : m_records(std::move(records)) {}
  ~MemoryProfileStore() override { Free(); }
  INT GetProfileCount() override { return static_cast<INT>(m_records.size()); }
  bool LoadProfiles() override {
    Free();
    m_head = new ProfileListNode{};
    ProfileListNode* tail = m_head;
    for (const ProfileTableRecord& r : m_records) tail = Append(tail, r);
    return true;
  }
  bool SaveProfiles() override {
    ++saves;
    m_records.clear();
    for (ProfileListNode* p = m_head ? m_head->pNext : nullptr; p; p = p->pNext) {
      ProfileTableRecord r{};
      std::memcpy(r.szName, p->strProfileName, sizeof(r.szName));
      std::memcpy(r.szDescription, p->strProfileInfo, sizeof(r.szDescription));
      r.nIcon = p->nProfileIcon;
      r.nRegNum = p->nProfRegNum;
      m_records.push_back(r);
    }
    return true;
  }
  CApiProfilLinkFromToReg* Init(LPVOID, DEVMODEW*, CApiPrinterData*, CApiCtrlSetCollection*, INT) override {
    ++inits;
    return this;
  }
  ProfileListNode* GetListHead() override { return m_head; }
  ProfileListNode* FindProfile(LPCSTR name) override {
    for (ProfileListNode* p = m_head ? m_head->pNext : nullptr; p; p = p->pNext)
      if (std::strncmp(p->strProfileName, name, sizeof(p->strProfileName)) == 0) return p;
    return nullptr;
  }
  ProfileListNode* AddProfile(const ProfileTableRecord* r, INT) override {
    if (!m_head) m_head = new ProfileListNode{};
    ProfileListNode* tail = m_head;
    while (tail->pNext) tail = tail->pNext;
    return Append(tail, *r);
  }
  CApiProfilLinkFromToReg* SetRemoved(bool) override { return this; }
  CApiProfilLinkFromToReg* SetAdded(bool) override { return this; }
  INT MoveProfile(LPCSTR, LPCSTR) override { return 0; }

  const std::vector<ProfileTableRecord>& Records() const { return m_records; }
  int saves = 0;
  int inits = 0;

 private:
  static ProfileListNode* Append(ProfileListNode* tail, const ProfileTableRecord& r) {
    auto* n = new ProfileListNode{};
    std::memcpy(n->strProfileName, r.szName, sizeof(n->strProfileName));
    std::memcpy(n->strProfileInfo, r.szDescription, sizeof(n->strProfileInfo));
    n->nProfileIcon = r.nIcon;
    n->nProfRegNum = r.nRegNum;
    tail->pNext = n;
    return n;
  }
  void Free() {
    while (m_head) {
      ProfileListNode* next = m_head->pNext;
      delete m_head;
      m_head = next;
    }
  }
  std::vector<ProfileTableRecord> m_records;
  ProfileListNode* m_head = nullptr;
};

ProfileTableRecord Profile(const char* name, INT number, INT icon = 0) {
  ProfileTableRecord r{};
  std::snprintf(r.szName, sizeof(r.szName), "%s", name);
  std::snprintf(r.szDescription, sizeof(r.szDescription), "about %s", name);
  r.nIcon = icon;
  r.nRegNum = number;
  return r;
}

std::vector<std::u16string> ListedNames(HWND hList) {
  std::vector<std::u16string> names;
  const INT n = static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
  for (INT i = 0; i < n; ++i) {
    WCHAR text[64] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 63;
    SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    names.push_back(text);
  }
  return names;
}


bool Enabled(const World& w, INT id) { return IsWindowEnabled(GetDlgItem(w.Page(), id)) != FALSE; }

struct ProfileWorld : World {
  ProfileWorld() {
    pd.strings[1940] = u"Factory Defaults";
    pd.strings[1941] = u"The printer's settings as delivered";
  }
  // Opens the page and gives it the store, as the page does with the
  // profile module's store.
  MemoryProfileStore* OpenWith(std::vector<ProfileTableRecord> records) {
    if (!Open()) return nullptr;
    auto* store = new MemoryProfileStore(std::move(records));
    if (!tab->AttachProfileStore(store)) return nullptr;
    tab->ShowProfileList();
    return store;
  }
};

TEST(QuickPrintProfiles, AStoreWithoutProfilesGetsTheFirstProfile) {
  ProfileWorld w;
  MemoryProfileStore* store = w.OpenWith({});
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->inits, 1);
  EXPECT_EQ(store->saves, 1);
  ASSERT_EQ(store->Records().size(), 1u);
  EXPECT_STREQ(store->Records()[0].szName, "Factory Defaults");
  EXPECT_STREQ(store->Records()[0].szDescription, "The printer's settings as delivered");
  EXPECT_EQ(store->Records()[0].nIcon, 0);
  EXPECT_EQ(store->Records()[0].nRegNum, 0);
  EXPECT_EQ(w.tab->ProfileCount(), 1u);
  EXPECT_EQ(ListedNames(w.tab->ProfileListWindow()), std::vector<std::u16string>{u"Factory Defaults"});
  EXPECT_TRUE(w.Visible(kQpProfileList));
}

TEST(QuickPrintProfiles, TheListKeepsTheStoredOrderAndHidesTheFactoryProfileOnRequest) {
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "factory profile hidden" : "factory profile shown");
    ProfileWorld w;
    w.pd.setup.dwProfileFlags = hide ? 1u : 0u;
    MemoryProfileStore* store =
        w.OpenWith({Profile("Draft", 3, 4), Profile("Factory Defaults", 0), Profile("Photo", 1, 7)});
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->saves, 0);
    const std::vector<std::u16string> expected =
        hide ? std::vector<std::u16string>{u"Draft", u"Photo"}
             : std::vector<std::u16string>{u"Draft", u"Factory Defaults", u"Photo"};
    EXPECT_EQ(ListedNames(w.tab->ProfileListWindow()), expected);
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = static_cast<INT>(expected.size()) - 1;
    SendMessageW(w.tab->ProfileListWindow(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.iImage, 7);
    if (!hide) w.Snapshot("quickprint_profile_list");
  }
}

TEST(QuickPrintProfiles, ApplyAndEditFollowTheSelection) {
  struct Row {
    const char* what;
    std::vector<INT> selected;
    INT focused;
    bool write;
    BYTE pdl;
    bool edit, apply;
  };
  // Items: 0 "Factory Defaults", 1 "Draft", 2 "Photo".
  const Row rows[] = {
      {"nothing selected", {}, -1, true, 0, false, false},
      {"one profile", {1}, 1, true, 0, true, true},
      {"the first profile", {0}, 0, true, 0, false, true},
      {"two selected", {1, 2}, 2, true, 0, false, false},
      {"selected, none focused", {1}, -1, true, 0, true, true},
      {"no write access", {1}, 1, false, 0, false, true},
      {"PDL class 4", {1}, 1, true, 4, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ProfileWorld w;
    w.pd.bWrite = r.write;
    w.pd.setup.bPdlId = r.pdl;
    ASSERT_NE(w.OpenWith({Profile("Factory Defaults", 0), Profile("Draft", 2), Profile("Photo", 3)}), nullptr);
    HWND hList = w.tab->ProfileListWindow();
    ASSERT_EQ(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0), 3);
    LVITEMW clear{};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    for (INT i : r.selected) {
      LVITEMW s{};
      s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      s.state = LVIS_SELECTED | (i == r.focused ? LVIS_FOCUSED : 0u);
      SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s));
    }
    w.tab->UpdateProfileCommands();
    EXPECT_EQ(Enabled(w, kQpEditProfile), r.edit);
    EXPECT_EQ(Enabled(w, kQpApplyProfile), r.apply);
    if (r.selected.size() == 2) w.Snapshot("quickprint_profiles_two_selected");
  }
}

}  // namespace
