// Application PostScript (the pass-through escapes, EPS printing and the
// clip-path escapes), the module's "MACROS" resources, the command-language
// page comments and the finishing and output-bin choices of the document
// setup.
#include <cstddef>
#include <cstring>

#include "framework/draw_events.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/resources.h"
#include "ps_settings.h"

namespace mh = model_header;

using ps_detail::BlockContains;
using ps_detail::BlockStartsWith;
using ps_detail::PsSettings;
using ps_detail::RecordField;

namespace {

// Flags of a pass-through record.
constexpr DWORD kPtPassThrough = 1u << 0;
constexpr DWORD kPtPostScriptPassThrough = 1u << 1;
constexpr DWORD kPtPostScriptData = 1u << 2;
constexpr DWORD kPtEpsPrinting = 1u << 3;
constexpr DWORD kPtEpsOn = 1u << 4;
constexpr DWORD kPtFirst = 1u << 5;
constexpr DWORD kPtLast = 1u << 6;
constexpr DWORD kPtDownloadHeader = 1u << 7;
constexpr DWORD kPtClipToPath = 1u << 8;
constexpr DWORD kPtBeginPath = 1u << 9;
constexpr DWORD kPtEndPath = 1u << 10;
constexpr DWORD kPtBinaryData = 1u << 13;
constexpr DWORD kPtInjection = 1u << 14;

// Injection points.
constexpr DWORD kInjectDocSuppliedRes = 6;
constexpr DWORD kInjectComments = 11;
// This and kInjectEndSetup are tested as the two ends of a range, so points 13 to 16 are handled
// the same way without being named.
constexpr DWORD kInjectBeginDefaults = 12;
constexpr DWORD kInjectEndSetup = 17;
constexpr DWORD kInjectTrailer = 18;
constexpr DWORD kInjectBeginPageSetup = 101;
constexpr DWORD kInjectEndPageSetup = 102;

// The pass-through block (draw_events.h): its head, then the data.
constexpr size_t kHeaderSize = kPassThroughBlockHead;
constexpr size_t kCountAt = offsetof(PassThroughBlock, cbData);

// The model's PostScript command table for output bins.
constexpr WORD kCommandPdlPostScript = 3;
constexpr WORD kCommandTypeOutputBin = 2;

template <typename T>
T U32At(const BYTE* p, size_t off) {
  // Copied rather than read through a cast pointer, because the record's bytes give no promise of
  // alignment for T.
  T v;
  std::memcpy(&v, p + off, sizeof v);
  return v;
}

}  // namespace

// For callers that pass no length: the received size is built from the block's own count, so the
// size check in EmitPassThroughBlock compares that count with itself. The bound has to hold before
// the call.
INT CPdlTpdl::EmitPassThrough(INT nPhase, LPVOID pRecord) {
  if (!pRecord) return 0;
  const BYTE* p = static_cast<const BYTE*>(pRecord);
  // The job bounds the block by the record it received before handing it on.
  return EmitPassThroughBlock(nPhase, p, kHeaderSize + U32At<DWORD>(p, kCountAt));
}

