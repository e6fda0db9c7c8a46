// CPageOrder: cover sheets and insert sheets in the page order.
#include <algorithm>

#include "framework/pdmain.h"
#include "render/page_order.h"
#include "render/print_job.h"

namespace {

// The first four masks say which cover faces carry a page. kSecondFace is no face but a derived
// bit, which DeriveCoverTwoSided sets from them.
constexpr DWORD kFrontOutside = 0x04;
constexpr DWORD kFrontInside = 0x08;
constexpr DWORD kBackOutside = 0x10;
constexpr DWORD kBackInside = 0x20;
constexpr DWORD kSecondFace = 0x40;

// Takes a signed value because the sums tested here can drop below zero; the low bit still gives
// the parity, so -3 is odd.
bool Odd(LONGLONG v) { return (v & 1) != 0; }

}  // namespace

// Tells whether a page may start an insert or a chapter. Page 1, numbers past the end and the 0 of
// an unused slot are refused, and so are pages the cover takes. With both back faces on a ten-page
// document pages 9 and 10 are refused, with one back face page 10.
bool CPageOrder::IsValidSpecialPage(DWORD dwPage) const {
  const DWORD dwTotal = m_dwPages + m_dwSkipped;
  if (dwPage <= 1 || dwPage > dwTotal) return false;
  const DWORD dwPrinting = CoverPrinting();
  if (CoversOn() && FrontAndBack()) {
    if (dwPage == dwTotal && (dwPrinting & (kBackOutside | kBackInside))) return false;
    if (dwPage == dwTotal - 1 && (dwPrinting & (kBackOutside | kBackInside)) == (kBackOutside | kBackInside))
      return false;
  }
  if (dwPage == 2 && CoversOn() && (dwPrinting & (kFrontOutside | kFrontInside)) == (kFrontOutside | kFrontInside))
    return false;
  return true;
}

// Reads the whole slot array, so unused slots may lie between used ones. The result is sorted
// because PlanInserts walks forward from one insert page to the next; a page named twice stays in
// twice.
size_t CPageOrder::CollectInsertPages() {
  m_insertPages.clear();
  for (size_t i = 0; i < kMaxInsertPages; ++i) {
    const WORD wPage = Pd().wInsertPages[i];
    if (IsValidSpecialPage(wPage)) m_insertPages.push_back(wPage);
  }
  std::sort(m_insertPages.begin(), m_insertPages.end());
  m_bInsertsCollected = true;
  return m_insertPages.size();
}

void CPageOrder::SetInsertDuplex() {
  const bool bBoth = Duplex() && (Pd().Insert.dwFlags & (1u << 2));
  Pd().Insert.wMediaType = static_cast<WORD>(bBoth ? (Pd().Insert.wMediaType | 1u) : (Pd().Insert.wMediaType & ~1u));
}

// Counts the empty pages in front of an insert page, from the plan job and from m_keptEmpty.
// PlanInserts adds the result when it works out on which side that page falls.
DWORD CPageOrder::EmptyPagesBefore(size_t iInsert) const {
  if (iInsert >= m_insertPages.size()) return 0;
  const DWORD ip = m_insertPages[iInsert];
  DWORD n = 0;
  if (m_pPlanJob)
    for (DWORD p : m_pPlanJob->BlankPages())
      if (p < ip) ++n;
  for (WORD p : m_keptEmpty)
    if (p < ip) ++n;
  return n;
}

