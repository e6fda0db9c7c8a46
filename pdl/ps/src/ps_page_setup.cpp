// The page start: the repeated job header, the document header at the first
// page, the pending application blocks, the page comments and the page setup
// with the coordinate system of the page.
#include <cstddef>
#include <cstring>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_setup.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/devmode.h"
#include "platform/memory.h"
#include "ps_settings.h"

namespace mh = model_header;

using ps_detail::PsSettings;
using ps_detail::RecordField;

namespace {

// Page flags: the high word of the page descriptor.
constexpr unsigned kPageInsert = 0;
// These are bit numbers, not masks: 5 is tested as (flags >> 5) & 1, which is bit 37 of the whole
// page descriptor.
constexpr unsigned kPageCover = 2;
constexpr unsigned kPageKeepMedia = 4;
constexpr unsigned kPageSecondPass = 5;
constexpr unsigned kPageAddedBlank = 6;
constexpr unsigned kPageLastOfDocument = 8;
constexpr unsigned kPageLastOfJob = 9;
constexpr unsigned kPageNoSide = 10;
constexpr unsigned kPageIndexTab = 13;
constexpr unsigned kPageNoBlankDetect = 14;

bool IsEnvelopePaper(WORD w) { return w == 71 || w == 73 || w == 74; }

}  // namespace

