// The index-tab settings dialog (uifeat/index_tab_dialogs.h): its start,
// the tab list with its row texts and the state of the controls, the
// preview, and OK and Cancel. The commands are in tab_settings_commands.cpp,
// the page-number checks in tab_settings_pages.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "indextab/combo_items.h"
#include "indextab/tab_settings_rows.h"
#include "indextab/tab_text_layout.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/index_tab_dialogs.h"
#include "uifeat/tab_preview.h"

using zv::indextab::kTabPageSlots;
using D = CTabPrintSettingsDlg;

namespace zv::indextab {

// The page slots are copied as raw words starting at the byte offset of wPage, so TabEntry must
// keep kTabPageSlots consecutive WORDs from there. A change to that layout breaks this function,
// SetPages and the callers that count or join pages.
void GetPages(const TabEntry& e, WORD (&pages)[kTabPageSlots]) {
  std::memcpy(pages, reinterpret_cast<const BYTE*>(&e) + offsetof(TabEntry, wPage), sizeof(pages));
}

// Mirror of GetPages: it overwrites all kTabPageSlots words, so the caller has to zero the slots
// behind its last page itself.
void SetPages(TabEntry* e, const WORD (&pages)[kTabPageSlots]) {
  std::memcpy(reinterpret_cast<BYTE*>(e) + offsetof(TabEntry, wPage), pages, sizeof(pages));
}

// The first zero slot ends the list, and later slots are not looked at: 3, 7, 0, 9 counts as 2
// pages. A list that fills all slots needs no zero at its end.
INT PageCount(const TabEntry& e) {
  WORD pages[kTabPageSlots];
  GetPages(e, pages);
  INT n = 0;
  while (n < kTabPageSlots && pages[n]) ++n;
  return n;
}

// The separator goes in front of every page but the first, so 3 and 7 with "," become "3,7" and an
// entry without pages gives an empty string.
std::u16string JoinPages(const TabEntry& e, const char16_t* pszSeparator) {
  WORD pages[kTabPageSlots];
  GetPages(e, pages);
  std::u16string text;
  for (INT i = 0; i < kTabPageSlots && pages[i]; ++i) {
    if (i) text += pszSeparator;
    text += zv::Utf8ToUtf16(std::to_string(pages[i]));
  }
  return text;
}

// A line that uses all kTabTextChars characters has no terminator, so the scan is bounded by the
// array. Line builds its string from this length for the same reason; reading szLine as a plain C
// string could run into the next line.
INT LineLength(const TabEntry& e, INT nLine) {
  INT n = 0;
  while (n < kTabTextChars && e.szLine[nLine][n]) ++n;
  return n;
}

std::u16string Line(const TabEntry& e, INT nLine) { return std::u16string(e.szLine[nLine], LineLength(e, nLine)); }

}  // namespace zv::indextab

using zv::indextab::GetPages;
using zv::indextab::Line;
using zv::indextab::LineLength;
using zv::indextab::SetPages;

namespace {

constexpr UINT kStrMillimetres = 1376, kStrInches = 1377, kStrPoints = 1841, kStrAutomatic = 600, kStrColon2 = 2709;
// Face and size labels: strings 1854 and 1856 carry the watermark page's "Size:"
// and "Colour:" in the resource module; "Font:" and "Size:" are 1832 and 1854.
constexpr UINT kStrFace = 1832, kStrSize = 1854, kStrSpacing = 61111;
// The kind column takes its header from the same string as the label of the kind box, which is why
// InitControl strips a colon from it.
constexpr UINT kStrPagesHeader = 61102, kStrKindHeader = 61133, kStrPositionHeader = 61137, kStrTextHeader = 61105,
               kStrMarkHeader = 61106;
constexpr UINT kPicturePlain = 61127, kPictureDocumentOnTab = 61129, kBitmapMark = 61130;
constexpr COLORREF kGreyPreview = RGB(0x7F, 0x7F, 0x7F), kTransparent = RGB(0, 128, 128);
constexpr WORD kDuplexOn = 1u << 0;  // pdMain +64

// The text colours by colour index: colour devices 0 to 7, grey devices 0
// to 9 (index 8 and others keep the custom colour).
constexpr COLORREF kColourPalette[] = {0x000000, 0xC8C8C8, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};
// COLORREF keeps red in the low byte, so in the colour table above 0x0000FF is red and 0xFF0000 is
// blue. Black is index 0 there but index 9 here, the difference NormaliseTextColour evens out.
constexpr COLORREF kGreyPalette[] = {0xE6E6E6, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x808080,
                                     0x666666, 0x4D4D4D, 0x333333, 0x1A1A1A, 0x000000};

struct Column {
  UINT uHeader;
  INT nWidth;
};
// The index in this table is the list's column number, and FormatTabRow, RewriteColumn and
// DrawMarkColumn rely on that order. Column 4 has no text; its cell is painted by DrawMarkColumn.
constexpr Column kColumns[] = {{kStrPagesHeader, 95}, {kStrKindHeader, 70}, {kStrPositionHeader, 75},
                               {kStrTextHeader, 75}, {kStrMarkHeader, 30}};

}  // namespace

CTabPrintSettingsDlg::CTabPrintSettingsDlg() { m_sSavedKinds[0] = -1; }

// EndWith has already deleted the working copy and cleared the pointer after a normal OK. The
// delete here matters when the dialog ended early, for example because the copy failed in
// OnInitDialog; on a null pointer it does nothing.
CTabPrintSettingsDlg::~CTabPrintSettingsDlg() {
  if (m_hRedBrush) DeleteObject(m_hRedBrush);
  delete m_pWork;
}

WORD CTabPrintSettingsDlg::GetTemplateId() const { return IsRTLLanguage() ? kTemplateRtl : kTemplate; }

