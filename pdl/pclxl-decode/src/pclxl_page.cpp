// Drawing of one page: the graphics state, brushes and pens, clip,
// bitmap-font text, rectangles and paths, read from a decoded stream.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace pxldec {
namespace {

// Serves as both brush and pen. Colours are reduced to one grey when the source is set, so kGray
// and kRgb paint alike; ox and oy place the pattern's origin, and a dw or dh of 0 means the
// raster's own size. The default is solid black.
struct Brush {
  enum class Kind { kNone, kGray, kRgb, kPattern } kind = Kind::kGray;
  uint8_t grey = 0;
  long pattern = 0;
  double ox = 0, oy = 0;
  double dw = 0, dh = 0;
};

struct Point {
  double x = 0, y = 0;
};

// A path: sub-paths of points joined by straight segments (curves are
// flattened as they are added).
struct SubPath {
  std::vector<Point> points;
  bool closed = false;
};

// Everything that PushGS saves and PopGS restores, copied as a whole. The path and the cursor live
// in Run outside it, so a restore leaves them as they are.
struct State {
  Brush brush;
  Brush pen;  // black, one unit wide, as a page starts
  double penWidth = 1;
  bool evenOdd = false;
  int colorSpace = 1;
  std::string palette;
  double clip[4] = {0, 0, 0, 0};  // x0, y0, x1, y1, half-open
  std::string font;
  int sourceTx = 0;
  int paintTx = 0;
};

// The sum is made in int and cannot overflow a byte before the division: pure red (255, 0, 0)
// gives 85.
uint8_t Mean(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>((r + g + b) / 3); }

// Draws one page into m_image. The constructor collects the stream's rasters and fonts first; Run
// then replays the page's operators and looks those resources up by offset. The decoded result and
// the data buffer are held by reference and pointer, so both must outlive the painter.
class Painter {
 public:
  Painter(const Result& r, const uint8_t* data, size_t size, int w, int h) : m_result(r), m_data(data), m_size(size) {
    m_image.width = w;
    m_image.height = h;
    // The page starts white; pixels are one grey byte each, row after row.
    m_image.pixels.assign(static_cast<size_t>(w) * h, 255);
    RasterOptions options;
    options.maxBytes = size_t{1} << 24;
    options.maxTotalBytes = size_t{1} << 27;
    m_rasters = Rasters(r, data, size, options);
    m_fonts = Fonts(r, data, size);
  }

