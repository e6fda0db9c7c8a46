// The Quick Print page's custom paper sizes and fit-to-page scale.
//
// The page keeps its own copy of the printer's custom paper sizes as a node
// chain behind an empty head (the narrow records, or the wide ones under a
// Vietnamese UI), read through the custom-size store's one reader. The fit
// percentages are the printer data's one fit computation; the page stores
// them when the orientation changes.
#include <algorithm>

#include "framework/dm_constraint.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "quickprint/quick_print_tab.h"

namespace {

constexpr DWORD kSmallestScale = 20;
// A fit that cannot be computed (a size of 0) is stored as the full size.
constexpr DWORD kUncomputedFit = 100;
constexpr DWORD kFitMask = 0xFFFu;
constexpr int kFitHorizontalShift = 7;
constexpr int kFitVerticalShift = 19;

// The model-data section of the media sizes.
constexpr WORD kMediaSizeSection = 3;

}  // namespace

bool CControlSetQuickPrint::LoadCustomPaperSizes() {
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* m = GetMainBlock();
  if (!pd) return false;
  // The store's reader chooses the place (per user on a client that keeps
  // its sizes per user, else printer data) and reads the count and records
  // within their bounds.
  if (UsesWideCustomList()) return m_pCpsHeadW && LoadCPSListW(pd, m, m_pCpsHeadW) && m_pCpsHeadW->pNext;
  return m_pCpsHead && LoadCPSList(pd, m, m_pCpsHead) && m_pCpsHead->pNext;
}

void CControlSetQuickPrint::FreeCustomPaperSizes() {
  if (UsesWideCustomList()) {
    if (m_pCpsHeadW) CpsFree(m_pCpsHeadW);
    delete m_pCpsHeadW;
    m_pCpsHeadW = nullptr;
    m_pCpsCurrentW = nullptr;
    return;
  }
  if (m_pCpsHead) CpsFree(m_pCpsHead);
  delete m_pCpsHead;
  m_pCpsHead = nullptr;
  m_pCpsCurrent = nullptr;
}

CPSNode* CControlSetQuickPrint::FindCustomPaperSize(DWORD k) { return m_pCpsHead ? CpsNth(m_pCpsHead, k) : nullptr; }

CPSNodeW* CControlSetQuickPrint::FindCustomPaperSizeW(DWORD k) {
  return m_pCpsHeadW ? CpsNth(m_pCpsHeadW, k) : nullptr;
}

CPSNode* CControlSetQuickPrint::AppendCustomPaperSize(const char* pszName, INT nWidth, INT nHeight, INT nUnit,
                                                      INT nFurther) {
  if (!m_pCpsHead) return nullptr;
  CPSRecord rec{};
  for (size_t i = 0; pszName && i + 1 < sizeof(rec.szName) && pszName[i]; ++i) rec.szName[i] = pszName[i];
  rec.nWidth = nWidth;
  rec.nLength = nHeight;
  rec.nUnit = nUnit;
  rec.bSelected = nFurther;
  return CpsAppend(m_pCpsHead, rec);
}

CPSNodeW* CControlSetQuickPrint::AppendCustomPaperSizeW(const char16_t* pszName, INT nWidth, INT nHeight, INT nUnit,
                                                        INT nFurther) {
  if (!m_pCpsHeadW) return nullptr;
  CPSRecordW rec{};
  for (size_t i = 0; pszName && i + 1 < 32 && pszName[i]; ++i) rec.wszName[i] = pszName[i];
  rec.nWidth = nWidth;
  rec.nLength = nHeight;
  rec.nUnit = nUnit;
  rec.bSelected = nFurther;
  return CpsAppend(m_pCpsHeadW, rec);
}

DWORD CControlSetQuickPrint::ComputeFitScale(WORD wPaperIndex, DWORD* pdwHorizontal, DWORD* pdwVertical,
                                             bool bFullSize) {
  m_dwSmallestScale = kSmallestScale;
  if (pdwHorizontal) *pdwHorizontal = 0;
  if (pdwVertical) *pdwVertical = 0;
  auto* pd = dynamic_cast<CPrinterData*>(GetPrinterData());
  if (!pd || !GetMainBlock()) return 0;
  // The printer data's fit computation (print size +372 into the paper
  // size); 0 when a size of 0 makes it undefined.
  return pd->ComputeFitScale(wPaperIndex, pdwHorizontal, pdwVertical, bFullSize);
}

