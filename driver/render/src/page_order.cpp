// CPageOrder: the order table of a buffered document.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include "render/page_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "buffer_file.h"
#include "pdev_internal.h"
#include "render/print_job.h"

namespace {

constexpr size_t kMainFlags = 16;
constexpr size_t kMainDuplex = 64;
constexpr size_t kMainBooklet = 68;
constexpr size_t kMainCovers = 116;
constexpr size_t kMainCoverPrinting = 124;
constexpr size_t kMainInserts = 128;
constexpr size_t kMainTransparencies = 148;
constexpr size_t kMainPagesPerSheet = 500;
constexpr size_t kMainPreview = 997;
constexpr size_t kMainFold = 1032;
constexpr size_t kMainTabs = 2459;
constexpr size_t kMainCarbon = 2460;
constexpr size_t kMainChapters = 2704;
constexpr DWORD kCoverFrontOnly = 1u << 1;
constexpr DWORD kCoverFrontAndBack = 1u << 2;
constexpr DWORD kCoverSecondFace = 1u << 6;
constexpr WORD kPrologBlockId = 10000;

}  // namespace

template <class T>
T CPageOrder::Main(size_t offset) const {
  return render_detail::BlockValue<T>(m_pMain, m_cbMain, offset);
}

CPageOrder::CPageOrder(DWORD dwPages, BYTE* pMain, DWORD cbMain, CPrintJob* pJob)
    : m_dwPages(dwPages), m_pMain(pMain), m_cbMain(cbMain), m_pJob(pJob) {
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  if (const PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr) {
    m_dwSetupOptions = pSetup->dwOptionFlags;
    m_bClass = pSetup->bPdlId;
  }
  if (const ModelDataRecord* pModel = pPd ? pPd->GetModelHeader() : nullptr) {
    m_dwModel198 = ReadMDField<DWORD>(pModel, 198);
    m_dwModel210 = ReadMDField<DWORD>(pModel, 210);
  }
}

bool CPageOrder::InsertBlankBeforePage(DWORD dwPage) {
  for (size_t i = 0; i < m_list.size(); ++i)
    if (m_list[i].dwPage == dwPage) {
      InsertBlankAt(i);
      return true;
    }
  return false;
}

void CPageOrder::Pad(DWORD n) {
  if (n == 0) return;
  while (m_list.size() % n) Append(0);
}

void CPageOrder::ReverseGroups(size_t g) {
  if (g == 0 || m_list.size() <= g) return;
  std::vector<Node> out;
  out.reserve(m_list.size());
  size_t end = m_list.size();
  // Groups are counted from the start; the last one may be short.
  size_t lastStart = ((end - 1) / g) * g;
  for (size_t start = lastStart;; start -= g) {
    out.insert(out.end(), m_list.begin() + static_cast<std::ptrdiff_t>(start),
               m_list.begin() + static_cast<std::ptrdiff_t>(std::min(start + g, end)));
    if (start == 0) break;
  }
  m_list.swap(out);
}

void CPageOrder::SourceChangeRule() {
  if (!m_pSourceChanges) return;
  const DWORD dwPages = m_dwPages;
  for (DWORD i = 1; i < dwPages; ++i) {
    const LONGLONG a = static_cast<LONGLONG>(i) + static_cast<LONGLONG>(m_list.size()) + m_dwSingleEntrySheets -
                       static_cast<LONGLONG>(dwPages);
    if ((a & 1) && m_pSourceChanges[i]) InsertBlankBeforePage(i + 1);
  }
}

void CPageOrder::PagesPerSheetRules(WORD wPps) {
  const DWORD n = wPps;
  const bool bDuplex = (Main<WORD>(kMainDuplex) & 1) != 0;
  const bool bDeviceReverses = (m_dwModel198 & (1u << 10)) != 0;
  if (m_bSourcesGiven && bDuplex && m_pSources && m_pSourceChanges) {
    DWORD s = 0;
    for (DWORD p = n; p < m_dwPages; p += n) {
      if ((p + s - n) % (2 * n) != 0 || m_pSources[p] == m_pSources[p - n]) continue;
      m_pSourceChanges[p] = 1;
      for (DWORD k = p - n + 1; k < p; ++k) m_pSourceChanges[k] = 0;
      m_bFlagsChanged = true;
      const size_t at = std::min<size_t>(p + s, m_list.size());
      for (DWORD k = 0; k < n; ++k) InsertBlankAt(at);
      s += n;
    }
  }
  if (bDuplex) {
    if ((m_bFaceUpReverse && !bDeviceReverses) || m_bReverse) {
      Pad(n);
      if (m_list.size() % (2 * n)) for (DWORD k = 0; k < n; ++k) Append(0);
      ReverseGroups(2 * n);
    } else if (Main<DWORD>(kMainChapters) & 1) {
      return;
    } else {
      Pad(n);
    }
  } else if (m_bReverse || (m_bFaceUpReverse && !bDeviceReverses)) {
    Pad(n);
    ReverseGroups(n);
  }
  m_bReverseDone = m_bDuplexReverseDone = m_bSidesPlanned = true;
}

