// The Layout tab's branch of the settings summary: the tab's title with one
// row each for pages per sheet, scaling, full bleed (where the model offers
// it) and the poster (where the poster module is installed), rebuilt from
// pdMain and the poster block at every call.
#include <cstdio>
#include <new>
#include <string>

#include "framework/module_entry.h"
#include "framework/module_mgr.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/ui/base_dlg.h"
#include "platform/strings.h"
#include "layout/layout_tab.h"
#include "uifeat/panel_rows.h"
#include "uifeat/panel_settings_list.h"

using namespace layout;

namespace {

// Capacity in characters, not bytes, of the name and value buffers in this file. LoadWideString
// and CopyWideString both take it as a character count.
constexpr UINT kTextChars = 260;
constexpr BYTE kJapanese = 17;
constexpr BYTE kThai = 30;

// Order matters: the first number is the columns, the second the rows, so 1 by 2 and 2 by 1 are
// separate entries. A pair that is not listed, such as 3 by 2, returns false, and AddPosterRow
// then leaves PosterShown at its default values.
bool IsSummaryGrid(DWORD x, DWORD y) {
  static constexpr DWORD kGrids[][2] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {1, 2}, {2, 1}, {2, 4}, {4, 2}};
  for (const auto& g : kGrids)
    if (g[0] == x && g[1] == y) return true;
  return false;
}

}  // namespace

// The same literal serves as the key for the module manager and as the fallback name, so a manager
// that is absent, resolves no names or returns null still leaves a name to test. The answer is
// kept in m_bPosterModule, except that without printer data the field keeps its earlier value.
bool CControlSetLayout2::FindPosterModule() {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd) return false;
  LPCSTR pszPoster = "VQPO60_%s.dll";
  if (CModuleMgr* pMgr = pd->GetModuleMgr()) {
    auto* pApi = reinterpret_cast<CApiModuleMgr*>(pMgr);
    if (ModuleMgrResolvesNames(pApi))
      if (LPCSTR p = pApi->GetModNameA("VQPO60_%s.dll")) pszPoster = p;
  }
  m_bPosterModule = pd->IsModuleInstalled(pszPoster) ? 1 : 0;
  return m_bPosterModule != 0;
}

// The buffer is emptied before the load and terminated after it, so the caller gets a valid
// string, empty when there is no printer data. Only a null buffer or a zero size leaves it
// untouched.
void CControlSetLayout2::LoadWideString(UINT nId, WCHAR* psz, UINT cch) {
  if (!psz || !cch) return;
  psz[0] = u'\0';
  if (m_pPrinterData) m_pPrinterData->GetString(nId, psz, cch, nullptr, 0);
  psz[cch - 1] = u'\0';
}

// The returned tree stays the property of the tab and is emptied and refilled by the next call, so
// a caller must not free it or keep its nodes across calls.
CTreeList* CControlSetLayout2::GetSettingNodes() {
  // 1. The branch leaves the caller's chain of an earlier call.
  if (m_pSettingsRoot) m_pSettingsRoot->pNext = nullptr;
  // 2. The data.
  if (!GetUIManager()) return nullptr;
  if (!m_pPrinterData) m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData) return nullptr;
  // The DEVMODE and the main block are fetched again at each call because adding a private block
  // can move them. The setup and header pointers below are fetched once and reused.
  m_pDevMode = m_pPrinterData->GetDevModeW();
  PrivateBlockHeader* pMainBlock = m_pPrinterData->GetMainPrivateData();
  // A block shorter than PDMAIN counts as missing, so the field reads below stay inside the block.
  m_pdMain = (pMainBlock && pMainBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pMainBlock) : nullptr;
  if (!m_pPrinterSetup) m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  if (!m_pModelHeader) m_pModelHeader = m_pPrinterData->GetModelHeader();
  if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup) return nullptr;
  // 3. The tree.
  if (m_pSettingsTree) {
    m_pSettingsTree->RemoveAll();
    // The old root was a node of the tree just emptied, so its pointer goes with it.
    m_pSettingsRoot = nullptr;
  } else {
    m_pSettingsTree.reset(new (std::nothrow) CTreeList());
    if (!m_pSettingsTree) return nullptr;
  }
  const BYTE lang = LOBYTE(m_wLangID);
  WCHAR szName[kTextChars], szValue[kTextChars];
  // 4. The root: the tab's title.
  LoadWideString(kTabId, szName, kTextChars);
  m_pSettingsRoot = m_pSettingsTree->Insert(nullptr, szName, u"", kTreeNodeExpanded, 0);
  if (!m_pSettingsRoot) return nullptr;
  // 5. Pages per sheet.
  const WORD wPages = m_pdMain->Nup.wPagesPerSheet;
  LoadWideString(lang == kJapanese ? 6210 : 6211, szName, kTextChars);
  // A single page per sheet is shown with string 562, the same one the full bleed and poster rows
  // use when they are off. Other counts are shown as digits, so 4 gives "4".
  if (wPages == 1)
    LoadWideString(562, szValue, kTextChars);
  else
    BaseDlg::CopyWideString(szValue, kTextChars, zv::Utf8ToUtf16(std::to_string(wPages)).c_str());
  m_pSettingsTree->Insert(m_pSettingsRoot, szName, szValue, kTreeNodeSetting, 1);
  // 6. Scaling.
  LoadWideString(lang == kJapanese ? 410 : 4316, szName, kTextChars);
  BaseDlg::CopyWideString(szValue, kTextChars,
                          zv::Utf8ToUtf16(std::to_string(m_pdMain->Scale.wScalePercent) + "%").c_str());
  m_pSettingsTree->Insert(m_pSettingsRoot, szName, szValue, kTreeNodeSetting, 1);
  // 7. Full bleed where the model offers it, except for PDL class 11.
  if (HeaderHas(model_header::kFullBleed) && m_pPrinterSetup->bPdlId != 11) {
    LoadWideString(8516, szName, kTextChars);
    LoadWideString((m_pdMain->wFullBleed & 1) ? 561 : 562, szValue, kTextChars);
    m_pSettingsTree->Insert(m_pSettingsRoot, szName, szValue, kTreeNodeSetting, 1);
  }
  // 8, 9. The poster, with its module.
  if (FindPosterModule()) AddPosterRow(m_pSettingsRoot);
  // 10.
  return m_pSettingsTree.get();
}

