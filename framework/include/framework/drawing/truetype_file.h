// CTrueTypeFile: reads a TrueType font file or collection in place (the
// memory image the graphics engine hands to a text call): selects a font,
// finds its tables, maps characters to glyph indices (with the vertical
// substitute), and gives glyph bytes and metrics. It copies and owns
// nothing. Every offset and count taken from the image is checked against
// the image and the table that holds it; a read that would leave them gives
// the "not found" answer of the operation.
#pragma once

#include <cstddef>

#include "platform/types.h"

// A table tag as a 32-bit value whose four bytes in memory spell the tag,
// first character first ("glyf", "OS/2", "cvt ").
constexpr DWORD TtfTag(const char (&tag)[5]) {
  return static_cast<DWORD>(static_cast<unsigned char>(tag[0])) |
         static_cast<DWORD>(static_cast<unsigned char>(tag[1])) << 8 |
         static_cast<DWORD>(static_cast<unsigned char>(tag[2])) << 16 |
         static_cast<DWORD>(static_cast<unsigned char>(tag[3])) << 24;
}

// Glyph metrics in font units, laid out like GLYPHMETRICS.
#pragma pack(push, 1)
struct TtfGlyphMetrics {
  DWORD dwWidth;   // xMax - xMin
  DWORD dwHeight;  // yMax - yMin
  LONG lOriginX;   // xMin
  LONG lOriginY;   // yMax
  WORD wAdvance;   // from 'hmtx'
  WORD wReserved;  // 0
};
#pragma pack(pop)
static_assert(sizeof(TtfGlyphMetrics) == 20 && offsetof(TtfGlyphMetrics, lOriginY) == 12 &&
              offsetof(TtfGlyphMetrics, wAdvance) == 16);

// The vertical substitute of a glyph from a font's 'mort' table when it has
// one (its pair list), else from the first lookup of its 'GSUB' table when
// that is one single substitution of format 2 over a coverage of format 1.
// Either table may be null. Anything else, or a table too short for what it
// claims, gives the glyph back.
WORD TtfVerticalGlyph(const BYTE* pMort, DWORD cbMort, const BYTE* pGsub, DWORD cbGsub, WORD wGlyph);

// The component glyph indices of a composite glyph (numberOfContours -1),
// in order, at most cMax of them written (pIds may be null to count). The
// walk stops at the entry without "more components" or at the first entry
// that does not fit in the glyph's bytes. A simple glyph has none.
DWORD TtfGetComponents(const BYTE* pGlyph, DWORD cbGlyph, WORD* pIds, DWORD cMax);

class CTrueTypeFile {
 public:
  CTrueTypeFile() = default;

  // Selects the font: a plain TrueType file (00 01 00 00) whatever the face
  // name; in a collection the first font with a 'name' record (family,
  // unique, full or PostScript name) equal to the face name. False when no
  // font was selected ('OTTO' fonts and other files are refused).
  bool Open(const void* pFile, DWORD cbFile, LPCWSTR pszFaceName);

  // A table of the selected font and its length; null when there is no font,
  // no such table or the table does not lie inside the image.
  const BYTE* FindTable(DWORD dwTag, DWORD* pcbLength) const;
  // The selected font's sfnt version in host order; 0 without a font.
  DWORD GetSfntVersion() const;
  // The glyph index of a UTF-16 character through the first Windows 'cmap'
  // subtable; -1 when there is no font, no 'cmap' or no usable subtable, 0
  // when the subtable does not map it. With bVertical a found glyph becomes
  // its vertical substitute.
  INT GetGlyphIndex(WCHAR ch, bool bVertical) const;
  // The glyph's bytes in 'glyf' and their length; null when there is no
  // font, no 'head', 'loca' or 'glyf', the glyph is empty or past 'loca'.
  const BYTE* GetGlyphData(DWORD dwGlyph, DWORD* pcbLength) const;
  // The advance width from 'hmtx'; 0 when there is no font, 'hmtx' or 'hhea'.
  WORD GetAdvanceWidth(DWORD dwGlyph) const;
  // All zero when the glyph has no outline bytes (a space).
  void GetGlyphMetrics(TtfGlyphMetrics* pMetrics, DWORD dwGlyph) const;

 private:
  const BYTE* m_pFile = nullptr;
  DWORD m_cbFile = 0;
  const BYTE* m_pFont = nullptr;  // the selected font's offset table
};
