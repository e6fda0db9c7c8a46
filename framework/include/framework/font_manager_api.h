// The glyph and font-metrics service of one font of a print job, as the
// PDL modules and the render module see it: glyph outlines and rendered
// glyph bitmaps, TrueType tables and glyphs, vertical substitutes, widths,
// text metrics, code pages and character sets.
//
// Modules built separately call these operations by their position in the
// table of virtual operations, so the order below is a contract: never
// insert, remove or reorder an entry. (Itanium C++ ABI: the virtual
// destructor takes two entries, so SetFont sits at entry 2.)
//
// Codes are 16-bit: characters, or glyph indices for a font of glyph-index
// text. Table tags are 32-bit values whose four bytes in memory spell the
// tag (TtfTag). An operation that fails answers 0 unless said otherwise.
#pragma once

#include "platform/types.h"
#include "platform/wingdi.h"

class CApiObjFont;

class CApiFontManager {
 public:
  CApiFontManager(const CApiFontManager&) = delete;
  CApiFontManager& operator=(const CApiFontManager&) = delete;
  /*  0 */ virtual ~CApiFontManager() = default;
  /*  1 */ virtual CApiFontManager* SetFont(CApiObjFont* pFont) = 0;
  /*  2 */ virtual CApiFontManager* ResetUsedChars() = 0;
  // Drops the characters already seen from the zero-terminated text, adds
  // the others to the set and answers how many remain.
  /*  3 */ virtual INT FilterNewChars(LPWSTR pszText, INT nUnused) = 0;
  // Largest buffer one glyph of the codes needs, plus 100.
  /*  4 */ virtual DWORD GetMaxGlyphBufferSize(const WORD* pCodes, DWORD dwCount, UINT uFormat) = 0;
  /*  5 */ virtual DWORD GetMaxGlyphOutlineSize(const WORD* pszCodes, const MAT2* pMatrix, UINT uFormat) = 0;
  /*  6 */ virtual DWORD GetMaxStoredGlyphSize(const WORD* pszGlyphIds, INT nUnused) = 0;
  /*  7 */ virtual DWORD GetMaxGlyphDataSize(const WORD* pCodes, DWORD dwCount, INT nVertical) = 0;
  // Under the identity matrix, with a rendered bitmap where GDI has none;
  // the size, or GDI_ERROR.
  /*  8 */ virtual DWORD GetGlyphOutline(WORD wCode, void* pBuffer, DWORD cbBuffer, GLYPHMETRICS* pMetrics,
                                        UINT uFormat) = 0;
  /*  9 */ virtual DWORD GetGlyphOutline(WORD wCode, void* pBuffer, DWORD cbBuffer, GLYPHMETRICS* pMetrics,
                                        const MAT2* pMatrix, UINT uFormat) = 0;
  // The glyph drawn into a 1-bpp bitmap, cropped to its ink (ink 1), rows
  // a multiple of 4 bytes; answers the cropped byte count.
  /* 10 */ virtual DWORD GetGlyphOutline(WORD wCode, void* pBuffer, DWORD cbBuffer, GLYPHMETRICS* pMetrics) = 0;
  // The glyph's 'glyf' bytes (of its vertical substitute for nVertical 1).
  /* 11 */ virtual DWORD GetGlyphData(WORD wCode, INT nVertical, void* pBuffer) = 0;
  /* 12 */ virtual DWORD GetStoredGlyphData(WORD wGlyphId, void* pBuffer) = 0;
  /* 13 */ virtual WORD GetGlyphIndex(WORD wCode) = 0;
  /* 14 */ virtual WORD GetVerticalGlyph(WORD wGlyph) = 0;
  // Bytes of a table from the offset; with length 0 the table's size.
  /* 15 */ virtual DWORD GetFontData(DWORD dwTag, DWORD dwOffset, void* pBuffer, DWORD cbLength) = 0;
  /* 16 */ virtual TEXTMETRICW* GetTextMetricW() = 0;
  /* 17 */ virtual TEXTMETRICA* GetTextMetricA() = 0;
  /* 18 */ virtual UINT GetTextAlign() = 0;
  /* 19 */ virtual BOOL GetCharABCWidths(WORD wFirst, WORD wLast, ABC* pWidths) = 0;
  /* 20 */ virtual DWORD GetCharWidth(WORD wFirst, WORD wLast, INT* pWidths) = 0;
  /* 21 */ virtual BOOL GetCharWidthFloat(WORD wFirst, WORD wLast, FLOAT* pWidths) = 0;
  /* 22 */ virtual DWORD GetKerningPairs(DWORD dwPairs, KERNINGPAIR* pPairs) = 0;
  /* 23 */ virtual UINT GetOutlineTextMetricsW(UINT cbSize, OUTLINETEXTMETRICW* pMetrics) = 0;
  /* 24 */ virtual UINT GetOutlineTextMetricsA(UINT cbSize, OUTLINETEXTMETRICA* pMetrics) = 0;
  // GCP_ERROR when there is no font handle or DC.
  /* 25 */ virtual DWORD GetFontLanguageInfo() = 0;
  /* 26 */ virtual INT GetTextFaceW(INT nCount, LPWSTR pszFace) = 0;
  /* 27 */ virtual INT GetTextFaceA(INT nCount, LPSTR pszFace) = 0;
  /* 28 */ virtual UINT GetFontCodePage() = 0;
  /* 29 */ virtual UINT GetCharsetCodePage(WORD wUnused) = 0;
  /* 30 */ virtual UINT GetFontCharset() = 0;
  /* 31 */ virtual DWORD GetSfntVersion() = 0;
  /* 32 */ virtual bool IsOverstrikeBold() = 0;
  /* 33 */ virtual bool IsRotatedOverstrikeBold() = 0;
  // The text drawn into one 1-bpp bitmap; with a null buffer the bytes the
  // uncropped bitmap needs.
  /* 34 */ virtual DWORD GetGlyphBitmapSub(LPCWSTR pszText, WORD wCount, void* pBuffer, DWORD cbBuffer,
                                          GLYPHMETRICS* pMetrics) = 0;

 protected:
  CApiFontManager() = default;
};
