// The security-watermark properties dialog (security_dialogs.h): opening
// and closing, the lists and their owner-drawn swatches, and the rules of
// each control.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "framework/image_editor_api.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui_manager_api.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_rect.h"
#include "security/calibration_dlg.h"
#include "security/mie_edit_if.h"
#include "security/security_dialogs.h"
#include "security_dialog_support.h"

namespace {

constexpr UINT kStrCaptionAdd = 8050;
constexpr UINT kStrCaptionEdit = 8051;
constexpr UINT kStrTitle = 8000;
constexpr UINT kStrNameMessage = 8029;
constexpr UINT kStrTextMessage = 8030;
constexpr UINT kStrNoSource = 8033;
constexpr UINT kStrJobName = 8074;
constexpr UINT kStrJobId = 8077;
constexpr UINT kStrGuard = 8383;
constexpr UINT kStrNoImageName = 8175;
constexpr UINT kStrBadImage = 8176;
constexpr UINT kStrImageNotFound = 8174;
constexpr UINT kStrImageMissing = 8385;
// Text fields keep 39 characters, so with the terminator a name or line fills 40 WCHARs.
// EM_LIMITTEXT, ShowLineSource and ValidateEditText all cut at this same figure.
constexpr size_t kTextChars = 39;
// The length ValidateEditText can read from a field before cutting. It is larger than kTextChars
// so that text set by code, which EM_LIMITTEXT does not hold back, can still be measured.
constexpr size_t kTypedChars = 80;
constexpr DWORD kDesignGear = 14;
constexpr DWORD kDesignSolid = 20;
// The guard design has no row in the pattern list. It is chosen by the kGuardPattern radio button,
// and while it is in force the list is disabled.
constexpr DWORD kDesignGuard = 21;
// Offered only when the driver directory holds the background file that OnInitDialog looks for.
constexpr DWORD kDesignCustom = 22;
constexpr UINT kCustomTileMissing = 2767;

// Each table pairs a string resource id with the value stored in the definition. FillTextList
// loads the string for the row and attaches the value, so rows can be reordered freely but the
// second numbers are persistent data.
constexpr std::pair<UINT, DWORD> kSourceItems[] = {{8080, 0}, {8079, 1}, {8070, 2}, {8071, 3}, {8072, 4}, {8073, 5},
                                                   {8074, 6}, {8075, 7}, {8076, 8}, {8077, 9}, {8078, 10}};
// The only table filled with bIndexData set: the rows carry 0 to 3 as item data, and the values 0,
// 2, 4 and 6 are looked up in m_styles.
constexpr std::pair<UINT, DWORD> kStyleItems[] = {{1880, 0}, {1881, 2}, {1882, 4}, {1883, 6}};
constexpr std::pair<UINT, DWORD> kSizeItems[] = {{8090, 36}, {8091, 48}, {8092, 72}};
constexpr std::pair<UINT, DWORD> kAngleItems[] = {{8100, 0},   {8101, 30},  {8102, 45},  {8103, 60}, {8104, 90},
                                                  {8105, 120}, {8106, 135}, {8107, 150}, {8108, 180}};
constexpr std::pair<UINT, DWORD> kFooterItems[] = {{8110, 0}, {8111, 1}, {8112, 2}};
// Rows are in display order, not value order: the first row shown has value 7 and the second has
// value 0. A list position must therefore not be taken for a pattern value.
constexpr std::pair<UINT, DWORD> kPatternItems[] = {
    {8127, 7},   {8120, 0},   {8121, 1},   {8125, 5},   {8126, 6},   {8122, 2},   {8124, 4},
    {8123, 3},   {8360, 8},   {8361, 9},   {8362, 10},  {8363, 11},  {8364, 12},  {8365, 13},
    {8366, 14},  {8367, 15},  {8368, 16},  {8369, 17},  {8370, 18},  {8371, 19}};
// A COLORREF is laid out as 0x00BBGGRR, so 0xFFFF00 is blue plus green, that is cyan, and matches
// the RGB(0, 255, 255) used for id 1875 in OnDrawItem.
constexpr struct {
  UINT uId;
  COLORREF cr;
} kColorItems[] = {{1870, 0x000000}, {1875, 0xFFFF00}, {1877, 0xFF00FF}};

// Bits count from 0 at the low end: Bit(0x400, 10) is true.
bool Bit(DWORD dw, int n) { return (dw >> n) & 1u; }
bool RightToLeftLanguage(WORD w) { return w == 1 || w == 13 || w == 41; }

// Copies at most cchDst - 1 characters and always terminates, so cchDst must be at least 1. A null
// source gives an empty string.
void CopyText(WCHAR* pszDst, size_t cchDst, const WCHAR* pszSrc) {
  size_t i = 0;
  for (; pszSrc && i + 1 < cchDst && pszSrc[i]; ++i) pszDst[i] = pszSrc[i];
  pszDst[i] = 0;
}

// True for a null or empty string as well as for one made of spaces. Only the plain space counts
// as blank; a tab makes the text non-blank.
bool BlankOnly(const WCHAR* psz) {
  for (; psz && *psz; ++psz)
    if (*psz != u' ') return false;
  return true;
}

// Stops at the terminator or after nMax characters, whichever comes first, so a fixed array in the
// definition that is full and has no terminator can still be read.
std::u16string Wide(const WCHAR* psz, size_t nMax) {
  size_t n = 0;
  while (psz && n < nMax && psz[n]) ++n;
  return std::u16string(psz, n);
}

// One hook for the whole module, not one per dialog. While it is set, OnCalibration calls it
// instead of opening the calibration dialog.
CSecurityWmarkPropertiesDlg::CalibrationScript g_pfnCalibration = nullptr;

// The faces the font list gathers: TrueType only, each once.
struct FontGathering {
  std::vector<std::string>* pFaces;
};

// Returns 1 in every case, because a zero would stop the enumeration. The duplicate check is
// needed since a face is reported once per style and script, and FillFontList runs two passes into
// the same vector.
int GatherFont(const LOGFONTA* plf, const TEXTMETRICA*, DWORD dwType, LPARAM lParam) {
  auto* g = reinterpret_cast<FontGathering*>(lParam);
  if (!plf || !(dwType & TRUETYPE_FONTTYPE)) return 1;
  const std::string face(plf->lfFaceName, strnlen(plf->lfFaceName, sizeof plf->lfFaceName));
  if (face.empty() || std::find(g->pFaces->begin(), g->pFaces->end(), face) != g->pFaces->end()) return 1;
  g->pFaces->push_back(face);
  return 1;
}

BYTE CharsetOfCodePage(UINT cp) {
  switch (cp) {
    case 874: return 222;
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 1250: return 238;
    case 1252: return 163;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 1361: return 130;
    // With DEFAULT_CHARSET and an empty face name, EnumFontFamiliesExA reports the faces of every
    // character set, so an unlisted code page widens the list instead of emptying it.
    default: return DEFAULT_CHARSET;
  }
}

}  // namespace

void CSecurityWmarkPropertiesDlg::SetCalibrationScript(CalibrationScript pfn) { g_pfnCalibration = pfn; }

// Sets up which settings object the dialog edits. With nMode 0 it is a freshly allocated
// definition with defaults; otherwise it is m_edit, a private copy of the caller's settings. If
// nMode is not 0 and no settings were passed, neither branch sets m_pCurrent and DoModal refuses
// to run.
CSecurityWmarkPropertiesDlg::CSecurityWmarkPropertiesDlg(CApiPrinterData* pPrinterData, CApiCtrlSetCollection* pHost,
                                                         HWND hParent, HINSTANCE hModule, INT nMode,
                                                         CApiUIManager* pUIManager, DEVMODEW* pDevMode,
                                                         PDMAIN* pMain, CSPKGSettings** ppSettings)
    : BaseDlg(BaseDlgVariant::kSecurity),
      m_hParent(hParent),
      m_pPrinterData(pPrinterData),
      m_pHost(pHost),
      m_pUIManager(pUIManager),
      m_pDevMode(pDevMode),
      m_pMain(pMain),
      m_ppSettings(ppSettings),
      m_backup(kSPKGKindWatermark),
      m_edit(kSPKGKindWatermark),
      m_hModule(hModule),
      m_nMode(nMode) {
  m_pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  if (ppSettings && *ppSettings) {
    m_pCallerSettings = *ppSettings;
    m_edit = *m_pCallerSettings;
    // Follows the assignment so that the copy ends up with this dialog's printer data, whatever
    // the assignment brought along.
    m_edit.SetPrinterData(pPrinterData);
    m_backup = *m_pCallerSettings;
    // The pointer that a cancelled add puts back into *m_ppSettings.
    m_pSavedReference = *ppSettings;
    m_pCurrent = &m_edit;
  }
  if (nMode == 0) {
    m_pNew = new CSPKGSettings(pPrinterData, kSPKGKindWatermark);
    m_pNew->SetWatermarkDefaults(pPrinterData);
    // Replaces the m_edit choice made above: in add mode the new definition is edited even when
    // the caller also passed existing settings.
    m_pCurrent = m_pNew;
  }
}

