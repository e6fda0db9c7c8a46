// Capture records built by hand from their layouts, and a job on the test
// printer whose feature sets are the tests' own: "Draw" (the drawing events
// in phases 0, 1 and 2) listed before "Main" (phase 1), with the tests'
// render module, so that every event block reaches the log with what it
// and its objects hold.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "job_module_test_support.h"
#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace replaytest {

using Bytes = std::vector<BYTE>;

template <class T>
void Append(Bytes& b, const T& v) {
  const auto* p = reinterpret_cast<const BYTE*>(&v);
  b.insert(b.end(), p, p + sizeof(T));
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The fixed part (its header's length set to the whole record), then the
// trailing bytes.
template <class T>
Bytes Make(T fixed, BYTE type, const Bytes& tail = {}, WORD flags = 0) {
  auto& hdr = reinterpret_cast<JtHdRecord&>(fixed);
  hdr = MakeJtHdRecord(type, static_cast<DWORD>(sizeof(T) + tail.size()), flags);
  Bytes b;
  Append(b, fixed);
  Append(b, tail);
  return b;
}

// Records back to back, each padded to a multiple of 4.
inline Bytes Stream(std::initializer_list<Bytes> records) {
  Bytes s;
  for (const Bytes& r : records) {
    Append(s, r);
    while (s.size() % 4) s.push_back(0);
  }
  return s;
}

inline RECTL Rl(LONG l, LONG t, LONG r, LONG b) { return RECTL{l, t, r, b}; }

inline Bytes BitmapHeader(DWORD id, LONG cx, LONG cy, DWORD format, DWORD table = 0, const Bytes& colors = {}) {
  JtHdBitmapHeader h{};
  h.dwBitmapId = id;
  h.cx = cx;
  h.cy = cy;
  h.dwFormat = format;
  h.dwTable = colors.empty() ? table : static_cast<DWORD>(sizeof h);
  h.cbTable = static_cast<DWORD>(colors.size());
  return Make(h, kJtHdBitmapHeader, colors);
}

inline Bytes BitmapBits(DWORD id, const Bytes& bits) {
  JtHdBitmapBits h{};
  h.dwBitmapId = id;
  h.cbBits = static_cast<DWORD>(bits.size());
  return Make(h, kJtHdBitmapBits, bits);
}

inline Bytes RegionRects(DWORD id, RECTL bounds, std::initializer_list<RECTL> rects) {
  JtHdRegion h{};
  h.dwRegionId = id;
  h.rclBounds = bounds;
  h.cbData = static_cast<DWORD>(rects.size() * sizeof(RECTL));
  h.dwOptions = kPathOptionsBase;
  h.dwForm = kRegionFormRects;
  Bytes tail;
  for (const RECTL& r : rects) Append(tail, r);
  return Make(h, kJtHdRegion, tail);
}

inline Bytes HatchBrush(DWORD id, DWORD target, DWORD style, DWORD fore, DWORD back) {
  JtHdHatchBrush h{};
  h.brush.dwBrushId = id;
  h.brush.dwBitmapId = target;
  h.brush.dwStyle = style;
  h.crFore = fore;
  h.crBack = back;
  return Make(h, kJtHdBrush);
}

inline Bytes PatternBrush(DWORD id, DWORD target, DWORD bpp, LONG cx, LONG cy, const Bytes& palette,
                          const Bytes& bits) {
  JtHdPatternBrush h{};
  h.brush.dwBrushId = id;
  h.brush.dwBitmapId = target;
  h.brush.dwStyle = kBrushStylePattern;
  h.cBitsPerPel = bpp;
  h.cPlanes = 1;
  h.cx = cx;
  h.cy = cy;
  h.cbBits = static_cast<DWORD>(bits.size());
  h.cbPalette = static_cast<DWORD>(palette.size());
  Bytes tail = palette;
  Append(tail, bits);
  return Make(h, kJtHdBrush, tail);
}

inline Bytes LineTo(RECTL bounds, POINTL a, POINTL b, DWORD brush, DWORD region = 0, DWORD target = BITMAP_MAIN) {
  JtHdLineTo h{};
  h.rclBounds = bounds;
  h.dwTarget = target;
  h.dwRegionId = region;
  h.dwBrushId = brush;
  h.ptlStart = a;
  h.ptlEnd = b;
  h.dwMix = 0x0D0D;
  return Make(h, kJtHdLineTo);
}

inline Bytes Paint(RECTL bounds, DWORD brush, DWORD region) {
  JtHdPaint h{};
  h.rclBounds = bounds;
  h.dwTarget = BITMAP_MAIN;
  h.dwRegionId = region;
  h.dwBrushId = brush;
  h.dwMix = 0x0D0D;
  return Make(h, kJtHdPaint);
}

inline Bytes BitBlt(RECTL bounds, RECTL dest, DWORD rop, DWORD brush = kBrushIdNone, DWORD source = 0,
                    POINTL srcPt = {0, 0}, WORD flags = 0, DWORD target = BITMAP_MAIN) {
  JtHdBitBlt h{};
  h.rclBounds = bounds;
  h.dwTarget = target;
  h.dwSource = source;
  h.dwBrushId = brush;
  h.rclDest = dest;
  h.ptlSource = srcPt;
  h.dwRop = rop;
  return Make(h, kJtHdBitBlt, {}, flags);
}

inline Bytes StretchBlt(RECTL bounds, DWORD source, RECTL src, RECTL dest, DWORD mask = 0, bool adjust = false) {
  JtHdStretchBlt h{};
  h.rclBounds = bounds;
  h.dwTarget = BITMAP_MAIN;
  h.dwSource = source;
  h.dwMask = mask;
  h.rclSource = src;
  h.rclDest = dest;
  h.iMode = 4;
  h.dpColorAdjust = adjust ? static_cast<DWORD>(sizeof h) : 0;
  return Make(h, kJtHdStretchBlt, adjust ? Bytes(kJtHdColorAdjustSize, 7) : Bytes{});
}

// One closed subpath through the points (whole pixels, written as 28.4).
inline Bytes PathData(std::initializer_list<POINTL> points) {
  Bytes d;
  Append(d, JtHdSubpath{kSubpathBegin | kSubpathCloseFigure | kSubpathLast, static_cast<DWORD>(points.size())});
  for (const POINTL& p : points) Append(d, POINTL{p.x * 16, p.y * 16});
  return d;
}

inline Bytes FillPath(RECTL bounds, DWORD brush, const Bytes& path) {
  JtHdFillPath h{};
  h.rclBounds = bounds;
  h.dwTarget = BITMAP_MAIN;
  h.dwBrushId = brush;
  h.cCurves = 1;
  h.dwOptions = kPathOptionsBase | kPathOptionAlternate;
  h.dwMix = 0x0D0D;
  return Make(h, kJtHdFillPath, path);
}

inline Bytes StrokePath(RECTL bounds, DWORD brush, const Bytes& path, DWORD attrs = 0, FLOAT width = 1.0f,
                        std::initializer_list<DWORD> dashes = {}) {
  JtHdStrokePath h{};
  h.rclBounds = bounds;
  h.dwTarget = BITMAP_MAIN;
  h.dwPenBrush = brush;
  h.cCurves = 1;
  h.flLineAttrs = attrs;
  h.eWidth = width;
  h.eStyleScale = 1.0f;
  h.eMiterLimit = 10.0f;
  h.dwOptions = kStrokePathOptions;
  h.dwMix = 0x0D0D;
  Bytes tail = path;
  if (dashes.size()) h.dpStyle = static_cast<DWORD>(sizeof h + path.size());
  for (DWORD d : dashes) Append(tail, d);
  return Make(h, kJtHdStrokePath, tail);
}

// A TextOut of ASCII text with one position a glyph; optional extra
// rectangles and opaque rectangle.
// A UTF-16 name with its terminating zero.
inline Bytes Name(const char16_t* psz) {
  Bytes b;
  for (; *psz; ++psz) Append(b, *psz);
  Append(b, char16_t{0});
  return b;
}

// A font record with face, family and style names (in that order after the
// fixed part) and the given weight and flags.
inline Bytes FontRecord(DWORD id, DWORD weight, DWORD flags, const char16_t* face, const char16_t* family,
                 const char16_t* style, DWORD ttfId = 0) {
  JtHdFont f{};
  f.dwFontId = id;
  f.iFace = 0;
  f.eM11 = 2.0f;
  f.eM22 = 3.0f;
  f.lUnitsPerEm = 2048;
  f.dwCharSet = 0x1EE;  // low byte used
  f.lAveCharWidth = 41;
  f.dwPitchAndFamily = 0x322;
  f.dwWeight = weight;
  f.dwTrueTypeId = ttfId;
  f.dwFlags = flags;
  Bytes tail;
  f.dpFaceName = sizeof f;
  Append(tail, Name(face));
  f.dpFamilyName = static_cast<DWORD>(sizeof f + tail.size());
  Append(tail, Name(family));
  f.dpStyleName = static_cast<DWORD>(sizeof f + tail.size());
  Append(tail, Name(style));
  return Make(f, kJtHdFont, tail);
}

inline Bytes TextOut(RECTL bounds, const std::string& text, std::initializer_list<POINTL> positions, DWORD fore,
                     std::initializer_list<RECTL> extras = {}, const RECTL* opaque = nullptr) {
  JtHdTextOut h{};
  h.rclBounds = bounds;
  h.dwTarget = BITMAP_MAIN;
  h.dwFontId = 5;
  h.cExtraRects = static_cast<DWORD>(extras.size());
  h.cGlyphs = static_cast<DWORD>(positions.size());
  h.dwForeBrush = fore;
  h.dwBackBrush = kBrushIdNone;
  h.dwMix = 0x0D0D;
  Bytes tail;
  for (char c : text) Append(tail, static_cast<WORD>(c));
  h.dpPositions = static_cast<DWORD>(sizeof h + tail.size());
  for (const POINTL& p : positions) Append(tail, p);
  if (extras.size()) h.dpExtraRects = static_cast<DWORD>(sizeof h + tail.size());
  for (const RECTL& r : extras) Append(tail, r);
  if (opaque) {
    h.dpOpaqueRect = static_cast<DWORD>(sizeof h + tail.size());
    Append(tail, *opaque);
  }
  return Make(h, kJtHdTextOut, tail);
}

// The job of the tests (see above), registered with the user driver.
class ReplayTest : public jobtest::JobModuleTest {
 public:
  using JobModuleTest::Calls;
  using JobModuleTest::log;
  using JobModuleTest::pd;
  using JobModuleTest::SetMain;

 protected:
  void SetUp() override {
    JobModuleTest::SetUp();
    if (HasFatalFailure()) return;
    Put("FeatureSet1", Record(jobtest::kFsFile, "CTestDrawFS"));
    Put("FeatureSet2", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
    Put("PDL1", Record(jobtest::kPdlFile, "CTestPdl", jobtest::kPdlId));
    Put("Render1", Record(jobtest::kPdlFile, "CTestRender"));
    job = MakeJob().release();
    ASSERT_TRUE(driver.RegisterJob(job));
    job->DevModeChanged();
    driver.m_onDroppedRecord = [this](BYTE type, DWORD) { dropped.push_back(type); };
    log.clear();
  }
  void TearDown() override {
    driver.DiscardJob(job);
    JobModuleTest::TearDown();
  }
 public:
  bool Feed(const Bytes& block) {
    DWORD written = 0;
    return driver.ProcessRecords(job, block.data(), static_cast<DWORD>(block.size()), &written, false);
  }
  // The events of one feature set and phase ("Draw.", "Main.", ...).
  std::vector<std::string> Events(const std::string& prefix = "Draw.") const { return Calls(prefix); }
  void SetTransform(DWORD flags, FLOAT scale, LONG dx, LONG dy) {
    PageTransform* t = job->GetPageTransform();
    t->dwFlags = flags;
    t->fScale = scale;
    t->lOffsetX = dx;
    t->lOffsetY = dy;
  }
  template <class T>
  void SetModel(size_t offset, T value) {
    std::memcpy(reinterpret_cast<BYTE*>(pd.GetModelHeader()) + offset, &value, sizeof(T));
  }

  CUserDriver driver;
  CPrintJob* job = nullptr;
  std::vector<BYTE> dropped;
};

}  // namespace replaytest