void CControlSetQuickPrint::UpdateFitScale() {
  PDMAIN* m = GetMainBlock();
  if (!m) return;
  DWORD x = 0, y = 0;
  const DWORD fit = ComputeFitScale(m->Paper.wDestPaperSizeIdx, &x, &y, false);
  if (fit == 0) {
    m_dwLargestFit = kUncomputedFit;
    return;
  }
  m_dwLargestFit = fit;
  DWORD v = m->dwPrintSize & ~((kFitMask << kFitHorizontalShift) | (kFitMask << kFitVerticalShift));
  v |= (x & kFitMask) << kFitHorizontalShift;
  v |= (y & kFitMask) << kFitVerticalShift;
  m->dwPrintSize = v;
}

void CControlSetQuickPrint::StoreScale(DWORD dwValue) {
  m_dwStoredScale = dwValue < m_dwSmallestScale ? m_dwSmallestScale : std::min(dwValue, m_dwLargestFit);
  if (PDMAIN* m = GetMainBlock()) m->wFitScale = static_cast<WORD>(std::min<DWORD>(m_dwStoredScale, 0xFFFF));
}

// ---- Custom sizes against the paper source --------------------------------------

bool CControlSetQuickPrint::LoadPaperSourceTable() {
  m_pPaperSourceTable = nullptr;
  m_nPaperSourceCount = 0;
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  if (!pCommon || !pCommon->GetPaperSourceTable(&m_pPaperSourceTable, &m_nPaperSourceCount)) {
    m_pPaperSourceTable = nullptr;
    m_nPaperSourceCount = 0;
    return false;
  }
  return m_pPaperSourceTable != nullptr && m_nPaperSourceCount > 0;
}

// A size against the limits of the document's paper source, by the model's
// one rule for a custom size and a source (the unit flag 0: the limits
// converted to the size's unit); false for a source the table does not hold.
static bool FitsSourceOf(CApiPrinterData* pd, const PDMAIN* m, INT nSources, INT width, INT length, INT unit) {
  if (!pd || !m || m->Paper.wSourceIdx >= nSources) return false;
  CDMConstraint checker(pd);
  return checker.IsCustomSizeInSourceRange(m->Paper.wSourceIdx, width, length, static_cast<DWORD>(unit != 0));
}

bool CControlSetQuickPrint::CustomSizeFits(const CPSNode* pNode) {
  return pNode && m_pPaperSourceTable &&
         FitsSourceOf(GetPrinterData(), GetMainBlock(), m_nPaperSourceCount, pNode->rec.nWidth, pNode->rec.nLength,
                      pNode->rec.nUnit);
}

bool CControlSetQuickPrint::CustomSizeFits(const CPSNodeW* pNode) {
  return pNode && m_pPaperSourceTable &&
         FitsSourceOf(GetPrinterData(), GetMainBlock(), m_nPaperSourceCount, pNode->rec.nWidth, pNode->rec.nLength,
                      pNode->rec.nUnit);
}

bool CControlSetQuickPrint::IsPaperSizeAllowedForSource() {
  const PDMAIN* m = GetMainBlock();
  CApiPrinterData* pd = GetPrinterData();
  if (!m || !pd) return false;
  const INT nModelSizes = pd->GetMDRecordCount(kMediaSizeSection);
  if (nModelSizes < 0 || m->Paper.wDestPaperSizeIdx < nModelSizes) return true;
  // The k-th custom size after the model sizes; none when the list ends first.
  const DWORD k = static_cast<DWORD>(m->Paper.wDestPaperSizeIdx - nModelSizes);
  if (UsesWideCustomList()) {
    const CPSNodeW* p = m_pCpsHeadW ? CpsNth(m_pCpsHeadW, k) : nullptr;
    return p && CustomSizeFits(p);
  }
  const CPSNode* p = m_pCpsHead ? CpsNth(m_pCpsHead, k) : nullptr;
  return p && CustomSizeFits(p);
}

void CControlSetQuickPrint::SelectCustomSize(INT n) {
  FreeCustomPaperSizes();
  if (!MakeCustomPaperHead()) return;
  // Nothing stored, or nothing readable: no list and no current size.
  if (!LoadCustomPaperSizes()) {
    FreeCustomPaperSizes();
    return;
  }
  if (n < 0) return;
  if (UsesWideCustomList())
    m_pCpsCurrentW = CpsNth(m_pCpsHeadW, static_cast<DWORD>(n));
  else
    m_pCpsCurrent = CpsNth(m_pCpsHead, static_cast<DWORD>(n));
}
