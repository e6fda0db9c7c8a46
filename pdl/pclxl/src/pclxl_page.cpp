// The PCL XL pages of a job: the start of a page by its kind (plain,
// several logical pages on one side, cover and insert sheets and their back
// sides, index tabs, transparencies with backing sheets, blank-page
// suppression, filler pages) and its end, with the second manual-duplex
// pass as a new PJL job in the same stream.
#include <cstddef>
#include <cstring>

#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"

using xl_detail::XlSettings;
namespace field = xl_detail::field;

namespace {

// Page information flags (bits of the high half of the page word).
constexpr DWORD kPageInsert = 1u << 0;
constexpr DWORD kPageCover = 1u << 2;
// Marks the page at which EmitStartPage sends the job header of the second manual-duplex pass.
constexpr DWORD kPageDuplexSecondPass = 1u << 5;
constexpr DWORD kPageFiller = 1u << 6;
// The forward and reverse flags mark where the filler state begins; EmitStartPage looks at just
// one of them, according to the page order.
constexpr DWORD kPageFillerStartForward = 1u << 8;
constexpr DWORD kPageFillerStartReverse = 1u << 9;
constexpr DWORD kPageNotCounted = 1u << 10;
constexpr DWORD kPageIndexTab = 1u << 13;
constexpr DWORD kPageNoBlankSuppression = 1u << 14;

// Flags of the job's page-list entries.
constexpr DWORD kEntryLastSheet = 0x10;
// Seen on the next entry, this makes EmitEndPage close the session of the first pass.
constexpr DWORD kEntrySecondPass = 0x20;
constexpr DWORD kEntryTransparency = 0x1000;

constexpr BYTE kIndexTabSource = 100;
constexpr BYTE kColorSpaceGray = 1;
constexpr BYTE kColorSpaceRgb = 2;
constexpr BYTE kClipEvenOdd = 1;

// pdMain: the cover's printed sides (bit 6 both sides of a cover); the
// insert word (bit 0 both sides); the transparency word (bit 0 backing
// sheets, bit 1 alternate by page parity).
constexpr size_t kCoverSidesWord = offsetof(PDMAIN, Cover.dwPrintSides);
constexpr size_t kInsertWord = offsetof(PDMAIN, Insert.wMediaType);
constexpr size_t kTransparencyWord = offsetof(PDMAIN, Interleave.dwFlags);

// Looks for ".xls" anywhere in the name, not just at its end, so "a.xlsx" matches too. The
// comparison is case-sensitive, and a missing name gives false.
bool DocumentIsSpreadsheet(CApiPrintJob* pJob) {
  const WCHAR* pszName = pJob ? pJob->GetDocumentName() : nullptr;
  if (!pszName) return false;
  static constexpr char16_t kExt[] = u".xls";
  const size_t n = std::char_traits<WCHAR>::length(pszName);
  // Written as i + 4 <= n so the comparison stays inside the name; a name under four characters
  // skips the loop.
  for (size_t i = 0; i + 4 <= n; ++i)
    if (std::char_traits<WCHAR>::compare(pszName + i, kExt, 4) == 0) return true;
  return false;
}

}  // namespace

bool CPdlPclXL::PageListEntry(INT nIndex, DWORD* pdwFlags) { return PageListEntryFlags(m_pJob, nIndex, pdwFlags); }

bool CPdlPclXL::IsSecurityOutputCancelled() {
  // The security package's cancel latch: once set, pages go out with no
  // copies.
  return m_pSecurityPackage && m_pSecurityPackage->IsActive();
}

// The default CTM must come first: set after the origin, it would undo the shift.
void CPdlPclXL::SetUpPage() {
  m_pWriter->SetPageDefaultCTM();
  SendPageOrigin(false);
  m_pWriter->SetClipToPage();
}

