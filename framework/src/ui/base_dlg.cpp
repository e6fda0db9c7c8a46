#include "framework/ui/base_dlg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "dialog_strings.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/language_code_page.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_handler.h"
#include "framework/resource_module_api.h"
#include "framework/security_package_settings.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/draw_log.h"
#include "framework/ui/help_files.h"
#include "framework/ui/ui_language.h"
#include "framework/ui_manager_api.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/htmlhelp.h"
#include "platform/loader.h"
#include "platform/process.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "platform/ximage.h"

namespace {

bool IsFarEastLanguage(BYTE b) { return b == 17 || b == 18 || b == 192 || b == 193; }

WCHAR Upper(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

bool ContainsNoCase(LPCWSTR pszText, const char16_t* pszPart) {
  if (!pszText) return false;
  for (LPCWSTR p = pszText; *p; ++p) {
    size_t i = 0;
    while (pszPart[i] && p[i] && Upper(p[i]) == Upper(pszPart[i])) ++i;
    if (!pszPart[i]) return true;
  }
  return false;
}

bool EndsWithNoCase(const std::u16string& text, const char16_t* pszSuffix) {
  const std::u16string suffix(pszSuffix);
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (Upper(text[text.size() - suffix.size() + i]) != Upper(suffix[i])) return false;
  }
  return true;
}

INT ScreenDpiY(HWND hWnd) {
  HDC hdc = GetDC(hWnd);
  const INT dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(hWnd, hdc);
  return dpi;
}

struct SmallFontContext {
  const zv::ui::DialogFontChoice* pFont;
  bool bNarrow;
};

HFONT MakeSmallFont(HWND hWnd, const void* pContext) {
  const auto* pSmall = static_cast<const SmallFontContext*>(pContext);
  return zv::ui::CreateDialogFont(*pSmall->pFont, ScreenDpiY(hWnd), pSmall->bNarrow);
}

// The far-east faces of ANSI dialogs come from these strings.
constexpr UINT kFaceStringJapanese = 1885;
constexpr UINT kFaceStringSimplifiedChinese = 1886;
constexpr UINT kFaceStringTraditionalChinese = 1887;
constexpr UINT kFaceStringKorean = 1888;

// The code page a profile dialog starts with: the ANSI code page of the
// far-east, Central European, Cyrillic and Arabic systems, else 0.
UINT ProfileCodePage(UINT uAnsi) {
  switch (uAnsi) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1256:
      return uAnsi;
    default:
      return 0;
  }
}

// The font table of the module variants, by the dialog's language; on
// platform nPlatform (the UI manager's code). *puFaceString is the string
// that gives the narrow face of an ANSI dialog (0: the table's).
zv::ui::DialogFontChoice ChooseModuleFont(BaseDlgVariant variant, WORD wLanguage, WORD wPrinterData, bool bVista,
                                          INT nPlatform, UINT* puFaceString) {
  zv::ui::DialogFontChoice c;
  *puFaceString = 0;
  const bool bProfile = variant == BaseDlgVariant::kProfile;
  switch (LOBYTE(wLanguage)) {
    case 9:
      if (bProfile) {
        if (bVista) {
          c.pszFace = zv::ui::kFaceSegoeUi;
          c.pszNarrowFace = "Segoe UI";
        } else if (nPlatform == 1) {
          c.pszFace = zv::ui::kFaceMsSansSerif;
        }
      } else if (nPlatform == 1) {
        c.pszFace = zv::ui::kFaceMsSansSerif;
      } else if (bVista) {
        c.pszFace = zv::ui::kFaceSegoeUi;
      }
      break;
    case 17:
      c.bCharset = zv::ui::kShiftJisCharset;
      c.nPoints = 9;
      c.pszFace = u"Ms UI Gothic";
      c.pszNarrowFace = "Ms UI Gothic";
      *puFaceString = kFaceStringJapanese;
      break;
    case 18:
      c.bCharset = zv::ui::kHangulCharset;
      c.nPoints = 9;
      c.pszFace = u"Gulim";
      c.pszNarrowFace = "Gulim";
      *puFaceString = kFaceStringKorean;
      break;
    case 192:
      c.bCharset = zv::ui::kGb2312Charset;
      c.nPoints = 9;
      c.pszFace = u"Simsun";
      c.pszNarrowFace = "Simsun";
      *puFaceString = kFaceStringSimplifiedChinese;
      break;
    case 193:
      c.bCharset = zv::ui::kBig5Charset;
      c.nPoints = 9;
      c.pszFace = u"PMingliu";
      c.pszNarrowFace = "PMingliu";
      *puFaceString = kFaceStringTraditionalChinese;
      break;
    case 30:
      if (!bProfile) {
        c.bCharset = zv::ui::kThaiCharset;
        c.pszNarrowFace = "Ms Sans Serif";
        break;
      }
      [[fallthrough]];
    default:
      // As the framework's table: the layout test runs on Vista or later and
      // brings the dialog back to the printer data's language.
      if (bVista) {
        c.bLanguageReset = true;
        if (zv::ui::IsVistaLayoutLanguage(wPrinterData)) {
          c.pszFace = zv::ui::kFaceSegoeUi;
          c.pszNarrowFace = "Segoe UI";
        }
      }
      break;
  }
  return c;
}

