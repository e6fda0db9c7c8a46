// The Watermark tab's fields: the one-time set-up of the controls, the
// refresh of the field groups from the selected definition, the typed
// numbers and their ranges, the lists (font, colour, page mode, image
// colour), the image-file check, the one rule of which controls are enabled,
// the cover check box and the style buttons (watermark_page.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/page_list.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl.h"
#include "platform/commctrl_toolbar.h"
#include "platform/commctrl_updown.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_rect.h"
#include "platform/wingdi_text.h"
#include "watermark/watermark_page.h"
#include "watermark/watermark_preview.h"

using namespace wmpage;

namespace {

constexpr UINT kStrCaption = 9;
constexpr UINT kStrOwnColour = 1878;
constexpr UINT kStrMillimetres = 911;
constexpr UINT kStrTenthsOfInch = 9000;
constexpr UINT kStrBadImageType = 3028;
constexpr UINT kStrImageUnreadable = 3029;
// The same string id as the first entry of kNamedColours, so the image list and the colour lists
// share that text.
constexpr UINT kStrImageGrey = 1870;
constexpr UINT kStrImageColour = 6410;
// IsPageLocked needs both bits; one alone does not lock the page.
constexpr DWORD kSetupLockA = 0x800000;
constexpr DWORD kSetupLockB = 0x100000;
// These are compared with Cover.wSource shifted right by one, because bit 0 of that word is a flag
// of its own.
constexpr WORD kCoverSourceA = 279;
constexpr WORD kCoverSourceB = 280;
constexpr size_t kNameChars = kWMarkNameChars;

// The numeric edits: spin, range (the spacing's upper bound is the metric
// one; in inches it is 200 tenths).
struct NumericField {
  INT nEdit;
  INT nSpin;
  INT nMin;
  INT nMax;
};
// InitControls sets the spins from this table and CheckNumericEdit clamps typed numbers with it,
// so both follow a change made here. The spacing's 508 millimetres equal 200 tenths of an inch,
// the bound those two methods put in its place for inch units.
constexpr NumericField kNumericFields[] = {
    {kFontSize, kSpinFontSize, 1, 300},         {kOffsetX, kSpinOffsetX, -150, 150},
    {kOffsetY, kSpinOffsetY, -150, 150},        {kAngle, kSpinAngle, 0, 360},
    {kRepeatCount, kSpinRepeatCount, 1, 20},    {kRepeatSpacing, kSpinRepeatSpacing, 0, 508},
    {kImageScale, kSpinImageScale, 1, 1000},    {kOpacity, kSpinOpacity, 1, 100}};

// Gives null for an id outside the table. Callers test for that, except SetOffsetSpins, which
// passes two ids that are in it.
const NumericField* FindNumericField(INT nEdit) {
  for (const NumericField& f : kNumericFields)
    if (f.nEdit == nEdit) return &f;
  return nullptr;
}

// The record's value behind an edit (four bytes each).
INT* RecordValue(WatermarkRecord* d, INT nEdit) {
  // The pointer goes straight into the record. Unsigned fields are handed out as INT so that
  // negative offsets keep their sign.
  void* p = nullptr;
  switch (nEdit) {
    case kFontSize: p = &d->dwSize; break;
    case kOffsetX: p = &d->dwValue304; break;
    case kOffsetY: p = &d->dwValue308; break;
    case kAngle: p = &d->nAngle; break;
    case kRepeatCount: p = &d->dwValue324; break;
    case kRepeatSpacing: p = &d->dwLength; break;
    case kImageScale: p = &d->dwValue936; break;
    case kOpacity: p = &d->dwValue944; break;
    default: return nullptr;
  }
  return static_cast<INT*>(p);
}

std::u16string Decimal(INT n) { return zv::Utf8ToUtf16(std::to_string(n)); }

// Cuts the text to N - 1 characters and fills the rest with zeros, so nothing of a longer earlier
// text stays behind. A null source gives an empty string.
template <size_t N>
void CopyWide(WCHAR (&dst)[N], LPCWSTR src) {
  size_t i = 0;
  for (; i + 1 < N && src && src[i]; ++i) dst[i] = src[i];
  for (; i < N; ++i) dst[i] = 0;
}

// Blanks of a name or path: blank, tab and the ideographic space.
bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

// Trims in place, the end first so that n is already the shortened length when the start is moved.
// A string of blanks only becomes empty.
void TrimBlanksW(LPWSTR psz) {
  size_t n = 0;
  while (psz[n]) ++n;
  while (n > 0 && IsBlank(psz[n - 1])) psz[--n] = 0;
  size_t lead = 0;
  while (IsBlank(psz[lead])) ++lead;
  // The ranges overlap, hence memmove; the extra one carries the terminator along.
  if (lead) std::memmove(psz, psz + lead, (n - lead + 1) * sizeof(WCHAR));
}

// The colours the list names, by string id.
struct NamedColour {
  UINT uStringId;
  COLORREF cr;
};
// A COLORREF has red in its lowest byte, so 0x0000FF is red and 0xFF0000 blue. Ids and colours
// each occur once, which lets the table be searched in both directions.
constexpr NamedColour kNamedColours[] = {
    {1870, 0x000000}, {1871, 0xC8C8C8}, {1872, 0x0000FF}, {1873, 0x00FFFF}, {1874, 0x00FF00}, {1875, 0xFFFF00},
    {1876, 0xFF0000}, {1877, 0xFF00FF}, {1900, 0xE6E6E6}, {1901, 0xCCCCCC}, {1902, 0xB3B3B3}, {1903, 0x999999},
    {1904, 0x808080}, {1905, 0x666666}, {1906, 0x4D4D4D}, {1907, 0x333333}, {1908, 0x1A1A1A}};
// The order is the order of the list's rows, and ColourListId turns a row back into an id by
// position. The last id has no entry in kNamedColours because its colour comes from the dialog.
constexpr UINT kColourListColour[] = {1870, 1871, 1872, 1873, 1874, 1875, 1876, 1877, kStrOwnColour};
// Runs from black to the lightest grey, again row for row as shown in the list.
constexpr UINT kColourListGrey[] = {1870, 1908, 1907, 1906, 1905, 1904, 1903, 1902, 1901, 1900};

// The groups of controls the enabling rule sets as one.
constexpr INT kGroupList[] = {1074, kList};
constexpr INT kGroupDelete[] = {kDelete};
constexpr INT kGroupName[] = {1779, kName};
constexpr INT kGroupText[] = {1095, kText};
constexpr INT kGroupFormat[] = {kFontList, kFontSize, kSpinFontSize, 1124, kRepeatCount, kSpinRepeatCount,
                                1132,      1105,      kColorList};
constexpr INT kGroupSpacing[] = {1127, kRepeatSpacing, kSpinRepeatSpacing, kUnitsLabel};
constexpr INT kGroupImagePath[] = {1780, kImagePath, kBrowse};
constexpr INT kGroupImage[] = {1019, 5421, kImageScale, kSpinImageScale, kFit};
constexpr INT kGroupImageColour[] = {1130, kImageColor};
constexpr INT kGroupOpacity[] = {1020, 5422, kOpacity, kSpinOpacity};
constexpr INT kGroupPlacement[] = {1077, 5423, kOffsetX, kSpinOffsetX, 1078,        5424,       kOffsetY,
                                   kSpinOffsetY, 1018, 5425, kAngle,  kSpinAngle, kManualPlacement};

// Ids without a control on the page are passed over.
template <size_t N>
void EnableGroup(HWND hWnd, const INT (&ids)[N], bool bEnable) {
  for (INT id : ids)
    if (HWND h = GetDlgItem(hWnd, id)) EnableWindow(h, bEnable);
}

// The five buttons with a keyboard procedure of their own: their focus
// bytes and previous procedures, kept once for the module.
constexpr INT kKeyButtons[] = {kDelete, kNew, kSave, kBrowse, kHelp};
// A byte is 1 while its button wants its keys itself. Tab clears it and gaining the focus sets it
// again; WM_GETDLGCODE reads it.
BYTE g_abButtonFocus[5] = {1, 1, 1, 1, 1};
WNDPROC g_apfnButtonProc[5] = {};
// Access letters, upper and lower case: Delete; New, Save and Browse; Help.
WCHAR g_awDeleteKeys[2] = {u'D', u'd'};
WCHAR g_awEditKeys[2] = {u'A', u'a'};
WCHAR g_awHelpKeys[2] = {u'N', u'n'};

INT KeyButtonIndex(INT nId) {
  for (size_t i = 0; i < std::size(kKeyButtons); ++i)
    if (kKeyButtons[i] == nId) return static_cast<INT>(i);
  return -1;
}

}  // namespace

