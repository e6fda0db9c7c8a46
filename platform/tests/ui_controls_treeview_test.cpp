// The TreeView class through its messages and as a user drives it: a table
// of messages and answers, the order of its notifications by mouse and keys
// (a spy on the parent), refusals, callback texts, label editing, sorting,
// hit tests, the A and W forms, and small golden pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commctrl.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "ui_item_view_test_util.h"

namespace {

using itemview_test::Settle;

// The log the tests compare, in order of arrival. These are globals because OnNotify is handed to
// RegisterParents as a template argument and so has no fixture to reach. RegisterParents gets this
// log's address too, and that is how entries OnNotify cannot produce, such as CONTEXTMENU, get in.
std::vector<std::string> g_notes;
// The parent's reply by notification code, looked up as the last act of OnNotify. The A and W
// forms have different codes, so an answer set for one does not apply to the other.
std::map<UINT, LRESULT> g_answers;
// Item names for the log, set when an item is inserted and not changed afterwards. An item
// relabelled from Favourites to Starred is still logged as Favourites, and a deleted item can
// still be named in its own deletion notice.
std::map<HTREEITEM, std::string> g_names;
// Called for TVN_GETDISPINFO(A/W) with the record.
std::function<void(NMHDR*)> g_dispInfo;
// Called for every notification after it is logged.
std::function<void(NMHDR*)> g_onNotify;
// Off unless a test is about custom draw. Otherwise each repaint would put its stages between the
// notifications being compared.
bool g_logCustomDraw = false;
// Gives the reply to a custom draw notification from its draw stage. Custom draw does not use
// g_answers, since one code covers all stages and each may need a different reply.
std::function<LRESULT(DWORD)> g_customDrawAnswer;

// A dash means no item and a question mark a handle that was never named. The entry "SELCHANGINGW
// 1 ->Beta" therefore reads as action 1, no old item ("-"), the separator ">", and the new item
// Beta.
std::string Name(HTREEITEM h) {
  if (!h) return "-";
  auto it = g_names.find(h);
  return it == g_names.end() ? "?" : it->second;
}

// The names keep the A or W ending, so a comparison of the log also fails when the tree sends the
// right notification in the wrong character form.
std::string CodeName(UINT code) {
  static const std::map<UINT, std::string> names = {
      {TVN_SELCHANGINGW, "SELCHANGINGW"},       {TVN_SELCHANGINGA, "SELCHANGINGA"},
      {TVN_SELCHANGEDW, "SELCHANGEDW"},         {TVN_SELCHANGEDA, "SELCHANGEDA"},
      {TVN_ITEMEXPANDINGW, "EXPANDINGW"},       {TVN_ITEMEXPANDINGA, "EXPANDINGA"},
      {TVN_ITEMEXPANDEDW, "EXPANDEDW"},         {TVN_ITEMEXPANDEDA, "EXPANDEDA"},
      {TVN_BEGINDRAGW, "BEGINDRAGW"},           {TVN_BEGINDRAGA, "BEGINDRAGA"},
      {TVN_BEGINRDRAGW, "BEGINRDRAGW"},         {TVN_DELETEITEMW, "DELETEW"},
      {TVN_DELETEITEMA, "DELETEA"},             {TVN_BEGINLABELEDITW, "BEGINEDITW"},
      {TVN_BEGINLABELEDITA, "BEGINEDITA"},      {TVN_ENDLABELEDITW, "ENDEDITW"},
      {TVN_ENDLABELEDITA, "ENDEDITA"},          {TVN_GETDISPINFOW, "DISPINFOW"},
      {TVN_GETDISPINFOA, "DISPINFOA"},          {TVN_KEYDOWN, "KEYDOWN"},
      {NM_CLICK, "CLICK"},                      {NM_DBLCLK, "DBLCLK"},
      {NM_RCLICK, "RCLICK"},                    {NM_SETFOCUS, "SETFOCUS"},
      {NM_KILLFOCUS, "KILLFOCUS"},              {NM_RETURN, "RETURN"},
  };
  return itemview_test::NameOf(names, code);
}

// The item handle travels in dwItemSpec and has a meaning only in the item stages, so only those
// print it. The level follows the name in the prepaint entry: a root item gives "item Printers 0",
// a child "item Home 1".
std::string StageName(const NMTVCUSTOMDRAW& cd) {
  const HTREEITEM item = reinterpret_cast<HTREEITEM>(cd.nmcd.dwItemSpec);
  switch (cd.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return "pre";
    case CDDS_POSTPAINT: return "post";
    case CDDS_ITEMPREPAINT: return "item " + Name(item) + " " + std::to_string(cd.iLevel);
    case CDDS_ITEMPOSTPAINT: return "itempost " + Name(item);
    default: return "?";
  }
}

// The parent's side of the conversation. A notification becomes one line of text, is logged, is
// shown to the test's g_onNotify hook and gets its reply from g_answers. Because logging comes
// before the hook, whatever the hook adds or causes stands after the notification that triggered
// it, and a reply the hook sets in g_answers still counts for this notification.
LRESULT OnNotify(LPARAM l) {
  auto* hdr = reinterpret_cast<NMHDR*>(l);
  const UINT code = hdr->code;
  // Custom draw leaves here with its own log switch and its own replies, so g_onNotify and
  // g_answers are not consulted for it.
  if (code == NM_CUSTOMDRAW) {
    const auto* cd = reinterpret_cast<const NMTVCUSTOMDRAW*>(l);
    return itemview_test::NoteCustomDraw(g_notes, g_logCustomDraw, g_customDrawAnswer, cd->nmcd.dwDrawStage,
                                         [&] { return StageName(*cd); });
  }
  std::string note = CodeName(code);
  switch (code) {
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGINGA:
    case TVN_SELCHANGEDW:
    case TVN_SELCHANGEDA: {
      // Reading the A form through the W structure works because only the action and the item
      // handles are used. The two structures differ in the character type their text pointers
      // point to, not in their layout.
      const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(l);
      note += " " + std::to_string(nm->action) + " " + Name(nm->itemOld.hItem) + ">" + Name(nm->itemNew.hItem);
      break;
    }
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDEDW:
    case TVN_ITEMEXPANDEDA:
    case TVN_BEGINDRAGW:
    case TVN_BEGINDRAGA:
    case TVN_BEGINRDRAGW: {
      const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(l);
      note += " " + std::to_string(nm->action) + " " + Name(nm->itemNew.hItem);
      break;
    }
    case TVN_DELETEITEMW:
    // A deletion describes its item in itemOld, while the expansion and drag notifications above
    // use itemNew.
    case TVN_DELETEITEMA: note += " " + Name(reinterpret_cast<const NMTREEVIEWW*>(l)->itemOld.hItem); break;
    case TVN_KEYDOWN: note += " " + std::to_string(reinterpret_cast<const NMTVKEYDOWN*>(l)->wVKey); break;
    case TVN_GETDISPINFOW:
    case TVN_GETDISPINFOA: {
      const auto* nm = reinterpret_cast<const NMTVDISPINFOW*>(l);
      // The mask tells what the tree asked for: m64 is a request for the child count and m2 one
      // for the image. It is read before the hook runs, so a TVIF_DI_SETITEM flag added by the
      // hook does not show in the log.
      note += " " + Name(nm->item.hItem) + " m" + std::to_string(nm->item.mask);
      // The hook gets the tree's own record and answers by writing into it, so it has to run
      // before this function returns. It also runs before the entry is logged, so notifications it
      // causes would be logged ahead of this one.
      if (g_dispInfo) g_dispInfo(hdr);
      break;
    }
    case TVN_BEGINLABELEDITW:
    case TVN_BEGINLABELEDITA: note += " " + Name(reinterpret_cast<const NMTVDISPINFOW*>(l)->item.hItem); break;
    // Unlike the other pairs, the two end-of-edit forms need separate cases, because here the text
    // itself is read and its characters differ in size. A cancelled edit has a null text pointer
    // and is logged as "(null)".
    case TVN_ENDLABELEDITW: {
      const auto* nm = reinterpret_cast<const NMTVDISPINFOW*>(l);
      note += " " + Name(nm->item.hItem) + " " + itemview_test::EditedText(nm->item.pszText);
      break;
    }
    case TVN_ENDLABELEDITA: {
      const auto* nm = reinterpret_cast<const NMTVDISPINFOA*>(l);
      note += " " + Name(nm->item.hItem) + " " + itemview_test::EditedText(nm->item.pszText);
      break;
    }
    default: break;
  }
  g_notes.push_back(note);
  // The hook may destroy the tree view that sent the record. After it returns only the copied code
  // is used, and hdr is not read again.
  if (g_onNotify) g_onNotify(hdr);
  return itemview_test::AnswerFor(g_answers, code);
}

using Notes = std::vector<std::string>;

// The label-editing and deletion notifications only.
Notes EditNotes() {
  // A search with rfind from position 0 matches only at the start, so a label that happens to
  // contain DELETE is not picked up. Leaving off the last letter of the names lets the A and W
  // forms both pass.
  Notes out;
  for (const std::string& n : g_notes)
    if (n.rfind("BEGINEDIT", 0) == 0 || n.rfind("ENDEDIT", 0) == 0 || n.rfind("DELETE", 0) == 0) out.push_back(n);
  return out;
}

// Holds what the tests share: a spying parent window, one or more trees under it and the handles
// of the sample items. The parent is made by the first Make call and not in SetUp, because the
// test chooses there whether it is an ANSI or a Unicode window and how large it is.
class UiControlsTreeView : public ::testing::Test {
 protected:
  void SetUp() override {
    // A window class name can be registered only once in a process, while SetUp runs for each
    // test. The static keeps the first result for all later tests.
    static const bool registered =
        itemview_test::RegisterParents<OnNotify, &g_notes>(u"ZvTreeViewParentW", "ZvTreeViewParentA");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // window class.
    ASSERT_TRUE(registered);
    // The log and the hooks are globals and outlive a test, so what the previous one left must be
    // dropped here.
    g_notes.clear();
    g_answers.clear();
    g_names.clear();
    g_dispInfo = nullptr;
    g_onNotify = nullptr;
    g_logCustomDraw = false;
    g_customDrawAnswer = nullptr;
  }
  void TearDown() override {
    // The hooks come before the window on purpose. They capture locals of a test body that has
    // already returned, and destroying the window can still send notifications to the parent.
    g_onNotify = nullptr;
    g_dispInfo = nullptr;
    if (parent) DestroyWindow(parent);
  }
  HWND Make(DWORD style, bool ansi = false, int cx = 160, int cy = 120) {
    // A second call in the same test puts its tree into the parent that is already there. The ansi
    // flag therefore counts only in the first call, and so does the part that cx and cy play in
    // the parent's size.
    if (!parent) {
      parent = itemview_test::MakeParent(u"ZvTreeViewParentW", "ZvTreeViewParentA", ansi, cx + 20, cy + 20);
      EXPECT_NE(parent, nullptr);
    }
    // The tree is created through the W function whatever the ansi flag says. Whether it notifies
    // in A or W form is settled by the parent's kind, which is what AnsiParentGetsAnsiForms relies
    // on.
    HWND tv = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, cx, cy, parent,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(9)), nullptr, nullptr);
    EXPECT_NE(tv, nullptr);
    return tv;
  }
  static HTREEITEM Add(HWND tv, HTREEITEM parentItem, const char16_t* text, HTREEITEM after = TVI_LAST,
                       LPARAM param = 0) {
    // Inserts one item and names it for the log. A refused insertion gives null and leaves the
    // names alone, so tests can check the result directly.
    TVINSERTSTRUCTW in{};
    in.hParent = parentItem;
    in.hInsertAfter = after;
    in.item.mask = TVIF_TEXT | TVIF_PARAM;
    in.item.pszText = const_cast<char16_t*>(text);
    in.item.lParam = param;
    HTREEITEM h = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
    // LPSTR_TEXTCALLBACKW is a marker and not a real string, so converting it would read from a
    // bad address. Items with callback text are named by the test itself.
    if (h && text != LPSTR_TEXTCALLBACKW) g_names[h] = zv::Utf16ToUtf8(text);
    return h;
  }
  // The start item may be left out for relations that need none, such as the root, the caret or
  // the first visible row.
  static HTREEITEM Next(HWND tv, UINT code, HTREEITEM from = nullptr) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
  }
  static std::u16string Text(HWND tv, HTREEITEM h) { return zv::ui::TreeViewItemText(tv, h); }
  // Gives the item the state image of this index; the answer.
  static bool SetStateIndex(HWND tv, HTREEITEM h, int index) {
    // The index is stored in bits 12 to 15 of the state, so index 2 becomes 0x2000. The state mask
    // confines the change to those bits, and the item's selected and expanded flags stay as they
    // are.
    TVITEMW it{};
    it.mask = TVIF_STATE;
    it.hItem = h;
    it.state = INDEXTOSTATEIMAGEMASK(index);
    it.stateMask = TVIS_STATEIMAGEMASK;
    return SendMessageW(tv, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)) != 0;
  }
  static RECT ItemRect(HWND tv, HTREEITEM h, bool textOnly) {
    RECT r{};
    // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle it is about to
    // fill. memcpy puts it there without reading a RECT as another type. The tree then overwrites
    // it with the answer, so the handle has to be written again for each call.
    std::memcpy(&r, &h, sizeof(h));
    EXPECT_TRUE(SendMessageW(tv, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  // Printers (Alpha, Beta, Gamma), Favourites (Home).
  HWND Sample(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, bool ansi = false) {
    // Leaves six items in two collapsed groups, nothing selected and an empty log. Tests that
    // count rows or compare notes start from exactly this state. A second call overwrites the item
    // handles below with those of the new tree.
    HWND tv = Make(style, ansi);
    printers = Add(tv, TVI_ROOT, u"Printers");
    alpha = Add(tv, printers, u"Alpha");
    beta = Add(tv, printers, u"Beta");
    gamma = Add(tv, printers, u"Gamma");
    favourites = Add(tv, TVI_ROOT, u"Favourites");
    home = Add(tv, favourites, u"Home");
    Settle();
    g_notes.clear();
    return tv;
  }

  // As a member it exists before SetUp runs and is destroyed after TearDown, so all windows of a
  // test live under the manual clock.
  zv::clock::ScopedManualClock clock_;
  HWND parent = nullptr;
  // These belong to the tree of the latest Sample call and become stale once that tree or the item
  // is gone. In tests that call only Make they stay null.
  HTREEITEM printers = nullptr, alpha = nullptr, beta = nullptr, gamma = nullptr, favourites = nullptr,
            home = nullptr;
};

TEST_F(UiControlsTreeView, MessagesAndAnswers) {
  HWND tv = Sample();
  // Read before the table is built, because a row there changes the height and expects this value
  // back as the old one.
  const LRESULT defaultHeight = SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0);
  struct Case {
    const char* what;
    LRESULT got;
    LRESULT want;
  };
  // The messages are sent while the array is being filled, from top to bottom, so the order of the
  // rows matters. The "collapse again" row fails only because the row before it has collapsed the
  // item, and the "indent" row reads the 24 set just above it. A new row that changes the state
  // affects all rows after it.
  const Case cases[] = {
      {"count", SendMessageW(tv, TVM_GETCOUNT, 0, 0), 6},
      {"root", reinterpret_cast<LRESULT>(Next(tv, TVGN_ROOT)), reinterpret_cast<LRESULT>(printers)},
      {"next root", reinterpret_cast<LRESULT>(Next(tv, TVGN_NEXT, printers)), reinterpret_cast<LRESULT>(favourites)},
      {"last root's next", reinterpret_cast<LRESULT>(Next(tv, TVGN_NEXT, favourites)), 0},
      {"previous", reinterpret_cast<LRESULT>(Next(tv, TVGN_PREVIOUS, gamma)), reinterpret_cast<LRESULT>(beta)},
      {"first's previous", reinterpret_cast<LRESULT>(Next(tv, TVGN_PREVIOUS, alpha)), 0},
      {"parent", reinterpret_cast<LRESULT>(Next(tv, TVGN_PARENT, beta)), reinterpret_cast<LRESULT>(printers)},
      {"root's parent", reinterpret_cast<LRESULT>(Next(tv, TVGN_PARENT, printers)), 0},
      {"child", reinterpret_cast<LRESULT>(Next(tv, TVGN_CHILD, printers)), reinterpret_cast<LRESULT>(alpha)},
      {"child of TVI_ROOT", reinterpret_cast<LRESULT>(Next(tv, TVGN_CHILD, TVI_ROOT)),
       reinterpret_cast<LRESULT>(printers)},
      {"first visible", reinterpret_cast<LRESULT>(Next(tv, TVGN_FIRSTVISIBLE)), reinterpret_cast<LRESULT>(printers)},
      // Collapsed: the next shown row after Printers is Favourites.
      {"next visible", reinterpret_cast<LRESULT>(Next(tv, TVGN_NEXTVISIBLE, printers)),
       reinterpret_cast<LRESULT>(favourites)},
      {"hidden item's next visible", reinterpret_cast<LRESULT>(Next(tv, TVGN_NEXTVISIBLE, alpha)), 0},
      {"caret", reinterpret_cast<LRESULT>(Next(tv, TVGN_CARET)), 0},
      {"drop highlight", reinterpret_cast<LRESULT>(Next(tv, TVGN_DROPHILITE)), 0},
      // Expanding: childless items fail; a second expansion succeeds; a
      // second collapse fails.
      {"expand childless", SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(alpha)), FALSE},
      {"expand", SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers)), TRUE},
      {"expand again", SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers)), TRUE},
      {"state expanded",
       SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(printers), TVIS_EXPANDED | TVIS_EXPANDEDONCE),
       TVIS_EXPANDED | TVIS_EXPANDEDONCE},
      {"next visible expanded", reinterpret_cast<LRESULT>(Next(tv, TVGN_NEXTVISIBLE, printers)),
       reinterpret_cast<LRESULT>(alpha)},
      {"last visible", reinterpret_cast<LRESULT>(Next(tv, TVGN_LASTVISIBLE)), reinterpret_cast<LRESULT>(favourites)},
      {"collapse", SendMessageW(tv, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(printers)), TRUE},
      {"collapse again", SendMessageW(tv, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(printers)), FALSE},
      {"toggle", SendMessageW(tv, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(favourites)), TRUE},
      {"toggled open", SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(favourites), TVIS_EXPANDED),
       TVIS_EXPANDED},
      {"select", SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(home)), TRUE},
      {"caret after select", reinterpret_cast<LRESULT>(Next(tv, TVGN_CARET)), reinterpret_cast<LRESULT>(home)},
      {"selected state", SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(home), TVIS_SELECTED),
       TVIS_SELECTED},
      {"drop highlight set", SendMessageW(tv, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(beta)), TRUE},
      {"drop highlight item", reinterpret_cast<LRESULT>(Next(tv, TVGN_DROPHILITE)), reinterpret_cast<LRESULT>(beta)},
      {"indent default", SendMessageW(tv, TVM_GETINDENT, 0, 0), 19},
      {"set indent", SendMessageW(tv, TVM_SETINDENT, 24, 0), 0},
      {"indent", SendMessageW(tv, TVM_GETINDENT, 0, 0), 24},
      {"set item height answers the old", SendMessageW(tv, TVM_SETITEMHEIGHT, 20, 0), defaultHeight},
      {"item height", SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0), 20},
      {"odd height rounds down", (SendMessageW(tv, TVM_SETITEMHEIGHT, 21, 0), SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0)),
       20},
      {"background default", SendMessageW(tv, TVM_SETBKCOLOR, 0, RGB(1, 2, 3)), -1},
      {"background", SendMessageW(tv, TVM_GETBKCOLOR, 0, 0), RGB(1, 2, 3)},
      {"text colour default", SendMessageW(tv, TVM_SETTEXTCOLOR, 0, RGB(4, 5, 6)), -1},
      {"text colour old", SendMessageW(tv, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(-1)), RGB(4, 5, 6)},
      {"no edit control", SendMessageW(tv, TVM_GETEDITCONTROL, 0, 0), 0},
      {"end edit without one", SendMessageW(tv, TVM_ENDEDITLABELNOW, 0, 0), FALSE},
      {"unknown image list", SendMessageW(tv, TVM_SETIMAGELIST, 1, 0), 0},
  };
  // By now all messages have been sent, so a wrong answer in one row is reported by its name and
  // does not keep the other rows from being checked.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  // Items and their fields.
  TVITEMW it{};
  char16_t buf[32] = {};
  it.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE | TVIF_HANDLE;
  it.hItem = printers;
  // Only the bits in this mask are reported. Printers was expanded and collapsed again in the
  // table, and TVIS_EXPANDEDONCE still being set shows that the flag survives a collapse.
  it.stateMask = TVIS_EXPANDEDONCE;
  it.pszText = reinterpret_cast<LPWSTR>(buf);
  it.cchTextMax = 5;
  ASSERT_TRUE(SendMessageW(tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(std::u16string(buf), u"Prin");  // at most the buffer less one
  EXPECT_EQ(it.cChildren, 1);
  EXPECT_EQ(it.state, TVIS_EXPANDEDONCE);
  // The new mask leaves out the state and the child count, so the set changes neither. cchTextMax
  // is still 5 from the read above, yet all 18 characters are stored: the limit describes a buffer
  // to be filled and not a text being set.
  it.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it.pszText = const_cast<char16_t*>(u"Printers and faxes");
  it.lParam = 77;
  it.iImage = 3;
  it.iSelectedImage = 4;
  ASSERT_TRUE(SendMessageW(tv, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(Text(tv, printers), u"Printers and faxes");
  TVITEMW back{};
  back.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  back.hItem = printers;
  ASSERT_TRUE(SendMessageW(tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&back)));
  EXPECT_EQ(back.lParam, 77);
  EXPECT_EQ(back.iImage, 3);
  EXPECT_EQ(back.iSelectedImage, 4);

  // Inserting first, last and after an item.
  HTREEITEM zero = Add(tv, printers, u"Zero", TVI_FIRST);
  HTREEITEM betaTwo = Add(tv, printers, u"Beta 2", beta);
  EXPECT_EQ(Next(tv, TVGN_CHILD, printers), zero);
  EXPECT_EQ(Next(tv, TVGN_NEXT, beta), betaTwo);
  EXPECT_EQ(Next(tv, TVGN_NEXT, betaTwo), gamma);
  // A parent handle the tree never gave out is refused. The count of 8, six items and the two just
  // added, confirms that nothing slipped in.
  EXPECT_EQ(Add(reinterpret_cast<HWND>(tv), reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(0x1234)), u"x"),
            nullptr);
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 8);

  // Deleting an item takes its children; a stale handle finds nothing.
  EXPECT_TRUE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(favourites)));
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 6);
  EXPECT_FALSE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(home)));
  TVITEMW stale{};
  stale.mask = TVIF_PARAM;
  stale.hItem = home;
  EXPECT_FALSE(SendMessageW(tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&stale)));
  // TVI_ROOT stands for the whole tree here and empties it.
  EXPECT_TRUE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Next(tv, TVGN_ROOT), nullptr);
}