// A help page name: letters, digits, '.', '_' and '-', no "..", at most 64
// characters; nothing that could name another file or split the viewer's
// argument.
bool IsPlainTopic(const char* pszTopic) {
  if (!pszTopic || !*pszTopic) return false;
  size_t n = 0;
  for (const char* p = pszTopic; *p; ++p, ++n) {
    const char c = *p;
    const bool bOk = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
    if (!bOk || n >= 64) return false;
    if (c == '.' && p[1] == '.') return false;
  }
  return pszTopic[0] != '.';
}

// The driver folder as an ANSI path ending in a backslash: absolute (a
// drive or a share), without quotes or control characters, and the same
// folder again when widened (no character lost to the code page).
bool AnsiDriverFolder(LPCWSTR pszFolder, std::string* pFolder) {
  if (!pszFolder) return false;
  std::u16string wide(pszFolder, zv::StrLenN(pszFolder, MAX_PATH));
  if (wide.empty() || wide.size() >= MAX_PATH) return false;
  const bool bDrive = wide.size() >= 3 && wide[1] == u':' && wide[2] == u'\\' &&
                      ((wide[0] >= u'A' && wide[0] <= u'Z') || (wide[0] >= u'a' && wide[0] <= u'z'));
  const bool bShare = wide.size() >= 3 && wide[0] == u'\\' && wide[1] == u'\\';
  if (!bDrive && !bShare) return false;
  for (char16_t c : wide)
    if (c < 0x20 || c == u'"' || c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'|') return false;
  if (wide.back() != u'\\') wide.push_back(u'\\');
  const std::string narrow = zv::U16ToMultiByte(CP_ACP, wide);
  if (narrow.empty() || zv::MultiByteToU16(CP_ACP, narrow) != wide) return false;
  *pFolder = narrow;
  return true;
}

bool LoadHandlerString(const void* pContext, UINT uStringId, LPWSTR pszBuffer, UINT cch);

template <typename F>
F Export(HINSTANCE hInstance, const char* pszName) {
  if (!hInstance) return nullptr;
  return reinterpret_cast<F>(GetProcAddress(hInstance, pszName));
}

// The security dialogs' strings: their handler's text, cut to the buffer;
// an empty text for string 0 and for a string the tables lack.
bool LoadHandlerString(const void* pContext, UINT uStringId, LPWSTR pszBuffer, UINT cch) {
  if (!pszBuffer || cch == 0) return false;
  pszBuffer[0] = u'\0';
  auto* pHandler = const_cast<CResourceHandler*>(static_cast<const CResourceHandler*>(pContext));
  if (!pHandler || uStringId == 0 || uStringId > 0xFFFF) return true;
  WCHAR wszText[kResourceHandlerBufferChars];
  wszText[0] = u'\0';
  pHandler->GetString(static_cast<WORD>(uStringId), wszText, kResourceHandlerBufferChars, nullptr, 0);
  wszText[kResourceHandlerBufferChars - 1] = u'\0';
  BaseDlg::CopyWideString(pszBuffer, cch, wszText);
  return true;
}

}  // namespace

BaseDlg::BaseDlg() : BaseDlg(BaseDlgVariant::kFramework) {}

BaseDlg::BaseDlg(BaseDlgVariant variant)
    : m_bVista(zv::ui::IsWinVistaOrLater()), m_bWin2000(zv::ui::IsWin2000OrLater()), m_variant(variant) {
  if (variant == BaseDlgVariant::kProfile) m_uCodePage = ProfileCodePage(GetACP());
}

BaseDlg::~BaseDlg() {
  if (m_hSmallFont) DeleteObject(m_hSmallFont);
  if (m_hUIFont) DeleteObject(m_hUIFont);
  m_hSmallFont = m_hUIFont = nullptr;
  delete m_pResHandler;
  m_pResHandler = nullptr;
}

CApiPrinterData* BaseDlg::GetPrinterData() const {
  return m_pCtrlCollection ? m_pCtrlCollection->GetPrinterData() : nullptr;
}

