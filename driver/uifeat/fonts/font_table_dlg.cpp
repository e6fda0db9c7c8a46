// The font substitution table dialog: the installed faces with their device
// fonts (a hidden face list whose item data is the device-font index, the
// device-font list and the visible assignment lines), Default, and the table
// stored on OK.
#include "uifeat/font_table_dlg.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "colour/dialog_kit.h"
#include "colour/printer_value.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"

using namespace zv::uifeat::fonttable;

namespace zv::uifeat::fonttable {

// A name that starts with the full-width letters U+FF24 and U+FF26 is shown with "QL" in their
// place, and the rest is kept. This changes the text in the list alone, because assignments are
// stored by font index. A null pointer gives an empty name.
std::u16string ShownDeviceFontName(const WCHAR* pszName) {
  std::u16string name;
  for (size_t i = 0; pszName && i + 1 < kFontSubNameChars && pszName[i]; ++i) name.push_back(pszName[i]);
  if (name.size() >= 2 && name[0] == u'\xFF24' && name[1] == u'\xFF26') name.replace(0, 2, u"QL");
  return name;
}

}  // namespace zv::uifeat::fonttable

namespace {

constexpr char kLegacyFontSubName[] = "FontSub";

// LB_GETTEXTLEN does not count the terminator that LB_GETTEXT writes, so the buffer is one longer
// and is trimmed afterwards. An invalid item answers with a negative length and gives an empty
// text.
std::u16string ListText(HWND hList, INT nItem) {
  const LRESULT len = SendMessageW(hList, LB_GETTEXTLEN, static_cast<WPARAM>(nItem), 0);
  if (len <= 0) return {};
  std::u16string text(static_cast<size_t>(len) + 1, u'\0');
  SendMessageW(hList, LB_GETTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(len));
  return text;
}

// Reads a fixed-size name field without relying on a terminator, stopping at kFontSubNameChars - 1
// characters. Installed and stored face names both pass through it, so an overlong name is cut
// alike on both sides and still matches.
std::u16string FieldName(const WCHAR* pszField) {
  std::u16string name;
  for (size_t i = 0; i + 1 < kFontSubNameChars && pszField[i]; ++i) name.push_back(pszField[i]);
  return name;
}

}  // namespace

CFontTableDlg::CFontTableDlg() = default;
CFontTableDlg::~CFontTableDlg() = default;

INT_PTR CFontTableDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  return zv::uifeat::RunModalDialog(*this, hParent, GetTemplateId(), &DlgProc);
}

UINT CFontTableDlg::GetTemplateId() {
  if (CApiPrinterData* pd = GetPrinterData()) m_pSetup = pd->GetPrinterSetup();
  return IsRightToLeft() ? kTemplateRtl : kTemplate;
}

INT_PTR CFontTableDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CFontTableDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return TRUE;
    // Nothing is left to do here, since the table is saved on OK before the dialog ends.
    case WM_DESTROY:
      return TRUE;
    default:
      return zv::uifeat::HandleHelpMessage(*self, uMsg, wParam, lParam, kHelpContext) ? TRUE : FALSE;
  }
}

// The order matters: LoadFontData supplies the counts and names, the next two calls fill the
// device-font and hidden face lists from them, and FillAssignmentList composes its lines out of
// those two list boxes.
BOOL CFontTableDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {1, 915}, {2, 916}, {kDefault, 5903}, {kTableLabel, 170}, {kFontLabel, 171},
  };
  zv::ui::DlgCaptionString captions[] = {{105, m_szCaption, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, m_szCaption);
  LoadFontData();
  FillDeviceFontList();
  InitSysFontInvisibleList(false);
  FillAssignmentList();
  ReLayOutControls(hDlg, kHelpContext);
  ShowWindow(hDlg, SW_SHOW);
  // Set last, because OnCommand ignores OK, Cancel and selection changes until then, so a
  // notification sent while the lists are being filled does nothing.
  m_bInitialised = true;
  return TRUE;
}

