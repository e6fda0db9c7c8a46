// CTrueTypeFile and the vertical-substitute and composite-glyph helpers.
#include "framework/drawing/truetype_file.h"

#include <cstring>

#include "platform/strings.h"
#include "ttf_bytes.h"

using zv::ttf::Bytes;

namespace {

// Reads a TrueType font, or one font of a collection, in place from a file image that the caller
// keeps in memory. Open comes first: it stores the image and picks the font's directory, and
// FindTable then serves the glyph, width and character lookups from it. Table offsets count from
// the start of the image, not from the font, also inside a collection. Reads go through Bytes, so
// a damaged offset ends in a failure value. Returned pointers lead into the image and last only as
// long as it does.
constexpr DWORD kSfntTrueType = 0x00010000;
constexpr DWORD kCollection = 0x74746366;  // 'ttcf'

// Composite glyph component flags.
constexpr WORD kArgsAreWords = 0x1;
constexpr WORD kHaveScale = 0x8;
constexpr WORD kMoreComponents = 0x20;
constexpr WORD kHaveXYScale = 0x40;
constexpr WORD kHaveTwoByTwo = 0x80;

// The table directory of a font at an offset of the image; empty when the
// directory does not fit.
Bytes Directory(Bytes image, size_t offset) {
  WORD count = 0;
  // A directory is a 12-byte header and 16 bytes for each table, so 10 tables need 172 bytes.
  if (!image.U16(offset + 4, &count) || !image.Has(offset, 12 + 16 * static_cast<size_t>(count))) return {};
  return Bytes{image.p + offset, 12 + 16 * static_cast<size_t>(count)};
}

// The table with the tag in a directory; empty when missing or not inside
// the image.
Bytes Table(Bytes image, Bytes dir, DWORD dwTag) {
  WORD count = 0;
  if (!dir.U16(4, &count)) return {};
  for (size_t i = 0; i < count; ++i) {
    const size_t rec = 12 + 16 * i;
    if (!dir.Has(rec, 16)) return {};
    if (std::memcmp(dir.p + rec, &dwTag, 4) != 0) continue;  // the tag's bytes as they lie in memory
    DWORD off = 0, len = 0;
    dir.U32(rec + 8, &off);
    dir.U32(rec + 12, &len);
    // The first record with the tag decides; if its range leaves the image, the search ends
    // without trying a later one.
    if (!image.Has(off, len)) return {};
    return Bytes{image.p + off, len};
  }
  return {};
}

// Whether the 'name' table holds a family, unique, full or PostScript name
// equal to the face name. Every record, English ones included, is compared
// over twice the face name's length in characters.
bool HasName(Bytes name, LPCWSTR pszFace) {
  if (!pszFace) return false;
  size_t chars = 0;
  while (pszFace[chars]) ++chars;
  WORD count = 0, stringOffset = 0;
  if (!name.U16(2, &count) || !name.U16(4, &stringOffset)) return false;
  const Bytes strings = name.From(stringOffset);
  for (size_t i = 0; i < count; ++i) {
    const size_t rec = 6 + 12 * static_cast<size_t>(i);
    WORD encoding = 0, nameId = 0, length = 0, offset = 0;
    // A record cut off by the table's end stops the whole search, while a string outside the
    // storage area below only skips its own record.
    if (!name.U16(rec + 2, &encoding) || !name.U16(rec + 6, &nameId) || !name.U16(rec + 8, &length) ||
        !name.U16(rec + 10, &offset))
      return false;
    // The stored length is in bytes and a UTF-16 unit takes two, so a face name of 5 characters is
    // compared only with 10-byte strings.
    if (length != 2 * chars) continue;
    if (nameId != 1 && nameId != 3 && nameId != 4 && nameId != 6) continue;
    if (!strings.Has(offset, length)) continue;
    const BYTE* s = strings.p + offset;
    bool same = true;
    for (size_t k = 0; k < chars && same; ++k) {
      const WCHAR c = pszFace[k];
      if (encoding == 1)
        same = s[2 * k] == (c >> 8) && s[2 * k + 1] == (c & 0xFF);
      else  // byte by byte against the face name's units as they lie in memory (low byte first)
        same = s[2 * k] == (c & 0xFF) && s[2 * k + 1] == (c >> 8);
    }
    if (same) return true;
  }
  return false;
}

// The code a character is looked up with in a subtable of an encoding.
DWORD EncodedCode(WCHAR ch, WORD encoding) {
  // Encoding 1 is keyed by the UTF-16 unit itself; the others need the character's code in a code
  // page.
  if (encoding == 1) return ch;
  UINT cp = 0;
  switch (encoding) {
    case 0: cp = 42; break;
    case 2: cp = 932; break;
    case 3: cp = 936; break;
    case 4: cp = 950; break;
    case 5: cp = 949; break;
    case 6: cp = 1361; break;
    default: cp = 0; break;  // the system's ANSI code page
  }
  char bytes[4] = {};
  const int n = WideCharToMultiByte(cp, 0, &ch, 1, bytes, sizeof(bytes), nullptr, nullptr);
  if (n == 1) return static_cast<BYTE>(bytes[0]);
  // A double-byte code has its lead byte on top: the bytes 0x82 0xA0 become 0x82A0.
  if (n == 2) return static_cast<DWORD>(static_cast<BYTE>(bytes[0])) << 8 | static_cast<BYTE>(bytes[1]);
  // A character the code page conversion fails on is looked up by its UTF-16 value.
  return ch;
}

// Format 4 lookup: 0 when no segment holds the code or the glyph-id array
// entry lies outside the table. A symbol font's code below 256 is found in
// the segment whose low bytes bracket it and is mapped as that segment's own
// code with the same low byte (0x41 as 0xF041).
INT LookupFormat4(Bytes sub, DWORD code, bool bSymbol) {
  WORD segX2 = 0;
  if (!sub.U16(6, &segX2)) return 0;
  const size_t segs = segX2 / 2;
  // Four parallel arrays of 2-byte entries, with 2 bytes of padding after the first: two segments
  // put them at 14, 20, 24 and 28.
  const size_t ends = 14, starts = 16 + 2 * segs, deltas = 16 + 4 * segs, ranges = 16 + 6 * segs;
  // This one test covers all four arrays and the padding, which is why the reads of their entries
  // in the loop ignore the result.
  if (!sub.Has(ends, 8 * segs + 2)) return 0;
  const bool lowBytes = bSymbol && code < 256;
  for (size_t i = 0; i < segs; ++i) {
    WORD end = 0, start = 0, delta = 0, range = 0;
    sub.U16(ends + 2 * i, &end);
    sub.U16(starts + 2 * i, &start);
    DWORD c = code;
    if (lowBytes) {
      // With a segment 0xF020 to 0xF07E, code 0x41 lies between 0x20 and 0x7E and becomes 0xF041.
      if ((start & 0xFF) > code || code > (end & 0xFF)) continue;
      c = (start & 0xFF00u) | code;
      if (c > end) continue;
    } else if (start > code || code > end) {
      continue;
    }
    sub.U16(deltas + 2 * i, &delta);
    sub.U16(ranges + 2 * i, &range);
    // The sum wraps at 16 bits, which lets a delta act as negative: 0x41 with delta 0xFFE3 gives
    // glyph 0x24.
    if (range == 0) return static_cast<INT>((c + delta) & 0xFFFF);
    WORD glyph = 0;
    // The range value is a byte distance from its own field, so the entry's place is that field's
    // offset plus the range plus 2 bytes for each code past the segment's start.
    if (!sub.U16(ranges + 2 * i + range + 2 * (static_cast<size_t>(c) - start), &glyph)) return 0;
    // A stored 0 means no glyph and must stay 0, so the delta is added only to other values.
    if (glyph != 0) glyph = static_cast<WORD>(glyph + delta);
    return glyph;
  }
  return 0;
}

}  // namespace