CApiUIManager* BaseDlg::GetUIManager() const {
  return m_pCtrlCollection ? m_pCtrlCollection->GetUIManager() : nullptr;
}

INT BaseDlg::GetHostPlatform() const {
  CApiUIManager* pManager = GetUIManager();
  return pManager ? pManager->GetPlatform() : 0;
}

HINSTANCE BaseDlg::HelpModule() const {
  if (!IsModuleVariant()) return m_hInstance;
  CApiPrinterData* pd = GetPrinterData();
  return pd ? reinterpret_cast<HINSTANCE>(pd->GetResourceModule()) : nullptr;
}

bool BaseDlg::OpenResourceHandler() {
  if (m_pResHandler) return true;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  if (!m_pSetup) m_pSetup = pd->GetPrinterSetup();
  const BYTE bOverride = m_pSetup ? m_pSetup->bUserSetChange : 0;
  const WORD wOverride = m_pSetup ? LOWORD(m_pSetup->dwUserLangID) : 0;
  m_pResHandler =
      OpenSecurityModuleStrings(pd, bOverride, wOverride, GetHostPlatform() == kUIPlatformAnsi, "BaseDlg");
  return m_pResHandler != nullptr;
}

bool BaseDlg::LoadDialogString(UINT uStringId, LPWSTR pszBuffer, UINT cch) {
  if (m_variant == BaseDlgVariant::kSecurity) return LoadHandlerString(m_pResHandler, uStringId, pszBuffer, cch);
  return zv::ui::LoadUiString(GetPrinterData(), uStringId, pszBuffer, cch);
}

bool BaseDlg::LoadResString(UINT uStringId, LPWSTR pszWide, LPSTR pszNarrow) {
  if (m_variant == BaseDlgVariant::kSecurity) {
    if (!pszWide || !m_pResHandler) return false;
    LoadDialogString(uStringId, pszWide, kResStringChars);
    if (pszNarrow) CopyString(pszNarrow, kResStringChars, pszWide);
    return true;
  }
  if (!pszWide || !pszNarrow) return false;
  zv::ui::LoadUiString(GetPrinterData(), uStringId, pszWide, kResStringChars);
  CopyString(pszNarrow, kResStringChars, pszWide);
  return true;
}

INT BaseDlg::Init(HWND hParent, void* pData, CApiCtrlSetCollection* pCollection) {
  m_hParent = hParent;
  m_pData = pData;
  m_pCtrlCollection = pCollection;
  CApiPrinterData* pd = GetPrinterData();
  if (pd) {
    m_pSetup = pd->GetPrinterSetup();
    m_pModelHeader = pd->GetModelHeader();
    m_pDevMode = pd->GetDevModeW();
  }
  if (m_variant == BaseDlgVariant::kSecurity) {
    // The templates of the module's dialogs come with their parent.
    m_hInstance = hParent ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hParent, GWLP_HINSTANCE)) : nullptr;
    if (!OpenResourceHandler()) return 0;
  } else {
    InitResourceInstance();
  }
  if (IsModuleVariant()) m_bAnsi = GetHostPlatform() == kUIPlatformAnsi;
  // The profile dialogs settle language and font with their texts.
  if (m_variant == BaseDlgVariant::kProfile) return 1;
  GetCodePage();
  InitDialogFont();
  m_bRightToLeft = IsRTLLanguage();
  LPCWSTR pszHelp = pd ? pd->GetHelpFileName() : nullptr;
  m_bHelpLanguage = ContainsNoCase(pszHelp, u"EN") || ContainsNoCase(pszHelp, u"J");
  return 1;
}

HINSTANCE BaseDlg::InitResourceInstance() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return m_hInstance = nullptr;
  HMODULE h = pd->GetResourceModule();
  if (!h) {
    // The printer data loads its resource module with the first string.
    WCHAR probe[2];
    pd->GetString(1, probe, 2, nullptr, 0);
    h = pd->GetResourceModule();
  }
  m_hInstance = h;
  return m_hInstance;
}

UINT BaseDlg::GetCodePage() {
  CApiPrinterData* pd = GetPrinterData();
  PRINTER_SETUP* pSetup = m_pSetup ? m_pSetup : (pd ? pd->GetPrinterSetup() : nullptr);
  if (!pd || !pSetup) {
    m_uCodePage = GetACP();
    return m_uCodePage;
  }
  WORD wLanguage = pd->GetLanguageId();
  if (zv::fw::IsFixedUiLanguage(LOBYTE(wLanguage))) {
    pSetup->bUserSetChange = 0;
  } else if (pSetup->bUserSetChange) {
    wLanguage = LOWORD(pSetup->dwUserLangID);
  }
  m_wLanguage = wLanguage;
  m_bFarEast = IsFarEastLanguage(LOBYTE(wLanguage));
  m_uCodePage = zv::fw::CodePageOfLanguage(LOBYTE(wLanguage));
  return m_uCodePage;
}