// Adding 32 turns an ASCII capital into its small letter, 68 'D' into 100 'd', so the letters must
// come in as capitals. A help letter of zero switches that key off.
void ApiControlSetWatermark::SetModuleKeyLetters(const KeyLetters& keys) {
  auto pair = [](WCHAR (&dst)[2], char c) {
    dst[0] = static_cast<WCHAR>(c);
    dst[1] = static_cast<WCHAR>(c + 32);
  };
  pair(g_awDeleteKeys, keys.cDelete);
  pair(g_awEditKeys, keys.cNew);
  if (keys.cHelp) {
    pair(g_awHelpKeys, keys.cHelp);
  } else {
    g_awHelpKeys[0] = g_awHelpKeys[1] = 0;
  }
}

// Handles Enter and the access letters for the five buttons and gives other messages to the
// button's previous procedure. The button is told by its control id, and the page is taken from
// the parent window's user data.
LRESULT ApiControlSetWatermark::KeyButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const INT nId = GetDlgCtrlID(hWnd);
  const INT k = KeyButtonIndex(nId);
  if (k < 0) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  WNDPROC pfnPrevious = g_apfnButtonProc[k];
  HWND hPage = GetParent(hWnd);
  auto* pPage = reinterpret_cast<ApiControlSetWatermark*>(GetWindowLongPtrW(hPage, GWLP_USERDATA));
  auto pass = [&]() {
    return pfnPrevious ? CallWindowProcW(pfnPrevious, hWnd, uMsg, wParam, lParam)
                       : DefWindowProcW(hWnd, uMsg, wParam, lParam);
  };
  switch (uMsg) {
    case WM_SETFOCUS:
      g_abButtonFocus[k] = 1;
      break;
    case WM_GETDLGCODE: {
      // The dialog manager may ask without a message, in which case lParam is null and only wParam
      // can tell the key.
      const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
      const bool bEnter = pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN;
      // Wanting all keys keeps the dialog manager from giving Enter to its default button. Help
      // asks for this for any key while its focus byte is set, the other four only for Enter.
      if (nId == kHelp) return g_abButtonFocus[k] ? DLGC_WANTALLKEYS : DLGC_UNDEFPUSHBUTTON;
      if (g_abButtonFocus[k] && (bEnter || wParam == VK_RETURN)) return DLGC_WANTALLKEYS;
      break;
    }
    case WM_KEYDOWN:
    case WM_CHAR: {
      if (uMsg == WM_KEYDOWN && wParam == VK_TAB) {
        // A button that wants all keys gets Tab as an ordinary key and the focus would stay.
        // Clearing the byte first and then sending a second Tab lets the dialog manager see that
        // one and move on.
        g_abButtonFocus[k] = 0;
        keybd_event(VK_TAB, 69, KEYEVENTF_EXTENDEDKEY, 0);
        keybd_event(VK_TAB, 69, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
        break;
      }
      const WCHAR* pKeys = nId == kDelete ? g_awDeleteKeys : nId == kHelp ? g_awHelpKeys : g_awEditKeys;
      const bool bEnter = uMsg == WM_KEYDOWN && wParam == VK_RETURN;
      // The test of the first letter stops a switched-off pair of zeros from matching a character
      // of zero.
      const bool bLetter = uMsg == WM_CHAR && pKeys[0] && (wParam == pKeys[0] || wParam == pKeys[1]);
      if (!(bEnter || bLetter) || !pPage) break;
      // On a disabled button the key is still used up, and New, Save and Browse still move the
      // focus, but the action is left out.
      const bool bEnabled = IsWindowEnabled(hWnd) != FALSE;
      switch (nId) {
        case kDelete:
          if (bEnabled) pPage->DeleteWatermark(false);
          break;
        case kNew:
          if (bEnabled) pPage->NewWatermark();
          SetFocus(GetDlgItem(hPage, kList));
          break;
        case kSave:
          if (bEnabled) pPage->SaveWatermark();
          SetFocus(GetDlgItem(hPage, kList));
          break;
        case kBrowse:
          if (bEnabled) pPage->BrowseImage();
          SetFocus(GetDlgItem(hPage, kImagePath));
          break;
        default:
          if (bEnabled) {
            SetFocus(hWnd);
            // Posted and not called, so help starts after this key message is finished. The
            // command word is the one a click would send, as BN_CLICKED is 0.
            PostMessageW(hPage, WM_COMMAND, kHelp, 0);
          }
          break;
      }
      return 0;
    }
    default:
      break;
  }
  return pass();
}

void ApiControlSetWatermark::SubclassKeyButtons() {
  for (size_t i = 0; i < std::size(kKeyButtons); ++i) {
    HWND h = GetDlgItem(m_hWnd, kKeyButtons[i]);
    if (!h) continue;
    const auto pfnOwn = reinterpret_cast<LONG_PTR>(&ApiControlSetWatermark::KeyButtonProc);
    // Without this test a second call would store KeyButtonProc as its own predecessor, and each
    // message passed on would call itself without end.
    if (GetWindowLongPtrW(h, GWLP_WNDPROC) == pfnOwn) continue;
    g_abButtonFocus[i] = 1;
    g_apfnButtonProc[i] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, pfnOwn));
  }
}

// With no setup the units count as inches.
bool ApiControlSetWatermark::IsMetric() const { return m_pSetup && m_pSetup->sUnits != 0; }

// For these two values the opacity edit shows 100, typed numbers are ignored and the group is
// disabled, while the record's own opacity stays as it was.
bool ApiControlSetWatermark::OpacityFixed() const {
  return m_pSetup && (m_pSetup->bPdlId == 3 || m_pSetup->bPdlId == 7);
}

// The colour device flag: a colour model whose setup, colour lock and
// colour mode let the watermark print in colour.
bool ApiControlSetWatermark::ComputeColourDevice() const {
  // Each test below can only rule colour out. A missing setup or main block skips its tests, but
  // missing printer data means no colour.
  CApiPrinterData* pData = PrinterData();
  if (!pData) return false;
  const ModelHeader mh(pData->GetModelHeader());
  if (!mh.IsColorDevice()) return false;
  if (m_pSetup && m_pMain && (m_pSetup->sAdminFlags.dwFlags & 0x80u) && m_pMain->bColorLockReleased == 0)
    return false;
  if (m_pSetup && mh.HonoursColourLockOption() && (m_pSetup->dwOptionFlags & (1u << 10))) return false;
  if (m_pMain) {
    // The low three bits are the mode: 2 rules colour out at once, 3 only together with flag 0x40.
    const WORD wMode = m_pMain->Color.wColorMode & 7;
    if (wMode == 2) return false;
    if (wMode == 3 && (m_pMain->Color.wFlags & 0x40)) return false;
  }
  return true;
}

