// The Watermark tab (watermark_page.h).
#include "watermark/watermark_page.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/page_list.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_module_api.h"
#include "platform/commctrl.h"
#include "platform/commctrl_updown.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "platform/wingdi_text.h"
#include "watermark/watermark_preview.h"

using namespace wmpage;

namespace {

constexpr UINT kStrCaption = 9;
constexpr UINT kStrOwnColour = 1878;
constexpr UINT kStrNoWatermark = 1839;
constexpr UINT kStrPredefined1 = 1910;
constexpr UINT kStrPredefined2 = 1911;
constexpr UINT kStrPredefined3 = 1913;
constexpr UINT kStrPredefinedJa = 1914;
constexpr UINT kStrDeleteQuestion = 1812;
constexpr UINT kStrDeleteCaption = 1813;
constexpr UINT kStrNoName = 1816;
constexpr UINT kStrNoContent = 1817;
constexpr UINT kStrNameExists = 1818;
constexpr UINT kStrNameReserved = 1819;
constexpr UINT kStrFormat = 9003;
constexpr UINT kStrSavePending = 9005;
constexpr UINT kStrBadPageList = 520;
constexpr UINT kStrPageModeFirst = 1806;
constexpr DWORD kHelpContext = 4503;
constexpr INT kPredefinedCount = 4;
constexpr INT kLanguageJapanese = 17;
constexpr BYTE kPdlClassNoWatermark = 4;
constexpr DWORD kSetupLockA = 0x800000;
constexpr DWORD kSetupLockB = 0x100000;
constexpr DWORD kPdMainPosterBit = 1u << 28;
constexpr DWORD kPosterOneTile = 0x00010001;
constexpr size_t kNameChars = kWMarkNameChars;

// Label control and its string.
constexpr struct {
  INT nCtrl;
  UINT uString;
} kLabels[] = {{1779, 1851}, {1061, 8999}, {1075, 1766}, {1040, 8991}, {1087, 9001}, {1074, 1805},
               {1057, 942},  {1058, 956},  {1095, 1852}, {1124, 1831}, {1127, 1832}, {1138, 9000},
               {1077, 8996}, {1078, 8997}, {1018, 815},  {1122, 1829}, {1132, 1854}, {1105, 1855},
               {1780, 8993}, {1130, 1855}, {1062, 3527}, {1019, 6230}, {1123, 8994}, {1020, 8995}};

// Every control the page enables or disables as a whole.
constexpr INT kEditControls[] = {kList,      kNew,        kDelete,      kBrowse,       kName,       kText,
                                 kImagePath, kFontSize,   kFontList,    kColorList,    kAngle,      kOffsetX,
                                 kOffsetY,   kManualPlacement, kFit,    kImageColor,   kImageScale, kOpacity,
                                 kRepeatCount, kRepeatSpacing, kCover};

void TrimBlanks(LPWSTR psz) {
  size_t n = 0;
  while (psz[n]) ++n;
  while (n > 0 && (psz[n - 1] == u' ' || psz[n - 1] == u'\t')) psz[--n] = 0;
  size_t lead = 0;
  while (psz[lead] == u' ' || psz[lead] == u'\t') ++lead;
  if (lead) std::memmove(psz, psz + lead, (n - lead + 1) * sizeof(WCHAR));
}

bool SameNoCase(LPCWSTR a, LPCWSTR b) {
  for (;; ++a, ++b) {
    WCHAR ca = *a, cb = *b;
    if (ca >= u'A' && ca <= u'Z') ca = static_cast<WCHAR>(ca - u'A' + u'a');
    if (cb >= u'A' && cb <= u'Z') cb = static_cast<WCHAR>(cb - u'A' + u'a');
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

bool SameExact(LPCWSTR a, LPCWSTR b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

template <size_t N>
void CopyWide(WCHAR (&dst)[N], LPCWSTR src) {
  size_t i = 0;
  for (; i + 1 < N && src && src[i]; ++i) dst[i] = src[i];
  for (; i < N; ++i) dst[i] = 0;
}


}  // namespace

ApiControlSetWatermark::ApiControlSetWatermark() = default;

ApiControlSetWatermark::~ApiControlSetWatermark() {
  m_pStore.reset();
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  if (m_hHolder && IsWindow(m_hHolder)) DestroyWindow(m_hHolder);
}

CApiPrinterData* ApiControlSetWatermark::PrinterData() const {
  return m_pHost ? m_pHost->GetPrinterData() : nullptr;
}

// The templates' module: the one the host gave, else the printer data's
// resource module (loaded with its first string).
HINSTANCE ApiControlSetWatermark::ResourceInstance() {
  if (m_hResource) return m_hResource;
  CApiPrinterData* pData = PrinterData();
  if (!pData) return nullptr;
  if (!pData->GetResourceModule()) {
    WCHAR sz[260];
    char narrow[260];
    LoadResString(kStrCaption, sz, narrow);
  }
  return pData->GetResourceModule();
}

void ApiControlSetWatermark::GetSize(SIZE* pSize) {
  if (!pSize) return;
  pSize->cx = pSize->cy = 0;
  HINSTANCE hRes = ResourceInstance();
  // The page is made under a hidden popup of its own until the sheet shows
  // it (a child page needs a parent).
  if (!m_hWnd && hRes && !m_hHolder)
    m_hHolder = CreateWindowExW(WS_EX_TOOLWINDOW, u"Static", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                nullptr);
  if (!m_hWnd && hRes && m_hHolder)
    m_hWnd = CreateDialogParamW(hRes, MAKEINTRESOURCEW(kTemplateId), m_hHolder, PageProc,
                                reinterpret_cast<LPARAM>(this));
  RECT rc{};
  if (m_hWnd && GetWindowRect(m_hWnd, &rc)) {
    pSize->cx = rc.right - rc.left;
    pSize->cy = rc.bottom - rc.top;
  }
}

void ApiControlSetWatermark::GetDefaultExtent(SIZE* pExtent) {
  if (!pExtent) return;
  pExtent->cx = 155;
  pExtent->cy = 150;
}

void ApiControlSetWatermark::SetPosition(INT x, INT y) {
  m_x = x;
  m_y = y;
}

void ApiControlSetWatermark::SetPageIndex(INT nPageIndex, INT nSubIndex) {
  m_nPageIndex = nPageIndex;
  m_nSubIndex = nSubIndex;
}

INT ApiControlSetWatermark::SetPluginData(DWORD dwId, const void* pData, INT cbData) {
  if ((dwId != 0 && dwId != kBlockIdWatermark) || cbData != 4 || !pData) return -1;
  // The data is the resource module's instance handle.
  std::uint32_t value = 0;
  std::memcpy(&value, pData, sizeof(value));
  m_hResource = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(value));
  return 8;
}

bool ApiControlSetWatermark::LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) {
  if (!pszWide || !pszNarrow) return false;
  pszWide[0] = 0;
  pszNarrow[0] = 0;
  if (CApiPrinterData* pData = PrinterData()) pData->GetString(nStringId, pszWide, 260, nullptr, 0);
  pszWide[259] = 0;
  WideCharToMultiByte(CP_ACP, 0, pszWide, -1, pszNarrow, 260, nullptr, nullptr);
  pszNarrow[259] = 0;
  return true;
}

bool ApiControlSetWatermark::Show(HWND hParent) {
  if (hParent) {
    m_bInitialised = false;
    if (m_hWnd && !IsWindow(m_hWnd)) m_hWnd = nullptr;
    if (m_hWnd) {
      SetParent(m_hWnd, hParent);
    } else {
      HINSTANCE hRes = ResourceInstance();
      m_hWnd = CreateDialogParamW(hRes, MAKEINTRESOURCEW(kTemplateId), hParent, PageProc,
                                  reinterpret_cast<LPARAM>(this));
      if (!m_hWnd) return false;
    }
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowPos(m_hWnd, nullptr, m_x, m_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    InitPage();
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
  }
  InitPage();
  if (!m_hWnd) return false;
  ShowWindow(m_hWnd, SW_HIDE);
  return true;
}

bool ApiControlSetWatermark::TakeViews() {
  CApiPrinterData* pData = PrinterData();
  if (!pData) return false;
  m_pDevMode = pData->GetDevModeW();
  m_pMain = reinterpret_cast<PDMAIN*>(pData->GetMainPrivateData());
  m_pSetup = pData->GetPrinterSetup();
  return m_pDevMode && m_pMain && m_pSetup;
}

// The working copy is the DEVMODE's block; without a block there is none.
bool ApiControlSetWatermark::LoadWorkingBlock() {
  CApiPrinterData* pData = PrinterData();
  if (!pData) return false;
  PrivateBlockHeader* pBlock = pData->FindPrivateBlock(kBlockIdWatermark, 0);
  if (!pBlock) return false;
  PrivateBlockHeader h;
  std::memcpy(&h, pBlock, sizeof(h));
  if (h.dwSize < sizeof(WatermarkBlock)) return false;
  if (!m_pWorking) m_pWorking = std::make_unique<WatermarkBlock>();
  std::memcpy(m_pWorking.get(), pBlock, sizeof(WatermarkBlock));
  return true;
}

void ApiControlSetWatermark::SetLabelTexts() {
  for (const auto& l : kLabels) {
    WCHAR sz[400] = {};
    if (CApiPrinterData* pData = PrinterData()) pData->GetString(l.uString, sz, 400, nullptr, 0);
    sz[399] = 0;
    SetDlgItemTextW(m_hWnd, l.nCtrl, sz);
  }
}

void ApiControlSetWatermark::InitPage() {
  if (m_bInitialised || !m_hWnd) return;
  SetLabelTexts();
  SendDlgItemMessageW(m_hWnd, kName, EM_LIMITTEXT, kNameChars - 1, 0);
  SendDlgItemMessageW(m_hWnd, kText, EM_LIMITTEXT, kNameChars - 1, 0);
  SendDlgItemMessageW(m_hWnd, kImagePath, EM_LIMITTEXT, kWMarkImagePathChars - 1, 0);
  if (!TakeViews() || !LoadWorkingBlock()) return;
  CApiPrinterData* pData = PrinterData();
  m_bClient = pData->IsThisClient();
  m_pStore = std::make_unique<CWMarkLinkFromToReg>(pData, &m_pMain->header, 0);
  if (!m_pStore->LoadList()) DebugPrint("ApiControlSetWatermark: the watermark list did not load\n");
  m_pWorking->dwReserved144 = 0;
  m_bMayChange = m_bState != 0 || pData->HasWritePermission();
  ShowWindow(GetDlgItem(m_hWnd, kDefault), m_bState ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(m_hWnd, kHelp), SW_HIDE);
  FillFixedLists();
  RefreshPage(false);
  RefreshAllFields();
  UpdateControlStates();
  UpdatePageModeControls();
  SetFocus(GetDlgItem(m_hWnd, kList));
  if (HMODULE hRes = pData->GetResourceModule()) {
    if (auto pfn = reinterpret_cast<PFN_RELAYOUTDLG_CONTROLS>(GetProcAddress(hRes, kReLayOutDlgControlsExport)))
      pfn(m_hWnd, kTemplateId, m_pHost);
  }
  m_bInitialised = true;
}

void ApiControlSetWatermark::FillFixedLists() {
  HWND hModes = GetDlgItem(m_hWnd, kPageMode);
  SendMessageW(hModes, CB_RESETCONTENT, 0, 0);
  for (INT i = 0; i < 4; ++i) {
    WCHAR sz[260];
    char narrow[260];
    LoadResString(kStrPageModeFirst + static_cast<UINT>(i), sz, narrow);
    // The mnemonic marks are not shown.
    WCHAR* w = sz;
    for (const WCHAR* r = sz; *r; ++r)
      if (*r != u'&') *w++ = *r;
    *w = 0;
    const LRESULT n = SendMessageW(hModes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    if (n >= 0) SendMessageW(hModes, CB_SETITEMDATA, static_cast<WPARAM>(n), i);
  }
}

void ApiControlSetWatermark::RefreshPage(bool bFull) {
  if (!m_pWorking) return;
  m_bOn = m_pWorking->Enabled != 0;
  if (m_pSetup && m_pSetup->bPdlId == kPdlClassNoWatermark) {
    m_bOn = false;
    EnableWindow(GetDlgItem(m_hWnd, kList), FALSE);
  }
  if (bFull) {
    if (!TakeViews()) return;
    if (!m_pWorking && !LoadWorkingBlock()) return;
    if (m_pStore) {
      m_pStore->FreeList();
      m_pStore->LoadList();
    }
  }
  SendDlgItemMessageW(m_hWnd, kPageList, EM_LIMITTEXT, kPageListChars, 0);
  FillWatermarkList();
  if (m_pStore) m_pStore->FixColours();
  CheckDlgButton(m_hWnd, kCover, m_pWorking->OnCover ? BST_CHECKED : BST_UNCHECKED);
  if (!m_bMayChange) {
    for (INT id : {1074, kList, kNew, kDelete, 1008, kPageModeLabel, kPageMode, kPageList, kPageListLabel, kCover})
      EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
  }
  if (bFull) m_bFirstLoad = false;
}

void ApiControlSetWatermark::DevModeChanged(CApiPrinterData* pPrinterData) {
  if (!m_pHost || !pPrinterData) return;
  m_pMain = reinterpret_cast<PDMAIN*>(pPrinterData->GetMainPrivateData());
  m_pDevMode = pPrinterData->GetDevModeW();
  if (!m_pMain || !m_pDevMode) return;
  if (m_pStore) {
    m_pStore->FreeList();
    m_pStore->LoadList();
  }
  if (m_pWorking && m_hWnd) RefreshPage(false);
}

bool ApiControlSetWatermark::Activate(UINT /*nCtrlId*/) {
  if (!TakeViews() || !m_pWorking) return true;
  RefreshPage(true);
  RefreshAllFields();
  UpdateControlStates();
  UpdatePageModeControls();
  InvalidatePreview();
  return true;
}

bool ApiControlSetWatermark::CheckPageListEdit() {
  if (!m_pWorking || !m_pWorking->Enabled || m_pWorking->PageMode != 3) return true;
  char sz[41] = {};
  GetDlgItemTextA(m_hWnd, kPageList, sz, 41);
  sz[40] = 0;
  if (CheckPageList(sz)) return true;
  MessageBeep(0);
  Message(kStrBadPageList, kStrCaption, MB_OK | MB_ICONWARNING);
  HWND hEdit = GetDlgItem(m_hWnd, kPageList);
  SetFocus(hEdit);
  SendMessageW(hEdit, EM_SETSEL, 0, -1);
  return false;
}

bool ApiControlSetWatermark::DeActivate(UINT /*nCtrlId*/) {
  if (!m_pWorking || !m_pStore) return false;
  return CheckPageListEdit();
}

bool ApiControlSetWatermark::ReadTrimmed(INT nCtrlId, LPWSTR pszText, INT cch) {
  pszText[0] = 0;
  GetDlgItemTextW(m_hWnd, nCtrlId, pszText, cch);
  pszText[cch - 1] = 0;
  TrimBlanks(pszText);
  return pszText[0] != 0;
}

// The name must be set, and a text or an image named.
bool ApiControlSetWatermark::CheckEditsBeforeSave() {
  WCHAR szName[kNameChars + 1], szText[kNameChars + 1], szPath[kWMarkImagePathChars + 1];
  if (!ReadTrimmed(kName, szName, kNameChars + 1)) {
    Message(kStrNoName, kStrCaption, MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, kName));
    return false;
  }
  const bool bText = ReadTrimmed(kText, szText, kNameChars + 1);
  const bool bPath = ReadTrimmed(kImagePath, szPath, kWMarkImagePathChars + 1);
  if (!bText && !bPath) {
    Message(kStrNoContent, kStrCaption, MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, (m_pCurrent && m_pCurrent->bImage) ? kImagePath : kText));
    return false;
  }
  return true;
}

INT ApiControlSetWatermark::AskSavePending(UINT uStyle) {
  WCHAR szFormat[260], szArg[260], szCaption[260], szText[520];
  char narrow[260];
  LoadResString(kStrFormat, szFormat, narrow);
  LoadResString(kStrSavePending, szArg, narrow);
  LoadResString(kStrCaption, szCaption, narrow);
  // The format takes the question as its one argument.
  size_t o = 0;
  for (const WCHAR* p = szFormat; *p && o + 1 < 520; ++p) {
    if (p[0] == u'%' && p[1] == u's') {
      for (const WCHAR* a = szArg; *a && o + 1 < 520; ++a) szText[o++] = *a;
      ++p;
    } else {
      szText[o++] = *p;
    }
  }
  szText[o] = 0;
  return MessageBoxW(m_hWnd, szText, szCaption, uStyle | MB_ICONWARNING);
}

bool ApiControlSetWatermark::CanApply() {
  if (!m_pWorking) return false;
  CApiPrinterData* pData = PrinterData();
  if (!pData) return false;
  if (m_pWorking->Enabled && m_pCurrent) {
    if (m_bNewPending || IsWindowEnabled(GetDlgItem(m_hWnd, kSave))) {
      if (!CheckEditsBeforeSave()) return false;
      if (AskSavePending(MB_YESNO) != IDYES) return true;
      if (!SaveWatermark()) return false;
    }
    if (m_pCurrent) {
      const WatermarkRecord& d = *m_pCurrent;
      WatermarkBlock& w = *m_pWorking;
      CopyWide(w.Text, d.szText);
      std::memcpy(w.FontName, d.szFontName, sizeof(w.FontName));
      w.FontName[sizeof(w.FontName) - 1] = 0;
      w.Color = d.crColor;
      w.FontStyle = d.dwValue292;
      w.FontSize = static_cast<SHORT>(d.dwSize);
      w.OffsetX = static_cast<SHORT>(d.dwValue304);
      w.OffsetY = static_cast<SHORT>(d.dwValue308);
      w.Angle = static_cast<SHORT>(d.nAngle);
      w.RepeatCount = static_cast<SHORT>(d.dwValue324);
      w.RepeatSpacing = static_cast<SHORT>(d.dwLength);
      w.Centered = d.bWorking;
      w.ExtraFlag = d.bAngleFollowsPaper;
      w.IsImage = d.bImage;
      CopyWide(w.ImagePath, d.szImagePath);
      w.ImageColor = static_cast<INT>(d.dwChoiceIndex);
      w.ImageScale = static_cast<INT>(d.dwValue936);
      w.ImageFit = d.bFlag940;
      w.ImageOpacity = static_cast<INT>(d.dwValue944);
      if (m_pMain) {
        m_pMain->nWatermarkTextWidth = m_cxText;
        m_pMain->nWatermarkTextHeight = m_cyText;
      }
    }
  }
  DEVMODEW* pDevMode = pData->GetDevModeW();
  PrivateBlockHeader* pBlock = pDevMode ? pData->FindPrivateBlockById(pDevMode, kBlockIdWatermark) : nullptr;
  if (pBlock) {
    PrivateBlockHeader h;
    std::memcpy(&h, pBlock, sizeof(h));
    // Never past the block nor the DEVMODE's private area.
    const DWORD cb = std::min({h.dwSize, static_cast<DWORD>(sizeof(WatermarkBlock)),
                               BytesLeftInPrivateArea(pDevMode, pBlock)});
    std::memcpy(reinterpret_cast<BYTE*>(pBlock) + sizeof(PrivateBlockHeader),
                reinterpret_cast<const BYTE*>(m_pWorking.get()) + sizeof(PrivateBlockHeader),
                cb > sizeof(PrivateBlockHeader) ? cb - sizeof(PrivateBlockHeader) : 0);
  }
  if (m_pWorking->Enabled && pDevMode) {
    if (PrivateBlockHeader* pPoster = pData->FindPrivateBlockById(pDevMode, kBlockIdPoster)) {
      PrivateBlockHeader h;
      std::memcpy(&h, pPoster, sizeof(h));
      if (h.dwSize >= sizeof(PosterBlock) && BytesLeftInPrivateArea(pDevMode, pPoster) >= sizeof(PosterBlock)) {
        auto* pp = reinterpret_cast<PosterBlock*>(pPoster);
        pp->dwTiling = kPosterOneTile;
        pp->dwTileCount = 1;
        if (m_pMain) m_pMain->dwFlags &= ~kPdMainPosterBit;
      }
    }
  }
  if (!(pData->IsThisClient() && pData->GetPlatform() == 1) && m_pStore) {
    if (!m_pStore->SaveList()) DebugPrint("ApiControlSetWatermark: the watermark list was not saved\n");
  }
  return true;
}

bool ApiControlSetWatermark::OnApply() {
  if (!CheckPageListEdit()) return false;
  if (m_bPluginChanged) {
    if (CApiPrinterData* pData = PrinterData()) {
      const DWORD one = 1;
      if (!pData->SetUserReg("Zv_IsPluginChanged", &one, REG_DWORD, sizeof(one)))
        DebugPrint("ApiControlSetWatermark: Zv_IsPluginChanged was not written\n");
    }
  }
  return true;
}

// The ID-tracking password lock is not offered on this page: nothing to
// unlock.
bool ApiControlSetWatermark::CheckControlAccess(HWND /*hControl*/) { return true; }

INT ApiControlSetWatermark::Message(UINT uTextId, UINT uCaptionId, UINT uStyle) {
  WCHAR szText[260], szCaption[260];
  char narrow[260];
  LoadResString(uTextId, szText, narrow);
  LoadResString(uCaptionId, szCaption, narrow);
  return MessageBoxW(m_hWnd, szText, szCaption, uStyle);
}

void ApiControlSetWatermark::PredefinedName(INT nIndex, LPWSTR pszName) {
  char narrow[260];
  CApiPrinterData* pData = PrinterData();
  WORD wLanguage = pData ? pData->GetLanguageId() : 0;
  if (m_pSetup && m_pSetup->bUserSetChange) wLanguage = LOWORD(m_pSetup->dwUserLangID);
  const bool bJapanese = LOBYTE(wLanguage) == kLanguageJapanese;
  switch (nIndex) {
    case 0:
    case 1: {
      LoadResString((nIndex == 1 && bJapanese) ? kStrPredefinedJa : kStrPredefined1, pszName, narrow);
      if (!bJapanese) {
        size_t n = 0;
        while (pszName[n]) ++n;
        if (n + 2 < 260) {
          pszName[n] = u' ';
          pszName[n + 1] = nIndex == 0 ? u'1' : u'2';
          pszName[n + 2] = 0;
        }
      }
      break;
    }
    case 2:
      LoadResString(kStrPredefined2, pszName, narrow);
      break;
    default:
      LoadResString(kStrPredefined3, pszName, narrow);
      break;
  }
}

void ApiControlSetWatermark::FillWatermarkList() {
  if (!m_pWorking || !m_pHost || !m_hWnd) return;
  HWND hList = GetDlgItem(m_hWnd, kList);
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  WCHAR sz[260];
  char narrow[260];
  LoadResString(kStrNoWatermark, sz, narrow);
  SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
  INT nSelect = 0;
  bool bByName = false;
  const INT nCount = m_pStore ? static_cast<INT>(m_pStore->GetCount()) : 0;
  for (INT i = nCount - 1; i >= 0; --i) {
    WatermarkNode* pNode = m_pStore->GetAt(i);
    if (!pNode) continue;
    if (i < kPredefinedCount)
      PredefinedName(i, sz);
    else
      CopyWide(*reinterpret_cast<WCHAR(*)[kNameChars]>(sz), pNode->record.szName);
    const LRESULT nItem = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    if (nItem < 0) return;
    WCHAR szBlockName[kNameChars];
    CopyWide(szBlockName, m_pWorking->Name);
    if (SameExact(sz, szBlockName) || SameExact(pNode->record.szName, szBlockName)) {
      nSelect = static_cast<INT>(nItem);
      bByName = true;
    } else if (!bByName && i < kPredefinedCount && static_cast<DWORD>(i) == m_pWorking->ListIndex &&
               nSelect == 0) {
      nSelect = static_cast<INT>(nItem);
    }
  }
  if (!m_bOn) nSelect = 0;
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0);
  m_nPrevItem = nSelect;
  SelectWatermark(nSelect);
}