void CFontTableDlg::LoadFontData() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  // The name and number arrays below are obtained from this object and nothing here frees them, so
  // it is kept as a member for as long as the dialog uses them.
  m_pList = std::make_unique<CFontSubList>(pd);
  // With a stored table only the font lists are needed; without one the substitution data is
  // initialised first.
  if (m_pList->HasStoredTable())
    m_pList->EnsureFontLists();
  else
    m_pList->InitFontSubData(0);
  m_nFaces = static_cast<INT>(std::min<DWORD>(m_pList->GetTrueTypeCount(), kFontSubMaxTrueTypeFaces));
  m_nDeviceFonts = static_cast<INT>(std::min<DWORD>(m_pList->GetDeviceFontCount(), kFontSubMaxDeviceFonts));
  m_pIndexTable = m_pList->GetDeviceFontNumbers();
  m_pFaceNames = m_pList->GetTrueTypeNames();
  m_pDeviceFontNames = m_pList->GetDeviceFontNames();
  // Without the numbers no position could be turned into a font index, so the dialog then offers
  // the "none" line alone.
  if (!m_pIndexTable) m_nDeviceFonts = 0;
}

// Turns a device-font index into its row in the device-font list. The table is read from element
// 1, as row 0 means none: with 40 at element 1 and 12 at element 2, index 12 gives 2, while index
// 0 or 77 gives 0.
INT CFontTableDlg::PositionOf(DWORD dwIndex) const {
  // Looked up among the listed fonts only: an index that no listed font has
  // (one past the model's fonts, say) is shown as none.
  for (INT p = 1; dwIndex != 0 && m_pIndexTable && p <= m_nDeviceFonts; ++p)
    if (m_pIndexTable[p] == dwIndex) return p;
  return 0;
}

INT CFontTableDlg::TextWidth(HWND hList, const std::u16string& text) const {
  HDC hdc = GetDC(hList);
  if (!hdc) return 0;
  // A fresh DC does not carry the list's font, so it is selected for measuring and the old one put
  // back before the DC is released. Without a small font nothing is selected, and the text is
  // measured in the DC's own font.
  HGDIOBJ hOld = SelectObject(hdc, GetSmallFont() ? static_cast<HGDIOBJ>(GetSmallFont()) : nullptr);
  SIZE size{};
  GetTextExtentPoint32W(hdc, text.c_str(), static_cast<INT>(text.size()), &size);
  if (hOld) SelectObject(hdc, hOld);
  ReleaseDC(hList, hdc);
  return size.cx;
}

// The row number doubles as the position: "none" is row 0 and font p is row p. OnCommand and
// LineOf use the row directly, so the list must keep the order of insertion.
void CFontTableDlg::FillDeviceFontList() {
  HWND hList = GetDlgItem(m_hDlg, kDeviceList);
  if (!hList) return;
  SendMessageW(hList, LB_RESETCONTENT, 0, 0);
  WCHAR szNone[kResStringChars] = {};
  char szNarrow[kResStringChars] = {};
  LoadResString(294, szNone, szNarrow);
  SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szNone));
  SendMessageW(hList, LB_SETITEMDATA, 0, 0);
  SendMessageW(hList, WM_SETFONT, reinterpret_cast<WPARAM>(GetSmallFont()), FALSE);
  m_nDeviceWidth = TextWidth(hList, szNone);
  for (INT p = 1; p <= m_nDeviceFonts && m_pDeviceFontNames; ++p) {
    // Names are counted from 0 while m_pIndexTable is counted from 1, so font p has its name at p
    // - 1.
    const WCHAR* pszName = m_pDeviceFontNames[p - 1];
    const std::u16string shown = ShownDeviceFontName(pszName);
    const LRESULT at = SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    // Stopping at the first failure keeps rows and positions in step; skipping one font would
    // shift all that follow.
    if (at < 0) break;
    SendMessageW(hList, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(p));
    m_nDeviceWidth = std::max(m_nDeviceWidth, TextWidth(hList, FieldName(pszName)));
  }
  // A list box does not work out its scroll range by itself, so the widest text has to be handed
  // to it.
  SendMessageW(hList, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(m_nDeviceWidth), 0);
}