// The steps share one tree, so each starts from the expansion and selection the last one left. The
// number in a selection note tells the cause: 1 for the clicks here, 2 for the keys in
// NotificationOrderByKeys and 0 for changes made by message. In an expansion note 2 means opening
// and 1 closing.
TEST_F(UiControlsTreeView, NotificationOrderByMouse) {
  HWND tv = Sample();
  SetFocus(tv);
  // Taking the focus notifies the parent as well. Letting that pass and clearing the log keeps it
  // out of the first comparison.
  Settle();
  g_notes.clear();
  // The button toggles the item; the user always gets both notifications.
  zv::ui::ClickTreeViewButton(tv, printers);
  Settle();
  EXPECT_EQ(g_notes, (Notes{"EXPANDINGW 2 Printers", "EXPANDEDW 2 Printers"}));
  g_notes.clear();
  // NM_CLICK comes before the selection changes.
  zv::ui::ClickTreeViewItem(tv, beta);
  Settle();
  EXPECT_EQ(g_notes, (Notes{"CLICK", "SELCHANGINGW 1 ->Beta", "SELCHANGEDW 1 ->Beta"}));
  g_notes.clear();
  zv::ui::ClickTreeViewItem(tv, gamma);
  Settle();
  EXPECT_EQ(g_notes, (Notes{"CLICK", "SELCHANGINGW 1 Beta>Gamma", "SELCHANGEDW 1 Beta>Gamma"}));
  g_notes.clear();
  // A double click on a parent's label toggles it.
  zv::ui::DoubleClickTreeViewItem(tv, favourites);
  Settle();
  EXPECT_EQ(g_notes, (Notes{"CLICK", "SELCHANGINGW 1 Gamma>Favourites", "SELCHANGEDW 1 Gamma>Favourites", "DBLCLK",
                            "EXPANDINGW 2 Favourites", "EXPANDEDW 2 Favourites"}));
  g_notes.clear();
  // A right click: NM_RCLICK, then the context menu.
  zv::ui::RightClickTreeViewItem(tv, alpha);
  Settle();
  EXPECT_EQ(g_notes, (Notes{"RCLICK", "CONTEXTMENU"}));
  g_notes.clear();
  // Collapsing the selected item's parent moves the selection to it.
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(home));
  g_notes.clear();
  // Favourites is open since the double click, so its button closes it. The selection moves only
  // after the collapse is complete, and its action is 0 although a click started it, because the
  // tree and not the user chose the new item.
  zv::ui::ClickTreeViewButton(tv, favourites);
  Settle();
  EXPECT_EQ(g_notes, (Notes{"EXPANDINGW 1 Favourites", "EXPANDEDW 1 Favourites", "SELCHANGINGW 0 Home>Favourites",
                            "SELCHANGEDW 0 Home>Favourites"}));
  g_notes.clear();
  // Dragging an item four pixels starts a drag instead of a click.
  const POINT p = zv::ui::TreeViewItemPoint(tv, alpha);
  // The move of 10 pixels each way is well past the threshold, and the absence of CLICK in the log
  // shows that the press became a drag.
  zv::ui::Drag(tv, p, POINT{p.x + 10, p.y + 10}, 2);
  Settle();
  EXPECT_EQ(g_notes, (Notes{"BEGINDRAGW 0 Alpha"}));
}

