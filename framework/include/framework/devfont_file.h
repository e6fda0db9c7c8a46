// The device-font file (".fdf"): the printer-resident fonts of a device
// model, their metrics, names, width tables and glyph sets. The PDEV's
// device-font list (dev_fonts.h) and the modules' device-font tables
// (device_fonts.h) both read it.
//
// Every integer is little-endian and every offset a byte offset: the
// header's offsets count from the file start, a font record's from the
// record start, a glyph-set run's handle offset from the glyph set's start.
//
//   header (40 bytes) | u32 font record offsets x N | ... records, metrics,
//   names, width tables, glyph sets at their offsets ...
//
// A font's metrics are the engine's IFIMETRICS in its 32-bit form: a fixed
// part of 184 bytes, then the character-set list and the names, cjThis bytes
// in all, the name offsets counting from the structure's start.
#pragma once

#include <cstddef>

#include "platform/types.h"

inline constexpr DWORD kDevFontFileVersion = 5;
inline constexpr DWORD kDevFontMaxGlyphSets = 5;
inline constexpr DWORD kDevFontIfiFixedSize = 184;  // 32-bit IFIMETRICS fixed part

#pragma pack(push, 1)
struct DevFontFileHeader {
  WORD wFontCount;
  BYTE abReserved2[6];
  DWORD dwVersion;
  DWORD cGlyphSets;
  DWORD adpGlyphSet[kDevFontMaxGlyphSets];
  DWORD dpBlock36;
  // DWORD adpFont[wFontCount] follows.
};

struct DevFontRecord {
  DWORD dwReserved0;
  DWORD dpIfiMetrics;
  DWORD dwReserved8;
  DWORD dpBlock12;
  DWORD dwReserved16;
  DWORD dpStyleName;
  DWORD dwReserved24;
  DWORD dpFaceName;
  DWORD dwReserved32;
  DWORD dpBlock36;
  DWORD dwReserved40;
  WORD wTypeface;
  WORD wReserved46;
  DWORD dpPclXlName;
  DWORD dwReserved52;
  DWORD dpPostScriptName;
  WORD wValue60;
  WORD wReserved62;
  DWORD dpBlock64;
  WORD wValue68;
  WORD wReserved70;
  DWORD dpSymbolSet;
  DWORD dwValue76;
  DWORD dpWidthTable;
  DWORD dwValue84;
  DWORD iGlyphSet;
};

struct DevFontGlyphSet {
  DWORD cjThis;
  DWORD flAccel;
  DWORD cGlyphsSupported;
  DWORD cRuns;
  // DevFontGlyphRun[cRuns] follows.
};

struct DevFontGlyphRun {
  WORD wcLow;
  WORD cGlyphs;
  DWORD dpHandles;  // from the glyph set's start; cGlyphs u32 handles
};
#pragma pack(pop)

static_assert(sizeof(DevFontFileHeader) == 40);
static_assert(offsetof(DevFontFileHeader, dwVersion) == 8);
static_assert(offsetof(DevFontFileHeader, cGlyphSets) == 12);
static_assert(offsetof(DevFontFileHeader, adpGlyphSet) == 16);
static_assert(offsetof(DevFontFileHeader, dpBlock36) == 36);
static_assert(sizeof(DevFontRecord) == 92);
static_assert(offsetof(DevFontRecord, dpIfiMetrics) == 4);
static_assert(offsetof(DevFontRecord, dpBlock12) == 12);
static_assert(offsetof(DevFontRecord, dpStyleName) == 20);
static_assert(offsetof(DevFontRecord, dpFaceName) == 28);
static_assert(offsetof(DevFontRecord, dpBlock36) == 36);
static_assert(offsetof(DevFontRecord, wTypeface) == 44);
static_assert(offsetof(DevFontRecord, dpPclXlName) == 48);
static_assert(offsetof(DevFontRecord, dpPostScriptName) == 56);
static_assert(offsetof(DevFontRecord, wValue60) == 60);
static_assert(offsetof(DevFontRecord, dpBlock64) == 64);
static_assert(offsetof(DevFontRecord, wValue68) == 68);
static_assert(offsetof(DevFontRecord, dpSymbolSet) == 72);
static_assert(offsetof(DevFontRecord, dwValue76) == 76);
static_assert(offsetof(DevFontRecord, dpWidthTable) == 80);
static_assert(offsetof(DevFontRecord, dwValue84) == 84);
static_assert(offsetof(DevFontRecord, iGlyphSet) == 88);
static_assert(sizeof(DevFontGlyphSet) == 16);
static_assert(sizeof(DevFontGlyphRun) == 8);
static_assert(offsetof(DevFontGlyphRun, cGlyphs) == 2);
static_assert(offsetof(DevFontGlyphRun, dpHandles) == 4);

