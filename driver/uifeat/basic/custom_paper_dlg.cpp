// The custom paper-size dialog (see basic/custom_paper_dlg.h).
#include "basic/custom_paper_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/page_size_preferences.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl_tooltip.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "basic/custom_paper_opener.h"

namespace {

// Model data.
// The media-size record's name is its string id at +12, as the list's fill
// and every other page read it (+14 holds the description id, which the
// models leave 0: the sizes would be listed without names).
constexpr DWORD kSizeName = offsetof(MDMediaSizeRecord, wStringId);
constexpr DWORD kSizeCode = offsetof(MDMediaSizeRecord, wValueId);  // paper code
constexpr DWORD kSizeWidth = offsetof(MDMediaSizeRecord, sWidth);   // tenths of a millimetre
constexpr DWORD kSizeLength = offsetof(MDMediaSizeRecord, sLength);
constexpr DWORD kSourceType = 14;  // paper source
// Bit n stands for entry n of the media size table, which is why FillPaperList looks at no more
// than the first 64 sizes.
constexpr DWORD kSourceMask = 16;  // 64-bit mask of the sizes it feeds
constexpr DWORD kSourceMaxLength = 32, kSourceMinLength = 34, kSourceMaxWidth = 36, kSourceMinWidth = 38;
constexpr DWORD kSourceCustom1 = 40, kSourceCustom2 = 41;
// The source type FillPaperList looks for unless the setup has kSetupReassign set, in which case
// GetReassignedSource supplies the type.
constexpr WORD kCustomSourceType = 7;
constexpr DWORD kSetupReassign = 1u << 8;  // setup +8
// With this bPdlId in the setup, OnInitDialog switches custom sizes off and OnOK closes without
// storing a list.
constexpr BYTE kPdlNoCustom = 7;
constexpr DWORD kRestrictedBit = 1u << 29;   // pdMain +16
constexpr DWORD kPolicyA3B4 = 1u << 2;       // pdMain +1816
// This bit shares its word with the size unit in the low four bits, so code that changes either
// one has to mask and keep the rest.
constexpr DWORD kListSavedBit = 1u << 4;     // echo flags
// OnOK sets this bit when the chosen paper index equals the destination paper index and clears it
// when they differ.
constexpr DWORD kPrintSizeSame = 1u << 31;   // pdMain +380
// Characters without the terminator; the buffers that use it are one element longer and start
// zeroed, so their text stays terminated.
constexpr size_t kEditChars = 15;
// Compared with the low byte of m_wLangId, so regional variants of a language are treated alike.
constexpr UINT kLanguageRtl[] = {1, 13, 41};

// A null record reads as zero, so a failed lookup can be passed straight in. A missing paper
// source, for example, yields an empty size mask and no custom-size bytes.
template <typename T>
T Field(const ModelDataRecord* p, DWORD offset) {
  return p ? ReadMDField<T>(p, offset) : T{};
}

// Widens byte by byte without a code-page conversion, which suits the ASCII digits and separators
// formatted here but not a stored paper name.
std::u16string ToU16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A non-ASCII character becomes '?', which IsNumberText rejects, so typing one into a size field
// makes OnSizeChanged put the previous text back.
std::string ToAscii(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\x3000'; }

// ApplySizeRules clears the table flag of a size with one of these codes and moves the destination
// paper away from it.
bool IsModelSizeCodeRestricted(WORD code) { return code == 266 || (code >= 293 && code <= 298); }

}  // namespace

// ---- Value rules -------------------------------------------------------------------

bool CAdvancedPaperDlg::UsesDecimalComma(WORD wLanguage) {
  // The low byte of the language id decides: 1036 gives 12, which is listed and selects the comma,
  // while 1033 gives 9, which is not and keeps the point.
  static constexpr BYTE kComma[] = {5, 6, 7, 10, 11, 12, 14, 16, 19, 20, 22, 24, 25, 29, 39};
  const BYTE b = static_cast<BYTE>(wLanguage & 0xFF);
  return std::find(std::begin(kComma), std::end(kComma), b) != std::end(kComma);
}

// Accepts digits with at most one point. Empty text and a lone point pass too, so a true result
// does not mean there is a number to parse. A comma fails, so the text must first go through
// ReadEdit, which turns commas into points.
bool CAdvancedPaperDlg::IsNumberText(const char* pszText, size_t cch) {
  if (!pszText) return false;
  bool bPoint = false;
  for (size_t i = 0; i < cch; ++i) {
    const char c = pszText[i];
    if (c == '.') {
      if (bPoint) return false;
      bPoint = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// Works in place and returns the pointer it was given. Text made of blanks alone ends up empty,
// because the scan stops at the terminator and just that is moved down.
char16_t* CAdvancedPaperDlg::TrimLeadingBlanks(char16_t* psz) {
  if (!psz || !IsBlank(psz[0])) return psz;
  size_t i = 0;
  while (psz[i] && IsBlank(psz[i])) ++i;
  size_t n = 0;
  while (psz[i + n]) ++n;
  // Source and destination overlap, so memmove is needed; the extra element carries the terminator
  // along.
  std::memmove(psz, psz + i, (n + 1) * sizeof(char16_t));
  return psz;
}

// Shortens the text in place by writing terminators from the end. The check on n keeps empty or
// all-blank text from being read before its first character.
char16_t* CAdvancedPaperDlg::TrimTrailingBlanks(char16_t* psz) {
  if (!psz) return psz;
  size_t n = 0;
  while (psz[n]) ++n;
  while (n > 0 && IsBlank(psz[n - 1])) psz[--n] = 0;
  return psz;
}

char16_t* CAdvancedPaperDlg::TrimBlanks(char16_t* psz) { return TrimTrailingBlanks(TrimLeadingBlanks(psz)); }

// Turns display text into a scaled integer and the plain number. The product is cut toward zero,
// so "8.509" with factor 100 gives 850. Parsing stops at the first character that cannot belong to
// a number. Either output may be null, and both stay untouched on failure, so callers can preset a
// fallback.
bool CAdvancedPaperDlg::ParseDisplayValue(const char* pszText, INT nFactor, INT* pnValue, double* pdValue) {
  if (!pszText) return false;
  char buf[kEditChars + 1] = {};
  const size_t cch = strnlen(pszText, kEditChars);
  // Takes at most kEditChars characters and changes a comma to a point, the separator strtod
  // expects in the C locale. The zeroed last element ends the text.
  for (size_t i = 0; i < cch; ++i) buf[i] = pszText[i] == ',' ? '.' : pszText[i];
  char* pEnd = nullptr;
  const double x = std::strtod(buf, &pEnd);
  // When pEnd has not moved there was no number at all; strtod also accepts words such as "inf"
  // and "nan", which the finite test turns away.
  if (pEnd == buf || !std::isfinite(x)) return false;
  const double v = x * nFactor;
  // Converting a double outside the INT range is undefined in C++, so the product is tested before
  // the cast below.
  if (v >= 2147483647.0 || v <= -2147483648.0) return false;
  if (pnValue) *pnValue = static_cast<INT>(v);
  if (pdValue) *pdValue = x;
  return true;
}

// Unit 2 holds tenths of a millimetre and shows one decimal, so 2100 becomes "210.0". The other
// units hold hundredths of an inch and show two, so 850 becomes "8.50".
std::string CAdvancedPaperDlg::FormatValue(INT nValue, INT nUnit, bool bComma) {
  char buf[32] = {};
  if (nUnit == 2)
    std::snprintf(buf, sizeof(buf), "%#.1f", nValue / 10.0);
  else
    std::snprintf(buf, sizeof(buf), "%#.2f", nValue / 100.0);
  std::string s(buf);
  if (bComma) std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

// Expects values as the custom records store them, not as the dialog holds them: tenths of a
// millimetre for a nonzero unit, thousandths of an inch for unit 0. A record of 2100 by 2970 reads
// "210.0 x 297.0" plus the unit text.
std::u16string CAdvancedPaperDlg::FormatSizeLabel(int32_t nWidth, int32_t nLength, int32_t nUnit, bool bComma,
                                                  const std::u16string& unitText) {
  char buf[96] = {};
  const char sep = bComma ? ',' : '.';
  if (nUnit != 0) {
    std::snprintf(buf, sizeof(buf), "%d%c%d x %d%c%d", nWidth / 10, sep, std::abs(nWidth % 10), nLength / 10, sep,
                  std::abs(nLength % 10));
  } else {
    // Two inch decimals are kept and the thousandths digit is dropped. 8500 gives 8 and 50, shown
    // as 8.50; 8050 gives 8 and 5, and the padding zero below makes that 8.05 instead of 8.5. The
    // absolute value keeps a second minus sign out of the decimals.
    const int w = std::abs(nWidth % 1000) / 10, l = std::abs(nLength % 1000) / 10;
    std::snprintf(buf, sizeof(buf), "%d%c%s%d x %d%c%s%d", nWidth / 1000, sep, w < 10 ? "0" : "", w, nLength / 1000,
                  sep, l < 10 ? "0" : "", l);
  }
  return ToU16(buf) + u" " + unitText;
}

// Converts a stored record value to the dialog's unit. Inch record 8500 becomes 850 hundredths,
// shown as such or as 850 * 2.54 = 2159 tenths of a millimetre. Metric record 2100 stays 2100 or
// becomes 2100 * 0.3937 + 0.5, cut to 827 hundredths of an inch.
INT CAdvancedPaperDlg::RecordToDisplay(int32_t nValue, int32_t nRecordUnit, INT nDialogUnit) {
  const bool bRecordInch = nRecordUnit == 0;
  int64_t v = nValue;
  if (bRecordInch) v /= 10;  // hundredths of an inch
  if (bRecordInch && nDialogUnit != 2) return static_cast<INT>(v);
  if (!bRecordInch && nDialogUnit == 2) return static_cast<INT>(v);
  if (bRecordInch) return static_cast<INT>(std::clamp<double>(std::trunc(static_cast<double>(v) * 2.54), INT32_MIN, INT32_MAX));
  return static_cast<INT>(std::clamp<double>(std::trunc(static_cast<double>(v) * 0.3937 + 0.5), INT32_MIN, INT32_MAX));
}

// ---- Object and opening ----------------------------------------------------------------

CAdvancedPaperDlg::CAdvancedPaperDlg() = default;

// Run clears pNext of the chain it hands to the caller, so these calls do not touch nodes the
// caller now owns.
CAdvancedPaperDlg::~CAdvancedPaperDlg() {
  CpsFree(&m_newChain);
  CpsFree(&m_newChainW);
}

// The limits are compared directly with m_nLength and m_nWidth, so they must be in the dialog's
// unit: tenths of a millimetre for unit 2, otherwise hundredths of an inch. Note the order,
// maximum before minimum and width before length.
void CAdvancedPaperDlg::SetSizeLimits(INT nMaxWidth, INT nMinWidth, INT nMaxLength, INT nMinLength) {
  m_nMaxWidth = nMaxWidth;
  m_nMinWidth = nMinWidth;
  m_nMaxLength = nMaxLength;
  m_nMinLength = nMinLength;
}

// The unit given here governs how the whole dialog scales, formats and stores sizes, not just the
// default. OnNew later clamps the default to the limits.
void CAdvancedPaperDlg::SetDefaultSize(INT nWidth, INT nLength, INT nUnit) {
  m_nDefaultWidth = nWidth;
  m_nDefaultLength = nLength;
  m_nUnit = nUnit;
}

// Besides picking the template this sets m_wLangId, on which the decimal separator, text direction
// and layout corrections depend, so it has to run before the dialog is created.
UINT CAdvancedPaperDlg::GetTemplateId() {
  m_wLangId = CustomPaperUiLanguage(GetPrinterData());
  return IsRightToLeft() ? kTemplateRtl : kTemplate;
}

// The head is a list anchor: the records start at its pNext. Clearing the other head lets Run
// notice when the caller used the entry point that does not match IsWide.
INT CAdvancedPaperDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPSNode* pHead) {
  m_pHead = pHead;
  m_pHeadW = nullptr;
  return Run(hParent, pMain, pCollection);
}

INT CAdvancedPaperDlg::DoModalW(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPSNodeW* pHead) {
  m_pHeadW = pHead;
  m_pHead = nullptr;
  return Run(hParent, pMain, pCollection);
}

// Returns 1 when OK stored a list or closed the dialog, and 0 for Cancel, a missing chain or a
// dialog that could not be created. Attach comes before GetTemplateId because the language is read
// from the printer data.
INT CAdvancedPaperDlg::Run(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  BaseDlg::Init(hParent, pMain, pCollection);
  m_pMain = pMain;
  m_pPrinterData = pCollection ? pCollection->GetPrinterData() : nullptr;
  Attach(m_pPrinterData);
  const UINT uTemplate = GetTemplateId();
  // The chain of the form in use; a head of the other form counts as none.
  if (IsWide() && !m_pHeadW) return 0;
  // Tested before the dialog opens because AddCustomEntries follows the head without a null check.
  if (!IsWide() && !m_pHead) return 0;
  // The object travels as the init parameter, and DialogProc picks it up at WM_INITDIALOG. The
  // call is modal, so the object outlives the window.
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DialogProc,
                                    reinterpret_cast<LPARAM>(this));
  if (r != IDOK) return 0;
  // The caller's chain gives way to the one OK stored.
  if (IsWide()) {
    // The old nodes go first and the new ones are then hung on the caller's own head. Clearing
    // pNext of the member chain ends this object's ownership; otherwise the destructor would free
    // nodes the caller is using.
    CpsFree(m_pHeadW);
    m_pHeadW->pNext = m_newChainW.pNext;
    m_newChainW.pNext = nullptr;
  } else {
    CpsFree(m_pHead);
    m_pHead->pNext = m_newChain.pNext;
    m_newChain.pNext = nullptr;
  }
  return 1;
}

INT_PTR CAdvancedPaperDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The object pointer first arrives with WM_INITDIALOG. Messages sent to the window before that
  // find no pointer and take the default handling.
  if (uMsg == WM_INITDIALOG && lParam) SetWindowLongPtrW(hWnd, GWLP_USERDATA, lParam);
  auto* pThis = reinterpret_cast<CAdvancedPaperDlg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pThis) return 0;
  switch (uMsg) {
    case WM_INITDIALOG:
      pThis->OnInitDialog(hWnd);
      return 1;
    case WM_COMMAND:
      // Filling the controls during initialisation already produces notifications. They are
      // dropped until m_bInitialised is set, since the handlers rely on a complete list and on
      // valid size fields.
      if (pThis->m_bInitialised) pThis->OnCommand(wParam, lParam);
      return 1;
    case WM_NOTIFY:
      if (pThis->m_bInitialised) pThis->OnNotify(lParam);
      return 1;
    case WM_VKEYTOITEM:
      pThis->OnVKeyToItem(wParam);
      // For this message -1 tells the list box to carry out its own default action for the key, so
      // arrow keys still move the selection.
      return -1;
    case WM_PAINT:
      pThis->OnPaint();
      return 1;
    case WM_DESTROY:
      pThis->OnDestroy();
      return 1;
    case WM_HELP:
      pThis->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return 1;
    case WM_CONTEXTMENU:
      pThis->OnContextHelp(wParam, kHelpContext);
      return 1;
    default:
      return 0;
  }
}

bool CAdvancedPaperDlg::IsRtlLanguage() const {
  const UINT b = m_wLangId & 0xFF;
  return std::find(std::begin(kLanguageRtl), std::end(kLanguageRtl), b) != std::end(kLanguageRtl);
}

// Without printer data, or if GetString writes nothing, the zeroed buffer makes the result an
// empty string.
std::u16string CAdvancedPaperDlg::String(UINT uId) {
  char16_t buf[kResStringChars] = {};
  if (m_pPrinterData) m_pPrinterData->GetString(uId, reinterpret_cast<LPWSTR>(buf), kResStringChars, nullptr, 0);
  return buf;
}

// A given pText replaces the string resource, which is how AskUnsaved shows a composed text while
// passing 0 as id. The result is the button that MessageBoxW reports.
INT CAdvancedPaperDlg::Message(UINT uTextId, UINT uStyle, const std::u16string* pText) {
  const std::u16string text = pText ? *pText : String(uTextId);
  // The dialog's own title (string 6160 as its caption shows it, without
  // the access-key mark) heads its messages.
  const std::u16string& caption = m_szCaption;
  if (IsRtlLanguage()) uStyle |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(m_hDlg, reinterpret_cast<LPCWSTR>(text.c_str()), reinterpret_cast<LPCWSTR>(caption.c_str()),
                     uStyle);
}

// The model must support custom sizes, and when IsThisClient holds, pdMain must also say that the
// sizes are kept per user. EnableSizeFields and DisableSizeFields both follow this answer.
bool CAdvancedPaperDlg::CanEdit() {
  if (!m_bCustomSizeSupported) return false;
  if (m_pPrinterData && m_pPrinterData->IsThisClient() && !(m_pMain && m_pMain->bCustomSizesPerUser)) return false;
  return true;
}

// ---- Initialisation ------------------------------------------------------------------------

void CAdvancedPaperDlg::LoadDlgTexts() {
  // The unit captions follow the setup record, with millimetres when there is none, while the
  // numbers follow m_nUnit from SetDefaultSize. The two have to name the same unit.
  const WORD unit = (m_pSetup && m_pSetup->sUnits == 0) ? kStrInches : kStrMillimetres;
  const zv::ui::DlgControlString kTexts[] = {
      {kCaption2023, 6150}, {kNewButton, 6152},    {kSaveButton, 8999},    {kDeleteButton, 6153},
      {kFieldsCaption, 6154}, {kNameCaption, 6155}, {kLengthCaption, 6156}, {kWidthCaption, 6157},
      {kLengthUnit, unit},  {kWidthUnit, unit},    {kRadioGroup, 6161},    {kRestrictedOn, 6162},
      {kRestrictedOff, 6163}, {IDOK, 915},         {IDCANCEL, 916},
  };
  // The caption is loaded into a local buffer and then kept in m_szCaption, because Message needs
  // it as the title of each message box.
  char16_t caption[kResStringChars] = {};
  const zv::ui::DlgCaptionString kCaptions[] = {{kStrCaption, reinterpret_cast<LPWSTR>(caption), kResStringChars}};
  LoadDlgStrings(m_hDlg, kTexts, static_cast<INT>(std::size(kTexts)), kCaptions, 1);
  m_szCaption = caption;
}

// The order matters: texts and language first, then the tables and capability flags, then the list
// that is filtered by them, then the selection, and the layout last. Handlers for commands and
// notifications stay off until the list has a selection.
void CAdvancedPaperDlg::OnInitDialog(HWND hWnd) {
  m_hDlg = hWnd;
  m_hPaperList = GetDlgItem(hWnd, kPaperList);
  LoadDlgTexts();
  m_bDecimalComma = UsesDecimalComma(m_wLangId);
  SetWindowTextW(hWnd, reinterpret_cast<LPCWSTR>(m_szCaption.c_str()));
  if (!m_pPrinterData || !m_pPrinterData->GetModelHeader() || !m_pMain || !m_pDevMode) return;
  const ModelDataRecord* pHeader = m_pPrinterData->GetModelHeader();
  const ModelHeaderWords words(pHeader);

  // A failed lookup leaves a count of 0, so the loops over the table simply do not run.
  if (!GetMediaSizeTable(&m_pMediaSizes, &m_nMediaSizeCount)) {
    m_pMediaSizes = nullptr;
    m_nMediaSizeCount = 0;
  }
  // The count is reset just when there is no table pointer. A table obtained without a setup
  // record stays in use, merely without the installed-option marking.
  if (GetPaperSourceTable(&m_pPaperSources, &m_nPaperSourceCount) && m_pSetup)
    SetMediaSourceInstallFlag(m_pPaperSources, m_nPaperSourceCount, m_pSetup->dwInstalledOptions);
  else if (!m_pPaperSources)
    m_nPaperSourceCount = 0;
  CheckLongPaperModel();
  m_bNoPermission = m_pPrinterData->IsNoPermission();
  // Must be known before FillPaperList, which uses it to decide whether custom entries and the New
  // button are offered.
  m_bCustomSizeSupported = !(m_pSetup && m_pSetup->bPdlId == kPdlNoCustom) && words.Has(model_header::kCustomPaperSizes);

  HFONT hFont = GetSmallFont();
  if (hFont) {
    for (INT id : {kPaperList, kNameEdit, kSizeLabel})
      SendDlgItemMessageW(hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  }
  // In unit 2 the length may take six characters, such as "1200.0"; five are enough for "297.0" or
  // "11.69".
  SendDlgItemMessageW(hWnd, kLengthEdit, EM_LIMITTEXT, m_nUnit == 2 ? 6 : 5, 0);
  SendDlgItemMessageW(hWnd, kWidthEdit, EM_LIMITTEXT, 5, 0);
  // A narrow name field has 32 bytes with its terminator. Fifteen double-byte characters need 30
  // of them, while single-byte text can use 31.
  SendDlgItemMessageW(hWnd, kNameEdit, EM_LIMITTEXT, IsFarEast() ? 15 : 31, 0);
  SendDlgItemMessageW(hWnd, kLengthUpDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(hWnd, kLengthEdit)), 0);
  SendDlgItemMessageW(hWnd, kWidthUpDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(hWnd, kWidthEdit)), 0);
  // The two pictures are subclassed so that mouse movement over them can show a tooltip. The
  // previous procedure and the object are stored as window properties before PictureProc is
  // installed, because it needs both from its first message on.
  for (INT id : {kLengthPicture, kWidthPicture}) {
    HWND hPic = GetDlgItem(hWnd, id);
    if (!hPic) continue;
    SetPropW(hPic, u"ZvCpsPrev", reinterpret_cast<HANDLE>(GetWindowLongPtrW(hPic, GWLP_WNDPROC)));
    SetPropW(hPic, u"ZvCpsDlg", reinterpret_cast<HANDLE>(this));
    SetWindowLongPtrW(hPic, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PictureProc));
  }

  FillPaperList();
  // Needs the filled list, and may itself change the stored paper size to the default when the
  // current one is not listed.
  SelectCurrentSize();
  // Up-down positions are 16-bit: the limits are kept within them.
  auto clip16 = [](INT v) { return std::clamp(v, 0, 0x7FFF); };
  SendDlgItemMessageW(hWnd, kLengthUpDown, UDM_SETRANGE32, clip16(m_nMinLength), clip16(m_nMaxLength));
  SendDlgItemMessageW(hWnd, kWidthUpDown, UDM_SETRANGE32, clip16(m_nMinWidth), clip16(m_nMaxWidth));
  // Set before the first ShowSelectedSize, so the edits it writes are already handled as changes.
  // They match the remembered texts and therefore leave the fields saved.
  m_bInitialised = true;
  ShowSelectedSize();
  ShowSizeName();
  // Comes after ShowSelectedSize, which can enable the fields again for a selected custom entry.
  if (!CanEdit()) {
    DisableSizeFields();
    DisableDlgItem(hWnd, kNewButton);
  }
  // These are the values OnCancel puts back. They are taken after SelectCurrentSize, so they name
  // a size the list can show.
  m_wOrgPaperSize = static_cast<WORD>(m_pDevMode->dmPaperSize);
  m_wOrgPaperIndex = m_pMain->Paper.wPaperSizeIdx;
  m_bRestrictedSizeList = (m_pMain->dwFlags & kRestrictedBit) != 0;
  ArrangeControls();
}