TEST_F(UiControlsTreeView, FullRowSelectTakesClicksBesideTheLabel) {
  // Both rounds click the same kind of point, 20 pixels to the right of the label. Only with
  // TVS_FULLROWSELECT does it select the item.
  for (DWORD extra : {0u, static_cast<DWORD>(TVS_FULLROWSELECT)}) {
    HWND tv = Sample(TVS_HASBUTTONS | extra);
    SetFocus(tv);
    Settle();
    const RECT label = ItemRect(tv, favourites, true);
    zv::ui::Click(tv, POINT{label.right + 20, (label.top + label.bottom) / 2});
    Settle();
    EXPECT_EQ(zv::ui::TreeViewSelection(tv), extra ? favourites : nullptr) << extra;
    // The parent stays for the next round, and Make places each tree at its top left corner.
    // Without this the second tree would lie over the first.
    DestroyWindow(tv);
  }
}

TEST_F(UiControlsTreeView, NoDragWithDisabledDragDrop) {
  HWND tv = Sample(TVS_HASBUTTONS | TVS_DISABLEDRAGDROP);
  // Alpha needs a visible row to be dragged from. The log is cleared afterwards because this
  // expansion notifies too.
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers));
  SetFocus(tv);
  Settle();
  g_notes.clear();
  const POINT p = zv::ui::TreeViewItemPoint(tv, alpha);
  zv::ui::Drag(tv, p, POINT{p.x + 10, p.y + 10}, 2);
  Settle();
  // Neither a drag nor a click is reported for the same movement that starts a drag in
  // NotificationOrderByMouse.
  EXPECT_EQ(g_notes, Notes{});
}