// Ownership is decided by comparing pointers. After an accepted add, *m_ppSettings equals m_pNew
// and the caller owns it; after a cancel, the old pointer is back and the object is freed here.
// The caller's pointer variable must therefore outlive this dialog object and stay unchanged until
// it is destroyed.
CSecurityWmarkPropertiesDlg::~CSecurityWmarkPropertiesDlg() {
  // A new definition that was not handed over is ours.
  if (m_pNew && (!m_ppSettings || *m_ppSettings != m_pNew)) delete m_pNew;
}

WORD CSecurityWmarkPropertiesDlg::PrimaryLanguage() const { return secui::PrimaryUiLanguage(m_pPrinterData); }

// True for definitions whose bImageInDriverFolder is set. The text lines, sources and image path
// of such a definition are locked throughout the dialog.
bool CSecurityWmarkPropertiesDlg::IsPreset() { return m_pCurrent && m_pCurrent->GetWatermark()->bImageInDriverFolder != 0; }

// The overprint option can be forced from two places, the model record here and the printer setup
// in SetupForcesOverprint. Either one locks the check box. Without printer data the model forces
// nothing.
bool CSecurityWmarkPropertiesDlg::ModelForcesOverprint() {
  return m_pPrinterData && ModelHeader(m_pPrinterData->GetMDRecord(1, 0)).OverprintIsMandatory();
}

bool CSecurityWmarkPropertiesDlg::ModelForcesOutline() {
  return m_pPrinterData && ModelHeader(m_pPrinterData->GetMDRecord(1, 0)).OutlineIsMandatory();
}

bool CSecurityWmarkPropertiesDlg::SetupForcesOverprint() const { return m_pSetup && Bit(m_pSetup->dwRasterFlags, 0); }

// Runs the dialog and reports whether it was accepted. CloseDialog ends it with 1 for OK and 0 for
// cancel, and a dialog that cannot be created gives a negative result, so only a value above zero
// is true.
bool CSecurityWmarkPropertiesDlg::DoModal() {
  if (!m_pCurrent) return false;
  Init(m_hParent, m_pMain, m_pHost);  // the dialog runs whatever Init reports
  // Must be known before the template runs: it is handed to RunDialogTemplate and later picks ANSI
  // or wide messages in FillTextList.
  m_bAnsiHost = m_pUIManager && m_pUIManager->GetPlatform() == kUIPlatformAnsi;
  const UINT uTemplate = SelectTemplate();
  const LPARAM lParam = reinterpret_cast<LPARAM>(this);
  const INT_PTR n = secui::RunDialogTemplate(m_bAnsiHost, m_hModule, uTemplate, m_hParent, DialogProc, lParam);
  return n > 0;
}

// Ties the window to its object. The pointer arrives as the WM_INITDIALOG parameter and is kept in
// GWLP_USERDATA, from where later messages fetch it.
INT_PTR CSecurityWmarkPropertiesDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    // Stored before the controls are filled, because setting an edit field sends WM_COMMAND at
    // once and OnCommand needs the object to handle it.
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, lParam);
    auto* p = reinterpret_cast<CSecurityWmarkPropertiesDlg*>(lParam);
    if (!p) return FALSE;
    p->m_hDlg = hWnd;
    // The order matters: OnInitDialog works out m_bColorAllowed and m_bCustomPattern, which the
    // list filling in InitControls reads.
    p->OnInitDialog();
    p->InitControls();
    return TRUE;
  }
  auto* p = reinterpret_cast<CSecurityWmarkPropertiesDlg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  // Messages that come before WM_INITDIALOG, or after WM_DESTROY has cleared the pointer, find no
  // object and get default handling.
  if (!p) return 0;
  switch (uMsg) {
    case WM_COMMAND:
      p->OnCommand(wParam);
      return TRUE;
    case WM_DRAWITEM:
      p->OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_PAINT:
      p->OnPaint();
      return TRUE;
    case WM_CLOSE:
      // Closing the window counts as cancel, so the edits are dropped.
      p->CloseDialog(false);
      return TRUE;
    case WM_HELP:
      return p->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpGroup) ? TRUE : FALSE;
    case WM_CONTEXTMENU:
      return p->OnContextHelp(wParam, kHelpGroup) ? TRUE : FALSE;
    case WM_DESTROY:
      // Cuts the link to the object, so that messages sent during the rest of the teardown no
      // longer reach it.
      SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void CSecurityWmarkPropertiesDlg::OnInitDialog() {
  static constexpr zv::ui::DlgControlString kTexts[] = {
      {kNameLabel, 8052}, {1051, 8387},  {kTextRadio, 8069}, {kImageRadio, 8068}, {kBrowse, 8170},
      {2531, 8053},       {2532, 8054},  {2533, 8055},       {2558, 8063},        {2561, 8064},
      {2560, 8065},       {2528, 8056},  {kFooter, 8057},    {1057, 8380},        {kStandardPattern, 8381},
      {kGuardPattern, 8382}, {kColorLabel, 8059}, {kOutline, 8177}, {kOverprint, 8066}, {2536, 8062},
      {2537, 8131},       {2538, 8132},  {kCalibration, 8061}, {IDOK, 915},       {IDCANCEL, 916}};
  WCHAR wszCaption[kResStringChars] = {};
  zv::ui::DlgCaptionString caption{static_cast<WORD>(m_nMode == 0 ? kStrCaptionAdd : kStrCaptionEdit), wszCaption,
                                   kResStringChars};
  LoadDlgStrings(m_hDlg, kTexts, static_cast<INT>(sizeof kTexts / sizeof kTexts[0]), &caption, 1);
  ApplyLanguageLayout();
  SendDlgItemMessageW(m_hDlg, kName, EM_LIMITTEXT, kTextChars, 0);
  for (INT id : kLines) SendDlgItemMessageW(m_hDlg, id, EM_LIMITTEXT, kTextChars, 0);
  // The limit excludes the terminator, hence one less than the size of the path array.
  SendDlgItemMessageW(m_hDlg, kImagePath, EM_LIMITTEXT, kSPKGImagePathChars - 1, 0);
  if (HFONT hFont = GetSmallFont())
    for (INT id : {kName, kLines[0], kLines[1], kLines[2], kLineSources[0], kLineSources[1], kLineSources[2], kFont,
                   kStyle, kSize, kAngle, kFooterPosition, kColor, kPattern, kShading, kContrast, kImagePath})
      SendDlgItemMessageW(m_hDlg, id, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  CHAR narrow[kResStringChars];
  LoadResString(kStrTitle, m_wszCaption, narrow);
  LoadResString(kStrNameMessage, m_wszNameMessage, narrow);
  LoadResString(kStrTextMessage, m_wszWorkMessage, narrow);
  // Has to run before FillColorList, which leaves out the coloured entries when m_bColorAllowed is
  // false.
  ApplyColorRules();
  GetDlgItemClientRect(m_hDlg, kPattern, &m_rcPatternList);
  m_bCustomPattern = false;
  if (m_pPrinterData && m_pPrinterData->GetDriverDirectory()) {
    std::u16string path(m_pPrinterData->GetDriverDirectory());
    // Adds a separator only when the directory does not already end in one; both slash forms are
    // accepted.
    if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
    path += u"VQSWCUBG.BGP";
    // Opening the file is the test for the custom pattern: a file that exists but cannot be read
    // counts as absent, and the entry is then not offered. The handle is closed at once, as
    // nothing is read here.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      m_bCustomPattern = true;
      CloseHandle(h);
    }
  }
  for (INT id : {kTextRadio, kImageRadio, kImagePath, kBrowse, kOutline}) {
    HideDlgItem(m_hDlg, id);
    DisableDlgItem(m_hDlg, id);
  }
}