INT ApiControlSetWatermark::FindWatermarkIndex(LPCWSTR pszName) {
  if (!m_pStore || !pszName) return -1;
  const INT nCount = static_cast<INT>(m_pStore->GetCount());
  for (INT i = 0; i < nCount; ++i) {
    WatermarkNode* pNode = m_pStore->GetAt(i);
    if (!pNode) continue;
    if (SameNoCase(pNode->record.szName, pszName)) return i;
    // The predefined ones are found by the names the list shows as well.
    if (i < kPredefinedCount) {
      WCHAR sz[260];
      PredefinedName(i, sz);
      if (SameNoCase(sz, pszName)) return i;
    }
  }
  return -1;
}

void ApiControlSetWatermark::SelectWatermark(INT nItem) {
  if (!m_pWorking) return;
  if (nItem <= 0) {
    m_bOn = false;
    m_pWorking->Enabled = 0;
    m_pCurrent = nullptr;
    return;
  }
  m_bOn = true;
  m_pWorking->Enabled = 1;
  WCHAR sz[kNameChars + 1] = {};
  HWND hList = GetDlgItem(m_hWnd, kList);
  if (SendMessageW(hList, CB_GETLBTEXTLEN, static_cast<WPARAM>(nItem), 0) <= static_cast<LRESULT>(kNameChars))
    SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(sz));
  sz[kNameChars] = 0;
  if (m_bNewPending && nItem == 1) {
    m_pCurrent = &m_pending;
  } else {
    const INT nIndex = FindWatermarkIndex(sz);
    WatermarkNode* pNode = (nIndex >= 0 && m_pStore) ? m_pStore->GetAt(nIndex) : nullptr;
    if (!pNode) {
      m_pCurrent = nullptr;
      return;
    }
    m_nStoreIndex = nIndex;
    m_pWorking->ListIndex = static_cast<DWORD>(nIndex);
    m_pCurrent = &pNode->record;
  }
  CopyWide(m_pWorking->Name, sz);
  m_cxText = m_cyText = 0;
  if (!m_pCurrent->bImage)
    CWMSettings::MeasureText(PrinterData(), m_pCurrent, m_pDevMode, m_pMain ? &m_pMain->header : nullptr, &m_cxText,
                             &m_cyText);
}

