// CPageOrder: booklet imposition. A booklet sheet has four positions:
// front-left, front-right, back-left, back-right.
#include <algorithm>

#include "framework/pdmain.h"
#include "render/page_order.h"
#include "render/print_job.h"

namespace {

// Masks for the bits tested in CoverPrinting(), one for a cover face that takes a document page.
// kFaces strips the other bits before faces are counted or compared.
constexpr DWORD kFrontOutside = 0x04;
constexpr DWORD kFrontInside = 0x08;
constexpr DWORD kBackOutside = 0x10;
constexpr DWORD kBackInside = 0x20;
constexpr DWORD kFaces = kFrontOutside | kFrontInside | kBackOutside | kBackInside;

// Rounds up without forming a + b - 1, which could overflow, and gives 0 for a zero divisor.
// CeilDiv(5, 4) is 2, CeilDiv(8, 4) is 2.
DWORD CeilDiv(DWORD a, DWORD b) { return b ? a / b + (a % b ? 1 : 0) : 0; }

// v & (v - 1) clears the lowest set bit, so the loop runs once per set bit: 0x14 becomes 0x10,
// then 0, which gives 2.
DWORD Popcount(DWORD v) {
  DWORD n = 0;
  for (; v; v &= v - 1) ++n;
  return n;
}

}  // namespace

// The pages the cover sheet takes: one per printed face, as far as the
// document has pages; none for a single page with only the back faces
// printed (it is an inner page then).
DWORD CPageOrder::CoverFacePages() const {
  const DWORD dwFaces = CoverPrinting() & kFaces;
  // The test needs both back faces and no front face. A single page with just kBackOutside set
  // still goes on the cover.
  if (m_dwPages == 1 && dwFaces == (kBackOutside | kBackInside)) return 0;
  return std::min(Popcount(dwFaces), m_dwPages);
}

// Returns the blank count, the number of inner sheets and whether exactly one inner page is left.
// With 11 pages and 4 on the cover, 7 remain: 1 blank, 2 sheets, false. The first test also keeps
// the unsigned subtraction from wrapping.
CPageOrder::BookletBlanks CPageOrder::CountBookletBlanks(DWORD dwCoverPages) const {
  if (m_dwPages <= dwCoverPages) return {0, 0, false};
  const DWORD n = m_dwPages - dwCoverPages;
  const DWORD dwBlanks = n % 4 ? 4 - n % 4 : 0;
  return {dwBlanks, n / 4 + (dwBlanks ? 1 : 0), n == 1};
}

// Returns positions, four per sheet, and leaves the sheet count in m_nBookletSheets. ImposeBooklet
// reads that member, so this must run first. It can also change the cover flags, so ask CoversOn()
// again afterwards.
DWORD CPageOrder::ComputeBookletSize() {
  PDMAIN& pd = Pd();
  const DWORD dwModelLimit = m_model.MaxBookletSheets();
  DWORD dwSheets = CeilDiv(m_dwPages, 4);
  if (CoversOn()) {
    // The cover is one more sheet around the inner ones. Six pages with one printed face leave 5
    // inner pages on 2 sheets, so 3 sheets in total; without covers 2 would do.
    dwSheets = CountBookletBlanks(CoverFacePages()).dwInnerSheets + 1;
    const DWORD dwSubset = (pd.Booklet.wFlags >> 4) & 0xFFu;
    const DWORD dwFold = (pd.Booklet.wFlags >> 12) & 3u;
    // An explicit subset size wins, then fold 2 means 5 sheets, then the model limit counts. A
    // limit of 0 means no limit, and fold 1 skips the check below.
    const DWORD dwLimit = dwSubset ? dwSubset : (dwFold == 2 ? 5 : dwModelLimit);
    if (dwLimit && dwLimit < dwSheets && dwFold != 1) {
      // Too thick with its covers: the booklet goes without them.
      m_bBookletWarning = true;
      pd.Cover.dwFlags &= ~1u;
      dwSheets = CeilDiv(m_dwPages, 4);
    }
  }
  pd.dwBookletKeep = 4 * dwSheets;
  m_nBookletSheets = static_cast<LONG>(dwSheets);
  return 4 * dwSheets;
}

