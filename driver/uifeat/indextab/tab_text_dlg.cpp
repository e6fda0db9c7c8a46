// The tab text dialog (uifeat/index_tab_dialogs.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "indextab/combo_items.h"
#include "indextab/tab_text_layout.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_updown.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "platform/winuser_listbox.h"
#include "platform/winuser_metrics.h"
#include "uifeat/index_tab_dialogs.h"
#include "uifeat/tab_preview.h"

using zv::indextab::MeasureBox;
using zv::indextab::MeasureBoxSpec;
using D = CCustomizeTabSettingsDlg;

namespace {

// String ids of the resource module, loaded through Str. The width and depth captions are joined
// with a number and one of the two unit names in FillTabSizes.
constexpr UINT kStrMillimetres = 1376, kStrInches = 1377, kStrTabWidth = 61312, kStrTabDepth = 61333;
constexpr UINT kStrCustomColour = 1878;
// A COLORREF holds its bytes as 0x00BBGGRR, so 0x0000FF is red and 0xFFFF00 is cyan. The position
// in the array is the stored colour choice, so the order must match the entries FillColourList
// adds.
constexpr COLORREF kColourList[] = {0x000000, 0xC8C8C8, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};
// The greys run from light to dark, with black last at index 9. The colour list has black at index
// 0, which is why InitColour translates between 0 and 9.
constexpr COLORREF kGreyList[] = {0xE6E6E6, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x808080,
                                  0x666666, 0x4D4D4D, 0x333333, 0x1A1A1A, 0x000000};
// The combo entry after the eight fixed colours, which opens the colour picker. It has this
// meaning only while m_bColourText is set; in the grey list index 8 is the plain grey 0x1A1A1A.
constexpr INT kCustomIndex = 8;

// Collects the control ids and both ranges of one measure box. nReadChars is one less than the
// text limit, so the size box with limit 4 gets 3. The Mm or In range applies according to the
// units, which are passed separately to Open.
MeasureBoxSpec BoxSpec(INT nEdit, INT nSpin, INT nLimit, INT nMinMm, INT nMaxMm, INT nMinIn, INT nMaxIn) {
  MeasureBoxSpec s;
  s.nEdit = nEdit;
  s.nSpin = nSpin;
  s.nTextLimit = nLimit;
  s.nReadChars = nLimit - 1;
  s.nMinMm = nMinMm;
  s.nMaxMm = nMaxMm;
  s.nMinIn = nMinIn;
  s.nMaxIn = nMaxIn;
  return s;
}

// The font size is in points, so the two unit systems share the range 1 to 72.
MeasureBoxSpec SizeSpec() {
  MeasureBoxSpec s = BoxSpec(D::kSize, D::kSizeSpin, 4, 1, 72, 1, 72);
  s.bPoints = true;
  return s;
}

// Of the three boxes this is the one whose range goes below zero, hence the minus flags.
MeasureBoxSpec OffsetSpec() {
  MeasureBoxSpec s = BoxSpec(D::kOffset, D::kOffsetSpin, 9, -100, 100, -4, 4);
  s.bMinus = true;
  s.bMinusIsLast = true;
  return s;
}

// The two ranges start differently: the inch range at 0, the millimetre range at 5. StoreInto
// makes up for the 0 that inches allow.
MeasureBoxSpec SpacingSpec() { return BoxSpec(D::kSpacing, D::kSpacingSpin, 8, 5, 100, 0, 4); }

// Callback of EnumFontFamiliesExW. lParam is the address of a std::function local to InitControl,
// which is valid because the enumeration finishes before that call returns.
int FaceProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  auto* add = reinterpret_cast<std::function<void(const WCHAR*)>*>(lParam);
  (*add)(lf->lfFaceName);
  // A nonzero result continues the enumeration; returning 0 would stop it after the first face.
  return 1;
}

// Prints one number for a label. The result is empty when the value is infinite or NaN, when
// snprintf fails, or when the text would not fit in 63 characters, so a cut-off number is not
// shown.
std::string Format(const char* pszFormat, double value) {
  char sz[64] = {};
  const int n = std::isfinite(value) ? std::snprintf(sz, sizeof(sz), pszFormat, value) : 0;
  return n > 0 && static_cast<size_t>(n) < sizeof(sz) ? std::string(sz) : std::string();
}

}  // namespace

CCustomizeTabSettingsDlg::CCustomizeTabSettingsDlg() = default;

// The face table belongs to this object. It is allocated once in InitControl and reused from then
// on, so this is its one release.
CCustomizeTabSettingsDlg::~CCustomizeTabSettingsDlg() { delete[] m_pFaces; }