void BaseDlg::InitDialogFont() {
  CApiPrinterData* pd = GetPrinterData();
  const WORD wPrinterLanguage = pd ? pd->GetLanguageId() : m_wLanguage;
  if (!IsModuleVariant()) {
    m_font = zv::ui::ChooseDialogFont(m_wLanguage, wPrinterLanguage, m_bVista);
    if (m_font.bLanguageReset) m_wLanguage = wPrinterLanguage;
    return;
  }
  const INT nPlatform = GetHostPlatform();
  m_bAnsi = nPlatform == kUIPlatformAnsi;
  if (m_variant == BaseDlgVariant::kProfile) {
    // The language is read here, the setup's override applied as
    // GetCodePage does, without touching the code page.
    WORD wLanguage = wPrinterLanguage;
    PRINTER_SETUP* pSetup = m_pSetup ? m_pSetup : (pd ? pd->GetPrinterSetup() : nullptr);
    if (pSetup) {
      if (zv::fw::IsFixedUiLanguage(LOBYTE(wLanguage))) {
        pSetup->bUserSetChange = 0;
      } else if (pSetup->bUserSetChange) {
        wLanguage = LOWORD(pSetup->dwUserLangID);
      }
    }
    m_wLanguage = wLanguage;
  }
  UINT uFaceString = 0;
  m_font = ChooseModuleFont(m_variant, m_wLanguage, wPrinterLanguage, m_bVista, nPlatform, &uFaceString);
  if (m_font.bLanguageReset) m_wLanguage = wPrinterLanguage;
  if (m_bAnsi && uFaceString != 0 && pd) {
    WCHAR wszFace[zv::ui::kDlgTextChars];
    LoadDialogString(uFaceString, wszFace, zv::ui::kDlgTextChars);
    if (wszFace[0]) {
      CopyString(m_szNarrowFace, sizeof(m_szNarrowFace), wszFace);
      if (m_szNarrowFace[0]) m_font.pszNarrowFace = m_szNarrowFace;
    }
  }
}

HFONT BaseDlg::GetUIFont() {
  if (m_hUIFont) return m_hUIFont;
  zv::ui::DialogFontChoice ui;
  ui.pszFace = m_bVista ? zv::ui::kFaceSegoeUi : zv::ui::kFaceMicrosoftSansSerif;
  m_hUIFont = zv::ui::CreateDialogFont(ui, ScreenDpiY(nullptr));
  return m_hUIFont;
}

void BaseDlg::LoadDlgStrings(HWND hWnd, const zv::ui::DlgControlString* pControls, INT nControls,
                             const zv::ui::DlgCaptionString* pCaptions, INT nCaptions) {
  if (m_variant == BaseDlgVariant::kSecurity) {
    // Without the module's strings nothing is set.
    if (!OpenResourceHandler()) return;
    // The host, the language, the code page and the font again.
    GetCodePage();
    InitDialogFont();
  } else if (m_variant == BaseDlgVariant::kProfile) {
    InitDialogFont();
  }
  zv::ui::detail::DlgStringsPlan plan;
  plan.pPrinterData = GetPrinterData();
  if (m_variant == BaseDlgVariant::kSecurity) {
    plan.pfnLoadString = &LoadHandlerString;
    plan.pStringContext = m_pResHandler;
  }
  plan.bGrow = m_font.nPoints == 9;
  plan.phFont = &m_hSmallFont;
  plan.pfnMakeFont = &MakeSmallFont;
  // A font made on an ANSI host is the narrow one.
  const SmallFontContext context{&m_font, m_bAnsi};
  plan.pFontContext = &context;
  if (m_bAnsi) {
    plan.bNarrow = true;
    plan.uCodePage = m_uCodePage;
    plan.bConvert = m_variant == BaseDlgVariant::kProfile || m_uCodePage != 0;
    const bool bTemplateFont = zv::ui::KeepsTemplateFontForNarrowText(m_wLanguage);
    plan.bFontForControls = !bTemplateFont;
    if (m_variant == BaseDlgVariant::kSecurity) {
      plan.bMakeFont = !bTemplateFont;
      plan.bLog = false;
    }
  }
  if (m_variant == BaseDlgVariant::kProfile) plan.cchCaptionLimit = kResStringChars;
  zv::ui::detail::ApplyDlgStrings(hWnd, pControls, nControls, pCaptions, nCaptions, plan);
}

