// The Quick Print page's profile list: the first profile of a store with
// none, the stored order with the factory-default profile hidden or shown,
// and the apply and edit commands by selection; PNG snapshots of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/profile_api.h"
#include "framework/protected_password.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
#include "platform/screen.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "qp_fixture.h"
#include "uifeat/main_tabs.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

using qptest::World;

// A profile store kept in memory, in the interface's slot order; it counts
// its saves.
class MemoryProfileStore : public CApiProfilLinkFromToReg {
 public:
  // Only the records are taken here. The linked list stays null until LoadProfiles or AddProfile
  // builds it, so GetListHead returns null on a fresh store.
  explicit MemoryProfileStore(std::vector<ProfileTableRecord> records) : m_records(std::move(records)) {}
  ~MemoryProfileStore() override { Free(); }
  // Counts the records as last saved, not the list in memory: a profile added by AddProfile is
  // missing from this number until SaveProfiles runs.
  INT GetProfileCount() override { return static_cast<INT>(m_records.size()); }
  // Rebuilds the list from the records behind an empty head node, so a loaded store with no
  // profiles has a non-null head whose pNext is null. The old nodes are freed first, so node
  // pointers taken before a load dangle after it.
  bool LoadProfiles() override {
    Free();
    m_head = new ProfileListNode{};
    ProfileListNode* tail = m_head;
    for (const ProfileTableRecord& r : m_records) tail = Append(tail, r);
    return true;
  }
  // Makes the records a copy of the list, order included, which is how a test sees a reorder as
  // stored. Since the records are cleared first, a save with no list in memory leaves the store
  // empty.
  bool SaveProfiles() override {
    ++saves;
    m_records.clear();
    for (ProfileListNode* p = m_head ? m_head->pNext : nullptr; p; p = p->pNext) {
      ProfileTableRecord r{};
      // Copies the whole fixed-width array, bytes behind the terminator included. The width here
      // is the record's while Append uses the node's, so both structs must keep these arrays
      // equally wide.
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
  // Starts behind the head node, which carries no profile. The comparison is bounded by the field
  // width, so a name filling its field without a terminator still matches; of two equal names the
  // first is returned.
  ProfileListNode* FindProfile(LPCSTR name) override {
    for (ProfileListNode* p = m_head ? m_head->pNext : nullptr; p; p = p->pNext)
      if (std::strncmp(p->strProfileName, name, sizeof(p->strProfileName)) == 0) return p;
    return nullptr;
  }
  // Appends to the list only; the records change at the next SaveProfiles. The head node is made
  // on demand, so this also works on a store that was never loaded.
  ProfileListNode* AddProfile(const ProfileTableRecord* r, INT) override {
    if (!m_head) m_head = new ProfileListNode{};
    ProfileListNode* tail = m_head;
    while (tail->pNext) tail = tail->pNext;
    return Append(tail, *r);
  }
  CApiProfilLinkFromToReg* SetRemoved(bool b) override {
    removed = b;
    return this;
  }
  CApiProfilLinkFromToReg* SetAdded(bool b) override {
    added = b;
    return this;
  }
  // Moves the named profile behind "after", or to the front when "after" is null or empty. The
  // call is logged before anything is checked, so refused moves show in the log too. Example: in
  // Alpha, Bravo, Charlie, Delta, Echo, moving Echo after Alpha gives Alpha, Echo, Bravo, Charlie,
  // Delta. Returns 0 and leaves the list alone when there is no list or either name is not found.
  INT MoveProfile(LPCSTR name, LPCSTR after) override {
    moves.emplace_back(name, after ? after : "");
    if (!m_head) return 0;
    ProfileListNode* prev = m_head;
    while (prev->pNext && std::strncmp(prev->pNext->strProfileName, name, 32) != 0) prev = prev->pNext;
    // The loop above stops either just before the match or at the last node; in the second case
    // pNext is null, which means the name is not in the list.
    ProfileListNode* node = prev->pNext;
    if (!node) return 0;
    ProfileListNode* target = m_head;
    if (after && after[0]) {
      target = nullptr;
      // The node being moved is not accepted as its own target: linking it behind itself would cut
      // it out of the list and close a loop. A move after its own name is therefore refused.
      for (ProfileListNode* p = m_head->pNext; p; p = p->pNext)
        if (p != node && std::strncmp(p->strProfileName, after, 32) == 0) target = p;
      if (!target) return 0;
    }
    // The node must be unlinked before the target's pNext is read. When the target is already its
    // predecessor, as in Bravo after Alpha, Alpha first points to Charlie, then Bravo takes over
    // Charlie and Alpha points to Bravo again; the other order would make Bravo point to itself.
    prev->pNext = node->pNext;
    node->pNext = target->pNext;
    target->pNext = node;
    return 1;
  }
  // The names in the store's order (of the list in memory).
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    for (ProfileListNode* p = m_head ? m_head->pNext : nullptr; p; p = p->pNext) names.emplace_back(p->strProfileName);
    return names;
  }
  std::vector<std::pair<std::string, std::string>> moves;
  // Both begin as true so that a test finding false knows that the page called SetAdded(false) and
  // SetRemoved(false).
  bool added = true, removed = true;

  const std::vector<ProfileTableRecord>& Records() const { return m_records; }
  int saves = 0;
  int inits = 0;

 private:
  // Needs a non-null tail and returns the new one, so that LoadProfiles can chain its calls
  // without walking the list again. The node is value-initialised, which leaves its pNext null as
  // the end mark.
  static ProfileListNode* Append(ProfileListNode* tail, const ProfileTableRecord& r) {
    auto* n = new ProfileListNode{};
    std::memcpy(n->strProfileName, r.szName, sizeof(n->strProfileName));
    std::memcpy(n->strProfileInfo, r.szDescription, sizeof(n->strProfileInfo));
    n->nProfileIcon = r.nIcon;
    n->nProfRegNum = r.nRegNum;
    tail->pNext = n;
    return n;
  }
  // Deletes the head node along with the profiles and leaves m_head null, so a second call does
  // nothing. LoadProfiles and the destructor both depend on that.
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

// Builds a record whose description derives from the name, such as "about Draft" for "Draft". The
// number is the key under which a profile's stored values are looked up, and 0 is the one the
// factory profile carries. Overlong names are cut to the field and stay terminated.
ProfileTableRecord Profile(const char* name, INT number, INT icon = 0) {
  ProfileTableRecord r{};
  std::snprintf(r.szName, sizeof(r.szName), "%s", name);
  std::snprintf(r.szDescription, sizeof(r.szDescription), "about %s", name);
  r.nIcon = icon;
  r.nRegNum = number;
  return r;
}

// Reads the item texts in display order through the list's own messages, so a test compares what
// the control holds and not what the page believes. The buffer is cleared for each item, so an
// earlier name cannot leak into an item without text.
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


// The profile values of one printer kept in memory: stored values by
// profile index and name, printer values by name, and the deletes asked for.
struct ValueState {
  std::map<std::string, std::vector<BYTE>> printerValues;
  // The key's number is the profile's nRegNum, not its position in the list: "Draft", the second
  // entry in most tests here, has its values under 2.
  std::map<std::pair<INT, std::string>, std::vector<BYTE>> values;
  std::vector<std::string> deleted;
  // Returned unchanged by GetDefaultDevModeSize. It stays 0 except in the test of the short stored
  // DEVMODE, which sets the size to enlarge to.
  INT defaultSize = 0;
  int objects = 0, writes = 0;
};

// A profile-values object over one shared state, in the interface's slot
// order (the page deletes every object it gets).
class MemoryProfileValues : public CApiJTPROFZVP {
 public:
  // The state is borrowed and must outlive the object. Values written through one object are seen
  // by the next, because the page asks for a new object and deletes it after use.
  explicit MemoryProfileValues(ValueState* state) : st(state) { ++st->objects; }
  INT Init(HWND, LPCWSTR, HANDLE, CApiUIManager*) override { return 0; }
  // The name is logged even if no such value exists, and the answer is true either way, so a test
  // reads the log to see what the page asked to delete.
  bool DeletePrinterRegValue(LPCSTR, LPCSTR name) override {
    st->deleted.emplace_back(name);
    st->printerValues.erase(name);
    return true;
  }
  // A missing value and a stored empty one both answer 0; callers cannot tell them apart by size.
  DWORD GetPrinterRegDataSize(LPCSTR, LPCSTR name) override {
    const auto it = st->printerValues.find(name);
    return it == st->printerValues.end() ? 0 : static_cast<DWORD>(it->second.size());
  }
  INT GetDefaultDevModeSize() override { return st->defaultSize; }
  // Returns the value's full size in each case where the value exists, also when the buffer took
  // less. Example: for a value of 100 bytes and *pcb of 40, 40 bytes are copied, *pcb stays 40 and
  // 100 is returned. With a null buffer or null pcb it only answers the size, and for a missing
  // value it returns 0 and leaves the caller's variables untouched.
  DWORD GetProfileValue(LPCSTR, INT index, LPCSTR name, LPVOID buffer, DWORD* pcb, DWORD* pType) override {
    const auto it = st->values.find({index, name});
    if (it == st->values.end()) return 0;
    const DWORD cb = static_cast<DWORD>(it->second.size());
    if (buffer && pcb) {
      const DWORD n = std::min(cb, *pcb);
      std::memcpy(buffer, it->second.data(), n);
      *pcb = n;
      if (pType) *pType = REG_BINARY;
    }
    return cb;
  }
  // Replaces the whole value or creates it; nothing of a longer old value remains. The type
  // argument is ignored, and GetProfileValue reports binary for what it reads.
  INT SetProfileValue(LPCSTR, INT index, LPCSTR name, LPCVOID data, DWORD cb, DWORD) override {
    auto& v = st->values[{index, name}];
    v.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + cb);
    ++st->writes;
    return 0;
  }

 private:
  ValueState* st;
};

// What the module's "GetClass" and "EditProfileDialog" of a test answer.
struct ModuleScript {
  ValueState values;
  int edits = 0;
  std::string edited;
  // The edit dialog's answer: the tests use 1 for a reported change, after which the page must
  // save, and 0 for none.
  INT editResult = 0;
  // The name of a profile that the dialog reports as replaced; left empty, the caller's buffer
  // receives just a terminator.
  std::string dropped;
};
// The module's exports are plain function pointers without a context argument, so their state is
// reached through this global. ScriptScope sets and clears it, which allows one script at a time.
ModuleScript* g_script = nullptr;

// Answers null for other class names and when no ScriptScope is alive. The object is converted to
// its interface before it becomes void*, because the caller can cast the pointer back only to the
// type it was converted from.
void* ScriptGetClass(LPCSTR name, DWORD) {
  if (std::strcmp(name, "JTPROFZVP") != 0 || !g_script) return nullptr;
  return static_cast<CApiJTPROFZVP*>(new MemoryProfileValues(&g_script->values));
}

// Records which profile the page wanted edited and fills the output buffer within cb bytes. It
// uses g_script unchecked, so it may only be called while a ScriptScope exists.
INT ScriptEditProfileDialog(HWND, CApiCtrlSetCollection*, CApiProfilLinkFromToReg*, LPCSTR name, LPSTR dropped,
                            INT cb) {
  ++g_script->edits;
  g_script->edited = name;
  std::snprintf(dropped, static_cast<size_t>(cb), "%s", g_script->dropped.c_str());
  return g_script->editResult;
}

// Provides the class factory and the edit dialog; ApplyWorld adds the two restore functions to the
// same structure.
CControlSetQuickPrint::ProfileExports ScriptExports() {
  CControlSetQuickPrint::ProfileExports e;
  e.pfnGetClass = &ScriptGetClass;
  e.pfnEditProfileDialog = &ScriptEditProfileDialog;
  return e;
}

// Publishes the address of its own member, so it must not be copied, and two scopes must not
// overlap: the end of either one clears the global. Tests declare it before the world so that the
// script is still there while the world is torn down.
struct ScriptScope {
  ModuleScript script;
  ScriptScope() { g_script = &script; }
  ~ScriptScope() { g_script = nullptr; }
};

// The centre of list item nItem in the page's client coordinates.
POINT ItemCentreOnPage(HWND hList, HWND hPage, INT nItem) {
  RECT r{};
  // LVM_GETITEMRECT takes the wanted part of the item in the left field and then overwrites the
  // whole rectangle, so this has to be set again before each request.
  r.left = LVIR_BOUNDS;
  SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&r));
  POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The item rectangle is in the list's coordinates, whereas the drag tests send their mouse
  // messages to the page, so the point has to be converted.
  MapWindowPoints(hList, hPage, &pt, 1);
  return pt;
}