// A result of 1 means the caller's tabs were replaced by the edited ones. 0 stands for cancelled,
// which includes a null pTabPrint, and -1 for a missing resource module or a dialog box that could
// not be created. The object must outlive the call because its address travels through lParam to
// DlgProc.
INT CTabPrintSettingsDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel,
                                  CTabPrint* pTabPrint) {
  if (s_pfnRunForTest) return s_pfnRunForTest(hParent, pMain, pTabPrint);
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  if (!pTabPrint) return 0;
  m_pCaller = pTabPrint;
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  return static_cast<INT>(DialogBoxParamW(hInstance, MAKEINTRESOURCEW(GetTemplateId()), hParent, &DlgProc,
                                          reinterpret_cast<LPARAM>(this)));
}

INT_PTR CTabPrintSettingsDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The object pointer is stored before it is read back two lines below, so WM_INITDIALOG itself
  // already finds it. Messages that Windows sends earlier, such as WM_SETFONT, find null and get
  // the default handling.
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CTabPrintSettingsDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return TRUE;
    case WM_COMMAND:
      // m_hWnd is set once the working copy exists and cleared by EndWith, so it tells whether
      // there is anything to edit. Without it commands are not passed on, and OK or Cancel just
      // closes the dialog with 0.
      if (self->m_hWnd) self->OnCommand(wParam);
      else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, 0);
      return TRUE;
    case WM_NOTIFY:
      if (self->m_hWnd) self->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_PAINT:
      self->OnPaint();
      return TRUE;
    case WM_CTLCOLOREDIT:
      // WM_CTLCOLOREDIT is one of the messages whose result a dialog procedure returns directly.
      // The brush would be lost if it were put in DWLP_MSGRESULT, as OnNotify does for custom
      // draw.
      return static_cast<INT_PTR>(
          self->OnCtlColorEdit(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpContext);
      return TRUE;
    default:
      return FALSE;
  }
}

// Subclass procedure of the tab list. It finds the object through the parent dialog's user data,
// so the list must stay a direct child of the dialog. Its one addition to the list's behaviour is
// to remember that a key was pressed, which DrawMarkColumn uses for the focus rectangle.
LRESULT CTabPrintSettingsDlg::ListKeyProc(HWND hList, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CTabPrintSettingsDlg*>(GetWindowLongPtrW(GetParent(hList), GWLP_USERDATA));
  const WNDPROC pfnList = self ? self->m_pfnListProc : nullptr;
  if (!pfnList) return DefWindowProcW(hList, uMsg, wParam, lParam);
  if (uMsg == WM_KEYDOWN) self->m_bKeyPressed = 1;
  if (uMsg == WM_NCDESTROY) {
    // The list goes with the dialog: it gets its own procedure back first.
    SetWindowLongPtrW(hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnList));
    // The local pfnList still holds the old procedure, so the WM_NCDESTROY message reaches the
    // list below although the member is already null.
    self->m_pfnListProc = nullptr;
  }
  return CallWindowProcW(pfnList, hList, uMsg, wParam, lParam);
}

// The buffer starts zeroed and its last character is forced to zero, so without printer data the
// result is an empty string and a text that fills the buffer is cut to kResStringChars - 1
// characters.
std::u16string CTabPrintSettingsDlg::Str(UINT uId) const {
  WCHAR text[kResStringChars] = {};
  if (m_pPrinterData) m_pPrinterData->GetString(uId, text, kResStringChars, nullptr, 0);
  text[kResStringChars - 1] = 0;
  return text;
}

// Missing setup data counts as millimetres.
bool CTabPrintSettingsDlg::IsInches() const { return m_pSetup && m_pSetup->sUnits == 0; }

// Number of tab positions in one set of the chosen stock. 0 means unknown: FormatTabRow then
// writes "-" for the count, while the position box falls back to 5 choices.
INT CTabPrintSettingsDlg::TabsPerSet() const {
  if (!m_pSettings) return 0;
  switch (m_pSettings->nStock) {
    case 1: return m_pSettings->sPositions;
    case 2: case 4: case 5: case 6: case 7: return 5;
    case 3: return 8;
    case 8: return 6;
    case 9: case 11: return 10;
    case 10: return 12;
    default: return 0;
  }
}

// ---- Start -------------------------------------------------------------------

void CTabPrintSettingsDlg::OnInitDialog(HWND hDlg) {
  // The order of the steps matters here: the printer data supplies the strings, the working copy
  // supplies m_pSettings, and the controls and the list are filled from both. All editing goes to
  // m_pWork, so the caller's object stays unchanged until OnOk copies back.
  m_pPrinterData = GetPrinterData();
  m_pMain = m_pPrinterData ? reinterpret_cast<PDMAIN*>(m_pPrinterData->GetMainPrivateData()) : nullptr;
  if (!m_pMain) m_pMain = static_cast<PDMAIN*>(m_pData);
  // Without the printer data, its main block or a working copy the dialog
  // cannot edit anything: it ends as cancelled.
  if (!m_pPrinterData || !m_pMain) {
    EndDialog(hDlg, 0);
    return;
  }
  m_hDlg = hDlg;
  // The subclassing works because DlgProc has already stored the object pointer that ListKeyProc
  // looks up. A null return leaves ListKeyProc without a procedure to forward to.
  if (HWND hList = GetDlgItem(hDlg, kList))
    m_pfnListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListKeyProc)));
  LoadStrings(hDlg);
  m_pWork = new CTabPrint();
  if (!m_pWork->CopyFrom(m_pCaller) || !m_pWork->Settings()) {
    EndDialog(hDlg, 0);
    return;
  }
  // m_pSettings points into the working copy and is not owned. It is valid as long as m_pWork
  // lives, which is why EndWith clears both together.
  m_pSettings = reinterpret_cast<TabSettings*>(const_cast<BYTE*>(m_pWork->Settings()));
  // From here on DlgProc hands commands and notifications to the object, including those the calls
  // below cause. InitControl reads m_pSettings for the width box, so this has to stay after the
  // assignment above.
  m_hWnd = hDlg;
  for (INT id : {kKind, kPosition, kList, kWidth, kText}) InitControl(hDlg, id);
  ReLayOutControls(hDlg, kTemplate);
  RefreshList();
  UpdateControlStates();
  SelectOnly(0, true);
  m_bFocusListAtFirstDraw = 1;
  m_nCurrentRow = 0;
  m_hRedBrush = CreateSolidBrush(RGB(255, 0, 0));
  // OK starts disabled, so an unchanged dialog can only be left by cancelling; a changed width,
  // for one, enables it in OnNotify.
  DisableDlgItem(hDlg, IDOK);
  // With a document printed on the tabs, each text tab is shown and stored as kind 2. SaveKinds
  // has to run before the loop because the loop overwrites the kinds. Then just column 1, the
  // kind, is rewritten in the list.
  if (m_pMain->TabPrintSettings.bTabInsert && m_pMain->TabPrintSettings.bDocumentOnTab) {
    SaveKinds();
    for (INT i = 0; i < m_pWork->GetTabCount(); ++i)
      if (TabEntry* e = m_pWork->GetTab(i); e && e->bPrint) e->sInsertMode = 2;
    RewriteAllRows(1);
  }
  NormaliseTextColour();
}