LPSTR BaseDlg::CopyString(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc, bool bForce) {
  if (m_variant == BaseDlgVariant::kProfile) {
    // Always through the code page (0: the ANSI one), silently.
    zv::ui::NarrowText(pszDst, cbDst, pszSrc, m_uCodePage, true);
    return pszDst;
  }
  if (!zv::ui::NarrowText(pszDst, cbDst, pszSrc, m_uCodePage, bForce || m_uCodePage != 0)) {
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
  }
  return pszDst;
}

LPWSTR BaseDlg::CopyString(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, bool bForce) {
  if (m_variant == BaseDlgVariant::kProfile) {
    zv::ui::WidenText(pszDst, std::min<size_t>(cchDst, zv::ui::kMaxConvertBytes), pszSrc, m_uCodePage, true);
    return pszDst;
  }
  const size_t cch = std::min<size_t>(cchDst, zv::ui::kDlgTextChars);
  if (!zv::ui::WidenText(pszDst, cch, pszSrc, m_uCodePage, bForce || m_uCodePage != 0)) {
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
  }
  return pszDst;
}

LPWSTR BaseDlg::CopyWideString(LPWSTR pszDst, size_t cchDst, LPCWSTR pszSrc) {
  if (!pszDst || cchDst == 0) return nullptr;
  size_t n = 0;
  if (pszSrc) {
    while (n + 1 < cchDst && pszSrc[n]) ++n;
    if (n > 0 && pszSrc[n] && pszSrc[n - 1] >= 0xD800 && pszSrc[n - 1] <= 0xDBFF) --n;
    std::copy(pszSrc, pszSrc + n, pszDst);
  }
  pszDst[n] = 0;
  return pszDst;
}

void BaseDlg::EnableDlgItem(HWND hDlg, INT nCtrlId) { zv::ui::EnableDlgItem(hDlg, nCtrlId); }
void BaseDlg::DisableDlgItem(HWND hDlg, INT nCtrlId) { zv::ui::DisableDlgItem(hDlg, nCtrlId); }
void BaseDlg::ShowDlgItem(HWND hDlg, INT nCtrlId) { zv::ui::ShowDlgItem(hDlg, nCtrlId); }
void BaseDlg::HideDlgItem(HWND hDlg, INT nCtrlId) { zv::ui::HideDlgItem(hDlg, nCtrlId); }
bool BaseDlg::GetDlgItemClientRect(HWND hDlg, INT nCtrlId, RECT* pRect) {
  return zv::ui::GetDlgItemClientRect(hDlg, nCtrlId, pRect);
}
void BaseDlg::MoveDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy) { zv::ui::MoveDlgItemBy(hDlg, nCtrlId, dx, dy); }
void BaseDlg::ResizeDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy) {
  zv::ui::ResizeDlgItemBy(hDlg, nCtrlId, dx, dy);
}

