// CTpdlPrinter: the PostScript-compatible module's operator writer. The
// emitter and the font downloader put their PostScript through it: it keeps
// a pending line of at most 512 characters, separates numbers and names by
// one space, leaves out what the printer already has (current point, font
// matrix, selected sub-font, clip) and downloads fonts as Type 3 bitmap
// glyphs, Type 1 outline glyphs under eexec or Type 42 fonts whose glyphs
// are added one by one.
//
// The download cache (fonts, glyph codes, memory budget) is the base's.
// One writer per job, used on the job's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdl/download_cache.h"
#include "platform/types.h"

class CApiObjFont;
class CApiPrintJob;
class CPdlTpdl;

// Operators the writer puts by code; the text is that of the procedure set.
enum class PsOp {
  kClearToMark,
  kClosePath,
  kCurrentFile,
  kCurveTo,
  kEoClip,
  kGRestore,
  kGSave,
  kLineTo,
  kMoveTo,
  kNewPath,
  kRCurveTo,
  kRectClip,
  kRLineTo,
  kShow,
  kShowPage,
  kErasePage,
  kInitGraphics,
};

// A positioned text run as the writer shows it.
struct TextOutParams {
  CApiObjFont* pFont = nullptr;
  DWORD dwCount = 0;                 // characters
  const WCHAR* pChars = nullptr;     // UTF-16, or glyph indices for glyph-index text
  const POINT* pPositions = nullptr; // one device-unit origin per character
  const WORD* pGlyphIndexes = nullptr;  // replaces the characters where present
  DWORD dwForeMix = 0;               // kSecurityTextMarker: text of the security package
};

// Flag bits of a font description that the writer reads or sets.
inline constexpr DWORD kPsFontType3 = 1u << 17;   // downloaded as Type 3 bitmap glyphs
inline constexpr DWORD kPsFontType1 = 1u << 18;   // downloaded as Type 1 outlines
inline constexpr DWORD kPsFontOutlines = 1u << 19;  // TrueType outlines available
inline constexpr DWORD kPsFontBold = 1u << 20;
// The foreground-mix word of text that the security package draws.
inline constexpr DWORD kSecurityTextMarker = 0xA803A9;

class CTpdlPrinter final : public CBasePrinter {
 public:
  static constexpr size_t kLineSize = 512;
  static constexpr size_t kFlushColumn = 480;
  static constexpr INT kUnknownPoint = INT32_MIN;
  static constexpr FLOAT kUnknownMatrix = -3.4e38f;
  static constexpr INT kMaxComponents = 15;  // component list of a composite glyph
  static constexpr size_t kMaxDeviceName = 79;  // bytes of a device PostScript name
  enum ClipKind { kClipNone = 0, kClipRect = 1, kClipRegion = 2 };
  enum DownloadKind { kKindType1 = 0, kKindType3 = 1, kKindType42 = 2 };

  explicit CTpdlPrinter(CPdlTpdl* pOwner);
  ~CTpdlPrinter() override;

  void SetJob(CApiPrintJob* pJob) {
    if (pJob != m_pPrintJob) m_bOutputFailed = false;
    m_pPrintJob = pJob;
  }
  CApiPrintJob* GetJob() const { return m_pPrintJob; }

  // Cache callbacks.
  bool ComparePattern(CDownloadPattern* pCached, CDownloadPattern* pPending) override;
  bool CompareFont(CDownloadFont* pEntry, DWORD dwHash, CApiObjFont* pFont) override;
  void RemoveFont(CDownloadFont* pEntry) override;
  DWORD HashFont(CApiObjFont* pFont) override;
  DWORD HashPattern(CDownloadPattern* pPending) override;
  bool DownloadPattern(CDownloadPattern* pPending) override;

  // Token writer.
  void PutNumber(INT n);
  void PutName(const char* psz);
  void PutOperator(PsOp op);
  void PutText(const char* psz);
  void PutIntArray(INT nCount, const INT* pValues);
  void PutFloatArray(INT nCount, const FLOAT* pValues);
  void Flush();
  // Upper-case hex straight to the job in lines of 39 bytes; nColumn bytes
  // stand on the open line already. Answers the bytes on the open line.
  INT WriteHexLines(DWORD cb, const BYTE* pb, INT nColumn);
  void WriteHexBlock(DWORD cb, const BYTE* pb);
  void WriteRawLines(DWORD cb, const char* pText);
  // "<~" ASCII85 "~>"; the output needs 5 * ceil(cb / 4) + 4 bytes.
  static DWORD EncodeAscii85(const BYTE* pb, DWORD cb, char* pOut);
  void WriteEexec(DWORD cb, BYTE* pb);
  void BeginEexec();
  void EndEexec();

  // Graphics state.
  void ResetGraphicsState();
  void ShowPage(bool bErase);
  void ClosePath();
  void NewPath();
  void MoveTo(INT x, INT y);
  void LineTo(INT x, INT y);
  void CurveTo(INT x1, INT y1, INT x2, INT y2, INT x3, INT y3);
  void ForgetPoint() { m_ptX = m_ptY = kUnknownPoint; }
  bool HasCurrentPoint() const { return m_ptX != kUnknownPoint && m_ptY != kUnknownPoint; }
  INT IsSameRegionClip(INT nId) const;
  INT IsSameRectClip(const RECT& rc) const;
  void ResetClip();
  void SetRectClip(const RECT& rc);
  void SetRegionClip(INT nId, DWORD dwCount, const RECT* pRects);
  void SetPathClip(INT nId);
  INT GetClipKind() const { return m_nClipKind; }
  // Forgets the current, download and last looked-up font.
  void ForgetFonts();