// Puts the list into exactly the given state: first all items lose selection and focus (index -1
// addresses every item), then the listed ones are selected. The default of -1 for "focused" equals
// no index, so items end up selected with none focused; an empty list of items just clears.
void Select(HWND hList, std::initializer_list<INT> items, INT focused = -1) {
  LVITEMW clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  for (INT i : items) {
    LVITEMW st{};
    st.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    st.state = LVIS_SELECTED | (i == focused ? LVIS_FOCUSED : 0u);
    SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&st));
  }
}

// A notification of the list to the page; the page's result.
LRESULT NotifyPage(HWND hPage, HWND hList, NMLISTVIEW nm, INT code) {
  // The structure came by value, so the caller's copy keeps its header. Callers fill only the item
  // and the point, and the fields that identify the sender are set here.
  nm.hdr.hwndFrom = hList;
  nm.hdr.idFrom = kQpProfileList;
  nm.hdr.code = static_cast<UINT>(code);
  // A preset that no tested answer uses. A result of 0 afterwards proves that the page set 0
  // itself and did not simply leave the notification unanswered.
  SetWindowLongPtrW(hPage, DWLP_MSGRESULT, -7);
  SendMessageW(hPage, WM_NOTIFY, kQpProfileList, reinterpret_cast<LPARAM>(&nm));
  return static_cast<LRESULT>(GetWindowLongPtrW(hPage, DWLP_MSGRESULT));
}

// Packs the point as mouse messages carry it, x in the low and y in the high 16 bits. Going
// through WORD keeps the sign bits of a negative x out of y's half.
LPARAM At(POINT pt) { return MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)); }

struct ProfileWorld : World {
  // The two strings are set before the page opens, because the page uses them as name and
  // description of the first profile and to recognise the factory entry.
  explicit ProfileWorld(bool bPanelRows = false) : World(qptest::kColourModel, bPanelRows) {
    pd.strings[1940] = u"Factory Defaults";
    pd.strings[1941] = u"The printer's settings as delivered";
  }
  // Opens the page and gives it the store, as the page does with the
  // profile module's store.
  MemoryProfileStore* OpenWith(std::vector<ProfileTableRecord> records) {
    // Keeps a fixed order: the page must exist before it can take the store, and it must have the
    // store before it can fill the list. Null tells the test that opening or attaching failed. The
    // tests use the returned store for inspection and leave its deletion alone.
    if (!Open()) return nullptr;
    auto* store = new MemoryProfileStore(std::move(records));
    if (!tab->AttachProfileStore(store)) return nullptr;
    tab->ShowProfileList();
    return store;
  }
};

// With no records the page adds the first profile itself, with icon and number 0, and saves it
// once. A store that already has profiles is not saved on opening, as the next test checks.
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
    // Has to be set before OpenWith, since the list is filled there and the flag decides whether
    // the factory entry goes in.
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
    // "Photo" is last in both lists, at index 2 when the factory entry is shown and at 1 when it
    // is hidden. Finding its picture 7 at either place shows that the picture goes with the
    // profile and not with the position.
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
    // Both buttons need exactly one selected profile, focused or not. Edit is further refused for
    // the factory profile, without write access and for PDL class 4, and none of these affects
    // Apply.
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
    // Write access and PDL class are set on the printer data before the page opens, so that the
    // page sees them from the start.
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
    // Derives both buttons from the selection made above; the expectations below describe the
    // result of this call.
    w.tab->UpdateProfileCommands();
    EXPECT_EQ(Enabled(w, kQpEditProfile), r.edit);
    EXPECT_EQ(Enabled(w, kQpApplyProfile), r.apply);
    if (r.selected.size() == 2) w.Snapshot("quickprint_profiles_two_selected");
  }
}


// Five entries whose number and picture both equal their position plus one, from Alpha 1 to Echo
// 5. None has number 0, so no factory profile is among them.
std::vector<ProfileTableRecord> FiveProfiles() {
  return {Profile("Alpha", 1, 1), Profile("Bravo", 2, 2), Profile("Charlie", 3, 3), Profile("Delta", 4, 4),
          Profile("Echo", 5, 5)};
}

std::vector<std::u16string> U16(std::initializer_list<const char16_t*> names) {
  std::vector<std::u16string> v;
  for (const char16_t* n : names) v.emplace_back(n);
  return v;
}

