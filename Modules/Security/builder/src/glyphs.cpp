/*
 * Collects the distinct glyphs of the watermark text, renders them through GDI and works out where
 * each character sits in the rotated block. BuildTextBlock drives this: it fills the GlyphList,
 * has the bitmaps rendered, traces the same characters again as outlines and stores the outline
 * offsets as positions in the matching records. Records and outlines meet only by index, so
 * character slots and paths must keep the same order. Rendered bitmaps belong to the list until
 * Release, and a GlyphQuery keeps one device context and its latest font for a series of queries.
 */
#include "builder/glyphs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/locale.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/winuser.h"

namespace builder {

void GlyphList::Release() {
  for (GlyphRecord& r : records) {
    // RenderGlyphBitmaps allocates with calloc, so free is the match. A second call finds no
    // records and does nothing.
    std::free(r.bitmap);
    r.bitmap = nullptr;
  }
  records.clear();
}

// Copies at most 31 characters and fills the rest with zeros. The fill matters: GlyphQuery::Query
// compares all 32 bytes with memcmp, so leftovers after the terminator would make equal names
// differ. A null source gives an empty name.
void SetFace(char* face32, const char* source, size_t maxSource) {
  std::memset(face32, 0, 32);
  if (source == nullptr) return;
  size_t n = 0;
  while (n < maxSource && n < 31 && source[n] != 0) ++n;
  std::memcpy(face32, source, n);
}

// Leaves the angle out. FindGlyph merges characters by this test, so a record keeps the angle it
// was first added with; FindGlyphRecord goes through SameFull and needs the angle to match as
// well.
bool SameGlyph(const GlyphRecord& a, const GlyphRecord& b) {
  return a.code == b.code && a.size == b.size && a.style == b.style && a.type == b.type &&
         std::strncmp(a.face, b.face, 32) == 0;
}

bool SameFont(const GlyphRecord& a, const GlyphRecord& b) {
  return std::strncmp(a.face, b.face, 32) == 0 && a.size == b.size && a.angle == b.angle && a.style == b.style &&
         a.type == b.type;
}

bool SameFull(const GlyphRecord& a, const GlyphRecord& b) { return SameGlyph(a, b) && a.angle == b.angle; }

// Adds each character that has no record yet and notes for every character which record it uses.
// "ABA" on an empty list makes records A and B and the slots 0, 1, 0. The text must end with a
// zero, and slots past the end of indices are not written.
void AddTextGlyphs(GlyphList& list, const char16_t* text, const FontSpec& spec, int32_t type,
                   std::vector<int32_t>* indices, size_t firstSlot) {
  if (text == nullptr) return;
  size_t slot = firstSlot;
  for (size_t i = 0; text[i] != 0; ++i) {
    GlyphRecord r;
    r.code = static_cast<uint16_t>(text[i]);
    r.size = spec.size;
    r.style = spec.style;
    r.angle = spec.angle;
    SetFace(r.face, spec.face, 32);
    r.type = type;
    int32_t index = FindGlyph(list, r);
    if (index < 0) {
      list.records.push_back(r);
      index = static_cast<int32_t>(list.records.size() - 1);
    }
    if (indices != nullptr && slot < indices->size()) (*indices)[slot] = index;
    ++slot;
  }
}

int32_t FindGlyph(const GlyphList& list, const GlyphRecord& record) {
  for (size_t i = 0; i < list.records.size(); ++i) {
    if (SameGlyph(list.records[i], record)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Tests whether a record in [first, end) has the same font as the one at index. Passing end =
// index therefore asks whether index is the first of its font.
bool IsFontDeclaredBefore(const GlyphList& list, size_t first, size_t end, size_t index) {
  if (index >= list.records.size()) return false;
  for (size_t i = first; i < end && i < list.records.size(); ++i) {
    if (SameFont(list.records[i], list.records[index])) return true;
  }
  return false;
}

int32_t FindGlyphRecord(const GlyphList& list, const GlyphRecord& record) {
  for (size_t i = 0; i < list.records.size(); ++i) {
    if (SameFull(list.records[i], record)) return static_cast<int32_t>(i);
  }
  return -1;
}

void RenderGlyphBitmaps(GlyphList& list, size_t first, size_t end, int platformClass) {
  // Shared by the whole loop, so neighbouring glyphs with the same font request reuse one device
  // context and font.
  GlyphQuery query(platformClass);
  for (size_t i = first; i < end && i < list.records.size(); ++i) {
    GlyphRecord& r = list.records[i];
    // Tiles keep the metrics and bitmap they already have; GDI is not asked for them.
    if (r.type == kGlyphDesignTile) continue;
    FontSpec spec;
    spec.size = r.size;
    spec.style = r.style;
    spec.angle = r.angle;
    SetFace(spec.face, r.face, 32);
    GLYPHMETRICS gm{};
    // With no buffer, GDI returns the size needed and fills the metrics. They are stored before
    // the size is checked, because a blank such as a space has no bitmap but its advance is still
    // used.
    const DWORD size = query.Query(spec, r.code, GGO_BITMAP, nullptr, 0, &gm);
    r.metrics = gm;
    if (size == GDI_ERROR || size == 0 || size > 0x7FFFFFFF) {
      r.bitmapSize = 0;
      continue;
    }
    auto* bits = static_cast<uint8_t*>(std::calloc(1, size));
    if (bits == nullptr) {
      r.bitmapSize = 0;
      continue;
    }
    const DWORD got = query.Query(spec, r.code, GGO_BITMAP, bits, size, &gm);
    if (got == GDI_ERROR) {
      std::free(bits);
      r.bitmapSize = 0;
      continue;
    }
    // The previous bitmap is freed only once the new one has been filled, so rendering a list
    // again replaces bitmaps without leaking them.
    std::free(r.bitmap);
    r.bitmap = bits;
    r.bitmapSize = static_cast<int32_t>(size);
    r.metrics = gm;
  }
}

namespace {

size_t Len64(const char16_t* s) {
  size_t n = 0;
  while (n < 64 && s[n] != 0) ++n;
  return n;
}

}  // namespace

// Returns the size of the rotated block, cut to whole outline units, and as a side effect fills
// the list with records, bitmaps and positions. Footer glyphs are gathered and rendered too, but
// take no slot, so they get no positions and do not widen the block.
CRect2D BuildTextBlock(const TextBlockSpec& spec, GlyphList& list) {
  // Every text is read within its 64-unit field, terminated or not.
  char16_t lines[3][65] = {};
  // The 65th unit stays zero, so a text that fills all 64 units is still terminated for the loops
  // that read up to the zero.
  char16_t footer[65] = {};
  size_t lengths[3];
  for (int i = 0; i < 3; ++i) {
    lengths[i] = Len64(spec.lines[i]);
    std::memcpy(lines[i], spec.lines[i], lengths[i] * 2);
  }
  std::memcpy(footer, spec.footer, Len64(spec.footer) * 2);
  list.records.reserve(list.records.size() + lengths[0] + lengths[1] + lengths[2] + Len64(spec.footer));
  std::vector<int32_t> indices(lengths[0] + lengths[1] + lengths[2], 0);
  AddTextGlyphs(list, lines[0], spec.text, kGlyphText, &indices, 0);
  AddTextGlyphs(list, lines[1], spec.text, kGlyphText, &indices, lengths[0]);
  // Slots run on across the lines: lengths 5, 0 and 3 start at slots 0, 5 and 5, so an empty line
  // leaves no gap.
  AddTextGlyphs(list, lines[2], spec.text, kGlyphText, &indices, lengths[0] + lengths[1]);
  AddTextGlyphs(list, footer, spec.footerSpec, kGlyphFooter, nullptr, 0);
  const int platformClass = GetPlatformClass();
  RenderGlyphBitmaps(list, 0, list.records.size(), platformClass);

  COutlineList block;
  std::vector<const char16_t*> nonEmpty;
  for (int i = 0; i < 3; ++i) {
    if (lengths[i] == 0) continue;
    COutlineList* scratch = CreateOutlineList();
    if (scratch == nullptr) continue;
    AddStringOutlines(lines[i], spec.text, *scratch, 3, platformClass);
    AppendOutlineList(&block, scratch);
    DeleteOutlineList(scratch);
    nonEmpty.push_back(lines[i]);
  }
  RotateTextBlock(&block, spec.text.angle, nonEmpty);
  // Each path's bounds once: the block's box and the glyphs' offsets both
  // come from them.
  std::vector<CRect2D> pathBounds;
  const CRect2D box = GetPathBounds(block, pathBounds);
  const CRect2D result(0, 0, std::trunc(box.Width()), std::trunc(box.Height()));
  std::vector<IntPoint> offsets;
  GetPathOffsets(pathBounds, box, offsets);
  // Converts outline offsets from 72 to 600 units per inch: 36 becomes 300.
  const double k = 600.0 / 72.0;
  // The slots follow the characters of the non-empty lines in order, and so
  // do the paths.
  for (size_t i = 0; i < indices.size() && i < offsets.size(); ++i) {
    const int32_t index = indices[i];
    if (index < 0 || static_cast<size_t>(index) >= list.records.size()) continue;
    // A repeated character shares one record, which collects a position for each occurrence. Its
    // bitmap is thus stored once and drawn at several places.
    list.records[static_cast<size_t>(index)].positions.push_back(
        IntPoint{static_cast<int32_t>(offsets[i].x * k), static_cast<int32_t>(offsets[i].y * k)});
  }
  return result;
}

int GetPlatformClass() {
  // The wide glyph function on every system this driver runs on.
  const DWORD version = GetVersion();
  // A set high bit marks the Windows line that is not NT-based. The classes returned here are
  // above 2, which makes GlyphQuery::Query take the ANSI glyph function.
  if (version & 0x80000000u) {
    if ((version & 0xFF) < 4) return 100;
    return 99;
  }
  // The major version is in the lowest byte and the minor in the next: 0x0105 reads as 5.1 and
  // gives class 2.
  const DWORD major = version & 0xFF;
  const DWORD minor = (version >> 8) & 0xFF;
  if (major == 5 && minor == 0) return 1;
  if (major == 5 && minor == 1) return 2;
  return 0;
}

BYTE GlyphCharset(LANGID language, uint32_t code) {
  // The mask drops the sublanguage bits, so only the primary language counts. Code 0x3000 itself
  // still gets the default charset.
  const bool japanese = (language & 0x3FF) == 0x11;
  return static_cast<BYTE>(japanese && code > 0x3000 ? SHIFTJIS_CHARSET : DEFAULT_CHARSET);
}

// A negative height asks GDI for the character height without internal leading. Size 48 becomes
// -480 for outlines and -48 * 600 / 72 = -400 for bitmaps. Outlines stay upright because
// RotateTextBlock turns the whole block later, while bitmaps are rendered already turned, with the
// angle in tenths of a degree: 45 becomes 450.
LogicalFontRequest MakeLogicalFont(const FontSpec& spec, uint32_t code, UINT format, LANGID language) {
  LogicalFontRequest r{};
  if (format == GGO_NATIVE) {
    r.height = static_cast<int>(-(static_cast<int64_t>(spec.size) * 10));
    r.escapement = 0;
  } else {
    // Sizes are bounded by the callers; a negative one stays small instead
    // of wrapping round as an unsigned product would.
    r.height = -static_cast<int>(static_cast<int64_t>(spec.size) * 600 / 72);
    r.escapement = spec.angle * 10;
  }
  switch (spec.style) {
    case 0: r.weight = 700; r.italic = false; break;
    case 1: r.weight = 700; r.italic = true; break;
    case 2: r.weight = 400; r.italic = true; break;
    default: r.weight = 400; r.italic = false; break;
  }
  r.charset = GlyphCharset(language, code);
  return r;
}

// Sets up and drops a device context and font for a single query. A loop is better served by
// keeping a GlyphQuery.
DWORD QueryGlyph(const FontSpec& spec, uint32_t code, UINT format, void* buffer, DWORD size, GLYPHMETRICS* metrics,
                 int platformClass) {
  GlyphQuery query(platformClass);
  return query.Query(spec, code, format, buffer, size, metrics);
}

GlyphQuery::~GlyphQuery() {
  // Must come before the device context is released, as it selects the old font back into it.
  DropFont();
  if (m_dc != nullptr) ReleaseDC(GetDesktopWindow(), m_dc);
}

void GlyphQuery::DropFont() {
  if (m_font == nullptr) return;
  // A font should not be deleted while it is selected, so the old one goes back in first.
  SelectObject(m_dc, m_old);
  DeleteObject(m_font);
  m_font = nullptr;
  m_old = nullptr;
}

namespace {

bool SameRequest(const LogicalFontRequest& a, const LogicalFontRequest& b) {
  return a.height == b.height && a.escapement == b.escapement && a.weight == b.weight && a.italic == b.italic &&
         a.charset == b.charset;
}

}  // namespace

DWORD GlyphQuery::Query(const FontSpec& spec, uint32_t code, UINT format, void* buffer, DWORD size,
                        GLYPHMETRICS* metrics) {
  if (m_dc == nullptr) m_dc = GetDC(GetDesktopWindow());
  if (m_dc == nullptr) return GDI_ERROR;
  HDC dc = m_dc;
  const LogicalFontRequest lf = MakeLogicalFont(spec, code, format, GetUserDefaultUILanguage());
  char face[32];
  SetFace(face, spec.face, 32);
  // The cached font serves again only if both the request and the face match. Outline and bitmap
  // requests differ in height, so alternating between them generally recreates the font each time.
  if (m_font == nullptr || !SameRequest(lf, m_request) || std::memcmp(face, m_face, sizeof face) != 0) {
    DropFont();
    HFONT font = CreateFontA(lf.height, 0, lf.escapement, 0, lf.weight, lf.italic ? 1 : 0, 0, 0, lf.charset, 0, 0, 0,
                             0, face);
    // m_font is still null here after DropFont, so the next query tries again instead of using a
    // stale font.
    if (font == nullptr) return GDI_ERROR;
    m_old = SelectObject(dc, font);
    m_font = font;
    m_request = lf;
    std::memcpy(m_face, face, sizeof face);
  }
  const int platformClass = m_platformClass;
  MAT2 mat{};
  mat.eM11.value = 1;
  // Mirrors outlines vertically. AddNativeOutline subtracts y from the origin, which mirrors them
  // back, so y grows upward in the paths it fills; changing one of the two turns the glyphs over.
  mat.eM22.value = static_cast<SHORT>(format == GGO_NATIVE ? -1 : 1);
  DWORD result;
  GLYPHMETRICS gm{};
  if (platformClass <= 2) {
    result = GetGlyphOutlineW(dc, code, format, &gm, size, buffer, &mat);
  } else {
    const char16_t unit = static_cast<char16_t>(code);
    char bytes[2] = {};
    const int n = WideCharToMultiByte(0, 0, reinterpret_cast<LPCWSTR>(&unit), 1, bytes, 2, nullptr, nullptr);
    // A double-byte character is passed with its lead byte on top: 0x82 and 0xA0 become 0x82A0.
    // Anything else uses the first byte alone.
    UINT c = n == 2 ? (static_cast<UINT>(static_cast<uint8_t>(bytes[0])) << 8) | static_cast<uint8_t>(bytes[1])
                    : static_cast<uint8_t>(bytes[0]);
    result = GetGlyphOutlineA(dc, c, format, &gm, size, buffer, &mat);
  }
  if (metrics != nullptr) *metrics = gm;
  return result;
}

// Division cuts toward zero: -1.5 is -98304 in 16.16 form and gives -1, where a right shift would
// give -2.
int32_t FixedToInt(int32_t fixed) { return fixed / 65536; }

namespace {

int32_t FixedValue(const FIXED& f) {
  // The whole part is signed and the fraction always adds to it, so -1.5 arrives as value -2 with
  // fract 0x8000. Joining them as unsigned avoids shifting a negative number.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(f.value)) << 16 | f.fract);
}

}  // namespace

void AddCurveRecord(WORD type, WORD count, const POINTFX* points, int32_t ox, int32_t oy, COutlinePath& path) {
  // Points of an unknown type are dropped here, while AddNativeOutline still steps over their
  // bytes and goes on with the next record.
  if (type != 1 && type != 2 && type != 3) return;
  const int32_t kind = type == 3 ? 2 : 1;
  const WORD n = count > 1000 ? 1000 : count;
  for (WORD i = 0; i < n; ++i) {
    AddOutlinePoint(&path, ox + FixedToInt(FixedValue(points[i].x)), oy - FixedToInt(FixedValue(points[i].y)), kind);
  }
}

// Walks the nested buffer GDI returns: each contour is a header followed by curve records, and
// header.cb covers both. Structures are copied out with memcpy, so the data needs no alignment. A
// length that does not fit ends the walk at that level, and the points added so far stay.
void AddNativeOutline(const uint8_t* data, size_t size, int32_t ox, int32_t oy, COutlinePath& path) {
  size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= size) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, data + at, sizeof header);
    // A cb of 0 would keep the loop at the same place for ever, and one beyond the remaining bytes
    // would read past the buffer.
    if (header.cb < sizeof(TTPOLYGONHEADER) || header.cb > size - at) break;
    const int32_t x0 = FixedToInt(FixedValue(header.pfxStart.x));
    const int32_t y0 = FixedToInt(FixedValue(header.pfxStart.y));
    AddOutlinePoint(&path, ox + x0, oy - y0, 0);
    size_t c = at + sizeof(TTPOLYGONHEADER);
    const size_t end = at + header.cb;
    while (c + 4 <= end) {
      WORD type;
      WORD count;
      std::memcpy(&type, data + c, 2);
      std::memcpy(&count, data + c + 2, 2);
      // Four bytes for type and count plus 8 for each point: a count of 3 takes 28 bytes.
      const size_t bytes = 4 + 8 * static_cast<size_t>(count);
      if (bytes > end - c) break;
      std::vector<POINTFX> points(count);
      if (count > 0) std::memcpy(points.data(), data + c + 4, 8 * static_cast<size_t>(count));
      AddCurveRecord(type, count, points.data(), ox, oy, path);
      c += bytes;
    }
    // Repeats the start point with kind 3 to finish the contour, also when a bad record cut it
    // short.
    AddOutlinePoint(&path, ox + x0, oy - y0, 3);
    at = end;
  }
}

void AddGlyphOutline(int platformClass, uint32_t code, COutlinePath& path, const FontSpec& spec, int32_t extra,
                     IntPoint& origin) {
  GlyphQuery query(platformClass);
  AddGlyphOutline(query, code, path, spec, extra, origin);
}

void AddGlyphOutline(GlyphQuery& query, uint32_t code, COutlinePath& path, const FontSpec& spec, int32_t extra,
                     IntPoint& origin) {
  GLYPHMETRICS gm{};
  const DWORD size = query.Query(spec, code, GGO_NATIVE, nullptr, 0, &gm);
  if (size == GDI_ERROR) return;  // no outline and no advance
  if (size > 0 && size < 0x10000000) {
    auto* block = static_cast<uint8_t*>(std::calloc(1, size));
    if (block != nullptr) {
      const DWORD got = query.Query(spec, code, GGO_NATIVE, block, size, &gm);
      if (got != GDI_ERROR && got > 0) AddNativeOutline(block, got < size ? got : size, origin.x, origin.y, path);
      std::free(block);
    }
  }
  // Reached as well for a size of 0, as with a space, which has no contour but must still move the
  // next glyph along. The extra spacing goes into x only.
  origin.x += gm.gmCellIncX + extra;
  origin.y += gm.gmCellIncY;
}

void AddStringOutlines(const char16_t* text, const FontSpec& spec, COutlineList& list, int32_t extra,
                       int platformClass) {
  if (text == nullptr) return;
  GlyphQuery query(platformClass);
  IntPoint origin{0, 0};
  for (size_t i = 0; text[i] != 0; ++i) {
    COutlinePath* path = CreateOutlinePath();
    if (path == nullptr) {
      // An empty path holds the character's place; without it the later paths would be matched to
      // the wrong slots in BuildTextBlock.
      list.Append(COutlinePath());
      continue;
    }
    AddGlyphOutline(query, text[i], *path, spec, extra, origin);
    AddScaledGlyph(list, path);
  }
}

void GetPathOffsets(const COutlineList& list, std::vector<IntPoint>& out) {
  std::vector<CRect2D> each;
  const CRect2D whole = GetPathBounds(list, each);
  GetPathOffsets(each, whole, out);
}

// Fills each with one box per path, in list order, and returns their union. An empty list gives a
// zero box and leaves each empty.
CRect2D GetPathBounds(const COutlineList& list, std::vector<CRect2D>& each) {
  each.clear();
  if (list.GetCount() == 0) return CRect2D(0, 0, 0, 0);
  each.reserve(list.GetCount());
  for (size_t i = 0; i < list.GetCount(); ++i) each.push_back(list.At(i).GetBounds());
  // Starts from a real box, since a zeroed one would pull the union to the origin.
  CRect2D whole = each[0];
  for (size_t i = 1; i < each.size(); ++i) whole.Union(each[i]);
  return whole;
}

void GetPathOffsets(const std::vector<CRect2D>& each, const CRect2D& whole, std::vector<IntPoint>& out) {
  out.clear();
  for (const CRect2D& p : each) {
    out.push_back(IntPoint{static_cast<int32_t>(p.left - whole.left), static_cast<int32_t>(p.top - whole.top)});
  }
}

}  // namespace builder
