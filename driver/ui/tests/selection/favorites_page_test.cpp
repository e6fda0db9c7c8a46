// The Favorites page over the per-user store: the tree of root, folders and
// printers and the Information group of a picked printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_treeview.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/version.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "selection_fixture.h"
#include "ui/favorite_store.h"
#include "ui/favorites_page.h"
#include "ui/search_page.h"

namespace {

using namespace zv::selection;

// Address, model and port vary; the other fields are fixed, and the page tests compare against
// them, for example "Floor 2" in the location line.
DeviceEntry Device(const char16_t* address, const char16_t* model, const char16_t* port) {
  DeviceEntry d;
  d.address = address;
  d.model = model;
  d.hostName = u"zv-host";
  d.contact = u"Desk 4";
  d.location = u"Floor 2";
  d.serial = u"SN100";
  d.type = u"Color";
  d.portName = port;
  return d;
}

// Gives the page a host window with an OK button, which the page enables and disables. The page
// itself is not made in SetUp, because a test first has to store the tree it wants shown.
class FavoritesPageTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    host_ = seltest::MakePageHost(u"ZvFavoritesTestHost", &ok_);
    ASSERT_NE(host_, nullptr);
  }
  // The page goes before the host window that contains it, and both go before the base fixture
  // takes away pd_, which the page was created with.
  void TearDown() override {
    page_.reset();
    if (host_) DestroyWindow(host_);
    seltest::SelectionFixture::TearDown();
  }
  // Call it after the tree has been saved, since the page shows what the store holds at that
  // moment. The messages are pumped so that the tree is filled before a test looks at it.
  void Open() {
    page_ = std::make_unique<CFavoritePrinterPage>();
    ASSERT_TRUE(page_->Create(host_, GetModuleHandleW(nullptr), pd_.get()));
    page_->ShowPage(SnmpSettings{});
    zv::ui::PumpUntilIdle();
  }
  // Text of one control of the page, by its id; used for the lines of the Information group.
  std::u16string Line(int id) { return zv::ui::Text(GetDlgItem(page_->Window(), id)); }

  HWND host_ = nullptr, ok_ = nullptr;
  std::unique_ptr<CFavoritePrinterPage> page_;
};

// The system version matters for left-to-right languages, which get 833 or 840. The right-to-left
// rows get 1145 with either version.
TEST(FavoritesPageTemplate, TheLanguageAndTheSystemChooseTheTemplate) {
  struct Case {
    WORD language;
    bool vista;
    INT tmpl;
    bool rtl;
  } cases[] = {{9, true, 833, false}, {9, false, 840, false}, {0x0401, true, 1145, true}, {13, false, 1145, true}};
  for (const Case& c : cases) {
    // Starts with the wrong value, so the check below fails if ChooseTemplate leaves the flag
    // unwritten.
    bool rtl = !c.rtl;
    EXPECT_EQ(CFavoritePrinterPage::ChooseTemplate(c.language, c.vista, &rtl), c.tmpl) << c.language;
    EXPECT_EQ(rtl, c.rtl);
  }
}

TEST_F(FavoritesPageTest, NewFolderAndDeleteHaveTheirTooltips) {
  Open();
  EXPECT_EQ(seltest::TipText(page_->Tooltips(), page_->Window(), kIdNewFolder), String(8469));
  EXPECT_EQ(seltest::TipText(page_->Tooltips(), page_->Window(), kIdDeleteFavorite), String(8470));
}