TEST(QuickPrintProfiles, DroppingSelectedProfilesReordersListAndStore) {
  struct Row {
    const char* what;
    std::initializer_list<INT> selected;
    // The index of the item under the mouse at the drop. Items dragged downwards land behind it,
    // items dragged upwards land in front of it.
    INT target;  // -1: below every item
    std::vector<std::u16string> order;
    // The expected MoveProfile calls as name and predecessor; an empty predecessor means the
    // front. Each selected profile is moved behind the same target in turn, so several end up
    // reversed: with items 0 and 2 dropped on Echo, Alpha gives B C D E A, then Charlie gives B D
    // E C A.
    std::vector<std::pair<std::string, std::string>> moves;
  };
  const Row rows[] = {
      {"item 4 onto item 1", {4}, 1, U16({u"Alpha", u"Echo", u"Bravo", u"Charlie", u"Delta"}), {{"Echo", "Alpha"}}},
      {"item 0 onto item 3", {0}, 3, U16({u"Bravo", u"Charlie", u"Delta", u"Alpha", u"Echo"}), {{"Alpha", "Delta"}}},
      {"item 3 onto item 0", {3}, 0, U16({u"Delta", u"Alpha", u"Bravo", u"Charlie", u"Echo"}), {{"Delta", ""}}},
      {"two items onto item 4", {0, 2}, 4, U16({u"Bravo", u"Delta", u"Echo", u"Charlie", u"Alpha"}),
       {{"Alpha", "Echo"}, {"Charlie", "Echo"}}},
      {"onto a selected item", {1, 3}, 3, U16({u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo"}), {}},
      {"outside every item", {1}, -1, U16({u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo"}), {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ProfileWorld w;
    MemoryProfileStore* store = w.OpenWith(FiveProfiles());
    ASSERT_NE(store, nullptr);
    HWND hList = w.tab->ProfileListWindow();
    HWND hPage = w.Page();
    // The first selected item also gets the focus and is the one on which the drag begins below.
    Select(hList, r.selected, *r.selected.begin());
    NMLISTVIEW begin{};
    begin.iItem = *r.selected.begin();
    RECT first{};
    // The left field names the wanted rectangle on input. The drag's start point is then put 5
    // pixels inside the item's top left corner.
    first.left = LVIR_BOUNDS;
    SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(begin.iItem), reinterpret_cast<LPARAM>(&first));
    begin.ptAction = POINT{first.left + 5, first.top + 5};
    NotifyPage(hPage, hList, begin, LVN_BEGINDRAG);
    // The drag and its image list exist from the begin-drag notification until the button goes up;
    // the checks after WM_LBUTTONUP expect both to be gone and the mouse capture released.
    ASSERT_TRUE(w.tab->IsDragging());
    ASSERT_NE(w.tab->DragImages(), nullptr);
    POINT drop{};
    if (r.target >= 0) {
      drop = ItemCentreOnPage(hList, hPage, r.target);
    } else {
      RECT lr{};
      GetClientRect(hList, &lr);
      // Three pixels inside the list's lower right corner, a place the five items do not reach, so
      // the drop hits the list but no item.
      drop = POINT{lr.right - 3, lr.bottom - 3};
      MapWindowPoints(hList, hPage, &drop, 1);
    }
    // The move comes before the button release because it sets the insertion mark that the next
    // block reads.
    SendMessageW(hPage, WM_MOUSEMOVE, 0, At(drop));
    if (r.target >= 0) {
      LVINSERTMARK mark{};
      // The list control checks the structure's size, so this must be filled in before the mark is
      // requested.
      mark.cbSize = sizeof(mark);
      SendMessageW(hList, LVM_GETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
      EXPECT_EQ(mark.iItem, r.target);
      // The mark stands behind the target when the drag goes down and before it when it goes up:
      // item 0 over item 3 gives "after", item 4 over item 1 does not. It also appears over a
      // target that is itself selected, although the drop then moves nothing.
      EXPECT_EQ((mark.dwFlags & LVIM_AFTER) != 0, *r.selected.begin() < r.target);
      if (r.target == 1) w.Snapshot("quickprint_profile_drag_mark");
    }
    SendMessageW(hPage, WM_LBUTTONUP, 0, At(drop));
    EXPECT_FALSE(w.tab->IsDragging());
    EXPECT_EQ(w.tab->DragImages(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ListedNames(hList), r.order);
    EXPECT_EQ(store->moves, r.moves);
    // A drop that changes nothing must not save either, so the expected number of saves depends on
    // whether any move is expected.
    const bool moved = !r.moves.empty();
    EXPECT_EQ(store->saves, moved ? 1 : 0);
    if (moved) {
      EXPECT_FALSE(store->added);
      EXPECT_FALSE(store->removed);
      std::vector<std::u16string> stored;
      // Compares the saved records with the list on screen. The log of moves alone would not show
      // whether the order was written back.
      for (const ProfileTableRecord& rec : store->Records()) stored.push_back(zv::Utf8ToUtf16(rec.szName));
      EXPECT_EQ(stored, r.order);
      EXPECT_FALSE(Enabled(w, kQpApplyProfile));
    }
  }
}

TEST(QuickPrintProfiles, AClientWhoseProfilesAreThePrintersCannotDrag) {
  ProfileWorld w;
  // Set before the page opens. With it MayDragProfiles is false, the begin-drag notification
  // starts nothing, and the later button release must not be taken for a drop.
  w.pd.bClient = true;
  MemoryProfileStore* store = w.OpenWith(FiveProfiles());
  ASSERT_NE(store, nullptr);
  ASSERT_FALSE(w.tab->MayDragProfiles());
  HWND hList = w.tab->ProfileListWindow();
  Select(hList, {2}, 2);
  NMLISTVIEW begin{};
  begin.iItem = 2;
  NotifyPage(w.Page(), hList, begin, LVN_BEGINDRAG);
  EXPECT_FALSE(w.tab->IsDragging());
  SendMessageW(w.Page(), WM_LBUTTONUP, 0, At(ItemCentreOnPage(hList, w.Page(), 0)));
  EXPECT_TRUE(store->moves.empty());
}

TEST(QuickPrintProfiles, TheListShowsTheProfilePicturesWithTheirCornerTransparent) {
  ProfileWorld w;
  ASSERT_NE(w.OpenWith(FiveProfiles()), nullptr);
  HWND hList = w.tab->ProfileListWindow();
  auto hImages = reinterpret_cast<HIMAGELIST>(SendMessageW(hList, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
  ASSERT_NE(hImages, nullptr);
  // The count belongs to the picture set and not to the profiles: the list shows just five entries
  // here.
  EXPECT_EQ(ImageList_GetImageCount(hImages), 45);
  INT cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(hImages, &cx, &cy));
  // The cell: the picture 12 wider, the font and 23 more under it.
  EXPECT_EQ(w.tab->CellWidth(), cx + 12);
  EXPECT_GT(w.tab->CellHeight(), cy + 23);
  // Picture 12 over white: its magenta corner is not drawn, its frame is.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, cx, cy);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT all{0, 0, cx, cy};
  // The white ground makes transparency measurable: where the picture draws nothing, the pixel is
  // still white. Two corners must read white, and a point on the frame must read the frame's
  // colour.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(ImageList_Draw(hImages, 12, dc, 0, 0, ILD_NORMAL));
  EXPECT_EQ(GetPixel(dc, cx - 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, cy - 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 5, cy - 2), RGB(40, 50, 70));
  // The bitmap has to be deselected before it is deleted, because GDI does not delete a bitmap
  // that is still selected into a device context.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  w.Snapshot("quickprint_profile_pictures");
}

TEST(QuickPrintProfiles, ListNotificationsRefuseRenamingAndEditOnlyWhileEditIsEnabled) {
  ScriptScope scope;
  ProfileWorld w;
  MemoryProfileStore* store = w.OpenWith({Profile("Factory Defaults", 0), Profile("Draft", 2), Profile("Photo", 3)});
  ASSERT_NE(store, nullptr);
  w.tab->SetProfileExports(ScriptExports());
  HWND hList = w.tab->ProfileListWindow();
  HWND hPage = w.Page();
  // Both the wide and the ANSI form of the end-of-rename notification must be answered with 0,
  // which makes the list discard the typed text.
  EXPECT_EQ(NotifyPage(hPage, hList, NMLISTVIEW{}, LVN_ENDLABELEDITW), 0);
  EXPECT_EQ(NotifyPage(hPage, hList, NMLISTVIEW{}, LVN_ENDLABELEDITA), 0);
  // The factory profile: Edit is off, a double click edits nothing.
  Select(hList, {0}, 0);
  w.tab->UpdateProfileCommands();
  ASSERT_FALSE(Enabled(w, kQpEditProfile));
  NotifyPage(hPage, hList, NMLISTVIEW{}, NM_DBLCLK);
  EXPECT_EQ(scope.script.edits, 0);
  // "Photo": the dialog runs; it reports a change and "Draft" replaced.
  Select(hList, {2}, 2);
  w.tab->UpdateProfileCommands();
  ASSERT_TRUE(Enabled(w, kQpEditProfile));
  scope.script.editResult = 1;
  scope.script.dropped = "Draft";
  // Set back to true so that the false expected after the edit can only come from the edit itself.
  store->added = true;
  NotifyPage(hPage, hList, NMLISTVIEW{}, NM_DBLCLK);
  EXPECT_EQ(scope.script.edits, 1);
  EXPECT_EQ(scope.script.edited, "Photo");
  EXPECT_FALSE(store->added);
  EXPECT_EQ(store->saves, 1);
  // The replaced "Draft" is gone, so "Photo" moves from index 2 to 1. The next check expects
  // selection and focus to have followed it there, which the next double click relies on.
  EXPECT_EQ(ListedNames(hList), U16({u"Factory Defaults", u"Photo"}));
  EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED), 1);
  // No change reported: nothing saved, the list as it was.
  scope.script.editResult = 0;
  scope.script.dropped.clear();
  NotifyPage(hPage, hList, NMLISTVIEW{}, NM_DBLCLK);
  EXPECT_EQ(scope.script.edits, 2);
  EXPECT_EQ(store->saves, 1);
  // The Edit button edits the focused profile as well.
  SendMessageW(hPage, WM_COMMAND, MAKEWPARAM(kQpEditProfile, BN_CLICKED), 0);
  EXPECT_EQ(scope.script.edits, 3);
  EXPECT_EQ(GetFocus(), hList);
}

TEST(QuickPrintProfiles, TheFirstProfileOfAClientMarksItsUser) {
  // The same empty store is opened for a printer and for a client. Both get the first profile, but
  // the user value "ZvClientData" with 1 is written for the client only.
  for (bool client : {false, true}) {
    SCOPED_TRACE(client ? "client" : "printer");
    ProfileWorld w;
    w.pd.bClient = client;
    MemoryProfileStore* store = w.OpenWith({});
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(w.tab->ProfileCount(), 1u);
    DWORD v = 0, cb = sizeof(v);
    const bool read = w.pd.GetUserReg("ZvClientData", &v, &cb);
    EXPECT_EQ(read, client);
    if (client) {
      EXPECT_EQ(v, 1u);
    }
  }
}

// A user's first run makes the user's empty profile values and saves the
// default DEVMODE with its per-user copy; the settings the sheet was opened
// with stay (the save makes the default the printer data's DEVMODE). Later
// runs do neither.
TEST(QuickPrintProfiles, AUsersFirstRunSavesTheDefaultAndKeepsTheSheetsSettings) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first run" : "later run");
    ProfileWorld w;
    // The user's key is missing on a first run and present on a later one; this alone separates
    // the two passes.
    w.pd.bUserKey = !first;
    w.pd.GetDevModeW()->dmOrientation = DMORIENT_LANDSCAPE;
    w.pd.GetDevModeW()->dmCopies = 7;
    // Kept for comparing addresses only. Saving the default may replace the printer data's
    // DEVMODE, after which this pointer must no longer be read through.
    const DEVMODEW* before = w.pd.GetDevModeW();
    MemoryProfileStore* store = w.OpenWith({Profile("Factory Defaults", 0), Profile("Draft", 2)});
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(w.pd.defaultSaves, first ? 1 : 0);
    for (const char* name : {"ZvProfileCount", "ZvProfileData"}) {
      const auto it = w.pd.userValues.find(name);
      // The values must be present exactly on the first run. They are expected empty, so presence
      // and content are checked separately.
      ASSERT_EQ(it != w.pd.userValues.end(), first) << name;
      if (first) {
        EXPECT_TRUE(it->second.empty()) << name;
      }
    }
    EXPECT_EQ(w.pd.GetDevModeW()->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(w.pd.GetDevModeW()->dmCopies, 7);
    // The page works on the DEVMODE the printer data holds now, and the
    // sheet is told when it moved.
    EXPECT_EQ(w.tab->GetMainBlock(),
              reinterpret_cast<PDMAIN*>(w.pd.FindPrivateBlock(kPdMainId, kPdMainSubId)));
    EXPECT_EQ(std::count(w.manager.calls.begin(), w.manager.calls.end(), "DevModeChanged") > 0,
              first && w.pd.GetDevModeW() != before);
    EXPECT_EQ(w.tab->ProfileCount(), 2u);
  }
}

TEST(QuickPrintProfiles, AStoredDefaultDevModeOfAnotherSizeIsMadeAgainKeepingThePolicyFields) {
  for (int kind : {0, 1, 2}) {
    // With nothing stored (kind 2) there is no size to disagree with, so that case expects the
    // same as an equal size: no save, no deletion and the same DEVMODE.
    const bool sameSize = kind != 1;
    SCOPED_TRACE(kind == 0 ? "same size" : kind == 1 ? "older size" : "none stored");
    ScriptScope scope;
    ProfileWorld w;
    w.pd.setup.bVqpm = 1;
    ASSERT_TRUE(w.Open());
    w.tab->SetProfileExports(ScriptExports());
    DEVMODEW* dm = w.Dev();
    // A DEVMODE's full length is its public part plus the driver's private area. The older one is
    // made 400 bytes shorter, which is enough to count as another size.
    const DWORD cbCurrent = static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra;
    if (kind != 2)
      scope.script.values.printerValues["ZVP_0000_Default DevMode"].assign(sameSize ? cbCurrent : cbCurrent - 400, 0);
    // Gives the page a printer value to delete, so that "ZVP_0000" in the log of deletions
    // corresponds to something that was stored.
    scope.script.values.printerValues["ZVP_0000"].assign(268, 0);
    PDMAIN* m = w.Main();
    // These policy, user name, N-up and duplex fields are set to values unlike the defaults, so
    // finding them in the new DEVMODE proves that they were carried over.
    m->Vqpm.bPolicyMarkers[2] = 1;
    m->Vqpm.wPolicyPrintSize = 9;
    m->Vqpm.wszUsernameVqpm[0] = u'K';
    m->Vqpm.bNup = 4;
    m->bKeepDuplex = 1;
    const DEVMODEW* before = w.Dev();
    // Opening the page may already have reported changes, so the count is taken now and compared
    // with one more afterwards.
    const auto notes = std::count(w.manager.calls.begin(), w.manager.calls.end(), "DevModeChanged");
    EXPECT_EQ(w.tab->CheckStoredDefaultDevMode(), !sameSize);
    EXPECT_EQ(w.pd.defaultSaves, sameSize ? 0 : 1);
    EXPECT_EQ(scope.script.values.deleted, sameSize ? std::vector<std::string>{} : std::vector<std::string>{"ZVP_0000"});
    if (sameSize) {
      EXPECT_EQ(w.Dev(), before);
      continue;
    }
    EXPECT_EQ(std::count(w.manager.calls.begin(), w.manager.calls.end(), "DevModeChanged"), notes + 1);
    // The main block is fetched anew because the DEVMODE was made again; "m" still points into the
    // previous one.
    PDMAIN* fresh = w.Main();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Vqpm.bPolicyMarkers[2], 1);
    EXPECT_EQ(fresh->Vqpm.wPolicyPrintSize, 9);
    EXPECT_EQ(fresh->Vqpm.wszUsernameVqpm[0], u'K');
    EXPECT_EQ(fresh->Vqpm.bNup, 4);
    EXPECT_EQ(fresh->bKeepDuplex, 1);
  }
}



TEST(QuickPrintProfiles, ThePageWithItsProfilesAndItsSummaryInThePanel) {
  ProfileWorld w(true);
  ASSERT_NE(w.OpenWith({Profile("Factory Defaults", 0), Profile("Draft", 2, 7), Profile("Photo", 3, 12),
                        Profile("Booklet", 4, 21)}),
            nullptr);
  // Written straight into the main block, so the panel learns of it only when its settings list is
  // rebuilt below; pending messages are then handled before the rows are read.
  w.Main()->Nup.wPagesPerSheet = 2;
  CPanelDlg* pPanel = w.tab->Panel();
  ASSERT_NE(pPanel, nullptr);
  ASSERT_TRUE(pPanel->IsCreated());
  pPanel->RebuildSettingsList();
  zv::ui::PumpUntilIdle();
  HWND hRows = pPanel->GetSettingsList() ? pPanel->GetSettingsList()->GetListView() : nullptr;
  ASSERT_NE(hRows, nullptr);
  const std::vector<std::u16string> rows = zv::ui::ListViewItems(hRows);
  EXPECT_NE(std::find(rows.begin(), rows.end(), u"Quick Print"), rows.end());
  w.Snapshot("quickprint_profiles_and_summary");
}

// ---- Applying a profile --------------------------------------------------------------------

// What the module's restore exports of a test do: the DEVMODE restore
// writes the profile's settings into the current pdMain.
struct RestoreScript {
  // Start must set this before a profile is applied, because the DEVMODE restore looks up the main
  // block through it.
  CApiPrinterData* pd = nullptr;
  // Plays the part of the stored profile: it overwrites settings in the middle of the page's
  // apply, after the page has noted what it wants to keep and before it puts that back.
  std::function<void(PDMAIN*, DEVMODEW*)> profile;
  int devmodeCalls = 0, printerRegCalls = 0;
  std::string name;
};
// Reached through a global for the same reason as g_script; ApplyWorld sets and clears it, so two
// such worlds must not exist together.
RestoreScript* g_restore = nullptr;

INT ScriptRestorePrinterReg(CApiCtrlSetCollection*, HKEY, LPCSTR name) {
  ++g_restore->printerRegCalls;
  g_restore->name = name;
  return 0;
}

INT ScriptRestoreDevMode(CApiCtrlSetCollection*, HKEY, LPCSTR name) {
  ++g_restore->devmodeCalls;
  g_restore->name = name;
  // Looked up at the time of the call, as the DEVMODE may have been replaced since the test
  // started. Without a script function the restore only counts and leaves the settings as they
  // are.
  PDMAIN* m = reinterpret_cast<PDMAIN*>(g_restore->pd->FindPrivateBlock(kPdMainId, kPdMainSubId));
  if (m && g_restore->profile) g_restore->profile(m, g_restore->pd->GetDevModeW());
  return 0;
}

struct ApplyWorld : ProfileWorld {
  ScriptScope scope;
  RestoreScript restore;
  MemoryProfileStore* store = nullptr;
  // Ties the restore functions to this world for its lifetime. The derived part is destroyed
  // first, so both globals are already null when the page and its window are torn down by the
  // base.
  ApplyWorld() { g_restore = &restore; }
  ~ApplyWorld() { g_restore = nullptr; }
  // The page with "Factory Defaults" (0), "Draft" (2) and "Photo" (3); the
  // module's exports are the test's.
  bool Start() {
    restore.pd = &pd;
    store = OpenWith({Profile("Factory Defaults", 0), Profile("Draft", 2), Profile("Photo", 3)});
    if (!store) return false;
    CControlSetQuickPrint::ProfileExports e = ScriptExports();
    e.pfnRestorePrinterReg = &ScriptRestorePrinterReg;
    e.pfnRestoreDevMode = &ScriptRestoreDevMode;
    tab->SetProfileExports(e);
    return true;
  }
  // Calls the page's apply directly and returns its answer. Press goes through the button's
  // command instead, which also covers what the page does around the apply, such as disabling the
  // button and clearing the selection.
  bool Apply(INT item) {
    Select(tab->ProfileListWindow(), {item}, item);
    return tab->OnApplyProfile();
  }
  // The apply button pressed with the item selected.
  void Press(INT item) {
    Select(tab->ProfileListWindow(), {item}, item);
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(kQpApplyProfile, BN_CLICKED), 0);
  }
};

TEST(QuickPrintApply, NothingSelectedChangesNothing) {
  ApplyWorld w;
  ASSERT_TRUE(w.Start());
  Select(w.tab->ProfileListWindow(), {}, -1);
  // An empty selection counts as success, not as an error, yet neither restore function may run.
  EXPECT_TRUE(w.tab->OnApplyProfile());
  EXPECT_EQ(w.restore.devmodeCalls, 0);
  EXPECT_EQ(w.restore.printerRegCalls, 0);
}

TEST(QuickPrintApply, TheLocksKeepTheirSettingsAcrossTheRestore) {
  constexpr DWORD kDuplexLock = 1u << 14, kNupLock = 1u << 15, kJobLock = 1u << 16, kMonoLock = 1u << 7,
                  kLeanPrintLock = 1u << 19;
  struct Row {
    const char* what;
    DWORD lock;
    std::function<void(PDMAIN*)> before;   // the settings kept
    std::function<void(PDMAIN*)> profile;  // what the profile restores
    // Each row runs twice. Without the lock the profile's values must win, which shows that the
    // restore really took place; with the lock the earlier values must be back where the row
    // expects it.
    std::function<void(const PDMAIN*, bool)> check;  // with the lock on / off
  };
  const Row rows[] = {
      {"d colour", kMonoLock, [](PDMAIN* m) { m->Color.wColorMode = 2; }, [](PDMAIN* m) { m->Color.wColorMode = 0; },
       [](const PDMAIN* m, bool on) { EXPECT_EQ(m->Color.wColorMode & 7, on ? 2 : 0); }},
      {"g duplex kept, profile simplex", kDuplexLock,
       [](PDMAIN* m) {
         // Bit 0 of the flags is duplex on and bit 3 duplex available, so 0x9 is on and 0x8 is
         // off. In wDuplex 1 is simplex, 2 long edge and 3 short edge; the checks mask off the two
         // top bits.
         m->Duplex.wFlags = 0x9;
         m->Duplex.wDuplex = 2;
       },
       [](PDMAIN* m) {
         m->Duplex.wFlags = 0x8;
         m->Duplex.wDuplex = 1;
       },
       [](const PDMAIN* m, bool on) {
         EXPECT_EQ(m->Duplex.wFlags & 1, on ? 1 : 0);
         EXPECT_EQ(m->Duplex.wDuplex & 0x3FFF, on ? 2 : 1);
       }},
      {"g duplex kept, profile short edge", kDuplexLock,
       [](PDMAIN* m) {
         m->Duplex.wFlags = 0x9;
         m->Duplex.wDuplex = 2;
       },
       [](PDMAIN* m) {
         m->Duplex.wFlags = 0x9;
         m->Duplex.wDuplex = 3;
       },
       [](const PDMAIN* m, bool) { EXPECT_EQ(m->Duplex.wDuplex & 0x3FFF, 3); }},
      // LeanPrint is offered on this colour model for a PDL of its class in
      // black and white only (the rows' printer prints PCL XL), so both
      // sides print in black and white and the level survives the page's
      // own checks after the apply.
      {"h LeanPrint kept on, profile off", kLeanPrintLock,
       [](PDMAIN* m) {
         m->Color.wColorMode = 2;
         // The level is held in two places, one reached through this setter and one directly in
         // bLevel. Both are set and both are checked, so a restore of just one is noticed.
         SetLeanPrintLevel(*m, 1);
         m->LeanPrint.bLevel = 1;
       },
       [](PDMAIN* m) {
         m->Color.wColorMode = 2;
         SetLeanPrintLevel(*m, 0);
         m->LeanPrint.bLevel = 0;
       },
       [](const PDMAIN* m, bool on) {
         EXPECT_EQ(GetLeanPrintLevel(*m), on ? 1 : 0);
         EXPECT_EQ(m->LeanPrint.bLevel, on ? 1 : 0);
       }},
      {"h LeanPrint kept off, profile on", kLeanPrintLock,
       [](PDMAIN* m) {
         m->Color.wColorMode = 2;
         SetLeanPrintLevel(*m, 0);
         m->LeanPrint.bLevel = 0;
       },
       [](PDMAIN* m) {
         m->Color.wColorMode = 2;
         SetLeanPrintLevel(*m, 1);
         m->LeanPrint.bLevel = 1;
       },
       [](const PDMAIN* m, bool on) {
         EXPECT_EQ(GetLeanPrintLevel(*m), on ? 0 : 1);
         EXPECT_EQ(m->LeanPrint.bLevel, on ? 0 : 1);
       }},
      {"i N-up kept 1, profile 2", kNupLock, [](PDMAIN* m) { m->Nup.wPagesPerSheet = 1; },
       [](PDMAIN* m) { m->Nup.wPagesPerSheet = 2; },
       [](const PDMAIN* m, bool on) { EXPECT_EQ(m->Nup.wPagesPerSheet, on ? 1 : 2); }},
      {"j N-up kept 4, profile 1", kNupLock, [](PDMAIN* m) { m->Nup.wPagesPerSheet = 4; },
       [](PDMAIN* m) { m->Nup.wPagesPerSheet = 1; },
       [](const PDMAIN* m, bool on) { EXPECT_EQ(m->Nup.wPagesPerSheet, on ? 4 : 1); }},
      {"j N-up kept 4, profile 2", kNupLock, [](PDMAIN* m) { m->Nup.wPagesPerSheet = 4; },
       [](PDMAIN* m) { m->Nup.wPagesPerSheet = 2; },
       [](const PDMAIN* m, bool) { EXPECT_EQ(m->Nup.wPagesPerSheet, 2); }},
      {"k job name of 80 bytes", kJobLock,
       [](PDMAIN* m) {
         // Fills the field to its last byte, without a terminator. A name of this length cannot
         // stand in the short field as a string, so the kept name must turn up in JobNameEx and
         // the short field must be empty.
         std::memset(m->JobName.szCustomJobName, 'J', sizeof(m->JobName.szCustomJobName));
         m->dwJobRetention = (1u << 20) | 3;
       },
       [](PDMAIN* m) {
         std::memset(m->JobName.szCustomJobName, 0, sizeof(m->JobName.szCustomJobName));
         std::memset(m->JobNameEx.szCustomJobNameEx, 0, sizeof(m->JobNameEx.szCustomJobNameEx));
         m->dwJobRetention = 0;
       },
       [](const PDMAIN* m, bool on) {
         EXPECT_EQ(std::string(m->JobNameEx.szCustomJobNameEx), on ? std::string(80, 'J') : std::string());
         EXPECT_EQ(m->JobName.szCustomJobName[0], 0);
         // The storage mode is in the low 20 bits, and bit 20 is a separate flag. Masking it off
         // compares the mode alone: 3 when kept, 0 from the profile.
         EXPECT_EQ(m->dwJobRetention & 0xFFFFF, on ? 3u : 0u);
       }},
      {"k short job name", kJobLock, [](PDMAIN* m) { std::snprintf(m->JobName.szCustomJobName, 80, "Report"); },
       [](PDMAIN* m) { std::memset(m->JobName.szCustomJobName, 0, sizeof(m->JobName.szCustomJobName)); },
       [](const PDMAIN* m, bool on) {
         EXPECT_EQ(std::string(m->JobName.szCustomJobName), on ? "Report" : "");
       }},
  };
  for (const Row& r : rows) {
    for (bool on : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (on ? ", locked" : ", not locked"));
      ApplyWorld w;
      // Locks and PDL class are set before the page opens; the settings to keep are written after
      // it, directly before the apply, so the page's opening cannot alter them.
      w.pd.Locks() = on ? r.lock : 0;
      if (r.lock == kLeanPrintLock) w.pd.setup.bPdlId = 3;
      ASSERT_TRUE(w.Start());
      r.before(w.Main());
      w.restore.profile = [&](PDMAIN* m, DEVMODEW*) { r.profile(m); };
      w.Press(1);
      EXPECT_EQ(w.restore.devmodeCalls, 1);
      EXPECT_EQ(w.restore.name, "Draft");
      // Main is asked for again after the press, so the check reads the block in the DEVMODE that
      // is current now.
      r.check(w.Main(), on);
      EXPECT_STREQ(w.Main()->szProfileName, "Draft");
      EXPECT_FALSE(Enabled(w, kQpApplyProfile));
      // A successful apply through the button leaves nothing selected, which fits the disabled
      // button checked above.
      EXPECT_EQ(SendMessageW(w.tab->ProfileListWindow(), LVM_GETSELECTEDCOUNT, 0, 0), 0);
    }
  }
}

TEST(QuickPrintApply, ColourModesTheModelLacksAndTheReleaseBytes) {
  ApplyWorld w;
  ASSERT_TRUE(w.Start());
  // With these two header bits off, the model lacks the colour modes 5 and 4 that the profiles
  // restore, and each must fall back to mode 0.
  w.pd.SetHeaderBit(214, 29, false);
  w.pd.SetHeaderBit(214, 12, false);
  w.Main()->bColorLockReleased = 1;
  // Any non-zero value would count as set; 7 is used to show that the apply brings the byte to 1.
  // The colour release byte differs: its 1 must survive although the profile writes 0.
  w.Main()->bKeepDuplex = 7;
  for (WORD mode : {5, 4}) {
    SCOPED_TRACE(mode);
    w.restore.profile = [mode](PDMAIN* m, DEVMODEW*) {
      m->Color.wColorMode = mode;
      m->dwFlags |= 1u << 30;
      m->bColorLockReleased = 0;
    };
    ASSERT_TRUE(w.Apply(1));
    EXPECT_EQ(w.Main()->Color.wColorMode & 7, 0);
    // Mode 4 comes with flag bit 30, which has to be cleared together with the mode. For mode 5
    // the test makes no statement about that bit.
    if (mode == 4) {
      EXPECT_EQ(w.Main()->dwFlags & (1u << 30), 0u);
    }
    EXPECT_EQ(w.Main()->bColorLockReleased, 1);
    EXPECT_EQ(w.Main()->bKeepDuplex, 1);
  }
}

TEST(QuickPrintApply, TheFactoryProfileResetsStorageDuplexAndColourAdjustments) {
  // Here -1 means that the value is not stored at all. It must act like 2, which leaves duplex as
  // it was.
  for (int duplexDefault : {-1, 0, 1, 2}) {
    for (bool duplexLock : {false, true}) {
      SCOPED_TRACE("ZVDuplexDefault " + std::to_string(duplexDefault) + (duplexLock ? ", duplex locked" : ""));
      ApplyWorld w;
      if (duplexDefault >= 0) w.pd.SetDword("ZVDuplexDefault", static_cast<DWORD>(duplexDefault));
      if (duplexLock) w.pd.Locks() |= 1u << 14;
      // A pattern other than zero makes each cleared byte visible: the first 8 of 64 must become 0
      // and the other 56 must keep 0xAB.
      std::vector<BYTE> color(64, 0xAB);
      w.pd.values["ZVColorData2"] = color;
      ASSERT_TRUE(w.Start());
      w.Main()->Duplex.wFlags = 0x9;
      w.Main()->Duplex.wDuplex = 3;
      // The profile restores storage mode 7, so the 1 expected below must come from the page's
      // reset for the factory profile, made after the restore.
      w.restore.profile = [](PDMAIN* m, DEVMODEW*) { m->dwJobRetention = 7; };
      ASSERT_TRUE(w.Apply(0));
      EXPECT_EQ(w.Main()->dwJobRetention & 0xFFFFF, 1u);
      // Bit 3 (duplex available) is the page's again once it is active.
      const WORD flags = w.Main()->Duplex.wFlags, mode = w.Main()->Duplex.wDuplex & 0x3FFF;
      // Starts from duplex on with short edge (3). It stays so under the duplex lock, without a
      // stored default and with default 2; default 1 changes it to long edge (on, 2) and default 0
      // to simplex (off, 1).
      if (duplexLock || duplexDefault < 0 || duplexDefault == 2) {
        EXPECT_EQ(flags & 1, 1);
        EXPECT_EQ(mode, 3);
      } else if (duplexDefault == 1) {
        EXPECT_EQ(flags & 1, 1);
        EXPECT_EQ(mode, 2);
      } else {
        EXPECT_EQ(flags & 1, 0);
        EXPECT_EQ(mode, 1);
      }
      // The two colour-adjustment marks are cleared, the rest is kept.
      const std::vector<BYTE>& after = w.pd.values["ZVColorData2"];
      ASSERT_EQ(after.size(), color.size());
      EXPECT_EQ(std::vector<BYTE>(after.begin(), after.begin() + 8), std::vector<BYTE>(8, 0));
      EXPECT_EQ(std::vector<BYTE>(after.begin() + 8, after.end()), std::vector<BYTE>(56, 0xAB));
      EXPECT_EQ(w.Main()->bProfilesPerUser, 0);
    }
  }
}

TEST(QuickPrintApply, StorageModeFiveOfAnotherProfileBecomesOne) {
  // Mode 5 from a profile is accepted only if the settings already had 5; with 3 before, it
  // becomes 1. Bit 20 of the profile's value is taken over in both cases.
  for (DWORD kept : {3u, 5u}) {
    SCOPED_TRACE(kept);
    ApplyWorld w;
    ASSERT_TRUE(w.Start());
    w.Main()->dwJobRetention = kept;
    w.restore.profile = [](PDMAIN* m, DEVMODEW*) { m->dwJobRetention = (1u << 20) | 5; };
    ASSERT_TRUE(w.Apply(2));
    EXPECT_EQ(w.Main()->dwJobRetention & 0xFFFFF, kept == 5 ? 5u : 1u);
    EXPECT_EQ(w.Main()->dwJobRetention & (1u << 20), 1u << 20);
  }
}

TEST(QuickPrintApply, UnderTheSecurityLockOnlyTheDevModeIsRestored) {
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "security locked" : "not locked");
    ApplyWorld w;
    if (lock) w.pd.Locks() |= 1u << 18;
    // The security package's block: its int at +20 is 5 before, the
    // profile's is 9.
    std::vector<BYTE> block(kSecurityPackageBlockSize, 0);
    // The header must be complete before the block is handed over, since blocks are found again by
    // their ids. The value lies at offset 20 and is copied bytewise because the buffer is plain
    // bytes.
    auto* h = reinterpret_cast<PrivateBlockHeader*>(block.data());
    h->dwSignature = kPrivateBlockSignature;
    h->wMainID = kBlockIdSecurityPackage;
    h->wVersion = kPrivateBlockVersion;
    h->dwSize = kSecurityPackageBlockSize;
    const DWORD five = 5;
    std::memcpy(block.data() + 20, &five, 4);
    ASSERT_TRUE(w.pd.PutPrivateBlock(h, w.pd.GetDevModeW()));
    ASSERT_TRUE(w.Start());
    w.restore.profile = [&w](PDMAIN*, DEVMODEW*) {
      const DWORD nine = 9;
      if (PrivateBlockHeader* p = w.pd.FindPrivateBlock(kBlockIdSecurityPackage, 0))
        std::memcpy(reinterpret_cast<BYTE*>(p) + 20, &nine, 4);
    };
    ASSERT_TRUE(w.Apply(1));
    // The lock skips the registry part of the profile only; the DEVMODE restore runs once in
    // either case.
    EXPECT_EQ(w.restore.printerRegCalls, lock ? 0 : 1);
    EXPECT_EQ(w.restore.devmodeCalls, 1);
    DWORD v = 0;
    PrivateBlockHeader* p = w.pd.FindPrivateBlock(kBlockIdSecurityPackage, 0);
    ASSERT_NE(p, nullptr);
    std::memcpy(&v, reinterpret_cast<BYTE*>(p) + 20, 4);
    // The kept values go back before the DEVMODE restore, which then
    // decides the block's content.
    EXPECT_EQ(v, 9u);
  }
}

