// The download caches of a PDL module's printer-stream writer: what the job
// has already sent to the printer's memory. Fonts (with the glyphs sent in
// each and the two-byte codes they were given) and fill patterns.
//
// CBasePrinter is the base of every module's writer. The cache decides when
// a font must go again, hands every downloaded glyph its code and evicts the
// least recently used fonts when the printer's memory budget would be
// exceeded; the pattern cache recognises a pattern already sent and keeps at
// most 300. How a font or pattern is hashed, compared and sent is the
// module's: it supplies the six virtual operations.
//
// One writer per job, used on the job's thread only; nothing here locks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class CApiObjFont;
class CApiPrintJob;
struct FontDescription;

// One cached font.
class CDownloadFont {
 public:
  // Flag bits of dwFlags (copied from the font's description except bit 7).
  static constexpr DWORD kDeviceFont = 1u << 0;
  static constexpr DWORD kDoubleByte = 1u << 3;
  static constexpr DWORD kDownloadStarted = 1u << 7;  // set by the module
  static constexpr DWORD kNewEntry = 1u << 8;
  static constexpr WORD kNoBlock = 0xFFFF;
  // Codes of one font: (block number, index) pairs with index 1-255 and the
  // block number at most kLastCodeBlock, so that every code's lead byte
  // stays within 128-255 (block * 256 + index below 28672).
  static constexpr BYTE kLastCodeBlock = 111;

  CDownloadFont();
  CDownloadFont(const CDownloadFont&) = delete;
  CDownloadFont& operator=(const CDownloadFont&) = delete;

  // Takes the description's fields (flags by the mapping of the cache; the
  // module's own bit 7 is kept).
  void Refresh(const FontDescription& desc);
  bool IsDeviceFont() const { return (dwFlags & kDeviceFont) != 0; }
  bool IsDoubleByte() const { return (dwFlags & kDoubleByte) != 0; }

  // Marks glyph code as sent and counts its bytes; 1, or 0 when no block
  // can be made. Device fonts: 1, nothing changes.
  INT MarkGlyphDownloaded(WORD wCode, DWORD cbBytes);
  // Asked for every character of every run, so kept here to be inlined.
  bool IsGlyphDownloaded(WORD wCode) const {
    if (IsDeviceFont()) return true;
    const BYTE* pBlock = FindBlock(wCode);
    const BYTE bLow = static_cast<BYTE>(wCode & 0xFF);
    return pBlock && (pBlock[kCodeTableSize + bLow / 8] & (1u << (bLow % 8))) != 0;
  }
  // Gives the glyph the next (block, index) pair, which is also marked as
  // sent; 1, or 0 when no block can be made or the font's codes are used
  // up. Device fonts: 1 without a code.
  INT AssignGlyphCode(WORD wCode, DWORD cbBytes, BYTE* pbBlock, BYTE* pbIndex);
  // The same with the pair last handed out (glyphs sharing one character).
  INT AssignCurrentGlyphCode(WORD wCode, DWORD cbBytes, BYTE* pbBlock, BYTE* pbIndex);
  // The glyph's pair; 0 when it has none. Device fonts: 1. Every character
  // of every text run is looked up here: kept inline.
  INT GetGlyphCode(WORD wCode, BYTE* pbBlock, BYTE* pbIndex) const {
    if (IsDeviceFont()) return 1;
    const BYTE* pBlock = FindBlock(wCode);
    const BYTE bLow = static_cast<BYTE>(wCode & 0xFF);
    const BYTE bIndex = pBlock ? pBlock[2 * bLow] : 0;
    const BYTE bBlock = pBlock ? pBlock[2 * bLow + 1] : 0;
    if (pbBlock) *pbBlock = bBlock;
    if (pbIndex) *pbIndex = bIndex;
    return (bIndex || bBlock) ? 1 : 0;
  }

