// CPageOrder: the order table of a buffered document: the node list, the
// main pass and the orders that are not booklets, covers, inserts, chapters
// or tabs.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include "render/page_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "render/print_job.h"

namespace {

constexpr DWORD kReverseOrder = 1u << 3;
constexpr DWORD kFaceUpOutput = 1u << 12;
constexpr WORD kPrologBlockId = 10000;

}  // namespace

// ---- settings -----------------------------------------------------------------

bool CPageOrder::Duplex() const { return (Pd().Duplex.wFlags & 1) != 0; }
bool CPageOrder::CoversOn() const { return (Pd().Cover.dwFlags & 1) != 0; }
bool CPageOrder::FrontAndBack() const { return (Pd().Cover.dwFlags & (1u << 2)) != 0; }
// Bit 2 wins over bit 1: with both set the covers count as front and back, not as front only.
bool CPageOrder::FrontOnly() const { return (Pd().Cover.dwFlags & (1u << 1)) != 0 && !FrontAndBack(); }
DWORD CPageOrder::CoverPrinting() const { return Pd().Cover.dwPrintSides; }
// Plan may set or clear this bit in the settings before the cover rules ask for it.
bool CPageOrder::NeedSecondFace() const { return (Pd().Cover.dwPrintSides & 0x40u) != 0; }
bool CPageOrder::InsertsOn() const { return (Pd().Insert.dwFlags & 1) != 0; }
bool CPageOrder::TabsOn() const { return Pd().TabPrintSettings.bTabInsert != 0; }
bool CPageOrder::ChaptersOn() const { return (Pd().ChapterInsert.dwFlags & 1) != 0; }
WORD CPageOrder::PagesPerSheetValue() const { return PagesPerSheet(Pd()); }
bool CPageOrder::BookletOn() const { return (Pd().Booklet.wFlags & 1) != 0; }
bool CPageOrder::BookletByDevice() const { return ((Pd().Booklet.wFlags >> 14) & 3u) == 1; }
bool CPageOrder::BookletMakerBin() const {
  return CPrinterData::IsBookletMakerBin(&Pd().header, m_device.pModelHeader, m_device.pOutputBin);
}

CPageOrder::CPageOrder(DWORD dwPages, BYTE* pMain, DWORD cbMain, CPrintJob* pJob)
    : m_dwPages(dwPages), m_dwDocumentPages(dwPages), m_pMain(pMain), m_cbMain(cbMain), m_pJob(pJob) {
  if (pMain) {
    // A full-size block is used in place, so whatever the plan changes in the settings lands
    // directly in the caller's memory. It must therefore outlive this object.
    if (cbMain >= kPdMainSize) {
      m_pd = reinterpret_cast<PDMAIN*>(pMain);
    } else {
      // An older, shorter block: the planner works on a full-size copy and
      // writes the block's own bytes back.
      m_shortMain.assign(kPdMainSize, 0);
      std::memcpy(m_shortMain.data(), pMain, cbMain);
      m_pd = reinterpret_cast<PDMAIN*>(m_shortMain.data());
    }
  }
  PageOrderDevice device;
  // Without a job or its printer data the device description keeps its defaults.
  if (CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr) {
    if (const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup()) {
      device.dwSetupOptions = pSetup->dwOptionFlags;
      device.bPdlClass = pSetup->bPdlId;
    }
    device.pModelHeader = pPd->GetModelHeader();
    device.pOutputBin = pPd->GetCurrentOutputBinRecord();
  }
  SetDevice(device);
}

CPageOrder::~CPageOrder() = default;

// The model words are derived from the device's header, so both are replaced together and can't
// disagree.
void CPageOrder::SetDevice(const PageOrderDevice& device) {
  m_device = device;
  m_model = ModelHeaderWords(device.pModelHeader);
}

// ---- the node list ----------------------------------------------------------------

bool CPageOrder::InsertAt(size_t i, Node node) {
  // The index counts from zero, and an index equal to the size appends.
  if (i > m_list.size()) return false;
  m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(i), node);
  // Registered cursors keep pointing at their own node. A cursor at 4 goes to 5 when something is
  // inserted at 4 or earlier; one that is kNone points nowhere and stays so.
  for (Cursor* c : m_cursors)
    if (c->i >= i && c->i != kNone) ++c->i;
  return true;
}

