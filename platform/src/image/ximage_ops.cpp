// The picture object's geometry (turning, scaling, shrinking) and drawing
// into device contexts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gdi/gdi_internal.h"
#include "gdi/pixels.h"
#include "image/codecs.h"
#include "image/ximage_internal.h"
#include "no_coverage.h"

namespace zv::image {

namespace {

// The rows of ToBgra, row y of the picture's pixels at rows + y * stride
// and of its alpha (when it has one) at a + y * w. Its branches follow the
// picture's format alone: each pixel takes its row's bytes or its index's
// entry of the table, and the alpha as AlphaGet gives it. ToBgra checks the
// ends of the rows, the alpha and the output once: the rows are read and
// written unchecked.
ZV_CHECKED_BLOCK void BgraRows(const BYTE* rows, size_t stride, const BYTE* a, DWORD w, DWORD h, WORD bpp, bool alpha,
                             const uint8_t (*table)[4], uint8_t* dst) {
  // The fourth byte without an alpha row: none (0) when the picture is
  // meant to have alpha, 255 when it is not.
  const uint8_t fixed = alpha ? 0 : 255;
  for (DWORD y = 0; y < h; ++y, rows += stride, a = a ? a + w : nullptr) {
    const BYTE* row = rows;
    if (bpp == 24) {
      for (DWORD x = 0; x < w; ++x, row += 3, dst += 4) {
        const uint8_t px[4] = {row[0], row[1], row[2], a ? a[x] : fixed};
        __builtin_memcpy(dst, px, 4);
      }
      continue;
    }
    for (DWORD x = 0; x < w; ++x, dst += 4) {
      BYTE i = 0;
      if (bpp == 1)
        i = (row[x >> 3] >> (7 - (x & 7))) & 1;
      else if (bpp == 4)
        i = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
      else if (bpp <= 8)
        i = row[x];
      __builtin_memcpy(dst, table[i], 4);
      if (a) dst[3] = a[x];
    }
  }
}

// The palette as whole pixels for BgraRows (the indexes past it black, the
// fourth byte as BgraRows puts it where there is no alpha row).
ZV_NO_COVERAGE void PaletteTable(const RGBQUAD* pal, DWORD colours, bool alpha, uint8_t (*table)[4]) {
  for (DWORD i = 0; i < 256; ++i) {
    const RGBQUAD c = i < colours ? pal[i] : RGBQUAD{0, 0, 0, 0};
    table[i][0] = c.rgbBlue, table[i][1] = c.rgbGreen, table[i][2] = c.rgbRed, table[i][3] = alpha ? 0 : 255;
  }
}

}  // namespace

bool ToBgra(const CxImage& image, std::vector<uint8_t>* out) {
  if (!image.IsValid()) return false;
  const DWORD w = image.GetWidth(), h = image.GetHeight();
  if (!SizeAllowed(w, h, 4)) return false;
  out->resize(static_cast<size_t>(w) * h * 4);
  const bool alpha = image.AlphaIsValid();
  const RGBQUAD* pal = image.GetPalette();
  const DWORD colours = image.GetNumColors();
  const bool rgb = image.GetBpp() == 24;
  uint8_t table[256][4] = {};
  if (!rgb) PaletteTable(pal, colours, alpha, table);
  // The rows lie one stride apart, the alpha rows one width apart.
  const BYTE* a = alpha ? const_cast<CxImage&>(image).AlphaGetPointer(0, 0) : nullptr;
  if (w == 0 || h == 0) return true;
  const size_t rowBytes = (static_cast<size_t>(w) * image.GetBpp() + 7) / 8;
  zv::gdi::TouchEnds(image.GetBits(0), static_cast<size_t>(h - 1) * image.GetEffWidth() + rowBytes);
  if (a) zv::gdi::TouchEnds(a, static_cast<size_t>(w) * h);
  zv::gdi::TouchEnds(out->data(), out->size());
  BgraRows(image.GetBits(0), image.GetEffWidth(), a, w, h, image.GetBpp(), alpha, table, out->data());
  return true;
}

bool FromBgra(const std::vector<uint8_t>& bgra, DWORD width, DWORD height, bool withAlpha, CxImage* out) {
  if (bgra.size() != static_cast<size_t>(width) * height * 4) return false;
  if (!out->Create(width, height, withAlpha ? 32 : 24)) return false;
  BYTE* alpha = withAlpha ? out->AlphaGetPointer(0, 0) : nullptr;
  for (DWORD y = 0; y < height; ++y) {
    BYTE* row = out->GetBits(y);
    const uint8_t* src = bgra.data() + static_cast<size_t>(y) * width * 4;
    for (DWORD x = 0; x < width; ++x) {
      row[3 * x] = src[4 * x], row[3 * x + 1] = src[4 * x + 1], row[3 * x + 2] = src[4 * x + 2];
      if (alpha) alpha[static_cast<size_t>(y) * width + x] = src[4 * x + 3];
    }
  }
  return true;
}

namespace {

ZV_NO_COVERAGE uint8_t Clamp255(double v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v + 0.5);
}

// Pixels of a BGRA buffer addressed top-down (row 0 at the top).
struct View {
  const uint8_t* p;
  LONG w, h;
  ZV_NO_COVERAGE const uint8_t* At(LONG x, LONG y) const {
    x = std::clamp<LONG>(x, 0, w - 1);
    y = std::clamp<LONG>(y, 0, h - 1);
    return p + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
  }
  // Bilinear with the colours weighted by their alpha, so that clear
  // pixels lend the result none of their colour.
  ZV_NO_COVERAGE void BilinearPremultiplied(double fx, double fy, uint8_t out[4]) const {
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double tx = fx - x0, ty = fy - y0;
    const LONG ix = static_cast<LONG>(x0), iy = static_cast<LONG>(y0);
    MixPremultiplied(At(ix, iy), At(ix + 1, iy), At(ix, iy + 1), At(ix + 1, iy + 1), tx, ty, out);
  }
  // Bilinear between the pixel centres around (fx, fy), pixel units.
  ZV_NO_COVERAGE void Bilinear(double fx, double fy, uint8_t out[4]) const {
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double tx = fx - x0, ty = fy - y0;
    const LONG ix = static_cast<LONG>(x0), iy = static_cast<LONG>(y0);
    Mix(At(ix, iy), At(ix + 1, iy), At(ix, iy + 1), At(ix + 1, iy + 1), tx, ty, out);
  }
  // The pixel between a (top left), b (top right), c (bottom left) and d
  // (bottom right), tx of the way right and ty down.
  ZV_NO_COVERAGE static void Mix(const uint8_t* pa, const uint8_t* pb, const uint8_t* pc, const uint8_t* pd,
                                 double tx, double ty, uint8_t out[4]) {
    // Each pixel read whole, once.
    uint8_t a[4], b[4], c[4], d[4];
    std::memcpy(a, pa, 4), std::memcpy(b, pb, 4), std::memcpy(c, pc, 4), std::memcpy(d, pd, 4);
    for (int k = 0; k < 4; ++k) {
      const double top = a[k] + (b[k] - a[k]) * tx, bottom = c[k] + (d[k] - c[k]) * tx;
      out[k] = Clamp255(top + (bottom - top) * ty);
    }
  }
  // The same with the colours weighted by their alpha.
  ZV_NO_COVERAGE static void MixPremultiplied(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d,
                                              double tx, double ty, uint8_t out[4]) {
    // Each pixel read whole, once.
    uint8_t q[4][4];
    std::memcpy(q[0], a, 4), std::memcpy(q[1], b, 4), std::memcpy(q[2], c, 4), std::memcpy(q[3], d, 4);
    const double wgt[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    double al = 0, col[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      const double wa = wgt[i] * q[i][3];
      al += wa;
      for (int k = 0; k < 3; ++k) col[k] += wa * q[i][k];
    }
    for (int k = 0; k < 3; ++k) out[k] = al > 0 ? Clamp255(col[k] / al) : 0;
    out[3] = Clamp255(al);
  }
};

// The Catmull-Rom cubic.
double Cubic(double t) {
  t = std::fabs(t);
  if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
  if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
  return 0;
}

void CopyKeys(const CxImage& from, CxImage* to) {
  to->SetTransIndex(from.GetTransIndex());
  to->SetTransColor(from.GetTransColor());
  const BITMAPINFOHEADER* a = static_cast<const BITMAPINFOHEADER*>(from.GetDIB());
  BITMAPINFOHEADER* b = static_cast<BITMAPINFOHEADER*>(to->GetDIB());
  if (a && b) b->biXPelsPerMeter = a->biXPelsPerMeter, b->biYPelsPerMeter = a->biYPelsPerMeter;
}

}  // namespace

}  // namespace zv::image