WORD CCustomizeTabSettingsDlg::GetTemplateId() const { return IsRTLLanguage() ? kTemplateRtl : kTemplate; }

// Fetches a resource string. Without printer data the buffer stays zeroed and the result is empty;
// the last character is forced to 0 so that building the returned string stops within the buffer.
std::u16string CCustomizeTabSettingsDlg::Str(UINT uId) const {
  WCHAR text[kResStringChars] = {};
  if (CApiPrinterData* pd = GetPrinterData()) pd->GetString(uId, text, kResStringChars, nullptr, 0);
  text[kResStringChars - 1] = 0;
  return text;
}

// Units value 0 means inches. Any other value, or a missing setup, means millimetres.
bool CCustomizeTabSettingsDlg::IsInches() const { return m_pSetup && m_pSetup->sUnits == 0; }

// Returns 1 after OK has stored the values, 0 after Cancel or an OK in a dialog that was not
// filled, and -1 when there are no settings, no resource instance or the dialog could not be
// created.
INT CCustomizeTabSettingsDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                                      CTabPrint* pTabPrint, INT nTab) {
  if (!pTabPrint || !pTabPrint->Settings()) return -1;
  Init(hParent, pMain, pCollection);
  // This points into the tab print's own settings block, not at a copy. OK writes the result
  // straight into it, so pTabPrint must outlive the dialog.
  m_pSettings = reinterpret_cast<TabSettings*>(const_cast<BYTE*>(pTabPrint->Settings()));
  // An nTab outside the tab list is accepted and leaves the entry null. The text settings are
  // shared by the block, so the entry is needed only for the preview.
  m_pEntry = nTab >= 0 && nTab < pTabPrint->GetTabCount() ? pTabPrint->GetTab(nTab) : nullptr;
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  return static_cast<INT>(DialogBoxParamW(hInstance, MAKEINTRESOURCEW(GetTemplateId()), hParent, &DlgProc,
                                          reinterpret_cast<LPARAM>(this)));
}

INT_PTR CCustomizeTabSettingsDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The object pointer arrives as the lParam of WM_INITDIALOG and is kept in the window's user
  // data for later messages. Messages sent before that find a null pointer and get the default
  // handling.
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CCustomizeTabSettingsDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return TRUE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam);
      return TRUE;
    case WM_NOTIFY:
      self->OnNotify(hDlg, reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_DRAWITEM:
      self->OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MEASUREITEM: {
      auto* pMeasure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (pMeasure && pMeasure->itemHeight < 18) pMeasure->itemHeight = 18;
      return TRUE;
    }
    case WM_PAINT: {
      // BeginPaint and EndPaint must enclose the drawing even when OnPaint draws nothing. They
      // validate the update region, and without them Windows would keep sending WM_PAINT.
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hDlg, &ps);
      self->OnPaint(hdc);
      EndPaint(hDlg, &ps);
      return TRUE;
    }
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

void CCustomizeTabSettingsDlg::OnInitDialog(HWND hDlg) {
  // The private data of the printer is preferred for m_pMain; m_pData serves when there is none.
  CApiPrinterData* pd = GetPrinterData();
  m_pMain = pd ? reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()) : nullptr;
  if (!m_pMain) m_pMain = static_cast<PDMAIN*>(m_pData);
  // Without every part of the printer the dialog keeps its empty controls.
  if (!pd || !pd->GetDevModeW() || !m_pMain || !m_pSetup || !m_pModelHeader || !m_pSettings) return;
  // Set only once all parts are present. OnCommand, OnNotify, OnPaint and RedrawControl test
  // m_hWnd to tell a filled dialog from an empty one, so it must not be set above the check.
  m_hWnd = hDlg;
  m_hDlg = hDlg;
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  LoadStrings(hDlg);
  // Filling comes before selecting: InitControl loads the stored values into the members and adds
  // the list entries that SelectStoredItem then searches. The colour list is absent from the
  // second loop because InitColour selects its own entry.
  for (INT id : {kFace, kSize, kOffset, kSpacing, kStyle, kDirection, kAlign, kWidthText, kColour, kDepthText})
    InitControl(hDlg, id);
  for (INT id : {kStyle, kDirection, kAlign, kFace}) SelectStoredItem(hDlg, id);
  SendDlgItemMessageW(hDlg, kFace, CB_SETDROPPEDWIDTH, 200, 0);
  SendDlgItemMessageW(hDlg, kFace, CB_SETHORIZONTALEXTENT, 180, 0);
  ReLayOutControls(hDlg, kTemplate);
}