void ApiControlSetWatermark::InitControls() {
  // Comes before the lists are filled, because FillColorList and FillImageColorList choose their
  // entries by this flag.
  m_bColourDevice = ComputeColourDevice();
  if (HWND hUnits = GetDlgItem(m_hWnd, kUnitsLabel)) {
    ShowWindow(hUnits, SW_SHOW);
    if (CApiPrinterData* pData = PrinterData(); pData && m_pSetup) {
      WCHAR sz[400] = {};
      pData->GetString(IsMetric() ? kStrMillimetres : kStrTenthsOfInch, sz, 400, nullptr, 0);
      sz[399] = 0;
      SetWindowTextW(hUnits, sz);
    }
  }
  if (m_hDialogFont) {
    for (INT id : {kName, kText, kFontList, kFontSize, kColorList, kRepeatCount, kRepeatSpacing, kOffsetX, kOffsetY,
                   kAngle, kImageScale, kOpacity, kImagePath})
      SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_hDialogFont), TRUE);
  }
  for (const NumericField& f : kNumericFields) {
    const INT nMax = f.nEdit == kRepeatSpacing && !IsMetric() ? 200 : f.nMax;
    // The casts keep a negative bound as its 16-bit pattern, -150 as 0xFF6A, which the spin reads
    // as a signed number.
    SendDlgItemMessageW(m_hWnd, f.nSpin, UDM_SETRANGE, 0,
                        MAKELPARAM(static_cast<WORD>(f.nMin), static_cast<WORD>(nMax)));
  }
  // The toolbar is made once; a later call keeps it and only fills the lists again.
  if (!m_hToolbar) m_hToolbar = CreateStyleToolbar();
  FillFontList();
  FillColorList();
  FillPageModeList();
  FillImageColorList();
  SubclassKeyButtons();
}

// Two check buttons, bold and italic, right of the colour list.
HWND ApiControlSetWatermark::CreateStyleToolbar() {
  RECT rc{};
  if (!zv::ui::GetDlgItemClientRect(m_hWnd, kColorList, &rc)) return nullptr;
  RECT rcFont{};
  // The bar ends level with the font size spin. If that control is missing, the assumed edge 40
  // pixels on leaves a bar 36 wide after the gap of 4.
  const LONG right = zv::ui::GetDlgItemClientRect(m_hWnd, kSpinFontSize, &rcFont) ? rcFont.right : rc.right + 40;
  HWND hBar = CreateWindowExW(0, TOOLBARCLASSNAMEW, u"",
                              WS_CHILD | TBSTYLE_FLAT | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN, rc.right + 4,
                              rc.top, right - rc.right - 4, 22, m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStyleToolbar)), nullptr, nullptr);
  if (!hBar) return nullptr;
  // The toolbar has to know the structure size before buttons are added, and the bitmap size
  // before bitmaps are.
  SendMessageW(hBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(hBar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 16));
  HINSTANCE hRes = ResourceInstance();
  // Replaces the bitmaps' dark cyan with the system's button face colour, so their background
  // matches the bar.
  COLORMAP map{0x808000, GetSysColor(COLOR_BTNFACE)};
  for (INT_PTR id : {INT_PTR{50372}, INT_PTR{50373}}) {
    HBITMAP hBitmap = CreateMappedBitmap(hRes, id, 0, &map, 1);
    if (!hBitmap) {
      DebugPrint("ApiControlSetWatermark: style bitmap %d missing\n", static_cast<int>(id));
      continue;
    }
    // A null instance in TBADDBITMAP means the toolbar is given the bitmap handle itself, so the
    // page keeps the handles here.
    m_aStyleBitmaps.push_back(hBitmap);
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(hBitmap)};
    SendMessageW(hBar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&add));
  }
  SendMessageW(hBar, TB_SETBUTTONWIDTH, 0, MAKELPARAM(15, 30));
  TBBUTTON buttons[2] = {};
  buttons[0].iBitmap = 0;
  buttons[0].idCommand = kBold;
  buttons[0].fsState = TBSTATE_ENABLED;
  buttons[0].fsStyle = BTNS_CHECK;
  buttons[1].iBitmap = 1;
  buttons[1].idCommand = kItalic;
  buttons[1].fsState = TBSTATE_ENABLED;
  buttons[1].fsStyle = BTNS_CHECK;
  SendMessageW(hBar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
  SendMessageW(hBar, TB_SETBUTTONSIZE, 0, MAKELPARAM(16, 16));
  ShowWindow(hBar, SW_SHOW);
  return hBar;
}

// Only a named, already stored entry on a client page can be read-only. A new entry still pending
// is editable, and so is any entry when there is no store to ask.
bool ApiControlSetWatermark::IsReadOnlyEntry() const {
  return m_pCurrent && m_pCurrent->szName[0] && !m_bNewPending && m_bClient && m_pStore &&
         !m_pStore->IsEditable(m_pCurrent->szName);
}

void ApiControlSetWatermark::SetToolbarButtonState(HWND hBar, INT nCommand, bool bPressed, bool bEnabled) {
  if (!hBar) return;
  // Overrides the caller, so a read-only entry's style buttons stay disabled whichever path sets
  // them. The state is sent whole, not merged with the old one.
  if (IsReadOnlyEntry()) bEnabled = false;
  BYTE bState = bEnabled ? TBSTATE_ENABLED : 0;
  if (bPressed) bState |= TBSTATE_CHECKED;
  SendMessageW(hBar, TB_SETSTATE, static_cast<WPARAM>(nCommand), MAKELPARAM(bState, 0));
}

// Setting an edit's text sends its change notification before the call returns, so the flag must
// be up during the call. The old value is put back so that nested writes keep it up. A null text
// empties the control.
void ApiControlSetWatermark::SetOwnText(INT nCtrlId, LPCWSTR pszText) {
  const bool bOwn = m_bOwnText;
  m_bOwnText = true;
  SetDlgItemTextW(m_hWnd, nCtrlId, pszText ? pszText : u"");
  m_bOwnText = bOwn;
}

// ---- Refreshing the fields ---------------------------------------------------------------

void ApiControlSetWatermark::RefreshAllFields() {
  if (!m_hWnd) return;
  // The flag is saved and restored, not simply set at the end, so a caller that had already
  // cleared it finds it still cleared.
  const bool bUpdate = m_bUpdate;
  m_bUpdate = false;
  SetOwnText(kName, m_pCurrent ? m_pCurrent->szName : nullptr);
  RefreshImageFields();
  RefreshTextFields();
  RefreshPositionFields();
  m_bUpdate = bUpdate;
}

void ApiControlSetWatermark::RefreshImageFields() {
  const WatermarkRecord* d = m_pCurrent;
  if (d && d->bImage) {
    SetOwnText(kImagePath, d->szImagePath);
    // Refilling drops the selection, so the entry is selected from the record only afterwards.
    FillImageColorList();
    SelectListFromRecord(kImageColor);
    ShowNumberFromRecord(kOpacity);
    UpdateCheckBox(kFit);
    ShowNumberFromRecord(kImageScale);
  } else {
    // For a text watermark or none, the image fields are emptied so that nothing of the previous
    // image stays on show.
    for (INT id : {kImagePath, kOpacity, kImageScale}) SetOwnText(id, nullptr);
    SendDlgItemMessageW(m_hWnd, kImageColor, CB_RESETCONTENT, 0, 0);
    CheckDlgButton(m_hWnd, kFit, BST_UNCHECKED);
  }
}

