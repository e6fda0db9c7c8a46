// Text in user-mode GDI: fonts realised from the fixed installed set (an
// alias table maps the usual Windows face names onto it; a face name with a
// leading "@" is the same face set for vertical writing), their metrics,
// glyph outlines and bitmaps, widths, kerning, table data and text output
// into DIB sections.
//
// A font is matched when it is first used: a known face name (or alias)
// gives that family, otherwise the character set and pitch choose one.
// Glyphs are unhinted outlines rendered at 1 bpp, so the answers are the
// same on every machine with the same font packages. Memory DCs have the
// device resolution of the screen (96 dpi) and no mapping: logical units are
// device pixels.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Included from platform/wingdi.h.
struct LOGFONTW;

// ---------------------------------------------------------------------------
// Layouts.

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60 && offsetof(TEXTMETRICW, tmFirstChar) == 44 &&
              offsetof(TEXTMETRICW, tmItalic) == 52 && offsetof(TEXTMETRICW, tmCharSet) == 56);

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICA) == 56 && offsetof(TEXTMETRICA, tmItalic) == 48 &&
              offsetof(TEXTMETRICA, tmCharSet) == 52);

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};
static_assert(sizeof(PANOSE) == 10);

// The four name fields hold byte offsets from the start of the structure to
// the zero-terminated names that follow it (UTF-16 for the W form).
template <class TM>
struct OUTLINETEXTMETRIC_T {
  UINT otmSize;
  TM otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  INT otmsCharSlopeRise;
  INT otmsCharSlopeRun;
  INT otmItalicAngle;  // tenths of a degree
  UINT otmEMSquare;
  INT otmAscent;
  INT otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  INT otmMacAscent;
  INT otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  INT otmsStrikeoutPosition;
  INT otmsUnderscoreSize;
  INT otmsUnderscorePosition;
  char* otmpFamilyName;
  char* otmpFaceName;
  char* otmpStyleName;
  char* otmpFullName;
};
struct OUTLINETEXTMETRICW : OUTLINETEXTMETRIC_T<TEXTMETRICW> {};
struct OUTLINETEXTMETRICA : OUTLINETEXTMETRIC_T<TEXTMETRICA> {};
static_assert(sizeof(OUTLINETEXTMETRICW) == 232 && offsetof(OUTLINETEXTMETRICW, otmPanoseNumber) == 65 &&
              offsetof(OUTLINETEXTMETRICW, otmfsSelection) == 76 && offsetof(OUTLINETEXTMETRICW, otmEMSquare) == 96 &&
              offsetof(OUTLINETEXTMETRICW, otmrcFontBox) == 120 &&
              offsetof(OUTLINETEXTMETRICW, otmsUnderscorePosition) == 196 &&
              offsetof(OUTLINETEXTMETRICW, otmpFamilyName) == 200);
static_assert(sizeof(OUTLINETEXTMETRICA) == 232 && offsetof(OUTLINETEXTMETRICA, otmfsSelection) == 72 &&
              offsetof(OUTLINETEXTMETRICA, otmpFamilyName) == 200);

struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;  // top left of the black box, y up from the baseline
  SHORT gmCellIncX;
  SHORT gmCellIncY;
};
static_assert(sizeof(GLYPHMETRICS) == 20 && offsetof(GLYPHMETRICS, gmCellIncX) == 16);

// 16.16 fixed point.
struct FIXED {
  WORD fract;
  SHORT value;
};
static_assert(sizeof(FIXED) == 4);

struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
static_assert(sizeof(MAT2) == 16);

struct POINTFX {
  FIXED x;
  FIXED y;
};
static_assert(sizeof(POINTFX) == 8);

// GGO_NATIVE data: for each contour a header (cb counts the header and its
// curves), then curves until cb is used up; each contour closes back to its
// start point.
struct TTPOLYGONHEADER {
  DWORD cb;
  DWORD dwType;  // TT_POLYGON_TYPE
  POINTFX pfxStart;
};
static_assert(sizeof(TTPOLYGONHEADER) == 16);

struct TTPOLYCURVE {
  WORD wType;  // TT_PRIM_LINE, TT_PRIM_QSPLINE, TT_PRIM_CSPLINE
  WORD cpfx;
  POINTFX apfx[1];
};
static_assert(sizeof(TTPOLYCURVE) == 12 && offsetof(TTPOLYCURVE, apfx) == 4);

struct ABC {
  INT abcA;
  UINT abcB;
  INT abcC;
};
static_assert(sizeof(ABC) == 12);

struct KERNINGPAIR {
  WORD wFirst;
  WORD wSecond;
  INT iKernAmount;
};
static_assert(sizeof(KERNINGPAIR) == 8);

// ---------------------------------------------------------------------------
// Constants.

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE OUT_DEVICE_PRECIS = 5;
inline constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_EMBEDDED = 0x80;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE PROOF_QUALITY = 2;
#define DEFAULT_PITCH 0x00
#define FIXED_PITCH 0x01
#define VARIABLE_PITCH 0x02
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// tmPitchAndFamily: bit 0 set for a variable pitch.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
inline constexpr BYTE TMPF_DEVICE = 0x08;

inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_BITMAP = 1;
inline constexpr UINT GGO_NATIVE = 2;
inline constexpr UINT GGO_BEZIER = 3;
inline constexpr UINT GGO_GLYPH_INDEX = 0x80;
inline constexpr UINT GGO_UNHINTED = 0x100;
inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;
inline constexpr WORD TT_PRIM_CSPLINE = 3;
inline constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 1;

inline constexpr DWORD GCP_DBCS = 0x0001;
inline constexpr DWORD GCP_REORDER = 0x0002;
inline constexpr DWORD GCP_USEKERNING = 0x0008;
inline constexpr DWORD GCP_GLYPHSHAPE = 0x0010;
inline constexpr DWORD GCP_ERROR = 0x8000;
inline constexpr DWORD FLI_GLYPHS = 0x00040000;

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT TA_RTLREADING = 256;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
inline constexpr UINT ETO_GLYPH_INDEX = 0x0010;
inline constexpr UINT ETO_RTLREADING = 0x0080;
inline constexpr UINT ETO_IGNORELANGUAGE = 0x1000;
inline constexpr UINT ETO_PDY = 0x2000;

inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
inline constexpr DWORD DEVICE_FONTTYPE = 0x0002;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// ---------------------------------------------------------------------------
// Calls. They answer for the font selected into the DC; a DC without a
// realisable font fails them (0, or GDI_ERROR where GDI gives it).

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* lptm);
// With a null buffer the size needed; a buffer smaller than the structure and
// its names gets only the structure when cjCopy is at least its size.
UINT GetOutlineTextMetricsW(HDC hdc, UINT cjCopy, OUTLINETEXTMETRICW* potm);
UINT GetOutlineTextMetricsA(HDC hdc, UINT cjCopy, OUTLINETEXTMETRICA* potm);
// The face name the font answers to; with a null buffer its length with the
// terminator, else the characters copied (terminator included).
int GetTextFaceW(HDC hdc, int c, LPWSTR lpName);
int GetTextFaceA(HDC hdc, int c, LPSTR lpName);
// GGO_METRICS, GGO_BITMAP (1 bpp rows padded to 32 bits, top row first),
// GGO_NATIVE (TTPOLYGONHEADER/TTPOLYCURVE with quadratic splines) and
// GGO_BEZIER (cubic curves), with GGO_GLYPH_INDEX for a glyph index. The
// matrix is required; it applies after the font's own transform. With no
// buffer (or cjBuffer 0) the size needed; GDI_ERROR on failure or a buffer
// too small. GGO_METRICS answers 1. A glyph without ink has a 1 x 1 black box
// and size 0.
DWORD GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                       const MAT2* lpmat2);
// uChar is a character of the font's code page: one byte, or lead byte x 256
// plus trail byte.
DWORD GetGlyphOutlineA(HDC hdc, UINT uChar, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                       const MAT2* lpmat2);
// Bytes of a table (the tag's four characters as they lie in memory), or with
// table 0 of the font: a plain file whole, for a collection the file from the
// face's offset table on; the tag "ttcf" gives a collection's whole file.
// With no buffer or cjBuffer 0 the size from dwOffset on; GDI_ERROR for a
// missing table or an offset past its end.
DWORD GetFontData(HDC hdc, DWORD dwTable, DWORD dwOffset, PVOID pvBuffer, DWORD cjBuffer);
BOOL GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
BOOL GetCharWidthW(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
BOOL GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
// Widths of glyph indexes: pgi[0..cgi), or giFirst onward when pgi is null.
BOOL GetCharWidthI(HDC hdc, UINT giFirst, UINT cgi, const WORD* pgi, INT* piWidths);
BOOL GetCharWidthFloatW(HDC hdc, UINT iFirst, UINT iLast, FLOAT* lpBuffer);
BOOL GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC);
BOOL GetCharABCWidthsA(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC);
// With a null array (or nPairs 0) the number of pairs; else the pairs copied.
DWORD GetKerningPairsW(HDC hdc, DWORD nPairs, KERNINGPAIR* lpKernPair);
// GDI_ERROR on failure; with GGI_MARK_NONEXISTING_GLYPHS a missing
// character gives 0xFFFF, else glyph 0.
DWORD GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl);
DWORD GetFontLanguageInfo(HDC hdc);
BOOL GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, SIZE* lpsz);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* lpsz);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* lpsz);
#define GetTextExtentPoint32 GetTextExtentPoint32W

UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);  // GDI_ERROR without a DC
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
// Logical to device coordinates (the identity here: no mapping modes).
BOOL LPtoDP(HDC hdc, POINT* lppt, int c);