void CCustomizeTabSettingsDlg::LoadStrings(HWND hDlg) {
  const WORD wUnit = IsInches() ? kStrInches : kStrMillimetres;
  // The labels of face, style, colour and size: the resource module's 1854
  // to 1857 carry the watermark page's "Size:", "%", "Colour:" and
  // "Spacing:"; the labels here are "Font:" (1832), "Style:" (61331),
  // "Colour:" (1856) and "Size:" (1854).
  const zv::ui::DlgControlString texts[] = {
      {IDOK, 915},       {IDCANCEL, 916},   {61301, 1832},     {61308, 1856},  {61303, 61331},   {61310, 1854},
      {61312, 1841},     {61314, 487},      {61316, 61326},    {61318, 61330}, {61319, wUnit},   {61334, wUnit},
      {61322, 61111},    {kWidthText, kStrTabWidth}, {kDepthText, kStrTabDepth}, {kColour, 0}, {kStyle, 0},
      {kSize, 0},        {kDirection, 0},   {kAlign, 0},       {kOffset, 0},   {kSpacing, 0},
  };
  const zv::ui::DlgCaptionString caption{61300, m_wszCaption, kResStringChars};
  LoadDlgStrings(hDlg, texts, static_cast<INT>(std::size(texts)), &caption, 1);
  if (HFONT hFont = GetUIFont()) SendDlgItemMessageW(hDlg, kFace, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
}

// Adds one enumerated face to the table. The enumeration can report a face once per character set,
// so a name equal to a stored row over all 32 characters is skipped, as are null names and names
// beyond kMaxFaces.
void CCustomizeTabSettingsDlg::AddFontFace(const WCHAR* pszFace) {
  if (!m_pFaces || m_nFaces >= kMaxFaces || !pszFace) return;
  for (INT i = 0; i < m_nFaces; ++i)
    if (std::char_traits<char16_t>::compare(m_pFaces[i], pszFace, 32) == 0) return;
  CopyWideString(m_pFaces[m_nFaces], 32, pszFace);
  m_pFaces[m_nFaces][31] = 0;
  ++m_nFaces;
}

void CCustomizeTabSettingsDlg::InitControl(HWND hDlg, INT nCtrlId) {
  HWND hCombo = GetDlgItem(hDlg, nCtrlId);
  const bool bInches = IsInches();
  // Empties the combo, then adds each string with its settings value as item data. The stored
  // value is later found by that data, so the order of the entries may change without affecting
  // saved settings.
  auto fill = [&](std::initializer_list<std::pair<UINT, LPARAM>> items) {
    SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    for (const auto& [uString, data] : items) zv::indextab::AddComboItem(hCombo, Str(uString), data);
  };
  switch (nCtrlId) {
    case kFace: {
      // One byte longer than the stored field and zeroed, so a face name that fills the whole
      // field without a terminator still ends here.
      CHAR szFace[sizeof(m_pSettings->szFaceName) + 1] = {};
      std::memcpy(szFace, m_pSettings->szFaceName, sizeof(m_pSettings->szFaceName));
      CopyString(m_wszFace, kResStringChars, szFace);
      if (!m_pFaces) m_pFaces = new WCHAR[kMaxFaces][32]();
      m_nFaces = 0;
      LOGFONTW lf{};
      // DEFAULT_CHARSET with an empty face name asks for the fonts of every character set.
      lf.lfCharSet = DEFAULT_CHARSET;
      std::function<void(const WCHAR*)> add = [this](const WCHAR* pszName) { AddFontFace(pszName); };
      HDC hdc = GetDC(nullptr);
      EnumFontFamiliesExW(hdc, &lf, &FaceProc, reinterpret_cast<LPARAM>(&add), 0);
      ReleaseDC(nullptr, hdc);
      SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
      // Faces whose name begins with @ are the variants for vertical writing. They stay in the
      // table but are not offered in the list.
      for (INT i = 0; i < m_nFaces; ++i)
        if (m_pFaces[i][0] != u'@') SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_pFaces[i]));
      return;
    }
    case kSize: m_size.Open(hDlg, SizeSpec(), bInches, m_pSettings->sFontSize); return;
    case kOffset: m_offset.Open(hDlg, OffsetSpec(), bInches, m_pSettings->fTextShift); return;
    case kSpacing: m_spacing.Open(hDlg, SpacingSpec(), bInches, m_pSettings->fLineSpacing); return;
    case kStyle:
      m_lStyle = m_pSettings->lFontStyle;
      fill({{1880, 0}, {1882, 4}, {1881, 2}, {1883, 6}});
      return;
    case kDirection:
      m_sDirection = m_pSettings->sDirection;
      fill({{4262, 1}, {61325, 4}, {61324, 3}, {61323, 2}});
      return;
    case kAlign:
      m_sAlign = m_pSettings->sAlignment;
      fill({{61328, 1}, {61327, 2}, {61329, 3}});
      return;
    // FillTabSizes writes both the width and the depth label, so it runs for the width id and the
    // depth id has nothing left to do.
    case kWidthText:
    case kDepthText:
      if (nCtrlId == kWidthText) FillTabSizes(hDlg);
      return;
    case kColour: InitColour(hDlg); return;
    default: return;
  }
}