TEST(QuickPrintApply, AnOldInsertListIsConverted) {
  ApplyWorld w;
  ASSERT_TRUE(w.Start());
  w.restore.profile = [](PDMAIN* m, DEVMODEW*) {
    // A main block of this version holds its insert pages packed, and the apply has to unpack them
    // into wInsertPages.
    m->header.wVersion = 325;
    // Each page number takes 9 bits. This word holds three of them, at bits 3, 12 and 21, with bit
    // 0 as a separate flag; the old list holds three more per word at bits 0, 9 and 18. Unpacked
    // in order this gives 3, 7, 9, then 11 to 13, 14 to 16 and 17, ten pages in all.
    m->Insert.dwFlags = (3u << 3) | (7u << 12) | (9u << 21) | 1u;
    m->Insert.dwOldPageList[0] = 11u | (12u << 9) | (13u << 18);
    m->Insert.dwOldPageList[1] = 14u | (15u << 9) | (16u << 18);
    m->Insert.dwOldPageList[2] = 17u;
    // A leftover behind the ten unpacked pages; the conversion must clear it.
    m->wInsertPages[20] = 99;
  };
  ASSERT_TRUE(w.Apply(1));
  const WORD expected[10] = {3, 7, 9, 11, 12, 13, 14, 15, 16, 17};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(w.Main()->wInsertPages[i], expected[i]) << i;
  EXPECT_EQ(w.Main()->wInsertPages[20], 0);
}