  // What every lookup and eviction reads comes first, within one cache line.
  DWORD dwFlags = kNewEntry;
  DWORD dwHash = 0;             // as the module's HashFont gave it
  DWORD dwFontId = 0;           // compared by the module
  DWORD dwBytesSent = 0;
  DWORD dwUseStamp = 0;
  DWORD dwId = 0;
  DWORD dwDownloadState = 0;    // 2: present in the printer
  DWORD dwDeviceFont = 0;       // device-font number of the description
  DWORD dwCharSet = 0;
  BYTE bBlockCounter = 0;       // code counters, both from 0
  BYTE bIndexCounter = 0;
  INT nOpenSubFont = -1;        // for the module
  INT nLastSubFont = -1;
  FLOAT fPointSize = 0;         // kept for the module's comparison
  LONG lEscapement = 0;         // tenths of a degree, as the description has it
  FLOAT afTransform[6] = {};
  DWORD dwSourceId = 0;
  std::u16string faceName;      // downloadable fonts without a device number only
  std::u16string styleName;

 private:
  // Per group of 256 glyph codes: a 512-byte code table (index, block
  // number per glyph) followed by a 32-byte bitmap of the glyphs sent.
  static constexpr size_t kCodeTableSize = 512;
  static constexpr size_t kBlockSize = kCodeTableSize + 32;
  BYTE* Block(WORD wCode);  // made on first use; null when it cannot be
  const BYTE* FindBlock(WORD wCode) const {
    if (!m_pBlockIndex) return nullptr;
    const WORD wBlock = m_pBlockIndex[wCode >> 8];
    return wBlock == kNoBlock ? nullptr : m_blocks[wBlock].get();
  }
  INT StoreCode(WORD wCode, DWORD cbBytes, BYTE bBlock, BYTE bIndex, BYTE* pbBlock, BYTE* pbIndex);

  // Per group: the number of its block, or kNoBlock; made with the first
  // block so that an entry without glyphs stays small.
  std::unique_ptr<WORD[]> m_pBlockIndex;
  std::vector<std::unique_ptr<BYTE[]>> m_blocks;
};

// One cached pattern: a 14-byte header (its first word the pattern id the
// module looks it up by), the data chunks (12-byte chunk header and data
// each) and an optional extra block.
class CDownloadPattern {
 public:
  std::vector<std::vector<BYTE>> chunks;
  BYTE header[14] = {};
  DWORD dwHash = 0;
  WORD wDownloadId = 0;
  DWORD dwComplete = 0;
  DWORD dwSize = 0;  // header, chunks and extra block
  DWORD dwUseStamp = 0;
  std::vector<BYTE> extra;
  bool bHasExtra = false;

  WORD PatternId() const { return static_cast<WORD>(header[0] | (header[1] << 8)); }
};

class CBasePrinter {
 public:
  static constexpr DWORD kMemoryBudget = 2000000;
  static constexpr DWORD kReserveMargin = 20000;
  static constexpr size_t kMaxFonts = 256;     // one more is held while a new font is added
  static constexpr size_t kMaxPatterns = 300;

  explicit CBasePrinter(CApiPrintJob* pJob = nullptr);
  CBasePrinter(const CBasePrinter&) = delete;
  CBasePrinter& operator=(const CBasePrinter&) = delete;

  // Operations the module's writer supplies, in this order.
  virtual ~CBasePrinter();
  virtual bool ComparePattern(CDownloadPattern* pCached, CDownloadPattern* pPending) = 0;
  virtual bool CompareFont(CDownloadFont* pEntry, DWORD dwHash, CApiObjFont* pFont) = 0;
  virtual void RemoveFont(CDownloadFont* pEntry) = 0;
  virtual DWORD HashFont(CApiObjFont* pFont) = 0;
  virtual DWORD HashPattern(CDownloadPattern* pPending) = 0;
  virtual bool DownloadPattern(CDownloadPattern* pPending) = 0;