// Moves and resizes are relative to the present positions, so this may run just once for each
// dialog window; a second run would shift everything again.
void CAdvancedPaperDlg::ArrangeControls() {
  HWND hWnd = m_hDlg;
  const ModelHeaderWords words(m_pPrinterData->GetModelHeader());
  if (words.Has(model_header::kRestrictedSizeList)) {
    CheckDlgButton(hWnd, m_bRestrictedSizeList ? kRestrictedOn : kRestrictedOff, BST_CHECKED);
  } else {
    for (INT id : {kRadioGroup2, kRadioGroup, kRestrictedOn, kRestrictedOff}) {
      HideDlgItem(hWnd, id);
      DisableDlgItem(hWnd, id);
    }
    RECT rcGroup{}, rcFields{};
    HWND hGroup = GetDlgItem(hWnd, kRadioGroup), hFields = GetDlgItem(hWnd, kFieldsCaption);
    if (hGroup && hFields) {
      GetWindowRect(hGroup, &rcGroup);
      GetWindowRect(hFields, &rcFields);
      zv::ui::ScreenRectToClient(hWnd, &rcGroup);
      zv::ui::ScreenRectToClient(hWnd, &rcFields);
      // The signed distance from the fields to the hidden radio group moves the controls and also
      // changes the window height. With the group at 100 and the fields at 160, d is -60: the
      // controls go up by 60 and the window loses 60.
      const INT d = rcGroup.top - rcFields.top;
      for (INT id : {kFrameTop, kFieldsCaption, kNameCaption, kNameEdit, kLengthCaption, kLengthEdit, kLengthUpDown,
                     kLengthUnit, kWidthCaption, kWidthEdit, kWidthUpDown, kWidthUnit, kWidthPicture, kLengthPicture,
                     kFrameBottom, kSaveButton, static_cast<INT>(IDOK), static_cast<INT>(IDCANCEL)})
        MoveDlgItemBy(hWnd, id, 0, d);
      HideDlgItem(hWnd, kFieldsCaption);
      DisableDlgItem(hWnd, kFieldsCaption);
      HideDlgItem(hWnd, kFrameTop);
      DisableDlgItem(hWnd, kFrameTop);
      zv::ui::ResizeWindowBy(hWnd, 0, d);
    }
  }
  ReLayOutControls(hWnd, kTemplate);
  const BYTE lang = static_cast<BYTE>(m_wLangId & 0xFF);
  // The window, the paper list, the frames and the name field grow by the same 35 units, which
  // keeps their right edges in line. The other steps spread that extra width over captions, size
  // fields and buttons.
  if (lang == 42) {
    zv::ui::ResizeWindowBy(hWnd, 35, 0);
    ResizeDlgItemBy(hWnd, kLengthCaption, 18, 0);
    for (INT id : {kLengthEdit, kLengthUpDown}) MoveDlgItemBy(hWnd, id, 16, 0);
    MoveDlgItemBy(hWnd, kLengthUnit, 18, 0);
    MoveDlgItemBy(hWnd, kWidthCaption, 15, 0);
    ResizeDlgItemBy(hWnd, kWidthCaption, 38, 0);
    for (INT id : {kWidthEdit, kWidthUpDown, kWidthUnit}) MoveDlgItemBy(hWnd, id, 38, 0);
    ResizeDlgItemBy(hWnd, kPaperList, 35, 0);
    MoveDlgItemBy(hWnd, kSizeLabel, 35, 0);
    for (INT id : {kFrameTop, kNameEdit, kFrameBottom}) ResizeDlgItemBy(hWnd, id, 35, 0);
    ResizeDlgItemBy(hWnd, kNewButton, 10, 0);
    MoveDlgItemBy(hWnd, kDeleteButton, 24, 0);
    ResizeDlgItemBy(hWnd, kDeleteButton, 10, 0);
    MoveDlgItemBy(hWnd, IDOK, 12, 0);
    ResizeDlgItemBy(hWnd, IDOK, 6, 0);
    MoveDlgItemBy(hWnd, IDCANCEL, 18, 0);
    ResizeDlgItemBy(hWnd, IDCANCEL, 6, 0);
  } else if (lang == 12) {
    ResizeDlgItemBy(hWnd, kSizeLabel, -45, 0);
    MoveDlgItemBy(hWnd, kSizeLabel, 48, 0);
    if (m_nUnit == 0) {
      for (INT id : {kLengthPicture, kLengthEdit, kLengthUpDown, kLengthUnit}) MoveDlgItemBy(hWnd, id, 20, 0);
      for (INT id : {kLengthUnit, kWidthUnit}) ResizeDlgItemBy(hWnd, id, 23, 0);
    }
  } else if (lang == 11 && m_nUnit == 0) {
    for (INT id : {kLengthPicture, kLengthEdit, kLengthUpDown, kLengthUnit}) MoveDlgItemBy(hWnd, id, 15, 0);
    for (INT id : {kLengthUnit, kWidthUnit}) ResizeDlgItemBy(hWnd, id, 15, 0);
  }
  // Applies to every language on top of the corrections above. Both edits become 30 wider and the
  // up-down controls move right by the same 30, so each stays next to its buddy.
  for (INT id : {kLengthEdit, kWidthEdit}) ResizeDlgItemBy(hWnd, id, 30, IsWinVistaOrLater() ? 2 : 0);
  for (INT id : {kLengthUpDown, kWidthUpDown}) {
    if (IsWinVistaOrLater()) ResizeDlgItemBy(hWnd, id, 0, 2);
    MoveDlgItemBy(hWnd, id, 30, 0);
  }
}