// A stored tree comes back as the page's tree: root printers between
// folders, an empty folder, and a printer without PORT shows its address as
// the port.
TEST_F(FavoritesPageTest, TheStoredTreeFillsThePageAndAPickedPrinterShowsItsDetails) {
  FavoriteTree tree;
  tree.rootLabel = u"Favorite Printers";
  // The false marks a folder. A printer is made by InsertPrinterItem instead, which takes the
  // label from its record.
  FavoriteItem office{u"Office", false, {}, {}};
  InsertPrinterItem(&office.children, MakeRecordText(u"Office Laser", Device(u"192.0.2.10", u"ZV M4125", u"IP_192.0.2.10")));
  std::u16string noPort = MakeRecordText(u"Hall Color", Device(u"192.0.2.20", u"ZV C4535", u""));
  tree.items.push_back(office);
  InsertPrinterItem(&tree.items, noPort);
  tree.items.push_back(FavoriteItem{u"Empty", false, {}, {}});
  ASSERT_TRUE(SaveFavorites(pd_.get(), &tree, true));
  Open();
  const FavoriteTree& shown = page_->Tree();
  ASSERT_EQ(shown.items.size(), 3u);
  EXPECT_EQ(shown.rootLabel, String(8445));
  std::vector<std::u16string> labels;
  // Writes an item as its label, a slash for a folder, and its number of children as one digit:
  // "Office/1" is a folder with one printer, "Hall Color0" a printer. The digit is good for up to
  // nine children.
  for (const FavoriteItem& i : shown.items) labels.push_back(i.label + (i.bPrinter ? u"" : u"/") +
                                                              std::u16string(1, static_cast<char16_t>(u'0' + i.children.size())));
  // Sorted because loading puts root printers behind the folders, so the order saved above is not
  // the order shown.
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Empty/0", u"Hall Color0", u"Office/1"}));

  // The first argument names the folder, and an empty one means the root. The same call with an
  // empty folder name also selects a folder, as done for "Empty" below.
  ASSERT_TRUE(page_->SelectPrinter(u"Office", u"Office Laser"));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(page_->CurrentDevice().portName, u"IP_192.0.2.10");
  // The port line joins its title and the port with a blank, whereas the model and location lines
  // put ": " between the two.
  EXPECT_EQ(Line(1020), String(8414) + u" IP_192.0.2.10");
  EXPECT_TRUE(IsWindowEnabled(ok_));
  EXPECT_TRUE(Line(1030).empty());
  EXPECT_EQ(Line(1024), String(8421) + u": ZV M4125");
  EXPECT_EQ(Line(1027), String(8423) + u": Floor 2");
  ASSERT_TRUE(page_->SelectPrinter(u"", u"Hall Color"));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(page_->CurrentDevice().portName, u"192.0.2.20") << "no PORT element: the address";
  // The printer exists, but in another folder: the label alone is not enough to find it.
  EXPECT_FALSE(page_->SelectPrinter(u"Nowhere", u"Office Laser"));
  ASSERT_TRUE(page_->SelectPrinter(u"", u"Empty"));  // a folder: no printer to take
  zv::ui::PumpUntilIdle();
  // With a folder selected there is nothing to apply, so OK is disabled and the port line is
  // emptied. Delete stays enabled, since a folder can be deleted.
  EXPECT_FALSE(IsWindowEnabled(ok_));
  EXPECT_TRUE(Line(1020).empty());
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_->Window(), kIdDeleteFavorite)));
  // Picks a printer again so that the picture taken next shows filled details.
  ASSERT_TRUE(page_->SelectPrinter(u"", u"Hall Color"));
  zv::ui::PumpUntilIdle();

  seltest::SnapshotForReview(host_, "favorites-tree");
}