// Colour is offered on a colour model only; the mono lockdown there takes
// colour away and puts the document into monochrome.
void CSecurityWmarkPropertiesDlg::ApplyColorRules() {
  // Starts from "not allowed", so each early return below withholds colour and only a document
  // that passes every test reaches the assignment at the end.
  m_bColorAllowed = false;
  if (!m_pPrinterData) return;
  const ModelHeader mh(m_pPrinterData->GetMDRecord(1, 0));
  // Comes before the lockdown call, which can change the document; on a mono model that call is
  // not made at all.
  if (!mh.IsColorDevice()) return;
  if (secui::ApplyMonoLockdown(m_pPrinterData, m_pMain, m_pSetup)) return;
  if (m_pSetup && mh.HonoursColourLockOption() && Bit(m_pSetup->dwOptionFlags, 10)) return;
  if (m_pMain) {
    // Only the low three bits hold the mode: a stored 0x0A gives 2 and withholds colour. Mode 3
    // withholds it only when bit 6 of wFlags is set as well.
    const WORD wMode = m_pMain->Color.wColorMode & 7u;
    if (wMode == 2 || (wMode == 3 && Bit(m_pMain->Color.wFlags, 6))) return;
  }
  m_bColorAllowed = true;
}

// Fills each control from the definition, then applies the enabling rules. Def() is used without a
// null check, which relies on DoModal having refused to start without a current definition.
void CSecurityWmarkPropertiesDlg::InitControls() {
  GetDlgItemClientRect(m_hDlg, kPreview, &m_rcPreview);
  // Shrinks the area by 3 pixels on each side. Refresh invalidates only this inner rectangle, so
  // the frame is left alone.
  InflateRect(&m_rcPreview, -3, -3);
  SecurityWmarkDefinition* d = Def();
  if (m_nMode == 1 && IsPreset()) {
    const bool bImage = d->nType == 2;
    // Among presets, the image with name id kImagePreset is the exception whose name may still be
    // edited.
    if (!(bImage && d->dwNameId == kImagePreset)) {
      DisableDlgItem(m_hDlg, kNameLabel);
      DisableDlgItem(m_hDlg, kName);
    }
    for (INT i = 0; i < 3; ++i)
      for (INT id : {kLineLabels[i], kLineSources[i], kLines[i]}) DisableDlgItem(m_hDlg, id);
    for (INT id : {kImagePath, kBrowse, kTextRadio, kImageRadio}) DisableDlgItem(m_hDlg, id);
    if (bImage)
      for (INT id : {1051, 2558, kFont, 2561, kStyle, 2560, kSize, 2528, kAngle, kFooter, kFooterPosition, kOverprint})
        DisableDlgItem(m_hDlg, id);
  }
  SetFocus(GetDlgItem(m_hDlg, kLines[0]));
  WCHAR wszName[kSPKGTextChars] = {};
  // Setting the field sends EN_CHANGE, whose handler can store the name property. The local copy
  // keeps the text being set separate from the definition that handler writes to.
  CopyText(wszName, kSPKGTextChars, d->wszName);
  SetItemText(kName, wszName);
  FillLineSourceLists();
  FillFontList();
  FillTextList(kSize, &m_sizes, kSizeItems, std::size(kSizeItems), false);
  SelectByItemData(GetDlgItem(m_hDlg, kSize), static_cast<LONG>(d->nFontSize));
  FillTextList(kAngle, &m_angles, kAngleItems, std::size(kAngleItems), false);
  SelectByItemData(GetDlgItem(m_hDlg, kAngle), d->nAngle);
  FillTextList(kStyle, &m_styles, kStyleItems, std::size(kStyleItems), true);
  LRESULT nStyle = 0;
  for (size_t i = 0; i < m_styles.size(); ++i)
    if (m_styles[i].dwValue == d->dwFontStyle) nStyle = static_cast<LRESULT>(i);
  SendDlgItemMessageW(m_hDlg, kStyle, CB_SETCURSEL, static_cast<WPARAM>(nStyle), 0);
  FillTextList(kFooterPosition, &m_footers, kFooterItems, std::size(kFooterItems), false);
  SelectByItemData(GetDlgItem(m_hDlg, kFooterPosition), static_cast<LONG>(d->nFooterAlign));
  EnableWindow(GetDlgItem(m_hDlg, kFooterPosition), d->bFooter ? TRUE : FALSE);
  FillColorList();
  FillPatternList();
  ShowCalibration();
  // Comes after the lists are filled because it has the last word on enabling. ShowLineSource may
  // have enabled a line field by its source alone, and SetTextControls(false) then disables it
  // again for an image definition.
  SetInitialStates();
  // Dropped only after all the fills, since those raise change notifications that do not come from
  // the user.
  m_bInitialising = false;
  // From here on, ShowLineSource empties a line when the user switches it to user-defined text.
  // During the fill it must not, or the stored text would be lost.
  m_bInitDone = true;
}

// ---------------------------------------------------------------------------
// The lists.

void CSecurityWmarkPropertiesDlg::FillTextList(INT nCtrl, std::vector<TextItem>* pItems,
                                               const std::pair<UINT, DWORD>* pEntries, size_t n, bool bIndexData) {
  pItems->clear();
  HWND hList = GetDlgItem(m_hDlg, nCtrl);
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  CHAR narrow[kResStringChars];
  WCHAR wide[kResStringChars];
  for (size_t i = 0; i < n; ++i) {
    TextItem item{};
    LoadResString(pEntries[i].first, wide, narrow);
    CopyText(item.wszText, kSPKGTextChars, wide);
    item.dwValue = pEntries[i].second;
    LRESULT r = -1;
    // An ANSI host gets the text converted and added through the A message; item data and the
    // other messages do not depend on the character type.
    if (m_bAnsiHost) {
      CHAR text[kConvertChars];
      CopyString(text, sizeof text, item.wszText);
      r = SendMessageA(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    } else {
      r = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.wszText));
    }
    // Combo boxes report failure as a negative number. The item is pushed only after the add
    // succeeded, so the vector holds no row that the list lacks.
    if (r < 0) break;
    pItems->push_back(item);
    SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(r),
                 static_cast<LPARAM>(bIndexData ? pItems->size() - 1 : item.dwValue));
  }
}

// Finds a row by its item data instead of by position and falls back to row 0 when nothing
// matches. Both sides are narrowed to SHORT, so only the low 16 bits are compared and values must
// be distinct within that range.
void CSecurityWmarkPropertiesDlg::SelectByItemData(HWND hList, LONG nValue) {
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  LRESULT nSel = 0;
  for (LRESULT i = 0; i < n; ++i)
    if (static_cast<SHORT>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
        static_cast<SHORT>(nValue)) {
      nSel = i;
      break;
    }
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nSel), 0);
}

// Returns -1 when nothing is selected. Callers test for a negative value before using the result
// as an index or a stored value.
LRESULT CSecurityWmarkPropertiesDlg::SelectedData(INT nCtrl) {
  const LRESULT n = SendDlgItemMessageW(m_hDlg, nCtrl, CB_GETCURSEL, 0, 0);
  if (n < 0) return -1;
  return SendDlgItemMessageW(m_hDlg, nCtrl, CB_GETITEMDATA, static_cast<WPARAM>(n), 0);
}

// Fills the three source lists, then sets each line's source and text. The lists share m_sources,
// which is rebuilt by each fill and ends up with the same rows, because all three use the same
// table.
void CSecurityWmarkPropertiesDlg::FillLineSourceLists() {
  for (INT i = 0; i < 3; ++i) {
    FillTextList(kLineSources[i], &m_sources, kSourceItems, std::size(kSourceItems), false);
  }
  SecurityWmarkDefinition* d = Def();
  for (INT i = 0; i < 3; ++i) {
    HWND hList = GetDlgItem(m_hDlg, kLineSources[i]);
    SelectByItemData(hList, static_cast<LONG>(d->nLineSource[i]));
    // The line's text: the stored one for a user-defined line, else the
    // sample of this computer (which the edit's change handler stores).
    SetItemText(kLines[i], Wide(d->wszLine[i], kSPKGTextChars).c_str());
    // Runs after the stored text is set. For user-defined text it leaves that text in place during
    // the initial fill; for any other source it replaces it with the current sample.
    ShowLineSource(i, d->nLineSource[i]);
    ValidateEditText(kSPKGLine1 + i, kLines[i], 0, kTypedChars);
  }
  if (const INT cx = LineSourceDropWidth(LOBYTE(m_wUiLanguage), true))
    for (INT id : kLineSources) SendDlgItemMessageW(m_hDlg, id, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(cx), 0);
}