void ApiControlSetWatermark::RefreshTextFields() {
  const WatermarkRecord* d = m_pCurrent;
  WCHAR szNew[kNameChars + 1] = {};
  // The cast lets CopyWide see a buffer one character shorter than it is, so the last element
  // stays zero.
  if (d && !d->bImage) CopyWide(*reinterpret_cast<WCHAR(*)[kNameChars]>(szNew), d->szText);
  WCHAR szShown[kNameChars + 1] = {};
  GetDlgItemTextW(m_hWnd, kText, szShown, kNameChars + 1);
  // Writing the text would send the caret to the start, so it is left alone while it already
  // agrees with the record.
  if (std::u16string(szShown).substr(0, kNameChars) != std::u16string(szNew)) SetOwnText(kText, szNew);
  if (d && !d->bImage) {
    FillFontList();
    // May change the record too: a font that is not installed is replaced by the one the list ends
    // up showing.
    SelectListFromRecord(kFontList);
    ShowNumberFromRecord(kRepeatCount);
    ShowNumberFromRecord(kRepeatSpacing);
    ShowNumberFromRecord(kFontSize);
    UpdateStyleButtons();
    FillColorList();
    SelectListFromRecord(kColorList);
  } else {
    SendDlgItemMessageW(m_hWnd, kFontList, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageW(m_hWnd, kColorList, CB_RESETCONTENT, 0, 0);
    for (INT id : {kRepeatCount, kRepeatSpacing, kFontSize}) SetOwnText(id, nullptr);
    UpdateStyleButtons();
  }
}

void ApiControlSetWatermark::RefreshPositionFields() {
  if (m_pCurrent) {
    ShowNumberFromRecord(kOffsetX);
    ShowNumberFromRecord(kOffsetY);
    ShowNumberFromRecord(kAngle);
    UpdateCheckBox(kManualPlacement);
  } else {
    for (INT id : {kOffsetX, kOffsetY, kAngle}) SetOwnText(id, nullptr);
    CheckDlgButton(m_hWnd, kManualPlacement, BST_UNCHECKED);
  }
}

// The value an edit shows: the record's, the spacing in tenths of an inch
// with inch units.
INT ApiControlSetWatermark::ShownValue(INT nCtrlId) const {
  if (!m_pCurrent) return 0;
  const INT* p = RecordValue(m_pCurrent, nCtrlId);
  if (!p) return 0;
  INT n = 0;
  // Copies the four bytes as a signed number, so an offset stored as 0xFFFFFFF6 is shown as -10.
  std::memcpy(&n, p, sizeof(n));
  // One tenth of an inch is 2.54 millimetres; adding a half rounds to the nearest. 508 shows as
  // 200, and 25 gives 10.34 and shows as 10.
  if (nCtrlId == kRepeatSpacing && !IsMetric()) n = static_cast<INT>(n / 2.54 + 0.5);
  return n;
}

void ApiControlSetWatermark::ShowNumberFromRecord(INT nCtrlId) {
  const NumericField* f = FindNumericField(nCtrlId);
  if (!f) return;
  if (nCtrlId == kOpacity && OpacityFixed()) {
    SetOwnText(nCtrlId, u"100");
    return;
  }
  // The text and the spin are set from one number, so the next arrow click continues from what is
  // shown.
  const INT n = ShownValue(nCtrlId);
  SetOwnText(nCtrlId, Decimal(n).c_str());
  SendDlgItemMessageW(m_hWnd, f->nSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(n), 0));
}

// ---- Typed numbers -----------------------------------------------------------------------

INT ApiControlSetWatermark::CheckNumericEdit(WORD wCode, INT nCtrlId) {
  // Returns 1 when the edit's text differs from the record's number, 0 when there is nothing to
  // act on. Only EN_CHANGE stores a number; other codes just report the difference.
  if (!m_pCurrent) return 0;
  const NumericField* f = FindNumericField(nCtrlId);
  if (!f) return 0;
  if (nCtrlId == kOpacity && OpacityFixed()) return 0;
  WCHAR sz[261] = {};
  GetDlgItemTextW(m_hWnd, nCtrlId, sz, 261);
  const INT nShown = ShownValue(nCtrlId);
  // An empty edit is let be, so the user can clear it and type a new number. Text that equals the
  // record's number ends here too, which covers the page writing that number itself.
  if (!sz[0] || std::u16string(sz) == Decimal(nShown)) return 0;
  if (wCode != EN_CHANGE) return 1;
  INT nValue = LeadingNumber(sz);
  // Font size, repeat count and spacing go on with the number LeadingNumber finds; in the other
  // edits text that is not a number is put back.
  if (nCtrlId != kFontSize && nCtrlId != kRepeatCount && nCtrlId != kRepeatSpacing && !IsNumericText(sz)) {
    RestoreEditFromRecord(nCtrlId);
    return 0;
  }
  const INT nMax = nCtrlId == kRepeatSpacing && !IsMetric() ? 200 : f->nMax;
  if (nValue < f->nMin || nValue > nMax) {
    nValue = std::clamp(nValue, f->nMin, nMax);
    // The edit is corrected along with the value: 999 typed as opacity becomes 100. The longest
    // bounds, 1000 and -150, have four characters, so a selection at 4 puts the caret at the end.
    SetOwnText(nCtrlId, Decimal(nValue).c_str());
    SendDlgItemMessageW(m_hWnd, nCtrlId, EM_SETSEL, 4, 4);
  }
  // Storing only a real change protects a rounded spacing: 26 millimetres show as 10 tenths, and
  // typing 010 must not turn them into 25.
  if (nValue != nShown) {
    INT nStored = nValue;
    // Cutting off the fraction loses less than one millimetre, under 0.4 tenths, so ShownValue
    // rounds back to the typed number: 10 is stored as 25 and shows as 10.
    if (nCtrlId == kRepeatSpacing && !IsMetric()) nStored = static_cast<INT>(nValue * 2.54);
    std::memcpy(RecordValue(m_pCurrent, nCtrlId), &nStored, sizeof(nStored));
  }
  return 1;
}

void ApiControlSetWatermark::RestoreEditFromRecord(INT nCtrlId) {
  DWORD dwStart = 0, dwEnd = 0;
  SendDlgItemMessageW(m_hWnd, nCtrlId, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart),
                      reinterpret_cast<LPARAM>(&dwEnd));
  SetOwnText(nCtrlId, Decimal(ShownValue(nCtrlId)).c_str());
  // The rejected character stood just before the caret, so one step back is where typing began:
  // 12x with the caret at 3 becomes 12 with it at 2. At 0 it stays, as the unsigned value would
  // wrap.
  const WPARAM caret = dwStart > 0 ? dwStart - 1 : 0;
  SendDlgItemMessageW(m_hWnd, nCtrlId, EM_SETSEL, caret, static_cast<LPARAM>(caret));
}

INT ApiControlSetWatermark::EnableControl(INT nCtrlId, bool bEnable) {
  HWND h = GetDlgItem(m_hWnd, nCtrlId);
  if (!h) return 0;
  EnableWindow(h, bEnable);
  return 1;
}

void ApiControlSetWatermark::EnableSpacingControls() {
  // A single copy has no neighbour to be spaced from, so a repeat count of 1 turns the spacing
  // off.
  const bool bOn = m_pCurrent && m_pCurrent->dwValue324 != 1;
  for (INT id : kGroupSpacing) EnableControl(id, bOn);
}

