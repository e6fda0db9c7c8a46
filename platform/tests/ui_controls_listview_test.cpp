// The ListView class through its messages and as a user drives it: the
// order of its notifications (a spy on the parent), refusals, callback
// texts, label editing, sorting, hit tests, the A and W forms, and golden
// pictures of the report and icon views and of a drag image. Also the
// system folder's comctl32.dll.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/comctl_version.h"
#include "platform/commctrl.h"
#include "platform/settings.h"
#include "platform/winuser_scrollbar.h"
#include "platform/fs.h"
#include "platform/iphlpapi.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_listbox.h"
#include "ui/present/present_port.h"
#include "ui_item_view_test_util.h"

namespace {

using itemview_test::Settle;

// Holds one text per notification, in order of arrival. "CHANGED 1 0>3" is item 1 going from state
// 0 to 3, which is LVIS_FOCUSED (1) plus LVIS_SELECTED (2). RegisterParents gets this vector too;
// "CONTEXTMENU", which some tests expect, is not written by OnNotify.
std::vector<std::string> g_notes;
// Answers by notification code; the default is 0.
std::map<UINT, LRESULT> g_answers;
// Called for LVN_GETDISPINFO(A/W) with the record.
std::function<void(NMHDR*)> g_dispInfo;
// Off by default, since painting can bring custom draw notes at moments that tests of other
// notifications do not control.
bool g_logCustomDraw = false;
// The answer to NM_CUSTOMDRAW by stage.
std::function<LRESULT(DWORD)> g_customDrawAnswer;
// The parent destroys the list view on this notification (0: never), as a
// dialog closing on a click does; notes after it are marked.
UINT g_destroyOn = 0;
// Set when DestroyWindow has returned, not when it is called. Notifications sent while the window
// is being destroyed are therefore left unmarked, and what comes later gets "after " in front.
bool g_destroyed = false;

// Turns a notification code into the short name used in the expected lists. The A and W forms have
// different names, so a test sees which of the two was sent.
std::string CodeName(UINT code) {
  static const std::map<UINT, std::string> names = {
      {LVN_ITEMCHANGING, "CHANGING"},       {LVN_ITEMCHANGED, "CHANGED"},
      {LVN_INSERTITEM, "INSERT"},           {LVN_DELETEITEM, "DELETE"},
      {LVN_DELETEALLITEMS, "DELETEALL"},    {LVN_BEGINLABELEDITW, "BEGINEDITW"},
      {LVN_BEGINLABELEDITA, "BEGINEDITA"},  {LVN_ENDLABELEDITW, "ENDEDITW"},
      {LVN_ENDLABELEDITA, "ENDEDITA"},      {LVN_COLUMNCLICK, "COLUMNCLICK"},
      {LVN_BEGINDRAG, "BEGINDRAG"},         {LVN_BEGINRDRAG, "BEGINRDRAG"},
      {LVN_GETDISPINFOW, "DISPINFOW"},      {LVN_GETDISPINFOA, "DISPINFOA"},
      {LVN_KEYDOWN, "KEYDOWN"},             {LVN_ITEMACTIVATE, "ACTIVATE"},
      {NM_CLICK, "CLICK"},                  {NM_DBLCLK, "DBLCLK"},
      {NM_RCLICK, "RCLICK"},                {NM_SETFOCUS, "SETFOCUS"},
      {NM_KILLFOCUS, "KILLFOCUS"},          {NM_RETURN, "RETURN"},
      {NM_CUSTOMDRAW, "CUSTOMDRAW"},        {HDN_ITEMCLICKW, "HDN_ITEMCLICKW"},
      {HDN_ITEMCLICKA, "HDN_ITEMCLICKA"},   {HDN_ITEMCHANGINGW, "HDN_CHANGINGW"},
      {HDN_ITEMCHANGEDW, "HDN_CHANGEDW"},
  };
  return itemview_test::NameOf(names, code);
}

// Names a custom draw stage with its item and column, such as "item0" or "sub0.1". The "CD " that
// tests expect in front is not added here.
std::string StageName(const NMLVCUSTOMDRAW& cd) {
  switch (cd.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return "pre";
    case CDDS_POSTPAINT: return "post";
    case CDDS_ITEMPREPAINT: return "item" + std::to_string(cd.nmcd.dwItemSpec);
    case CDDS_ITEMPOSTPAINT: return "itempost" + std::to_string(cd.nmcd.dwItemSpec);
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      return "sub" + std::to_string(cd.nmcd.dwItemSpec) + "." + std::to_string(cd.iSubItem);
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
      return "subpost" + std::to_string(cd.nmcd.dwItemSpec) + "." + std::to_string(cd.iSubItem);
    default: return "?";
  }
}

// Called for the parents' notifications. The common header gives the code, and the code decides
// which larger structure the pointer really refers to, so each case casts for itself. The result
// is the answer that the test stored for the code, which is how a test refuses a change or accepts
// an edited label.
LRESULT OnNotify(LPARAM l) {
  auto* hdr = reinterpret_cast<NMHDR*>(l);
  const UINT code = hdr->code;
  // Custom draw leaves here, before the answers and the destruction below, so g_answers and
  // g_destroyOn have no effect on it; g_customDrawAnswer serves it instead.
  if (code == NM_CUSTOMDRAW) {
    const auto* cd = reinterpret_cast<const NMLVCUSTOMDRAW*>(l);
    return itemview_test::NoteCustomDraw(g_notes, g_logCustomDraw, g_customDrawAnswer, cd->nmcd.dwDrawStage,
                                         [&] { return StageName(*cd); });
  }
  std::string note = CodeName(code);
  switch (code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED: {
      const auto* nm = reinterpret_cast<const NMLISTVIEW*>(l);
      note += " " + std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState) + ">" +
              std::to_string(nm->uNewState);
      // A change of something other than state is marked with its mask: a new item text
      // (LVIF_TEXT, 1) ends in " c1".
      if (nm->uChanged != LVIF_STATE) note += " c" + std::to_string(nm->uChanged);
      break;
    }
    case LVN_INSERTITEM:
    case LVN_DELETEITEM:
    case LVN_BEGINDRAG:
    case LVN_DELETEALLITEMS:
      note += " " + std::to_string(reinterpret_cast<const NMLISTVIEW*>(l)->iItem);
      break;
    case LVN_COLUMNCLICK: note += " " + std::to_string(reinterpret_cast<const NMLISTVIEW*>(l)->iSubItem); break;
    case NM_CLICK:
    case NM_DBLCLK:
    case NM_RCLICK:
    case LVN_ITEMACTIVATE: {
      const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(l);
      note += " " + std::to_string(nm->iItem) + "." + std::to_string(nm->iSubItem);
      break;
    }
    case LVN_KEYDOWN: note += " " + std::to_string(reinterpret_cast<const NMLVKEYDOWN*>(l)->wVKey); break;
    case LVN_GETDISPINFOW:
    case LVN_GETDISPINFOA: {
      // The W structure serves the A form here because just the item and sub-item numbers are
      // read, and those lie at the same place in both. The text differs, so the label edit cases
      // below cast to their own form.
      const auto* nm = reinterpret_cast<const NMLVDISPINFOW*>(l);
      note += " " + std::to_string(nm->item.iItem) + "." + std::to_string(nm->item.iSubItem);
      // The test's callback fills the structure in place. The list view reads it when this
      // procedure has returned.
      if (g_dispInfo) g_dispInfo(hdr);
      break;
    }
    case LVN_ENDLABELEDITW: {
      const auto* nm = reinterpret_cast<const NMLVDISPINFOW*>(l);
      // A cancelled edit has no text; the tests see it as "(null)".
      note += " " + std::to_string(nm->item.iItem) + " " + itemview_test::EditedText(nm->item.pszText);
      break;
    }
    case LVN_ENDLABELEDITA: {
      const auto* nm = reinterpret_cast<const NMLVDISPINFOA*>(l);
      note += " " + std::to_string(nm->item.iItem) + " " + itemview_test::EditedText(nm->item.pszText);
      break;
    }
    case LVN_BEGINLABELEDITW:
    case LVN_BEGINLABELEDITA: note += " " + std::to_string(reinterpret_cast<const NMLVDISPINFOW*>(l)->item.iItem); break;
    default: break;
  }
  // Written before the destruction below, so the notification that sets it off appears without the
  // mark.
  g_notes.push_back(g_destroyed ? "after " + note : note);
  if (g_destroyOn != 0 && code == g_destroyOn && IsWindow(hdr->hwndFrom)) {
    // Cleared first, because destroying the list view makes it send more notifications, such as
    // the deletion of its items, back into this function.
    g_destroyOn = 0;
    DestroyWindow(hdr->hwndFrom);
    g_destroyed = true;
  }
  return itemview_test::AnswerFor(g_answers, code);
}

