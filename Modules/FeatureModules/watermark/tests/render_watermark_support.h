// The recording side of the render-time watermark's tests and fuzz
// target: a job that makes the real drawing objects, and PDL and render
// modules that record the fills and stretches they are handed.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_region.h"
#include "framework/pdl_module_api.h"

namespace wmtest {

// One recorded fill: the figures' points in device units, and the brush.
struct Fill {
  // One entry per figure: flags[i] belongs to figures[i], as both are pushed once for each path
  // record.
  std::vector<DWORD> flags;
  std::vector<std::vector<POINT>> figures;
  COLORREF color = 0;
  DWORD foreMix = 0, backMix = 0, options = 0;
  RECT bounds{}, clip{};
  // Stays empty for a solid brush, and for a pattern whose bits are null or take fewer than 32
  // bytes.
  std::vector<DWORD> patternRows;
  DWORD patternColor0 = 0;
  bool bPatternBrush = false;
};

// Walks the path data as a run of records, each 4 bytes of flags, 4 bytes of point count and 8
// bytes a point, and copies what it finds by value. The Fill therefore keeps no pointer into the
// event and can be read after the path, brush and region are gone. The event's path, brush and
// clip must not be null.
inline Fill RecordFill(const FillPathEvent* e) {
  Fill f;
  BYTE* p = e->pPath->GetPathData();
  const DWORD cb = e->pPath->GetDataSize();
  // A record needs its 8-byte header inside the data. Null data gives a fill without figures.
  for (DWORD at = 0; p && at + 8 <= cb;) {
    DWORD flags = 0, n = 0;
    std::memcpy(&flags, p + at, 4);
    std::memcpy(&n, p + at + 4, 4);
    std::vector<POINT> fig;
    // The end of each point is tested against the data as well as the count. A square takes 8 + 4
    // * 8 = 40 bytes, so with cb at 40 the fourth point just fits; a count of 5 would still give
    // four points.
    for (DWORD i = 0; i < n && at + 8 + 8 * (i + 1) <= cb; ++i) {
      int32_t xy[2];
      std::memcpy(xy, p + at + 8 + 8 * i, 8);
      fig.push_back(POINT{xy[0], xy[1]});
    }
    f.flags.push_back(flags);
    f.figures.push_back(fig);
    at += 8 + 8 * n;
    // Bit 0x100 marks the last record: 0x1B0 ends the walk, 0xB0 goes on to the next header.
    if (flags & 0x100) break;
  }
  f.color = e->pBrush->GetLogBrush()->lbColor;
  f.foreMix = e->dwForeMix;
  f.backMix = e->dwBackMix;
  f.options = e->dwFillOptions;
  f.bounds = e->rcBounds;
  e->pClip->GetBounds(&f.clip);
  if (const BITMAPINFOHEADER* pDib = e->pBrush->GetPatternDIB()) {
    f.bPatternBrush = true;
    const auto* bits = static_cast<const BYTE*>(e->pBrush->GetPatternBits());
    // Eight rows of 4 bytes make up the 32 bytes asked of biSizeImage.
    for (int r = 0; bits && r < 8 && pDib->biSizeImage >= 32; ++r) {
      DWORD v;
      std::memcpy(&v, bits + 4 * r, 4);
      f.patternRows.push_back(v);
    }
    // The first colour entry is kept as raw bytes, which the tests compare with a COLORREF.
    if (const auto* pColors = static_cast<const BYTE*>(e->pBrush->GetPatternColorTable()))
      std::memcpy(&f.patternColor0, pColors, 4);
  }
  return f;
}

// ev is a plain copy, so its pointers still lead to the caller's objects. Read the picture through
// header and bits, which belong to this struct.
struct Stretch {
  StretchBltEvent ev{};
  BITMAPINFOHEADER header{};
  std::vector<BYTE> bits;
  // -1 until recorded; the tests expect 1 from the PDL module and 0 from the render module.
  INT nFlag = -1;
};

inline Stretch RecordStretch(const StretchBltEvent* e, INT nFlag) {
  Stretch s;
  s.ev = *e;
  s.nFlag = nFlag;
  // The header gives the length of the bits, so without one both header and bits stay empty.
  if (BITMAPINFOHEADER* h = e->pSource->GetBitmapInfo()) {
    s.header = *h;
    const auto* bits = static_cast<const BYTE*>(e->pSource->GetBits());
    if (bits) s.bits.assign(bits, bits + h->biSizeImage);
  }
  return s;
}

// Answers 1 for fills and stretches and records them. The other Emit calls return 0 and leave no
// trace, so a drawing sent through one of them shows up as a missing record.
class TestPdl : public CApiPDL {
 public:
  // May be null. The fixture points job, PDL module and render module at one log, which gives the
  // order of calls across the three.
  std::vector<std::string>* pLog = nullptr;
  std::vector<Fill> fills;
  std::vector<Stretch> stretches;
  // One entry per fill or stretch, in call order across both kinds.
  std::vector<INT> phases;
  bool bEnter = true;
  int nEnter = 0, nLeave = 0;
  // pLog is kept, so a test can reset between cases without attaching the log again.
  void Reset() {
    fills.clear();
    stretches.clear();
    phases.clear();
    bEnter = true;
    nEnter = nLeave = 0;
  }