// Returns the vertical form of a glyph, or the glyph itself when there is none. A 'mort' table
// takes precedence: if it is given, 'GSUB' is not consulted, even for a glyph that 'mort' does not
// list.
WORD TtfVerticalGlyph(const BYTE* pMort, DWORD cbMort, const BYTE* pGsub, DWORD cbGsub, WORD wGlyph) {
  if (pMort) {
    const Bytes mort{pMort, cbMort};
    WORD n = 0;
    if (!mort.U16(68, &n)) return wGlyph;
    for (size_t i = 0; i < n; ++i) {
      WORD from = 0, to = 0;
      // The pairs start at byte 76 and take 4 bytes each, the glyph first and its substitute after
      // it.
      if (!mort.U16(76 + 4 * i, &from) || !mort.U16(78 + 4 * i, &to)) break;
      if (from == wGlyph) return to;
    }
    return wGlyph;
  }
  if (!pGsub) return wGlyph;
  const Bytes gsub{pGsub, cbGsub};
  WORD listOff = 0, lookupCount = 0, lookupOff = 0;
  if (!gsub.U16(8, &listOff)) return wGlyph;
  const Bytes list = gsub.From(listOff);
  // Only the first lookup of the list is used; the script and feature lists are not consulted.
  if (!list.U16(0, &lookupCount) || lookupCount == 0 || !list.U16(2, &lookupOff)) return wGlyph;
  const Bytes lookup = list.From(lookupOff);
  WORD type = 0, subCount = 0, subOff = 0;
  if (!lookup.U16(0, &type) || !lookup.U16(4, &subCount) || !lookup.U16(6, &subOff)) return wGlyph;
  if (type != 1 || subCount != 1) return wGlyph;
  const Bytes sub = lookup.From(subOff);
  WORD format = 0, coverageOff = 0, glyphCount = 0;
  if (!sub.U16(0, &format) || !sub.U16(2, &coverageOff) || !sub.U16(4, &glyphCount) || format != 2) return wGlyph;
  const Bytes coverage = sub.From(coverageOff);
  WORD coverageFormat = 0, coverageCount = 0;
  if (!coverage.U16(0, &coverageFormat) || !coverage.U16(2, &coverageCount)) return wGlyph;
  // A glyph's position in the coverage list is also its position in the substitute list, so the
  // counts must agree. The third covered glyph is read at byte 8 of the coverage and its
  // substitute at byte 10 of the subtable.
  if (coverageFormat != 1 || coverageCount != glyphCount) return wGlyph;
  for (size_t i = 0; i < coverageCount; ++i) {
    WORD covered = 0;
    if (!coverage.U16(4 + 2 * i, &covered)) break;
    if (covered != wGlyph) continue;
    WORD substitute = 0;
    return sub.U16(6 + 2 * i, &substitute) ? substitute : wGlyph;
  }
  return wGlyph;
}