class UiControlsListView : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers one Unicode and one ANSI parent class, once for the process. The kind of parent
    // decides which form of notification the list view sends, as the ANSI test checks.
    static const bool registered =
        itemview_test::RegisterParents<OnNotify, &g_notes>(u"ZvListViewParentW", "ZvListViewParentA");
    ASSERT_TRUE(registered);
    g_notes.clear();
    g_answers.clear();
    g_dispInfo = nullptr;
    g_logCustomDraw = false;
    g_customDrawAnswer = nullptr;
    g_destroyOn = 0;
    g_destroyed = false;
  }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
    // The callback may be a lambda that refers to locals of the finished test, so it is not kept.
    g_dispInfo = nullptr;
  }
  // Call it before Make when a test needs an ANSI parent or another size. Make creates a parent of
  // the default size when there is none yet.
  void MakeParent(bool ansi, int cx = 320, int cy = 200) {
    parent = itemview_test::MakeParent(u"ZvListViewParentW", "ZvListViewParentA", ansi, cx, cy);
    ASSERT_NE(parent, nullptr);
  }
  HWND Make(DWORD style, int cx = 300, int cy = 180, bool ansi = false) {
    // The ansi argument counts only while no parent exists. After a test has destroyed the parent
    // and nulled the member, the next Make starts with a new one.
    if (!parent) MakeParent(ansi);
    HWND lv = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, cx, cy, parent,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(7)), nullptr, nullptr);
    EXPECT_NE(lv, nullptr);
    return lv;
  }
  static void AddColumn(HWND lv, int i, const char16_t* text, int cx) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<char16_t*>(text);
    c.cx = cx;
    // The answer is the index the column got, so a column that lands elsewhere is noticed. ASSERT
    // leaves this helper and not the calling test, which goes on.
    ASSERT_EQ(SendMessageW(lv, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c)), i);
  }
  static int AddItem(HWND lv, int i, const char16_t* text, LPARAM param = 0) {
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = i;
    it.pszText = const_cast<char16_t*>(text);
    it.lParam = param;
    // Answers the index the item really got. It can differ from i: a sorted view places the item
    // by its text, and an index past the end appends.
    return static_cast<int>(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  }
  static void SetSub(HWND lv, int i, int sub, const char16_t* text) {
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = const_cast<char16_t*>(text);
    ASSERT_TRUE(SendMessageW(lv, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&it)));
  }
  static std::u16string Text(HWND lv, int i, int sub = 0) {
    char16_t buf[64] = {};
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = reinterpret_cast<LPWSTR>(buf);
    // The buffer's size goes along, so a longer text is cut to 63 characters instead of running
    // over.
    it.cchTextMax = 64;
    SendMessageW(lv, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&it));
    return buf;
  }
  static UINT State(HWND lv, int i) {
    // Masks the answer down to focus (1), selection (2) and the state image bits, which start at
    // bit 12. 3 means focused and selected; 4099 means the same with state image index 1.
    return static_cast<UINT>(SendMessageW(lv, LVM_GETITEMSTATE, i, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK));
  }
  static RECT ItemRect(HWND lv, int i, int part) {
    RECT r{};
    // On the way in, left says which part of the item is wanted; on the way out it is the
    // rectangle's left edge. It has to be set anew for each call.
    r.left = part;
    EXPECT_TRUE(SendMessageW(lv, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  static POINT Inside(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // A report view of four items with a second column.
  HWND Report(DWORD style = 0) {
    HWND lv = Make(LVS_REPORT | style);
    AddColumn(lv, 0, u"Name", 100);
    AddColumn(lv, 1, u"Size", 80);
    const char16_t* names[] = {u"Zero", u"One", u"Two", u"Three"};
    const char16_t* sizes[] = {u"0 KB", u"1 KB", u"2 KB", u"3 KB"};
    for (int i = 0; i < 4; ++i) {
      // Item i carries 100 + i as its parameter, which the sorting and finding tests rely on.
      EXPECT_EQ(AddItem(lv, i, names[i], 100 + i), i);
      SetSub(lv, i, 1, sizes[i]);
    }
    Settle();
    // Filling the view sends notifications of its own. Settling first and clearing after lets a
    // test start with an empty record.
    g_notes.clear();
    return lv;
  }
  HWND parent = nullptr;
  // Time moves when a test moves it, which keeps the double-click time under control: whether two
  // clicks are a double click, and when a label edit starts, does not depend on the machine.
  zv::clock::ScopedManualClock clock_;
};

TEST_F(UiControlsListView, SystemFolderModuleAnswersVersionSixAndMakesListViews) {
  char16_t dir[260] = {};
  ASSERT_GT(GetSystemDirectoryW(reinterpret_cast<LPWSTR>(dir), 260), 0u);
  zv::loader::ProvideSystemLibraries();
  const std::u16string path = std::u16string(dir) + u"\\comctl32.dll";
  HMODULE lib = LoadLibraryW(path.c_str());
  ASSERT_NE(lib, nullptr) << zv::loader::LastLoadError();
  auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(lib, "DllGetVersion"));
  auto init = reinterpret_cast<BOOL (*)(const INITCOMMONCONTROLSEX*)>(GetProcAddress(lib, "InitCommonControlsEx"));
  auto create = reinterpret_cast<HIMAGELIST (*)(int, int, UINT, int, int)>(GetProcAddress(lib, "ImageList_Create"));
  auto count = reinterpret_cast<int (*)(HIMAGELIST)>(GetProcAddress(lib, "ImageList_GetImageCount"));
  auto destroy = reinterpret_cast<BOOL (*)(HIMAGELIST)>(GetProcAddress(lib, "ImageList_Destroy"));
  // Stops here if an entry point is missing, since the pointers are called below.
  ASSERT_TRUE(getVersion && init && create && count && destroy);
  for (const char* name : {"ImageList_BeginDrag", "ImageList_DragEnter", "ImageList_DragMove", "ImageList_DragLeave",
                           "ImageList_EndDrag", "ImageList_Merge", "ImageList_LoadImageW", "ImageList_AddMasked",
                           "ImageList_Draw", "ImageList_ReplaceIcon", "ImageList_SetOverlayImage"})
    EXPECT_NE(GetProcAddress(lib, name), nullptr) << name;
  DLLVERSIONINFO v{};
  v.cbSize = sizeof(v);
  ASSERT_EQ(getVersion(&v), S_OK);
  EXPECT_EQ(v.dwMajorVersion, 6u);
  // 12 is the size of neither version structure, so the call must be refused rather than write a
  // part.
  v.cbSize = 12;
  EXPECT_EQ(getVersion(&v), E_INVALIDARG);
  // The version answered is a setting; a text not of the form gives 6.16.
  struct Row {
    const char* setting;
    DWORD major, minor, build;
  };
  // Two or three numbers are taken, with a build of 0 when it is left out: "5.82" is 5, 82, 0.
  // Letters, a lone major number and a build of 70000, more than 16 bits hold, give the default
  // instead.
  const Row rows[] = {{"5.82", 5, 82, 0},         {"5.81.4704", 5, 81, 4704}, {"6.0.2600", 6, 0, 2600},
                      {"five.82", 6, 16, 19041},  {"5", 6, 16, 19041},        {"5.82.x", 6, 16, 19041},
                      {"5.82.70000", 6, 16, 19041}, {"", 6, 16, 19041}};
  for (const Row& row : rows) {
    // The setting holds for one pass of the loop and is put back at its end.
    zv::settings::ScopedSetting version(zv::comctl::kVersionSetting, row.setting);
    BYTE info2[32] = {};
    // The fill makes a field that was not written stand out. The first four bytes then get the
    // size, by which the function tells the larger structure from the smaller.
    std::memset(info2, 0xAB, sizeof info2);
    const DWORD cb = sizeof info2;
    std::memcpy(info2, &cb, 4);
    ASSERT_EQ(getVersion(reinterpret_cast<DLLVERSIONINFO*>(info2)), S_OK);
    DWORD major = 0, minor = 0, build = 0;
    uint64_t packed = 0;
    std::memcpy(&major, info2 + 4, 4);
    std::memcpy(&minor, info2 + 8, 4);
    std::memcpy(&build, info2 + 12, 4);
    // The packed version follows the five 32-bit fields and the flags, at offset 24. Copying by
    // offset reads the raw layout, without help from a structure declaration.
    std::memcpy(&packed, info2 + 24, 8);
    EXPECT_EQ(major, row.major) << row.setting;
    EXPECT_EQ(minor, row.minor) << row.setting;
    EXPECT_EQ(build, row.build) << row.setting;
    // Each part has 16 bits of its own, from the top: major, minor, build, and zeros. 5.81.4704 is
    // 5 at bit 48, 81 at bit 32 and 4704 at bit 16.
    EXPECT_EQ(packed, (uint64_t{row.major} << 48) | (uint64_t{row.minor} << 32) | (uint64_t{row.build} << 16));
  }
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
  ASSERT_TRUE(init(&icc));
  icc.dwSize = 4;
  EXPECT_FALSE(init(&icc));
  HWND lv = Make(LVS_REPORT);
  ASSERT_NE(lv, nullptr);
  EXPECT_NE(SendMessageW(lv, LVM_GETHEADER, 0, 0), 0);
  HIMAGELIST il = create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_NE(il, nullptr);
  // The last two arguments of the creation are room and growth, so a new list has no images yet.
  EXPECT_EQ(count(il), 0);
  EXPECT_TRUE(destroy(il));
  FreeLibrary(lib);
}

// What the parent hears when a user selects, in Windows' order.
TEST_F(UiControlsListView, NotificationOrderOfMouseAndKeys) {
  // The act drives a fresh report view as a user would, and notes is the complete record expected
  // afterwards.
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    std::vector<std::string> notes;
  };
  // In the states, 1 is focus and 2 is selection. Moving a selection takes two steps on the old
  // item, 3>1 for the selection and 1>0 for the focus, and then 0>3 on the new one. When keys
  // extend a selection, the new item is selected first (0>2), then the focus leaves the old item
  // (3>2) and reaches the new one (2>3). KEYDOWN numbers are virtual keys: 16 Shift, 17 Ctrl, 35
  // End, 40 Down.
  const Case cases[] = {
      {"click selects and focuses, then NM_CLICK",
       [](HWND lv) { zv::ui::Click(lv, Inside(ItemRect(lv, 1, LVIR_LABEL))); },
       {"SETFOCUS", "CHANGING 1 0>3", "CHANGED 1 0>3", "CLICK 1.0"}},
      {"a second click moves the selection",
       [](HWND lv) {
         // Prepares a selection and then drops its notes. Settling in between also keeps the two
         // clicks from being taken for a double click.
         zv::ui::Click(lv, Inside(ItemRect(lv, 1, LVIR_LABEL)));
         Settle();
         g_notes.clear();
         zv::ui::Click(lv, Inside(ItemRect(lv, 2, LVIR_LABEL)));
       },
       {"CHANGING 1 3>1", "CHANGED 1 3>1", "CHANGING 1 1>0", "CHANGED 1 1>0", "CHANGING 2 0>3", "CHANGED 2 0>3",
        "CLICK 2.0"}},
      {"down arrow: LVN_KEYDOWN first",
       [](HWND lv) {
         zv::ui::Click(lv, Inside(ItemRect(lv, 0, LVIR_LABEL)));
         Settle();
         g_notes.clear();
         zv::ui::Press(VK_DOWN);
       },
       {"KEYDOWN 40", "CHANGING 0 3>1", "CHANGED 0 3>1", "CHANGING 0 1>0", "CHANGED 0 1>0", "CHANGING 1 0>3",
        "CHANGED 1 0>3"}},
      {"shift+end extends from the mark",
       [](HWND lv) {
         // The click puts the selection mark on item 2, and Shift+End extends from there.
         zv::ui::Click(lv, Inside(ItemRect(lv, 2, LVIR_LABEL)));
         Settle();
         g_notes.clear();
         zv::ui::Press(VK_END, zv::ui::kShift);
       },
       {"KEYDOWN 16", "KEYDOWN 35", "CHANGING 3 0>2", "CHANGED 3 0>2", "CHANGING 2 3>2", "CHANGED 2 3>2",
        "CHANGING 3 2>3", "CHANGED 3 2>3"}},
      {"ctrl+click adds to the selection",
       [](HWND lv) {
         zv::ui::Click(lv, Inside(ItemRect(lv, 0, LVIR_LABEL)));
         Settle();
         g_notes.clear();
         zv::ui::KeyDown(VK_CONTROL);
         zv::ui::Click(lv, Inside(ItemRect(lv, 3, LVIR_LABEL)));
         zv::ui::KeyUp(VK_CONTROL);
       },
       {"KEYDOWN 17", "CHANGING 3 0>2", "CHANGED 3 0>2", "CHANGING 0 3>2", "CHANGED 0 3>2", "CHANGING 3 2>3",
        "CHANGED 3 2>3", "CLICK 3.0"}},
      {"click on nothing clears the selection",
       [](HWND lv) {
         zv::ui::Click(lv, Inside(ItemRect(lv, 0, LVIR_LABEL)));
         Settle();
         g_notes.clear();
         // A point below the four rows. Item 0 loses its selection but keeps the focus (3>1), and
         // the click is told with item -1.
         zv::ui::Click(lv, POINT{150, 170});
       },
       {"CHANGING 0 3>1", "CHANGED 0 3>1", "CLICK -1.0"}},
      {"double click: NM_DBLCLK then LVN_ITEMACTIVATE",
       [](HWND lv) { zv::ui::DoubleClick(lv, Inside(ItemRect(lv, 1, LVIR_LABEL))); },
       {"SETFOCUS", "CHANGING 1 0>3", "CHANGED 1 0>3", "CLICK 1.0", "DBLCLK 1.0", "ACTIVATE 1.0"}},
      {"right click: NM_RCLICK then WM_CONTEXTMENU",
       [](HWND lv) { zv::ui::RightClick(lv, Inside(ItemRect(lv, 2, LVIR_LABEL))); },
       {"SETFOCUS", "CHANGING 2 0>3", "CHANGED 2 0>3", "RCLICK 2.0", "CONTEXTMENU"}},
      {"column click",
       [](HWND lv) {
         // The header is a window of its own, so the rectangle and the click are in the header's
         // coordinates and not in the list view's.
         HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
         RECT r{};
         SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
         zv::ui::Click(header, Inside(r));
       },
       {"COLUMNCLICK 1", "HDN_ITEMCLICKW"}},
      {"a drag of four pixels begins a drag instead of a click",
       [](HWND lv) {
         const POINT p = Inside(ItemRect(lv, 1, LVIR_LABEL));
         // The pointer moves ten pixels each way, well beyond the distance that still counts as a
         // click, so no NM_CLICK follows.
         zv::ui::Drag(lv, p, POINT{p.x + 10, p.y + 10}, 2);
       },
       {"SETFOCUS", "CHANGING 1 0>3", "CHANGED 1 0>3", "BEGINDRAG 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND lv = Report();
    // Puts the focus on the parent, so that a click on the list view has to bring NM_SETFOCUS
    // first.
    SetFocus(parent);
    Settle();
    g_notes.clear();
    c.act(lv);
    EXPECT_EQ(g_notes, c.notes);
    DestroyWindow(parent);
    // With the member null, the next Report makes a new parent, and no case inherits focus,
    // selection or notes from another.
    parent = nullptr;
    Settle();
  }
}

TEST_F(UiControlsListView, CheckBoxesToggleByClickAndSpace) {
  HWND lv = Report();
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  // The style gives the items that already exist an unchecked box, which is state image index 1; a
  // checked one has index 2.
  EXPECT_EQ(State(lv, 0) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
  EXPECT_NE(SendMessageW(lv, LVM_GETIMAGELIST, LVSIL_STATE, 0), 0);
  Settle();
  g_notes.clear();
  // The box is the state image left of the icon and label.
  LVHITTESTINFO ht{};
  const RECT label = ItemRect(lv, 1, LVIR_LABEL);
  // There is no small image list here, so the box ends where the label starts, and eight pixels to
  // the left is inside it.
  ht.pt = POINT{label.left - 8, (label.top + label.bottom) / 2};
  ASSERT_EQ(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 1);
  EXPECT_EQ(ht.flags, LVHT_ONITEMSTATEICON);
  zv::ui::Click(lv, ht.pt);
  // Compares the whole masked state and not just the image bits: a click on the box checks the
  // item but neither selects nor focuses it. In the notes 4096 is index 1 and 8192 index 2, both
  // shifted by 12 bits.
  EXPECT_EQ(State(lv, 1), INDEXTOSTATEIMAGEMASK(2));
  EXPECT_EQ(g_notes, (std::vector<std::string>{"SETFOCUS", "CHANGING 1 4096>8192", "CHANGED 1 4096>8192", "CLICK 1.0"}));
  Settle();
  // Space checks the focused item and every selected one.
  zv::ui::Click(lv, Inside(ItemRect(lv, 2, LVIR_LABEL)));
  Settle();
  // Item 2 is focused and selected by the click before. The first Space checks it and the second
  // takes the check away.
  zv::ui::Press(VK_SPACE);
  EXPECT_EQ(State(lv, 2) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  zv::ui::Press(VK_SPACE);
  EXPECT_EQ(State(lv, 2) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
  // A refused change keeps the state.
  g_answers[LVN_ITEMCHANGING] = TRUE;
  // The parent now answers LVN_ITEMCHANGING with TRUE, which refuses the change, so the box stays
  // unchecked.
  zv::ui::Press(VK_SPACE);
  EXPECT_EQ(State(lv, 2) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(UiControlsListView, RefusedChangesStay) {
  HWND lv = Report();
  // TRUE refuses a change before it is made. It holds for changes by message as well as by mouse,
  // which is why both are tried below.
  g_answers[LVN_ITEMCHANGING] = TRUE;
  LVITEMW it{};
  it.stateMask = it.state = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(State(lv, 1), 0u);
  zv::ui::Click(lv, Inside(ItemRect(lv, 1, LVIR_LABEL)));
  EXPECT_EQ(State(lv, 1), 0u);
  LVITEMW text{};
  text.pszText = const_cast<char16_t*>(u"New");
  // A refused text is reported to the caller, as FALSE, and the old text stays. The same structure
  // is sent again once the parent has stopped refusing.
  EXPECT_FALSE(SendMessageW(lv, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&text)));
  EXPECT_EQ(Text(lv, 1), u"One");
  g_answers.clear();
  ASSERT_TRUE(SendMessageW(lv, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&text)));
  EXPECT_EQ(Text(lv, 1), u"New");
  // Sub-item texts change without notifications.
  g_notes.clear();
  SetSub(lv, 1, 1, u"9 KB");
  EXPECT_EQ(Text(lv, 1, 1), u"9 KB");
  EXPECT_TRUE(g_notes.empty());
  // Deleting: LVN_DELETEALLITEMS answered TRUE spares the per-item notes.
  ASSERT_TRUE(SendMessageW(lv, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(g_notes.back(), "DELETE 0");
  // TRUE asks the list view not to tell the parent of each item. The one note left has item -1,
  // which stands for the whole list.
  g_answers[LVN_DELETEALLITEMS] = TRUE;
  g_notes.clear();
  ASSERT_TRUE(SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(g_notes, (std::vector<std::string>{"DELETEALL -1"}));
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(UiControlsListView, CallbackTextsAskEachTimeUnlessKept) {
  HWND lv = Report();
  LVITEMW it{};
  it.mask = LVIF_TEXT;
  it.iItem = 4;
  it.pszText = LPSTR_TEXTCALLBACKW;
  ASSERT_EQ(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)), 4);
  // The callback marker is a special pointer value and not a text, hence the cast; the list view
  // stores the wish to ask and no string.
  SetSub(lv, 4, 1, reinterpret_cast<const char16_t*>(LPSTR_TEXTCALLBACKW));
  bool keep = false;
  // Plays the parent that owns the texts. It writes into the list view's buffer, whose size is
  // cchTextMax, and gives the item and the sub-item different texts, so that a mix-up would show.
  g_dispInfo = [&](NMHDR* hdr) {
    auto* di = reinterpret_cast<NMLVDISPINFOW*>(hdr);
    ASSERT_EQ(di->item.mask & LVIF_TEXT, LVIF_TEXT);
    ASSERT_GE(di->item.cchTextMax, 64);
    const std::u16string t = di->item.iSubItem == 0 ? u"Asked" : u"Sub asked";
    zv::StrCopy(reinterpret_cast<char16_t*>(di->item.pszText), static_cast<size_t>(di->item.cchTextMax), t);
    // This flag asks the list view to keep the text from now on and not to ask again.
    if (keep) di->item.mask |= LVIF_DI_SETITEM;
  };
  g_notes.clear();
  EXPECT_EQ(Text(lv, 4), u"Asked");
  EXPECT_EQ(Text(lv, 4, 1), u"Sub asked");
  EXPECT_EQ(Text(lv, 4), u"Asked");
  // Three reads bring three questions, even for a text that was asked for before.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"DISPINFOW 4.0", "DISPINFOW 4.1", "DISPINFOW 4.0"}));
  keep = true;
  g_notes.clear();
  EXPECT_EQ(Text(lv, 4), u"Asked");
  EXPECT_EQ(Text(lv, 4), u"Asked");
  // The first read stores the text and the second is answered from the store, hence a single note.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"DISPINFOW 4.0"}));
  // A parent pointing at its own text instead of filling the buffer.
  keep = false;
  // Static, because the list view reads through the pointer after the callback has returned.
  static char16_t own[] = u"Own text";
  g_dispInfo = [&](NMHDR* hdr) { reinterpret_cast<NMLVDISPINFOW*>(hdr)->item.pszText = reinterpret_cast<LPWSTR>(own); };
  // Reads the sub-item, since the item's own text was stored above and would no longer be asked
  // for.
  EXPECT_EQ(Text(lv, 4, 1), u"Own text");
}

TEST_F(UiControlsListView, AnsiParentGetsAnsiNotificationsAndMessages) {
  // Has to come before Make, which would otherwise create a Unicode parent and with it W
  // notifications.
  MakeParent(true);
  HWND lv = Make(LVS_REPORT | LVS_EDITLABELS);
  AddColumn(lv, 0, u"Name", 100);
  // LVM_INSERTITEMA and LVM_GETITEMA through the ANSI code page (1252).
  LVITEMA a{};
  a.mask = LVIF_TEXT;
  a.pszText = const_cast<char*>("Caf\xE9");
  ASSERT_EQ(SendMessageW(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&a)), 0);
  EXPECT_EQ(Text(lv, 0), u"Caf\u00E9");
  char buf[16] = {};
  LVITEMA get{};
  get.mask = LVIF_TEXT;
  get.pszText = buf;
  // Room for four bytes, terminator included, so "Café" comes back as "Caf".
  get.cchTextMax = 4;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_STREQ(buf, "Caf");  // the buffer's size less one
  a.pszText = LPSTR_TEXTCALLBACKA;
  a.iItem = 1;
  ASSERT_EQ(SendMessageW(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&a)), 1);
  g_dispInfo = [](NMHDR* hdr) {
    auto* di = reinterpret_cast<NMLVDISPINFOA*>(hdr);
    // The callback answers in the code page's bytes. The list view converts them, and the read
    // through the W message below gets Unicode.
    std::strncpy(di->item.pszText, "Gr\xFC\xDF", static_cast<size_t>(di->item.cchTextMax));
  };
  g_notes.clear();
  EXPECT_EQ(Text(lv, 1), u"Gr\u00FC\u00DF");
  // The A form of the question goes out although the text was asked for with a W message: the
  // parent decides the form, not the caller.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"DISPINFOA 1.0"}));
  // Label editing in the A form.
  g_notes.clear();
  HWND edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_EDITLABELA, 0, 0));
  ASSERT_NE(edit, nullptr);
  // Set in Unicode. The ANSI parent gets the same text as the single byte 0xE9 in its end-edit
  // note.
  SetWindowTextW(edit, u"Th\u00E9");
  g_answers[LVN_ENDLABELEDITA] = TRUE;
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  // The edit control takes the focus from the list view and gives it back.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"SETFOCUS", "BEGINEDITA 0", "KILLFOCUS", "ENDEDITA 0 Th\xE9",
                                               "CHANGING 0 0>0 c1", "CHANGED 0 0>0 c1", "SETFOCUS"}));
  EXPECT_EQ(Text(lv, 0), u"Th\u00E9");
}

TEST_F(UiControlsListView, LabelEditingByKeysAndRefusals) {
  HWND lv = Report(LVS_EDITLABELS);
  zv::ui::Click(lv, Inside(ItemRect(lv, 1, LVIR_LABEL)));
  Settle();
  // F2, type, Enter; the parent's TRUE keeps the text.
  g_notes.clear();
  g_answers[LVN_ENDLABELEDITW] = TRUE;
  zv::ui::Press(VK_F2);
  HWND edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  // The edit control holds the focus, so the keys typed below go to it and not to the list view.
  EXPECT_EQ(GetFocus(), edit);
  // Typing replaces the old label instead of adding to it: "One" becomes "Uno", so the text must
  // have been selected when the edit began.
  zv::ui::Type(u"Uno");
  zv::ui::Press(VK_RETURN);
  EXPECT_EQ(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0), 0);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(Text(lv, 1), u"Uno");
  EXPECT_EQ(GetFocus(), lv);
  // The order matters to a parent. The edit's end is told first, then the text changes, with its
  // usual pair of notes, and the focus comes back last.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"KEYDOWN 113", "BEGINEDITW 1", "KILLFOCUS", "ENDEDITW 1 Uno",
                                               "CHANGING 1 0>0 c1", "CHANGED 1 0>0 c1", "SETFOCUS"}));
  // Esc ends with a null text; FALSE from the parent keeps the old text.
  g_notes.clear();
  zv::ui::Press(VK_F2);
  zv::ui::Type(u"Ignored");
  zv::ui::Press(VK_ESCAPE);
  EXPECT_EQ(Text(lv, 1), u"Uno");
  // The note before the last, since the return of the focus comes after it. The parent still
  // answers TRUE here, but a cancelled edit has no text to keep.
  EXPECT_EQ(g_notes[g_notes.size() - 2], "ENDEDITW 1 (null)");
  g_answers[LVN_ENDLABELEDITW] = FALSE;
  zv::ui::Press(VK_F2);
  zv::ui::Type(u"Refused");
  zv::ui::Press(VK_RETURN);
  EXPECT_EQ(Text(lv, 1), u"Uno");
  // LVM_EDITLABEL with -1 cancels.
  ASSERT_NE(SendMessageW(lv, LVM_EDITLABELW, 1, 0), 0);
  g_notes.clear();
  // Answers null because no new edit control is made; the edit in progress ends as cancelled.
  EXPECT_EQ(SendMessageW(lv, LVM_EDITLABELW, static_cast<WPARAM>(-1), 0), 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0), 0);
  EXPECT_EQ(g_notes[0], "ENDEDITW 1 (null)");
  // A refused begin leaves no edit control.
  g_answers[LVN_BEGINLABELEDITW] = TRUE;
  g_notes.clear();
  // The parent refuses at the beginning, so the message answers null and no end-edit note follows:
  // one note in all.
  EXPECT_EQ(SendMessageW(lv, LVM_EDITLABELW, 1, 0), 0);
  EXPECT_EQ(g_notes, (std::vector<std::string>{"BEGINEDITW 1"}));
  EXPECT_EQ(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0), 0);
  // A second click on the focused, selected item edits after the
  // double-click time.
  g_answers.clear();
  Settle();
  zv::ui::Click(lv, Inside(ItemRect(lv, 1, LVIR_LABEL)));
  // No edit control yet: the first click could still become a double click, so the list view waits
  // until the double-click time is over.
  EXPECT_EQ(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0), 0);
  zv::ui::AdvanceClock(GetDoubleClickTime() + 10);
  zv::ui::PumpUntilIdle();
  edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  // Focus elsewhere ends it as accepted.
  g_notes.clear();
  // Taking the focus away ends the edit as if Enter had been pressed: the note carries the
  // unchanged text and not a null one.
  SetFocus(parent);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(g_notes, (std::vector<std::string>{"ENDEDITW 1 Uno"}));
  // Without LVS_EDITLABELS nothing edits.
  SetWindowLongPtrW(lv, GWL_STYLE, GetWindowLongPtrW(lv, GWL_STYLE) & ~static_cast<LONG_PTR>(LVS_EDITLABELS));
  EXPECT_EQ(SendMessageW(lv, LVM_EDITLABELW, 1, 0), 0);
}