// Returns the number of subsets, the size of a full one and the size of the last. Twelve sheets by
// 5 give {3, 5, 2}; ten give {2, 5, 5}. Fewer sheets than z still report z as the size: 3 by 5
// gives {1, 5, 3}.
CPageOrder::Subsets CPageOrder::SplitSubsetsFixed(DWORD s, DWORD z) {
  if (z == 0) return {1, s, s};
  if (s % z) return {s / z + 1, z, s % z};
  return {s / z, z, z};
}

// Splits s sheets into subsets of at most m, or into one subset when m is 0. An even split is kept
// if the last subset is at most 3 sheets thinner. For s = 41 and m = 10 that split is 5 subsets of
// 9 with a last one of 5, so smaller sizes are tried: 8 leaves 7 sheets missing, 7 leaves 1, and
// the result is {6, 7, 6}.
CPageOrder::Subsets CPageOrder::SplitSubsets(DWORD s, DWORD m) {
  const DWORD dwSubsets = m ? CeilDiv(s, m) : 1;
  const DWORD d = CeilDiv(s, std::max<DWORD>(dwSubsets, 1));
  const DWORD dwLast = s - (dwSubsets - 1) * d;
  if (static_cast<WORD>(d - dwLast) <= 3) return {dwSubsets, d, dwLast};
  // Balance the subsets: a smaller size whose last subset is not much
  // thinner than the others.
  DWORD dwAllowance = 3;
  DWORD b = d - 1;
  for (;;) {
    const DWORD c = CeilDiv(s, b);
    // b * c - s is how many sheets the last subset falls short of a full one.
    if (static_cast<WORD>(b * c - s) > dwAllowance) {
      // Once the size drops below 6, the allowance grows by one and the search starts again at d.
      // The shortfall at size d is less than d, so the growing allowance ends the loop.
      if (--b < 6 || b == 0) {
        ++dwAllowance;
        b = d;
      }
      continue;
    }
    return {c, b, s - b * (c - 1)};
  }
}

// Swaps whole groups of four, so the order within a sheet stays: 8 1 2 7, 6 3 4 5 becomes 6 3 4 5,
// 8 1 2 7. Needs at least one sheet, because sheets - 1 is unsigned.
void CPageOrder::ReverseSheets(std::vector<DWORD>& positions, size_t start, size_t sheets) const {
  for (size_t a = 0, z = sheets - 1; a < z; ++a, --z)
    for (size_t k = 0; k < 4; ++k) std::swap(positions[start + 4 * a + k], positions[start + 4 * z + k]);
}

// Swaps pairs, so left and right stay but front and back trade places: 8 1 2 7, 6 3 4 5 becomes 4
// 5 6 3, 2 7 8 1. Needs at least one sheet as well.
void CPageOrder::ReverseSides(std::vector<DWORD>& positions, size_t start, size_t sheets) const {
  const size_t sides = 2 * sheets;
  for (size_t a = 0, z = sides - 1; a < z; ++a, --z)
    for (size_t k = 0; k < 2; ++k) std::swap(positions[start + 2 * a + k], positions[start + 2 * z + k]);
}

