// The Finishing tab's branch of the settings summary: the tab's title with
// one row per finishing feature the model has (folds, finishing edge,
// staple, punch), rebuilt from pdMain at every call.
#include <new>

#include "finishing/finishing_tab.h"
#include "framework/printer_data_api.h"
#include "framework/ui/tree_list.h"

using namespace finishing;

namespace finishing {

// The low byte is the edge, bits 10-11 pick one of two text runs. Edge 2 gives 6345 when those
// bits are 1 and 6349 otherwise. An edge above 4 gives 0, which the row helper in GetSettingNodes
// shows as an empty value.
UINT FeedEdgeSummaryText(WORD wEdge) {
  if (!(wEdge & kEdgeOn)) return 562;
  const INT e = LOBYTE(wEdge);
  const INT s = (wEdge >> 10) & 3;
  if (e == 4) return 398;
  if (e < 0 || e > 3) return 0;
  return static_cast<UINT>((s == 1 ? 6343 : 6347) + e);
}

UINT PunchSummaryText(WORD wKind, WORD wCode) {
  switch (wKind) {
    case 1: return 460;
    case 2: return wCode == 0 ? 600 : PunchHoleCount(wCode) == 3 ? 461 : 460;
    case 3: return PunchHoleCount(wCode) == 4 ? 462 : 460;
    case 4: return 462;
    default: return 562;
  }
}

// The low byte of wStaple indexes kTexts, and a code of 8 or more falls back to 562. That text
// stands alone unless the model has an edge unit and the edge is on; then StapleItemText chooses
// again from the edge fields.
UINT StapleSummaryText(WORD wStaple, WORD wEdge, bool bEdgeUnit, INT nFinisherClass) {
  static constexpr UINT kTexts[8] = {562, 459, 6306, 6308, 6307, 6309, 6310, 6311};
  const WORD code = LOBYTE(wStaple);
  const UINT id = code < 8 ? kTexts[code] : 562;
  if (!bEdgeUnit || !(wEdge & kEdgeOn)) return id;
  // The last position argument comes from bits 12-13 when s is 1, otherwise from bits 14-15, so
  // both pairs have to stay intact in the word.
  const INT e = LOBYTE(wEdge), s = (wEdge >> 10) & 3, g = (wEdge >> 12) & 3, hh = (wEdge >> 14) & 3;
  return StapleItemText(id, e, s, s == 1 ? g : hh, nFinisherClass);
}

}  // namespace finishing

// The tab keeps the tree and deletes it in its destructor, so a caller must not free it. The next
// call empties the same tree, which makes node pointers from an earlier call stale.
CTreeList* CControlSetFinishing::GetSettingNodes() {
  // 1.
  if (m_pSettingRoot) m_pSettingRoot->pNext = nullptr;
  if (!GetUIManager()) return nullptr;
  if (!m_pPrinterData) m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData) return nullptr;
  if (!m_pDevMode) m_pDevMode = m_pPrinterData->GetDevModeW();
  PrivateBlockHeader* pBlock = m_pPrinterData->GetMainPrivateData();
  // A block shorter than PDMAIN counts as absent, because the code below reads fields throughout
  // the structure.
  m_pdMain = pBlock && pBlock->dwSize >= sizeof(PDMAIN) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  if (!m_pPrinterSetup) m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  if (!m_pModelHeader) m_pModelHeader = m_pPrinterData->GetModelHeader();
  if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader) return nullptr;
  // 2.
  if (m_pSettingTree) {
    m_pSettingTree->RemoveAll();
    // The old root belonged to the nodes just removed and must not serve as a parent again.
    m_pSettingRoot = nullptr;
  } else {
    m_pSettingTree = new (std::nothrow) CTreeList();
    if (!m_pSettingTree) return nullptr;
  }
  const PDMAIN& m = *m_pdMain;
  WCHAR szName[260], szValue[260];
  auto row = [&](UINT nName, UINT nValue) {
    LoadTabString(nName, szName, 260);
    if (nValue) LoadTabString(nValue, szValue, 260);
    else szValue[0] = u'\0';
    m_pSettingTree->Insert(m_pSettingRoot, szName, szValue, kTreeNodeSetting, 1);
  };
  // 3.
  LoadTabString(kTabId, szName, 260);
  m_pSettingRoot = m_pSettingTree->Insert(nullptr, szName, u"", kTreeNodeExpanded, 0);
  if (!m_pSettingRoot) return nullptr;
  // 4.
  const DWORD f = m.Fold.dwFold, f2 = m.dwFold2;
  if (HeaderHas(model_header::kTriFoldUnit)) row(6360, (f & kTriFoldOn) ? ((f & (1u << 15)) ? 6364 : 6363) : 562);
  if (HeaderHas(model_header::kZFoldUnit)) row(9161, (f2 & kZFold) ? 561 : 562);
  if (HeaderHas(model_header::kBiFoldUnit)) {
    UINT v = 562;
    if (f & kBiFoldOn) v = IsNewerModelFamily() ? ((f2 & kBiFoldSide) ? 6364 : 6363) : 561;
    row(6359, v);
  }
  if (HeaderHas(model_header::kFold9162Unit)) row(9162, (f2 & kFold9162) ? 561 : 562);
  if (HasEdgeUnit()) row(6340, FeedEdgeSummaryText(m.wFeedingEdge));
  if (HeaderHas(model_header::kStapler)) {
    UINT v = 562;
    if (m.Staple.wStaple & kStapleOn) {
      // The summary can be asked for before InitPage has run. The device class, model family and
      // finisher scan are then done here, in InitPage's order, before m_nFinisherClass is used.
      if (HasEdgeUnit() && (m.wFeedingEdge & kEdgeOn) && !m_bInitialized) {
        if (!GetPrinterCommonData()) return nullptr;
        m_nDeviceClass = static_cast<INT>(Header().DeviceClassNibble());
        m_nModelFamily = static_cast<INT>(Header().ModelFamily());
        ScanFinisherOptions();
      }
      v = StapleSummaryText(m.Staple.wStaple, m.wFeedingEdge, HasEdgeUnit(), m_nFinisherClass);
    }
    row(455, v);
  }
  if (HeaderHas(model_header::kPunchUnit))
    row(2813, (m.Punch.wPunch & kPunchOn) ? PunchSummaryText(m_pPrinterSetup->wFinisherType, PunchCode()) : 562);
  // 5.
  return m_pSettingTree;
}