// Puts larger parameters first. It compares rather than subtracts, so the result cannot overflow
// an int.
int ByParamDescending(LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }
// The comparison by index gets two positions and no window, so the list view to read from is kept
// here. It must be set before LVM_SORTITEMSEX is sent.
HWND g_sortList = nullptr;
// Used with LVM_SORTITEMSEX, which passes item indexes where LVM_SORTITEMS passes the items'
// parameters. It reads both texts back from the list view while the sort is under way, so the
// indexes have to stay valid until the sort is over.
int ByTextOfIndex(LPARAM a, LPARAM b, LPARAM) {
  char16_t x[32] = {}, y[32] = {};
  LVITEMW it{};
  it.cchTextMax = 32;
  it.pszText = reinterpret_cast<LPWSTR>(x);
  SendMessageW(g_sortList, LVM_GETITEMTEXTW, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(&it));
  it.pszText = reinterpret_cast<LPWSTR>(y);
  SendMessageW(g_sortList, LVM_GETITEMTEXTW, static_cast<WPARAM>(b), reinterpret_cast<LPARAM>(&it));
  return zv::StrCmp(x, y);
}
// Not an order at all: the result is the same when a and b change places. With 100 and 101 the sum
// 201 is divisible by 3, so each is "before" the other. The sort has to end all the same, with all
// four items still there.
int Inconsistent(LPARAM a, LPARAM b, LPARAM) { return (a + b) % 3 - 1; }