  // Walks the items from the start and counts pages from 1. A page number that never comes up
  // gives a blank white image, and a page without its EndPage gives what was drawn up to the end
  // of the stream.
  PageImage Run(int page) {
    int index = 0;
    bool inPage = false;
    std::vector<State> stack;
    State s;
    ResetClip(s);
    double cx = 0, cy = 0;
    std::vector<SubPath> path;
    for (const Item& item : m_result.items) {
      if (item.kind != Item::Kind::kOperator) continue;
      if (item.op == 0x43) {  // BeginPage
        ++index;
        inPage = index == page;
        s = State();
        // Needed after each fresh State: its default clip is empty, and with it Paint would reject
        // every pixel.
        ResetClip(s);
        stack.clear();
        path.clear();
        continue;
      }
      if (!inPage) continue;
      switch (item.op) {
        case 0x44:  // EndPage
          return m_image;
        case 0x61:  // PushGS
          // The limit bounds the memory that nested pushes can take, as each saved state carries
          // its own strings.
          if (stack.size() < 1000) stack.push_back(s);
          break;
        case 0x60:  // PopGS
          if (!stack.empty()) {
            s = stack.back();
            stack.pop_back();
          }
          break;
        case 0x6A:  // SetColorSpace
          s.colorSpace = static_cast<int>(item.Value(0x03, 1));
          if (const Attribute* a = item.Find(0x06)) {
            s.palette = a->bytes;
          } else {
            s.palette.clear();
          }
          break;
        case 0x63:  // SetBrushSource
          s.brush = SourceOf(item);
          break;
        case 0x79:  // SetPenSource
          s.pen = SourceOf(item);
          break;
        case 0x7A:  // SetPenWidth
          // Near runs first because clamp would let NaN through; it turns NaN and infinity into 0.
          s.penWidth = std::clamp(Near(item.Value(0x4B, 1)), 0.0, 10000.0);
          break;
        case 0x6E:  // SetFillMode
          s.evenOdd = item.Value(0x46, 0) == 1;
          break;
        case 0x85:  // NewPath
          path.clear();
          break;
        case 0x84:  // CloseSubPath
          if (!path.empty() && !path.back().closed) {
            // Closing moves the cursor back to the first point of the sub-path, so that the next
            // segment starts there. Closing it again changes nothing.
            path.back().closed = true;
            if (!path.back().points.empty()) {
              cx = path.back().points.front().x;
              cy = path.back().points.front().y;
            }
          }
          break;
        case 0x9B:  // LinePath
        case 0x9D:  // LineRelPath
        case 0x93:  // BezierPath
        case 0x95:  // BezierRelPath
          AddSegments(item, path, cx, cy);
          break;
        case 0xA1: {  // RectanglePath
          double x0, y0, x1, y1;
          if (Box(item, x0, y0, x1, y1)) AddRectangle(path, x0, y0, x1, y1, cx, cy);
          break;
        }
        case 0x86:  // PaintPath
          PaintPath(s, item.offset, path);
          break;
        case 0x68: {  // SetClipRectangle
          const Attribute* box = item.Find(0x42);
          // Only region 0, the interior, is applied. The box replaces the former clip and is not
          // intersected with it; it may reach past the page, since the painting methods also test
          // the page's own bounds.
          if (box != nullptr && box->values.size() == 4 && item.Value(0x53, 0) == 0) {
            s.clip[0] = std::min(box->values[0], box->values[2]);
            s.clip[1] = std::min(box->values[1], box->values[3]);
            s.clip[2] = std::max(box->values[0], box->values[2]);
            s.clip[3] = std::max(box->values[1], box->values[3]);
          }
          break;
        }
        case 0x69:  // SetClipToPage
          ResetClip(s);
          break;
        // SetSourceTxMode: with value 1, Paint skips white from a brush that is not a pattern.
        case 0x7C:
          s.sourceTx = static_cast<int>(item.Value(0x2D, 0));
          break;
        // SetPaintTxMode: with value 1, BrushAt skips the white pixels of a pattern.
        case 0x78:
          s.paintTx = static_cast<int>(item.Value(0x2D, 0));
          break;
        case 0x6F:  // SetFont
          if (const Attribute* a = item.Find(0xA8)) s.font = a->bytes;
          break;
        case 0x6B:  // SetCursor: the cursor, and a new sub-path from it
        case 0x6C:  // SetCursorRel
          if (const Attribute* a = item.Find(0x4C); a && a->values.size() == 2) {
            cx = Near(item.op == 0x6C ? cx + a->values[0] : a->values[0]);
            cy = Near(item.op == 0x6C ? cy + a->values[1] : a->values[1]);
            // Every cursor move begins a sub-path of one point; StartSubPath drops it again if the
            // next move comes before any segment.
            StartSubPath(path, cx, cy);
          }
          break;
        case 0xA0: {  // Rectangle: the path becomes the rectangle, painted
          double x0, y0, x1, y1;
          if (!Box(item, x0, y0, x1, y1)) break;
          // The rectangle stays behind as the current path, so a PaintPath right after it paints
          // the same rectangle again.
          path.clear();
          AddRectangle(path, x0, y0, x1, y1, cx, cy);
          PaintPath(s, item.offset, path);
          break;
        }
        case 0xA8:  // Text
          // The cursor is passed by reference and ends after the last character's spacing, where a
          // following Text goes on.
          DrawText(s, item, cx, cy);
          break;
        default:
          break;
      }
    }
    return m_image;
  }

 private:
  // Half-open bounds over the whole image: a width of 100 admits columns 0 to 99.
  void ResetClip(State& s) const {
    s.clip[0] = 0;
    s.clip[1] = 0;
    s.clip[2] = m_image.width;
    s.clip[3] = m_image.height;
  }