// In simplex an insert needs no alignment, so mode 0 adds a sheet and mode 1 marks the page. In
// duplex, blanks are also added to bring inserts to a front side, and m_dwSingle keeps count of
// sheets that use one entry but two sides.
void CPageOrder::PlanInserts() {
  SetInsertDuplex();
  if (!m_bInsertsCollected) CollectInsertPages();
  const WORD wMode = m_wInsertMode;
  if (!Duplex()) {
    for (WORD ip : m_insertPages) {
      if (wMode == 0)
        InsertBeforePage(ip, Node{0, kEntryInsert});
      else if (wMode == 1)
        MarkPage(ip, false);
    }
    return;
  }
  const bool bTabs = TabsOn();
  // The flag at ip - 1 belongs to the insert page itself. It is cleared so that the source scan
  // below does not add a second blank for a page that gets its own alignment.
  if (wMode != 3)
    for (WORD ip : m_insertPages) ClearSourceChange(static_cast<size_t>(ip) - 1);
  // These are functions, not saved values, because inserted blanks and sheets change both counts
  // while the loop runs.
  auto s = [&] { return static_cast<LONGLONG>(m_dwSingle); };
  auto entries = [&] { return static_cast<LONGLONG>(Entries()); };
  const LONGLONG pages = m_dwPages;
  DWORD dwPrevious = 0;
  for (size_t i = 0; i < m_insertPages.size(); ++i) {
    const DWORD ip = m_insertPages[i];
    const LONGLONG e = m_bRemoveEmpty ? EmptyPagesBefore(i) : 0;
    if (wMode != 3) {
      // A page whose source changes must start a sheet: the flag at index
      // j belongs to page j + 1, and the blank goes before page j.
      for (DWORD j = dwPrevious; j < ip; ++j)
        if (SourceChangeAt(j) && Odd(entries() + j + s() - pages) && !bTabs) InsertBeforePage(j, Node{0, 0});
    }
    switch (wMode) {
      case 0: {
        // Entries minus pages is what has been added so far, so the sum is the side page ip falls
        // on; odd means front. With 10 pages, nothing added and ip = 4 the sum is 4, a back side.
        // After the blank and the insert sheet it is 12 + 4 + 1 - 10 = 7, a front.
        const bool bEven = !Odd(entries() + e + ip + s() - pages);
        if (bEven) InsertBeforePage(ip, Node{0, 0});
        InsertBeforePage(ip, Node{0, kEntryInsert | kEntrySingleSided});
        ++m_dwSingle;
        break;
      }
      case 1:
        MarkPage(ip, true);
        // The page itself serves as the insert sheet, so no extra entry is made, and the blank
        // just moves it to a front side.
        if (!Odd(e + ip + entries() + s() - pages) && !bTabs) InsertBeforePage(ip, Node{0, 0});
        ++m_dwSingle;
        break;
      case 2:
        MarkPage(ip, false);
        // Subtracting m_dwSingle gives the same parity as adding it in the cases above.
        if (!Odd(e + ip + entries() - pages - s()) && !bTabs) InsertBeforePage(ip, Node{0, 0});
        break;
      default: {
        // The insert entry lacks the single-sided flag and takes the front side, so page ip lands
        // on the back of the same sheet.
        const bool bEven = !Odd(e + ip + entries() - pages - s());
        if (bEven) InsertBeforePage(ip, Node{0, 0});
        InsertBeforePage(ip, Node{0, kEntryInsert});
        break;
      }
    }
    dwPrevious = ip;
  }
  // Closes the last sheet. Single-sided entries are taken out first as they need no partner: 11
  // entries with one of them fill their sheets, 11 with none need a blank.
  if (!bTabs && !CoversOn() && Odd(entries() - s())) AppendNode(Node{0, 0});
}

// Works the bit out afresh. The inside of the front cover and the outside of the back cover are
// the back sides of their sheets, so a page on either makes the cover two-sided.
void CPageOrder::DeriveCoverTwoSided() {
  DWORD& dwPrinting = Pd().Cover.dwPrintSides;
  dwPrinting &= ~kSecondFace;
  if (Duplex() && (dwPrinting & (kFrontInside | kBackOutside))) dwPrinting |= kSecondFace;
}

void CPageOrder::PlanCovers() {
  DeriveCoverTwoSided();
  if (Duplex())
    PlanCoversDuplex();
  else
    PlanCoversSimplex();
}

// A one-sided sheet shows a front cover's outside and a back cover's inside, so just those two
// faces can take a page here. Otherwise a blank cover sheet is added.
void CPageOrder::PlanCoversSimplex() {
  Pd().Cover.dwPrintSides &= ~kSecondFace;
  const DWORD dwPrinting = CoverPrinting();
  const bool bFo = dwPrinting & kFrontOutside;
  const bool bBi = dwPrinting & kBackInside;
  if (FrontAndBack()) {
    if (bFo) {
      MarkCover(1);
      if (bBi) {
        // With a single entry, page 1 is already the front cover, so a blank is added to be the
        // back one.
        if (Entries() == 1) AppendNode(Node{0, 0});
        MarkCover(Entries());
      } else {
        AppendNode(Node{0, kEntryCover});
      }
    } else {
      InsertBlankBefore(1, true, false, true);
      if (bBi)
        MarkCover(Entries());
      else
        AppendNode(Node{0, kEntryCover});
    }
  } else if (FrontOnly()) {
    if (bFo)
      MarkCover(1);
    else
      InsertBlankBefore(1, true, false, true);
  }
}

// Builds the front cover at the start of the list. A one-sided cover raises m_dwSingle and
// m_nCoverSheets, which PlanBackCoverDuplex uses for its parity tests, so the front has to be
// planned first.
void CPageOrder::PlanFrontCoverDuplex(bool bFrontOnly) {
  const DWORD dwPrinting = CoverPrinting();
  const bool bFo = dwPrinting & kFrontOutside;
  const bool bFi = dwPrinting & kFrontInside;
  const bool bSecond = NeedSecondFace();
  if (bFo && !bFi) {
    if (bSecond) {
      if (!IsBlankAt(2) && InsertBlankAfter(1, false, false, false)) MarkCoverTwoSided(1);
    } else {
      ++m_dwSingle;
      ++m_nCoverSheets;
    }
    MarkCover(1);
  } else if (bFi && !bFo) {
    if (!IsBlankAt(1)) InsertBlankBefore(1, true, false, true);
    MarkCoverTwoSided(1);
  } else if (bFo && bFi) {
    if (bFrontOnly) {
      MarkCover(1);
      return;
    }
    if (Entries() == 1 && !TabsOn()) AppendNode(Node{0, 0});
    MarkCover(1);
    // Index 1 is the flag of page 2. That page is the back of the cover, so a source change there
    // must not start a new sheet.
    ClearSourceChange(1);
    MarkCoverTwoSided(1);
  } else if (bSecond) {
    // Both blanks go in before position 1, so the one inserted second becomes the outside of the
    // cover.
    InsertBlankBefore(1, false, false, false);
    InsertBlankBefore(1, true, false, true);
    MarkCoverTwoSided(1);
  } else {
    InsertBlankBefore(1, true, false, true);
    ++m_dwSingle;
    ++m_nCoverSheets;
  }
}

