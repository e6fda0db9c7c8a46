// The PCL5 drawing tests of either module: an emitter on a test job at 600
// dpi with the real renderer, a page started, and the commands a drawing
// step writes as the decoder lists them; the page bitmaps the decoder draws.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_region.h"
#include "pcl5_doc_fixture.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "rndrf/rndr.h"

namespace pcl5draw {

template <typename Emitter>
class DrawFixtureOf : public pcl5doc::DocFixture<Emitter> {
 public:
  using Base = pcl5doc::DocFixture<Emitter>;
  using Base::image;
  using Base::job;
  using Base::pdl;
  using Base::Bind;

  CRndrF render;
  size_t qualityAt = 0;
  size_t sizeAt = 0;

  void SetUp() override {
    Base::SetUp();
    // 600 x 600 dpi quality; Letter, 5100 x 6600 dots upright, 6600 x 5100 turned.
    qualityAt = image.Add(MD_SECTION_RESOLUTION, 0, 32);
    image.template Put<WORD>(qualityAt + 14, 600);
    image.template Put<WORD>(qualityAt + 16, 600);
    sizeAt = image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    image.template Put<WORD>(sizeAt + 16, 2);
    image.template Put<WORD>(sizeAt + 32, 5100);
    image.template Put<WORD>(sizeAt + 34, 6600);
    image.template Put<WORD>(sizeAt + 40, 6600);
    image.template Put<WORD>(sizeAt + 42, 5100);
  }
  // Binds the job and renderer and starts a page: what follows is drawing.
  void Open() {
    Bind();
    render.SetPrintJob(&job);
    job.pRender = &render;
    pdl.SetPrintJob(&job);
    pdl.EmitStartDoc(1);
    pdl.EmitStartPage(1, pcl5doc::Page(1));
    Flush();
    mark = job.output.size();
  }
  void Flush() {
    CPcl5Writer& w = pdl.Writer();
    if (w.InHpglMode()) w.EndHpglCommand();
    w.FlushTerminator();
    w.FlushBuffer();
  }
  // The decoder's lines of what the step wrote (the stream must decode
  // strictly up to there).
  std::string Step(const std::function<void()>& draw) {
    Flush();
    const size_t from = job.output.size();
    draw();
    Flush();
    const size_t to = job.output.size();
    return LinesBetween(from, to);
  }
  std::string LinesBetween(size_t from, size_t to) {
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    std::istringstream all(pcl5dec::Listing(r));
    std::string line, out;
    for (size_t i = 0; i < r.items.size() && std::getline(all, line); ++i)
      if (r.items[i].offset >= from && r.items[i].offset < to) out += line + "\n";
    return out;
  }
  // A source-copy bit-block transfer of src into target at (x, y), w by h,
  // under the clip, through the mask, from the source point sp; the
  // decoder's lines of what it wrote.
  std::string CopyBlt(CApiObjBitmap* target, CApiObjBitmap* src, LONG x, LONG y, LONG w, LONG h,
                      CApiObjRegion* clip = nullptr, CApiObjBitmap* mask = nullptr, POINT sp = {0, 0}) {
    constexpr DWORD kSrcCopyRop = 0x00CC0020;
    BitBltEvent e{};
    e.pTarget = target;
    e.pSource = src;
    e.pMask = mask;
    e.pClip = clip;
    e.lDstLeft = x;
    e.lDstTop = y;
    e.lDstWidth = w;
    e.lDstHeight = h;
    e.ptSource = sp;
    e.dwForeRop = kSrcCopyRop;
    e.dwBackRop = kSrcCopyRop;
    CApiPDL* api = &pdl;
    return Step([&] { api->EmitBitBlt(1, &e); });
  }
  // The raster images of the whole stream so far (it must decode strictly).
  std::vector<pcl5dec::Raster> Rasters() {
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    return r.rasters;
  }
  // Ends the page and the job; the page bitmaps of the whole stream.
  std::vector<pcl5dec::PageBitmap> Pages() {
    pdl.EmitEndPage(1, 0);
    pdl.EmitEndDoc(1);
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    std::vector<pcl5dec::PageBitmap> pages;
    std::string why;
    // The drawing surface pixel for pixel: the picture frame's view.
    pcl5dec::RenderOptions frameView;
    frameView.view = pcl5dec::RenderOptions::View::kFrame;
    EXPECT_TRUE(pcl5dec::RenderPages(r, job.output, &pages, &why, frameView)) << why;
    return pages;
  }
  size_t mark = 0;
};

// A solid brush of the colour.
inline CObjBrush* Solid(CObjBrush& b, COLORREF c) {
  *b.GetLogBrush() = LOGBRUSH{0, c, 0};
  return &b;
}

// A closed box path.
struct BoxPath {
  CObjPath path;
  BoxPath(INT x0, INT y0, INT x1, INT y1) {
    const DWORD flags = 0x10 | 0x80 | 0x100, n = 4;
    const INT pts[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    std::vector<BYTE> bytes(8 + sizeof pts);
    std::memcpy(&bytes[0], &flags, 4);
    std::memcpy(&bytes[4], &n, 4);
    std::memcpy(&bytes[8], pts, sizeof pts);
    EXPECT_TRUE(path.SetData(static_cast<DWORD>(bytes.size()), 0, 0, bytes.data(), true));
  }
};

inline bool Inked(const pcl5dec::PageBitmap& page, long x, long y) {
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) return false;
  const uint8_t* p = page.Pixel(x, y);
  return p[0] != 255 || p[1] != 255 || p[2] != 255;
}

}  // namespace pcl5draw