// DialogProc reports WM_PAINT as handled, so BeginPaint has to run here; without it the window
// would stay invalid and be asked to paint again and again.
void CAdvancedPaperDlg::OnPaint() {
  PAINTSTRUCT ps{};
  BeginPaint(m_hDlg, &ps);
  DebugPrint("CAdvancedPaperDlg::ShowBitmap\n");
  DrawPngInDlgItem(m_hDlg, &ps, kPngWidth, kWidthPicture);
  DrawPngInDlgItem(m_hDlg, &ps, kPngLength, kLengthPicture);
  EndPaint(m_hDlg, &ps);
}

// Window procedure of both picture controls. It adds the tooltip on mouse movement and passes each
// message on to the procedure it replaced.
LRESULT CAdvancedPaperDlg::PictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pThis = reinterpret_cast<CAdvancedPaperDlg*>(GetPropW(hWnd, u"ZvCpsDlg"));
  auto prev = reinterpret_cast<WNDPROC>(GetPropW(hWnd, u"ZvCpsPrev"));
  if (pThis && uMsg == WM_MOUSEMOVE) {
    const INT id = GetDlgCtrlID(hWnd);
    pThis->ShowToolTip(id == kLengthPicture ? kStrLengthTip : kStrWidthTip, id);
  }
  // WM_NCDESTROY is the last message a window gets, so the properties are removed here. The
  // previous procedure was read into a local before that, and the final message can still be
  // forwarded to it.
  if (uMsg == WM_NCDESTROY) {
    RemovePropW(hWnd, u"ZvCpsDlg");
    RemovePropW(hWnd, u"ZvCpsPrev");
    if (prev) SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
  }
  return prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : 0;
}

// One tooltip window serves both pictures and is created at the first mouse movement. Each picture
// is then registered once, and later calls find it again by its window handle.
void CAdvancedPaperDlg::ShowToolTip(UINT uStringId, INT nCtrlId) {
  if (!m_hToolTip) {
    const DWORD dwEx = IsRtlLanguage() ? (WS_EX_LAYOUTRTL | WS_EX_RIGHT) : 0;
    m_hToolTip = CreateWindowExW(dwEx, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hDlg, nullptr, nullptr, nullptr);
    if (!m_hToolTip) return;
    SendMessageW(m_hToolTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 2000);
    RECT margins{5, 5, 5, 5};
    SendMessageW(m_hToolTip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
    SendMessageW(m_hToolTip, TTM_SETTIPBKCOLOR, RGB(190, 230, 253), 0);
    SendMessageW(m_hToolTip, TTM_SETTIPTEXTCOLOR, RGB(55, 50, 17), 0);
  }
  // Setting a maximum width also allows the tip to break into several lines. It is sent on each
  // call, outside the creation block.
  SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, (m_wLangId & 0xFF) == 30 ? 300 : 200);
  std::u16string text = String(uStringId);
  HWND hCtrl = GetDlgItem(m_hDlg, nCtrlId);
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = m_hDlg;
  ti.uId = reinterpret_cast<UINT_PTR>(hCtrl);
  char16_t current[kResStringChars] = {};
  ti.lpszText = reinterpret_cast<LPWSTR>(current);
  // Succeeds when this picture is already registered, and copies its present text into the buffer.
  // If that text is unchanged nothing is sent, since this code runs for each mouse movement.
  if (SendMessageW(m_hToolTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) {
    if (text == current) return;
    ti.lpszText = reinterpret_cast<LPWSTR>(text.data());
    SendMessageW(m_hToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    return;
  }
  // TTF_IDISHWND says that uId is a window handle, and TTF_SUBCLASS lets the tooltip watch that
  // window's mouse messages by itself.
  ti.uFlags = TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS;
  ti.lpszText = reinterpret_cast<LPWSTR>(text.data());
  SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// Selecting an entry writes the paper code and index at once, so cancelling has to put the old
// pair back. The edited custom entries need no undoing, because they reach the caller's chain
// through OnOK alone.
void CAdvancedPaperDlg::OnCancel() {
  if (m_pDevMode && m_pMain) {
    m_pDevMode->dmPaperSize = static_cast<SHORT>(m_wOrgPaperSize);
    m_pMain->Paper.wPaperSizeIdx = m_wOrgPaperIndex;
  }
  EndDialog(m_hDlg, IDCANCEL);
}

// A parent gets WM_DESTROY while its child windows still exist, so the list can still give out the
// entry pointers to be freed. Clearing the flag stops later notifications from reaching the
// emptied list.
void CAdvancedPaperDlg::OnDestroy() {
  ClearPaperList();
  m_bInitialised = false;
}

// The flag lets ShowSelectedSize display two particular paper codes below the usual minimum.
void CAdvancedPaperDlg::CheckLongPaperModel() {
  DWORD dwClass = 0, dwFamily = 0;
  GetModelClass(&dwClass, &dwFamily);
  if (dwClass >= 3 && dwFamily >= 51) m_bLongPaperModel = true;
}

// ---- The list ----------------------------------------------------------------------------------

INT CAdvancedPaperDlg::CustomCount() {
  // The list keeps the model's sizes at positions 0 to m_nListedSizes - 1 and the custom entries
  // after them. Position arithmetic throughout the dialog rests on this, so the list must not be
  // sorted. An LB_ERR count of -1 comes out as 0.
  const INT n = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCOUNT, 0, 0));
  return std::max(0, n - m_nListedSizes);
}

// Below m_nListedSizes the item data is a packed code and index, not a pointer, so those positions
// give null. The list keeps ownership of the returned entry, and the pointer ends with
// DeleteEntry, ReplaceEntry or ClearPaperList.
CAdvancedPaperDlg::Entry* CAdvancedPaperDlg::EntryAt(INT nPos) {
  if (nPos < m_nListedSizes) return nullptr;
  const LRESULT data = SendMessageW(m_hPaperList, LB_GETITEMDATA, static_cast<WPARAM>(nPos), 0);
  if (data == LB_ERR) return nullptr;
  return reinterpret_cast<Entry*>(data);
}

// A narrow name is converted to UTF-16 by CopyString. The cast is needed because CopyString is not
// a const method.
std::u16string CAdvancedPaperDlg::ShownName(const Entry& entry) const {
  if (IsWide()) return entry.recW.wszName;
  char16_t buf[64] = {};
  const_cast<CAdvancedPaperDlg*>(this)->CopyString(reinterpret_cast<LPWSTR>(buf), 64, entry.rec.szName);
  return buf;
}

// Takes ownership of the entry in each case: the list holds it on success, and it is deleted on
// failure. The caller must not use the pointer after a result of -1. A negative position appends.
INT CAdvancedPaperDlg::AddEntry(INT nPos, Entry* pEntry) {
  const std::u16string name = ShownName(*pEntry);
  const LRESULT at = nPos < 0 ? SendMessageW(m_hPaperList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()))
                              : SendMessageW(m_hPaperList, LB_INSERTSTRING, static_cast<WPARAM>(nPos),
                                             reinterpret_cast<LPARAM>(name.c_str()));
  if (at < 0) {
    delete pEntry;
    return -1;
  }
  SendMessageW(m_hPaperList, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(pEntry));
  return static_cast<INT>(at);
}