// Lists the glyphs a composite glyph is built from. Without pIds it returns the full count, so a
// caller can ask for the size first; with pIds it returns how many ids were stored.
DWORD TtfGetComponents(const BYTE* pGlyph, DWORD cbGlyph, WORD* pIds, DWORD cMax) {
  const Bytes glyph{pGlyph, cbGlyph};
  WORD contours = 0;
  // A contour count of -1, read here as 0xFFFF, marks a composite glyph; a simple one has no
  // components.
  if (!glyph.U16(0, &contours) || contours != 0xFFFF) return 0;
  DWORD found = 0;
  // The components follow the 2-byte contour count and the four 2-byte bounds.
  size_t at = 10;
  for (;;) {
    WORD flags = 0, id = 0;
    if (!glyph.U16(at, &flags) || !glyph.U16(at + 2, &id)) break;
    // Flags and id take 4 bytes, the arguments 2 or 4, and a scale up to 8 more. Flags 0x29 give 4
    // + 4 + 2 = 10, so a first component at 10 is followed by one at 20.
    size_t size = 4 + ((flags & kArgsAreWords) ? 4 : 2);
    if (flags & kHaveTwoByTwo) size += 8;
    else if (flags & kHaveXYScale) size += 4;
    else if (flags & kHaveScale) size += 2;
    // A component cut off by the end of the data is not counted.
    if (!glyph.Has(at, size)) break;
    if (pIds && found < cMax) pIds[found] = id;
    ++found;
    if (!(flags & kMoreComponents)) break;
    at += size;
  }
  return pIds && found > cMax ? cMax : found;
}