// Puts the back cover on a sheet of its own at the end, with n, s and c read after the front cover
// is in place. ln - s leaves out the single-sided entries; if it is even, the last entry is on a
// back side.
void CPageOrder::PlanBackCoverDuplex() {
  const DWORD dwPrinting = CoverPrinting();
  const bool bBo = dwPrinting & kBackOutside;
  const bool bBi = dwPrinting & kBackInside;
  const bool bSecond = NeedSecondFace();
  const bool bTabs = TabsOn();
  const size_t n = Entries();
  const LONGLONG s = m_dwSingle;
  const LONGLONG c = m_nCoverSheets;
  const LONGLONG ln = static_cast<LONGLONG>(n);
  auto secondToLast = [&] { return Entries() >= 2 ? Entries() - 1 : 0; };
  if (bBi && !bBo) {
    if (bSecond) {
      if (!bTabs) {
        // The last page has to be on a front side. With 10 entries and no single ones, a blank
        // moves it to 11 and the appended blank becomes its back at 12.
        if (!Odd(ln - s)) {
          if (n == 2)
            InsertBlankAfter(2, false, false, false);
          else
            InsertBlankBefore(n, false, false, false);
        }
        AppendNode(Node{0, 0});
      }
      const size_t k = bTabs ? Entries() : secondToLast();
      MarkCover(k);
      MarkCoverTwoSided(k);
    } else {
      if (n == 1)
        AppendNode(Node{0, 0});
      else if (Odd(ln ^ c ^ s) && !bTabs)
        InsertBlankBefore(n, false, false, false);
      MarkCover(Entries());
      ++m_dwSingle;
      ++m_nCoverSheets;
    }
  } else if (bBo && !bBi) {
    if (!Odd(ln - s)) {
      if (n == 2) {
        AppendNode(Node{0, kEntryCover});
        AppendNode(Node{0, 0});
        MarkCoverTwoSided(secondToLast());
        return;
      }
      // The last page must end up on the back of a sheet whose front is blank. If it is already on
      // a back side, this blank closes the sheet before, and the next one is the cover's front: 10
      // entries become 12.
      if (!bTabs) InsertBlankBefore(n, false, false, false);
    }
    InsertBlankBefore(Entries(), true, false, false);
    MarkCoverTwoSided(secondToLast());
  } else if (bBo && bBi) {
    if (!bTabs) {
      if (n == 3)
        AppendNode(Node{0, 0});
      else if (Odd(ln - s))
        InsertBlankBefore(n - 1, false, false, false);
      else if (n == 2) {
        AppendNode(Node{0, 0});
        AppendNode(Node{0, 0});
      }
    }
    MarkCover(secondToLast());
    MarkCoverTwoSided(secondToLast());
  } else if (bSecond) {
    if (!bTabs && Odd(ln - s)) AppendNode(Node{0, 0});
    AppendNode(Node{0, kEntryCover});
    AppendNode(Node{0, 0});
  } else {
    if (!bTabs && !Odd(ln + c - s)) AppendNode(Node{0, 0});
    AppendNode(Node{0, kEntryCover});
    ++m_dwSingle;
    ++m_nCoverSheets;
  }
}

void CPageOrder::PlanCoversDuplex() {
  if (FrontOnly()) {
    PlanFrontCoverDuplex(true);
    const size_t n = Entries();
    const bool bSecond = NeedSecondFace();
    // A one-sided cover leaves n - 1 sides to pair up, a two-sided one leaves n, hence the
    // opposite tests. Ten entries after a one-sided cover mean nine sides, so a blank is added.
    if ((n % 2 == 0 && !bSecond) || (n % 2 == 1 && bSecond)) AppendNode(Node{0, 0});
  } else if (FrontAndBack()) {
    PlanFrontCoverDuplex(false);
    if (!BookletOn() || Pd().Booklet.wFlags < 0x4000) PlanBackCoverDuplex();
  }
}

// Pages on the back cover lose their source-change flags: the last page for one printed face, the
// last two for both. The zero test comes before last is computed because m_dwPages - 1 would wrap.
void CPageOrder::ClearBackCoverSourceFlags() {
  const DWORD dwPrinting = CoverPrinting();
  const bool bBo = dwPrinting & kBackOutside;
  const bool bBi = dwPrinting & kBackInside;
  if (m_dwPages == 0) return;
  const size_t last = m_dwPages - 1;
  if (bBo != bBi) {
    ClearSourceChange(last);
  } else if (bBo && bBi && (SourceChangeAt(last) || (last >= 1 && SourceChangeAt(last - 1)))) {
    ClearSourceChange(last);
    if (last >= 1) ClearSourceChange(last - 1);
  }
}
