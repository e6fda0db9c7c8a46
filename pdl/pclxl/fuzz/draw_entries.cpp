// Random well-formed drawing records through every drawing entry of the
// emitter: solid, hatch and pattern brushes, pens of any style, paths of
// any records (each with its end record), rectangle clips, source bitmaps
// and mixes and raster operations of any value, in grey and colour
// output, with the real render module or none. The stream must pass the
// reader's strict checks, and every image and pattern in it must rebuild
// from its blocks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "collecting_print_job.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/drawing/obj_region.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "rndrf/rndr.h"
#include "xl_bitmap_object.h"
#include "xl_content_check.h"
#include "xl_fuzz_input.h"

namespace {

// A 1- or 8-bit source bitmap of its own bits.
class SourceBitmap final : public xltest::MemoryBitmap {
 public:
  // The handle value 1 stands for no real bitmap object; it only makes hDib non-null, so it must
  // not reach a call that would use it as a handle.
  SourceBitmap(LONG w, LONG h, WORD bits) : MemoryBitmap(w, h, bits, 0x5A) { hDib = reinterpret_cast<HANDLE>(1); }
};

// Path data of the input's records, the last with the end flag, in the
// path object's 28.4 form.
std::unique_ptr<CObjPath> MakePath(xlfuzz::Input& in) {
  // Each record is a flags DWORD and a count DWORD, then count pairs of LONG coordinates, so a
  // record of n points takes 8 + 8 * n bytes.
  std::vector<BYTE> out;
  const int records = 1 + in.Byte() % 5;
  for (int i = 0; i < records; ++i) {
    const uint8_t kind = in.Byte();
    // The low three bits of kind pick the flags and the next three pick a shape that may replace
    // them. For example, kind 0x0B first gives 0x90, then (0x0B >> 3) % 8 is 1, so the record
    // becomes flags 0x08 with two points.
    DWORD flags = (kind & 1 ? 0x10 : 0) | (kind & 2 ? 0x80 : 0) | (kind & 4 ? 0x04 : 0);
    DWORD count = 1 + in.Byte() % 7;
    if ((kind >> 3) % 8 == 1) flags = 0x08, count = 2;
    // The shift gives 0x8000, 0x4000 or 0x2000, each with five points.
    if ((kind >> 3) % 8 == 2) flags = 0x8000 >> (in.Byte() % 3), count = 5;
    // This comes after the shape choices because they assign flags outright and would wipe an end
    // flag set earlier.
    if (i == records - 1) flags |= 0x100;
    const DWORD head[2] = {flags, count};
    const BYTE* p = reinterpret_cast<const BYTE*>(head);
    out.insert(out.end(), p, p + sizeof(head));
    for (DWORD k = 0; k < 2 * count; ++k) {
      // A shift by four turns whole units into 28.4: 3 becomes 48 and -1 becomes -16. It goes
      // through uint32_t so that negative or large coordinates wrap, losing their top four bits,
      // instead of overflowing a signed value.
      const LONG v = static_cast<LONG>(static_cast<uint32_t>(in.Coordinate()) << 4);
      p = reinterpret_cast<const BYTE*>(&v);
      out.insert(out.end(), p, p + sizeof(v));
    }
  }
  auto path = std::make_unique<CObjPath>();
  path->SetData(static_cast<DWORD>(out.size()), 0, 0, out.data(), true);
  return path;
}

// Owns every object made for the run, because the events carry only raw pointers. The unique_ptr
// elements keep those addresses valid when a vector grows, and nothing is released before the page
// is closed and checked.
struct Objects {
  std::vector<std::unique_ptr<CObjBrush>> brushes;
  std::vector<std::unique_ptr<CObjPath>> paths;
  std::vector<std::unique_ptr<CObjRegion>> regions;
  std::vector<std::unique_ptr<CObjPen>> pens;
  std::vector<std::unique_ptr<SourceBitmap>> bitmaps;
};

// Returns null for kind 0, otherwise a brush owned by o. Kinds 1 to 3 are solid, hatched and
// pattern; kind 4 takes a style from 0 to 255, whether or not such a style exists. Hatch numbers
// run from 0 to 6, one past the last of the six GDI hatch styles.
CApiObjBrush* MakeBrush(xlfuzz::Input& in, CApiPrintJob* pJob, Objects& o) {
  const uint8_t kind = in.Byte() % 5;
  if (kind == 0) return nullptr;
  auto b = std::make_unique<CObjBrush>(pJob);
  if (kind == 1) {
    *b->GetLogBrush() = LOGBRUSH{BS_SOLID, in.Dword() & 0xFFFFFF, 0};
  } else if (kind == 2) {
    *b->GetLogBrush() = LOGBRUSH{BS_HATCHED, in.Dword() & 0xFFFFFF, static_cast<ULONG_PTR>(in.Byte() % 7)};
    b->SetBackColor(in.Dword() & 0xFFFFFF);
  } else if (kind == 3) {
    const WORD depths[6] = {1, 4, 8, 16, 24, 32};
    const WORD bits = depths[in.Byte() % 6];
    const LONG w = 1 + in.Byte() % 16;
    const LONG h = 1 + in.Byte() % 16;
    // When no DIB is made, the brush is still used, as it was constructed. The fill lengths come
    // from the header that was made, and the colour table is filled only if the brush has one.
    if (BITMAPINFOHEADER* hdr = b->CreatePatternDIB(w, h, bits, 1, DIB_RGB_COLORS)) {
      auto* bytes = static_cast<BYTE*>(b->GetPatternBits());
      for (DWORD i = 0; i < hdr->biSizeImage; ++i) bytes[i] = in.Byte();
      if (auto* table = static_cast<BYTE*>(b->GetPatternColorTable()))
        for (DWORD i = 0; i < 4 * hdr->biClrUsed; ++i) table[i] = in.Byte();
    }
  } else {
    *b->GetLogBrush() = LOGBRUSH{in.Byte(), in.Dword(), 0};
  }
  o.brushes.push_back(std::move(b));
  return o.brushes.back().get();
}

// Gives no clip for about a third of the byte values. The four edges are independent, so a
// rectangle may be empty or have left beyond right.
CApiObjRegion* MakeClip(xlfuzz::Input& in, Objects& o) {
  if (in.Byte() % 3 == 0) return nullptr;
  auto r = std::make_unique<CObjRegion>();
  const RECT rc{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
  r->SetRects(&rc, 0, nullptr);
  o.regions.push_back(std::move(r));
  return o.regions.back().get();
}

CObjPen* MakePen(xlfuzz::Input& in, Objects& o) {
  if (in.Byte() % 8 == 0) return nullptr;
  auto p = std::make_unique<CObjPen>();
  p->SetStyle(in.Dword() & 0x3FFFFF, 0);
  p->SetWidth(in.Byte() % 8);
  p->SetColorAndTarget(in.Dword() & 0xFFFFFF, nullptr);
  // All four bytes are read even if no custom style is set, and the count of 1 to 4 passed below
  // stays within this array. An entry may be zero.
  DWORD styles[4] = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
  if (in.Byte() & 1) p->SetStylesInt(styles, 1 + in.Byte() % 4, true);
  o.pens.push_back(std::move(p));
  return o.pens.back().get();
}

SourceBitmap* MakeBitmap(xlfuzz::Input& in, Objects& o) {
  if (in.Byte() % 3 == 0) return nullptr;
  o.bitmaps.push_back(std::make_unique<SourceBitmap>(1 + in.Byte() % 32, 1 + in.Byte() % 32, in.Byte() & 1 ? 8 : 1));
  return o.bitmaps.back().get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xlfuzz::Input in(data, size);
  CCollectingPrintJob job;
  // Declared after job and before pdl, so pdl is destroyed while the render module and the job it
  // was given still exist.
  CRndrF render;
  const uint8_t setup = in.Byte();
  if (setup & 1) {
    render.SetPrintJob(&job);
    job.pRender = &render;
  }
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  pdl.m_nColorMode = (setup & 2) ? 2 : 1;
  CPclXLPrinter& w = *pdl.Writer();
  xlfuzz::OpenPage(w, job.output);

  Objects o;
  int steps = 0;
  // The counter is raised before the test, so at most 31 entries are drawn however long the input
  // is.
  while (!in.Empty() && ++steps < 32) {
    const uint8_t entry = in.Byte() % 10;
    // GDI binary mixes run from 1 to 16, so the range 0 to 17 also covers the value just outside
    // each end.
    const DWORD fore = in.Byte() % 18;
    const DWORD back = in.Byte() % 18;
    // Read before the switch, so every entry uses the same leading bytes, including entries that
    // have no bounds field.
    const RECT bounds{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
    switch (entry) {
      case 0: {
        BitBltEvent e{};
        e.pSource = MakeBitmap(in, o);
        e.pBrush = MakeBrush(in, &job, o);
        e.pClip = MakeClip(in, o);
        e.lDstLeft = in.Coordinate();
        e.lDstTop = in.Coordinate();
        e.lDstWidth = in.Coordinate();
        e.lDstHeight = in.Coordinate();
        e.ptSource = {static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte())};
        // The index of a ternary raster operation sits in bits 16 to 23: a byte of 0xCC gives
        // 0x00CC0000, the index part of SRCCOPY. The low word stays zero.
        e.dwForeRop = static_cast<DWORD>(in.Byte()) << 16;
        e.dwBackRop = static_cast<DWORD>(in.Byte()) << 16;
        e.dwFlags = in.Byte() & 1;
        pdl.EmitBitBlt(1, &e);
        break;
      }
      case 1: {
        StretchBltEvent e{};
        e.pSource = MakeBitmap(in, o);
        e.pBrush = MakeBrush(in, &job, o);
        e.pClip = MakeClip(in, o);
        // Source origin and size are signed bytes, from -128 to 127, so the source can be empty,
        // mirrored or outside a bitmap of at most 32 by 32.
        e.lSrcLeft = static_cast<int8_t>(in.Byte());
        e.lSrcTop = static_cast<int8_t>(in.Byte());
        e.lSrcWidth = static_cast<int8_t>(in.Byte());
        e.lSrcHeight = static_cast<int8_t>(in.Byte());
        e.lDstLeft = in.Coordinate();
        e.lDstTop = in.Coordinate();
        e.lDstWidth = in.Coordinate();
        e.lDstHeight = in.Coordinate();
        e.dwForeRop = static_cast<DWORD>(in.Byte()) << 16;
        e.dwFlags = in.Byte() & 1;
        // This is a member of pdl, not of the event, so the value stays set for later entries
        // until another stretch changes it.
        pdl.m_bDeviceSpaceC = in.Byte() & 1;
        pdl.EmitStretchBlt(1, &e, 0);
        break;
      }
      case 2: {
        // A brace list is evaluated left to right, so the clip takes its input bytes before the
        // brush; reordering the fields changes what a saved input draws.
        PatBltEvent e{nullptr, MakeClip(in, o), MakeBrush(in, &job, o), bounds, fore, back};
        pdl.EmitPatBlt(1, &e);
        break;
      }
      case 3: {
        LineToEvent e{};
        e.pClip = MakeClip(in, o);
        e.pBrush = MakeBrush(in, &job, o);
        e.dwMix = fore;
        e.ptStart = {in.Coordinate(), in.Coordinate()};
        e.ptEnd = {in.Coordinate(), in.Coordinate()};
        e.dwPointCount = 2;
        // With a count of two, pPoints relies on ptEnd directly following ptStart in LineToEvent.
        // When it is null the count remains two.
        e.pPoints = (in.Byte() & 1) ? &e.ptStart : nullptr;
        pdl.EmitLineTo(1, &e);
        break;
      }
      case 4: {
        // There may be no rectangles at all, in which case the event has a count of zero and
        // data() may be null.
        std::vector<RECT> rects(in.Byte() % 6);
        for (RECT& r : rects) r = {in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
        FillRectEvent e{nullptr, MakeBrush(in, &job, o), MakeClip(in, o), bounds, rects.data(),
                        static_cast<DWORD>(rects.size()), 0};
        pdl.EmitFillRect(1, &e);
        break;
      }
      case 5:
      case 9: {
        // The path is stored first so that back() in the event names this one. Unlike the brush
        // and clip, it is never null.
        o.paths.push_back(MakePath(in));
        FillPathEvent e{nullptr, MakeBrush(in, &job, o), MakeClip(in, o), o.paths.back().get(), bounds, fore, back,
                        0x200u | (in.Byte() & 3), 0};
        // Entries 5 and 9 build the same event and differ only in the emitter call that receives
        // it.
        if (entry == 5) pdl.EmitFillPath(1, &e);
        else pdl.EmitScanLines(1, &e);
        break;
      }
      case 6: {
        o.paths.push_back(MakePath(in));
        StrokePathEvent e{nullptr, MakeClip(in, o), o.paths.back().get(), MakePen(in, o), bounds,
                          static_cast<FLOAT>(in.Byte()), fore, back, 0};
        pdl.EmitStrokePath(1, &e);
        break;
      }
      case 7: {
        o.paths.push_back(MakePath(in));
        StrokeAndFillPathEvent e{nullptr, MakeBrush(in, &job, o), MakeClip(in, o), o.paths.back().get(),
                                 MakePen(in, o), bounds, static_cast<FLOAT>(in.Byte()), fore, back,
                                 0x200u | (in.Byte() & 3)};
        pdl.EmitStrokeAndFillPath(1, &e);
        break;
      }
      // Only entry 8 arrives here, since 9 shares the case of 5. The event has no font or text;
      // just the background brush, rectangle and mix are set.
      default: {
        RECT opaque{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
        TextOutEvent e{};
        e.pBackBrush = MakeBrush(in, &job, o);
        e.prcOpaque = (in.Byte() & 1) ? &opaque : nullptr;
        e.dwBackMix = back;
        pdl.SendTextRectFill(&e);
        break;
      }
    }
  }
  // Reached even when no entry was drawn, so an empty page is checked as well.
  xlfuzz::ClosePage(w);
  xlfuzz::CheckContent(job.output);
  return 0;
}