// The callback gets each face's LOGFONTW, its TEXTMETRICW and
// TRUETYPE_FONTTYPE; it answers 0 to stop. A face name (an installed family,
// any of its names, or an alias) lists its styles; a null name one face per
// family. Answers the callback's last answer, 0 when nothing was listed.
using FONTENUMPROCW = int (*)(const LOGFONTW* lplf, const TEXTMETRICW* lptm, DWORD dwType, LPARAM lParam);
int EnumFontsW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam);
// The same listing with the face name and the names handed to the callback
// in the ANSI code page.
using FONTENUMPROCA = int (*)(const LOGFONTA* lplf, const TEXTMETRICA* lptm, DWORD dwType, LPARAM lParam);
int EnumFontsA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam);
// The font families of the installed set, and the Windows face names of the
// alias table whose family is installed, each listed under its own name.
// lpLogfont->lfFaceName empty lists every family once per character set,
// else the styles of the named family; lfCharSet DEFAULT_CHARSET lists every
// character set the face covers, else only that one (faces that lack it are
// left out). A family that covers a Far East character set is listed once
// more with "@" before its name (its vertical-writing form). The callback gets
// a LOGFONTW with the listed name and the character set, the face's
// TEXTMETRICW and TRUETYPE_FONTTYPE; it answers 0 to stop. Answers the
// callback's last answer, 0 when nothing was listed; dwFlags must be 0.
int EnumFontFamiliesExW(HDC hdc, const LOGFONTW* lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD dwFlags);
// The same listing with the face names asked for and handed to the callback
// in the ANSI code page.
int EnumFontFamiliesExA(HDC hdc, const LOGFONTA* lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam, DWORD dwFlags);

// Text output into the DIB section selected into a memory DC (or onto a
// printer DC, which hands it to its driver). Inside a path bracket nothing is
// drawn: the glyph outlines are added to the path as closed figures of lines
// and Bezier curves, one figure a contour. lpDx gives the advances (pairs
// with ETO_PDY); ETO_GLYPH_INDEX takes glyph indexes; ETO_RTLREADING lays
// the string out right to left; ETO_OPAQUE fills lprect with the background
// colour, ETO_CLIPPED clips to it; an opaque background mode fills each
// glyph's cell. The font's escapement turns the baseline.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                 const INT* lpDx);
// The bytes are characters of the font's code page (with ETO_GLYPH_INDEX,
// 16-bit glyph indexes as they lie in memory, c counting them).
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c, const INT* lpDx);
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// The bytes are characters of the font's code page.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);

// Formatted text in a rectangle. A count of -1 takes the text up to its
// terminator. Lines break at CR LF, CR or LF (not with DT_SINGLELINE), and
// with DT_WORDBREAK between words: a word goes to the next line when it
// would reach past the rectangle's right side (the spaces at the break are
// dropped; a word wider than the rectangle stands on its own line). "&"
// marks the next character as a mnemonic and is left out ("&&" is one "&")
// unless DT_NOPREFIX; the mnemonic is underlined one pixel below the
// baseline in the text colour, except with DT_HIDEPREFIX; DT_PREFIXONLY draws
// the underlines alone. DT_VCENTER and DT_BOTTOM place a single line;
// DT_CALCRECT only measures, setting the rectangle's right (the widest line)
// and bottom (the lines' height; word breaks at the rectangle's width). The
// text is clipped to the rectangle unless DT_NOCLIP; DT_RTLREADING lays each
// line out right to left. Answers the text's height (with DT_VCENTER or
// DT_BOTTOM, from the rectangle's top to the bottom of the text), 0 on
// failure. The DC's text alignment does not apply and is kept.
// A line wider than the rectangle (after the word breaks) is shortened to
// fit with "...": DT_END_ELLIPSIS cuts it at the end between characters;
// DT_WORD_ELLIPSIS after the last whole word that fits (within the first
// word when none does); DT_PATH_ELLIPSIS keeps the part after the last backslash
// or "/" and replaces what of the path before it does not fit with "..."
// (the end cut when the last part alone is too wide). DT_CALCRECT measures
// the shortened lines.
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_RTLREADING = 0x00020000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;
inline constexpr UINT DT_PREFIXONLY = 0x00200000;
int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
// The bytes are characters of the font's code page.
int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);

namespace zv::gdi {

// Dialog base units of the font selected into hdc: cx the average width of
// the 52 letters "A" to "Z" and "a" to "z", rounded ((extent / 26 + 1) / 2),
// cy its tmHeight. False when the DC has no font to measure.
bool FontBaseUnits(HDC hdc, SIZE* units);
// The base units of a dialog font: the face (aliases apply) at `points`
// points, its height -MulDiv(points, LOGPIXELSY, 72) with LOGPIXELSY the
// screen's dpi now, with the weight, italic flag and character set given.
bool DialogBaseUnits(const char16_t* face, int points, SIZE* units, int weight = 400, bool italic = false,
                     BYTE charset = 1 /* DEFAULT_CHARSET */);

}  // namespace zv::gdi
