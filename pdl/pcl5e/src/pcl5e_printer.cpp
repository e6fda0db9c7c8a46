// The monochrome PCL5 writer: where it differs from the colour one.
#include "pdl/pcl5e/pcl5e_printer.h"

#include <cstring>

#include "framework/pdmain.h"

using namespace pcl5;

namespace {

// Cache header of a user pattern: number, width, height, x and y
// resolution (16 bits each).
constexpr size_t kHdrWidth = 2;
constexpr size_t kHdrHeight = 4;
constexpr size_t kHdrXRes = 6;
constexpr size_t kHdrYRes = 8;

// Every user pattern goes out as format 20, one bit per pixel.
constexpr BYTE kPatternFormat = 20;
// Counted together with the bitmap bytes in the length of the definition: 8 bytes of pattern are
// announced as 20.
constexpr size_t kPatternHeaderLength = 12;

// Host byte order, for the header kept in the pattern cache; the header sent to the printer goes
// through PutBigEndian, where 600 becomes 02 58.
void PutWord(BYTE* p, WORD w) { std::memcpy(p, &w, sizeof w); }

void PutBigEndian(BYTE* p, WORD w) {
  p[0] = static_cast<BYTE>(w >> 8);
  p[1] = static_cast<BYTE>(w & 0xFF);
}

}  // namespace

// An unset value differs from whatever comes next, so the next selection is written. The pen
// widths go to the default width instead, so setting that width right after a reset writes
// nothing.
void CPcl5ePrinter::ResetStateCaches() {
  CPcl5Writer::ResetStateCaches();
  m_nAreaFillId = kUnset;
  m_afPenWidth[0] = m_afPenWidth[1] = kDefaultPenWidth;
  m_nLastPatternId = kUnset;
  m_nCharFillMode = m_nCharFillPen = kUnset;
}

// The pattern number is forgotten too, so a caller must set it again before it selects or fills
// with a pattern.
void CPcl5ePrinter::OnLeftHpglMode() { m_nPatternId = m_nAreaFillId = m_nPatternNumber = kUnset; }

// The shifted fields overlap, and of the y resolution only the low byte survives the shift, so
// different headers can share a hash and ComparePattern checks the fields again. Width 8, height 4
// and 300 by 600 dpi give 0x58052C08 before the data is mixed in.
DWORD CPcl5ePrinter::HashPattern(CDownloadPattern* p) {
  if (!p) return 0;
  const DWORD h = HeaderWord(p, kHdrWidth) ^ (static_cast<DWORD>(HeaderWord(p, kHdrXRes)) << 8) ^
                  (static_cast<DWORD>(HeaderWord(p, kHdrHeight)) << 16) ^
                  (static_cast<DWORD>(HeaderWord(p, kHdrYRes)) << 24);
  return HashPatternChunks(h, p);
}

// Both hashes must have been stored already. The pattern number is not compared, so one bitmap
// under two numbers counts as the same pattern.
bool CPcl5ePrinter::ComparePattern(CDownloadPattern* a, CDownloadPattern* b) {
  if (!a || !b || a->dwHash != b->dwHash) return false;
  for (size_t at : {kHdrWidth, kHdrHeight, kHdrXRes, kHdrYRes})
    if (HeaderWord(a, at) != HeaderWord(b, at)) return false;
  return SamePatternChunks(a, b);
}

bool CPcl5ePrinter::DownloadPattern(CDownloadPattern* p) {
  if (!p) return false;
  const BYTE* pData = nullptr;
  const size_t cbData = FirstChunkBytes(p, &pData);
  if (kPatternHeaderLength + cbData > 0xFFFF) return false;
  const WORD wId = p->wDownloadId;
  // The definition applies to the id in force, so the id has to go out before it.
  if (Update(m_nAreaFillId, wId)) Escape(kGroupStarC, wId, 'G');
  BYTE header[kPatternHeaderLength] = {kPatternFormat, 0, 1, 0};
  PutBigEndian(header + 4, HeaderWord(p, kHdrHeight));
  PutBigEndian(header + 6, HeaderWord(p, kHdrWidth));
  PutBigEndian(header + 8, HeaderWord(p, kHdrXRes));
  PutBigEndian(header + 10, HeaderWord(p, kHdrYRes));
  SendPatternDefinition(header, sizeof header, pData, cbData);
  Escape(kGroupStarC, wId, 'G');
  // All three caches are set to what was just sent, so a SelectFillPattern of type 4 that resolves
  // to this id writes nothing.
  m_nAreaFillId = wId;
  m_nPatternType = 4;
  Escape(kGroupStarV, 4, 'T');
  m_nPatternId = wId;
  return true;
}