void CSecurityWmarkPropertiesDlg::FillFontList() {
  m_fonts.clear();
  HWND hList = GetDlgItem(m_hDlg, kFont);
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  if (HDC hdc = GetDC(m_hDlg)) {
    FontGathering g{&m_fonts};
    LOGFONTA lf{};
    // The first pass asks for the system code page's own character set and the second, with
    // ANSI_CHARSET, for Western faces. A face that supports both is reported twice and kept once
    // by GatherFont.
    lf.lfCharSet = CharsetOfCodePage(GetACP());
    EnumFontFamiliesExA(hdc, &lf, GatherFont, reinterpret_cast<LPARAM>(&g), 0);
    lf.lfCharSet = ANSI_CHARSET;
    EnumFontFamiliesExA(hdc, &lf, GatherFont, reinterpret_cast<LPARAM>(&g), 0);
    ReleaseDC(m_hDlg, hdc);
  }
  // Sorts by byte value, so capital letters come before small ones. The vector index becomes both
  // the item data and, further down, the position that is selected.
  std::sort(m_fonts.begin(), m_fonts.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    const LRESULT r = SendMessageA(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_fonts[i].c_str()));
    if (r < 0) {
      // Drops the faces that were not added, so that m_fonts and the list end at the same entry.
      m_fonts.resize(i);
      break;
    }
    SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(r), static_cast<LPARAM>(i));
  }
  AdjustComboDropWidth(m_hDlg, kFont);
  if (const INT cx = FontDropWidth(LOBYTE(m_wUiLanguage)))
    SendMessageW(hList, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(cx), 0);
  SendMessageW(hList, CB_SETHORIZONTALEXTENT, 280, 0);
  const std::string stored(Def()->szFontName, strnlen(Def()->szFontName, kSPKGFaceNameBytes));
  // Compares byte by byte in lower case. The casts to unsigned char are needed because tolower is
  // undefined for negative values, which bytes of a non-ASCII face name can be where char is
  // signed.
  auto sameIgnoringCase = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  LRESULT nSel = 0;
  bool bFound = false;
  for (size_t i = 0; i < m_fonts.size() && !bFound; ++i)
    if (sameIgnoringCase(m_fonts[i], stored)) {
      nSel = static_cast<LRESULT>(i);
      bFound = true;
    }
  if (!bFound) {
    // The stored face under the UI language's own name.
    struct {
      WORD wLanguage;
      const char* pszFace;
      UINT uString;
    } const kNative[] = {{17, "MS PGothic", 1885}, {18, "Gulim", 1888}, {192, "SimSun", 1886}, {193, "MingLiU", 1887}};
    const WORD wLanguage = PrimaryLanguage();
    for (const auto& n : kNative) {
      // Applies only when both the language and the stored name agree: a stored "Gulim" under
      // language 18 loads string 1888 and looks for that name in the list. This comparison is
      // exact, unlike the first one. If it fails too, row 0 stays selected.
      if (n.wLanguage != wLanguage || stored != n.pszFace) continue;
      WCHAR wide[kResStringChars];
      CHAR narrow[kResStringChars] = {};
      LoadResString(n.uString, wide, narrow);
      for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == narrow) {
          nSel = static_cast<LRESULT>(i);
          break;
        }
    }
  }
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nSel), 0);
}

void CSecurityWmarkPropertiesDlg::FillColorList() {
  m_colors.clear();
  HWND hList = GetDlgItem(m_hDlg, kColor);
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  CHAR narrow[kResStringChars];
  WCHAR wide[kResStringChars];
  for (const auto& c : kColorItems) {
    // Entry 1870 is offered in every case, so a document without colour still has one row.
    if (c.uId != 1870 && !m_bColorAllowed) continue;
    ColorItem item{};
    item.cr = c.cr;
    item.uStringId = c.uId;
    LoadResString(c.uId, wide, narrow);
    CopyText(item.wszName, kSPKGColourNameChars, wide);
    const LRESULT r = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.wszName));
    if (r < 0) break;
    m_colors.push_back(item);
    // The item data is the index into m_colors. OnDrawItem picks the swatch by this index and
    // OnCommand reads the colour through it, so the order of kColorItems is tied to the swatch
    // choice there.
    SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(r), static_cast<LPARAM>(m_colors.size() - 1));
  }
  const std::u16string stored = Wide(Def()->wszColorName, kSPKGColourNameChars);
  LRESULT nSel = 0;
  for (size_t i = 0; i < m_colors.size(); ++i)
    if (!stored.empty() && std::u16string(m_colors[i].wszName).compare(0, stored.size(), stored) == 0) {
      nSel = static_cast<LRESULT>(i);
      break;
    }
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nSel), 0);
  if (!m_bColorAllowed) {
    DisableDlgItem(m_hDlg, kColor);
    DisableDlgItem(m_hDlg, kColorLabel);
  }
}

void CSecurityWmarkPropertiesDlg::FillPatternList() {
  DWORD dwSolid = 0;
  if (m_pPrinterData) {
    DWORD cb = sizeof dwSolid;
    const bool bRead = m_pPrinterData->IsThisClient() ? m_pPrinterData->GetUserReg("Zv_SWMSolid", &dwSolid, &cb)
                                                      : m_pPrinterData->GetPrinterRegData("Zv_SWMSolid", &dwSolid, &cb);
    // A value that is missing or not exactly four bytes long counts as zero, and the solid pattern
    // is then not offered.
    if (!bRead || cb != sizeof dwSolid) dwSolid = 0;
  }
  // Copied into a vector because the last two entries depend on the registry value and on the
  // custom background file.
  std::vector<std::pair<UINT, DWORD>> entries(std::begin(kPatternItems), std::end(kPatternItems));
  if (dwSolid) entries.push_back({8372, kDesignSolid});
  if (m_bCustomPattern) entries.push_back({8373, kDesignCustom});
  FillTextList(kPattern, &m_patterns, entries.data(), entries.size(), false);
  HWND hList = GetDlgItem(m_hDlg, kPattern);
  const DWORD dwDesign = Def()->nPattern;
  if (dwDesign == kDesignGuard) {
    SelectByItemData(hList, 0);
    DisableDlgItem(m_hDlg, kPattern);
    return;
  }
  // Only the selection falls back to the gear design when the stored pattern is not on offer. The
  // definition keeps its own value until the user changes the pattern.
  DWORD dwShown = dwDesign;
  if ((dwDesign == kDesignCustom && !m_bCustomPattern) || (dwDesign == kDesignSolid && !dwSolid)) dwShown = kDesignGear;
  SelectByItemData(hList, static_cast<LONG>(dwShown));
}

void CSecurityWmarkPropertiesDlg::ShowCalibration() {
  static constexpr UINT kShadings[] = {8140, 8145, 8144};
  const SecurityWmarkDefinition* d = Def();
  CHAR narrow[kResStringChars];
  WCHAR wide[kResStringChars] = {};
  // A shading or contrast outside its range shows an empty field instead of reading past the table
  // or loading an unrelated string. A contrast of 8, the highest accepted, loads string 8423.
  if (d->nShading < 3)
    LoadResString(kShadings[d->nShading], wide, narrow);
  SetItemText(kShading, wide);
  wide[0] = 0;
  if (d->nContrast < 9) LoadResString(8415 + d->nContrast, wide, narrow);
  SetItemText(kContrast, wide);
}

// Maps a pattern value to its bitmap id. Values 1 to 7 step by two (1 gives 2510, 7 gives 2522)
// and 8 to 19 step by one (8 gives 2734, 19 gives 2745). Zero as a result tells OnDrawItem to load
// the custom picture from disk; value 0 and unlisted values use 2508.
UINT CSecurityWmarkPropertiesDlg::PatternPicture(LONG nValue, bool bGuard) {
  if (bGuard) return 2758;
  if (nValue >= 1 && nValue <= 7) return static_cast<UINT>(2508 + 2 * nValue);
  if (nValue >= 8 && nValue <= 19) return static_cast<UINT>(2726 + nValue);
  if (nValue == 20) return 2504;
  if (nValue == 22) return 0;
  return 2508;
}