INT ApiControlSetWatermark::NewWatermark() {
  if (!m_pStore) return 0;
  if (m_bNewPending) {
    if (!CheckEditsBeforeSave()) return 0;
    const INT nAnswer = AskSavePending(MB_YESNOCANCEL);
    if (nAnswer == IDYES) {
      if (!SaveWatermark()) return 1;
    } else if (nAnswer == IDNO) {
      DeleteWatermark(true);
      return 0;
    } else {
      SetFocus(GetDlgItem(m_hWnd, kList));
      return 0;
    }
  }
  CWMSettings settings(PrinterData());
  settings.MakeDefaultDefinition(PrinterData(), m_pMain ? &m_pMain->header : nullptr);
  m_pending = *settings.GetRecord();
  WCHAR szBase[kNameChars];
  CopyWide(szBase, m_pending.szName);
  WCHAR szName[kNameChars] = {};
  for (INT n = 1; n <= 20; ++n) {
    char narrowBase[kNameChars * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, szBase, -1, narrowBase, sizeof(narrowBase), nullptr, nullptr);
    char narrow[kNameChars * 3 + 8];
    std::snprintf(narrow, sizeof(narrow), "%s_%02d", narrowBase, n);
    WCHAR szTry[kNameChars + 8] = {};
    MultiByteToWideChar(CP_UTF8, 0, narrow, -1, szTry, kNameChars);
    szTry[kNameChars - 1] = 0;
    if (FindWatermarkIndex(szTry) < 0) {
      CopyWide(szName, szTry);
      break;
    }
  }
  if (!szName[0]) return 0;
  CopyWide(m_pending.szName, szName);
  HWND hList = GetDlgItem(m_hWnd, kList);
  SendMessageW(hList, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(szName));
  m_bNewPending = true;
  SendMessageW(hList, CB_SETCURSEL, 1, 0);
  m_nPrevItem = 1;
  m_nStoreIndex = 1;
  m_pCurrent = &m_pending;
  m_bOn = true;
  m_pWorking->Enabled = 1;
  CopyWide(m_pWorking->Name, szName);
  UpdateControlStates();
  UpdatePageModeControls();
  RefreshAllFields();
  EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
  HWND hName = GetDlgItem(m_hWnd, kName);
  SetFocus(hName);
  SendMessageW(hName, EM_SETSEL, 0, -1);
  MarkChanged();
  return 1;
}

