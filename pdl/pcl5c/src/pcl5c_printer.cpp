// The colour PCL5 writer: user patterns of any format, the fill and page-end
// forms of the colour module, and the colour configuration commands.
#include "pdl/pcl5c/pcl5c_printer.h"

#include <algorithm>
#include <cstring>

using namespace pcl5;

namespace {

// Cache header of a user pattern: number, width, height (16 bits each),
// pixel encoding, format, x and y resolution (16 bits each).
constexpr size_t kHdrWidth = 2;
constexpr size_t kHdrHeight = 4;
constexpr size_t kHdrEncoding = 6;
constexpr size_t kHdrFormat = 7;
constexpr size_t kHdrXRes = 8;
constexpr size_t kHdrYRes = 10;

// Formats from 20 on carry the resolutions.
constexpr BYTE kFormatWithResolution = 20;

size_t PatternHeaderLength(BYTE bFormat) { return bFormat < kFormatWithResolution ? 8 : 12; }

void PutWord(BYTE* p, WORD w) {
  std::memcpy(p, &w, sizeof w);
}

void PutBigEndian(BYTE* p, WORD w) {
  p[0] = static_cast<BYTE>(w >> 8);
  p[1] = static_cast<BYTE>(w & 0xFF);
}

}  // namespace

void CPcl5cPrinter::ResetStateCaches() {
  CPcl5Writer::ResetStateCaches();
  m_nPaletteControlId = kUnset;
  m_imageData = ImageDataRecord{};
  for (INT& n : m_anDriverConfig) n = kUnset;
  m_nRenderAlgorithm = m_nForegroundColor = m_nMonochromeMode = kUnset;
  m_colorEntry = ColorEntry{};
  m_savedColorEntry = ColorEntry{};
}

// ---------------------------------------------------------------------------
// Patterns

DWORD CPcl5cPrinter::HashPattern(CDownloadPattern* p) {
  if (!p) return 0;
  const BYTE bFormat = p->header[kHdrFormat];
  DWORD h = HeaderWord(p, kHdrWidth) ^ (static_cast<DWORD>(bFormat) << 8) ^
            (static_cast<DWORD>(HeaderWord(p, kHdrHeight)) << 16) ^ (static_cast<DWORD>(p->header[kHdrEncoding]) << 24);
  if (bFormat >= kFormatWithResolution)
    h ^= (static_cast<DWORD>(HeaderWord(p, kHdrXRes)) << 4) ^ (static_cast<DWORD>(HeaderWord(p, kHdrYRes)) << 20);
  return HashPatternChunks(h, p);
}

bool CPcl5cPrinter::ComparePattern(CDownloadPattern* a, CDownloadPattern* b) {
  if (!a || !b || a->dwHash != b->dwHash) return false;
  for (size_t at : {kHdrWidth, kHdrHeight})
    if (HeaderWord(a, at) != HeaderWord(b, at)) return false;
  if (a->header[kHdrFormat] != b->header[kHdrFormat] || a->header[kHdrEncoding] != b->header[kHdrEncoding]) return false;
  if (a->header[kHdrFormat] >= kFormatWithResolution &&
      (HeaderWord(a, kHdrXRes) != HeaderWord(b, kHdrXRes) || HeaderWord(a, kHdrYRes) != HeaderWord(b, kHdrYRes)))
    return false;
  return SamePatternChunks(a, b);
}