// Looks up an index in whichever list is active. *pbHas tells a real black from no entry, since
// both return 0: colour index 0 gives 0 with true, the custom index 8 gives 0 with false.
COLORREF CCustomizeTabSettingsDlg::ColourOf(INT nIndex, bool* pbHas) const {
  *pbHas = true;
  if (m_bColourText && nIndex >= 0 && nIndex < static_cast<INT>(std::size(kColourList))) return kColourList[nIndex];
  if (!m_bColourText && nIndex >= 0 && nIndex < static_cast<INT>(std::size(kGreyList))) return kGreyList[nIndex];
  *pbHas = false;
  return 0;
}

// Adds strings 1870 to 1878 with data 0 to 8. The last is kStrCustomColour, so it lands on
// kCustomIndex.
void CCustomizeTabSettingsDlg::FillColourList(HWND hCombo) {
  for (UINT i = 0; i <= 8; ++i) zv::indextab::AddComboItem(hCombo, Str(1870 + i), static_cast<LPARAM>(i));
}

// Adds nine greys with data 0 to 8, then black as entry 9 with string 1870, the same name that
// entry 0 has in the colour list.
void CCustomizeTabSettingsDlg::FillGreyList(HWND hCombo) {
  for (UINT i = 0; i <= 8; ++i) zv::indextab::AddComboItem(hCombo, Str(1900 + i), static_cast<LPARAM>(i));
  zv::indextab::AddComboItem(hCombo, Str(1870), 9);
}

// Picks the colour or the grey list from what the printer can print, then brings the stored choice
// into line with that list. m_bColourText has to be set first, because ColourOf and OnDrawItem
// read it too.
void CCustomizeTabSettingsDlg::InitColour(HWND hDlg) {
  m_bColourText = zv::indextab::CanPrintColourText(GetPrinterData()->GetMDRecord(1, 0), m_pSetup, m_pMain);
  HWND hCombo = GetDlgItem(hDlg, kColour);
  SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
  if (m_bColourText) FillColourList(hCombo);
  else FillGreyList(hCombo);
  m_crText = m_pSettings->dwTextColor;
  m_crCustom = m_pSettings->dwTextColor2;
  // Black has a different index in each list. A stored black with choice 9 from the grey list
  // becomes 0 in the colour list, and choice 0 becomes 9 in the grey list; unchanged, grey index 0
  // would turn black into 0xE6E6E6.
  if (m_crText == 0) {
    if (m_bColourText && m_pSettings->sColorChoice == 9) m_pSettings->sColorChoice = 0;
    if (!m_bColourText && m_pSettings->sColorChoice == 0) m_pSettings->sColorChoice = 9;
  }
  m_sColorIndex = m_pSettings->sColorChoice;
  bool bHas = false;
  // The list colour of the choice replaces the stored one. For the custom entry there is none, so
  // m_crText keeps the stored value.
  const COLORREF cr = ColourOf(m_sColorIndex, &bHas);
  if (bHas) m_crText = cr;
  m_pSettings->dwTextColor = m_crText;
  // The picker's custom colours are kept in bReserved44 of the settings; StoreInto writes the same
  // bytes back.
  std::memcpy(m_crCustomColours, m_pSettings->bReserved44, sizeof(m_crCustomColours));
  SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(m_sColorIndex), 0);
  // The state OnColourChange returns to when the picker is cancelled.
  m_sPrevColorIndex = m_sColorIndex;
  m_crPrevText = m_crText;
}

// Replaces one of four English face names by the resource string for the same language, in place.
// Both the low byte of the language id and the name must match; otherwise the buffer is unchanged.
// cb must be at least 1.
void CCustomizeTabSettingsDlg::LocalizeFaceName(CHAR* pszFace, size_t cb) {
  static constexpr struct {
    BYTE bLanguage;
    const char* pszFace;
    UINT uString;
  } kFaces[] = {{17, "MS PGothic", 1885}, {18, "Gulim", 1888}, {192, "SimSun", 1886}, {193, "MingLiU", 1887}};
  const BYTE bLanguage = static_cast<BYTE>(GetPrinterData()->GetLanguageId() & 0xFF);
  for (const auto& f : kFaces)
    if (f.bLanguage == bLanguage && std::strcmp(pszFace, f.pszFace) == 0) {
      CopyString(pszFace, cb, Str(f.uString).c_str());
      pszFace[cb - 1] = 0;
      return;
    }
}