TEST(QuickPrintApply, AShortStoredDevModeIsEnlargedInItsPrivateAreaAndItsDuplexChecked) {
  ApplyWorld w;
  ASSERT_TRUE(w.Start());
  DEVMODEW* dm = w.Dev();
  const DWORD cbCurrent = static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra;
  std::vector<BYTE> stored(reinterpret_cast<const BYTE*>(dm), reinterpret_cast<const BYTE*>(dm) + cbCurrent);
  // The stored one: simplex, and 16 bytes shorter behind its main block.
  auto* sdm = reinterpret_cast<DEVMODEW*>(stored.data());
  PDMAIN* sm = reinterpret_cast<PDMAIN*>(stored.data() + sdm->dmSize);
  sm->Duplex.wFlags = 0x8;
  // The private size is lowered together with the buffer, so the stored DEVMODE is consistent in
  // itself and merely shorter than the current one.
  sdm->dmDriverExtra = static_cast<WORD>(sdm->dmDriverExtra - 16);
  stored.resize(cbCurrent - 16);
  w.scope.script.values.defaultSize = static_cast<INT>(cbCurrent);
  // Stored under 2, the number of "Draft", while the apply below names it by its list index 1.
  w.scope.script.values.values[{2, "Default DevMode"}] = stored;
  w.Main()->Duplex.wFlags = 0x9;
  w.Main()->Duplex.wDuplex = 2;
  ASSERT_TRUE(w.Apply(1));
  // The script restores nothing here, so duplex going from on and long edge to off and simplex
  // follows from the stored DEVMODE, whose duplex bit is clear.
  EXPECT_EQ(w.Main()->Duplex.wFlags & 1, 0);
  EXPECT_EQ(w.Main()->Duplex.wDuplex & 0x3FFF, 1);
  const std::vector<BYTE>& after = w.scope.script.values.values[{2, "Default DevMode"}];
  // The stored value itself must have grown by the 16 bytes, with its private size raised to
  // match; a longer buffer with the old size field would not describe itself correctly.
  ASSERT_EQ(after.size(), cbCurrent);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(after.data())->dmDriverExtra, dm->dmDriverExtra);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(after.data())->dmSize, dm->dmSize);
}