TEST_F(UiControlsListView, SortingKeepsStatesWithTheirItems) {
  HWND lv = Report();
  LVITEMW sel{};
  // Marks item 1, "One". After sorting by falling parameter the order is Three, Two, One, Zero, so
  // both states must be found at index 2.
  sel.stateMask = sel.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
  ASSERT_TRUE(SendMessageW(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByParamDescending)));
  EXPECT_EQ(Text(lv, 0), u"Three");
  EXPECT_EQ(Text(lv, 3), u"Zero");
  // The sub-item's text moves along with its item.
  EXPECT_EQ(Text(lv, 0, 1), u"3 KB");
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
  g_sortList = lv;
  ASSERT_TRUE(SendMessageW(lv, LVM_SORTITEMSEX, 0, reinterpret_cast<LPARAM>(ByTextOfIndex)));
  EXPECT_EQ(Text(lv, 0), u"One");
  EXPECT_EQ(Text(lv, 1), u"Three");
  EXPECT_EQ(Text(lv, 2), u"Two");
  EXPECT_EQ(Text(lv, 3), u"Zero");
  ASSERT_TRUE(SendMessageW(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(Inconsistent)));
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 4);
  // Without a comparison function the sort is refused.
  EXPECT_FALSE(SendMessageW(lv, LVM_SORTITEMS, 0, 0));
  // LVS_SORTASCENDING places new items by text.
  HWND sorted = Make(LVS_REPORT | LVS_SORTASCENDING);
  // Each item is inserted at index 0. The order that comes out is that of the texts, without
  // regard to case, and not the reverse of the insertion.
  for (const char16_t* t : {u"pear", u"Apple", u"fig"}) AddItem(sorted, 0, t);
  EXPECT_EQ(Text(sorted, 0), u"Apple");
  EXPECT_EQ(Text(sorted, 1), u"fig");
  EXPECT_EQ(Text(sorted, 2), u"pear");
}