// New Folder names uniquely, labels are checked when an edit ends (empty,
// taken, blank, trimmed), Delete leaves the root, and the tree goes back to
// the store as the view holds it.
TEST_F(FavoritesPageTest, FoldersAreMadeRenamedWithTheirRefusalsDeletedAndSaved) {
  FavoriteTree tree;
  tree.rootLabel = u"Favorite Printers";
  FavoriteItem office{u"Office", false, {}, {}};
  InsertPrinterItem(&office.children, MakeRecordText(u"Laser A", Device(u"192.0.2.10", u"ZV M4125", u"IP_192.0.2.10")));
  InsertPrinterItem(&office.children, MakeRecordText(u"Laser B", Device(u"192.0.2.11", u"ZV M4125", u"IP_192.0.2.11")));
  tree.items.push_back(office);
  ASSERT_TRUE(SaveFavorites(pd_.get(), &tree, true));
  Open();
  HWND hTree = GetDlgItem(page_->Window(), kIdFavoritesTree);
  zv::msgbox::Clear();
  // NewFolder leaves the new item in label editing. Ending the edit with TRUE cancels it, which
  // keeps the proposed name; that has to happen before the second folder is made, whose name must
  // then avoid the first.
  page_->NewFolder();
  SendMessageW(hTree, TVM_ENDEDITLABELNOW, TRUE, 0);
  page_->NewFolder();
  SendMessageW(hTree, TVM_ENDEDITLABELNOW, TRUE, 0);
  zv::ui::PumpUntilIdle();
  const std::u16string base = String(8460);
  ASSERT_NE(zv::ui::FindTreeViewItem(hTree, base), nullptr);
  ASSERT_NE(zv::ui::FindTreeViewItem(hTree, base + u" (1)"), nullptr);
  // A single "&" is removed, while "&&" stays as it is. The second call drops a whole "(&F)" at
  // the end, and a text without a mnemonic comes back unchanged.
  EXPECT_EQ(CFavoritePrinterPage::RemoveMnemonic(u"&New && Folder", 9), u"New && Folder");
  EXPECT_EQ(CFavoritePrinterPage::RemoveMnemonic(u"New Folder(&F)", 17), u"New Folder");
  EXPECT_EQ(CFavoritePrinterPage::RemoveMnemonic(u"New Folder", 17), u"New Folder");

  // The rows build on one another and must stay in this order: "Laser A" becomes "Laser C" in the
  // second row, which the third row looks up, and "Office" keeps its name until the last row makes
  // it "Desk".
  struct Case {
    const char16_t* item;
    std::u16string text;
    const char16_t* after;  // the label the item then has
    UINT refusal;           // 0: none
  } cases[] = {
      {u"Laser A", u"laser b", u"Laser A", 8485},   // a printer of the same folder
      {u"Laser A", u"  Laser C  ", u"Laser C", 0},  // trimmed
      {u"Laser C", u"LASER C", u"LASER C", 0},      // its own name in another case
      {u"Office", u"   ", u"Office", 0},            // blank only: kept
      {u"Office", u"new folder (1)", u"Office", 8485},  // another folder's name
      {u"Office", u"favorite printers", u"Office", 8485},  // the root's
      {u"Office", u"Desk", u"Desk", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.text));
    // Cleared for each row, so that the count below covers this edit alone.
    zv::msgbox::Clear();
    HTREEITEM h = zv::ui::FindTreeViewItem(hTree, c.item);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(zv::ui::EditTreeViewLabel(hTree, h, c.text));
    zv::ui::PumpUntilIdle();
    // Read through the handle found before the edit, because the label used to find the item may
    // be gone by now.
    EXPECT_EQ(zv::ui::TreeViewItemText(hTree, h), c.after);
    const auto shown = zv::msgbox::Shown();
    if (c.refusal) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, String(c.refusal));
      EXPECT_EQ(shown[0].caption, String(8475));
      EXPECT_TRUE(shown[0].type & MB_ICONHAND);
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
  // Emptied: refused with its own text.
  zv::msgbox::Clear();
  HTREEITEM hDesk = zv::ui::FindTreeViewItem(hTree, u"Desk");
  SetFocus(hTree);
  // Label editing needs the focus on the tree, hence the SetFocus before it. The edit is driven by
  // hand so that the text can be emptied, and ending it with FALSE accepts the text, unlike the
  // TRUE above, so the page gets to check it.
  HWND hEdit = reinterpret_cast<HWND>(SendMessageW(hTree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(hDesk)));
  ASSERT_NE(hEdit, nullptr);
  SetWindowTextW(hEdit, u"");
  SendMessageW(hTree, TVM_ENDEDITLABELNOW, FALSE, 0);
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  // An empty label brings message 8486, whereas the label of blanks in the rows above was put back
  // without a message.
  EXPECT_EQ(zv::msgbox::Shown()[0].text, String(8486));
  EXPECT_EQ(zv::ui::TreeViewItemText(hTree, hDesk), u"Desk");

  // Delete: the root stays, a folder goes with its printers.
  HTREEITEM hRoot = zv::ui::FindTreeViewItem(hTree, u"Favorite Printers");
  SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hRoot));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_->Window(), kIdDeleteFavorite)));
  // Called directly, past the disabled button: the method itself also has to leave the root alone.
  page_->DeleteSelected();
  EXPECT_NE(zv::ui::FindTreeViewItem(hTree, u"Favorite Printers"), nullptr);
  // Deletes the first new folder. The second keeps its " (1)" although the bare name is free
  // again, as the stored list below shows.
  SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(zv::ui::FindTreeViewItem(hTree, base)));
  page_->DeleteSelected();
  EXPECT_EQ(zv::ui::FindTreeViewItem(hTree, base), nullptr);

  ASSERT_TRUE(page_->SaveFavorites());
  FavoriteTree stored;
  stored.rootLabel = u"Favorite Printers";
  LoadFavorites(pd_.get(), &stored);
  std::vector<std::u16string> labels;
  // Flattens the stored tree to "folder" and "folder/printer" lines, so that one comparison covers
  // both the names and the places.
  for (const FavoriteItem& i : stored.items) {
    labels.push_back(i.label);
    for (const FavoriteItem& c : i.children) labels.push_back(i.label + u"/" + c.label);
  }
  std::sort(labels.begin(), labels.end());
  // The renamed labels are in the store and so is the printer whose rename was refused, under its
  // old name "Laser B".
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Desk", u"Desk/LASER C", u"Desk/Laser B", base + u" (1)"}));
}