void BaseDlg::FitDlgItemToText(HWND hDlg, INT nCtrlId, INT nMargin) {
  HWND hCtrl = GetDlgItem(hDlg, nCtrlId);
  if (!hCtrl) return;
  char szText[60] = {};
  const int n = GetWindowTextA(hCtrl, szText, sizeof(szText));
  const int len = std::clamp(n, 0, static_cast<int>(sizeof(szText) - 1));
  HDC hdc = GetDC(hDlg);
  if (!hdc) return;
  HGDIOBJ hOld = nullptr;
  if (auto hFont = reinterpret_cast<HFONT>(SendMessageW(hCtrl, WM_GETFONT, 0, 0))) hOld = SelectObject(hdc, hFont);
  SIZE extent{};
  const BOOL bMeasured = GetTextExtentPoint32A(hdc, szText, len, &extent);
  if (hOld) SelectObject(hdc, hOld);
  ReleaseDC(hDlg, hdc);
  if (!bMeasured) return;
  RECT rc{};
  if (!GetWindowRect(hCtrl, &rc)) return;
  const INT cx = std::max(0, extent.cx * 3 / 4 + nMargin);
  SetWindowPos(hCtrl, nullptr, 0, 0, cx, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT BaseDlg::EstimateTextWidth(LPCSTR pszText, INT nLength) {
  if (!pszText) return 0;
  INT nWidth = 0;
  for (INT i = 0; i < nLength && pszText[i]; ++i) {
    const char c = pszText[i];
    if (c == 'I' || c == 'i' || c == 'l') {
      nWidth += 3;
    } else if (c == 'M' || c == 'W') {
      nWidth += 10;
    } else if (c >= 'A' && c <= 'Z') {
      nWidth += 8;
    } else if (c == 'm' || c == 'w') {
      nWidth += 8;
    } else if (c == 'r' || c == 't') {
      nWidth += 4;
    } else if (c >= 'a' && c <= 'z') {
      nWidth += 5;
    } else {
      nWidth += 6;
    }
  }
  return nWidth;
}

void BaseDlg::StripMnemonic(LPWSTR pszText) const {
  if (!pszText) return;
  if (m_bFarEast || IsFarEastLanguage(LOBYTE(m_wLanguage))) {
    // "Print(&P)" loses the whole group when it is closed.
    for (LPWSTR p = pszText; *p; ++p) {
      if (p[0] != u'(' || p[1] != u'&') continue;
      LPWSTR pClose = p + 2;
      while (*pClose && *pClose != u')') ++pClose;
      if (!*pClose) break;  // unclosed: only its "&" goes, below
      LPWSTR pTo = p;
      for (LPCWSTR pFrom = pClose + 1;; ++pFrom, ++pTo) {
        *pTo = *pFrom;
        if (!*pFrom) break;
      }
      return;
    }
  }
  LPWSTR pTo = pszText;
  for (LPCWSTR p = pszText; *p; ++p) {
    if (*p == u'&') {
      if (p[1] != u'&') continue;
      ++p;  // "&&" is a plain "&"
    }
    *pTo++ = *p;
  }
  *pTo = 0;
}

bool BaseDlg::ReLayOutControls(HWND hWnd, UINT uTemplateId) {
  if (auto pfn = Export<PFN_RELAYOUTDLG_CONTROLS>(HelpModule(), kReLayOutDlgControlsExport)) {
    pfn(hWnd, uTemplateId, m_pCtrlCollection);
  }
  return true;
}

bool BaseDlg::OnHelp(const HELPINFO* pHelpInfo, DWORD dwContext) {
  // No help on ANSI hosts: the profile dialogs ask the UI manager, the
  // security dialogs their printer data (whose platform 3 is the same host).
  if (m_variant == BaseDlgVariant::kProfile && GetHostPlatform() == kUIPlatformAnsi) return false;
  if (m_variant == BaseDlgVariant::kSecurity) {
    CApiPrinterData* pd = GetPrinterData();
    if (pd && pd->GetPlatform() == kUIPlatformAnsi) return false;
    if (LPCSTR pszTopic = SecurityHelpTopic(dwContext, pHelpInfo ? pHelpInfo->iCtrlId : 0)) {
      ShowHelpTopic(pHelpInfo ? static_cast<HWND>(pHelpInfo->hItemHandle) : m_hDlg, pszTopic);
    }
    return true;
  }
  if (!pHelpInfo) return true;
  if (auto pfn = Export<PFN_CALLBIGHELP>(HelpModule(), kCallBigHelpExport)) {
    pfn(pHelpInfo->hItemHandle, dwContext, pHelpInfo->iCtrlId, m_pCtrlCollection);
  }
  return true;
}

LPCSTR BaseDlg::SecurityHelpTopic(DWORD dwGroup, INT nCtrlId) {
  switch (dwGroup) {
    case 2717:
      return "64879.html";
    case 2502:
      return "12428.html";
    case 2504:
      switch (nCtrlId) {
        case 2527:
        case 2536:
        case 2537:
        case 2538:
        case 2542:
        case 2544:
          return "12428.html";
        default:
          return "59232.html";
      }
    default:
      return nullptr;
  }
}

bool BaseDlg::ShowHelpTopic(HWND /*hWnd*/, LPCSTR pszTopic) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  std::string folder;
  if (!AnsiDriverFolder(pd->GetDriverDirectory(), &folder)) {
    DebugPrint("BaseDlg::ShowHelpTopic(): the driver folder is not a usable path\n");
    return false;
  }
  DWORD dw190 = 0;
  if (m_pModelHeader) std::memcpy(&dw190, reinterpret_cast<const BYTE*>(m_pModelHeader) + 190, sizeof(dw190));
  // The printer data's names: "VQGK" or "VQGO", the language's letters
  // and "84.CHM"; English for byte 0.
  char szName[13];
  const std::string file = zv::ui::SelectChmHelpFile(
      (dw190 & (1u << 27)) != 0, LOBYTE(m_wLanguage), [&](const char* pszName) { return folder + pszName; }, szName);
  if (!pszTopic || !*pszTopic) return false;
  if (!IsPlainTopic(pszTopic)) {
    DebugPrint("BaseDlg::ShowHelpTopic(): not a help page name\n");
    return false;
  }
  if (zv::ui::ShowChmHelpTopic(pd, LOBYTE(m_wLanguage), pszTopic, file)) return true;
  return zv::ui::StartHtmlHelpViewer(file, pszTopic);
}

bool BaseDlg::OnContextHelp(WPARAM wParam, DWORD dwContext) {
  if (auto pfn = Export<PFN_CALLSMALLHELP>(HelpModule(), kCallSmallHelpExport)) {
    pfn(reinterpret_cast<HWND>(wParam), dwContext, m_pCtrlCollection);
  }
  return true;
}

INT BaseDlg::ShowMessage(HWND hWnd, UINT uTextId, UINT uCaptionId, UINT uStyle) {
  if (m_variant == BaseDlgVariant::kProfile) {
    WCHAR wszText[kResStringChars];
    WCHAR wszCaption[kResStringChars];
    CApiPrinterData* pd = GetPrinterData();
    zv::ui::LoadUiString(pd, uTextId, wszText, kResStringChars);
    zv::ui::LoadUiString(pd, uCaptionId, wszCaption, kResStringChars);
    const BYTE bLanguage = LOBYTE(m_wLanguage);
    if (bLanguage == 1 || bLanguage == 13) uStyle |= MB_RTLREADING | MB_RIGHT;
    if (!m_bAnsi) return MessageBoxW(hWnd, wszText, wszCaption, uStyle);
    // Room for every character of a double-byte code page.
    char szText[2 * kResStringChars];
    char szCaption[2 * kResStringChars];
    CopyString(szText, sizeof(szText), wszText);
    CopyString(szCaption, sizeof(szCaption), wszCaption);
    return MessageBoxA(hWnd, szText, szCaption, uStyle);
  }
  WCHAR wszText[kMessageTextChars];
  WCHAR wszCaption[kMessageCaptionChars];
  LoadDialogString(uTextId, wszText, kMessageTextChars);
  LoadDialogString(uCaptionId, wszCaption, kMessageCaptionChars);
  if (IsRTLLanguage()) uStyle |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(hWnd, wszText, wszCaption, uStyle);
}

bool BaseDlg::ShowContextHelp(HWND hWnd, LPARAM lParam, UINT uMsg, const DWORD* pIds) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  std::u16string file;
  if (LPCWSTR pszDir = pd->GetDriverDirectory()) file = pszDir;
  if (!file.empty() && file.back() != u'\\') file.push_back(u'\\');
  if (LPCWSTR pszHelp = pd->GetHelpFileName()) file += pszHelp;
  HWND hTarget = hWnd;
  const bool bWmHelp = uMsg == WM_HELP;
  if (bWmHelp) {
    const auto* pInfo = reinterpret_cast<const HELPINFO*>(lParam);
    if (!pInfo) return false;
    hTarget = static_cast<HWND>(pInfo->hItemHandle);
  }
  const auto dwData = reinterpret_cast<ULONG_PTR>(pIds);
  if (EndsWithNoCase(file, u".HLP")) {
    return WinHelpW(hTarget, file.c_str(), bWmHelp ? HELP_WM_HELP : HELP_CONTEXTMENU, dwData) != FALSE;
  }
  file += u"::/context.txt";
  HtmlHelpW(hTarget, file.c_str(), bWmHelp ? HH_TP_HELP_WM_HELP : HH_TP_HELP_CONTEXTMENU, dwData);
  return true;
}