  void SetPrintJob(CApiPrintJob*) override {}
  void DevModeChanged() override {}
  void SetPdlIndex(INT) override {}
  INT GetPdlIndex() override { return 0; }
  INT EmitStartDoc(INT) override { return 0; }
  INT EmitStartPage(INT, ULONGLONG) override { return 0; }
  INT EmitEndPage(INT, BYTE) override { return 0; }
  INT EmitEndDoc(INT) override { return 0; }
  INT EmitTextOut(INT, TextOutEvent*) override { return 0; }
  INT EmitStretchBlt(INT nPhase, StretchBltEvent* e, INT nFlag) override {
    phases.push_back(nPhase);
    if (pLog) pLog->push_back("stretch");
    stretches.push_back(RecordStretch(e, nFlag));
    return 1;
  }
  INT EmitBitBlt(INT, BitBltEvent*) override { return 0; }
  INT EmitPatBlt(INT, PatBltEvent*) override { return 0; }
  INT EmitLineTo(INT, LineToEvent*) override { return 0; }
  INT EmitFillRect(INT, FillRectEvent*) override { return 0; }
  INT EmitFillPath(INT nPhase, FillPathEvent* e) override {
    phases.push_back(nPhase);
    if (pLog) pLog->push_back("fill");
    fills.push_back(RecordFill(e));
    return 1;
  }
  INT EmitStrokePath(INT, StrokePathEvent*) override { return 0; }
  INT EmitStrokeAndFillPath(INT, StrokeAndFillPathEvent*) override { return 0; }
  INT EmitPassThrough(INT, LPVOID) override { return 0; }
  INT EmitDownloadTpdlFont(INT, LPVOID) override { return 0; }
  INT EmitScanLines(INT, ScanLinesEvent*) override { return 0; }
  bool NotifyPlugInDraw(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool NotifyPlugInDraw2(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceA() override { return false; }
  INT LeaveDeviceSpaceA() override { return 0; }
  bool CapabilityA() override { return false; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return false; }
  INT LeaveDeviceSpaceB() override { return 0; }
  // The attempt is counted before the answer, so a refused entry raises nEnter too. After a
  // refusal the tests expect no matching leave.
  bool EnterDeviceSpaceC() override {
    ++nEnter;
    return bEnter;
  }
  INT LeaveDeviceSpaceC() override {
    ++nLeave;
    return 0;
  }
  void PrepareStartDoc() override {}
  bool NotifyPlugInDraw3(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceD() override { return false; }
  void LeaveDeviceSpaceD() override {}
  bool IsColorPage() override { return false; }
  void SetBrightnessContrast(INT, INT) override {}
};

class TestRender : public CApiRender {
 public:
  std::vector<std::string>* pLog = nullptr;
  std::vector<Fill> fills;
  std::vector<Stretch> stretches;
  void Reset() {
    fills.clear();
    stretches.clear();
  }
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 0; }
  bool RenderFillPath(FillPathEvent* e) override {
    if (pLog) pLog->push_back("render fill");
    fills.push_back(RecordFill(e));
    return true;
  }
  bool RenderStretchBlt(StretchBltEvent* e, INT nFlag) override {
    if (pLog) pLog->push_back("render stretch");
    stretches.push_back(RecordStretch(e, nFlag));
    return true;
  }
};

// A job that makes the real drawing objects and keeps the bitmaps it
// hands out for its own lists.
class TestJob : public CFakePrintJob {
 public:
  CApiPrinterData* pData = nullptr;
  std::vector<BYTE> outline;
  bool bHasOutline = true;
  PageTransform transform{};
  std::vector<std::string>* pLog = nullptr;
  std::vector<std::unique_ptr<CObjBitmap>> bitmaps;
  CObjBitmap surface;
  std::vector<DWORD> keeps;  // the keep flag of every object asked for

  CApiPrinterData* GetPrinterData() override { return pData; }
  PageTransform* GetPageTransform() override { return &transform; }
  CApiObjBitmap* GetTargetSurface() override { return &surface; }
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    if (pLog) pLog->push_back(std::string(static_cast<const char*>(p), cb));
    return TRUE;
  }
  // A null pDest asks for the size alone, so a caller can make room and call again. An id other
  // than 2, or bHasOutline off, gives 0.
  INT GetTaggedData(INT nId, void* pDest) override {
    if (nId != 2 || !bHasOutline) return 0;
    if (pDest) std::memcpy(pDest, outline.data(), outline.size());
    return static_cast<INT>(outline.size());
  }
  CApiObjBitmap* CreateBitmapObject(DWORD dwKeep) override {
    keeps.push_back(dwKeep);
    bitmaps.push_back(std::make_unique<CObjBitmap>());
    // The size is read after the push, so the first bitmap gets number 1.
    bitmaps.back()->AttachJob(this, static_cast<LONG>(bitmaps.size()));
    return bitmaps.back().get();
  }
  // Made with a plain new and not kept: the caller has to release it, as with paths and regions.
  // Bitmaps differ, since the job's list owns them.
  CApiObjBrush* CreateBrushObject(DWORD dwKeep) override {
    keeps.push_back(dwKeep);
    return new CObjBrush(this);
  }
  CApiObjPath* CreatePathObject(DWORD dwKeep) override {
    keeps.push_back(dwKeep);
    return new CObjPath();
  }
  CApiObjRegion* CreateRegionObject(DWORD dwKeep) override {
    keeps.push_back(dwKeep);
    return new CObjRegion();
  }
};

}  // namespace wmtest