// A list box has no message for changing an item's text, so the item is removed and inserted again
// at the same place. The old entry is deleted first, while its item data can still be read.
// Selection is lost on the way, and SaveEntry sets it again.
void CAdvancedPaperDlg::ReplaceEntry(INT nPos, Entry* pEntry) {
  delete EntryAt(nPos);
  SendMessageW(m_hPaperList, LB_DELETESTRING, static_cast<WPARAM>(nPos), 0);
  AddEntry(nPos, pEntry);
}

// Frees just the positions holding Entry pointers; the item data of the model sizes is a plain
// number. LB_RESETCONTENT would otherwise drop the last reference to each entry.
void CAdvancedPaperDlg::ClearPaperList() {
  if (!m_hPaperList) return;
  const INT n = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCOUNT, 0, 0));
  for (INT p = m_nListedSizes; p < n; ++p) delete EntryAt(p);
  SendMessageW(m_hPaperList, LB_RESETCONTENT, 0, 0);
}

// Must run before custom entries are added, because it appends the item and extends the model-size
// range by one. A size the list box refuses is not counted.
INT CAdvancedPaperDlg::AddSizeEntry(INT nIndex) {
  const ModelDataRecord* pSize = m_pMediaSizes[nIndex].pRecord;
  char16_t name[400] = {};
  m_pPrinterData->GetString(Field<WORD>(pSize, kSizeName), reinterpret_cast<LPWSTR>(name), 400, nullptr, 0);
  const LRESULT at = SendMessageW(m_hPaperList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  if (at < 0) return 0;
  // Paper code in the high word, table index in the low word: code 9 at index 3 is stored as
  // 0x00090003. GetPaperCode returns custom entries in the same form.
  const DWORD data = (static_cast<DWORD>(Field<WORD>(pSize, kSizeCode)) << 16) | static_cast<WORD>(nIndex);
  SendMessageW(m_hPaperList, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
  ++m_nListedSizes;
  return static_cast<INT>(at);
}

void CAdvancedPaperDlg::FillPaperList() {
  SendMessageW(m_hPaperList, LB_RESETCONTENT, 0, 0);
  m_nListedSizes = 0;
  INT nType = kCustomSourceType;
  if (m_pSetup && (m_pSetup->dwOptionFlags & kSetupReassign))
    nType = m_pPrinterData->GetReassignedSource(static_cast<WORD>(m_pDevMode->dmDefaultSource));
  const ModelDataRecord* pSource = nullptr;
  for (INT i = 0; i < m_nPaperSourceCount && !pSource; ++i)
    if (Field<WORD>(m_pPaperSources[i].pRecord, kSourceType) == nType) pSource = m_pPaperSources[i].pRecord;
  // If no source has the wanted type, the first one decides which sizes are listed.
  if (!pSource && m_nPaperSourceCount > 0) pSource = m_pPaperSources[0].pRecord;
  uint64_t mask = Field<uint64_t>(pSource, kSourceMask);
  // The model has to support custom sizes, and the chosen source has to carry at least one of its
  // two custom-size bytes.
  m_bCustomAllowed =
      m_bCustomSizeSupported && (Field<BYTE>(pSource, kSourceCustom1) || Field<BYTE>(pSource, kSourceCustom2));
  const bool bPreferred = m_pMain->bListEnhancement != 0;
  // Used when the list follows the stored preferences: it leads from a paper code to the table
  // index. If two sizes share a code, the later one replaces the earlier.
  std::map<WORD, INT> byCode;
  for (INT i = 0; i < m_nMediaSizeCount && i < 64; ++i) {
    // The shift comes at the start of each later pass, so bit 0 always belongs to entry i. A mask
    // of binary 101 lists entries 0 and 2 and stops at entry 3, when no bits remain.
    if (i > 0) mask >>= 1;
    if (!mask) break;
    if (!(mask & 1)) continue;
    if (bPreferred)
      byCode[Field<WORD>(m_pMediaSizes[i].pRecord, kSizeCode)] = i;
    else
      AddSizeEntry(i);
  }
  if (bPreferred) {
    CPrintAndPagePreferenceManager manager(m_pPrinterData);
    DWORD dwCount = 0;
    // Here the preferences decide the order, and a size without a preference entry is left out.
    // The returned array belongs to this method and is released with free below, which also
    // accepts null.
    PaperSizeUseEntry* pPrefs = manager.GetPreferences(kPageSizePreference, &dwCount);
    std::vector<PaperSizeUseEntry> prefs;
    if (pPrefs && CPrintAndPagePreferenceManager::AddToList(pPrefs, &prefs, dwCount))
      for (const PaperSizeUseEntry& pref : prefs) {
        auto it = byCode.find(pref.wPaperSize);
        if (it != byCode.end()) AddSizeEntry(it->second);
      }
    std::free(pPrefs);
  }
  const INT n = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCOUNT, 0, 0));
  for (INT p = 0; p < n; ++p) {
    const LRESULT data = SendMessageW(m_hPaperList, LB_GETITEMDATA, static_cast<WPARAM>(p), 0);
    // The low word is the table index. Custom entries are not in the list yet, so each item here
    // carries a packed number.
    if (LOWORD(data) == m_pMain->Paper.wDestPaperSizeIdx) {
      SendMessageW(m_hPaperList, LB_SETCURSEL, static_cast<WPARAM>(p), 0);
      break;
    }
  }
  // Added after the model sizes, which keeps the two ranges of the list apart.
  if (m_bCustomAllowed) AddCustomEntries();
  if (!m_bCustomAllowed || m_bNoPermission || !m_bCustomSizeSupported) DisableDlgItem(m_hDlg, kNewButton);
}

bool CAdvancedPaperDlg::IsEntryInRange(const CPSRecord& rec) {
  const ModelDataRecord* pFirst = m_nPaperSourceCount > 0 ? m_pPaperSources[0].pRecord : nullptr;
  // The limits come from the first paper source, whichever source filled the list. Without a
  // source they are zero, and a record with a real size does not pass.
  int64_t lim[4] = {Field<WORD>(pFirst, kSourceMinLength), Field<WORD>(pFirst, kSourceMaxLength),
                    Field<WORD>(pFirst, kSourceMinWidth), Field<WORD>(pFirst, kSourceMaxWidth)};
  // The source limits are in tenths of a millimetre, inch records in thousandths. 2970 gives 1169
  // hundredths after the cut and then 11690, so a converted limit is a whole number of hundredths.
  if (rec.nUnit == 0)
    for (int64_t& l : lim) l = static_cast<int64_t>(static_cast<double>(l) * 10 / 25.4) * 10;
  return lim[0] <= rec.nLength && rec.nLength <= lim[1] && lim[2] <= rec.nWidth && rec.nWidth <= lim[3];
}

void CAdvancedPaperDlg::AddCustomEntries() {
  // The stored count bounds how many nodes are taken from the chain, even if the chain is longer.
  m_nStoredCount = static_cast<INT>(ReadCustomPaperCount(m_pPrinterData, m_pMain));
  if (m_nStoredCount < 0) m_nStoredCount = 0;
  INT taken = 0;
  bool bAny = false;
  if (IsWide()) {
    for (CPSNodeW* p = m_pHeadW->pNext; p && taken < m_nStoredCount && CustomCount() < kMaxEntries;
         p = p->pNext, ++taken) {
      auto* e = new (std::nothrow) Entry();
      if (!e) break;
      e->recW = p->rec;
      e->recW.wszName[31] = 0;
      bAny = AddEntry(-1, e) >= 0 || bAny;
    }
  } else {
    // The step expression also runs after continue, so a record that is out of range still uses up
    // one of the stored count.
    for (CPSNode* p = m_pHead->pNext; p && taken < m_nStoredCount && CustomCount() < kMaxEntries;
         p = p->pNext, ++taken) {
      if (!IsEntryInRange(p->rec)) continue;
      auto* e = new (std::nothrow) Entry();
      if (!e) break;
      // The entry gets its own copy, so editing in the dialog leaves the caller's chain unchanged.
      // The last character is then forced to zero, because the name is used as a terminated string
      // from here on.
      e->rec = p->rec;
      e->rec.szName[31] = 0;
      // AddEntry stands on the left of the || so that it runs for each record; the other way
      // round, it would be skipped after the first success.
      bAny = AddEntry(-1, e) >= 0 || bAny;
    }
  }
  if (bAny) {
    if (m_nStoredCount >= kMaxEntries) DisableDlgItem(m_hDlg, kNewButton);
    EnableDlgItem(m_hDlg, kDeleteButton);
  } else {
    DisableDlgItem(m_hDlg, kDeleteButton);
  }
}

// Returns the list position of an entry or model size with the same name, or -1. Model sizes count
// as well, so a custom size cannot take the name of one. With no custom entry in the list the
// search is skipped.
INT CAdvancedPaperDlg::FindEntryByName(const Entry& entry) {
  if (CustomCount() == 0) return -1;
  const INT n = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCOUNT, 0, 0));
  const std::u16string name = IsWide() ? std::u16string(entry.recW.wszName) : std::u16string();
  for (INT p = 0; p < n; ++p) {
    if (p >= m_nListedSizes) {
      const Entry* e = EntryAt(p);
      if (!e) continue;
      if (IsWide() ? name == e->recW.wszName : std::strncmp(entry.rec.szName, e->rec.szName, 32) == 0) return p;
      continue;
    }
    char16_t text[401] = {};
    // LB_GETTEXT takes no buffer size, so the length is checked first, and a text that would not
    // fit in 400 characters plus terminator is passed over.
    const LRESULT cch = SendMessageW(m_hPaperList, LB_GETTEXTLEN, static_cast<WPARAM>(p), 0);
    if (cch < 0 || cch > 400) continue;
    SendMessageW(m_hPaperList, LB_GETTEXT, static_cast<WPARAM>(p), reinterpret_cast<LPARAM>(text));
    if (IsWide()) {
      if (name == text) return p;
    } else {
      char narrow[128] = {};
      // The model's name is converted to the narrow form before comparing, so both sides have been
      // through the same code page.
      CopyString(narrow, sizeof(narrow), reinterpret_cast<LPCWSTR>(text));
      if (std::strncmp(entry.rec.szName, narrow, 32) == 0) return p;
    }
  }
  return -1;
}