using zv::image::View;

bool CxImage::Rotate2(float angle, CxImage* iDst, InterpolationMethod inMethod, OverflowMethod ofMethod,
                      const RGBQUAD* replColor, bool /*optimizeRightAngles*/, bool bKeepOriginalSize) {
  if (!IsValid()) return false;
  std::vector<uint8_t> src;
  if (!zv::image::ToBgra(*this, &src)) return Fail("image too large to turn");
  const LONG w = static_cast<LONG>(GetWidth()), h = static_cast<LONG>(GetHeight());
  const double rad = static_cast<double>(angle) / 180.0 * 3.141592653589793;
  double c = std::cos(rad), s = std::sin(rad);
  // Right angles exactly: no hairline of overflow along the edges.
  auto snap = [](double v) {
    if (std::fabs(v) < 1e-9) return 0.0;
    if (std::fabs(v - 1) < 1e-9) return 1.0;
    if (std::fabs(v + 1) < 1e-9) return -1.0;
    return v;
  };
  c = snap(c), s = snap(s);
  double nwd = w, nhd = h;
  if (!bKeepOriginalSize) {
    nwd = std::ceil(std::fabs(w * c) + std::fabs(h * s) - 1e-6);
    nhd = std::ceil(std::fabs(w * s) + std::fabs(h * c) - 1e-6);
  }
  if (nwd < 1 || nhd < 1 || !zv::image::SizeAllowed(static_cast<uint64_t>(nwd), static_cast<uint64_t>(nhd), 4))
    return Fail("turned image too large");
  const LONG nw = static_cast<LONG>(nwd), nh = static_cast<LONG>(nhd);

  // What uncovered pixels become.
  const bool alpha = AlphaIsValid();
  RGBQUAD fill = replColor ? *replColor : RGBQUAD{0, 0, 0, 0};
  BYTE fillAlpha = 255;
  if (ofMethod == OM_BACKGROUND && transIndex_ >= 0) fill = GetTransColor();
  if (ofMethod == OM_TRANSPARENT) {
    if (alpha)
      fillAlpha = 0;
    else if (transIndex_ >= 0)
      fill = GetTransColor();
  }

  std::vector<uint8_t> dst(static_cast<size_t>(nw) * nh * 4);
  const View v{src.data(), w, h};
  for (LONG dy = 0; dy < nh; ++dy) {
    uint8_t* row = dst.data() + static_cast<size_t>(nh - 1 - dy) * nw * 4;
    for (LONG dx = 0; dx < nw; ++dx) {
      const double u = dx + 0.5 - nw / 2.0, t = dy + 0.5 - nh / 2.0;
      const double sx = u * c + t * s + w / 2.0, sy = -u * s + t * c + h / 2.0;
      uint8_t* p = row + 4 * static_cast<size_t>(dx);
      const bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
      if (!inside && ofMethod != OM_REPEAT) {
        p[0] = fill.rgbBlue, p[1] = fill.rgbGreen, p[2] = fill.rgbRed, p[3] = fillAlpha;
        continue;
      }
      if (inMethod == IM_BILINEAR) {
        v.Bilinear(sx - 0.5, sy - 0.5, p);
      } else {
        const uint8_t* q = v.At(static_cast<LONG>(std::floor(sx)), static_cast<LONG>(std::floor(sy)));
        std::memcpy(p, q, 4);
      }
    }
  }
  CxImage out;
  if (!zv::image::FromBgra(dst, static_cast<DWORD>(nw), static_cast<DWORD>(nh), alpha, &out))
    return Fail("turned image too large");
  zv::image::CopyKeys(*this, &out);
  out.type_ = type_;
  out.jpegQuality_ = jpegQuality_;
  out.Transfer(iDst ? *iDst : *this);
  return true;
}

