// Font objects of installed fonts for the engine stand-in: the face's
// metrics as IFIMETRICS, the file, glyph images and outlines on request, and
// string objects with their glyph positions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/engine_internal.h"
#include "fonts/font_service.h"
#include "gdi/gdi_text_internal.h"
#include "platform/winddi.h"

namespace {

using zv::fonts::S16;
using zv::fonts::Tag;
using zv::fonts::U16;
using zv::fonts::U32;

// One cached glyph. gd.gdf points into bits or at path, depending on the mode, so an entry must
// stay at its address; the maps hold it through a unique_ptr for that reason.
struct GlyphEntry {
  GLYPHDATA gd{};
  std::vector<unsigned long long> bits;  // GLYPHBITS, 8-byte aligned
  std::shared_ptr<PATHOBJ> path;
};

// Keyed by the mode in the high half and the glyph handle in the low half;
// looked up for every glyph drawn, so hashed rather than ordered.
using GlyphMap = std::unordered_map<unsigned long long, std::unique_ptr<GlyphEntry>>;

// Glyph images of a realised font, shared by every engine font made from
// it (the images are only read once made; outlines, whose path objects
// carry an enumeration state, stay with each engine font).
struct GlyphImages {
  // Held while glyphs is searched or filled, as several engine fonts may share this object.
  std::mutex lock;
  GlyphMap glyphs;
};

// What an engine font keeps about its face. Its own glyphs map, under its own lock, holds the
// outlines; bitmaps go to images when that is set.
struct InstalledFont {
  std::shared_ptr<zv::fonts::RealFont> real;
  std::mutex lock;
  GlyphMap glyphs;
  std::shared_ptr<GlyphImages> images;
};

// The glyph images of a realised font; those of the most recent fonts are
// kept, each with its font, so that a font's address is never reused for
// another while its images are kept.
std::shared_ptr<GlyphImages> ImagesOf(const std::shared_ptr<zv::fonts::RealFont>& real) {
  constexpr size_t kKept = 64;
  static std::mutex lock;
  static std::map<const zv::fonts::RealFont*,
                  std::pair<std::shared_ptr<zv::fonts::RealFont>, std::shared_ptr<GlyphImages>>>
      kept;
  static std::deque<const zv::fonts::RealFont*> order;
  std::lock_guard<std::mutex> guard(lock);
  // A hit does not move the font in the queue, so the oldest insertion is dropped first, not the
  // least recently used.
  auto it = kept.find(real.get());
  if (it != kept.end()) return it->second.second;
  auto images = std::make_shared<GlyphImages>();
  kept.emplace(real.get(), std::make_pair(real, images));
  order.push_back(real.get());
  if (order.size() > kKept) {
    // Engine fonts that hold these images keep them alive. A later request for the dropped font
    // starts an empty set.
    kept.erase(order.front());
    order.pop_front();
  }
  return images;
}

// Sort rank for CharsetList. The sets not named share rank 10, so a stable sort keeps them in
// table order.
BYTE NativeOrder(BYTE c) {
  switch (c) {
    case SHIFTJIS_CHARSET: return 1;
    case GB2312_CHARSET: return 2;
    case CHINESEBIG5_CHARSET: return 3;
    case HANGUL_CHARSET: return 4;
    default: return 10;
  }
}

// The character sets of the face's code-page bits, its own first, ended by
// DEFAULT_CHARSET.
std::vector<BYTE> CharsetList(const zv::fonts::RealFont& font) {
  // Pairs of a bit number in the code-page field read below and the character set it stands for.
  static constexpr std::pair<int, BYTE> kBits[] = {{0, 0},    {1, 238},  {2, 204},  {3, 161},  {4, 162},
                                                   {5, 177},  {6, 178},  {7, 186},  {8, 163},  {16, 222},
                                                   {17, 128}, {18, 134}, {19, 129}, {20, 136}, {21, 130}};
  const uint32_t range = U32(font.Tables().Find(Tag("OS/2")), 78);
  std::vector<BYTE> list{font.Metrics().charset};
  for (const auto& [bit, charset] : kBits)
    if ((range >> bit) & 1 && charset != list.front()) list.push_back(charset);
  // The sort skips the first entry, the face's own set. With own set 0 and bits 0, 1, 17 and 20
  // on, the list 0, 238, 128, 136 becomes 0, 128, 136, 238, and DEFAULT_CHARSET follows.
  std::stable_sort(list.begin() + 1, list.end(), [](BYTE a, BYTE b) { return NativeOrder(a) < NativeOrder(b); });
  list.push_back(DEFAULT_CHARSET);
  return list;
}

// Fills the engine's description of a face from its raw tables and the realised font's metrics.
// The numbers passed to U16, S16 and U32 are byte offsets into the table named beside them.
zv::engine::FontSpec SpecOf(const zv::fonts::RealFont& font, SIZEL dpi, ULONG iUniq) {
  zv::engine::FontSpec spec;
  spec.iUniq = iUniq;
  const auto& faces = zv::fonts::Faces();
  // The index counts from 1. The subtraction needs the font's face to be an element of the Faces()
  // array itself, not a copy.
  spec.iFace = static_cast<ULONG>(&font.Face() - faces.data()) + 1;
  spec.flFontType = FO_TYPE_TRUETYPE | (font.SimBold() ? FO_SIM_BOLD : 0) | (font.SimItalic() ? FO_SIM_ITALIC : 0) |
                    (font.Vertical() ? FO_VERT_FACE : 0);
  IFIMETRICS& m = spec.metrics;
  const auto& t = font.Tables();
  const auto head = t.Find(Tag("head")), hhea = t.Find(Tag("hhea")), os2 = t.Find(Tag("OS/2")),
             post = t.Find(Tag("post"));
  const zv::fonts::FontMetrics& fm = font.Metrics();
  // The table holds degrees as signed 16.16 and the metrics want tenths of a degree: 0xFFF40000 is
  // -12.0 and gives -120.
  m.lItalicAngle = static_cast<LONG>(std::lround(static_cast<int32_t>(U32(post, 4)) / 65536.0 * 10));
  m.jWinCharSet = fm.charset;
  // The high four bits, the family, are kept. A set low bit means variable pitch, as in
  // TEXTMETRIC, and is turned into the LOGFONT style constants.
  m.jWinPitchAndFamily = static_cast<BYTE>((fm.pitchAndFamily & 0xF0) |
                                           ((fm.pitchAndFamily & 1) ? VARIABLE_PITCH : FIXED_PITCH));
  m.usWinWeight = static_cast<USHORT>(os2 ? U16(os2, 4) : font.Face().weight);
  m.fsSelection = static_cast<USHORT>(U16(os2, 62) & 0x7F);
  m.fsType = U16(os2, 8);
  m.fwdUnitsPerEm = static_cast<SHORT>(font.UnitsPerEm());
  m.fwdLowestPPEm = S16(head, 46);
  m.fwdWinAscender = S16(os2, 74);
  m.fwdWinDescender = S16(os2, 76);
  m.fwdMacAscender = S16(hhea, 4);
  m.fwdMacDescender = S16(hhea, 6);
  m.fwdMacLineGap = S16(hhea, 8);
  m.fwdTypoAscender = S16(os2, 68);
  m.fwdTypoDescender = S16(os2, 70);
  m.fwdTypoLineGap = S16(os2, 72);
  m.fwdAveCharWidth = S16(os2, 2);
  m.fwdMaxCharInc = S16(hhea, 10);
  // These two fields exist only from version 2 of the OS/2 table on.
  if (U16(os2, 0) >= 2) {
    m.fwdXHeight = S16(os2, 86);
    m.fwdCapHeight = S16(os2, 88);
  }
  m.fwdSubscriptXSize = S16(os2, 10);
  m.fwdSubscriptYSize = S16(os2, 12);
  m.fwdSubscriptXOffset = S16(os2, 14);
  m.fwdSubscriptYOffset = S16(os2, 16);
  m.fwdSuperscriptXSize = S16(os2, 18);
  m.fwdSuperscriptYSize = S16(os2, 20);
  m.fwdSuperscriptXOffset = S16(os2, 22);
  m.fwdSuperscriptYOffset = S16(os2, 24);
  m.fwdUnderscoreSize = S16(post, 10);
  m.fwdUnderscorePosition = S16(post, 8);
  m.fwdStrikeoutSize = S16(os2, 26);
  m.fwdStrikeoutPosition = S16(os2, 28);
  m.chFirstChar = 0x20;
  m.chLastChar = 0xFF;
  m.chDefaultChar = 0x1F;
  m.chBreakChar = 0x20;
  m.wcFirstChar = fm.firstChar;
  m.wcLastChar = fm.lastChar;
  m.wcDefaultChar = fm.defaultChar;
  m.wcBreakChar = fm.breakChar;
  m.ptlBaseline = {1, 0};
  m.ptlAspect = {dpi.cx, dpi.cy};
  // The run is x and the rise is y; a face without the table gets an upright caret.
  m.ptlCaret = {hhea ? S16(hhea, 20) : 0, hhea ? S16(hhea, 18) : 1};
  // The table stores xMin, yMin, xMax, yMax from offset 36 on, while the rectangle wants left,
  // top, right, bottom, so yMax comes second.
  m.rclFontBox = {S16(head, 36), S16(head, 42), S16(head, 40), S16(head, 38)};
  // The size check covers the 4 bytes copied from offset 58; the panose copy below is guarded in
  // the same way, 32 + 10 = 42.
  if (os2.size >= 62) std::memcpy(m.achVendId, os2.data + 58, 4);
  m.cKerningPairs = static_cast<ULONG>(zv::fonts::KernPairs(t.Find(Tag("kern"))).size());
  if (os2.size >= 42) std::memcpy(m.panose, os2.data + 32, 10);
  spec.charSets = CharsetList(font);
  // The face answers to the name it was asked by when that is one of its
  // own; to its English family otherwise.
  std::u16string name = font.Face().family;
  std::u16string asked = font.Request().faceName;
  // The @ of a vertical face is not part of its family names, so it is taken off for the
  // comparison and put back below.
  if (!asked.empty() && asked[0] == u'@') asked.erase(0, 1);
  for (const std::u16string& n : font.Face().familyNames)
    if (zv::fonts::SameFaceName(n, asked)) name = n;
  if (font.Vertical()) name = u"@" + name;
  spec.familyName = name;
  spec.styleName = font.Face().style.empty() ? u"Regular" : font.Face().style;
  spec.faceName = name;
  spec.uniqueName = font.Face().fullName.empty() ? name : font.Face().fullName;
  // Font units to device pixels (y down on both sides).
  const double s = font.Ppem() / font.UnitsPerEm();
  const double a = font.GlyphAngle();
  const double xs = s * font.XScale();
  // Without rotation only the two scales remain. At 16 pixels per em and 2048 units per em s is
  // 1/128, so 1024 units make 8 pixels.
  spec.xform = {static_cast<FLOATL>(xs * std::cos(a)), static_cast<FLOATL>(-xs * std::sin(a)),
                static_cast<FLOATL>(s * std::sin(a)), static_cast<FLOATL>(s * std::cos(a)), 0, 0};
  spec.iXform = a == 0 ? GX_SCALE : GX_GENERAL;
  return spec;
}

// Pixels to 28.4 fixed point: 1.5 becomes 24. The clamp keeps the result within 32 bits.
FIX ToFix(double pixels) { return static_cast<FIX>(std::lround(std::clamp(pixels * 16, -2e9, 2e9))); }

// The outline as runs of a PATHOBJ in 28.4 device units (y down):
// quadratic pieces become cubic Bezier curves.
std::vector<zv::engine::PathRun> PathRuns(const zv::fonts::GlyphOutline& o) {
  struct P {
    double x, y;
    bool on;
  };
  std::vector<zv::engine::PathRun> runs;
  // Outline units are 1/64 pixel and the path wants 1/16, so 64 becomes 16. The sign of y flips
  // because the outline's y runs up.
  auto pt = [](const P& p) {
    return POINTFIX{static_cast<FIX>(std::lround(p.x / 4)), static_cast<FIX>(std::lround(-p.y / 4))};
  };
  // Lines and curves cannot share a run, so a line after a curve opens a new one. Straight lines
  // at the start of a contour extend the run that holds its start point.
  auto lineTo = [&runs](POINTFIX p) {
    if (runs.back().flags & PD_BEZIERS) runs.push_back({0, {}});
    runs.back().points.push_back(p);
  };
  size_t first = 0;
  for (uint16_t end : o.contourEnds) {
    // Contour ends that go backwards or past the points stop the conversion; contours finished
    // before that are kept.
    if (end < first || end >= o.x.size()) break;
    const size_t n = end - first + 1;
    std::vector<P> pts(n);
    for (size_t i = 0; i < n; ++i) pts[i] = {double(o.x[first + i]), double(o.y[first + i]), o.onCurve[first + i] != 0};
    first = end + 1;
    // The walk must begin on the curve, so it looks for the first such point.
    size_t s = 0;
    while (s < n && !pts[s].on) ++s;
    P start;
    std::vector<P> seq;
    if (s == n) {  // control points only: start between the last and the first
      start = {(pts[n - 1].x + pts[0].x) / 2, (pts[n - 1].y + pts[0].y) / 2, true};
      seq = pts;
    } else {
      start = pts[s];
      // Takes the other points in circular order: with four points and s = 1, they are 2, 3 and 0.
      for (size_t k = 1; k < n; ++k) seq.push_back(pts[(s + k) % n]);
    }
    seq.push_back(start);  // back to the start
    runs.push_back({PD_BEGINSUBPATH, {pt(start)}});
    P current = start;
    for (size_t i = 0; i < seq.size(); ++i) {
      if (seq[i].on) {
        // The last point repeats the start, and PD_CLOSEFIGURE draws that line, so adding it would
        // double the edge.
        if (i + 1 < seq.size()) lineTo(pt(seq[i]));  // the closing line is the figure's
        current = seq[i];
        continue;
      }
      const P c = seq[i], next = seq[i + 1];  // the last point is on the curve
      // Two control points in a row imply a curve point halfway between them: (0,0) and (8,4) give
      // (4,2).
      const P e = next.on ? next : P{(c.x + next.x) / 2, (c.y + next.y) / 2, true};
      if (!(runs.back().flags & PD_BEZIERS)) runs.push_back({PD_BEZIERS, {}});
      auto& r = runs.back().points;
      // Each cubic control lies two thirds of the way from an end point to the quadratic control.
      // With x values 0, 30 and 60 the controls are 20 and 40.
      r.push_back(pt({current.x + 2 * (c.x - current.x) / 3, current.y + 2 * (c.y - current.y) / 3, false}));
      r.push_back(pt({e.x + 2 * (c.x - e.x) / 3, e.y + 2 * (c.y - e.y) / 3, false}));
      r.push_back(pt(e));
      current = e;
      // A real end point has been used up and is skipped. After an implied one, next is still a
      // control point to be handled.
      if (next.on) ++i;
    }
    // Set on the contour's last run, which is also its first when it has only lines.
    runs.back().flags |= PD_ENDSUBPATH | PD_CLOSEFIGURE;
  }
  return runs;
}

// Finds or makes one glyph; the caller must hold the lock that guards the map. Failures return
// null and are not cached, so they are tried again. Entries are not removed one by one, so the
// pointer is good for as long as the map lives.
GlyphEntry* Realize(const zv::fonts::RealFont& real, GlyphMap& glyphs, ULONG mode, HGLYPH hg) {
  const unsigned long long key = (static_cast<unsigned long long>(mode) << 32) | static_cast<ULONG>(hg);
  auto it = glyphs.find(key);
  if (it != glyphs.end()) return it->second.get();
  auto entry = std::make_unique<GlyphEntry>();
  zv::fonts::GlyphBitmap bitmap;
  zv::fonts::GlyphMetricsD adv;
  if (!real.Bitmap(hg, {}, &bitmap, &adv)) return nullptr;
  GLYPHDATA& gd = entry->gd;
  gd.hg = hg;
  // Whole device pixels, as text is laid out.
  const double ax = std::round(adv.advanceX), ay = std::round(adv.advanceY);
  gd.fxD = ToFix(std::hypot(ax, ay));
  // 32.32 fixed point, with y turned to run down: an advance of 7 pixels is 7 times 2^32.
  gd.ptqD = {static_cast<LONGLONG>(ax * 4294967296.0), static_cast<LONGLONG>(-ay * 4294967296.0)};
  // A glyph without ink, such as a space, keeps zero bounds.
  if (bitmap.width > 0) {
    gd.fxA = bitmap.left * 16;
    gd.fxAB = (bitmap.left + bitmap.width) * 16;
    // The fxInk values have y running up and rclInk has it running down. A top of 10 and a height
    // of 12 give 160 and -32 here, but -10 and 2 in the rectangle.
    gd.fxInkTop = bitmap.top * 16;
    gd.fxInkBottom = (bitmap.top - bitmap.height) * 16;
    gd.rclInk = {bitmap.left, -bitmap.top, bitmap.left + bitmap.width, -bitmap.top + bitmap.height};
  }
  if (mode == FO_GLYPHBITS) {
    // A blank glyph still gets a bitmap, of one clear pixel, so the sizes are not zero.
    const int w = std::max(bitmap.width, 1), h = std::max(bitmap.height, 1);
    const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
    const size_t size = offsetof(GLYPHBITS, aj) + std::max<size_t>(rowBytes * h, 4);
    entry->bits.assign((size + 7) / 8, 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(entry->bits.data());
    gb->ptlOrigin = {bitmap.width ? bitmap.left : 0, bitmap.width ? -bitmap.top : 0};
    gb->sizlBitmap = {w, h};
    // Drops the source's row padding: 10 pixels take 2 bytes a row here, whatever the stride.
    for (int row = 0; row < bitmap.height; ++row)
      std::memcpy(gb->aj + row * rowBytes, bitmap.bits.data() + static_cast<size_t>(row) * bitmap.stride, rowBytes);
    gd.gdf.pgb = gb;
  } else {
    zv::fonts::GlyphOutline outline;
    if (!real.Outline(hg, {}, &outline, nullptr)) return nullptr;
    entry->path = zv::engine::MakePath(PathRuns(outline));
    gd.gdf.ppo = entry->path.get();
  }
  // Taken before the move, which empties entry; the object itself stays where it is.
  GlyphEntry* result = entry.get();
  glyphs.emplace(key, std::move(entry));
  return result;
}

// The string object handed out, with the storage its pointers lead to. The caller sees only so,
// and FindString leads from its address back to the whole.
struct StringImpl {
  STROBJ so{};
  std::vector<GLYPHPOS> pos;
  std::vector<GLYPHDEF> defs;
  std::u16string text;
  size_t next = 0;
  ULONG run = 64;
};

std::mutex g_stringLock;
std::unordered_map<const STROBJ*, StringImpl*> g_strings;

// The lock covers the lookup alone. The caller must keep the string alive while using the result,
// and enumerating one string from two threads would share its position.
StringImpl* FindString(const STROBJ* s) {
  std::lock_guard<std::mutex> guard(g_stringLock);
  auto it = g_strings.find(s);
  return it == g_strings.end() ? nullptr : it->second;
}

}  // namespace

ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  if (ppvGlyph) *ppvGlyph = nullptr;
  auto* f = static_cast<InstalledFont*>(zv::engine::InstalledFontOf(pfo));
  // Serves one glyph per call, as a bitmap or an outline; other requests return 0 with *ppvGlyph
  // null.
  if (!f || !phg || !ppvGlyph || cGlyph != 1 || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) return 0;
  if (*phg >= f->real->GlyphCount()) return 0;
  GlyphEntry* e = nullptr;
  if (iMode == FO_GLYPHBITS && f->images) {
    std::lock_guard<std::mutex> guard(f->images->lock);
    e = Realize(*f->real, f->images->glyphs, iMode, *phg);
  } else {
    std::lock_guard<std::mutex> guard(f->lock);
    e = Realize(*f->real, f->glyphs, iMode, *phg);
  }
  if (!e) return 0;
  *ppvGlyph = &e->gd;
  return 1;
}