INT ApiControlSetWatermark::SaveWatermark() {
  if (!m_pCurrent || !m_pStore) return 0;
  WCHAR szOld[kNameChars + 1] = {};
  HWND hList = GetDlgItem(m_hWnd, kList);
  const LRESULT nSel = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  if (nSel >= 0 && SendMessageW(hList, CB_GETLBTEXTLEN, static_cast<WPARAM>(nSel), 0) <= static_cast<LRESULT>(kNameChars))
    SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(nSel), reinterpret_cast<LPARAM>(szOld));
  WCHAR szName[kNameChars + 1], szText[kNameChars + 1], szPath[kWMarkImagePathChars + 1];
  const bool bName = ReadTrimmed(kName, szName, kNameChars + 1);
  m_bUpdate = false;
  SetDlgItemTextW(m_hWnd, kName, szName);
  m_bUpdate = true;
  if (!bName) {
    Message(kStrNoName, kStrCaption, MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, kName));
    return 0;
  }
  const bool bText = ReadTrimmed(kText, szText, kNameChars + 1);
  const bool bPath = ReadTrimmed(kImagePath, szPath, kWMarkImagePathChars + 1);
  if (bPath)
    CopyWide(m_pCurrent->szImagePath, szPath);
  else
    CopyWide(m_pCurrent->szText, szText);
  if (!bText && !bPath) {
    Message(kStrNoContent, kStrCaption, MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, m_pCurrent->bImage ? kImagePath : kText));
    return 0;
  }
  const INT nFound = FindWatermarkIndex(szName);
  if (nFound < 0 || (SameExact(szName, szOld) && !m_bNewPending)) {
    const INT r = CommitWatermark(false);
    EnableWindow(GetDlgItem(m_hWnd, kSave), FALSE);
    return r ? 1 : 0;
  }
  WatermarkNode* pOther = m_pStore->GetAt(nFound);
  const bool bShared = m_bClient && pOther && pOther->bUser == 0;
  if (nFound < kPredefinedCount || bShared) {
    Message(kStrNameReserved, kStrCaption, MB_OK | MB_ICONWARNING);
    RefreshAllFields();
    HWND hName = GetDlgItem(m_hWnd, kName);
    SetFocus(hName);
    SendMessageW(hName, EM_SETSEL, 0, -1);
    return 0;
  }
  const INT nAnswer = Message(kStrNameExists, kStrCaption, MB_YESNOCANCEL | MB_ICONWARNING);
  if (nAnswer == IDYES) {
    CommitWatermark(true);
    EnableWindow(GetDlgItem(m_hWnd, kSave), FALSE);
    return 1;
  }
  if (nAnswer == IDNO) {
    SetDlgItemTextW(m_hWnd, kName, m_pCurrent->szName);
    if (m_bNewPending) CommitWatermark(false);
    return 1;
  }
  HWND hName = GetDlgItem(m_hWnd, kName);
  SetFocus(hName);
  SendMessageW(hName, EM_SETSEL, 0, -1);
  return 0;
}

