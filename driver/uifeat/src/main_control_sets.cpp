// CMainControlSets: the collection's life cycle and the checks and
// conversions of pdMain.
#include "uifeat/main_control_sets.h"

#include <cstring>

#include "framework/control_set_api.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/ui/tree_list.h"
#include "uifeat/main_tabs.h"

namespace {

// The bytes that the blocks with pdMain's id take in the chain of the
// DEVMODE's private area, whatever their content; the walk stops where
// GetPrivateDataUsedSize stops.
DWORD MainBlockBytesInChain(DEVMODEW* pDevMode) {
  const BYTE* pArea = GetPrivateArea(pDevMode);
  const DWORD cbArea = pDevMode->dmDriverExtra;
  DWORD cbMain = 0;
  DWORD offset = 0;
  while (static_cast<ULONGLONG>(offset) + sizeof(PrivateBlockHeader) <= cbArea) {
    PrivateBlockHeader header;
    std::memcpy(&header, pArea + offset, sizeof(header));
    if (!IsPrivateBlockHeaderSound(&header) || static_cast<ULONGLONG>(offset) + header.dwSize > cbArea) break;
    if (header.wMainID == kPdMainId && header.wSubID == kPdMainSubId) cbMain += header.dwSize;
    offset += header.dwSize;
  }
  return cbMain;
}

PDMAIN* CurrentMainBlock(CApiPrinterData* pPrinterData) {
  PrivateBlockHeader* pBlock = pPrinterData->FindPrivateBlock(kPdMainId, kPdMainSubId);
  if (!pBlock || ClassifyPdMain(pBlock) != PdMainState::kCurrent) return nullptr;
  return reinterpret_cast<PDMAIN*>(pBlock);
}

// A document tab: its private-data id and help context follow its tab id.
constexpr MainTabEntry DocumentTab(DWORD dwTabId, MainTabFactory pfnCreate) {
  return {dwTabId, TabPrivateDataId(dwTabId), TabHelpContext(dwTabId), kDocumentPageOrder, kSheetDocument, pfnCreate};
}

// The library's tabs. Each tab's factory is filled in as the tab is built
// (uifeat/main_tabs.h).
MainTabEntry g_mainTabs[kMainTabCount] = {
    {kTabIdDevice, 0, kDeviceHelpContext, 0, kSheetDevice, &CreateDeviceTab},
    {kTabIdRender, 0, 0, kRenderPageOrder, kSheetDevice, &CreateRenderTab},
    {kTabIdQuickPrint, kQuickPrintPrivateDataId, kQuickPrintHelpContext, kDocumentPageOrder, kSheetDocument,
     &CreateQuickPrintTab},
    DocumentTab(kTabIdBasic, &CreateBasicTab),
    DocumentTab(kTabIdLayout, &CreateLayoutTab),
    DocumentTab(kTabIdBasic + 2, &CreateFinishingTab),
    DocumentTab(kTabIdImaging, &CreateImagingTab),
    DocumentTab(kTabIdBasic + 4, &CreatePublishingTab),
    DocumentTab(kTabIdJob, &CreateJobTab),
    DocumentTab(kTabIdPlugIns, &CreatePlugInsTab),
};

}  // namespace

const MainTabEntry* MainTabTable() { return g_mainTabs; }

const MainTabEntry* FindMainTab(DWORD dwTabId) {
  for (const MainTabEntry& entry : g_mainTabs)
    if (entry.dwTabId == dwTabId) return &entry;
  return nullptr;
}

void SetMainTabFactoryForTest(DWORD dwTabId, MainTabFactory pfnCreate) {
  for (MainTabEntry& entry : g_mainTabs)
    if (entry.dwTabId == dwTabId) entry.pfnCreate = pfnCreate;
}

CMainControlSets::CMainControlSets(HINSTANCE hInstance) : m_hInstance(hInstance) {}

CMainControlSets::~CMainControlSets() {
  CutSettingChain();
  // Last to first: the settings list the panel holds is the first tab's
  // (GetSettingNodes), and a page that shows the panel saves that list's
  // state when its window goes, so the first tab must outlive every other.
  for (INT i = kMainTabCount - 1; i >= 0; --i) {
    delete m_tabs[i];
    m_tabs[i] = nullptr;
  }
}