TEST_F(UiControlsListView, HitTestsAgreeWithRectangles) {
  HWND lv = Report(0);
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  RECT hr{};
  GetWindowRect(header, &hr);
  const int headerH = hr.bottom - hr.top;
  ASSERT_GT(headerH, 0);
  // Rows stack under the header, each as wide as the columns.
  const RECT r0 = ItemRect(lv, 0, LVIR_BOUNDS), r1 = ItemRect(lv, 1, LVIR_BOUNDS);
  // Item rectangles are in client coordinates with the header included, so the first row starts at
  // the header's height and not at 0.
  EXPECT_EQ(r0.top, headerH);
  EXPECT_EQ(r1.top, r0.bottom);
  // The two columns, 100 and 80; the rest of the 300 pixels belongs to no row.
  EXPECT_EQ(r0.right - r0.left, 180);
  RECT sub{};
  // This message takes its input in the rectangle: top holds the column and left the part wanted.
  // Both are overwritten by the answer.
  sub.top = 1;
  sub.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&sub)));
  EXPECT_EQ(sub.left, 100);
  EXPECT_EQ(sub.right, 180);
  EXPECT_EQ(sub.top, r1.top);
  struct Case {
    POINT pt;
    UINT msg;
    int item, subItem;
    UINT flags;
  };
  // The middle of row 1. Column 0 spans 0 to 100 and column 1 spans 100 to 180, so in the table x
  // = 140 is on the sub-item and x = 250 on nothing. The view is 300 by 180, which puts x = 400 to
  // the right of it and y = -3 above it.
  const int y1 = (r1.top + r1.bottom) / 2;
  const RECT label1 = ItemRect(lv, 1, LVIR_LABEL);
  const Case cases[] = {
      {{label1.left + 5, y1}, LVM_HITTEST, 1, 0, LVHT_ONITEMLABEL},
      {{140, y1}, LVM_HITTEST, -1, 0, LVHT_NOWHERE},  // a sub-item without full-row select
      {{140, y1}, LVM_SUBITEMHITTEST, 1, 1, LVHT_ONITEMLABEL},
      {{250, y1}, LVM_SUBITEMHITTEST, -1, 0, LVHT_NOWHERE},  // right of the columns
      {{50, 170}, LVM_HITTEST, -1, 0, LVHT_NOWHERE},         // below the items
      {{50, -3}, LVM_HITTEST, -1, 0, LVHT_ABOVE},
      {{400, 20}, LVM_HITTEST, -1, 0, LVHT_TORIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pt.x) + "," + std::to_string(c.pt.y));
    LVHITTESTINFO ht{};
    ht.pt = c.pt;
    EXPECT_EQ(SendMessageW(lv, c.msg, 0, reinterpret_cast<LPARAM>(&ht)), c.item);
    // The answer and the iItem field must agree, and so must a miss: -1 in both, with sub-item 0.
    EXPECT_EQ(ht.iItem, c.item);
    EXPECT_EQ(ht.iSubItem, c.subItem);
    EXPECT_EQ(ht.flags, c.flags);
  }
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  LVHITTESTINFO ht{};
  ht.pt = POINT{140, y1};
  // The same point missed above. Full-row select makes the whole row part of the item.
  EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 1);
  // Ensuring the last of many items visible scrolls it in.
  for (int i = 4; i < 40; ++i) AddItem(lv, i, u"More");
  ASSERT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, 39, FALSE));
  const RECT last = ItemRect(lv, 39, LVIR_BOUNDS);
  RECT client{};
  GetClientRect(lv, &client);
  EXPECT_LE(last.bottom, client.bottom);
  // It is not enough for the row to be inside the client area; it must not lie under the header
  // either.
  EXPECT_GE(last.top, headerH);
  EXPECT_GT(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(UiControlsListView, NextItemsInsertMarksAndColumns) {
  HWND lv = Report();
  // One structure selects items 1 and 3, which the searches and the count of 2 below rely on.
  LVITEMW st{};
  st.stateMask = st.state = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
  SendMessageW(lv, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&st));
  struct Case {
    int start;
    UINT flags;
    int next;
  };
  // The search starts beside the given index and leaves it out itself: from 1 the next selected
  // item is 3. -1 starts before the first item, and 4, one past the end, is a valid start for
  // going backwards. -1 as an answer means nothing found.
  const Case cases[] = {{-1, LVNI_ALL, 0},       {0, LVNI_ALL, 1},       {3, LVNI_ALL, -1},
                        {-1, LVNI_SELECTED, 1},  {1, LVNI_SELECTED, 3},  {3, LVNI_SELECTED, -1},
                        {2, LVNI_BELOW, 3},      {2, LVNI_ABOVE, 1},     {0, LVNI_ABOVE, -1},
                        {3, LVNI_SELECTED | LVNI_ABOVE, 1}, {4, LVNI_SELECTED | LVNI_PREVIOUS, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(c.start), c.flags), c.next)
        << c.start << " " << c.flags;
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  // Insert marks: a wrong size is refused; -1 removes.
  LVINSERTMARK im{sizeof(im), LVIM_AFTER, 2, 0};
  ASSERT_TRUE(SendMessageW(lv, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&im)));
  // Starts with values that differ from what was set, so the checks below show that the message
  // filled them in. The size has to be right here too.
  LVINSERTMARK got{sizeof(got), 0, -1, 0};
  ASSERT_TRUE(SendMessageW(lv, LVM_GETINSERTMARK, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.iItem, 2);
  EXPECT_EQ(got.dwFlags, LVIM_AFTER);
  RECT mark{};
  ASSERT_TRUE(SendMessageW(lv, LVM_GETINSERTMARKRECT, 0, reinterpret_cast<LPARAM>(&mark)));
  // A mark after item 2 lies along that item's lower edge.
  EXPECT_EQ(mark.bottom, ItemRect(lv, 2, LVIR_BOUNDS).bottom);
  im.cbSize = 8;
  EXPECT_FALSE(SendMessageW(lv, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&im)));
  // Columns: widths, texts, the header follows.
  EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 1, 0), 80);
  // The width travels in the low word of lParam. The header is asked next, because it keeps a
  // width of its own that has to agree.
  ASSERT_TRUE(SendMessageW(lv, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(120, 0)));
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  HDITEMW hdi{};
  hdi.mask = HDI_WIDTH;
  ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&hdi)));
  EXPECT_EQ(hdi.cxy, 120);
  // The A form into a small buffer: "Name" and its terminator take five of the eight bytes.
  char text[8] = {};
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = text;
  col.cchTextMax = 8;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&col)));
  EXPECT_STREQ(text, "Name");
  EXPECT_EQ(col.cx, 100);
  EXPECT_FALSE(SendMessageW(lv, LVM_GETCOLUMNA, 5, reinterpret_cast<LPARAM>(&col)));
  // Dragging the header's divider resizes the column.
  RECT h1{};
  SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&h1));
  // Grabs the divider one pixel inside the first column's right edge, from 99 to 129. The 30
  // pixels make the width 130, and with the 120 set above a row is 250 wide.
  zv::ui::Drag(header, POINT{h1.right - 1, 5}, POINT{h1.right + 29, 5}, 3);
  EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), 130);
  EXPECT_EQ(ItemRect(lv, 0, LVIR_BOUNDS).right, 130 + 120);
}

TEST_F(UiControlsListView, FindItemsHotItemAndStringWidth) {
  HWND lv = Report();
  struct Case {
    int start;
    UINT flags;
    const char16_t* text;
    LPARAM param;
    int found;
  };
  // The start item is left out, so "two" is not found from 2 unless LVFI_WRAP brings the search
  // round to 2 again. A plain find needs the whole name ("Tw" fails), a partial one its beginning,
  // and both ignore case. Parameters are 100 + index, so 101 is item 1 and 7 belongs to none.
  const Case cases[] = {
      {-1, LVFI_STRING, u"two", 0, 2},          {2, LVFI_STRING, u"two", 0, -1},
      {2, LVFI_STRING | LVFI_WRAP, u"two", 0, 2}, {-1, LVFI_PARTIAL, u"T", 0, 2},
      {2, LVFI_PARTIAL, u"t", 0, 3},            {-1, LVFI_STRING, u"Tw", 0, -1},
      // A partial find matches an item's whole name too, and a text longer
      // than the name does not match it.
      {-1, LVFI_PARTIAL, u"two", 0, 2},         {-1, LVFI_PARTIAL, u"THREE", 0, 3},
      {0, LVFI_PARTIAL | LVFI_STRING, u"Zero", 0, -1}, {0, LVFI_PARTIAL | LVFI_WRAP, u"zero", 0, 0},
      {-1, LVFI_PARTIAL, u"Threes", 0, -1},     {-1, LVFI_SUBSTRING, u"One", 0, 1},
      {-1, LVFI_PARAM, nullptr, 101, 1},        {1, LVFI_PARAM, nullptr, 101, -1},
      {1, LVFI_PARAM | LVFI_WRAP, nullptr, 101, 1}, {-1, LVFI_PARAM, nullptr, 7, -1},
  };
  for (const Case& c : cases) {
    LVFINDINFOW fi{};
    fi.flags = c.flags;
    fi.psz = c.text;
    fi.lParam = c.param;
    EXPECT_EQ(SendMessageW(lv, LVM_FINDITEMW, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(&fi)), c.found)
        << c.start << " " << c.flags;
  }
  LVFINDINFOA fa{};
  fa.flags = LVFI_STRING;
  fa.psz = "THREE";
  EXPECT_EQ(SendMessageW(lv, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fa)), 3);
  // Hot item: the previous one answers; it follows deletions.
  EXPECT_EQ(SendMessageW(lv, LVM_SETHOTITEM, 2, 0), -1);
  EXPECT_EQ(SendMessageW(lv, LVM_GETHOTITEM, 0, 0), 2);
  SendMessageW(lv, LVM_DELETEITEM, 0, 0);
  // Deleting item 0 moves every later item down by one, and the hot item goes from 2 to 1 with its
  // item.
  EXPECT_EQ(SendMessageW(lv, LVM_GETHOTITEM, 0, 0), 1);
  // The width of a text in the list's font (the GUI font here).
  HDC dc = GetDC(lv);
  // Measures in the font the list view uses while it has been given none. The old object is
  // selected again before the DC goes back.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, u"Profile name", 12, &size);
  SelectObject(dc, old);
  ReleaseDC(lv, dc);
  EXPECT_GT(size.cx, 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(u"Profile name")), size.cx);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("Profile name")), size.cx);
  // An index past the end appends.
  EXPECT_EQ(AddItem(lv, 9999, u"Last"), 3);
}