INT ApiControlSetWatermark::CommitWatermark(bool bReplace) {
  if (!m_pCurrent || !m_hWnd || !m_pWorking || !m_pStore) return 0;
  WCHAR szOld[kNameChars];
  CopyWide(szOld, m_pCurrent->szName);
  WCHAR szNew[kNameChars + 1] = {};
  GetDlgItemTextW(m_hWnd, kName, szNew, kNameChars + 1);
  szNew[kNameChars - 1] = 0;
  WatermarkRecord copy = *m_pCurrent;
  CopyWide(copy.szName, szNew);
  HWND hList = GetDlgItem(m_hWnd, kList);
  LRESULT nItem = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  if (bReplace) {
    m_pStore->RemoveByName(szNew);
    const LRESULT nCount = SendMessageW(hList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 1; i < nCount - kPredefinedCount; ++i) {
      if (i == nItem) continue;
      WCHAR sz[kNameChars + 1] = {};
      if (SendMessageW(hList, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) > static_cast<LRESULT>(kNameChars)) continue;
      SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(sz));
      if (SameNoCase(sz, szNew)) {
        SendMessageW(hList, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
        if (i < nItem) --nItem;
        break;
      }
    }
  }
  const BYTE bUser = m_bClient ? 1 : 0;
  if (m_bNewPending) {
    if (!m_pStore->AddTail(&copy, bUser)) return 0;
    nItem = 1;
  } else if (!m_pStore->Replace(szOld, &copy, bUser)) {
    return 0;
  }
  CopyWide(m_pWorking->Name, szNew);
  m_bOn = true;
  m_pWorking->Enabled = 1;
  if (nItem < 1) nItem = 1;
  SendMessageW(hList, CB_DELETESTRING, static_cast<WPARAM>(nItem), 0);
  SendMessageW(hList, CB_INSERTSTRING, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(szNew));
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
  m_bNewPending = false;
  m_nPrevItem = static_cast<INT>(nItem);
  SelectWatermark(static_cast<INT>(nItem));
  RefreshAllFields();
  UpdateControlStates();
  return 1;
}

void ApiControlSetWatermark::DeleteWatermark(bool bDrop) {
  if (!m_pCurrent || !m_pStore || !m_pWorking) return;
  if (m_pStore->GetCount() == 0 && !bDrop) return;
  HWND hList = GetDlgItem(m_hWnd, kList);
  const LRESULT nItem = bDrop ? 1 : SendMessageW(hList, CB_GETCURSEL, 0, 0);
  const LRESULT nCount = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  if (nItem <= 0 || m_pCurrent->bFlag335 || nItem >= nCount - kPredefinedCount) return;
  if (!bDrop && Message(kStrDeleteQuestion, kStrDeleteCaption, MB_YESNO | MB_ICONWARNING) != IDYES) return;
  if (!(bDrop && m_bNewPending) && m_pStore->FindNode(m_pCurrent->szName)) m_pStore->RemoveByName(m_pCurrent->szName);
  m_bOn = false;
  m_pWorking->Enabled = 0;
  m_nStoreIndex = 0;
  std::memset(m_pWorking->Name, 0, sizeof(m_pWorking->Name));
  SendMessageW(hList, CB_DELETESTRING, static_cast<WPARAM>(nItem), 0);
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
  m_nPrevItem = 0;
  m_pCurrent = nullptr;
  m_bNewPending = false;
  UpdateControlStates();
  SetFocus(hList);
  RefreshAllFields();
  UpdatePageModeControls();
  MarkChanged();
}