bool CxImage::Resample(LONG newx, LONG newy, int mode, CxImage* iDst) {
  if (!IsValid() || newx <= 0 || newy <= 0) return Fail("bad size");
  const LONG w = static_cast<LONG>(GetWidth()), h = static_cast<LONG>(GetHeight());
  CxImage out;
  if (mode == RM_NEAREST) {
    // The pixel under each new pixel's centre; the depth stays.
    if (!out.Create(static_cast<DWORD>(newx), static_cast<DWORD>(newy), AlphaIsValid() && GetBpp() == 24 ? 32 : GetBpp()))
      return Fail(out.error_.c_str());
    if (GetNumColors()) out.SetPalette(GetPalette(), GetNumColors());
    if (AlphaIsValid()) out.AlphaCreate();
    std::vector<LONG> xs(static_cast<size_t>(newx));
    for (LONG x = 0; x < newx; ++x) xs[x] = static_cast<LONG>((2 * static_cast<int64_t>(x) + 1) * w / (2 * static_cast<int64_t>(newx)));
    for (LONG y = 0; y < newy; ++y) {
      // Rows top-down: display row y is stored at newy - 1 - y.
      const LONG sy = static_cast<LONG>((2 * static_cast<int64_t>(y) + 1) * h / (2 * static_cast<int64_t>(newy)));
      const LONG srow = h - 1 - sy, drow = newy - 1 - y;
      for (LONG x = 0; x < newx; ++x) {
        if (GetBpp() == 24) {
          std::memcpy(out.GetBits(static_cast<DWORD>(drow)) + 3 * x, GetBits(static_cast<DWORD>(srow)) + 3 * xs[x], 3);
        } else {
          out.SetPixelIndex(x, drow, GetPixelIndex(xs[x], srow));
        }
        if (AlphaIsValid()) out.AlphaSet(x, drow, AlphaGet(xs[x], srow));
      }
    }
  } else if (mode == RM_BILINEAR || mode == RM_BICUBIC) {
    std::vector<uint8_t> src;
    if (!zv::image::ToBgra(*this, &src) || !zv::image::SizeAllowed(static_cast<uint64_t>(newx), static_cast<uint64_t>(newy), 4))
      return Fail("image too large to scale");
    std::vector<uint8_t> dst(static_cast<size_t>(newx) * newy * 4);
    const View v{src.data(), w, h};
    const double kx = static_cast<double>(w) / newx, ky = static_cast<double>(h) / newy;
    for (LONG y = 0; y < newy; ++y) {
      uint8_t* row = dst.data() + static_cast<size_t>(newy - 1 - y) * newx * 4;
      const double fy = (y + 0.5) * ky - 0.5;
      for (LONG x = 0; x < newx; ++x) {
        const double fx = (x + 0.5) * kx - 0.5;
        uint8_t* p = row + 4 * static_cast<size_t>(x);
        if (mode == RM_BILINEAR) {
          v.Bilinear(std::clamp(fx, 0.0, w - 1.0), std::clamp(fy, 0.0, h - 1.0), p);
          continue;
        }
        const double x0 = std::floor(fx), y0 = std::floor(fy);
        double acc[4] = {0, 0, 0, 0};
        for (int j = -1; j <= 2; ++j) {
          const double wy = zv::image::Cubic(fy - (y0 + j));
          for (int i = -1; i <= 2; ++i) {
            const double wgt = wy * zv::image::Cubic(fx - (x0 + i));
            const uint8_t* q = v.At(static_cast<LONG>(x0) + i, static_cast<LONG>(y0) + j);
            for (int k = 0; k < 4; ++k) acc[k] += wgt * q[k];
          }
        }
        for (int k = 0; k < 4; ++k) p[k] = zv::image::Clamp255(acc[k]);
      }
    }
    if (!zv::image::FromBgra(dst, static_cast<DWORD>(newx), static_cast<DWORD>(newy), AlphaIsValid(), &out))
      return Fail("image too large to scale");
  } else {
    return Fail("unknown resample mode");
  }
  zv::image::CopyKeys(*this, &out);
  out.type_ = type_;
  out.jpegQuality_ = jpegQuality_;
  out.Transfer(iDst ? *iDst : *this);
  return true;
}