// Selects the font to read. The face name matters only for a collection, where the first font
// bearing it is taken; a single font is accepted whatever its name.
bool CTrueTypeFile::Open(const void* pFile, DWORD cbFile, LPCWSTR pszFaceName) {
  m_pFile = static_cast<const BYTE*>(pFile);
  m_cbFile = pFile ? cbFile : 0;
  // Cleared before anything can fail, so after a failed Open the lookups find no tables instead of
  // those of an earlier file.
  m_pFont = nullptr;
  const Bytes image{m_pFile, m_cbFile};
  DWORD tag = 0;
  if (!image.U32(0, &tag)) return false;
  if (tag == kSfntTrueType) {
    if (!Directory(image, 0).p) return false;
    m_pFont = m_pFile;
    return true;
  }
  if (tag != kCollection) return false;
  DWORD fonts = 0;
  if (!image.U32(8, &fonts)) return false;
  for (size_t i = 0; i < fonts; ++i) {
    DWORD offset = 0;
    if (!image.U32(12 + 4 * i, &offset)) return false;
    const Bytes dir = Directory(image, offset);
    // A font whose directory does not fit is passed over, so the others of the collection can
    // still be found.
    if (!dir.p) continue;
    if (HasName(Table(image, dir, TtfTag("name")), pszFaceName)) {
      m_pFont = dir.p;
      return true;
    }
  }
  return false;
}

const BYTE* CTrueTypeFile::FindTable(DWORD dwTag, DWORD* pcbLength) const {
  if (pcbLength) *pcbLength = 0;
  if (!m_pFont) return nullptr;
  const Bytes image{m_pFile, m_cbFile};
  const Bytes t = Table(image, Directory(image, static_cast<size_t>(m_pFont - m_pFile)), dwTag);
  if (!t.p) return nullptr;
  if (pcbLength) *pcbLength = static_cast<DWORD>(t.n);
  return t.p;
}

DWORD CTrueTypeFile::GetSfntVersion() const {
  DWORD version = 0;
  if (m_pFont) Bytes{m_pFile, m_cbFile}.From(static_cast<size_t>(m_pFont - m_pFile)).U32(0, &version);
  return version;
}

// Maps a character to a glyph through the first subtable of platform 3. It returns -1 when there
// is no such subtable, when the table is cut off, or for formats 0, 2 and 6; other formats except
// 4 return 0, as does a character that is not mapped.
INT CTrueTypeFile::GetGlyphIndex(WCHAR ch, bool bVertical) const {
  DWORD cbCmap = 0;
  const BYTE* pCmap = FindTable(TtfTag("cmap"), &cbCmap);
  const Bytes cmap{pCmap, cbCmap};
  WORD count = 0;
  if (!cmap.U16(2, &count)) return -1;
  Bytes sub;
  WORD encoding = 0;
  bool found = false;
  // The loop stops before reading another record, so encoding still belongs to the chosen subtable
  // when it is used below.
  for (size_t i = 0; i < count && !found; ++i) {
    WORD platform = 0;
    DWORD offset = 0;
    if (!cmap.U16(4 + 8 * i, &platform) || !cmap.U16(6 + 8 * i, &encoding) || !cmap.U32(8 + 8 * i, &offset))
      return -1;
    if (platform != 3) continue;
    sub = cmap.From(offset);
    found = true;
  }
  WORD format = 0;
  if (!found || !sub.U16(0, &format)) return -1;
  if (format == 0 || format == 2 || format == 6) return -1;
  if (format != 4) return 0;
  const INT glyph = LookupFormat4(sub, EncodedCode(ch, encoding), encoding == 0);
  if (!bVertical) return glyph;
  DWORD cbMort = 0, cbGsub = 0;
  const BYTE* pMort = FindTable(TtfTag("mort"), &cbMort);
  const BYTE* pGsub = FindTable(TtfTag("GSUB"), &cbGsub);
  return TtfVerticalGlyph(pMort, cbMort, pGsub, cbGsub, static_cast<WORD>(glyph));
}

