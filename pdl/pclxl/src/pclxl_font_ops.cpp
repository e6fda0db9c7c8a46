// The font operations of CPclXLPrinter: soft-font header and character
// download, font selection with its cache, the Text operator with its
// advance lists, and the glyph queries of the text paths.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "pdl/pclxl/pclxl_printer.h"

using namespace pclxl;

namespace {

// The largest piece of a font header in one ReadFontHeader.
constexpr DWORD kFontHeaderPiece = 65532;
// Runs of 16 to 31 codes with a code above 255 go out in pieces of this many.
constexpr WORD kShortPiece = 15;

void Trace(const char* pszName) { CTraceScope scope(pszName); }

bool HasWideCode(WORD wCount, const WORD* pCodes) {
  if (!pCodes) return false;
  for (WORD i = 0; i < wCount; ++i)
    if (pCodes[i] > 255) return true;
  return false;
}

// The sum of advances as a signed 16-bit number (wrapping).
SHORT AdvanceSum(WORD wCount, const SHORT* pAdvances) {
  UINT u = 0;
  for (WORD i = 0; i < wCount; ++i) u += static_cast<WORD>(pAdvances[i]);
  return static_cast<SHORT>(static_cast<WORD>(u));
}

}  // namespace

INT CPclXLPrinter::BeginFontHeader(CApiObjFont* pFont) {
  CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  if (!pEntry || pEntry->dwDownloadState != 0) return 2;
  Trace("CPclXLPrinter::BeginFontHeader");
  m_pDownloadFont = pEntry;
  char szName[kFontNameSize] = {};
  GetFontName(pEntry, szName);
  Rewind();
  AttrUByteArray(kAttrFontName, static_cast<UINT>(std::strlen(szName)), reinterpret_cast<const BYTE*>(szName));
  AttrUByte(kAttrFontFormat, 0);
  WriteOperator(kBeginFontHeader);
  return 1;
}

INT CPclXLPrinter::ReadFontHeader(DWORD cbData, const BYTE* pData) {
  AddFontMemory(cbData);
  if (!pData) cbData = 0;
  DWORD dwDone = 0;
  do {
    const DWORD cbPiece = std::min(cbData - dwDone, kFontHeaderPiece);
    Rewind();
    AttrUInt16(kAttrFontHeaderLength, cbPiece);
    PutByte(kReadFontHeader);
    WriteEmbeddedData(cbPiece, pData ? pData + dwDone : nullptr);
    dwDone += cbPiece;
  } while (dwDone < cbData);
  return 1;
}

INT CPclXLPrinter::EndFontHeader() {
  if (m_pDownloadFont) m_pDownloadFont->dwDownloadState = 2;
  m_pDownloadFont = nullptr;
  Rewind();
  WriteOperator(kEndFontHeader);
  return 1;
}

INT CPclXLPrinter::BeginChar(CApiObjFont* pFont) {
  CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  m_pDownloadFont = pEntry;
  char szName[kFontNameSize] = {};
  GetFontName(pEntry, szName);
  Rewind();
  AttrUByteArray(kAttrFontName, static_cast<UINT>(std::strlen(szName)), reinterpret_cast<const BYTE*>(szName));
  WriteOperator(kBeginChar);
  return 1;
}

INT CPclXLPrinter::ReadChar(WORD wCode, WORD cbData, const BYTE* pData) {
  if (!pData) cbData = 0;
  if (m_pDownloadFont && m_pDownloadFont->MarkGlyphDownloaded(wCode, cbData)) m_dwMemoryUsed += cbData;
  Rewind();
  AttrUInt16(kAttrCharCode, wCode);
  AttrUInt16(kAttrCharDataSize, cbData);
  PutByte(kReadChar);
  WriteEmbeddedData(cbData, pData);
  return 1;
}

INT CPclXLPrinter::EndChar() {
  if (m_pDownloadFont) m_pDownloadFont->dwDownloadState = 2;
  m_pDownloadFont = nullptr;
  Rewind();
  WriteOperator(kEndChar);
  return 1;
}

INT CPclXLPrinter::SetFont(CApiObjFont* pFont, FLOAT fSize, WORD wSymbolSet) {
  CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  bool bWrite = true;
  if (CBasePrinter::SelectFont(pEntry) == 2) {
    if (fSize != m_fCharSize && fSize != kForgetReal) {
      bWrite = true;
    } else {
      if (fSize != m_fCharSize) m_fCharSize = fSize;
      bWrite = static_cast<INT>(wSymbolSet) != m_nSymbolSet;
    }
  }
  if (!bWrite) return 1;
  Trace("CPclXLPrinter::SetFont");
  m_fCharSize = fSize;
  m_nSymbolSet = wSymbolSet;
  char szName[kFontNameSize] = {};
  GetFontName(pEntry, szName);
  Rewind();
  AttrUByteArray(kAttrFontName, static_cast<UINT>(std::strlen(szName)), reinterpret_cast<const BYTE*>(szName));
  AttrReal32(kAttrCharSize, fSize);
  AttrUInt16(kAttrSymbolSet, wSymbolSet);
  WriteOperator(kSetFont);
  return 1;
}