// Also brings the manual placement box in line with the record, so a drag refreshes it together
// with the angle. With no record it shows 0 and no tick.
void ApiControlSetWatermark::SetAngleControls() {
  const INT n = m_pCurrent ? m_pCurrent->nAngle : 0;
  SetOwnText(kAngle, Decimal(n).c_str());
  SendDlgItemMessageW(m_hWnd, kSpinAngle, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(n), 0));
  CheckDlgButton(m_hWnd, kManualPlacement, m_pCurrent && m_pCurrent->bFlag320 == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void ApiControlSetWatermark::SetOffsetSpins() {
  for (INT nEdit : {kOffsetX, kOffsetY}) {
    const NumericField* f = FindNumericField(nEdit);
    const INT n = ShownValue(nEdit);
    // The range goes first because the spin holds a new position to its current range.
    SendDlgItemMessageW(m_hWnd, f->nSpin, UDM_SETRANGE, 0,
                        MAKELPARAM(static_cast<WORD>(f->nMin), static_cast<WORD>(f->nMax)));
    SendDlgItemMessageW(m_hWnd, f->nSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(n), 0));
    SetOwnText(nEdit, Decimal(n).c_str());
  }
}

// The text's width as its outline covers it: drawn at (0, 0) into a path
// in the dialog font, the smallest plus the largest x of the flattened
// outline (0 for an empty one).
INT ApiControlSetWatermark::MeasureTextExtent(HWND hWnd, LPCWSTR pszText) {
  if (!hWnd || !pszText || !m_hDialogFont) return 0;
  HDC hdc = GetDC(hWnd);
  if (!hdc) return 0;
  HGDIOBJ hOld = SelectObject(hdc, m_hDialogFont);
  // With an opaque background the path would take in the character boxes as well as the glyphs,
  // and the extent would be too wide.
  const int nOldMode = SetBkMode(hdc, TRANSPARENT);
  INT n = 0;
  const int cch = lstrlenW(pszText);
  if (cch > 0 && BeginPath(hdc)) {
    TextOutW(hdc, 0, 0, pszText, cch);
    if (EndPath(hdc) && FlattenPath(hdc)) {
      // Asked with a size of zero, GetPath returns only the number of points, which sizes the two
      // arrays for the second call.
      const int nPoints = GetPath(hdc, nullptr, nullptr, 0);
      if (nPoints > 0) {
        std::vector<POINT> points(static_cast<size_t>(nPoints));
        std::vector<BYTE> types(static_cast<size_t>(nPoints));
        const int nGot = GetPath(hdc, points.data(), types.data(), nPoints);
        if (nGot > 0) {
          LONG lMin = points[0].x, lMax = points[0].x;
          for (int i = 0; i < nGot && i < nPoints; ++i) {
            lMin = std::min(lMin, points[static_cast<size_t>(i)].x);
            lMax = std::max(lMax, points[static_cast<size_t>(i)].x);
          }
          // Adding the smallest x repeats the left margin on the right: an outline from 3 to 97
          // gives 100.
          n = static_cast<INT>(lMin + lMax);
        }
      }
    } else {
      AbortPath(hdc);
    }
  }
  SetBkMode(hdc, nOldMode);
  SelectObject(hdc, hOld);
  ReleaseDC(hWnd, hdc);
  return n;
}

// ---- Colours -----------------------------------------------------------------------------

UINT ApiControlSetWatermark::ColorToStringId(COLORREF cr) {
  // Only an exact match has a name; any other colour counts as the user's own.
  for (const NamedColour& c : kNamedColours)
    if (c.cr == cr) return c.uStringId;
  return kStrOwnColour;
}

COLORREF ApiControlSetWatermark::ColorFromStringId(UINT uStringId) {
  for (const NamedColour& c : kNamedColours)
    if (c.uStringId == uStringId) return c.cr;
  // The own-colour id also ends here and would come out black, so OnColorSelChange opens the
  // dialog for it.
  return 0;
}

COLORREF ApiControlSetWatermark::ChooseTextColor() {
  if (!m_pCurrent) return 0;
  COLORREF custom[16];
  // The dialog works on a copy, so cancelling leaves the record's custom colours as they were.
  // Cancel returns the colour last chosen, not the record's present one.
  std::memcpy(custom, m_pCurrent->acrCustom, sizeof(custom));
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = m_hWnd;
  cc.rgbResult = m_pCurrent->crLastChosen;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;
  if (!ChooseColorA(&cc)) return m_pCurrent->crLastChosen;
  m_pCurrent->crLastChosen = cc.rgbResult;
  std::memcpy(m_pCurrent->acrCustom, custom, sizeof(custom));
  return cc.rgbResult;
}

bool ApiControlSetWatermark::IsColourDevice() const { return m_bColourDevice; }