bool BaseDlg::DrawPngInDlgItem(HWND hWnd, const PAINTSTRUCT* pPaint, UINT uPngId, INT nCtrlId) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pPaint || !pPaint->hdc || !m_hInstance) return false;
  RECT rcCtrl{};
  if (!GetDlgItemClientRect(hWnd, nCtrlId, &rcCtrl)) return false;
  const CxImage* pImage = m_pictures.Png(m_hInstance, uPngId);
  if (!pImage) return false;
  const CxImage& image = *pImage;
  const LONG w = static_cast<LONG>(image.GetWidth());
  const LONG h = static_cast<LONG>(image.GetHeight());
  const LONG cw = rcCtrl.right - rcCtrl.left;
  const LONG ch = rcCtrl.bottom - rcCtrl.top;
  if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return false;
  double f = 1.0;
  if (pd->IsHighDpiScreen()) {
    f = 1.5;
  } else if (pd->IsMediumDpiScreen()) {
    f = 1.25;
  }
  // Never beyond the control: the enlargement shrinks to fit, and a picture
  // larger than the control is clipped to it.
  f = std::max(1.0, std::min({f, static_cast<double>(cw) / w, static_cast<double>(ch) / h}));
  const LONG dw = std::min(cw, static_cast<LONG>(w * f));
  const LONG dh = std::min(ch, static_cast<LONG>(h * f));
  // The kit blends into a memory bitmap: the control's area is copied out,
  // drawn on and copied back.
  HDC hMem = CreateCompatibleDC(pPaint->hdc);
  if (!hMem) return false;
  HBITMAP hBmp = CreateCompatibleBitmap(pPaint->hdc, cw, ch);
  bool bDrawn = false;
  if (hBmp) {
    HGDIOBJ hOld = SelectObject(hMem, hBmp);
    BitBlt(hMem, 0, 0, cw, ch, pPaint->hdc, rcCtrl.left, rcCtrl.top, SRCCOPY);
    const RECT rcClip{0, 0, dw, dh};
    bDrawn = image.Draw(hMem, 0, 0, static_cast<long>(w * f), static_cast<long>(h * f), &rcClip, true) != 0;
    if (bDrawn) BitBlt(pPaint->hdc, rcCtrl.left, rcCtrl.top, dw, dh, hMem, 0, 0, SRCCOPY);
    SelectObject(hMem, hOld);
    DeleteObject(hBmp);
  }
  DeleteDC(hMem);
  if (bDrawn) zv::ui::NoteDraw(hWnd, nCtrlId, uPngId);
  return bDrawn;
}