// Works through the flags in a fixed order: binary data, replay copy, injection, clip and path
// escapes, then the data itself. Every path returns 0, so the result does not tell a caller
// whether the block was written, queued or dropped.
INT CPdlTpdl::EmitPassThroughBlock(INT, const BYTE* pRecord, size_t cbReceived) {
  if (!pRecord || cbReceived < kHeaderSize) return 0;
  const DWORD dwFlags = U32At<DWORD>(pRecord, 0);
  const DWORD dwEscape = U32At<DWORD>(pRecord, 4);
  // The check below subtracts the head from cbReceived, which cannot wrap because the first line
  // already refused anything shorter than a head.
  const DWORD cbBlock = U32At<DWORD>(pRecord, kCountAt);
  // A block that claims more bytes than arrived is refused.
  if (cbBlock > cbReceived - kHeaderSize) return 0;
  // The job's own binary data (the enciphered body of encode-before-print)
  // is no application PostScript: it carries no byte count and goes out
  // whole, outside the application's space and its rules.
  if (dwFlags & kPtBinaryData) {
    // Leaving here also keeps the data off the replay list and leaves m_bPassThroughUsed as it
    // was.
    WriteBinaryJobData(pRecord + kHeaderSize, cbBlock);
    return 0;
  }
  const bool bFirst = (dwFlags & kPtFirst) != 0;
  // A first block begins with the escape's 16-bit byte count.
  if (bFirst && cbBlock < 2) return 0;
  const BYTE* pBlock = pRecord + kHeaderSize;
  // pD and cbD are the data without the leading count. A first block with cbData 10 gives 8 bytes
  // from offset 2, a continuation block gives all 10. The count is not compared with cbData;
  // cbData alone sets the length.
  const BYTE* pD = bFirst ? pBlock + 2 : pBlock;
  const size_t cbD = bFirst ? cbBlock - 2 : cbBlock;
  const bool bPageStarted = (m_dwState & kStatePageStarted) != 0;

  // 1. Kept for the second pass of a manual-duplex job.
  if (m_bReplayQueue && !bPageStarted) m_replayList.emplace_back(reinterpret_cast<const char*>(pD), cbD);

  // 2. Injection points.
  if (dwFlags & kPtInjection) {
    m_byPassThroughFlags |= kPassInjection;
    // The point and the page state decide together. Point 17 is queued before the first page and
    // dropped after it; point 101 is queued before and written at once after; point 6 is dropped
    // before and queued after. A point in none of the three groups stays kDrop.
    enum { kDrop, kQueue, kNow } action = kDrop;
    if (dwEscape == kInjectDocSuppliedRes || dwEscape == kInjectTrailer)
      action = bPageStarted ? kQueue : kDrop;
    else if (dwEscape == kInjectComments || dwEscape == kInjectBeginPageSetup || dwEscape == kInjectEndPageSetup)
      action = bPageStarted ? kNow : kQueue;
    else if (dwEscape >= kInjectBeginDefaults && dwEscape <= kInjectEndSetup)
      action = bPageStarted ? kDrop : kQueue;
    if (action == kQueue) m_pendingPassThrough.emplace_back(reinterpret_cast<const char*>(pD), cbD);
    // Only kNow goes on, and it then takes the same path as ordinary application data. Queued and
    // dropped blocks return before m_bPassThroughUsed is set.
    if (action != kNow) return 0;
  }

  // 3-4.
  if ((m_byPassThroughFlags & kPassMsp60) && (m_byPassThroughFlags & kPassSaved)) {
    // Both bits are needed, since the H closes a save that kPassSaved records. Clearing all three
    // bits keeps the next block from writing a second H and lets a later %MSP60 block start
    // afresh.
    Text("H\n");
    m_byPassThroughFlags &= static_cast<BYTE>(~(kPassMsp60 | kPassSaved | kPassTransformText));
  }
  m_bPassThroughUsed = 1;

  // 5.
  if (dwFlags & kPtClipToPath) {
    LeaveApplicationSpace();
    // The clip mode is the escape's 16-bit argument: without it, nothing.
    if (!bFirst) return 0;
    // Read from pBlock, not pD: these are the two bytes that other escapes use as their count. The
    // earlier cbBlock < 2 check guarantees that they are there.
    WORD wMode;
    std::memcpy(&wMode, pBlock, 2);
    // A restore closes the nested save first, else the outer one.
    auto closeSave = [this] {
      if (m_dwState & kStateNestedClipSave)
        m_dwState &= ~kStateNestedClipSave;
      else
        m_dwState &= ~kStateAppStream;
    };
    switch (wMode) {
      case 0:
        ResetWriterClip();
        // Two levels are tracked. A first save sets kStateAppStream and a second sets
        // kStateNestedClipSave; closeSave takes them back in reverse order. As kStateAppStream is
        // set meanwhile, the %MSEPS and %MSP60 tests further down are skipped inside such a save.
        m_dwState |= (m_dwState & kStateAppStream) ? kStateNestedClipSave : kStateAppStream;
        m_dwState |= kStateClipSave;
        Text("G\n");
        break;
      case 1:
        closeSave();
        // The restore brings back the clip that was in force at the save, so the application's
        // clip no longer counts as set.
        m_dwState &= ~kStateAppClip;
        Text("H\n");
        break;
      case 2:
        // Unlike mode 1 this writes no H: the tracked level is closed in the flags alone, and
        // kStateAppClip notes that the application's path now clips the page.
        closeSave();
        m_dwState &= ~(kStateClipSave | kStateJoinPath);
        m_dwState |= kStateAppClip;
        Text("clip\n");
        break;
      default:
        break;
    }
    return 0;
  }
  if (dwFlags & kPtBeginPath) {
    LeaveApplicationSpace();
    // The three painting names become empty procedures, so using them while the application builds
    // its path paints nothing and does not consume the path, as a real stroke or fill would.
    Text("/K {} d /O {} d /F {} d\n");
    return 0;
  }
  if (dwFlags & kPtEndPath) {
    LeaveApplicationSpace();
    // Binds the names to the real painting operators again; until this is written, anything
    // painted through them stays invisible.
    Text("/K /stroke l d /O /eofill l d /F /fill l d\n");
    return 0;
  }
  if (dwFlags & kPtDownloadHeader) {
    LeaveApplicationSpace();
    WriteBaseProcSet();
    return 0;
  }
  // The EPS switch carries its value as its 16-bit argument: without it the
  // block is ignored.
  if ((dwFlags & kPtEpsPrinting) && !bFirst) return 0;

  const bool bDataEscape = (dwFlags & (kPtPassThrough | kPtPostScriptPassThrough | kPtPostScriptData)) != 0;
  // Only the first block of an escape can open one of these sections, and only on a started page
  // outside the application's own stream. Continuation blocks leave the flags as they are.
  if (!(m_dwState & kStateAppStream) && bPageStarted && bFirst && bDataEscape) {
    ResetWriterClip();
    if (BlockStartsWith(pD, cbD, "%MSEPS")) {
      m_dwState |= kStateMsEps | kStateMsEpsOpen;
      if (BlockContains(pD, cbD, "/CB ")) m_dwState |= kStateMsEpsCB;
    } else {
      // kStateMsEpsOpen is left alone on purpose of the closing test below: the block that starts
      // with "pp_save restore" is itself a first block without %MSEPS, and would otherwise clear
      // the flag before it is looked at.
      m_dwState &= ~kStateMsEps;
    }
    if (BlockStartsWith(pD, cbD, "%MSP60")) {
      m_byPassThroughFlags |= kPassMsp60;
      // A saved bit left from an earlier section would make the next block write an H for a save
      // that this section has not made.
      m_byPassThroughFlags &= static_cast<BYTE>(~kPassSaved);
    }
  }
  // Any block of the section may carry the transform, not just the first. Once one of the words is
  // found, or the save is recorded, the search stops.
  if ((m_byPassThroughFlags & kPassMsp60) && !(m_byPassThroughFlags & (kPassSaved | kPassTransformText)) &&
      (BlockContains(pD, cbD, "translate") || BlockContains(pD, cbD, "scale") || BlockContains(pD, cbD, "matrix")))
    m_byPassThroughFlags |= kPassTransformText;
  if (dwFlags & kPtEpsPrinting) {
    if (dwFlags & kPtEpsOn)
      m_dwState |= kStateEps;
    else
      m_dwState &= ~kStateEps;
  }
  // From here the application owns the stream, so its data is not held back by the test below but
  // written straight after the job header.
  if ((dwFlags & kPtPostScriptPassThrough) && !(m_dwState & (kStateAppStream | kStatePageStarted)))
    m_dwState |= kStateAppStream;
  if ((dwFlags & kPtPassThrough) && bFirst) {
    // The line feed is part of the match: "newpath" followed by a space or a carriage return
    // changes nothing.
    if (BlockStartsWith(pD, cbD, "newpath\n"))
      m_dwState |= kStateAppClip;
    else if (BlockStartsWith(pD, cbD, "initclip\n"))
      m_dwState &= ~kStateAppClip;
  }
  if (!bPageStarted && cbD > 0) {
    // Before the first page nothing of the job stands in the stream yet:
    // the application's data waits for the document setup, or, when the
    // application writes its own PostScript, follows the job header.
    if (!(m_dwState & kStateAppStream)) {
      // Shares its list with the queued injection blocks, so both kinds stand there in the order
      // they arrived.
      m_pendingPassThrough.emplace_back(reinterpret_cast<const char*>(pD), cbD);
      return 0;
    }
    if (m_bJobHeaderPending) {
      // Cleared before the call, so that later blocks find the header done and it is written once.
      m_bJobHeaderPending = 0;
      WriteJobHeader();
    }
    // Blocks queued earlier go out ahead of the current one, which keeps the application's order.
    FlushList(&m_pendingPassThrough);
  }
  if (bFirst) {
    EnterApplicationSpace();
    // Bit 0 must be set and bit 1 clear. Setting bit 1 makes this a one-time step: m_byPdfSource
    // goes from 1 to 3, and a later block with the same two words gets no second H.
    if ((m_byPdfSource & 1u) && !(m_byPdfSource & 2u) && BlockContains(pD, cbD, "/DeferredMediaSelection") &&
        BlockContains(pD, cbD, "setpagedevice")) {
      Text("H\n");
      m_byPdfSource |= 2u;
    }
    WritePassThroughData(pD, static_cast<DWORD>(cbD));
    // The marker is 17 bytes and cbBlock also counts the 2-byte length, so a block that holds all
    // of it has at least 19, hence > 18. The test follows the write, so the optional line feed
    // lands after the marker.
    if ((m_dwState & kStateMsEpsOpen) && cbBlock > 18 && BlockStartsWith(pD, cbD, "\r\npp_save restore")) {
      m_dwState &= ~kStateMsEpsOpen;
      if (dwFlags & kPtLast) Text("\n");
    }
  } else {
    WritePassThroughData(pD, static_cast<DWORD>(cbD));
  }
  return 0;
}