void ApiControlSetWatermark::FillColorList() {
  HWND hColours = GetDlgItem(m_hWnd, kColorList);
  SendMessageW(hColours, CB_RESETCONTENT, 0, 0);
  const UINT* pIds = m_bColourDevice ? kColourListColour : kColourListGrey;
  const size_t n = m_bColourDevice ? std::size(kColourListColour) : std::size(kColourListGrey);
  for (size_t i = 0; i < n; ++i) {
    WCHAR sz[260];
    char narrow[260];
    // Loads the name in both widths; only the wide one goes into the list.
    LoadResString(pIds[i], sz, narrow);
    const LRESULT k = SendMessageW(hColours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    if (k >= 0) SendMessageW(hColours, CB_SETITEMDATA, static_cast<WPARAM>(k), static_cast<LPARAM>(i));
  }
}

// The string id of a colour-list position in the list that applies.
UINT ApiControlSetWatermark::ColourListId(LRESULT nItem) const {
  const UINT* pIds = m_bColourDevice ? kColourListColour : kColourListGrey;
  const size_t n = m_bColourDevice ? std::size(kColourListColour) : std::size(kColourListGrey);
  // Works by row number alone, so the rows must stand in the table's order. A row outside the
  // table gives 0, which is no id in either list.
  return nItem >= 0 && static_cast<size_t>(nItem) < n ? pIds[nItem] : 0;
}

void ApiControlSetWatermark::OnColorSelChange() {
  if (!m_pCurrent || !m_pHost) return;
  HWND hColours = GetDlgItem(m_hWnd, kColorList);
  const LRESULT k = SendMessageW(hColours, CB_GETCURSEL, 0, 0);
  if (k < 0) return;
  const UINT uId = ColourListId(k);
  if (!uId) return;
  const UINT uPresent = ColorToStringId(m_pCurrent->crColor);
  // Choosing the present colour again changes nothing, except the own colour on a colour device,
  // where it opens the dialog once more.
  if (uId == uPresent && !(m_bColourDevice && uId == kStrOwnColour)) return;
  WCHAR sz[260];
  char narrow[260];
  LoadResString(uId, sz, narrow);
  // Cuts the name to what the record's field holds.
  sz[kWMarkColorNameChars - 1] = 0;
  // The user's own colour is asked for in the colour dialog.
  m_pCurrent->crColor = uId == kStrOwnColour ? ChooseTextColor() : ColorFromStringId(uId);
  CopyWide(m_pCurrent->szColorName, sz);
  m_pCurrent->dwColorNameId = uId;
  // While the page fills its own controls the record still takes the colour, but Save, the preview
  // and the changed mark are left alone.
  if (m_bUpdate) {
    EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
    InvalidatePreview();
    MarkChanged();
  }
}

// ---- Fonts -------------------------------------------------------------------------------

void ApiControlSetWatermark::AddFaceName(const WCHAR* pszFace) {
  // Faces beyond the limit are dropped in the order the enumeration delivers them, before any
  // sorting.
  if (!pszFace || m_faceNames.size() >= kWMarkMaxFaces) return;
  std::u16string name(pszFace, std::char_traits<char16_t>::length(pszFace));
  // A face name field has 32 characters with its terminator. The cut comes before the search, so
  // two names alike in their first 31 characters count as one.
  if (name.size() > 31) name.resize(31);
  if (std::find(m_faceNames.begin(), m_faceNames.end(), name) == m_faceNames.end())
    m_faceNames.push_back(std::move(name));
}

bool ApiControlSetWatermark::SortFaceNames() {
  if (m_faceNames.empty()) return false;
  std::sort(m_faceNames.begin(), m_faceNames.end());
  return true;
}

// Collects the installed faces afresh on each call and sorts them before they go into the list.
// The list's selection is lost, so callers select from the record afterwards.
void ApiControlSetWatermark::FillFontList() {
  HWND hFonts = GetDlgItem(m_hWnd, kFontList);
  SendMessageW(hFonts, CB_RESETCONTENT, 0, 0);
  m_faceNames.clear();
  if (HDC hdc = GetDC(m_hWnd)) {
    CWMarkLinkFromToReg::EnumerateFaceFamilies(
        hdc, false, [](LPCWSTR pszFace, void* p) { static_cast<ApiControlSetWatermark*>(p)->AddFaceName(pszFace); },
        this);
    ReleaseDC(m_hWnd, hdc);
  }
  SortFaceNames();
  for (const std::u16string& name : m_faceNames)
    SendMessageW(hFonts, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SetDropWidth(kFontList);
}

void ApiControlSetWatermark::SetDropWidth(INT nCtrlId) {
  HWND h = GetDlgItem(m_hWnd, nCtrlId);
  RECT rc{};
  if (!h || !GetWindowRect(h, &rc)) return;
  WORD wLanguage = 0;
  if (m_pSetup) {
    CApiPrinterData* pData = PrinterData();
    // A language set by the user goes before the printer's own; without printer data it is 0.
    wLanguage = m_pSetup->bUserSetChange ? LOWORD(m_pSetup->dwUserLangID) : (pData ? pData->GetLanguageId() : 0);
  }
  const BYTE b = LOBYTE(wLanguage);
  // The low byte is the primary language. A list 100 wide with a 17 pixel scroll bar drops to 100
  // + 13 + 17 + 2 = 132, or 144 for the two languages with the wider margin.
  LONG cx = (rc.right - rc.left) + ((b == 17 || b == 0xC0) ? 25 : 13);
  const int nBar = GetSystemMetrics(SM_CXVSCROLL);
  cx += (nBar > 0 ? nBar : 0) + 2;
  SendMessageW(h, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(cx), 0);
}

// Replaces a default face name with its localised form when both the printer's language and the
// name match one row of the table. The result is written over pszFace, which must have room for 32
// bytes.
bool ApiControlSetWatermark::LocalizeDefaultFace(char* pszFace) {
  CApiPrinterData* pData = PrinterData();
  if (!pszFace || !pData) return false;
  static constexpr struct {
    BYTE bLanguage;
    const char* pszFace;
    UINT uString;
  } kFaces[] = {{0x11, "MS PGothic", 1885}, {0x12, "Gulim", 1888}, {0xC0, "SimSun", 1886}, {0xC1, "MingLiU", 1887}};
  const BYTE b = LOBYTE(pData->GetLanguageId());
  for (const auto& f : kFaces) {
    if (f.bLanguage != b || std::strcmp(pszFace, f.pszFace) != 0) continue;
    WCHAR sz[400] = {};
    pData->GetString(f.uString, sz, 400, nullptr, 0);
    sz[399] = 0;
    char narrow[32] = {};
    zv::ui::CopyString(narrow, sizeof(narrow), sz, m_uCodePage, true);
    narrow[31] = 0;
    std::memcpy(pszFace, narrow, std::strlen(narrow) + 1);
    return true;
  }
  return false;
}

// Needs a selected record, which it does not test for. The whole field is copied, so the end of a
// longer old name does not remain.
void ApiControlSetWatermark::SetFontName(const WCHAR* pszFace) {
  char narrow[sizeof(m_pCurrent->szFontName)] = {};
  zv::ui::CopyString(narrow, sizeof(narrow), pszFace, m_uCodePage, true);
  narrow[sizeof(narrow) - 1] = 0;
  std::memcpy(m_pCurrent->szFontName, narrow, sizeof(narrow));
}

void ApiControlSetWatermark::OnFontSelChange() {
  if (!m_pCurrent) return;
  HWND hFonts = GetDlgItem(m_hWnd, kFontList);
  LRESULT k = SendMessageW(hFonts, CB_GETCURSEL, 0, 0);
  if (k < 0) k = 0;
  WCHAR wide[260] = {};
  // Fetching the text takes no buffer size, so the length is asked first. An empty list returns an
  // error here that passes this test, and the next line stops on it.
  if (SendMessageW(hFonts, CB_GETLBTEXTLEN, static_cast<WPARAM>(k), 0) >= 260) return;
  if (SendMessageW(hFonts, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(wide)) < 0) return;
  wide[32] = 0;
  char narrow[sizeof(m_pCurrent->szFontName)] = {};
  zv::ui::CopyString(narrow, sizeof(narrow), wide, m_uCodePage, true);
  narrow[sizeof(narrow) - 1] = 0;
  // Only a different font enables Save and redraws; the changed mark below is set in both cases.
  if (std::strncmp(narrow, m_pCurrent->szFontName, sizeof(narrow)) != 0) {
    EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
    std::memcpy(m_pCurrent->szFontName, narrow, sizeof(narrow));
    // Dropped before the redraw, because the placement belonged to the text in the old font.
    wmpreview::ResetPreviewPlacement();
    InvalidatePreview();
  }
  MarkChanged();
}

// ---- Image colour and the lists' selection ------------------------------------------------

void ApiControlSetWatermark::FillImageColorList() {
  HWND h = GetDlgItem(m_hWnd, kImageColor);
  SendMessageW(h, CB_RESETCONTENT, 0, 0);
  const UINT aIds[] = {kStrImageGrey, kStrImageColour};
  // The row number is the value kept in dwChoiceIndex, 0 for the first and 1 for the second.
  // Without colour only the first is offered and the list is disabled.
  for (size_t i = 0; i < (m_bColourDevice ? 2u : 1u); ++i) {
    WCHAR sz[260];
    char narrow[260];
    LoadResString(aIds[i], sz, narrow);
    const LRESULT k = SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    if (k >= 0) SendMessageW(h, CB_SETITEMDATA, static_cast<WPARAM>(k), static_cast<LPARAM>(i));
  }
  if (!m_bColourDevice) EnableWindow(h, FALSE);
}

void ApiControlSetWatermark::OnImageColorSelChange() {
  if (!m_pCurrent) return;
  const LRESULT k = SendDlgItemMessageW(m_hWnd, kImageColor, CB_GETCURSEL, 0, 0);
  if (k < 0 || static_cast<DWORD>(k) == m_pCurrent->dwChoiceIndex) return;
  m_pCurrent->dwChoiceIndex = static_cast<DWORD>(k);
  if (m_bUpdate) {
    EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
    InvalidatePreview();
    MarkChanged();
  }
}

void ApiControlSetWatermark::SelectListFromRecord(INT nCtrlId) {
  HWND h = GetDlgItem(m_hWnd, nCtrlId);
  switch (nCtrlId) {
    case kFontList: {
      // One byte longer than the record's field, so the name is terminated even when it fills the
      // field.
      char face[sizeof(WatermarkRecord::szFontName) + 1] = {};
      if (m_pCurrent) std::memcpy(face, m_pCurrent->szFontName, sizeof(m_pCurrent->szFontName));
      WCHAR wide[LF_FACESIZE + 8] = {};
      zv::ui::CopyString(wide, LF_FACESIZE, face, m_uCodePage, true);
      // Starting at -1 searches the whole list from its first row.
      LRESULT k = SendMessageW(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide));
      if (k >= 0) {
        SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(k), 0);
        return;
      }
      char local[32] = {};
      std::memcpy(local, face, 31);
      // The record may hold a default face by its other name while the system lists the localised
      // one, so that is tried before giving up.
      if (LocalizeDefaultFace(local)) {
        zv::ui::CopyString(wide, LF_FACESIZE, local, m_uCodePage, true);
        k = SendMessageW(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide));
      }
      // Neither name is listed, so the first font is taken; its length is tested because the
      // buffer is sized for a face name.
      if (k < 0) {
        k = 0;
        wide[0] = 0;
        if (SendMessageW(h, CB_GETLBTEXTLEN, 0, 0) < LF_FACESIZE)
          SendMessageW(h, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(wide));
      }
      SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(k), 0);
      // The record takes over the face now selected, so the list and the stored name agree. An
      // exact match has returned earlier and leaves the record alone.
      if (m_pCurrent && wide[0]) SetFontName(wide);
      return;
    }
    case kPageMode:
      UpdatePageModeControls();
      return;
    case kImageColor:
      SendMessageW(h, CB_SETCURSEL, m_pCurrent ? static_cast<WPARAM>(m_pCurrent->dwChoiceIndex) : 0, 0);
      return;
    case kColorList: {
      // With no record the id is 0, which matches no row, so the selection is cleared. The same
      // happens for a colour the present list lacks, such as an own colour on a grey device.
      const UINT uId = m_pCurrent ? ColorToStringId(m_pCurrent->crColor) : 0;
      LRESULT nSel = -1;
      const LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < n; ++i)
        if (ColourListId(i) == uId) nSel = i;
      SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(nSel), 0);
      return;
    }
    default:
      return;
  }
}