// ---- Commands -----------------------------------------------------------------------------------

void CAdvancedPaperDlg::MakeOkDefault() {
  // Changing the default id does not by itself redraw a button that last had the focus, so the
  // styles are set as well, leaving the default frame on OK alone.
  SendMessageW(m_hDlg, DM_SETDEFID, IDOK, 0);
  for (INT id : {kNewButton, kSaveButton, kDeleteButton})
    SendDlgItemMessageW(m_hDlg, id, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendDlgItemMessageW(m_hDlg, IDOK, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

bool CAdvancedPaperDlg::AskUnsaved(UINT uButtons, INT* pnAnswer) {
  const std::u16string format = String(kStrUnsavedFormat), arg = String(kStrUnsavedText);
  std::u16string text = format;
  // The placeholder is replaced by hand, so other percent signs in the string have no effect. A
  // format without "%s" is shown as it stands.
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, arg);
  *pnAnswer = Message(0, MB_ICONWARNING | uButtons, &text);
  return true;
}

// Sets the integers, the doubles, the remembered texts, the edits and the up-down positions
// together. These describe one size and have to agree, as the handlers start from whichever of
// them suits.
void CAdvancedPaperDlg::SetFields(INT nLength, INT nWidth) {
  m_nLength = nLength;
  m_nWidth = nWidth;
  m_dLength = nLength / static_cast<double>(Factor());
  m_dWidth = nWidth / static_cast<double>(Factor());
  // The remembered text has a decimal point in every language, because ReadEdit returns points
  // too. It has to be in place before the edit is written, since EN_CHANGE arrives while the write
  // is still running.
  m_szLength = FormatValue(nLength, m_nUnit, false);
  m_szWidth = FormatValue(nWidth, m_nUnit, false);
  // The texts equal the shown ones, so their change notifications leave the
  // fields saved.
  m_bLengthSetByProgram = m_bWidthSetByProgram = false;
  WriteEdit(kLengthEdit, m_bDecimalComma ? FormatValue(nLength, m_nUnit, true) : m_szLength);
  WriteEdit(kWidthEdit, m_bDecimalComma ? FormatValue(nWidth, m_nUnit, true) : m_szWidth);
  SendDlgItemMessageW(m_hDlg, kLengthUpDown, UDM_SETPOS32, 0, nLength);
  SendDlgItemMessageW(m_hDlg, kWidthUpDown, UDM_SETPOS32, 0, nWidth);
}

// Adds an unsaved entry with a free name and selects it. Callers set m_bNewEntry first: it enables
// the Save button and keeps the EN_CHANGE from SetFields from starting this method a second time.
void CAdvancedPaperDlg::OnNew() {
  EnableSizeFields();
  // The user has changed the numbers of a model size, so these typed values become the new entry.
  // In any other case the fields start from the default size.
  if (m_bStandardShown && !m_bSaved) {
    m_bStandardShown = false;
    m_bNewEntry = true;
  } else {
    // std::clamp needs its lower bound not to exceed the upper one, so the maximum is raised to
    // the minimum where the limits cross.
    SetFields(std::clamp(m_nDefaultLength, m_nMinLength, std::max(m_nMinLength, m_nMaxLength)),
              std::clamp(m_nDefaultWidth, m_nMinWidth, std::max(m_nMinWidth, m_nMaxWidth)));
  }
  // Cleared so that the comparison below finds a difference and thereby enables the name field and
  // the Save button.
  m_szLength.clear();
  m_szWidth.clear();
  const std::string length = ReadEdit(kLengthEdit, 6), width = ReadEdit(kWidthEdit, 6);
  if (length.empty() || width.empty()) return;
  CompareWithShown(length, m_szLength);
  CompareWithShown(width, m_szWidth);
  m_szLength = length;
  m_szWidth = width;
  std::replace(m_szLength.begin(), m_szLength.end(), ',', '.');
  std::replace(m_szWidth.begin(), m_szWidth.end(), ',', '.');

  const std::u16string stem = String(kStrNameStem);
  INT nAdded = -1;
  // Tries the stem with _01, _02 and so on until a name is free; n = 12 gives the digits 1 and 2.
  for (INT n = 1; n <= kMaxEntries; ++n) {
    char16_t suffix[8] = {};
    suffix[0] = u'_';
    suffix[1] = static_cast<char16_t>(u'0' + n / 10);
    suffix[2] = static_cast<char16_t>(u'0' + n % 10);
    std::u16string name = stem + suffix;
    if (!IsWide()) {
      // Formatted in the dialog's code page and shown as read back from it.
      char narrow[32] = {};
      CopyString(narrow, sizeof(narrow), reinterpret_cast<LPCWSTR>(name.c_str()));
      char16_t back[64] = {};
      CopyString(reinterpret_cast<LPWSTR>(back), 64, narrow);
      name = back;
    }
    // The candidate goes into the name field because BuildEntry takes the name from there.
    SetDlgItemTextW(m_hDlg, kNameEdit, reinterpret_cast<LPCWSTR>(name.c_str()));
    auto* e = new (std::nothrow) Entry();
    if (!e) return;
    // BuildEntry would otherwise use the name of the entry shown before, and each try would test
    // that same name. The former setting is put back afterwards.
    const bool bNameFromEdit = m_bNameFromEdit;
    m_bNameFromEdit = true;
    BuildEntry(e);
    m_bNameFromEdit = bNameFromEdit;
    const INT found = FindEntryByName(*e);
    if (found < 0) {
      nAdded = AddEntry(-1, e);
      break;
    }
    delete e;
    // If every name is taken nothing is added, and the entry that has the last name is selected
    // instead.
    if (n == kMaxEntries) nAdded = found;
  }
  if (CustomCount() < kMaxEntries)
    EnableDlgItem(m_hDlg, kNewButton);
  else
    DisableDlgItem(m_hDlg, kNewButton);
  EnableDlgItem(m_hDlg, kDeleteButton);
  if (nAdded >= 0) {
    SendMessageW(m_hPaperList, LB_SETCURSEL, static_cast<WPARAM>(nAdded), 0);
    StorePaperCode(nAdded);
  }
  // The entry is in the list but still counts as unsaved. m_nLastSel points at it, so SaveEntry
  // and DeleteEntry find it even after the user has selected something else.
  m_bSaved = false;
  m_nLastSel = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCURSEL, 0, 0));
}

// Writes the fields back into the entry being edited. The result is false when the name field is
// empty, and callers then show a message and usually return to that field.
bool CAdvancedPaperDlg::SaveEntry() {
  const INT current = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCURSEL, 0, 0));
  INT target = current;
  const bool bWasSaved = m_bSaved;
  // Unsaved changes belong to the entry that was shown last, which need not be the one selected
  // now: a click in the list moves the selection before this method runs.
  if (!m_bSaved) target = m_nLastSel;
  auto* e = new (std::nothrow) Entry();
  bool bBuilt = e && BuildEntry(e);
  // Model sizes cannot be overwritten; the entry built for such a position is simply deleted
  // below.
  if (bBuilt && target >= m_nListedSizes) {
    const INT other = FindEntryByName(*e);
    // Finding the target itself means the name is unchanged, which is allowed. Another position
    // means a duplicate, and the old entry then stays.
    if (other < 0 || other == target) {
      ReplaceEntry(target, e);
      // The list owns the entry now, so the pointer is cleared to make the delete below do
      // nothing.
      e = nullptr;
    } else {
      Message(kStrDuplicate, MB_ICONWARNING | MB_OK);
    }
    SendMessageW(m_hPaperList, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
    // The entry being edited was saved while the user chose another one.
    if (!bWasSaved) SendMessageW(m_hPaperList, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
    StorePaperCode(target);
  }
  delete e;
  m_bSaved = true;
  m_bNameFromEdit = true;
  m_bNewEntry = false;
  SetFocus(GetDlgItem(m_hDlg, kNameEdit));
  // Built just to learn whether the name field holds a name; the content is thrown away.
  Entry check;
  if (!BuildEntry(&check)) {
    m_bSaved = false;
    return false;
  }
  return true;
}

void CAdvancedPaperDlg::DeleteEntry() {
  const INT s = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCURSEL, 0, 0));
  // t is the position to delete and u the one to select afterwards. With 5 model sizes and custom
  // entries at 5 and 6, deleting a saved entry at 6 selects 5.
  INT t = s, u = s;
  const bool bUnsavedNew = !m_bSaved && m_bNewEntry;
  // A new entry that was not saved is found through m_nLastSel, as the user may already have
  // clicked another item. If the selection is still on it, the item before it is selected next.
  if (bUnsavedNew) {
    t = m_nLastSel;
    if (s == m_nLastSel) u = s - 1;
  }
  if (t >= m_nListedSizes && t >= 0) {
    delete EntryAt(t);
    SendMessageW(m_hPaperList, LB_DELETESTRING, static_cast<WPARAM>(t), 0);
    // With the last custom entry gone, the printer data must no longer point at a custom size, so
    // the default paper is stored and looked up in the list.
    if (CustomCount() == 0) {
      DisableDlgItem(m_hDlg, kDeleteButton);
      m_pDevMode->dmPaperSize = static_cast<SHORT>(GetDefaultPaperCode());
      m_pMain->Paper.wPaperSizeIdx = FindMediaSizeIndex();
      SelectCurrentSize();
    } else {
      if (!bUnsavedNew) u = t - 1;
      SendMessageW(m_hPaperList, LB_SETCURSEL, static_cast<WPARAM>(std::max(u, 0)), 0);
      StorePaperCode(std::max(u, 0));
      if (CustomCount() < kMaxEntries && CanEdit()) {
        EnableDlgItem(m_hDlg, kNewButton);
        EnableDlgItem(m_hDlg, kSaveButton2);
      }
    }
    m_bSaved = true;
    m_bNewEntry = false;
  }
  // Runs even if nothing was deleted, so the fields again match the selection.
  ShowSelectedSize();
}

// Writes the paper code to the DEVMODE and the table index to pdMain. Both describe the same paper
// and have to change together.
void CAdvancedPaperDlg::StorePaperCode(INT nPos) {
  const DWORD code = GetPaperCode(nPos);
  m_pDevMode->dmPaperSize = static_cast<SHORT>(HIWORD(code));
  m_pMain->Paper.wPaperSizeIdx = LOWORD(code);
}