  // A brush or pen source: a grey, a colour, a raster pattern or none.
  static Brush SourceOf(const Item& item) {
    // An item with none of the attributes tested below keeps this default and paints solid black.
    Brush b;
    if (item.Find(0x08) != nullptr) {
      b.kind = Brush::Kind::kPattern;
      b.pattern = static_cast<long>(item.Value(0x08, 0));
      if (const Attribute* o = item.Find(0x0C); o && o->values.size() == 2) {
        b.ox = o->values[0];
        b.oy = o->values[1];
      }
      if (const Attribute* d = item.Find(0x0D); d && d->values.size() == 2) {
        b.dw = d->values[0];
        b.dh = d->values[1];
      }
    } else if (const Attribute* g = item.Find(0x09)) {
      b.kind = Brush::Kind::kGray;
      // Clamped before the cast, which is undefined for values a byte can't hold: 300 becomes 255,
      // and an attribute without values gives black.
      b.grey = static_cast<uint8_t>(std::clamp(g->values.empty() ? 0.0 : g->values[0], 0.0, 255.0));
    } else if (const Attribute* c = item.Find(0x0B)) {
      b.kind = Brush::Kind::kRgb;
      const std::string& v = c->bytes;
      // Fewer than three bytes can't hold a colour and give black.
      b.grey = v.size() >= 3 ? Mean(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]))
                             : 0;
    } else if (item.Find(0x04) != nullptr || item.Find(0x05) != nullptr) {  // NullBrush, NullPen
      b.kind = Brush::Kind::kNone;
    }
    return b;
  }

  // Sorts the corners so that x0 <= x1 and y0 <= y1, whichever two opposite corners the stream
  // gave. On false the outputs are left unset and must not be read.
  static bool Box(const Item& item, double& x0, double& y0, double& x1, double& y1) {
    const Attribute* box = item.Find(0x42);
    if (box == nullptr || box->values.size() != 4) return false;
    x0 = std::min(box->values[0], box->values[2]);
    x1 = std::max(box->values[0], box->values[2]);
    y0 = std::min(box->values[1], box->values[3]);
    y1 = std::max(box->values[1], box->values[3]);
    return true;
  }

  // Bounds the memory of a path and also the time to fill it, since FillPolygons visits each edge
  // for each row.
  static constexpr size_t kMaxPathPoints = 1 << 16;

  // Coordinates far off any page are kept within reach of the page's
  // arithmetic; a value that is not a number is taken as 0.
  static double Near(double v) { return std::isfinite(v) ? std::clamp(v, -1e7, 1e7) : 0; }

  // Walks all sub-paths, so the cost of each added point grows with their number.
  static size_t PointCount(const std::vector<SubPath>& path) {
    size_t n = 0;
    for (const SubPath& sp : path) n += sp.points.size();
    return n;
  }

  static void StartSubPath(std::vector<SubPath>& path, double x, double y) {
    // A last sub-path of at most one point has drawn nothing and is replaced, so a run of cursor
    // moves leaves one entry and not many.
    if (!path.empty() && path.back().points.size() <= 1) path.pop_back();
    if (path.size() >= kMaxPathPoints) return;
    path.push_back(SubPath{{Point{Near(x), Near(y)}}, false});
  }

  static void LineTo(std::vector<SubPath>& path, double x, double y) {
    if (path.empty() || path.back().closed) {
      // After a closed sub-path the new one starts at that one's first point, the same place to
      // which CloseSubPath moved the cursor. With no path at all, the target itself is the start.
      const Point from = path.empty() || path.back().points.empty() ? Point{x, y} : path.back().points.front();
      path.push_back(SubPath{{from}, false});
    }
    // At the limit further points are dropped and the path keeps its shape so far.
    if (PointCount(path) >= kMaxPathPoints) return;
    path.back().points.push_back(Point{Near(x), Near(y)});
  }

  static void AddRectangle(std::vector<SubPath>& path, double x0, double y0, double x1, double y1, double& cx,
                           double& cy) {
    // All four corners or none: a partly added rectangle would be painted as another shape.
    if (PointCount(path) + 4 > kMaxPathPoints) return;
    x0 = Near(x0);
    y0 = Near(y0);
    x1 = Near(x1);
    y1 = Near(y1);
    // This corner order, with the first side horizontal, is the one IsAxisRectangle recognises,
    // and it leads to the quicker fill and the square-cornered stroke. The sub-path is already
    // closed, so a following line opens a new one.
    path.push_back(SubPath{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true});
    cx = x0;
    cy = y0;
  }

  // The points of a path operator: its EndPoint (with ControlPoint1 and 2
  // for a curve), or its embedded data of NumberOfPoints points of
  // PointType (ubyte, sbyte, uint16 or sint16 pairs, low byte first).
  std::vector<Point> PathPoints(const Item& item) const {
    std::vector<Point> points;
    if (item.Find(0x4D) != nullptr) {
      if (!item.hasData || item.dataOffset + item.dataLength > m_size) return points;
      const int type = static_cast<int>(item.Value(0x50, 0));
      const size_t each = type >= 2 ? 2 : 1;
      // The declared count is limited by what the data holds: with 12 bytes of uint16 pairs, 4
      // bytes a point, a count of 10 gives 3 points.
      const size_t count = std::min<size_t>(static_cast<size_t>(std::max(0.0, item.Value(0x4D, 0))),
                                            item.dataLength / (2 * each));
      const uint8_t* p = m_data + item.dataOffset;
      auto value = [&](size_t at) -> double {
        switch (type) {
          case 0: return p[at];
          case 1: return static_cast<int8_t>(p[at]);
          // The low byte comes first: FE FF reads as 65534 here and as -2 in the signed case
          // below.
          case 2: return static_cast<uint16_t>(p[at] | p[at + 1] << 8);
          default: return static_cast<int16_t>(static_cast<uint16_t>(p[at] | p[at + 1] << 8));
        }
      };
      for (size_t i = 0; i < count && i < kMaxPathPoints; ++i) {
        points.push_back(Point{value(2 * i * each), value((2 * i + 1) * each)});
      }
      return points;
    }
    // The order of the ids is the order AddSegments expects, control points before the end. A line
    // carries only the end point and yields one point; a curve lacking one of the three yields too
    // few and adds no segments.
    for (uint16_t id : {0x51, 0x52, 0x45}) {  // ControlPoint1, ControlPoint2, EndPoint
      const Attribute* a = item.Find(id);
      if (a != nullptr && a->values.size() == 2) points.push_back(Point{a->values[0], a->values[1]});
    }
    return points;
  }

  // Appends lines or flattened curves and leaves the cursor at the last end point. In the relative
  // forms each line counts from the end of the one before: from (100,100), the offsets (10,0) and
  // (0,5) lead to (110,100) and (110,105).
  void AddSegments(const Item& item, std::vector<SubPath>& path, double& cx, double& cy) const {
    const bool relative = item.op == 0x9D || item.op == 0x95;
    const bool curve = item.op == 0x93 || item.op == 0x95;
    const std::vector<Point> points = PathPoints(item);
    // Makes the cursor the first point of the sub-path, so that the first segment has a start.
    if (path.empty() || path.back().closed) StartSubPath(path, cx, cy);
    if (curve) {
      // Three points make one curve; one or two left over are ignored.
      for (size_t i = 0; i + 3 <= points.size(); i += 3) {
        const Point p0{cx, cy};
        Point c[3];
        // All three relative points count from the start of their curve and not from each other,
        // so the cursor may move only once the curve is complete.
        for (int k = 0; k < 3; ++k) c[k] = relative ? Point{cx + points[i + k].x, cy + points[i + k].y} : points[i + k];
        constexpr int kSteps = 16;
        for (int k = 1; k <= kSteps; ++k) {
          const double t = static_cast<double>(k) / kSteps, u = 1 - t;
          // The cubic Bezier formula in 16 straight steps. At k = 16, t is 1 and u is 0, which
          // leaves exactly the end point c[2], so consecutive curves meet without a gap.
          LineTo(path, u * u * u * p0.x + 3 * u * u * t * c[0].x + 3 * u * t * t * c[1].x + t * t * t * c[2].x,
                 u * u * u * p0.y + 3 * u * u * t * c[0].y + 3 * u * t * t * c[1].y + t * t * t * c[2].y);
        }
        cx = Near(c[2].x);
        cy = Near(c[2].y);
      }
      return;
    }
    for (const Point& pt : points) {
      cx = Near(relative ? cx + pt.x : pt.x);
      cy = Near(relative ? cy + pt.y : pt.y);
      LineTo(path, cx, cy);
    }
  }

  // The pattern with this id defined last before the offset.
  const Raster* Pattern(long id, size_t before) const {
    const Raster* found = nullptr;
    for (const Raster& r : m_rasters) {
      // The last match wins, so a redefined id changes only what is painted after it. The pointer
      // stays valid because m_rasters isn't changed after the constructor.
      if (r.pattern && r.ok && r.patternId == id && r.offset < before) found = &r;
    }
    return found;
  }

  // The same rule as for patterns: the last font of that name before the offset, or null.
  const SoftFont* Font(const std::string& name, size_t before) const {
    const SoftFont* found = nullptr;
    for (const SoftFont& f : m_fonts) {
      if (f.name == name && f.offset < before) found = &f;
    }
    return found;
  }

  // The brush's grey at a pixel; false where nothing is painted.
  bool BrushAt(const State& s, const Raster* pattern, int x, int y, uint8_t& grey) const {
    switch (s.brush.kind) {
      case Brush::Kind::kNone:
        return false;
      case Brush::Kind::kGray:
      case Brush::Kind::kRgb:
        grey = s.brush.grey;
        return !(s.sourceTx == 1 && grey == 255 && false);
      case Brush::Kind::kPattern: {
        if (pattern == nullptr || pattern->width <= 0 || pattern->height <= 0) return false;
        // Without a destination size, one raster pixel covers one page pixel.
        const double dw = s.brush.dw > 0 ? s.brush.dw : static_cast<double>(pattern->width);
        const double dh = s.brush.dh > 0 ? s.brush.dh : static_cast<double>(pattern->height);
        double px = std::fmod(x - s.brush.ox, dw);
        double py = std::fmod(y - s.brush.oy, dh);
        // fmod keeps the sign of its first argument, so pixels left of or above the origin come
        // out negative. With dw 8, x - ox = -3 gives -3, and adding 8 gives 5, the right place in
        // the tile.
        if (px < 0) px += dw;
        if (py < 0) py += dh;
        // Scales the place in the tile to a raster column: 5 of 8 units in a raster 16 wide gives
        // column 10. The minimum keeps rounding from reaching one past the last column.
        const long sx = std::min(pattern->width - 1, static_cast<long>(px * pattern->width / dw));
        const long sy = std::min(pattern->height - 1, static_cast<long>(py * pattern->height / dh));
        const uint8_t* row = pattern->Row(static_cast<size_t>(sy));
        int index;
        if (pattern->colorDepth == 0) {
          // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 5.
          index = (row[sx / 8] >> (7 - sx % 8)) & 1;
        } else if (pattern->colorDepth == 2 && pattern->colorMapping == 1) {
          index = row[sx];
        } else {
          index = row[sx];
        }
        const std::string& pal = pattern->palette;
        // Colour space 2 reads the palette as three bytes an entry, so index 2 needs at least 9
        // bytes. Otherwise a palette is read as one grey byte an entry.
        if (pattern->colorSpace == 2 && pal.size() >= static_cast<size_t>(index * 3 + 3)) {
          grey = Mean(static_cast<uint8_t>(pal[index * 3]), static_cast<uint8_t>(pal[index * 3 + 1]),
                      static_cast<uint8_t>(pal[index * 3 + 2]));
        } else if (!pal.empty() && static_cast<size_t>(index) < pal.size()) {
          grey = static_cast<uint8_t>(pal[static_cast<size_t>(index)]);
        } else {
          // Without a usable palette entry the sample is its own grey: a set bit is white, a clear
          // one black, and a byte stands for itself.
          grey = pattern->colorDepth == 0 ? static_cast<uint8_t>(index ? 255 : 0) : static_cast<uint8_t>(index);
        }
        if (s.paintTx == 1 && grey == 255) return false;
        return true;
      }
    }
    return false;
  }

  // Fills, strokes and text all write their pixels through here, which is where the page's bounds
  // and the clip are enforced; callers narrow their loops only to save time. The new grey replaces
  // the old one without blending.
  void Paint(const State& s, const Raster* pattern, int x, int y) {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height) return;
    if (x < s.clip[0] || x >= s.clip[2] || y < s.clip[1] || y >= s.clip[3]) return;
    uint8_t grey = 0;
    if (!BrushAt(s, pattern, x, y, grey)) return;
    // Patterns are left out because BrushAt has already judged their white by paintTx.
    if (s.sourceTx == 1 && grey == 255 && s.brush.kind != Brush::Kind::kPattern) return;
    m_image.pixels[static_cast<size_t>(y) * m_image.width + x] = grey;
  }

  // Limits are cut to whole pixels and the far edges are left out: 10 to 20 paints columns 10 to
  // 19, and a rectangle without width paints nothing.
  void FillRect(const State& s, const Raster* pattern, double x0, double y0, double x1, double y1) {
    const int ix0 = static_cast<int>(std::max(0.0, std::max(x0, s.clip[0])));
    const int iy0 = static_cast<int>(std::max(0.0, std::max(y0, s.clip[1])));
    const int ix1 = static_cast<int>(std::min<double>(m_image.width, std::min(x1, s.clip[2])));
    const int iy1 = static_cast<int>(std::min<double>(m_image.height, std::min(y1, s.clip[3])));
    for (int y = iy0; y < iy1; ++y)
      for (int x = ix0; x < ix1; ++x) Paint(s, pattern, x, y);
  }

  // The pixels whose centres lie inside the polygons (each one closed), by
  // the non-zero winding or the even-odd rule; a centre on a left edge is
  // inside, one on a right edge outside.
  void FillPolygons(const State& s, const Raster* pattern, const std::vector<std::vector<Point>>& polygons,
                    bool evenOdd) {
    double top = 1e300, bottom = -1e300;
    for (const auto& poly : polygons)
      for (const Point& p : poly) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
      }
    // Rows of the page only (no points at all: none).
    const double fy0 = std::max({0.0, s.clip[1], std::floor(top)});
    const double fy1 = std::min({static_cast<double>(m_image.height), s.clip[3], std::ceil(bottom)});
    // Must come before the casts below: without any points the limits are still near 1e300, which
    // no int can hold.
    if (!(fy0 < fy1)) return;
    const int y0 = static_cast<int>(fy0);
    const int y1 = static_cast<int>(fy1);
    std::vector<std::pair<double, int>> crossings;
    for (int y = y0; y < y1; ++y) {
      // Each row is sampled once, at the height of its pixel centres.
      const double yc = y + 0.5;
      crossings.clear();
      for (const auto& poly : polygons) {
        for (size_t i = 0; i < poly.size(); ++i) {
          const Point& a = poly[i];
          const Point& b = poly[(i + 1) % poly.size()];
          // An end exactly on the sample line counts as above it, so a vertex shared by two edges
          // is not counted twice. Horizontal edges are skipped too, which keeps the division below
          // from dividing by zero.
          if ((a.y <= yc) == (b.y <= yc)) continue;
          // The x where the edge meets the row, with +1 for an edge going down the page and -1 for
          // one going up. The edge from (0,0) to (10,10) meets yc = 2.5 at x = 2.5 with +1.
          crossings.emplace_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1);
        }
      }
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        // For two nested squares drawn in the same direction, the spans across a row have windings
        // 1, 2, 1 and are all filled; by even-odd they are 1, 0, 1 and the middle stays open.
        winding = evenOdd ? winding ^ 1 : winding + crossings[i].second;
        if (winding == 0) continue;
        const double from = std::max({0.0, s.clip[0], crossings[i].first});
        const double to = std::min({static_cast<double>(m_image.width), s.clip[2], crossings[i + 1].first});
        if (!(from < to)) continue;
        // Starts at the first centre not left of the span: from 2.5 gives pixel 2 and from 2.6
        // gives pixel 3. A centre exactly at the far end is left to the next span, so shapes that
        // share an edge don't both paint it.
        for (int x = static_cast<int>(std::ceil(from - 0.5)); x + 0.5 < to; ++x) Paint(s, pattern, x, y);
      }
    }
  }

  // Recognises only corners whose first side is horizontal. A rectangle that starts with a
  // vertical side is painted correctly too, by the general polygon code.
  static bool IsAxisRectangle(const SubPath& sp) {
    if (!sp.closed || sp.points.size() != 4) return false;
    const std::vector<Point>& p = sp.points;
    return p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  }

  // The pen's marks: each segment widened to the pen width (at least one
  // unit, the thinnest line) with flat ends, square corners on rectangles,
  // and the joints of other paths filled with a square of the pen.
  void Stroke(const State& s, const Raster* pattern, const std::vector<SubPath>& path) {
    const double half = std::max(1.0, s.penWidth) / 2;
    for (const SubPath& sp : path) {
      const std::vector<Point>& p = sp.points;
      if (IsAxisRectangle(sp)) {
        const double x0 = std::min(p[0].x, p[2].x), x1 = std::max(p[0].x, p[2].x);
        const double y0 = std::min(p[0].y, p[2].y), y1 = std::max(p[0].y, p[2].y);
        // A frame made of two rings: the outer one half a pen outside the rectangle, the inner one
        // half a pen inside. With a pen 2 wide, a side from 10 to 20 has its outer ring from 9 to
        // 21 and its inner one from 11 to 19.
        std::vector<std::vector<Point>> frame{{{x0 - half, y0 - half}, {x1 + half, y0 - half}, {x1 + half, y1 + half},
                                               {x0 - half, y1 + half}}};
        if (x1 - x0 > 2 * half && y1 - y0 > 2 * half)
          frame.push_back({{x0 + half, y0 + half}, {x0 + half, y1 - half}, {x1 - half, y1 - half}, {x1 - half, y0 + half}});
        FillPolygons(s, pattern, frame, false);
        continue;
      }
      // A closed sub-path has one more segment, back to its start. With no points the unsigned
      // subtraction wraps round; the size test in the loop condition keeps that from being used.
      const size_t segments = sp.closed ? p.size() : p.size() - 1;
      for (size_t i = 0; p.size() >= 2 && i < segments; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len > 0) {
          // A vector across the segment, half a pen long. For (0,0) to (10,0) with half 1 it is
          // (0,1), and the quad spans y from -1 to 1.
          const double nx = -(b.y - a.y) / len * half, ny = (b.x - a.x) / len * half;
          FillPolygons(s, pattern, {{{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}},
                       false);
        }
        // The two ends of an open sub-path get no square, which keeps them flat.
        const bool joint = sp.closed || i + 1 < segments;
        if (joint) FillPolygons(s, pattern, {{{b.x - half, b.y - half}, {b.x + half, b.y - half}, {b.x + half, b.y + half},
                                              {b.x - half, b.y + half}}}, false);
      }
    }
  }

  // PaintPath: the brush fills every sub-path (closed for the fill), then
  // the pen strokes them.
  void PaintPath(const State& s, size_t offset, const std::vector<SubPath>& path) {
    if (path.empty()) return;
    if (s.brush.kind != Brush::Kind::kNone) {
      const Raster* pattern = s.brush.kind == Brush::Kind::kPattern ? Pattern(s.brush.pattern, offset) : nullptr;
      // A lone rectangle needs no edge search. Either fill rule gives the same result for it.
      if (path.size() == 1 && IsAxisRectangle(path[0])) {
        const std::vector<Point>& p = path[0].points;
        FillRect(s, pattern, std::min(p[0].x, p[2].x), std::min(p[0].y, p[2].y), std::max(p[0].x, p[2].x),
                 std::max(p[0].y, p[2].y));
      } else {
        std::vector<std::vector<Point>> polygons;
        for (const SubPath& sp : path)
          if (sp.points.size() >= 3) polygons.push_back(sp.points);
        FillPolygons(s, pattern, polygons, s.evenOdd);
      }
    }
    if (s.pen.kind != Brush::Kind::kNone) {
      State pen = s;
      // The methods below look only at s.brush, so the pen is put in its place in a copy that
      // keeps the clip and the transparency modes.
      pen.brush = s.pen;
      const Raster* pattern = s.pen.kind == Brush::Kind::kPattern ? Pattern(s.pen.pattern, offset) : nullptr;
      Stroke(pen, pattern, path);
    }
  }

  // Draws each character at the cursor and then moves by that character's spacing. An unknown font
  // or character paints nothing but still moves the cursor, so the rest of the line keeps its
  // place.
  void DrawText(const State& s, const Item& item, double& cx, double& cy) {
    const Attribute* text = item.Find(0xAB);
    if (text == nullptr) return;
    const SoftFont* font = Font(s.font, item.offset);
    const Attribute* xs = item.Find(0xAF);
    const Attribute* ys = item.Find(0xB0);
    const Raster* pattern = s.brush.kind == Brush::Kind::kPattern ? Pattern(s.brush.pattern, item.offset) : nullptr;
    std::vector<double> codes = text->values;
    if (codes.empty() && !text->bytes.empty()) {
      // Read as unsigned, so that bytes from 0x80 up give codes 128 to 255 and not negative ones.
      for (unsigned char c : text->bytes) codes.push_back(c);
    }
    for (size_t i = 0; i < codes.size(); ++i) {
      const SoftChar* ch = font ? font->FindChar(static_cast<uint16_t>(codes[i])) : nullptr;
      if (ch != nullptr && ch->format == 0) {
        const int left = static_cast<int>(cx) + ch->left;
        // Rows count down the page, so a positive top lifts the glyph above the cursor: with the
        // cursor at (100,200), left 2 and top 20, the bitmap's corner is at (102,180).
        const int top = static_cast<int>(cy) - ch->top;
        // Rows are padded to whole bytes: a glyph 9 pixels wide takes 2 bytes a row.
        const size_t rowBytes = (ch->width + 7u) / 8u;
        // Only the rows and columns that fall on the page are walked: no
        // pixel off it is painted.
        const int64_t r0 = std::max<int64_t>(0, -int64_t{top});
        // With top -5 and height 20 on a tall page, rows 5 to 19 are walked. The 64-bit type keeps
        // the subtraction from overflowing for extreme positions.
        const int64_t r1 = std::min<int64_t>(ch->height, int64_t{m_image.height} - top);
        const int64_t c0 = std::max<int64_t>(0, -int64_t{left});
        const int64_t c1 = std::min<int64_t>(ch->width, int64_t{m_image.width} - left);
        for (int r = static_cast<int>(r0); r < r1 && c0 < c1; ++r) {
          const size_t at = static_cast<size_t>(r) * rowBytes;
          // A bitmap shorter than its declared height is drawn as far as its complete rows go.
          if (at + rowBytes > ch->bits.size()) break;
          for (int c = static_cast<int>(c0); c < c1; ++c) {
            if ((static_cast<uint8_t>(ch->bits[at + static_cast<size_t>(c) / 8]) >> (7 - c % 8)) & 1) {
              Paint(s, pattern, left + c, top + r);
            }
          }
        }
      }
      // A spacing list may be absent or shorter than the text; characters without an entry don't
      // move the cursor on that axis.
      if (xs != nullptr && i < xs->values.size()) cx += xs->values[i];
      if (ys != nullptr && i < ys->values.size()) cy += ys->values[i];
    }
  }

  const Result& m_result;
  const uint8_t* m_data;
  size_t m_size;
  PageImage m_image;
  std::vector<Raster> m_rasters;
  std::vector<SoftFont> m_fonts;
};

}  // namespace

// The size is limited before the painter allocates its pixels, at most 20000 x 20000 or 400
// million bytes; a negative width or height becomes 0 and gives an empty image. Pages are numbered
// from 1.
PageImage DrawPage(const Result& result, const uint8_t* data, size_t size, int page, int width, int height) {
  width = std::clamp(width, 0, 20000);
  height = std::clamp(height, 0, 20000);
  Painter painter(result, data, size, width, height);
  return painter.Run(page);
}

}  // namespace pxldec