TEST_F(UiControlsListView, CustomDrawStages) {
  HWND lv = Report();
  g_logCustomDraw = true;
  // The last item goes first, so that the second index still means the item intended. Two rows
  // keep the expected stage lists short.
  SendMessageW(lv, LVM_DELETEITEM, 3, 0);
  SendMessageW(lv, LVM_DELETEITEM, 2, 0);
  struct Case {
    const char* name;
    // Gives the parent's answer for a stage. The answer to one stage decides which stages follow,
    // so the expected list shows that the list view obeys it.
    std::function<LRESULT(DWORD)> answer;
    std::vector<std::string> stages;
  };
  // CDRF_NOTIFYITEMDRAW in answer to the first stage brings the item stages,
  // CDRF_NOTIFYSUBITEMDRAW in answer to an item brings one stage per column, and
  // CDRF_NOTIFYPOSTPAINT brings the matching end. An item answered with CDRF_SKIPDEFAULT gets no
  // further stage.
  const Case cases[] = {
      {"nothing asked", [](DWORD) { return CDRF_DODEFAULT; }, {"CD pre"}},
      {"items and the end",
       [](DWORD stage) {
         return stage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
       },
       {"CD pre", "CD item0", "CD item1", "CD post"}},
      {"sub-items, column 0 too, and their post-paints",
       [](DWORD stage) {
         if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
         if (stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
         if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_NOTIFYPOSTPAINT;
         return CDRF_DODEFAULT;
       },
       {"CD pre", "CD item0", "CD sub0.0", "CD subpost0.0", "CD sub0.1", "CD subpost0.1", "CD itempost0", "CD item1",
        "CD sub1.0", "CD subpost1.0", "CD sub1.1", "CD subpost1.1", "CD itempost1"}},
      {"an item the parent draws",
       [](DWORD stage) { return stage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_SKIPDEFAULT; },
       {"CD pre", "CD item0", "CD item1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_customDrawAnswer = c.answer;
    g_notes.clear();
    // Paints before it returns, so the notes are complete when they are read. Other notes that
    // arrive meanwhile are sorted out by their missing "CD ".
    RedrawWindow(lv, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<std::string> cd;
    for (const std::string& n : g_notes)
      if (n.rfind("CD ", 0) == 0) cd.push_back(n);
    EXPECT_EQ(cd, c.stages);
  }
}

TEST_F(UiControlsListView, DriverActsOnItemsAndReadsThem) {
  HWND lv = Report(LVS_EDITLABELS);
  // A mask of 0 means that the whole style value is taken, not that nothing changes.
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  zv::ui::ClickListViewItem(lv, 2);
  EXPECT_EQ(zv::ui::ListViewSelection(lv), (std::vector<int>{2}));
  Settle();
  // The click goes to the cell in column 1. It selects the item because of full-row select;
  // without that style a sub-item is no part of the item.
  zv::ui::ClickListViewItem(lv, 1, 1);  // the sub-item's cell, with full-row select
  EXPECT_EQ(zv::ui::ListViewSelection(lv), (std::vector<int>{1}));
  EXPECT_EQ(zv::ui::ListViewItemState(lv, 1, LVIS_FOCUSED), LVIS_FOCUSED);
  Settle();
  g_notes.clear();
  zv::ui::DoubleClickListViewItem(lv, 3);
  EXPECT_EQ(g_notes.back(), "ACTIVATE 3.0");
  Settle();
  g_notes.clear();
  zv::ui::RightClickListViewItem(lv, 0, 1);
  // (4096: the unchecked box's state image.)
  EXPECT_EQ(g_notes, (std::vector<std::string>{"CHANGING 3 4099>4097", "CHANGED 3 4099>4097", "CHANGING 3 4097>4096",
                                               "CHANGED 3 4097>4096", "CHANGING 0 4096>4099", "CHANGED 0 4096>4099",
                                               "RCLICK 0.1", "CONTEXTMENU"}));
  Settle();
  zv::ui::HoverListViewItem(lv, 2, 1);
  // Reads back where the pointer went and asks the list view what is there, so the check does not
  // rely on the driver's own reckoning.
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(lv, &cursor);
  LVHITTESTINFO ht{};
  ht.pt = cursor;
  EXPECT_EQ(SendMessageW(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 2);
  EXPECT_EQ(ht.iSubItem, 1);
  g_answers[LVN_ENDLABELEDITW] = TRUE;
  ASSERT_TRUE(zv::ui::EditListViewLabel(lv, 3, u"Tres"));
  EXPECT_EQ(zv::ui::ListViewItems(lv), (std::vector<std::u16string>{u"Zero", u"One", u"Two", u"Tres"}));
  // With false as the last argument the edit is started and cancelled. The call still succeeds,
  // and the label stays "Tres".
  ASSERT_TRUE(zv::ui::EditListViewLabel(lv, 3, u"Cancelled", false));
  EXPECT_EQ(zv::ui::ListViewItemText(lv, 3), u"Tres");
  EXPECT_EQ(zv::ui::ListViewItemText(lv, 3, 1), u"3 KB");
  EXPECT_EQ(zv::ui::ListViewItemCount(lv), 4);
  EXPECT_FALSE(zv::ui::ListViewChecked(lv, 0));
  zv::ui::Press(VK_SPACE);
  // The edits above left the focus on item 3, so Space checks that one.
  EXPECT_TRUE(zv::ui::ListViewChecked(lv, 3));
  g_answers[LVN_BEGINLABELEDITW] = TRUE;
  // When the parent refuses the beginning there is no edit control, and the driver says so instead
  // of typing elsewhere.
  EXPECT_FALSE(zv::ui::EditListViewLabel(lv, 2, u"No"));
}

// A snapshot of the parent with its children and pop-ups.
void ExpectGolden(HWND top, const char* name) { itemview_test::ExpectGolden("controls_listview", top, true, name); }

using itemview_test::Squares;

// A list view's state image k - 1 shows state index k: its check boxes
// have two images, and a state image list of the parent's shows image 0
// for index 1. (A tree view's image k shows index k.)
TEST_F(UiControlsListView, StateIndexOneShowsStateImageZero) {
  HWND lv = Report();
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(SendMessageW(lv, LVM_GETIMAGELIST, LVSIL_STATE, 0))),
            2);
  // The list view owns the image lists it is given.
  SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_STATE,
               reinterpret_cast<LPARAM>(Squares(16, {RGB(200, 0, 0), RGB(0, 140, 0), RGB(0, 0, 200)})));
  LVITEMW st{};
  st.stateMask = LVIS_STATEIMAGEMASK;
  // Index 2 on item 1 must show the second square, green. Item 0 still has index 1 from the check
  // boxes and must show the first, red.
  st.state = INDEXTOSTATEIMAGEMASK(2);
  ASSERT_TRUE(SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st)));
  for (const auto& [item, colour] : {std::pair{0, RGB(200, 0, 0)}, std::pair{1, RGB(0, 140, 0)}}) {
    // Eight pixels to the left of the icon's edge is the middle of a state image 16 wide.
    const RECT icon = ItemRect(lv, item, LVIR_ICON);  // just right of the state image
    EXPECT_EQ(itemview_test::PaintedAt(lv, POINT{icon.left - 8, (icon.top + icon.bottom) / 2}), colour) << item;
  }
}

TEST_F(UiControlsListView, GoldenReportWithGridCheckBoxesAndSortMark) {
  // The parent is made as large as the list view, so the picture holds nothing else.
  MakeParent(false, 240, 110);
  HWND lv = Make(LVS_REPORT | LVS_SHOWSELALWAYS, 240, 110);
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_SMALL,
               reinterpret_cast<LPARAM>(Squares(16, {RGB(200, 0, 0), RGB(0, 140, 0)})));
  AddColumn(lv, 0, u"Name", 110);
  AddColumn(lv, 1, u"Size", 70);
  const char16_t* names[] = {u"Alpha", u"Beta", u"Gamma"};
  for (int i = 0; i < 3; ++i) {
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = i;
    it.iImage = i % 2;
    it.pszText = const_cast<char16_t*>(names[i]);
    SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  SetSub(lv, 0, 1, u"12 KB");
  SetSub(lv, 1, 1, u"3 KB");
  LVITEMW st{};
  // Checks and selects item 1 in one message. The focus is not set and the list view has not been
  // given it, so LVS_SHOWSELALWAYS is what lets the selection show.
  st.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED;
  st.state = INDEXTOSTATEIMAGEMASK(2) | LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  HDITEMW hdi{};
  hdi.mask = HDI_FORMAT;
  // Reads the format first and adds the sort mark to it; writing the flag alone would drop the
  // column's alignment and text flags.
  SendMessageW(header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&hdi));
  hdi.fmt |= HDF_SORTUP;
  SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&hdi));
  LVINSERTMARK im{sizeof(im), LVIM_AFTER, 2, 0};
  SendMessageW(lv, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&im));
  ExpectGolden(parent, "report");
  // The handle is fetched while the list view exists, so that the list can be asked about once the
  // view is gone.
  HIMAGELIST small = reinterpret_cast<HIMAGELIST>(SendMessageW(lv, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  DestroyWindow(parent);
  parent = nullptr;
  EXPECT_EQ(ImageList_GetImageCount(small), 0);  // the list view destroyed it
}

TEST_F(UiControlsListView, GoldenIconViewAndDragImage) {
  MakeParent(false, 240, 130);
  HWND lv = Make(LVS_ICON | LVS_SHAREIMAGELISTS, 240, 130);
  HIMAGELIST large = Squares(32, {RGB(0, 0, 200), RGB(220, 160, 0), RGB(0, 150, 150)});
  SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large));
  const char16_t* names[] = {u"Printer", u"Folder", u"Tray", u"Fax"};
  for (int i = 0; i < 4; ++i) {
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = i;
    it.iImage = i % 3;
    it.pszText = const_cast<char16_t*>(names[i]);
    SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  // Arrows move over the grid of three cells a row: the first key focuses
  // item 0, down goes to the next row, right along it.
  SetFocus(lv);
  zv::ui::Press(VK_RIGHT);
  // With nothing focused, the first arrow key stops at item 0 instead of moving on from it.
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);
  zv::ui::Press(VK_DOWN);
  // Three cells in a row put item 3 under item 0. It is alone in its row, so Right has nowhere to
  // go from there.
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
  zv::ui::Press(VK_RIGHT);  // nothing to the right of the last item
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
  zv::ui::Press(VK_UP);
  zv::ui::Press(VK_RIGHT);
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
  ExpectGolden(parent, "icons");
  // The drag image of item 1 above the list view, as a drag shows it.
  POINT origin{};
  // The drag image is a new list that belongs to the caller, and origin receives the place where
  // its upper left corner would lie.
  HIMAGELIST drag = reinterpret_cast<HIMAGELIST>(SendMessageW(lv, LVM_CREATEDRAGIMAGE, 1, reinterpret_cast<LPARAM>(&origin)));
  ASSERT_NE(drag, nullptr);
  const RECT icon = ItemRect(lv, 1, LVIR_ICON);
  EXPECT_LE(origin.x, icon.left);
  ASSERT_TRUE(ImageList_BeginDrag(drag, 0, 0, 0));
  ASSERT_TRUE(ImageList_DragEnter(parent, 150, 60));
  ExpectGolden(parent, "drag_image");
  // The drag has to end before its image list is destroyed below.
  ImageList_EndDrag();
  ImageList_Destroy(drag);
  DestroyWindow(parent);
  parent = nullptr;
  // LVS_SHAREIMAGELISTS leaves the list with the caller, so it outlives the view and has to be
  // destroyed here.
  EXPECT_EQ(ImageList_GetImageCount(large), 3);  // shared: still ours
  ImageList_Destroy(large);
}

