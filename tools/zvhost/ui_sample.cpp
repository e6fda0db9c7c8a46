/*
 * Builds a modeless demonstration dialog from a template resource, fills its controls with fixed
 * sample content, opens its popups on request and writes a picture of it to a file. The module
 * handle travels through the dialog's creation parameter to SampleProc, whose WM_INITDIALOG case
 * runs the Fill functions and MakeTooltips. The image list and the balloon window are needed after
 * that case ends, so their handles are kept as window properties of the dialog. ShowSamplePopups
 * depends on the balloon property and on the tab items, and so works only on a dialog that has
 * been through WM_INITDIALOG.
 */
#include "ui_sample.h"

#include <cstring>

#include "platform/commctrl.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "platform/winuser_listbox.h"
#include "platform/winuser_scrollbar.h"

namespace zvhost {
namespace {

// Holds the image list so that WM_DESTROY can find and free it; the dialog has no other state
// object.
constexpr const char16_t* kImagesProp = u"ZvSampleImages";
constexpr const char16_t* kBalloonProp = u"ZvSampleBalloon";
// A tooltip control identifies a tool by window and id together, so MakeTooltips and
// ShowSamplePopups must both use this id with the dialog's handle.
constexpr UINT_PTR kBalloonTool = 1;

// The control structures declare their text pointers non-const even for messages that only read
// the text. Use this for insert and set messages only, never for one that writes into the buffer,
// because the literals are read-only.
LPWSTR Text(const char16_t* s) { return const_cast<LPWSTR>(s); }

HWND Item(HWND dlg, int id) { return GetDlgItem(dlg, id); }

// Widths in dialog units, so that the columns grow with the font.
int DluX(HWND dlg, int units) {
  // MapDialogRect converts the rectangle in place, a horizontal unit being a quarter of the dialog
  // font's base width: with a base width of 8 pixels, 55 units become 110 pixels.
  RECT r{0, 0, units, 0};
  MapDialogRect(dlg, &r);
  return static_cast<int>(r.right);
}

// Fits messages that take the string in lParam and nothing in wParam, such as CB_ADDSTRING and
// LB_ADDSTRING. A null control is skipped.
void AddStrings(HWND control, UINT message, std::initializer_list<const char16_t*> texts) {
  if (!control) return;
  for (const char16_t* t : texts) SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(t));
}

void FillButtons(HWND dlg) {
  CheckDlgButton(dlg, 1004, BST_CHECKED);
  CheckDlgButton(dlg, 1005, BST_INDETERMINATE);
  // This clears 1006 to 1009 except 1006, so the separate check of 1008 has to follow it or it
  // would be lost.
  CheckRadioButton(dlg, 1006, 1009, 1006);
  CheckDlgButton(dlg, 1008, BST_CHECKED);
  CheckDlgButton(dlg, 1036, BST_CHECKED);
  CheckRadioButton(dlg, 1049, 1050, 1049);
  CheckDlgButton(dlg, 1051, BST_CHECKED);
}

void FillEdits(HWND dlg) {
  SetDlgItemTextW(dlg, 1017, u"Morvade Demo Printer");
  // A multi-line edit control breaks lines at CR LF pairs; a lone LF would not start a new line.
  SetDlgItemTextW(dlg, 1019, u"Collect the prints\r\nfrom the upper tray.\r\nThird line");
  SetDlgItemTextW(dlg, 1023, u"secret");
  SetDlgItemTextW(dlg, 1061, u"Read-only text");
  if (HWND ud = Item(dlg, kSampleCopiesUpDown)) {
    // The range goes first because a position outside the current range is clamped to it;
    // kSampleCopiesStart must lie within 1 to 999.
    SendMessageW(ud, UDM_SETRANGE32, 1, 999);
    SendMessageW(ud, UDM_SETPOS32, 0, kSampleCopiesStart);
  }
}

void FillBars(HWND dlg) {
  if (HWND tb = Item(dlg, 1024)) {
    SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageW(tb, TBM_SETPOS, TRUE, 4);
  }
  if (HWND tb = Item(dlg, 1044)) {
    SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    // The frequency is in wParam: over 0 to 100 it gives ticks at 0, 20, 40, 60, 80 and 100, so
    // the thumb at 30 stands between two of them.
    SendMessageW(tb, TBM_SETTICFREQ, 20, 0);
    SendMessageW(tb, TBM_SETPOS, TRUE, 30);
  }
  // No range is set, so the default of 0 to 100 applies and the positions read as percentages.
  if (HWND pb = Item(dlg, 1025)) SendMessageW(pb, PBM_SETPOS, 65, 0);
  if (HWND pb = Item(dlg, 1045)) SendMessageW(pb, PBM_SETPOS, 40, 0);
  for (int id : {1026, 1046}) {
    if (HWND sb = Item(dlg, id)) {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      si.nMin = 0;
      si.nMax = 99;
      // The page makes the thumb a fifth of the 100 positions. It also limits scrolling: the
      // highest reachable position is 99 - 20 + 1 = 80, so 30 is well within range.
      si.nPage = 20;
      si.nPos = 30;
      SetScrollInfo(sb, SB_CTL, &si, FALSE);
    }
  }
}

void FillLists(HWND dlg, HIMAGELIST images) {
  if (HWND cb = Item(dlg, kSamplePaperSize)) {
    for (const std::u16string& s : SamplePaperSizes())
      SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    SendMessageW(cb, CB_SETCURSEL, 0, 0);
  }
  if (HWND cbx = Item(dlg, kSamplePaperSource)) {
    // The control only borrows the image list; the dialog's property keeps ownership. Without
    // images the items are still added, with their text.
    if (images) SendMessageW(cbx, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    const char16_t* sources[] = {u"Automatic", u"Upper tray", u"Lower tray", u"Manual feed"};
    for (int i = 0; i < 4; ++i) {
      COMBOBOXEXITEMW it{};
      it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
      it.iItem = i;
      it.pszText = Text(sources[i]);
      // The item index doubles as the image index, so the picture strip must hold at least four
      // cells, in the order of the sources.
      it.iImage = it.iSelectedImage = i;
      SendMessageW(cbx, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
    SendMessageW(cbx, CB_SETCURSEL, 1, 0);
  }
  if (HWND cb = Item(dlg, 1032)) {
    AddStrings(cb, CB_ADDSTRING, {u"Face down", u"Face up", u"Mailbox 1"});
    SendMessageW(cb, CB_SETCURSEL, 0, 0);
  }
  if (HWND lb = Item(dlg, kSampleFonts)) {
    AddStrings(lb, LB_ADDSTRING,
               {u"Arial", u"Courier New", u"Garamond", u"Helvetica", u"Times New Roman", u"Univers", u"Wingdings"});
    // The names are listed alphabetically, so index 1 is Courier New whether or not the list box
    // sorts.
    SendMessageW(lb, LB_SETCURSEL, 1, 0);
  }
  if (HWND lb = Item(dlg, 1047)) {
    AddStrings(lb, LB_ADDSTRING, {u"Draft", u"Normal", u"Fine", u"Photo", u"Best"});
    // LB_SETSEL works only on a multiple-selection list box. In the order added, 1 and 3 are
    // Normal and Photo; a sorting list box would select other entries.
    SendMessageW(lb, LB_SETSEL, TRUE, 1);
    SendMessageW(lb, LB_SETSEL, TRUE, 3);
  }
}

void FillTab(HWND dlg) {
  HWND tab = Item(dlg, kSampleTab);
  if (!tab) return;
  // ShowSamplePopups points the balloon at tab 0, and the balloon's title set in MakeTooltips
  // names that tab, so keep Finishing first.
  const char16_t* names[] = {u"Finishing", u"Layout", u"Colour"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW it{};
    it.mask = TCIF_TEXT;
    it.pszText = Text(names[i]);
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
}

// Returns the new item's handle for use as a parent, so parents must be added before their
// children. TVI_LAST keeps siblings in call order. A failed insert gives null, which as a parent
// means the root.
HTREEITEM AddTreeItem(HWND tv, HTREEITEM parent, const char16_t* text) {
  TVINSERTSTRUCTW in{};
  in.hParent = parent;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT;
  in.item.pszText = Text(text);
  return reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

void FillTree(HWND dlg) {
  HWND tv = Item(dlg, kSampleTree);
  if (!tv) return;
  HTREEITEM printers = AddTreeItem(tv, TVI_ROOT, u"Printers");
  HTREEITEM demo = AddTreeItem(tv, printers, u"Morvade Demo Printer");
  AddTreeItem(tv, demo, u"Paper");
  HTREEITEM finishing = AddTreeItem(tv, demo, u"Finishing");
  AddTreeItem(tv, printers, u"Morvade PCL XL Printer");
  HTREEITEM ports = AddTreeItem(tv, TVI_ROOT, u"Ports");
  AddTreeItem(tv, ports, u"LPT1:");
  AddTreeItem(tv, ports, u"FILE:");
  // Expanding comes after the children are in, since an item without children does not expand.
  // With Printers and the demo printer open, the selected Finishing item is visible, while Ports
  // stays collapsed.
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printers));
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(demo));
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(finishing));
}

void FillListView(HWND dlg) {
  HWND lv = Item(dlg, kSampleJobs);
  if (!lv) return;
  // The first argument is the mask of styles to change and the second their new values, so other
  // extended styles keep their state.
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  struct Column {
    const char16_t* title;
    int cx;
  };
  const Column columns[] = {{u"Document", 55}, {u"Pages", 28}, {u"Status", 37}};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = Text(columns[i].title);
    c.cx = DluX(dlg, columns[i].cx);
    c.iSubItem = i;
    SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
  const char16_t* rows[][3] = {{u"Report.pdf", u"12", u"Printing"},
                               {u"Letter.doc", u"2", u"Waiting"},
                               {u"Photo.jpg", u"1", u"Paused"},
                               {u"Invoice.xls", u"3", u"Waiting"},
                               {u"Slides.ppt", u"24", u"Spooling"}};
  for (int r = 0; r < 5; ++r) {
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = r;
    it.pszText = Text(rows[r][0]);
    // The control returns the row's actual index, which differs from r if the list view sorts. The
    // sub-item texts use that index so that they land in the same row.
    const int at = static_cast<int>(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    // Column 0 is the item's own text, set by the insert, so the sub-items start at 1.
    for (int s = 1; s < 3; ++s) {
      LVITEMW sub{};
      sub.iSubItem = s;
      sub.pszText = Text(rows[r][s]);
      SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
    }
  }
  LVITEMW sel{};
  sel.stateMask = LVIS_SELECTED;
  sel.state = LVIS_SELECTED;
  // LVM_SETITEMSTATE takes the row in wParam and changes only the bits in stateMask: row 1 becomes
  // selected, without receiving the focus mark.
  SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
}

void FillHeader(HWND dlg) {
  HWND hd = Item(dlg, 1042);
  if (!hd) return;
  struct Column {
    const char16_t* title;
    int cx;
    int fmt;
  };
  const Column columns[] = {{u"Name", 53, HDF_STRING | HDF_SORTUP}, {u"Size", 33, HDF_STRING | HDF_RIGHT},
                            {u"Type", 35, HDF_STRING}};
  for (int i = 0; i < 3; ++i) {
    HDITEMW it{};
    it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    it.pszText = Text(columns[i].title);
    it.cxy = DluX(dlg, columns[i].cx);
    it.fmt = columns[i].fmt;
    SendMessageW(hd, HDM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
}

void FillToolbarAndStatus(HWND dlg, HINSTANCE module) {
  if (HWND tb = Item(dlg, kSampleToolbar)) {
    // The structure size has to be sent before any bitmap or button is added, because the toolbar
    // uses it to tell which TBBUTTON layout the caller has.
    SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBADDBITMAP bitmap{module, 101};
    // The result is the index of the first added image, and the buttons' image numbers count from
    // it: if it is 0, the button with image 2 shows picture 2.
    const int first = static_cast<int>(SendMessageW(tb, TB_ADDBITMAP, 4, reinterpret_cast<LPARAM>(&bitmap)));
    TBBUTTON buttons[6]{};
    const struct {
      int image, id;
      BYTE style, state;
    } kinds[] = {{0, 40100, BTNS_BUTTON, TBSTATE_ENABLED},
                 {1, 40101, BTNS_BUTTON, TBSTATE_ENABLED},
                 {0, 0, BTNS_SEP, 0},
                 {2, 40001, BTNS_BUTTON, TBSTATE_ENABLED},
                 {3, 40102, BTNS_CHECK, TBSTATE_ENABLED | TBSTATE_CHECKED},
                 {1, 40103, BTNS_BUTTON, 0}};
    for (int i = 0; i < 6; ++i) {
      // For a separator iBitmap is a width, not a picture; 0 selects the default width, so the
      // image offset must not be added.
      buttons[i].iBitmap = kinds[i].style == BTNS_SEP ? 0 : first + kinds[i].image;
      buttons[i].idCommand = kinds[i].id;
      buttons[i].fsStyle = kinds[i].style;
      buttons[i].fsState = kinds[i].state;
    }
    SendMessageW(tb, TB_ADDBUTTONSW, 6, reinterpret_cast<LPARAM>(buttons));
    SendMessageW(tb, TB_AUTOSIZE, 0, 0);
  }
  if (HWND sb = Item(dlg, kSampleStatusBar)) {
    RECT c{};
    GetClientRect(dlg, &c);
    // The values are right edges, not widths, and -1 extends the last part to the bar's end. A
    // client width of 400 gives edges at 200 and 300.
    const int parts[] = {c.right / 2, c.right * 3 / 4, -1};
    SendMessageW(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
    SendMessageW(sb, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(u"Ready"));
    SendMessageW(sb, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(u"Page 1 of 3"));
    SendMessageW(sb, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(u"100%"));
  }
}

// A plain tip on the push button, and a balloon on the tab control that
// ShowSamplePopups shows.
void MakeTooltips(HWND dlg) {
  // The dialog owns this popup window, so it is destroyed with the dialog and its handle need not
  // be kept.
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, u"", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, dlg,
                             nullptr, nullptr, nullptr);
  if (tip && Item(dlg, kSamplePushButton)) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // The id is the button's window handle, and the tooltip subclasses that window to see its
    // mouse messages, so no message relaying is needed.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dlg;
    ti.uId = reinterpret_cast<UINT_PTR>(Item(dlg, kSamplePushButton));
    ti.lpszText = Text(u"A push button");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  HWND balloon = CreateWindowExW(0, TOOLTIPS_CLASSW, u"", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, 0,
                                 0, 0, 0, dlg, nullptr, nullptr, nullptr);
  if (!balloon) return;
  SendMessageW(balloon, WM_SETFONT, SendMessageW(dlg, WM_GETFONT, 0, 0), FALSE);
  // Setting a maximum width lets the text wrap; without it the tip stays on one line.
  SendMessageW(balloon, TTM_SETMAXTIPWIDTH, 0, DluX(dlg, 100));
  SendMessageW(balloon, TTM_SETTITLEW, TTI_INFO, reinterpret_cast<LPARAM>(u"Finishing"));
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // A tracking tool ignores the mouse: it appears only on TTM_TRACKACTIVATE, and the absolute flag
  // puts it exactly where TTM_TRACKPOSITION says.
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = dlg;
  ti.uId = kBalloonTool;
  ti.lpszText = Text(u"How the printed pages are finished.");
  SendMessageW(balloon, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  SetPropW(dlg, kBalloonProp, balloon);
}

INT_PTR SampleProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG: {
      const HINSTANCE module = reinterpret_cast<HINSTANCE>(l);
      HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 4, 0);
      if (images) {
        HBITMAP strip = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_BITMAP, 0, 0, 0));
        if (strip) {
          ImageList_Add(images, strip, nullptr);
          // ImageList_Add copies the pixels, so the bitmap can be deleted at once. If loading
          // failed, the empty list is still stored and freed later.
          DeleteObject(strip);
        }
        SetPropW(dlg, kImagesProp, images);
      }
      FillButtons(dlg);
      FillEdits(dlg);
      FillBars(dlg);
      FillLists(dlg, images);
      FillTab(dlg);
      FillTree(dlg);
      FillListView(dlg);
      FillHeader(dlg);
      FillToolbarAndStatus(dlg, module);
      MakeTooltips(dlg);
      if (HWND paper = Item(dlg, kSamplePaperSize)) {
        SetFocus(paper);
        // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move
        // the focus to its own default control.
        return FALSE;
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
        // The dialog is modeless, so it is closed with DestroyWindow; EndDialog is for modal
        // dialogs.
        DestroyWindow(dlg);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // RemovePropW hands back the stored handle and forgets it, so the list cannot be freed
      // twice. The balloon's property is only removed, as that window goes with its owner.
      if (HANDLE images = RemovePropW(dlg, kImagesProp)) ImageList_Destroy(static_cast<HIMAGELIST>(images));
      RemovePropW(dlg, kBalloonProp);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

const std::vector<std::u16string>& SamplePaperSizes() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::vector<std::u16string> sizes = {u"A4 (210 x 297 mm)", u"A5 (148 x 210 mm)", u"Letter",
                                                    u"Legal", u"Executive", u"B5 (JIS)", u"Envelope DL"};
  return sizes;
}

// Copies the template because resource memory is read-only and the style may need changing. On
// failure the output vector is left untouched, and a null error pointer is allowed.
bool SampleTemplate(HINSTANCE module, bool rtl, std::vector<uint8_t>* bytes, std::string* error) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kSampleDialogId), RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = found ? SizeofResource(module, found) : 0;
  // An extended template: version 1, signature 0xFFFF, help id, then the
  // extended style at byte 8.
  if (!data || size < 26 || std::memcmp(data, "\x01\x00\xFF\xFF", 4) != 0) {
    if (error) *error = "the sample dialog's template is not among the program's resources";
    return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes->assign(p, p + size);
  if (rtl) {
    uint32_t ex;
    // Copying through memcpy avoids an unaligned access, as a byte buffer promises no alignment
    // for a 32-bit read at this offset.
    std::memcpy(&ex, bytes->data() + 8, 4);
    ex |= WS_EX_LAYOUTRTL;
    std::memcpy(bytes->data() + 8, &ex, 4);
  }
  return true;
}

HWND CreateSampleDialog(HINSTANCE module, const void* bytes, size_t size, HWND owner, std::string* error) {
  // The items load their pictures from the dialog's module: a null module
  // would be the system's for icons.
  if (!module) module = GetModuleHandleW(nullptr);
  // The control classes must be registered before the dialog is created, since a template item of
  // an unknown class makes the creation fail.
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_USEREX_CLASSES};
  InitCommonControlsEx(&icc);
  HWND dlg = CreateDialogIndirectParamSizedW(module, bytes, size, owner, SampleProc,
                                             reinterpret_cast<LPARAM>(module));
  if (!dlg && error) *error = "the sample dialog could not be made (error " + std::to_string(GetLastError()) + ")";
  return dlg;
}

HWND CreateSampleDialog(HINSTANCE module, bool rtl, HWND owner, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!SampleTemplate(module, rtl, &bytes, error)) return nullptr;
  // The buffer lives only until this function returns, so the template may be used during creation
  // but not kept afterwards.
  return CreateSampleDialog(module, bytes.data(), bytes.size(), owner, error);
}

void ShowSamplePopups(HWND dialog) {
  if (HWND paper = Item(dialog, kSamplePaperSize)) {
    // Through the dialog manager, so that OK is the default button again.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(paper), TRUE);
    // Opening the list follows the focus change because a combo box closes its list when it loses
    // the focus.
    SendMessageW(paper, CB_SHOWDROPDOWN, TRUE, 0);
  }
  HWND balloon = static_cast<HWND>(GetPropW(dialog, kBalloonProp));
  HWND tab = Item(dialog, kSampleTab);
  if (!balloon || !tab) return;
  // The balloon's stem points at the tab strip's lower edge, near the
  // control's left end: the balloon stays inside the middle column both
  // ways round, over the page's check boxes.
  RECT r{}, first{};
  GetWindowRect(tab, &r);
  SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  // The window rectangle is in screen coordinates and the item rectangle is relative to the tab
  // control, so they are added: a control at (300, 200) with a tab bottom of 22 gives (340, 222).
  // If the item query fails, the zeroed rectangle leaves the control's top edge.
  SendMessageW(balloon, TTM_TRACKPOSITION, 0, MAKELPARAM(r.left + 40, r.top + first.bottom));
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = dialog;
  ti.uId = kBalloonTool;
  SendMessageW(balloon, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

bool WriteSamplePng(HWND dialog, const std::filesystem::path& file, std::string* error) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!zv::ui::SnapshotPixels(dialog, true, &pixels, &w, &h)) {
    if (error) *error = "the sample dialog's pixels could not be read";
    return false;
  }
  // The row stride is in bytes, four per pixel, so a width of 640 gives 2560. The view only points
  // into the vector, which must stay alive and unresized until the file is written.
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  return zv::ui::WriteSnapshotPng(file, view, error);
}

}  // namespace zvhost
