// CPSFont: the font-downloader base of the PostScript-compatible emitter.
// It holds the job the emitter writes to and the one line buffer in which
// every operation of the emitter formats its output, a line at a time,
// before handing the line with its length to the job.
//
// It makes the fonts of text runs available to the printer: bitmap glyphs
// as Type 3 characters, outline glyphs as Type 42 glyph data taken from the
// TrueType font or as Type 1 charstrings built from the glyph outlines, and
// whole Type 1 font files in segment form. The operator writer
// (CTpdlPrinter) names the fonts, keeps the download cache and writes the
// font dictionaries; CPSFont gathers and converts the glyph data.
//
// Glyph outlines, glyph images, TrueType tables and font files come from the
// application: every read stays inside the bytes held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

class CApiPrintJob;
class CApiObjFont;
class CApiFontManager;
class CTpdlPrinter;
struct FontDescription;
struct GlyphHeader;
struct TextOutEvent;

class CPSFont {
 public:
  // Bytes of the line buffer.
  static constexpr size_t kLineBufferSize = 520;
  // Results of DownloadFont.
  static constexpr INT kDownloadedType1 = 2;
  static constexpr INT kDownloadedOther = 3;  // bitmaps or Type 42
  // Composite glyphs: components followed at most this deep.
  static constexpr int kMaxComponentDepth = 8;
  // Charstring operators (an escaped operator is 12 x 256 + its code).
  enum CharStringOp : INT {
    kOpBegin = -1,  // starts a charstring: the four leading bytes
    kOpVMoveTo = 4,
    kOpRLineTo = 5,
    kOpHLineTo = 6,
    kOpVLineTo = 7,
    kOpRRCurveTo = 8,
    kOpClosePath = 9,
    kOpHsbw = 13,
    kOpEndChar = 14,
    kOpRMoveTo = 21,
    kOpHMoveTo = 22,
    kOpVHCurveTo = 30,
    kOpHVCurveTo = 31,
    kOpSbw = 12 * 256 + 7,
  };
  // Per-character metrics of a Type 1 character (outline units).
  struct Type1Metrics {
    INT lLeftOffset = 0;
    SHORT sAdvanceX = 0;
    SHORT sAdvanceY = 0;
  };

  CPSFont() = default;
  virtual ~CPSFont() = default;
  CPSFont(const CPSFont&) = delete;
  CPSFont& operator=(const CPSFont&) = delete;

  // The job the lines go to (the emitter's SetPrintJob passes it on).
  void SetFontJob(CApiPrintJob* pJob) { m_pFontJob = pJob; }
  CApiPrintJob* GetFontJob() const { return m_pFontJob; }

  // Downloads the run's font: nOutline 0 as bitmaps, 1 as outlines (Type 42
  // or Type 1 by the job's TrueType option and the font). pBuffer holds at
  // least count + 2 units. pCodes (whole-font downloads only) lists the
  // codes, zero-terminated. kDownloadedType1 after a Type 1 download, else
  // kDownloadedOther.
  INT DownloadFont(CTpdlPrinter* pPrinter, WCHAR* pBuffer, const TextOutEvent* pText, INT nOutline,
                   const WORD* pCodes);
  INT DownloadType3Font(CTpdlPrinter* pPrinter, WCHAR* pBuffer, const TextOutEvent* pText, const WORD* pCodes);
  INT DownloadType42Font(CTpdlPrinter* pPrinter, WCHAR* pBuffer, const TextOutEvent* pText, const WORD* pCodes);
  INT DownloadType1Font(CTpdlPrinter* pPrinter, WCHAR* pBuffer, const TextOutEvent* pText, const WORD* pCodes);
  // One bitmap character: the glyph image of pHeader (1 bit a pixel, rows
  // of whole bytes, cbBits bytes held), scaled by fScale.
  void DownloadType3Char(CTpdlPrinter* pPrinter, const GlyphHeader* pHeader, const BYTE* pBits, DWORD cbBits,
                         WORD wCode, FLOAT fScale);
  // One Type 42 glyph; in text output (bWholeFont false) the components of
  // a composite glyph that are not downloaded yet follow, each glyph once.
  void DownloadType42Glyph(CTpdlPrinter* pPrinter, const BYTE* pData, INT cbData, WORD wGlyph, CApiObjFont* pFont,
                           INT nStrings, bool bWholeFont);
  // A Type 1 font file in segment form: text segments with their line ends
  // made LF, binary segments in hexadecimal. 1 when sent to its end segment,
  // 0 on a format error (what was passed on stays sent).
  INT DownloadType1FontFile(const BYTE* pData, DWORD cbData);
  static bool HasCodeAbove255(const WCHAR* pszText);

  // Type 1 charstrings.
  // cbOutline: bytes of pOutline; -1 (or no outline) defines the character
  // without a charstring.
  void DownloadType1Char(CTpdlPrinter* pPrinter, const Type1Metrics& metrics, const BYTE* pOutline,
                         const FLOAT* pCharMatrix, const FLOAT* pW, INT cbOutline, WORD wCode);
  // The working matrix of a font transform; the identity (false) for a
  // singular one.
  bool InvertMatrix(FLOAT* pOut, const FLOAT* pIn);
  static void TransformPoints(const FLOAT* pW, POINT* pPoints, size_t nCount, INT nDivisor);
  // Appends the operator with its nArgs arguments in its shortest form.
  static void AddCharStringOp(std::vector<BYTE>* pBuffer, INT nOp, INT nArgs, const INT* pArgs);
  static void AddCharStringNumber(std::vector<BYTE>* pBuffer, INT nValue);
  static WORD EexecEncrypt(BYTE* pData, size_t cbData, WORD wR);
  // The em height in device pixels that the character matrix and the text
  // matrix of downloaded outline fonts share (at least 1).
  static INT EmHeight(const FontDescription* pDesc);

 protected:
  CApiPrintJob* m_pFontJob = nullptr;
  char m_szLine[kLineBufferSize] = {};
  WORD m_wEexecState = 0;

 private:
  // The glyph's 'glyf' bytes by glyph id into *pOut; -1 when the font has
  // no such glyph data.
  INT ReadGlyphData(CApiFontManager* pMgr, WORD wGlyph, std::vector<BYTE>* pOut);
  void LoadGlyphLocations(CApiFontManager* pMgr);
  void WriteOut(const void* p, size_t cb);

  std::vector<uint32_t> m_glyphStarts;  // 'loca' of the font being downloaded
  uint32_t m_cbGlyf = 0;
};