INT CPclXLPrinter::SelectFont(CApiObjFont* pFont, WORD wSize, WORD wSymbolSet) {
  return SetFont(pFont, static_cast<FLOAT>(wSize), wSymbolSet);
}

INT CPclXLPrinter::Text(WORD wCount, const WORD* pCodes, const SHORT* pXAdvances, const SHORT* pYAdvances) {
  if (!pCodes) wCount = 0;
  WORD wDone = 0;
  const bool bPieces = wCount >= 16 && wCount <= 31 && HasWideCode(wCount, pCodes);
  do {
    WORD wPiece = static_cast<WORD>(wCount - wDone);
    if (bPieces && wPiece >= 16 && wPiece <= 31) wPiece = kShortPiece;
    Rewind();
    AttrTextArray(kAttrTextData, wPiece, pCodes ? pCodes + wDone : nullptr);
    if (pXAdvances)
      AttrSpacingArray(kAttrXSpacingData, wPiece, reinterpret_cast<const WORD*>(pXAdvances + wDone));
    if (pYAdvances)
      AttrSpacingArray(kAttrYSpacingData, wPiece, reinterpret_cast<const WORD*>(pYAdvances + wDone));
    WriteOperator(kText);
    wDone = static_cast<WORD>(wDone + wPiece);
  } while (wDone < wCount);
  if (pXAdvances && m_nCurX != kUnknownPosition)
    m_nCurX = static_cast<SHORT>(static_cast<SHORT>(m_nCurX) + AdvanceSum(wCount, pXAdvances));
  if (pYAdvances && m_nCurY != kUnknownPosition)
    m_nCurY = static_cast<SHORT>(static_cast<SHORT>(m_nCurY) + AdvanceSum(wCount, pYAdvances));
  return 1;
}

INT CPclXLPrinter::EndText(CApiObjFont*) { return 1; }

INT CPclXLPrinter::CollectGlyphsToDownload(CApiObjFont* pFont, WORD* pCodes) {
  if (!pCodes) return 0;
  INT nCount = 0;
  while (pCodes[nCount]) ++nCount;
  std::vector<WORD> result;
  try {
    result.resize(static_cast<size_t>(nCount) + 2, 0);
  } catch (const std::bad_alloc&) {
    pCodes[0] = 0;
    return 0;
  }
  const INT nKept = CollectGlyphsToDownloadEx(pFont, pCodes, nCount, result.data(), nullptr);
  // An empty double-byte list yields the code 0, which the list cannot
  // carry before its terminator.
  for (INT i = 0; i < nKept && i < nCount; ++i) pCodes[i] = result[static_cast<size_t>(i)];
  pCodes[std::min(nKept, nCount)] = 0;
  return nKept;
}

INT CPclXLPrinter::CollectGlyphsToDownloadEx(CApiObjFont* pFont, const WORD* pCodes, INT nCount, WORD* pResult,
                                             INT* pPositions) {
  if (!pResult) return 0;
  pResult[0] = 0;
  CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  if (!pEntry || pEntry->IsDeviceFont() || !pCodes) return 0;
  if (nCount <= 0) {
    nCount = 0;
    while (pCodes[nCount]) ++nCount;
  }
  if (nCount == 0) {
    if (!pEntry->IsDoubleByte()) return 0;
    // An empty source of a double-byte font counts as the code 0.
    pResult[0] = 0;
    if (pPositions) pPositions[0] = 0;
    pResult[1] = 0;
    return 1;
  }
  // Codes already kept: looked up in the result while it is short, in a
  // bitmap of all codes once it grows.
  constexpr INT kListSearch = 32;
  std::vector<DWORD> seen;
  INT nKept = 0;
  for (INT i = 0; i < nCount; ++i) {
    const WORD w = pCodes[i];
    if (pEntry->IsGlyphDownloaded(w)) continue;
    if (nKept < kListSearch || seen.empty()) {
      bool bKept = false;
      for (INT k = 0; k < nKept && !bKept; ++k) bKept = pResult[k] == w;
      if (bKept) continue;
      if (nKept + 1 == kListSearch) {
        try {
          seen.assign(65536 / 32, 0);
        } catch (const std::bad_alloc&) {
          break;
        }
        for (INT k = 0; k < nKept; ++k) seen[pResult[k] >> 5] |= 1u << (pResult[k] & 31);
        seen[w >> 5] |= 1u << (w & 31);
      }
    } else {
      DWORD& word = seen[w >> 5];
      const DWORD mask = 1u << (w & 31);
      if (word & mask) continue;
      word |= mask;
    }
    pResult[nKept] = w;
    if (pPositions) pPositions[nKept] = i;
    ++nKept;
  }
  pResult[nKept] = 0;
  return nKept;
}

bool CPclXLPrinter::IsGlyphInDownloadFont(WORD wCode) {
  return m_pDownloadFont && m_pDownloadFont->IsGlyphDownloaded(wCode);
}