void CMainControlSets::MakeTabs() {
  if (m_bTabsMade || !m_pUIManager) return;
  m_bTabsMade = true;
  for (INT i = 0; i < kMainTabCount; ++i) {
    m_tabSheets[i] = g_mainTabs[i].dwSheets;
    if (!g_mainTabs[i].pfnCreate) continue;
    m_tabs[i] = g_mainTabs[i].pfnCreate(this);
    if (m_tabs[i]) m_tabs[i]->SetUIManager(this);
  }
}

void CMainControlSets::SetModuleIndex(INT nIndex) { m_nModuleIndex = nIndex; }

INT CMainControlSets::GetModuleIndex() { return m_nModuleIndex; }

INT CMainControlSets::GetCount(DWORD dwSheetFlags) {
  MakeTabs();
  INT n = 0;
  for (INT i = 0; i < kMainTabCount; ++i)
    if (m_tabs[i] && (m_tabSheets[i] & dwSheetFlags)) ++n;
  return n;
}

void CMainControlSets::SetUIManager(CApiUIManager* pUIManager) { m_pUIManager = pUIManager; }

CApiControlSet* CMainControlSets::GetControlSet(INT nIndex, DWORD dwSheetFlags) {
  MakeTabs();
  if (nIndex < 0) return nullptr;
  for (INT i = 0; i < kMainTabCount; ++i) {
    if (!m_tabs[i] || !(m_tabSheets[i] & dwSheetFlags)) continue;
    if (nIndex-- == 0) return m_tabs[i];
  }
  return nullptr;
}

CApiUIManager* CMainControlSets::GetUIManager() { return m_pUIManager; }

bool CMainControlSets::SetPrinterData(CApiPrinterData* pPrinterData) {
  if (pPrinterData != m_pPrinterData) m_pMain = nullptr;
  m_pPrinterData = pPrinterData;
  return true;
}

CApiPrinterData* CMainControlSets::GetPrinterData() { return m_pPrinterData; }

bool CMainControlSets::CheckPrivateData(CApiPrinterData* pPrinterData) {
  ZV_TRACE_SCOPE("CMainControlSets::CheckPrivateData()");
  CApiPrinterData* pd = pPrinterData ? pPrinterData : m_pPrinterData;
  if (!pd) return false;
  DEVMODEW* pDevMode = pd->GetDevModeW();
  if (!pDevMode) return false;

  PrivateBlockHeader* pFound = pd->FindPrivateBlock(kPdMainId, kPdMainSubId);
  const PdMainState state = pFound ? ClassifyPdMain(pFound) : PdMainState::kBad;
  if (pFound && state == PdMainState::kCurrent) {
    ResolveUndecidedModes(pd, reinterpret_cast<PDMAIN*>(pFound));
    return true;
  }

  PDMAIN block;
  BuildDefaultPdMain(pd, &block);
  WORD wOldVersion = kPdMainVersion;
  if (pFound) {
    DebugPrint("CMainControlSets::CheckPrivateData() - dwSignature = 0x%08X, wVersion = %u, dwSize = %u\n",
               pFound->dwSignature, pFound->wVersion, pFound->dwSize);
    wOldVersion = pFound->wVersion;
    if (state == PdMainState::kOlder) {
      const PdMainTrueTypeMark mark =
          wOldVersion < kPdMainVersionTrueTypeFlag ? GetOldTrueTypeMark(pDevMode) : PdMainTrueTypeMark::kUnknown;
      if (!ConvertPdMain(reinterpret_cast<const BYTE*>(pFound), pFound->dwSize, mark, &block))
        BuildDefaultPdMain(pd, &block);
    }
  } else {
    DebugPrint("CMainControlSets::CheckPrivateData() - no pdMain, writing the defaults\n");
  }

  // The new block goes at the end of the chain once the old one is out;
  // when it would not fit, the old block stays rather than none at all.
  const DWORD cbUsed = pd->GetPrivateDataUsedSize(pDevMode);
  const DWORD cbUsedAfter = cbUsed - MainBlockBytesInChain(pDevMode);
  if (static_cast<ULONGLONG>(cbUsedAfter) + kPdMainSize >= kPrivateAreaSize) {
    DebugPrint("CMainControlSets::CheckPrivateData() - Error: no room for pdMain (%u bytes used)\n", cbUsed);
    return false;
  }

  // An older block's TrueType marker is now in the flags; the byte past the
  // chain returns to zero like the rest of the free area.
  if (pFound && wOldVersion < kPdMainVersionTrueTypeFlag &&
      GetOldTrueTypeMark(pDevMode) != PdMainTrueTypeMark::kUnknown && pDevMode->dmDriverExtra > cbUsed)
    GetPrivateArea(pDevMode)[pDevMode->dmDriverExtra - 1] = 0;

  // Every block under pdMain's id goes, damaged ones included.
  for (int i = 0; i < 64 && pd->RemovePrivateBlock(kPdMainId, kPdMainSubId); ++i) {
  }
  if (!pd->AddPrivateBlock(&block.header)) {
    DebugPrint("CMainControlSets::CheckPrivateData() - Error: AddPrivateBlock failed\n");
    return false;
  }
  if (PDMAIN* pMain = CurrentMainBlock(pd)) ResolveUndecidedModes(pd, pMain);
  return true;
}

