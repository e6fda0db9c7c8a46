#include "ui/ui_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/debug.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/plugin_api.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/clock.h"
#include "platform/dlgtemplate.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/wingdi.h"
#include "platform/errors.h"
#include "platform/version.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"

namespace zv::ui {

namespace {

constexpr char kSecurityWatermarkPattern[] = "VQSW60_%s.dll";
constexpr char kUiFeaturePattern[] = "VQFs60_%s.dll";
constexpr char kPlugInModuleClass[] = "CApiPlugInModule";
constexpr char kPosterClass[] = "CControlSetPoster";
constexpr char kLiteClass[] = "CLiteControlSets";
constexpr char kMainClass[] = "CMainControlSets";
constexpr WORD kCurrentPrivateVersion = 346;
constexpr BYTE kPdlXps = 11;
constexpr DWORD kLiteOptionBit = 1u << 14;
constexpr DWORD kPsmChanged = WM_USER + 104;

// Process-wide, without a lock (one sheet per thread at most touches them).
INT g_nWndClassUseCnt = 0;
// The most recently constructed UI manager: the sheet skin's windows fall
// back on it when they carry none.
CUIManager* g_pLastConstructed = nullptr;

bool SameFirstFourI(const char* a, const char* b) {
  for (int i = 0; i < 4; ++i) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
    if (!a[i]) return true;
  }
  return true;
}

// A record's text field, ending within the field whatever it held.
std::string FieldText(const char* field) { return std::string(field, strnlen(field, kModuleRecordTextChars)); }

// A record's module file is used only as a plain file name in the driver
// folder: no folder separators, no drive, no "..".
bool IsPlainFileName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find_first_of("\\/:") != std::string::npos) return false;
  return name.find("..") == std::string::npos;
}

std::u16string DecimalText(INT n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

LONGLONG Signed(ULONGLONG v) { return static_cast<LONGLONG>(v); }

LRESULT OverlayWndProcW(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_RBUTTONUP) return 0;
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT OverlayWndProcA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_RBUTTONUP) return 0;
  return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// Skips a menu, class or title field (none, an ordinal, or a text) at
// *pOff; false when it runs past cb.
bool SkipTemplateField(const BYTE* p, size_t cb, size_t* pOff) {
  auto word = [&](size_t at, WORD* w) {
    if (at + 2 > cb) return false;
    std::memcpy(w, p + at, 2);
    return true;
  };
  WORD w = 0;
  if (!word(*pOff, &w)) return false;
  if (w == 0) {
    *pOff += 2;
    return true;
  }
  if (w == 0xFFFF) {
    *pOff += 4;
    return *pOff <= cb;
  }
  for (size_t at = *pOff;; at += 2) {
    if (!word(at, &w)) return false;
    if (w == 0) {
      *pOff = at + 2;
      return true;
    }
  }
}

size_t AlignUp(size_t off, size_t to) { return (off + to - 1) / to * to; }