bool CPcl5cPrinter::DownloadPattern(CDownloadPattern* p) {
  if (!p) return false;
  const BYTE bFormat = p->header[kHdrFormat];
  const size_t cbHeader = PatternHeaderLength(bFormat);
  const BYTE* pData = nullptr;
  const size_t cbData = FirstChunkBytes(p, &pData);
  if (cbHeader + cbData > 0xFFFF) return false;
  const WORD wId = p->wDownloadId;
  if (Update(m_nPatternId, wId)) Escape(kGroupStarC, wId, 'G');
  BYTE header[12] = {bFormat, 0, p->header[kHdrEncoding], 0};
  PutBigEndian(header + 4, HeaderWord(p, kHdrHeight));
  PutBigEndian(header + 6, HeaderWord(p, kHdrWidth));
  PutBigEndian(header + 8, HeaderWord(p, kHdrXRes));
  PutBigEndian(header + 10, HeaderWord(p, kHdrYRes));
  SendPatternDefinition(header, cbHeader, pData, cbData);
  Escape(kGroupStarC, wId, 'G');
  m_nPatternType = 4;
  Escape(kGroupStarV, 4, 'T');
  return true;
}

INT CPcl5cPrinter::DownloadUserPattern(BYTE bFormat, BYTE bPixelEncoding, WORD wWidth, WORD wHeight, WORD wXRes,
                                       WORD wYRes, WORD wCount, const BYTE* pBytes) {
  if (wCount && !pBytes) return 0;
  if (PatternHeaderLength(bFormat) + wCount > 0xFFFF) return 0;
  BYTE header[14] = {};
  PutWord(header, static_cast<WORD>(m_nPatternNumber & 0xFFFF));
  PutWord(header + kHdrWidth, wWidth);
  PutWord(header + kHdrHeight, wHeight);
  header[kHdrEncoding] = bPixelEncoding;
  header[kHdrFormat] = bFormat;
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

INT CPcl5cPrinter::SelectFillPattern(BYTE bType) {
  const WORD wId = GetPatternId(static_cast<WORD>(m_nPatternNumber & 0xFFFF));
  const bool bType1 = Update(m_nPatternType, bType);
  const bool bId = Update(m_nPatternId, wId);
  if (bType1 || bId) {
    Escape(kGroupStarC, wId, 'G');
    Escape(kGroupStarV, bType, 'T');
  }
  return 1;
}

INT CPcl5cPrinter::FillRectangle(BYTE bType) {
  const WORD wId = GetPatternId(static_cast<WORD>(m_nPatternNumber & 0xFFFF));
  Escape(kGroupStarC, wId, 'G');
  Escape(kGroupStarC, bType, 'P');
  return 1;
}

INT CPcl5cPrinter::EndRasterGraphics() {
  EscapeNoValue(kGroupStarR, 'C');
  m_nCompression = 0;
  m_bRasterOpen = false;
  m_ptCurrent = {kUnset, kUnset};
  return 1;
}

INT CPcl5cPrinter::SetDestRasterHeightReal(FLOAT f) {
  m_nDestHeight = kUnset;
  EscapeReal(kGroupStarT, f, 'V');
  return 1;
}

INT CPcl5cPrinter::SetDestRasterWidthReal(FLOAT f) {
  m_nDestWidth = kUnset;
  EscapeReal(kGroupStarT, f, 'H');
  return 1;
}

INT CPcl5cPrinter::EndPage(BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaperName) {
  WritePageEnd(false, bComments || ModelWantsPaperSizeLine(), bComments != 0, nFirst, nSecond, pszPaperName);
  return 1;
}

INT CPcl5cPrinter::EndPageWithRasterMark(BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaperName) {
  WritePageEnd(true, bComments || ModelWantsPaperSizeLine(), bComments != 0, nFirst, nSecond, pszPaperName);
  return 1;
}

INT CPcl5cPrinter::ForgetPagePosition(const void* /*pUnused*/) {
  LeaveHpglMode();
  FlushTerminator();
  m_ptCurrent = {kUnset, kUnset};
  m_nRasterHeight = m_nRasterWidth = kUnset;
  return 1;
}

INT CPcl5cPrinter::SetPenWidth(FLOAT fWidth, BYTE bPen) {
  SendHpglRealByte(Mnemonic('P', 'W'), fWidth, bPen);
  return 1;
}

// ---------------------------------------------------------------------------
// Colour configuration

void CPcl5cPrinter::ForgetPaletteColors() {
  m_colorEntry.nIndex = kUnset;
  m_nForegroundColor = kUnset;
}

size_t CPcl5cPrinter::ImageDataLongLength(BYTE bSpace) {
  switch (bSpace) {
    case 0:
    case 1: return 12;
    case 2: return 80;
    case 3: return 24;
    case 4: return 116;
    default: return 0;
  }
}

INT CPcl5cPrinter::UpdateImageDataCache(ImageDataRecord& cache, const ImageDataRecord& record) {
  if (record.nKind == kUnset) {
    cache.nKind = kUnset;
    return 0;
  }
  if (cache.nKind != kUnset && cache.nKind == record.nKind &&
      std::memcmp(cache.abHeader, record.abHeader, sizeof cache.abHeader) == 0) {
    if (record.nKind == 0) return 0;
    const size_t cb = ImageDataLongLength(record.abHeader[0]);
    if (std::memcmp(cache.abData, record.abData, cb) == 0) return 0;
    std::memcpy(cache.abData, record.abData, cb);
    return 1;
  }
  cache = record;
  return 1;
}

INT CPcl5cPrinter::WriteImageData(const ImageDataRecord& record, size_t cbData) {
  if (!UpdateImageDataCache(m_imageData, record)) return 1;
  Escape(kGroupStarV, static_cast<INT>(6 + cbData), 'W');
  FlushTerminator();
  FlushBuffer();
  WriteToJob(record.abHeader, 6);
  WriteToJob(record.abData, static_cast<DWORD>(cbData));
  ForgetPaletteColors();
  return 1;
}

INT CPcl5cPrinter::ConfigureImageData(BYTE bSpace, BYTE bEncoding, BYTE bBitsPerIndex, BYTE bBits1, BYTE bBits2,
                                      BYTE bBits3) {
  ImageDataRecord record;
  record.nKind = 0;
  const BYTE header[6] = {bSpace, bEncoding, bBitsPerIndex, bBits1, bBits2, bBits3};
  std::memcpy(record.abHeader, header, sizeof header);
  return WriteImageData(record, 0);
}

INT CPcl5cPrinter::ConfigureImageDataLong(const BYTE* pHeader6, const WORD* pReferences6) {
  if (!pHeader6 || !pReferences6) return 1;
  ImageDataRecord record;
  record.nKind = 1;
  std::memcpy(record.abHeader, pHeader6, 6);
  std::memcpy(record.abData, pReferences6, 12);
  return WriteImageData(record, 12);
}

INT CPcl5cPrinter::ConfigureImageDataEx(const BYTE* pHeader6, WORD wCount, const DWORD* pValues) {
  if (!pHeader6 || (wCount && !pValues)) return 1;
  // The count written always says what follows: at most 29 values.
  wCount = std::min(wCount, kMaxImageDataValues);
  ImageDataRecord record;
  record.nKind = 1;
  std::memcpy(record.abHeader, pHeader6, 6);
  if (wCount) std::memcpy(record.abData, pValues, 4u * wCount);
  return WriteImageData(record, 4u * wCount);
}

INT CPcl5cPrinter::SetPaletteControl(BYTE bControl, WORD wPaletteId) {
  if (Update(m_nPaletteControlId, wPaletteId)) Escape(kGroupAmpP, wPaletteId, 'I');
  Escape(kGroupAmpP, bControl, 'C');
  ForgetPaletteColors();
  return 1;
}

INT CPcl5cPrinter::SetDriverConfiguration(BYTE bFunction, SHORT nValue1, SHORT nValue2) {
  if (bFunction == 5) {
    const bool b1 = Update(m_anDriverConfig[5], nValue1);
    const bool b2 = Update(m_anDriverConfig[6], nValue2);
    if (!b1 && !b2) return 1;
    const BYTE data[4] = {6, 5, static_cast<BYTE>(nValue1), static_cast<BYTE>(nValue2)};
    Escape(kGroupStarO, 4, 'W');
    WriteDirect(data, sizeof data);
    return 1;
  }
  if (bFunction > 4 || bFunction == 2) return 1;
  if (!Update(m_anDriverConfig[bFunction], nValue1)) return 1;
  const BYTE data[3] = {6, bFunction, static_cast<BYTE>(nValue1)};
  Escape(kGroupStarO, 3, 'W');
  WriteDirect(data, sizeof data);
  return 1;
}

INT CPcl5cPrinter::SetRenderAlgorithm(BYTE bAlgorithm) {
  if (Update(m_nRenderAlgorithm, bAlgorithm)) Escape(kGroupStarT, bAlgorithm, 'J');
  return 1;
}

INT CPcl5cPrinter::SetForegroundColor(INT nIndex) {
  if (Update(m_nForegroundColor, nIndex)) Escape(kGroupStarV, nIndex, 'S');
  return 1;
}

INT CPcl5cPrinter::UpdateColorEntryCache(ColorEntry& cache, const ColorEntry& entry) {
  bool bSame = cache.nIndex != kUnset && cache.nIndex == entry.nIndex;
  for (int i = 0; i < 3 && bSame; ++i) bSame = cache.afComponent[i] == entry.afComponent[i];
  if (bSame) return 0;
  cache = entry;
  return 1;
}

INT CPcl5cPrinter::SetColorEntry(INT nIndex, FLOAT fA, FLOAT fB, FLOAT fC) {
  ColorEntry entry;
  entry.afComponent[0] = fA;
  entry.afComponent[1] = fB;
  entry.afComponent[2] = fC;
  entry.nIndex = nIndex;
  if (!UpdateColorEntryCache(m_colorEntry, entry)) return 1;
  EscapeReal(kGroupStarV, fA, 'A');
  EscapeReal(kGroupStarV, fB, 'B');
  EscapeReal(kGroupStarV, fC, 'C');
  Escape(kGroupStarV, nIndex, 'I');
  m_nForegroundColor = kUnset;
  return 1;
}

INT CPcl5cPrinter::SetSimpleColor(INT nMode) {
  Escape(kGroupStarR, nMode, 'U');
  ForgetPaletteColors();
  return 1;
}

INT CPcl5cPrinter::PushPopPalette(INT nPop) {
  Escape(kGroupStarP, nPop, 'P');
  ForgetPaletteColors();
  return 1;
}

INT CPcl5cPrinter::SelectPalette(INT nPaletteId) {
  Escape(kGroupAmpP, nPaletteId, 'S');
  ForgetPaletteColors();
  return 1;
}

INT CPcl5cPrinter::SetMonochromePrintMode(INT nMode) {
  if (Update(m_nMonochromeMode, nMode)) {
    Escape(kGroupAmpB, nMode, 'M');
    ForgetPaletteColors();
  }
  return 1;
}

INT CPcl5cPrinter::SetPenColor(INT nPen, FLOAT fRed, FLOAT fGreen, FLOAT fBlue) {
  SendHpglIntRealReal(Mnemonic('P', 'C'), nPen, fRed, fGreen);
  ArgSeparator();
  WriteHpglReal(fBlue);
  ForgetPaletteColors();
  return 1;
}

INT CPcl5cPrinter::SetNumberOfPens(INT nCount) {
  SendHpglInt(Mnemonic('N', 'P'), nCount);
  ForgetPaletteColors();
  return 1;
}

INT CPcl5cPrinter::SetColorRange(const FLOAT* pValues6) {
  SendHpgl6Real(Mnemonic('C', 'R'), pValues6);
  ForgetPaletteColors();
  return 1;
}

INT CPcl5cPrinter::SaveColorEntryCache() {
  m_savedColorEntry = m_colorEntry;
  return 1;
}

INT CPcl5cPrinter::RestoreColorEntryCache() {
  m_colorEntry = m_savedColorEntry;
  return 1;
}
