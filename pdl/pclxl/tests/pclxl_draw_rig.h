// A PCL XL emitter with the real render module on a test job, an open page,
// drawing objects made for the test (brushes, pens, paths, regions,
// bitmaps) and the page's operators read back through the decoder.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/drawing/obj_region.h"
#include "pclxl_emitter_rig.h"
#include "rndrf/rndr.h"
#include "xl_bitmap_object.h"
#include "xl_block_objects.h"

namespace xltest {

// A 1-bit bitmap whose rows (stored bottom-up) the test sets.
class CRowsBitmap final : public MemoryBitmap {
 public:
  CRowsBitmap(LONG w, LONG h, WORD bits = 1) : MemoryBitmap(w, h, bits) {
    colors[0] = {0, 0, 0, 0};
    colors[1] = {255, 255, 255, 0};
    hDib = reinterpret_cast<HANDLE>(1);
  }
};

// Path data records (flags, integer points) in the path object's 28.4
// fixed form.
struct PathRec {
  DWORD flags;
  std::vector<INT> xy;
};

inline std::unique_ptr<CObjPath> MakePath(const std::vector<PathRec>& recs) {
  std::vector<BYTE> out;
  for (const PathRec& r : recs) {
    const DWORD head[2] = {r.flags, static_cast<DWORD>(r.xy.size() / 2)};
    const BYTE* p = reinterpret_cast<const BYTE*>(head);
    out.insert(out.end(), p, p + sizeof(head));
    for (INT v : r.xy) {
      const INT fixed = v * 16;
      p = reinterpret_cast<const BYTE*>(&fixed);
      out.insert(out.end(), p, p + sizeof(fixed));
    }
  }
  auto path = std::make_unique<CObjPath>();
  path->SetData(static_cast<DWORD>(out.size()), 0, kPathFixedPoint, out.data(), true);
  return path;
}

// A closed rectangle outline of four points.
inline std::unique_ptr<CObjPath> BoxPath(INT l, INT t, INT r, INT b) {
  return MakePath({{0x10 | 0x80 | 0x100, {l, t, r, t, r, b, l, b}}});
}

inline std::unique_ptr<CObjRegion> RectClip(RECT r) {
  auto p = std::make_unique<CObjRegion>();
  p->SetRects(&r, 0, nullptr);
  return p;
}

// A brush of the job: solid, hatch (index) or a pattern bitmap.
inline std::unique_ptr<CObjBrush> SolidBrush(CApiPrintJob* pJob, COLORREF color) {
  auto b = std::make_unique<CObjBrush>(pJob);
  *b->GetLogBrush() = LOGBRUSH{BS_SOLID, color, 0};
  return b;
}
inline std::unique_ptr<CObjBrush> HatchBrush(CApiPrintJob* pJob, COLORREF color, ULONG_PTR index,
                                             COLORREF back = 0xFFFFFF) {
  auto b = std::make_unique<CObjBrush>(pJob);
  *b->GetLogBrush() = LOGBRUSH{BS_HATCHED, color, index};
  b->SetBackColor(back);
  return b;
}
// A pattern brush of w x h pixels and the given depth; table entries (as
// the brush keeps them) and rows (top row first, each of the bitmap's
// stride) set by the test.
inline std::unique_ptr<CObjBrush> PatternBrush(CApiPrintJob* pJob, LONG w, LONG h, WORD bits,
                                               const std::vector<DWORD>& table,
                                               const std::vector<std::vector<BYTE>>& rowsTopFirst) {
  auto b = std::make_unique<CObjBrush>(pJob);
  BITMAPINFOHEADER* hdr = b->CreatePatternDIB(w, h, bits, 1, DIB_RGB_COLORS);
  if (!hdr) return b;
  if (!table.empty()) std::memcpy(b->GetPatternColorTable(), table.data(), 4 * std::min<size_t>(table.size(), hdr->biClrUsed));
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  auto* bitsOut = static_cast<BYTE*>(b->GetPatternBits());
  for (size_t k = 0; k < rowsTopFirst.size() && k < static_cast<size_t>(h); ++k)
    std::memcpy(bitsOut + stride * (static_cast<size_t>(h) - 1 - k), rowsTopFirst[k].data(),
                std::min(stride, rowsTopFirst[k].size()));
  return b;
}

struct DrawRig : EmitterRig {
  CRndrF render;
  explicit DrawRig(bool bRender = true, BYTE bColorMode = 1) {
    if (bRender) {
      render.SetPrintJob(&job);
      job.pRender = &render;
      pdl.SetPrintJob(&job);
    }
    pdl.m_nColorMode = bColorMode;
    OpenPage();
  }
  // The operator lines between BeginPage and EndPage; the stream must
  // decode strictly.
  std::string PageOps() {
    const std::string all = OperatorLines(Close());
    const size_t begin = all.find("BeginPage");
    const size_t first = all.find('\n', begin) + 1;
    const size_t end = all.rfind("EndPage");
    return begin == std::string::npos || end == std::string::npos ? all : all.substr(first, end - first);
  }
};

// The number of times a text occurs.
inline size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

}  // namespace xltest