// ---- Resources ----

void CPdlTpdl::WriteBaseProcSet() {
  // The flag makes repeated calls harmless: download-header blocks can ask for the procedures many
  // times, but they stand in the output once.
  if (m_dwState & kStateProcSetSent) return;
  WriteResource("Macro_Basic", 102);
  m_dwState |= kStateProcSetSent;
}

void CPdlTpdl::WriteResource(const char* pszName, WORD wId) {
  Line("%%%%BeginResource: %s\n", pszName);
  // Each step runs only if the one before it succeeded. After any failure cb is 0, the loop does
  // nothing, and the output holds an empty resource between its two comments.
  HRSRC hRes = m_hModule ? FindResourceA(m_hModule, MAKEINTRESOURCEA(wId), "MACROS") : nullptr;
  HGLOBAL hData = hRes ? LoadResource(m_hModule, hRes) : nullptr;
  const BYTE* p = hData ? static_cast<const BYTE*>(LockResource(hData)) : nullptr;
  const DWORD cb = p ? SizeofResource(m_hModule, hRes) : 0;
  // Copied through m_szLine in pieces of at most 255 bytes: 600 bytes go out as 255, 255 and 90.
  // Bytes takes a length, so the data is neither formatted nor cut at a zero byte.
  for (DWORD at = 0; at < cb; at += 255) {
    const DWORD n = cb - at < 255 ? cb - at : 255;
    std::memcpy(m_szLine, p + at, n);
    Bytes(m_szLine, n);
  }
  // Text takes its string literally while Line formats it, which is why two percent signs suffice
  // here and the opening comment needs four.
  Text("%%EndResource\n");
}