// Drag and drop moves printers only, into folders or the root; a printer
// under the drop point means its folder; a taken label is refused.
TEST_F(FavoritesPageTest, DraggedPrintersMoveBetweenFoldersAndTheRoot) {
  FavoriteTree tree;
  tree.rootLabel = u"Favorite Printers";
  // Office holds "Laser A" and "Twin", Hall holds "Laser B", and the root has a "Twin" of its own.
  // Equal labels in different places are allowed, and this pair sets up the refusal further down.
  FavoriteItem office{u"Office", false, {}, {}};
  InsertPrinterItem(&office.children, MakeRecordText(u"Laser A", Device(u"192.0.2.10", u"ZV M4125", u"")));
  InsertPrinterItem(&office.children, MakeRecordText(u"Twin", Device(u"192.0.2.12", u"ZV M4125", u"")));
  FavoriteItem hall{u"Hall", false, {}, {}};
  InsertPrinterItem(&hall.children, MakeRecordText(u"Laser B", Device(u"192.0.2.11", u"ZV M4125", u"")));
  tree.items = {office, hall};
  InsertPrinterItem(&tree.items, MakeRecordText(u"Twin", Device(u"192.0.2.13", u"ZV M4125", u"")));
  ASSERT_TRUE(SaveFavorites(pd_.get(), &tree, true));
  Open();
  HWND hTree = GetDlgItem(page_->Window(), kIdFavoritesTree);
  // Drags one item onto another with the mouse and waits until the page is done. The message list
  // is cleared first, so the checks after a call see that drag's messages, and dragging must be
  // over whether the drop moved something or not.
  auto drag = [&](const char16_t* from, HTREEITEM to) {
    zv::msgbox::Clear();
    HTREEITEM h = zv::ui::FindTreeViewItem(hTree, from);
    ASSERT_NE(h, nullptr);
    POINT a = zv::ui::TreeViewItemPoint(hTree, h), b = zv::ui::TreeViewItemPoint(hTree, to);
    // Moves both points 4 pixels into the item, so that the press and the drop do not fall on its
    // edge.
    a.x += 4, a.y += 4, b.x += 4, b.y += 4;
    zv::ui::Drag(hTree, a, b, 6);
    zv::ui::PumpUntilIdle();
    EXPECT_FALSE(page_->IsDragging());
  };
  // Onto a printer of another folder: into that folder.
  drag(u"Laser A", zv::ui::FindTreeViewItem(hTree, u"Laser B"));
  // The list indents each level by two blanks. The moved printer stands behind "Laser B", at the
  // end of its new folder.
  EXPECT_EQ(zv::ui::TreeViewItems(hTree),
            (std::vector<std::u16string>{u"Favorite Printers", u"  Office", u"    Twin", u"  Hall", u"    Laser B",
                                         u"    Laser A", u"  Twin"}));
  // A folder dragged: nothing moves.
  drag(u"Office", zv::ui::FindTreeViewItem(hTree, u"Hall"));
  // The root, two folders and four printers, as before the drag.
  EXPECT_EQ(zv::ui::TreeViewItemCount(hTree), 7);
  // Onto the root where a printer of that label is: refused.
  HTREEITEM hRoot = zv::ui::FindTreeViewItem(hTree, u"Favorite Printers");
  drag(u"Twin", hRoot);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, String(8485));
  // Onto the root: moved there.
  drag(u"Laser B", hRoot);
  // "Twin" is still in Office after the refusal, and "Laser B" has been added behind the root's
  // own printer.
  EXPECT_EQ(zv::ui::TreeViewItems(hTree),
            (std::vector<std::u16string>{u"Favorite Printers", u"  Office", u"    Twin", u"  Hall", u"    Laser A",
                                         u"  Twin", u"  Laser B"}));
  ASSERT_TRUE(page_->SaveFavorites());
  FavoriteTree stored;
  stored.rootLabel = u"Favorite Printers";
  LoadFavorites(pd_.get(), &stored);
  // "Twin" and "Laser B". Counted in the store and not in the view, so this covers the save as
  // well.
  size_t printersAtRoot = 0;
  for (const FavoriteItem& i : stored.items) printersAtRoot += i.bPrinter ? 1 : 0;
  EXPECT_EQ(printersAtRoot, 2u);
}