TEST(QuickPrintApply, TheFixedLoginIsWrittenAgainWithItsPasswordSealed) {
  for (bool client : {false, true}) {
    SCOPED_TRACE(client ? "client" : "printer");
    ApplyWorld w;
    w.pd.bClient = client;
    w.pd.SetHeaderBit(206, 23, true);
    ModelDataRecord* h = w.pd.GetModelHeader();
    ASSERT_NE(h, nullptr);
    const WORD idLength = 8, extended = 0;
    // The header is reached by byte offsets, and memcpy avoids any demand on alignment. The id
    // length of 8 returns in the last check: the stored id is 8 characters and a terminator, 9
    // bytes, although the name is shorter.
    std::memcpy(reinterpret_cast<BYTE*>(h) + 298, &idLength, 2);
    std::memcpy(reinterpret_cast<BYTE*>(h) + 258, &extended, 2);
    w.pd.setup.sAdminFlags2.bUserLogin = 1;
    ASSERT_TRUE(WriteStoredPassword(w.pd.setup.sAdminFlags2.szPassword, kSetupLoginPasswordWidth, "s3cret"));
    std::snprintf(w.pd.setup.sAdminFlags3.szUserIDExt4, 322, "kim");
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(w.Apply(1));
    // A client's login goes to the user's values and a printer's to the printer's, so each pass
    // looks in the place that fits.
    auto& store = client ? w.pd.userValues : w.pd.values;
    ASSERT_TRUE(store.count("ZvUserLoginPassClient"));
    const std::vector<BYTE>& sealed = store["ZvUserLoginPassClient"];
    EXPECT_EQ(ReadProtectedPassword(sealed.data(), static_cast<DWORD>(sealed.size()), kSetupLoginPasswordWidth),
              "s3cret");
    const std::string bytes(sealed.begin(), sealed.end());
    // The password must be readable through ReadProtectedPassword and must not appear as plain
    // text anywhere in the stored bytes.
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(store["ZvUserLoginIDClient"].data())), "kim");
    EXPECT_EQ(store["ZvUserLoginIDClient"].size(), 9u);
  }
}