void CTabPrintSettingsDlg::LoadStrings(HWND hDlg) {
  const WORD wUnit = IsInches() ? kStrInches : kStrMillimetres;
  const zv::ui::DlgControlString texts[] = {
      {IDOK, 915},         {IDCANCEL, 916},        {61101, 61101},     {kPagesLabel, 61107}, {kFaceLabel, kStrFace},
      {kSizeLabel, kStrSize}, {kSpacingLabel, kStrSpacing}, {kAdd, 942}, {kDelete, 956},   {kCustomize, 61114},
      {kKindLabel, 61133}, {kTextTab, 61120},      {kDocumentOnTab, 61121}, {kWidthUnit, wUnit}, {kPositionLabel, 61135},
      {kTextLabel, 61124}, {kList, 0},             {kKind, 0},         {kPosition, 0},       {kPages, 0},
      {kWidth, 0},         {kText, 0},
  };
  const zv::ui::DlgCaptionString caption{61100, m_wszCaption, kResStringChars};
  LoadDlgStrings(hDlg, texts, static_cast<INT>(std::size(texts)), &caption, 1);
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
}

void CTabPrintSettingsDlg::InitControl(HWND hDlg, INT nCtrlId) {
  switch (nCtrlId) {
    case kKind: {
      HWND hCombo = GetDlgItem(hDlg, kKind);
      // Emptying the box first lets this run again without doubling the entries. The last argument
      // of AddComboItem is the item's data, by which SelectComboData later finds it, so the shown
      // texts may change freely.
      SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
      zv::indextab::AddComboItem(hCombo, KindLabel(1), 1);
      zv::indextab::AddComboItem(hCombo, KindLabel(2), 2);
      return;
    }
    case kPosition: {
      HWND hCombo = GetDlgItem(hDlg, kPosition);
      SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
      zv::indextab::AddComboItem(hCombo, Str(kStrAutomatic), 0);
      // Custom media sets hold 1 to 15 tabs; a count from elsewhere offers
      // the 5 of an unknown media type.
      INT n = TabsPerSet();
      if (n <= 0 || n > 15) n = 5;
      // With 5 tabs per set the items read "1/5" to "5/5" and carry 1 to 5 as data. The item added
      // before them has data 0, the value ShowSelectedTab selects for automatic positions.
      const std::u16string of = u"/" + zv::Utf8ToUtf16(std::to_string(n));
      for (INT i = 1; i <= n; ++i) zv::indextab::AddComboItem(hCombo, zv::Utf8ToUtf16(std::to_string(i)) + of, i);
      return;
    }
    case kList: {
      HWND hList = GetDlgItem(hDlg, kList);
      SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
      for (INT c = 0; c < static_cast<INT>(std::size(kColumns)); ++c) {
        std::u16string header = Str(kColumns[c].uHeader);
        if (c == 1 && !header.empty()) {
          // The kind label's colon (either form) is not part of the header.
          const std::u16string colon2 = Str(kStrColon2);
          const char16_t last = header.back();
          if (last == u':' || last == u'\xFF1A' || (!colon2.empty() && last == colon2[0])) header.pop_back();
        }
        LVCOLUMNW col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        col.fmt = LVCFMT_LEFT;
        col.cx = kColumns[c].nWidth;
        col.pszText = header.data();
        SendMessageW(hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
      }
      return;
    }
    case kWidth:
      // The box is opened with the stored shift and the unit to show; OnOk reads it back through
      // Millimetres, so fDocumentShift stays in millimetres whatever the user sees.
      m_width.Open(hDlg, zv::indextab::WidthBoxSpec(), IsInches(), m_pSettings->fDocumentShift);
      return;
    case kText:
      SetDlgItemTextW(hDlg, kText, u"");
      return;
    default:
      return;
  }
}

bool CTabPrintSettingsDlg::IsColourDevice() const {
  return zv::indextab::CanPrintColourText(m_pModelHeader, m_pSetup, m_pMain);
}

// Brings the colour index and the colour value in line with the current device. Black is swapped
// between index 9 on grey devices and 0 on colour devices, then an index inside the device's table
// sets the value. For example, black with index 9 on a colour device becomes index 0 and 0x000000,
// while index 8 there is outside the table and keeps its custom colour.
void CTabPrintSettingsDlg::NormaliseTextColour() {
  const bool bColour = IsColourDevice();
  if (m_pSettings->dwTextColor == 0) {
    if (bColour && m_pSettings->sColorChoice == 9) m_pSettings->sColorChoice = 0;
    if (!bColour && m_pSettings->sColorChoice == 0) m_pSettings->sColorChoice = 9;
  }
  const SHORT i = m_pSettings->sColorChoice;
  if (bColour && i >= 0 && i < static_cast<SHORT>(std::size(kColourPalette))) m_pSettings->dwTextColor = kColourPalette[i];
  if (!bColour && i >= 0 && i < static_cast<SHORT>(std::size(kGreyPalette))) m_pSettings->dwTextColor = kGreyPalette[i];
}

// ---- The list ------------------------------------------------------------------

INT CTabPrintSettingsDlg::RowCount() const {
  // List rows and tabs of the working copy share the same index, so a row number found by these
  // helpers goes straight to GetTab. Code that adds, removes or reorders tabs has to rebuild the
  // rows to match.
  return static_cast<INT>(SendMessageW(Item(kList), LVM_GETITEMCOUNT, 0, 0));
}

INT CTabPrintSettingsDlg::SelectedCount() const {
  return static_cast<INT>(SendMessageW(Item(kList), LVM_GETSELECTEDCOUNT, 0, 0));
}

INT CTabPrintSettingsDlg::FirstSelected() const {
  // Starting the search at -1 includes row 0; the result is -1 when nothing is selected.
  return static_cast<INT>(SendMessageW(Item(kList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

INT CTabPrintSettingsDlg::FocusedRow() const {
  return static_cast<INT>(SendMessageW(Item(kList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void CTabPrintSettingsDlg::DeselectAll() {
  LVITEMW item{};
  // The item index -1 in the message below addresses all rows at once. Since the mask names just
  // the selected state, the focused row keeps its focus.
  item.stateMask = LVIS_SELECTED;
  item.state = 0;
  SendMessageW(Item(kList), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

void CTabPrintSettingsDlg::SelectOnly(INT nRow, bool bFocus) {
  DeselectAll();
  // The old selection is already gone when the row number is out of range, so SelectOnly(0, true)
  // on an empty list simply leaves nothing selected.
  if (nRow < 0 || nRow >= RowCount()) return;
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | (bFocus ? LVIS_FOCUSED : 0u);
  item.state = item.stateMask;
  SendMessageW(Item(kList), LVM_SETITEMSTATE, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
}

// Builds the text of one cell from the entry and the document-wide setting bNoTabText. When that
// is set, text tabs show kind 2 and a "-" for position and text, although the entry still holds
// its own values.
std::u16string CTabPrintSettingsDlg::FormatTabRow(const TabEntry& e, INT nColumn) {
  const bool bDocumentOnTab = m_pSettings && m_pSettings->bNoTabText;
  const bool bText = e.bPrint != 0;
  switch (nColumn) {
    case 0: return zv::indextab::JoinPages(e, u",");
    case 1: return KindLabel(bText && bDocumentOnTab ? 2 : e.sInsertMode);
    case 2: {
      if (!bText || bDocumentOnTab || e.sPosition == 0) return u"-";
      const INT n = TabsPerSet();
      const std::u16string count = n > 0 ? zv::Utf8ToUtf16(std::to_string(n)) : u"-";
      // A tab in position 3 of a set of 5 reads "3/5", and "3/5 A" when the position was assigned
      // automatically.
      std::u16string text = zv::Utf8ToUtf16(std::to_string(e.sPosition)) + u"/" + count;
      if (e.bAutoPosition) text += u" A";
      return text;
    }
    case 3: {
      if (!bText || bDocumentOnTab) return u"-";
      const std::u16string a = Line(e, 0), b = Line(e, 1), c = Line(e, 2);
      if (a.empty() && b.empty() && c.empty()) return u"-";
      std::u16string text = a;
      // An empty second line keeps its slash when a third one follows, so lines "A", "" and "C"
      // give "A//C" and stay distinct from "A/C", which is two lines.
      if (!b.empty() || !c.empty()) text += u"/" + b;
      if (!c.empty()) text += u"/" + c;
      return text;
    }
    default: return u"";
  }
}

void CTabPrintSettingsDlg::InsertTabRow(INT nIndex) {
  const TabEntry* e = m_pWork->GetTab(nIndex);
  if (!e) return;
  // The text is held in a local string because LVITEMW wants a writable pointer that stays valid
  // during the message. Inserting creates the row with column 0; the other text columns can be set
  // only once the row exists.
  std::u16string text = FormatTabRow(*e, 0);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = nIndex;
  item.pszText = text.data();
  SendMessageW(Item(kList), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  for (INT c = 1; c <= 3; ++c) RewriteColumn(nIndex, c);
}

void CTabPrintSettingsDlg::RewriteColumn(INT nIndex, INT nColumn) {
  const TabEntry* e = m_pWork ? m_pWork->GetTab(nIndex) : nullptr;
  if (!e) return;
  std::u16string text = FormatTabRow(*e, nColumn);
  LVITEMW item{};
  item.iSubItem = nColumn;
  item.pszText = text.data();
  SendMessageW(Item(kList), LVM_SETITEMTEXTW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&item));
}

void CTabPrintSettingsDlg::RewriteRow(INT nIndex) {
  for (INT c = 0; c <= 3; ++c) RewriteColumn(nIndex, c);
}

// A negative column rewrites each text column; any other value rewrites just that column in all
// rows.
void CTabPrintSettingsDlg::RewriteAllRows(INT nColumn) {
  for (INT i = 0; i < m_pWork->GetTabCount(); ++i) {
    if (nColumn < 0) RewriteRow(i);
    else RewriteColumn(i, nColumn);
  }
}

void CTabPrintSettingsDlg::FillTabList() {
  // Positions are assigned before the rows are built because column 2 prints them. Deleting all
  // rows also drops the selection, so the first row is selected again afterwards.
  AssignAutoPositions();
  SendMessageW(Item(kList), LVM_DELETEALLITEMS, 0, 0);
  for (INT i = 0; i < m_pWork->GetTabCount(); ++i) InsertTabRow(i);
  SelectOnly(0, true);
  SetFocus(Item(kList));
}

void CTabPrintSettingsDlg::RefreshList() {
  FillTabList();
  ShowSelectedTab();
}

void CTabPrintSettingsDlg::SetBoxText(INT nId, const std::u16string& text) {
  SetDlgItemTextW(m_hWnd, nId, text.c_str());
}

void CTabPrintSettingsDlg::ShowSelectedTab() {
  // Marks the box changes below as made by the program, not by the user. The flag is cleared on
  // the last line, so a return added in between would leave it set.
  m_bProgramUpdate = 1;
  const INT nSelected = SelectedCount();
  // The boxes show an entry only when exactly one row is selected; with none or several they are
  // emptied and the kind and position go to their default items.
  TabEntry* e = nSelected == 1 ? m_pWork->GetTab(FirstSelected()) : nullptr;
  HWND hKind = Item(kKind);
  const bool bDocumentOnTab = m_pSettings->bNoTabText != 0;
  if (!e) {
    SetBoxText(kPages, u"");
    zv::indextab::SelectComboData(hKind, 1);
    CheckDlgButton(m_hWnd, kTextTab, BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kDocumentOnTab, BST_UNCHECKED);
    SetBoxText(kWidth, u"");
    SetBoxText(kText, u"");
    zv::indextab::SelectComboData(Item(kPosition), 0);
  } else {
    const INT nRow = FirstSelected();
    const std::u16string pages = zv::indextab::JoinPages(*e, u", ");
    SetBoxText(kPages, pages);
    const INT nLen = static_cast<INT>(pages.size());
    // Setting the text puts the caret at the start, so it is moved to the end, where the user can
    // go on typing pages.
    SendMessageW(Item(kPages), EM_SETSEL, static_cast<WPARAM>(nLen), nLen);
    LVITEMW item{};
    std::u16string column = pages;
    item.pszText = column.data();
    SendMessageW(Item(kList), LVM_SETITEMTEXTW, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
    // A plain insert offers four kinds while duplex is on, otherwise there are two. The box is
    // refilled only when its item count differs, for example when the selection moves from a text
    // tab with 2 kinds to a plain insert with 4.
    const bool bFour = !e->bPrint && (m_pMain->Duplex.wFlags & kDuplexOn);
    const LRESULT nItems = SendMessageW(hKind, CB_GETCOUNT, 0, 0);
    if ((bFour && nItems != 4) || (!bFour && nItems != 2)) {
      SendMessageW(hKind, CB_RESETCONTENT, 0, 0);
      for (WORD k = 1; k <= (bFour ? 4 : 2); ++k) zv::indextab::AddComboItem(hKind, KindLabel(k), k);
    }
    zv::indextab::SelectComboData(hKind, e->bPrint && bDocumentOnTab ? 2 : e->sInsertMode);
    CheckDlgButton(m_hWnd, kTextTab, e->bPrint ? BST_CHECKED : BST_UNCHECKED);
    if (e->bPrint && bDocumentOnTab) {
      CheckDlgButton(m_hWnd, kDocumentOnTab, BST_CHECKED);
      SetBoxText(kWidth, zv::Utf8ToUtf16(zv::indextab::MeasureBox::TenthsText(m_width.Value())));
    } else {
      CheckDlgButton(m_hWnd, kDocumentOnTab, BST_UNCHECKED);
      SetBoxText(kWidth, u"");
    }
    zv::indextab::SelectComboData(Item(kPosition), e->bAutoPosition ? 0 : e->sPosition);
    const std::u16string a = Line(*e, 0), b = Line(*e, 1), c = Line(*e, 2);
    if (b.empty() && c.empty()) SetBoxText(kText, a);
    else if (c.empty()) SetBoxText(kText, a + u"\r\n" + b);
    else SetBoxText(kText, a + u"\r\n" + b + u"\r\n" + c);
  }
  // The three settings labels.
  LocalizeFaceName();
  // One byte more than the settings field, zero-filled, so a face name that uses the whole field
  // still ends in a zero before it is converted.
  CHAR szFace[sizeof(m_pSettings->szFaceName) + 1] = {};
  std::memcpy(szFace, m_pSettings->szFaceName, sizeof(m_pSettings->szFaceName));
  WCHAR wszFace[sizeof(szFace)] = {};
  CopyString(wszFace, std::size(wszFace), szFace);
  SetBoxText(kFaceLabel, Str(kStrFace) + u" " + wszFace);
  SetBoxText(kSizeLabel, Str(kStrSize) + u" " + zv::Utf8ToUtf16(std::to_string(m_pSettings->sFontSize)) + u" " +
                             Str(kStrPoints));
  // The spacing is stored in millimetres and converted for display only: 25.4 mm shows as 1.0 in
  // inches. A value that is not finite, or whose text does not fit the buffer, is shown as no
  // number.
  const double spacing = IsInches() ? m_pSettings->fLineSpacing * 0.0393700787 : m_pSettings->fLineSpacing;
  char szNumber[64] = {};
  const int n = std::isfinite(spacing) ? std::snprintf(szNumber, sizeof(szNumber), "%.1f", spacing) : 0;
  if (n <= 0 || static_cast<size_t>(n) >= sizeof(szNumber)) szNumber[0] = 0;
  SetBoxText(kSpacingLabel, Str(kStrSpacing) + u" " + zv::Utf8ToUtf16(szNumber) + u" " +
                                Str(IsInches() ? kStrInches : kStrMillimetres));
  m_bProgramUpdate = 0;
}

// Replaces the English name of a default font by its name in the user's language, in the working
// copy's settings and not just on the label. Any other face is left alone. ShowSelectedTab calls
// this each time, before it reads the face name.
void CTabPrintSettingsDlg::LocalizeFaceName() {
  static constexpr struct {
    BYTE bLanguage;
    const char* pszFace;
    UINT uString;
  } kFaces[] = {{17, "MS PGothic", 1885}, {18, "Gulim", 1888}, {192, "SimSun", 1886}, {193, "MingLiU", 1887}};
  const BYTE bLanguage = static_cast<BYTE>(m_pPrinterData->GetLanguageId() & 0xFF);
  for (const auto& f : kFaces) {
    if (f.bLanguage != bLanguage) continue;
    if (std::strncmp(m_pSettings->szFaceName, f.pszFace, sizeof(m_pSettings->szFaceName)) != 0) return;
    // The name is converted into a zeroed buffer of the field's size with a forced terminator, so
    // a long name is cut and no bytes of the old one remain behind it.
    CHAR szName[sizeof(m_pSettings->szFaceName)] = {};
    CopyString(szName, sizeof(szName), Str(f.uString).c_str());
    szName[sizeof(szName) - 1] = 0;
    std::memcpy(m_pSettings->szFaceName, szName, sizeof(szName));
    return;
  }
}

// ---- Control states and the preview ---------------------------------------------

void CTabPrintSettingsDlg::UpdateControlStates() {
  // T counts the text tabs and P the pages of plain inserts; both limits decide what can still be
  // added or converted. Later calls override earlier ones for the same control, so the order of
  // the enable and range calls is part of the result.
  const INT T = CountTextTabs();
  const INT P = CountPlainSlots(-1);
  const INT nRows = RowCount();
  const INT nSelected = SelectedCount();
  const bool bDocumentOnTab = m_pSettings->bNoTabText != 0;
  auto enable = [&](std::initializer_list<INT> ids, bool bOn) {
    for (INT id : ids) EnableWindow(Item(id), bOn ? TRUE : FALSE);
  };
  auto range = [&](INT first, INT last, bool bOn) {
    // Switches every control number from first to last, so the numbers in between must stay
    // consecutive in the resource; a new control placed inside a range is switched with it.
    for (INT id = first; id <= last; ++id) EnableWindow(Item(id), bOn ? TRUE : FALSE);
  };
  if (nRows == 0) {
    enable({kPagesLabel, kPages}, false);
    range(kDelete, kDocumentOnTab, false);
    range(kWidthSpin, kText, false);
    range(kFaceLabel, kSpacingLabel, false);
  } else if (nSelected == 1) {
    const TabEntry* e = m_pWork->GetTab(FirstSelected());
    enable({kPagesLabel, kPages, kDelete}, true);
    const bool bText = e && e->bPrint;
    // At the text-tab limit a plain insert cannot be turned into a text tab, but an existing text
    // tab can still be turned back.
    EnableWindow(Item(kTextTab), !(T >= kMaxTextTabs && !bText));
    if (bText) {
      if (P >= kMaxPlainPages && m_bPlainLimitWarned) EnableWindow(Item(kTextTab), FALSE);
      enable({kDocumentOnTab}, true);
      range(kFaceLabel, kSpacingLabel, !bDocumentOnTab);
      enable({kKindLabel, kKind}, !bDocumentOnTab);
      range(kPositionLabel, kText, !bDocumentOnTab);
      range(kWidthSpin, kWidth, bDocumentOnTab);
    } else {
      enable({kDocumentOnTab}, false);
      range(kFaceLabel, kSpacingLabel, false);
      range(kWidthSpin, kText, false);
      enable({kKindLabel, kKind}, true);
      // Converting a plain insert is judged by all its pages, so an entry with 4 pages is weighed
      // as T + 4. The box is disabled only after the user has been warned about the limit once.
      if (e && T + zv::indextab::PageCount(*e) >= kMaxTextTabs && m_bTextLimitWarned)
        EnableWindow(Item(kTextTab), FALSE);
    }
  } else if (nSelected > 1) {
    enable({kPagesLabel, kPages, kAdd}, false);
    range(kKindLabel, kText, false);
    range(kFaceLabel, kSpacingLabel, false);
  }
  if (nRows > 0) EnableWindow(Item(kCustomize), T > 0 && !bDocumentOnTab);
  EnableWindow(Item(kAdd), T < kMaxTextTabs || P < kMaxPlainPages);
  RepaintPreview();
}

void CTabPrintSettingsDlg::RepaintPreview() {
  HWND hPreview = Item(kPreview);
  if (!hPreview) return;
  RECT rc{};
  GetWindowRect(hPreview, &rc);
  // The rectangle comes in screen coordinates and is mapped to the dialog as two points. It is the
  // dialog that gets invalidated, because OnPaint draws the preview into the dialog's own surface;
  // no erase is asked for since DrawPreview fills the area itself.
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  InvalidateRect(m_hWnd, &rc, FALSE);
}

void CTabPrintSettingsDlg::OnPaint() {
  PAINTSTRUCT ps{};
  // BeginPaint runs even when there is nothing to draw, because it validates the region; otherwise
  // Windows would keep sending WM_PAINT.
  HDC hdc = BeginPaint(m_hDlg ? m_hDlg : nullptr, &ps);
  if (hdc && m_hWnd) DrawPreview(hdc);
  if (hdc) EndPaint(m_hDlg, &ps);
}

void CTabPrintSettingsDlg::DrawPreview(HDC hdc) {
  RECT rc{};
  if (!GetDlgItemClientRect(m_hWnd, kPreview, &rc)) return;
  // With several rows selected the preview shows the first of them. No usable row gives a grey
  // area, a plain insert or a document on the tab gives a fixed picture, and only a tab with its
  // own text is drawn from its data.
  const INT nRow = FirstSelected();
  const TabEntry* e = RowCount() > 0 && nRow >= 0 ? m_pWork->GetTab(nRow) : nullptr;
  if (!e) {
    HBRUSH hBrush = CreateSolidBrush(kGreyPreview);
    FillRect(hdc, &rc, hBrush);
    DeleteObject(hBrush);
    return;
  }
  if (!e->bPrint || m_pSettings->bNoTabText) {
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (e->bPrint) DrawPicture(hdc, rc, kPictureDocumentOnTab, 9, 55);
    else DrawPicture(hdc, rc, kPicturePlain, 4, 50);
    return;
  }
  CDrawDynamicPreview preview(m_hWnd, m_pMain, m_pPrinterData, m_pDevMode);
  preview.Draw(hdc, kPreview, e, m_pSettings);
}

// A picture of the resource module on the whitened preview: its
// transparent colour shows the white, it is smoothed into the rectangle
// moved down by nDown and made nLess pixels narrower and lower.
void CTabPrintSettingsDlg::DrawPicture(HDC hdc, const RECT& rc, UINT uPicture, INT nDown, INT nLess) {
  // A preview of 200 by 150 with nLess 55 leaves 145 by 95 pixels for the picture. Sizes of zero
  // or less, or no resource module, leave the white background as it is.
  const INT cx = rc.right - rc.left - nLess, cy = rc.bottom - rc.top - nLess;
  if (cx <= 0 || cy <= 0 || !m_hInstance) return;
  HBITMAP hPicture = zv::ui::LoadPngAsBitmap(m_hInstance, uPicture);
  if (!hPicture) return;
  BITMAP bm{};
  HDC hMem = CreateCompatibleDC(hdc);
  if (hMem && GetObjectW(hPicture, sizeof(bm), &bm) == sizeof(bm) && bm.bmWidth > 0 && bm.bmHeight > 0 &&
      bm.bmWidth <= 4096 && bm.bmHeight <= 4096) {
    HGDIOBJ hOld = SelectObject(hMem, hPicture);
    for (INT y = 0; y < bm.bmHeight; ++y)
      for (INT x = 0; x < bm.bmWidth; ++x)
        if (GetPixel(hMem, x, y) == kTransparent) SetPixel(hMem, x, y, RGB(255, 255, 255));
    const int nOldMode = SetStretchBltMode(hdc, HALFTONE);
    StretchBlt(hdc, rc.left, rc.top + nDown, cx, cy, hMem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SetStretchBltMode(hdc, nOldMode);
    // The picture must be taken out of the memory DC before it is deleted, as GDI does not delete
    // a bitmap that is still selected.
    SelectObject(hMem, hOld);
  }
  if (hMem) DeleteDC(hMem);
  DeleteObject(hPicture);
}

LRESULT CTabPrintSettingsDlg::OnCtlColorEdit(HDC hdc, HWND hEdit) {
  // The brush paints the box and the background colour paints behind the letters, so both have to
  // be red. The dialog keeps the brush and deletes it in the destructor, because Windows uses it
  // after this call returns.
  if (hEdit == Item(kPages) && m_bConflict && m_hRedBrush) {
    SetBkColor(hdc, RGB(255, 0, 0));
    return reinterpret_cast<LRESULT>(m_hRedBrush);
  }
  return DefWindowProcW(m_hWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hEdit));
}

// ---- Notifications ----------------------------------------------------------------

void CTabPrintSettingsDlg::OnNotify(const NMHDR* pHeader) {
  if (!pHeader) return;
  if (static_cast<INT>(pHeader->idFrom) == kList) {
    if (pHeader->code == NM_CLICK || pHeader->code == NM_DBLCLK) OnListClick();
    if (pHeader->code == NM_CUSTOMDRAW)
      SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT,
                        DrawMarkColumn(reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(pHeader))));
    return;
  }
  if (static_cast<INT>(pHeader->idFrom) == kWidthSpin && pHeader->code == UDN_DELTAPOS) {
    bool bChanged = false;
    m_width.OnDeltaPos(*reinterpret_cast<const NMUPDOWN*>(pHeader), &bChanged);
    if (bChanged) EnableOk();
  }
}

void CTabPrintSettingsDlg::OnListClick() {
  // m_nCurrentRow is the row being edited. Leaving it for another one is allowed only when its tab
  // is valid and has no page conflict; otherwise the selection is moved back to it. The boxes and
  // control states are refreshed in either case.
  const INT nFocused = FocusedRow();
  const bool bFocusedSelected =
      nFocused >= 0 &&
      (SendMessageW(Item(kList), LVM_GETITEMSTATE, static_cast<WPARAM>(nFocused), LVIS_SELECTED) & LVIS_SELECTED);
  const INT S = SelectedCount();
  // The click has taken the focused row out of the selection. If the edited row went too and
  // others remain, the first of them becomes current; otherwise the edited row is selected again,
  // so a row stays selected.
  if (!bFocusedSelected) {
    const bool bCurrentSelected =
        SendMessageW(Item(kList), LVM_GETITEMSTATE, static_cast<WPARAM>(m_nCurrentRow), LVIS_SELECTED) & LVIS_SELECTED;
    if (!bCurrentSelected && S > 0) {
      m_nCurrentRow = FirstSelected();
      SelectOnly(m_nCurrentRow, true);
    } else {
      SelectOnly(m_nCurrentRow, true);
    }
  } else if (nFocused == m_nCurrentRow || m_nPrevSelCount > 1) {
    m_nPrevSelCount = S;
    m_nCurrentRow = nFocused;
  } else if (!IsTabValid(m_nCurrentRow)) {
    SelectOnly(m_nCurrentRow, true);
    m_nPrevSelCount = 1;
  } else if (FindTabConflict(m_nCurrentRow) != 0) {
    // The row is selected without the list focus state, since the keyboard focus goes to the page
    // box, where the conflict has to be solved.
    SelectOnly(m_nCurrentRow, false);
    m_nPrevSelCount = 1;
    SetFocus(Item(kPages));
  } else {
    m_nPrevSelCount = S;
    m_nCurrentRow = nFocused;
  }
  ShowSelectedTab();
  UpdateControlStates();
}

// The mark column (4) of text-tab rows: the cell filled as the row's
// selection shows, the focus rectangle, and bitmap 61130 on it.
LRESULT CTabPrintSettingsDlg::DrawMarkColumn(NMLVCUSTOMDRAW* pDraw) {
  if (!pDraw) return CDRF_DODEFAULT;
  const DWORD stage = pDraw->nmcd.dwDrawStage;
  // The list asks in stages: the answer here requests a call per row, the next one a call per
  // cell, and only then does column 4 arrive. Dropping either answer would stop the mark from
  // being drawn.
  if (stage == CDDS_PREPAINT) {
    if (m_bFocusListAtFirstDraw) {
      m_bFocusListAtFirstDraw = 0;
      SetFocus(Item(kList));
    }
    return CDRF_NOTIFYITEMDRAW;
  }
  if (stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
  if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM) || pDraw->iSubItem != 4) return CDRF_DODEFAULT;
  const INT nRow = static_cast<INT>(pDraw->nmcd.dwItemSpec);
  const TabEntry* e = m_pWork ? m_pWork->GetTab(nRow) : nullptr;
  if (!e || !e->bPrint) return CDRF_DODEFAULT;
  HWND hList = Item(kList);
  RECT rc{};
  // LVM_GETSUBITEMRECT takes its input in the rectangle itself: top holds the column number and
  // left the kind of rectangle wanted. Both are overwritten by the result.
  rc.top = 4;
  rc.left = LVIR_BOUNDS;
  SendMessageW(hList, LVM_GETSUBITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rc));
  const bool bSelected = SendMessageW(hList, LVM_GETITEMSTATE, static_cast<WPARAM>(nRow), LVIS_SELECTED) & LVIS_SELECTED;
  const bool bListFocus = GetFocus() == hList;
  HDC hdc = pDraw->nmcd.hdc;
  HBRUSH hBrush = bSelected && bListFocus ? GetSysColorBrush(COLOR_HIGHLIGHT)
                                          : CreateSolidBrush(bSelected ? RGB(0xF0, 0xF0, 0xF0) : RGB(255, 255, 255));
  FillRect(hdc, &rc, hBrush);
  // The highlight brush belongs to the system and must not be deleted; the other two colours use a
  // brush created just for this call.
  if (!(bSelected && bListFocus)) DeleteObject(hBrush);
  if (bListFocus && FocusedRow() == nRow) {
    // Before Vista the list's own focus rectangle covers the row once a key
    // was pressed: ours then reaches back to the text column.
    RECT focus = rc;
    if (m_bKeyPressed && !zv::version::IsVistaOrLater()) {
      RECT text{};
      text.top = 3;
      text.left = LVIR_BOUNDS;
      if (SendMessageW(hList, LVM_GETSUBITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&text)))
        focus.left = text.left;
    }
    DrawFocusRect(hdc, &focus);
    m_bFocusDrawn = 1;
  } else if (m_bFocusDrawn && !bListFocus) {
    m_bFocusDrawn = 0;
    InvalidateRect(hList, nullptr, FALSE);
  }
  if (HBITMAP hMark = m_hInstance ? static_cast<HBITMAP>(LoadImageW(m_hInstance, MAKEINTRESOURCEW(kBitmapMark), IMAGE_BITMAP, 0, 0, 0)) : nullptr) {
    BITMAP bm{};
    GetObjectW(hMark, sizeof(bm), &bm);
    HDC hMem = CreateCompatibleDC(hdc);
    HGDIOBJ hOld = SelectObject(hMem, hMark);
    // SRCAND leaves the cell colour visible where the bitmap is white, so one bitmap serves the
    // selected and the unselected row.
    BitBlt(hdc, rc.left + 8, rc.top + 3, bm.bmWidth, bm.bmHeight, hMem, 0, 0, SRCAND);
    SelectObject(hMem, hOld);
    DeleteDC(hMem);
    DeleteObject(hMark);
  }
  // The cell is complete, so the list must not paint its own content over it.
  return CDRF_SKIPDEFAULT;
}

// ---- OK and Cancel ----------------------------------------------------------------

void CTabPrintSettingsDlg::OnOk() {
  // With rows in the list, OK closes the dialog only when the selected tab is valid and free of
  // page conflicts; an empty list passes without checks. On a conflict the focus goes to the page
  // box and the dialog stays open.
  const INT nRow = FirstSelected();
  const INT nRows = RowCount();
  if (m_pSettings->bNoTabText)
    for (INT i = 0; i < m_pWork->GetTabCount(); ++i)
      if (TabEntry* e = m_pWork->GetTab(i); e && e->bPrint) e->sInsertMode = 2;
  if (nRows > 0) {
    const bool bValid = IsTabValid(nRow);
    const INT nConflict = bValid ? FindTabConflict(nRow) : -1;
    if (!bValid || nConflict != 0) {
      if (bValid && nConflict != 0) SetFocus(Item(kPages));
      return;
    }
  }
  // Every change to the working copy, the merged inserts and the shift included, has to be made
  // before CopyFrom, which hands the whole copy to the caller.
  MergePlainInserts();
  m_width.Leave();
  m_pSettings->fDocumentShift = m_width.Millimetres();
  if (!m_pCaller->CopyFrom(m_pWork)) {
    // The caller's data is what it was: the edit cannot be handed back.
    EndWith(0);
    return;
  }
  EndWith(1);
}

// m_pSettings points into m_pWork, so both go together. m_hWnd is cleared before EndDialog, so
// that DlgProc and OnPaint ignore messages still arriving while the window closes; m_hDlg stays
// valid for that call.
void CTabPrintSettingsDlg::EndWith(INT nResult) {
  delete m_pWork;
  m_pWork = nullptr;
  m_pSettings = nullptr;
  m_hWnd = nullptr;
  EndDialog(m_hDlg, nResult);
}