void ApiControlSetWatermark::BrowseImage() {
  if (!m_pCurrent) return;
  WCHAR szFilter[512] = {};
  size_t o = 0;
  const struct {
    const char* pszText;
    const char* pszPattern;
  } kFilters[] = {
      {"All supported images (*.bmp, *.dib, *.jpg, *.jpeg, *.jpe, *.jfif, *.gif, *.png)",
       "*.BMP;*.DIB;*.JPG;*.JPEG;*.JPE;*.JFIF;*.GIF;*.PNG"},
      {"Bitmap files (*.bmp, *.dib)", "*.BMP;*.DIB"},
      {"JPEG (*.jpg, *.jpeg, *.jpe, *.jfif)", "*.JPG;*.JPEG;*.JPE;*.JFIF"},
      {"GIF (*.gif)", "*.GIF"},
      {"PNG (*.png)", "*.PNG"},
  };
  for (const auto& f : kFilters) {
    for (const char* p : {f.pszText, f.pszPattern}) {
      for (; *p && o + 2 < 512; ++p) szFilter[o++] = static_cast<WCHAR>(*p);
      szFilter[o++] = 0;
    }
  }
  WCHAR szFile[260] = {}, szTitle[260] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = szFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = 260;
  ofn.lpstrFileTitle = szTitle;
  ofn.nMaxFileTitle = 260;
  ofn.lpstrTitle = u"";
  ofn.Flags = OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  ofn.lpstrDefExt = u"bmp";
  if (!GetOpenFileNameW(&ofn)) return;
  szFile[259] = 0;
  SetDlgItemTextW(m_hWnd, kImagePath, szFile);
  // The image check only tests that the file opens.
  HANDLE h = CreateFileW(szFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  CloseHandle(h);
  if (!m_pCurrent->bImage) {
    m_pCurrent->bImage = 1;
    if (!m_pCurrent->dwValue936) m_pCurrent->dwValue936 = 100;
    if (!m_pCurrent->dwValue944) m_pCurrent->dwValue944 = 25;
  }
  CopyWide(m_pCurrent->szImagePath, szFile);
  UpdateControlStates();
  RefreshAllFields();
  EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
  MarkChanged();
}

void ApiControlSetWatermark::UpdatePageModeControls() {
  if (!m_pMain || !m_pWorking || !m_hWnd) return;
  const bool bLocked =
      m_pSetup && (m_pSetup->sAdminFlags.dwFlags & kSetupLockA) && (m_pSetup->sAdminFlags.dwFlags & kSetupLockB);
  const bool bUsable = m_pCurrent && !bLocked && m_bMayChange;
  EnableWindow(GetDlgItem(m_hWnd, kPageModeLabel), bUsable);
  EnableWindow(GetDlgItem(m_hWnd, kPageMode), bUsable);
  if (m_pMain->Cover.dwFlags & 1) {
    EnableWindow(GetDlgItem(m_hWnd, kCover), bUsable);
    CheckDlgButton(m_hWnd, kCover, m_pWorking->OnCover ? BST_CHECKED : BST_UNCHECKED);
  } else {
    CheckDlgButton(m_hWnd, kCover, BST_UNCHECKED);
    EnableWindow(GetDlgItem(m_hWnd, kCover), FALSE);
    m_pWorking->OnCover = 0;
  }
  HWND hModes = GetDlgItem(m_hWnd, kPageMode);
  const LRESULT nCount = SendMessageW(hModes, CB_GETCOUNT, 0, 0);
  LRESULT nSel = -1;
  for (LRESULT i = 0; i < nCount; ++i)
    if (SendMessageW(hModes, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == m_pWorking->PageMode) nSel = i;
  if (nSel < 0) {
    nSel = 0;
    m_pWorking->PageMode = static_cast<INT>(SendMessageW(hModes, CB_GETITEMDATA, 0, 0));
  }
  SendMessageW(hModes, CB_SETCURSEL, static_cast<WPARAM>(nSel), 0);
  m_bUpdate = false;
  if (m_pWorking->PageMode == 3) {
    char sz[sizeof(m_pWorking->PageList) + 1] = {};
    std::memcpy(sz, m_pWorking->PageList, sizeof(m_pWorking->PageList));
    SetDlgItemTextA(m_hWnd, kPageList, sz);
    EnableWindow(GetDlgItem(m_hWnd, kPageList), bUsable);
    EnableWindow(GetDlgItem(m_hWnd, kPageListLabel), bUsable);
    if (bUsable) SetFocus(GetDlgItem(m_hWnd, kPageList));
  } else {
    EnableWindow(GetDlgItem(m_hWnd, kPageList), FALSE);
    EnableWindow(GetDlgItem(m_hWnd, kPageListLabel), FALSE);
    SetDlgItemTextW(m_hWnd, kPageList, u"");
    std::memset(m_pWorking->PageList, 0, sizeof(m_pWorking->PageList));
  }
  m_bUpdate = true;
}

void ApiControlSetWatermark::SetItemText(INT nCtrlId, LPCWSTR pszText) {
  SetDlgItemTextW(m_hWnd, nCtrlId, pszText ? pszText : u"");
}

namespace wmpage {

INT SpinStepValue(INT nCurrent, INT nDelta, bool bSnap) {
  const INT n = nCurrent - nDelta;
  if (!bSnap || nDelta == 1 || nDelta == -1) return n;
  const INT r = n % 10;
  const bool bKeep = (nDelta == 5 || nDelta == -5) ? (r == 0 || r == 5 || r == -5) : r == 0;
  if (bKeep) return n;
  return static_cast<INT>(std::lround(n / 10.0)) * 10;
}

}  // namespace wmpage

// A spin step: the edit beside the spin gets the stepped value, and the
// edit's own check clamps and stores it.
INT_PTR ApiControlSetWatermark::OnNotify(const NMHDR* pHeader) {
  if (!pHeader || pHeader->code != static_cast<UINT>(UDN_DELTAPOS)) return 0;
  const auto* pStep = reinterpret_cast<const NMUPDOWN*>(pHeader);
  if (!m_pCurrent) return 0;
  const WatermarkRecord& d = *m_pCurrent;
  struct SpinEdit {
    INT nSpin, nEdit, nMin, nMax;
    bool bSnap;
  };
  // The edits' own ranges (OnCommand), so that the edit shows what it stores.
  static constexpr SpinEdit kSpins[] = {
      {kSpinOffsetX, kOffsetX, -150, 150, true},   {kSpinOffsetY, kOffsetY, -150, 150, true},
      {kSpinAngle, kAngle, 0, 360, true},          {kSpinImageScale, kImageScale, 1, 1000, true},
      {kSpinOpacity, kOpacity, 1, 100, true},      {kSpinFontSize, kFontSize, 1, 300, true},
      {kSpinRepeatCount, kRepeatCount, 1, 20, false}};
  const SpinEdit* pSpin = nullptr;
  for (const SpinEdit& e : kSpins)
    if (static_cast<UINT_PTR>(e.nSpin) == pHeader->idFrom) pSpin = &e;
  if (!pSpin) return 0;
  INT nValue = 0;
  switch (pSpin->nSpin) {
    case kSpinOffsetX: nValue = static_cast<INT>(d.dwValue304); break;
    case kSpinOffsetY: nValue = static_cast<INT>(d.dwValue308); break;
    case kSpinAngle: nValue = d.nAngle; break;
    case kSpinImageScale: nValue = static_cast<INT>(d.dwValue936); break;
    case kSpinOpacity: nValue = static_cast<INT>(d.dwValue944); break;
    case kSpinFontSize: nValue = static_cast<INT>(d.dwSize); break;
    default: nValue = static_cast<INT>(d.dwValue324); break;
  }
  SetItemNumber(pSpin->nEdit,
                std::clamp(SpinStepValue(nValue, pStep->iDelta, pSpin->bSnap), pSpin->nMin, pSpin->nMax));
  return 1;
}

void ApiControlSetWatermark::SetItemNumber(INT nCtrlId, INT nValue) {
  SetDlgItemInt(m_hWnd, nCtrlId, static_cast<UINT>(nValue), TRUE);
}

INT ApiControlSetWatermark::GetItemNumber(INT nCtrlId, INT nMin, INT nMax, INT nFallback) {
  BOOL bOk = FALSE;
  const INT n = static_cast<INT>(GetDlgItemInt(m_hWnd, nCtrlId, &bOk, TRUE));
  if (!bOk) return nFallback;
  return std::clamp(n, nMin, nMax);
}

namespace {

struct NamedColour {
  UINT uStringId;
  COLORREF cr;
};
constexpr NamedColour kNamedColours[] = {
    {1870, 0x000000}, {1871, 0xC8C8C8}, {1872, 0x0000FF}, {1873, 0x00FFFF}, {1874, 0x00FF00}, {1875, 0xFFFF00},
    {1876, 0xFF0000}, {1877, 0xFF00FF}, {1900, 0xE6E6E6}, {1901, 0xCCCCCC}, {1902, 0xB3B3B3}, {1903, 0x999999},
    {1904, 0x808080}, {1905, 0x666666}, {1906, 0x4D4D4D}, {1907, 0x333333}, {1908, 0x1A1A1A}};
constexpr UINT kColourListColour[] = {1870, 1871, 1872, 1873, 1874, 1875, 1876, 1877, kStrOwnColour};
constexpr UINT kColourListGrey[] = {1870, 1908, 1907, 1906, 1905, 1904, 1903, 1902, 1901, 1900};

}  // namespace

UINT ApiControlSetWatermark::ColorToStringId(COLORREF cr) {
  for (const NamedColour& c : kNamedColours)
    if (c.cr == cr) return c.uStringId;
  return kStrOwnColour;
}

COLORREF ApiControlSetWatermark::ColorFromStringId(UINT uStringId) {
  for (const NamedColour& c : kNamedColours)
    if (c.uStringId == uStringId) return c.cr;
  return 0;
}

bool ApiControlSetWatermark::IsColourDevice() const {
  CApiPrinterData* pData = PrinterData();
  return pData && ModelHeader(pData->GetModelHeader()).IsColorDevice();
}

void ApiControlSetWatermark::AddFaceName(const WCHAR* pszFace) {
  if (!pszFace || m_faceNames.size() >= 1024) return;
  std::u16string name(pszFace, std::char_traits<char16_t>::length(pszFace));
  if (name.size() > 31) name.resize(31);
  if (std::find(m_faceNames.begin(), m_faceNames.end(), name) == m_faceNames.end())
    m_faceNames.push_back(std::move(name));
}

bool ApiControlSetWatermark::SortFaceNames() {
  if (m_faceNames.empty()) return false;
  std::sort(m_faceNames.begin(), m_faceNames.end());
  return true;
}

// The screen's font families, each once, in order; the definition's face
// selected, else the first family, which the definition then takes.
void ApiControlSetWatermark::FillFontList() {
  HWND hFonts = GetDlgItem(m_hWnd, kFontList);
  SendMessageW(hFonts, CB_RESETCONTENT, 0, 0);
  m_faceNames.clear();
  if (HDC hdc = GetDC(m_hWnd)) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(
        hdc, &lf,
        [](const LOGFONTW* pFont, const TEXTMETRICW*, DWORD, LPARAM lParam) -> int {
          if (pFont) reinterpret_cast<ApiControlSetWatermark*>(lParam)->AddFaceName(pFont->lfFaceName);
          return 1;
        },
        reinterpret_cast<LPARAM>(this), 0);
    ReleaseDC(m_hWnd, hdc);
  }
  SortFaceNames();
  for (const std::u16string& name : m_faceNames)
    SendMessageW(hFonts, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  if (!m_pCurrent) return;
  char face[sizeof(m_pCurrent->szFontName) + 1] = {};
  std::memcpy(face, m_pCurrent->szFontName, sizeof(m_pCurrent->szFontName));
  WCHAR wide[LF_FACESIZE] = {};
  MultiByteToWideChar(CP_ACP, 0, face, -1, wide, LF_FACESIZE);
  wide[LF_FACESIZE - 1] = 0;
  LRESULT k = SendMessageW(hFonts, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide));
  if (k < 0 && !m_faceNames.empty()) {
    k = 0;
    SetFontName(m_faceNames[0].c_str());
  }
  if (k >= 0) SendMessageW(hFonts, CB_SETCURSEL, static_cast<WPARAM>(k), 0);
}

void ApiControlSetWatermark::SetFontName(const WCHAR* pszFace) {
  char narrow[sizeof(m_pCurrent->szFontName)] = {};
  WideCharToMultiByte(CP_ACP, 0, pszFace, -1, narrow, sizeof(narrow), nullptr, nullptr);
  narrow[sizeof(narrow) - 1] = 0;
  std::memcpy(m_pCurrent->szFontName, narrow, sizeof(narrow));
}

void ApiControlSetWatermark::OnFontSelChange() {
  if (!m_pCurrent) return;
  HWND hFonts = GetDlgItem(m_hWnd, kFontList);
  LRESULT k = SendMessageW(hFonts, CB_GETCURSEL, 0, 0);
  if (k < 0) k = 0;
  WCHAR wide[260] = {};
  if (SendMessageW(hFonts, CB_GETLBTEXTLEN, static_cast<WPARAM>(k), 0) >= 260) return;
  if (SendMessageW(hFonts, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(wide)) < 0) return;
  wide[32] = 0;
  char narrow[sizeof(m_pCurrent->szFontName)] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof(narrow), nullptr, nullptr);
  narrow[sizeof(narrow) - 1] = 0;
  if (std::strncmp(narrow, m_pCurrent->szFontName, sizeof(narrow)) != 0) {
    EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
    std::memcpy(m_pCurrent->szFontName, narrow, sizeof(narrow));
  }
  MarkChanged();
}