void CAdvancedPaperDlg::ApplySizeRules(INT nPos) {
  const DWORD code = GetPaperCode(nPos);
  const WORD wCode = HIWORD(code), wIndex = LOWORD(code);
  // Custom entries have an index at or above the table size, so these rules leave them alone.
  if (wIndex >= m_nMediaSizeCount) return;
  const ModelHeaderWords words(m_pPrinterData->GetModelHeader());
  // Codes 8 and 12 are affected when the policy flag is set or the model lacks the kA3PosterForA4
  // word.
  const bool bA3B4 = (wCode == 8 || wCode == 12) &&
                     ((m_pMain->Vqpm.dwPolicyFlags & kPolicyA3B4) || !words.Has(model_header::kA3PosterForA4));
  if (!IsModelSizeCodeRestricted(wCode) && !bA3B4) return;
  m_pMediaSizes[wIndex].bFlag = 0;
  // If the destination paper was following this size, it is moved to the default paper. A default
  // code of -1 matches no entry, since the table codes are unsigned words.
  if (m_pMain->Paper.wDestPaperSizeIdx == m_pMain->Paper.wPaperSizeIdx) {
    const INT def = GetDefaultPaperCode();
    WORD idx = static_cast<WORD>(m_nMediaSizeCount);
    for (INT i = 0; i < m_nMediaSizeCount; ++i)
      if (Field<WORD>(m_pMediaSizes[i].pRecord, kSizeCode) == def) {
        idx = static_cast<WORD>(i);
        break;
      }
    m_pMain->Paper.wDestPaperSizeIdx = idx;
  }
}

// Leaves early when the index is unchanged, so the paper code and the table flags are written just
// for a real change of size.
void CAdvancedPaperDlg::OnSelChange() {
  const INT sel = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCURSEL, 0, 0));
  const DWORD code = GetPaperCode(sel);
  if (LOWORD(code) == m_pMain->Paper.wPaperSizeIdx) return;
  StorePaperCode(sel);
  ApplySizeRules(sel);
}

void CAdvancedPaperDlg::StoreRestrictedChoice() {
  if (m_bRestrictedSizeList)
    m_pMain->dwFlags |= kRestrictedBit;
  else
    m_pMain->dwFlags &= ~kRestrictedBit;
}

// The radio choice goes into pdMain only once OK has stored the list, so a
// failed write followed by Cancel leaves pdMain as it was.
void CAdvancedPaperDlg::OnOK() {
  const INT k = CustomCount();
  if (m_pSetup && m_pSetup->bPdlId == kPdlNoCustom) {
    StoreRestrictedChoice();
    m_pMain->dwPrintSize &= ~kPrintSizeSame;
    EndDialog(m_hDlg, IDOK);
    return;
  }
  const bool bPerUser = m_pMain->bCustomSizesPerUser != 0;
  // The saved-list bit sits in dwFlags in the wide form and in dwUnit in the narrow form; the
  // reference lets the code below treat both alike.
  DWORD& flags = IsWide() ? m_pMain->WideCustomPaper.dwFlags : m_pMain->CustomPaper.dwUnit;
  // The chains are rebuilt from the list each time, so anything left from before is dropped first.
  CpsFree(&m_newChain);
  CpsFree(&m_newChainW);
  // An empty list is written as well, so that custom sizes deleted in the dialog are also gone
  // from the store.
  if (k <= 0) {
    if (!SaveEmptyCPSList(m_pPrinterData, bPerUser)) {
      Message(kStrSaveFailed, MB_ICONWARNING | MB_OK);
      return;
    }
    flags &= ~kListSavedBit;
  } else {
    const INT s = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCURSEL, 0, 0));
    bool bBuilt = true;
    // Copies each custom entry into the chain and marks the one at the selected position. When a
    // model size is selected, none is marked. A failed append ends the loop and leads to the
    // failure message below.
    for (INT p = m_nListedSizes; p < m_nListedSizes + k && bBuilt; ++p) {
      Entry* e = EntryAt(p);
      if (!e) continue;
      if (IsWide()) {
        CPSRecordW rec = e->recW;
        rec.bSelected = p == s ? 1 : 0;
        bBuilt = CpsAppend(&m_newChainW, rec) != nullptr;
      } else {
        CPSRecord rec = e->rec;
        rec.bSelected = p == s ? 1 : 0;
        bBuilt = CpsAppend(&m_newChain, rec) != nullptr;
      }
    }
    const INT n = static_cast<INT>(IsWide() ? CpsCount(&m_newChainW) : CpsCount(&m_newChain));
    const bool bWritten = bBuilt && (IsWide() ? SaveCPSListW(m_pPrinterData, bPerUser, &m_newChainW, n)
                                              : SaveCPSList(m_pPrinterData, bPerUser, &m_newChain, n));
    if (!bWritten) {
      // Nothing is handed back: the dialog stays open with its list, and
      // Cancel then leaves everything as it was.
      CpsFree(&m_newChain);
      CpsFree(&m_newChainW);
      Message(kStrSaveFailed, MB_ICONWARNING | MB_OK);
      return;
    }
    if (IsWide())
      m_pMain->WideCustomPaper.dwPosition = static_cast<WORD>(s);
    else
      m_pMain->CustomPaper.wListPosition = static_cast<WORD>(s);
    flags |= kListSavedBit;
    // pdMain also carries the values of the selected custom size. With a model size selected, the
    // earlier values stay.
    if (s >= m_nListedSizes) {
      const Entry* e = EntryAt(s);
      if (IsWide()) {
        PDMAIN_WIDE_CUSTOM_SIZE& echo = m_pMain->WideCustomPaper;
        std::memset(echo.wszName, 0, sizeof(echo.wszName));
        if (e) {
          echo.dwWidth = static_cast<DWORD>(e->recW.nWidth);
          echo.dwLength = static_cast<DWORD>(e->recW.nLength);
          // The unit replaces the low four bits, and the rest, including the saved-list bit just
          // set, is kept.
          echo.dwFlags = (echo.dwFlags & ~0xFu) | (static_cast<DWORD>(e->recW.nUnit) & 0xFu);
          // Copies 31 characters into the cleared field, leaving the terminator in place.
          std::memcpy(echo.wszName, e->recW.wszName, sizeof(char16_t) * 31);
        }
      } else {
        auto& echo = m_pMain->CustomPaper;
        std::memset(echo.szName, 0, sizeof(echo.szName));
        if (e) {
          echo.dwWidth = static_cast<DWORD>(e->rec.nWidth);
          echo.dwLength = static_cast<DWORD>(e->rec.nLength);
          echo.dwUnit = (echo.dwUnit & ~0xFu) | (static_cast<DWORD>(e->rec.nUnit) & 0xFu);
          std::memcpy(echo.szName, e->rec.szName, 31);
        }
      }
    }
  }
  StoreRestrictedChoice();
  if (m_pMain->Paper.wPaperSizeIdx == m_pMain->Paper.wDestPaperSizeIdx)
    m_pMain->dwPrintSize |= kPrintSizeSame;
  else
    m_pMain->dwPrintSize &= ~kPrintSizeSame;
  EndDialog(m_hDlg, IDOK);
}