// Takes the page number from the low half of qwPage and the page flags from the high half. It
// calls itself once for the instruction page of a manual-duplex job. The result is 0 on every
// path, so a caller cannot tell a skipped side from a written one.
INT CPdlTpdl::EmitStartPage(INT nPhase, ULONGLONG qwPage) {
  ZV_TRACE_SCOPE("CPdlTpdl::EmitStartPage()");
  m_bPageBlank = 0;
  if (!m_pJob) return 0;
  const DWORD dwPageFlags = static_cast<DWORD>(qwPage >> 32);
  const DWORD dwPageNumber = static_cast<DWORD>(qwPage);
  auto flag = [dwPageFlags](unsigned bit) { return ((dwPageFlags >> bit) & 1u) != 0; };
  PsSettings s(m_pJob);
  // 2. The job header.
  if (m_bJobHeaderPending) {
    // Dropped before the test, so a header held back here is not written at a later page either.
    // With the manual-duplex bit set, that happens once the instruction page is done.
    m_bJobHeaderPending = 0;
    if (!s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 1) ||
        (!m_bInstructionPageDone && (!flag(kPageKeepMedia) || dwPageNumber == 1)))
      WriteJobHeader();
  }
  // 3.
  m_byPassThroughFlags &= static_cast<BYTE>(~(kPassMsp60 | kPassSaved | kPassTransformText));
  LeaveApplicationSpace();
  // 4. Older models take the Japanese envelopes 60 mm longer. The length is
  // raised in the media-size record the page is set up from, once: a
  // record that already carries the allowance keeps its length.
  if (s.pData && IsOlderDeviceGeneration(m_pJob)) {
    ModelDataRecord* pDest = s.pData->GetDestMediaSize();
    const WORD wPaper = RecordField<WORD>(pDest, 16);
    // The length is a WORD at offset 26, so the record must hold at least 28 bytes before it is
    // written to.
    if (pDest && IsEnvelopePaper(wPaper) && pDest->dwLength >= 28) {
      const WORD wLength = RecordField<WORD>(pDest, 26);
      // The record is changed in place, so a second page would raise it again. A length of 2350
      // becomes 2950; the next page reads 2950, finds it equal to the remembered value and leaves
      // it. Another record, paper or length starts afresh.
      if (pDest != m_pEnvelopeMedia || wPaper != m_wEnvelopePaper || wLength != m_wEnvelopeLength) {
        // Lengths above 64935 would wrap round in a WORD and are held at 65535.
        const WORD wLonger = static_cast<WORD>(wLength <= 0xFFFF - 600 ? wLength + 600 : 0xFFFF);
        std::memcpy(reinterpret_cast<BYTE*>(pDest) + 26, &wLonger, sizeof(wLonger));
        m_pEnvelopeMedia = pDest;
        m_wEnvelopePaper = wPaper;
        m_wEnvelopeLength = wLonger;
      }
    }
  }
  // 5. Second pass of a manual-duplex job: a new job.
  if (s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 1) && flag(kPageSecondPass) && s.header.Has(mh::kTwoPassManualDuplex)) {
    m_bSecondPass = 1;
    m_bJobHeaderPending = 0;
    WriteJobHeader();
    EmitStartDoc(nPhase);
    // Cleared again after EmitStartDoc, whatever that call left in it, so that the next page start
    // does not repeat the header just written.
    m_bJobHeaderPending = 0;
    // The new job cannot count on procedures sent with the first pass, so the mark that they were
    // sent falls before the document header is written.
    m_dwState &= ~kStateProcSetSent;
    EmitPSHeader();
    if (m_bReplayQueue) {
      FlushList(&m_replayList);
      m_bReplayQueue = 0;
    }
  }
  // 6.
  if (m_dwState & (kStateSheetOpen | kStateAppStream)) return 0;
  m_dwState |= kStatePageStarted;
  // 7. Blank sides.
  if (flag(kPageCover) && flag(kPageAddedBlank) && flag(kPageLastOfJob)) m_bBlankLastCover = 1;
  if (s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 20)) {
    // The returns in this block come before the side count and the page comment, so a side left
    // out gets neither. The page-started state is already set by then.
    if (m_bSimplexForced && !m_bBlankLastCover) return 0;
    if (s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 0) && !s.MainBit(offsetof(PDMAIN, Booklet.wFlags), 0) &&
        !s.MainBit(offsetof(PDMAIN, Cover.dwFlags), 0) && !s.MainBit(offsetof(PDMAIN, Insert.dwFlags), 0) &&
        flag(kPageAddedBlank) && flag(kPageLastOfJob) && !m_bBlankLastCover)
      return 0;
  }
  // 8. Side count.
  if (!flag(kPageNoSide)) ++m_nSheetSides;
  if (s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 20) && s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 0) &&
      !s.MainBit(offsetof(PDMAIN, Booklet.wFlags), 0)) {
    // Either of the two bits makes the end of the job count as the last page; without them the end
    // of each document does.
    const bool bLast = (s.MainBit(offsetof(PDMAIN, dwFlags), 3) || s.MainBit(offsetof(PDMAIN, dwFlags), 12))
                           ? flag(kPageLastOfJob)
                           : flag(kPageLastOfDocument);
    if (bLast) m_bSingleLastSheet = 1;
  }
  // 9. The document header once, then what the application sent before it.
  if (!(m_dwState & kStateSetupWritten)) {
    EmitPSHeader();
    // Set before the nested call below, which would otherwise write the document header a second
    // time.
    m_dwState |= kStateSetupWritten;
    FlushList(&m_pendingPassThrough);
    // A manual-duplex job opens with its instruction page: the nested call
    // writes that whole page before this one goes on.
    if (s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 1) && s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 2) &&
        !m_bSecondPass && !m_bInstructionPage && !(flag(kPageLastOfDocument) && dwPageNumber == 1)) {
      // Raised before the nested call, which it steers: the orientation comment and the page
      // matrix stay upright, and the block after the page setup draws the image, ends the page and
      // lowers the mark. This call then goes on with the page it was asked for.
      m_bInstructionPage = 1;
      EmitStartPage(nPhase, qwPage);
    }
  }
  // 10-11. The page-device changes.
  WritePageDeviceFeatures(qwPage, GetEffectiveDuplexMode(m_pJob));
  // 12.
  if (m_nPageNumber == 1) {
    // Stored at the first page only, after its device changes. WritePageDeviceFeatures puts this
    // PageDevice back on a later page before it writes changed features.
    Text("TPDLBASE /PageSV save put\n");
    Text("TPDLBASE /PageDevice currentpagedevice put\n");
  }
  // 13. Cover, insert, index-tab and transparency sheets.
  WriteSpecialSheets(qwPage);
  // 14.
  Line("%%%%Page: %d %d\n", m_nPageNumber, m_nPageNumber);
  // 15. Orientation comment.
  const DWORD* pState = m_pJob->GetPageState();
  // Bits 4 to 7 of the first state word hold the orientation: 0x25 gives 2. Without a page state
  // it is taken as 1, portrait.
  const INT A = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 1;
  const INT E = s.pData ? s.pData->GetEffectiveOrientation(A) : 1;
  const bool bTurned = (m_dwState & kStateTurned) != 0;
  const bool bFinishRot = NeedsFinishingRotation(m_pJob);
  // The comment is left out only for a portrait page whose turned state agrees with the finishing
  // rotation and also with the rotation bit, or where the staple bit makes that last comparison
  // needless.
  const bool bLeaveOut =
      E == 1 && bTurned == bFinishRot &&
      (bTurned == s.MainBit(offsetof(PDMAIN, dwFlags), 2) || s.MainBit(offsetof(PDMAIN, Staple.wStaple), 9));
  if (!bLeaveOut) {
    m_dwState |= kStateOrientationComment;
    if (m_bInstructionPage) {  // the instruction page is drawn upright
      Line("%%%%PageOrientation: %s%s\n", "Portrait", (m_dwState & kStateTurned) ? " Rotated" : "");
    } else {
      const INT O = s.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi)) ? 1 : E;
      if (O == 2 && s.SetupBit(offsetof(PRINTER_SETUP, dwLargeSizeTurn), 0) && s.pData) {
        const ModelDataRecord* pMedia =
            s.pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, s.Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx)));
        const WORD wPaper = RecordField<WORD>(pMedia, 16);
        // Flips the state itself, not just the text, and does so before the comment is written.
        // WritePageGeometry compares the same bit later, so both work from the new value.
        if (wPaper == 3 || wPaper == 4 || wPaper == 8 || wPaper == 12 || wPaper == 286) m_dwState ^= kStateTurned;
      }
      Line("%%%%PageOrientation: %s%s\n", O == 1 ? "Portrait" : "Landscape",
           (m_dwState & kStateTurned) ? " Rotated" : "");
    }
  }
  // 16.
  Text("%%PageBoundingBox: (atend)\n");
  // "(atend)" defers the box to the page trailer, so the drawn area has to start empty here and
  // grow with the page's output.
  m_rcDrawn = {0, 0, 0, 0};
  // 17. Media comment.
  if (s.pDevMode && (s.pDevMode->dmFields & DM_MEDIATYPE) && s.pData) {
    const ModelDataRecord* pType = s.pData->GetCurrentMediaTypeRecord();
    WCHAR szWide[80] = {};
    char szName[80] = {};
    if (pType && s.pData->GetString(RecordField<WORD>(pType, 12), szWide, 80, nullptr, 0) > 0) {
      szWide[79] = 0;
      // Keeps the low byte of each character. At most 79 are copied into a zero-filled array of
      // 80, so the name stays terminated.
      for (size_t i = 0; i < 79 && szWide[i]; ++i) szName[i] = static_cast<char>(szWide[i] & 0xFF);
    }
    // No other name produces a media comment; a failed lookup leaves the name empty and writes
    // nothing.
    if (std::strcmp(szName, "Plain") == 0) Line("%%%%PageMedia: (%s)\n", szName);
  }
  // The index moves at most once for a page: when m_bPageListAdvanced says it has moved already,
  // it is not raised here. The mark is then cleared for the next page.
  if (pState && (pState[0] & (1u << 8)) && !m_bPageListAdvanced) ++m_nPageListIndex;
  m_bPageListAdvanced = 0;
  // 18-19.
  Text("%%BeginPageSetup\n");
  WritePageGeometry(qwPage);
  Text("%%EndPageSetup\n");
  if (m_dwState & kStatePageMatrix) Text("PTSM\n");
  // 20, 22, 23.
  ResetWriterState();
  // The instruction page ends here: its image, then its page end.
  if (s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 1) && s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 2) &&
      m_bSecondPass != 1 && m_bInstructionPage) {
    EmitManualDuplexPage();
    EmitEndPage(nPhase, 0);
    // Lowered after the page end, so the page that asked for the instruction page does not enter
    // this block when its own call gets here. The done mark then holds back pending job headers in
    // step 2.
    m_bInstructionPage = 0;
    m_bInstructionPageDone = 1;
  }
  // Only a plain single-sided, one-up page starts out as blank. Drawing takes the mark away, as
  // EmitJPEGBlt does on entry.
  if (s.Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet)) == 1 && !s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 0) &&
      !flag(kPageCover) && !flag(kPageInsert) && !flag(kPageNoBlankDetect) &&
      !(flag(kPageIndexTab) && dwPageNumber == 0) &&
      (s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 22) ||
       s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 24)))
    m_bPageBlank = 1;
  m_nPatternKey = 1;
  return 0;
}