// Packs the pattern into the cache's header and chunk layout under the current pattern number,
// which must be set beforehand. The byte count sits at offset 8 of the chunk header.
INT CPcl5ePrinter::DownloadUserPattern(WORD wWidth, WORD wHeight, WORD wXRes, WORD wYRes, WORD wCount,
                                       const BYTE* pBytes) {
  if (wCount && !pBytes) return 0;
  // Tested before BeginPattern, so an oversized pattern is turned away before one is begun; the
  // largest that passes has 65523 bytes.
  if (kPatternHeaderLength + wCount > 0xFFFF) return 0;
  BYTE header[14] = {};
  PutWord(header, static_cast<WORD>(m_nPatternNumber & 0xFFFF));
  PutWord(header + kHdrWidth, wWidth);
  PutWord(header + kHdrHeight, wHeight);
  PutWord(header + kHdrXRes, wXRes);
  PutWord(header + kHdrYRes, wYRes);
  BYTE chunk[12] = {};
  const DWORD cb = wCount;
  std::memcpy(chunk + 8, &cb, sizeof cb);
  if (!BeginPattern(header)) return 0;
  if (!AddPatternData(chunk, pBytes)) return 0;
  EndPattern();
  return 1;
}

INT CPcl5ePrinter::SelectFillPattern(BYTE bType) {
  const WORD wId = GetPatternId(static_cast<WORD>(m_nPatternNumber & 0xFFFF));
  // Recorded even when nothing is written below, because SetCharacterFillFromPattern reads it.
  m_nLastPatternId = wId;
  const bool bTypeChanged = Update(m_nPatternType, bType);
  // Both updates run before the test, so a changed type cannot skip storing the id.
  const bool bIdChanged = Update(m_nPatternId, wId);
  // The area fill id is only checked for being unset: a fill with another id in between does not
  // change the selected pattern. After a page end it is unset, and the selection goes out again.
  if (!bTypeChanged && !bIdChanged && m_nAreaFillId != kUnset) return 1;
  m_nAreaFillId = wId;
  Escape(kGroupStarC, wId, 'G');
  Escape(kGroupStarV, bType, 'T');
  return 1;
}

// Only the area fill id is touched, not the cached selection. Types 0 and 1 use no pattern and
// send no id.
INT CPcl5ePrinter::FillRectangle(BYTE bType) {
  if (bType != 0 && bType != 1) {
    const WORD wId = GetPatternId(static_cast<WORD>(m_nPatternNumber & 0xFFFF));
    if (Update(m_nAreaFillId, wId)) Escape(kGroupStarC, wId, 'G');
  }
  Escape(kGroupStarC, bType, 'P');
  return 1;
}

INT CPcl5ePrinter::EndRasterGraphics() {
  EscapeNoValue(kGroupStarR, 'C');
  m_nCompression = 0;
  // The cursor is left below the raster; a second end, with no raster open,
  // does not move it again.
  const bool bOpen = m_bRasterOpen;
  m_bRasterOpen = false;
  if (bOpen && m_nRasterHeight != kUnset && m_ptCurrent.y != kUnset) {
    // The sum is formed in 64 bits and clamped, so a position near the INT limit cannot wrap.
    const long long y = static_cast<long long>(m_ptCurrent.y) + static_cast<SHORT>(m_nRasterHeight & 0xFFFF);
    m_ptCurrent.y = y > 2147483647LL ? 2147483647 : (y < -2147483647LL ? -2147483647 : static_cast<INT>(y));
  }
  return 1;
}

INT CPcl5ePrinter::EndPage(BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaperName) {
  WritePageEnd(false, bComments != 0, bComments != 0, nFirst, nSecond, pszPaperName);
  // Makes the first patterned fill of the next page send its id again.
  m_nAreaFillId = kUnset;
  return 1;
}

INT CPcl5ePrinter::EndPageWithRasterMark(BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaperName) {
  WritePageEnd(true, bComments != 0, bComments != 0, nFirst, nSecond, pszPaperName);
  m_nAreaFillId = kUnset;
  return 1;
}

INT CPcl5ePrinter::ForgetPagePosition(const PDMAIN* pMain) {
  // The mark below is put out as raw bytes, so HP-GL/2 mode and a pending escape sequence must be
  // closed first.
  LeaveHpglMode();
  FlushTerminator();
  // Bit 1 is set in the values 2 and 3 but not in 1, so only those two send the mark.
  if (pMain && (pMain->Duplex.wDuplex & 2u)) {
    static constexpr char kMark[] = "\x1B*p500x500Y\x1B*r1s1T\x1B*r1A\x1B*b1W";
    Put(kMark, sizeof kMark - 1);
    // The single data byte that the row command before it announces; a zero byte needs its length
    // given.
    Put("\0", 1);
    Put("\x1B*rC", 4);
    FlushBuffer();
  }
  m_ptCurrent = {kUnset, kUnset};
  m_nRasterHeight = m_nRasterWidth = kUnset;
  return 1;
}

// The test on bPen also keeps the index within the two cached widths.
INT CPcl5ePrinter::SetPenWidth(FLOAT fWidth, BYTE bPen) {
  // Pens 0 and 1 are cached; any other pen is written every time.
  if (bPen < 2 && !UpdateReal(m_afPenWidth[bPen], fWidth)) return 1;
  SendHpglRealByte(pcl5::Mnemonic('P', 'W'), fWidth, bPen);
  return 1;
}