void CAdvancedPaperDlg::OnCommand(WPARAM wParam, LPARAM) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  const INT sel = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCURSEL, 0, 0));
  INT answer = 0;
  switch (id) {
    case IDOK:
      if (code != BN_CLICKED) return;
      // The size fields matter here just for a custom entry. Checking them first brings a typed
      // value into the limits before it is saved or the question below is asked.
      if (sel >= m_nListedSizes) {
        ValidateField(true);
        ValidateField(false);
      }
      if (!m_bSaved) {
        AskUnsaved(MB_YESNO, &answer);
        if (answer == IDYES) {
          if (!SaveEntry()) {
            Message(kStrEmptyName, MB_ICONWARNING | MB_OKCANCEL);
            SetFocus(GetDlgItem(m_hDlg, kNameEdit));
            return;
          }
        } else if (m_bNewEntry) {
          DeleteEntry();
        }
      }
      OnOK();
      return;
    case IDCANCEL:
      if (code == BN_CLICKED) OnCancel();
      return;
    case kNewButton:
      if (code != BN_CLICKED) return;
      if (!m_bSaved) {
        // A new entry is saved or dropped after a question, while changes to an entry that was
        // already listed are saved without asking.
        if (m_bNewEntry) {
          AskUnsaved(MB_YESNOCANCEL, &answer);
          if (answer == IDNO) {
            DeleteEntry();
            ShowSizeName();
            return;
          }
          if (answer != IDYES) return;
          if (!SaveEntry()) {
            Message(kStrEmptyName, MB_ICONWARNING | MB_OKCANCEL);
            SetFocus(GetDlgItem(m_hDlg, kNameEdit));
            return;
          }
        } else {
          // The changed size is stored under the name shown before, ignoring what is in the name
          // field. SaveEntry sets the flag back to true.
          m_bNameFromEdit = false;
          if (!SaveEntry()) {
            Message(kStrEmptyName, MB_ICONWARNING | MB_OKCANCEL);
            SetFocus(GetDlgItem(m_hDlg, kNameEdit));
            return;
          }
        }
      }
      m_bNewEntry = true;
      OnNew();
      ShowSizeName();
      SetFocus(GetDlgItem(m_hDlg, kNameEdit));
      MakeOkDefault();
      return;
    case kDeleteButton:
      if (code != BN_CLICKED) return;
      DeleteEntry();
      ShowSelectedSize();
      ShowSizeName();
      SetFocus(m_hPaperList);
      MakeOkDefault();
      return;
    case kSaveButton:
    case kSaveButton2:
      if (code != BN_CLICKED) return;
      // An index inside the media table means a model size is selected. It cannot be overwritten,
      // so an entry is created first and then saved.
      if (m_pMain->Paper.wPaperSizeIdx < m_nMediaSizeCount) {
        m_bNewEntry = true;
        OnNew();
      }
      if (SaveEntry()) {
        ShowSelectedSize();
        ShowSizeName();
        SetFocus(GetDlgItem(m_hDlg, IDOK));
        MakeOkDefault();
      } else {
        Message(kStrEmptyName, MB_ICONWARNING | MB_OKCANCEL);
        SetFocus(GetDlgItem(m_hDlg, kNameEdit));
      }
      return;
    case kLengthEdit:
    case kWidthEdit: {
      const bool bLength = id == kLengthEdit;
      bool& bByProgram = bLength ? m_bLengthSetByProgram : m_bWidthSetByProgram;
      if (code == EN_CHANGE) {
        // The up-down handler or ValidateField has already set the number and the text. The flag
        // is used up here, and the change is merely marked as unsaved without parsing it again.
        if (bByProgram) {
          bByProgram = false;
          m_bSaved = false;
          for (INT c : {kNameCaption, kNameEdit, kSaveButton}) EnableDlgItem(m_hDlg, c);
        } else {
          OnSizeChanged(bLength);
        }
        // Editing the numbers of a model size turns them into a new custom entry. The test of
        // m_bNewEntry stops the edits that OnNew writes from starting another one.
        if (!m_bSaved && m_bStandardShown && !m_bNewEntry && CanEdit() && CustomCount() < kMaxEntries) {
          m_bNewEntry = true;
          OnNew();
          ShowSizeName();
        }
      } else if (code == EN_KILLFOCUS) {
        if (bByProgram)
          bByProgram = false;
        else
          ValidateField(bLength);
      }
      return;
    }
    case kNameEdit: {
      // ShowSelectedSize empties the name field for a model size; that is not a change to an entry
      // and is passed over.
      if (code != EN_CHANGE || sel < m_nListedSizes) return;
      const Entry* e = EntryAt(sel);
      char16_t text[40] = {};
      GetDlgItemTextW(m_hDlg, kNameEdit, reinterpret_cast<LPWSTR>(text), 32);
      // An emptied name field does not mark the entry as changed.
      if (!e || !text[0]) return;
      bool bDiffers;
      if (IsWide()) {
        bDiffers = std::u16string(text) != e->recW.wszName;
      } else {
        // The text is compared in the narrow form in which it would be stored.
        char narrow[40] = {};
        CopyString(narrow, 32, reinterpret_cast<LPCWSTR>(text));
        bDiffers = std::strncmp(narrow, e->rec.szName, 32) != 0;
      }
      if (bDiffers) {
        EnableDlgItem(m_hDlg, kSaveButton);
        m_bSaved = false;
      }
      return;
    }
    case kRestrictedOn:
    case kRestrictedOff:
      // Both buttons are set by hand, so exactly one is checked after either click. The choice
      // stays in the member until OnOK stores it.
      CheckDlgButton(m_hDlg, kRestrictedOn, id == kRestrictedOn ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(m_hDlg, kRestrictedOff, id == kRestrictedOff ? BST_CHECKED : BST_UNCHECKED);
      m_bRestrictedSizeList = id == kRestrictedOn;
      return;
    case kPaperList:
      if (code != LBN_SELCHANGE) return;
      if (!m_bSaved) {
        if (m_bNewEntry) {
          AskUnsaved(MB_YESNOCANCEL, &answer);
          // The list box has already moved the selection, so cancelling has to bring it back to
          // the entry still being edited.
          if (answer == IDCANCEL) {
            SendMessageW(m_hPaperList, LB_SETCURSEL, static_cast<WPARAM>(m_nLastSel), 0);
            return;
          }
          if (answer == IDNO) {
            // The new entry goes; the selection stays where the user put it.
            const INT chosen = sel;
            DeleteEntry();
            SendMessageW(m_hPaperList, LB_SETCURSEL, static_cast<WPARAM>(chosen > m_nLastSel ? chosen - 1 : chosen),
                         0);
          } else if (!SaveEntry()) {
            Message(kStrEmptyName, MB_ICONWARNING | MB_OKCANCEL);
          }
        } else {
          m_bNameFromEdit = false;
          if (!SaveEntry()) {
            Message(kStrEmptyName, MB_ICONWARNING | MB_OKCANCEL);
            return;
          }
          // SaveEntry may have moved the selection to the entry it stored, so the user's choice is
          // set again before it is read below.
          SendMessageW(m_hPaperList, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
        }
      }
      // This order is needed: OnSelChange stores the new index, and the two calls after it read
      // that index to fill the fields and the label.
      OnSelChange();
      ShowSelectedSize();
      ShowSizeName();
      return;
    default:
      return;
  }
}

void CAdvancedPaperDlg::OnVKeyToItem(WPARAM wParam) {
  // DialogProc passes this message on without checking the flag, so it is checked here. Insert and
  // Delete then act just while the New or Delete button is enabled.
  if (!m_bInitialised) return;
  const UINT vk = LOWORD(wParam);
  if (vk == VK_INSERT && IsWindowEnabled(GetDlgItem(m_hDlg, kNewButton))) {
    if (!SaveEntry()) {
      Message(kStrEmptyName, MB_ICONWARNING | MB_OKCANCEL);
      SetFocus(GetDlgItem(m_hDlg, kNameEdit));
    }
  } else if (vk == VK_DELETE && IsWindowEnabled(GetDlgItem(m_hDlg, kDeleteButton))) {
    DeleteEntry();
  }
}

// ---- Length and width fields ---------------------------------------------------------------------

std::string CAdvancedPaperDlg::ReadEdit(INT nCtrlId, INT nMaxChars) {
  char16_t buf[kEditChars + 1] = {};
  // The count includes the terminator, so a maximum of 6 asks for 7. It is capped at the buffer
  // size, and longer text is cut.
  GetDlgItemTextW(m_hDlg, nCtrlId, reinterpret_cast<LPWSTR>(buf), std::min<INT>(nMaxChars + 1, kEditChars + 1));
  std::string s = ToAscii(buf);
  // Callers compare and parse with a point whatever the display language uses.
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

// Setting the text sends EN_CHANGE before the call returns, so the remembered text or the
// set-by-program flag has to be right beforehand.
void CAdvancedPaperDlg::WriteEdit(INT nCtrlId, const std::string& text) {
  const std::u16string w = ToU16(text);
  SetDlgItemTextW(m_hDlg, nCtrlId, reinterpret_cast<LPCWSTR>(w.c_str()));
}

// Runs for each change the user types. It takes over usable numbers, lets unfinished ones stand
// and puts back the previous text when a character does not belong in a number.
void CAdvancedPaperDlg::OnSizeChanged(bool bLength) {
  INT& nValue = bLength ? m_nLength : m_nWidth;
  double& dValue = bLength ? m_dLength : m_dWidth;
  std::string& shown = bLength ? m_szLength : m_szWidth;
  bool& bByProgram = bLength ? m_bLengthSetByProgram : m_bWidthSetByProgram;
  const INT nMin = bLength ? m_nMinLength : m_nMinWidth, nMax = bLength ? m_nMaxLength : m_nMaxWidth;
  const INT nEdit = bLength ? kLengthEdit : kWidthEdit, nUpDown = bLength ? kLengthUpDown : kWidthUpDown;
  const std::string text = ReadEdit(nEdit, 6);
  // A field being retyped is empty for a moment; the last value stays until ValidateField fills it
  // in again.
  if (text.empty()) return;
  INT v = 0;
  double x = 0;
  if (IsNumberText(text.c_str(), text.size()) && ParseDisplayValue(text.c_str(), Factor(), &v, &x)) {
    m_bSaved = CompareWithShown(text, shown);
    shown = text;
    // A value outside the limits stays in the edit but does not reach the number or the up-down
    // control. Otherwise the 2 on the way to 210.0 could not be typed. ValidateField corrects what
    // is left when the focus moves on.
    if (nMin <= v && v <= nMax) {
      dValue = x;
      nValue = v;
      SendDlgItemMessageW(m_hDlg, nUpDown, UDM_SETPOS32, 0, v);
    }
    bByProgram = false;
  } else if (IsNumberText(text.c_str(), text.size())) {
    // A lone point: nothing to take yet.
    shown = text;
  } else {
    // The flag marks the restoring write as the program's own, so the EN_CHANGE it causes is not
    // parsed as typing.
    bByProgram = true;
    std::string back = shown;
    if (m_bDecimalComma) std::replace(back.begin(), back.end(), '.', ',');
    WriteEdit(nEdit, back);
    SendDlgItemMessageW(m_hDlg, nUpDown, UDM_SETPOS32, 0, nValue);
  }
}

// Settles a field when it loses the focus or OK is pressed. A value within the limits is accepted
// without rewriting the text; anything else is replaced, and the edit and the up-down control are
// set to match.
void CAdvancedPaperDlg::ValidateField(bool bLength) {
  INT& nValue = bLength ? m_nLength : m_nWidth;
  double& dValue = bLength ? m_dLength : m_dWidth;
  std::string& shown = bLength ? m_szLength : m_szWidth;
  bool& bByProgram = bLength ? m_bLengthSetByProgram : m_bWidthSetByProgram;
  const INT nMin = bLength ? m_nMinLength : m_nMinWidth, nMax = bLength ? m_nMaxLength : m_nMaxWidth;
  const INT nEdit = bLength ? kLengthEdit : kWidthEdit, nUpDown = bLength ? kLengthUpDown : kWidthUpDown;
  if (!GetDlgItem(m_hDlg, nEdit)) return;
  const std::string text = ReadEdit(nEdit, 6);
  INT v = 0;
  double x = 0;
  if (!text.empty()) {
    if (!ParseDisplayValue(text.c_str(), Factor(), &v, &x)) v = nValue;
    if (v >= nMin && v <= nMax) {
      nValue = v;
      dValue = x;
      return;
    }
    // Takes the limit that was crossed: with a maximum of 2970, a value of 3000 becomes 2970.
    v = v > nMax ? nMax : nMin;
  } else {
    // An emptied field returns to the last remembered text, or to the last number if that text
    // does not parse.
    if (!ParseDisplayValue(shown.c_str(), Factor(), &v, &x)) v = nValue;
    v = std::clamp(v, nMin, std::max(nMin, nMax));
  }
  nValue = v;
  dValue = v / static_cast<double>(Factor());
  shown = FormatValue(v, m_nUnit, false);
  bByProgram = true;
  WriteEdit(nEdit, m_bDecimalComma ? FormatValue(v, m_nUnit, true) : shown);
  // Normally OnCommand has already cleared the flag while the text was being written. Clearing it
  // here covers a write that caused no handled notification, after which the next typed character
  // would be mistaken for the program's own.
  bByProgram = false;
  SendDlgItemMessageW(m_hDlg, nUpDown, UDM_SETPOS32, 0, v);
}

// Handles the arrows of both up-down controls. The step is applied to the dialog's own number,
// which is then written to the edit.
void CAdvancedPaperDlg::OnNotify(LPARAM lParam) {
  const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
  if (!pHdr) return;
  const bool bLength = pHdr->idFrom == static_cast<UINT_PTR>(kLengthUpDown);
  if (!bLength && pHdr->idFrom != static_cast<UINT_PTR>(kWidthUpDown)) return;
  if (pHdr->code != UDN_DELTAPOS) return;
  INT& nValue = bLength ? m_nLength : m_nWidth;
  double& dValue = bLength ? m_dLength : m_dWidth;
  std::string& shown = bLength ? m_szLength : m_szWidth;
  bool& bByProgram = bLength ? m_bLengthSetByProgram : m_bWidthSetByProgram;
  const INT nMin = bLength ? m_nMinLength : m_nMinWidth, nMax = bLength ? m_nMaxLength : m_nMaxWidth;
  const auto* pUd = reinterpret_cast<const NMUPDOWN*>(lParam);
  const int64_t hi = std::max(nMin, nMax);
  // Added in 64 bits, so that a large step cannot overflow before the limits are applied. 2100
  // with a step of 1 gives 2101, shown as 210.1 in unit 2.
  INT v = static_cast<INT>(std::clamp<int64_t>(static_cast<int64_t>(nValue) + pUd->iDelta, nMin, hi));
  if (v != nValue) {
    // If the control's position has drifted from the number, the step is counted from the position
    // the control reports.
    if (nValue != pUd->iPos)
      v = static_cast<INT>(std::clamp<int64_t>(static_cast<int64_t>(pUd->iPos) + pUd->iDelta, nMin, hi));
    nValue = v;
  }
  dValue = nValue / static_cast<double>(Factor());
  shown = FormatValue(nValue, m_nUnit, false);
  // Stays set until the EN_CHANGE from the write below uses it up. That handler marks the size as
  // unsaved and, for a model size, starts a new entry from it.
  bByProgram = true;
  WriteEdit(bLength ? kLengthEdit : kWidthEdit, m_bDecimalComma ? FormatValue(nValue, m_nUnit, true) : shown);
}

// ---- Values and labels ----------------------------------------------------------------------------

bool CAdvancedPaperDlg::BuildEntry(Entry* pEntry) {
  // Fills the entry from the edit fields in record units. False means that the name is empty; the
  // entry is filled even then, and SaveEntry uses this to test the name.
  if (!pEntry) return true;
  char16_t name[40] = {};
  GetDlgItemTextW(m_hDlg, kNameEdit, reinterpret_cast<LPWSTR>(name), 32);
  char16_t typed[40] = {};
  // The untrimmed text is kept for the wide form, while the narrow form stores and tests the
  // trimmed one.
  std::memcpy(typed, name, sizeof(name));
  TrimBlanks(name);
  INT length = 0, width = 0;
  // Inch text ends as thousandths: 8.5 * 1000 / 10 + 0.5 is cut to 850, and the step below makes
  // it 8500. Metric text ends as tenths of a millimetre: 210.0 * 100 / 10 + 0.5 is cut to 2100.
  const INT f = m_nUnit == 0 ? 1000 : 100;
  auto read = [&](INT id, INT* pOut) {
    std::string text = ReadEdit(id, kEditChars);
    double x = 0;
    *pOut = 0;
    // Factor 1 and no integer output fetch the plain number, so it can be rounded here instead of
    // being cut. Text that does not parse leaves 0. Clamping to a tenth of the INT range leaves
    // room for the later multiplication by 10.
    if (ParseDisplayValue(text.c_str(), 1, nullptr, &x)) {
      const double v = std::trunc(x * f / 10 + 0.5);
      *pOut = static_cast<INT>(std::clamp<double>(v, INT32_MIN / 10, INT32_MAX / 10));
    }
  };
  read(kLengthEdit, &length);
  read(kWidthEdit, &width);
  if (m_nUnit == 0) {
    length *= 10;
    width *= 10;
  }
  if (IsWide()) {
    CPSRecordW& r = pEntry->recW;
    std::memset(r.wszName, 0, sizeof(r.wszName));
    // With m_bNameFromEdit off, the name is the one from m_shown, the copy that ShowSelectedSize
    // made of the entry.
    const char16_t* pSrc = m_bNameFromEdit ? typed : m_shown.recW.wszName;
    for (size_t i = 0; i < 31 && pSrc[i]; ++i) r.wszName[i] = pSrc[i];
    r.nLength = length;
    r.nWidth = width;
    r.nUnit = m_nUnit;
    return typed[0] != 0;
  }
  CPSRecord& r = pEntry->rec;
  std::memset(r.szName, 0, sizeof(r.szName));
  if (m_bNameFromEdit)
    CopyString(r.szName, IsFarEast() ? 32 : 32, reinterpret_cast<LPCWSTR>(name));
  else
    std::memcpy(r.szName, m_shown.rec.szName, 31);
  r.szName[31] = 0;
  r.nLength = length;
  r.nWidth = width;
  r.nUnit = m_nUnit;
  return name[0] != 0;
}

// Returns the paper code in the high word and the index in the low word. A negative position
// yields the current index with no code.
DWORD CAdvancedPaperDlg::GetPaperCode(INT nPos) {
  if (nPos < 0) return m_pMain->Paper.wPaperSizeIdx;
  if (nPos < m_nListedSizes)
    return static_cast<DWORD>(SendMessageW(m_hPaperList, LB_GETITEMDATA, static_cast<WPARAM>(nPos), 0));
  // Custom entries continue both number ranges. With 20 listed sizes and 30 in the table, position
  // 22 gives k = 2, code kFirstCustomCode + 2 and index 32.
  const INT k = nPos - m_nListedSizes;
  return (static_cast<DWORD>(kFirstCustomCode + k) << 16) | static_cast<WORD>(m_nMediaSizeCount + k);
}

// The result is a paper code, not a table index. Any setting other than 0 or 1 gives -1, which
// callers treat as a code that may have no match.
INT CAdvancedPaperDlg::GetDefaultPaperCode() {
  switch (m_pMain->wDefaultPaper) {
    case 0:
      return m_pPrinterData->GetLanguageId() == 1033 ? 1 : 9;
    case 1:
      return 27;
    default:
      return -1;
  }
}

WORD CAdvancedPaperDlg::FindMediaSizeIndex() {
  // Read as a signed value because dmPaperSize is signed. Without a match the first table entry is
  // used.
  for (INT i = 0; i < m_nMediaSizeCount; ++i)
    if (Field<SHORT>(m_pMediaSizes[i].pRecord, kSizeCode) == m_pDevMode->dmPaperSize) return static_cast<WORD>(i);
  return 0;
}

// Looks for the stored index first, then for the default paper, and finally settles for the first
// item. The result is false just for an empty list.
bool CAdvancedPaperDlg::SelectCurrentSize() {
  const INT n = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCOUNT, 0, 0));
  if (n <= 0) return false;
  for (int round = 0; round < 2; ++round) {
    for (INT p = 0; p < n; ++p) {
      // GetPaperCode gives model sizes and custom entries in one form, so the same comparison
      // finds either.
      if (LOWORD(GetPaperCode(p)) != m_pMain->Paper.wPaperSizeIdx) continue;
      SendMessageW(m_hPaperList, LB_SETCURSEL, static_cast<WPARAM>(p), 0);
      if (p >= m_nListedSizes) return true;
      ApplySizeRules(p);
      return true;
    }
    if (round == 0) {
      m_pDevMode->dmPaperSize = static_cast<SHORT>(GetDefaultPaperCode());
      m_pMain->Paper.wPaperSizeIdx = FindMediaSizeIndex();
    }
  }
  // A second miss ends the search on the first entry.
  SendMessageW(m_hPaperList, LB_SETCURSEL, 0, 0);
  StorePaperCode(0);
  return true;
}