// Draws one row of the colour or pattern list: text first, then a 16 by 16 picture. The device
// context is borrowed, so its colours, alignment and font are put back before returning.
void CSecurityWmarkPropertiesDlg::OnDrawItem(const DRAWITEMSTRUCT* p) {
  // An item id of -1 means the list has no row to draw.
  if (!p || p->itemID == static_cast<UINT>(-1)) return;
  const INT nCtrl = static_cast<INT>(p->CtlID);
  if (nCtrl != kColor && nCtrl != kPattern) return;
  // Focus-only notifications are skipped; just full draws and selection changes repaint the row.
  if (!(p->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  HDC hdc = p->hDC;
  const COLORREF crOldText = GetTextColor(hdc);
  const COLORREF crOldBk = GetBkColor(hdc);
  const HGDIOBJ hOldFont = secui::BeginListItem(p);
  const bool bGuard = nCtrl == kPattern && Def()->nPattern == kDesignGuard;
  if ((nCtrl == kColor && !m_bColorAllowed) || bGuard) {
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
  }
  WCHAR text[kResStringChars] = {};
  if (bGuard) {
    CHAR narrow[kResStringChars];
    LoadResString(kStrGuard, text, narrow);
  } else {
    // Fetches the text from the list itself, so it matches what was added even where the item data
    // is an index.
    SendMessageW(p->hwndItem, CB_GETLBTEXT, p->itemID, reinterpret_cast<LPARAM>(text));
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  // A quarter of the average character width plus one: with a base width of 8, u is 3, the picture
  // starts at 3 and the text at 22, which leaves a 3-pixel gap after the 16-pixel picture.
  const INT u = LOWORD(GetDialogBaseUnits()) / 4 + 1;
  const INT y = (p->rcItem.top + p->rcItem.bottom - tm.tmHeight) / 2;
  const bool bRtl = RightToLeftLanguage(PrimaryLanguage());
  const UINT cch = static_cast<UINT>(std::char_traits<char16_t>::length(text));
  if (bRtl && !IsAnsiHost()) {
    // TA_RIGHT makes the x position the right edge of the text: with u at 3 it ends at 136, to the
    // left of the picture, which starts at 155.
    const UINT uOldAlign = SetTextAlign(hdc, TA_RIGHT);
    // ETO_OPAQUE fills the whole row with the background colour, so the text has to be drawn
    // before the picture or it would paint over it.
    ExtTextOutW(hdc, 40 * u + 16, y, ETO_CLIPPED | ETO_OPAQUE, &p->rcItem, text, cch, nullptr);
    SetTextAlign(hdc, uOldAlign);
  } else {
    ExtTextOutW(hdc, bRtl ? 27 * u + 16 : 2 * u + 16, y, ETO_CLIPPED | ETO_OPAQUE, &p->rcItem, text, cch, nullptr);
  }
  const INT x = bRtl ? 155 : u;
  const INT top = p->rcItem.top + 1;
  const LRESULT data = static_cast<LRESULT>(p->itemData);
  HBITMAP hPicture = nullptr;
  if (nCtrl == kColor) {
    // Here data is the row in m_colors, so 0, 1 and 2 pick bitmaps 2504, 2505 and 2506.
    hPicture = secui::LoadModuleBitmap(m_hModule, data == 1 ? 2505u : data == 2 ? 2506u : 2504u);
  } else {
    const UINT uId = PatternPicture(static_cast<LONG>(data), bGuard);
    if (uId == 0 && m_pPrinterData && m_pPrinterData->GetDriverDirectory()) {
      std::u16string path(m_pPrinterData->GetDriverDirectory());
      if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
      path += u"VQSWCUIC.BMP";
      hPicture = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    }
    // Covers both a built-in pattern and a custom picture that could not be loaded from disk; the
    // latter gets the substitute tile.
    if (!hPicture) hPicture = secui::LoadModuleBitmap(m_hModule, uId ? uId : kCustomTileMissing);
  }
  if (hPicture) {
    if (HDC hMem = CreateCompatibleDC(hdc)) {
      HGDIOBJ hOld = SelectObject(hMem, hPicture);
      if (nCtrl == kPattern) {
        const DWORD id = Def()->dwColorNameId;
        COLORREF cr = id == 1875 ? RGB(0, 255, 255) : id == 1877 ? RGB(255, 0, 255) : RGB(0, 0, 0);
        // While this administrator flag is set and the lock is not released, the swatch is black
        // whatever colour is stored.
        if (m_pSetup && m_pMain && Bit(m_pSetup->sAdminFlags.dwFlags, 7) && m_pMain->bColorLockReleased == 0)
          cr = RGB(0, 0, 0);
        if (HBRUSH hBrush = CreateSolidBrush(cr)) {
          const RECT rc{x, top, x + 16, top + 16};
          FillRect(hdc, &rc, hBrush);
          DeleteObject(hBrush);
        }
        // SRCPAINT combines source and destination with OR: white pixels of the picture stay white
        // and black ones let the brush colour through. That is why the square is filled with the
        // watermark colour first.
        BitBlt(hdc, x, top, 16, 16, hMem, 0, 0, SRCPAINT);
      } else {
        BitBlt(hdc, x, top, 16, 16, hMem, 0, 0, SRCCOPY);
      }
      // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
      // back before the cleanup.
      SelectObject(hMem, hOld);
      DeleteDC(hMem);
    }
    DeleteObject(hPicture);
  }
  secui::EndListItem(p, hOldFont);
  SetTextColor(hdc, crOldText);
  SetBkColor(hdc, crOldBk);
}

// ---------------------------------------------------------------------------
// The controls' rules.

void CSecurityWmarkPropertiesDlg::SetInitialStates() {
  SecurityWmarkDefinition* d = Def();
  const bool bModelOverprint = ModelForcesOverprint();
  const bool bSetupOverprint = SetupForcesOverprint();
  m_bOutline = true;
  m_bFooter = d->bFooter != 0;
  ShowDlgItem(m_hDlg, kOverprint);
  m_bOverprint = d->bOverprint != 0;
  // The setup's rule is written into the definition too, so that the stored value and the check
  // box agree from the start.
  if (bSetupOverprint && !m_bOverprint) {
    m_bOverprint = true;
    const BYTE one = 1;
    m_pCurrent->SetProperty(kSPKGOverprint, &one);
  }
  if (bSetupOverprint && m_nMode == 0) {
    const BYTE one = 1;
    m_pCurrent->SetProperty(kSPKGOverprintDefault, &one);
  }
  if (bModelOverprint) m_bOverprint = true;
  CheckDlgButton(m_hDlg, kOverprint, m_bOverprint ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hDlg, kFooter, m_bFooter ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hDlg, kOutline, BST_CHECKED);
  if (bSetupOverprint || bModelOverprint) DisableDlgItem(m_hDlg, kOverprint);
  if (ModelForcesOutline()) {
    m_pCurrent->SetProperty(kSPKGAlwaysOne, nullptr);
    DisableDlgItem(m_hDlg, kOutline);
  }
  m_dwType = d->nType;
  SetItemText(kImagePath, Wide(d->wszImagePath, kSPKGImagePathChars).c_str());
  if (m_dwType == 2) {
    CheckDlgButton(m_hDlg, kImageRadio, BST_CHECKED);
    SetTextControls(false);
    SetImageControls(true);
    DisableDlgItem(m_hDlg, kOverprint);
  } else {
    CheckDlgButton(m_hDlg, kTextRadio, BST_CHECKED);
    SetImageControls(false);
    SetTextControls(true);
  }
  // Must stay after the type branch: the guard pattern forces overprint on and locks the box for
  // text definitions as well.
  if (d->nPattern == kDesignGuard) {
    CheckRadioButton(m_hDlg, kStandardPattern, kGuardPattern, kGuardPattern);
    const BYTE one = 1;
    m_bOverprint = true;
    m_pCurrent->SetProperty(kSPKGOverprint, &one);
    CheckDlgButton(m_hDlg, kOverprint, BST_CHECKED);
    DisableDlgItem(m_hDlg, kOverprint);
    m_pCurrent->SetProperty(kSPKGAlwaysOne, nullptr);
    DisableDlgItem(m_hDlg, kOutline);
  } else {
    CheckRadioButton(m_hDlg, kStandardPattern, kGuardPattern, kStandardPattern);
  }
}

// Line fields need more than the general switch: a field can be edited only if its source is
// user-defined text and the definition is not a preset. The position list follows the footer
// option in the same way.
void CSecurityWmarkPropertiesDlg::SetTextControls(bool bEnable) {
  const bool bPreset = IsPreset();
  const SecurityWmarkDefinition* d = Def();
  for (INT i = 0; i < 3; ++i) {
    const bool bLine = bEnable && !bPreset;
    EnableWindow(GetDlgItem(m_hDlg, kLineLabels[i]), bLine);
    EnableWindow(GetDlgItem(m_hDlg, kLineSources[i]), bLine);
    EnableWindow(GetDlgItem(m_hDlg, kLines[i]), bLine && d->nLineSource[i] == kSPKGSourceText);
  }
  for (INT id : {2558, kFont, 2561, kStyle, 2560, kSize, 2528, kAngle, kFooter}) EnableWindow(GetDlgItem(m_hDlg, id), bEnable);
  EnableWindow(GetDlgItem(m_hDlg, kFooterPosition), bEnable && d->bFooter == 1);
}

void CSecurityWmarkPropertiesDlg::SetImageControls(bool bEnable) {
  // A preset's image cannot be changed, so a request to enable is ignored, while a request to
  // disable still goes through.
  if (bEnable && IsPreset()) return;
  for (INT id : {kImagePath, kBrowse}) EnableWindow(GetDlgItem(m_hDlg, id), bEnable);
}

// Shows a sample for the chosen source and locks the field, or opens the field for typing when the
// source is user-defined text. A source without a case, such as 0, leaves the line empty and
// locked.
void CSecurityWmarkPropertiesDlg::ShowLineSource(INT nLine, DWORD dwSource) {
  HWND hEdit = GetDlgItem(m_hDlg, kLines[nLine]);
  WCHAR text[kSPKGResStringChars] = {};
  CHAR narrow[kResStringChars];
  bool bEnable = false;
  switch (dwSource) {
    case kSPKGSourceText:
      bEnable = !IsPreset();
      if (!IsPreset()) {
        if (m_bInitDone) SetControlText(hEdit, u"");
        SetFocus(hEdit);
      }
      EnableWindow(hEdit, bEnable);
      return;
    case kSPKGSourceComputerName:
      // The computer name, user name, MAC address and IP address are looked up once and kept for
      // the life of the dialog. Dates and times are formatted anew on each call.
      if (!m_wszComputer[0]) m_pCurrent->GetComputerName(m_wszComputer, 260, 0);
      CopyText(text, kSPKGResStringChars, m_wszComputer);
      break;
    case kSPKGSourceMACAddress:
      if (!m_wszMac[0]) m_pCurrent->GetMACAddress(m_wszMac);
      CopyText(text, kSPKGResStringChars, m_wszMac);
      break;
    case kSPKGSourceDateTime:
      m_pCurrent->GetDateTimeString(text, nullptr, 0, 400);
      break;
    case kSPKGSourceUserName:
      if (!m_wszUser[0]) m_pCurrent->GetUserName(m_wszUser, 260, 0);
      CopyText(text, kSPKGResStringChars, m_wszUser);
      break;
    case kSPKGSourceJobName:
      // The job is not known while the dialog is open, so a text from the resources takes the
      // place of the job name; the job number is treated alike.
      LoadResString(kStrJobName, text, narrow);
      break;
    case kSPKGSourceDate:
      m_pCurrent->GetDateFormat(text, nullptr, 0, 260);
      break;
    case kSPKGSourceIPAddress:
      if (!m_wszAddress[0]) m_pCurrent->GetIPAddress(m_wszAddress);
      CopyText(text, kSPKGResStringChars, m_wszAddress);
      break;
    case kSPKGSourceJobNumber:
      LoadResString(kStrJobId, text, narrow);
      break;
    case kSPKGSourceTime:
      m_pCurrent->GetTimeFormat(text, nullptr, 0, 260);
      break;
    default:
      break;
  }
  // The field keeps 39 characters: a longer sample is stored cut.
  text[kTextChars] = 0;
  // Setting the text raises EN_CHANGE, and the handler in OnCommand then stores the sample as the
  // line's text. CloseDialog relies on this when it looks for blank lines.
  SetControlText(hEdit, text);
  EnableWindow(hEdit, FALSE);
}

// Moves a field's text into the definition and returns true only if something was stored. A length
// outside nMin to nMax puts the old text back. At most 80 characters are read: 45 in a line field
// (limit 80) are cut to 39 and stored, while 45 in the name field (limit 39) are refused.
bool CSecurityWmarkPropertiesDlg::ValidateEditText(INT nProperty, INT nCtrl, size_t nMin, size_t nMax) {
  WCHAR text[kTypedChars + 1] = {};
  GetItemText(nCtrl, text, static_cast<INT>(kTypedChars + 1));
  const size_t n = std::char_traits<char16_t>::length(text);
  if (n < nMin || n > nMax) {
    RestoreEditText(nProperty, nCtrl);
    return false;
  }
  // Lines keep 39 characters and the terminator.
  text[kTextChars] = 0;
  const auto* pStored = static_cast<const WCHAR*>(m_pCurrent->GetProperty(nProperty));
  // Skips the store when nothing changed, which also ends the chain when RestoreEditText sets the
  // field and triggers another change notification.
  if (pStored && Wide(pStored, kSPKGTextChars) == std::u16string(text)) return false;
  m_pCurrent->SetProperty(nProperty, text);
  return true;
}

void CSecurityWmarkPropertiesDlg::RestoreEditText(INT nProperty, INT nCtrl) {
  MessageBeep(0);
  DWORD dwStart = 0;
  // The caret is read before the text is replaced, because setting the text moves it to the start.
  SendDlgItemMessageW(m_hDlg, nCtrl, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
  const auto* pStored = static_cast<const WCHAR*>(m_pCurrent->GetProperty(nProperty));
  SetItemText(nCtrl, pStored ? Wide(pStored, kSPKGTextChars).c_str() : u"");
  SendDlgItemMessageW(m_hDlg, nCtrl, EM_SETSEL, dwStart, dwStart);
}

// Requests a new preview. The flag is raised even when there is no window to repaint, so that the
// next preview drawn is rebuilt.
void CSecurityWmarkPropertiesDlg::Refresh() {
  secpreview::g_bRedrawWatermarkPreview = true;
  if (m_bClosing || !m_hDlg) return;
  // No background erase, which avoids a flicker before the new preview is drawn. UpdateWindow then
  // paints at once instead of waiting for the message queue.
  InvalidateRect(m_hDlg, &m_rcPreview, FALSE);
  UpdateWindow(m_hDlg);
}

void CSecurityWmarkPropertiesDlg::OnPaint() {
  PAINTSTRUCT ps{};
  // BeginPaint and EndPaint run even while closing. Without them the area would stay invalid and
  // Windows would keep sending WM_PAINT.
  BeginPaint(m_hDlg, &ps);
  if (!m_bClosing) {
    CDrawPreview preview(m_hDlg, m_pMain, m_pUIManager, m_pPrinterData, m_pDevMode, m_pCurrent, 1);
    preview.Draw(&ps, kPreview);
  }
  EndPaint(m_hDlg, &ps);
}

// Sorts notifications in a fixed order: OK and cancel, the name, the three lines with their
// sources, the remaining lists, and finally the buttons and the image path. Handlers write
// straight into the current settings; whether the caller sees them is decided in CloseDialog.
void CSecurityWmarkPropertiesDlg::OnCommand(WPARAM wParam) {
  const INT nId = LOWORD(wParam);
  const UINT uCode = HIWORD(wParam);
  if (nId == IDOK) return CloseDialog(true);
  if (nId == IDCANCEL) return CloseDialog(false);
  // Controls can still send notifications after EndDialog; these must not alter the settings any
  // more.
  if (!m_pCurrent || m_bEnded) return;
  SecurityWmarkDefinition* d = Def();
  if (nId == kName) {
    if (uCode == EN_CHANGE) {
      ValidateEditText(kSPKGName, kName, 0, kTextChars);
      SetChanged();
    } else if (uCode == EN_SETFOCUS && m_bFocusHop) {
      // Cleared before the key is sent, so one setting of the flag moves the focus on once. The
      // Tab press and release are queued as if typed, which lets the dialog choose the next
      // control itself.
      m_bFocusHop = false;
      keybd_event(VK_TAB, 69, KEYEVENTF_EXTENDEDKEY, 0);
      keybd_event(VK_TAB, 69, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    }
    return;
  }
  for (INT i = 0; i < 3; ++i) {
    if (nId == kLines[i] && uCode == EN_CHANGE) {
      // Adding the line index to the property id requires the three line properties to be numbered
      // consecutively; the same holds for the source properties below.
      ValidateEditText(kSPKGLine1 + i, kLines[i], 0, kTypedChars);
      Refresh();
      SetChanged();
      return;
    }
    if (nId == kLineSources[i] && uCode == CBN_SELCHANGE) {
      const LRESULT data = SelectedData(nId);
      if (data >= 0 && static_cast<DWORD>(data) != d->nLineSource[i]) {
        const DWORD dw = static_cast<DWORD>(data);
        m_pCurrent->SetProperty(kSPKGLine1Source + i, &dw);
        ShowLineSource(i, dw);
      }
      Refresh();
      SetChanged();
      return;
    }
  }
  if (uCode == CBN_SELCHANGE) {
    const LRESULT data = SelectedData(nId);
    if (data < 0) return;
    switch (nId) {
      case kFont:
        if (static_cast<size_t>(data) < m_fonts.size()) {
          char face[32] = {};
          std::memcpy(face, m_fonts[static_cast<size_t>(data)].c_str(),
                      std::min<size_t>(31, m_fonts[static_cast<size_t>(data)].size()));
          m_pCurrent->SetProperty(kSPKGFaceName, face);
        }
        break;
      case kStyle:
        if (static_cast<size_t>(data) < m_styles.size()) {
          const DWORD dw = m_styles[static_cast<size_t>(data)].dwValue;
          m_pCurrent->SetProperty(kSPKGFontStyle, &dw);
        }
        break;
      case kSize:
      case kAngle:
      case kFooterPosition: {
        const DWORD dw = static_cast<DWORD>(data);
        m_pCurrent->SetProperty(nId == kSize ? kSPKGFontSize : nId == kAngle ? kSPKGAngle : kSPKGFooterPosition, &dw);
        break;
      }
      case kColor: {
        if (static_cast<size_t>(data) >= m_colors.size()) return;
        const ColorItem& c = m_colors[static_cast<size_t>(data)];
        // Choosing the colour already in use changes nothing, so neither the preview nor the
        // changed state is touched.
        if (c.uStringId == d->dwColorNameId) return;
        const DWORD dwId = c.uStringId;
        const DWORD cr = c.cr;
        // The three properties have to move together: the name restores the selection in
        // FillColorList, the id picks the swatch colour in OnDrawItem, and the value is the colour
        // itself.
        m_pCurrent->SetProperty(kSPKGColourName, c.wszName);
        m_pCurrent->SetProperty(kSPKGColour, &cr);
        m_pCurrent->SetProperty(kSPKGColourNameId, &dwId);
        Refresh();
        // The pattern list paints its pictures in the watermark colour, so it has to be redrawn as
        // well.
        InvalidateRect(GetDlgItem(m_hDlg, kPattern), nullptr, TRUE);
        UpdateWindow(GetDlgItem(m_hDlg, kPattern));
        SetChanged();
        return;
      }
      case kPattern:
        OnPatternChange();
        return;
      default:
        return;
    }
    Refresh();
    SetChanged();
    return;
  }
  // The image path reacts to losing the focus, not to a click, so its notifications have to get
  // past this filter.
  if (uCode != BN_CLICKED && nId != kFooter && nId != kImagePath) return;
  switch (nId) {
    case kFooter:
      m_bFooter = !m_bFooter;
      {
        const BYTE b = m_bFooter ? 1 : 0;
        m_pCurrent->SetProperty(kSPKGFooter, &b);
      }
      EnableWindow(GetDlgItem(m_hDlg, kFooterPosition), m_bFooter);
      SetChanged();
      return;
    case kStandardPattern:
      OnStandardPattern();
      return;
    case kGuardPattern:
      OnGuardPattern();
      return;
    case kOverprint: {
      // A model that demands overprint keeps the option on, and the box is ticked again below if
      // the click had cleared it.
      m_bOverprint = ModelForcesOverprint() ? true : !m_bOverprint;
      const BYTE b = m_bOverprint ? 1 : 0;
      m_pCurrent->SetProperty(kSPKGOverprint, &b);
      m_pCurrent->SetProperty(kSPKGOverprintDefault, &b);
      CheckDlgButton(m_hDlg, kOverprint, m_bOverprint ? BST_CHECKED : BST_UNCHECKED);
      return;
    }
    case kCalibration:
      OnCalibration();
      return;
    case kImagePath:
      // The path is stored when the user leaves the field, so the preview is not rebuilt for each
      // typed character of an incomplete path.
      if (uCode == EN_KILLFOCUS) {
        WCHAR path[kSPKGImagePathChars] = {};
        GetItemText(kImagePath, path, static_cast<INT>(kSPKGImagePathChars));
        if (Wide(d->wszImagePath, kSPKGImagePathChars) != std::u16string(path)) {
          m_pCurrent->SetProperty(kSPKGImagePath, path);
          Refresh();
          SetChanged();
        }
      }
      return;
    default:
      return;
  }
}

void CSecurityWmarkPropertiesDlg::OnPatternChange() {
  const LRESULT data = SelectedData(kPattern);
  if (data < 0 || static_cast<DWORD>(data) == Def()->nPattern) return;
  const DWORD dw = static_cast<DWORD>(data);
  if (dw == kDesignCustom) m_bOverprint = true;
  if (!ModelForcesOverprint() && !SetupForcesOverprint()) {
    CheckDlgButton(m_hDlg, kOverprint, m_bOverprint ? BST_CHECKED : BST_UNCHECKED);
    // The box is locked for the custom pattern and for images. If the model or the setup forces
    // overprint, it is already locked and this whole block is skipped.
    EnableWindow(GetDlgItem(m_hDlg, kOverprint), !(dw == kDesignCustom || m_dwType == 2));
  }
  m_pCurrent->SetProperty(kSPKGPattern, &dw);
  Refresh();
  SetChanged();
}

// Leaves the guard pattern. The gear design takes its place, since the guard value has no row in
// the list, and the controls that OnGuardPattern locked are released unless the model or setup
// holds them.
void CSecurityWmarkPropertiesDlg::OnStandardPattern() {
  SecurityWmarkDefinition* d = Def();
  CheckRadioButton(m_hDlg, kStandardPattern, kGuardPattern, kStandardPattern);
  EnableDlgItem(m_hDlg, kPattern);
  // Remembered before the pattern is replaced, because later steps depend on which pattern was in
  // force.
  const DWORD dwOld = d->nPattern;
  if (dwOld == kDesignGuard) {
    const DWORD gear = kDesignGear;
    m_pCurrent->SetProperty(kSPKGPattern, &gear);
    SelectByItemData(GetDlgItem(m_hDlg, kPattern), static_cast<LONG>(kDesignGear));
  } else if (SelectedData(kPattern) == static_cast<LRESULT>(d->nPattern)) {
    return;
  }
  if (dwOld == kDesignCustom) m_bOverprint = true;
  const BYTE one = 1;
  if (SetupForcesOverprint() && !m_bOverprint) {
    m_bOverprint = true;
    m_pCurrent->SetProperty(kSPKGOverprint, &one);
  }
  if (ModelForcesOverprint()) {
    m_pCurrent->SetProperty(kSPKGOverprint, &one);
  } else if (!SetupForcesOverprint()) {
    if (m_bOverprint != (d->bOverprintUser != 0)) {
      // Brings back the user's own overprint choice, which the guard pattern had overridden. For
      // an image, overprint stays on.
      m_bOverprint = m_dwType == 2 ? true : d->bOverprintUser != 0;
      const BYTE b = m_bOverprint ? 1 : 0;
      m_pCurrent->SetProperty(kSPKGOverprint, &b);
    }
    CheckDlgButton(m_hDlg, kOverprint, m_bOverprint ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(m_hDlg, kOverprint), m_dwType != 2 && dwOld != kDesignCustom);
  }
  if (!ModelForcesOutline()) EnableDlgItem(m_hDlg, kOutline);
  SetFocus(GetDlgItem(m_hDlg, kPattern));
  InvalidateRect(GetDlgItem(m_hDlg, kPattern), nullptr, TRUE);
  Refresh();
  SetChanged();
}

// The guard pattern works only with overprint and outline on, so both are set, ticked and locked
// together with the pattern list. OnStandardPattern undoes the locks.
void CSecurityWmarkPropertiesDlg::OnGuardPattern() {
  CheckRadioButton(m_hDlg, kStandardPattern, kGuardPattern, kGuardPattern);
  const DWORD guard = kDesignGuard;
  m_pCurrent->SetProperty(kSPKGPattern, &guard);
  const BYTE one = 1;
  m_bOverprint = true;
  m_pCurrent->SetProperty(kSPKGOverprint, &one);
  CheckDlgButton(m_hDlg, kOverprint, BST_CHECKED);
  DisableDlgItem(m_hDlg, kOverprint);
  m_pCurrent->SetProperty(kSPKGAlwaysOne, nullptr);
  CheckDlgButton(m_hDlg, kOutline, BST_CHECKED);
  DisableDlgItem(m_hDlg, kOutline);
  DisableDlgItem(m_hDlg, kPattern);
  InvalidateRect(GetDlgItem(m_hDlg, kPattern), nullptr, TRUE);
  Refresh();
  SetChanged();
}

void CSecurityWmarkPropertiesDlg::OnCalibration() {
  SecurityWmarkDefinition* d = Def();
  // The calibration works on local copies, so the definition is untouched until it returns.
  DWORD dwShading = d->nShading;
  DWORD dwContrast = d->nContrast;
  if (g_pfnCalibration) {
    g_pfnCalibration(&dwShading, &dwContrast);
  } else {
    CalibrationDlg dlg(&dwShading, &dwContrast, 0, 0, d);
    dlg.DoModal(m_hDlg, m_pMain, m_pHost);
  }
  // Compared before the two values are stored; afterwards there would be no difference left to
  // find.
  const bool bDiffers = dwShading != d->nShading || dwContrast != d->nContrast;
  m_pCurrent->SetProperty(kSPKGShading, &dwShading);
  m_pCurrent->SetProperty(kSPKGContrast, &dwContrast);
  if (bDiffers) SetChanged();
  ShowCalibration();
}

// Tests the path in steps from cheap to costly: empty, extension, file present, editor library
// available, measurable size, drawable bitmap. The first step that fails sets *puMessage to its
// string id and returns false; on success the message is 0.
bool CSecurityWmarkPropertiesDlg::CheckImageFile(HWND hWnd, LPCWSTR pszPath, UINT* puMessage) {
  *puMessage = 0;
  if (!pszPath || !pszPath[0]) {
    *puMessage = kStrNoImageName;
    return false;
  }
  const std::u16string path(pszPath);
  const size_t dot = path.rfind(u'.');
  // Taken from the last dot and lowered for A to Z only, so "LOGO.MIE" gives ".mie" and is
  // accepted. A name without a dot has an empty extension and is refused.
  std::u16string ext = dot == std::u16string::npos ? u"" : path.substr(dot);
  for (auto& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (ext != u".mie") {
    *puMessage = kStrBadImage;
    return false;
  }
  HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *puMessage = kStrImageNotFound;
    return false;
  }
  CloseHandle(h);
  char szFolder[MAX_PATH] = {};
  if (m_pPrinterData && m_pPrinterData->GetDriverDirectory())
    BaseDlg::CopyString(szFolder, sizeof szFolder, m_pPrinterData->GetDriverDirectory(), true);
  CMIEEditIF editor(szFolder[0] ? szFolder : nullptr);
  // The entry point is missing if the editor library could not be used; nothing below can run
  // without it.
  if (!editor.m_pfnProcess) {
    *puMessage = kStrImageMissing;
    return false;
  }
  MieCommandBlock measure{};
  measure.Command = kMieCommandMeasure;
  // A path that does not fit the command block is reported as not found, so that the editor is not
  // sent a shortened path.
  if (!BaseDlg::CopyString(measure.FilePath, sizeof measure.FilePath, pszPath, true) ||
      zv::StrLen(pszPath) >= sizeof measure.FilePath) {
    *puMessage = kStrImageNotFound;
    return false;
  }
  editor.m_pfnProcess(&measure);
  bool bUsable = false;
  HDC hdcWindow = GetDC(hWnd);
  // Width and height must both lie between 1 and 32767 before a bitmap of that size is created.
  if (hdcWindow && measure.Width > 0 && measure.Height > 0 && measure.Width <= 0x7FFF && measure.Height <= 0x7FFF) {
    HDC hMem = CreateCompatibleDC(hdcWindow);
    HBITMAP hBitmap = hMem ? CreateCompatibleBitmap(hMem, measure.Width, measure.Height) : nullptr;
    if (hBitmap) {
      HGDIOBJ hOld = SelectObject(hMem, hBitmap);
      const RECT rc{0, 0, measure.Width, measure.Height};
      FillRect(hMem, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      MieCommandBlock draw = measure;
      draw.Command = kMieCommandDraw;
      draw.TargetDC = hMem;
      draw.OwnerWindow = hWnd;
      editor.m_pfnProcess(&draw);
      // GetDIBits requires that the bitmap is not selected into a device context, so it is taken
      // out of hMem before the query.
      SelectObject(hMem, hOld);
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      // With no buffer and a zero bit count, GetDIBits only fills in the header, including the
      // image size tested next.
      GetDIBits(hMem, hBitmap, 0, 0, nullptr, &bi, DIB_RGB_COLORS);
      bUsable = bi.bmiHeader.biSizeImage != 0;
      DeleteObject(hBitmap);
    }
    if (hMem) DeleteDC(hMem);
  }
  if (hdcWindow) ReleaseDC(hWnd, hdcWindow);
  if (!bUsable) *puMessage = kStrBadImage;
  return bUsable;
}

// Ends the dialog. Cancel restores what the caller had; OK checks the definition first and, if a
// check fails, warns, moves the focus to the field concerned and returns with the dialog still
// open.
void CSecurityWmarkPropertiesDlg::CloseDialog(bool bAccept) {
  // Ending twice would hand over or restore the settings a second time, so later calls do nothing.
  if (m_bEnded) return;
  if (!bAccept) {
    m_bClosing = true;
    if (m_nMode == 0) {
      // The saved pointer goes back to the caller, so the destructor no longer finds m_pNew there
      // and frees it.
      if (m_ppSettings) *m_ppSettings = m_pSavedReference;
    } else if (m_pCallerSettings) {
      *m_pCallerSettings = m_backup;
    }
    m_bEnded = true;
    EndDialog(m_hDlg, 0);
    return;
  }
  SecurityWmarkDefinition* d = Def();
  const WORD wLanguage = PrimaryLanguage();
  const bool bNameBlank = BlankOnly(Wide(d->wszName, kSPKGTextChars).c_str());
  UINT uTextMessage = 0;
  UINT uImageMessage = 0;
  bool bFileChecked = false;
  if (d->nType == 1) {
    // The stored lines also contain the samples of automatic sources, so a line set to the user
    // name counts as filled. Lines made of spaces only count as blank.
    const bool bLinesBlank = BlankOnly(Wide(d->wszLine[0], kSPKGTextChars).c_str()) &&
                             BlankOnly(Wide(d->wszLine[1], kSPKGTextChars).c_str()) &&
                             BlankOnly(Wide(d->wszLine[2], kSPKGTextChars).c_str());
    if (d->nLineSource[0] == 0 && d->nLineSource[1] == 0 && d->nLineSource[2] == 0)
      uTextMessage = kStrNoSource;
    else if (bLinesBlank)
      uTextMessage = kStrTextMessage;
  } else {
    // The mirrored template has no path field: the stored path stands.
    if (HWND hPath = GetDlgItem(m_hDlg, kImagePath)) {
      WCHAR path[kSPKGImagePathChars] = {};
      GetWindowTextW(hPath, path, static_cast<INT>(kSPKGImagePathChars));
      // Pressing Enter in the path field accepts the dialog without the field losing focus, so the
      // text is fetched here rather than relying on the kill-focus handler.
      m_pCurrent->SetProperty(kSPKGImagePath, path);
    }
    const std::u16string path = Wide(d->wszImagePath, kSPKGImagePathChars);
    if (path.empty()) {
      uImageMessage = kStrNoImageName;  // also for a preset without a path
    } else if (!IsPreset()) {
      // Remembered so that the whole path is selected for retyping when the file itself was at
      // fault, but not when the field was simply empty.
      bFileChecked = true;
      UINT uMessage = 0;
      if (!CheckImageFile(m_hDlg, path.c_str(), &uMessage)) uImageMessage = uMessage ? uMessage : kStrBadImage;
    }
  }
  CHAR narrow[kResStringChars];
  // Only one message is shown per attempt, and a blank name comes before problems with the text or
  // the image.
  if (bNameBlank) {
    Warn(m_wszNameMessage, wLanguage == 1 || wLanguage == 13);
    SetFocus(GetDlgItem(m_hDlg, kName));
    return;
  }
  if (uTextMessage) {
    LoadResString(uTextMessage, m_wszWorkMessage, narrow);
    Warn(m_wszWorkMessage, wLanguage == 1 || wLanguage == 13);
    m_bFocusHop = true;
    for (INT i = 0; i < 3; ++i)
      if (d->nLineSource[i] == kSPKGSourceText) {
        SetFocus(GetDlgItem(m_hDlg, kLines[i]));
        break;
      }
    return;
  }
  if (uImageMessage) {
    LoadResString(uImageMessage, m_wszWorkMessage, narrow);
    Warn(m_wszWorkMessage, RightToLeftLanguage(wLanguage));
    if (HWND hPath = GetDlgItem(m_hDlg, kImagePath)) {
      SetFocus(hPath);
      if (bFileChecked) SendMessageW(hPath, EM_SETSEL, 0, -1);
    }
    return;
  }
  if (m_nMode == 0) {
    // Ownership of the new definition passes to the caller here, and the destructor then leaves it
    // alone.
    if (m_ppSettings) *m_ppSettings = m_pNew;
  } else if (m_pCallerSettings) {
    *m_pCallerSettings = m_edit;
  }
  // Recorded only for an accepted dialog in which something was changed; cancelling returns before
  // this point.
  if (m_bChanged && m_pPrinterData) {
    const DWORD dwOne = 1;
    m_pPrinterData->SetUserReg("Zv_IsPluginChanged", &dwOne, REG_DWORD, sizeof dwOne);
  }
  // The caller's own watermark preview has to be rebuilt from the accepted settings.
  secpreview::g_bRedrawWatermarkPreview = true;
  m_bEnded = true;
  EndDialog(m_hDlg, 1);
}