void CPageOrder::ManualDuplexOrder(WORD wPps) {
  const WORD wBooklet = Main<WORD>(kMainBooklet);
  const DWORD n = ((wBooklet >> 14) & 3) == 1 ? 1 : std::max<DWORD>(wPps, 1);
  const DWORD dwPages = m_dwPages;
  std::vector<Node> order;
  if (dwPages <= 1) {
    order.push_back(Node{1, 0});
  } else {
    const DWORD sides = n < dwPages ? (dwPages + n - 1) / n : 1;
    const bool bBlankSide = (Main<WORD>(kMainDuplex) & 4) && n < dwPages;
    auto side = [&](DWORD k) {
      for (DWORD j = 0; j < n; ++j) {
        const DWORD page = (k - 1) * n + j + 1;
        order.push_back(Node{page <= dwPages ? page : 0, 0});
      }
    };
    for (DWORD k = 2; k <= sides; k += 2) side(k);
    const size_t second = order.size();
    if (bBlankSide)
      for (DWORD j = 0; j < n; ++j) order.push_back(Node{0, 0});
    for (DWORD k = 1; k <= sides; k += 2) side(k);
    if (sides > 1 && second < order.size()) order[second].dwFlags |= kEntrySecondPass;
    if (m_pJob) m_pJob->SetFirstPassPageCount(sides > 1 ? static_cast<DWORD>(second) : 0);
  }
  // The nodes keep their flags and take the computed pages.
  while (m_list.size() < order.size()) Append(0);
  for (size_t i = 0; i < order.size(); ++i) {
    m_list[i].dwPage = order[i].dwPage;
    m_list[i].dwFlags = (m_list[i].dwFlags & ~kEntrySecondPass) | order[i].dwFlags;
  }
  m_bReverseDone = m_bDuplexReverseDone = m_bPpsDone = true;
}

void CPageOrder::DuplexAwareReversal() {
  std::reverse(m_table.begin(), m_table.end());
  if (!(Main<WORD>(kMainDuplex) & 1)) return;
  const DWORD dwCovers = Main<DWORD>(kMainCovers);
  const bool bC = (dwCovers & 1) && !(Main<DWORD>(kMainCoverPrinting) & kCoverSecondFace);
  const bool bI = (Main<DWORD>(kMainInserts) & 1) && !(Main<WORD>(144) & 1);
  size_t start = 0;
  size_t limit = m_table.size();
  if (bC) {
    if (dwCovers & kCoverFrontAndBack)
      start = 1;
    else if (!(dwCovers & kCoverFrontOnly))
      return;
    limit = m_table.size() >= 1 ? m_table.size() - 1 : 0;
  }
  for (size_t i = start; i + 1 < m_table.size() && i + 1 <= limit;) {
    if (bI && (m_table[i].dwFlags & kEntryInsert)) {
      ++i;
      continue;
    }
    std::swap(m_table[i], m_table[i + 1]);
    i += 2;
  }
}

void CPageOrder::BookletGroupReversal() {
  const WORD wBooklet = Main<WORD>(kMainBooklet);
  size_t g = (wBooklet >> 4) & 0xFF;
  if (g == 0 && ((wBooklet >> 12) & 3) == 2) g = 5;
  if (g == 0) {
    std::reverse(m_table.begin(), m_table.end());
    return;
  }
  size_t i = 0;
  for (; i + 2 * g <= m_table.size(); i += 2 * g)
    std::reverse(m_table.begin() + static_cast<std::ptrdiff_t>(i),
                 m_table.begin() + static_cast<std::ptrdiff_t>(i + 2 * g));
  std::reverse(m_table.begin() + static_cast<std::ptrdiff_t>(i), m_table.end());
}

// An empty page stays in the order only as a cover that carries printing;
// insert, chapter and index-tab pages keep theirs with their own rules.
bool CPageOrder::IsEmptyPageKept(DWORD dwPage, DWORD dwPages) {
  const DWORD dwCovers = Main<DWORD>(kMainCovers);
  const DWORD dwPrinting = Main<DWORD>(kMainCoverPrinting);
  if (dwPage == 1 && (dwCovers & 1) && (dwCovers & (kCoverFrontOnly | kCoverFrontAndBack)))
    return (dwPrinting & ((1u << 2) | (1u << 3))) != 0;
  if (dwPage == dwPages && (dwCovers & kCoverFrontAndBack)) return (dwPrinting & ((1u << 4) | (1u << 5))) != 0;
  return false;
}