// The tree's pictures: 0 (PNG 199) for the root and the folders, 1 (PNG
// 200) for the printers, 20 x 18 each; a dragged printer carries the 75 x 73
// drag picture (PNG 201), whose list goes when the drag ends.
TEST_F(FavoritesPageTest, TheTreeShowsFolderAndPrinterPicturesAndADragCarriesItsOwn) {
  FavoriteTree tree;
  tree.rootLabel = u"Favorite Printers";
  FavoriteItem office{u"Office", false, {}, {}};
  InsertPrinterItem(&office.children, MakeRecordText(u"Laser A", Device(u"192.0.2.10", u"ZV M4125", u"")));
  tree.items = {office};
  InsertPrinterItem(&tree.items, MakeRecordText(u"Hall", Device(u"192.0.2.11", u"ZV M4125", u"")));
  ASSERT_TRUE(SaveFavorites(pd_.get(), &tree, true));
  Open();
  HWND hTree = GetDlgItem(page_->Window(), kIdFavoritesTree);
  ASSERT_NE(page_->TreeImages(), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(page_->TreeImages()), 2);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(page_->TreeImages(), &cx, &cy));
  EXPECT_EQ(cx, 20);
  EXPECT_EQ(cy, 18);
  // Gives -1 when the item is missing or cannot be read, which differs from 0, the folder picture.
  auto image = [&](const char16_t* label) {
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_HANDLE;
    item.hItem = zv::ui::FindTreeViewItem(hTree, label);
    return item.hItem && SendMessageW(hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.iImage : -1;
  };
  EXPECT_EQ(image(u"Favorite Printers"), 0);
  EXPECT_EQ(image(u"Office"), 0);
  EXPECT_EQ(image(u"Laser A"), 1);
  EXPECT_EQ(image(u"Hall"), 1);
  seltest::SnapshotForReview(host_, "favorites-pictures");

  // The tree's begin-drag notification for a printer, then the button's release.
  NMTREEVIEWW begin{};
  begin.hdr.hwndFrom = hTree;
  begin.hdr.idFrom = kIdFavoritesTree;
  begin.hdr.code = TVN_BEGINDRAGW;
  begin.itemNew.hItem = zv::ui::FindTreeViewItem(hTree, u"Laser A");
  begin.ptDrag = zv::ui::TreeViewItemPoint(hTree, begin.itemNew.hItem);
  auto cursorShows = [] {
    CURSORINFO info{};
    // GetCursorInfo fails unless the size is filled in.
    info.cbSize = sizeof info;
    return GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING) != 0;
  };
  // Checked before the drag: if the cursor were hidden already, finding it hidden later would
  // prove nothing.
  ASSERT_TRUE(cursorShows());
  SendMessageW(page_->Window(), WM_NOTIFY, kIdFavoritesTree, reinterpret_cast<LPARAM>(&begin));
  ASSERT_TRUE(page_->IsDragging());
  EXPECT_FALSE(cursorShows()) << "the dragged picture stands in for the cursor";
  ASSERT_NE(page_->DragImages(), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(page_->DragImages()), 1);
  ASSERT_TRUE(ImageList_GetIconSize(page_->DragImages(), &cx, &cy));
  EXPECT_EQ(cx, 75);
  EXPECT_EQ(cy, 73);
  // The release goes to the page's window, which ends the drag; the cursor must be visible again
  // and the drag's image list gone.
  SendMessageW(page_->Window(), WM_LBUTTONUP, 0, 0);
  zv::ui::PumpUntilIdle();
  EXPECT_FALSE(page_->IsDragging());
  EXPECT_TRUE(cursorShows());
  EXPECT_EQ(page_->DragImages(), nullptr);
}