bool BaseDlg::DrawBitmapInDlgItem(HWND hWnd, HDC hdc, UINT uBitmapId, INT nCtrlId) {
  if (!hdc || !m_hInstance) return false;
  RECT rcCtrl{};
  if (!GetDlgItemClientRect(hWnd, nCtrlId, &rcCtrl)) return false;
  auto hBmp = static_cast<HBITMAP>(LoadImageW(m_hInstance, MAKEINTRESOURCEW(uBitmapId), IMAGE_BITMAP, 0, 0, 0));
  if (!hBmp) return false;
  BITMAP bm{};
  GetObjectW(hBmp, sizeof(bm), &bm);
  // Centred, at least one pixel inside each edge (cut when it is larger).
  const LONG cw = std::max<LONG>(0, rcCtrl.right - rcCtrl.left - 2);
  const LONG ch = std::max<LONG>(0, rcCtrl.bottom - rcCtrl.top - 2);
  const LONG dw = std::min<LONG>(bm.bmWidth, cw);
  const LONG dh = std::min<LONG>(bm.bmHeight, ch);
  const LONG x = rcCtrl.left + 1 + (cw - dw) / 2;
  const LONG y = rcCtrl.top + 1 + (ch - dh) / 2;
  bool bDrawn = false;
  if (HDC hMem = CreateCompatibleDC(hdc)) {
    HGDIOBJ hOld = SelectObject(hMem, hBmp);
    bDrawn = BitBlt(hdc, x, y, dw, dh, hMem, (bm.bmWidth - dw) / 2, (bm.bmHeight - dh) / 2, SRCCOPY) != FALSE;
    SelectObject(hMem, hOld);
    DeleteDC(hMem);
  }
  DeleteObject(hBmp);
  if (bDrawn) zv::ui::NoteDraw(hWnd, nCtrlId, uBitmapId);
  return bDrawn;
}

void BaseDlg::AdjustComboDropWidth(HWND hDlg, INT nCtrlId) {
  HWND hCombo = GetDlgItem(hDlg, nCtrlId);
  if (!hCombo) return;
  const LRESULT nCount = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
  if (nCount <= 0) return;
  HDC hdc = GetDC(hCombo);
  if (!hdc) return;
  HGDIOBJ hOld = nullptr;
  if (auto hFont = reinterpret_cast<HFONT>(SendMessageW(hCombo, WM_GETFONT, 0, 0))) hOld = SelectObject(hdc, hFont);
  LONG nWidest = 0;
  std::u16string text;
  for (LRESULT i = 0; i < nCount; ++i) {
    const LRESULT len = SendMessageW(hCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0 || len > 0x7FFF) continue;
    text.assign(static_cast<size_t>(len) + 1, u'\0');
    const LRESULT got = SendMessageW(hCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    if (got < 0) continue;
    SIZE sz{};
    if (GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(std::min(got, len)), &sz)) {
      nWidest = std::max(nWidest, sz.cx);
    }
  }
  if (hOld) SelectObject(hdc, hOld);
  ReleaseDC(hCombo, hdc);
  // Room for the list's border and its scroll bar.
  const LONG nWanted = nWidest + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
  if (nWanted > SendMessageW(hCombo, CB_GETDROPPEDWIDTH, 0, 0)) {
    SendMessageW(hCombo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(nWanted), 0);
  }
}

bool BaseDlg::IsRTLLanguage() const { return zv::ui::IsRTLLanguage(m_wLanguage); }

bool BaseDlg::IsVistaLayoutLanguage() {
  if (CApiPrinterData* pd = GetPrinterData()) m_wLanguage = pd->GetLanguageId();
  return zv::ui::IsVistaLayoutLanguage(m_wLanguage);
}