// ---- Command-language page comments ----

// Each comment is a command-language line: a device that does not take the
// command language gets none (the page count is kept all the same).
void CPdlTpdl::WriteImageRotationMark(INT nMode, INT nFrom, INT nTo) {
  if (!IsQuillcodeEnabled(m_pJob)) return;
  // Mode 0 from 1 to 2 gives "%%!R! CMNT OT t=r; EXIT;". Values outside 1 to 3 print as a question
  // mark, and modes other than 0 and 1 write nothing.
  auto letter = [](INT n) { return n == 1 ? 't' : n == 2 ? 'r' : n == 3 ? 'v' : '?'; };
  if (nMode == 0)
    Line("%%%%!R! CMNT OT %c=%c; EXIT;\n", letter(nFrom), letter(nTo));
  else if (nMode == 1)
    Line("%%%%!R! CMNT OT; EXIT;\n");
}

void CPdlTpdl::WritePageCountComment() {
  const PsSettings s(m_pJob);
  INT n = s.pDevMode ? s.pDevMode->dmCopies : 1;
  // With bOneCopyPageCount set, the comment reports one copy whatever the device mode asks for; a
  // copy count below 1 is raised to 1 as well.
  if (s.Main<BYTE>(offsetof(PDMAIN, bOneCopyPageCount)) != 0 || n < 1) n = 1;
  const bool bLine = IsQuillcodeEnabled(m_pJob);
  if (m_nColorMode != 1 && m_bPageHasColor) {
    // The page was counted when its colour was found.
    if (bLine) Line("%%%%!R! CMNT Page=1,%d; EXIT;\n", n);
    // A blank page still gets its comment but is taken out of the total again. In the branch
    // below, the same step undoes the increment made just before.
    if (m_bPageBlank) --m_nColorPages;
  } else {
    ++m_nMonoPages;
    if (bLine) Line("%%%%!R! CMNT Page=0,%d; EXIT;\n", n);
    if (m_bPageBlank) --m_nMonoPages;
  }
  // Reset for the next page, which would otherwise be reported as colour because of this one.
  m_bPageHasColor = 0;
}