// Fills the hidden list with one row per installed face and the assigned device-font index as item
// data, 0 for none. On a damaged table it returns before the list is reset, so the earlier rows
// stay.
void CFontTableDlg::InitSysFontInvisibleList(bool bRebuild) {
  DebugPrint("CFontTableDlg::InitSysFontInvisibleList() ---> Enter\n");
  if (!m_pList) return;
  DWORD count = 0;
  const FontSubEntry* pEntries = m_pList->GetFontSubData(&count, bRebuild ? 1 : 0);
  if (!pEntries && count != 0) {
    DebugPrint("CFontTableDlg::InitSysFontInvisibleList() : Error accessing font substitution table from registry!\n");
    // Keeps SaveFontSubTable from writing over a table that could not be read. A later Default
    // that succeeds clears the mark again.
    m_bDamaged = true;
    return;
  }
  // A stored value that is there but holds no entry of either form.
  if (!bRebuild && !pEntries && m_pList->HasStoredTable()) {
    // Only the size is asked for. A value of zero bytes is not damage: SaveFontSubTable writes
    // exactly that when every face is on none.
    DWORD cb = 0;
    m_pList->GetRegData(kFontSubValueName, nullptr, &cb);
    if (cb != 0) {
      DebugPrint("CFontTableDlg::InitSysFontInvisibleList() : Error accessing font substitution table from registry!\n");
      m_bDamaged = true;
      return;
    }
  }
  m_bDamaged = false;
  HWND hFaces = GetDlgItem(m_hDlg, kFaceList);
  SendMessageW(hFaces, LB_RESETCONTENT, 0, 0);
  for (INT i = 0; i < m_nFaces; ++i) {
    const std::u16string face = FieldName(m_pFaceNames[i]);
    const LRESULT at = SendMessageW(hFaces, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
    if (at < 0) break;
    WORD wIndex = 0;
    // The first entry for a face wins. An entry whose face is not installed finds no row here, and
    // since saving goes by the rows, it is dropped at the next OK.
    for (DWORD e = 0; pEntries && e < count; ++e) {
      if (FieldName(pEntries[e].szFaceName) == face) {
        wIndex = pEntries[e].wDeviceFont;
        break;
      }
    }
    SendMessageW(hFaces, LB_SETITEMDATA, static_cast<WPARAM>(at), wIndex);
  }
  DebugPrint("CFontTableDlg::InitSysFontInvisibleList() ---> Exit\n");
}

// Composes a line such as "Face A: <Font B>" from the two list boxes, taking the device font by
// row and not by index.
std::u16string CFontTableDlg::LineOf(INT nItem, INT nPosition) const {
  return ListText(GetDlgItem(m_hDlg, kFaceList), nItem) + u": <" +
         ListText(GetDlgItem(m_hDlg, kDeviceList), nPosition) + u">";
}

// Measures all lines anew, because the line just replaced may have been the widest and the extent
// has to be able to shrink.
void CFontTableDlg::ResetAssignmentExtent() {
  HWND hLines = GetDlgItem(m_hDlg, kAssignmentList);
  const LRESULT n = SendMessageW(hLines, LB_GETCOUNT, 0, 0);
  m_nAssignmentWidth = 0;
  for (LRESULT i = 0; i < n; ++i)
    m_nAssignmentWidth = std::max(m_nAssignmentWidth, TextWidth(hLines, ListText(hLines, static_cast<INT>(i))));
  SendMessageW(hLines, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(m_nAssignmentWidth), 0);
}

// Line i belongs to row i of the hidden face list. OnCommand moves between the two by row number
// alone, so both need the same order and count.
void CFontTableDlg::FillAssignmentList() {
  HWND hFaces = GetDlgItem(m_hDlg, kFaceList);
  HWND hLines = GetDlgItem(m_hDlg, kAssignmentList);
  SendMessageW(hLines, LB_RESETCONTENT, 0, 0);
  SendMessageW(hLines, WM_SETFONT, reinterpret_cast<WPARAM>(GetSmallFont()), FALSE);
  const LRESULT n = SendMessageW(hFaces, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const DWORD dwIndex = static_cast<WORD>(SendMessageW(hFaces, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    const std::u16string line = LineOf(static_cast<INT>(i), PositionOf(dwIndex));
    SendMessageW(hLines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  ResetAssignmentExtent();
  SendMessageW(hLines, LB_SETCURSEL, 0, 0);
  // The device-font list starts on the font of the first face, the line selected just above. With
  // no faces it falls to the "none" row.
  const DWORD dwFirst = n > 0 ? static_cast<WORD>(SendMessageW(hFaces, LB_GETITEMDATA, 0, 0)) : 0;
  SendDlgItemMessageW(m_hDlg, kDeviceList, LB_SETCURSEL, static_cast<WPARAM>(PositionOf(dwFirst)), 0);
}

void CFontTableDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  HWND hFaces = GetDlgItem(m_hDlg, kFaceList);
  HWND hLines = GetDlgItem(m_hDlg, kAssignmentList);
  switch (id) {
    case IDOK:
      if (!m_bInitialised) return;
      SaveFontSubTable();
      m_nResult = 1;
      EndDialog(m_hDlg, 1);
      return;
    case IDCANCEL:
      if (!m_bInitialised) return;
      m_nResult = 0;
      EndDialog(m_hDlg, 0);
      return;
    case kDefault:
      // The hidden list is refilled first, since the lines are built from its item data.
      // SaveFontSubTable is left to OK.
      InitSysFontInvisibleList(true);
      FillAssignmentList();
      return;
    case kDeviceList: {
      if (!m_bInitialised || code != LBN_SELCHANGE) return;
      const LRESULT line = SendMessageW(hLines, LB_GETCURSEL, 0, 0);
      const LRESULT pos = SendDlgItemMessageW(m_hDlg, kDeviceList, LB_GETCURSEL, 0, 0);
      // LB_GETCURSEL answers with a negative value when nothing is selected, and the line must
      // also have a face row to write to.
      if (line < 0 || pos < 0 || line >= SendMessageW(hFaces, LB_GETCOUNT, 0, 0)) return;
      // The chosen row becomes a font index: with 12 at element 2 of the table, row 2 stores 12.
      // Row 0 stores 0, which takes the face off substitution.
      const DWORD dwIndex = (pos > 0 && pos <= m_nDeviceFonts && m_pIndexTable) ? m_pIndexTable[pos] : 0;
      SendMessageW(hFaces, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<WORD>(dwIndex));
      const std::u16string text = LineOf(static_cast<INT>(line), static_cast<INT>(pos));
      // A list box cannot change an item's text, so the line is deleted and put back at the same
      // row. LB_INSERTSTRING never sorts, which keeps the line opposite its face, and the
      // selection lost with the deletion is set again.
      SendMessageW(hLines, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
      SendMessageW(hLines, LB_INSERTSTRING, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.c_str()));
      SendMessageW(hLines, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
      ResetAssignmentExtent();
      return;
    }
    case kAssignmentList: {
      if (!m_bInitialised || code != LBN_SELCHANGE) return;
      const LRESULT line = SendMessageW(hLines, LB_GETCURSEL, 0, 0);
      if (line < 0) return;
      const DWORD dwIndex = static_cast<WORD>(SendMessageW(hFaces, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
      // LB_SETCURSEL sends no LBN_SELCHANGE, so following the selected line here does not run the
      // kDeviceList case and rewrite the assignment.
      SendDlgItemMessageW(m_hDlg, kDeviceList, LB_SETCURSEL, static_cast<WPARAM>(PositionOf(dwIndex)), 0);
      return;
    }
    default:
      return;
  }
}

void CFontTableDlg::SaveFontSubTable() {
  // The older value goes, through the printer's handle.
  zv::uifeat::DeletePrinterValue(GetPrinterData(), kLegacyFontSubName);
  // The older value is already gone at this point, but a table that was not loaded or is damaged
  // stays as stored.
  if (!m_pList || m_bDamaged) return;
  HWND hFaces = GetDlgItem(m_hDlg, kFaceList);
  const LRESULT n = SendMessageW(hFaces, LB_GETCOUNT, 0, 0);
  std::vector<FontSubEntry> entries;
  for (LRESULT i = 0; i < n; ++i) {
    const WORD wIndex = static_cast<WORD>(SendMessageW(hFaces, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    // A face on none gets no entry, and on the next read a missing entry comes back as 0.
    if (wIndex == 0) continue;
    // The entry starts zeroed and at most kFontSubNameChars - 1 characters are copied, so the name
    // is always terminated.
    FontSubEntry e{};
    const std::u16string face = ListText(hFaces, static_cast<INT>(i));
    std::copy_n(face.begin(), std::min<size_t>(face.size(), kFontSubNameChars - 1), e.szFaceName);
    e.wDeviceFont = wIndex;
    entries.push_back(e);
  }
  if (!entries.empty()) {
    m_pList->SetFontSubData(entries.data(), static_cast<DWORD>(entries.size()));
    return;
  }
  // Every face on none: an empty table, so that the next read gives no
  // substitution (an unchanged table would bring the cleared ones back).
  m_pList->SetRegData(kFontSubValueName, REG_BINARY, nullptr, 0);
}