void STROBJ_vEnumStart(STROBJ* pstro) {
  if (StringImpl* s = FindString(pstro)) s->next = 0;
}

// Hands out the next batch and returns TRUE while more remain. The last batch comes with FALSE, so
// callers must use *pc even then: 150 glyphs in runs of 64 give 64 TRUE, 64 TRUE, 22 FALSE.
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  if (pc) *pc = 0;
  if (ppgpos) *ppgpos = nullptr;
  StringImpl* s = FindString(pstro);
  if (!s || !pc || !ppgpos) return FALSE;
  const size_t n = std::min<size_t>(s->run, s->pos.size() - s->next);
  *pc = static_cast<ULONG>(n);
  *ppgpos = n ? s->pos.data() + s->next : nullptr;
  s->next += n;
  return s->next < s->pos.size() ? TRUE : FALSE;
}

namespace zv::engine {

std::shared_ptr<FONTOBJ> MakeInstalledFont(const LOGFONTW& lf, SIZEL dpi, ULONG iUniq) {
  auto real = zv::fonts::RealFont::Create(zv::gdi::RequestOf(lf));
  if (!real) return nullptr;
  FontSpec spec = SpecOf(*real, dpi, iUniq);
  auto installed = std::make_shared<InstalledFont>();
  installed->real = real;
  installed->images = ImagesOf(real);
  const auto& bytes = real->File().bytes;
  auto fo = MakeFontWith(spec, installed, bytes.data(), bytes.size());
  if (!fo) return nullptr;
  // A negative width would become huge in the unsigned field, so it is raised to 0 first.
  fo->cxMax = static_cast<ULONG>(std::max<LONG>(real->Metrics().maxCharWidth, 0));
  fo->sizLogResPpi = dpi;
  fo->iTTUniq = iUniq;
  fo->iFile = spec.iFace;
  return fo;
}

std::shared_ptr<STROBJ> MakeString(FONTOBJ* pfo, const StringSpec& spec) {
  const size_t n = spec.glyphs.size();
  // Takes one position per glyph, or a single origin when ulCharInc is set. An empty string needs
  // an empty list.
  if (spec.positions.size() != n && !(spec.ulCharInc && spec.positions.size() == 1 && n > 0)) return nullptr;
  auto* impl = new StringImpl;
  impl->text = spec.text;
  // A run of zero would make STROBJ_bEnum return TRUE for ever without advancing.
  impl->run = std::max<ULONG>(spec.enumRun, 1);
  // Both vectors get their full size now, because pointers into them are handed out below and a
  // later resize would break them.
  impl->pos.resize(n);
  impl->defs.resize(n);
  for (size_t i = 0; i < n; ++i) {
    GLYPHPOS& p = impl->pos[i];
    p.hg = spec.glyphs[i];
    // With a fixed increment each position is counted from the origin: origin 100 and increment 8
    // put glyph 3 at 124.
    p.ptl = spec.positions.size() == n ? spec.positions[i]
                                       : POINTL{static_cast<LONG>(spec.positions[0].x + static_cast<LONG>(i * spec.ulCharInc)),
                                                spec.positions[0].y};
    if (spec.withGlyphBits) {
      HGLYPH hg = p.hg;
      void* data = nullptr;
      if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &data) == 1) {
        // The copied definition still points at the bitmap in the font's cache, so the string
        // depends on that cache staying alive. If the glyph cannot be had, pgdf stays null.
        impl->defs[i] = static_cast<GLYPHDATA*>(data)->gdf;
        p.pgdf = &impl->defs[i];
      }
    }
  }
  STROBJ& so = impl->so;
  so.cGlyphs = static_cast<ULONG>(n);
  so.flAccel = spec.flAccel;
  so.ulCharInc = spec.ulCharInc;
  so.rclBkGround = spec.rclBkGround;
  // Without this pointer a consumer gets the positions through STROBJ_bEnum.
  so.pgp = spec.withPgp ? impl->pos.data() : nullptr;
  so.pwszOrg = impl->text.empty() ? nullptr : impl->text.data();
  {
    std::lock_guard<std::mutex> guard(g_stringLock);
    g_strings[&impl->so] = impl;
  }
  // The shared pointer shows only the STROBJ, so the deleter frees the whole StringImpl. It is
  // unregistered first, so that FindString cannot return a freed object.
  return std::shared_ptr<STROBJ>(&impl->so, [impl](STROBJ*) {
    {
      std::lock_guard<std::mutex> guard(g_stringLock);
      g_strings.erase(&impl->so);
    }
    delete impl;
  });
}

}  // namespace zv::engine