TEST_F(UiControlsTreeView, NotificationOrderByKeys) {
  HWND tv = Sample();
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(printers));
  SetFocus(tv);
  Settle();
  g_notes.clear();
  struct Step {
    BYTE vk;
    Notes notes;
  };
  // The selection carries from row to row. The first Right opens Printers and the second enters
  // it; the first Left goes from Gamma to its parent and the second closes it. End stops at
  // Favourites because Home is hidden in it. The Home key changes nothing, since Printers is
  // already selected, and so logs the key alone.
  const Step steps[] = {
      {VK_RIGHT, {"KEYDOWN 39", "EXPANDINGW 2 Printers", "EXPANDEDW 2 Printers"}},
      {VK_RIGHT, {"KEYDOWN 39", "SELCHANGINGW 2 Printers>Alpha", "SELCHANGEDW 2 Printers>Alpha"}},
      {VK_DOWN, {"KEYDOWN 40", "SELCHANGINGW 2 Alpha>Beta", "SELCHANGEDW 2 Alpha>Beta"}},
      {VK_END, {"KEYDOWN 35", "SELCHANGINGW 2 Beta>Favourites", "SELCHANGEDW 2 Beta>Favourites"}},
      {VK_ADD, {"KEYDOWN 107", "EXPANDINGW 2 Favourites", "EXPANDEDW 2 Favourites"}},
      {VK_SUBTRACT, {"KEYDOWN 109", "EXPANDINGW 1 Favourites", "EXPANDEDW 1 Favourites"}},
      {VK_UP, {"KEYDOWN 38", "SELCHANGINGW 2 Favourites>Gamma", "SELCHANGEDW 2 Favourites>Gamma"}},
      {VK_LEFT, {"KEYDOWN 37", "SELCHANGINGW 2 Gamma>Printers", "SELCHANGEDW 2 Gamma>Printers"}},
      {VK_LEFT, {"KEYDOWN 37", "EXPANDINGW 1 Printers", "EXPANDEDW 1 Printers"}},
      {VK_HOME, {"KEYDOWN 36"}},
      {VK_MULTIPLY, {"KEYDOWN 106", "EXPANDINGW 2 Printers", "EXPANDEDW 2 Printers"}},
  };
  for (const Step& st : steps) {
    zv::ui::Press(st.vk);
    Settle();
    EXPECT_EQ(g_notes, st.notes) << "key " << static_cast<int>(st.vk);
    g_notes.clear();
  }
}

TEST_F(UiControlsTreeView, Refusals) {
  HWND tv = Sample();
  SetFocus(tv);
  Settle();
  g_notes.clear();
  // A refused selection change keeps the selection.
  g_answers[TVN_SELCHANGINGW] = TRUE;
  EXPECT_FALSE(SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(favourites)));
  zv::ui::ClickTreeViewItem(tv, printers);
  Settle();
  EXPECT_EQ(zv::ui::TreeViewSelection(tv), nullptr);
  EXPECT_EQ(g_notes, (Notes{"SELCHANGINGW 0 ->Favourites", "CLICK", "SELCHANGINGW 1 ->Printers"}));
  g_answers.clear();
  g_notes.clear();
  // A parent that handles NM_CLICK stops the selection.
  g_answers[NM_CLICK] = TRUE;
  zv::ui::ClickTreeViewItem(tv, printers);
  Settle();
  EXPECT_EQ(zv::ui::TreeViewSelection(tv), nullptr);
  EXPECT_EQ(g_notes, (Notes{"CLICK"}));
  g_answers.clear();
  g_notes.clear();
  // A refused expansion leaves the item collapsed, by the user and by TVM_EXPAND.
  g_answers[TVN_ITEMEXPANDINGW] = TRUE;
  EXPECT_FALSE(zv::ui::ExpandTreeViewItem(tv, printers));
  EXPECT_FALSE(SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers)));
  // TVIS_EXPANDEDONCE must stay clear as well. A refused attempt does not count as the first
  // expansion, and that is why the next TVM_EXPAND still notifies.
  EXPECT_EQ(zv::ui::TreeViewItemState(tv, printers, TVIS_EXPANDED | TVIS_EXPANDEDONCE), 0u);
  EXPECT_EQ(g_notes, (Notes{"EXPANDINGW 2 Printers", "EXPANDINGW 2 Printers"}));
  g_answers.clear();
  g_notes.clear();
  // TVM_EXPAND notifies until the item was once expanded; the user always.
  EXPECT_TRUE(SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers)));
  EXPECT_TRUE(SendMessageW(tv, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(printers)));
  EXPECT_TRUE(SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers)));
  // Three messages were sent but only one pair is logged. The first expansion set
  // TVIS_EXPANDEDONCE, and from then on the collapse and the second expansion by message are
  // silent.
  EXPECT_EQ(g_notes, (Notes{"EXPANDINGW 2 Printers", "EXPANDEDW 2 Printers"}));
  g_notes.clear();
  EXPECT_TRUE(zv::ui::ExpandTreeViewItem(tv, printers, false));
  EXPECT_EQ(g_notes, (Notes{"EXPANDINGW 1 Printers", "EXPANDEDW 1 Printers"}));
}