void CMainControlSets::VerifyPrivateData(DWORD) {}

// The setup record needs nothing of this collection yet.
bool CMainControlSets::OnUIManagerReady(CApiPrinterData*) { return true; }

void CMainControlSets::DevModeChanged(CApiPrinterData* pPrinterData) {
  CApiPrinterData* pd = pPrinterData ? pPrinterData : m_pPrinterData;
  m_pMain = pd ? CurrentMainBlock(pd) : nullptr;
  CutSettingChain();
  for (CApiControlSet* pTab : m_tabs)
    if (pTab) pTab->DevModeChanged(pd);
}

void CMainControlSets::PrivateDataChanged(DWORD) {}

void CMainControlSets::InvalidateDevMode() { m_pMain = nullptr; }

void CMainControlSets::OnSheetDestroy() {}

void CMainControlSets::NotifyControlSets(DWORD) {}

bool CMainControlSets::ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) {
  ZV_TRACE_SCOPE("CMainControlSets::ConvertPrivateData()");
  CApiPrinterData* pd = pPrinterData ? pPrinterData : m_pPrinterData;
  if (!pd || !pInput || !pOutput) return false;
  const PrivateBlockHeader* pIn = pd->FindPrivateBlockIn(pInput, kPdMainId, kPdMainSubId);
  if (!pIn) {
    DebugPrint("CMainControlSets::ConvertPrivateData() - the input has no pdMain\n");
    return false;
  }

  PDMAIN block;
  BuildDefaultPdMain(pd, &block);
  const PdMainTrueTypeMark mark =
      pIn->wVersion < kPdMainVersionTrueTypeFlag ? GetOldTrueTypeMark(pInput) : PdMainTrueTypeMark::kUnknown;
  if (!ConvertPdMain(reinterpret_cast<const BYTE*>(pIn), pIn->dwSize, mark, &block)) {
    DebugPrint("CMainControlSets::ConvertPrivateData() - the input's pdMain cannot be converted (version %u)\n",
               pIn->wVersion);
    return false;
  }
  if (!pd->PutPrivateBlock(&block.header, pOutput)) {
    DebugPrint("CMainControlSets::ConvertPrivateData() - Error: PutPrivateBlock failed\n");
    return false;
  }
  return true;
}

void CMainControlSets::AfterDevModeChanged() {}

// Settings-tree nodes come from the tabs, which are not built yet.
void CMainControlSets::CutSettingChain() {
  for (const auto& [pList, pLast] : m_chainLinks) {
    // Walk the list's own nodes: they lead to the linked node unless the
    // list was rebuilt since (its new nodes end without a link).
    for (TreeListNode* p = pList->GetHead(); p; p = p->pNext) {
      if (p != pLast) continue;
      p->pNext = nullptr;
      break;
    }
  }
  m_chainLinks.clear();
}

CTreeList* CMainControlSets::GetSettingNodes() {
  CutSettingChain();
  CTreeList* pFirst = nullptr;
  CTreeList* pTailList = nullptr;
  TreeListNode* pTail = nullptr;
  for (CApiControlSet* pTab : m_tabs) {
    CTreeList* pNodes = pTab ? pTab->GetSettingNodes() : nullptr;
    if (!pNodes || !pNodes->GetHead()) continue;
    if (!pFirst) {
      pFirst = pNodes;
    } else {
      pTail->pNext = pNodes->GetHead();
      m_chainLinks.emplace_back(pTailList, pTail);
    }
    pTail = CTreeList::GetLastSibling(pNodes->GetHead());
    pTailList = pNodes;
  }
  return pFirst;
}