void CPdlTpdl::WritePaperSizeComment() {
  const PsSettings s(m_pJob);
  if (!s.pData || !IsQuillcodeEnabled(m_pJob)) return;
  const ModelDataRecord* pMedia = s.pData->GetDestMediaSize();
  WCHAR szWide[32] = {};
  char szName[32] = {};
  // Without a medium or a name the buffer stays empty, and the comment is still written as
  // "PaperSize=;".
  if (pMedia && s.pData->GetString(RecordField<WORD>(pMedia, 12), szWide, 32, nullptr, 0) > 0) {
    szWide[31] = 0;
    CopyStringA(szName, szWide, FALSE);
    szName[31] = 0;
  }
  Line("%%%%!R! CMNT PaperSize=%s; EXIT;\n", szName);
}

// ---- Staple corner and punch position ----

namespace {

struct FinishingCase {
  bool bNewPositions;  // F
  unsigned k;          // the case 0-3, or 5 for "m above 4"
  bool c;
  bool bPortrait;
  unsigned sub;        // for m = 4: q or r
};

// Unpacks the feeding-edge word: m is bits 0-7, the new-positions flag bit 9, p bits 10-11, q bits
// 12-13, r bits 14-15. For 0x1604, m is 4, p is 1, q is 1 and r is 0: portrait gives k = 1 with c
// true, landscape gives k = 0 with c false.
FinishingCase FinishingCaseOf(const PsSettings& s, bool bPortrait) {
  const WORD w = s.Main<WORD>(offsetof(PDMAIN, wFeedingEdge));
  FinishingCase f{};
  // The bit counts only if the model's header has the feeding-edge entry; otherwise both callers
  // treat the word as carrying no new positions.
  f.bNewPositions = s.header.Has(mh::kFeedingEdge) && (w & (1u << 9));
  f.bPortrait = bPortrait;
  const unsigned m = w & 0xFFu, p = (w >> 10) & 3u, q = (w >> 12) & 3u, r = (w >> 14) & 3u;
  f.sub = bPortrait ? q : r;
  // With m = 4 the choice passes to the two-bit sub-case, so k is still 0 to 3. Every larger m
  // becomes 5.
  f.k = m <= 3 ? m : m == 4 ? f.sub : 5;
  f.c = bPortrait ? p == 1 : p == 2;
  return f;
}

}  // namespace