// Loads the fields from the selected item and marks them as saved. Its other results are
// m_bStandardShown, which OnNew and OnCommand test, and m_shown, from which BuildEntry can take
// the name.
INT CAdvancedPaperDlg::ShowSelectedSize() {
  const INT sel = static_cast<INT>(SendMessageW(m_hPaperList, LB_GETCURSEL, 0, 0));
  INT length = m_nLength, width = m_nWidth;
  if (CustomCount() == 0 || sel < m_nListedSizes) {
    SetDlgItemTextW(m_hDlg, kNameEdit, reinterpret_cast<LPCWSTR>(u""));
    DisableSizeFields();
    // For a model size the record is found through the index in pdMain, not through the list
    // position, so that index has to be stored before this call.
    const WORD idx = m_pMain->Paper.wPaperSizeIdx;
    const ModelDataRecord* pSize = idx < m_nMediaSizeCount ? m_pMediaSizes[idx].pRecord : nullptr;
    length = Field<WORD>(pSize, kSizeLength);
    width = Field<WORD>(pSize, kSizeWidth);
    const WORD code = Field<WORD>(pSize, kSizeCode);
    m_bStandardShown = true;
    // The table is in tenths of a millimetre, the dialog in hundredths of an inch: 2970 * 0.3937 +
    // 0.5 is cut to 1169, shown as 11.69.
    if (m_nUnit != 2) {
      length = static_cast<INT>(length * 0.3937 + 0.5);
      width = static_cast<INT>(width * 0.3937 + 0.5);
    }
    if (length > m_nMaxLength) length = m_nMaxLength;
    // On long-paper models code 540 keeps its real length here, and code 74 its real width below,
    // even under the minimum.
    if (length < m_nMinLength && !(m_bLongPaperModel && code == 540)) length = m_nMinLength;
    if (width < m_nMinWidth && !(m_bLongPaperModel && code == 74)) width = m_nMinWidth;
  } else {
    EnableSizeFields();
    const Entry* e = EntryAt(sel);
    if (e) {
      m_shown = *e;
      const std::u16string name = ShownName(*e);
      SetDlgItemTextW(m_hDlg, kNameEdit, reinterpret_cast<LPCWSTR>(name.c_str()));
      const int32_t unit = IsWide() ? e->recW.nUnit : e->rec.nUnit;
      const int32_t l = IsWide() ? e->recW.nLength : e->rec.nLength;
      const int32_t w = IsWide() ? e->recW.nWidth : e->rec.nWidth;
      // Converted first and clamped second, because the limits are in the dialog's unit and not in
      // the record's.
      length = std::clamp(RecordToDisplay(l, unit, m_nUnit), m_nMinLength, std::max(m_nMinLength, m_nMaxLength));
      width = std::clamp(RecordToDisplay(w, unit, m_nUnit), m_nMinWidth, std::max(m_nMinWidth, m_nMaxWidth));
    }
    m_bStandardShown = false;
  }
  SetFields(length, width);
  if (m_bDecimalComma)
    DebugPrint("m_szDecimalCommaW = %s\nm_szDecimalCommaH = %s\n", FormatValue(width, m_nUnit, true).c_str(),
               FormatValue(length, m_nUnit, true).c_str());
  // Set after SetFields, whose change notifications pass through OnSizeChanged and write this flag
  // themselves.
  m_bSaved = true;
  m_bNewEntry = false;
  m_nLastSel = sel;
  return sel;
}

void CAdvancedPaperDlg::ShowSizeName() {
  const WORD idx = m_pMain->Paper.wPaperSizeIdx;
  if (idx < m_nMediaSizeCount) {
    const std::u16string name = String(Field<WORD>(m_pMediaSizes[idx].pRecord, kSizeName));
    SetDlgItemTextW(m_hDlg, kSizeLabel, reinterpret_cast<LPCWSTR>(name.c_str()));
    return;
  }
  // Reverses GetPaperCode: the part of the index beyond the media table is the number of the
  // custom entry.
  const Entry* e = EntryAt(m_nListedSizes + (idx - m_nMediaSizeCount));
  if (!e) return;
  const int32_t unit = IsWide() ? e->recW.nUnit : e->rec.nUnit;
  std::u16string unitText = String(unit != 0 ? kStrMm : kStrInches);
  // In the narrow form, the inch text is put in parentheses for right-to-left languages.
  if (unit == 0 && !IsWide() && IsRtlLanguage()) unitText = u"(" + unitText + u")";
  const std::u16string label = FormatSizeLabel(IsWide() ? e->recW.nWidth : e->rec.nWidth,
                                               IsWide() ? e->recW.nLength : e->rec.nLength, unit, m_bDecimalComma,
                                               unitText);
  SetDlgItemTextW(m_hDlg, kSizeLabel, reinterpret_cast<LPCWSTR>(label.c_str()));
}

void CAdvancedPaperDlg::DisableSizeFields() {
  for (INT id : {kFieldsCaption, kNameCaption, kNameEdit, kSaveButton}) DisableDlgItem(m_hDlg, id);
  // Length and width stay usable on a model size as long as another custom entry can be made,
  // because typing there is one way to start one.
  if (!CanEdit() || CustomCount() >= kMaxEntries)
    for (INT id : {kLengthCaption, kLengthEdit, kLengthUpDown, kLengthUnit, kWidthCaption, kWidthEdit, kWidthUpDown,
                   kWidthUnit})
      DisableDlgItem(m_hDlg, id);
  DisableDlgItem(m_hDlg, kSaveButton2);
  DisableDlgItem(m_hDlg, kDeleteButton);
}

void CAdvancedPaperDlg::EnableSizeFields() {
  if (!CanEdit()) {
    DisableSizeFields();
    DisableDlgItem(m_hDlg, kNewButton);
    return;
  }
  for (INT id : {kFieldsCaption, kNameCaption, kNameEdit, kLengthCaption, kLengthEdit, kLengthUpDown, kLengthUnit,
                 kWidthCaption, kWidthEdit, kWidthUpDown, kWidthUnit, kSaveButton2, kDeleteButton, kWidthPicture,
                 kLengthPicture})
    EnableDlgItem(m_hDlg, id);
  // For an entry already in the list, Save stays off until CompareWithShown or a change of name
  // switches it on.
  if (m_bNewEntry)
    EnableDlgItem(m_hDlg, kSaveButton);
  else
    DisableDlgItem(m_hDlg, kSaveButton);
}

// Tells whether the text is unchanged, which OnSizeChanged stores as the saved state, and switches
// the Save button to match. Both texts need a decimal point, or an equal value would count as
// changed.
bool CAdvancedPaperDlg::CompareWithShown(const std::string& typed, const std::string& shown) {
  if (typed == shown) {
    DisableDlgItem(m_hDlg, kSaveButton);
    return true;
  }
  for (INT id : {kNameCaption, kNameEdit, kSaveButton}) EnableDlgItem(m_hDlg, id);
  return false;
}