bool CPageOrder::EraseAt(size_t i) {
  if (i >= m_list.size()) return false;
  m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
  // A cursor on the erased node is not moved, so it now stands on the node that followed, or at
  // the end of the list.
  for (Cursor* c : m_cursors)
    if (c->i > i && c->i != kNone) --c->i;
  return true;
}

namespace {
DWORD BlankFlags(bool bCover, bool bInsert, bool bCoverFace) {
  return (bCover ? kEntryCover : 0) | (bInsert ? kEntryInsert : 0) | (bCoverFace ? kEntryFrontCoverFace : 0);
}
}  // namespace

// Positions k count from one, unlike the indexes of InsertAt. Behind position k is therefore index
// k, and k = 0 puts the blank at the front.
bool CPageOrder::InsertBlankAfter(size_t k, bool bCover, bool bInsert, bool bCoverFace) {
  if (k > m_list.size()) return false;
  return InsertAt(k, Node{0, BlankFlags(bCover, bInsert, bCoverFace)});
}

bool CPageOrder::InsertBlankBefore(size_t k, bool bCover, bool bInsert, bool bCoverFace) {
  if (k < 1 || k > m_list.size()) return false;
  return InsertAt(k - 1, Node{0, BlankFlags(bCover, bInsert, bCoverFace)});
}

// A position is marked either as cover or as insert, so the insert flag is taken away.
void CPageOrder::MarkCover(size_t k) {
  if (k < 1 || k > m_list.size()) return;
  m_list[k - 1].dwFlags = (m_list[k - 1].dwFlags | kEntryCover) & ~kEntryInsert;
}

void CPageOrder::MarkCoverTwoSided(size_t k) {
  if (k >= 1 && k <= m_list.size()) m_list[k - 1].dwFlags |= kEntryCoverTwoSided;
}

// Page number 0 stands for a blank side; real pages count from one.
bool CPageOrder::IsBlankAt(size_t k) const { return k >= 1 && k <= m_list.size() && m_list[k - 1].dwPage == 0; }

bool CPageOrder::IsBlankAfter(size_t k) const { return k >= 1 && k < m_list.size() && m_list[k].dwPage == 0; }

// The test for k >= 1 comes first, since k - 1 would wrap around for 0.
bool CPageOrder::RemovePosition(size_t k) { return k >= 1 && EraseAt(k - 1); }

// Returns a zero-based index, to which callers add one for a position. Page 0 is refused because
// it would match any blank. With doubled pages the first copy is found.
size_t CPageOrder::FindPage(DWORD dwPage) const {
  if (dwPage == 0) return kNone;
  for (size_t i = 0; i < m_list.size(); ++i)
    if (m_list[i].dwPage == dwPage) return i;
  return kNone;
}

bool CPageOrder::InsertBeforePage(DWORD dwPage, Node node) {
  const size_t i = FindPage(dwPage);
  return i != kNone && InsertAt(i, node);
}

bool CPageOrder::InsertAfterPage(DWORD dwPage, Node node) {
  const size_t i = FindPage(dwPage);
  return i != kNone && InsertAt(i + 1, node);
}

void CPageOrder::MarkPage(DWORD dwPage, bool bSingleSided) {
  const size_t i = FindPage(dwPage);
  if (i != kNone) m_list[i].dwFlags |= kEntryInsert | (bSingleSided ? kEntrySingleSided : 0);
}

// ---- helpers --------------------------------------------------------------------

bool CPageOrder::SourceChangeAt(size_t i) const {
  // The marks are bounded by the document's page count, not by m_dwPages, which Plan later
  // replaces with the number of nodes.
  return m_pSourceChanges && i < m_dwDocumentPages && m_pSourceChanges[i] != 0;
}

// The changed flag is raised only when a mark was really cleared; Plan hands it back to its
// caller.
void CPageOrder::ClearSourceChange(size_t i) {
  if (!SourceChangeAt(i)) return;
  m_pSourceChanges[i] = 0;
  m_bFlagsChanged = true;
}

// Empty pages that the main pass decided to keep are no longer in this list, so they don't count
// as blank here.
bool CPageOrder::InBlankPages(DWORD dwPage) const {
  if (!m_pPlanJob) return false;
  const std::vector<DWORD>& blanks = m_pPlanJob->BlankPages();
  return std::find(blanks.begin(), blanks.end(), dwPage) != blanks.end();
}