TEST_F(UiControlsListView, AParentMayEndTheListViewInsideAnyOfItsNotifications) {
  struct Case {
    const char* name;
    UINT code;
    std::function<void(HWND)> act;
  };
  // Each case names the notification during which the parent destroys the list view and the action
  // that brings it. What the list view still had to do for that action must then be given up
  // without touching the window's data.
  const Case cases[] = {
      {"a click's LVN_ITEMCHANGED", LVN_ITEMCHANGED, [](HWND lv) { zv::ui::ClickListViewItem(lv, 2); }},
      {"a click's LVN_ITEMCHANGING", LVN_ITEMCHANGING, [](HWND lv) { zv::ui::ClickListViewItem(lv, 2); }},
      {"a shift click's LVN_ITEMCHANGED", LVN_ITEMCHANGED,
       [](HWND lv) {
         // Item 3 is clicked with the mark on item 1, so several items change and the first
         // LVN_ITEMCHANGED has others still waiting behind it.
         zv::ui::KeyDown(VK_SHIFT);
         zv::ui::ClickListViewItem(lv, 3);
         zv::ui::KeyUp(VK_SHIFT);
       }},
      {"NM_CLICK", NM_CLICK, [](HWND lv) { zv::ui::ClickListViewItem(lv, 2); }},
      {"NM_DBLCLK", NM_DBLCLK, [](HWND lv) { zv::ui::DoubleClickListViewItem(lv, 2); }},
      {"LVN_KEYDOWN", LVN_KEYDOWN,
       [](HWND lv) {
         SetFocus(lv);
         zv::ui::Press(VK_DOWN);
       }},
      {"an arrow key's LVN_ITEMCHANGED", LVN_ITEMCHANGED,
       [](HWND lv) {
         SetFocus(lv);
         zv::ui::Press(VK_DOWN);
       }},
      {"the space bar's check LVN_ITEMCHANGED", LVN_ITEMCHANGED,
       [](HWND lv) {
         SetFocus(lv);
         zv::ui::Press(VK_SPACE);
       }},
      {"NM_RETURN", NM_RETURN,
       [](HWND lv) {
         SetFocus(lv);
         zv::ui::Press(VK_RETURN);
       }},
      {"LVN_BEGINLABELEDIT", LVN_BEGINLABELEDITW,
       [](HWND lv) { SendMessageW(lv, LVM_EDITLABELW, 1, 0); }},
      {"LVN_ENDLABELEDIT", LVN_ENDLABELEDITW, [](HWND lv) { zv::ui::EditListViewLabel(lv, 1, u"Renamed"); }},
      // Enter ends the edit, whose focus goes back to the list view.
      {"the NM_SETFOCUS at the end of a label edit", NM_SETFOCUS,
       [](HWND lv) {
         // Disarmed while the edit starts. The list view takes the focus itself then, and that
         // earlier NM_SETFOCUS would destroy it too soon; the one meant is sent when Enter closes
         // the edit.
         g_destroyOn = 0;
         ASSERT_NE(SendMessageW(lv, LVM_EDITLABELW, 1, 0), 0);
         g_destroyOn = NM_SETFOCUS;
         zv::ui::Press(VK_RETURN);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND lv = Make(LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS);
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    AddColumn(lv, 0, u"Name", 120);
    for (int i = 0; i < 5; ++i) AddItem(lv, i, i % 2 ? u"Odd" : u"Even");
    // Two selected and one focused: a new selection has several changes to tell.
    LVITEMW st{};
    st.stateMask = LVIS_SELECTED;
    st.state = LVIS_SELECTED;
    SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st));
    SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
    st.stateMask = LVIS_FOCUSED;
    st.state = LVIS_FOCUSED;
    SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
    // The selection mark on item 1 is where the Shift click starts its range.
    SendMessageW(lv, LVM_SETSELECTIONMARK, 0, 1);
    Settle();
    g_notes.clear();
    g_destroyed = false;
    // Armed after the preparation, which sends LVN_ITEMCHANGED itself and would otherwise set off
    // the destruction.
    g_destroyOn = c.code;
    c.act(lv);
    Settle();
    EXPECT_TRUE(g_destroyed);
    EXPECT_FALSE(IsWindow(lv));
    // Once its window is destroyed, the list view may send nothing more, even if the action had
    // further changes to tell.
    for (const std::string& n : g_notes) EXPECT_NE(n.rfind("after ", 0), 0u) << n;
    EXPECT_TRUE(IsWindow(parent));
    g_destroyOn = 0;
  }
}

}  // namespace

namespace {

// A report view whose rows do not all fit shows a vertical scroll bar over
// the rows (page = the whole rows shown); the bar scrolls by rows and pages,
// the wheel stops at the last page, and the bar goes when the rows fit
// again. LVS_NOSCROLL keeps it away.
TEST_F(UiControlsListView, ReportRowsThatDoNotFitGetAScrollBar) {
  HWND lv = Make(LVS_REPORT | LVS_NOCOLUMNHEADER, 200, 100);
  AddColumn(lv, 0, u"Name", 150);
  AddItem(lv, 0, u"Zero");
  AddItem(lv, 1, u"One");
  EXPECT_FALSE(GetWindowLongPtrW(lv, GWL_STYLE) & WS_VSCROLL);
  for (int i = 2; i < 20; ++i) AddItem(lv, i, u"More");
  ASSERT_TRUE(GetWindowLongPtrW(lv, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(lv, SB_VERT, &si));
  const RECT row = ItemRect(lv, 0, LVIR_BOUNDS);
  RECT client{};
  GetClientRect(lv, &client);
  // Whole rows only, since a row cut off at the bottom does not count for the page. There is no
  // header here to take off the height.
  const int rows = client.bottom / (row.bottom - row.top);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 19);
  EXPECT_EQ(static_cast<int>(si.nPage), rows);
  EXPECT_EQ(si.nPos, 0);
  SendMessageW(lv, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 1);
  SendMessageW(lv, WM_VSCROLL, SB_PAGEDOWN, 0);
  // A page moves by the number of whole rows. With 5 rows, for example, the top index would go 0,
  // 1, 6 and, at the bottom, 15, the last that still fills the view.
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 1 + rows);
  SendMessageW(lv, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 20 - rows);
  ASSERT_TRUE(GetScrollInfo(lv, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 20 - rows);
  // Ten notches of 120 towards the end, far more than is left; the position is already the last
  // and has to stay.
  SendMessageW(lv, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-1200)), 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 20 - rows);
  SendMessageW(lv, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 0);
  SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
  // One row fits again, so the bar must go although it was there before the deletion.
  AddItem(lv, 0, u"Alone");
  EXPECT_FALSE(GetWindowLongPtrW(lv, GWL_STYLE) & WS_VSCROLL);

  HWND fixed = Make(LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_NOSCROLL, 200, 60);
  AddColumn(fixed, 0, u"Name", 150);
  for (int i = 0; i < 20; ++i) AddItem(fixed, i, u"Row");
  EXPECT_FALSE(GetWindowLongPtrW(fixed, GWL_STYLE) & WS_VSCROLL);
}

}  // namespace