// Works in two stages. The first writes the page size and the device matrix DTM when paper,
// orientation or tab sheet call for it, and remembers what was sent. The second either applies DTM
// alone or writes a full matrix with any turn. Each path past the settings check leaves exactly
// one G open for the page; without settings nothing is written.
void CPdlTpdl::WritePageGeometry(ULONGLONG qwPage) {
  const DWORD dwPageFlags = static_cast<DWORD>(qwPage >> 32);
  const bool bSpecial = (((dwPageFlags >> kPageCover) & 1u) || ((dwPageFlags >> kPageInsert) & 1u)) &&
                        !(m_dwState & kStateSpecialBack);
  PsSettings s(m_pJob);
  if (!s.pData || !s.pDevMode) return;
  const DWORD* pState = m_pJob->GetPageState();
  INT A = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 1;
  // Sizes for portrait when the portrait-only byte is set.
  SIZEL P{0, 0}, Q{0, 0};
  if (s.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi))) {
    const SHORT sSaved = m_pJob->ForcePortrait();
    // Orientation and both sizes must be read before RestoreOrientation, so that they describe the
    // same forced portrait page. A keeps the forced value for the rest of the method.
    A = s.pDevMode->dmOrientation;
    s.pData->GetPaperSizeDevUnits(&P, A);
    s.pData->GetPrintableSizeDevUnits(&Q, A, m_pJob);
    m_pJob->RestoreOrientation(sSaved);
  } else {
    s.pData->GetPaperSizeDevUnits(&P, A);
    s.pData->GetPrintableSizeDevUnits(&Q, A, m_pJob);
  }
  m_sizePaper = P;
  const bool bPortraitShaped = P.cx < P.cy;
  const bool bEps = IsPointsMode();
  const bool bRot = s.MainBit(offsetof(PDMAIN, dwFlags), 2) || NeedsFinishingRotation(m_pJob);
  const INT E = s.pData->GetEffectiveOrientation(A);
  // 1. Page size and device matrix.
  const INT nPrevOrientation = m_nLastOrientation;
  m_nLastOrientation = E;
  const bool bOrientationChanged = nPrevOrientation != m_nLastOrientation;
  const ModelDataRecord* pDest = s.pData->GetDestMediaSize();
  const WORD wW = RecordField<WORD>(pDest, 24), wL = RecordField<WORD>(pDest, 26);
  // Compares the measures, not the record's address: another record of equal width and length is
  // no paper change. The null pointer makes the first page count as one.
  const bool bPaperChanged = !m_pLastMediaSize || wW != m_wLastMediaWidth || wL != m_wLastMediaLength;
  const bool bIndexTab = m_bIndexTabSheet != 0;
  // Device units to whole points. MulDiv rounds to the nearest: 4960 at 600 dpi is 595.2 and gives
  // 595.
  auto R = [](INT v, INT d) { return MulDiv(v, 72, d); };
  if (bPaperChanged || (m_dwSetupFlags & 1u) || (m_bMorientation && bOrientationChanged) || bIndexTab ||
      m_bTabSizeSent) {
    const ModelDataRecord* pQuality = s.pData->GetCurrentQualityRecord();
    if (RecordField<WORD>(pQuality, 14)) m_nResX = RecordField<WORD>(pQuality, 14);
    if (RecordField<WORD>(pQuality, 16)) m_nResY = RecordField<WORD>(pQuality, 16);
    const INT X = m_nResX, Y = m_nResY;
    // After a tab sheet the page size is sent again even though the paper record is unchanged,
    // because the device still holds the tab sheet's size.
    if (!bIndexTab && (bPaperChanged || m_bTabSizeSent)) {
      POINTL o{0, 0};
      s.pData->GetPrintableOffsetDevUnits(&o, A);
      m_rcImageable = {o.x, o.y, o.x + Q.cx, o.y + Q.cy};
      // PageSize gets the short side first in both cases. Landscape paper of 7016 x 4960 at 600
      // dpi is written as [595 842], and the matrices below do the turning.
      if (bPortraitShaped)
        Line("  <</PageSize [%d %d]>> SP\n", R(P.cx, X), R(P.cy, Y));
      else
        Line("  <</PageSize [%d %d]>> SP\n", R(P.cy, X), R(P.cx, Y));
      m_bTabSizeSent = 0;
    } else if (bIndexTab) {
      // The index-tab sheet's own paper.
      const SIZEL& T = m_sizeTabPage;
      POINTL o{0, 0};
      s.pData->GetPrintableOffsetDevUnits(&o, A);
      m_rcImageable = {o.x, o.y, T.cx - o.x, T.cy - o.y};
      if (T.cx < T.cy)
        Line("  <</PageSize [%d %d]>> SP\n", R(T.cx, X), R(T.cy, Y));
      else
        Line("  <</PageSize [%d %d]>> SP\n", R(T.cy, X), R(T.cx, Y));
      m_bTabSizeSent = 1;
    }
    if (m_bMorientation && bOrientationChanged && (s.Main<WORD>(offsetof(PDMAIN, Staple.wStaple)) & 0x300u) == 0x300u)
      Line("  << /Morientation true /MorientationDetails << /MorientationMode %d >> >> SP\n",
           m_nLastOrientation == 1 ? 0 : 1);
    const RECT& r = m_rcImageable;
    if (bEps) {
      if (m_sizeLastPaper.cx < m_sizeLastPaper.cy)
        Text("  /DTM [1.0 0.0 0.0 1.0 0 0] d\n");
      else
        Line("  /DTM [0.0 1.0 -1.0 0.0 %.2f 0] d\n", X > 0 ? P.cy * 72.0 / X : 0.0);
    } else if (X > 0 && Y > 0) {
      // Scales pixels to points and flips y, since device rows run down and PostScript's y runs
      // up. At 600 dpi the scale is 0.12; a left edge of 100 becomes 12 and a bottom of 6916
      // becomes 830. Landscape paper takes top and right instead, as its sides are swapped in
      // PageSize.
      if (bPortraitShaped)
        Line("  /DTM [%.5f 0.0 0.0 %.5f %.2f %.2f] d\n", 72.0 / X, -72.0 / Y, PointValue(R(r.left, X)),
             PointValue(R(r.bottom, Y)));
      else
        Line("  /DTM [%.5f 0.0 0.0 %.5f %.2f %.2f] d\n", 72.0 / X, -72.0 / Y, PointValue(R(r.top, X)),
             PointValue(R(r.right, Y)));
    }
    m_dwSetupFlags &= ~1u;
    // Only a real paper change updates the remembered record; a tab sheet or a forced setup leaves
    // the comparison values for the next page alone.
    if (bPaperChanged) {
      m_pLastMediaSize = pDest;
      m_wLastMediaWidth = wW;
      m_wLastMediaLength = wL;
      m_sizeLastPaper = P;
    }
  }
  // The matrices below divide by these, so a missing resolution becomes 1.
  const INT X = m_nResX > 0 ? m_nResX : 1, Y = m_nResY > 0 ? m_nResY : 1;
  // 2. Reasons for a full page setup.
  const bool bTabPrinting = s.Main<BYTE>(offsetof(PDMAIN, TabPrintSettings.bTabInsert)) != 0;
  const bool bFeedEdge = s.MainBit(offsetof(PDMAIN, wFeedingEdge), 9);
  const unsigned nEdge = s.Main<WORD>(offsetof(PDMAIN, wFeedingEdge)) & 0xFFu;
  const bool bTurnedState = (m_dwState & kStateTurned) != 0;
  bool bFull = bPaperChanged || E != 1 || (s.pDevMode->dmPaperSize >= 541 && P.cx > P.cy);
  // Without a feed edge the pages between the tab sheets are set up and
  // turned as without tab printing: the tab sheet's own rule would turn an
  // upright page upside down.
  const bool bPlainRule = !bTabPrinting || (!bFeedEdge && !bIndexTab);
  if (bPlainRule) {
    bFull =
        bFull ||
        (bTurnedState != s.MainBit(offsetof(PDMAIN, dwFlags), 2) && !s.MainBit(offsetof(PDMAIN, Staple.wStaple), 9)) ||
        bTurnedState != NeedsFinishingRotation(m_pJob);
  } else if (!bFeedEdge) {
    const bool bSameTurn =
        bTurnedState == s.MainBit(offsetof(PDMAIN, dwFlags), 2) && bTurnedState == NeedsFinishingRotation(m_pJob);
    bFull = bFull || !bSameTurn;
  } else {
    // With a feed edge, edge 1 forces the full setup for tab sheets and edge 0 for the other
    // pages. These are the cases in which a portrait page is turned below, and the short path
    // cannot turn.
    bFull = bFull || nEdge == (bIndexTab ? 1u : 0u);
  }
  const bool bNegative = s.MainBit(offsetof(PDMAIN, Graphics.wFlags), 1);
  const bool bMirror = s.MainBit(offsetof(PDMAIN, Graphics.wFlags), 2);
  // Wraps the transfer in force, so that its result v becomes 1 - v, such as 0.2 to 0.8. Applied
  // twice it would cancel itself, which is why m_bNegativeSent is kept.
  static const char kNegativeTransfer[] = "  [currenttransfer /exec l {1 ex sub} /exec load] cvx SETTRANSFER\n";
  // The brightness and contrast transfer in grey output: again after a paper
  // change or on a special sheet when the page has one, and whenever it
  // differs from what the document setup wrote.
  const SHORT nB = s.Main<SHORT>(offsetof(PDMAIN, sMonoBrightness)),
              nC = s.Main<SHORT>(offsetof(PDMAIN, sMonoContrast));
  const bool bSpecialSheet = bSpecial && (m_dwState & kStateSpecialSheet);
  const bool bTransferOn = nB != 0 || nC != 0;
  const bool bTransferDiffers = nB != m_nDocBrightness || nC != m_nDocContrast;
  if (!bFull) {
    // 4. Without geometry change.
    if (m_nColorMode == 1 && ((bSpecialSheet && bTransferOn) || bTransferDiffers)) WriteGammaCorrectionFeature(nB, nC);
    if (bNegative) {
      if (bIndexTab || bSpecial || !m_bNegativeSent ||
          ((s.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags)) & 3u) == 3u && m_nPageNumber > 1)) {
        Text(kNegativeTransfer);
        m_bNegativeSent = 1;
      }
      // Fills the clip area with 1, which the negative transfer turns to full tone, so the empty
      // parts of the page come out dark. G and H keep the fill's settings away from the page.
      Text("  G clippath 1 sg F H\n");
    } else {
      m_bNegativeSent = 0;
    }
    if (bMirror) Line("  %d 0 T -1 1 S\n", R(P.cx, X));
    Text("  DTM + G\n");
    return;
  }
  // 3. Full page setup.
  if (m_nColorMode == 1 && (((bPaperChanged || bSpecialSheet) && bTransferOn) || bTransferDiffers))
    WriteGammaCorrectionFeature(nB, nC);
  if (bNegative) {
    if ((bPaperChanged && !bEps) || bSpecial || bIndexTab) {
      Text(kNegativeTransfer);
      m_bNegativeSent = 1;
    }
    Text("  G clippath 1 sg F H\n");
  } else {
    m_bNegativeSent = 0;
  }
  if (!s.MainBit(offsetof(PDMAIN, dwHalftoneFlags), 0)) EmitHalftoneScreens(s.pMain, s.cbMain);
  // Mirrors within the page width in points: at 595, x = 100 lands on 495. Landscape paper is sent
  // short side first, so its device width is P.cy.
  if (bMirror) Line("  %d 0 T -1 1 S\n", bPortraitShaped ? R(P.cx, X) : R(P.cy, Y));
  // With a feed edge, landscape pages turn at edge 0. Portrait tab sheets turn at edge 1, other
  // portrait pages at edge 0, so the two kinds lie opposite ways in one job.
  bool bTurn;
  if (bPlainRule)
    bTurn = bRot;
  else if (!bFeedEdge)
    bTurn = (E == 1 || E == 2) && bRot;
  else
    bTurn = (E == 2 && nEdge == 0) || (E == 1 && (bIndexTab ? nEdge == 1 : nEdge == 0));
  const RECT& r = m_rcImageable;
  const bool bEnvelope = IsOlderDeviceGeneration(m_pJob) && IsEnvelopePaper(RecordField<WORD>(pDest, 16));
  const bool bShift = bEnvelope && !IsEnvelopeShiftExemptModel(m_pJob);
  const char* pszEnd = bShift ? "+\n" : "+ G\n";
  if (m_bInstructionPage) {
    // The instruction page is drawn upright in the device's own space.
    Text("  DTM + G\n");
    return;
  }
  if (bEps) {
    // Points mode already counts in points with y upwards, so these matrices only turn and shift;
    // they have no 72/dpi scale and no flip.
    const SIZEL& L = m_sizeLastPaper;
    if (bRot) {
      if (bPortraitShaped)
        Line("  [-1.0 0.0 0.0 -1.0 %.2f %.2f] + G\n", L.cx * 72.0 / X, L.cy * 72.0 / Y);
      else
        Line("  [0.0 -1.0 1.0 0.0 0 %.2f] + G\n", L.cx * 72.0 / Y);
    } else if (bPortraitShaped) {
      Text("  [1.0 0.0 0.0 1.0 0 0] + G\n");
    } else {
      Line("  [0.0 1.0 -1.0 0.0 %.2f 0] + G\n", L.cy * 72.0 / X);
    }
    return;
  }
  // The turned matrices are the unturned ones rotated by 180 degrees: both scales change sign and
  // the origin moves to the opposite corner, right and top instead of left and bottom. A change to
  // one pair needs the same change in the other.
  if (bTurn) {
    if (bPortraitShaped)
      Line("  [%.5f 0.0 0.0 %.5f %.2f %.2f] %s", -72.0 / X, 72.0 / Y, PointValue(R(r.right, X)),
           PointValue(R(r.top, Y)), pszEnd);
    else
      Line("  [0.0 %.5f %.5f 0.0 %.2f %.2f] %s", -72.0 / X, -72.0 / Y, PointValue(R(r.bottom, X)),
           PointValue(R(r.right, Y)), pszEnd);
  } else {
    // For landscape paper the scales sit off the diagonal: device x runs up the sheet and device y
    // across it. At 600 dpi, 600 pixels in x move 72 points up.
    if (bPortraitShaped)
      Line("  [%.5f 0.0 0.0 %.5f %.2f %.2f] %s", 72.0 / X, -72.0 / Y, PointValue(R(r.left, X)),
           PointValue(R(r.bottom, Y)), pszEnd);
    else
      Line("  [0.0 %.5f %.5f 0.0 %.2f %.2f] %s", 72.0 / X, 72.0 / Y, PointValue(R(r.top, Y)),
           PointValue(R(r.left, X)), pszEnd);
  }
  if (bShift) {
    // The flap shift ends the matrix with its "G"; where it has no shift to
    // write (portrait, other resolutions) the "G" is written here so that the
    // page's save stays paired with the trailer's restore.
    const size_t before = m_nBytesWritten;
    EmitEnvelopeShift(s.pDevMode->dmPrintQuality, s.pDevMode->dmOrientation, bRot);
    // An unchanged byte count is the only sign that the shift wrote nothing, so all its output has
    // to pass through the writer that counts m_nBytesWritten.
    if (m_nBytesWritten == before) Text("  G\n");
  }
}