const BYTE* CTrueTypeFile::GetGlyphData(DWORD dwGlyph, DWORD* pcbLength) const {
  if (pcbLength) *pcbLength = 0;
  DWORD cbHead = 0, cbLoca = 0, cbGlyf = 0;
  // Braces evaluate from left to right, so FindTable has stored the length before it is read as
  // the second member. With parentheses in a call that order would not be guaranteed.
  const Bytes head{FindTable(TtfTag("head"), &cbHead), cbHead};
  const Bytes loca{FindTable(TtfTag("loca"), &cbLoca), cbLoca};
  const Bytes glyf{FindTable(TtfTag("glyf"), &cbGlyf), cbGlyf};
  WORD format = 0;
  if (!head.U16(50, &format) || !loca.p || !glyf.p) return nullptr;
  DWORD start = 0, end = 0;
  // The low bit selects 4-byte offsets. Otherwise the entries are 2 bytes wide and hold half the
  // offset: entries 100 and 130 mean bytes 200 to 260 of 'glyf'.
  if (format & 1) {
    if (!loca.U32(4 * static_cast<size_t>(dwGlyph), &start) || !loca.U32(4 * static_cast<size_t>(dwGlyph) + 4, &end))
      return nullptr;
  } else {
    WORD s = 0, e = 0;
    if (!loca.U16(2 * static_cast<size_t>(dwGlyph), &s) || !loca.U16(2 * static_cast<size_t>(dwGlyph) + 2, &e))
      return nullptr;
    start = 2u * s;
    end = 2u * e;
  }
  // Equal offsets mean a glyph without an outline, such as a space; it gives null and length 0,
  // like a failure.
  if (start >= end || !glyf.Has(start, end - start)) return nullptr;
  if (pcbLength) *pcbLength = end - start;
  return glyf.p + start;
}

WORD CTrueTypeFile::GetAdvanceWidth(DWORD dwGlyph) const {
  DWORD cbHhea = 0, cbHmtx = 0;
  const Bytes hhea{FindTable(TtfTag("hhea"), &cbHhea), cbHhea};
  const Bytes hmtx{FindTable(TtfTag("hmtx"), &cbHmtx), cbHmtx};
  WORD metrics = 0, advance = 0;
  if (!hhea.U16(34, &metrics) || metrics == 0 || !hmtx.p) return 0;
  // Glyphs past the last full record share its advance width: with 3 records, glyph 7 uses index
  // 2, at byte 8.
  const size_t index = dwGlyph < static_cast<DWORD>(metrics - 1) ? dwGlyph : metrics - 1u;
  return hmtx.U16(4 * index, &advance) ? advance : 0;
}

void CTrueTypeFile::GetGlyphMetrics(TtfGlyphMetrics* pMetrics, DWORD dwGlyph) const {
  if (!pMetrics) return;
  *pMetrics = TtfGlyphMetrics{};
  DWORD cb = 0;
  const Bytes glyph{GetGlyphData(dwGlyph, &cb), cb};
  WORD xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  // A glyph without data leaves here with the structure just reset, so its advance is not filled
  // in either.
  if (!glyph.U16(2, &xMin) || !glyph.U16(4, &yMin) || !glyph.U16(6, &xMax) || !glyph.U16(8, &yMax)) return;
  // The bounds are signed but U16 yields them unsigned: 0xFF38 has to become -200 before the
  // subtraction.
  const auto s = [](WORD v) { return static_cast<LONG>(static_cast<int16_t>(v)); };
  pMetrics->dwWidth = static_cast<DWORD>(s(xMax) - s(xMin));
  pMetrics->dwHeight = static_cast<DWORD>(s(yMax) - s(yMin));
  pMetrics->lOriginX = s(xMin);
  pMetrics->lOriginY = s(yMax);
  pMetrics->wAdvance = GetAdvanceWidth(dwGlyph);
}