// Runs after GetSettingNodes has checked the printer data and the setup record, which are used
// here without a test.
void CControlSetLayout2::AddPosterRow(TreeListNode* pRoot) {
  CApiPrinterData* pd = m_pPrinterData;
  WCHAR szName[kTextChars], szValue[kTextChars];
  LoadWideString(6220, szName, kTextChars);
  PosterBlock* pPoster = FindPosterBlock(pd);
  // FindPosterBlock also returns null for a block that is too short. The second lookup tells that
  // case from a missing block, so a block is added only when none with this id exists.
  if (!pPoster && !pd->FindPrivateBlock(kBlockIdPoster, 0)) {
    PosterBlock block{};
    block.header.dwSignature = kPrivateBlockSignature;
    block.header.wMainID = kBlockIdPoster;
    block.header.wSubID = 0;
    block.header.wVersion = 346;
    block.header.dwSize = kPosterBlockSize;
    block.dwTiling = kPosterNoTiling;
    block.dwTileCount = 1;
    pd->AddPrivateBlock(&block.header);
    // Adding a block may move the DEVMODE and every block in it.
    m_pDevMode = pd->GetDevModeW();
    PrivateBlockHeader* pMainBlock = pd->GetMainPrivateData();
    m_pdMain = (pMainBlock && pMainBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pMainBlock) : nullptr;
    pPoster = FindPosterBlock(pd);
    m_pPoster = pPoster;
  }
  // A block too short to hold the tiling, or a tiling with a count of 0,
  // is no poster.
  DWORD dwTiles = pPoster ? DWORD{pPoster->dwTiling} : kPosterNoTiling;
  // The low word holds the columns and the high word the rows: 0x00030002 is 2 columns by 3 rows.
  if (LOWORD(dwTiles) == 0 || HIWORD(dwTiles) == 0) dwTiles = kPosterNoTiling;
  if (dwTiles == kPosterNoTiling || !m_pdMain) {
    LoadWideString(562, szValue, kTextChars);
    m_pSettingsTree->Insert(pRoot, szName, szValue, kTreeNodeSetting, 1);
    return;
  }
  zv::uifeat::rows::PosterShown shown;
  if (IsSummaryGrid(LOWORD(dwTiles), HIWORD(dwTiles))) {
    shown.dwColumns = LOWORD(dwTiles);
    shown.dwRows = HIWORD(dwTiles);
  }
  // Without a DEVMODE the orientation falls back to 1, which is portrait.
  const SHORT dmOrientation = m_pDevMode ? m_pDevMode->dmOrientation : 1;
  const float w = zv::uifeat::GetPosterWidth(pd, m_pdMain, m_pPrinterSetup, dmOrientation,
                                             static_cast<INT>(shown.dwColumns));
  const float h = zv::uifeat::GetPosterHeight(pd, m_pdMain, m_pPrinterSetup, dmOrientation,
                                              static_cast<INT>(shown.dwRows));
  std::string unit = "mm.";
  if (m_pPrinterSetup->sUnits == 0 || LOBYTE(m_wLangID) == kThai) {
    WCHAR szUnit[kTextChars];
    LoadWideString(m_pPrinterSetup->sUnits == 0 ? 1377 : 1376, szUnit, kTextChars);
    unit = zv::Utf16ToUtf8(szUnit);
  }
  const std::string text = zv::uifeat::rows::PosterText(shown, w, h, unit.c_str());
  BaseDlg::CopyWideString(szValue, kTextChars, zv::Utf8ToUtf16(text).c_str());
  m_pSettingsTree->Insert(pRoot, szName, szValue, kTreeNodeSetting, 1);
}