  // Font cache.
  // The entry of the font, made when needed; null without a description or
  // when no entry can be made. bKeep: do not evict while adding.
  CDownloadFont* FindOrAddFont(CApiObjFont* pFont, bool bKeep);
  // 2 when the entry already was current, else 0.
  INT SelectFont(CDownloadFont* pEntry);
  // Evicts fonts until a download of cbBytes (and the margin) fits; 1.
  INT ReserveFontMemory(DWORD cbBytes);
  // Counts bytes sent into the download target; 0 without one.
  INT AddFontMemory(DWORD cbBytes);
  INT EvictLeastRecentFont();
  INT ClearFontCache(bool bRemove);
  // How many distinct codes of the run still have to be sent.
  INT CountGlyphsToDownload(CApiObjFont* pFont, DWORD cCodes, const WORD* pCodes);
  // 2 when the font's entry (added when new) is downloaded, else 0.
  INT GetFontDownloadState(CApiObjFont* pFont);
  // Marks the font object for a bitmap (true) or an outline (false) soft
  // font; the font comparison tells the two apart.
  static void SetFontDownloadFormat(CApiObjFont* pFont, bool bBitmap);
  // The bytes the module addresses the glyph by; their count.
  INT GetDownloadCharCode(const CDownloadFont* pEntry, WORD wCode, BYTE* pOut);

  static UINT GetCharsetCodePage(DWORD dwCharSet);
  static UINT GetFontCodePage(const CDownloadFont* pEntry);
  static UINT GetFontCodePage(CApiObjFont* pFont);
  static UINT GetTextCodePage(const CDownloadFont* pEntry);
  // Converts cchWide units (-1: up to the terminator) for a font's code
  // page; code page 42 copies the low bytes. The bytes written.
  static INT WideToMultiByteCP(UINT uCodePage, LPCWSTR pszWide, INT cchWide, LPSTR pOut, INT cbOut);

  // Pattern cache.
  INT BeginPattern(const BYTE* pHeader14);
  INT BeginPatternWithData(const BYTE* pHeader14, WORD cbExtra, const BYTE* pExtra);
  INT AddPatternData(const BYTE* pChunkHeader12, const BYTE* pData);
  // 2 when an equal pattern was cached (nothing sent), 1 when downloaded,
  // 0 when it failed.
  INT EndPattern();
  INT SelectPattern(WORD wPatternId);
  WORD GetPatternDownloadId(WORD wPatternId);
  INT ClearPatternCache();

  size_t FontCount() const { return m_fonts.size(); }
  CDownloadFont* FontAt(size_t i) const { return i < m_fonts.size() ? m_fonts[i].get() : nullptr; }
  size_t PatternCount() const { return m_patterns.size(); }
  CDownloadPattern* PatternAt(size_t i) const { return i < m_patterns.size() ? m_patterns[i].get() : nullptr; }

  CApiPrintJob* m_pPrintJob;
  DWORD m_dwMemoryBudget = kMemoryBudget;
  DWORD m_dwMemoryUsed = 0;
  CDownloadFont* m_pCurrentFont = nullptr;
  CDownloadFont* m_pDownloadFont = nullptr;  // set by the module's download code
  CDownloadFont* m_pLastFoundFont = nullptr;
  DWORD m_dwFontUse = 0;
  DWORD m_dwFontIds = 0;
  CDownloadPattern* m_pPendingPattern = nullptr;
  CDownloadPattern* m_pLastPattern = nullptr;
  DWORD m_dwPatternUse = 0;

 private:
  void Release(DWORD cbBytes);
  CDownloadPattern* FindPattern(WORD wPatternId);
  void DropPendingPattern();

  std::vector<std::unique_ptr<CDownloadFont>> m_fonts;
  std::vector<std::unique_ptr<CDownloadPattern>> m_patterns;
  std::vector<DWORD> m_seen;  // glyph codes met in the current run, 1 bit each
};