void CPdlTpdl::GetStapleCorner(INT* pnPosition, const char** ppszCorner) {
  const PsSettings s(m_pJob);
  const BYTE S = s.Main<BYTE>(offsetof(PDMAIN, Staple.wStaple));
  const bool bPortrait = m_sizePaper.cx < m_sizePaper.cy;
  const FinishingCase f = FinishingCaseOf(s, bPortrait);
  // The orientation comes from the high four bits of the first page-state byte. Without model data
  // or page state it is 1, which gives position 1 for UpperLeft and 2 for UpperRight.
  const INT E = (s.pData && m_pJob && m_pJob->GetPageState())
                    ? s.pData->GetEffectiveOrientation(static_cast<INT>((m_pJob->GetPageState()[0] >> 4) & 0xFu))
                    : 1;
  const char* pszName;
  INT nPos;
  if (S == 2) {
    pszName = "UpperLeft";
    nPos = E == 1 ? 1 : (s.header.DeviceClass() == 3 && s.header.Family() == 56) ? 1 : 2;
  } else if (S == 4) {
    pszName = "UpperRight";
    nPos = E == 1 ? 2 : 1;
  } else {
    *pnPosition = 3;
    *ppszCorner = "Booklet";
    return;
  }
  // Without new positions the corner keeps the name and number chosen above, and the orientation
  // is stored in m_wStapleOrientation; the table path below does not touch that member.
  if (!f.bNewPositions) {
    m_wStapleOrientation = static_cast<SHORT>(E);
    *pnPosition = nPos;
    *ppszCorner = pszName;
    return;
  }
  struct Cell {
    const char* pszIfC;
    INT nIfC;
    const char* pszElse;
    INT nElse;
  };
  // Rows: S = 2 portrait, S = 2 landscape, S = 4 portrait, S = 4 landscape;
  // columns k = 0, 1, 2, 3, above 4.
  static const Cell kTable[4][5] = {
      {{"UpperLeft", 1, "UpperLeft", 2}, {"LowerLeft", 2, "UpperRight", 1}, {"UpperLeft", 1, "UpperLeft", 1},
       {"LowerLeft", 2, "LowerLeft", 2}, {"UpperLeft", 2, "UpperLeft", 2}},
      {{"UpperLeft", 2, "UpperLeft", 1}, {"UpperRight", 1, "LowerLeft", 2}, {"UpperLeft", 2, "UpperLeft", 2},
       {"UpperRight", 1, "UpperRight", 1}, {"UpperLeft", 1, "UpperLeft", 1}},
      {{"UpperRight", 2, "LowerLeft", 1}, {"LowerRight", 1, "LowerRight", 2}, {"UpperRight", 2, "UpperRight", 2},
       {"LowerRight", 1, "LowerRight", 1}, {"UpperRight", 1, "UpperRight", 1}},
      {{"LowerLeft", 1, "UpperRight", 2}, {"LowerRight", 2, "LowerRight", 1}, {"LowerLeft", 1, "LowerLeft", 1},
       {"LowerRight", 2, "LowerRight", 2}, {"UpperRight", 2, "UpperRight", 2}},
  };
  // S = 4 on a landscape page gives row 3. With k = 1 and c false the cell yields "LowerRight" and
  // 1; if that k came from m = 4, the last step changes the name to "UpperRight" and keeps the 1.
  const unsigned row = (S == 4 ? 2u : 0u) + (bPortrait ? 0u : 1u);
  const unsigned col = f.k > 3 ? 4u : f.k;
  const Cell& cell = kTable[row][col];
  *ppszCorner = f.c ? cell.pszIfC : cell.pszElse;
  *pnPosition = f.c ? cell.nIfC : cell.nElse;
  // S = 4 with m = 4 and sub-case 1: the k = 1 position, the name stays.
  if (S == 4 && (s.Main<WORD>(offsetof(PDMAIN, wFeedingEdge)) & 0xFFu) == 4 && f.sub == 1) *ppszCorner = "UpperRight";
}