// ---- The image file ------------------------------------------------------------------------

INT ApiControlSetWatermark::CheckImageFile() {
  // Returns 1 for a usable path or an empty one, 0 after a message or with no record. An empty
  // path leaves the record unchanged.
  if (!m_pCurrent) return 0;
  WCHAR szPath[261] = {};
  GetDlgItemTextW(m_hWnd, kImagePath, szPath, 261);
  szPath[260] = 0;
  TrimBlanksW(szPath);
  if (!szPath[0]) return 1;
  UINT uFault = 0;
  if (GetImageType(szPath) == 0) {
    uFault = kStrBadImageType;
  } else {
    // Only read: the file is opened to see that it is there.
    HANDLE hFile = CreateFileW(szPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
      uFault = kStrImageUnreadable;
    } else {
      CloseHandle(hFile);
    }
  }
  if (uFault) {
    Message(uFault, kStrCaption, MB_OK | MB_ICONWARNING);
    HWND hEdit = GetDlgItem(m_hWnd, kImagePath);
    // The whole path is selected and focused, so the next typing replaces it.
    SendMessageW(hEdit, EM_SETSEL, 0, -1);
    SetFocus(hEdit);
    return 0;
  }
  WatermarkRecord& d = *m_pCurrent;
  // A text entry turns into an image with fresh settings: no turn, no offsets, fitted to the page,
  // opacity 25. An entry that is already an image keeps its settings and only changes its path.
  if (!d.bImage) {
    d.bImage = 1;
    d.nAngle = 0;
    d.dwValue304 = 0;
    d.dwValue308 = 0;
    d.bFlag320 = 0;
    d.bFlag940 = 1;
    d.dwValue944 = 25;
    d.dwChoiceIndex = m_bColourDevice ? 1 : 0;
  }
  // An entry is either text or image, so the old text is wiped.
  std::memset(d.szText, 0, sizeof(d.szText));
  CopyWide(d.szImagePath, szPath);
  return 1;
}

// ---- Which controls are enabled ----------------------------------------------------------

bool ApiControlSetWatermark::IsPageLocked() const {
  return m_pSetup && (m_pSetup->sAdminFlags.dwFlags & kSetupLockA) && (m_pSetup->sAdminFlags.dwFlags & kSetupLockB);
}

void ApiControlSetWatermark::ShowDragButtons(bool bShow) {
  // The rotate button exists only with one page a sheet, so a missing window is passed over.
  for (INT id : {kDragMove, kDragRotate})
    if (HWND h = GetDlgItem(m_hWnd, id)) ShowWindow(h, bShow ? SW_SHOW : SW_HIDE);
}

// Works out every group's state first and applies them all at the end, starting from list and New
// alone. Callers that have changed something must enable Save afterwards, because this turns it
// off.
void ApiControlSetWatermark::UpdateControlStates() {
  if (!m_pSetup || !m_hWnd || !m_pStore) return;
  HWND hPreview = GetDlgItem(m_hWnd, kPreview);
  if (!hPreview) return;
  CApiPrinterData* pData = PrinterData();
  // A page the user may not change (no write permission, or a language
  // without watermarks) is shown as locked.
  const bool bReadOnly = (!m_bState && !(pData && pData->HasWritePermission())) || m_pSetup->bPdlId == 4;
  bool bList = true, bNew = true, bDelete = false, bName = false, bText = false, bFormat = false;
  bool bSpacing = false, bImagePath = false, bImage = false, bImageColour = false, bOpacity = false;
  bool bPlacement = false, bDrag = false;
  if (IsPageLocked() || bReadOnly) {
    bList = bNew = false;
  } else if (m_pCurrent && !IsReadOnlyEntry()) {
    const WatermarkRecord& d = *m_pCurrent;
    if (!d.bImage) {
      bFormat = bPlacement = true;
      // An entry with this flag set can be formatted and placed but not renamed, retyped or
      // deleted. The image path stays open for text entries because entering one turns them into
      // images.
      bDelete = bName = bText = bImagePath = d.bFlag335 == 0;
      bSpacing = d.dwValue324 > 1;
    } else {
      bDelete = bName = bText = bImagePath = true;
      // Opened only to see that the image can be read. If not, the entry can still be renamed,
      // deleted or given another path, but its size and placement are closed.
      HANDLE hFile = CreateFileW(d.szImagePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
        bPlacement = bImage = true;
      }
      bImageColour = bImage && m_bColourDevice;
      bOpacity = !OpacityFixed();
    }
    bDrag = bPlacement;
  }
  EnableGroup(m_hWnd, kGroupList, bList);
  // With 24 rows 24 - 1 = 23 still passes, so New is turned off from 25 rows on.
  EnableWindow(GetDlgItem(m_hWnd, kNew), bNew && SendDlgItemMessageW(m_hWnd, kList, CB_GETCOUNT, 0, 0) - 1 <= 23);
  EnableGroup(m_hWnd, kGroupDelete, bDelete);
  EnableGroup(m_hWnd, kGroupName, bName);
  EnableGroup(m_hWnd, kGroupText, bText);
  EnableGroup(m_hWnd, kGroupFormat, bFormat);
  EnableGroup(m_hWnd, kGroupSpacing, bSpacing);
  EnableGroup(m_hWnd, kGroupImagePath, bImagePath);
  EnableGroup(m_hWnd, kGroupImage, bImage);
  EnableGroup(m_hWnd, kGroupImageColour, bImageColour);
  EnableGroup(m_hWnd, kGroupOpacity, bOpacity);
  EnableGroup(m_hWnd, kGroupPlacement, bPlacement);
  EnableWindow(GetDlgItem(m_hWnd, kSave), FALSE);
  // A fitted image has no free placement, so the preview is disabled and the drag buttons hidden.
  // DragTo reads the preview's enabled state before it changes anything.
  const bool bFitted = m_pCurrent && m_pCurrent->bImage && m_pCurrent->bFlag940;
  EnableWindow(hPreview, bPlacement && !bFitted);
  ShowDragButtons(bDrag && !bFitted);
  // Must come after the format group, because it reads whether the font list is enabled.
  UpdateStyleButtons();
  // These controls are only ever turned off here; an unlocked page leaves them as they stand.
  if (bReadOnly || IsPageLocked())
    for (INT id : {kPageModeLabel, kPageMode, kPageList, kPageListLabel, kCover})
      EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
}