// Fills up to a multiple of n: 5 nodes become 8 for n = 4. An empty list stays empty, and n = 0 is
// refused because of the division.
void CPageOrder::Pad(DWORD n) {
  if (n == 0) return;
  while (m_list.size() % n) AppendNode(Node{0, 0});
}

// Turns the order of the groups round but keeps the order inside each. Ten nodes in groups of 4
// become 9 10, 5 6 7 8, 1 2 3 4.
void CPageOrder::ReverseGroups(size_t g) {
  if (g == 0 || m_list.size() <= g) return;
  std::vector<Node> out;
  out.reserve(m_list.size());
  const size_t end = m_list.size();
  // Groups are counted from the start; the last one may be short.
  const size_t lastStart = ((end - 1) / g) * g;
  for (size_t start = lastStart;; start -= g) {
    out.insert(out.end(), m_list.begin() + static_cast<std::ptrdiff_t>(start),
               m_list.begin() + static_cast<std::ptrdiff_t>(std::min(start + g, end)));
    // The index is unsigned, so the loop has to end at 0 before another group is subtracted.
    if (start == 0) break;
  }
  m_list.swap(out);
}

void CPageOrder::SourceChangeRule() {
  if (!m_pSourceChanges) return;
  const DWORD dwPages = m_dwPages;
  for (DWORD i = 1; i < dwPages; ++i) {
    // This is the place of page i + 1, counted from zero with the nodes added so far and
    // m_dwSingle. An odd place is the back of a sheet, so a page with a source change gets a blank
    // before it and moves to the next front. With 4 pages and a change at i = 1 the sum is 1, and
    // the order becomes 1, blank, 2, 3, 4. The list size is read anew each time because earlier
    // blanks move later pages.
    const LONGLONG a = static_cast<LONGLONG>(i) + static_cast<LONGLONG>(m_list.size()) + m_dwSingle -
                       static_cast<LONGLONG>(dwPages);
    if ((a & 1) && SourceChangeAt(i)) InsertBeforePage(i + 1, Node{0, 0});
  }
}

void CPageOrder::PagesPerSheetRules(WORD wPps) {
  const DWORD n = wPps;
  const bool bDuplex = Duplex();
  const bool bDeviceReverses = m_model.ReversesNupDuplex();
  if (m_bSourcesGiven && bDuplex && m_pSources && m_pSourceChanges) {
    // Here p is the first page of a side, counted from zero, and s the number of blanks inserted
    // so far. The remainder is zero when that side is the back of a sheet. If its source differs
    // from that of the side before, a whole side of n blanks pushes it to the next sheet. For n =
    // 2 and a change at p = 2, two blanks go in at index 2 and s becomes 2.
    DWORD s = 0;
    for (DWORD p = n; p < m_dwPages && p < m_dwDocumentPages; p += n) {
      if ((p + s - n) % (2 * n) != 0 || m_pSources[p] == m_pSources[p - n]) continue;
      m_pSourceChanges[p] = 1;
      // A sheet side can come from one source only, so marks on the inner pages of the previous
      // side are dropped.
      for (DWORD k = p - n + 1; k < p; ++k) m_pSourceChanges[k] = 0;
      m_bFlagsChanged = true;
      const size_t at = std::min<size_t>(p + s, m_list.size());
      for (DWORD k = 0; k < n; ++k) InsertAt(at, Node{0, 0});
      s += n;
    }
  }
  if (bDuplex) {
    if ((m_bFaceUpReverse && !bDeviceReverses) || m_bReverse) {
      // Reversal needs whole sheets, so the last side is filled first and then a missing back side
      // is added. Five pages at n = 2 become 8 nodes, and reversing in groups of 4 gives 5 and
      // three blanks, then 1 2 3 4; each sheet keeps its front before its back.
      Pad(n);
      if (m_list.size() % (2 * n))
        for (DWORD k = 0; k < n; ++k) AppendNode(Node{0, 0});
      ReverseGroups(2 * n);
    } else if (ChaptersOn()) {
      // Leaves before the flags below are set, so Plan still regards the sides and the reversal as
      // open.
      return;
    } else {
      Pad(n);
    }
  } else if (m_bReverse || (m_bFaceUpReverse && !bDeviceReverses)) {
    Pad(n);
    ReverseGroups(n);
  }
  // These are set even where nothing was reversed, as when the model itself reverses. They keep
  // Plan from reversing the table again and from running SourceChangeRule on this order.
  m_bReverseDone = m_bDuplexReverseDone = m_bSidesPlanned = true;
}