void CPdlTpdl::GetPunchPosition(INT* pnPosition) {
  const PsSettings s(m_pJob);
  // Both top bits must be set. Otherwise, and on several paths below, *pnPosition is not written,
  // so the caller has to give it a value beforehand.
  if ((s.Main<WORD>(offsetof(PDMAIN, Punch.wPunch)) & 0xC000u) != 0xC000u) return;
  const bool bPortrait = m_sizePaper.cx < m_sizePaper.cy;
  const FinishingCase f = FinishingCaseOf(s, bPortrait);
  // Table L and table R by page shape; columns k = 0, 1, 2 or 3, above 4;
  // each cell {if c, else}.
  static const INT kL[2][4][2] = {{{5, 7}, {7, 5}, {6, 6}, {7, 7}}, {{7, 5}, {5, 7}, {6, 6}, {5, 5}}};
  // This is kL with the two page shapes exchanged; a change to one table breaks that symmetry
  // unless the other follows.
  static const INT kR[2][4][2] = {{{7, 5}, {5, 7}, {6, 6}, {5, 5}}, {{5, 7}, {7, 5}, {6, 6}, {7, 7}}};
  const unsigned shape = bPortrait ? 0u : 1u;
  // k = 2 and k = 3 share column 2, where every cell is 6, and k = 5 moves to column 3.
  const unsigned col = f.k > 3 ? 3u : f.k >= 2 ? 2u : f.k;
  const unsigned pick = f.c ? 0u : 1u;
  const WORD wStaple = s.Main<WORD>(offsetof(PDMAIN, Staple.wStaple));
  const BYTE S = static_cast<BYTE>(wStaple & 0xFFu);
  // Unless bits 8 and 9 are both set, the staple side has no influence and table L applies.
  // Otherwise S = 4 switches to table R: portrait with k = 0 and c true gives 7 instead of 5.
  if ((wStaple & 0x300u) != 0x300u) {
    if (f.bNewPositions) *pnPosition = kL[shape][col][pick];
    return;
  }
  if (S == 2) {
    if (f.bNewPositions) *pnPosition = kL[shape][col][pick];
  } else if (S == 3) {
    if (f.bNewPositions) *pnPosition = 6;
  } else if (S == 4) {
    if (f.bNewPositions) *pnPosition = kR[shape][col][pick];
  } else {
    *pnPosition = 6;
  }
}

// ---- Output bin ----

