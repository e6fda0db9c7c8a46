#include "pdl/download_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/drawing_objects_api.h"
#include "platform/strings.h"

namespace {

constexpr bool Bit(DWORD value, int bit) { return ((value >> bit) & 1u) != 0; }

// The description's flag bits, by the entry's flag bit that takes them
// (bit 7 is the module's own and comes from nowhere).
constexpr int kFlagSources[10] = {0, 17, 18, 4, 6, 9, 10, -1, 19, 20};

DWORD MapFlags(DWORD dwDescription) {
  DWORD dw = 0;
  for (int i = 0; i < 10; ++i)
    if (kFlagSources[i] >= 0 && Bit(dwDescription, kFlagSources[i])) dw |= 1u << i;
  return dw;
}

// Keeps the buffer the name already has, so a refresh allocates nothing.
void AssignName(std::u16string& to, LPCWSTR psz) {
  if (psz) to.assign(psz);
  else to.clear();
}

const FontDescription* DescriptionOf(CApiObjFont* pFont) { return pFont ? pFont->GetFontInfo() : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// CDownloadFont

CDownloadFont::CDownloadFont() = default;

void CDownloadFont::Refresh(const FontDescription& desc) {
  dwFlags = (dwFlags & kDownloadStarted) | MapFlags(desc.dwFlags);
  dwDeviceFont = desc.dwDeviceFace;
  if (!IsDeviceFont() && dwDeviceFont == 0) {
    AssignName(faceName, desc.pszFaceName);
    AssignName(styleName, desc.pszStyleName);
  } else {
    faceName.clear();
    styleName.clear();
  }
  dwCharSet = desc.bCharSet;
  fPointSize = desc.fPointSize;
  lEscapement = desc.lEscapement;
  afTransform[0] = desc.xform.eM11;
  afTransform[1] = desc.xform.eM12;
  afTransform[2] = desc.xform.eM21;
  afTransform[3] = desc.xform.eM22;
  afTransform[4] = desc.xform.eDx;
  afTransform[5] = desc.xform.eDy;
  dwSourceId = desc.dwTtfId;
  dwFontId = desc.dwFontId;
}

BYTE* CDownloadFont::Block(WORD wCode) {
  if (!m_pBlockIndex) {
    m_pBlockIndex.reset(new (std::nothrow) WORD[256]);
    if (!m_pBlockIndex) return nullptr;
    std::fill(m_pBlockIndex.get(), m_pBlockIndex.get() + 256, kNoBlock);
  }
  WORD& wBlock = m_pBlockIndex[wCode >> 8];
  if (wBlock != kNoBlock) return m_blocks[wBlock].get();
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kBlockSize]());
  if (!block) return nullptr;
  try {
    m_blocks.push_back(std::move(block));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  wBlock = static_cast<WORD>(m_blocks.size() - 1);
  return m_blocks.back().get();
}

INT CDownloadFont::MarkGlyphDownloaded(WORD wCode, DWORD cbBytes) {
  if (IsDeviceFont()) return 1;
  BYTE* pBlock = Block(wCode);
  if (!pBlock) return 0;
  const BYTE bLow = static_cast<BYTE>(wCode & 0xFF);
  pBlock[kCodeTableSize + bLow / 8] |= static_cast<BYTE>(1u << (bLow % 8));
  dwBytesSent += cbBytes;
  return 1;
}

INT CDownloadFont::StoreCode(WORD wCode, DWORD cbBytes, BYTE bBlock, BYTE bIndex, BYTE* pbBlock, BYTE* pbIndex) {
  BYTE* pBlock = Block(wCode);
  if (!pBlock) return 0;
  const BYTE bLow = static_cast<BYTE>(wCode & 0xFF);
  pBlock[2 * bLow] = bIndex;
  pBlock[2 * bLow + 1] = bBlock;
  pBlock[kCodeTableSize + bLow / 8] |= static_cast<BYTE>(1u << (bLow % 8));
  dwBytesSent += cbBytes;
  if (pbBlock) *pbBlock = bBlock;
  if (pbIndex) *pbIndex = bIndex;
  return 1;
}

INT CDownloadFont::AssignGlyphCode(WORD wCode, DWORD cbBytes, BYTE* pbBlock, BYTE* pbIndex) {
  if (IsDeviceFont()) return 1;
  BYTE bBlock = bBlockCounter;
  BYTE bIndex = static_cast<BYTE>(bIndexCounter + 1);
  if (bIndexCounter == 255) {
    // Index 0 never occurs: after 255 the next block starts at 1.
    if (bBlockCounter >= kLastCodeBlock) return 0;
    bBlock = static_cast<BYTE>(bBlockCounter + 1);
    bIndex = 1;
  }
  if (!StoreCode(wCode, cbBytes, bBlock, bIndex, pbBlock, pbIndex)) return 0;
  bBlockCounter = bBlock;
  bIndexCounter = bIndex;
  return 1;
}

INT CDownloadFont::AssignCurrentGlyphCode(WORD wCode, DWORD cbBytes, BYTE* pbBlock, BYTE* pbIndex) {
  if (IsDeviceFont()) return 1;
  return StoreCode(wCode, cbBytes, bBlockCounter, bIndexCounter, pbBlock, pbIndex);
}

// ---------------------------------------------------------------------------
// CBasePrinter: fonts

CBasePrinter::CBasePrinter(CApiPrintJob* pJob) : m_pPrintJob(pJob) {}

CBasePrinter::~CBasePrinter() = default;

void CBasePrinter::Release(DWORD cbBytes) { m_dwMemoryUsed = cbBytes < m_dwMemoryUsed ? m_dwMemoryUsed - cbBytes : 0; }

CDownloadFont* CBasePrinter::FindOrAddFont(CApiObjFont* pFont, bool bKeep) {
  const FontDescription* pDesc = DescriptionOf(pFont);
  if (!pDesc) return nullptr;
  const DWORD dwHash = HashFont(pFont);

  CDownloadFont* pFound = nullptr;
  if (m_pLastFoundFont && CompareFont(m_pLastFoundFont, dwHash, pFont)) {
    pFound = m_pLastFoundFont;
  } else {
    for (const auto& entry : m_fonts) {
      if (CompareFont(entry.get(), dwHash, pFont)) {
        pFound = entry.get();
        m_pLastFoundFont = pFound;
        break;
      }
    }
  }
  if (pFound) {
    pFound->dwUseStamp = m_dwFontUse++;
    pFound->Refresh(*pDesc);
    return pFound;
  }

  std::unique_ptr<CDownloadFont> entry(new (std::nothrow) CDownloadFont());
  if (!entry) return nullptr;
  try {
    m_fonts.reserve(m_fonts.size() + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!bKeep && m_fonts.size() > kMaxFonts) EvictLeastRecentFont();
  entry->Refresh(*pDesc);
  entry->dwHash = dwHash;
  entry->dwId = m_dwFontIds++;
  entry->dwUseStamp = m_dwFontUse++;
  if (entry->IsDeviceFont()) entry->dwDownloadState = 2;
  m_pLastFoundFont = entry.get();
  m_fonts.push_back(std::move(entry));
  return m_pLastFoundFont;
}

INT CBasePrinter::SelectFont(CDownloadFont* pEntry) {
  if (pEntry) pEntry->dwUseStamp = m_dwFontUse++;
  if (m_pCurrentFont == pEntry) return 2;
  m_pCurrentFont = pEntry;
  return 0;
}

INT CBasePrinter::EvictLeastRecentFont() {
  if (m_fonts.empty()) return 0;
  size_t victim = m_fonts.size();
  DWORD dwOldest = 0;
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    const CDownloadFont* p = m_fonts[i].get();
    if (p == m_pCurrentFont || p == m_pDownloadFont || p->dwBytesSent == 0 || p->IsDeviceFont()) continue;
    if (victim == m_fonts.size() || p->dwUseStamp < dwOldest) {
      victim = i;
      dwOldest = p->dwUseStamp;
    }
  }
  if (victim == m_fonts.size()) {
    if (!m_pCurrentFont || m_pCurrentFont == m_pDownloadFont) {
      m_pLastFoundFont = nullptr;
      return 0;
    }
    for (size_t i = 0; i < m_fonts.size(); ++i)
      if (m_fonts[i].get() == m_pCurrentFont) victim = i;
    if (victim == m_fonts.size()) {
      m_pLastFoundFont = nullptr;
      return 0;
    }
  }
  CDownloadFont* p = m_fonts[victim].get();
  RemoveFont(p);
  Release(p->dwBytesSent);
  if (m_pCurrentFont == p) m_pCurrentFont = nullptr;
  if (m_pDownloadFont == p) m_pDownloadFont = nullptr;
  m_pLastFoundFont = nullptr;
  m_fonts.erase(m_fonts.begin() + static_cast<std::ptrdiff_t>(victim));
  return 1;
}

INT CBasePrinter::ReserveFontMemory(DWORD cbBytes) {
  const auto Exceeds = [&] {
    return static_cast<ULONGLONG>(m_dwMemoryUsed) + cbBytes + kReserveMargin > m_dwMemoryBudget;
  };
  while (Exceeds())
    if (!EvictLeastRecentFont()) break;
  return 1;
}

INT CBasePrinter::AddFontMemory(DWORD cbBytes) {
  if (!m_pDownloadFont) return 0;
  m_pDownloadFont->dwBytesSent += cbBytes;
  m_dwMemoryUsed += cbBytes;
  return 1;
}

INT CBasePrinter::ClearFontCache(bool bRemove) {
  if (m_fonts.empty()) return 0;
  for (const auto& entry : m_fonts) {
    if (bRemove) RemoveFont(entry.get());
    Release(entry->dwBytesSent);
  }
  m_fonts.clear();
  m_pCurrentFont = m_pDownloadFont = m_pLastFoundFont = nullptr;
  return 1;
}

INT CBasePrinter::CountGlyphsToDownload(CApiObjFont* pFont, DWORD cCodes, const WORD* pCodes) {
  CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  if (!pEntry || pEntry->IsDeviceFont() || !pCodes) return 0;
  if (m_seen.empty()) {
    try {
      m_seen.assign(65536 / 32, 0);
    } catch (const std::bad_alloc&) {
      return static_cast<INT>(cCodes);
    }
  }
  const bool bSkipZero = !pEntry->IsDoubleByte();
  INT nCount = 0;
  for (DWORD i = 0; i < cCodes; ++i) {
    const WORD w = pCodes[i];
    if (w == 0 && bSkipZero) continue;
    DWORD& word = m_seen[w >> 5];
    const DWORD mask = 1u << (w & 31);
    if (word & mask) continue;
    word |= mask;
    if (!pEntry->IsGlyphDownloaded(w)) ++nCount;
  }
  for (DWORD i = 0; i < cCodes; ++i) m_seen[pCodes[i] >> 5] = 0;
  return nCount;
}

INT CBasePrinter::GetDownloadCharCode(const CDownloadFont* pEntry, WORD wCode, BYTE* pOut) {
  if (!pEntry || !pOut) return 0;
  if (pEntry->IsDoubleByte()) {
    const DWORD q = wCode / 224u;
    // From row 240 on, q + 16 would wrap below 128, and the printer would read
    // that byte as a character of its own and the trail byte as the lead of
    // the next one (swallowing an escape that follows). Those codes (0xD200
    // on) go as themselves: their high byte is a lead byte.
    if (q >= 240) {
      pOut[0] = static_cast<BYTE>(wCode >> 8);
      pOut[1] = static_cast<BYTE>(wCode & 0xFF);
      return 2;
    }
    pOut[0] = static_cast<BYTE>(q < 128 ? q + 128 : q + 16);
    pOut[1] = static_cast<BYTE>(wCode % 224u + 32);
    return 2;
  }
  if (pEntry->IsDeviceFont()) {
    const WCHAR wc = static_cast<WCHAR>(wCode);
    return WideToMultiByteCP(GetFontCodePage(pEntry), &wc, 1, reinterpret_cast<LPSTR>(pOut), 2);
  }
  BYTE bBlock = 0, bIndex = 0;
  pEntry->GetGlyphCode(wCode, &bBlock, &bIndex);
  const DWORD c = bBlock * 256u + bIndex;
  pOut[0] = static_cast<BYTE>(c / 224u + 128);
  pOut[1] = static_cast<BYTE>(c % 224u + 32);
  return 2;
}

UINT CBasePrinter::GetCharsetCodePage(DWORD dwCharSet) {
  switch (dwCharSet) {
    case 2: return 42;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 162: return 1254;
    case 163: return 1258;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 866;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252;
  }
}

UINT CBasePrinter::GetFontCodePage(const CDownloadFont* pEntry) {
  return pEntry ? GetCharsetCodePage(pEntry->dwCharSet) : 1252;
}

UINT CBasePrinter::GetFontCodePage(CApiObjFont* pFont) {
  const FontDescription* pDesc = DescriptionOf(pFont);
  return pDesc ? GetCharsetCodePage(pDesc->bCharSet) : 1252;
}

UINT CBasePrinter::GetTextCodePage(const CDownloadFont* pEntry) {
  const UINT uCodePage = GetFontCodePage(pEntry);
  return uCodePage == 42 ? 1252 : uCodePage;
}

INT CBasePrinter::WideToMultiByteCP(UINT uCodePage, LPCWSTR pszWide, INT cchWide, LPSTR pOut, INT cbOut) {
  if (!pszWide || !pOut || cbOut <= 0) return 0;
  if (uCodePage != 42) return WideCharToMultiByte(uCodePage, 0, pszWide, cchWide, pOut, cbOut, nullptr, nullptr);
  INT n = 0;
  if (cchWide < 0) {
    // Up to and with the terminating zero.
    while (n < cbOut) {
      pOut[n] = static_cast<char>(pszWide[n] & 0xFF);
      if (pszWide[n++] == 0) break;
    }
    return n;
  }
  for (; n < cchWide && n < cbOut; ++n) pOut[n] = static_cast<char>(pszWide[n] & 0xFF);
  return n;
}

// ---------------------------------------------------------------------------
// CBasePrinter: patterns

void CBasePrinter::DropPendingPattern() {
  if (!m_pPendingPattern) return;
  for (size_t i = m_patterns.size(); i-- > 0;) {
    if (m_patterns[i].get() != m_pPendingPattern) continue;
    if (m_pLastPattern == m_pPendingPattern) m_pLastPattern = nullptr;
    m_patterns.erase(m_patterns.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  m_pPendingPattern = nullptr;
}

INT CBasePrinter::BeginPattern(const BYTE* pHeader14) { return BeginPatternWithData(pHeader14, 0, nullptr); }

INT CBasePrinter::BeginPatternWithData(const BYTE* pHeader14, WORD cbExtra, const BYTE* pExtra) {
  if (!pHeader14) return 0;
  // A pattern begun and never ended is not kept.
  DropPendingPattern();
  try {
    auto pattern = std::make_unique<CDownloadPattern>();
    std::memcpy(pattern->header, pHeader14, sizeof(pattern->header));
    pattern->dwSize = sizeof(pattern->header);
    if (pExtra) {
      pattern->extra.assign(pExtra, pExtra + cbExtra);
      pattern->bHasExtra = true;
      pattern->dwSize += cbExtra;
    }
    m_patterns.push_back(std::move(pattern));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  m_pPendingPattern = m_patterns.back().get();
  m_pPendingPattern->wDownloadId = static_cast<WORD>(m_patterns.size());
  return 1;
}

INT CBasePrinter::AddPatternData(const BYTE* pChunkHeader12, const BYTE* pData) {
  if (!m_pPendingPattern || !pChunkHeader12) return 0;
  DWORD cbData = 0;
  std::memcpy(&cbData, pChunkHeader12 + 8, sizeof(cbData));
  if (cbData && !pData) return 0;
  const ULONGLONG cbNewSize = static_cast<ULONGLONG>(m_pPendingPattern->dwSize) + cbData + 12;
  if (cbNewSize > 0xFFFFFFFFull) return 0;
  try {
    std::vector<BYTE> chunk(12 + static_cast<size_t>(cbData));
    std::memcpy(chunk.data(), pChunkHeader12, 12);
    if (cbData) std::memcpy(chunk.data() + 12, pData, cbData);
    m_pPendingPattern->chunks.push_back(std::move(chunk));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  m_pPendingPattern->dwSize = static_cast<DWORD>(cbNewSize);
  return 1;
}

INT CBasePrinter::EndPattern() {
  CDownloadPattern* pPending = m_pPendingPattern;
  if (!pPending) return 0;
  pPending->dwComplete = 1;
  pPending->dwHash = HashPattern(pPending);

  for (size_t i = 0; i + 1 < m_patterns.size(); ++i) {
    CDownloadPattern* pCached = m_patterns[i].get();
    if (!ComparePattern(pCached, pPending)) continue;
    pCached->dwUseStamp = m_dwPatternUse++;
    pCached->header[0] = pPending->header[0];
    pCached->header[1] = pPending->header[1];
    m_pLastPattern = pCached;
    DropPendingPattern();
    return 2;
  }

  if (m_patterns.size() > kMaxPatterns) {
    size_t victim = m_patterns.size();
    for (size_t i = 0; i + 1 < m_patterns.size(); ++i) {
      const CDownloadPattern* p = m_patterns[i].get();
      if (p == pPending || p->dwSize == 0) continue;
      if (victim == m_patterns.size() || p->dwUseStamp < m_patterns[victim]->dwUseStamp) victim = i;
    }
    if (victim != m_patterns.size()) {
      CDownloadPattern* pReused = m_patterns[victim].get();
      Release(pReused->dwSize);
      std::memcpy(pReused->header, pPending->header, sizeof(pReused->header));
      pReused->dwHash = pPending->dwHash;
      pReused->dwSize = pPending->dwSize;
      pReused->dwUseStamp = pPending->dwUseStamp;
      pReused->dwComplete = pPending->dwComplete;
      pReused->chunks = std::move(pPending->chunks);
      pReused->extra = std::move(pPending->extra);
      pReused->bHasExtra = pPending->bHasExtra;
      DropPendingPattern();
      m_pPendingPattern = pReused;
      pPending = pReused;
    }
  }

  DownloadPattern(pPending);
  pPending->dwUseStamp = m_dwPatternUse++;
  m_dwMemoryUsed += pPending->dwSize;
  m_pLastPattern = pPending;
  m_pPendingPattern = nullptr;
  return 1;
}

CDownloadPattern* CBasePrinter::FindPattern(WORD wPatternId) {
  if (m_pLastPattern && m_pLastPattern->PatternId() == wPatternId) return m_pLastPattern;
  for (const auto& p : m_patterns) {
    if (p->PatternId() == wPatternId) {
      m_pLastPattern = p.get();
      return m_pLastPattern;
    }
  }
  return nullptr;
}

INT CBasePrinter::SelectPattern(WORD wPatternId) { return FindPattern(wPatternId) ? 2 : 0; }

WORD CBasePrinter::GetPatternDownloadId(WORD wPatternId) {
  const CDownloadPattern* p = FindPattern(wPatternId);
  return p ? p->wDownloadId : 0xFFFF;
}

INT CBasePrinter::ClearPatternCache() {
  if (m_patterns.empty()) return 0;
  for (const auto& p : m_patterns) Release(p->dwSize);
  m_patterns.clear();
  m_pPendingPattern = m_pLastPattern = nullptr;
  return 1;
}

// ---------------------------------------------------------------------------
// CBasePrinter: download state and format of a font

INT CBasePrinter::GetFontDownloadState(CApiObjFont* pFont) {
  const CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  return pEntry && pEntry->dwDownloadState == 2 ? 2 : 0;
}

void CBasePrinter::SetFontDownloadFormat(CApiObjFont* pFont, bool bBitmap) {
  FontDescription* pDesc = pFont ? pFont->GetFontInfo() : nullptr;
  if (!pDesc) return;
  constexpr DWORD kBitmapDownload = 1u << 17;
  constexpr DWORD kOutlineDownload = 1u << 18;
  pDesc->dwFlags &= ~(kBitmapDownload | kOutlineDownload);
  pDesc->dwFlags |= bBitmap ? kBitmapDownload : kOutlineDownload;
}
