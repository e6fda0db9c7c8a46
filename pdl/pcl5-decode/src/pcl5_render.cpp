// Page bitmaps of a decoded PCL 5 stream: rectangle fills, HP-GL/2 strokes
// and fills and raster images, painted through the ROP3 and transparency
// modes with the colours of the palette in force; PCL text and HP-GL/2
// labels through the text drawer (pcl5_text_draw.cpp).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "pcl5_text_draw.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace pcl5dec {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPlotterUnits = 1016.0;  // HP-GL/2 plotter units an inch

struct Rgb {
  uint8_t r = 255, g = 255, b = 255;
  // The match is exact: 254,255,255 is not white, so Plot's transparency tests let it through and
  // Inked counts it.
  bool White() const { return r == 255 && g == 255 && b == 255; }
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Physical page sizes in inches by page-size code; letter for others.
void PageInches(int code, double* w, double* h) {
  // The shorter side is the width throughout, so code 26 gives 210 x 297 mm, or 8.27 x 11.69
  // inches. BeginPage swaps the two for a turned page.
  switch (code) {
    case 46: *w = 257 / 25.4, *h = 364 / 25.4; return;
    case 100: *w = 176 / 25.4, *h = 250 / 25.4; return;
    case 1: *w = 7.25, *h = 10.5; return;
    case 3: *w = 8.5, *h = 14; return;
    case 6: *w = 11, *h = 17; return;
    case 25: *w = 148 / 25.4, *h = 210 / 25.4; return;
    case 26: *w = 210 / 25.4, *h = 297 / 25.4; return;
    case 27: *w = 297 / 25.4, *h = 420 / 25.4; return;
    case 45: *w = 182 / 25.4, *h = 257 / 25.4; return;
    case 80: *w = 3.875, *h = 7.5; return;
    case 81: *w = 4.125, *h = 9.5; return;
    case 90: *w = 110 / 25.4, *h = 220 / 25.4; return;
    case 91: *w = 162 / 25.4, *h = 229 / 25.4; return;
    default: *w = 8.5, *h = 11; return;
  }
}

// Whether a page-size code names a metric paper: its logical page is set in
// from the paper's left edge by 71 dots at 300 dpi upright and 59 turned,
// an inch-sized paper's by 75 and 60 (a quarter and a fifth of an inch).
bool MetricPaper(int code) {
  switch (code) {
    case 25: case 26: case 27: case 45: case 46: case 90: case 91: case 100: return true;
    default: return false;
  }
}

// The left edge of the logical page on the paper, in 300-dpi dots.
double LogicalPageLeft(int code, int orientation) {
  // Orientations 1 and 3 are the quarter turns. Callers scale the result by m_res / 300, so 71
  // dots become 142 at 600 dpi.
  const bool turned = orientation == 1 || orientation == 3;
  if (MetricPaper(code)) return turned ? 59 : 71;
  return turned ? 60 : 75;
}

// One bit of a bitwise ROP3 over 8-bit components (white all ones).
uint8_t Rop3(int rop, uint8_t s, uint8_t t, uint8_t d) {
  // Works on all eight bits of a component at once. Bit 4t + 2s + d of rop says whether that
  // combination of texture, source and destination gives a one. 252 sets bits 2 to 7, which is t |
  // s, so a black source (0) shows the texture as it is; 204 sets bits 2, 3, 6 and 7, which is the
  // source alone.
  uint8_t out = 0;
  for (int idx = 0; idx < 8; ++idx) {
    if (!((rop >> idx) & 1)) continue;
    const uint8_t mp = (idx & 4) ? t : static_cast<uint8_t>(~t);
    const uint8_t ms = (idx & 2) ? s : static_cast<uint8_t>(~s);
    const uint8_t md = (idx & 1) ? d : static_cast<uint8_t>(~d);
    out |= static_cast<uint8_t>(mp & ms & md);
  }
  return out;
}

// 8 x 8 ordered-dither thresholds, 0 to 63.
constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Holds user or plotter units (plotter y up) or page dots (y down) depending on the caller, so
// convert with UserToPlotter, PlotterToDots or DotsToPlotter before mixing points.
struct Point {
  double x = 0, y = 0;
};

// A coverage mask over a box of the page.
struct Mask {
  long x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<uint8_t> bits;
  // The box is half open: (2, 3, 5, 4) gives w 3 and h 1, covering x 2 to 4 on row 3. Reversed
  // bounds give an empty mask instead of a negative size.
  void Init(long ax, long ay, long bx, long by) {
    x0 = ax, y0 = ay, w = std::max(0L, bx - ax), h = std::max(0L, by - ay);
    bits.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  }
};

// Fills polygons (device coordinates, pixel centres at +0.5) into the mask.
void FillPolygons(const std::vector<std::vector<Point>>& polys, bool evenOdd, Mask* m) {
  // A scanline fill: edges are stored pointing down with their first direction in dir, then each
  // row's crossings are sorted and the spans between them set. Bits are set and never cleared, so
  // several calls on one mask add up to a union.
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  for (const auto& poly : polys) {
    for (size_t i = 0; i < poly.size(); ++i) {
      const Point& a = poly[i];
      // The modulo joins the last point to the first, so callers need not repeat the starting
      // point.
      const Point& b = poly[(i + 1) % poly.size()];
      // A horizontal edge adds no crossing, and its zero height would be the divisor in the slope
      // below.
      if (a.y == b.y || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
      if (a.y < b.y)
        edges.push_back({a.x, a.y, b.x, b.y, 1});
      else
        edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
  }
  if (edges.empty()) return;
  double top = edges[0].y0, bottom = edges[0].y1;
  for (const Edge& e : edges) top = std::min(top, e.y0), bottom = std::max(bottom, e.y1);
  const long first = std::clamp(static_cast<long>(std::floor(std::clamp(top, -1e12, 1e12))) - m->y0 - 1, 0L, m->h);
  const long last = std::clamp(static_cast<long>(std::ceil(std::clamp(bottom, -1e12, 1e12))) - m->y0 + 1, 0L, m->h);
  std::vector<std::pair<double, int>> xs;
  for (long row = first; row < last; ++row) {
    // Rows are sampled at their pixel centres. The edge test below takes y0 in and leaves y1 out,
    // so a centre exactly on a vertex between an upper and a lower edge counts once, for the lower
    // edge; counting both would turn the fill inside out along that row.
    const double y = static_cast<double>(m->y0 + row) + 0.5;
    xs.clear();
    for (const Edge& e : edges)
      if (y >= e.y0 && y < e.y1) xs.emplace_back(e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      // Even-odd counts crossings, the other rule sums directions. For two nested squares drawn
      // the same way round, the inner one reaches 2: a hole under even-odd, filled under the
      // winding rule.
      wind += evenOdd ? 1 : xs[k].second;
      const bool inside = evenOdd ? (wind % 2 != 0) : wind != 0;
      if (!inside) continue;
      // Pixels whose centres lie in [xs[k], xs[k+1]).
      const double a = std::clamp(std::ceil(xs[k].first - 0.5), static_cast<double>(m->x0), static_cast<double>(m->x0 + m->w));
      // Both ends round alike, so touching spans neither overlap nor leave a gap. A span from 1.2
      // to 4.6 sets pixels 1 to 4; one ending at 3.5 stops at pixel 2, and pixel 3 goes to the
      // span that starts there.
      const double b = std::clamp(std::ceil(xs[k + 1].first - 0.5), static_cast<double>(m->x0), static_cast<double>(m->x0 + m->w));
      for (long x = static_cast<long>(a); x < static_cast<long>(b); ++x)
        m->bits[static_cast<size_t>(row) * static_cast<size_t>(m->w) + static_cast<size_t>(x - m->x0)] = 1;
    }
  }
}

// Replays the items of a Result in order through PCL and HP-GL/2 state and draws on the bitmap of
// the open page. State carries over from page to page until a command or reset changes it. Drawing
// works in page dots with y down, and Plot takes off m_originX and m_originY to reach a bitmap
// pixel. The Result and the data are held by reference and pointer, so both must outlive the
// painter.
class Painter {
 public:
  Painter(const Result& r, const uint8_t* d, RenderOptions o)
      : m_r(r), m_d(d), m_options(o), m_text(r, o.resolution > 0 ? o.resolution : (r.resolution > 0 ? r.resolution : 300)) {
    // The option wins, then the stream's own resolution, then 300. The text drawer was given the
    // same expression above; the two must stay alike, or text would be scaled apart from the rest.
    // ResetPcl needs m_res already set, since it works out P2 from it.
    m_res = o.resolution > 0 ? o.resolution : (r.resolution > 0 ? r.resolution : 300);
    IndexContent();
    ResetPcl();
  }

  // The picture frame a page ends with: its bitmap covers that frame from
  // its first item on. A first run that draws nothing finds them.
  struct Frame {
    double x = 0, y = 0, w = 0, h = 0;
  };
  // In a dry run BeginPage sets up no pixels, EndPage does not call onPage, and Run notes the
  // frame in force as each page ends. Call it before Run or Feed.
  void FindFrames() { m_dry = true; }
  std::vector<Frame> Frames() const { return m_seen; }
  // Frames are matched to pages by the order in which the pages begin, so they must come from a
  // dry run over the same stream.
  void UseFrames(std::vector<Frame> frames) { m_frames = std::move(frames); }

  // The result read a page at a time (DecodeEachPage): each call draws the
  // items read since the call before, with the state the earlier pages left.
  bool Feed(const std::function<bool(PageBitmap&)>& onPage, std::string* why) {
    // The Result behind m_r holds other items by now, so the raster index is rebuilt before Run
    // starts again at item 0 and page 0.
    IndexContent();
    return Run(onPage, why);
  }

  // Each page is handed on as it ends and freed once onPage returns, so
  // that only one page's bitmap stands in memory.
  bool Run(const std::function<bool(PageBitmap&)>& onPage, std::string* why) {
    // next steps through the pages as i steps through the items. With firstItem 2 and endItem 5
    // the page opens before item 2 and closes after item 4. Items outside a page are still applied
    // for their state, with no bitmap to draw on.
    size_t next = 0;
    for (size_t i = 0; i < m_r.items.size(); ++i) {
      if (next < m_r.pages.size() && i == m_r.pages[next].firstItem && !m_page) {
        if (!BeginPage(m_r.pages[next], why)) return false;
      }
      Apply(i);
      if (m_page && next < m_r.pages.size() && i + 1 >= m_r.pages[next].endItem) {
        // Taken after the page's last item was applied, so a frame set late on the page still
        // counts for the whole of it.
        if (m_dry) m_seen.push_back(Frame{m_frameX, m_frameY, m_frameW, m_frameH});
        if (!EndPage(onPage, m_r.items[i].offset)) return false;
        ++next;
      }
    }
    // A page without items (a form feed alone at the start).
    while (next < m_r.pages.size()) {
      if (!BeginPage(m_r.pages[next], why)) return false;
      if (!EndPage(onPage, m_r.pages[next].offset)) return false;
      ++next;
    }
    return true;
  }

 private:
  // The rasters by their start item, the patterns (kept over the whole
  // stream) by their offset.
  void IndexContent() {
    // Raster keys are item indices, which hold for the current items only, so that map starts
    // afresh. Pattern keys are stream offsets, so the entries already made stay valid and only new
    // patterns are added.
    m_rasterAt.clear();
    for (size_t i = 0; i < m_r.rasters.size(); ++i) m_rasterAt[m_r.rasters[i].item] = i;
    for (; m_patternsIndexed < m_r.patterns.size(); ++m_patternsIndexed)
      m_patternAt[m_r.patterns[m_patternsIndexed].offset] = m_patternsIndexed;
  }

  // ---- page and state ------------------------------------------------------

  bool EndPage(const std::function<bool(PageBitmap&)>& onPage, size_t lastOffset) {
    // Moving the page into a local leaves m_page null, so Run can open the next page, and frees
    // the bitmap on return whatever onPage answers. A callback that wants to keep the pixels must
    // move or copy them.
    const std::unique_ptr<PageBitmap> page = std::move(m_page);
    page->streamOffset = lastOffset;
    return m_dry || onPage(*page);
  }

  bool BeginPage(const PageSummary& s, std::string* why) {
    // A dry page only has to be non-null, so that Run sees a page open and closes it at its end
    // item.
    if (m_dry) {
      m_page = std::make_unique<PageBitmap>();
      m_page->index = s.index;
      return true;
    }
    double w = 8.5, h = 11;
    PageInches(s.pageSize, &w, &h);
    if (s.orientation == 1 || s.orientation == 3) std::swap(w, h);
    double pw = w * m_res, ph = h * m_res;
    Frame frame{m_frameX, m_frameY, m_frameW, m_frameH};
    // Pages count from 0 across all Feed calls, which is how a recorded frame finds its page.
    // Without a recorded one, the frame carried over from earlier commands serves.
    const size_t n = static_cast<size_t>(m_pagesBegun++);
    if (n < m_frames.size()) frame = m_frames[n];
    const bool paper = m_options.view == RenderOptions::View::kPaper;
    if (!paper && frame.w > 0 && frame.h > 0) pw = frame.w, ph = frame.h;
    // The condition is negated as a whole so that a NaN size fails too. Letter at 600 dpi is 5100
    // x 6600, so maxPagePixels must be at least 33,660,000 for it to pass.
    if (!(pw >= 1 && ph >= 1 && pw * ph <= static_cast<double>(m_options.maxPagePixels))) {
      *why = "page " + std::to_string(s.index) + " is too large to draw (" + std::to_string(static_cast<long>(pw)) + " x " +
             std::to_string(static_cast<long>(ph)) + " pixels)";
      return false;
    }
    m_page = std::make_unique<PageBitmap>();
    m_page->index = s.index;
    m_page->resolution = m_res;
    m_page->width = std::lround(pw);
    m_page->height = std::lround(ph);
    // Three bytes a pixel, rows from the top down without padding, all white. Plot computes its
    // byte offsets from this layout.
    m_page->rgb.assign(static_cast<size_t>(m_page->width) * static_cast<size_t>(m_page->height) * 3, 255);
    if (paper) {
      // FrameW and FrameH measure the logical page from these two in the paper view.
      m_paperW = pw, m_paperH = ph;
      PaperOrigin();
      return true;
    }
    // The bitmap shows the picture frame when one is set.
    const bool framed = frame.w > 0 && frame.h > 0;
    m_originX = framed ? (std::isfinite(frame.x) ? frame.x : 0) : 0;
    m_originY = framed ? (std::isfinite(frame.y) ? frame.y : 0) : 0;
    return true;
  }

  // The paper: the cursor's origin (0, 0) lies on the logical page's left
  // edge, set in from the paper's, and on the top margin. Offset
  // registration moves the logical page along the paper's axes as it lies
  // upright (the left offset across it, the top offset down it) in every
  // orientation; the page is drawn as it is read, each orientation a
  // further quarter turn anticlockwise on the paper.
  void PaperOrigin() {
    // In the frame view BeginPage sets the origin, so a change of orientation or margin must not
    // move it. On paper the origin is the page position of the bitmap's top left corner and so
    // normally negative: code 26 upright at 300 dpi with the default margin gives -71, -150, which
    // puts dot 0,0 on pixel 71,150.
    if (m_options.view != RenderOptions::View::kPaper) return;
    double right = m_registerX, down = m_registerY;
    switch (m_orientation) {
      // The registration is stored along the upright paper's axes and turned here into the page's.
      // In orientation 1 a positive left offset moves the page down as it is read, and a positive
      // top offset moves it left.
      case 1: right = -m_registerY, down = m_registerX; break;
      case 2: right = -m_registerX, down = -m_registerY; break;
      case 3: right = m_registerY, down = -m_registerX; break;
      default: break;
    }
    m_originX = -LogicalPageLeft(m_pageSizeCode, m_orientation) * m_res / 300.0 - right;
    m_originY = -TopMarginDots() - down;
  }
  // Zero lines is a real margin of nothing, which is why "not set" is -1. Six lines at a sixth of
  // an inch and 300 dpi give 300 dots; not set gives 150.
  double TopMarginDots() const { return m_topMarginLines < 0 ? m_res / 2.0 : m_topMarginLines * m_vmi * m_res; }
  // A page size, orientation or page length: the printer's own margin and
  // line spacing (half an inch, six lines an inch) again.
  void DefaultMargins() {
    m_topMarginLines = -1;
    m_vmi = 1.0 / 6.0;
  }

  void DrawText(const Item& it) {
    // Returns before the text drawer runs, so the cursor stays where it was in these cases.
    if (!m_page || m_dry || m_hpgl) return;
    const Texture tex = CurrentTexture(m_patternType, m_patternId);
    // m_cx goes by pointer so that the drawer can advance the cursor; m_cy goes by value and
    // stays. The source is black, so source transparency never drops a pixel, and under the
    // default ROP the texture's colour is what shows.
    m_text.Text(it, m_d, &m_cx, m_cy,
                [&](long x, long y) { Plot(x, y, kBlack, TextureAt(tex, x, y), m_rop, m_srcTransparent, m_patTransparent); },
                &m_page->notes);
  }

  // The order matters: orientation, registration and margins must be back at their defaults before
  // PaperOrigin reads them, and the frame must be cleared before m_hpglIn, which derives P2 from
  // the frame size.
  void ResetPcl() {
    m_text.Reset();
    m_orientation = 0;
    m_registerX = m_registerY = 0;
    DefaultMargins();
    PaperOrigin();
    m_units = 300;
    m_cx = m_cy = 0;
    m_rop = 252;
    m_srcTransparent = true;
    m_patTransparent = true;
    m_patternType = 0;
    m_patternId = 0;
    m_refX = m_refY = 0;
    m_rectW = m_rectH = 0;
    // Index 0 is white and 1 black, so the foreground has to be 1 for plain black text and rules.
    m_palette = {kWhite, kBlack};
    m_foreground = 1;
    m_cidBits = 1;
    m_cidSpace = 0;
    m_cidDirect = false;
    m_cidSet = false;
    m_rasterRes = 75;
    m_palettes.clear();
    m_frameX = m_frameY = 0;
    m_frameW = m_frameH = 0;
    m_hpglIn();
  }

  // A parameter as a whole number, held within +-10^9 (0 when not finite).
  static long L(double v) { return std::isfinite(v) ? static_cast<long>(std::clamp(v, -1e9, 1e9)) : 0; }

  // The fraction is dropped toward zero, so -1.5 gives -1. The clamp keeps the cast within the
  // range of long.
  long V(const Item& it) const { return static_cast<long>(std::clamp(it.value, -1e9, 1e9)); }
  // With 300 units an inch and m_res 600, a move of 100 units is 200 dots.
  double Units(double v) const { return v * m_res / (m_units > 0 ? m_units : 300); }
  // The sign is looked up in the text as written, because "+50" and "50" have the same value, yet
  // only the first moves from the current position.
  bool Relative(const Item& it) const { return !it.valueText.empty() && (it.valueText[0] == '+' || it.valueText[0] == '-'); }

  // The frame in dots: the logical page when none is set (on paper: its
  // width, and its length below the top margin less half an inch).
  double FrameW() const {
    // On paper the inset is taken off both sides: code 26 upright at 300 dpi is 2480.3 dots wide,
    // less 2 x 71, which leaves 2338.3. Before a page is open, 8.5 inches stand in, so that P2 can
    // be worked out at any time.
    if (m_frameW > 0) return m_frameW;
    if (m_page && m_options.view == RenderOptions::View::kPaper)
      return std::max(1.0, m_paperW - 2 * LogicalPageLeft(m_pageSizeCode, m_orientation) * m_res / 300.0);
    return m_page ? static_cast<double>(m_page->width) : 8.5 * m_res;
  }
  double FrameH() const {
    if (m_frameH > 0) return m_frameH;
    // Letter upright at 300 dpi with the default margin: 3300 - 150 - 150 = 3000 dots.
    if (m_page && m_options.view == RenderOptions::View::kPaper) return std::max(1.0, m_paperH - TopMarginDots() - m_res / 2.0);
    return m_page ? static_cast<double>(m_page->height) : 11.0 * m_res;
  }

  void DefaultPalette(int bits, int space) {
    static const Rgb rgb8[8] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Three bits give the eight entries of the table. Larger palettes keep black from entry 8 on
    // until a command sets them. Space 1 reads the table backwards, so index 0 is white and 7
    // black.
    const int entries = 1 << std::clamp(bits, 1, 8);
    m_palette.assign(static_cast<size_t>(entries), kBlack);
    for (int e = 0; e < entries && e < 8; ++e) m_palette[static_cast<size_t>(e)] = space == 1 ? rgb8[7 - e] : rgb8[e];
    // Two entries taken from the table would be black and red, or white and cyan; a one-bit
    // palette has to be black and white.
    if (entries == 2) m_palette = space == 1 ? std::vector<Rgb>{kWhite, kBlack} : std::vector<Rgb>{kBlack, kWhite};
  }

  Rgb Entry(long index) const {
    // An empty palette would make the modulo below divide by zero. Otherwise any index lands
    // inside: 9 in an eight-entry palette gives entry 1, and a negative index turns into a large
    // unsigned number first.
    if (m_palette.empty()) return kBlack;
    return m_palette[static_cast<size_t>(index) % m_palette.size()];
  }

  void Apply(size_t index) {
    const Item& it = m_r.items[index];
    // The HP-GL/2 input window clips HP-GL/2 drawing only.
    m_hpglDrawing = it.kind == Item::Kind::kHpgl;
    // Form feeds, control characters, PJL and blocks fall to the default and leave the painter's
    // state alone; page ends come from the page summaries in Run, not from the form feed.
    switch (it.kind) {
      case Item::Kind::kTwoChar:
        if (it.text == "E") ResetPcl();
        return;
      case Item::Kind::kUel:
        ResetPcl();
        return;
      case Item::Kind::kEscape:
        m_text.Escape(it);
        Escape(index, it);
        return;
      case Item::Kind::kHpgl: Hpgl(it); return;
      case Item::Kind::kText: DrawText(it); return;
      default: return;
    }
  }

  // Matches on group and final character in two chains, the first for the page geometry and the
  // second for the rest. No pair stands in both, and an escape matching neither is ignored.
  void Escape(size_t index, const Item& it) {
    const std::string& g = it.group;
    const char t = it.terminator;
    const long v = V(it);
    auto key = [&](const char* group, char term) { return g == group && t == term; };
    if (key("&l", 'A') || key("&l", 'O') || key("&l", 'P')) {
      if (key("&l", 'A')) m_pageSizeCode = static_cast<int>(v);
      // An orientation outside 0 to 3 keeps the one in force, but the margins go back to their
      // defaults all the same.
      if (key("&l", 'O') && v >= 0 && v <= 3) m_orientation = static_cast<int>(v);
      DefaultMargins();
      PaperOrigin();
    } else if (key("&l", 'E') && v >= 0) {
      m_topMarginLines = v;
      PaperOrigin();
    } else if (key("&l", 'U') || key("&l", 'Z')) {
      // Offset registration, in decipoints (PaperOrigin turns it with the
      // page).
      (key("&l", 'U') ? m_registerX : m_registerY) = it.value * m_res / 720.0;
      PaperOrigin();
    } else if (key("&l", 'C') && it.value >= 0) {
      // The value counts 48ths of an inch, so 8 gives the usual six lines an inch. The D form
      // below takes lines an inch directly and needs v above 0 for its division.
      m_vmi = it.value / 48.0;
    } else if (key("&l", 'D') && v > 0) {
      m_vmi = 1.0 / static_cast<double>(v);
    }
    // Cursor and rectangle sizes are kept in dots. The unit-based forms go through Units, the
    // decipoint forms use m_res / 720, as 720 decipoints make an inch; a signed position adds to
    // the cursor and an unsigned one replaces it.
    if (key("&u", 'D') && v > 0) m_units = v;
    else if (key("*p", 'X')) m_cx = (Relative(it) ? m_cx : 0) + Units(it.value);
    else if (key("*p", 'Y')) m_cy = (Relative(it) ? m_cy : 0) + Units(it.value);
    else if (key("&a", 'H')) m_cx = (Relative(it) ? m_cx : 0) + it.value * m_res / 720.0;
    else if (key("&a", 'V')) m_cy = (Relative(it) ? m_cy : 0) + it.value * m_res / 720.0;
    else if (key("*p", 'R')) m_refX = m_cx, m_refY = m_cy;
    else if (key("*c", 'A')) m_rectW = Units(it.value);
    else if (key("*c", 'B')) m_rectH = Units(it.value);
    else if (key("*c", 'H')) m_rectW = it.value * m_res / 720.0;
    else if (key("*c", 'V')) m_rectH = it.value * m_res / 720.0;
    else if (key("*c", 'G')) m_patternId = v;
    else if (key("*c", 'W')) {
      // An id is bound to a definition only when its download is reached in the stream, so fills
      // made before a redefinition use the older pattern. A download with no indexed pattern
      // leaves the id as it was.
      const auto found = m_patternAt.find(it.offset);
      if (found != m_patternAt.end()) m_patterns[m_r.patterns[found->second].id] = found->second;
    } else if (key("*v", 'T')) m_patternType = static_cast<int>(v);
    else if (key("*v", 'N')) m_srcTransparent = v == 0;
    else if (key("*v", 'O')) m_patTransparent = v == 0;
    else if (key("*l", 'O')) m_rop = static_cast<int>(v & 0xFF);
    else if (key("*c", 'P')) FillRect(static_cast<int>(v));
    else if (key("*c", 'T')) {
      m_frameX = m_cx, m_frameY = m_cy;
      // P2 depends on the frame, so each of the three frame commands works out P1 and P2 again and
      // turns user scaling off.
      m_hpglDefaults();
    } else if (key("*c", 'X')) {
      m_frameW = it.value * m_res / 720.0;
      m_hpglDefaults();
    } else if (key("*c", 'Y')) {
      m_frameH = it.value * m_res / 720.0;
      m_hpglDefaults();
    } else if (key("*v", 'W')) {
      // A shorter block leaves the colour state untouched. With p[1] at 2 or above the palette
      // gets two entries whatever p[2] says; after this command drawing uses entry 0 until the
      // foreground is chosen again.
      if (it.dataLength >= 6) {
        const uint8_t* p = m_d + it.dataOffset;
        m_cidSet = true;
        m_cidSpace = p[0];
        m_cidDirect = p[1] >= 2;
        m_cidBits = p[1] >= 2 ? 1 : p[2];
        DefaultPalette(m_cidBits, m_cidSpace);
        m_foreground = 0;
      }
    } else if (key("*r", 'U')) {
      m_cidSet = true;
      m_cidDirect = false;
      // A value of 1 restores the white and black pair. Any other value gives eight entries,
      // inverted for -3: index 0 is then white instead of black.
      if (v == 1) {
        m_palette = {kWhite, kBlack};
        m_cidSpace = 0, m_cidBits = 1;
      } else {
        m_cidSpace = v == -3 ? 1 : 0;
        m_cidBits = 3;
        DefaultPalette(3, m_cidSpace);
      }
    } else if (key("*v", 'A')) m_component[0] = it.value;
    else if (key("*v", 'B')) m_component[1] = it.value;
    else if (key("*v", 'C')) m_component[2] = it.value;
    else if (key("*v", 'I')) {
      // An index outside the palette is ignored. In space 1 the components are inverted on entry,
      // so 255,0,0 is stored as 0,255,255; the palette itself holds RGB throughout.
      if (v >= 0 && static_cast<size_t>(v) < m_palette.size()) {
        auto c8 = [&](double c) { return static_cast<uint8_t>(std::clamp(L(std::round(c)), 0L, 255L)); };
        Rgb c{c8(m_component[0]), c8(m_component[1]), c8(m_component[2])};
        if (m_cidSpace == 1) c = Rgb{static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g), static_cast<uint8_t>(255 - c.b)};
        m_palette[static_cast<size_t>(v)] = c;
      }
      // Cleared even when the index was out of range, so that components left out of the next
      // assignment count as 0.
      m_component[0] = m_component[1] = m_component[2] = 0;
    } else if (key("*v", 'S')) m_foreground = v;
    else if (key("&p", 'I')) m_paletteControlId = v;
    else if (key("&p", 'C')) {
      // The palette is stored as a copy, so later changes to m_palette leave the stored one as it
      // was. Selecting an id copies it back.
      if (v == 6) m_palettes[m_paletteControlId] = m_palette;
      if (v == 0) m_palettes.clear();
      if (v == 2) m_palettes.erase(m_paletteControlId);
    } else if (key("&p", 'S')) {
      const auto found = m_palettes.find(v);
      // An id that was never stored, or was deleted, keeps the palette in force.
      if (found != m_palettes.end()) m_palette = found->second;
    } else if (key("*t", 'R') && v > 0) m_rasterRes = v;
    else if (key("*r", 'A') || key("*b", 'W')) DrawRaster(index);
    else if (key("*b", 'Y')) {
      // Within a raster, or where one starts, the vertical offset must not move the cursor, since
      // DrawRaster sets it from the raster's height. Elsewhere it counts raster rows: 75 rows at
      // 75 dpi and m_res 300 move 300 dots.
      if (m_rasterAt.find(index) == m_rasterAt.end() && !m_inRaster) m_cy += it.value * m_res / m_rasterRes;
    } else if (key("*r", 'B') || key("*r", 'C')) m_inRaster = false;
    else if (key("%", 'B')) {
      m_hpgl = true;
      // Modes 1 and 3 start the pen at the PCL cursor; any other mode goes on from the last pen
      // position.
      if (v == 1 || v == 3) m_pen = DotsToPlotter(m_cx, m_cy);
    } else if (key("%", 'A')) {
      // Leaving with 1 hands the pen position back as the PCL cursor. The m_hpgl test keeps a
      // repeated exit from moving the cursor to a stale pen position.
      if (m_hpgl && v == 1) {
        const Point d = PlotterToDots(m_pen);
        m_cx = d.x, m_cy = d.y;
      }
      m_hpgl = false;
    }
  }

  // ---- painting ------------------------------------------------------------

  // The texture of the current pattern (type and id) at a page pixel: its
  // colour and whether it is white there.
  struct Texture {
    int type = 0;  // 0 solid, 1 white, 2 shading, 3 cross-hatch, 4 user
    long id = 0;
    Rgb colour = kBlack;  // the colour of set pattern bits (solid, shading, hatch, 1-bit user)
  };

  // Type 10, the hatching set by FillTexture, is not handled here: callers have to test for it
  // first and ask HatchAt, or it would paint solid.
  Rgb TextureAt(const Texture& t, long x, long y) const {
    switch (t.type) {
      case 0: return t.colour;
      case 1: return kWhite;
      case 2: {
        const double level = std::clamp(static_cast<double>(t.id), 0.0, 100.0);
        if (level >= 100) return t.colour;
        // Dither cells grow with the resolution, two pixels each way at 600 dpi, so a shade looks
        // alike at each. At 25 percent the limit is 16, so thresholds 0 to 15 print, which is 16
        // cells of 64.
        const long cell = std::max(1L, static_cast<long>(m_res / 300));
        const int th = kBayer[(y / cell) & 7][(x / cell) & 7];
        return (th + 0.5) < level * 64.0 / 100.0 ? t.colour : kWhite;
      }
      case 3: {
        const long s = std::max(1L, static_cast<long>(m_res / 300));
        const long period = 16 * s;
        // C++ leaves a negative remainder for a negative left operand; adding the period and
        // reducing again turns -3 into 13, so the pattern runs unbroken across the reference
        // point. The same step is used for user patterns below.
        const long px = ((x - L(m_refX)) % period + period) % period;
        const long py = ((y - L(m_refY)) % period + period) % period;
        const bool h = py < s, v = px < s;
        const bool d1 = ((px + py) % period) < s;                 // "/"
        const bool d2 = ((px - py + period) % period) < s;        // "\"
        bool on = false;
        switch (t.id) {
          case 1: on = h; break;
          case 2: on = v; break;
          case 3: on = d1; break;
          case 4: on = d2; break;
          case 5: on = h || v; break;
          case 6: on = d1 || d2; break;
          default: on = false;
        }
        return on ? t.colour : kWhite;
      }
      case 4: {
        const auto found = m_patterns.find(t.id);
        // An id without a definition paints solid in the texture's colour.
        if (found == m_patterns.end()) return t.colour;
        const Pattern& p = m_r.patterns[found->second];
        if (p.width <= 0 || p.height <= 0) return kWhite;
        // Formats from 20 on bring their own resolution: at 150 dpi on a 300 dpi page each pattern
        // pixel covers 2 x 2 dots. The others count as 300 dpi.
        const double scaleX = p.format >= 20 && p.xResolution > 0 ? static_cast<double>(m_res) / p.xResolution : m_res / 300.0;
        const double scaleY = p.format >= 20 && p.yResolution > 0 ? static_cast<double>(m_res) / p.yResolution : m_res / 300.0;
        long px = L(std::floor((x - m_refX) / std::max(scaleX, 1e-6)));
        long py = L(std::floor((y - m_refY) / std::max(scaleY, 1e-6)));
        px = (px % p.width + p.width) % p.width;
        py = (py % p.height + p.height) % p.height;
        // Only whole pixels of the rows held are read; a pixel size the
        // language does not define paints the texture's colour.
        const size_t rowStart = static_cast<size_t>(py) * p.rowBytes;
        if (rowStart + p.rowBytes > p.data.size()) return t.colour;
        const uint8_t* row = reinterpret_cast<const uint8_t*>(p.data.data()) + rowStart;
        if (p.direct) {
          if (static_cast<size_t>(px) * 3 + 3 > p.rowBytes) return t.colour;
          const uint8_t* c = row + px * 3;
          return Rgb{c[0], c[1], c[2]};
        }
        const int bits = p.bits;
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return t.colour;
        const size_t bit = static_cast<size_t>(px) * static_cast<size_t>(bits);
        if (bit / 8 >= p.rowBytes) return t.colour;
        // Pixels are packed from the high bit down. With 2 bits and px 5 the bit offset is 10, so
        // byte 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
        const unsigned value = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // Formats 0 and 20 are masks drawn in the texture's colour; in the others the value picks
        // a palette entry, as the palette stands at the time of painting.
        if (p.format == 0 || p.format == 20) return value ? t.colour : kWhite;
        return Entry(value);
      }
      default: return t.colour;
    }
  }

  // Text, rules, rasters and HP-GL/2 all write their pixels through here, so clipping and
  // transparency need keeping in one place. A page must be open. x and y are page dots; the origin
  // is rounded in the same way as in the callers' own bounds.
  void Plot(long x, long y, const Rgb& s, const Rgb& t, int rop, bool srcTransparent, bool patTransparent) {
    PageBitmap& p = *m_page;
    const long px = x - L(std::round(m_originX));
    const long py = y - L(std::round(m_originY));
    if (px < 0 || py < 0 || px >= p.width || py >= p.height) return;
    if (m_clip && m_hpglDrawing && (x < m_clipBox[0] || y < m_clipBox[1] || x >= m_clipBox[2] || y >= m_clipBox[3]))
      return;
    // A white source is dropped when the source is transparent. A white texture is dropped only
    // under a non-white source, so an opaque white source still paints over what lies beneath.
    if (srcTransparent && s.White()) return;
    if (patTransparent && t.White() && !s.White()) return;
    uint8_t* d = &p.rgb[(static_cast<size_t>(py) * static_cast<size_t>(p.width) + static_cast<size_t>(px)) * 3];
    d[0] = Rop3(rop, s.r, t.r, d[0]);
    d[1] = Rop3(rop, s.g, t.g, d[1]);
    d[2] = Rop3(rop, s.b, t.b, d[2]);
    // Grey has three equal components, so it does not set the flag. Once set it stays set, even if
    // the coloured pixel is painted over later.
    if (d[0] != d[1] || d[1] != d[2]) p.colour = true;
  }

  Texture CurrentTexture(int type, long id) const {
    Texture t;
    // The colour is looked up now, so the texture keeps it if the palette changes afterwards.
    t.colour = Entry(m_foreground);
    t.id = id;
    switch (type) {
      case 0: t.type = 0; break;
      case 1: t.type = 1; break;
      case 2: t.type = 2; break;
      case 3: t.type = 3; break;
      case 4: t.type = 4; break;
      default: t.type = 0; break;
    }
    return t;
  }

  void FillRect(int type) {
    if (!m_page) return;
    Texture tex;
    // Type 5 follows the pattern type set by the *v T command, types 1 to 4 name theirs, and
    // anything else is solid. Each uses the id last given.
    if (type == 5)
      tex = CurrentTexture(m_patternType, m_patternId);
    else
      tex = CurrentTexture(type == 1 ? 1 : type == 2 ? 2 : type == 3 ? 3 : type == 4 ? 4 : 0, m_patternId);
    const long x0 = L(std::round(m_cx)), y0 = L(std::round(m_cy));
    // Both edges are rounded, not the size, so rectangles that meet leave no gap: one at 10.4 and
    // 5.2 wide covers 10 to 15, and the next, at 15.6, starts at 16.
    const long x1 = L(std::round(m_cx + m_rectW)), y1 = L(std::round(m_cy + m_rectH));
    // Only the part on the page is visited.
    const long ox = L(std::round(m_originX)), oy = L(std::round(m_originY));
    const long left = std::max(x0, ox), right = std::min(x1, ox + m_page->width);
    const long top = std::max(y0, oy), bottom = std::min(y1, oy + m_page->height);
    for (long y = top; y < bottom; ++y)
      for (long x = left; x < right; ++x) {
        if (type == 1) {
          Plot(x, y, kWhite, kWhite, 204, false, false);  // a white rule: the source, whatever the ROP
          continue;
        }
        Plot(x, y, kBlack, TextureAt(tex, x, y), m_rop, false, m_patTransparent);
      }
  }

  // The row must lie between 0 and height - 1, as DrawRaster sees to. A column past the bytes of
  // its row gives white for 24-bit pixels and palette entry 0 otherwise.
  Rgb RasterPixel(const Raster& r, long col, long row) const {
    const uint8_t* p = r.rows.data() + static_cast<size_t>(row) * r.rowBytes;
    const size_t planeBytes = r.rowBytes / static_cast<size_t>(std::max(1, r.planes));
    if (r.encoding == 3 || (r.encoding < 0 && r.bitsPerPixel == 24)) {
      const uint8_t* c = p + static_cast<size_t>(col) * 3;
      if (static_cast<size_t>(col) * 3 + 2 >= r.rowBytes) return kWhite;
      Rgb out{c[0], c[1], c[2]};
      if (r.colorSpace == 1) out = Rgb{static_cast<uint8_t>(255 - out.r), static_cast<uint8_t>(255 - out.g), static_cast<uint8_t>(255 - out.b)};
      return out;
    }
    if (r.planes > 1) {
      unsigned index = 0;
      if (static_cast<size_t>(col) / 8 >= planeBytes) return Entry(0);
      // The planes of a row lie one after another, planeBytes each, and plane 0 gives the lowest
      // bit: bits 1, 0, 1 from planes 0 to 2 make index 5.
      for (int pl = 0; pl < r.planes && pl < 8; ++pl) {
        const uint8_t byte = p[static_cast<size_t>(pl) * planeBytes + static_cast<size_t>(col) / 8];
        index |= ((byte >> (7 - col % 8)) & 1u) << pl;
      }
      // Here the index bits are the components themselves, not a palette index: 5 gives 255,0,255,
      // or 0,255,0 when color space 1 inverts it.
      if (r.encoding == 2) {
        Rgb out{static_cast<uint8_t>(index & 1 ? 255 : 0), static_cast<uint8_t>(index & 2 ? 255 : 0), static_cast<uint8_t>(index & 4 ? 255 : 0)};
        if (r.colorSpace == 1) out = Rgb{static_cast<uint8_t>(255 - out.r), static_cast<uint8_t>(255 - out.g), static_cast<uint8_t>(255 - out.b)};
        return out;
      }
      return Entry(index);
    }
    const int bits = r.bitsPerPixel;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return Entry(0);
    const size_t bit = static_cast<size_t>(col) * static_cast<size_t>(bits);
    if (bit / 8 >= r.rowBytes) return Entry(0);
    const unsigned value = (p[bit / 8] >> (8 - bits - bit % 8)) & ((1u << std::min(bits, 8)) - 1);
    return Entry(value);
  }

  void DrawRaster(size_t index) {
    const auto found = m_rasterAt.find(index);
    // Both *r A and *b W lead here, but only the item a raster starts at is in the map. The other
    // transfers stop at this test, so the image is drawn once, from its collected rows.
    if (found == m_rasterAt.end()) return;
    const Raster& r = m_r.rasters[found->second];
    m_inRaster = true;
    const double left = (r.startMode == 1 || r.startMode == 3) ? m_cx : 0;
    const double top = m_cy;
    const double unit = static_cast<double>(m_res) / std::max(1, r.resolution);
    double w = static_cast<double>(r.width) * unit, h = static_cast<double>(r.height) * unit;
    if (r.scaled && r.width > 0 && r.height > 0) {
      // With one size given, the other keeps the proportions: a 100 x 50 image with a width of 720
      // decipoints becomes 300 x 150 dots at 300 dpi. With neither, the size from the raster's
      // resolution stays.
      const double dw = r.destWidth * m_res / 720.0, dh = r.destHeight * m_res / 720.0;
      if (dw > 0 && dh > 0) w = dw, h = dh;
      else if (dw > 0) h = dw * static_cast<double>(r.height) / static_cast<double>(r.width), w = dw;
      else if (dh > 0) w = dh * static_cast<double>(r.width) / static_cast<double>(r.height), h = dh;
    }
    // The cursor moves below the image before the test for something to draw, so later content
    // lands in the same place even when the raster itself is not painted.
    m_cy = top + h;
    if (!m_page || r.width <= 0 || r.height <= 0 || w < 0.5 || h < 0.5) return;
    const Texture tex = CurrentTexture(m_patternType, m_patternId);
    const long x0 = L(std::round(left)), y0 = L(std::round(top));
    const long x1 = L(std::round(left + w)), y1 = L(std::round(top + h));
    const long ox = L(std::round(m_originX)), oy = L(std::round(m_originY));
    if (x1 <= x0 || y1 <= y0) return;
    for (long y = std::max(y0, oy); y < y1 && y < oy + m_page->height; ++y) {
      // Samples at the pixel's centre: two rows over four pixels give 0.25, 0.75, 1.25 and 1.75,
      // hence rows 0, 0, 1, 1. The min keeps rounding from reaching a row past the last.
      const long row = std::min(r.height - 1, static_cast<long>((static_cast<double>(y - y0) + 0.5) * r.height / (y1 - y0)));
      for (long x = std::max(x0, ox); x < x1 && x < ox + m_page->width; ++x) {
        const long col = std::min(r.width - 1, static_cast<long>((static_cast<double>(x - x0) + 0.5) * r.width / (x1 - x0)));
        Plot(x, y, RasterPixel(r, col, row), TextureAt(tex, x, y), m_rop, m_srcTransparent, m_patTransparent);
      }
    }
  }

  // ---- HP-GL/2 ---------------------------------------------------------------

  // Plotter units: the origin at the picture frame's lower-left corner, y up.
  // Positions are held to 1/256 dot, so that a scale factor written with
  // six decimals (1016 / 300 as 3.386667) puts whole user units on whole dots.
  static double Snap(double v) { return std::isfinite(v) && std::fabs(v) < 1e12 ? std::round(v * 256) / 256 : v; }
  // The frame's height turns y over. With a frame at 0,0 that is 3000 dots high at 300 dpi,
  // plotter point 1016,1016 is an inch in and an inch up: dot 300, 2700.
  Point PlotterToDots(const Point& p) const {
    return Point{Snap(m_frameX + p.x * m_res / kPlotterUnits), Snap(m_frameY + FrameH() - p.y * m_res / kPlotterUnits)};
  }
  Point DotsToPlotter(double x, double y) const {
    return Point{(x - m_frameX) * kPlotterUnits / m_res, (m_frameY + FrameH() - y) * kPlotterUnits / m_res};
  }

  // P1 goes to the frame's lower left corner and P2 to its upper right, and -1 makes user units
  // equal plotter units. It has to run after a change of the frame, never before.
  void m_hpglDefaults() {
    m_p1 = Point{0, 0};
    m_p2 = Point{FrameW() * kPlotterUnits / m_res, FrameH() * kPlotterUnits / m_res};
    m_scaleType = -1;
  }

  void DrawLabel(const Item& it) {
    if (!m_page || m_dry) return;
    const Point q0 = PlotterToDots(m_pen);
    // The direction is taken from a second point 1000 times the run and rise away, so it reaches
    // the drawer in dots with y already turned over. Run 1 and rise 0 give about 295.3, 0 at 300
    // dpi.
    const Point q1 = PlotterToDots(Point{m_pen.x + m_dirRun * 1000, m_pen.y + m_dirRise * 1000});
    double x = q0.x, y = q0.y;
    // Character fill modes 2 and 3 fill the characters with the fill type;
    // the others (and the edges of 1 and 2) are drawn solid in the pen.
    const Texture t = (m_charFill == 2 || m_charFill == 3) ? FillTexture() : StrokeTexture();
    m_text.Label(it.text, &x, &y, q1.x - q0.x, q1.y - q0.y,
                 [&](long px, long py) {
                   const Rgb c = t.type == 10 ? (HatchAt(px, py) ? t.colour : kWhite) : TextureAt(t, px, py);
                   Plot(px, py, kBlack, c, m_hpglRop, false, m_hpglTransparent);
                 },
                 &m_page->notes);
    // The drawer moves x and y along the label, and the pen follows, so the next label or relative
    // move goes on from there.
    m_pen = DotsToPlotter(x, y);
  }

  // Run by IN and by ResetPcl alike, so a PCL reset also drops pen widths, user line types, the
  // input window and a polygon under way.
  void m_hpglIn() {
    m_text.HpglReset();
    m_dirRun = 1;
    m_dirRise = 0;
    m_hpglDefaults();
    m_pen = Point{0, 0};
    m_penDown = false;
    m_relative = false;
    m_penNumber = 1;
    m_penWidths.clear();
    m_widthRelative = false;
    m_fillType = 1;
    m_fillOption1 = m_fillOption2 = 0;
    m_svType = 0;
    m_svOption = 0;
    m_charFill = 0;
    m_hpglTransparent = true;
    m_hpglRop = 252;
    m_clip = false;
    m_polygonMode = false;
    m_polygon.clear();
    m_lineType = 0;
    m_lineLength = 4;
    m_lineMode = 0;
    m_dashPhase = 0;
    m_userTypes.clear();
  }

  // User units to plotter units, and the scale of a relative step.
  Point UserToPlotter(double ux, double uy) const {
    switch (m_scaleType) {
      case 0:
      case 1: {
        // Types 0 and 1 map the user range in m_sc onto the box from P1 to P2: 0 to 100 over 1016
        // plotter units gives 10.16 a unit. An empty range takes a factor of 1 instead of dividing
        // by zero.
        double sx = (m_sc[1] - m_sc[0]) != 0 ? (m_p2.x - m_p1.x) / (m_sc[1] - m_sc[0]) : 1;
        double sy = (m_sc[3] - m_sc[2]) != 0 ? (m_p2.y - m_p1.y) / (m_sc[3] - m_sc[2]) : 1;
        double offX = 0, offY = 0;
        if (m_scaleType == 1) {
          // Type 1 uses the smaller factor on both axes and shares out the room left over by
          // percentage. For a box of 2000 x 1000 and ranges of 0 to 100 the factor is 10, 1000
          // units are spare across, and 50 percent shifts by 500. copysign keeps a mirrored axis
          // mirrored.
          const double s = std::min(std::fabs(sx), std::fabs(sy));
          const double spareX = std::fabs(m_p2.x - m_p1.x) - s * std::fabs(m_sc[1] - m_sc[0]);
          const double spareY = std::fabs(m_p2.y - m_p1.y) - s * std::fabs(m_sc[3] - m_sc[2]);
          offX = spareX * m_sc[4] / 100.0;
          offY = spareY * m_sc[5] / 100.0;
          sx = std::copysign(s, sx);
          sy = std::copysign(s, sy);
        }
        return Point{m_p1.x + offX + (ux - m_sc[0]) * sx, m_p1.y + offY + (uy - m_sc[2]) * sy};
      }
      // In type 2 the second and fourth values are factors, not range ends: with m_sc starting 0,
      // 40, user x 5 lies 200 plotter units from P1.
      case 2: return Point{m_p1.x + (ux - m_sc[0]) * m_sc[1], m_p1.y + (uy - m_sc[2]) * m_sc[3]};
      default: return Point{ux, uy};
    }
  }
  Point UserStep(double dx, double dy) const {
    // Subtracting the mapped origin cancels the offsets and leaves the scale alone, which is what
    // relative moves and lengths need.
    const Point a = UserToPlotter(0, 0), b = UserToPlotter(dx, dy);
    return Point{b.x - a.x, b.y - a.y};
  }
  Point PlotterToUser(const Point& p) const {
    // The inverse through two probes (the mappings are affine per axis).
    const Point o = UserToPlotter(0, 0), ux = UserToPlotter(1, 0), uy = UserToPlotter(0, 1);
    const double sx = ux.x - o.x, sy = uy.y - o.y;
    return Point{sx != 0 ? (p.x - o.x) / sx : p.x, sy != 0 ? (p.y - o.y) / sy : p.y};
  }
  double UserLength(double r) const {
    // Lengths are measured along the x axis, so where the scales differ a radius follows the x
    // scale and the circle stays round.
    const Point s = UserStep(r, 0);
    return std::hypot(s.x, s.y);
  }

  double PenWidthDots() const {
    const auto found = m_penWidths.find(m_penNumber);
    // An unset pen is 0.35 mm wide, about 4.1 dots at 300 dpi, or 0.1 percent of the distance from
    // P1 to P2 in relative mode. The result never falls below one dot, so thin lines stay visible.
    const double w = found != m_penWidths.end() ? found->second : (m_widthRelative ? 0.1 : 0.35);
    double dots;
    if (m_widthRelative) {
      const double diag = std::hypot(m_p2.x - m_p1.x, m_p2.y - m_p1.y);
      dots = w / 100.0 * diag * m_res / kPlotterUnits;
    } else {
      dots = w * m_res / 25.4;
    }
    return std::max(1.0, dots);
  }

  Rgb PenColour() const { return Entry(m_penNumber); }

  void MoveTo(const Point& target, bool draw) {
    if (m_polygonMode) {
      // A pen-up move opens a new sub-polygon, which then holds its target alone. Strings of such
      // moves leave one-point entries behind; DotsPolys and EP pass over them.
      if (!draw || m_polygon.empty()) m_polygon.push_back({m_pen});
      if (draw) m_polygon.back().push_back(target);
      else m_polygon.back() = {target};
    } else if (!draw) {
      // Lifting the pen starts the dash pattern from its beginning for the next line.
      m_dashPhase = 0;
    } else {
      m_stroke.push_back(m_pen);
      m_stroke.push_back(target);
      // Each drawn move is stroked at once as a line of two points, so nothing waits in m_stroke
      // when the pen, line type or palette changes; the dash phase is what ties the segments
      // together.
      FlushSegment();
    }
    m_pen = target;
  }

  void FlushSegment() {
    if (m_stroke.size() < 2) {
      m_stroke.clear();
      return;
    }
    StrokePolyline(m_stroke, false);
    m_stroke.clear();
  }

  // Strokes a polyline of plotter points with the pen's width and round joins.
  void StrokePolyline(const std::vector<Point>& pts, bool closed) {
    if (!m_page || pts.size() < 2) return;
    const double w = PenWidthDots();
    std::vector<Point> d;
    for (const Point& p : pts) {
      const Point q = PlotterToDots(p);
      // Half a dot is added because FillPolygons samples at pixel centres: without it a line one
      // dot wide on whole coordinates would sit between two pixels.
      d.push_back(Point{q.x + 0.5, q.y + 0.5});
    }
    if (closed) d.push_back(d.front());
    std::vector<std::vector<Point>> polys;
    const double r = w / 2;
    auto piece = [&](const Point& a, const Point& b) {
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      if (len > 0) {
        // The normal, scaled to half the width, is added and taken off at both ends: from 0,0 to
        // 10,0 with r 2 the piece covers y from -2 to 2. A segment of no length has no direction
        // and makes no piece.
        const double nx = -(b.y - a.y) / len * r, ny = (b.x - a.x) / len * r;
        polys.push_back({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
      }
    };
    const std::vector<double> dashes = DashDots();
    if (dashes.empty()) {
      for (size_t i = 0; i + 1 < d.size(); ++i) piece(d[i], d[i + 1]);
      // Discs at the points round the joins and ends; at two dots wide or less they are left out.
      if (w > 2)
        for (const Point& p : d) polys.push_back(Disc(p, r));
    } else {
      // The line type's pattern runs on along the line, its phase kept
      // from one segment to the next until the pen is lifted.
      double period = 0;
      for (double v : dashes) period += v;
      // The limit on pieces bounds the work when very short dashes meet a very long line; what
      // lies beyond it is not drawn.
      for (size_t i = 0; i + 1 < d.size() && polys.size() < 200000; ++i) {
        const Point a = d[i], b = d[i + 1];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        double at = 0;
        while (at < len && polys.size() < 200000) {
          // Finds the dash the phase falls in. With dashes of 20 and 20 and a phase of 45, the
          // position is 5 into dash 0. Even dashes are drawn and odd ones are gaps.
          double pos = std::fmod(m_dashPhase, period);
          size_t k = 0;
          while (k + 1 < dashes.size() && pos >= dashes[k]) pos -= dashes[k++];
          // The small floor gives a dash of length zero a step of its own, so its dot is drawn and
          // the phase moves past it.
          const double left = std::max(dashes[k] - pos, 1e-9);
          const double step = std::min(left, len - at);
          if (k % 2 == 0) {
            const Point p0{a.x + (b.x - a.x) * at / len, a.y + (b.y - a.y) * at / len};
            const Point p1{a.x + (b.x - a.x) * (at + step) / len, a.y + (b.y - a.y) * (at + step) / len};
            // A dash of half a dot or less is drawn as a disc of at least 0.75 dots radius, or it
            // would miss the pixel centres and vanish.
            if (dashes[k] <= 0.5) polys.push_back(Disc(p0, std::max(r, 0.75)));
            else piece(p0, p1);
          }
          at += step;
          m_dashPhase += step;
        }
      }
    }
    // The pieces are filled one by one into a shared mask. As one shape, overlapping pieces of
    // opposite direction would cancel out and leave holes.
    PaintPolys(polys, false, StrokeTexture(), true);
  }

  // The dashes of the line type in force in dots, on and off in turn;
  // empty for the solid line.
  std::vector<double> DashDots() const {
    if (m_lineType == 0) return {};
    static const std::vector<std::vector<double>> kTypes = {
        {0, 100}, {50, 50}, {70, 30}, {80, 10, 0, 10}, {70, 10, 10, 10}, {50, 10, 10, 10, 10, 10}, {70, 10, 0, 10, 0, 10},
        {50, 10, 0, 10, 10, 10, 0, 10}};
    // The sign does not change the pattern: -2 uses the dashes of 2. A user definition comes
    // before the built-in one of the same number.
    const long type = std::labs(m_lineType);
    std::vector<double> percent;
    const auto user = m_userTypes.find(type);
    if (user != m_userTypes.end()) percent = user->second;
    else if (type >= 1 && type <= 8) percent = kTypes[static_cast<size_t>(type - 1)];
    else return {};
    // Mode 1 gives the pattern length in millimetres, any other mode in percent of the distance
    // from P1 to P2.
    const double length = m_lineMode == 1 ? m_lineLength * m_res / 25.4
                                          : m_lineLength / 100.0 * std::hypot(m_p2.x - m_p1.x, m_p2.y - m_p1.y) * m_res / kPlotterUnits;
    double total = 0;
    for (double v : percent) total += v;
    // A pattern of one dot or less cannot be told from a solid line, so it becomes one. The
    // negated tests also catch NaN.
    if (!(length > 1) || !(total > 0) || !std::isfinite(length)) return {};
    std::vector<double> out;
    // Shares are taken of their sum, which need not be 100: 70 and 30 over 40 dots give 28 and 12.
    for (double v : percent) out.push_back(std::max(0.0, v) / total * length);
    // An odd count would swap dashes and gaps at each repeat; a gap of zero length keeps them in
    // step.
    if (out.size() % 2) out.push_back(0);
    return out;
  }

  std::vector<Point> Disc(const Point& c, double r) const {
    std::vector<Point> out;
    // The sides grow with the size, about one for each dot of diameter: radius 10 gives 20, held
    // between 8 and 64.
    const int n = static_cast<int>(std::clamp(L(r * 2), 8L, 64L));
    for (int k = 0; k < n; ++k) out.push_back({c.x + r * std::cos(2 * kPi * k / n), c.y + r * std::sin(2 * kPi * k / n)});
    return out;
  }

  Texture StrokeTexture() const {
    Texture t;
    t.colour = PenColour();
    // Shading is type 1 here but 10 in FillTexture, while hatching 21 and user pattern 22 have the
    // same numbers in both.
    switch (m_svType) {
      case 1: t.type = 2, t.id = m_svOption; break;
      case 21: t.type = 3, t.id = m_svOption; break;
      case 22: t.type = 4, t.id = m_svOption; break;
      default: t.type = 0;
    }
    return t;
  }

  Texture FillTexture() const {
    Texture t;
    t.colour = PenColour();
    switch (m_fillType) {
      case 10: t.type = 2, t.id = L(m_fillOption1); break;
      case 21: t.type = 3, t.id = L(m_fillOption1); break;
      case 22: t.type = 4, t.id = L(m_fillOption1); break;
      case 3:
      case 4: t.type = 10; break;  // hatching, below
      default: t.type = 0;
    }
    return t;
  }

  bool HatchAt(long x, long y) const {
    // The spacing is in dots and at least 2, as lines one dot wide would otherwise close up.
    // Without a given spacing it is one percent of the distance from P1 to P2.
    const double spacing = std::max(2.0, (m_fillOption1 > 0 ? UserLength(m_fillOption1) : 0.01 * std::hypot(m_p2.x - m_p1.x, m_p2.y - m_p1.y)) * m_res / kPlotterUnits);
    const double a = m_fillOption2 * kPi / 180;
    auto on = [&](double ang) {
      // The distance of the pixel's centre from a line through the page origin at this angle; both
      // terms are negative because y runs down. At angle 0 and spacing 10, rows 0, 10 and 20 are
      // on.
      const double dist = -(x + 0.5) * std::sin(ang) - (y + 0.5) * std::cos(ang);
      const double m = std::fmod(std::fabs(dist), spacing);
      return m < 1.0;
    };
    return on(a) || (m_fillType == 4 && on(a + kPi / 2));
  }

  // Paints polygons as one shape by the fill rule, or (each) as the union
  // of every polygon on its own, as the pieces of a stroke are.
  void PaintPolys(const std::vector<std::vector<Point>>& polys, bool evenOdd, const Texture& tex, bool each = false) {
    if (!m_page || polys.empty()) return;
    double ax = 1e18, ay = 1e18, bx = -1e18, by = -1e18;
    for (const auto& poly : polys)
      for (const Point& p : poly) ax = std::min(ax, p.x), ay = std::min(ay, p.y), bx = std::max(bx, p.x), by = std::max(by, p.y);
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
    const double ox = m_originX, oy = m_originY;
    // The box is cut to the bitmap before the mask is made, so a huge shape costs no more memory
    // than the page.
    ax = std::max(ax, ox), ay = std::max(ay, oy);
    bx = std::min(bx, ox + static_cast<double>(m_page->width)), by = std::min(by, oy + static_cast<double>(m_page->height));
    if (!(ax < bx && ay < by)) return;
    Mask m;
    m.Init(static_cast<long>(std::floor(ax)), static_cast<long>(std::floor(ay)), static_cast<long>(std::ceil(bx)), static_cast<long>(std::ceil(by)));
    if (each)
      for (const auto& poly : polys) FillPolygons({poly}, false, &m);
    else
      FillPolygons(polys, evenOdd, &m);
    // Painting from the mask touches each pixel once however many pieces overlap there. That
    // matters for a ROP that reads the destination: under 90, texture XOR destination, a second
    // pass would undo the first.
    for (long row = 0; row < m.h; ++row)
      for (long col = 0; col < m.w; ++col) {
        if (!m.bits[static_cast<size_t>(row) * static_cast<size_t>(m.w) + static_cast<size_t>(col)]) continue;
        const long x = m.x0 + col, y = m.y0 + row;
        Rgb t = tex.type == 10 ? (HatchAt(x, y) ? tex.colour : kWhite) : TextureAt(tex, x, y);
        Plot(x, y, kBlack, t, m_hpglRop, false, m_hpglTransparent);
      }
  }

  std::vector<std::vector<Point>> DotsPolys(const std::vector<std::vector<Point>>& plotter) const {
    std::vector<std::vector<Point>> out;
    for (const auto& poly : plotter) {
      std::vector<Point> d;
      for (const Point& p : poly) {
        const Point q = PlotterToDots(p);
        d.push_back({q.x + 0.5, q.y + 0.5});
      }
      // Fewer than three points enclose nothing, such as the single points left by pen-up moves.
      if (d.size() >= 3) out.push_back(std::move(d));
    }
    return out;
  }

  // Arc points around a centre (plotter units) from a start point by a
  // sweep in degrees, with chord steps of at most 5 degrees.
  std::vector<Point> ArcPoints(const Point& c, const Point& from, double sweepDeg) const {
    std::vector<Point> out;
    const double r = std::hypot(from.x - c.x, from.y - c.y);
    const double a0 = std::atan2(from.y - c.y, from.x - c.x);
    // The sweep turns counter-clockwise in user units; a mirrored scale
    // turns it the other way in plotter units.
    const Point s = UserStep(1, 1);
    const double sign = (s.x < 0) != (s.y < 0) ? -1 : 1;
    // A sweep of 90 degrees takes 18 steps and gives 19 points with both ends. A sweep of 0 still
    // takes one step, so the division by n holds.
    const int n = static_cast<int>(std::clamp(L(std::ceil(std::fabs(sweepDeg) / 5)), 1L, 720L));
    for (int k = 0; k <= n; ++k) {
      const double a = a0 + sign * sweepDeg * kPi / 180 * k / n;
      out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
  }

  std::vector<Point> Circle(const Point& c, double r) const {
    return ArcPoints(c, Point{c.x + r, c.y}, 360);
  }

  void Hpgl(const Item& it) {
    const std::string& m = it.mnemonic;
    const auto& p = it.params;
    // A missing parameter takes the default given at the call. Mnemonics with no branch below are
    // ignored.
    auto P = [&](size_t i, double def = 0) { return i < p.size() ? p[i] : def; };
    if (m == "IN") {
      m_hpglIn();
    } else if (m == "SP") {
      m_penNumber = L(P(0, 0));
    } else if (m == "SD") {
      m_text.HpglFont(p);
    } else if (m == "DI") {
      m_dirRun = p.size() >= 2 ? p[0] : 1;
      m_dirRise = p.size() >= 2 ? p[1] : 0;
    } else if (m == "LB") {
      DrawLabel(it);
    } else if (m == "SC") {
      if (p.size() < 4) {
        m_scaleType = -1;
      } else {
        for (size_t i = 0; i < 4; ++i) m_sc[i] = p[i];
        m_scaleType = static_cast<int>(L(P(4, 0)));
        m_sc[4] = P(5, 50);
        m_sc[5] = P(6, 50);
      }
    } else if (m == "IP" || m == "IR") {
      const double fx = m == "IR" ? FrameW() * kPlotterUnits / m_res / 100.0 : 1;
      const double fy = m == "IR" ? FrameH() * kPlotterUnits / m_res / 100.0 : 1;
      if (p.empty()) {
        m_hpglDefaults();
      } else if (p.size() >= 2) {
        const Point d{m_p2.x - m_p1.x, m_p2.y - m_p1.y};
        m_p1 = Point{p[0] * fx, p[1] * fy};
        // With only P1 given, P2 moves along by the same amount, so the box keeps its size and the
        // user scale its factors.
        m_p2 = p.size() >= 4 ? Point{p[2] * fx, p[3] * fy} : Point{m_p1.x + d.x, m_p1.y + d.y};
      }
    } else if (m == "IW") {
      if (p.size() >= 4) {
        const Point a = PlotterToDots(UserToPlotter(p[0], p[1])), b = PlotterToDots(UserToPlotter(p[2], p[3]));
        m_clip = true;
        // The window is converted to dots now, so later SC or IP commands do not move it. The far
        // edges are exclusive: corners at dots 10 and 20 give 10 to 21, which keeps dot 20.
        m_clipBox = {L(std::floor(std::min(a.x, b.x))), L(std::floor(std::min(a.y, b.y))), L(std::ceil(std::max(a.x, b.x))) + 1,
                     L(std::ceil(std::max(a.y, b.y))) + 1};
      } else {
        m_clip = false;
      }
    } else if (m == "PA" || m == "PR" || m == "PD" || m == "PU") {
      // PA and PR stay in force for the coordinates of later PD and PU commands. Coordinates are
      // read in pairs, and an odd one at the end is dropped.
      if (m == "PA") m_relative = false;
      if (m == "PR") m_relative = true;
      if (m == "PD") m_penDown = true;
      if (m == "PU") m_penDown = false;
      for (size_t i = 0; i + 1 < p.size(); i += 2) {
        const Point target = m_relative ? Point{m_pen.x + UserStep(p[i], p[i + 1]).x, m_pen.y + UserStep(p[i], p[i + 1]).y}
                                        : UserToPlotter(p[i], p[i + 1]);
        MoveTo(target, m_penDown);
      }
    } else if (m == "PE") {
      for (const PePoint& pt : it.pe) {
        const Point target = pt.absolute ? UserToPlotter(pt.x, pt.y) : Point{m_pen.x + UserStep(pt.x, pt.y).x, m_pen.y + UserStep(pt.x, pt.y).y};
        MoveTo(target, !pt.penUp);
        m_penDown = !pt.penUp;
      }
    } else if (m == "BZ" || m == "BR") {
      for (size_t i = 0; i + 5 < p.size(); i += 6) {
        Point c[3];
        for (int k = 0; k < 3; ++k) {
          const double x = p[i + 2 * k], y = p[i + 2 * k + 1];
          // For BR all three points are offsets from the curve's start, as m_pen does not move
          // until the loop below.
          c[k] = m == "BR" ? Point{m_pen.x + UserStep(x, y).x, m_pen.y + UserStep(x, y).y} : UserToPlotter(x, y);
        }
        // The start is copied because MoveTo changes m_pen at each of the 16 chords. At k 16, t is
        // 1, so the pen ends on the last control point and the next curve starts there.
        const Point s = m_pen;
        for (int k = 1; k <= 16; ++k) {
          const double t = k / 16.0, u = 1 - t;
          const Point q{u * u * u * s.x + 3 * u * u * t * c[0].x + 3 * u * t * t * c[1].x + t * t * t * c[2].x,
                        u * u * u * s.y + 3 * u * u * t * c[0].y + 3 * u * t * t * c[1].y + t * t * t * c[2].y};
          MoveTo(q, m_penDown);
        }
      }
    } else if (m == "CI") {
      const auto pts = Circle(m_pen, UserLength(P(0)));
      // Within a polygon the circle is a sub-polygon of its own, and a fresh one is opened at the
      // centre for what follows. The pen stays at the centre either way.
      if (m_polygonMode) {
        m_polygon.push_back(pts);
        m_polygon.push_back({m_pen});
      } else {
        StrokePolyline(pts, false);
      }
    } else if (m == "AA" || m == "AR") {
      if (p.size() >= 3) {
        const Point c = m == "AR" ? Point{m_pen.x + UserStep(p[0], p[1]).x, m_pen.y + UserStep(p[0], p[1]).y} : UserToPlotter(p[0], p[1]);
        const auto pts = ArcPoints(c, m_pen, p[2]);
        // Point 0 is the pen's own position, so the moves start at 1. Unlike CI, the arc takes the
        // pen along to its end.
        for (size_t k = 1; k < pts.size(); ++k) MoveTo(pts[k], m_penDown);
      }
    } else if (m == "WG" || m == "EW") {
      if (p.size() >= 3) {
        const double r = UserLength(p[0]);
        const Point s = UserStep(1, 1);
        const double sign = (s.x < 0) != (s.y < 0) ? -1 : 1;
        // The start angle is mirrored in the same way as the sweep in ArcPoints; the two must
        // agree for the wedge to open on the right side.
        const double a0 = sign * p[1] * kPi / 180;
        const Point from{m_pen.x + r * std::cos(a0), m_pen.y + r * std::sin(a0)};
        std::vector<Point> pts = ArcPoints(m_pen, from, p[2]);
        // The centre makes the pie shape. A full turn goes without it, or EW would draw a spoke
        // from the centre to the rim.
        if (std::fabs(p[2]) < 360) pts.insert(pts.begin(), m_pen);
        m_polygon = {pts};
        if (m == "WG") PaintPolys(DotsPolys(m_polygon), false, FillTexture());
        else StrokePolyline(pts, true);
      }
    } else if (m == "RA" || m == "RR" || m == "EA" || m == "ER") {
      if (p.size() >= 2) {
        const Point c = (m == "RR" || m == "ER") ? Point{m_pen.x + UserStep(p[0], p[1]).x, m_pen.y + UserStep(p[0], p[1]).y} : UserToPlotter(p[0], p[1]);
        // The pen is one corner and does not move. The shape is also kept in m_polygon, as wedges
        // are, so a later EP or FP works on it.
        const std::vector<Point> box{m_pen, {c.x, m_pen.y}, c, {m_pen.x, c.y}};
        m_polygon = {box};
        if (m[0] == 'R') PaintPolys(DotsPolys(m_polygon), false, FillTexture());
        else StrokePolyline(box, true);
      }
    } else if (m == "PM") {
      const int mode = static_cast<int>(L(P(0, 0)));
      if (mode == 0) {
        m_polygonMode = true;
        // The pen position is the first point of the polygon, so an outline that returns to it
        // needs no extra move.
        m_polygon = {{m_pen}};
        m_polygonStart = m_pen;
      } else {
        if (!m_polygon.empty() && m_polygon.back().size() > 1) {
          // Ending a sub-polygon puts the pen back at that sub-polygon's first point.
          m_pen = m_polygon.back().front();
        }
        if (mode == 1) m_polygon.push_back({m_pen});
        if (mode == 2) m_polygonMode = false;
      }
    } else if (m == "FP") {
      // Method 0, the default, is even-odd and any other the winding rule. The polygon is kept, so
      // FP can be followed by EP.
      PaintPolys(DotsPolys(m_polygon), P(0, 0) == 0, FillTexture());
    } else if (m == "EP") {
      for (const auto& poly : m_polygon)
        if (poly.size() >= 2) StrokePolyline(poly, true);
    } else if (m == "LT") {
      m_lineType = p.empty() ? 0 : L(p[0]);
      // Length and mode keep their last values when left out, so LT with a type alone changes just
      // the dashes.
      if (p.size() >= 2 && p[1] > 0) m_lineLength = p[1];
      if (p.size() >= 3) m_lineMode = static_cast<int>(L(p[2]));
      m_dashPhase = 0;
    } else if (m == "UL") {
      if (p.empty()) {
        m_userTypes.clear();
      } else if (p.size() >= 2) {
        // Stored under the absolute number, as DashDots looks it up. UL without parameters brings
        // the built-in patterns back.
        m_userTypes[std::labs(L(p[0]))] = std::vector<double>(p.begin() + 1, p.end());
      }
    } else if (m == "WU") {
      m_widthRelative = P(0, 0) == 1;
      // Widths already set are dropped, since the numbers would change meaning between millimetres
      // and percent.
      m_penWidths.clear();
    } else if (m == "PW") {
      const double w = P(0, m_widthRelative ? 0.1 : 0.35);
      // Without a pen number the width goes to pens 0 to 255.
      if (p.size() >= 2)
        m_penWidths[L(p[1])] = w;
      else
        for (long pen = 0; pen < 256; ++pen) m_penWidths[pen] = w;
    } else if (m == "FT") {
      m_fillType = p.empty() ? 1 : static_cast<int>(L(p[0]));
      m_fillOption1 = P(1, 0);
      m_fillOption2 = P(2, 0);
    } else if (m == "CF") {
      m_charFill = p.empty() ? 0 : static_cast<int>(L(p[0]));
    } else if (m == "SV") {
      m_svType = p.empty() ? 0 : static_cast<int>(L(p[0]));
      m_svOption = L(P(1, 0));
    } else if (m == "TR") {
      m_hpglTransparent = p.empty() || p[0] != 0;
    } else if (m == "MC") {
      // Without parameters, or with mode 0, the ROP is 252 again. Otherwise the second parameter
      // counts, cut to its low eight bits.
      m_hpglRop = p.empty() || p[0] == 0 ? 252 : static_cast<int>(L(P(1, 252))) & 0xFF;
    } else if (m == "PC") {
      if (!p.empty()) {
        const size_t pen = static_cast<size_t>(std::clamp(L(p[0]), 0L, 255L));
        // The palette grows to hold the pen, with black in between. It is the same palette PCL
        // uses, so colours set here show in later PCL drawing too.
        if (pen >= m_palette.size()) m_palette.resize(pen + 1, kBlack);
        auto c8 = [](double c) { return static_cast<uint8_t>(std::clamp(L(std::round(c)), 0L, 255L)); };
        m_palette[pen] = p.size() >= 4 ? Rgb{c8(p[1]), c8(p[2]), c8(p[3])} : (pen == 0 ? kWhite : kBlack);
      }
    } else if (m == "NP") {
      const size_t n = static_cast<size_t>(std::clamp(L(P(0, 8)), 2L, 256L));
      // New entries are black and those past the new size are lost; Entry then wraps a higher pen
      // number round.
      m_palette.resize(n, kBlack);
    }
  }

  const Result& m_r;
  const uint8_t* m_d;
  RenderOptions m_options;
  TextDrawer m_text;
  double m_dirRun = 1, m_dirRise = 0;  // HP-GL/2 label direction
  int m_res = 300;
  std::unique_ptr<PageBitmap> m_page;
  double m_originX = 0, m_originY = 0;
  // The paper view: the page size and orientation in force, the paper in
  // dots, the top margin in lines (-1: half an inch) and the line spacing
  // in inches.
  int m_pageSizeCode = -1, m_orientation = 0;
  double m_paperW = 0, m_paperH = 0;
  long m_topMarginLines = -1;
  double m_vmi = 1.0 / 6.0;
  double m_registerX = 0, m_registerY = 0;  // offset registration, dots
  std::map<size_t, size_t> m_rasterAt;
  std::map<size_t, size_t> m_patternAt;
  size_t m_patternsIndexed = 0;
  // Holds indices into m_r.patterns, not copies, so the patterns must stay at their places there
  // while the painter lives.
  std::map<long, size_t> m_patterns;  // pattern id to its latest definition
  // PCL state.
  long m_units = 300;
  double m_cx = 0, m_cy = 0;
  int m_rop = 252;
  bool m_srcTransparent = true, m_patTransparent = true;
  int m_patternType = 0;
  long m_patternId = 0;
  double m_refX = 0, m_refY = 0;
  double m_rectW = 0, m_rectH = 0;
  std::vector<Rgb> m_palette;
  std::map<long, std::vector<Rgb>> m_palettes;
  long m_paletteControlId = 0;
  long m_foreground = 1;
  double m_component[3] = {0, 0, 0};
  int m_cidBits = 1, m_cidSpace = 0;
  bool m_cidDirect = false, m_cidSet = false;
  long m_rasterRes = 75;
  bool m_inRaster = false;
  double m_frameX = 0, m_frameY = 0, m_frameW = 0, m_frameH = 0;
  // HP-GL/2 state.
  bool m_hpgl = false;
  Point m_p1, m_p2;
  int m_scaleType = -1;
  // The SC parameters as read. Values 0 to 3 are ranges for types 0 and 1, or origin and factor
  // pairs for type 2; 4 and 5 are the percentages of spare room for type 1.
  double m_sc[6] = {0, 0, 0, 0, 50, 50};
  Point m_pen;
  bool m_penDown = false, m_relative = false;
  long m_penNumber = 1;
  std::map<long, double> m_penWidths;
  bool m_widthRelative = false;
  int m_fillType = 1;
  double m_fillOption1 = 0, m_fillOption2 = 0;
  int m_svType = 0;
  long m_svOption = 0;
  int m_charFill = 0;  // CF mode: 2 and 3 fill labels with the fill type
  bool m_hpglTransparent = true;
  int m_hpglRop = 252;
  bool m_clip = false;
  bool m_hpglDrawing = false;
  // Left, top, right and bottom in page dots, the last two exclusive; read only while m_clip is
  // set.
  std::array<long, 4> m_clipBox{};
  bool m_polygonMode = false;
  std::vector<std::vector<Point>> m_polygon;
  Point m_polygonStart;
  std::vector<Point> m_stroke;
  bool m_dry = false;
  std::vector<Frame> m_seen, m_frames;
  int m_pagesBegun = 0;
  long m_lineType = 0;  // 0 the solid line
  double m_lineLength = 4;
  int m_lineMode = 0;
  // Dots already run along the dash pattern since the pen was last lifted or LT was given.
  double m_dashPhase = 0;
  std::map<long, std::vector<double>> m_userTypes;
};

}  // namespace

double PageBitmap::Inked() const {
  // No pixels count as no ink, which also keeps the division below away from zero. The result runs
  // from 0 to 1.
  if (rgb.empty()) return 0;
  size_t inked = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (rgb[i] != 255 || rgb[i + 1] != 255 || rgb[i + 2] != 255) ++inked;
  return static_cast<double>(inked) / static_cast<double>(rgb.size() / 3);
}

namespace {

std::string DecodeFault(const Result& result) {
  return "the stream does not decode (at byte " + std::to_string(result.error.offset) + ": " + result.error.rule + ")";
}

}  // namespace

bool RenderEachPage(const Result& result, const uint8_t* data, size_t size,
                    const std::function<bool(PageBitmap&)>& onPage, std::string* why, RenderOptions options) {
  if (!result.ok) {
    *why = DecodeFault(result);
    return false;
  }
  // The data escapes' bytes lie within the stream: the reader checked them.
  (void)size;
  Painter painter(result, data, options);
  // The frame view first finds each page's picture frame, in a run that
  // draws nothing.
  if (options.view == RenderOptions::View::kFrame) {
    // A painter of its own, so that the state left by the dry run does not carry over into the
    // drawing run. Its Run does not call onPage.
    Painter frames(result, data, options);
    frames.FindFrames();
    if (!frames.Run(onPage, why)) return false;
    painter.UseFrames(frames.Frames());
  }
  return painter.Run(onPage, why);
}

bool DecodeAndRenderEachPage(const uint8_t* data, size_t size, const std::function<bool(PageBitmap&)>& onPage,
                             std::string* why, RenderOptions options, Mode mode) {
  // One pass reads and draws; the frame view first reads the stream once to
  // find each page's picture frame, drawing nothing. The painter is made at
  // the first page, when the job's resolution is known.
  std::vector<Painter::Frame> frames;
  // The frame view makes passes 0 and 1, any other view pass 1 alone. Each pass decodes the stream
  // afresh with a new painter.
  for (int pass = options.view == RenderOptions::View::kFrame ? 0 : 1; pass < 2; ++pass) {
    std::unique_ptr<Painter> painter;
    bool drawn = true;
    const Result rest = DecodeEachPage(
        data, size,
        [&](const Result& page) {
          if (!painter) {
            // The painter keeps a reference to this Result, and later pages reach it through Feed
            // without passing one, so it relies on DecodeEachPage handing over the same object at
            // each call.
            painter = std::make_unique<Painter>(page, data, options);
            if (pass == 0) painter->FindFrames();
            else painter->UseFrames(frames);
          }
          // The answer is stored as well as returned, so that a stop by the painter or onPage can
          // be told from a decoding fault afterwards.
          return drawn = painter->Feed(onPage, why);
        },
        mode);
    // No painter exists when the stream held no page; frames then stays empty.
    if (pass == 0 && painter) frames = painter->Frames();
    painter.reset();
    // Tested before rest.ok, so that the reason written by the painter is not replaced by a
    // decoding message. When onPage stopped the run, why is left as it was.
    if (!drawn) return false;
    if (!rest.ok) {
      *why = DecodeFault(rest);
      return false;
    }
  }
  return true;
}

bool RenderPages(const Result& result, const uint8_t* data, size_t size, std::vector<PageBitmap>* pages, std::string* why,
                 RenderOptions options) {
  pages->clear();
  return RenderEachPage(
      result, data, size,
      [pages](PageBitmap& page) {
        // Taking the pixels is allowed because EndPage drops the page right after the callback.
        // All pages then stand in memory at once, and after a failure the vector holds those
        // finished before it.
        pages->push_back(std::move(page));
        return true;
      },
      why, options);
}

}  // namespace pcl5dec