TEST(QuickPrintApply, WatermarkPrintManagementAndPolicyFieldsAreKept) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "watermark and print management kept" : "not kept");
    ApplyWorld w;
    // The two switches are independent, setup bit 23 for the watermark and bVqpm for print
    // management, but this test turns them on and off together.
    if (keep) w.pd.Locks() |= 1u << 23;
    w.pd.setup.bVqpm = keep ? 1 : 0;
    std::vector<BYTE> block(kWatermarkBlockSize, 0);
    auto* wm = reinterpret_cast<WatermarkBlock*>(block.data());
    wm->header = PrivateBlockHeader{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0,
                                    kWatermarkBlockSize};
    wm->Enabled = 1;
    wm->ListIndex = 2;
    // Puts an enabled watermark with list index 2 into the DEVMODE before the page opens; the
    // profile below switches it off, so the outcome shows which side won.
    ASSERT_TRUE(w.pd.PutPrivateBlock(&wm->header, w.pd.GetDevModeW()));
    ASSERT_TRUE(w.Start());
    w.Main()->Vqpm.wszUsernameVqpm[0] = u'K';
    w.Main()->Vqpm.wOutlookPageLimit = 30;
    w.Main()->Vqpm.bPolicyMarkers[3] = 1;
    w.Main()->Vqpm.wPolicyPrintSize = 5;
    w.restore.profile = [&w](PDMAIN* m, DEVMODEW*) {
      // The profile changes print-management and policy fields alike. Only the first group may
      // follow it when print management is off; the policy fields must return in both passes.
      m->Vqpm.wszUsernameVqpm[0] = u'P';
      m->Vqpm.wOutlookPageLimit = 0;
      m->Vqpm.bPolicyMarkers[3] = 0;
      m->Vqpm.wPolicyPrintSize = 0;
      if (auto* p = reinterpret_cast<WatermarkBlock*>(w.pd.FindPrivateBlock(kBlockIdWatermark, 0))) {
        p->Enabled = 0;
        p->ListIndex = 0;
      }
    };
    ASSERT_TRUE(w.Apply(1));
    // b: the print-management fields with print management on.
    EXPECT_EQ(w.Main()->Vqpm.wszUsernameVqpm[0], keep ? u'K' : u'P');
    EXPECT_EQ(w.Main()->Vqpm.wOutlookPageLimit, keep ? 30 : 0);
    // c: the policy bytes always.
    EXPECT_EQ(w.Main()->Vqpm.bPolicyMarkers[3], 1);
    EXPECT_EQ(w.Main()->Vqpm.wPolicyPrintSize, 5);
    // a: the watermark with setup bit 23.
    const auto* after = reinterpret_cast<const WatermarkBlock*>(w.pd.FindPrivateBlock(kBlockIdWatermark, 0));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Enabled, keep ? 1 : 0);
    EXPECT_EQ(after->ListIndex, keep ? 2u : 0u);
  }
}

}  // namespace

// ---- The profile of pdMain in the list ------------------------------------------

namespace {
// Returns just the selected and focused bits, so 0 means that the entry has neither mark.
UINT StateOf(HWND hList, INT i) {
  return static_cast<UINT>(
      SendMessageW(hList, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED | LVIS_FOCUSED));
}
// Clears the whole field first, so no rest of a longer previous name stays behind the terminator.
void NameInMain(World& w, const char* name) {
  std::memset(w.Main()->szProfileName, 0, sizeof(w.Main()->szProfileName));
  std::snprintf(w.Main()->szProfileName, sizeof(w.Main()->szProfileName), "%s", name);
}
}  // namespace

