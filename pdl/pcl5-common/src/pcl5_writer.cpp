// The escape protocol, the command buffer, the value caches and the font
// callbacks of the PCL5 command writers.
#include "pdl/pcl5/pcl5_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"

using namespace pcl5;

namespace {

constexpr DWORD kDescDeviceFont = 1u << 0;
constexpr DWORD kDescDoubleByte = 1u << 4;
constexpr DWORD kDescStrikeOut = 1u << 8;
constexpr DWORD kDescBold = 1u << 9;
constexpr DWORD kDescItalic = 1u << 10;
constexpr DWORD kDescSizeSpecific = 1u << 17;
constexpr DWORD kDescSizeIndependent = 1u << 18;
// The entry's copies of the description bits 17, 4, 9 and 10.
constexpr DWORD kEntrySizeSpecific = 1u << 1;
constexpr DWORD kEntryDoubleByte = 1u << 3;
constexpr DWORD kEntryBold = 1u << 5;
constexpr DWORD kEntryItalic = 1u << 6;

size_t Length(LPCWSTR psz) {
  size_t n = 0;
  if (psz)
    while (psz[n]) ++n;
  return n;
}

// Two UTF-16 units read as one little-endian 32-bit word.
DWORD Pair(LPCWSTR p) { return static_cast<DWORD>(static_cast<WORD>(p[0])) | (static_cast<DWORD>(static_cast<WORD>(p[1])) << 16); }

bool SameText(const std::u16string& a, LPCWSTR b) {
  const size_t n = Length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != static_cast<char16_t>(b[i])) return false;
  return true;
}

bool Bit(DWORD value, DWORD mask) { return (value & mask) != 0; }

}  // namespace

size_t FormatPcl5Real(FLOAT f, char (&sz)[32]) {
  double d = static_cast<double>(f);
  if (!std::isfinite(d)) d = 0.0;
  if (d > 2147483647.0) d = 2147483647.0;
  if (d < -2147483648.0) d = -2147483648.0;
  const long long whole = static_cast<long long>(d);
  const int n = static_cast<double>(whole) == d ? std::snprintf(sz, sizeof sz, "%lld", whole)
                                                : std::snprintf(sz, sizeof sz, "%f", d);
  return n > 0 && static_cast<size_t>(n) < sizeof sz ? static_cast<size_t>(n) : 0;
}

CPcl5Writer::CPcl5Writer(CApiPrintJob* pJob) : CBasePrinter(pJob), m_softFontIdUsed(kLastSoftFontId - kFirstSoftFontId + 1u) {}

CPcl5Writer::~CPcl5Writer() {
  // Bytes still held are dropped; the caches go with the base.
  ClearPatternCache();
}

// ---------------------------------------------------------------------------
// Buffer and escapes

bool CPcl5Writer::WriteToJob(const void* p, DWORD cb) {
  if (!m_pPrintJob || !p || !cb) return true;
  if (m_bOutputFailed) return false;
  if (m_pPrintJob->WritePrinterData(p, cb)) return true;
  m_bOutputFailed = true;
  DebugPrint(" *** CPcl5Writer::WriteToJob(): the job did not take %u bytes; nothing more is sent\n",
             static_cast<unsigned>(cb));
  return false;
}

bool CPcl5Writer::FlushBuffer() {
  if (m_pBufPos == m_abBuf) return !m_bOutputFailed;
  const bool bOk = WriteToJob(m_abBuf, static_cast<DWORD>(m_pBufPos - m_abBuf));
  m_pBufPos = m_abBuf;
  return bOk;
}

void CPcl5Writer::Put(const void* p, size_t cb) {
  if (!p || !cb) return;
  if (cb > kBufferSize - Buffered()) FlushBuffer();
  if (cb > kBufferSize) {
    WriteToJob(p, static_cast<DWORD>(cb));
    return;
  }
  std::memcpy(m_pBufPos, p, cb);
  m_pBufPos += cb;
}

void CPcl5Writer::PutText(const char* psz) {
  if (psz) Put(psz, std::strlen(psz));
}

void CPcl5Writer::PutInt(long long n) {
  char sz[24];
  const int cch = std::snprintf(sz, sizeof sz, "%lld", n);
  if (cch > 0) Put(sz, static_cast<size_t>(cch));
}

void CPcl5Writer::PutUnsigned(unsigned long long n) {
  char sz[24];
  const int cch = std::snprintf(sz, sizeof sz, "%llu", n);
  if (cch > 0) Put(sz, static_cast<size_t>(cch));
}

