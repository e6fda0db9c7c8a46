// Drawing of one page: the graphics state, brushes, clip, bitmap-font text
// and rectangles, read from a decoded stream.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace pxldec {
namespace {

struct Brush {
  enum class Kind { kNone, kGray, kRgb, kPattern } kind = Kind::kGray;
  uint8_t grey = 0;
  long pattern = 0;
  double ox = 0, oy = 0;
  double dw = 0, dh = 0;
};

struct State {
  Brush brush;
  int colorSpace = 1;
  std::string palette;
  double clip[4] = {0, 0, 0, 0};  // x0, y0, x1, y1, half-open
  std::string font;
  int sourceTx = 0;
  int paintTx = 0;
};

uint8_t Mean(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>((r + g + b) / 3); }

class Painter {
 public:
  Painter(const Result& r, const uint8_t* data, size_t size, int w, int h) : m_result(r) {
    m_image.width = w;
    m_image.height = h;
    m_image.pixels.assign(static_cast<size_t>(w) * h, 255);
    RasterOptions options;
    options.maxBytes = size_t{1} << 24;
    options.maxTotalBytes = size_t{1} << 27;
    m_rasters = Rasters(r, data, size, options);
    m_fonts = Fonts(r, data, size);
  }

  PageImage Run(int page) {
    int index = 0;
    bool inPage = false;
    std::vector<State> stack;
    State s;
    ResetClip(s);
    double cx = 0, cy = 0;
    for (const Item& item : m_result.items) {
      if (item.kind != Item::Kind::kOperator) continue;
      if (item.op == 0x43) {  // BeginPage
        ++index;
        inPage = index == page;
        s = State();
        ResetClip(s);
        stack.clear();
        continue;
      }
      if (!inPage) continue;
      switch (item.op) {
        case 0x44:  // EndPage
          return m_image;
        case 0x61:  // PushGS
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
          SetBrush(item, s);
          break;
        case 0x68: {  // SetClipRectangle
          const Attribute* box = item.Find(0x42);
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
        case 0x7C:
          s.sourceTx = static_cast<int>(item.Value(0x2D, 0));
          break;
        case 0x78:
          s.paintTx = static_cast<int>(item.Value(0x2D, 0));
          break;
        case 0x6F:  // SetFont
          if (const Attribute* a = item.Find(0xA8)) s.font = a->bytes;
          break;
        case 0x6B:  // SetCursor
          if (const Attribute* a = item.Find(0x4C); a && a->values.size() == 2) {
            cx = a->values[0];
            cy = a->values[1];
          }
          break;
        case 0xA0: {  // Rectangle
          const Attribute* box = item.Find(0x42);
          if (box == nullptr || box->values.size() != 4) break;
          const double x0 = std::min(box->values[0], box->values[2]), x1 = std::max(box->values[0], box->values[2]);
          const double y0 = std::min(box->values[1], box->values[3]), y1 = std::max(box->values[1], box->values[3]);
          FillRect(s, item.offset, x0, y0, x1, y1);
          break;
        }
        case 0xA8:  // Text
          DrawText(s, item, cx, cy);
          break;
        default:
          break;
      }
    }
    return m_image;
  }

 private:
  void ResetClip(State& s) const {
    s.clip[0] = 0;
    s.clip[1] = 0;
    s.clip[2] = m_image.width;
    s.clip[3] = m_image.height;
  }

  void SetBrush(const Item& item, State& s) const {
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
      b.grey = static_cast<uint8_t>(std::clamp(g->values.empty() ? 0.0 : g->values[0], 0.0, 255.0));
    } else if (const Attribute* c = item.Find(0x0B)) {
      b.kind = Brush::Kind::kRgb;
      const std::string& v = c->bytes;
      b.grey = v.size() >= 3 ? Mean(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]))
                             : 0;
    } else if (item.Find(0x04) != nullptr) {
      b.kind = Brush::Kind::kNone;
    }
    s.brush = b;
  }

  // The pattern with this id defined last before the offset.
  const Raster* Pattern(long id, size_t before) const {
    const Raster* found = nullptr;
    for (const Raster& r : m_rasters) {
      if (r.pattern && r.ok && r.patternId == id && r.offset < before) found = &r;
    }
    return found;
  }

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
        const double dw = s.brush.dw > 0 ? s.brush.dw : static_cast<double>(pattern->width);
        const double dh = s.brush.dh > 0 ? s.brush.dh : static_cast<double>(pattern->height);
        double px = std::fmod(x - s.brush.ox, dw);
        double py = std::fmod(y - s.brush.oy, dh);
        if (px < 0) px += dw;
        if (py < 0) py += dh;
        const long sx = std::min(pattern->width - 1, static_cast<long>(px * pattern->width / dw));
        const long sy = std::min(pattern->height - 1, static_cast<long>(py * pattern->height / dh));
        const uint8_t* row = pattern->Row(static_cast<size_t>(sy));
        int index;
        if (pattern->colorDepth == 0) {
          index = (row[sx / 8] >> (7 - sx % 8)) & 1;
        } else if (pattern->colorDepth == 2 && pattern->colorMapping == 1) {
          index = row[sx];
        } else {
          index = row[sx];
        }
        const std::string& pal = pattern->palette;
        if (pattern->colorSpace == 2 && pal.size() >= static_cast<size_t>(index * 3 + 3)) {
          grey = Mean(static_cast<uint8_t>(pal[index * 3]), static_cast<uint8_t>(pal[index * 3 + 1]),
                      static_cast<uint8_t>(pal[index * 3 + 2]));
        } else if (!pal.empty() && static_cast<size_t>(index) < pal.size()) {
          grey = static_cast<uint8_t>(pal[static_cast<size_t>(index)]);
        } else {
          grey = pattern->colorDepth == 0 ? static_cast<uint8_t>(index ? 255 : 0) : static_cast<uint8_t>(index);
        }
        if (s.paintTx == 1 && grey == 255) return false;
        return true;
      }
    }
    return false;
  }

  void Paint(const State& s, const Raster* pattern, int x, int y) {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height) return;
    if (x < s.clip[0] || x >= s.clip[2] || y < s.clip[1] || y >= s.clip[3]) return;
    uint8_t grey = 0;
    if (!BrushAt(s, pattern, x, y, grey)) return;
    if (s.sourceTx == 1 && grey == 255 && s.brush.kind != Brush::Kind::kPattern) return;
    m_image.pixels[static_cast<size_t>(y) * m_image.width + x] = grey;
  }

  void FillRect(const State& s, size_t offset, double x0, double y0, double x1, double y1) {
    const Raster* pattern = s.brush.kind == Brush::Kind::kPattern ? Pattern(s.brush.pattern, offset) : nullptr;
    const int ix0 = static_cast<int>(std::max(0.0, std::max(x0, s.clip[0])));
    const int iy0 = static_cast<int>(std::max(0.0, std::max(y0, s.clip[1])));
    const int ix1 = static_cast<int>(std::min<double>(m_image.width, std::min(x1, s.clip[2])));
    const int iy1 = static_cast<int>(std::min<double>(m_image.height, std::min(y1, s.clip[3])));
    for (int y = iy0; y < iy1; ++y)
      for (int x = ix0; x < ix1; ++x) Paint(s, pattern, x, y);
  }

  void DrawText(const State& s, const Item& item, double& cx, double& cy) {
    const Attribute* text = item.Find(0xAB);
    if (text == nullptr) return;
    const SoftFont* font = Font(s.font, item.offset);
    const Attribute* xs = item.Find(0xAF);
    const Attribute* ys = item.Find(0xB0);
    const Raster* pattern = s.brush.kind == Brush::Kind::kPattern ? Pattern(s.brush.pattern, item.offset) : nullptr;
    std::vector<double> codes = text->values;
    if (codes.empty() && !text->bytes.empty()) {
      for (unsigned char c : text->bytes) codes.push_back(c);
    }
    for (size_t i = 0; i < codes.size(); ++i) {
      const SoftChar* ch = font ? font->FindChar(static_cast<uint16_t>(codes[i])) : nullptr;
      if (ch != nullptr && ch->format == 0) {
        const int left = static_cast<int>(cx) + ch->left;
        const int top = static_cast<int>(cy) - ch->top;
        const size_t rowBytes = (ch->width + 7u) / 8u;
        for (int r = 0; r < ch->height; ++r) {
          const size_t at = static_cast<size_t>(r) * rowBytes;
          if (at + rowBytes > ch->bits.size()) break;
          for (int c = 0; c < ch->width; ++c) {
            if ((static_cast<uint8_t>(ch->bits[at + static_cast<size_t>(c) / 8]) >> (7 - c % 8)) & 1) {
              Paint(s, pattern, left + c, top + r);
            }
          }
        }
      }
      if (xs != nullptr && i < xs->values.size()) cx += xs->values[i];
      if (ys != nullptr && i < ys->values.size()) cy += ys->values[i];
    }
  }

  const Result& m_result;
  PageImage m_image;
  std::vector<Raster> m_rasters;
  std::vector<SoftFont> m_fonts;
};

}  // namespace

PageImage DrawPage(const Result& result, const uint8_t* data, size_t size, int page, int width, int height) {
  width = std::clamp(width, 0, 20000);
  height = std::clamp(height, 0, 20000);
  Painter painter(result, data, size, width, height);
  return painter.Run(page);
}

}  // namespace pxldec