TEST_F(UiControlsTreeView, CallbackTextsImagesAndChildren) {
  HWND tv = Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  TVINSERTSTRUCTW in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  // The three callback values make the tree ask its parent instead of storing text, child count
  // and image. lParam is a real value, which the tree hands back with each question so that the
  // parent can tell which item is meant.
  in.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM | TVIF_IMAGE;
  in.item.pszText = LPSTR_TEXTCALLBACKW;
  in.item.cChildren = I_CHILDRENCALLBACK;
  in.item.iImage = I_IMAGECALLBACK;
  in.item.lParam = 5;
  HTREEITEM lazy = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
  ASSERT_NE(lazy, nullptr);
  g_names[lazy] = "Lazy";
  int asked = 0;
  bool store = false;
  // Answers whatever the mask asks for and leaves the rest of the record alone. With store set it
  // also adds TVIF_DI_SETITEM, which makes the tree keep the answer and ask no more.
  g_dispInfo = [&](NMHDR* hdr) {
    auto* nm = reinterpret_cast<NMTVDISPINFOW*>(hdr);
    EXPECT_EQ(nm->item.lParam, 5);
    if (nm->item.mask & TVIF_TEXT) {
      ++asked;
      // 12 bytes are the five characters and the terminating zero, at two bytes each.
      std::memcpy(nm->item.pszText, u"Asked", 12);
    }
    if (nm->item.mask & TVIF_CHILDREN) nm->item.cChildren = 1;
    if (nm->item.mask & TVIF_IMAGE) nm->item.iImage = 2;
    if (store) nm->item.mask |= TVIF_DI_SETITEM;
  };
  EXPECT_EQ(Text(tv, lazy), u"Asked");
  EXPECT_EQ(Text(tv, lazy), u"Asked");
  // Two reads made two questions, because an answer without TVIF_DI_SETITEM is not kept. The third
  // read is answered with the flag, and the fourth finds the text stored.
  EXPECT_EQ(asked, 2);
  store = true;
  EXPECT_EQ(Text(tv, lazy), u"Asked");
  store = false;
  EXPECT_EQ(Text(tv, lazy), u"Asked");
  EXPECT_EQ(asked, 3);  // stored by TVIF_DI_SETITEM: not asked again
  // A callback child count of 1 lets the parent add the children when
  // the item expands (the lazy tree).
  g_onNotify = [&](NMHDR* hdr) {
    // The child goes in while the tree is still asking whether it may expand, so it is there when
    // the item opens.
    if (hdr->code == TVN_ITEMEXPANDINGW) Add(tv, lazy, u"Later");
  };
  g_notes.clear();
  EXPECT_TRUE(SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(lazy)));
  // The child count, m64, is asked first, since the tree must know whether there is anything to
  // open. The text is not asked for because it was stored above.
  EXPECT_EQ(g_notes, (Notes{"DISPINFOW Lazy m64", "EXPANDINGW 2 Lazy", "EXPANDEDW 2 Lazy"}));
  EXPECT_EQ(zv::ui::TreeViewItems(tv), (std::vector<std::u16string>{u"Asked", u"  Later"}));
  // The image is asked while painting.
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32, 4, 0);
  SendMessageW(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(il));
  g_notes.clear();
  InvalidateRect(tv, nullptr, TRUE);
  UpdateWindow(tv);
  bool imageAsked = false;
  // Painting may ask for other things too, and more than once, so the test looks for the image
  // question anywhere in the log and does not compare the whole of it.
  for (const std::string& n : g_notes) imageAsked |= n == "DISPINFOW Lazy m2";
  EXPECT_TRUE(imageAsked);
  // The list belongs to the test. It is taken off the tree before it is destroyed, so the tree is
  // not left with a dead handle.
  SendMessageW(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  ImageList_Destroy(il);
}

TEST_F(UiControlsTreeView, AnsiParentGetsAnsiForms) {
  // The ANSI parent is what makes this tree send the A forms; the tree itself is created as in the
  // other tests.
  HWND tv = Make(TVS_HASBUTTONS | TVS_EDITLABELS, true);
  TVINSERTSTRUCTA in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT;
  // The byte 0xE9 is an accented e in code page 1252 but no complete character in UTF-8. Reading
  // it back as U+00E9 shows which conversion the tree uses, and the read through TVM_GETITEMA
  // shows the way back.
  in.item.pszText = const_cast<char*>("Caf\xe9");  // 1252
  HTREEITEM a = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
  ASSERT_NE(a, nullptr);
  g_names[a] = "Cafe";
  // The structure is used again with only the text changed, so the second item follows the first
  // at the root.
  in.item.pszText = LPSTR_TEXTCALLBACKA;
  HTREEITEM b = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
  g_names[b] = "Callback";
  EXPECT_EQ(Text(tv, a), u"Caf\u00e9");
  char buf[16] = {};
  TVITEMA it{};
  it.mask = TVIF_TEXT;
  it.hItem = a;
  it.pszText = buf;
  it.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(tv, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_STREQ(buf, "Caf\xe9");
  g_dispInfo = [&](NMHDR* hdr) {
    auto* nm = reinterpret_cast<NMTVDISPINFOA*>(hdr);
    // In the A form the buffer holds single bytes, and cchTextMax limits how many may be written.
    std::strncpy(nm->item.pszText, "Ansi \xe9", static_cast<size_t>(nm->item.cchTextMax));
  };
  EXPECT_EQ(Text(tv, b), u"Ansi \u00e9");
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
  SetFocus(tv);
  Settle();
  g_notes.clear();
  ASSERT_TRUE(zv::ui::EditTreeViewLabel(tv, a, u"Th\u00e9", true));
  Settle();
  // The edit was given UTF-16 text, and the notification carries it as one 1252 byte. The name
  // before it comes from g_names and so has no accent.
  EXPECT_EQ(EditNotes(), (Notes{"BEGINEDITA Cafe", "ENDEDITA Cafe Th\xe9"}));
  g_notes.clear();
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
  EXPECT_EQ(g_notes, (Notes{"SELCHANGINGA 0 Cafe>Callback", "SELCHANGEDA 0 Cafe>Callback"}));
  EXPECT_EQ(SendMessageW(tv, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(parent), NF_QUERY), NFR_ANSI);
  // CCM_SETUNICODEFORMAT switches the form; NF_REQUERY asks the parent again.
  EXPECT_FALSE(SendMessageW(tv, CCM_SETUNICODEFORMAT, TRUE, 0));
  g_notes.clear();
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(g_notes, (Notes{"SELCHANGINGW 0 Callback>Cafe", "SELCHANGEDW 0 Callback>Cafe"}));
  // The requery goes by the parent again and undoes the switch made by CCM_SETUNICODEFORMAT, as
  // the FALSE on the next line confirms.
  EXPECT_EQ(SendMessageW(tv, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(parent), NF_REQUERY), NFR_ANSI);
  EXPECT_FALSE(SendMessageW(tv, CCM_GETUNICODEFORMAT, 0, 0));
}

TEST_F(UiControlsTreeView, LabelEditing) {
  HWND tv = Sample(TVS_HASBUTTONS | TVS_EDITLABELS);
  // The label must belong to the selected item before it is clicked. On another item the click
  // would select it instead of opening the edit.
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(favourites));
  SetFocus(tv);
  Settle();
  g_notes.clear();
  // Accepted: the parent answers TRUE.
  g_answers[TVN_ENDLABELEDITW] = TRUE;
  ASSERT_TRUE(zv::ui::EditTreeViewLabel(tv, favourites, u"Starred"));
  Settle();
  EXPECT_EQ(Text(tv, favourites), u"Starred");
  // A second click on the selected item's label opens the edit after the
  // double-click time; the tree loses the focus to it and gets it back.
  EXPECT_EQ(g_notes, (Notes{"CLICK", "BEGINEDITW Favourites", "KILLFOCUS", "ENDEDITW Favourites Starred", "SETFOCUS"}));
  // Refused: the parent answers FALSE; the text stays.
  g_answers[TVN_ENDLABELEDITW] = FALSE;
  ASSERT_TRUE(zv::ui::EditTreeViewLabel(tv, favourites, u"Nope"));
  EXPECT_EQ(Text(tv, favourites), u"Starred");
  // Esc: the end notification carries no text.
  g_notes.clear();
  g_answers[TVN_ENDLABELEDITW] = TRUE;
  ASSERT_TRUE(zv::ui::EditTreeViewLabel(tv, favourites, u"Gone", false));
  // The parent would have accepted, since its answer is TRUE again, but a cancelled edit has no
  // text to apply.
  EXPECT_EQ(Text(tv, favourites), u"Starred");
  EXPECT_EQ(EditNotes(), (Notes{"BEGINEDITW Favourites", "ENDEDITW Favourites (null)"}));
  // A refused start opens no edit and sends no end.
  g_answers[TVN_BEGINLABELEDITW] = TRUE;
  g_notes.clear();
  EXPECT_EQ(SendMessageW(tv, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(favourites)), 0);
  EXPECT_EQ(EditNotes(), (Notes{"BEGINEDITW Favourites"}));
  EXPECT_EQ(SendMessageW(tv, TVM_GETEDITCONTROL, 0, 0), 0);
  // The refusal must be withdrawn or the edits below could not open. The TRUE for
  // TVN_ENDLABELEDITW stays, and "Beta two" is stored because of it.
  g_answers.erase(TVN_BEGINLABELEDITW);
  // TVM_EDITLABEL selects the item; TVM_ENDEDITLABELNOW ends it (TRUE: cancel).
  HWND e = reinterpret_cast<HWND>(SendMessageW(tv, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(beta)));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(zv::ui::TreeViewSelection(tv), beta);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(tv, TVM_GETEDITCONTROL, 0, 0)), e);
  // The text is put straight into the edit control; the tree reads it only when the edit ends. In
  // the note "ENDEDITW Beta Beta two" the first Beta is the logged name and the rest is the new
  // text.
  SetWindowTextW(e, u"Beta two");
  g_notes.clear();
  EXPECT_TRUE(SendMessageW(tv, TVM_ENDEDITLABELNOW, FALSE, 0));
  EXPECT_EQ(EditNotes(), (Notes{"ENDEDITW Beta Beta two"}));
  EXPECT_EQ(Text(tv, beta), u"Beta two");
  EXPECT_FALSE(IsWindow(e));
  e = reinterpret_cast<HWND>(SendMessageW(tv, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(beta)));
  ASSERT_NE(e, nullptr);
  g_notes.clear();
  EXPECT_TRUE(SendMessageW(tv, TVM_ENDEDITLABELNOW, TRUE, 0));
  EXPECT_EQ(EditNotes(), (Notes{"ENDEDITW Beta (null)"}));
  // The edit grows with the text typed.
  e = reinterpret_cast<HWND>(SendMessageW(tv, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(beta)));
  ASSERT_NE(e, nullptr);
  RECT before{};
  GetWindowRect(e, &before);
  zv::ui::Type(u"Beta two with a much longer name");
  RECT after{};
  GetWindowRect(e, &after);
  // The width is compared by a margin of 60 pixels, so a growth of a few pixels would not pass.
  EXPECT_GT(after.right - after.left, before.right - before.left + 60);
  SendMessageW(tv, TVM_ENDEDITLABELNOW, TRUE, 0);
  // Deleting the item under edit ends the edit, cancelled.
  e = reinterpret_cast<HWND>(SendMessageW(tv, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(gamma)));
  ASSERT_NE(e, nullptr);
  g_notes.clear();
  SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gamma));
  // The edit ends before the item goes, so the parent hears of the cancelled edit while the item
  // it names still exists.
  EXPECT_EQ(EditNotes(), (Notes{"ENDEDITW Gamma (null)", "DELETEW Gamma"}));
  EXPECT_FALSE(IsWindow(e));
}