namespace {
TEST_F(UiControlsListView, IconSpacingSetsTheIconCells) {
  HWND lv = Make(LVS_ICON | LVS_AUTOARRANGE, 300, 180);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(AddItem(lv, i, u"Profile"), i);
  const RECT before = ItemRect(lv, 1, LVIR_BOUNDS);
  // The width of a cell is in the low word and its height in the high word. The old pair comes
  // back packed in the same way.
  const LRESULT old = SendMessageW(lv, LVM_SETICONSPACING, 0, MAKELPARAM(96, 84));
  // The previous answer is the default cell, the one item 1 stood in.
  EXPECT_EQ(LOWORD(static_cast<DWORD>(old)), before.left);
  // Cells of 96 by 84: three per row in 300 pixels, the fourth below.
  EXPECT_EQ(ItemRect(lv, 1, LVIR_BOUNDS).left, 96);
  EXPECT_EQ(ItemRect(lv, 2, LVIR_BOUNDS).left, 192);
  EXPECT_EQ(ItemRect(lv, 3, LVIR_BOUNDS).left, 0);
  EXPECT_EQ(ItemRect(lv, 3, LVIR_BOUNDS).top, 84);
  // -1 in both halves gives the default cell again.
  EXPECT_EQ(static_cast<DWORD>(SendMessageW(lv, LVM_SETICONSPACING, 0, MAKELPARAM(-1, -1))),
            static_cast<DWORD>(MAKELONG(96, 84)));
  EXPECT_EQ(ItemRect(lv, 1, LVIR_BOUNDS).left, before.left);
}

TEST_F(UiControlsListView, IconLabelsWiderThanTheirCellTakeTwoLines) {
  HWND lv = Make(LVS_ICON | LVS_AUTOARRANGE, 300, 180);
  // Cells 54 wide, so the second item's cell runs from 54 to 108, the limits checked for its label
  // below.
  SendMessageW(lv, LVM_SETICONSPACING, 0, MAKELPARAM(54, 80));
  ASSERT_EQ(AddItem(lv, 0, u"Draft"), 0);
  ASSERT_EQ(AddItem(lv, 1, u"Factory Defaults"), 1);
  const RECT shortLabel = ItemRect(lv, 0, LVIR_LABEL), longLabel = ItemRect(lv, 1, LVIR_LABEL);
  EXPECT_GT(longLabel.bottom - longLabel.top, shortLabel.bottom - shortLabel.top);
  // The wrapped label keeps to its cell.
  EXPECT_GE(longLabel.left, 54);
  EXPECT_LE(longLabel.right, 108);
}

TEST_F(UiControlsListView, IconViewsScrollByPixelsWithinTheirItems) {
  HWND lv = Make(LVS_ICON | LVS_AUTOARRANGE, 300, 180);
  SendMessageW(lv, LVM_SETICONSPACING, 0, MAKELPARAM(100, 80));
  // Nine items, three per row: three rows of 80 in 180 pixels.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(AddItem(lv, i, u"Profile"), i);
  // Starts at -1, so a message that wrote nothing would be noticed.
  POINT origin{-1, -1};
  EXPECT_TRUE(SendMessageW(lv, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&origin)));
  EXPECT_EQ(origin.y, 0);
  EXPECT_TRUE(SendMessageW(lv, LVM_SCROLL, 0, 40));
  SendMessageW(lv, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&origin));
  EXPECT_EQ(origin.y, 40);
  // The fourth item begins the second row at 80, and 40 pixels of scrolling bring it to 40.
  EXPECT_EQ(ItemRect(lv, 3, LVIR_BOUNDS).top, 40);
  // Not beyond the last row (its bottom at 240 meets the client's 180)...
  SendMessageW(lv, LVM_SCROLL, 0, 500);
  SendMessageW(lv, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&origin));
  // Three rows of 80 make 240, and 240 - 180 = 60 is as far as the view can go; the rest of the
  // 500 is ignored.
  EXPECT_EQ(origin.y, 60);
  // ...nor above the first.
  SendMessageW(lv, LVM_SCROLL, 0, -500);
  SendMessageW(lv, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&origin));
  EXPECT_EQ(origin.y, 0);
}
// An owner-drawn report view (LVS_OWNERDRAWFIXED) asks its parent for the
// row height (WM_MEASUREITEM of control type 102) and leaves each row's
// drawing to it (WM_DRAWITEM with the whole row, ODA_DRAWENTIRE, the
// selected state); the rows, hit tests and item rectangles follow the
// height the parent gave.
struct OwnerDrawSpy {
  // The structures are copied as they arrive, so measured holds what the list view asked and not
  // what the parent answered.
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  // The row height the parent answers. The test changes it between two questions.
  UINT height = 30;
};
// The way from the window procedure to the test's local record. It is set before the parent is
// made, because the list view asks for its height during creation, and cleared after the parent is
// destroyed; while it is null the messages take their default way.
OwnerDrawSpy* g_ownerSpy = nullptr;

LRESULT OwnerDrawParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_MEASUREITEM && g_ownerSpy) {
    auto* pMeasure = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    g_ownerSpy->measured.push_back(*pMeasure);
    pMeasure->itemHeight = g_ownerSpy->height;
    return TRUE;
  }
  if (msg == WM_DRAWITEM && g_ownerSpy) {
    const auto* pDraw = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    g_ownerSpy->drawn.push_back(*pDraw);
    // The selected row gets a different colour. The brush is made for each row and deleted as soon
    // as the row is filled.
    HBRUSH hBrush = CreateSolidBrush((pDraw->itemState & ODS_SELECTED) ? RGB(200, 0, 0) : RGB(0, 0, 200));
    FillRect(pDraw->hDC, &pDraw->rcItem, hBrush);
    DeleteObject(hBrush);
    return TRUE;
  }
  return DefWindowProcW(h, msg, w, l);
}

TEST(UiControlsListViewOwnerDraw, TheParentMeasuresAndDrawsTheRows) {
  OwnerDrawSpy spy;
  g_ownerSpy = &spy;
  WNDCLASSW wc{};
  wc.lpfnWndProc = OwnerDrawParentProc;
  wc.lpszClassName = u"ZvListViewOwnerDrawParent";
  RegisterClassW(&wc);
  HWND parent = CreateWindowExW(0, u"ZvListViewOwnerDrawParent", u"p", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND lv = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER |
                                                      LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED,
                            0, 0, 300, 180, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), nullptr, nullptr);
  ASSERT_NE(lv, nullptr);
  ASSERT_FALSE(spy.measured.empty()) << "asked when made";
  // 102 is ODT_LISTVIEW. CtlID repeats the child id given as the menu argument.
  EXPECT_EQ(spy.measured.back().CtlType, 102u);
  EXPECT_EQ(spy.measured.back().CtlID, 77u);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  // Narrower than the view, which is 300 wide, so the check on rcItem shows that a row is as wide
  // as its columns and not as the client area.
  col.cx = 245;
  SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  for (int i = 0; i < 3; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(u"row");
    item.lParam = 100 + i;
    SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  LVITEMW sel{};
  sel.stateMask = sel.state = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
  // Drops what was drawn while the items came in, so that the structures checked below show the
  // finished list.
  spy.drawn.clear();
  InvalidateRect(lv, nullptr, TRUE);
  UpdateWindow(lv);
  zv::ui::PumpUntilIdle();
  // At least one structure per row. The view may paint more than once, so the loop checks whatever
  // came and does not count exactly.
  ASSERT_GE(spy.drawn.size(), 3u);
  for (const DRAWITEMSTRUCT& d : spy.drawn) {
    SCOPED_TRACE(d.itemID);
    EXPECT_EQ(d.CtlType, 102u);
    EXPECT_EQ(d.CtlID, 77u);
    EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(d.hwndItem, lv);
    // Without a header row 0 starts at 0, so row 2 spans 60 to 90.
    EXPECT_EQ(d.rcItem.top, static_cast<LONG>(d.itemID) * 30);
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 30);
    EXPECT_EQ(d.rcItem.right - d.rcItem.left, 245);
    // itemData carries the item's own parameter, 100 for row 0.
    EXPECT_EQ(d.itemData, static_cast<ULONG_PTR>(100 + d.itemID));
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, d.itemID == 1u);
  }
  RECT rc{};
  rc.left = LVIR_BOUNDS;
  SendMessageW(lv, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc));
  EXPECT_EQ(rc.top, 60);
  EXPECT_EQ(rc.bottom, 90);
  LVHITTESTINFO hit{};
  hit.pt = POINT{100, 75};
  // y = 75 falls in the third row of 30 pixels, so hit tests use the parent's height as well.
  EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 2);
  // A new font asks again.
  spy.height = 24;
  const size_t asked = spy.measured.size();
  // A null font asks for the default one. It is still a font change, so the parent is asked for
  // the height again, and its new answer puts row 2 at 2 * 24 = 48.
  SendMessageW(lv, WM_SETFONT, 0, TRUE);
  EXPECT_GT(spy.measured.size(), asked);
  SendMessageW(lv, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc));
  EXPECT_EQ(rc.top, 48);
  DestroyWindow(parent);
  g_ownerSpy = nullptr;
}

}  // namespace

namespace {

// The rows follow the font's height as fonts come and go: a report view
// given one font after another has the rows of one made with the last.
TEST_F(UiControlsListView, RowsFollowTheFontAsItChanges) {
  HFONT small = CreateFontW(-15, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  HFONT large = CreateFontW(-24, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  // A second handle with the description of the small font. The view must follow the font's
  // measurements and not depend on having seen this handle before.
  HFONT smallAgain = CreateFontW(-15, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  ASSERT_NE(smallAgain, nullptr);
  HWND lv = Report();
  // Takes the top and the bottom of row 1. The top contains the header and row 0, so a header that
  // kept an old height would show as well.
  const auto rowOf = [](HWND v) {
    const RECT r = ItemRect(v, 1, LVIR_BOUNDS);
    return std::make_pair(r.top, r.bottom);
  };
  // A view given the font before anything is in it.
  const auto fresh = [&](HFONT font) {
    HWND v = Make(LVS_REPORT);
    SendMessageW(v, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    AddColumn(v, 0, u"Name", 100);
    AddItem(v, 0, u"Zero");
    AddItem(v, 1, u"One");
    Settle();
    const auto row = rowOf(v);
    DestroyWindow(v);
    return row;
  };
  const struct {
    const char* what;
    HFONT font;
  } steps[] = {{"a smaller font", small}, {"a larger font", large}, {"another of the smaller description", smallAgain}};
  std::vector<LONG> heights;
  for (const auto& s : steps) {
    const auto before = rowOf(lv);
    SendMessageW(lv, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), TRUE);
    const auto after = rowOf(lv);
    // The pair must change at each step, and then equal that of the fresh view, so neither a stale
    // height nor a wrong new one gets through.
    EXPECT_NE(after, before) << s.what;
    EXPECT_EQ(after, fresh(s.font)) << s.what;
    // Bottom less top leaves the row's own height, without the header above it.
    heights.push_back(after.second - after.first);
  }
  // The rows themselves, not only the header above them, follow the font.
  EXPECT_GT(heights[1], heights[0]) << "the larger font's rows";
  EXPECT_EQ(heights[2], heights[0]) << "the smaller description's rows";
  // The view goes before the fonts, as it still uses the last of them.
  DestroyWindow(lv);
  DeleteObject(small);
  DeleteObject(large);
  DeleteObject(smallAgain);
}

}  // namespace
