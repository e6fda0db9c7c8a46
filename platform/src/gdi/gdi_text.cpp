// Text in user-mode GDI: metrics, glyph outlines and bitmaps, widths,
// kerning and table data of the font selected into a DC, and text output
// into the DC's DIB section.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/font_service.h"
#include "gdi/gdi_internal.h"
#include "gdi/gdi_text_internal.h"
#include "gdi/gdi_textout.h"
#include "gdi/gdi_transform.h"
#include "platform/errors.h"
#include "platform/strings.h"
#include "platform/wingdi.h"

namespace zv::gdi {

// Creates the font on the first call only. realizeTried_ is set before the attempt, so a failed
// Create is remembered too and later calls return the same null pointer without trying again. The
// lock is held across Create, so a second thread waits for the result instead of building its own.
// Changes to lf after the first call have no effect here.
std::shared_ptr<zv::fonts::RealFont> FontObject::Realized() {
  std::lock_guard<std::mutex> guard(realizeLock_);
  if (!realizeTried_) {
    realizeTried_ = true;
    realized_ = zv::fonts::RealFont::Create(RequestOf(lf));
  }
  return realized_;
}

zv::fonts::FontRequest RequestOf(const LOGFONTW& lf) {
  zv::fonts::FontRequest r;
  r.height = lf.lfHeight;
  r.width = lf.lfWidth;
  r.escapement = lf.lfEscapement;
  r.orientation = lf.lfOrientation;
  r.weight = lf.lfWeight;
  r.italic = lf.lfItalic != 0;
  r.underline = lf.lfUnderline != 0;
  r.strikeOut = lf.lfStrikeOut != 0;
  r.charset = lf.lfCharSet;
  r.pitchAndFamily = lf.lfPitchAndFamily;
  // lfFaceName may fill its whole array without a terminator, so the scan stops at LF_FACESIZE as
  // well as at a zero.
  size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
  r.faceName.assign(lf.lfFaceName, n);
  return r;
}

// Gives the code page in which the bytes of a font with this charset are read. Charsets outside
// the table, DEFAULT_CHARSET among them, fall back to the system's ANSI code page. 42 is not
// converted through a table: AnsiToWide and WideToAnsi handle it themselves.
UINT CharsetCodePage(BYTE charset) {
  switch (charset) {
    case ANSI_CHARSET: return 1252;
    case SYMBOL_CHARSET: return 42;
    case SHIFTJIS_CHARSET: return 932;
    case HANGUL_CHARSET: return 949;
    case JOHAB_CHARSET: return 1361;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case OEM_CHARSET: return GetOEMCP();
    default: return GetACP();
  }
}

// Converts exactly n bytes, with no terminator expected or added. A count of zero or less, or a
// failed conversion, gives an empty string, so callers cannot tell these cases apart.
std::u16string AnsiToWide(UINT codePage, const char* bytes, int n) {
  if (n <= 0) return {};
  if (codePage == 42) {  // symbol: bytes are the characters
    std::u16string out;
    // The cast through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // U+00E9, not U+FFE9.
    for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(bytes[i]));
    return out;
  }
  // Room for two UTF-16 units per byte lets the conversion run in one pass, without a sizing call
  // first; the string is then cut to what was written.
  std::u16string out(static_cast<size_t>(n) * 2, u'\0');
  const int w = MultiByteToWideChar(codePage, 0, bytes, n, out.data(), static_cast<int>(out.size()));
  out.resize(w > 0 ? static_cast<size_t>(w) : 0);
  return out;
}

// Turns a character code as the ANSI entry points take it into one UTF-16 unit. A code above 0xFF
// is a double-byte character with its lead byte in the high half: 0x82A0 in code page 932 becomes
// the bytes 82 A0 and gives U+3042. Only the first unit of the result is used, and 0 is returned
// when nothing was converted.
char32_t AnsiCode(UINT codePage, UINT code) {
  char bytes[2];
  int n = 0;
  if (code > 0xFF) bytes[n++] = static_cast<char>((code >> 8) & 0xFF);
  bytes[n++] = static_cast<char>(code & 0xFF);
  const std::u16string w = AnsiToWide(codePage, bytes, n);
  return w.empty() ? 0 : w[0];
}