// Lays out pages f to l as a booklet of their own, from index start. A subset that does not fit
// into the table is left out, and its positions keep their 0.
void CPageOrder::ImposeSubset(std::vector<DWORD>& positions, DWORD f, DWORD l, DWORD dwBinding, size_t start) {
  if (l < f) return;
  const DWORD n = l - f + 1;
  const DWORD sheets = CeilDiv(n, 4);
  if (start + 4 * static_cast<size_t>(sheets) > positions.size()) return;
  // L is the last page number once the subset is filled up to whole sheets; numbers past l become
  // 0, a blank. Pages 1 to 6 give L = 8 and, for binding 0, the sheets 0 1 2 0 and 6 3 4 5.
  const DWORD L = f + 4 * sheets - 1;
  auto place = [&](DWORD v) { return v > l ? 0 : v; };
  for (DWORD j = 0; j < sheets; ++j) {
    DWORD* p = &positions[start + 4 * j];
    if (dwBinding == 0) {
      p[0] = place(L - 2 * j), p[1] = place(f + 2 * j), p[2] = place(f + 2 * j + 1), p[3] = place(L - 2 * j - 1);
    } else if (dwBinding == 1) {
      // Binding 1 is the mirror image of binding 0: left and right change places on both sides of
      // the sheet.
      p[0] = place(f + 2 * j), p[1] = place(L - 2 * j), p[2] = place(L - 2 * j - 1), p[3] = place(f + 2 * j + 1);
    }
    // Other bindings lay out no page.
  }
  if (m_bFaceUpReverse && sheets > 1) ReverseSheets(positions, start, sheets);
  // When both reversals run, the sheet order returns to the original and the two sides of a sheet
  // end up exchanged.
  if (BookletMakerBin()) ReverseSides(positions, start, sheets);
}

// Same pattern as ImposeSubset, but v indexes a list of page numbers from 0. It does no reversing,
// because ImposeWithCovers turns the cover and the inner sheets together at the end.
void CPageOrder::ImposeInner(std::vector<DWORD>& positions, const std::vector<DWORD>& pages, DWORD dwBinding,
                             size_t start) {
  const DWORD n = static_cast<DWORD>(pages.size());
  const DWORD sheets = CeilDiv(n, 4);
  if (start + 4 * static_cast<size_t>(sheets) > positions.size()) return;
  const DWORD L = 4 * sheets - 1;
  auto place = [&](DWORD v) { return v < n ? pages[v] : 0; };
  for (DWORD j = 0; j < sheets; ++j) {
    DWORD* p = &positions[start + 4 * j];
    p[0] = place(L - 2 * j), p[1] = place(2 * j), p[2] = place(2 * j + 1), p[3] = place(L - 2 * j - 1);
    if (dwBinding != 0) std::swap(p[0], p[1]), std::swap(p[2], p[3]);
  }
}

void CPageOrder::ImposeWithCovers(std::vector<DWORD>& positions, DWORD dwBinding) {
  if (positions.size() < 4) return;
  const DWORD dwPrinting = CoverPrinting();
  const bool bFo = dwPrinting & kFrontOutside, bFi = dwPrinting & kFrontInside;
  const bool bBi = dwPrinting & kBackInside, bBo = dwPrinting & kBackOutside;
  const DWORD pages = m_dwPages;
  DWORD fo = 0, fi = 0, bi = 0, bo = 0;
  const DWORD dwTaken = CoverFacePages();
  // Enough pages for the printed faces: front faces take the first pages, back faces the last.
  // Twelve pages with four faces and binding 0 give the cover 12 1 2 11 and the inner sheets 10 3
  // 4 9 and 8 5 6 7.
  if (dwTaken == Popcount(dwPrinting & kFaces)) {
    if (bFo) fo = 1;
    if (bFi) fi = bFo ? 2 : 1;
    if (bBo) bo = pages;
    if (bBi) bi = bBo ? pages - 1 : pages;
  } else {
    // Fewer pages than printed faces: the faces in their order, each with
    // the next page.
    DWORD next = 1;
    auto serve = [&](bool bPrinted, DWORD& face) {
      if (bPrinted && next <= dwTaken) face = next++;
    };
    serve(bFo, fo), serve(bFi, fi), serve(bBi, bi), serve(bBo, bo);
  }
  if (dwBinding == 0) {
    positions[0] = bo, positions[1] = fo, positions[2] = fi, positions[3] = bi;
  } else {
    positions[0] = fo, positions[1] = bo, positions[2] = bi, positions[3] = fi;
  }
  std::vector<DWORD> inner;
  for (DWORD p = 1; p <= pages; ++p)
    if (p != fo && p != fi && p != bi && p != bo) inner.push_back(p);
  ImposeInner(positions, inner, dwBinding, 4);
  const size_t sheets = positions.size() / 4;
  if (m_bFaceUpReverse && sheets > 1) ReverseSheets(positions, 0, sheets);
  if (BookletMakerBin()) ReverseSides(positions, 0, sheets);
}