// Selects the entry that matches the stored value. When nothing matches, an entry is selected
// anyway and the member takes that entry's value, so the dialog's state agrees with what the list
// shows.
void CCustomizeTabSettingsDlg::SelectStoredItem(HWND hDlg, INT nCtrlId) {
  HWND hCombo = GetDlgItem(hDlg, nCtrlId);
  if (nCtrlId == kFace) {
    LRESULT i = SendMessageW(hCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(m_wszFace));
    if (i < 0) {
      SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
      CHAR szFace[kResStringChars] = {};
      CopyString(szFace, sizeof(szFace), m_wszFace);
      // Kept for comparison: a second search is worth making only if LocalizeFaceName changed the
      // name.
      const std::string before = szFace;
      LocalizeFaceName(szFace, sizeof(szFace));
      WCHAR wszLocal[kResStringChars] = {};
      CopyString(wszLocal, kResStringChars, szFace);
      i = before != szFace ? SendMessageW(hCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(wszLocal))
                           : -1;
      if (i < 0) i = 0;
      SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      // Reads the name of the selected entry back into m_wszFace. With an empty list the length is
      // negative and the stored name stays.
      const LRESULT n = SendMessageW(hCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      if (n >= 0 && n < static_cast<LRESULT>(kResStringChars))
        SendMessageW(hCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(m_wszFace));
      return;
    }
    SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    return;
  }
  const LONG value = nCtrlId == kStyle ? m_lStyle : nCtrlId == kDirection ? m_sDirection : m_sAlign;
  const LRESULT n = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (static_cast<SHORT>(SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value) {
      SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  // No entry carries the stored value. A direction of 9, for example, selects the first entry and
  // sets m_sDirection to its data, 1.
  SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
  const SHORT first = static_cast<SHORT>(SendMessageW(hCombo, CB_GETITEMDATA, 0, 0));
  if (nCtrlId == kStyle) m_lStyle = first;
  else if (nCtrlId == kDirection) m_sDirection = first;
  else m_sAlign = first;
}

// Works out the width of one tab from sheet length and tab count, stores it, and writes both size
// labels. Lengths are in millimetres throughout; inches appear only in the text.
void CCustomizeTabSettingsDlg::FillTabSizes(HWND hDlg) {
  const TabSettings& s = *m_pSettings;
  double L = 279.4;
  INT n = 5;
  // The stock decides the length L along which the tabs sit and the number n of tabs. Only stock 1
  // takes its count from the settings; stocks 2, 3 and unlisted ones keep the 279.4 mm set above,
  // the others use 297 mm.
  switch (s.nStock) {
    case 1: L = s.sBase == 1 ? 279.4 : 297.0; n = s.sPositions; break;
    case 2: n = 5; break;
    case 3: n = 8; break;
    case 4: case 5: case 6: case 7: L = 297.0; n = 5; break;
    case 8: L = 297.0; n = 6; break;
    case 9: case 11: L = 297.0; n = 10; break;
    case 10: L = 297.0; n = 12; break;
    default: break;
  }
  double width = 2.5;
  if (n >= 1 && std::isfinite(s.fFirstOffset) && std::isfinite(s.fLastOffset) && std::isfinite(s.fGap)) {
    // What the two end offsets and the n - 1 gaps leave is divided among n tabs. With 279.4 mm,
    // five tabs and no offsets or gaps, the width is 55.88 mm. A result below 2.5 mm is raised to
    // 2.5, and the same value stands in for a count below 1 or offsets that are not finite.
    width = (L - s.fFirstOffset - s.fLastOffset - (n - 1) * static_cast<double>(s.fGap)) / n;
    if (!std::isfinite(width) || width < 2.5) width = 2.5;
  }
  // fTabLength is in centimetres, so 55.88 mm is stored as 5.588. This goes into the settings
  // block when the dialog opens and is not part of StoreInto.
  m_pSettings->fTabLength = static_cast<float>(width / 10.0);
  const bool bInches = IsInches();
  const std::u16string unit = Str(bInches ? kStrInches : kStrMillimetres);
  // The 5.588 cm of the example shows as 2.20 in inches, and as 55.9 in millimetres.
  const std::string value = bInches ? Format("%0.2f", (width / 10.0) * 0.393700787) : Format("%0.1f", width);
  SetDlgItemTextW(hDlg, kWidthText, (Str(kStrTabWidth) + u" " + zv::Utf8ToUtf16(value) + u" " + unit).c_str());
  double depth = 12.7;
  switch (s.nStock) {
    case 1: depth = std::isfinite(s.fDepth) ? s.fDepth : 0; break;
    case 6: depth = 14; break;
    case 7: case 8: case 9: case 10: depth = 30; break;
    case 11: depth = 15; break;
    default: break;
  }
  // Depth has one decimal in both units: 12.7 mm reads 0.5 in inches and 30 mm reads 1.2.
  const std::string d = Format("%0.1f", bInches ? depth * 0.0393700787 : depth);
  SetDlgItemTextW(hDlg, kDepthText, (Str(kStrTabDepth) + u" " + zv::Utf8ToUtf16(d) + u" " + unit).c_str());
}

// Null means the id is not one of the three edit fields; OnCommand then goes on to the combo
// boxes.
MeasureBox* CCustomizeTabSettingsDlg::BoxOf(INT nEditId) {
  switch (nEditId) {
    case kSize: return &m_size;
    case kOffset: return &m_offset;
    case kSpacing: return &m_spacing;
    default: return nullptr;
  }
}

// Repaints the area of a control through the dialog. The rectangle is invalidated in the dialog
// itself, since the preview is drawn by its WM_PAINT, and UpdateWindow has that done at once.
void CCustomizeTabSettingsDlg::RedrawControl(INT nCtrlId) {
  HWND hCtrl = m_hWnd ? GetDlgItem(m_hWnd, nCtrlId) : nullptr;
  if (!hCtrl) return;
  RECT rc{};
  GetWindowRect(hCtrl, &rc);
  // GetWindowRect gives screen coordinates and InvalidateRect needs client ones. The count 2
  // converts both corners of the rectangle.
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  InvalidateRect(m_hWnd, &rc, TRUE);
  UpdateWindow(m_hWnd);
}

bool CCustomizeTabSettingsDlg::ChooseCustomColour(HWND hDlg) {
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = hDlg;
  cc.rgbResult = m_crText;
  cc.lpCustColors = m_crCustomColours;
  // CC_RGBINIT makes the picker open with rgbResult preselected.
  cc.Flags = CC_RGBINIT;
  // Also false when the picker fails to open, so OnColourChange treats that like a cancel.
  if (!ChooseColorW(&cc)) return false;
  const COLORREF before = m_crCustom;
  m_crCustom = cc.rgbResult;
  if (m_crCustom != before && m_crCustom != m_crText) EnableDlgItem(hDlg, IDOK);
  return true;
}

void CCustomizeTabSettingsDlg::OnColourChange(HWND hDlg) {
  HWND hCombo = GetDlgItem(hDlg, kColour);
  const INT nIndex = static_cast<INT>(SendMessageW(hCombo, CB_GETCURSEL, 0, 0));
  if (m_bColourText && nIndex == kCustomIndex) {
    if (!ChooseCustomColour(hDlg)) {
      // The combo already shows the custom entry at this point, so a cancelled picker has to put
      // the former selection back as well as the members.
      m_sColorIndex = m_sPrevColorIndex;
      m_crText = m_crPrevText;
      SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(m_sPrevColorIndex), 0);
      return;
    }
  } else {
    bool bHas = false;
    const COLORREF cr = ColourOf(nIndex, &bHas);
    m_crText = bHas ? cr : 0;
  }
  if (m_crText != m_crPrevText) EnableDlgItem(hDlg, IDOK);
  m_sColorIndex = static_cast<SHORT>(zv::indextab::SelectedComboData(hCombo));
  m_sPrevColorIndex = m_sColorIndex;
  m_crPrevText = m_crText;
  RedrawControl(kPreview);
}

void CCustomizeTabSettingsDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Cancel is handled before the m_hWnd test so that a dialog without printer data can still be
  // closed.
  if (id == IDCANCEL) {
    EndDialog(hDlg, 0);
    return;
  }
  if (!m_hWnd) {
    if (id == IDOK) EndDialog(hDlg, 0);
    return;
  }
  if (id == IDOK) {
    // The boxes are left before StoreInto reads their values, as a press of Enter can trigger OK
    // while an edit field still has the focus.
    for (MeasureBox* box : {&m_size, &m_offset, &m_spacing}) box->Leave();
    StoreInto(m_pSettings);
    EndDialog(hDlg, 1);
    return;
  }
  if (MeasureBox* box = BoxOf(id)) {
    bool bChanged = false;
    // Two separate answers: bChanged enables OK, while the return value decides whether the
    // preview is redrawn.
    const bool bWhole = box->OnEditNotify(code, &bChanged);
    if (bChanged) EnableDlgItem(hDlg, IDOK);
    if (bWhole) RedrawControl(kPreview);
    return;
  }
  if (code != CBN_SELCHANGE) return;
  HWND hCombo = GetDlgItem(hDlg, id);
  switch (id) {
    case kColour: OnColourChange(hDlg); return;
    case kFace: {
      LRESULT i = SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
      if (i < 0) i = 0;
      WCHAR text[kResStringChars] = {};
      const LRESULT n = SendMessageW(hCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      if (n >= 0 && n < static_cast<LRESULT>(kResStringChars))
        SendMessageW(hCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      if (std::u16string(text) != m_wszFace) EnableDlgItem(hDlg, IDOK);
      CopyWideString(m_wszFace, kResStringChars, text);
      break;
    }
    case kStyle:
    case kDirection:
    case kAlign: {
      const SHORT value = static_cast<SHORT>(zv::indextab::SelectedComboData(hCombo));
      // The style is a LONG and the other two are SHORT, so they need separate pointers; just one
      // of the two is set for a given id.
      LONG* pStyle = id == kStyle ? &m_lStyle : nullptr;
      SHORT* pShort = id == kDirection ? &m_sDirection : id == kAlign ? &m_sAlign : nullptr;
      if (pStyle && *pStyle != value) EnableDlgItem(hDlg, IDOK);
      if (pShort && *pShort != value) EnableDlgItem(hDlg, IDOK);
      if (pStyle) *pStyle = value;
      if (pShort) *pShort = value;
      break;
    }
    default: return;
  }
  RedrawControl(kPreview);
}

// Passes a click on an up-down arrow to the box it belongs to. No redraw is requested here;
// OnCommand does that from the notifications of the edit field.
void CCustomizeTabSettingsDlg::OnNotify(HWND hDlg, const NMHDR* pHeader) {
  if (!pHeader || pHeader->code != UDN_DELTAPOS || !m_hWnd) return;
  const INT nSpin = static_cast<INT>(pHeader->idFrom);
  MeasureBox* box = nSpin == kSizeSpin ? &m_size : nSpin == kOffsetSpin ? &m_offset : nSpin == kSpacingSpin ? &m_spacing : nullptr;
  if (!box) return;
  bool bChanged = false;
  box->OnDeltaPos(*reinterpret_cast<const NMUPDOWN*>(pHeader), &bChanged);
  if (bChanged) EnableDlgItem(hDlg, IDOK);
}

// The current values into a settings block (OK, and the preview's copy).
void CCustomizeTabSettingsDlg::StoreInto(TabSettings* pSettings) const {
  pSettings->sFontSize = static_cast<SHORT>(m_size.Value());
  pSettings->fTextShift = m_offset.Millimetres();
  float fSpacing = m_spacing.Millimetres();
  // The inch range lets the user enter 0, which is stored as 0.5 mm.
  if (IsInches() && fSpacing == 0.0f) fSpacing = 0.5f;
  pSettings->fLineSpacing = fSpacing;
  pSettings->lFontStyle = m_lStyle;
  pSettings->sDirection = m_sDirection;
  pSettings->sAlignment = m_sAlign;
  pSettings->sColorChoice = m_sColorIndex;
  // dwTextColor holds the list colour and dwTextColor2 the one from the picker; sColorChoice tells
  // which entry was selected.
  pSettings->dwTextColor = m_crText;
  pSettings->dwTextColor2 = m_crCustom;
  std::memcpy(pSettings->bReserved44, m_crCustomColours, sizeof(m_crCustomColours));
  // Zeroed and as long as the field, so the copy below overwrites the whole field and leaves
  // nothing of a longer earlier name behind.
  CHAR szFace[sizeof(pSettings->szFaceName)] = {};
  const_cast<CCustomizeTabSettingsDlg*>(this)->CopyString(szFace, sizeof(szFace), m_wszFace);
  szFace[sizeof(szFace) - 1] = 0;
  std::memcpy(pSettings->szFaceName, szFace, sizeof(szFace));
}

void CCustomizeTabSettingsDlg::OnPaint(HDC hdc) {
  if (!m_hWnd) return;
  // The preview draws from a copy carrying the current control values, so unsaved changes are
  // visible while the real settings wait for OK. Copying the block first supplies the fields
  // StoreInto does not set.
  TabSettings copy{};
  if (m_pSettings) std::memcpy(&copy, m_pSettings, sizeof(copy));
  StoreInto(&copy);
  CDrawDynamicPreview preview(m_hWnd, m_pMain, GetPrinterData(), m_pDevMode);
  preview.Draw(hdc, kPreview, m_pEntry, &copy);
}

// An entry of the colour list: its swatch and its name.
void CCustomizeTabSettingsDlg::OnDrawItem(const DRAWITEMSTRUCT* pItem) {
  // itemID is -1 when the combo has no entry to draw.
  if (!pItem || static_cast<INT>(pItem->CtlID) != kColour || pItem->itemID == static_cast<UINT>(-1)) return;
  HDC hdc = pItem->hDC;
  HGDIOBJ hOldFont = nullptr;
  if (HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(pItem->hwndItem, WM_GETFONT, 0, 0)))
    hOldFont = SelectObject(hdc, hFont);
  const bool bSelected = (pItem->itemState & ODS_SELECTED) != 0;
  SetTextColor(hdc, GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const RECT& rc = pItem->rcItem;
  const bool bRtl = IsRightToLeft();
  // Left to right, the base is a quarter of the average character width of the system font, one
  // horizontal dialog unit. For a width of 8 it is 2 pixels.
  const INT nBase = bRtl ? (rc.right - rc.left) - 24 : LOWORD(GetDialogBaseUnits()) / 4;
  WCHAR text[256] = {};
  const LRESULT n = SendMessageW(pItem->hwndItem, CB_GETLBTEXTLEN, pItem->itemID, 0);
  if (n >= 0 && n < 256) SendMessageW(pItem->hwndItem, CB_GETLBTEXT, pItem->itemID, reinterpret_cast<LPARAM>(text));
  const INT nLength = static_cast<INT>(std::char_traits<char16_t>::length(text));
  // The custom-colour entry's text: moved 3 pixels right in Japanese, 38
  // (and right-aligned) in a right-to-left language.
  const bool bCustomText = Str(kStrCustomColour) == text;
  const bool bCustom = m_bColourText && pItem->itemID == static_cast<UINT>(kCustomIndex) && bCustomText;
  INT nTextBase = nBase;
  if (bCustomText && (GetPrinterData()->GetLanguageId() & 0xFF) == 17) nTextBase += 3;
  if (bCustomText && bRtl) nTextBase += 38;
  SIZE size{};
  GetTextExtentPoint32W(hdc, text, nLength, &size);
  const INT y = (rc.top + rc.bottom - size.cy) / 2;
  // With a base of 2 the swatch covers x 2 to 18 and the name starts at 20. The custom entry has
  // no swatch, so its text starts at the base.
  INT x = bCustom ? nTextBase : 2 * nTextBase + 16;
  // ETO_OPAQUE fills the whole item rectangle with the background colour, which also erases the
  // old contents. The swatch must therefore be drawn after the text.
  UINT options = ETO_CLIPPED | ETO_OPAQUE;
  UINT uOldAlign = 0;
  if (bRtl) {
    if (!bCustom) x = nTextBase + 22;
    options |= ETO_RTLREADING;
    uOldAlign = SetTextAlign(hdc, TA_RIGHT | TA_RTLREADING);
  }
  ExtTextOutW(hdc, x, y, options, &rc, text, static_cast<UINT>(nLength), nullptr);
  if (bRtl) SetTextAlign(hdc, uOldAlign);
  UINT uBitmap = 0;
  // Swatch bitmaps are numbered by entry: 61326 to 61333 for the colours and 61339 to 61347 for
  // the greys. Grey entry 9 is black and borrows the first colour swatch; the custom entry keeps
  // 0, which means none.
  if (m_bColourText && pItem->itemID <= 7) uBitmap = 61326 + pItem->itemID;
  if (!m_bColourText && pItem->itemID <= 8) uBitmap = 61339 + pItem->itemID;
  if (!m_bColourText && pItem->itemID == 9) uBitmap = 61326;
  if (uBitmap && m_hInstance) {
    if (HBITMAP hSwatch = static_cast<HBITMAP>(LoadImageW(m_hInstance, MAKEINTRESOURCEW(uBitmap), IMAGE_BITMAP, 0, 0, 0))) {
      if (HDC hMem = CreateCompatibleDC(hdc)) {
        HGDIOBJ hOld = SelectObject(hMem, hSwatch);
        BitBlt(hdc, bRtl ? nBase + 24 : nBase, rc.top + 1, 16, 16, hMem, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // before hMem and hSwatch are released.
        SelectObject(hMem, hOld);
        DeleteDC(hMem);
      }
      DeleteObject(hSwatch);
    }
  }
  if (pItem->itemState & ODS_FOCUS) DrawFocusRect(hdc, &rc);
  // The DC belongs to the caller, so the font it came with is put back.
  if (hOldFont) SelectObject(hdc, hOldFont);
}