void CPcl5Writer::PutRealText(FLOAT f) {
  char sz[32];
  Put(sz, FormatPcl5Real(f, sz));
}

bool CPcl5Writer::WriteDirect(const void* p, DWORD cb) {
  FlushTerminator();
  const bool bFlushed = FlushBuffer();
  return WriteToJob(p, cb) && bFlushed;
}

void CPcl5Writer::WriteEscapePrefix(WORD wGroup) {
  const BYTE prefix[3] = {0x1B, static_cast<BYTE>(wGroup & 0xFF), static_cast<BYTE>(wGroup >> 8)};
  Put(prefix, prefix[2] ? 3 : 2);
}

void CPcl5Writer::BeginEscape(WORD wGroup) {
  LeaveHpglMode();
  if (Buffered() > kFlushThreshold) FlushBuffer();
  if (m_chPendingTerm && m_wPendingGroup == wGroup) {
    const char chLower = static_cast<char>(m_chPendingTerm | 0x20);
    Put(&chLower, 1);
    m_chPendingTerm = 0;
    return;
  }
  FlushTerminator();
  WriteEscapePrefix(wGroup);
  m_wPendingGroup = wGroup;
}

INT CPcl5Writer::FlushTerminator() {
  if (!m_chPendingTerm) return 0;
  Put(&m_chPendingTerm, 1);
  m_chPendingTerm = 0;
  FlushBuffer();
  return 1;
}

void CPcl5Writer::Escape(WORD wGroup, INT nValue, char chTerm) {
  BeginEscape(wGroup);
  PutInt(nValue);
  m_chPendingTerm = chTerm;
}

void CPcl5Writer::EscapeReal(WORD wGroup, FLOAT fValue, char chTerm) {
  BeginEscape(wGroup);
  PutRealText(fValue);
  m_chPendingTerm = chTerm;
}

void CPcl5Writer::EscapeNoValue(WORD wGroup, char chTerm) {
  BeginEscape(wGroup);
  m_chPendingTerm = chTerm;
}

// ---------------------------------------------------------------------------
// HP-GL/2 context

void CPcl5Writer::EnterHpglMode() {
  if (m_bHpglMode) return;
  FlushTerminator();
  Put("\x1B%1B", 4);
  m_bHpglMode = 1;
  m_bPendingPE = 0;
  m_nHpglState = 0;
  m_bPenDown = 0;
  OnEnteredHpglMode();
}

void CPcl5Writer::LeaveHpglMode() {
  if (!m_bHpglMode) return;
  EndHpglCommand();
  Put("\x1B%1A", 4);
  m_bHpglMode = 0;
  m_chPendingTerm = 0;
  OnLeftHpglMode();
}

INT CPcl5Writer::EndHpglCommand() {
  if (!m_nHpglState) return 0;
  Put(";", 1);
  m_bPendingPE = 0;
  m_nHpglState = 0;
  FlushBuffer();
  return 1;
}

// ---------------------------------------------------------------------------
// Caches

bool CPcl5Writer::UpdateReal(FLOAT& word, FLOAT value) {
  // Compared bit for bit as floats: a value that is not a number always
  // differs.
  if (word == value) return false;
  word = value;
  return value != kUnsetReal;
}

void CPcl5Writer::ResetAllCaches() {
  ResetJobCaches();
  ResetStateCaches();
}

void CPcl5Writer::ResetJobCaches() {
  m_nCopies = m_nDuplex = m_nLeftOffset = m_nTopOffset = m_nPageSide = m_nOutputBin = kUnset;
}