// The colours the device prints, by name; the definition's colour selected
// (none when the device's list does not hold it).
void ApiControlSetWatermark::FillColorList() {
  HWND hColours = GetDlgItem(m_hWnd, kColorList);
  SendMessageW(hColours, CB_RESETCONTENT, 0, 0);
  const bool bColour = IsColourDevice();
  const UINT* pIds = bColour ? kColourListColour : kColourListGrey;
  const size_t n = bColour ? std::size(kColourListColour) : std::size(kColourListGrey);
  const UINT uSelected = m_pCurrent ? ColorToStringId(m_pCurrent->crColor) : 0;
  for (size_t i = 0; i < n; ++i) {
    WCHAR sz[260];
    char narrow[260];
    LoadResString(pIds[i], sz, narrow);
    sz[kWMarkColorNameChars - 1] = 0;
    const LRESULT k = SendMessageW(hColours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    if (k < 0) continue;
    SendMessageW(hColours, CB_SETITEMDATA, static_cast<WPARAM>(k), static_cast<LPARAM>(pIds[i]));
    if (pIds[i] == uSelected) SendMessageW(hColours, CB_SETCURSEL, static_cast<WPARAM>(k), 0);
  }
}

// A colour chosen by name: the definition takes its value and its name.
// The user's own colour keeps the definition's colour (the colour dialog
// is not offered here).
void ApiControlSetWatermark::OnColorSelChange() {
  if (!m_pCurrent) return;
  HWND hColours = GetDlgItem(m_hWnd, kColorList);
  const LRESULT k = SendMessageW(hColours, CB_GETCURSEL, 0, 0);
  if (k < 0) return;
  const UINT uId = static_cast<UINT>(SendMessageW(hColours, CB_GETITEMDATA, static_cast<WPARAM>(k), 0));
  if (uId == ColorToStringId(m_pCurrent->crColor)) return;
  if (uId != kStrOwnColour) m_pCurrent->crColor = ColorFromStringId(uId);
  WCHAR sz[260];
  char narrow[260];
  LoadResString(uId, sz, narrow);
  sz[kWMarkColorNameChars - 1] = 0;
  CopyWide(m_pCurrent->szColorName, sz);
  m_pCurrent->dwColorNameId = uId;
  if (m_bUpdate) {
    EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
    MarkChanged();
  }
}

// The fields show the selected definition; empty without one.
void ApiControlSetWatermark::RefreshAllFields() {
  if (!m_hWnd) return;
  m_bUpdate = false;
  HWND hFonts = GetDlgItem(m_hWnd, kFontList);
  HWND hColours = GetDlgItem(m_hWnd, kColorList);
  HWND hImageColours = GetDlgItem(m_hWnd, kImageColor);
  for (HWND h : {hFonts, hColours, hImageColours}) SendMessageW(h, CB_RESETCONTENT, 0, 0);
  const WatermarkRecord* d = m_pCurrent;
  SetItemText(kName, d ? d->szName : nullptr);
  SetItemText(kText, d && !d->bImage ? d->szText : nullptr);
  SetItemText(kImagePath, d && d->bImage ? d->szImagePath : nullptr);
  if (d) {
    FillFontList();
    FillColorList();
    SendMessageW(hImageColours, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(d->dwChoiceIndex ? u"Colour" : u"Greyscale"));
    SendMessageW(hImageColours, CB_SETCURSEL, 0, 0);
    SetItemNumber(kFontSize, static_cast<INT>(d->dwSize));
    SetItemNumber(kAngle, d->nAngle);
    SetItemNumber(kOffsetX, static_cast<INT>(d->dwValue304));
    SetItemNumber(kOffsetY, static_cast<INT>(d->dwValue308));
    SetItemNumber(kRepeatCount, static_cast<INT>(d->dwValue324));
    SetItemNumber(kRepeatSpacing, static_cast<INT>(d->dwLength));
    SetItemNumber(kImageScale, static_cast<INT>(d->dwValue936));
    SetItemNumber(kOpacity, static_cast<INT>(d->dwValue944));
    CheckDlgButton(m_hWnd, kManualPlacement, d->bFlag320 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kFit, d->bFlag940 ? BST_CHECKED : BST_UNCHECKED);
  } else {
    for (INT id : {kFontSize, kAngle, kOffsetX, kOffsetY, kRepeatCount, kRepeatSpacing, kImageScale, kOpacity})
      SetItemText(id, nullptr);
    CheckDlgButton(m_hWnd, kManualPlacement, BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kFit, BST_UNCHECKED);
  }
  m_bUpdate = true;
}

// Every control is enabled while the page may be changed and is not
// locked; the definition's fields only with a definition.
void ApiControlSetWatermark::UpdateControlStates() {
  if (!m_hWnd) return;
  CApiPrinterData* pData = PrinterData();
  const bool bReadOnly = (!m_bState && !(pData && pData->HasWritePermission())) ||
                         (m_pSetup && m_pSetup->bPdlId == kPdlClassNoWatermark);
  const bool bLocked =
      m_pSetup && (m_pSetup->sAdminFlags.dwFlags & kSetupLockA) && (m_pSetup->sAdminFlags.dwFlags & kSetupLockB);
  const bool bAll = !bReadOnly && !bLocked;
  for (INT id : kEditControls) {
    bool bOn = bAll;
    if (id != kList && id != kNew && id != kCover) bOn = bOn && m_pCurrent != nullptr;
    if (id == kDelete && m_pCurrent && m_pCurrent->bFlag335) bOn = false;
    EnableWindow(GetDlgItem(m_hWnd, id), bOn);
  }
  if (!m_bNewPending) EnableWindow(GetDlgItem(m_hWnd, kSave), FALSE);
}

void ApiControlSetWatermark::MarkChanged() {
  if (!m_bFirstLoad) m_bPluginChanged = true;
}

// A change of selection: a pending new watermark is saved or dropped first.
void ApiControlSetWatermark::OnListSelChange() {
  HWND hList = GetDlgItem(m_hWnd, kList);
  INT nItem = static_cast<INT>(SendMessageW(hList, CB_GETCURSEL, 0, 0));
  if (m_bNewPending && nItem != 1) {
    const INT nAnswer = AskSavePending(MB_YESNOCANCEL);
    if (nAnswer == IDCANCEL) {
      SendMessageW(hList, CB_SETCURSEL, 1, 0);
      return;
    }
    if (nAnswer == IDYES) {
      SendMessageW(hList, CB_SETCURSEL, 1, 0);
      if (!SaveWatermark()) return;
    } else {
      DeleteWatermark(true);
      if (nItem > 1) --nItem;
    }
    SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
  }
  m_nPrevItem = nItem;
  SelectWatermark(nItem);
  RefreshAllFields();
  UpdateControlStates();
  UpdatePageModeControls();
  MarkChanged();
}

INT_PTR ApiControlSetWatermark::OnCommand(WORD wId, WORD wCode, HWND /*hControl*/) {
  switch (wId) {
    case kList:
      if (wCode == CBN_SELCHANGE) OnListSelChange();
      return 1;
    case kNew:
      if (wCode == BN_CLICKED) NewWatermark();
      return 1;
    case kDelete:
      if (wCode == BN_CLICKED && m_pCurrent) DeleteWatermark(false);
      return 1;
    case kSave:
      if (wCode == BN_CLICKED && m_pCurrent && SaveWatermark()) SetFocus(GetDlgItem(m_hWnd, kList));
      return 1;
    case kBrowse:
      if (wCode == BN_CLICKED && m_pCurrent) BrowseImage();
      return 1;
    case kCover:
      if (wCode == BN_CLICKED && m_pWorking) {
        m_pWorking->OnCover = IsDlgButtonChecked(m_hWnd, kCover) == BST_CHECKED ? 1 : 0;
        MarkChanged();
      }
      return 1;
    case kColorList:
      if (wCode == CBN_SELCHANGE) OnColorSelChange();
      return 1;
    case kFontList:
      if (wCode == CBN_SELCHANGE) OnFontSelChange();
      return 1;
    case kPageMode:
      if (wCode == CBN_SELCHANGE && m_pWorking) {
        const LRESULT n = SendDlgItemMessageW(m_hWnd, kPageMode, CB_GETCURSEL, 0, 0);
        if (n >= 0)
          m_pWorking->PageMode =
              static_cast<INT>(SendDlgItemMessageW(m_hWnd, kPageMode, CB_GETITEMDATA, static_cast<WPARAM>(n), 0));
        UpdatePageModeControls();
        MarkChanged();
      }
      return 1;
    case kPageList:
      if (wCode == EN_CHANGE && m_pWorking && m_bUpdate) {
        char sz[sizeof(m_pWorking->PageList) + 1] = {};
        GetDlgItemTextA(m_hWnd, kPageList, sz, sizeof(sz));
        sz[kPageListChars] = 0;
        if (CheckPageListChars(sz)) {
          std::memset(m_pWorking->PageList, 0, sizeof(m_pWorking->PageList));
          std::memcpy(m_pWorking->PageList, sz, std::strlen(sz));
          MarkChanged();
        } else {
          char old[sizeof(m_pWorking->PageList) + 1] = {};
          std::memcpy(old, m_pWorking->PageList, sizeof(m_pWorking->PageList));
          m_bUpdate = false;
          SetDlgItemTextA(m_hWnd, kPageList, old);
          m_bUpdate = true;
        }
      }
      return 1;
    case kName:
    case kImagePath:
    case kText:
      if (wCode == EN_CHANGE && m_pCurrent && m_bUpdate) {
        if (wId == kText) {
          WCHAR sz[kNameChars + 1] = {};
          GetDlgItemTextW(m_hWnd, kText, sz, kNameChars + 1);
          CopyWide(m_pCurrent->szText, sz);
        }
        EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
        MarkChanged();
      }
      return 1;
    case kFontSize:
    case kAngle:
    case kOffsetX:
    case kOffsetY:
    case kRepeatCount:
    case kImageScale:
    case kOpacity:
      if (wCode == EN_CHANGE && m_pCurrent && m_bUpdate) {
        WatermarkRecord& d = *m_pCurrent;
        if (wId == kFontSize) d.dwSize = static_cast<DWORD>(GetItemNumber(wId, 1, 300, static_cast<INT>(d.dwSize)));
        if (wId == kAngle) d.nAngle = GetItemNumber(wId, 0, 360, d.nAngle);
        if (wId == kOffsetX)
          d.dwValue304 = static_cast<DWORD>(GetItemNumber(wId, -150, 150, static_cast<INT>(d.dwValue304)));
        if (wId == kOffsetY)
          d.dwValue308 = static_cast<DWORD>(GetItemNumber(wId, -150, 150, static_cast<INT>(d.dwValue308)));
        if (wId == kRepeatCount)
          d.dwValue324 = static_cast<DWORD>(GetItemNumber(wId, 1, 20, static_cast<INT>(d.dwValue324)));
        if (wId == kImageScale)
          d.dwValue936 = static_cast<DWORD>(GetItemNumber(wId, 1, 1000, static_cast<INT>(d.dwValue936)));
        if (wId == kOpacity)
          d.dwValue944 = static_cast<DWORD>(GetItemNumber(wId, 1, 100, static_cast<INT>(d.dwValue944)));
        EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
        MarkChanged();
      }
      return 1;
    default:
      return 0;
  }
}

void ApiControlSetWatermark::InvalidatePreview() {
  if (HWND hCtrl = m_hWnd ? GetDlgItem(m_hWnd, kPreview) : nullptr) InvalidateRect(hCtrl, nullptr, FALSE);
}

// The preview is drawn anew for every paint of its control; its cell size
// and the watermark's anchor (in the page's coordinates) are kept for
// dragging.
void ApiControlSetWatermark::PaintPreview(HDC hdc, const RECT& rcItem) {
  CDrawPreview preview(m_hWnd, m_pMain, PrinterData(), m_pDevMode, m_pCurrent, m_bOn && m_pCurrent != nullptr);
  preview.PaintInto(hdc, rcItem);
  m_nPreviewCellWidth = preview.GetCellWidth();
  m_nPreviewCellHeight = preview.GetCellHeight();
  m_ptPreviewAnchor = preview.GetAnchor();
  RECT rc{};
  if (HWND hCtrl = GetDlgItem(m_hWnd, kPreview); hCtrl && GetWindowRect(hCtrl, &rc)) {
    POINT origin{rc.left, rc.top};
    ScreenToClient(m_hWnd, &origin);
    m_ptPreviewAnchor.x += origin.x;
    m_ptPreviewAnchor.y += origin.y;
  }
}

INT_PTR ApiControlSetWatermark::PageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pPage = reinterpret_cast<ApiControlSetWatermark*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (uMsg == WM_INITDIALOG) {
    SetFocus(GetDlgItem(hWnd, kList));
    return 0;
  }
  if (!pPage) return 0;
  switch (uMsg) {
    case WM_COMMAND: {
      const INT_PTR r = pPage->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      pPage->CheckControlAccess(reinterpret_cast<HWND>(lParam));
      pPage->InvalidatePreview();
      return r;
    }
    case WM_NOTIFY:
      pPage->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return 1;
    case WM_DRAWITEM: {
      const auto* pDraw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!pDraw || pDraw->CtlID != static_cast<UINT>(kPreview)) return 0;
      pPage->PaintPreview(pDraw->hDC, pDraw->rcItem);
      return 1;
    }
    case WM_MEASUREITEM: {
      auto* p = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (p) {
        if (p->itemHeight < 18) p->itemHeight = 18;
        p->itemWidth = 75;
      }
      return 1;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: {
      CApiPrinterData* pData = pPage->PrinterData();
      HMODULE hRes = pData ? pData->GetResourceModule() : nullptr;
      if (hRes && uMsg == WM_HELP) {
        auto* pInfo = reinterpret_cast<HELPINFO*>(lParam);
        if (auto pfn = reinterpret_cast<PFN_CALLBIGHELP>(GetProcAddress(hRes, kCallBigHelpExport)); pfn && pInfo)
          pfn(pInfo->hItemHandle, kHelpContext, pInfo->iCtrlId, pPage->m_pHost);
      } else if (hRes) {
        if (auto pfn = reinterpret_cast<PFN_CALLSMALLHELP>(GetProcAddress(hRes, kCallSmallHelpExport)))
          pfn(reinterpret_cast<HWND>(wParam), kHelpContext, pPage->m_pHost);
      }
      return 1;
    }
    default:
      return 0;
  }
}
