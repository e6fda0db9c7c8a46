#include "framework/ui/pdl_dlg.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "dialog_strings.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_fonts.h"
#include "framework/ui/help_files.h"
#include "framework/ui/ui_language.h"
#include "framework/ui_manager_api.h"
#include "platform/htmlhelp.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"

namespace {

// The narrow faces of the far-east languages in ANSI mode.
constexpr UINT kFaceStringJapanese = 1885;
constexpr UINT kFaceStringSimplifiedChinese = 1886;
constexpr UINT kFaceStringTraditionalChinese = 1887;
constexpr UINT kFaceStringKorean = 1888;

template <size_t N>
void SetFace(WCHAR (&dst)[N], LPCWSTR src) {
  size_t i = 0;
  for (; src[i] && i + 1 < N; ++i) dst[i] = src[i];
  dst[i] = 0;
}

template <size_t N>
void SetFace(char (&dst)[N], LPCSTR src) {
  size_t i = 0;
  for (; src[i] && i + 1 < N; ++i) dst[i] = src[i];
  dst[i] = 0;
}

struct SmallFontContext {
  const CApiPDLDlg* pDlg;
};

HFONT MakeSmallFont(HWND hWnd, const void* pContext) {
  const CApiPDLDlg* pDlg = static_cast<const SmallFontContext*>(pContext)->pDlg;
  HDC hdc = GetDC(hWnd);
  const INT nDpiY = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(hWnd, hdc);
  const int nHeight = -MulDiv(pDlg->GetFontPoints(), nDpiY, 72);
  if (pDlg->IsAnsiMode()) {
    return CreateFontA(nHeight, 0, 0, 0, 400, FALSE, FALSE, FALSE, pDlg->GetFontCharset(), OUT_TT_PRECIS,
                       CLIP_EMBEDDED, PROOF_QUALITY, 0, pDlg->GetFaceA());
  }
  return CreateFontW(nHeight, 0, 0, 0, 400, FALSE, FALSE, FALSE, pDlg->GetFontCharset(), OUT_TT_PRECIS,
                     CLIP_EMBEDDED, PROOF_QUALITY, 0, pDlg->GetFaceW());
}

}  // namespace

CApiPDLDlg::CApiPDLDlg()
    : m_uCodePage(zv::ui::NarrowingCodePage(GetACP())), m_bVista(zv::ui::IsWinVistaOrLater()) {
  SetFace(m_wszFace, zv::ui::kFaceMicrosoftSansSerif);
  SetFace(m_szFace, "Sans Serif");
}

CApiPDLDlg::~CApiPDLDlg() {
  if (m_hSmallFont) DeleteObject(m_hSmallFont);
  m_hSmallFont = nullptr;
}

INT CApiPDLDlg::OnCommand(HWND, WPARAM, LPARAM) { return 1; }

INT CApiPDLDlg::OnInitDialog(HWND hDlg, WPARAM, LPARAM) {
  m_hDlg = hDlg;
  return 1;
}

INT CApiPDLDlg::SaveSettings(WPARAM, LPARAM) { return 0; }

CApiPrinterData* CApiPDLDlg::GetPrinterData() const {
  return m_pCollection ? m_pCollection->GetPrinterData() : nullptr;
}

INT CApiPDLDlg::Init(HWND hDlg, HWND hParent, HINSTANCE hInstance, void* pPrivateData,
                     CApiCtrlSetCollection* pCollection) {
  m_hDlg = hDlg;
  m_hParent = hParent;
  m_hInstance = hInstance;
  m_pPrivateData = pPrivateData;
  m_pCollection = pCollection;
  if (CApiPrinterData* pd = GetPrinterData()) {
    m_pModelHeader = pd->GetModelHeader();
    m_pSetup = pd->GetPrinterSetup();
    m_pDevMode = pd->GetDevModeW();
  }
  CApiUIManager* pManager = pCollection ? pCollection->GetUIManager() : nullptr;
  m_bAnsi = pManager && pManager->GetPlatform() == kUIPlatformAnsi;
  InitDialogFont();
  m_bRightToLeft = IsRTLLanguage();
  return 1;
}