TEST_F(UiControlsTreeView, SortingInsertAndSortChildren) {
  HWND tv = Make(TVS_HASBUTTONS);
  HTREEITEM root = Add(tv, TVI_ROOT, u"root");
  // TVI_SORT places each new child at once, whatever the order of insertion. Case is ignored: by
  // plain character codes Bravo would come before alpha, because capitals have the lower values.
  for (const char16_t* t : {u"delta", u"Bravo", u"charlie", u"alpha"}) Add(tv, root, t, TVI_SORT);
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  EXPECT_EQ(zv::ui::TreeViewItems(tv),
            (std::vector<std::u16string>{u"root", u"  alpha", u"  Bravo", u"  charlie", u"  delta"}));
  HTREEITEM z = Add(tv, TVI_ROOT, u"zulu", TVI_FIRST);
  Add(tv, z, u"y");
  Add(tv, z, u"x");
  HTREEITEM m = Add(tv, TVI_ROOT, u"mike");
  (void)m;
  // FALSE sorts only the direct children of the given item. Each root item moves with its subtree,
  // and the children of zulu keep their order y, x. They are listed although zulu was never
  // expanded, so the helper walks hidden items too.
  EXPECT_TRUE(SendMessageW(tv, TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(zv::ui::TreeViewItems(tv), (std::vector<std::u16string>{u"mike", u"root", u"  alpha", u"  Bravo",
                                                                    u"  charlie", u"  delta", u"zulu", u"  y", u"  x"}));
  // TRUE sorts the levels below as well, and an item of 0 is taken as the root. The children of
  // zulu become x, y, and y ends up last.
  EXPECT_TRUE(SendMessageW(tv, TVM_SORTCHILDREN, TRUE, 0));
  EXPECT_EQ(zv::ui::TreeViewItems(tv).back(), u"  y");
}

TEST_F(UiControlsTreeView, HitTests) {
  HWND tv = Sample();
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers));
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32, 4, 0);
  // Without an image list there would be no icon column. The label would start further left and
  // the icon case below would have nothing to hit.
  SendMessageW(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(il));
  const RECT label = ItemRect(tv, alpha, true);
  const RECT row = ItemRect(tv, alpha, false);
  const int h = static_cast<int>(SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0));
  // Alpha is at level 1 with a root button column: indent 19, its button
  // column 19..37, its icon 38..53, its label from 55.
  EXPECT_EQ(row.top, h);
  // Two indents of 19, one for the root column and one for the level, then 16 for the icon and 1
  // for the gap make 55.
  EXPECT_EQ(label.left, 2 * 19 + 16 + 1);
  const int y = (label.top + label.bottom) / 2;
  const int rootY = h / 2;
  struct Case {
    POINT pt;
    UINT flags;
    HTREEITEM item;
  };
  // Five rows are shown, because Home is hidden in Favourites, so 6 * h + 2 lies below the last
  // one but still inside the window. The window is 160 by 120, which puts 500 below it and 900 to
  // its right. A point outside in both directions gets both flags.
  const Case cases[] = {
      {{label.left + 2, y}, TVHT_ONITEMLABEL, alpha},
      {{label.left - 8, y}, TVHT_ONITEMICON, alpha},
      {{label.right + 5, y}, TVHT_ONITEMRIGHT, alpha},
      {{5, y}, TVHT_ONITEMINDENT, alpha},
      {{28, y}, TVHT_ONITEMINDENT, alpha},  // Alpha has no children: no button
      {{9, rootY}, TVHT_ONITEMBUTTON, printers},
      {{5, 6 * h + 2}, TVHT_NOWHERE, nullptr},
      {{5, -3}, TVHT_ABOVE, nullptr},
      {{5, 500}, TVHT_BELOW, nullptr},
      {{-4, 5}, TVHT_TOLEFT, nullptr},
      {{900, 500}, TVHT_TORIGHT | TVHT_BELOW, nullptr},
  };
  for (const Case& c : cases) {
    TVHITTESTINFO ht{};
    ht.pt = c.pt;
    // The item comes back twice, as the result and in hItem. Both are compared, so they cannot
    // drift apart.
    const HTREEITEM got = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
    EXPECT_EQ(ht.flags, c.flags) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(ht.hItem, c.item) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(got, c.item) << c.pt.x << "," << c.pt.y;
  }
  // A collapsed item has no rectangle.
  RECT r{};
  // The handle is written by hand here because ItemRect reports a failed call as a test failure,
  // and failure is the expected answer.
  std::memcpy(&r, &home, sizeof(home));
  EXPECT_FALSE(SendMessageW(tv, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
  SendMessageW(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  ImageList_Destroy(il);
}

// A parent that deletes the item while asked for its child count (to
// draw its button) leaves the point on no item: the hit test never answers
// a handle the tree no longer holds.
TEST_F(UiControlsTreeView, HitTestOnAnItemDeletedWhileAskedForItsChildren) {
  HWND tv = Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  TVINSERTSTRUCTW in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  in.item.pszText = const_cast<char16_t*>(u"Lazy");
  in.item.cChildren = I_CHILDRENCALLBACK;
  HTREEITEM lazy = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
  ASSERT_NE(lazy, nullptr);
  g_names[lazy] = "Lazy";
  // Any question for the child count that the first painting asks is over before the deleting hook
  // is installed. The deletion then happens inside the hit test and not earlier.
  Settle();
  bool deleted = false;
  g_dispInfo = [&](NMHDR* hdr) {
    auto* nm = reinterpret_cast<NMTVDISPINFOW*>(hdr);
    if (!deleted && (nm->item.mask & TVIF_CHILDREN)) {
      // Set before the message is sent, so that a further question during the deletion does not
      // delete the item a second time.
      deleted = true;
      SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(lazy));
    }
  };
  // On the root button column of the first row.
  TVHITTESTINFO ht{};
  // Only in the button column does the tree need the child count, to tell a button from empty
  // space. A point on the label might not bring the parent into play at all.
  ht.pt = POINT{9, static_cast<int>(SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0)) / 2};
  const HTREEITEM got = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
  g_dispInfo = nullptr;
  // If the parent was never asked, the checks below would say nothing about a deletion in
  // mid-test, so the test stops here.
  ASSERT_TRUE(deleted);
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(ht.hItem, nullptr);
  EXPECT_EQ(ht.flags, static_cast<UINT>(TVHT_NOWHERE));
}