bool CxImage::QIShrink(LONG newx, LONG newy, CxImage* iDst) {
  if (!IsValid()) return false;
  const LONG w = static_cast<LONG>(GetWidth()), h = static_cast<LONG>(GetHeight());
  if (newx <= 0 || newy <= 0 || newx > w || newy > h) return Fail("shrink size out of range");
  std::vector<uint8_t> src;
  if (!zv::image::ToBgra(*this, &src)) return Fail("image too large to shrink");
  std::vector<uint8_t> dst(static_cast<size_t>(newx) * newy * 4);
  const View v{src.data(), w, h};
  // Display rows y0 to y1 - 1 and columns x0 to x1 - 1 make new pixel (x, y).
  std::vector<uint64_t> sum(static_cast<size_t>(newx) * 4);
  for (LONG y = 0; y < newy; ++y) {
    const LONG y0 = static_cast<LONG>(static_cast<int64_t>(y) * h / newy);
    const LONG y1 = static_cast<LONG>(static_cast<int64_t>(y + 1) * h / newy);
    std::fill(sum.begin(), sum.end(), 0);
    for (LONG sy = y0; sy < y1; ++sy) {
      const uint8_t* srow = v.At(0, sy);
      for (LONG x = 0; x < newx; ++x) {
        const LONG x0 = static_cast<LONG>(static_cast<int64_t>(x) * w / newx);
        const LONG x1 = static_cast<LONG>(static_cast<int64_t>(x + 1) * w / newx);
        for (LONG sx = x0; sx < x1; ++sx)
          for (int k = 0; k < 4; ++k) sum[4 * static_cast<size_t>(x) + k] += srow[4 * static_cast<size_t>(sx) + k];
      }
    }
    uint8_t* row = dst.data() + static_cast<size_t>(newy - 1 - y) * newx * 4;
    for (LONG x = 0; x < newx; ++x) {
      const LONG x0 = static_cast<LONG>(static_cast<int64_t>(x) * w / newx);
      const LONG x1 = static_cast<LONG>(static_cast<int64_t>(x + 1) * w / newx);
      const uint64_t n = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
      for (int k = 0; k < 4; ++k) row[4 * static_cast<size_t>(x) + k] = static_cast<uint8_t>((sum[4 * static_cast<size_t>(x) + k] + n / 2) / n);
    }
  }
  CxImage out;
  if (!zv::image::FromBgra(dst, static_cast<DWORD>(newx), static_cast<DWORD>(newy), AlphaIsValid(), &out))
    return Fail("image too large to shrink");
  zv::image::CopyKeys(*this, &out);
  out.type_ = type_;
  out.jpegQuality_ = jpegQuality_;
  out.Transfer(iDst ? *iDst : *this);
  return true;
}

HBITMAP CxImage::MakeBitmap(HDC hdc) const {
  if (!IsValid()) return nullptr;
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + std::max<DWORD>(GetPaletteSize(), sizeof(RGBQUAD)));
  std::memcpy(info.data(), dib_.data(), sizeof(BITMAPINFOHEADER) + GetPaletteSize());
  void* bits = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(hdc, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  std::memcpy(bits, GetBits(), GetBitsSize());
  return bitmap;
}