const PageOrderEntry* CPageOrder::Plan(DWORD* pdwEntries, bool* pbBookletWarning, BYTE* pSourceChanges,
                                       bool* pbFlagsChanged, const INT* pSources, CPrintJob* pJob) {
  if (pdwEntries) *pdwEntries = 0;
  if (pbBookletWarning) *pbBookletWarning = false;
  if (!m_pMain) return nullptr;
  try {
    const DWORD dwFlags = Main<DWORD>(kMainFlags);
    const WORD wDuplex = Main<WORD>(kMainDuplex);
    const bool bDuplex = (wDuplex & 1) != 0;
    const bool bManual = (wDuplex & 2) != 0;
    const WORD wBooklet = Main<WORD>(kMainBooklet);
    const bool bBooklet = (wBooklet & 1) != 0;
    const bool bDeviceBooklet = ((wBooklet >> 14) & 3) == 1;
    const DWORD dwCovers = Main<DWORD>(kMainCovers);
    const bool bCovers = (dwCovers & 1) != 0;
    const bool bInserts = (Main<DWORD>(kMainInserts) & 1) != 0;
    const DWORD dwTransparencies = Main<DWORD>(kMainTransparencies);
    const bool bTabs = Main<BYTE>(kMainTabs) != 0;
    const bool bChapters = (Main<DWORD>(kMainChapters) & 1) != 0;
    const WORD wPps = PagesPerSheetCount(Main<WORD>(kMainPagesPerSheet));
    auto setupBit = [&](int n) { return (m_dwSetupOptions & (1u << n)) != 0; };

    // Covers of a booklet made by the booklet maker.
    if (bCovers && (m_dwModel210 & 0x80) && bBooklet) {
      const DWORD dwPrinting = Main<DWORD>(kMainCoverPrinting);
      const DWORD dwFaces = dwPrinting & 0x3C;
      if (dwFaces == (1u << 2) || dwFaces == (1u << 5) || dwFaces == ((1u << 2) | (1u << 5))) {
        const bool bSecond =
            CPrinterData::CoversNeedSecondFace(reinterpret_cast<const PrivateBlockHeader*>(m_pMain));
        render_detail::PutBlockValue<DWORD>(m_pMain, m_cbMain, kMainCoverPrinting,
                                            bSecond ? (dwPrinting | kCoverSecondFace) : (dwPrinting & ~kCoverSecondFace));
      }
    }
    const bool bSecondFace = (Main<DWORD>(kMainCoverPrinting) & kCoverSecondFace) != 0;

    const bool bReverseSetting = (dwFlags & (1u << 3)) != 0;
    if (dwFlags & (1u << 12))
      m_bFaceUpReverse = setupBit(9) ? bReverseSetting : !bReverseSetting;
    else
      m_bReverse = bReverseSetting;

    m_list.clear();
    const bool bSkipsEmpty = (m_bClass == 3 && setupBit(20)) || (m_bClass == 0 && setupBit(19));
    const bool bRemoveEmpty = pJob && ((m_bClass == 0 && setupBit(23)) || (m_bClass == 3 && setupBit(24))) &&
                              !(bBooklet && bDeviceBooklet);
    const bool bKeepLastPage = bSkipsEmpty || bManual;

    DWORD dwPages = m_dwPages;
    if (Main<BYTE>(kMainPreview) && bDuplex && !bCovers && !bInserts && !(dwTransparencies & 1) && !bBooklet &&
        !(Main<DWORD>(kMainFold) & 1) && !setupBit(18) && !setupBit(19) && !setupBit(20) && !setupBit(22) &&
        !bChapters && wPps == 1 && pJob && (*pJob->GetPageState() & kPageStateOddDuplexPage) && dwPages > 0)
      --dwPages;

    m_list.reserve(dwPages + dwPages / 2 + 8);
    for (DWORD p = 1; p <= dwPages; ++p) {
      if (bRemoveEmpty && (wPps > 1 || bDuplex)) {
        std::vector<DWORD>& blanks = pJob->BlankPages();
        auto it = std::find(blanks.begin(), blanks.end(), p);
        if (it != blanks.end()) {
          if (!IsEmptyPageKept(p, dwPages)) continue;
          blanks.erase(it);
        }
      }
      DWORD dwNodeFlags = 0;
      if (bKeepLastPage && (p == dwPages || dwPages <= wPps)) dwNodeFlags |= kEntryLastPage;
      Append(p, dwNodeFlags);
    }
    m_dwPages = static_cast<DWORD>(m_list.size());
    if (pSourceChanges) {
      m_pSourceChanges = pSourceChanges;
      m_pSources = pSources;
      m_bSourcesGiven = true;
      if (pbFlagsChanged) m_bFlagsChanged = *pbFlagsChanged;
    }

    const bool bMode1 = bDuplex && ((bCovers && bInserts) || (!bBooklet && (bCovers || bInserts)));
    if (!bMode1) {
      const LPCWSTR pszName = m_pJob ? m_pJob->GetDocumentName() : nullptr;
      const bool bSpreadsheet = pszName && std::u16string(pszName).find(u".xls") != std::u16string::npos;
      if (bInserts) {
        // Insert sheets keep the order as it is.
      } else if ((dwTransparencies & 3) == 3 && pszName && !bSpreadsheet) {
        std::vector<Node> doubled;
        doubled.reserve(m_list.size() * 2);
        for (const Node& node : m_list) {
          doubled.push_back(node);
          doubled.push_back(Node{node.dwPage, 0});
        }
        m_list.swap(doubled);
      } else if (bManual) {
        ManualDuplexOrder(wPps);
      } else if (bBooklet && !bDeviceBooklet) {
        // Booklet imposition keeps the order as it is.
      } else if (bBooklet && ((wBooklet >> 12) & 3) == 0 && m_pJob) {
        m_pJob->SetBookletSheets(static_cast<WORD>((wBooklet >> 4) & 0xFF));
      }
      if (wPps > 1 && !m_bPpsDone && !(wPps == 2 && bBooklet && bDeviceBooklet)) PagesPerSheetRules(wPps);
    } else {
      if (!bInserts) SourceChangeRule();
      m_bSidesPlanned = true;
    }
    if (!m_bSidesPlanned && bDuplex && m_bFaceUpReverse) SourceChangeRule();

    if (bDuplex && ((m_list.size() + m_dwSingleEntrySheets) & 1) && (m_bFaceUpReverse || m_bReverse) &&
        !(bCovers && bSecondFace && (dwCovers & kCoverFrontAndBack)) && !bTabs && !bChapters) {
      bool bPrologFlag = false;
      if (Main<BYTE>(kMainCarbon) && m_pJob && m_pJob->GetPrinterData()) {
        const PrivateBlockHeader* pProlog = m_pJob->GetPrinterData()->FindPrivateBlock(kPrologBlockId, 0);
        bPrologFlag = pProlog && pProlog->dwSize >= 20 && zv::ReadAt<DWORD>(pProlog, 16) != 0;
      }
      if (!bPrologFlag) Append(0);
    }

    m_table.clear();
    m_table.reserve(m_list.size());
    for (const Node& node : m_list) {
      DWORD dwEntryFlags = node.dwFlags & ~kEntryBlankDone;
      if (!bKeepLastPage) dwEntryFlags &= ~kEntryLastPage;
      m_table.push_back(PageOrderEntry{node.dwPage, dwEntryFlags});
    }

    if (bBooklet && bDeviceBooklet && ((wBooklet >> 12) & 3) != 1 && (m_dwModel210 & 0x80) && !m_bReverseDone)
      BookletGroupReversal();
    else if (m_bFaceUpReverse && !m_bDuplexReverseDone)
      DuplexAwareReversal();
    else if (m_bReverse && !m_bReverseDone)
      std::reverse(m_table.begin(), m_table.end());

    if (pSourceChanges && pbFlagsChanged) *pbFlagsChanged = m_bFlagsChanged;
    if (pdwEntries) *pdwEntries = static_cast<DWORD>(m_table.size());

    if (!m_table.empty() && !(bBooklet && !bDeviceBooklet)) {
      const size_t len = m_table.size();
      size_t t = 0;
      if (len > 1) {
        const bool bLastFace = !bDuplex || (bCovers && !bSecondFace &&
                                            ((dwCovers & kCoverFrontAndBack) ||
                                             ((dwCovers & kCoverFrontOnly) && m_bFaceUpReverse)));
        t = bLastFace ? len - 1 : len - 2;
      }
      m_table[t].dwFlags |= kEntryLastSheet;
    }
  } catch (const std::bad_alloc&) {
    DebugPrint("CPageOrder::Plan(): out of memory\n");
    m_table.clear();
    return nullptr;
  }
  return m_table.empty() ? nullptr : m_table.data();
}

PageOrderEntry* NewPageTable(const PageOrderEntry* pEntries, size_t n) {
  if (!pEntries || n == 0 || n >= SIZE_MAX / sizeof(PageOrderEntry)) return nullptr;
  auto* pTable = static_cast<PageOrderEntry*>(std::malloc((n + 1) * sizeof(PageOrderEntry)));
  if (!pTable) return nullptr;
  std::memcpy(pTable, pEntries, n * sizeof(PageOrderEntry));
  pTable[n] = PageOrderEntry{kPageListEndPage, kPageListEndFlags};
  return pTable;
}

PageOrderEntry* CPageOrder::CopyTable() const {
  if (m_table.empty()) return nullptr;
  return NewPageTable(m_table.data(), m_table.size());
}