// Sends a complete sheet without drawing on it. Pages cannot nest, so it must run before the
// transparency's BeginPage or after its EndPage. It takes size and duplex from the members
// EmitStartPage has set for the current page.
void CPdlPclXL::WriteBackingPage(bool bBeforeTransparency) {
  ZV_TRACE_SCOPE("CPdlPclXL::WriteBackingPage()");
  BeginPageWith(0, static_cast<BYTE>(GetSpecialSheetSource(m_pJob, false)), BackingMediaTypeName(), m_nPageDuplex,
                false, false);
  m_pWriter->SetPageDefaultCTM();
  SendPageOrigin(bBeforeTransparency);
  m_pWriter->SetClipToPage();
  m_pWriter->SetClipMode(kClipEvenOdd);
  if (m_bCountColorPages) WriteBackingPageComments();
  m_pWriter->EndPage(1);
}

// The page flags are in the high half of qwPage. The steps fill members that BeginPageWith and
// later EmitEndPage read, so their order matters. It also returns 0 when it leaves early without
// beginning a page.
INT CPdlPclXL::EmitStartPage(INT, ULONGLONG qwPage) {
  ZV_TRACE_SCOPE("CPdlPclXL::EmitStartPage()");
  CApiPrintJob* pJob = m_pJob;
  const DWORD dwPage = static_cast<DWORD>(qwPage >> 32);
  // 1.
  m_bBlankPageCandidate = 0;
  // The bit is cleared so that the preamble goes out once. Later pages only reload the gray
  // settings, which may differ from page to page.
  if (m_dwStateFlags & kJobNotStarted) {
    m_dwStateFlags &= ~kJobNotStarted;
    SendJobPreamble(qwPage);
  } else {
    const XlSettings s(pJob);
    m_nGrayBrightness = s.Main<SHORT>(field::kGrayBrightness);
    m_nGrayContrast = s.Main<SHORT>(field::kGrayContrast);
  }
  // 2. Filler pages.
  if (m_bFillerState && (dwPage & kPageFiller)) {
    const bool bReverse = (dwPage & kPageFillerStartReverse) != 0;
    if (bReverse) m_bFillerEnd = 1;
    // A filler that is also a cover at the reverse start is printed whatever bPrintFillerPages
    // says.
    if ((dwPage & kPageCover) && bReverse) {
      m_bFillerPrint = 1;
    } else {
      // Leaves before BeginPage. EmitEndPage tests m_bFillerPrint for the same reason: a page that
      // was not begun must not be ended.
      if (!m_choices.bPrintFillerPages) return 0;
      m_bFillerPrint = 1;
      // EmitEndPage turns this into zero copies, so the page is begun and ended but not printed.
      if (bReverse) m_bFillerBlank = 1;
    }
  }
  // 3. A further logical page on the open sheet side.
  if (m_dwStateFlags & kPageEndPending) return 0;

  const XlSettings s(pJob);
  // 4.
  if (s.ManualDuplex() && (dwPage & kPageDuplexSecondPass) && s.RestartAllowed()) SendSecondPassJobHeader();
  // 5.
  const BYTE bOrientation = PageOrientation(qwPage);
  m_bPageSource = static_cast<BYTE>(GetMediaSource(pJob));
  m_wPageSizeCode = GetDmPaperSize(pJob);
  // Needs the orientation from PageOrientation, as some models swap the binding on landscape
  // pages.
  m_nPageDuplex = PageDuplex(bOrientation);
  m_bCustomPage = xl_detail::IsCustomPage(pJob, m_wPageSizeCode) ? 1 : 0;
  if (m_bCustomPage) ComputeCustomSize();
  // 6.
  if (!(dwPage & kPageNotCounted)) ++m_nFillerPageCount;
  // 7.
  const DWORD dwDoc = s.DocFlags();
  // Either of the two document flags, bit 3 or bit 12, makes the reverse start flag the one that
  // counts.
  const bool bReverseOrder = ((dwDoc >> 3) & 1u) || ((dwDoc >> 12) & 1u);
  const bool bStarts = bReverseOrder ? (dwPage & kPageFillerStartReverse) : (dwPage & kPageFillerStartForward);
  // This comes after the filler step, so that step first sees the new state on a later page, while
  // the duplex choice below and EmitEndPage see it on this one.
  if (bStarts && s.SetupFlag(19) && s.Duplex() && !(s.Main<WORD>(field::kBooklet) & 1u) && !(m_dwStateFlags & kSpecialSheetDuplex))
    m_bFillerState = 1;
  // 8. Special sheets.
  m_dwStateFlags &= ~kInsertSheet;
  bool bSpecial = false;
  // Set by EmitEndPage when the front of a two-sided special sheet ended. The sheet's flags were
  // settled on the front and are not raised again for the back.
  const bool bBackSide = (m_dwStateFlags & kSpecialSheetBackSide) != 0;
  if ((dwPage & kPageCover) && !bBackSide) {
    bSpecial = true;
    if (s.MainBit(kCoverSidesWord, 6)) m_dwStateFlags |= kSpecialSheetDuplex;
  }
  if ((dwPage & kPageInsert) && !bBackSide) {
    bSpecial = true;
    // Must last until EmitEndPage, where ChooseBackSideMedia uses it to tell an insert from a
    // cover.
    m_dwStateFlags |= kInsertSheet;
    if (s.Main<WORD>(kInsertWord) & 1u) m_dwStateFlags |= kSpecialSheetDuplex;
  }
  // Called for plain pages as well, because it also resets m_bOmitMediaType, which the branches
  // below read.
  ChooseSpecialSheetMedia(bSpecial, qwPage);
  // 9-11. BeginPage by the page's kind.
  const bool bCover = (dwPage & kPageCover) != 0;
  // Tested first, since the back of a cover can carry the cover flag too. Its type and source were
  // chosen by ChooseBackSideMedia, with the source packed into m_dwStateFlags.
  if (bBackSide) {
    const LPCSTR pszType = m_bOmitMediaType ? nullptr : FilterAuto(MediaTypeName(m_wMediaTypeIndex));
    BeginPageWith(bOrientation, static_cast<BYTE>((m_dwStateFlags & kMediaSourceMask) >> kMediaSourceShift), pszType,
                  m_nPageDuplex, false, bCover);
  } else if (bSpecial) {
    const LPCSTR pszType = m_bOmitMediaType ? nullptr : FilterAuto(m_pszPageMediaTypeName);
    const bool bTwoSided = (m_dwStateFlags & kSpecialSheetDuplex) != 0;
    // A one-sided special sheet passes -1 in place of the duplex binding, even in a duplex job.
    BeginPageWith(bOrientation, m_bSpecialSheetSource, pszType, bTwoSided ? m_nPageDuplex : SHORT{-1},
                  bTwoSided && (m_dwStateFlags & kInsertSheet), bCover);
    // Tells EmitEndPage to move on to the back side or to close the sheet.
    m_dwStateFlags |= kSpecialSheetOpen;
  } else if (dwPage & kPageIndexTab) {
    m_bIndexTabPage = 1;
    // IndexTabSize may leave its arguments unwritten, so they start from the current custom size.
    DWORD dwWidth = m_dwCustomWidth, dwLength = m_dwCustomLength;
    IndexTabSize(&dwWidth, &dwLength);
    // The DEVMODE also measures paper in tenths of a millimetre, so the values go in without
    // conversion.
    if (s.pDevMode) {
      s.pDevMode->dmPaperLength = static_cast<SHORT>(dwLength);
      s.pDevMode->dmPaperWidth = static_cast<SHORT>(dwWidth);
    }
    m_dwCustomWidth = dwWidth;
    m_dwCustomLength = dwLength;
    // Makes BeginPageWith send the tab's measurements instead of a size code; the next page works
    // the flag out afresh.
    m_bCustomPage = 1;
    BeginPageWith(bOrientation, kIndexTabSource, m_bOmitMediaType ? nullptr : "IndexTabs", -1, false, false);
  } else if (s.Main<DWORD>(kTransparencyWord) & 1u) {
    // 10. Transparencies with backing sheets.
    const bool bParity = (s.Main<DWORD>(kTransparencyWord) >> 1) & 1u;
    const bool bFaceUp = (dwDoc >> 12) & 1u;
    // Here the backing sheet precedes its transparency; when bit 12 is clear, EmitEndPage writes
    // it afterwards. With the parity bit set neither place writes one, and the job's own pages
    // alternate between the two media instead.
    if (bFaceUp && !bParity) WriteBackingPage(true);
    // With parity on and bit 12 clear, a count of 0 gives the backing media and a count of 1 the
    // transparency. Bit 12 swaps the two.
    bool b = (m_nPagesEnded % 2) == 0;
    DWORD dwEntry = 0;
    // For spreadsheets with a page list the entry's transparency flag replaces the parity; an
    // entry that cannot be read counts as a transparency before the swap.
    if ((xl_detail::JobPageFlags(pJob) & xl_detail::kJobPageListRule) && DocumentIsSpreadsheet(pJob)) {
      b = PageListEntry(m_nPageListIndex, &dwEntry) && !(dwEntry & kEntryTransparency);
      ++m_nPageListIndex;
    }
    if (bFaceUp) b = !b;
    if (!bParity || !b)
      BeginPageWith(bOrientation, m_bPageSource, m_bOmitMediaType ? nullptr : "Transparency", m_nPageDuplex, false,
                    false);
    else
      BeginPageWith(bOrientation, m_bSpecialSheetSource, BackingMediaTypeName(), m_nPageDuplex, false, false);
  } else {
    // The plain page.
    const LPCSTR pszType =
        m_bOmitMediaType ? nullptr : FilterAuto(MediaTypeName(s.pDevMode ? s.pDevMode->dmMediaType : 0));
    // Plain pages advance the index too, so that a later transparency page reads its own entry.
    if (xl_detail::JobPageFlags(pJob) & xl_detail::kJobPageListRule) ++m_nPageListIndex;
    // 11.
    const BYTE bLanguage = s.Setup<BYTE>(field::kSetupPdlId);
    const bool bSkipBlank =
        s.SetupFlag(18) || (bLanguage == 0 && s.SetupFlag(23)) || (bLanguage == 3 && s.SetupFlag(24));
    // Only a one-up, one-sided page that is neither cover nor insert qualifies. If the mark is
    // still set at the end of the page, EmitEndPage sends zero copies and leaves out the
    // page-count comment.
    if (s.Main<WORD>(field::kPagesPerSheet) == 1 && !s.Duplex() && !(dwPage & (kPageCover | kPageInsert | kPageNoBlankSuppression)) &&
        bSkipBlank)
      m_bBlankPageCandidate = 1;
    SHORT nDuplex = m_nPageDuplex;
    // The page that brings the count to 1 is begun with -1 instead of the job's binding.
    if (((s.DuplexWord() >> 3) & 1u) && s.Duplex() && m_bFillerState && m_nFillerPageCount == 1) nDuplex = -1;
    BeginPageWith(bOrientation, m_bPageSource, pszType, nDuplex, false, false);
  }
  // 12-13.
  SetUpPage();
  // The colour space goes first because the brush and pen values are read in it. Both branches
  // start the page with black.
  if (m_nColorMode == 1) {
    m_pWriter->SetColorSpace(kColorSpaceGray);
    m_pWriter->SetGrayBrush(0);
    m_pWriter->SetGrayPen(0);
  } else {
    m_pWriter->SetColorSpace(kColorSpaceRgb);
    m_pWriter->SetRGBBrush(0, 0, 0);
    m_pWriter->SetRGBPen(0, 0, 0);
  }
  m_pWriter->SetClipMode(kClipEvenOdd);
  // 14.
  m_wTextMode = (s.Main<SHORT>(field::kImageModeValue) != 0 || (s.Main<BYTE>(field::kImageModeWord) & 1u)) ? 1 : 0;
  m_nClipCacheCount = 0;
  return 0;
}