std::vector<DWORD> CPageOrder::KeptPages() const {
  std::vector<DWORD> pages;
  pages.reserve(m_list.size());
  for (const Node& node : m_list)
    if (node.dwPage) pages.push_back(node.dwPage);
  return pages;
}

void CPageOrder::ManualDuplexOrder(WORD wPps) {
  // A booklet made by the device is ordered page by page here, whatever the pages per sheet.
  // Otherwise at least 1 is used, so the division below is defined.
  const DWORD n = BookletByDevice() ? 1 : std::max<DWORD>(wPps, 1);
  // Place v is the v-th page kept by the main pass: with empty pages left
  // out the pages are not 1 to n, and the blanks of anchors are no places.
  const std::vector<DWORD> kept = KeptPages();
  // Places beyond the last kept page give 0, which fills the rest of the last side with blanks.
  auto pageAt = [&](DWORD v) { return v >= 1 && v <= kept.size() ? kept[v - 1] : 0; };
  m_keptEmpty.clear();  // the order is rebuilt: anchors print as pages
  const DWORD dwPages = static_cast<DWORD>(kept.size());
  std::vector<Node> order;
  if (dwPages <= 1) {
    order.push_back(Node{pageAt(1), 0});
  } else {
    // The number of sides is rounded up: 5 pages at n = 2 need 3 sides.
    const DWORD sides = n < dwPages ? (dwPages + n - 1) / n : 1;
    const bool bBlankSide = (Pd().Duplex.wFlags & 4) && n < dwPages;
    auto side = [&](DWORD k) {
      for (DWORD j = 0; j < n; ++j) {
        const DWORD page = (k - 1) * n + j + 1;
        order.push_back(Node{pageAt(page), 0});
      }
    };
    // The even sides are printed first and the odd ones in the second pass. Five pages at n = 1
    // give 2 4 1 3 5, and the first pass has 2 entries. When bit 2 of the duplex flags is set, a
    // blank side goes between them: 2 4 blank 1 3 5.
    for (DWORD k = 2; k <= sides; k += 2) side(k);
    const size_t second = order.size();
    if (bBlankSide)
      for (DWORD j = 0; j < n; ++j) order.push_back(Node{0, 0});
    for (DWORD k = 1; k <= sides; k += 2) side(k);
    // The mark goes on the first entry of the second pass, which is the blank side if there is
    // one. With a single side there is no second pass.
    if (sides > 1 && second < order.size()) order[second].dwFlags |= kEntrySecondPass;
    if (m_pJob) m_pJob->SetFirstPassPageCount(sides > 1 ? static_cast<DWORD>(second) : 0);
  }
  // The nodes keep their flags and take the computed pages.
  while (m_list.size() < order.size()) AppendNode(Node{0, 0});
  m_list.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    m_list[i].dwPage = order[i].dwPage;
    m_list[i].dwFlags = (m_list[i].dwFlags & ~kEntrySecondPass) | order[i].dwFlags;
  }
  // The order is final: Plan skips the rules for pages per sheet and the later reversals.
  m_bReverseDone = m_bDuplexReverseDone = m_bPpsDone = true;
}

// Reverses the table and then swaps neighbours, so that each sheet has its front first again. Four
// entries become 4 3 2 1 and then 3 4 1 2.
void CPageOrder::DuplexAwareReversal() {
  std::reverse(m_table.begin(), m_table.end());
  if (!Duplex()) return;
  // Covers without a second face take one entry instead of two and would throw the pairs out of
  // step.
  const bool bC = CoversOn() && !NeedSecondFace();
  const bool bI = InsertsOn() && !(Pd().Insert.wMediaType & 1);
  size_t start = 0;
  size_t limit = m_table.size();
  if (bC) {
    // After the reversal the back cover comes first, so pairing starts behind it. Covers that are
    // neither front only nor front and back leave the plain reversal as it is.
    if (FrontAndBack())
      start = 1;
    else if (!FrontOnly())
      return;
    limit = m_table.size() >= 1 ? m_table.size() - 1 : 0;
  }
  for (size_t i = start; i + 1 < m_table.size() && i + 1 <= limit;) {
    // An insert with one face is stepped over alone, and the pairs start again behind it.
    if (bI && (m_table[i].dwFlags & kEntryInsert)) {
      ++i;
      continue;
    }
    std::swap(m_table[i], m_table[i + 1]);
    i += 2;
  }
}