namespace {

// The colour of pixel (x, y), top-down, of a bitmap at any depth.
ZV_NO_COVERAGE COLORREF ReadPixel(const zv::gdi::BitmapObject& b, int x, int y) {
  const int height = std::abs(b.header.biHeight);
  const size_t row = static_cast<size_t>(b.header.biHeight < 0 ? y : height - 1 - y) * b.stride;
  const BYTE* p = b.bits.get() + row;
  auto fromIndex = [&](unsigned i) -> COLORREF {
    if (i < b.colors.size()) return RGB(b.colors[i].rgbRed, b.colors[i].rgbGreen, b.colors[i].rgbBlue);
    return i ? 0xFFFFFF : 0;
  };
  auto channel = [](DWORD v, DWORD mask) -> int {
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
    const DWORD c = (v & mask) >> shift;
    if (bits >= 8) return static_cast<int>(c >> (bits - 8));
    // Widen by repeating the top bits (31 of 5 bits gives 255).
    DWORD r = 0;
    int have = 0;
    while (have < 8) r = (r << bits) | c, have += bits;
    return static_cast<int>(r >> (have - 8));
  };
  switch (b.header.biBitCount) {
    case 1: return fromIndex((p[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return fromIndex((x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4));
    case 8: return fromIndex(p[x]);
    case 24: return RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
    case 16:
    case 32: {
      const DWORD v = b.header.biBitCount == 16 ? static_cast<DWORD>(p[2 * x] | (p[2 * x + 1] << 8))
                                               : static_cast<DWORD>(p[4 * x] | (p[4 * x + 1] << 8) | (p[4 * x + 2] << 16) |
                                                                    (static_cast<DWORD>(p[4 * x + 3]) << 24));
      const bool fields = b.header.biCompression == BI_BITFIELDS;
      const bool is16 = b.header.biBitCount == 16;
      const DWORD rm = fields ? b.masks[0] : (is16 ? 0x7C00 : 0xFF0000);
      const DWORD gm = fields ? b.masks[1] : (is16 ? 0x03E0 : 0x00FF00);
      const DWORD bm = fields ? b.masks[2] : (is16 ? 0x001F : 0x0000FF);
      return RGB(channel(v, rm), channel(v, gm), channel(v, bm));
    }
    default: return 0;
  }
}

struct Target {
  std::shared_ptr<zv::gdi::DcObject> dc;
  std::shared_ptr<zv::gdi::BitmapObject> bitmap;
  RECT area{};  // where drawing may go, device pixels
};

// The DC's bitmap and the drawn rectangle cut to the bitmap and the clip
// rectangle; false when there is nothing to draw into.
bool OpenTarget(HDC hdc, long x, long y, long cx, long cy, const RECT* clip, Target* t) {
  t->dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!t->dc || !t->dc->bitmap || !t->dc->bitmap->bits) return false;
  t->bitmap = t->dc->bitmap;
  const int64_t bw = t->bitmap->header.biWidth, bh = std::abs(static_cast<int64_t>(t->bitmap->header.biHeight));
  int64_t l = x, tp = y, r = static_cast<int64_t>(x) + cx, b = static_cast<int64_t>(y) + cy;
  if (clip) l = std::max<int64_t>(l, clip->left), tp = std::max<int64_t>(tp, clip->top),
            r = std::min<int64_t>(r, clip->right), b = std::min<int64_t>(b, clip->bottom);
  l = std::max<int64_t>(l, 0), tp = std::max<int64_t>(tp, 0), r = std::min(r, bw), b = std::min(b, bh);
  // A DC that shows nothing takes no pixel.
  if (t->dc->showsNothing) r = l, b = tp;
  t->area = RECT{static_cast<LONG>(l), static_cast<LONG>(tp), static_cast<LONG>(std::max(l, r)),
                 static_cast<LONG>(std::max(tp, b))};
  return true;
}

// The BGRA copy of a picture being drawn, in a buffer each thread keeps
// between drawings, so that a drawing takes no fresh pages; one grown past
// kKeptScratchBytes is let go when the drawing ends.
constexpr size_t kKeptScratchBytes = 4u << 20;

class Scratch {
 public:
  Scratch() : buffer_(Kept()) {}
  ~Scratch() {
    if (buffer_.capacity() > kKeptScratchBytes) std::vector<uint8_t>().swap(buffer_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::vector<uint8_t>* get() { return &buffer_; }

 private:
  static std::vector<uint8_t>& Kept() {
    thread_local std::vector<uint8_t> kept;
    return kept;
  }
  std::vector<uint8_t>& buffer_;
};

// What a picture's rows are drawn with: the picture's pixels, where they
// go and how.
struct RowJob {
  const View* v;
  const Target* t;
  zv::gdi::PixelTarget* out;
  const LONG* columns;  // the source column of each target column
  // Smoothed drawing: the two source columns (clamped to the picture) each
  // target column is mixed from and how far towards the second it lies.
  const LONG* left;
  const LONG* right;
  const double* across;
  long x, y, cx, cy;    // the drawn rectangle
  LONG w, h;            // the picture's size
  bool smooth;          // bilinear sampling (only when stretched)
  bool blend;           // alpha or a colour key: clear pixels are left out
  bool plainRgb;        // blue, green, red bytes on the target
  bool mirrored;        // the target's pixels held right to left
  // Where drawing may change pixels (DrawClip of the target's DC, the same
  // for every row of a drawing).
  const zv::raster::Region* drawClip;
};

// Puts the blue, green, red pixel c at (px, py) of the target, into its
// 32-bit row where it has one.
ZV_NO_COVERAGE inline void PutPixel(const RowJob& j, zv::gdi::PixelTarget& out, BYTE* row, LONG px, LONG py,
                                    const uint8_t* c) {
  const uint32_t value = j.plainRgb ? static_cast<uint32_t>(c[0] | (c[1] << 8) | (c[2] << 16))
                                    : out.Value(RGB(c[2], c[1], c[0]));
  if (row)
    std::memcpy(row + 4 * static_cast<size_t>(px), &value, 4);
  else
    out.Set(px, py, value);
}

// s over d with coverage a, as Blend, for the unchecked rows below.
ZV_UNCHECKED inline uint8_t BlendUnchecked(uint8_t s, uint8_t d, uint8_t a) {
  return static_cast<uint8_t>((s * a + d * (255 - a) + 127) / 255);
}

// The n pixels of a target row at `to` (32 bits, the usual fields, left to
// right) from the BGRA source row `nearest` at the columns `column`, which
// rise from left to right: DrawRowNearest's loop where no clip cuts the
// row. The caller checks the ends of the target span, of the columns and of
// the source pixels between the first and the last column.
ZV_CHECKED_BLOCK void NearestSpan(const uint8_t* nearest, const LONG* column, BYTE* to, size_t n, bool blend) {
  for (size_t i = 0; i < n; ++i, to += 4) {
    const uint8_t* c = nearest + 4 * static_cast<size_t>(column[i]);
    uint8_t b = c[0], g = c[1], r = c[2];
    if (blend) {
      const uint8_t a = c[3];
      if (a == 0) continue;
      if (a < 255) {
        b = BlendUnchecked(b, to[0], a);
        g = BlendUnchecked(g, to[1], a);
        r = BlendUnchecked(r, to[2], a);
      }
    }
    const uint32_t value = static_cast<uint32_t>(b | (g << 8) | (r << 16));
    __builtin_memcpy(to, &value, 4);
  }
}

// DrawRow without smoothing onto a 32-bit bitmap of the usual fields held
// left to right, whose row py is at `row`: each pixel the nearest source
// pixel, blended as there, written as its blue, green, red bytes.
ZV_NO_COVERAGE void DrawRowNearest(const RowJob& j, LONG py, BYTE* row) {
  const Target& t = *j.t;
  const int64_t oy = py - j.y;
  const LONG sy = static_cast<LONG>((2 * oy + 1) * j.h / (2 * static_cast<int64_t>(j.cy)));
  const uint8_t* nearest = j.v->At(0, sy);
  const zv::raster::Region* clip =
      zv::gdi::ClipWithin(j.drawClip, RECTL{t.area.left, py, t.area.right, py + 1});
  const LONG* column = j.columns;
  BYTE* to = row + 4 * static_cast<size_t>(t.area.left);
  if (!clip) {
    // The whole span, its ends checked here once.
    const size_t n = static_cast<size_t>(t.area.right - t.area.left);
    if (n == 0) return;
    zv::gdi::TouchEnds(to, 4 * n);
    zv::gdi::TouchEnds(column, n * sizeof *column);
    const size_t first = static_cast<size_t>(column[0]), last = static_cast<size_t>(column[n - 1]);
    zv::gdi::TouchEnds(nearest + 4 * first, 4 * (last - first + 1));
    NearestSpan(nearest, column, to, n, j.blend);
    return;
  }
  for (LONG px = t.area.left; px < t.area.right; ++px, ++column, to += 4) {
    if (clip && !clip->Contains(px, py)) continue;
    const uint8_t* c = nearest + 4 * static_cast<size_t>(*column);
    uint8_t b = c[0], g = c[1], r = c[2];
    if (j.blend) {
      const uint8_t a = c[3];
      if (a == 0) continue;
      if (a < 255) {
        const COLORREF d = ReadPixel(*t.bitmap, px, py);
        b = zv::image::Blend(b, static_cast<uint8_t>(d >> 16), a);
        g = zv::image::Blend(g, static_cast<uint8_t>(d >> 8), a);
        r = zv::image::Blend(r, static_cast<uint8_t>(d), a);
      }
    }
    const uint32_t value = static_cast<uint32_t>(b | (g << 8) | (r << 16));
    std::memcpy(to, &value, 4);
  }
}

// Draws row py of the target area. Its branches follow the picture's
// format and the DC's set-up alone.
ZV_NO_COVERAGE void DrawRow(const RowJob& j, LONG py) {
  const Target& t = *j.t;
  const View& v = *j.v;
  zv::gdi::PixelTarget& out = *j.out;
  const int64_t oy = py - j.y;
  const LONG sy = static_cast<LONG>((2 * oy + 1) * j.h / (2 * static_cast<int64_t>(j.cy)));
  BYTE* row = out.Row32(py);
  if (!j.smooth && row && j.plainRgb) {
    DrawRowNearest(j, py, row);
    return;
  }
  // The smoothed row lies between two source rows, the same for each pixel
  // of it (as Bilinear finds them).
  const double fy = (oy + 0.5) * j.h / j.cy - 0.5;
  const double y0 = std::floor(fy);
  const double ty = fy - y0;
  const uint8_t* upper = v.At(0, static_cast<LONG>(y0));
  const uint8_t* lower = v.At(0, static_cast<LONG>(y0) + 1);
  // The nearest source row, for drawing not smoothed (the columns lie in
  // the picture).
  const uint8_t* nearest = v.At(0, sy);
  // Where drawing may change pixels, found once a row (not at each pixel).
  const zv::raster::Region* clip = zv::gdi::ClipWithin(j.drawClip, RECTL{t.area.left, py, t.area.right, py + 1});
  for (LONG px = t.area.left; px < t.area.right; ++px) {
    if (clip && !clip->Contains(px, py)) continue;
    const size_t col = static_cast<size_t>(px - t.area.left);
    uint8_t c[4];
    if (j.smooth) {
      const size_t l = 4 * static_cast<size_t>(j.left[col]), r = 4 * static_cast<size_t>(j.right[col]);
      if (j.blend)
        View::MixPremultiplied(upper + l, upper + r, lower + l, lower + r, j.across[col], ty, c);
      else
        View::Mix(upper + l, upper + r, lower + l, lower + r, j.across[col], ty, c);
    } else {
      std::memcpy(c, nearest + 4 * static_cast<size_t>(j.columns[col]), 4);
    }
    if (j.blend && c[3] == 0) continue;
    if (j.blend && c[3] < 255) {
      const COLORREF d = ReadPixel(*t.bitmap, j.mirrored ? out.Width() - 1 - px : px, py);
      c[0] = zv::image::Blend(c[0], static_cast<uint8_t>(d >> 16), c[3]);
      c[1] = zv::image::Blend(c[1], static_cast<uint8_t>(d >> 8), c[3]);
      c[2] = zv::image::Blend(c[2], static_cast<uint8_t>(d), c[3]);
    }
    PutPixel(j, out, row, px, py, c);
  }
}

// Clears the alpha of the keyed pixels of the picture's row sy, whose BGRA
// pixels start at p.
ZV_NO_COVERAGE void ClearKeyedRow(const CxImage& image, LONG sy, LONG w, bool indexed, long index, const RGBQUAD& key,
                                  uint8_t* p) {
  for (LONG sx = 0; sx < w; ++sx, p += 4) {
    const bool hit = indexed ? image.GetPixelIndex(sx, sy) == index : std::memcmp(p, &key, 3) == 0;
    if (hit) p[3] = 0;
  }
}

// Row py of Draw2: the nearest pixel, no blending.
ZV_NO_COVERAGE void DrawRowPlain(const RowJob& j, LONG py) {
  const Target& t = *j.t;
  zv::gdi::PixelTarget& out = *j.out;
  const LONG sy = static_cast<LONG>((2 * static_cast<int64_t>(py - j.y) + 1) * j.h / (2 * static_cast<int64_t>(j.cy)));
  BYTE* row = out.Row32(py);
  const zv::raster::Region* clip = zv::gdi::ClipWithin(j.drawClip, RECTL{t.area.left, py, t.area.right, py + 1});
  // The source row (the columns lie in the picture).
  const uint8_t* from = j.v->At(0, sy);
  for (LONG px = t.area.left; px < t.area.right; ++px) {
    if (clip && !clip->Contains(px, py)) continue;
    const uint8_t* c = from + 4 * static_cast<size_t>(j.columns[px - t.area.left]);
    PutPixel(j, out, row, px, py, c);
  }
}

// The source column of each of n target columns from px0 on, of a picture
// w pixels wide drawn at x, cx wide (nearest pixel, in the picture).
ZV_NO_COVERAGE void NearestColumns(LONG px0, size_t n, long x, long cx, LONG w, LONG* columns) {
  for (size_t i = 0; i < n; ++i)
    columns[i] = std::clamp<LONG>(
        static_cast<LONG>((2 * (static_cast<int64_t>(px0) + static_cast<int64_t>(i) - x) + 1) * w /
                          (2 * static_cast<int64_t>(cx))),
        0, w - 1);
}

// A picture's 4-byte pixels larger than this are made again at each
// drawing, not kept beside it.
constexpr size_t kKeptBgraBytes = 4u << 20;

}  // namespace

struct CxImage::DrawnPixels {
  std::vector<BYTE> dib;    // the packed DIB the pixels were made of
  std::vector<BYTE> alpha;  // and its alpha plane
  std::vector<uint8_t> bgra;
};

CxImage::DrawnKeeper::~DrawnKeeper() = default;

std::shared_ptr<const CxImage::DrawnPixels> CxImage::DrawnKeeper::Get() const {
  std::lock_guard<std::mutex> hold(lock_);
  return pixels_;
}

void CxImage::DrawnKeeper::Set(std::shared_ptr<const DrawnPixels> pixels) {
  std::lock_guard<std::mutex> hold(lock_);
  pixels_ = std::move(pixels);
}

// The pixels as ToBgra gives them: those of the last drawing when the
// image's bytes are still the ones they were made of. Null when ToBgra
// refuses the image.
std::shared_ptr<const CxImage::DrawnPixels> CxImage::DrawnBgra() const {
  std::shared_ptr<const DrawnPixels> kept = drawn_.Get();
  if (kept && kept->dib == dib_ && kept->alpha == alpha_) return kept;
  auto made = std::make_shared<DrawnPixels>();
  if (!zv::image::ToBgra(*this, &made->bgra)) return nullptr;
  if (made->bgra.size() > kKeptBgraBytes) {
    drawn_.Set(nullptr);
    return made;
  }
  made->dib = dib_;
  made->alpha = alpha_;
  drawn_.Set(made);
  return made;
}

long CxImage::Draw(HDC hdc, long x, long y, long cx, long cy, const RECT* pClipRect, bool bSmooth) const {
  if (!IsValid()) return 0;
  const LONG w = static_cast<LONG>(GetWidth()), h = static_cast<LONG>(GetHeight());
  if (cx < 0) cx = w;
  if (cy < 0) cy = h;
  Target t;
  if (!OpenTarget(hdc, x, y, cx, cy, pClipRect, &t)) return 0;
  if (cx == 0 || cy == 0) return 1;
  // Nothing of the picture lands on the bitmap: its pixels are not needed.
  if (t.area.left >= t.area.right || t.area.top >= t.area.bottom) return zv::image::SizeAllowed(w, h, 4) ? 1 : 0;
  const std::shared_ptr<const DrawnPixels> drawn = DrawnBgra();
  if (!drawn) return 0;
  const uint8_t* pixels = drawn->bgra.data();
  Scratch scratch;
  // Colour-keyed pixels become clear ones: they are left out, and smoothing
  // takes none of their colour into the pixels beside them.
  if (transIndex_ >= 0) {
    std::vector<uint8_t>& src = *scratch.get();
    src.assign(drawn->bgra.begin(), drawn->bgra.end());
    const RGBQUAD key = GetTransColor();
    const bool indexed = GetBpp() <= 8;
    for (LONG sy = 0; sy < h; ++sy)
      ClearKeyedRow(*this, sy, w, indexed, transIndex_, key, src.data() + static_cast<size_t>(sy) * w * 4);
    pixels = src.data();
  }
  const View v{pixels, w, h};
  const bool stretched = cx != w || cy != h;
  const bool blend = AlphaIsValid() || transIndex_ >= 0;
  zv::gdi::PixelTarget out(*t.bitmap, zv::gdi::MirrorsPixels(*t.dc));
  // The source column of each target column, the same on every row.
  std::vector<LONG> columns(static_cast<size_t>(t.area.right - t.area.left));
  NearestColumns(t.area.left, columns.size(), x, cx, w, columns.data());
  // The source columns and weights of a smoothed drawing, as Bilinear
  // finds them, the same on every row.
  const bool smooth = bSmooth && stretched;
  std::vector<LONG> left, right;
  std::vector<double> across;
  if (smooth) {
    left.resize(columns.size()), right.resize(columns.size()), across.resize(columns.size());
    for (LONG px = t.area.left; px < t.area.right; ++px) {
      const size_t col = static_cast<size_t>(px - t.area.left);
      const double fx = (static_cast<int64_t>(px - x) + 0.5) * w / cx - 0.5;
      const double x0 = std::floor(fx);
      const LONG ix = static_cast<LONG>(x0);
      across[col] = fx - x0;
      left[col] = std::clamp<LONG>(ix, 0, w - 1);
      right[col] = std::clamp<LONG>(ix + 1, 0, w - 1);
    }
  }
  RowJob j{&v, &t, &out, columns.data(), left.data(), right.data(), across.data(), x, y, cx, cy, w, h, smooth, blend,
           // A colour's value: its bytes blue, green, red on the usual bitmaps.
           out.UsualRgb32(), zv::gdi::MirrorsPixels(*t.dc), zv::gdi::DrawClip(*t.dc)};
  for (LONG py = t.area.top; py < t.area.bottom; ++py) DrawRow(j, py);
  return 1;
}

long CxImage::Draw2(HDC hdc, long x, long y, long cx, long cy) const {
  if (!IsValid()) return 0;
  const LONG w = static_cast<LONG>(GetWidth()), h = static_cast<LONG>(GetHeight());
  if (cx < 0) cx = w;
  if (cy < 0) cy = h;
  Target t;
  if (!OpenTarget(hdc, x, y, cx, cy, nullptr, &t)) return 0;
  if (cx == 0 || cy == 0) return 1;
  // Nothing of the picture lands on the bitmap: its pixels are not needed.
  if (t.area.left >= t.area.right || t.area.top >= t.area.bottom) return zv::image::SizeAllowed(w, h, 4) ? 1 : 0;
  const std::shared_ptr<const DrawnPixels> drawn = DrawnBgra();
  if (!drawn) return 0;
  const View v{drawn->bgra.data(), w, h};
  zv::gdi::PixelTarget out(*t.bitmap, zv::gdi::MirrorsPixels(*t.dc));
  std::vector<LONG> columns(static_cast<size_t>(t.area.right - t.area.left));
  NearestColumns(t.area.left, columns.size(), x, cx, w, columns.data());
  RowJob j{&v, &t, &out, columns.data(), nullptr, nullptr, nullptr, x, y, cx, cy, w, h, false, false, out.UsualRgb32(),
           false, zv::gdi::DrawClip(*t.dc)};
  for (LONG py = t.area.top; py < t.area.bottom; ++py) DrawRowPlain(j, py);
  return 1;
}