void CPdlTpdl::WriteOutputBinFeature(INT, WORD wBin, WORD wMailbox) {
  const PsSettings s(m_pJob);
  const ModelDataRecord* pBinRec = s.pData ? s.pData->GetCurrentOutputBinRecord() : nullptr;
  Line("%%%%FinisherID: %d\n", static_cast<INT>(RecordField<WORD>(pBinRec, 16)));
  const WORD wMain402 = s.Main<WORD>(offsetof(PDMAIN, wMailbox));
  // The mailbox counts as on if bit 12 of the setting is set or the bin record's byte at 20 is
  // zero. In the second case bins 18, 26 and 27 get slot 1.
  const bool bMailboxOn = (wMain402 & (1u << 12)) || RecordField<BYTE>(pBinRec, 20) == 0;
  const ModelDataRecord* pMailbox = s.pData ? s.pData->GetMDRecord(MD_SECTION_MAILBOX, wMailbox) : nullptr;
  const INT nMailboxValue = RecordField<WORD>(pMailbox, 14);
  auto statusdict = [this](INT n) { Line("%d statusdict /setoutputtray get exec\n", n); };
  // These short names are not PostScript operators, so their definitions must already be in the
  // stream; the statusdict form above uses built-in names.
  auto tray = [this](INT n) { Line("%d & /setoutputtray g e\n", n); };
  switch (wBin) {
    case 1: case 20: case 46:
      tray(0);
      break;
    case 2: case 3: case 17: case 23: case 24: case 28: case 32: case 45: case 72:
      tray(1);
      break;
    case 4: case 21: {
      DWORD dwNumber = 0;
      // The model's own number is used only if the lookup returns 1; otherwise the tray is 3.
      const bool bCommand = s.pData && s.pData->GetPdlCommand(kCommandPdlPostScript, kCommandTypeOutputBin, wBin, &dwNumber, nullptr) == 1;
      tray(bCommand ? static_cast<INT>(dwNumber) : 3);
      break;
    }
    case 16: {
      const INT v = s.header.TrayAToMailbox();
      // Values 2 to 7 become trays 5 to 10, and any other non-zero value becomes 4. If one of the
      // three conditions fails, tray 2 is selected in the short form.
      if ((wMain402 & (1u << 13)) && v != 0 && !s.MainBit(offsetof(PDMAIN, Staple.wStaple), 8))
        statusdict(v >= 2 && v <= 7 ? v + 3 : 4);
      else
        tray(2);
      break;
    }
    case 18: case 26: case 27:
      if (bMailboxOn) {
        // Values 8 to 21 map to slots 2 to 15, anything else to 1. Bin 18 with bit 12 set and
        // value 10 writes "2 & /setoutputtray g e [4] & /setmailboxstacker g e".
        const INT e = (wMain402 & (1u << 12)) ? (nMailboxValue >= 8 && nMailboxValue <= 21 ? nMailboxValue - 6 : 1) : 1;
        Line("%d & /setoutputtray g e [%d] & /setmailboxstacker g e\n", wBin == 18 ? 2 : 5, e);
      } else if (s.MainBit(offsetof(PDMAIN, dwFlags), 7)) {
        Text("[] & /setsorterstacker g e\n");
      } else {
        Text("[] & /setcollatorstacker g e\n");
      }
      break;
    case 19: case 25: case 29: case 33: case 63:
      tray(2);
      break;
    case 30: case 31:
      tray(3);
      break;
    case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43: case 44:
      // Two runs of five share slots 1 to 5: bins 35 and 40 both give 1, bins 39 and 44 both give
      // 5. The second switch tells the runs apart by face up or face down.
      Line("4 & /setoutputtray g e [%d] & /setmailboxstacker g e\n", (wBin - 35) % 5 + 1);
      break;
    case 47:
      Text("[] & /setmailboxstacker g e\n");
      break;
    case 48:
      Text("3 statusdict /setoutputtray get exec\n");
      break;
    case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58:
      // Again two runs, 49-53 and 54-58, each giving trays 4 to 8; the face setting below
      // separates them.
      statusdict((wBin - 49) % 5 + 4);
      break;
    case 59: case 60:
      statusdict(2);
      break;
    case 61: case 62:
      // With the mailbox off no tray is selected, yet the face setting below is still written.
      if (bMailboxOn) statusdict(nMailboxValue >= 8 && nMailboxValue <= 13 ? nMailboxValue - 3 : 4);
      break;
    case 64: case 65: case 66: case 67: case 68:
      statusdict(wBin - 60);
      break;
    case 70: case 71: case 74: case 75:
      tray(12);
      break;
    case 73:
      tray(11);
      break;
    default:
      // An unlisted bin leaves only a PostScript comment, so the tray selection stays as it was.
      Line("%%%%PSGetPSValue OutputBin JACKPOT!!! %d\n", wBin);
      break;
  }
  // A separate switch, because bins that share a tray can differ in face: 26 is up and 27 is down.
  // Bins in none of the lists, such as 1 or 18, get no face setting.
  switch (wBin) {
    case 17: case 24: case 26: case 28: case 30: case 32: case 35: case 36: case 37: case 38: case 39: case 45:
    case 70:
      Text("<< /OutputFaceUp t >> SP\n");
      break;
    case 48: case 49: case 50: case 51: case 52: case 53: case 61:
      Text("<< /OutputFaceUp true >> setpagedevice\n");
      break;
    case 54: case 55: case 56: case 57: case 58: case 62: case 64: case 65: case 66: case 67: case 68:
      Text("<< /OutputFaceUp false >> setpagedevice\n");
      break;
    case 4: case 16: case 20: case 21: case 25: case 27: case 29: case 31: case 33: case 40: case 41: case 42:
    case 43: case 44: case 46: case 63: case 71: case 72: case 73: case 74: case 75:
      Text("<< /OutputFaceUp f >> SP\n");
      break;
    default:
      break;
  }
}