void ApiControlSetWatermark::UpdateStyleButtons() {
  const DWORD dwStyle = m_pCurrent ? m_pCurrent->dwValue292 : 0;
  const bool bEnabled = m_pCurrent && !m_pCurrent->bImage && IsWindowEnabled(GetDlgItem(m_hWnd, kFontList));
  // In the style value 4 is bold, 2 italic and 6 both; other values press neither button.
  SetToolbarButtonState(m_hToolbar, kBold, dwStyle == 4 || dwStyle == 6, bEnabled);
  SetToolbarButtonState(m_hToolbar, kItalic, dwStyle == 2 || dwStyle == 6, bEnabled);
}

void ApiControlSetWatermark::UpdateCheckBox(INT nCtrlId) {
  bool bOn = false;
  if (m_pCurrent && nCtrlId == kManualPlacement) bOn = m_pCurrent->bFlag320 != 0;
  if (m_pCurrent && nCtrlId == kFit) bOn = m_pCurrent->bFlag940 != 0;
  CheckDlgButton(m_hWnd, nCtrlId, bOn ? BST_CHECKED : BST_UNCHECKED);
}

void ApiControlSetWatermark::RefreshPreview() {
  RECT rc{};
  if (!GetPreviewRect(&rc)) return;
  InvalidateRect(m_hWnd, &rc, FALSE);
  // Paints at once instead of waiting for the queue to run empty, so the picture keeps up with a
  // drag.
  UpdateWindow(m_hWnd);
}

// The value fields the preview's drawing may have changed, written with
// the update flag cleared.
void ApiControlSetWatermark::RepaintValueFields() {
  if (!m_bRepaintFields || !m_pCurrent || !m_hWnd) return;
  // Cleared before the fields are written, so one request leads to one rewrite.
  m_bRepaintFields = false;
  const bool bUpdate = m_bUpdate;
  m_bUpdate = false;
  for (INT id : {kAngle, kOffsetX, kOffsetY}) ShowNumberFromRecord(id);
  if (m_pCurrent->bImage) {
    ShowNumberFromRecord(kImageScale);
    SelectListFromRecord(kImageColor);
  } else {
    WCHAR szShown[16] = {};
    GetDlgItemTextW(m_hWnd, kRepeatSpacing, szShown, 16);
    // Rewritten only when it differs, which keeps the caret in place while the user types there.
    if (std::u16string(szShown) != Decimal(ShownValue(kRepeatSpacing))) ShowNumberFromRecord(kRepeatSpacing);
  }
  m_bUpdate = bUpdate;
}

// A hand edit of the placement while the image fits the page: fit goes off
// and the placement becomes manual.
void ApiControlSetWatermark::OnPlacementEdited(INT nCtrlId) {
  if (!m_pCurrent) return;
  WCHAR sz[261] = {};
  GetDlgItemTextW(m_hWnd, nCtrlId, sz, 261);
  // Any text in the scale edit counts, but an offset or angle must be a number other than 0, as an
  // emptied field or a 0 does not ask for a manual placement.
  const bool bChanged = nCtrlId == kImageScale ? sz[0] != 0 : LeadingNumber(sz) != 0;
  if (!bChanged || IsDlgButtonChecked(m_hWnd, kFit) != BST_CHECKED) return;
  m_pCurrent->bFlag940 = 0;
  m_pCurrent->bFlag320 = 1;
  UpdateCheckBox(kFit);
  UpdateCheckBox(kManualPlacement);
  // Reads the fit flag, so it follows the change above; it also turns Save off, which is why Save
  // is enabled after it.
  UpdateControlStates();
  EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
  RefreshPreview();
}

// ---- The cover check box -------------------------------------------------------------------

bool ApiControlSetWatermark::IsCoverChoiceFree() const {
  if (!m_pMain) return true;
  if (m_pMain->Cover.dwPrintSides & 4) return false;
  // Without bit 0 the word is no source code and the choice is free. With it, 559 gives 559 >> 1 =
  // 279, one of the two sources that take the choice away.
  if (!(m_pMain->Cover.wSource & 1)) return true;
  const WORD wCode = static_cast<WORD>(m_pMain->Cover.wSource >> 1);
  return wCode != kCoverSourceA && wCode != kCoverSourceB;
}

bool ApiControlSetWatermark::IsFirstPageListed() const {
  // With no working settings the page counts as not listed, so the cover is not forced on that
  // ground.
  if (!m_pWorking) return false;
  return IsPageInList(1, m_pWorking->PageList, sizeof(m_pWorking->PageList));
}

bool ApiControlSetWatermark::IsCoverWatermarkForced() const {
  if (!m_pWorking || !m_pMain) return false;
  const WORD wSource = m_pMain->Cover.wSource;
  const WORD wCode = static_cast<WORD>(wSource >> 1);
  // These two sources go before everything else: the cover gets no watermark whatever the page
  // mode is.
  if ((wSource & 1) && (wCode == kCoverSourceA || wCode == kCoverSourceB)) return false;
  const bool bSides = (m_pMain->Cover.dwPrintSides & 4) != 0;
  if (m_pWorking->PageMode == 0 || m_pWorking->PageMode == 1) return bSides;
  // In mode 3 the cover follows the page list and is forced only if page 1 is in it. Modes other
  // than 0, 1 and 3 do not force it.
  if (m_pWorking->PageMode == 3 && IsFirstPageListed()) return bSides;
  return false;
}

// Sets the box, the stored choice and the disabled state together, so what is shown is what is
// kept. ClearCoverCheck does the same for the opposite choice.
void ApiControlSetWatermark::ForceCoverCheck() {
  CheckDlgButton(m_hWnd, kCover, BST_CHECKED);
  if (m_pWorking) m_pWorking->OnCover = 1;
  EnableWindow(GetDlgItem(m_hWnd, kCover), FALSE);
}

void ApiControlSetWatermark::ClearCoverCheck() {
  CheckDlgButton(m_hWnd, kCover, BST_UNCHECKED);
  if (m_pWorking) m_pWorking->OnCover = 0;
  EnableWindow(GetDlgItem(m_hWnd, kCover), FALSE);
}

void ApiControlSetWatermark::UpdateCoverCheck(bool bEnable) {
  // With no cover in use, box and stored choice stay untouched.
  if (!m_pMain || !(m_pMain->Cover.dwFlags & 1)) return;
  if (IsCoverChoiceFree()) {
    // A free choice keeps the user's tick and only follows bEnable; the fixed cases below
    // overwrite it.
    EnableWindow(GetDlgItem(m_hWnd, kCover), bEnable);
    return;
  }
  // With print sides bit 4 set and neither special source, page mode 0 ticks the box and mode 2
  // clears it; either way it is disabled.
  if (IsCoverWatermarkForced())
    ForceCoverCheck();
  else
    ClearCoverCheck();
}
