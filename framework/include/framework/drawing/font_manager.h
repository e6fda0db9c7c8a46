// CFontManager: the glyph and metrics service of one font object. All GDI
// work happens in the memory DC shared by the job's fonts (the printer-data
// object's), where the manager leaves its font selected. On the ANSI
// platform (GetPlatform 3) it uses the ANSI GDI calls and converts
// characters to the font's code page first. TrueType tables and glyphs come
// from the font's TrueType object (the records the capture carried), and
// every read stays inside the table it reads.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "framework/font_manager_api.h"
#include "platform/types.h"
#include "platform/wingdi.h"

class CApiPrinterData;
struct FontDescription;

class CFontManager : public CApiFontManager {
 public:
  CFontManager() = default;
  explicit CFontManager(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}
  ~CFontManager() override = default;

  CApiFontManager* SetFont(CApiObjFont* pFont) override;
  CApiFontManager* ResetUsedChars() override;
  INT FilterNewChars(LPWSTR pszText, INT nUnused) override;
  DWORD GetMaxGlyphBufferSize(const WORD* pCodes, DWORD dwCount, UINT uFormat) override;
  DWORD GetMaxGlyphOutlineSize(const WORD* pszCodes, const MAT2* pMatrix, UINT uFormat) override;
  DWORD GetMaxStoredGlyphSize(const WORD* pszGlyphIds, INT nUnused) override;
  DWORD GetMaxGlyphDataSize(const WORD* pCodes, DWORD dwCount, INT nVertical) override;
  DWORD GetGlyphOutline(WORD wCode, void* pBuffer, DWORD cbBuffer, GLYPHMETRICS* pMetrics, UINT uFormat) override;
  DWORD GetGlyphOutline(WORD wCode, void* pBuffer, DWORD cbBuffer, GLYPHMETRICS* pMetrics, const MAT2* pMatrix,
                        UINT uFormat) override;
  DWORD GetGlyphOutline(WORD wCode, void* pBuffer, DWORD cbBuffer, GLYPHMETRICS* pMetrics) override;
  DWORD GetGlyphData(WORD wCode, INT nVertical, void* pBuffer) override;
  DWORD GetStoredGlyphData(WORD wGlyphId, void* pBuffer) override;
  WORD GetGlyphIndex(WORD wCode) override;
  WORD GetVerticalGlyph(WORD wGlyph) override;
  DWORD GetFontData(DWORD dwTag, DWORD dwOffset, void* pBuffer, DWORD cbLength) override;
  TEXTMETRICW* GetTextMetricW() override;
  TEXTMETRICA* GetTextMetricA() override;
  UINT GetTextAlign() override;
  BOOL GetCharABCWidths(WORD wFirst, WORD wLast, ABC* pWidths) override;
  DWORD GetCharWidth(WORD wFirst, WORD wLast, INT* pWidths) override;
  BOOL GetCharWidthFloat(WORD wFirst, WORD wLast, FLOAT* pWidths) override;
  DWORD GetKerningPairs(DWORD dwPairs, KERNINGPAIR* pPairs) override;
  UINT GetOutlineTextMetricsW(UINT cbSize, OUTLINETEXTMETRICW* pMetrics) override;
  UINT GetOutlineTextMetricsA(UINT cbSize, OUTLINETEXTMETRICA* pMetrics) override;
  DWORD GetFontLanguageInfo() override;
  INT GetTextFaceW(INT nCount, LPWSTR pszFace) override;
  INT GetTextFaceA(INT nCount, LPSTR pszFace) override;
  UINT GetFontCodePage() override;
  UINT GetCharsetCodePage(WORD wUnused) override;
  UINT GetFontCharset() override;
  DWORD GetSfntVersion() override;
  bool IsOverstrikeBold() override { return false; }
  bool IsRotatedOverstrikeBold() override;
  DWORD GetGlyphBitmapSub(LPCWSTR pszText, WORD wCount, void* pBuffer, DWORD cbBuffer,
                          GLYPHMETRICS* pMetrics) override;

  // Fetches the font object's GDI font once (none for a device font).
  void RealizeCurrentFont();
  // The font object deletes its GDI font: the handle is no longer used.
  void DropFontHandle() { m_hFont = nullptr; }
  // Narrows the bitmap (rows of b bytes, h rows, paper 0xFF) to its ink and
  // moves it to the front with rows a multiple of 4 bytes; adjusts the
  // metrics; answers the kept byte count (4 for a bitmap without ink).
  static DWORD CropGlyphBitmap(BYTE* pBits, DWORD cbRow, DWORD dwRows, GLYPHMETRICS* pMetrics);

 private:
  FontDescription* Desc() const;
  DWORD Flags() const;
  bool IsAnsi() const;
  // The shared DC with the font selected, after RealizeCurrentFont; null
  // without a font handle, printer data or DC.
  HDC FontDC();
  // The code GDI's ANSI calls take for a code (glyph-index flag in *pFormat).
  WORD AnsiCode(WORD wCode, UINT* pFormat, bool bMapSjisBlock, bool bKeepCodeOne);
  DWORD MeasureOutline(HDC hdc, WORD wCode, const MAT2* pMatrix, UINT uFormat, bool bMapSjisBlock);
  DWORD BitmapEstimate(HDC hdc, const WORD* pCodes, DWORD dwCount, bool bFactors);
  bool TextExtent(LONG* plWidth, LONG* plHeight, LONG* plAscent);
  // The rendered-bitmap forms: a glyph (pszText null) or a text.
  DWORD RenderGlyph(WORD wCode, LPCWSTR pszText, WORD wCount, void* pBuffer, DWORD cbBuffer,
                    GLYPHMETRICS* pMetrics);
  void DrawGlyph(HDC hdc, LONG x, LONG y, WORD wCode, UINT uOptions);
  bool ReadTable(DWORD dwTag, std::vector<BYTE>* pTable);

  CApiObjFont* m_pFont = nullptr;
  std::unique_ptr<TEXTMETRICA> m_pTextMetricA;
  std::unique_ptr<TEXTMETRICW> m_pTextMetricW;
  HFONT m_hFont = nullptr;
  std::vector<std::array<WCHAR, 64>> m_usedChars;
  INT m_nLastBlockCount = 0;
  CApiPrinterData* m_pPrinterData = nullptr;
};
