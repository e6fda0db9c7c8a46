// Random sequences of the ten drawing calls of the renderer on small 8-bit
// and 24-bit bands: random operand bitmaps of every depth, brushes, masks,
// clip regions, paths, rectangles, raster operations and mixes.
//
// Input: band depth, width and height, then calls of one opcode byte each
// followed by the bytes its arguments are taken from (missing bytes read as
// 0).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fake_print_job.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/drawing/obj_region.h"
#include "platform/wingdi.h"
#include "rndr_image/fast_paths.h"
#include "rndrf/rndr.h"

namespace {

// Turns the fuzzer's bytes into one band bitmap and up to 16 drawing calls on it. The reader hands
// out the bytes one after another, and the builders below take from it what they need for bitmaps,
// brushes, clip regions and paths. Operands are made afresh for each call, while the band and the
// renderer live through all calls of an input, so later calls draw on what earlier ones left. The
// bitmaps are attached to one static job that outlives the inputs. The fast path switch is global
// and is put back at the end.
class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Done() const { return at_ >= n_; }
  uint8_t Byte() { return at_ < n_ ? p_[at_++] : 0; }
  // Both ends are included: Small(1, 40) maps byte 45 to 1 + 45 % 40 = 6. One byte is read, so a
  // range wider than 256 values would not be covered.
  int32_t Small(int lo, int hi) { return lo + static_cast<int32_t>(Byte() % (hi - lo + 1)); }
  // Lowest byte first: 01 02 00 00 gives 0x0201, or 513.
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
  }
  // Mostly small coordinates, now and then extreme ones.
  int32_t Coord() {
    const uint8_t k = Byte();
    // Gives -20 to 59, around and just outside bands of at most 40 by 20; byte 100 gives 100 % 80
    // - 20 = 0. The 16 values from 240 up take four more bytes as a full 32-bit number.
    if (k < 240) return static_cast<int32_t>(k % 80) - 20;
    return static_cast<int32_t>(Word());
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

// Built on first use and kept between inputs. The job is declared after the renderer, so it is
// destroyed first and its pointer never outlives the target.
CFakePrintJob& Job() {
  static CRndrF render;
  static CFakePrintJob job;
  job.pRender = &render;
  return job;
}

std::unique_ptr<CObjBitmap> NewBitmap(Input& in, LONG w, LONG h, WORD bpp, DWORD compression) {
  auto b = std::make_unique<CObjBitmap>();
  b->AttachJob(&Job(), 0);
  b->ResetFormat(w, h, bpp, 1);
  b->GetBitmapInfo()->biSize = sizeof(BITMAPINFOHEADER);
  b->GetBitmapInfo()->biCompression = compression;
  b->CreateDIB(nullptr);
  // Without bits the filling is skipped, but the bitmap is still returned and used as an operand.
  if (auto* bits = static_cast<BYTE*>(b->GetBits())) {
    // A negative height means rows stored from the top down, so the size is computed from its
    // absolute value.
    const size_t n = static_cast<size_t>(b->GetStride()) * static_cast<size_t>(h < 0 ? -h : h);
    for (size_t i = 0; i < n; ++i) bits[i] = in.Byte();
  }
  RGBQUAD* t = b->GetColorTable();
  for (int i = 0; i < 4; ++i) t[i] = RGBQUAD{in.Byte(), in.Byte(), in.Byte(), 0};
  return b;
}

// One byte decides most of it: a multiple of 4 means no bitmap, bits 2 to 4 pick the depth, bit 6
// asks for bit fields and otherwise bit 7 for RLE8. Byte 0x4D gives depth index 3, 8 bits, with
// bit fields. Depth and compression are not matched to each other, so odd pairs occur.
std::unique_ptr<CObjBitmap> Operand(Input& in) {
  static constexpr WORD kDepths[] = {1, 2, 4, 8, 16, 24, 32, 0};
  const uint8_t k = in.Byte();
  if (k % 4 == 0) return nullptr;
  const WORD bpp = kDepths[(k >> 2) % 8];
  const DWORD compression = (k & 0x40) ? BI_BITFIELDS : ((k & 0x80) ? BI_RLE8 : BI_RGB);
  const LONG w = in.Small(1, 12), h = in.Small(-6, 6);
  return NewBitmap(in, w, h ? h : 1, bpp, compression);
}

// 0 gives no brush, 1 a solid one, 2 a hatched one, 3 a one-bit pattern and 4 a 24-bit pattern.
std::unique_ptr<CObjBrush> Brush(Input& in) {
  const uint8_t k = in.Byte() % 5;
  if (k == 0) return nullptr;
  auto b = std::make_unique<CObjBrush>(nullptr);
  if (k == 1) {
    *b->GetLogBrush() = LOGBRUSH{BS_SOLID, in.Word() & 0xFFFFFF, 0};
  } else if (k == 2) {
    *b->GetLogBrush() = LOGBRUSH{BS_HATCHED, in.Word() & 0xFFFFFF, static_cast<ULONG_PTR>(in.Byte() % 8)};
  } else {
    const WORD bpp = (k == 3) ? 1 : 24;
    BITMAPINFOHEADER* h = b->CreatePatternDIB(in.Small(1, 9), in.Small(1, 9), bpp, 1, in.Byte() % 2);
    if (h) {
      auto* bits = static_cast<BYTE*>(b->GetPatternBits());
      // Bounded by the size in the header that the call returned, so the filling follows the
      // format really made.
      for (DWORD i = 0; i < h->biSizeImage; ++i) bits[i] = in.Byte();
    }
  }
  b->SetOrigin(in.Coord(), in.Coord());
  return b;
}

// Builds path data as little-endian 32-bit values: for each polygon a flag word, the point count,
// then x and y of each point. One polygon of two points takes 8 + 16 = 24 bytes.
std::vector<BYTE> Polygons(Input& in) {
  std::vector<BYTE> data;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  const int polygons = in.Small(1, 3);
  for (int p = 0; p < polygons; ++p) {
    const int points = in.Small(1, 6);
    // 0x90 for each polygon, and 0x190 for the last one.
    put(0x10 | 0x80 | (p + 1 == polygons ? 0x100 : 0));
    put(static_cast<uint32_t>(points));
    for (int i = 0; i < points; ++i) {
      put(static_cast<uint32_t>(in.Coord()));
      put(static_cast<uint32_t>(in.Coord()));
    }
  }
  return data;
}

std::unique_ptr<CObjRegion> Clip(Input& in) {
  const uint8_t k = in.Byte() % 4;
  if (k == 0) return nullptr;
  auto r = std::make_unique<CObjRegion>();
  if (k == 1) {
    // Corners are taken as they come, so a rectangle may be empty or have its left side right of
    // its right side.
    RECT rc{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
    r->SetRects(&rc, 0, nullptr);
  } else if (k == 2) {
    RECT rects[3];
    for (RECT& rc : rects) rc = RECT{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
    // The bounds are read independently and need not enclose the rectangles.
    RECT bounds{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
    r->SetRects(&bounds, in.Small(1, 3), rects);
  } else {
    std::vector<BYTE> data = Polygons(in);
    r->SetPath(static_cast<DWORD>(data.size()), 0, 0, data.data());
  }
  return r;
}

// A braced list is evaluated from left to right, so the four reads happen in a fixed order.
RECT Rect(Input& in) { return RECT{in.Coord(), in.Coord(), in.Coord(), in.Coord()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const WORD bpp = (in.Byte() & 1) ? 24 : 8;
  const LONG w = in.Small(1, 40);
  const LONG h = in.Small(-20, 20);
  auto band = NewBitmap(in, w, h ? h : 1, bpp, BI_RGB);
  CRndrF r;
  r.SetPatternScale(static_cast<WORD>(in.Byte() % 5));
  rndr::SetFastPaths(in.Byte() & 1);
  for (int calls = 0; calls < 16 && !in.Done(); ++calls) {
    const uint8_t op = in.Byte() % 10;
    // All four operands are built before the switch, even for calls that don't use them, so the
    // bytes after an opcode have the same layout for each call.
    auto source = Operand(in);
    auto mask = Operand(in);
    auto brush = Brush(in);
    auto clip = Clip(in);
    // A multiple of 16 draws into the source bitmap itself, which tests overlapping source and
    // target. The target is null when there is no source.
    CObjBitmap* target = (in.Byte() % 16) ? band.get() : source.get();
    const DWORD fore = in.Word(), back = in.Word();
    switch (op) {
      case 0: {
        BitBltEvent e{target, source.get(), mask.get(), brush.get(), clip.get(), in.Coord(), in.Coord(),
                      in.Coord(), in.Coord(), POINT{in.Coord(), in.Coord()}, POINT{in.Coord(), in.Coord()},
                      fore, back, in.Byte() & 1u, 0};
        r.RenderBitBlt(&e, 0);
        break;
      }
      case 1: {
        // The remainder keeps the mixes within 0 to 17, whereas the bitmap calls get raster
        // operations from the whole 32-bit range.
        PatBltEvent e{target, clip.get(), brush.get(), Rect(in), fore % 18, back % 18};
        r.RenderPatBlt(&e);
        break;
      }
      case 2: {
        StretchBltEvent e{};
        e.pSource = source.get();
        e.pTarget = target;
        e.pMask = mask.get();
        e.pBrush = brush.get();
        e.pClip = clip.get();
        e.lSrcLeft = in.Coord();
        e.lSrcTop = in.Coord();
        e.lSrcWidth = in.Coord();
        e.lSrcHeight = in.Coord();
        e.lDstLeft = in.Coord();
        e.lDstTop = in.Coord();
        e.lDstWidth = in.Coord();
        e.lDstHeight = in.Coord();
        e.ptMask = POINT{in.Coord(), in.Coord()};
        e.dwForeRop = fore;
        e.dwBackRop = back;
        e.dwFlags = in.Byte() & 1u;
        r.RenderStretchBlt(&e, 0);
        break;
      }
      case 3: {
        POINT pts[2] = {{in.Coord(), in.Coord()}, {in.Coord(), in.Coord()}};
        // The same two points go in twice, as the point list and as the start and end of the line.
        LineToEvent e{target, clip.get(), brush.get(), Rect(in), 2, 0, pts, fore % 18, pts[0], pts[1], 0};
        r.RenderLineTo(&e);
        break;
      }
      case 4: {
        TextOutEvent e{};
        e.pTarget = target;
        e.pClip = clip.get();
        e.pForeBrush = brush.get();
        r.RenderTextOut(&e);
        break;
      }
      case 5: {
        RECT rects[4];
        for (RECT& rc : rects) rc = Rect(in);
        // The count runs from 0 to 4 and so never exceeds the array.
        FillRectEvent e{target, brush.get(), clip.get(), Rect(in), rects, static_cast<DWORD>(in.Small(0, 4)), 0};
        r.RenderFillRect(&e);
        break;
      }
      case 6:
      case 9: {
        std::vector<BYTE> pathData = Polygons(in);
        CObjPath path;
        path.SetData(static_cast<DWORD>(pathData.size()), 0, 0, pathData.data(), true);
        // Opcodes 6 and 9 share this event and differ only in the method that receives it.
        FillPathEvent e{target, brush.get(), clip.get(), &path, Rect(in), fore % 18, back % 18, in.Word(), 0};
        if (op == 6)
          r.RenderFillPath(&e);
        else
          r.RenderScanLines(&e);
        break;
      }
      case 7: {
        std::vector<BYTE> pathData = Polygons(in);
        CObjPath path;
        path.SetData(static_cast<DWORD>(pathData.size()), 0, in.Byte() & 1 ? 0x200 : 0, pathData.data(), true);
        CObjPen pen;
        DWORD styles[4] = {in.Word(), in.Byte(), in.Byte(), in.Byte()};
        // Passes 0 to 4 of the four style lengths; the first can be any 32-bit value, the others
        // at most 255.
        pen.SetStylesInt(styles, in.Byte() % 5, true);
        pen.SetColor(in.Word() & 0xFFFFFF, nullptr);
        // Wide pens: geometric or cosmetic, with any end cap and join.
        const BYTE kind = in.Byte();
        // Bits 0 and 1 go to the end cap field and bits 2 and 3 to the join field. Kind 0x86 gives
        // a geometric pen with cap 0x200 and join 0x1000; the value 3 names no defined cap or
        // join.
        pen.SetStyle((kind & 0x80 ? PS_GEOMETRIC : PS_COSMETIC) | PS_USERSTYLE | ((kind & 0x3u) << 8) |
                         (((kind >> 2) & 0x3u) << 12),
                     0);
        // Bit 6 allows any 32-bit width; otherwise the width stays within 0 to 39.
        pen.SetWidth(kind & 0x40 ? in.Word() : in.Byte() % 40);
        StrokePathEvent e{target, clip.get(), &path, &pen, Rect(in), static_cast<FLOAT>(in.Byte() % 12), fore % 18,
                          back % 18, 0};
        r.RenderStrokePath(&e);
        break;
      }
      default: {
        StrokeAndFillPathEvent e{};
        e.pTarget = target;
        e.pFillBrush = brush.get();
        r.RenderStrokeAndFillPath(&e);
        break;
      }
    }
  }
  // The switch outlives this call and the fuzzer runs many inputs in one process, so it goes back
  // to on.
  rndr::SetFastPaths(true);
  return 0;
}