// OK on this page: the printer's port is made when missing and assigned
// (with the port message), the device goes to the head of the recent list;
// Windows XP names an address port "IP_<address>".
TEST_F(FavoritesPageTest, ApplyMakesAndAssignsThePortAndPutsTheDeviceFirst) {
  // Making a port needs administrator rights.
  zv::spooler::SetAdministrator(true);
  // The rows share one printer and depend on their order. The third stores the port that the
  // second one made, so its device has another address but the printer's port does not change.
  struct Case {
    const char* version;
    const char16_t* port;  // the stored PORT
    const char16_t* address;
    const char16_t* expected;
  } cases[] = {{"10.0.19045", u"", u"192.0.2.30", u"192.0.2.30"},
               {"5.1.2600", u"", u"192.0.2.31", u"IP_192.0.2.31"},
               {"10.0.19045", u"IP_192.0.2.31", u"192.0.2.32", u"IP_192.0.2.31"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Holds the pretended system version until the end of the round, so it covers opening the page
    // as well as Apply.
    zv::settings::ScopedSetting version(zv::version::kSetting, c.version);
    FavoriteTree tree;
    tree.rootLabel = u"Favorite Printers";
    InsertPrinterItem(&tree.items, MakeRecordText(u"Hall", Device(c.address, u"ZV M4125", c.port)));
    ASSERT_TRUE(SaveFavorites(pd_.get(), &tree, true));
    Open();
    ASSERT_TRUE(page_->SelectPrinter(u"", u"Hall"));
    zv::ui::PumpUntilIdle();
    // Cleared after the selection, so that the count below covers messages from Apply alone.
    zv::msgbox::Clear();
    EXPECT_TRUE(page_->Apply());
    Bind();
    PRINTER_INFO_2W* pInfo = nullptr;
    DWORD cb = 0;
    // The first call has no buffer and serves to learn the size, so its result is not checked. The
    // second call fills the buffer; pInfo and the strings it points to live inside it and are
    // valid as long as it is.
    pd_->GetPrinterInfo(2, nullptr, 0, &cb);
    std::vector<BYTE> buffer(cb);
    ASSERT_TRUE(pd_->GetPrinterInfo(2, buffer.data(), cb, &cb));
    pInfo = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(pInfo->pPortName), c.expected);
    // The message when the port changes: not for the port already assigned.
    const bool changed = std::u16string(c.expected) != (&c == &cases[0] ? u"LPT1:" : (&c)[-1].expected);
    // A row's expected port is compared with that of the row before it, and the first row's with
    // "LPT1:", the port assigned at the start. That gives a message for the first two rows and
    // none for the third.
    ASSERT_EQ(zv::msgbox::Shown().size(), changed ? 1u : 0u);
    if (changed) {
      EXPECT_EQ(zv::msgbox::Shown()[0].text, String(8419));
    }
    RecentList recent;
    ASSERT_TRUE(ReadRecentList(pd_.get(), &recent));
    ASSERT_FALSE(recent.entries.empty());
    // The newest device heads the list, and it carries the port in use after Apply: in the second
    // row that is the "IP_" name, although the record was made without a port.
    EXPECT_EQ(recent.entries[0].address, c.address);
    EXPECT_EQ(recent.entries[0].portName, c.expected);
    // Ends this page while its system version is still set. Without it, Open would create the next
    // page before the old one was destroyed.
    page_.reset();
  }
}

}  // namespace