TEST(QuickPrintProfiles, TheProfileOfTheSettingsIsMarkedInTheList) {
  struct Case {
    const char* what;
    const char* name;
    // Passed to SelectCurrentProfile: 0 marks the entry named in the main block, 1 marks nothing
    // and only takes the marks off the first entry.
    INT select;
    bool client;
    INT marked;         // the entry selected and focused, -1 none
    bool firstCleared;  // entry 0 loses its marks
    bool applyEnabled;
  };
  const Case cases[] = {
      {"a profile", "Charlie", 0, false, 2, true, true},
      {"select 1: nothing marked, entry 0 cleared", "Charlie", 1, false, -1, true, true},
      {"the first profile", "Alpha", 0, false, 0, false, true},
      {"no such profile", "Zulu", 0, false, -1, true, true},
      {"no such profile on a client", "Zulu", 0, true, -1, true, false},
      {"the factory default by the page's name", "Factory Default", 0, false, 5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileWorld w;
    w.pd.bClient = c.client;
    std::vector<ProfileTableRecord> records = FiveProfiles();
    // Added last, so the factory entry is at index 5. The settings name it "Factory Default", one
    // letter shorter than the list does, and the page must still find it.
    records.push_back(Profile("Factory Defaults", 0));  // string 1940
    ASSERT_NE(w.OpenWith(records), nullptr);
    HWND hList = w.tab->ProfileListWindow();
    // The first entry starts out marked and the apply button enabled, so a cleared mark or a
    // disabled button after the call is the call's own doing.
    Select(hList, {0}, 0);
    EnableWindow(GetDlgItem(w.Page(), kQpApplyProfile), TRUE);
    NameInMain(w, c.name);
    w.tab->SelectCurrentProfile(c.select);
    const INT nItems = static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    ASSERT_EQ(nItems, 6);
    // Entry 0 is checked separately, because it is the one that was marked beforehand: it keeps
    // its marks only when it is itself the profile of the settings.
    for (INT i = 1; i < nItems; ++i)
      EXPECT_EQ(StateOf(hList, i), i == c.marked ? UINT(LVIS_SELECTED | LVIS_FOCUSED) : 0u) << i;
    EXPECT_EQ(StateOf(hList, 0) == 0, c.firstCleared);
    // The page's selection rules decide the apply button otherwise; a
    // client whose profiles are the printer's loses it without a match.
    if (!c.applyEnabled) {
      EXPECT_FALSE(Enabled(w, kQpApplyProfile));
    }
  }
}

TEST(QuickPrintProfiles, ClearingTheSelectionCountsTheEntries) {
  ProfileWorld w;
  ASSERT_NE(w.OpenWith(FiveProfiles()), nullptr);
  HWND hList = w.tab->ProfileListWindow();
  Select(hList, {1, 3}, 3);
  // The result is the number of entries in the list, 5, not the 2 that were selected.
  EXPECT_EQ(w.tab->ClearProfileSelection(), 5);
  for (INT i = 0; i < 5; ++i) EXPECT_EQ(StateOf(hList, i), 0u) << i;
}

TEST(QuickPrintProfiles, TheSelectedProfilesFlagIsItsRegistrationNumber) {
  ProfileWorld w;
  std::vector<ProfileTableRecord> records = FiveProfiles();
  records[3].nRegNum = 0;  // Delta: not yet registered
  ASSERT_NE(w.OpenWith(records), nullptr);
  HWND hList = w.tab->ProfileListWindow();
  Select(hList, {1}, 1);
  EXPECT_FALSE(w.tab->SelectedProfileFlagIsZero());
  Select(hList, {3}, 3);
  EXPECT_TRUE(w.tab->SelectedProfileFlagIsZero());
  // Selected but not focused: no entry has both marks.
  Select(hList, {1}, -1);
  EXPECT_TRUE(w.tab->SelectedProfileFlagIsZero());
}

// Return on the focused apply button applies the selected profile once,
// through the page's command of the button.
TEST(QuickPrintApply, ReturnOnTheApplyButtonAppliesOnce) {
  ApplyWorld w;
  ASSERT_TRUE(w.Start());
  HWND hApply = GetDlgItem(w.Page(), kQpApplyProfile);
  ASSERT_NE(hApply, nullptr);
  Select(w.tab->ProfileListWindow(), {1}, 1);
  EnableWindow(hApply, TRUE);
  SendMessageW(hApply, WM_SETFOCUS, 0, 0);
  // With this answer the dialog leaves Return to the button instead of treating it as its default
  // command.
  EXPECT_EQ(SendMessageW(hApply, WM_GETDLGCODE, VK_RETURN, 0), DLGC_WANTALLKEYS);
  SendMessageW(hApply, WM_KEYDOWN, VK_RETURN, 0);
  // The apply may be completed by a queued message, so the queue is emptied before the calls are
  // counted; exactly one apply is expected.
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.restore.devmodeCalls, 1);
  EXPECT_EQ(w.restore.name, "Draft");
  // The page's command disabled the button and cleared the list.
  EXPECT_FALSE(IsWindowEnabled(hApply));
  EXPECT_EQ(SendMessageW(w.tab->ProfileListWindow(), LVM_GETSELECTEDCOUNT, 0, 0), 0);
  // Tab on the focused button passes the focus on and ends the button's
  // claim on Return; a Return it is not asked for is the dialog's again.
  SendMessageW(hApply, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(SendMessageW(hApply, WM_GETDLGCODE, VK_RETURN, 0), DLGC_WANTALLKEYS);
  SendMessageW(hApply, WM_KEYDOWN, VK_TAB, 0);
  zv::ui::PumpUntilIdle();
  EXPECT_NE(SendMessageW(hApply, WM_GETDLGCODE, VK_RETURN, 0), DLGC_WANTALLKEYS);
  EXPECT_EQ(w.restore.devmodeCalls, 1);
}

// ---- The selected profile's settings in the panel ----------------------------------------

namespace {

// The page with "Factory Defaults" (0), "Draft" (2) and "Photo" (3) opened
// after the Basic and Imaging pages (their settings give the panel the
// tray, duplex, colour and super-resolution rows); each profile's stored
// DEVMODE is a copy of the current one that a test changes.
struct PreviewWorld : ProfileWorld {
  ScriptScope scope;
  MemoryProfileStore* store = nullptr;
  qptest::PanelRows rows{*this};
  PreviewWorld() : ProfileWorld(true) {}
  bool Start() {
    // The header bit has to be set before the pages are visited, since they decide which rows the
    // panel gets.
    pd.SetHeaderBit(218, 2, true);  // the model offers super resolution
    if (!qptest::VisitPages(*this, {kTabIdBasic, kTabIdImaging})) return false;
    store = OpenWith({Profile("Factory Defaults", 0), Profile("Draft", 2), Profile("Photo", 3)});
    if (!store) return false;
    tab->SetProfileExports(ScriptExports());
    // Stores an unchanged copy for each profile number, so that a click on any entry has a DEVMODE
    // to preview even if the test prepared just one of them.
    for (INT number : {0, 2, 3}) Store(number, [](DEVMODEW*, PDMAIN*) {});
    zv::ui::PumpUntilIdle();
    return rows.List() != nullptr;
  }
  // Starts from the current DEVMODE at each call, so a second Store for the same number drops the
  // first one's changes. The main block is the first thing in the private area, directly behind
  // dmSize bytes. The first argument is the profile's number and not its list index.
  void Store(INT number, const std::function<void(DEVMODEW*, PDMAIN*)>& change) {
    const DEVMODEW* dm = Dev();
    std::vector<BYTE> stored(reinterpret_cast<const BYTE*>(dm),
                             reinterpret_cast<const BYTE*>(dm) + dm->dmSize + dm->dmDriverExtra);
    auto* sdm = reinterpret_cast<DEVMODEW*>(stored.data());
    change(sdm, reinterpret_cast<PDMAIN*>(stored.data() + sdm->dmSize));
    scope.script.values.values[{number, "Default DevMode"}] = stored;
  }
  // A click on list item nItem, which selects and focuses it.
  void Click(INT nItem) {
    HWND hList = tab->ProfileListWindow();
    // The selection is made before the notification because the preview follows the selected
    // profile, and a notification sent by hand selects nothing.
    Select(hList, {nItem}, nItem);
    NMLISTVIEW nm{};
    nm.iItem = nItem;
    NotifyPage(Page(), hList, nm, NM_CLICK);
    zv::ui::PumpUntilIdle();
  }
};

}  // namespace

// A stored tray word is an output-bin id + 1000: the row shows the tray of
// that id; an id no tray has leaves the row as it was.
TEST(QuickPrintPreview, TheStoredTrayWordShowsTheTrayOfItsId) {
  PreviewWorld w;
  ASSERT_TRUE(w.Start());
  ASSERT_GE(w.pd.GetMDRecordCount(6), 3);
  for (WORD i = 0; i < 3; ++i) {
    // Gives the first three trays the ids 1, 2 and 3, so that an id and its index differ by one
    // and a mix-up of the two would show.
    const WORD id = static_cast<WORD>(i + 1);  // tray 2 has id 3
    std::memcpy(reinterpret_cast<BYTE*>(w.pd.GetMDRecord(6, i)) + 14, &id, 2);
  }
  auto trayText = [&](WORD i) { return w.rows.Str(ReadMDField<WORD>(w.pd.GetMDRecord(6, i), 12)); };
  ASSERT_NE(trayText(0), trayText(2));
  ASSERT_GE(w.rows.Row(6103), 0);
  struct Case {
    WORD tray;
    int shown;  // tray index shown, -1: the row before
  };
  // 1003 is id 3 and so tray index 2; 1002 is index 1; 0 means the first tray. 1099 asks for id
  // 99, which no tray has, and 3 lacks the added 1000, so both leave the row unchanged.
  const Case cases[] = {{1003, 2}, {0, 0}, {1002, 1}, {1099, -1}, {3, -1}};
  for (const Case& c : cases) {
    // Puts the row back to the current settings before each case; otherwise an unchanged row could
    // still show the tray of the case before.
    w.Main()->wOutputBin = 0;
    w.tab->ShowSettingsInPanel();
    const std::u16string before = w.rows.Value(6103);
    w.Store(2, [&](DEVMODEW*, PDMAIN* m) { m->wOutputBin = c.tray; });
    w.Click(1);
    EXPECT_EQ(w.rows.Value(6103), c.shown < 0 ? before : trayText(static_cast<WORD>(c.shown))) << c.tray;
    EXPECT_EQ(w.tab->PreviewTrayIndex(c.tray), c.shown) << c.tray;
  }
}

// "ZVDuplexDefault" 1 previews the factory profile in long-edge duplex
// though it was stored simplex (and 0 in simplex though stored in duplex);
// the stored profile stays as it was, and other profiles show their own.
TEST(QuickPrintPreview, TheDuplexDefaultShowsInTheFactoryProfileOnly) {
  struct Case {
    const char* what;
    INT item;
    bool storedDuplex;
    DWORD duplexDefault;  // 2: no value
    UINT shown;
  };
  // String 201 is the row's text for long-edge duplex and 562 the one for off. The default
  // overrides what is stored only for item 0; "Draft" and "Photo" show their own setting despite a
  // default of 1.
  const Case cases[] = {
      {"factory, default 1", 0, false, 1, 201}, {"factory, default 0", 0, true, 0, 562},
      {"factory, no default", 0, false, 2, 562}, {"factory, stored duplex", 0, true, 2, 201},
      {"Draft, default 1", 1, false, 1, 562},   {"Photo, stored duplex", 2, true, 1, 201},
  };
  for (const Case& c : cases) {
    PreviewWorld w;
    ASSERT_TRUE(w.Start()) << c.what;
    ASSERT_GE(w.rows.Row(6137), 0) << c.what;
    if (c.duplexDefault != 2) w.pd.SetDword("ZVDuplexDefault", c.duplexDefault);
    // Translates the list index into the number under which the profile is stored: 0, 1 and 2
    // become 0, 2 and 3.
    const INT number = c.item == 0 ? 0 : c.item == 1 ? 2 : 3;
    w.Store(number, [&](DEVMODEW*, PDMAIN* m) {
      m->Duplex.wFlags = c.storedDuplex ? 0x9 : 0x8;
      m->Duplex.wDuplex = c.storedDuplex ? 2 : 1;
    });
    const std::pair<INT, std::string> key{number, "Default DevMode"};
    const std::vector<BYTE> stored = w.scope.script.values.values[key];
    // A full copy of the main block, compared bytewise after the click, so that a preview writing
    // to any field of the current settings is noticed.
    const PDMAIN current = *w.Main();
    w.Click(c.item);
    EXPECT_EQ(w.rows.Value(6137), w.rows.Str(c.shown)) << c.what;
    EXPECT_EQ(w.scope.script.values.values[key], stored) << c.what;
    EXPECT_EQ(std::memcmp(&current, w.Main(), sizeof current), 0) << c.what << ": the settings are not changed";
  }
}

// A stored colour adjustment of 15 shows as 30 while the current settings'
// byte +4618 is 0 (on a model without the colour-table flag the two read
// differently), and as 15 otherwise.
TEST(QuickPrintPreview, AColourAdjustmentOfFifteenShowsAsThirty) {
  PreviewWorld w;
  w.pd.SetHeaderBit(190, 0, true);
  w.pd.SetHeaderBit(210, 21, false);
  ASSERT_TRUE(w.Start());
  ASSERT_GE(w.rows.Row(6422), 0);
  w.Store(2, [](DEVMODEW*, PDMAIN* m) {
    m->Color.wColorMode = 0;
    m->Color.dwColorCorrection |= 1;
    m->wColorTableId = 15;
  });
  for (BYTE flag : {0, 1}) {
    // This is the byte of the current settings that selects how a stored 15 is read; the profile's
    // own copy was made earlier and is not changed here.
    w.Main()->bRedStamp = flag;
    // Another profile is clicked first, so the row is filled afresh by the second click and cannot
    // still hold the text of the previous pass.
    w.Click(0);
    w.Click(1);
    EXPECT_EQ(w.rows.Value(6422), w.rows.Str(flag ? 1180 : 1160)) << int(flag);
  }
}

// In the setup's raster mode the super-resolution row shows off for a
// profile and for the current settings, and showing the current settings
// turns the setting off; without it the row shows the setting.
TEST(QuickPrintPreview, RasterModeShowsSuperResolutionOffAndTurnsItOff) {
  for (bool raster : {true, false}) {
    PreviewWorld w;
    ASSERT_TRUE(w.Start()) << raster;
    ASSERT_GE(w.rows.Row(9157), 0) << raster;
    w.pd.setup.dwRasterFlags = raster ? 1u : 0u;
    w.Store(2, [](DEVMODEW*, PDMAIN* m) { m->wSuperResolution = 1; });
    // The current setting is off while the profile's is on, so in the pass without raster mode the
    // "on" text can only come from the profile.
    w.Main()->wSuperResolution = 0;
    w.Click(1);
    EXPECT_EQ(w.rows.Value(9157), w.rows.Str(raster ? 562 : 561)) << raster << ": profile";
    w.Main()->wSuperResolution = 1;
    w.tab->ShowSettingsInPanel();
    EXPECT_EQ(w.rows.Value(9157), w.rows.Str(raster ? 562 : 561)) << raster << ": current";
    // Showing the current settings is not a pure display step: in raster mode it also writes 0 to
    // the setting, while without raster mode the 1 remains.
    EXPECT_EQ(w.Main()->wSuperResolution, raster ? 0 : 1) << raster;
  }
}

// No selection, a name the store lacks, a profile without a stored DEVMODE
// or with a private area too short for its main block: the rows stay.
TEST(QuickPrintPreview, WithoutAReadableProfileTheRowsStay) {
  PreviewWorld w;
  ASSERT_TRUE(w.Start());
  w.tab->ShowSettingsInPanel();
  const std::u16string before = w.rows.Value(6137);
  w.Store(3, [](DEVMODEW*, PDMAIN* m) {
    m->Duplex.wFlags = 0x9;
    m->Duplex.wDuplex = 3;
  });
  // Makes sure that the profile's short-edge text differs from what the row shows now; if they
  // were equal, "the row stays" would prove nothing.
  ASSERT_NE(before, w.rows.Str(200));
  // The stored DEVMODE claims more private bytes than it has.
  auto& v = w.scope.script.values.values[{3, "Default DevMode"}];
  std::vector<BYTE> whole = v;
  // Raises only the size field by 64 and leaves the buffer alone, so reading the claimed length
  // would run past the stored bytes.
  reinterpret_cast<DEVMODEW*>(v.data())->dmDriverExtra = static_cast<WORD>(reinterpret_cast<DEVMODEW*>(v.data())->dmDriverExtra + 64);
  w.Click(2);
  EXPECT_EQ(w.rows.Value(6137), before) << "a DEVMODE longer than its value";
  // Its private area without a main block.
  v = whole;
  auto* sdm = reinterpret_cast<DEVMODEW*>(v.data());
  // The sizes are right again, but with the private area zeroed there is no block header left by
  // which the main block could be recognised.
  std::memset(v.data() + sdm->dmSize, 0, sdm->dmDriverExtra);
  w.Click(2);
  EXPECT_EQ(w.rows.Value(6137), before) << "no main block";
  w.scope.script.values.values.erase({3, "Default DevMode"});
  w.Click(2);
  EXPECT_EQ(w.rows.Value(6137), before) << "no stored DEVMODE";
  w.scope.script.values.values[{3, "Default DevMode"}] = whole;
  Select(w.tab->ProfileListWindow(), {}, -1);
  w.tab->PreviewProfile();
  EXPECT_EQ(w.rows.Value(6137), before) << "nothing selected";
  // The counter-check: the same click on the intact value does change the row, so the unchanged
  // rows before were due to the missing or damaged data.
  w.Click(2);
  EXPECT_EQ(w.rows.Value(6137), w.rows.Str(200)) << "the profile itself";
}
