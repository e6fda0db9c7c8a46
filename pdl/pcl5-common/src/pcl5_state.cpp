// Page, cursor and raster state commands of the PCL5 command writers, and
// the HP-GL/2 shape and line commands written through them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/drawing_objects_api.h"
#include "framework/model_header_words.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5/pcl5_writer.h"
#include "pdl/pdl_init.h"
#include "platform/strings.h"

using namespace pcl5;

namespace {

// Writes printer state as PCL5 escapes and HP-GL/2 commands, leaving out values the caches show
// the printer already holds. The setters compare with a cached member through Update, while raster
// starts, transfers, the page end and shapes are written on every call. The cursor position
// m_ptCurrent is shared by both languages, and commands that leave it uncertain set it to kUnset
// so that the next move is written. Bytes sent straight to the job with WriteToJob need the buffer
// flushed first, or they would overtake earlier commands.
constexpr DWORD kDescDeviceFont = 1u << 0;
constexpr DWORD kDescDoubleByte = 1u << 4;

// Comment lines: 64 bytes for the paper-size line, 32 for the page line,
// the terminating zero included.
constexpr size_t kPaperLineSize = 64;
// The longest page line fills this exactly: 14 bytes up to the equals sign, 4 and 5 for the
// numbers, 1 for the comma, 7 for the ending and the zero make 32.
constexpr size_t kPageLineSize = 32;
constexpr char kPaperLinePrefix[] = "!R! CMNT PaperSize=";
constexpr char kLineSuffix[] = "; EXIT;";
// Leaves 37 bytes for the name: 64 less the zero, the 19 of the prefix and the 7 of the suffix.
constexpr size_t kMaxPaperName = kPaperLineSize - 1 - (sizeof kPaperLinePrefix - 1) - (sizeof kLineSuffix - 1);

// The longest start of the name within cbMax bytes that ends on a character
// boundary of the ANSI code page.
size_t FitName(LPCSTR psz, size_t cbMax) {
  const UINT uCodePage = GetACP();
  size_t i = 0;
  while (psz[i]) {
    // A lead byte right before the terminating zero counts as one byte, so the loop never steps
    // over the end of the string.
    const size_t n = (IsDBCSLeadByteEx(uCodePage, static_cast<BYTE>(psz[i])) && psz[i + 1]) ? 2 : 1;
    // With 36 of 37 bytes used, a two-byte character stops here and the result is 36.
    if (i + n > cbMax) break;
    i += n;
  }
  return i;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cached setters

#define ZV_PCL5_SETTER(Name, Type, Word, Group, Term) \
  INT CPcl5Writer::Name(Type n) {                     \
    if (Update(Word, n)) Escape(Group, n, Term);      \
    return 1;                                         \
  }
// The same, and the cursor position is no longer known.
#define ZV_PCL5_MOVING_SETTER(Name, Type, Word, Group, Term) \
  INT CPcl5Writer::Name(Type n) {                            \
    if (Update(Word, n)) {                                   \
      Escape(Group, n, Term);                                \
      m_ptCurrent = {kUnset, kUnset};                        \
    }                                                        \
    return 1;                                                \
  }

// A setter returns 1 whether or not it wrote. The units, paper source, page size and orientation
// setters also forget the cursor, but only on a change: repeating the cached value leaves the
// position known.
ZV_PCL5_SETTER(SetCopies, WORD, m_nCopies, kGroupAmpL, 'X')
ZV_PCL5_SETTER(SetDuplex, BYTE, m_nDuplex, kGroupAmpL, 'S')
ZV_PCL5_SETTER(SetLeftOffset, INT, m_nLeftOffset, kGroupAmpL, 'U')
ZV_PCL5_SETTER(SetTopOffset, INT, m_nTopOffset, kGroupAmpL, 'Z')
ZV_PCL5_SETTER(SetPageSide, BYTE, m_nPageSide, kGroupAmpA, 'G')
ZV_PCL5_SETTER(SetOutputBin, BYTE, m_nOutputBin, kGroupAmpL, 'G')
ZV_PCL5_MOVING_SETTER(SetUnitsPerInch, WORD, m_nUnitsPerInch, kGroupAmpU, 'D')
ZV_PCL5_SETTER(SetMediaType, BYTE, m_nMediaType, kGroupAmpL, 'M')
ZV_PCL5_MOVING_SETTER(SetPaperSource, BYTE, m_nPaperSource, kGroupAmpL, 'H')
ZV_PCL5_MOVING_SETTER(SetPageSize, BYTE, m_nPageSize, kGroupAmpL, 'A')
ZV_PCL5_MOVING_SETTER(SetOrientation, BYTE, m_nOrientation, kGroupAmpL, 'O')
ZV_PCL5_SETTER(SetPrintDirection, WORD, m_nPrintDirection, kGroupAmpA, 'P')
ZV_PCL5_SETTER(SetTopMargin, WORD, m_nTopMargin, kGroupAmpL, 'E')
ZV_PCL5_SETTER(SetTextLength, WORD, m_nTextLength, kGroupAmpL, 'F')
ZV_PCL5_SETTER(SetLeftMargin, WORD, m_nLeftMargin, kGroupAmpA, 'L')
ZV_PCL5_SETTER(SetRightMargin, WORD, m_nRightMargin, kGroupAmpA, 'M')
ZV_PCL5_SETTER(SetHmi, INT, m_nHmi, kGroupAmpK, 'H')
ZV_PCL5_SETTER(SetVmi, INT, m_nVmi, kGroupAmpL, 'C')
ZV_PCL5_SETTER(SetSpacing, BYTE, m_nSpacing, kGroupParenS, 'P')
ZV_PCL5_SETTER(SetTypeface, WORD, m_nTypeface, kGroupParenS, 'T')
ZV_PCL5_SETTER(SetTextPath, SHORT, m_nTextPath, kGroupAmpC, 'T')
ZV_PCL5_SETTER(SetRasterResolution, WORD, m_nRasterResolution, kGroupStarT, 'R')
ZV_PCL5_SETTER(SetRasterPresentation, BYTE, m_nRasterPresentation, kGroupStarR, 'F')
ZV_PCL5_SETTER(SetCompressionMethod, BYTE, m_nCompression, kGroupStarB, 'M')
ZV_PCL5_SETTER(SetRasterHeight, INT, m_nRasterHeight, kGroupStarR, 'T')
ZV_PCL5_SETTER(SetRasterWidth, INT, m_nRasterWidth, kGroupStarR, 'S')
ZV_PCL5_SETTER(SetDestRasterHeight, INT, m_nDestHeight, kGroupStarT, 'V')
ZV_PCL5_SETTER(SetDestRasterWidth, INT, m_nDestWidth, kGroupStarT, 'H')
ZV_PCL5_SETTER(SetScaleAlgorithm, BYTE, m_nScaleAlgorithm, kGroupStarT, 'K')
ZV_PCL5_SETTER(SetSourceTransparency, BYTE, m_nSourceTransparency, kGroupStarV, 'N')
ZV_PCL5_SETTER(SetPatternTransparency, BYTE, m_nPatternTransparency, kGroupStarV, 'O')
ZV_PCL5_SETTER(SetLogicalOperation, BYTE, m_nLogicalOperation, kGroupStarL, 'O')
ZV_PCL5_SETTER(SetRectWidth, INT, m_nRectWidth, kGroupStarC, 'A')
ZV_PCL5_SETTER(SetRectHeight, INT, m_nRectHeight, kGroupStarC, 'B')
ZV_PCL5_SETTER(SetPatternReference, BYTE, m_nPatternReference, kGroupStarP, 'R')
ZV_PCL5_SETTER(SetPlotWidth, INT, m_nPlotWidth, kGroupStarC, 'K')
ZV_PCL5_SETTER(SetPlotHeight, INT, m_nPlotHeight, kGroupStarC, 'L')
ZV_PCL5_SETTER(SetPictureFrameWidth, INT, m_nFrameWidth, kGroupStarC, 'X')
ZV_PCL5_SETTER(SetPictureFrameHeight, INT, m_nFrameHeight, kGroupStarC, 'Y')
ZV_PCL5_SETTER(SetPixelPlacement, BYTE, m_nPixelPlacement, kGroupStarL, 'R')

#undef ZV_PCL5_SETTER
#undef ZV_PCL5_MOVING_SETTER

// The font height and pitch are cached as whole numbers: a change in the
// fraction alone writes nothing.
INT CPcl5Writer::SetHeight(FLOAT f) {
  // The cache gets the whole part while EscapeReal gets f itself: after 9, a height of 10.5 is
  // written as given and cached as 10, and 10.9 then writes nothing.
  if (UpdateReal(m_fHeight, std::trunc(f))) EscapeReal(kGroupParenS, f, 'V');
  return 1;
}

INT CPcl5Writer::SetPitch(FLOAT f) {
  if (UpdateReal(m_fPitch, std::trunc(f))) EscapeReal(kGroupParenS, f, 'H');
  return 1;
}

// ---------------------------------------------------------------------------
// Escapes written on every call

INT CPcl5Writer::StartRasterGraphics(BYTE bMode) {
  Escape(kGroupStarR, bMode, 'A');
  m_bRasterOpen = true;
  return 1;
}

INT CPcl5Writer::SetRasterYOffset(INT nOffset) {
  // The offset is a relative move, so it can't be cached: two equal calls move twice.
  Escape(kGroupStarB, nOffset, 'Y');
  // An unknown position stays unknown; adding to kUnset would make it look like a real one.
  if (m_ptCurrent.y != kUnset) {
    // The sum is made in 64 bits and clamped, so a large offset cannot overflow INT.
    const long long y = static_cast<long long>(m_ptCurrent.y) + nOffset;
    m_ptCurrent.y = static_cast<INT>(std::clamp<long long>(y, -2147483647LL, 2147483647LL));
  }
  return 1;
}

INT CPcl5Writer::TransferRasterData(WORD wCount, const BYTE* pBytes) {
  // The count always says what follows.
  if (!pBytes) wCount = 0;
  Escape(kGroupStarB, wCount, 'W');
  // The data goes around the buffer, so the finished escape has to be in the job before it.
  FlushTerminator();
  FlushBuffer();
  WriteToJob(pBytes, wCount);
  return 1;
}

INT CPcl5Writer::SetTextParsingMethod(const FontDescription* pDesc) {
  if (!pDesc) return 1;
  INT nMethod = 0;
  // The double-byte flag is tested before the character set: a device font of set 129 gets 21, but
  // 38 when the flag is set.
  if ((pDesc->dwFlags & kDescDoubleByte) || !(pDesc->dwFlags & kDescDeviceFont)) {
    nMethod = 38;
  } else {
    switch (pDesc->bCharSet) {
      case 128: nMethod = 31; break;
      case 129:
      case 134: nMethod = 21; break;
      case 136: nMethod = 38; break;
      default: nMethod = 0; break;
    }
  }
  Escape(kGroupAmpT, nMethod, 'P');
  return 1;
}

INT CPcl5Writer::SetPictureFrameAnchor() {
  Escape(kGroupStarC, 0, 'T');
  // A new anchor puts P1 and P2 back to the frame's corners in the printer, so the cached ones no
  // longer hold.
  for (INT& n : m_anInputP1P2) n = kUnset;
  return 1;
}

// ---------------------------------------------------------------------------
// Other operations

INT CPcl5Writer::ResetPrinter() {
  // The reset returns the printer to PCL context: the writer leaves
  // HP-GL/2 first, so that the next HP-GL/2 command enters it again.
  LeaveHpglMode();
  FlushTerminator();
  Put("\x1B" "E", 2);
  FlushBuffer();
  // After the reset the printer is back at its defaults; old cached values would hold back escapes
  // it needs again.
  ResetAllCaches();
  return 1;
}

INT CPcl5Writer::SetCursorPosition(INT x, INT y) {
  if (InHpglMode()) {
    // Both updates run before the test, since a short-circuit would leave y uncached. PA then
    // carries both coordinates even if one changed.
    const bool bX = Update(m_ptCurrent.x, x);
    const bool bY = Update(m_ptCurrent.y, y);
    if (bX || bY) SendHpgl2(Mnemonic('P', 'A'), x, y);
    return 1;
  }
  // A signed value would be a relative move: a position left of or above the
  // logical page goes to its edge, where the printer puts the cursor anyway.
  if (x != kUnset && x < 0) x = 0;
  if (y != kUnset && y < 0) y = 0;
  // In PCL the axes are written separately: from (100, 200) to (100, 260) only the Y escape goes
  // out.
  if (Update(m_ptCurrent.x, x)) Escape(kGroupStarP, x, 'X');
  if (Update(m_ptCurrent.y, y)) Escape(kGroupStarP, y, 'Y');
  return 1;
}

INT CPcl5Writer::SelectSymbolSet(WORD wId) {
  char sz[8];
  // The id is the number times 32 plus the letter less 64: 629 gives 19 and 21, and 21 + 64 is
  // 'U', so "19U". The largest WORD gives 2047 and a letter, which fits.
  const int n = std::snprintf(sz, sizeof sz, "%d%c", wId / 32, static_cast<char>(wId % 32 + 64));
  if (InHpglMode()) EndHpglCommand();
  else FlushTerminator();
  LeaveHpglMode();
  Put("\x1B(", 2);
  if (n > 0) Put(sz, static_cast<size_t>(n));
  FlushBuffer();
  return 1;
}

INT CPcl5Writer::SetPatternNumber(WORD wNumber) {
  m_nPatternNumber = wNumber;
  return 1;
}

INT CPcl5Writer::SelectCachedPattern(WORD wNumber) { return SelectPattern(wNumber); }

bool CPcl5Writer::ModelWantsPaperSizeLine() const {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const ModelHeaderWords header(pData ? pData->GetModelHeader() : nullptr);
  return header.Has(model_header::kPaperCommentEveryPage);
}

// The parts keep a fixed order, with the form feed last, because it ejects the page that the mark
// and the comment lines belong to.
void CPcl5Writer::WritePageEnd(bool bRasterMark, bool bPaperLine, bool bPageLine, INT nFirst, INT nSecond,
                               LPCSTR pszName) {
  LeaveHpglMode();
  FlushTerminator();
  if (bRasterMark) {
    static constexpr char kMark[] = "\x1B*r1s1T\x1B*r0A\x1B*b1W";
    // A raster one pixel wide and high, whose single data byte is the zero put next. The literal's
    // own terminating zero is cut off here, so exactly one byte follows the count of 1.
    Put(kMark, sizeof kMark - 1);
    Put("\0", 1);
    Put("\x1B*rC", 4);
  }
  // The comment lines are command language: only a device that takes it
  // gets them (any other prints them as text).
  if (!CPDLInit::IsQuillcodeEnabled(m_pPrintJob)) bPaperLine = bPageLine = false;
  // A paper-size line needs a name; a long name loses whole characters.
  if (bPaperLine && pszName && *pszName) {
    char szLine[kPaperLineSize];
    const size_t cbName = FitName(pszName, kMaxPaperName);
    const int n = std::snprintf(szLine, sizeof szLine, "%s%.*s%s", kPaperLinePrefix, static_cast<int>(cbName), pszName,
                                kLineSuffix);
    FlushBuffer();
    // snprintf returns the length it wanted: a line that did not fit is left out rather than sent
    // without its ending.
    if (n > 0 && static_cast<size_t>(n) < sizeof szLine) WriteToJob(szLine, static_cast<DWORD>(n));
  }
  if (bRasterMark) FlushBuffer();
  if (bPageLine) {
    // Both numbers within the line: at most nine digits and signs.
    nFirst = std::clamp(nFirst, -999, 9999);
    nSecond = std::clamp(nSecond, -999, 99999);
    char szLine[kPageLineSize];
    const int n = std::snprintf(szLine, sizeof szLine, "!R! CMNT Page=%d,%d; EXIT;", nFirst, nSecond);
    FlushBuffer();
    if (n > 0 && static_cast<size_t>(n) < sizeof szLine) WriteToJob(szLine, static_cast<DWORD>(n));
  }
  Put("\x0C", 1);
  FlushBuffer();
  m_ptCurrent = {kUnset, kUnset};
  m_nPatternId = kUnset;
  // The mark set width and height to 1 without going through the setters, so the cached sizes no
  // longer match the printer.
  if (bRasterMark) m_nRasterHeight = m_nRasterWidth = kUnset;
}

// ---------------------------------------------------------------------------
// HP-GL/2 shapes and lines

INT CPcl5Writer::Circle(WORD wRadius) {
  // HP-GL/2 draws circles and wedges around the pen and returns it there, so the cached position
  // stays valid, unlike after an arc.
  SendHpglU(Mnemonic('C', 'I'), wRadius);
  return 1;
}

INT CPcl5Writer::FillWedge(WORD wRadius, FLOAT fStart, FLOAT fSweep) {
  SendHpglURealReal(Mnemonic('W', 'G'), wRadius, fStart, fSweep);
  return 1;
}

INT CPcl5Writer::EdgeWedge(WORD wRadius, FLOAT fStart, FLOAT fSweep) {
  SendHpglURealReal(Mnemonic('E', 'W'), wRadius, fStart, fSweep);
  return 1;
}

INT CPcl5Writer::ArcAbsolute(INT x, INT y, FLOAT fSweep) {
  // The command is still open after the two coordinates, so the sweep can follow as its third
  // parameter.
  SendHpgl2(Mnemonic('A', 'A'), x, y);
  ArgSeparator();
  WriteHpglReal(fSweep);
  // The pen ends somewhere on the arc: its position is no longer known.
  m_ptCurrent = {kUnset, kUnset};
  return 1;
}

INT CPcl5Writer::FillPolygon(BYTE bMethod) {
  SendHpglByte(Mnemonic('F', 'P'), bMethod);
  return 1;
}

INT CPcl5Writer::EdgePolygon() {
  BeginHpglCommand(Mnemonic('E', 'P'));
  return 1;
}

INT CPcl5Writer::SetPolygonMode(BYTE bType) {
  constexpr WORD kPM = Mnemonic('P', 'M');
  // Type 0 starts a polygon, 1 closes a subpolygon and stays in polygon mode, 2 closes and leaves
  // it. Other types return 0 and change nothing.
  switch (bType) {
    case 0:
      m_ptPolygonStart = m_ptCurrent;
      m_bPolygonMode = 1;
      BeginHpglCommand(kPM);
      // Kept for type 2, after which the pen is up or down as it was before the polygon.
      m_bSavedPenDown = m_bPenDown;
      return 1;
    case 1:
    case 2:
      m_ptCurrent = m_ptPolygonStart;
      // The start is used up here: if none is set in between, a type 2 after a type 1 leaves the
      // position unknown.
      m_ptPolygonStart = {kUnset, kUnset};
      m_bPolygonMode = bType == 1 ? 1 : 0;
      SendHpglByte(kPM, bType);
      if (bType == 2) m_bPenDown = m_bSavedPenDown;
      return 1;
    default:
      return 0;
  }
}

INT CPcl5Writer::SetLineType(BYTE bType, FLOAT fLength, BYTE bMode) {
  constexpr WORD kLT = Mnemonic('L', 'T');
  // Type 9 goes out as LT without parameters, which is a solid line; length and mode are ignored
  // and their cached values stay.
  if (bType == 9) {
    if (Update(m_nLineType, 9)) BeginHpglCommand(kLT);
    return 1;
  }
  // Parameters go by position, so the last one that changed decides how many are sent: with type
  // 2, length 4 and mode 1 cached, a length of 6 sends type and length, and a new type alone sends
  // one value.
  if (Update(m_nLineTypeMode, bMode)) {
    SendHpglByteRealByte(kLT, bType, fLength, bMode);
    // Stored by hand because the branches that would update them are skipped.
    m_nLineType = bType;
    m_fPatternLength = fLength;
  } else if (UpdateReal(m_fPatternLength, fLength)) {
    SendHpglByte(kLT, bType);
    ArgSeparator();
    WriteHpglReal(fLength);
    m_nLineType = bType;
  } else if (Update(m_nLineType, bType)) {
    SendHpglByte(kLT, bType);
  }
  return 1;
}

INT CPcl5Writer::SendLineAttributes(BYTE bEnd, BYTE bJoin, WORD wMiterLimit) {
  // Room for three pairs of attribute kind and value; a change of the join to 4 alone gives 2, 4.
  INT pairs[6];
  size_t n = 0;
  if (Update(m_nLineEnd, bEnd)) {
    pairs[n++] = 1;
    pairs[n++] = bEnd;
  }
  if (Update(m_nLineJoin, bJoin)) {
    pairs[n++] = 2;
    pairs[n++] = bJoin;
  }
  if (Update(m_nMiterLimit, wMiterLimit)) {
    pairs[n++] = 3;
    pairs[n++] = wMiterLimit;
  }
  // LA without parameters would set the line attributes back to their defaults.
  if (!n) return 1;
  BeginHpglCommand(Mnemonic('L', 'A'));
  WriteHpglIntList(static_cast<WORD>(n), pairs);
  return 1;
}