void CPcl5Writer::ResetStateCaches() {
  m_nUnitsPerInch = 300;
  m_nMediaType = m_nPaperSource = m_nPageSize = m_nOrientation = m_nPrintDirection = kUnset;
  m_nTopMargin = m_nTextLength = m_nLeftMargin = m_nRightMargin = m_nHmi = m_nVmi = kUnset;
  m_ptCurrent = {kUnset, kUnset};
  m_bRasterOpen = false;
  m_nSpacing = kUnset;
  m_fHeight = m_fPitch = kUnsetReal;
  m_nStyle = m_nStrokeWeight = m_nTypeface = m_nEscapement = m_nTextPath = kUnset;
  m_nRasterResolution = m_nRasterPresentation = m_nCompression = m_nRasterHeight = m_nRasterWidth = kUnset;
  m_nDestHeight = m_nDestWidth = m_nScaleAlgorithm = kUnset;
  m_nPatternType = m_nSourceTransparency = m_nPatternTransparency = m_nLogicalOperation = kUnset;
  m_nRectWidth = m_nRectHeight = m_nPatternNumber = m_nPatternId = m_nPatternReference = kUnset;
  m_nPlotWidth = m_nPlotHeight = m_nFrameWidth = m_nFrameHeight = m_nPixelPlacement = kUnset;
  m_bPenDown = m_bRelativeInput = m_bPolygonMode = m_bSavedPenDown = 0;
  m_ptPolygonStart = {kUnset, kUnset};
  m_nLineType = 9;
  m_fPatternLength = 4.0f;
  m_nLineTypeMode = 0;
  m_nLineEnd = 1;
  m_nLineJoin = 1;
  m_nMiterLimit = 5;
  m_nPenWidthUnit = 0;
  m_nPen = kUnset;
  m_nFillType = 1;
  m_nFillOption1 = m_nFillOption2 = kUnset;
  m_nScreenType = 0;
  m_nScreenOption = kUnset;
  for (INT& n : m_anInputWindow) n = kUnset;
  for (INT& n : m_anAnchorCorner) n = kUnset;
  for (INT& n : m_anInputP1P2) n = kUnset;
  m_nTransparencyMode = kUnset;
  m_bLabelTerm = kDefaultLabelTerminator;
  m_nKeyPaper = m_nKeyOrientation = m_nKeySource = m_nKeyMedia = m_nKeyPageFlag = kUnset;
  m_pCurrentFont = m_pDownloadFont = m_pLastFoundFont = nullptr;
}

WORD CPcl5Writer::GetPatternId(WORD wPatternNumber) {
  if (wPatternNumber <= 100) return wPatternNumber;
  return GetPatternDownloadId(wPatternNumber);
}

// ---------------------------------------------------------------------------
// Font callbacks

DWORD CPcl5Writer::HashFont(CApiObjFont* pFont) {
  const FontDescription* a = pFont ? pFont->GetFontInfo() : nullptr;
  if (!a) return 0;
  if (Bit(a->dwFlags, kDescDeviceFont)) return a->dwDeviceFace;
  const size_t l = Length(a->pszFamilyName);
  const size_t m = Length(a->pszStyleName);
  DWORD h = 0;
  if (l > 2) h ^= Pair(a->pszFamilyName) ^ Pair(a->pszFamilyName + l - 2);
  if (m > 2) h ^= Pair(a->pszStyleName) << 8;
  if (Bit(a->dwFlags, kDescDoubleByte)) h += 1;
  DWORD e = 0;
  if (Bit(a->dwFlags, kDescSizeSpecific)) {
    // A size whose product does not fit an integer hashes as 0.
    const double size = static_cast<double>(a->fPointSize) * 600.0;
    if (std::isfinite(size) && std::fabs(size) < 2147483648.0) h ^= static_cast<DWORD>(static_cast<INT>(size));
    if (Bit(a->dwFlags, kDescBold)) e += 0x40;
    if (Bit(a->dwFlags, kDescItalic)) e += 0x80;
    if (Bit(a->dwFlags, kDescStrikeOut)) e += 0x80;
  }
  h ^= (e + static_cast<DWORD>(l)) * 0x555u + 0x11110421u;
  return h;
}

bool CPcl5Writer::CompareFont(CDownloadFont* pEntry, DWORD dwHash, CApiObjFont* pFont) {
  const FontDescription* a = pFont ? pFont->GetFontInfo() : nullptr;
  if (!pEntry || !a) return false;
  if (pEntry->dwHash != dwHash) return false;
  const bool bDevice = Bit(a->dwFlags, kDescDeviceFont);
  if (pEntry->IsDeviceFont() != bDevice) return false;
  if (bDevice) return pEntry->dwDeviceFont == a->dwDeviceFace && pEntry->lEscapement == a->lEscapement;
  if (Bit(a->dwFlags, kDescSizeSpecific) != Bit(pEntry->dwFlags, kEntrySizeSpecific)) return false;
  // The cache keeps no names for a description holding a device-font
  // number (with or without the device-font flag): compare as it keeps them.
  if (a->dwDeviceFace != 0) {
    if (!pEntry->faceName.empty() || !pEntry->styleName.empty() || pEntry->dwDeviceFont != a->dwDeviceFace)
      return false;
  } else if (!SameText(pEntry->faceName, a->pszFaceName) || !SameText(pEntry->styleName, a->pszStyleName)) {
    return false;
  }
  if (Bit(a->dwFlags, kDescDoubleByte) != Bit(pEntry->dwFlags, kEntryDoubleByte)) return false;
  if (pEntry->dwSourceId != a->dwTtfId) return false;
  if (Bit(a->dwFlags, kDescSizeIndependent)) return true;
  if (!(pEntry->fPointSize == a->fPointSize)) return false;
  if (Bit(a->dwFlags, kDescBold) != Bit(pEntry->dwFlags, kEntryBold) ||
      Bit(a->dwFlags, kDescItalic) != Bit(pEntry->dwFlags, kEntryItalic))
    return false;
  const FLOAT xform[6] = {a->xform.eM11, a->xform.eM12, a->xform.eM21, a->xform.eM22, a->xform.eDx, a->xform.eDy};
  for (int i = 0; i < 6; ++i)
    if (!(pEntry->afTransform[i] == xform[i])) return false;
  return true;
}