// Offsets inside the 32-bit IFIMETRICS that the readers use.
namespace devfont_ifi {
inline constexpr size_t kCjThis = 0;
inline constexpr size_t kCjIfiExtra = 4;
inline constexpr size_t kFamilyName = 8;
inline constexpr size_t kStyleName = 12;
inline constexpr size_t kFaceName = 16;
inline constexpr size_t kUniqueName = 20;
inline constexpr size_t kFontSim = 24;
inline constexpr size_t kCharSets = 40;
inline constexpr size_t kWinCharSet = 44;
inline constexpr size_t kWinPitchAndFamily = 45;
inline constexpr size_t kInfo = 48;
inline constexpr size_t kSelection = 52;
inline constexpr size_t kUnitsPerEm = 56;
}  // namespace devfont_ifi

// The largest table either reader builds from a file (converted metrics,
// converted glyph sets); a file that would need more is refused.
inline constexpr size_t kDevFontMaxTableBytes = size_t{32} << 20;
// The longest name a file may hold, in characters.
inline constexpr size_t kDevFontMaxNameChars = 512;
// The largest device-font file read.
inline constexpr DWORD kDevFontMaxFileBytes = DWORD{64} << 20;

// Sizes of what a checked file converts to.
struct DevFontFileLayout {
  DWORD cFonts = 0;
  DWORD cGlyphSets = 0;
  size_t cbMetricsTable = 0;                          // all converted IFIMETRICS with their offsets
  size_t acbGlyphSet[kDevFontMaxGlyphSets] = {};      // each converted glyph set (16 + 16 R + 4 H)
  size_t cbGlyphSets = 0;                             // all converted glyph sets, each at an 8-byte boundary
};

// Whether the file image can be read safely: at most 5 glyph sets; every
// font record, offset, name, IFIMETRICS (size, name offsets), width table
// (one width for every handle of the font's glyph set), glyph-set run and
// glyph-set index lies inside the file, aligned for its type, and what the
// file converts to stays below kDevFontMaxTableBytes. The version is not
// looked at. Fills the layout when given.
bool CheckDevFontFile(const BYTE* pFile, size_t cbFile, DevFontFileLayout* pLayout = nullptr);

// The converted size of an IFIMETRICS of cjThis bytes in its 32-bit form,
// and the place one takes in a table (a multiple of 4).
inline size_t ConvertedIfiSize(DWORD cjThis) { return size_t{cjThis} + 8; }
inline size_t ConvertedIfiSlot(DWORD cjThis) { return (ConvertedIfiSize(cjThis) + 3) & ~size_t{3}; }

// Reads the whole of an open file into a malloc'd image (the caller frees
// it and closes the file). Null with kNoMemory when the file is empty,
// larger than kDevFontMaxFileBytes or the memory cannot be had, and with
// kReadFailed when the size cannot be had or the read fails or falls short.
enum class DevFontRead { kOk, kNoMemory, kReadFailed };
BYTE* ReadDevFontImage(HANDLE hFile, DWORD* pcbFile, DevFontRead* pResult);