// Relies on the sheet count and cover decision of ComputeBookletSize. Fold 1 without a subset size
// is laid out as one block; otherwise the sheets are split, and one resulting subset is again laid
// out whole.
void CPageOrder::ImposeBooklet(std::vector<DWORD>& positions) {
  const PDMAIN& pd = Pd();
  const DWORD dwModelLimit = m_model.MaxBookletSheets();
  const DWORD dwBinding = (pd.Booklet.wFlags >> 2) & 3u;
  DWORD dwSubset = (pd.Booklet.wFlags >> 4) & 0xFFu;
  const DWORD dwFold = (pd.Booklet.wFlags >> 12) & 3u;
  const DWORD dwSheets = static_cast<DWORD>(m_nBookletSheets);
  const bool bCovers = CoversOn();
  if (dwFold != 1 || dwSubset) {
    if (dwSubset == 0 && dwFold == 2) dwSubset = 5;
    const Subsets split = dwSubset ? SplitSubsetsFixed(dwSheets, dwSubset) : SplitSubsets(dwSheets, dwModelLimit);
    if (m_pJob) m_pJob->SetBookletSheets(static_cast<WORD>(split.dwPerSubset));
    if (split.dwSubsets <= 1) {
      if (bCovers) {
        if (dwModelLimit < dwSheets && m_pJob) m_pJob->SetBookletSheets(0);
        ImposeWithCovers(positions, dwBinding);
      } else {
        ImposeSubset(positions, 1, m_dwPages, dwBinding, 0);
      }
      return;
    }
    const DWORD d = split.dwPerSubset;
    for (DWORD i = 1; i <= split.dwSubsets; ++i) {
      // A subset of d sheets holds 4 * d pages, and its positions start at the same multiple. With
      // 45 pages and d = 5 the subsets hold pages 1-20, 21-40 and 41-45, the last starting at
      // index 40.
      const DWORD dwFirst = 4 * d * (i - 1) + 1;
      if (dwFirst > m_dwPages) break;
      const DWORD dwLast = i == split.dwSubsets ? m_dwPages : std::min(m_dwPages, 4 * d * i);
      ImposeSubset(positions, dwFirst, dwLast, dwBinding, 4 * static_cast<size_t>(d) * (i - 1));
    }
    return;
  }
  if (bCovers) {
    if (dwModelLimit < CeilDiv(m_dwPages, 4) && m_pJob) m_pJob->SetBookletSheets(0);
    ImposeWithCovers(positions, dwBinding);
  } else {
    if (m_pJob) m_pJob->SetBookletSheets(0);
    ImposeSubset(positions, 1, m_dwPages, dwBinding, 0);
  }
}