void CApiPDLDlg::InitDialogFont() {
  CApiPrinterData* pd = GetPrinterData();
  if (m_pSetup && m_pSetup->bUserSetChange) {
    m_wLanguage = LOWORD(m_pSetup->dwUserLangID);
  } else if (pd) {
    m_wLanguage = pd->GetLanguageId();
  }
  UINT uFaceString = 0;
  m_bCharset = zv::ui::kDefaultCharset;
  m_nPoints = 8;
  switch (LOBYTE(m_wLanguage)) {
    case 17:
      m_bCharset = zv::ui::kShiftJisCharset;
      m_nPoints = 9;
      SetFace(m_wszFace, u"Ms UI Gothic");
      SetFace(m_szFace, "Ms UI Gothic");
      uFaceString = kFaceStringJapanese;
      break;
    case 18:
      m_bCharset = zv::ui::kHangulCharset;
      m_nPoints = 9;
      SetFace(m_wszFace, u"Gulim");
      SetFace(m_szFace, "Gulim");
      uFaceString = kFaceStringKorean;
      break;
    case 192:
      m_bCharset = zv::ui::kGb2312Charset;
      m_nPoints = 9;
      SetFace(m_wszFace, u"Simsun");
      SetFace(m_szFace, "Simsun");
      uFaceString = kFaceStringSimplifiedChinese;
      break;
    case 193:
      m_bCharset = zv::ui::kBig5Charset;
      m_nPoints = 9;
      SetFace(m_wszFace, u"PMingliu");
      SetFace(m_szFace, "PMingliu");
      uFaceString = kFaceStringTraditionalChinese;
      break;
    default: {
      const bool bSegoe = m_bVista && (LOBYTE(m_wLanguage) == 9 || IsVistaLayoutLanguage());
      SetFace(m_wszFace, bSegoe ? zv::ui::kFaceSegoeUi : zv::ui::kFaceMicrosoftSansSerif);
      SetFace(m_szFace, bSegoe ? "Segoe UI" : "Sans Serif");
      break;
    }
  }
  if (m_bAnsi && uFaceString != 0 && pd) {
    WCHAR wszFace[zv::ui::kDlgTextChars];
    zv::ui::LoadUiString(pd, uFaceString, wszFace, zv::ui::kDlgTextChars);
    if (wszFace[0]) CopyString(m_szFace, sizeof(m_szFace), wszFace);
  }
}

void CApiPDLDlg::CreateSmallFont(HWND hWnd) {
  if (m_hSmallFont) return;
  SmallFontContext context{this};
  m_hSmallFont = MakeSmallFont(hWnd, &context);
}

void CApiPDLDlg::LoadDlgStrings(HWND hWnd, const zv::ui::DlgControlString* pControls, INT nControls,
                                const zv::ui::DlgCaptionString* pCaptions, INT nCaptions) {
  SmallFontContext context{this};
  zv::ui::detail::DlgStringsPlan plan;
  plan.pPrinterData = GetPrinterData();
  plan.bNarrow = m_bAnsi;
  plan.uCodePage = m_uCodePage;
  plan.bConvert = m_uCodePage != 0;
  plan.bGrow = m_nPoints == 9;
  plan.phFont = &m_hSmallFont;
  plan.pfnMakeFont = &MakeSmallFont;
  plan.pFontContext = &context;
  plan.bFontForControls = !m_bAnsi || !zv::ui::KeepsTemplateFontForNarrowText(m_wLanguage);
  zv::ui::detail::ApplyDlgStrings(hWnd, pControls, nControls, pCaptions, nCaptions, plan);
}

LPSTR CApiPDLDlg::CopyString(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc, bool bForce) {
  const bool bConvert = bForce || m_uCodePage != 0;
  if (!zv::ui::NarrowText(pszDst, cbDst, pszSrc, m_uCodePage, bConvert)) {
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
  }
  return pszDst;
}

LPWSTR CApiPDLDlg::CopyString(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, bool bForce) {
  const bool bConvert = bForce || m_uCodePage != 0;
  const size_t cch = cchDst < zv::ui::kDlgTextChars ? cchDst : zv::ui::kDlgTextChars;
  if (!zv::ui::WidenText(pszDst, cch, pszSrc, m_uCodePage, bConvert)) {
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
  }
  return pszDst;
}

bool CApiPDLDlg::IsRTLLanguage() const {
  const BYTE b = LOBYTE(m_wLanguage);
  return b == 1 || b == 13;
}

bool CApiPDLDlg::IsVistaLayoutLanguage() const { return zv::ui::IsVistaLayoutLanguage(m_wLanguage); }

namespace {

std::u16string DriverFolderOf(CApiPrinterData* pd) {
  LPCWSTR dir = pd ? pd->GetDriverDirectory() : nullptr;
  return dir ? std::u16string(dir) : std::u16string();
}

}  // namespace

bool CApiPDLDlg::OnContextHelp(HWND hControl, const DWORD* pHelpIds) {
  const std::u16string path = zv::ui::ChooseContextHelpPath(DriverFolderOf(GetPrinterData()), LOBYTE(m_wLanguage));
  if (path.empty() || !hControl) return false;
  WinHelpW(hControl, path.c_str(), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(pHelpIds));
  return true;
}

bool CApiPDLDlg::OnHelp(LPCSTR pszTopic) {
  CApiPrinterData* pd = GetPrinterData();
  const std::u16string dir = DriverFolderOf(pd);
  const std::u16string name =
      zv::ui::ChooseCompiledHelpFile(dir, LOBYTE(m_wLanguage), zv::ui::UsesSecondHelpSeries(m_pModelHeader));
  std::fill(std::begin(m_wszHelpFile), std::end(m_wszHelpFile), WCHAR{0});
  for (size_t i = 0; i < name.size() && i + 1 < std::size(m_wszHelpFile); ++i) m_wszHelpFile[i] = name[i];
  if (!pszTopic) return false;
  const std::u16string path = dir + name;
  std::vector<char> szPath(path.size() * 4 + 1, 0);
  CopyString(szPath.data(), szPath.size(), path.c_str(), true);
  if (pd && pd->ZvWebHelp(LOBYTE(m_wLanguage), pszTopic, szPath.data())) return true;
  const std::u16string topic = zv::Utf8ToUtf16(pszTopic);
  return HtmlHelpW(nullptr, path.c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(topic.c_str())) != nullptr;
}