INT_PTR DynamicPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pUI = reinterpret_cast<CUIManager*>(GetWindowLongPtrW(hDlg, DWLP_USER));
  switch (uMsg) {
    case WM_INITDIALOG:
      // The dialog's own UI manager comes with it: two sheets on two threads
      // cannot mix their dialogs up.
      SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
      reinterpret_cast<CUIManager*>(lParam)->OnDynamicPageInit(hDlg);
      return TRUE;
    case WM_COMMAND:
      if (!pUI) return FALSE;
      if (LOWORD(wParam) == IDOK) {
        pUI->SetDynamicResult(true);
        EndDialog(hDlg, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        pUI->SetDynamicResult(false);
        EndDialog(hDlg, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (pUI) pUI->OnDynamicPageClose();
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool FitDynamicPageTemplate(BYTE* pTemplate, size_t cb, INT cx, INT cy) {
  if (!pTemplate || cb < sizeof(DLGTEMPLATE)) return false;
  DLGTEMPLATE header;
  std::memcpy(&header, pTemplate, sizeof header);
  // The extended form starts with the words 1, 0xFFFF.
  if ((header.style & 0xFFFF0000u) == 0xFFFF0000u && (header.style & 0xFFFF) == 1) return false;
  if (header.cdit != 2) return false;
  size_t off = sizeof(DLGTEMPLATE);
  for (int field = 0; field < 3; ++field)
    if (!SkipTemplateField(pTemplate, cb, &off)) return false;
  if (header.style & DS_SETFONT) {
    off += 2;
    if (off > cb) return false;
    for (;; off += 2) {
      if (off + 2 > cb) return false;
      if (pTemplate[off] == 0 && pTemplate[off + 1] == 0) break;
    }
    off += 2;
  }
  const INT dx = cx - header.cx;
  const INT dy = cy - header.cy;
  size_t items[2];
  for (size_t& item : items) {
    off = AlignUp(off, 4);
    if (off + sizeof(DLGITEMTEMPLATE) > cb) return false;
    item = off;
    off += sizeof(DLGITEMTEMPLATE);
    if (!SkipTemplateField(pTemplate, cb, &off) || !SkipTemplateField(pTemplate, cb, &off)) return false;
    if (off + 2 > cb) return false;
    WORD extra = 0;
    std::memcpy(&extra, pTemplate + off, 2);
    off += 2 + extra;
    if (off > cb) return false;
  }
  for (size_t item : items) {
    DLGITEMTEMPLATE t;
    std::memcpy(&t, pTemplate + item, sizeof t);
    t.x = static_cast<short>(t.x + dx);
    t.y = static_cast<short>(t.y + dy);
    std::memcpy(pTemplate + item, &t, sizeof t);
  }
  if (header.cx < cx) header.cx = static_cast<short>(cx);
  if (header.cy < cy) header.cy = static_cast<short>(cy);
  std::memcpy(pTemplate, &header, sizeof header);
  return true;
}

INT CUIManager::WndClassUseCount() { return g_nWndClassUseCnt; }
CUIManager* CUIManager::LastConstructed() { return g_pLastConstructed; }

CUIManager::CUIManager(HINSTANCE hInstance, INT nPlatform) : m_hInstance(hInstance), m_nPlatform(nPlatform) {
  if (nPlatform == 1 || nPlatform == 2) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = OverlayWndProcW;
    wc.hInstance = hInstance;
    wc.lpszClassName = kOverlayClassW;
    if (!RegisterClassW(&wc) && g_nWndClassUseCnt == 0) {
      if (GetLastError() == ERROR_CLASS_ALREADY_EXISTS) UnregisterClassW(kOverlayClassW, hInstance);
      RegisterClassW(&wc);
    }
    ++g_nWndClassUseCnt;
  } else if (nPlatform == kUIPlatformAnsi) {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = OverlayWndProcA;
    wc.hInstance = hInstance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kOverlayClassA;
    RegisterClassA(&wc);
    ++g_nWndClassUseCnt;
    DebugPrint("After m_WndClassUseCnt ++: %i\n", g_nWndClassUseCnt);
  }
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExW(&version)) m_bVista = version.dwMajorVersion > 5;
  g_pLastConstructed = this;
}

CUIManager::~CUIManager() {
  for (PageRecord& page : m_pages) {
    if (page.hOverlay && IsWindow(page.hOverlay)) DestroyWindow(page.hOverlay);
  }
  DestroyAboutWindow();
  if (m_hTooltip && IsWindow(m_hTooltip)) DestroyWindow(m_hTooltip);
  m_hTooltip = nullptr;
  if (m_hPageFont) DeleteObject(m_hPageFont);
  m_hPageFont = nullptr;
  if (m_pBrandPicture) m_pBrandPicture->Release();
  m_pBrandPicture.reset();
  if (m_hBackgroundDC) {
    SelectObject(m_hBackgroundDC, m_hBackgroundOld);
    DeleteDC(m_hBackgroundDC);
  }
  if (m_hBackgroundBitmap) DeleteObject(m_hBackgroundBitmap);
  if (g_pLastConstructed == this) g_pLastConstructed = nullptr;
  // The collections (and the control sets they own) go before any library
  // is freed: their code lives in those libraries. They may still use the
  // printer data while they go.
  ReleaseCollections();
  if (m_bOwnsPrinterData) delete m_pPrinterData;
  m_pPrinterData = nullptr;
  while (!m_libraries.empty()) {
    m_pLoader->Free(m_libraries.back());
    m_libraries.pop_back();
  }
  if (m_nPlatform == 1 || m_nPlatform == 2 || m_nPlatform == kUIPlatformAnsi) {
    if (g_nWndClassUseCnt == 1) {
      if (m_nPlatform == kUIPlatformAnsi) {
        DebugPrint("UnregisterClassA - m_WndClassUseCnt: %i\n", g_nWndClassUseCnt);
        UnregisterClassA(kOverlayClassA, m_hInstance);
        DebugPrint("UnregisterClassA - After m_WndClassUseCnt--: %i\n", g_nWndClassUseCnt - 1);
      } else {
        UnregisterClassW(kOverlayClassW, m_hInstance);
      }
    }
    --g_nWndClassUseCnt;
  }
}

// ---------------------------------------------------------------------------
// Seams

void CUIManager::WaitBeforeRetry() { Sleep(kRemoteRepairWaitMs); }

bool CUIManager::RunDynamicPageDialog(HWND hParent, INT cx, INT cy) {
  HRSRC hInfo = FindResourceW(m_hInstance, MAKEINTRESOURCEW(kDynamicPageDialogId), RT_DIALOG);
  HGLOBAL hRes = hInfo ? LoadResource(m_hInstance, hInfo) : nullptr;
  const void* pRes = hRes ? LockResource(hRes) : nullptr;
  const DWORD cb = hInfo ? SizeofResource(m_hInstance, hInfo) : 0;
  if (!pRes || cb == 0) {
    DebugPrint("CUIManager::LayoutDynamicPage(): no dialog template %d\n", kDynamicPageDialogId);
    return false;
  }
  HGLOBAL hCopy = GlobalAlloc(GMEM_MOVEABLE, cb);
  auto* pCopy = hCopy ? static_cast<BYTE*>(GlobalLock(hCopy)) : nullptr;
  if (!pCopy) {
    if (hCopy) GlobalFree(hCopy);
    return false;
  }
  std::memcpy(pCopy, pRes, cb);
  bool bShown = false;
  if (FitDynamicPageTemplate(pCopy, cb, cx, cy)) {
    DialogBoxIndirectParamW(m_hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(pCopy), hParent, DynamicPageDlgProc,
                            reinterpret_cast<LPARAM>(this));
    bShown = true;
  }
  GlobalUnlock(hCopy);
  GlobalFree(hCopy);
  return bShown;
}

// ---------------------------------------------------------------------------
// Set-up

void CUIManager::AttachPrinterData(CPrinterData* pPrinterData) {
  if (m_bOwnsPrinterData) delete m_pPrinterData;
  m_pPrinterData = pPrinterData;
  m_bOwnsPrinterData = false;
}

bool CUIManager::CreateUI(SheetRecord* pRecord, INT nFlags) {
  ZV_TRACE_SCOPE("CUIManager::CreateUI");
  if (!pRecord) return false;
  m_nSheetFlags = nFlags;
  if (!m_pPrinterData) {
    m_pPrinterData = new CPrinterData;
    m_bOwnsPrinterData = true;
    WCHAR szName[kSheetTitleChars] = {};
    std::memcpy(szName, pRecord->szPrinterName, sizeof szName);
    szName[kSheetTitleChars - 1] = 0;
    m_pPrinterData->Setup(m_hPrinter, szName, m_nPlatform, true, true, this, false);
  }
  if (!LoadControlSets(nFlags)) return false;
  const INT nPages = SortControlSets();
  LayoutPages(nPages);
  INT nRecorded = nPages;
  if (nRecorded > kSheetMaxPages) {
    DebugPrint("CUIManager::CreateUI(): %d pages, only the first %d are offered\n", nPages, kSheetMaxPages);
    nRecorded = kSheetMaxPages;
  }
  pRecord->dwPageCount = static_cast<DWORD>(nRecorded);
  pRecord->wLayoutKind = 2;
  for (INT i = 0; i < nRecorded; ++i) {
    const DWORD dwTabId = m_pages[i].dwTabId;
    pRecord->dwTabIds[i] = dwTabId;
    WCHAR szTitle[400] = {};
    std::u16string title;
    if (m_pPrinterData->GetString(dwTabId, szTitle, 400, nullptr, false) != -1) {
      szTitle[399] = 0;
      title = szTitle;
    } else {
      for (CApiControlSet* pSet : m_controlSets) {
        if (pSet->GetTabId() != dwTabId) continue;
        LPCWSTR pszName = pSet->GetTabName();
        title = pszName ? pszName : u"";
      }
    }
    if (title.size() > kSheetTitleChars - 1) title.resize(kSheetTitleChars - 1);
    std::fill(std::begin(pRecord->szTitles[i]), std::end(pRecord->szTitles[i]), u'\0');
    title.copy(pRecord->szTitles[i], title.size());
  }
  return true;
}

void CUIManager::ReleaseCollections() {
  m_controlSets.clear();
  m_pMainCollection = nullptr;
  while (!m_collections.empty()) {
    delete m_collections.back();
    m_collections.pop_back();
  }
  m_collectionView = CtrlSetCollectionArray{nullptr, 0};
}

PFN_GETCLASS CUIManager::LoadRecordedModule(const std::string& folder, const std::string& file) {
  HMODULE hModule = nullptr;
  PFN_GETCLASS pfnGetClass = LoadRecordedModuleLibrary(*m_pLoader, folder, file, &hModule);
  if (!pfnGetClass) {
    DebugPrint("CUIManager::LoadControlSets(): Could not get GetClass() address!\n");
    return nullptr;
  }
  m_libraries.push_back(hModule);
  return pfnGetClass;
}

void CUIManager::AdoptCollection(CApiCtrlSetCollection* pCollection, INT n, INT nFlags, bool bContributes) {
  pCollection->SetUIManager(this);
  pCollection->SetPrinterData(m_pPrinterData);
  m_collections.push_back(pCollection);
  m_collectionView = CtrlSetCollectionArray{m_collections.data(), static_cast<INT>(m_collections.size())};
  const INT nCount = pCollection->GetCount(static_cast<DWORD>(nFlags));
  pCollection->SetModuleIndex(n);
  pCollection->SetUIManager(this);
  if (!bContributes) return;
  for (INT i = 0; i < nCount; ++i) {
    if (CApiControlSet* pSet = pCollection->GetControlSet(i, static_cast<DWORD>(nFlags))) m_controlSets.push_back(pSet);
  }
}

bool CUIManager::LoadControlSets(INT nFlags) {
  DebugPrint("CUIManager::LoadControlSets(): Load modules!!\n");
  // The control sets belong to the collections deleted here.
  ReleaseCollections();
  if (!m_pPrinterData) return false;
  m_bPdMainMissing = false;
  auto* pMain = m_pPrinterData->FindPrivateBlock(kBlockIdMain, 0);
  PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  DWORD dwPdlNumber = 1;
  DWORD dwRenderNumber = 1;
  if (pMain && pSetup) {
    dwPdlNumber = m_pPrinterData->FindPdlModuleNumber(pSetup->bPdlId);
    dwRenderNumber = pSetup->bRenderModuleNo;
  }
  std::string folder;
  if (LPCWSTR pszFolder = m_pPrinterData->GetDriverDirectory()) {
    for (const char16_t* p = pszFolder; *p; ++p) folder.push_back(static_cast<char>(*p));
  }
  CModuleMgr* pMgr = m_pPrinterData->GetModuleMgr();
  if (!pMgr) return false;
  const bool bLite = pSetup && (pSetup->dwOptionFlags & kLiteOptionBit);
  m_bLite = bLite;

  int nRetry = 0;
  for (DWORD n = 1;; ++n) {
    char szName[kModuleValueNameSize];
    std::snprintf(szName, sizeof szName, "%s%u", kModuleStemFeatureSet, static_cast<unsigned>(n));
    ModuleRecord record{};
    if (!m_pPrinterData->GetModuleRegistryEntry(szName, &record)) {
      if (n == 1 && nRetry <= kMaxRepairRounds) {
        m_pPrinterData->InstallStdModules();
        m_pPrinterData->UpgradeSecurityPkg();
        m_pPrinterData->UpgradeWatermark();
        m_pPrinterData->VerifyPrinterSetup();
        m_pPrinterData->UpgradeDefaultDevMode();
        ++nRetry;
        n = 0;
        continue;
      }
      if (n == 1) nRetry = 0;
      break;
    }
    const std::string file = FieldText(record.szModuleFile);
    if (!(record.dwFlags & kModuleFlagActive) || file.empty() ||
        SameFirstFourI(file.c_str(), kSecurityWatermarkPattern))
      continue;
    if (!IsPlainFileName(file)) {
      DebugPrint("CUIManager::LoadControlSets(): record %s names no plain file, skipped\n", szName);
      continue;
    }
    const std::string path = folder + file;
    if (n == 1) {
      std::string uiFile = folder;
      if (LPCSTR pszUi = pMgr->GetModNameA(kUiFeaturePattern)) uiFile += pszUi;
      const LONGLONG vUi = Signed(m_pPrinterData->GetFileVersionMSLS(uiFile.c_str()));
      const LONGLONG vRec = Signed(m_pPrinterData->GetFileVersionMSLS(path.c_str()));
      const LONGLONG floor = (pSetup && pSetup->bPdlId == kPdlXps) ? 0 : Signed(kModuleVersionFloor);
      const LONGLONG reference = vRec >= floor ? Signed(record.ullFileVersion) : vRec;
      bool bForced = vUi < reference;
      WORD wVersion = kCurrentPrivateVersion;
      if (pMain && Signed(record.ullFileVersion) != vUi && !bForced) wVersion = pMain->wVersion;
      if (nRetry >= kForceContinueRound) {
        DebugPrint("CUIManager::LoadControlSets() - Forcing to continue..\n");
        wVersion = kCurrentPrivateVersion;
        bForced = true;
      }
      if (wVersion != kCurrentPrivateVersion || record.dwSize != kModuleRecordSize) {
        DebugPrint("CPrinterData::LoadControlSets() - calling upgrade printer..\n");
        if (nRetry > kMaxRepairRounds) {
          DebugPrint("AVOID INFINITE LOOP!!!!\n");
          return false;
        }
        ++nRetry;
        if (nRetry <= kMaxRepairRounds && !m_pPrinterData->IsLocalConnection()) {
          DebugPrint("CUIManager::LoadControlSets() - retry = %d!\n", nRetry);
          WaitBeforeRetry();
          n = 0;
          continue;
        }
        if (m_pPrinterData->UpgradePrinter(false)) {
          pMain = m_pPrinterData->FindPrivateBlock(kBlockIdMain, 0);
          if (!pMain)
            m_bPdMainMissing = true;
          else
            m_pPrinterData->ProfileSaveDefaultDevMode(0);
          pSetup = m_pPrinterData->GetPrinterSetup();
          if (pSetup && pSetup->bPdlModuleNo == 0) {
            pSetup->bPdlId = static_cast<BYTE>(m_pPrinterData->GetDefaultPDL(&pSetup->bPdlModuleNo));
            m_pPrinterData->SavePrinterSetup();
            dwPdlNumber = m_pPrinterData->FindPdlModuleNumber(pSetup->bPdlId);
          }
          n = 0;
          continue;
        }
      }
    }
    PFN_GETCLASS pfnGetClass = LoadRecordedModule(folder, file);
    if (!pfnGetClass) continue;
    if (void* pPlugIn = pfnGetClass(kPlugInModuleClass, kModuleInterfaceVersion)) {
      auto* pModule = static_cast<CApiPlugInModule_110*>(pPlugIn);
      if (PFN_PLUGIN_FREE_MODULE pfnFree = pModule->GetFreeRoutine()) pfnFree(pModule);
      continue;
    }
    const std::string className = FieldText(record.szControlSetClass);
    auto* pCollection =
        static_cast<CApiCtrlSetCollection*>(pfnGetClass(className.c_str(), kModuleInterfaceVersion));
    if (!pCollection) continue;
    if (className == kPosterClass) {
      delete pCollection;
      continue;
    }
    const bool bIsLite = className == kLiteClass;
    AdoptCollection(pCollection, static_cast<INT>(n), nFlags, bLite ? bIsLite : !bIsLite);
    if (!bLite && className == kMainClass) m_pMainCollection = pCollection;
  }

  // The chosen PDL module and renderer, each once.
  const struct {
    const char* stem;
    DWORD number;
  } singles[] = {{kModuleStemPdl, dwPdlNumber}, {kModuleStemRender, dwRenderNumber}};
  for (const auto& single : singles) {
    char szName[kModuleValueNameSize];
    std::snprintf(szName, sizeof szName, "%s%u", single.stem, static_cast<unsigned>(single.number));
    ModuleRecord record{};
    if (!m_pPrinterData->GetModuleRegistryEntry(szName, &record)) continue;
    const std::string file = FieldText(record.szModuleFile);
    if (file.empty()) continue;
    if (!IsPlainFileName(file)) {
      DebugPrint("CUIManager::LoadControlSets(): record %s names no plain file, skipped\n", szName);
      continue;
    }
    PFN_GETCLASS pfnGetClass = LoadRecordedModule(folder, file);
    if (!pfnGetClass) continue;
    const std::string className = FieldText(record.szControlSetClass);
    CApiCtrlSetCollection* pCollection = m_pPrinterData->LoadControlSet(pfnGetClass, className.c_str());
    if (!pCollection) {
      DebugPrint("CUIManager::LoadControlSets(): Could not instantiate a class!\n");
      continue;
    }
    AdoptCollection(pCollection, static_cast<INT>(single.number), nFlags, true);
  }
  return true;
}

bool CUIManager::VerifyPrivateData() {
  ZV_TRACE_SCOPE("CUIManager::VerifyPrivateData");
  if (!LoadControlSets(3)) return false;
  for (CApiCtrlSetCollection* pCollection : m_collections) pCollection->CheckPrivateData(m_pPrinterData);
  if (m_bPdMainMissing) {
    m_pPrinterData->ProfileSaveDefaultDevMode(0);
    m_bPdMainMissing = false;
  }
  return true;
}

INT CUIManager::SortControlSets() {
  std::vector<CApiControlSet*>& v = m_controlSets;
  const size_t count = v.size();
  if (count == 0) return 0;
  auto exchangeSort = [&v](size_t from, size_t to, auto lower) {
    for (size_t i = from; i < to; ++i)
      for (size_t j = i + 1; j < to; ++j)
        if (lower(v[j], v[i])) std::swap(v[i], v[j]);
  };
  // Dynamic control sets (tab id 200) go after every page, whatever the
  // page tab ids (5999 and up lie above 200): the layout stops at the first
  // of them.
  auto tabKey = [](CApiControlSet* p) {
    const DWORD dwTabId = p->GetTabId();
    return std::make_pair(dwTabId == kTabIdDynamic ? 1 : 0, dwTabId);
  };
  exchangeSort(0, count, [&tabKey](CApiControlSet* a, CApiControlSet* b) { return tabKey(a) < tabKey(b); });
  size_t k = 0;
  while (k < count && v[k]->GetTabId() != kTabIdDynamic) ++k;
  exchangeSort(k, count,
               [](CApiControlSet* a, CApiControlSet* b) { return a->GetPrivateDataId() < b->GetPrivateDataId(); });
  auto byPageOrder = [](CApiControlSet* a, CApiControlSet* b) { return a->GetPageOrder() < b->GetPageOrder(); };
  for (size_t start = 0; start < k;) {
    size_t end = start + 1;
    while (end < k && v[end]->GetTabId() == v[start]->GetTabId()) ++end;
    exchangeSort(start, end, byPageOrder);
    start = end;
  }
  for (size_t start = k; start < count;) {
    size_t end = start + 1;
    while (end < count && v[end]->GetPrivateDataId() == v[start]->GetPrivateDataId()) ++end;
    exchangeSort(start, end, byPageOrder);
    start = end;
  }
  INT nPages = 0;
  for (size_t i = 0; i < k; ++i)
    if (i == 0 || v[i]->GetTabId() != v[i - 1]->GetTabId()) ++nPages;
  return nPages;
}

SIZE CUIManager::GetPageExtent() const {
  const LONG units = GetDialogBaseUnits();
  const INT bx = LOWORD(units);
  const INT by = HIWORD(units);
  return SIZE{(bx * 336) / 4, (by * 237) / 8};
}

void CUIManager::LayoutPages(INT nPageCount) {
  m_pages.assign(static_cast<size_t>(std::max(nPageCount, 0)), PageRecord{});
  const LONG units = GetDialogBaseUnits();
  const INT bx = LOWORD(units);
  const INT by = HIWORD(units);
  const SIZE extent = GetPageExtent();
  m_nColumnGap = bx;
  m_nRowGap = (by * 3) / 8;
  m_nBottomReserve = (by * 40) / 8;
  m_nLeft = m_nTop = m_nRightMargin = 0;
  const INT limitY = extent.cy - m_nBottomReserve;
  const INT limitX = extent.cx - m_nRightMargin;

  DWORD dwTab = 0;
  bool bFirst = true;
  INT nPage = -1;
  INT nSub = 0;
  INT x = 0;
  INT y = 0;
  INT h = 0;
  auto closePage = [&] {
    if (nPage >= 0 && nPage < static_cast<INT>(m_pages.size())) m_pages[nPage].nSubPageCount = nSub + 1;
  };
  auto newSubPage = [&](CApiControlSet* pSet, const SIZE& size) {
    ++nSub;
    pSet->SetPageIndex(nPage, nSub);
    pSet->SetPosition(m_nLeft, m_nTop);
    x = m_nLeft + size.cx + m_nColumnGap;
    y = m_nTop;
    h = size.cy;
  };
  for (CApiControlSet* pSet : m_controlSets) {
    const DWORD dwTabId = pSet->GetTabId();
    if (dwTabId == kTabIdDynamic) break;
    SIZE size{0, 0};
    pSet->GetSize(&size);
    if (bFirst || dwTabId != dwTab) {
      closePage();
      bFirst = false;
      dwTab = dwTabId;
      ++nPage;
      nSub = 0;
      if (nPage < static_cast<INT>(m_pages.size())) {
        PageRecord& page = m_pages[nPage];
        page.dwTabId = dwTabId;
        page.dwPrivateDataId = pSet->GetPrivateDataId();
        if (pSet->IsStackable()) page.bStackable = true;
      }
      pSet->SetPosition(m_nLeft, m_nTop);
      pSet->SetPageIndex(nPage, 0);
      x = m_nLeft + size.cx + m_nColumnGap;
      y = m_nTop;
      h = size.cy;
      continue;
    }
    if (pSet->IsStackable() && nPage < static_cast<INT>(m_pages.size())) m_pages[nPage].bStackable = true;
    if (x + size.cx < limitX) {
      if (limitY < y + size.cy) {
        newSubPage(pSet, size);
      } else {
        pSet->SetPosition(x, y);
        pSet->SetPageIndex(nPage, nSub);
        h = std::max(h, static_cast<INT>(size.cy));
        x += size.cx + m_nColumnGap;
      }
    } else {
      x = m_nLeft;
      if (limitY < y + h + size.cy) {
        newSubPage(pSet, size);
      } else {
        y += h + m_nRowGap;
        pSet->SetPosition(m_nLeft, y);
        pSet->SetPageIndex(nPage, nSub);
        h = size.cy;
        x = m_nLeft + size.cx + m_nColumnGap;
      }
    }
  }
  closePage();
}

// ---------------------------------------------------------------------------
// CApiUIManager

bool CUIManager::InitPropertyPage(HWND hPage, INT nPageIndex, BYTE bPageMode) {
  m_bPageMode = bPageMode;
  // The page builder (page_builder.cpp).
  return BuildPropertyPage(hPage, nPageIndex);
}

void CUIManager::PostRefresh() {
  if (m_hSheet && m_hActivePage)
    PostMessageW(m_hSheet, kPsmChanged, reinterpret_cast<WPARAM>(m_hActivePage), 0);
}

INT CUIManager::DevModeChanged() {
  INT n = 0;
  for (CApiCtrlSetCollection* pCollection : m_collections) {
    pCollection->DevModeChanged(m_pPrinterData);
    pCollection->AfterDevModeChanged();
    ++n;
  }
  return n;
}

INT CUIManager::PrivateDataChanged(DWORD dwBlockId, CApiCtrlSetCollection* pSender) {
  INT n = 0;
  for (CApiCtrlSetCollection* pCollection : m_collections) {
    if (pCollection == pSender) continue;
    pCollection->PrivateDataChanged(dwBlockId);
    ++n;
  }
  return n;
}

INT CUIManager::InvalidateDevMode() {
  INT n = 0;
  for (CApiCtrlSetCollection* pCollection : m_collections) {
    pCollection->InvalidateDevMode();
    ++n;
  }
  return n;
}

bool CUIManager::WaitBusy() { return true; }

bool CUIManager::LayoutDynamicPage(HWND hParent, INT nGroupId) {
  m_nDynamicGroupId = nGroupId;
  const DWORD dwGroup = static_cast<DWORD>(nGroupId);
  auto it = std::find_if(m_controlSets.begin(), m_controlSets.end(),
                         [](CApiControlSet* p) { return p->GetTabId() == kTabIdDynamic; });
  it = std::find_if(it, m_controlSets.end(), [dwGroup](CApiControlSet* p) { return p->GetPrivateDataId() == dwGroup; });
  if (it == m_controlSets.end()) return false;
  SIZE extent{0, 0};
  SIZE size{0, 0};
  (*it)->GetDefaultExtent(&extent);
  (*it)->GetSize(&size);
  (*it)->SetPosition(m_nLeft, m_nTop);
  INT cx = extent.cx;
  INT cy = extent.cy;
  INT y = m_nTop + size.cy + m_nRowGap;
  for (auto next = it + 1; next != m_controlSets.end(); ++next) {
    if ((*next)->GetPrivateDataId() != dwGroup) continue;
    (*next)->SetPosition(m_nLeft, y);
    (*next)->GetSize(&size);
    (*next)->GetDefaultExtent(&extent);
    y += size.cy + m_nRowGap;
    cx = std::max(cx, static_cast<INT>(extent.cx));
    cy += 3 + extent.cy;
  }
  cy += 50;
  return RunDynamicPageDialog(hParent, cx, cy);
}

CApiPrinterData* CUIManager::GetPrinterData() { return m_pPrinterData; }

ULONG_PTR CUIManager::GetPageIcon(INT nPageIndex, INT /*nUnused*/, BYTE* pbIsHandle) {
  if (pbIsHandle) *pbIsHandle = 0;
  for (CApiControlSet* pSet : m_controlSets) {
    if (pSet->GetPageIndex() == nPageIndex) return pSet->GetPageData(pbIsHandle);
  }
  return 0;
}

HWND CUIManager::GetSheetWindow() { return m_hSheetCopy; }
HWND CUIManager::GetReservedWindow() { return nullptr; }
HWND CUIManager::GetActivePageWindow() { return m_hDynamicDialog ? m_hDynamicDialog : m_hActivePage; }
HWND CUIManager::GetReservedWindow2() { return m_hReserved2; }
bool CUIManager::GetTabFlag() { return m_bTabFlag; }
void CUIManager::SetTabFlag(bool bFlag) { m_bTabFlag = bFlag; }

INT CUIManager::GetHelpPageId() {
  const PageRecord* pPage = PageAt(m_nCurrentPage);
  const DWORD dwTabId = pPage ? pPage->dwTabId : 0;
  if (dwTabId == kTabIdDevice || (dwTabId >= kTabIdQuickPrint && dwTabId <= kTabIdPlugIns))
    return static_cast<INT>(dwTabId);
  return 6000 + m_nCurrentPage;
}

INT CUIManager::GetHelpTopicId() {
  const PageRecord* pPage = PageAt(m_nCurrentPage);
  const DWORD dwTabId = pPage ? pPage->dwTabId : 0;
  if (dwTabId >= kTabIdQuickPrint && dwTabId <= kTabIdPlugIns) return static_cast<INT>(dwTabId);
  return 9999;
}

HWND CUIManager::GetExtraButtonWindow() {
  const PageRecord* pPage = PageAt(m_nCurrentPage);
  return pPage ? pPage->hSecondButton : nullptr;
}

HWND CUIManager::GetAboutWindow() {
  const PageRecord* pPage = PageAt(m_nCurrentPage);
  return pPage ? pPage->hAboutWindow : nullptr;
}

HWND CUIManager::GetPageExtraWindow() { return GetExtraButtonWindow(); }
HWND CUIManager::GetPageAboutWindow() { return GetAboutWindow(); }
bool CUIManager::IsAboutRunning() { return m_bAboutRunning; }
HANDLE CUIManager::GetPrinterHandle() { return m_hPrinter; }
INT CUIManager::GetPlatform() { return m_nPlatform; }
void CUIManager::SetSheetOption(bool bOption) { m_bSheetOption = bOption; }
BYTE CUIManager::GetPageMode() { return m_bPageMode; }
INT CUIManager::GetSheetFlags() { return m_nSheetFlags; }

INT CUIManager::GetGroupValue(DWORD dwTabId) {
  for (CApiControlSet* pSet : m_controlSets)
    if (pSet->GetTabId() == dwTabId) return pSet->GetPageIndex();
  return -1;
}

INT CUIManager::GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) {
  for (CApiControlSet* pSet : m_controlSets) {
    const INT n = pSet->GetPluginData(dwId, pBuffer, cbBuffer);
    if (n != -1) return n;
  }
  return -1;
}

INT CUIManager::SetPluginData(DWORD dwId, const void* pData, INT cbData) {
  for (CApiControlSet* pSet : m_controlSets) {
    const INT n = pSet->SetPluginData(dwId, pData, cbData);
    if (n != -1) return n;
  }
  return -1;
}

INT CUIManager::EnableGroup(INT nPageOrTabId, bool bEnable) {
  INT n = 0;
  for (CApiControlSet* pSet : m_controlSets) {
    if (pSet->GetPageIndex() != nPageOrTabId && pSet->GetTabId() != static_cast<DWORD>(nPageOrTabId)) continue;
    if (bEnable)
      pSet->Unlock();
    else
      pSet->Lock();
    ++n;
  }
  return n;
}

INT CUIManager::GetCollectionCount() { return static_cast<INT>(m_collections.size()); }
const CtrlSetCollectionArray* CUIManager::GetCollections() { return &m_collectionView; }
bool CUIManager::OwnsPrinterData() { return m_bOwnsPrinterData; }
bool CUIManager::GetDialogState() { return m_bDialogState; }
void CUIManager::SetDialogState(bool bState) { m_bDialogState = bState; }

// ---------------------------------------------------------------------------
// Page machinery

PageRecord* CUIManager::PageAt(INT nPage) {
  if (nPage < 0 || nPage >= static_cast<INT>(m_pages.size())) return nullptr;
  return &m_pages[static_cast<size_t>(nPage)];
}

bool CUIManager::CanApplyPage(INT nPageIndex) {
  for (CApiControlSet* pSet : m_controlSets)
    if (pSet->GetPageIndex() == nPageIndex && !pSet->CanApply()) return false;
  return true;
}

void CUIManager::ShowAboutWindow(INT nPageIndex) {
  if (nPageIndex == -1) nPageIndex = m_nCurrentPage;
  if (!PageAt(nPageIndex) || !m_hAbout) return;
  if (!IsWindowVisible(m_hAbout)) ShowWindow(m_hAbout, SW_SHOW);
}

void CUIManager::HideAboutWindow(INT nPageIndex) {
  if (!PageAt(nPageIndex) || !m_hAbout) return;
  if (IsWindowVisible(m_hAbout)) ShowWindow(m_hAbout, SW_HIDE);
}

void CUIManager::DestroyAboutWindow() {
  if (!m_hAbout) return;
  if (IsWindow(m_hAbout)) DestroyWindow(m_hAbout);
  m_hAbout = nullptr;
}

void CUIManager::ShowSubPage(PageRecord& page, INT nPage) {
  for (CApiControlSet* pSet : m_controlSets)
    if (pSet->GetPageIndex() == nPage && pSet->GetSubIndex() != page.nCurrentSubPage) pSet->Show(nullptr);
  for (CApiControlSet* pSet : m_controlSets)
    if (pSet->GetPageIndex() == nPage && pSet->GetSubIndex() == page.nCurrentSubPage) pSet->Show(page.hOverlay);
}

void CUIManager::OnNextSubPage() {
  PageRecord* pPage = PageAt(m_nCurrentPage);
  if (!pPage) return;
  HWND hNav = pPage->hSubPageNav;
  if (pPage->nCurrentSubPage + 1 < pPage->nSubPageCount - 1) {
    ++pPage->nCurrentSubPage;
    if (hNav) ShowWindow(GetDlgItem(hNav, kSubPagePrevId), SW_SHOW);
  } else {
    pPage->nCurrentSubPage = pPage->nSubPageCount - 1;
    if (hNav) {
      ShowWindow(GetDlgItem(hNav, kSubPagePrevId), SW_SHOW);
      ShowWindow(GetDlgItem(hNav, kSubPageNextId), SW_HIDE);
    }
  }
  if (hNav) {
    const std::u16string number = DecimalText(pPage->nCurrentSubPage + 1);
    SetDlgItemTextW(hNav, kSubPageNumberId, number.c_str());
  }
  ShowSubPage(*pPage, m_nCurrentPage);
}

void CUIManager::OnPrevSubPage() {
  PageRecord* pPage = PageAt(m_nCurrentPage);
  if (!pPage) return;
  HWND hNav = pPage->hSubPageNav;
  if (pPage->nCurrentSubPage >= 2) {
    --pPage->nCurrentSubPage;
    if (hNav) ShowWindow(GetDlgItem(hNav, kSubPageNextId), SW_SHOW);
  } else {
    pPage->nCurrentSubPage = 0;
    if (hNav) {
      ShowWindow(GetDlgItem(hNav, kSubPagePrevId), SW_HIDE);
      ShowWindow(GetDlgItem(hNav, kSubPageNextId), SW_SHOW);
    }
  }
  if (hNav) {
    const std::u16string number = DecimalText(pPage->nCurrentSubPage + 1);
    SetDlgItemTextW(hNav, kSubPageNumberId, number.c_str());
  }
  ShowSubPage(*pPage, m_nCurrentPage);
}

void CUIManager::OnDynamicPageInit(HWND hDialog) {
  const DWORD dwGroup = static_cast<DWORD>(m_nDynamicGroupId);
  for (CApiControlSet* pSet : m_controlSets)
    if (pSet->GetTabId() == kTabIdDynamic && pSet->GetPrivateDataId() == dwGroup) pSet->Show(hDialog);
  m_hDynamicDialog = hDialog;
}

void CUIManager::OnDynamicPageClose() {
  const DWORD dwGroup = static_cast<DWORD>(m_nDynamicGroupId);
  for (CApiControlSet* pSet : m_controlSets)
    if (pSet->GetTabId() == kTabIdDynamic && pSet->GetPrivateDataId() == dwGroup) pSet->SetExpanded(m_bDynamicResult);
  m_hDynamicDialog = nullptr;
}

bool CUIManager::IsWesternUILanguage() {
  if (!m_pPrinterData) return false;
  const WORD wLang = m_pPrinterData->GetLanguageId();
  switch (wLang & 0xFF) {
    case 7:
    case 9:
    case 10:
    case 16:
    case 19: return true;
    case 12: return wLang != 0x0C0C;
    case 22: return wLang != 0x0816;
    default: return false;
  }
}

}  // namespace zv::ui