TEST_F(UiControlsTreeView, CheckBoxesByMouseAndSpace) {
  HWND tv = Sample(TVS_HASBUTTONS | TVS_CHECKBOXES | TVS_LINESATROOT);
  // Index 1 is the unchecked box, which the items get without being told; index 2 is the checked
  // one.
  EXPECT_EQ(zv::ui::TreeViewItemState(tv, printers, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  EXPECT_NE(SendMessageW(tv, TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);
  SetFocus(tv);
  Settle();
  g_notes.clear();
  // NM_CLICK first, then the check box turns.
  g_onNotify = [&](NMHDR* hdr) {
    // Records the box as it stands while NM_CLICK is being handled. The entry "unchecked" right
    // after CLICK, with the box checked at the end, proves the order.
    if (hdr->code == NM_CLICK) g_notes.push_back(zv::ui::TreeViewChecked(tv, favourites) ? "checked" : "unchecked");
  };
  zv::ui::ClickTreeViewCheckBox(tv, favourites);
  Settle();
  EXPECT_TRUE(zv::ui::TreeViewChecked(tv, favourites));
  EXPECT_EQ(g_notes, (Notes{"CLICK", "unchecked"}));
  g_onNotify = nullptr;
  // The space bar acts on the selected item, so Printers has to be selected before the key is
  // pressed. Two presses bring its box back to where it was.
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(printers));
  zv::ui::Press(VK_SPACE);
  Settle();
  EXPECT_TRUE(zv::ui::TreeViewChecked(tv, printers));
  zv::ui::Press(VK_SPACE);
  EXPECT_FALSE(zv::ui::TreeViewChecked(tv, printers));
  // State images by index through TVIF_STATE.
  TVITEMW it{};
  it.mask = TVIF_STATE;
  it.hItem = home;
  it.state = INDEXTOSTATEIMAGEMASK(2);
  it.stateMask = TVIS_STATEIMAGEMASK;
  ASSERT_TRUE(SendMessageW(tv, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  // Home was never shown, as its parent is collapsed, and its state can be set all the same.
  EXPECT_TRUE(zv::ui::TreeViewChecked(tv, home));
}

TEST_F(UiControlsTreeView, DeletionNotifiesChildrenFirstAndMovesTheSelection) {
  HWND tv = Sample();
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(beta));
  g_notes.clear();
  SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(beta));
  // The selection goes to the next sibling, and only after the deletion is reported. By then Beta
  // is gone, so the old item is logged as a dash.
  EXPECT_EQ(g_notes, (Notes{"DELETEW Beta", "SELCHANGINGW 0 ->Gamma", "SELCHANGEDW 0 ->Gamma"}));
  g_notes.clear();
  SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(printers));
  // The children are reported before their parent. With the whole group gone the selection leaves
  // it for the next root item.
  EXPECT_EQ(g_notes, (Notes{"DELETEW Alpha", "DELETEW Gamma", "DELETEW Printers", "SELCHANGINGW 0 ->Favourites",
                            "SELCHANGEDW 0 ->Favourites"}));
  // The parent deleting other items while told of one deletion.
  g_notes.clear();
  g_onNotify = [&](NMHDR* hdr) {
    // The hook deletes the parent of the item being deleted, and runs again for that deletion. The
    // log below must still name each item exactly once.
    if (hdr->code == TVN_DELETEITEMW) SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(favourites));
  };
  SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(home));
  g_onNotify = nullptr;
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(g_notes, (Notes{"DELETEW Home", "DELETEW Favourites"}));
  // The parent adding a child to the item it is told of: refused, so no item
  // is left under a parent that has gone.
  HTREEITEM top = Add(tv, TVI_ROOT, u"top");
  Add(tv, top, u"kid");
  // Starts as a value that is not null, so the null expected at the end can only come from the
  // hook having run and Add having been refused.
  HTREEITEM added = reinterpret_cast<HTREEITEM>(1);
  g_onNotify = [&](NMHDR* hdr) {
    if (hdr->code != TVN_DELETEITEMW) return;
    const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(hdr);
    if (nm->itemOld.hItem == top) added = Add(tv, top, u"late");
  };
  EXPECT_TRUE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)));
  g_onNotify = nullptr;
  EXPECT_EQ(added, nullptr);
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Next(tv, TVGN_ROOT), nullptr);
}

TEST_F(UiControlsTreeView, CustomDrawStages) {
  HWND tv = Sample();
  // Opens the second group so that one item of level 1 is drawn. Printers stays closed, and its
  // children must not appear among the stages.
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(favourites));
  Settle();
  g_logCustomDraw = true;
  // Each reply asks for the stages that follow. Without CDRF_NOTIFYITEMDRAW no items would be
  // reported, and the postpaint stages have to be requested separately for the whole control and
  // for each item.
  g_customDrawAnswer = [](DWORD stage) -> LRESULT {
    if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYPOSTPAINT;
    return CDRF_DODEFAULT;
  };
  g_notes.clear();
  InvalidateRect(tv, nullptr, TRUE);
  // Paints at once, so the stages are in the log when the next line compares it.
  UpdateWindow(tv);
  EXPECT_EQ(g_notes, (Notes{"CD pre", "CD item Printers 0", "CD itempost Printers", "CD item Favourites 0",
                            "CD itempost Favourites", "CD item Home 1", "CD itempost Home", "CD post"}));
}