void CPcl5Writer::RemoveFont(CDownloadFont* pEntry) { DeleteSoftFont(pEntry); }

WORD CPcl5Writer::GetSoftFontId(const CDownloadFont* pEntry) {
  if (!pEntry) return 0;
  const auto it = m_softFontIds.find(pEntry->dwId);
  if (it != m_softFontIds.end()) return it->second;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < m_softFontIdUsed.size(); ++i) {
      if (m_softFontIdUsed[i]) continue;
      m_softFontIdUsed[i] = true;
      const WORD wId = static_cast<WORD>(kFirstSoftFontId + i);
      m_softFontIds[pEntry->dwId] = wId;
      return wId;
    }
    // Every id taken: the ids of entries the cache dropped without a
    // deletion are free again.
    for (auto at = m_softFontIds.begin(); at != m_softFontIds.end();) {
      bool bHeld = false;
      for (size_t i = 0; i < FontCount() && !bHeld; ++i) bHeld = FontAt(i)->dwId == at->first;
      if (bHeld) {
        ++at;
      } else {
        m_softFontIdUsed[at->second - kFirstSoftFontId] = false;
        at = m_softFontIds.erase(at);
      }
    }
  }
  return 0;
}

INT CPcl5Writer::DeleteSoftFont(const CDownloadFont* pEntry) {
  const WORD wId = GetSoftFontId(pEntry);
  if (!wId) return 0;
  Escape(kGroupStarC, wId, 'D');
  Escape(kGroupStarC, 2, 'F');
  m_softFontIdUsed[wId - kFirstSoftFontId] = false;
  m_softFontIds.erase(pEntry->dwId);
  return 1;
}

// ---------------------------------------------------------------------------
// Pattern entries

DWORD CPcl5Writer::HashPatternChunks(DWORD h, const CDownloadPattern* pEntry) {
  for (const std::vector<BYTE>& chunk : pEntry->chunks) {
    DWORD s = 0;
    for (size_t i = 12; i < chunk.size(); ++i) {
      const DWORD b = chunk[i];
      h ^= b << (s % 32);
      h += b;
      s += 7;
    }
  }
  return h;
}

bool CPcl5Writer::SamePatternChunks(const CDownloadPattern* a, const CDownloadPattern* b) {
  if (a->chunks.size() != b->chunks.size()) return false;
  for (size_t i = 0; i < a->chunks.size(); ++i) {
    const std::vector<BYTE>& x = a->chunks[i];
    const std::vector<BYTE>& y = b->chunks[i];
    if (x.size() != y.size()) return false;
    if (x.size() > 12 && std::memcmp(x.data() + 12, y.data() + 12, x.size() - 12) != 0) return false;
  }
  return true;
}

size_t CPcl5Writer::FirstChunkBytes(const CDownloadPattern* pEntry, const BYTE** ppData) {
  *ppData = nullptr;
  if (pEntry->chunks.empty() || pEntry->chunks[0].size() < 12) return 0;
  *ppData = pEntry->chunks[0].data() + 12;
  return pEntry->chunks[0].size() - 12;
}

WORD CPcl5Writer::HeaderWord(const CDownloadPattern* pEntry, size_t at) {
  return static_cast<WORD>(pEntry->header[at] | (pEntry->header[at + 1] << 8));
}

bool CPcl5Writer::SendPatternDefinition(const BYTE* pHeader, size_t cbHeader, const BYTE* pData, size_t cbData) {
  if (cbHeader + cbData > 0xFFFF) return false;
  Escape(kGroupStarC, static_cast<INT>(cbHeader + cbData), 'W');
  FlushTerminator();
  const bool bFlushed = FlushBuffer();
  return WriteToJob(pHeader, static_cast<DWORD>(cbHeader)) && WriteToJob(pData, static_cast<DWORD>(cbData)) && bFlushed;
}