// Ends the sheet side if the job says it is complete, then prepares the state for the next page.
// Phase 0 only drops the strips.
INT CPdlPclXL::EmitEndPage(INT nPhase, BYTE bKind) {
  ZV_TRACE_SCOPE("CPdlPclXL::EmitEndPage()");
  // Strips made ahead belong to the page's bits: none outlives the page.
  DropStripsAhead();
  // 1.
  if (nPhase == 0) return 0;
  CApiPrintJob* pJob = m_pJob;
  const XlSettings s(pJob);
  // 2.
  if (m_bFillerState && bKind == 1) {
    // The filler state ends here even if the page was not printed. The return after it also skips
    // the page counters below.
    if (m_bFillerEnd) m_bFillerState = 0;
    if (!m_bFillerPrint) return 0;
  }
  // The pending flag makes the next EmitStartPage return before BeginPage, so several logical
  // pages share one XL page.
  if (!(xl_detail::JobPageFlags(pJob) & xl_detail::kJobPageSideEnds)) {
    // 3. The sheet side takes further logical pages.
    m_dwStateFlags |= kPageEndPending;
  } else {
    // 4.
    if (m_bCountColorPages) {
      WritePaperSizeComment();
      if (!m_bBlankPageCandidate) WritePageCountComment();
    }
    INT nCopies = GetDeviceCopies(pJob);
    // EndPage is still sent to match the BeginPage already in the stream; the zero keeps the sheet
    // from being printed.
    if (IsSecurityOutputCancelled() || m_bBlankPageCandidate || m_bFillerBlank) nCopies = 0;
    m_pWriter->EndPage(nCopies);
    m_dwStateFlags &= ~kPageEndPending;
    // 5.
    const DWORD dwTransparency = s.Main<DWORD>(kTransparencyWord);
    // The counterpart of the call in EmitStartPage: bit 12 decides which of the two writes the
    // sheet, so there is one per transparency.
    if ((dwTransparency & 1u) && !((s.DocFlags() >> 12) & 1u) && !((dwTransparency >> 1) & 1u))
      WriteBackingPage(false);
    // 6.
    if (m_dwStateFlags & kSpecialSheetOpen) {
      // A two-sided sheet passes here twice: the front sets the back-side flag and picks the
      // media, the back clears all three flags. A one-sided sheet clears them the first time.
      if (!(m_dwStateFlags & kSpecialSheetBackSide) && (m_dwStateFlags & kSpecialSheetDuplex)) {
        m_dwStateFlags |= kSpecialSheetBackSide;
        ChooseBackSideMedia();
      } else {
        m_dwStateFlags &= ~(kSpecialSheetOpen | kSpecialSheetBackSide | kSpecialSheetDuplex);
      }
    }
  }
  // 7. The job's page list: the first pass of manual duplex closes its
  // session before the first back page.
  DWORD dwEnded = 0, dwNext = 0;
  // m_nPageNumber counts from 1, so the page just ended is entry m_nPageNumber - 1 and the next
  // page is entry m_nPageNumber. Nothing happens after the last sheet or if either entry cannot be
  // read.
  if (PageListEntry(m_nPageNumber - 1, &dwEnded) && !(dwEnded & kEntryLastSheet) &&
      PageListEntry(m_nPageNumber, &dwNext)) {
    ++m_nPageNumber;
    // The manual-duplex and restart tests match those before SendSecondPassJobHeader, which starts
    // the new job. Caches and state are cleared while the session is open, and the data source
    // must be closed before the session.
    if (s.ManualDuplex() && (dwNext & kEntrySecondPass) && s.RestartAllowed()) {
      m_pWriter->ClearFontCache(false);
      m_pWriter->ClearPatternCache();
      m_pWriter->ResetState();
      m_pWriter->CloseDataSource();
      m_pWriter->EndSession();
    }
  }
  // 8.
  ++m_nPagesEnded;
  m_bIndexTabPage = 0;
  return 0;
}