// Converts in two passes, first for the length and then for the bytes. The length is passed
// explicitly, so the result carries no counted terminator. A failed sizing call yields an empty
// string.
std::string WideToAnsi(UINT codePage, std::u16string_view s) {
  if (s.empty()) return {};
  // Where AnsiToWide copies symbol bytes straight through, this direction goes through code page
  // 1252 instead.
  if (codePage == 42) codePage = 1252;
  const int n = WideCharToMultiByte(codePage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(codePage, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Common entry step of the calls that need a font: finds the DC and realizes the font selected
// into it. It sets the last error itself, an invalid handle for a missing DC and an invalid
// parameter for a missing or unrealizable font, so callers just return their own failure value.
// After true, both ctx->dc and ctx->font are set.
bool TextContext(HDC hdc, TextCtx* ctx) {
  ctx->dc = Get<DcObject>(hdc);
  if (!ctx->dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  ctx->font = ctx->dc->font ? ctx->dc->font->Realized() : nullptr;
  if (!ctx->font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Joins surrogate pairs, so the result can be shorter than n. D83D DE00 becomes 0x10000 + (0x3D <<
// 10) + 0x200 = 0x1F600. A high surrogate at the end of the text, or one without a low surrogate
// after it, passes through as its own value, as does a lone low surrogate.
std::vector<char32_t> CodePoints(const char16_t* s, size_t n) {
  std::vector<char32_t> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

zv::fonts::Matrix MatrixOf(const MAT2& m) {
  // FIXED keeps its sign in value, while fract is an unsigned count of 1/65536 that is added on
  // top. So -0.5 arrives as value -1 with fract 0x8000: -1 + 0.5.
  auto f = [](const FIXED& v) { return v.value + v.fract / 65536.0; };
  return {f(m.eM11), f(m.eM21), f(m.eM12), f(m.eM22)};
}

}  // namespace zv::gdi

namespace {

using zv::fonts::RealFont;
using zv::gdi::TextCtx;

// EnumFontsW copies listed names into lfFaceName without a clamp of its own, so this limit has to
// leave one unit of the array for the terminator.
static_assert(zv::fonts::kListedNameChars == LF_FACESIZE - 1);

void FillTextMetrics(const zv::fonts::FontMetrics& m, TEXTMETRICW* tm) {
  *tm = TEXTMETRICW{};
  tm->tmHeight = m.height;
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  tm->tmInternalLeading = m.internalLeading;
  tm->tmExternalLeading = m.externalLeading;
  tm->tmAveCharWidth = m.aveCharWidth;
  tm->tmMaxCharWidth = m.maxCharWidth;
  tm->tmWeight = m.weight;
  tm->tmOverhang = m.overhang;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = m.firstChar;
  tm->tmLastChar = m.lastChar;
  tm->tmDefaultChar = m.defaultChar;
  tm->tmBreakChar = m.breakChar;
  tm->tmItalic = m.italic;
  tm->tmUnderlined = m.underlined;
  tm->tmStruckOut = m.struckOut;
  tm->tmPitchAndFamily = m.pitchAndFamily;
  tm->tmCharSet = m.charset;
}

void FillTextMetrics(const RealFont& font, TEXTMETRICW* tm) { FillTextMetrics(font.Metrics(), tm); }

// Derives the ANSI metrics from the wide ones, so both forms report the same sizes and flags. The
// character fields are narrower here and are clamped, not truncated: a last character of 0xFFFC
// becomes 0xFF, where a plain cast would give 0xFC.
void NarrowTextMetrics(const TEXTMETRICW& w, TEXTMETRICA* a) {
  // The two structures have the same layout up to tmFirstChar, where the character fields change
  // from WCHAR to BYTE. What follows sits at different offsets and has to be assigned by name.
  std::memcpy(a, &w, offsetof(TEXTMETRICA, tmFirstChar));
  // The ANSI form's characters: the first and last of the code page's byte range.
  a->tmFirstChar = static_cast<BYTE>(std::min<int>(w.tmFirstChar, 0xFF));
  a->tmLastChar = static_cast<BYTE>(std::min<int>(w.tmLastChar, 0xFF));
  a->tmDefaultChar = static_cast<BYTE>(std::min<int>(w.tmDefaultChar, 0xFF));
  a->tmBreakChar = static_cast<BYTE>(std::min<int>(w.tmBreakChar, 0xFF));
  a->tmItalic = w.tmItalic;
  a->tmUnderlined = w.tmUnderlined;
  a->tmStruckOut = w.tmStruckOut;
  a->tmPitchAndFamily = w.tmPitchAndFamily;
  a->tmCharSet = w.tmCharSet;
}

// Converts font design units to pixels at the realized size, rounding to the nearest. With 2048
// units per em and 16 pixels per em, 1000 units are 7.8 and give 8, and -1000 gives -8.
LONG Scaled(const RealFont& font, double units) { return std::lround(units * font.Ppem() / font.UnitsPerEm()); }

// The outline metrics and their names as one block.
template <class OTM, class Names>
std::vector<uint8_t> OutlineMetricsBlock(const RealFont& font, const Names& names) {
  using zv::fonts::S16;
  using zv::fonts::Tag;
  using zv::fonts::U16;
  using zv::fonts::U32;
  // The structure is filled as a local and copied to the front of the block at the very end,
  // because the name offsets and otmSize are known only once the names have been appended.
  OTM o{};
  TEXTMETRICW tmw;
  FillTextMetrics(font, &tmw);
  // The template serves both character forms. The size of the embedded metrics tells at compile
  // time which one it is: the wide form is copied whole, the ANSI form goes through
  // NarrowTextMetrics.
  if constexpr (sizeof(o.otmTextMetrics) == sizeof(TEXTMETRICW)) std::memcpy(&o.otmTextMetrics, &tmw, sizeof(tmw));
  else NarrowTextMetrics(tmw, reinterpret_cast<TEXTMETRICA*>(&o.otmTextMetrics));
  const auto& t = font.Tables();
  const auto head = t.Find(Tag("head")), hhea = t.Find(Tag("hhea")), os2 = t.Find(Tag("OS/2")),
             post = t.Find(Tag("post"));
  // The ten PANOSE bytes occupy offsets 32 to 41 of the OS/2 table, hence the check for 42 bytes
  // before copying from the raw data.
  if (os2.size >= 42) std::memcpy(&o.otmPanoseNumber, os2.data + 32, sizeof(PANOSE));
  o.otmfsSelection = U16(os2, 62);
  o.otmfsType = U16(os2, 8);
  // A font without an hhea table gets a rise of 1, which together with a zero run describes an
  // upright caret.
  o.otmsCharSlopeRise = hhea ? S16(hhea, 18) : 1;
  o.otmsCharSlopeRun = S16(hhea, 20);
  // The post table stores the angle in degrees as signed 16.16, and the field wants tenths of a
  // degree. The cast to int32_t restores the sign of backward-counted angles: -12 degrees is
  // 0xFFF40000 and becomes -120.
  o.otmItalicAngle = static_cast<INT>(std::lround(static_cast<int32_t>(U32(post, 4)) / 65536.0 * 10));
  o.otmEMSquare = static_cast<UINT>(font.UnitsPerEm());
  o.otmAscent = Scaled(font, S16(os2, 68));
  o.otmDescent = Scaled(font, S16(os2, 70));
  // The line gap goes into an unsigned field, so a negative value is raised to 0 first; converted
  // as it is, it would turn into a huge number. The other unsigned sizes below are clamped for the
  // same reason.
  o.otmLineGap = static_cast<UINT>(std::max<LONG>(0, Scaled(font, S16(os2, 72))));
  // Cap height and x-height exist in the OS/2 table from version 2 on. The version is the table's
  // first word; for older tables the bytes at 88 and 86 are not these fields, so 0 is used.
  o.otmsCapEmHeight = static_cast<UINT>(std::max<LONG>(0, Scaled(font, U16(os2, 0) >= 2 ? S16(os2, 88) : 0)));
  o.otmsXHeight = static_cast<UINT>(std::max<LONG>(0, Scaled(font, U16(os2, 0) >= 2 ? S16(os2, 86) : 0)));
  // A RECT is left, top, right, bottom, while the head table stores xMin, yMin, xMax, yMax at 36
  // to 42, which is why the offsets are out of order. The y axis points up, so top is yMax.
  o.otmrcFontBox = {Scaled(font, S16(head, 36)), Scaled(font, S16(head, 42)), Scaled(font, S16(head, 40)),
                    Scaled(font, S16(head, 38))};
  o.otmMacAscent = Scaled(font, S16(hhea, 4));
  o.otmMacDescent = Scaled(font, S16(hhea, 6));
  o.otmMacLineGap = static_cast<UINT>(std::max<LONG>(0, Scaled(font, S16(hhea, 8))));
  o.otmusMinimumPPEM = U16(head, 46);
  o.otmptSubscriptSize = {Scaled(font, S16(os2, 10)), Scaled(font, S16(os2, 12))};
  o.otmptSubscriptOffset = {Scaled(font, S16(os2, 14)), Scaled(font, S16(os2, 16))};
  o.otmptSuperscriptSize = {Scaled(font, S16(os2, 18)), Scaled(font, S16(os2, 20))};
  o.otmptSuperscriptOffset = {Scaled(font, S16(os2, 22)), Scaled(font, S16(os2, 24))};
  o.otmsStrikeoutSize = static_cast<UINT>(std::max<LONG>(0, Scaled(font, S16(os2, 26))));
  o.otmsStrikeoutPosition = Scaled(font, S16(os2, 28));
  o.otmsUnderscoreSize = Scaled(font, S16(post, 10));
  o.otmsUnderscorePosition = Scaled(font, S16(post, 8));
  std::vector<uint8_t> block(sizeof(OTM));
  // The name members are declared as pointers but hold byte offsets from the start of the
  // structure. The offset of a name is the block's size just before the name is appended, so the
  // first one equals sizeof(OTM). The order here must match the order of names.
  char** fields[] = {&o.otmpFamilyName, &o.otmpFaceName, &o.otmpStyleName, &o.otmpFullName};
  for (size_t i = 0; i < 4; ++i) {
    *fields[i] = reinterpret_cast<char*>(static_cast<uintptr_t>(block.size()));
    const auto& n = names[i];
    using Unit = typename std::decay_t<decltype(n)>::value_type;
    // One extra unit is reserved for the terminator. The resize fills it with zeros and the copy
    // below leaves it alone.
    const size_t bytes = (n.size() + 1) * sizeof(Unit);
    const size_t at = block.size();
    block.resize(at + bytes, 0);
    std::memcpy(block.data() + at, n.data(), n.size() * sizeof(Unit));
  }
  o.otmSize = static_cast<UINT>(block.size());
  // This copy must come after the loop, since o receives the offsets there and otmSize just above.
  std::memcpy(block.data(), &o, sizeof(OTM));
  return block;
}


// Returns the names in the order in which OutlineMetricsBlock assigns them: family, face, style,
// full name. A vertical font carries the @ prefix on the first two only.
std::vector<std::u16string> OutlineNames(const RealFont& font) {
  const std::u16string prefix = font.Vertical() ? u"@" : u"";
  return {prefix + font.Face().family, prefix + font.Face().fullName, font.Face().style, font.Face().fullName};
}

template <class OTM>
UINT CopyBlock(const std::vector<uint8_t>& block, UINT cjCopy, OTM* potm) {
  // Without a destination the call is a size query, answered with the length of structure and
  // names together. A buffer that holds the structure but not all the names is filled as far as it
  // goes, and the return value is the number of bytes written.
  if (!potm) return static_cast<UINT>(block.size());
  if (cjCopy < sizeof(OTM)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const size_t n = std::min<size_t>(cjCopy, block.size());
  std::memcpy(potm, block.data(), n);
  return static_cast<UINT>(n);
}

// 26.6 to 16.16.
FIXED ToFixed(int32_t v26) {
  // 26.6 counts 1/64 and 16.16 counts 1/65536, so the factor is 1024. The product is formed in 64
  // bits and clamped, since large coordinates would overflow 32. Example: -96 (-1.5) becomes
  // -98304, or 0xFFFE8000, which splits into value -2 and fract 0x8000.
  const int64_t v = std::clamp<int64_t>(int64_t{v26} * 1024, INT32_MIN, INT32_MAX);
  const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(v));
  return FIXED{static_cast<WORD>(u & 0xFFFF), static_cast<SHORT>(static_cast<int16_t>(u >> 16))};
}

struct Pt {
  int32_t x, y;
};

// GGO_NATIVE (quadratic) or GGO_BEZIER (cubic) records of an outline.
std::vector<uint8_t> SerializeOutline(const zv::fonts::GlyphOutline& o, bool cubic) {
  std::vector<uint8_t> out;
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  auto putPoint = [&](Pt p) {
    POINTFX f{ToFixed(p.x), ToFixed(p.y)};
    put(&f, sizeof(f));
  };
  size_t first = 0;
  for (uint16_t end : o.contourEnds) {
    // contourEnds holds the index of the last point of a contour. An end that runs backwards or
    // past the points stops the conversion, and the contours already written are kept.
    if (end < first || end >= o.x.size()) break;
    const size_t n = end - first + 1;
    std::vector<Pt> pts(n);
    std::vector<bool> on(n);
    for (size_t i = 0; i < n; ++i) pts[i] = {o.x[first + i], o.y[first + i]}, on[i] = o.onCurve[first + i];
    first = end + 1;
    // Start on an on-curve point (a contour of control points only starts
    // between its last and first point).
    size_t s = 0;
    while (s < n && !on[s]) ++s;
    Pt start;
    std::vector<Pt> seq;
    std::vector<bool> seqOn;
    if (s == n) {
      // Between two neighbouring control points of a quadratic outline lies an implied on-curve
      // point at their midpoint. Using the one between the last and first point gives the contour
      // a start without changing its shape.
      start = {(pts[n - 1].x + pts[0].x) / 2, (pts[n - 1].y + pts[0].y) / 2};
      for (size_t i = 0; i < n; ++i) seq.push_back(pts[i]), seqOn.push_back(false);
    } else {
      start = pts[s];
      // Walks the contour once around from the point after the start, wrapping with the modulo.
      // With n = 4 and s = 2 the order is 3, 0, 1. The start itself goes into the header, and a
      // contour of a single on-curve point leaves seq empty and yields a header alone.
      for (size_t k = 1; k < n; ++k) seq.push_back(pts[(s + k) % n]), seqOn.push_back(on[(s + k) % n]);
    }
    // A trailing run of control points ends at the start.
    if (!seq.empty() && !seqOn.back()) seq.push_back(start), seqOn.push_back(true);
    const size_t headerAt = out.size();
    TTPOLYGONHEADER header{0, TT_POLYGON_TYPE, {ToFixed(start.x), ToFixed(start.y)}};
    put(&header, sizeof(header));
    Pt current = start;
    size_t i = 0;
    while (i < seq.size()) {
      const size_t recordAt = out.size();
      WORD type = 0, count = 0;  // placeholders, set below
      put(&type, 2);
      put(&count, 2);
      if (seqOn[i]) {
        // Consecutive on-curve points share one line record. The segment back to the start is not
        // written, because a polygon of this format is closed implicitly.
        type = TT_PRIM_LINE;
        while (i < seq.size() && seqOn[i]) putPoint(seq[i]), current = seq[i], ++count, ++i;
      } else if (!cubic) {
        type = TT_PRIM_QSPLINE;
        while (i < seq.size() && !seqOn[i]) putPoint(seq[i]), ++count, ++i;
        // The record's last point is the on-curve end of the spline. It is consumed here so that
        // the next record does not begin with it again.
        if (i < seq.size()) putPoint(seq[i]), current = seq[i], ++count, ++i;
      } else {
        type = TT_PRIM_CSPLINE;
        // Turns a run of quadratic segments into cubic ones, three points for each control point.
        // current must track the end of the segment just written, since the next one is computed
        // from it.
        while (i < seq.size() && !seqOn[i]) {
          const Pt c = seq[i];
          Pt next;
          if (i + 1 < seq.size() && !seqOn[i + 1]) next = {(c.x + seq[i + 1].x) / 2, (c.y + seq[i + 1].y) / 2};
          else next = i + 1 < seq.size() ? seq[i + 1] : start;
          // Raising a quadratic to a cubic puts the new control points two thirds of the way from
          // either end towards the old one. With current.x = 0, c.x = 30 and next.x = 60 this
          // gives 20 and 40, and the curve stays the same apart from rounding.
          const Pt c1{static_cast<int32_t>(current.x + std::lround(2.0 * (c.x - current.x) / 3)),
                      static_cast<int32_t>(current.y + std::lround(2.0 * (c.y - current.y) / 3))};
          const Pt c2{static_cast<int32_t>(next.x + std::lround(2.0 * (c.x - next.x) / 3)),
                      static_cast<int32_t>(next.y + std::lround(2.0 * (c.y - next.y) / 3))};
          putPoint(c1), putPoint(c2), putPoint(next);
          count = static_cast<WORD>(count + 3);
          current = next;
          ++i;
          if (i < seq.size() && seqOn[i]) {
            ++i;  // the on-curve end just written
            break;
          }
        }
      }
      std::memcpy(out.data() + recordAt, &type, 2);
      std::memcpy(out.data() + recordAt + 2, &count, 2);
    }
    // The size in the header covers the header itself and the records of this contour, so a reader
    // can step from one contour to the next.
    const DWORD cb = static_cast<DWORD>(out.size() - headerAt);
    std::memcpy(out.data() + headerAt, &cb, 4);
  }
  return out;
}

// Shared by GetGlyphOutlineW and GetGlyphOutlineA once the character has become a glyph index.
// Metrics are computed first for every format, then the data is built in full and only its size or
// its bytes are handed out. Formats other than metrics, bitmap, native and bezier are rejected.
DWORD GlyphOutlineFor(const TextCtx& ctx, uint32_t glyph, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cjBuffer,
                      LPVOID pvBuffer, const MAT2* lpmat2) {
  if (!lpmat2 || !lpgm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  // These two flags modify a format rather than name one, and are removed before the comparison.
  // The glyph index flag has already been dealt with by the callers.
  const UINT format = fuFormat & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (format != GGO_METRICS && format != GGO_BITMAP && format != GGO_NATIVE && format != GGO_BEZIER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  const zv::fonts::Matrix m = zv::gdi::MatrixOf(*lpmat2);
  // In the compatible graphics mode the glyphs turn with the escapement
  // (the orientation is not used); the advance follows the baseline either
  // way.
  zv::fonts::Matrix shape = m;
  if (ctx.dc && ctx.dc->graphicsMode == GM_COMPATIBLE) {
    const double delta = ctx.font->BaselineAngle() - ctx.font->GlyphAngle();
    if (delta != 0) {
      const double c = std::cos(delta), s = std::sin(delta);
      // Multiplies the caller's matrix by a rotation through the difference between baseline and
      // glyph angle, so the caller's transform applies to the already turned glyph. When both
      // angles agree, shape stays equal to m.
      shape = {m.xx * c + m.xy * s, -m.xx * s + m.xy * c, m.yx * c + m.yy * s, -m.yx * s + m.yy * c};
    }
  }
  zv::fonts::GlyphOutline outline;
  zv::fonts::GlyphMetricsD adv;
  // Two calls because outline and advance can need different matrices: the outline uses shape, the
  // advance uses the caller's own m.
  if (!ctx.font->Outline(glyph, shape, &outline, nullptr) || !ctx.font->Outline(glyph, m, nullptr, &adv)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  GLYPHMETRICS gm{};
  gm.gmCellIncX = static_cast<SHORT>(std::clamp<long>(std::lround(adv.advanceX), -32768, 32767));
  gm.gmCellIncY = static_cast<SHORT>(std::clamp<long>(std::lround(adv.advanceY), -32768, 32767));
  if (outline.x.empty()) {
    // A glyph without an outline, such as a space, reports a 1 by 1 black box at the origin
    // instead of an empty one.
    gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
  } else {
    const auto [minX, maxX] = std::minmax_element(outline.x.begin(), outline.x.end());
    const auto [minY, maxY] = std::minmax_element(outline.y.begin(), outline.y.end());
    // Coordinates are in 1/64 pixel, and the box is widened to whole pixels. An x range of -10 to
    // 130 gives left = -1 and right = 3, so the box is 4 wide. Plain integer division would round
    // -10 / 64 to 0 and cut off the left edge.
    const int64_t left = static_cast<int64_t>(std::floor(*minX / 64.0)), right = static_cast<int64_t>(std::ceil(*maxX / 64.0));
    const int64_t bottom = static_cast<int64_t>(std::floor(*minY / 64.0)), top = static_cast<int64_t>(std::ceil(*maxY / 64.0));
    gm.gmBlackBoxX = static_cast<UINT>(std::max<int64_t>(1, right - left));
    gm.gmBlackBoxY = static_cast<UINT>(std::max<int64_t>(1, top - bottom));
    gm.gmptGlyphOrigin = {static_cast<LONG>(left), static_cast<LONG>(top)};
  }
  std::vector<uint8_t> data;
  switch (format) {
    case GGO_METRICS:
      *lpgm = gm;
      return 1;
    case GGO_BITMAP: {
      zv::fonts::GlyphBitmap bitmap;
      if (!outline.x.empty()) {
        if (!ctx.font->Bitmap(glyph, shape, &bitmap, nullptr)) {
          SetLastError(ERROR_NOT_ENOUGH_MEMORY);
          return GDI_ERROR;
        }
      }
      // The rendered bitmap's own size and position replace the box computed from the outline, so
      // the metrics match the rows the caller receives.
      if (bitmap.width > 0) {
        gm.gmBlackBoxX = static_cast<UINT>(bitmap.width);
        gm.gmBlackBoxY = static_cast<UINT>(bitmap.height);
        gm.gmptGlyphOrigin = {bitmap.left, bitmap.top};
      }
      data = std::move(bitmap.bits);
      break;
    }
    default:
      data = SerializeOutline(outline, format == GGO_BEZIER);
  }
  *lpgm = gm;
  // lpgm has been filled by now, so a size query and a call with too small a buffer also deliver
  // the metrics. Unlike GetFontData, this function copies nothing when the buffer is too small. A
  // glyph without an outline returns 0 bytes, which is not an error.
  if (!pvBuffer || cjBuffer == 0) return static_cast<DWORD>(data.size());
  if (cjBuffer < data.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return GDI_ERROR;
  }
  if (!data.empty()) std::memcpy(pvBuffer, data.data(), data.size());
  return static_cast<DWORD>(data.size());
}

uint32_t GlyphOf(const RealFont& font, char32_t c) { return font.GlyphIndex(c); }

template <class F>
BOOL ForRange(HDC hdc, UINT first, UINT last, F each) {
  TextCtx ctx;
  if (!zv::gdi::TextContext(hdc, &ctx)) return FALSE;
  if (last < first || last - first > 0x10FFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The end test follows the call and compares for equality. A condition of c <= last would never
  // become false when last is the largest UINT, since c would wrap to 0.
  for (UINT c = first;; ++c) {
    each(ctx, c, c - first);
    if (c == last) break;
  }
  return TRUE;
}

// Splits the advance into the space before the ink, the ink and the space after it, so that A + B
// + C equals the advance. With ink from 1 to 9 and an advance of 10 the result is 1, 8, 1. A and C
// become negative where the ink overhangs. A glyph that cannot be loaded gives three zeros.
ABC AbcOf(const RealFont& font, uint32_t glyph) {
  zv::fonts::GlyphOutline o;
  zv::fonts::GlyphMetricsD adv;
  ABC abc{};
  if (!font.Outline(glyph, {}, &o, &adv)) return abc;
  const int advance = font.AdvanceWidth(glyph);
  if (o.x.empty()) {
    // Without ink the whole advance goes into C, which keeps the sum right.
    abc.abcC = advance;
    return abc;
  }
  const auto [minX, maxX] = std::minmax_element(o.x.begin(), o.x.end());
  const int left = static_cast<int>(std::floor(*minX / 64.0)), right = static_cast<int>(std::ceil(*maxX / 64.0));
  abc.abcA = left;
  abc.abcB = static_cast<UINT>(std::max(1, right - left));
  // Computed from the final abcB, not from right, so that C makes up the difference when B was
  // raised to 1.
  abc.abcC = advance - left - static_cast<int>(abc.abcB);
  return abc;
}

}  // namespace

using zv::gdi::TextContext;

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm) {
  TextCtx ctx;
  if (!lptm) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  // A printer DC is asked first. If PrinterDeviceTextMetrics declines, the call goes on with the
  // realized font like any other DC.
  if (auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc); dc && dc->printer && zv::engine::PrinterDeviceTextMetrics(*dc, lptm))
    return TRUE;
  if (!TextContext(hdc, &ctx)) return FALSE;
  FillTextMetrics(*ctx.font, lptm);
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* lptm) {
  TEXTMETRICW w;
  if (!lptm) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  // Going through the wide call brings the printer case along and leaves its last error in place
  // on failure.
  if (!GetTextMetricsW(hdc, &w)) return FALSE;
  NarrowTextMetrics(w, lptm);
  return TRUE;
}

UINT GetOutlineTextMetricsW(HDC hdc, UINT cjCopy, OUTLINETEXTMETRICW* potm) {
  TextCtx ctx;
  if (!TextContext(hdc, &ctx)) return 0;
  return CopyBlock(OutlineMetricsBlock<OUTLINETEXTMETRICW>(*ctx.font, OutlineNames(*ctx.font)), cjCopy, potm);
}

UINT GetOutlineTextMetricsA(HDC hdc, UINT cjCopy, OUTLINETEXTMETRICA* potm) {
  TextCtx ctx;
  if (!TextContext(hdc, &ctx)) return 0;
  std::vector<std::string> names;
  for (const std::u16string& n : OutlineNames(*ctx.font)) names.push_back(zv::gdi::WideToAnsi(CP_ACP, n));
  return CopyBlock(OutlineMetricsBlock<OUTLINETEXTMETRICA>(*ctx.font, names), cjCopy, potm);
}

namespace {

template <class Char>
int CopyFaceName(const std::basic_string<Char>& name, int c, Char* lpName) {
  // Without a buffer the result is the length needed, terminator included. With one, the name is
  // cut to fit and always terminated: a five-letter name in a buffer of 5 keeps four letters, and
  // 5 is returned.
  if (!lpName) return static_cast<int>(name.size() + 1);
  if (c <= 0) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  const size_t n = std::min<size_t>(name.size(), static_cast<size_t>(c) - 1);
  std::memcpy(lpName, name.data(), n * sizeof(Char));
  lpName[n] = 0;
  return static_cast<int>(n + 1);
}

}  // namespace

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
  TextCtx ctx;
  std::u16string device;
  if (auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc); dc && dc->printer && zv::engine::PrinterDeviceFace(*dc, &device))
    return CopyFaceName(device, c, lpName);
  if (!TextContext(hdc, &ctx)) return 0;
  return CopyFaceName(ctx.font->FaceName(), c, lpName);
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
  TextCtx ctx;
  if (!TextContext(hdc, &ctx)) return 0;
  return CopyFaceName(zv::gdi::WideToAnsi(CP_ACP, ctx.font->FaceName()), c, lpName);
}

DWORD GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                       const MAT2* lpmat2) {
  TextCtx ctx;
  if (!TextContext(hdc, &ctx)) return GDI_ERROR;
  // With GGO_GLYPH_INDEX the caller passes a glyph index and the character map is skipped.
  const uint32_t glyph = (fuFormat & GGO_GLYPH_INDEX) ? uChar : GlyphOf(*ctx.font, uChar);
  return GlyphOutlineFor(ctx, glyph, fuFormat, lpgm, cjBuffer, pvBuffer, lpmat2);
}

DWORD GetGlyphOutlineA(HDC hdc, UINT uChar, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                       const MAT2* lpmat2) {
  TextCtx ctx;
  if (!TextContext(hdc, &ctx)) return GDI_ERROR;
  uint32_t glyph = uChar;
  // The character code is read in the code page of the font's charset, not in the system's, so the
  // same code can mean different characters in different fonts.
  if (!(fuFormat & GGO_GLYPH_INDEX))
    glyph = GlyphOf(*ctx.font, zv::gdi::AnsiCode(zv::gdi::CharsetCodePage(ctx.font->Metrics().charset), uChar));
  return GlyphOutlineFor(ctx, glyph, fuFormat, lpgm, cjBuffer, pvBuffer, lpmat2);
}

DWORD GetFontData(HDC hdc, DWORD dwTable, DWORD dwOffset, PVOID pvBuffer, DWORD cjBuffer) {
  TextCtx ctx;
  if (!TextContext(hdc, &ctx)) return GDI_ERROR;
  const auto& file = ctx.font->File().bytes;
  zv::fonts::TableSpan span;
  // The tag as its four characters lie in memory.
  const uint32_t tag = ((dwTable & 0xFF) << 24) | ((dwTable & 0xFF00) << 8) | ((dwTable >> 8) & 0xFF00) | (dwTable >> 24);
  if (dwTable == 0) {
    // A zero tag asks for the font file. The span starts at this face's offset and runs to the end
    // of the file; the ttcf tag below gives the file from its first byte instead.
    const size_t at = ctx.font->Tables().FaceOffset();
    span = {file.data() + at, file.size() - at};
  } else if (tag == zv::fonts::Tag("ttcf")) {
    span = {file.data(), file.size()};
  } else {
    span = ctx.font->Tables().Find(tag);
  }
  // An offset equal to the size counts as an error as well, so the remaining length below is at
  // least 1.
  if (!span || dwOffset >= span.size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  const size_t available = span.size - dwOffset;
  if (!pvBuffer || cjBuffer == 0) return static_cast<DWORD>(available);
  // A buffer shorter than the rest gets as much as fits, which lets a caller read a table piece by
  // piece by advancing dwOffset.
  const size_t n = std::min<size_t>(available, cjBuffer);
  std::memcpy(pvBuffer, span.data + dwOffset, n);
  return static_cast<DWORD>(n);
}

BOOL GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer) {
  if (!lpBuffer) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  return ForRange(hdc, iFirst, iLast, [lpBuffer](const TextCtx& ctx, UINT c, UINT i) {
    lpBuffer[i] = ctx.font->AdvanceWidth(GlyphOf(*ctx.font, c));
  });
}

BOOL GetCharWidthW(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer) { return GetCharWidth32W(hdc, iFirst, iLast, lpBuffer); }

BOOL GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer) {
  if (!lpBuffer) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  return ForRange(hdc, iFirst, iLast, [lpBuffer](const TextCtx& ctx, UINT c, UINT i) {
    // The conversion is done for each code by itself, so the range counts codes in the font's code
    // page and not neighbouring Unicode characters.
    const char32_t w = zv::gdi::AnsiCode(zv::gdi::CharsetCodePage(ctx.font->Metrics().charset), c);
    lpBuffer[i] = ctx.font->AdvanceWidth(GlyphOf(*ctx.font, w));
  });
}

BOOL GetCharWidthI(HDC hdc, UINT giFirst, UINT cgi, const WORD* pgi, INT* piWidths) {
  TextCtx ctx;
  if (!piWidths) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (!TextContext(hdc, &ctx)) return FALSE;
  // With an array the widths are those of its cgi glyphs and giFirst is ignored; without one they
  // are those of cgi consecutive glyphs from giFirst on.
  for (UINT i = 0; i < cgi; ++i) piWidths[i] = ctx.font->AdvanceWidth(pgi ? pgi[i] : giFirst + i);
  return TRUE;
}

BOOL GetCharWidthFloatW(HDC hdc, UINT iFirst, UINT iLast, FLOAT* lpBuffer) {
  if (!lpBuffer) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  return ForRange(hdc, iFirst, iLast, [lpBuffer](const TextCtx& ctx, UINT c, UINT i) {
    lpBuffer[i] = static_cast<FLOAT>(ctx.font->AdvanceWidthF(GlyphOf(*ctx.font, c)));
  });
}

BOOL GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC) {
  if (!lpABC) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  return ForRange(hdc, wFirst, wLast, [lpABC](const TextCtx& ctx, UINT c, UINT i) {
    lpABC[i] = AbcOf(*ctx.font, GlyphOf(*ctx.font, c));
  });
}

BOOL GetCharABCWidthsA(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC) {
  if (!lpABC) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  return ForRange(hdc, wFirst, wLast, [lpABC](const TextCtx& ctx, UINT c, UINT i) {
    const char32_t w = zv::gdi::AnsiCode(zv::gdi::CharsetCodePage(ctx.font->Metrics().charset), c);
    lpABC[i] = AbcOf(*ctx.font, GlyphOf(*ctx.font, w));
  });
}

// The font keeps kerning by glyph, with the left glyph in the upper 16 bits of the key and the
// right one in the lower. The reverse map turns both back into characters. The filtered list is
// built before the buffer is looked at, so a size query and the following copy count the same
// pairs.
DWORD GetKerningPairsW(HDC hdc, DWORD nPairs, KERNINGPAIR* lpKernPair) {
  TextCtx ctx;
  if (!TextContext(hdc, &ctx)) return 0;
  const auto pairs = ctx.font->Kerning();
  std::vector<KERNINGPAIR> out;
  if (!pairs.empty()) {
    const auto chars = ctx.font->ReverseMap();
    for (const auto& [glyphs, amount] : pairs) {
      auto a = chars.find(glyphs >> 16), b = chars.find(glyphs & 0xFFFF);
      // KERNINGPAIR has room for 16-bit characters only. Pairs with a glyph that no character maps
      // to, or whose character lies above 0xFFFF, are left out.
      if (a == chars.end() || b == chars.end() || a->second > 0xFFFF || b->second > 0xFFFF) continue;
      out.push_back({static_cast<WORD>(a->second), static_cast<WORD>(b->second), amount});
    }
  }
  if (!lpKernPair || nPairs == 0) return static_cast<DWORD>(out.size());
  const size_t n = std::min<size_t>(nPairs, out.size());
  if (n) std::memcpy(lpKernPair, out.data(), n * sizeof(KERNINGPAIR));
  return static_cast<DWORD>(n);
}

DWORD GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl) {
  TextCtx ctx;
  if (!TextContext(hdc, &ctx)) return GDI_ERROR;
  if (c < 0 || (c > 0 && (!lpstr || !pgi))) return SetLastError(ERROR_INVALID_PARAMETER), GDI_ERROR;
  // One index is written per UTF-16 unit, so pgi lines up with the input. Surrogate pairs are not
  // joined here, unlike in GetTextExtentPoint32W.
  for (int i = 0; i < c; ++i) {
    bool missing = false;
    const uint32_t glyph = ctx.font->GlyphIndex(lpstr[i], &missing);
    // 0xFFFF marks a missing character only when the caller asked for it; otherwise the index
    // GlyphIndex returned is stored.
    pgi[i] = missing && (fl & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : static_cast<WORD>(glyph);
  }
  return static_cast<DWORD>(c);
}

DWORD GetFontLanguageInfo(HDC hdc) {
  TextCtx ctx;
  if (!TextContext(hdc, &ctx)) return GCP_ERROR;
  DWORD info = 0;
  switch (ctx.font->Metrics().charset) {
    case SHIFTJIS_CHARSET: case HANGUL_CHARSET: case JOHAB_CHARSET: case GB2312_CHARSET: case CHINESEBIG5_CHARSET:
      info |= GCP_DBCS;
      break;
    default:
      break;
  }
  if (!ctx.font->Kerning().empty()) info |= GCP_USEKERNING;
  return info;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* lpsz) {
  TextCtx ctx;
  if (!lpsz || c < 0 || (c > 0 && !lpString)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
      dc && dc->printer && zv::engine::PrinterDeviceTextExtent(*dc, lpString, c, lpsz))
    return TRUE;
  if (!TextContext(hdc, &ctx)) return FALSE;
  LONG width = 0;
  // The width is the plain sum of the advances, without kerning. Surrogate pairs are joined first,
  // so one counts as a single glyph. Empty text gives a width of 0 and still the full font height.
  for (char32_t ch : zv::gdi::CodePoints(lpString, static_cast<size_t>(c))) width += ctx.font->AdvanceWidth(GlyphOf(*ctx.font, ch));
  lpsz->cx = width;
  lpsz->cy = ctx.font->Metrics().height;
  return TRUE;
}

BOOL GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, SIZE* lpsz) { return GetTextExtentPoint32W(hdc, lpString, c, lpsz); }

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* lpsz) {
  TextCtx ctx;
  if (!lpsz || c < 0 || (c > 0 && !lpString)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (!TextContext(hdc, &ctx)) return FALSE;
  // The font is needed before the conversion, because its charset decides how the bytes are read.
  // The wide call is then given the converted length, which can be smaller than c for double-byte
  // text.
  const std::u16string w = zv::gdi::AnsiToWide(zv::gdi::CharsetCodePage(ctx.font->Metrics().charset), lpString, c);
  return GetTextExtentPoint32W(hdc, w.data(), static_cast<int>(w.size()), lpsz);
}

namespace {

// Sets one of the DC's text attributes and answers the old value (`fail`
// without a DC).
template <class T>
T SwapDcValue(HDC hdc, T zv::gdi::DcObject::*field, T value, T fail) {
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc) return SetLastError(ERROR_INVALID_HANDLE), fail;
  const T old = (*dc).*field;
  (*dc).*field = value;
  return old;
}

template <class T>
T DcValue(HDC hdc, T zv::gdi::DcObject::*field, T fail) {
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  return dc ? (*dc).*field : (SetLastError(ERROR_INVALID_HANDLE), fail);
}

}  // namespace

UINT SetTextAlign(HDC hdc, UINT align) { return SwapDcValue(hdc, &zv::gdi::DcObject::textAlign, align, GDI_ERROR); }
UINT GetTextAlign(HDC hdc) { return DcValue(hdc, &zv::gdi::DcObject::textAlign, GDI_ERROR); }

int SetBkMode(HDC hdc, int mode) {
  // Other modes are refused before the DC is touched. The failure value 0 is distinct from both
  // valid modes, so callers can tell it from an old value.
  if (mode != TRANSPARENT && mode != OPAQUE) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  return SwapDcValue(hdc, &zv::gdi::DcObject::bkMode, mode, 0);
}
int GetBkMode(HDC hdc) { return DcValue(hdc, &zv::gdi::DcObject::bkMode, 0); }
COLORREF SetTextColor(HDC hdc, COLORREF color) {
  return SwapDcValue(hdc, &zv::gdi::DcObject::textColor, color, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc) { return DcValue(hdc, &zv::gdi::DcObject::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF color) { return SwapDcValue(hdc, &zv::gdi::DcObject::bkColor, color, CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return DcValue(hdc, &zv::gdi::DcObject::bkColor, CLR_INVALID); }

BOOL LPtoDP(HDC hdc, POINT* lppt, int c) {
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
  if (c < 0 || (c > 0 && !lppt)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  // Points are converted in place. A DC without a transform leaves them unchanged, and the call
  // still succeeds.
  if (zv::gdi::Transformed(*dc))
    for (int i = 0; i < c; ++i) lppt[i] = zv::gdi::DevicePoint(dc->world, lppt[i].x, lppt[i].y);
  return TRUE;
}

int EnumFontsW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) {
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc || !lpProc) return SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE), 0;
  std::u16string asked = lpLogfont ? std::u16string(lpLogfont) : std::u16string();
  // A printer DC lists its device fonts first: the one named, or all of them
  // before the system's.
  if (dc->printer) {
    bool stopped = false;
    const int r = zv::engine::PrinterEnumDeviceFonts(*dc, lpLogfont, DEFAULT_CHARSET, lpProc, lParam, &stopped);
    // Ends here if the callback stopped the listing, or if a named face was found among the device
    // fonts, so that it is not listed a second time from the system's.
    if (stopped || (r != 0 && !asked.empty())) return r;
  }
  // The system's faces: a listing that does not change (the set is fixed).
  const auto listing = zv::fonts::ListingOf(lpLogfont ? &asked : nullptr);
  int result = 0;
  for (const zv::fonts::ListedFace& listed : *listing) {
    const zv::fonts::FontMetrics& m = listed.metrics;
    LOGFONTW lf{};
    lf.lfHeight = -16;
    lf.lfWeight = listed.face->weight;
    lf.lfItalic = listed.face->italic ? 1 : 0;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    // lf was zeroed above, so the unit after the name is already the terminator.
    std::memcpy(lf.lfFaceName, listed.name.data(), listed.name.size() * sizeof(WCHAR));
    lf.lfCharSet = m.charset;
    // TMPF_FIXED_PITCH has the reverse of its name's meaning in text metrics: a set bit stands for
    // variable pitch. The LOGFONT pitch is therefore chosen the other way round, and the family in
    // the upper four bits is kept.
    lf.lfPitchAndFamily = static_cast<BYTE>((m.pitchAndFamily & 0xF0) |
                                            ((m.pitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH));
    TEXTMETRICW tm;
    FillTextMetrics(m, &tm);
    result = lpProc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
    // A zero from the callback ends the listing and is also what the caller gets back. Otherwise
    // the result is that of the last callback, or 0 if nothing was listed.
    if (result == 0) break;
  }
  return result;
}

namespace {

// Travels through the wide enumeration as its lParam and holds the caller's own callback and
// lParam. It lives on the stack of the ANSI entry point, which returns only after the enumeration
// has.
struct EnumFontsAContext {
  FONTENUMPROCA proc;
  LPARAM lParam;
  // The last face name made narrow: a named listing gives every face that
  // name, so it is converted once.
  std::u16string wide;
  std::string narrow;
  // Tells an untouched cache from one holding an empty name, for which wide would compare equal
  // without a conversion having taken place.
  bool converted = false;
};

// Stands in as the wide callback, narrows both structures and passes them to the caller's ANSI
// callback. Its return value goes back unchanged, so a zero stops the wide enumeration too.
int EnumFontsATrampoline(const LOGFONTW* lplf, const TEXTMETRICW* lptm, DWORD dwType, LPARAM lParam) {
  auto* c = reinterpret_cast<EnumFontsAContext*>(lParam);
  LOGFONTA lf{};
  // The two LOGFONT forms agree up to the face name, so everything before it is copied in one go.
  std::memcpy(&lf, lplf, offsetof(LOGFONTA, lfFaceName));
  const std::u16string_view face(reinterpret_cast<const char16_t*>(lplf->lfFaceName));
  if (!c->converted || face != c->wide) {
    c->wide.assign(face);
    c->narrow = zv::gdi::WideToAnsi(CP_ACP, face);
    c->converted = true;
  }
  const std::string& narrow = c->narrow;
  // Limiting the copy to LF_FACESIZE - 1 bytes keeps the last byte of the zeroed array as
  // terminator.
  std::memcpy(lf.lfFaceName, narrow.data(), std::min<size_t>(narrow.size(), LF_FACESIZE - 1));
  TEXTMETRICA tm{};
  NarrowTextMetrics(*lptm, &tm);
  return c->proc(&lf, &tm, dwType, c->lParam);
}

}  // namespace

int EnumFontsA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam) {
  if (!lpProc) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  EnumFontsAContext context{lpProc, lParam, {}, {}, false};
  // Null is handed on as null, since EnumFontsW treats it as a request for the full listing rather
  // than for a name.
  if (!lpLogfont) return EnumFontsW(hdc, nullptr, EnumFontsATrampoline, reinterpret_cast<LPARAM>(&context));
  std::u16string face = zv::gdi::AnsiToWide(CP_ACP, lpLogfont, static_cast<int>(std::strlen(lpLogfont)));
  return EnumFontsW(hdc, reinterpret_cast<LPCWSTR>(face.c_str()), EnumFontsATrampoline,
                    reinterpret_cast<LPARAM>(&context));
}

namespace {

bool IsFarEastCharset(BYTE charset) {
  return charset == 128 || charset == 129 || charset == 130 || charset == 134 || charset == 136;
}

// One name the family enumeration lists: what it is called, the family that
// stands behind it and whether it is the vertical-writing form.
struct ListedName {
  std::u16string name;
  std::u16string family;
  bool vertical = false;
};

}  // namespace

// Works in three steps: collect the names to list, find the faces behind each name, then call back
// once for every matching charset of each face. An empty face name in the request lists
// everything, and DEFAULT_CHARSET accepts all charsets. Like EnumFontsW it returns the last
// callback's result, or 0 when stopped or when nothing matched.
int EnumFontFamiliesExW(HDC hdc, const LOGFONTW* lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD dwFlags) {
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc) return SetLastError(ERROR_INVALID_HANDLE), 0;
  if (!lpLogfont || !lpProc || dwFlags != 0) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  const BYTE wanted = lpLogfont->lfCharSet;
  size_t cchAsked = 0;
  while (cchAsked < LF_FACESIZE && lpLogfont->lfFaceName[cchAsked]) ++cchAsked;
  const std::u16string asked(lpLogfont->lfFaceName, cchAsked);
  const std::vector<zv::fonts::FaceEntry>& faces = zv::fonts::Faces();
  if (dc->printer) {
    bool stopped = false;
    const int r = zv::engine::PrinterEnumDeviceFonts(*dc, asked.c_str(), wanted, lpProc, lParam, &stopped);
    if (stopped || (r != 0 && !asked.empty())) return r;
  }

  // The names to list: every family and alias, or the one asked for.
  std::vector<ListedName> names;
  if (asked.empty()) {
    for (const zv::fonts::FaceEntry& f : faces) {
      // Several faces share a family, and the family is listed once, at its first face.
      bool seen = false;
      for (const ListedName& n : names) seen = seen || n.family == f.family;
      if (!seen) names.push_back({f.family, f.family, false});
    }
    for (const auto& [alias, family] : zv::fonts::InstalledAliases()) names.push_back({alias, family, false});
    // The count is taken before the loop because the loop appends to the same vector. Two families
    // and one alias give three upright names, followed by their three @ forms.
    const size_t upright = names.size();
    for (size_t i = 0; i < upright; ++i) names.push_back({u"@" + names[i].name, names[i].family, true});
  } else {
    const bool vertical = asked[0] == u'@';
    // The @ is not part of the name the font service knows, so the lookup uses the bare name,
    // while the callback is shown the name as asked.
    const std::u16string bare = vertical ? asked.substr(1) : asked;
    if (!zv::fonts::IsKnownFaceName(bare)) return 0;
    const zv::fonts::FaceEntry* f = zv::fonts::MatchFace(bare, 400, false, DEFAULT_CHARSET, 0);
    if (!f) return 0;
    names.push_back({asked, f->family, vertical});
  }

  int result = 0;
  for (const ListedName& listed : names) {
    // The family's faces: its regular face alone when every family is
    // listed, each style when one family is asked for.
    std::vector<const zv::fonts::FaceEntry*> styles;
    if (asked.empty()) {
      if (const zv::fonts::FaceEntry* f = zv::fonts::MatchFace(listed.family, 400, false, DEFAULT_CHARSET, 0))
        styles.push_back(f);
    } else {
      for (const zv::fonts::FaceEntry& f : faces)
        if (f.family == listed.family) styles.push_back(&f);
    }
    for (const zv::fonts::FaceEntry* face : styles) {
      std::vector<BYTE> charsets;
      for (BYTE c : zv::fonts::FaceCharsets(*face)) {
        // The vertical form is offered for Far East charsets only. A face that supports none of
        // them ends up with an empty list and is skipped below, which removes most needless @
        // names added above.
        if (listed.vertical && !IsFarEastCharset(c)) continue;
        if (wanted != DEFAULT_CHARSET && c != wanted) continue;
        charsets.push_back(c);
      }
      if (charsets.empty()) continue;
      LOGFONTW lf{};
      lf.lfHeight = -16;
      lf.lfWeight = face->weight;
      lf.lfItalic = face->italic ? 1 : 0;
      lf.lfOutPrecision = OUT_TT_PRECIS;
      lf.lfQuality = PROOF_QUALITY;
      const size_t n = std::min<size_t>(listed.name.size(), LF_FACESIZE - 1);
      std::memcpy(lf.lfFaceName, listed.name.data(), n * sizeof(WCHAR));
      lf.lfCharSet = charsets.front();
      // The font is realized once per face, with the first matching charset. The other charsets
      // reuse its metrics, and only the two charset fields change between callbacks.
      auto font = zv::fonts::RealFont::Create(zv::gdi::RequestOf(lf));
      if (!font) continue;
      lf.lfPitchAndFamily = static_cast<BYTE>((font->Metrics().pitchAndFamily & 0xF0) |
                                              ((font->Metrics().pitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH
                                                                                                   : FIXED_PITCH));
      TEXTMETRICW tm;
      FillTextMetrics(*font, &tm);
      for (BYTE c : charsets) {
        lf.lfCharSet = c;
        tm.tmCharSet = c;
        result = lpProc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
        // Returns from the whole function, since a break would leave only the charset loop and go
        // on with the next face.
        if (result == 0) return 0;
      }
    }
  }
  return result;
}

int EnumFontFamiliesExA(HDC hdc, const LOGFONTA* lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam, DWORD dwFlags) {
  if (!lpLogfont || !lpProc) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  LOGFONTW lf{};
  // Copies the fields before the face name, lfCharSet included, which the wide call uses as its
  // filter. The name is converted separately.
  std::memcpy(&lf, lpLogfont, offsetof(LOGFONTA, lfFaceName));
  const std::u16string face = zv::gdi::AnsiToWide(CP_ACP, lpLogfont->lfFaceName,
                                                  static_cast<int>(strnlen(lpLogfont->lfFaceName, LF_FACESIZE)));
  // The converted name is clamped to leave the last unit of the zeroed array as terminator.
  std::memcpy(lf.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1) * sizeof(char16_t));
  EnumFontsAContext context{lpProc, lParam, {}, {}, false};
  return EnumFontFamiliesExW(hdc, &lf, EnumFontsATrampoline, reinterpret_cast<LPARAM>(&context), dwFlags);
}