void CPageOrder::BookletGroupReversal() {
  const WORD wBooklet = Pd().Booklet.wFlags;
  // The group size is read from bits 4 to 11; if it is 0 and bits 12 and 13 hold 2, groups of 5
  // are used. In all other cases with 0 the whole table is one group.
  size_t g = (wBooklet >> 4) & 0xFF;
  if (g == 0 && ((wBooklet >> 12) & 3) == 2) g = 5;
  if (g == 0) {
    std::reverse(m_table.begin(), m_table.end());
    return;
  }
  size_t i = 0;
  // Each group has 2 * g entries and is reversed on its own, while the groups keep their order.
  // Six entries with g = 2 become 4 3 2 1 6 5; the shorter rest is reversed by itself.
  for (; i + 2 * g <= m_table.size(); i += 2 * g)
    std::reverse(m_table.begin() + static_cast<std::ptrdiff_t>(i),
                 m_table.begin() + static_cast<std::ptrdiff_t>(i + 2 * g));
  std::reverse(m_table.begin() + static_cast<std::ptrdiff_t>(i), m_table.end());
}

// ---- the plan ---------------------------------------------------------------------

const PageOrderEntry* CPageOrder::Plan(DWORD* pdwEntries, bool* pbBookletWarning, BYTE* pSourceChanges,
                                       bool* pbFlagsChanged, const INT* pSources, CPrintJob* pJob) {
  // The outputs are set first, so that they are defined on every return. The plan then works in
  // two stages: the main pass and the order rules change m_list, and the finished list is copied
  // to m_table, where only a remaining reversal and the mark of the last sheet are added.
  if (pdwEntries) *pdwEntries = 0;
  if (pbBookletWarning) *pbBookletWarning = false;
  if (!m_pd) return nullptr;
  m_pPlanJob = pJob;
  const PageOrderEntry* pResult = nullptr;
  try {
    PDMAIN& pd = Pd();
    const bool bDuplex = Duplex();
    const bool bManual = (pd.Duplex.wFlags & 2) != 0;
    const bool bBooklet = BookletOn();
    const bool bDeviceBooklet = BookletByDevice();
    const bool bInserts = InsertsOn();
    const DWORD dwTransparencies = pd.Interleave.dwFlags;
    const bool bTabs = TabsOn();
    const bool bChapters = ChaptersOn();
    const WORD wPps = PagesPerSheetValue();
    auto setupBit = [&](int n) { return (m_device.dwSetupOptions & (1u << n)) != 0; };
    const BYTE bClass = m_device.bPdlClass;

    // Cover faces of a booklet made by the booklet maker.
    if (CoversOn() && m_model.HasBookletMaker() && bBooklet) {
      const DWORD dwFaces = CoverPrinting() & 0x3C;
      if (dwFaces == 0x04 || dwFaces == 0x20 || dwFaces == 0x24) {
        // The answer is written into the settings themselves, because NeedSecondFace reads it from
        // there in the later steps.
        const bool bSecond = CPrinterData::CoversNeedSecondFace(&pd.header);
        pd.Cover.dwPrintSides = bSecond ? (pd.Cover.dwPrintSides | 0x40u) : (pd.Cover.dwPrintSides & ~0x40u);
      } else {
        DeriveCoverTwoSided();
      }
    }

    const bool bReverseSetting = (pd.dwFlags & kReverseOrder) != 0;
    if (pd.dwFlags & kFaceUpOutput)
      m_bFaceUpReverse = setupBit(9) ? bReverseSetting : !bReverseSetting;
    else
      m_bReverse = bReverseSetting;

    m_list.clear();
    const bool bSkipsEmpty = (bClass == 3 && setupBit(20)) || (bClass == 0 && setupBit(19));
    m_bRemoveEmpty = pJob && ((bClass == 0 && setupBit(23)) || (bClass == 3 && setupBit(24))) &&
                     !(bBooklet && bDeviceBooklet);
    const bool bKeepLastPage = bSkipsEmpty || bManual;
    // Leaving out a page only matters to the layout when sides share a sheet, so with one page per
    // sheet and no duplex all pages enter the list.
    const bool bEmptyRules = m_bRemoveEmpty && (wPps > 1 || bDuplex);
    const WORD wInsertFlags = static_cast<WORD>(pd.Insert.dwFlags);
    static constexpr WORD kInsertModes[4] = {0, 1, 3, 2};  // by bits 1 and 2
    // The two bits are looked up rather than used directly: insert flags of 5 give index 2 and so
    // mode 3.
    m_wInsertMode = kInsertModes[(wInsertFlags >> 1) & 3];

    // The pages that inserts and chapters refer to must be known before the main pass, which uses
    // them to decide whether an empty page stays.
    if (bEmptyRules) {
      if (bInserts) CollectInsertPages();
      if (bChapters) CollectChapterPages();
    }

    DWORD dwPages = m_dwPages;
    // In a plain duplex preview whose page state has the odd duplex flag, the last page is left
    // out of the plan. The test for dwPages > 0 keeps the count from wrapping.
    if (pd.bPreview && bDuplex && !CoversOn() && !bInserts && !(dwTransparencies & 1) && !bBooklet &&
        !(pd.Fold.dwFold & 1) && !setupBit(18) && !setupBit(19) && !setupBit(20) && !setupBit(22) && !bChapters &&
        wPps == 1 && pJob && (*pJob->GetPageState() & kPageStateOddDuplexPage) && dwPages > 0)
      --dwPages;

    // The reservation is capped, so a huge page count doesn't claim its memory at once; the list
    // still grows beyond it when needed.
    m_list.reserve(static_cast<size_t>(std::min<DWORD>(dwPages, 1u << 20)) + 16);
    const DWORD dwPrinting = CoverPrinting();
    for (DWORD p = 1; p <= dwPages; ++p) {
      bool bInsertPage = false, bChapterPage = false, bCoverPage = false;
      const PageOrderTab* pTab = nullptr;
      bool bKept = false;
      if (bEmptyRules) {
        std::vector<DWORD>& blanks = pJob->BlankPages();
        auto it = std::find(blanks.begin(), blanks.end(), p);
        if (it != blanks.end()) {
          // The reasons to keep an empty page, in their order; the first
          // that holds keeps it.
          bInsertPage = bInserts && std::find(m_insertPages.begin(), m_insertPages.end(), p) != m_insertPages.end();
          bChapterPage =
              bChapters && std::find(m_chapterPages.begin(), m_chapterPages.end(), p) != m_chapterPages.end();
          bool bStop = false;
          if (!bInsertPage && !bChapterPage) {
            const bool bFront = p == 1 && CoversOn() && (pd.Cover.dwFlags & 6u);
            const bool bBack = p == dwPages && FrontAndBack();
            if (bFront || bBack) {
              // If the only page is both front and back, the front faces decide. When the faces in
              // question are not printed, bStop also rules out the tab test, and the page is
              // skipped.
              const DWORD dwFaces = bFront ? (dwPrinting & 0x0Cu) : (dwPrinting & 0x30u);
              if (dwFaces)
                bCoverPage = true;
              else
                bStop = true;
            }
          }
          if (!bInsertPage && !bChapterPage && !bCoverPage && !bStop && bTabs) pTab = PrintedTabOf(p);
          bKept = bInsertPage || bChapterPage || bCoverPage || pTab;
          if (!bKept) {
            // A skipped page gets no node, so from here on the index of a node no longer follows
            // from its page number; the rules use FindPage instead. With page 2 of 3 left out, the
            // list is 1 3.
            ++m_dwSkipped;
            continue;
          }
          // This is the job's own list, so a kept page stops being an empty page for the job too.
          blanks.erase(it);
        }
      }
      DWORD dwNodeFlags = 0;
      // When all pages fit on one side, each of them carries the flag: with 3 pages at 4 per sheet
      // all three are marked.
      if (bKeepLastPage && (p == dwPages || dwPages <= wPps)) dwNodeFlags |= kEntryLastPage;
      AppendNode(Node{p, dwNodeFlags});
      if (!bKept) continue;
      // Whether the page is also a chapter or tab page, whichever reason kept it.
      if (!bChapterPage && bChapters)
        bChapterPage = std::find(m_chapterPages.begin(), m_chapterPages.end(), p) != m_chapterPages.end();
      const PageOrderTab* pAnyTab = pTab ? pTab : (bTabs ? PrintedTabOf(p) : nullptr);
      // The page is a mere anchor only if nothing else needs it: a chapter page, or a tab of a
      // type other than 1, keeps its place in the order.
      const bool bInsertAnchor =
          bInsertPage && m_wInsertMode == 0 && !bChapterPage && !(pAnyTab && pAnyTab->sType != 1);
      const bool bTabAnchor = pTab && pTab->sType == 1 && !bChapterPage && !(bInsertPage && m_wInsertMode != 0) &&
                              !bCoverPage;
      if (bInsertAnchor || bTabAnchor) {
        // The empty page anchors its insert or tab sheet until step 18.
        AppendNode(Node{0, 0});
        m_keptEmpty.push_back(static_cast<WORD>(p));
      }
    }
    // From here this is the number of nodes, with the blanks of anchors and without skipped pages.
    m_dwPages = static_cast<DWORD>(m_list.size());
    if (pSourceChanges) {
      // Both arrays belong to the caller and must stay valid during the plan; the marks are
      // changed in place. A change flag that was already set on entry stays set.
      m_pSourceChanges = pSourceChanges;
      m_pSources = pSources;
      m_bSourcesGiven = true;
      if (pbFlagsChanged) m_bFlagsChanged = *pbFlagsChanged;
    }

    const bool bCovers = CoversOn();
    // Mode 1 is for duplex jobs whose covers or inserts must be fitted to sheet sides. A booklet
    // gets it only with both covers and inserts; everything else is mode 0.
    m_wMode = bDuplex && ((bCovers && bInserts) || (!bBooklet && (bCovers || bInserts))) ? 1 : 0;
    if (m_wMode == 0) {
      const LPCWSTR pszName = m_pJob ? m_pJob->GetDocumentName() : nullptr;
      // The search finds any name that contains .xls in lower case, .xlsx included. Such a job is
      // not doubled and goes on to the branches below.
      const bool bSpreadsheet = pszName && std::u16string(pszName).find(u".xls") != std::u16string::npos;
      if (bInserts) {
        PlanInserts();
      } else if ((dwTransparencies & 3) == 3 && pszName && !bSpreadsheet) {
        // Each node is followed by a second copy of its page without flags, so 1 2 becomes 1 1 2
        // 2.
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
        PlanBooklet();
      } else if (bBooklet && ((pd.Booklet.wFlags >> 12) & 3) == 0 && m_pJob) {
        // The device makes the booklet, so the order is left alone and the job is only told the
        // number from bits 4 to 11.
        m_pJob->SetBookletSheets(static_cast<WORD>((pd.Booklet.wFlags >> 4) & 0xFF));
      }
      // Manual duplex has already placed the pages by sides, and a device booklet with two pages
      // per sheet gets no padding or reversal here.
      if (wPps > 1 && !m_bPpsDone && !(wPps == 2 && bBooklet && bDeviceBooklet)) PagesPerSheetRules(wPps);
      if (CoversOn() && !m_bCoversDone) PlanCovers();
    } else {
      const bool bBackCover = bCovers && FrontAndBack();
      if (bCovers) PlanFrontCoverDuplex(false);
      // Marks have to be cleared before the source change rule runs, because that rule inserts a
      // blank for each mark it finds on a back side.
      if (bBackCover) ClearBackCoverSourceFlags();
      if (bInserts)
        PlanInserts();
      else
        SourceChangeRule();
      if (bBackCover) PlanBackCoverDuplex();
      m_bSidesPlanned = true;
    }
    if (bTabs) PlanTabs(bDuplex);
    if (!m_bSidesPlanned && bDuplex && m_bFaceUpReverse) SourceChangeRule();

    // The order ends on a whole sheet when it is reversed.
    const bool bCoversNow = CoversOn();
    // Five nodes get a blank as sixth, and DuplexAwareReversal then yields 5 blank, 3 4, 1 2.
    // Without it the swap would pair the wrong pages: 4 5, 2 3, 1.
    if (bDuplex && ((m_list.size() + m_dwSingle) & 1) && (m_bFaceUpReverse || m_bReverse) &&
        !(bCoversNow && NeedSecondFace() && FrontAndBack()) && !bTabs && !bChapters) {
      bool bPrologFlag = false;
      if (pd.bCarbonCopy && m_pJob && m_pJob->GetPrinterData()) {
        const PrivateBlockHeader* pProlog = m_pJob->GetPrinterData()->FindPrivateBlock(kPrologBlockId, 0);
        // The value at offset 16 ends at byte 20, so a shorter block is not read and counts as not
        // set.
        bPrologFlag = pProlog && pProlog->dwSize >= 20 && zv::ReadAt<DWORD>(pProlog, 16) != 0;
      }
      if (!bPrologFlag) AppendNode(Node{0, 0});
    }
    if (pbBookletWarning) *pbBookletWarning = m_bBookletWarning;

    if (bTabs && bDuplex) PlanTabsDuplex();
    if (bChapters) PlanChapters();

    // The anchors of kept empty pages leave the order with their blanks
    // (only a plain blank: a reversed order may have put a page there).
    for (WORD wPage : m_keptEmpty) {
      const size_t i = FindPage(wPage);
      if (i == kNone) continue;
      // Positions count from one, so i + 1 is the page itself. Once it is gone, the node behind it
      // has the same position, and that is the one tested next.
      RemovePosition(i + 1);
      if (IsBlankAt(i + 1) && !(m_list[i].dwFlags & ~kEntryLastPage)) RemovePosition(i + 1);
    }

    m_table.clear();
    m_table.reserve(m_list.size());
    for (const Node& node : m_list) {
      // This flag only serves the planning steps and does not reach the table.
      DWORD dwEntryFlags = node.dwFlags & ~kEntryBlankDone;
      if (!bKeepLastPage) dwEntryFlags &= ~kEntryLastPage;
      m_table.push_back(PageOrderEntry{node.dwPage, dwEntryFlags});
    }

    // At most one reversal is applied to the table; the done flags show that an earlier rule has
    // already dealt with the order of the list.
    if (bBooklet && bDeviceBooklet && ((pd.Booklet.wFlags >> 12) & 3) != 1 && m_model.HasBookletMaker() &&
        !m_bReverseDone)
      BookletGroupReversal();
    else if (m_bFaceUpReverse && !m_bDuplexReverseDone)
      DuplexAwareReversal();
    else if (m_bReverse && !m_bReverseDone)
      std::reverse(m_table.begin(), m_table.end());

    if (pSourceChanges && pbFlagsChanged) *pbFlagsChanged = m_bFlagsChanged;
    if (pdwEntries) *pdwEntries = static_cast<DWORD>(m_table.size());

    // The mark goes on the entry that starts the last sheet: in duplex the one before the last,
    // index 4 of 6, and otherwise the last one. A final cover with a single face also takes the
    // last entry. Booklets ordered by this class get no mark.
    if (!m_table.empty() && !(bBooklet && !bDeviceBooklet)) {
      const size_t len = m_table.size();
      size_t t = 0;
      if (len > 1) {
        const bool bLastFace =
            !bDuplex || (CoversOn() && !NeedSecondFace() && (FrontAndBack() || (FrontOnly() && m_bFaceUpReverse)));
        t = bLastFace ? len - 1 : len - 2;
      }
      m_table[t].dwFlags |= kEntryLastSheet;
    }
    // The pointer leads into m_table, so it holds only until the next Plan or the end of this
    // object; CopyTable gives a table that lasts longer.
    pResult = m_table.empty() ? nullptr : m_table.data();
  } catch (const std::bad_alloc&) {
    DebugPrint("CPageOrder::Plan(): out of memory\n");
    m_table.clear();
    if (pdwEntries) *pdwEntries = 0;
    pResult = nullptr;
  }
  // This also runs after a failed allocation, so settings changed up to then still reach the
  // caller. Only the bytes the short block has are written.
  if (!m_shortMain.empty()) std::memcpy(m_pMain, m_shortMain.data(), m_cbMain);
  return pResult;
}

// The table is allocated with malloc, so whoever receives it releases it with free. One entry more
// than n is added as an end mark, for readers that get no count.
PageOrderEntry* NewPageTable(const PageOrderEntry* pEntries, size_t n) {
  // The limit on n keeps the size for n + 1 entries from overflowing.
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