  // Fonts and text.
  INT SetDownloadKind(CApiObjFont* pFont, INT nKind);
  INT FilterGlyphsForDownload(CApiObjFont* pFont, WORD* pCodes, bool bExplicit, INT nCount);
  INT BeginFontDownload(CApiObjFont* pFont, bool bExplicit);
  INT AddType3Glyph(WORD wKey, INT nMetrics, const INT* pMetrics, DWORD cbBitmap, const BYTE* pBitmap,
                    DWORD cbRow);
  INT AddType1Glyph(WORD wKey, INT nMatrix, const FLOAT* pMatrix, DWORD cbCharString, const BYTE* pCharString);
  // pComponents holds kMaxComponents entries.
  INT AddType42Glyph(WORD wGlyph, DWORD cbGlyph, const BYTE* pGlyph, CApiObjFont* pFont, INT nBase,
                     WORD* pComponents);
  INT GetType42StringBase(CApiObjFont* pFont, DWORD* pcbHeader);
  INT EndFontDownload();
  INT SetFont(CDownloadFont* pEntry, INT nSubFont, INT nMatrix, const FLOAT* pMatrix);
  INT ShowText(const TextOutParams* pText, INT nMatrix, FLOAT* pMatrix, bool bSlanted);
  INT ReencodeDeviceFont(CApiObjFont* pFont);

  // The base name of an entry's downloaded font and the name of sub-font n.
  void GetFontName(const CDownloadFont* pEntry, char* pszOut, size_t cbOut) const;
  void GetSubFontName(const CDownloadFont* pEntry, INT nSubFont, char* pszOut, size_t cbOut) const;
  // Copies m into last from the first value that differs; 1 when one did.
  static INT UpdateFontMatrix(FLOAT* pLast, const FLOAT* pMatrix);
  // Glyph-table strings: write mode (bLocate false) writes "[...] GS42";
  // locate mode answers the string of the glyph and its offset in it.
  INT SplitGlyfTable(CApiObjFont* pFont, bool bLocate, WORD wGlyph, DWORD* pdwOffset);
  // Writes sub-font 0 of a Type 42 font (or the copy of a later sub-font);
  // the header size.
  DWORD DefineType42Font(CApiObjFont* pFont, const char* pszSubFont, INT nSubFont);

  // Device PostScript name of a device font, converted with the entry's text
  // code page; empty when it has none.
  bool GetDeviceFontName(const CDownloadFont* pEntry, char* pszOut, size_t cbOut) const;

  const char* PendingLine() const { return m_szLine; }
  size_t PendingLength() const { return m_nPos; }
  // The open line, then the bytes as they are, to the job; false once the
  // job refused a write (now or earlier), after which nothing more is
  // handed over.
  bool WriteDirect(const void* p, size_t n);
  bool OutputFailed() const { return m_bOutputFailed; }
  // Cuts the stream as a refused write does: nothing more of this job is
  // handed over (a write that bypassed the writer did not go out).
  void StopOutput() { m_bOutputFailed = true; }

 private:
  // Single codes and separators, most of a text run's bytes, go straight
  // onto the line; longer pieces through AppendLong.
  void Append(const char* p, size_t n) {
    if ((n == 1 || n == 2) && m_nPos + n < kLineSize) {
      m_szLine[m_nPos] = p[0];
      if (n == 2) m_szLine[m_nPos + 1] = p[1];
      m_nPos += n;
      m_szLine[m_nPos] = 0;
      return;
    }
    AppendLong(p, n);
  }
  void AppendLong(const char* p, size_t n);
  bool Write(const void* p, size_t n);
  void FlushIfLong() {
    if (m_nPos > kFlushColumn) Flush();
  }
  void WriteSubRun(const BYTE* pCodes, DWORD n, const INT* pdx, const INT* pdy, DWORD nAdvances, bool bWholeRunLong);
  CDownloadFont* EntryOf(CApiObjFont* pFont);
  bool AssignCode(WORD wKey, DWORD cbSize, BYTE* pbSub, BYTE* pbCode);
  // Opens sub-font bSub of a Type 3 ('3') or Type 1 ('1') download, closing
  // the open one and defining a new one (with its font matrix for Type 1).
  void OpenSubFont(CDownloadFont* pEntry, BYTE bSub, BYTE bCode, char cKind, INT nMatrix, const FLOAT* pMatrix);
  bool IsReencoded(const CDownloadFont* pEntry) const;

  CPdlTpdl* m_pOwner;
  bool m_bOutputFailed = false;
  char m_szLine[kLineSize + 8] = {};
  size_t m_nPos = 0;
  bool m_bSeparator = false;
  bool m_bEexec = false;
  uint32_t m_dwEexecKey = 0;
  INT m_ptX = kUnknownPoint;
  INT m_ptY = kUnknownPoint;
  FLOAT m_afLastMatrix[6] = {kUnknownMatrix, 0, 0, 0, 0, 0};
  INT m_nClipKind = kClipNone;
  INT m_nClipId = -1;
  INT m_anClipRect[4] = {};
  INT m_nDownloadKind = kKindType42;
  CApiObjFont* m_pDownloadObject = nullptr;
  std::vector<const CDownloadFont*> m_reencoded;  // device fonts re-encoded in the printer
  // ShowText's working copies of a run, kept so that a run allocates
  // nothing once the first runs have sized them.
  struct TextScratch {
    std::vector<INT> dx, dy, rdx, rdy;
    std::vector<WCHAR> chars;
    std::vector<WORD> glyphs, keys;
    std::vector<BYTE> run, bytes;
  } m_text;
};