// Replaces the page list with the booklet's positions. The size is computed first, then pages are
// placed, then list entries get their flags; a size of 0 leaves the list alone.
void CPageOrder::PlanBooklet() {
  PDMAIN& pd = Pd();
  // Place v is the v-th kept page when empty pages may have been left out
  // (the blanks after anchors are no places; the anchors print as pages).
  const bool bByNode = (m_device.dwSetupOptions & ((1u << 23) | (1u << 24))) != 0;
  std::vector<DWORD> kept;
  if (bByNode) {
    kept = KeptPages();
    // The imposition now counts kept pages from 1, and kept[v - 1] turns a place back into a page
    // when the list is filled. With pages 1, 3 and 4 kept, place 2 is page 3.
    m_dwPages = static_cast<DWORD>(kept.size());
    m_keptEmpty.clear();
  }
  const DWORD dwPositions = ComputeBookletSize();
  if (dwPositions == 0) return;
  std::vector<DWORD> positions(dwPositions, 0);
  ImposeBooklet(positions);

  if (pd.Staple.wStaple & (1u << 9)) {
    const DWORD dwSheets = static_cast<DWORD>(m_nBookletSheets);
    if (m_model.HasOwnStapleCount())
      pd.wStapleCount = static_cast<WORD>((pd.wStapleCount & 0xFF00u) | (dwSheets & 0xFFu));
    else
      pd.Staple.wStaple = static_cast<WORD>((pd.Staple.wStaple & 0x03FFu) | ((dwSheets & 0x3Fu) << 10));
  }
  m_bReverseDone = m_bDuplexReverseDone = m_bCoversDone = m_bPpsDone = m_bSidesPlanned = true;

  while (m_list.size() < dwPositions) AppendNode(Node{0, 0});
  m_list.resize(dwPositions);
  m_dwTableLength = dwPositions;
  const size_t len = dwPositions;
  const bool bCovers = CoversOn();
  const bool bSecond = NeedSecondFace();
  const bool bMakerBin = BookletMakerBin();
  // e is the entry that carries the cover flags. For 12 positions it is 0, or 8 when the sheets
  // are reversed. With reversed sides it is 8 for a two-sided cover and 10 for a one-sided one,
  // whose outer side comes last.
  size_t e = m_bFaceUpReverse ? len - 4 : 0;
  if (bMakerBin) e = bSecond ? len - 4 : len - 2;
  const DWORD dwBinding = (pd.Booklet.wFlags >> 2) & 3u;
  const size_t t = (bMakerBin && bSecond) ? e + 3 : e + 1;
  // The front cover page is on the right of the outer side for binding 0 and on the left
  // otherwise, as ImposeWithCovers placed it.
  const size_t face = t - 1 + (dwBinding == 0 ? 1 : 0);
  for (size_t i = 0; i < len; ++i) {
    DWORD v = positions[i];
    if (bByNode && v) v = v <= kept.size() ? kept[v - 1] : 0;
    DWORD dwFlags = 0;
    if (i == len - 4) dwFlags |= kEntryLastSheet;
    if (bCovers && i == e) dwFlags |= kEntryCover | kEntryCoverTwoSided;
    if (bCovers && i == face) dwFlags |= kEntryFrontCoverFace;
    m_list[i] = Node{v, dwFlags};
  }
  if (bCovers && !bSecond) {
    // The cover sheet's back side carries nothing.
    size_t k = 3;
    if (bMakerBin)
      k = len - 3;
    else if (m_bFaceUpReverse)
      k = len - 1;
    // Only when it is blank: second-face bits that disagree with the
    // printed faces must not take a page with them.
    if (IsBlankAt(k) && IsBlankAt(k + 1)) {
      RemovePosition(k);
      // The same position again: the first removal moved the second blank up to k.
      RemovePosition(k);
      m_dwTableLength -= 2;
    }
  }
  if (pd.Graphics.wFlags & (1u << 2)) {
    constexpr DWORD kCoverFlags = kEntryFrontCoverFace | kEntryCoverTwoSided | kEntryCover;
    const bool bAnyFace = (CoverPrinting() & kFaces) != 0;
    for (size_t pair = 0; pair < m_dwTableLength / 2 && 2 * pair + 1 < m_list.size(); ++pair) {
      Node& a = m_list[2 * pair];
      Node& b = m_list[2 * pair + 1];
      // The pages of the first pair change places but the cover flags stay on its first entry, so
      // they are gathered from both entries before the swap and cleared from the second.
      if (pair == 0 && bCovers) {
        if (!bAnyFace) continue;
        const DWORD dwCover = (a.dwFlags | b.dwFlags) & kCoverFlags;
        std::swap(a, b);
        a.dwFlags = (a.dwFlags & ~kCoverFlags) | dwCover;
        b.dwFlags &= ~kCoverFlags;
        continue;
      }
      std::swap(a, b);
    }
  }
}