TEST_F(UiControlsTreeView, EnsureVisibleExpandsAndScrolls) {
  // The window is only 60 pixels high so that eleven rows cannot fit and the tree has to scroll.
  HWND tv = Make(TVS_HASBUTTONS, false, 160, 60);
  const int h = static_cast<int>(SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0));
  const LRESULT perPage = SendMessageW(tv, TVM_GETVISIBLECOUNT, 0, 0);
  EXPECT_EQ(perPage, 60 / h);
  HTREEITEM top = Add(tv, TVI_ROOT, u"top");
  std::vector<HTREEITEM> kids;
  for (int k = 0; k < 10; ++k) kids.push_back(Add(tv, top, (u"k" + std::u16string(1, static_cast<char16_t>(u'0' + k))).c_str()));
  g_notes.clear();
  // The last child: its parent expands (TVM_EXPAND's rule: notified the
  // first time) and the rows scroll so that it is the last one shown.
  SendMessageW(tv, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(kids[9]));
  EXPECT_EQ(g_notes, (Notes{"EXPANDINGW 2 top", "EXPANDEDW 2 top"}));
  // With three rows to a page, k7, k8 and k9 are shown, and the first of them is kids[10 - 3]. The
  // last row then starts two item heights down, which is the (perPage - 1) * h of the next check.
  EXPECT_EQ(Next(tv, TVGN_FIRSTVISIBLE), kids[static_cast<size_t>(10 - perPage)]);
  EXPECT_EQ(ItemRect(tv, kids[9], false).top, static_cast<LONG>((perPage - 1) * h));
  // Already shown: nothing scrolls.
  EXPECT_FALSE(SendMessageW(tv, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(kids[9])));
  // Back to the top; then a chosen first row.
  EXPECT_TRUE(SendMessageW(tv, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(top)));
  EXPECT_EQ(Next(tv, TVGN_FIRSTVISIBLE), top);
  EXPECT_TRUE(SendMessageW(tv, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(kids[2])));
  EXPECT_EQ(Next(tv, TVGN_FIRSTVISIBLE), kids[2]);
  EXPECT_EQ(ItemRect(tv, kids[2], true).top, 0);
  // Collapsing hides the first row: the collapsed item is shown first.
  SendMessageW(tv, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(top));
  EXPECT_EQ(Next(tv, TVGN_FIRSTVISIBLE), top);
}

// A tree view's state image k shows state index k: its check boxes have
// three images (a blank one first), and a state image list of the parent's
// shows image 1 for index 1. (A list view's image k - 1 shows index k.)
TEST_F(UiControlsTreeView, StateIndexOneShowsStateImageOne) {
  HWND tv = Sample(TVS_CHECKBOXES);
  EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(SendMessageW(tv, TVM_GETIMAGELIST, TVSIL_STATE, 0))),
            3);
  // The tree view never destroys the image lists it is given.
  HIMAGELIST states = itemview_test::Squares(16, {RGB(200, 0, 0), RGB(0, 140, 0), RGB(0, 0, 200)});
  SendMessageW(tv, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
  ASSERT_TRUE(SetStateIndex(tv, printers, 2));
  // Favourites has not been touched and still has index 1 from the check box style, so both
  // indexes are checked in one tree.
  for (const auto& [item, colour] : {std::pair{favourites, RGB(0, 140, 0)}, std::pair{printers, RGB(0, 0, 200)}}) {
    const RECT label = ItemRect(tv, item, true);  // just right of the state image
    // The state image is 16 pixels wide and ends at the label, so 8 pixels to the left is about
    // its middle.
    EXPECT_EQ(itemview_test::PaintedAt(tv, POINT{label.left - 8, (label.top + label.bottom) / 2}), colour)
        << Name(item);
  }
  // The tree still uses the list, so the windows go first and the list after them. The null
  // pointer tells TearDown that nothing is left to destroy.
  DestroyWindow(parent);
  parent = nullptr;
  ImageList_Destroy(states);
}

// A snapshot of the parent with its children.
void ExpectGolden(HWND top, const char* name) { itemview_test::ExpectGolden("controls_treeview", top, false, name); }

TEST_F(UiControlsTreeView, GoldenButtonsLinesAndSelection) {
  HWND tv = Sample();
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers));
  // Gives Beta a child, so the picture has a button on an inner level as well as on the root
  // items.
  Add(tv, beta, u"Queue");
  SetFocus(tv);
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(beta));
  Settle();
  ExpectGolden(parent, "lines_buttons_selection");
}

TEST_F(UiControlsTreeView, GoldenStateImages) {
  // TVS_SHOWSELALWAYS keeps the selection drawn in a tree without the focus, which is the look
  // this picture records.
  HWND tv = Sample(TVS_HASBUTTONS | TVS_CHECKBOXES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers));
  SetStateIndex(tv, beta, 2);
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(gamma));  // not focused: button face
  Settle();
  ExpectGolden(parent, "state_images");
}

TEST_F(UiControlsTreeView, GoldenEditedLabel) {
  HWND tv = Sample(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers));
  SetFocus(tv);
  Settle();
  HWND e = reinterpret_cast<HWND>(SendMessageW(tv, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(beta)));
  ASSERT_NE(e, nullptr);
  // Changes the text in the open edit only. The edit is not ended before the picture, so it shows
  // the control over the row and not a changed label.
  SetWindowTextW(e, u"Beta new");
  Settle();
  ExpectGolden(parent, "edited_label");
}

TEST_F(UiControlsTreeView, AParentMayEndTheTreeViewInsideAnyOfItsNotifications) {
  // One way for a parent to destroy the tree: the notification at which it does so and the user
  // action that brings it about. The action receives the window and items as arguments, because
  // each case runs on a new tree.
  struct Case {
    const char* name;
    UINT code;
    std::function<void(HWND, HTREEITEM printers, HTREEITEM favourites)> act;
  };
  const Case cases[] = {
      {"NM_SETFOCUS of a click", NM_SETFOCUS,
       [](HWND tv, HTREEITEM, HTREEITEM f){ zv::ui::ClickTreeViewItem(tv, f); }},
      {"TVN_SELCHANGING of a click", TVN_SELCHANGINGW,
       [](HWND tv, HTREEITEM, HTREEITEM f){ zv::ui::ClickTreeViewItem(tv, f); }},
      {"TVN_SELCHANGED of a click", TVN_SELCHANGEDW,
       [](HWND tv, HTREEITEM, HTREEITEM f){ zv::ui::ClickTreeViewItem(tv, f); }},
      {"NM_CLICK", NM_CLICK, [](HWND tv, HTREEITEM, HTREEITEM f){ zv::ui::ClickTreeViewItem(tv, f); }},
      {"TVN_ITEMEXPANDING of a button", TVN_ITEMEXPANDINGW,
       [](HWND tv, HTREEITEM p, HTREEITEM){ zv::ui::ClickTreeViewButton(tv, p); }},
      {"TVN_ITEMEXPANDED of a button", TVN_ITEMEXPANDEDW,
       [](HWND tv, HTREEITEM p, HTREEITEM){ zv::ui::ClickTreeViewButton(tv, p); }},
      {"TVN_KEYDOWN", TVN_KEYDOWN,
       [](HWND tv, HTREEITEM, HTREEITEM) {
         // The key goes to the window with the focus, so the tree needs it first.
         SetFocus(tv);
         zv::ui::Press(VK_DOWN);
       }},
      {"a key's TVN_SELCHANGED", TVN_SELCHANGEDW,
       [](HWND tv, HTREEITEM, HTREEITEM) {
         SetFocus(tv);
         zv::ui::Press(VK_DOWN);
       }},
      {"TVN_BEGINLABELEDIT", TVN_BEGINLABELEDITW,
       [](HWND tv, HTREEITEM, HTREEITEM f){
         SendMessageW(tv, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(f));
       }},
      {"TVN_ENDLABELEDIT", TVN_ENDLABELEDITW,
       [](HWND tv, HTREEITEM, HTREEITEM f){ zv::ui::EditTreeViewLabel(tv, f, u"Renamed"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND tv = Sample(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
    // Printers is selected beforehand so that a click on Favourites is a real change. For the same
    // reason the Down key has somewhere to go: with both groups closed the next row is Favourites.
    SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(printers));
    Settle();
    bool ended = false;
    g_onNotify = [&](NMHDR* hdr) {
      if (!ended && hdr->code == c.code && IsWindow(hdr->hwndFrom)) {
        // Set before the window is destroyed, because the destruction can send notifications of
        // its own and the hook would otherwise try again from inside them.
        ended = true;
        DestroyWindow(hdr->hwndFrom);
      }
    };
    // A tree that already has the focus would not report gaining it. Moving the focus to the
    // parent first makes the click bring NM_SETFOCUS.
    if (c.code == NM_SETFOCUS) SetFocus(parent);
    c.act(tv, printers, favourites);
    Settle();
    // The hook refers to locals of this round, so it is removed before they go out of scope and
    // before the next Sample call fills a new tree.
    g_onNotify = nullptr;
    // Shows that the awaited notification did arrive. Without it a case whose action never
    // triggers its code would not be told apart from one that survived the destruction.
    EXPECT_TRUE(ended);
    EXPECT_FALSE(IsWindow(tv));
  }
}

}  // namespace
