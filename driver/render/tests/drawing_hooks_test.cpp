// The drawing hooks: the record each one writes (type, fixed size, trailing
// blocks), the brush and clip ids they choose, their refusals, reads of the
// device surface, the ignore flag and the realised-brush counter.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "record_capture_test_support.h"
#include "render/cache.h"

namespace {

using namespace rcap;

// Clip ids double as region ids in the records. The rectangle gets 0x77, the two-part clip 0x78
// and the trivial clip 0, so the id a record carries tells which clip the hook chose.
constexpr ULONG kClipUniq = 0x77;
// Raw byte offsets: the three kSetup values count from the start of m_setup, kMainPreview from the
// start of main_. They must follow any change to those layouts, because nothing ties them to a
// field name.
constexpr size_t kSetupPermissions = 92;
constexpr size_t kSetupGdiFlags = 48;
constexpr size_t kSetupPdlClass = 193;
constexpr size_t kMainPreview = 997;

// Turns whole pixels into the engine's 28.4 fixed point, where one pixel is 16 units: Fix(10, 10)
// is (160, 160). Path records carry these scaled values, while rectangles and line end points stay
// in pixels.
POINTFIX Fix(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// A triangle as one closed subpath of three runs.
std::vector<zv::engine::PathRun> Triangle() {
  // Each run starts at the point where the one before it ended, so the three runs hold six points
  // although the triangle has three corners. Only the first run opens the subpath and only the
  // last one closes it, which leaves the middle run with flags of 0.
  return {{PD_BEGINSUBPATH, {Fix(10, 10), Fix(50, 10)}},
          {0, {Fix(50, 10), Fix(30, 40)}},
          {PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fix(30, 40), Fix(10, 10)}}};
}
// The bytes the records carry for Triangle(): {flags, count, points} each.
constexpr ULONG kTrianglePathBytes = 3 * (8 + 2 * 8);

// Holds a device surface, a source bitmap, three kinds of clip, a path, a solid brush and a dashed
// pen that tests pass straight to the static hooks. The records the hooks leave are then fetched
// with TakeRecords(), which also makes sure the next call is judged on its own output. The
// surfaces and the pen point into members, so these must stay alive and in place while a hook
// runs.
class DrawingHooksTest : public CaptureTest {
 public:  // the case table's calls reach the fixture's objects
  void SetUp() override {
    CaptureTest::SetUp();
    GiveMainBlock(printer_, main_, 1024);  // reaches the print-preview byte
    device_ = DeviceSurface(printer_);
    // The pixels must be in bits_ before Bitmap() describes them as a surface. Tests that need
    // other pixels refill bits_ first and then build their own bitmap.
    bits_.assign(8 * 8 * 3 + 8, 0x40);  // 8 x 8 pixels at 24 bpp, rows of 24 bytes
    source_ = Bitmap(BMF_24BPP, 8, 8, 24, false, 501);
    source_.dhpdev = device_.dhpdev;
    // One clip for each case the hooks tell apart: a single rectangle, two rectangles with a gap
    // from x = 50 to 60 that no single rectangle can express, and no clipping at all.
    rectClip_ = zv::engine::MakeClip({R(0, 0, 100, 100)}, kClipUniq);
    complexClip_ = zv::engine::MakeClip({R(0, 0, 50, 50), R(60, 0, 100, 50)}, kClipUniq + 1);
    trivialClip_ = zv::engine::MakeClip({}, 0);
    path_ = zv::engine::MakePath(Triangle());
    solid_ = zv::engine::MakeBrush({0x123456});
    // A geometric pen keeps its width and dash lengths as floats, hence the .e members of
    // FLOAT_LONG. The two dashes, 6 on and 2 off, become the 8 bytes at the end of the stroke
    // records.
    line_.fl = LA_GEOMETRIC;
    line_.iJoin = JOIN_MITER;
    line_.iEndCap = ENDCAP_BUTT;
    line_.elWidth.e = 3.5f;
    line_.eMiterLimit = 10.0f;
    style_[0].e = 6.0f;
    style_[1].e = 2.0f;
    line_.cstyle = 2;
    line_.pstyle = style_;
    // COLORADJUSTMENT is 24 bytes long, which accounts for the difference between stretch records
    // with and without it. The contrast is the one value set besides the size, so finding 25 again
    // shows that the block was copied from the right place.
    ca_.caSize = sizeof(COLORADJUSTMENT);
    ca_.caContrast = 25;
  }

  void SetMainByte(size_t offset, BYTE value) { main_[offset] = value; }
  // Writes into the setup structure by raw offset, without a range check, so the offset must lie
  // inside PRINTER_SETUP. A test that loops over cases has to put the byte back itself, as the
  // refusal test does by assigning a fresh PRINTER_SETUP.
  void SetSetupByte(size_t offset, BYTE value) { reinterpret_cast<BYTE*>(&printer_.m_setup)[offset] = value; }

  // Realises brushes through the hook, as the engine does on demand.
  std::shared_ptr<BRUSHOBJ> HatchBrush(ULONG iHatch, XLATEOBJ* pxlo = nullptr) {
    // Nothing is realised here: the spec only names the callback and its target, and
    // DrvRealizeBrush runs when a hook or BRUSHOBJ_pvGetRbrush first asks for the realised brush.
    // The colour translation is passed as a bare pointer, so the caller must keep it alive until
    // then.
    zv::engine::BrushSpec spec;
    spec.pfnRealize = &CNtKernel::DrvRealizeBrush;
    spec.psoTarget = &device_;
    spec.pxlo = pxlo;
    spec.iHatch = iHatch;
    return zv::engine::MakeBrush(spec);
  }

  SURFOBJ device_{};
  SURFOBJ source_{};
  std::shared_ptr<CLIPOBJ> rectClip_, complexClip_, trivialClip_;
  std::shared_ptr<PATHOBJ> path_;
  std::shared_ptr<BRUSHOBJ> solid_;
  LINEATTRS line_{};
  FLOAT_LONG style_[2]{};
  COLORADJUSTMENT ca_{};
  // The destination reaches x = 120, beyond the right edge of the clips at 100. A record's bounds
  // therefore show whether they came from the clip or from the destination.
  RECTL dest_ = R(20, 30, 120, 130);
  RECTL src_ = R(0, 0, 8, 8);
  POINTL org_{3, 4};
};

// One call of a hook and the record it must leave last.
struct HookCase {
  const char* name;
  std::function<BOOL(DrawingHooksTest&)> call;
  // The type and length describe the last record of the call alone. Objects that had to be sent
  // first, such as bitmap header, bitmap bits and region, are listed by type in before.
  BYTE type;
  size_t length;  // fixed part + trailing blocks
  std::vector<BYTE> before;  // object records written ahead of it, in order
  std::function<void(const Rec&)> check;
};

class HookTable : public DrawingHooksTest {
 protected:
  // Builds the table anew for each test. The calls take the fixture as a parameter instead of
  // capturing it, so the same cases can run under different printer flags.
  std::vector<HookCase> Cases() {
    return {
        {"BitBlt source copy ignores the brush",
         [](DrawingHooksTest& t) {
           // 0xCCCC is a source copy in both halves of the ROP4 and does not involve the pattern,
           // so the solid brush passed here must not reach the record.
           return CNtKernel::DrvBitBlt(&t.device_, &t.source_, nullptr, t.rectClip_.get(), nullptr, &t.dest_,
                                       &t.org_, nullptr, t.solid_.get(), &t.org_, 0xCCCC);
         },
         kJtHdBitBlt, 96, {kJtHdBitmapHeader, kJtHdBitmapBits},
         [](const Rec& r) {
           EXPECT_EQ(r.At<DWORD>(28), BITMAP_MAIN);
           EXPECT_EQ(r.At<DWORD>(32), 1u);  // the bitmap just sent
           EXPECT_EQ(r.At<DWORD>(40), kBrushIdNone);
           EXPECT_EQ(r.At<DWORD>(44), kRegionIdBounds);
           EXPECT_EQ(r.At<RECTL>(12).right, 100);  // the clip rectangle is the bounds
           EXPECT_EQ(r.At<LONG>(64), 3);
           EXPECT_EQ(r.At<DWORD>(88), 0xCCCCu);
           EXPECT_EQ(r.At<WORD>(8) & kJtHdTempSource, kJtHdTempSource);
         }},
        {"BitBlt pattern copy uses the brush",
         [](DrawingHooksTest& t) {
           // 0xF0F0 is a pattern copy: no source is needed, so no bitmap records come first. A
           // solid brush needs no object record either, since its colour 0x123456 serves as the
           // brush id.
           return CNtKernel::DrvBitBlt(&t.device_, nullptr, nullptr, nullptr, nullptr, &t.dest_, nullptr, nullptr,
                                       t.solid_.get(), &t.org_, 0xF0F0);
         },
         kJtHdBitBlt, 96, {},
         [](const Rec& r) {
           EXPECT_EQ(r.At<DWORD>(32), 0u);
           EXPECT_EQ(r.At<DWORD>(40), 0x123456u);
           EXPECT_EQ(r.At<DWORD>(44), kRegionIdNone);
           EXPECT_EQ(r.At<LONG>(12), 20);  // no clip: the destination is the bounds
           EXPECT_EQ(r.At<LONG>(80), 3);
           EXPECT_EQ(r.At<WORD>(8) & 0xFF00, 0);
         }},
        {"CopyBits",
         [](DrawingHooksTest& t) {
           return CNtKernel::DrvCopyBits(&t.device_, &t.source_, nullptr, nullptr, &t.dest_, &t.org_);
         },
         kJtHdBitBlt, 96, {kJtHdBitmapHeader, kJtHdBitmapBits},
         [](const Rec& r) {
           EXPECT_EQ(r.At<DWORD>(36), 0u);
           EXPECT_EQ(r.At<DWORD>(40), kBrushIdNone);
           // DrvCopyBits has no ROP argument, so the hook supplies one: CC copies the source for
           // the foreground, AA leaves the destination as it is for the background.
           EXPECT_EQ(r.At<DWORD>(88), 0xAACCu);
           EXPECT_EQ(r.At<DWORD>(92), 0u);
         }},
        {"StretchBlt with colour adjustment",
         [](DrawingHooksTest& t) {
           return CNtKernel::DrvStretchBlt(&t.device_, &t.source_, nullptr, t.complexClip_.get(), nullptr, &t.ca_,
                                           &t.org_, &t.dest_, &t.src_, nullptr, 4);
         },
         kJtHdStretchBlt, 124, {kJtHdBitmapHeader, kJtHdBitmapBits, kJtHdRegion},
         [](const Rec& r) {
           EXPECT_EQ(r.At<DWORD>(40), kClipUniq + 1);
           EXPECT_EQ(r.At<LONG>(52), 8);
           EXPECT_EQ(r.At<LONG>(68), 120);
           EXPECT_EQ(r.At<DWORD>(92), 4u);
           // Offset of the colour adjustment within the record. The fixed part is 100 bytes, and
           // 100 + 24 gives the length of 124; the contrast lies 16 bytes into the structure,
           // hence the read at 100 + 16.
           EXPECT_EQ(r.At<DWORD>(96), 100u);
           EXPECT_EQ(r.At<SHORT>(100 + 16), 25);
         }},
        {"StretchBlt without colour adjustment",
         [](DrawingHooksTest& t) {
           return CNtKernel::DrvStretchBlt(&t.device_, &t.source_, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           &t.dest_, &t.src_, nullptr, 3);
         },
         kJtHdStretchBlt, 100, {kJtHdBitmapHeader, kJtHdBitmapBits},
         [](const Rec& r) { EXPECT_EQ(r.At<DWORD>(96), 0u); }},
        {"StretchBltROP",
         [](DrawingHooksTest& t) {
           return CNtKernel::DrvStretchBltROP(&t.device_, &t.source_, nullptr, nullptr, nullptr, &t.ca_, nullptr,
                                              &t.dest_, &t.src_, nullptr, 3, t.solid_.get(), 0xE2E2);
         },
         kJtHdStretchBltRop, 132, {kJtHdBitmapHeader, kJtHdBitmapBits},
         [](const Rec& r) {
           // The ROP variant has 8 more bytes of fixed part, for brush and ROP, so the adjustment
           // starts at 108 and the record ends at 108 + 24 = 132.
           EXPECT_EQ(r.At<DWORD>(96), 108u);
           EXPECT_EQ(r.At<DWORD>(100), 0x123456u);
           EXPECT_EQ(r.At<DWORD>(104), 0xE2E2u);
         }},
        {"Paint goes through the region even for one rectangle",
         [](DrawingHooksTest& t) {
           // The same one-rectangle clip that a bit-block record folds into its bounds is sent
           // here as a region record and referred to by its id.
           return CNtKernel::DrvPaint(&t.device_, t.rectClip_.get(), t.solid_.get(), &t.org_, 0x0D0D);
         },
         kJtHdPaint, 52, {kJtHdRegion},
         [](const Rec& r) {
           EXPECT_EQ(r.At<DWORD>(32), kClipUniq);
           EXPECT_EQ(r.At<DWORD>(36), 0x123456u);
           EXPECT_EQ(r.At<LONG>(44), 4);
           EXPECT_EQ(r.At<DWORD>(48), 0x0D0Du);
         }},
        {"LineTo without clip has the box of its end points as bounds",
         [](DrawingHooksTest& t) {
           // The line runs from right to left, so the bounds have to be sorted: x from 30 to 90, y
           // from 10 to 70. The end points themselves keep their order, with 90 still the first x
           // at offset 40.
           return CNtKernel::DrvLineTo(&t.device_, nullptr, t.solid_.get(), 90, 10, 30, 70, nullptr, 0x0D0D);
         },
         kJtHdLineTo, 60, {},
         [](const Rec& r) {
           EXPECT_EQ(r.At<RECTL>(12).left, 30);
           EXPECT_EQ(r.At<RECTL>(12).top, 10);
           EXPECT_EQ(r.At<RECTL>(12).right, 90);
           EXPECT_EQ(r.At<RECTL>(12).bottom, 70);
           EXPECT_EQ(r.At<DWORD>(32), 0u);
           EXPECT_EQ(r.At<DWORD>(36), 0x123456u);
           EXPECT_EQ(r.At<LONG>(40), 90);
           EXPECT_EQ(r.At<LONG>(52), 70);
         }},
        {"FillPath carries the path",
         [](DrawingHooksTest& t) {
           return CNtKernel::DrvFillPath(&t.device_, t.path_.get(), t.trivialClip_.get(), t.solid_.get(), &t.org_,
                                         0x0D0D, FP_WINDINGMODE);
         },
         kJtHdFillPath, 60 + kTrianglePathBytes, {},
         [](const Rec& r) {
           EXPECT_EQ(r.At<DWORD>(32), 0u);
           // Three runs, each with its own 8-byte head and 16 bytes of points. The third run thus
           // starts at 60 + 2 * 24 = 108, and there the hook has added the last-subpath mark,
           // which the engine's own flags did not contain.
           EXPECT_EQ(r.At<DWORD>(48), 3u);
           EXPECT_EQ(r.At<DWORD>(52), 0x201u);
           EXPECT_EQ(r.At<DWORD>(60), kSubpathBegin);
           EXPECT_EQ(r.At<DWORD>(64), 2u);
           EXPECT_EQ(r.At<LONG>(68), 160);  // 28.4 fixed point
           EXPECT_EQ(r.At<DWORD>(60 + 48), kSubpathEnd | kSubpathCloseFigure | kSubpathLast);
         }},
        {"StrokePath with a dashed geometric pen",
         [](DrawingHooksTest& t) {
           return CNtKernel::DrvStrokePath(&t.device_, t.path_.get(), nullptr, nullptr, t.solid_.get(), &t.org_,
                                           &t.line_, 0x0D0D);
         },
         kJtHdStrokePath, 80 + kTrianglePathBytes + 8, {},
         [](const Rec& r) {
           EXPECT_EQ(r.At<DWORD>(52), kLineGeometric | kLineJoinMiter | kLineEndButt);
           EXPECT_EQ(r.At<FLOAT>(56), 3.5f);
           // The style scale is 1 because no transform was passed.
           EXPECT_EQ(r.At<FLOAT>(60), 1.0f);
           EXPECT_EQ(r.At<FLOAT>(64), 10.0f);
           EXPECT_EQ(r.At<DWORD>(68), 0x202u);
           // The dash lengths follow the path, so their offset depends on its size: 80 + 72 = 152,
           // and the whole record is 152 + 8 = 160 bytes.
           EXPECT_EQ(r.At<DWORD>(76), 80 + kTrianglePathBytes);
           EXPECT_EQ(r.At<FLOAT>(80 + kTrianglePathBytes), 6.0f);
           EXPECT_EQ(r.At<FLOAT>(84 + kTrianglePathBytes), 2.0f);
         }},
        {"StrokeAndFillPath",
         [](DrawingHooksTest& t) {
           // The fill colour differs from the stroke colour so that swapped brush ids would show.
           // The brush lives only until the lambda returns, which is enough because the record
           // holds the colour itself.
           auto fill = zv::engine::MakeBrush({0x00FF00});
           return CNtKernel::DrvStrokeAndFillPath(&t.device_, t.path_.get(), nullptr, nullptr, t.solid_.get(),
                                                  &t.line_, fill.get(), &t.org_, 0x0D0D, FP_ALTERNATEMODE);
         },
         kJtHdStrokeAndFillPath, 84 + kTrianglePathBytes + 8, {},
         [](const Rec& r) {
           EXPECT_EQ(r.At<DWORD>(36), 0x123456u);
           EXPECT_EQ(r.At<DWORD>(40), 0x00FF00u);
           EXPECT_EQ(r.At<LONG>(44), 3);
           EXPECT_EQ(r.At<DWORD>(52), 3u);
           EXPECT_EQ(r.At<DWORD>(72), 0x202u);
           EXPECT_EQ(r.At<DWORD>(80), 84 + kTrianglePathBytes);
         }},
        {"Hatched fill realises its brush first",
         [](DrawingHooksTest& t) {
           // The translation and the hatch brush both have to outlive the DrvPaint call, for the
           // realisation happens inside it. The brush record comes out before the paint record
           // that names its id.
           auto xlo = zv::engine::MakeXlate(Xlate(9, XO_TABLE, {0xFFFFFF, 0x0000FF}));
           auto hatch = t.HatchBrush(HS_CROSS, xlo.get());
           return CNtKernel::DrvPaint(&t.device_, t.trivialClip_.get(), hatch.get(), nullptr, 0x0D0D);
         },
         kJtHdPaint, 52, {kJtHdBrush},
         [](const Rec& r) { EXPECT_GE(r.At<DWORD>(36), kBrushIdFirstRealized); }},
    };
  }
};

// Runs each case from a clean state and checks what all records have in common: the real size
// agrees with the length stored at offset 4, the reserved bits are zero and the record starts on a
// 4-byte boundary.
TEST_F(HookTable, EveryHookWritesItsRecord) {
  for (const HookCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    sink_.blocks.clear();
    // Without this reset, bitmaps and regions sent by an earlier case would count as known and the
    // expected object records would be absent.
    printer_.m_pCache->Reset();
    // Set by hand so that the check after the call proves that this very hook marked the page as
    // used.
    g_DocState.bBlankPage = TRUE;
    ASSERT_TRUE(c.call(*this));
    EXPECT_FALSE(g_DocState.bBlankPage) << "the page is no longer blank";
    const std::vector<Rec> recs = TakeRecords();
    ASSERT_EQ(recs.size(), c.before.size() + 1);
    for (size_t i = 0; i < c.before.size(); ++i) EXPECT_EQ(recs[i].type(), c.before[i]);
    const Rec& r = recs.back();
    EXPECT_EQ(r.type(), c.type);
    EXPECT_EQ(r.bytes.size(), c.length);
    EXPECT_EQ(r.At<DWORD>(4), c.length);
    EXPECT_EQ(r.At<WORD>(10), 0) << "reserved word";
    EXPECT_EQ(r.At<WORD>(8) & 0x0C00, 0) << "type-word bits 10 and 11";
    EXPECT_EQ(r.offset % 4, 0u);
    c.check(r);
  }
}

// Success is reported although nothing is drawn, so the engine does not fall back to drawing the
// call in another way. Brush records are allowed but not required, because realisation is a
// separate callback.
TEST_F(HookTable, WithTheIgnoreFlagEveryHookAnswersTrueAndRecordsNothing) {
  printer_.m_dwFlags |= kPrinterFlagIgnorePostScript;
  for (const HookCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.call(*this));
  }
  for (const Rec& r : TakeRecords()) EXPECT_EQ(r.type(), kJtHdBrush) << "only brushes realised on demand";
}

// A ROP3 depends on the pattern when its two hex digits differ: F0 and 5A do, CC, AA and 55 do
// not. For 0xAAF0 the F0 half is enough. In a mix, 0D is copy pen and needs the brush, while 0B
// (no operation) and 01 (black) do not. Lines go by the low, foreground byte alone, so 0x0D0B
// gives no brush and 0x0B0D does.
TEST_F(DrawingHooksTest, BrushUseByRopAndByMix) {
  struct Case {
    ULONG value;  // ROP4 for BitBlt, mix for Paint and LineTo
    bool bBitBlt;
    bool bLine;
    DWORD brush;
  } cases[] = {
      {0xCCCC, true, false, kBrushIdNone},  {0xF0F0, true, false, 0x123456}, {0x5A5A, true, false, 0x123456},
      {0xAAF0, true, false, 0x123456},      {0x5555, true, false, kBrushIdNone},
      {0x0D0D, false, false, 0x123456},     {0x0B0B, false, false, kBrushIdNone},
      {0x0101, false, false, kBrushIdNone}, {0x100D, false, false, 0x123456},
      {0x0D0B, false, true, kBrushIdNone},  {0x0B0D, false, true, 0x123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.value << (c.bLine ? " line" : ""));
    if (c.bBitBlt) {
      ASSERT_TRUE(CNtKernel::DrvBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &dest_, nullptr, nullptr,
                                       solid_.get(), nullptr, c.value));
    } else if (c.bLine) {
      ASSERT_TRUE(CNtKernel::DrvLineTo(&device_, nullptr, solid_.get(), 0, 0, 5, 5, nullptr, c.value));
    } else {
      ASSERT_TRUE(CNtKernel::DrvPaint(&device_, trivialClip_.get(), solid_.get(), nullptr, c.value));
    }
    const std::vector<Rec> recs = TakeRecords();
    ASSERT_EQ(recs.size(), 1u);
    // The brush id is at offset 40 in a bit-block record, but at 36 in paint and line records.
    EXPECT_EQ(recs[0].At<DWORD>(c.bBitBlt ? 40 : 36), c.brush);
  }
}

TEST_F(DrawingHooksTest, ClipIds) {
  // A rectangle in a bit-block record is the bounds itself; elsewhere it is
  // a region; trivial clips are no clip.
  ASSERT_TRUE(CNtKernel::DrvBitBlt(&device_, nullptr, nullptr, rectClip_.get(), nullptr, &dest_, nullptr, nullptr,
                                   solid_.get(), nullptr, 0xF0F0));
  ASSERT_TRUE(CNtKernel::DrvBitBlt(&device_, nullptr, nullptr, trivialClip_.get(), nullptr, &dest_, nullptr, nullptr,
                                   solid_.get(), nullptr, 0xF0F0));
  ASSERT_TRUE(CNtKernel::DrvBitBlt(&device_, nullptr, nullptr, complexClip_.get(), nullptr, &dest_, nullptr, nullptr,
                                   solid_.get(), nullptr, 0xF0F0));
  ASSERT_TRUE(CNtKernel::DrvLineTo(&device_, rectClip_.get(), solid_.get(), 0, 0, 5, 5, nullptr, 0x0D0D));
  ASSERT_TRUE(CNtKernel::DrvLineTo(&device_, rectClip_.get(), solid_.get(), 0, 0, 9, 9, nullptr, 0x0D0D));
  const std::vector<Rec> recs = TakeRecords();
  // Five calls give seven records: the two-part clip and the rectangle each add one region. The
  // rectangle's region appears only with the first line, since the earlier BitBlt with the same
  // clip did not need it.
  EXPECT_EQ(Types(recs), (std::vector<BYTE>{kJtHdBitBlt, kJtHdBitBlt, kJtHdRegion, kJtHdBitBlt, kJtHdRegion,
                                            kJtHdLineTo, kJtHdLineTo}));
  EXPECT_EQ(recs[0].At<DWORD>(44), kRegionIdBounds);
  EXPECT_EQ(recs[1].At<DWORD>(44), kRegionIdNone);
  EXPECT_EQ(recs[3].At<DWORD>(44), kClipUniq + 1);
  EXPECT_EQ(recs[5].At<DWORD>(32), kClipUniq);
  EXPECT_EQ(recs[6].At<DWORD>(32), kClipUniq) << "the region was sent once in this page";
  EXPECT_EQ(recs[5].At<RECTL>(12).right, 100) << "a clip's bounds, not the line's box";
}

// A FALSE answer hands the drawing back to the engine. The hook must decide this before it sends
// any bitmap or region, otherwise objects for a call that was never recorded would be left in the
// stream.
TEST_F(DrawingHooksTest, RefusalsAnswerFalseAndRecordNothing) {
  // Scales x by 2 and y by 3, so no single factor could describe the width of a geometric pen.
  auto xform = zv::engine::MakeXform(GX_SCALE, XFORML{2, 0, 0, 3, 0, 0});
  SURFOBJ bitmapTarget = Bitmap(BMF_24BPP, 8, 8, 24, false, 900);
  SURFOBJ jpeg = source_;
  jpeg.iBitmapFormat = BMF_JPEG;
  struct Case {
    const char* name;
    std::function<void(DrawingHooksTest&)> arrange;
    std::function<BOOL()> call;
  } cases[] = {
      {"line in a complex clip", nullptr,
       [&] { return CNtKernel::DrvLineTo(&device_, complexClip_.get(), solid_.get(), 0, 0, 5, 5, nullptr, 0x0D0D); }},
      {"fill in a complex clip", nullptr,
       [&] {
         return CNtKernel::DrvFillPath(&device_, path_.get(), complexClip_.get(), solid_.get(), nullptr, 0x0D0D, 0);
       }},
      {"stroke in a complex clip", nullptr,
       [&] {
         return CNtKernel::DrvStrokePath(&device_, path_.get(), complexClip_.get(), nullptr, solid_.get(), nullptr,
                                         &line_, 0x0D0D);
       }},
      {"stroke and fill in a complex clip", nullptr,
       [&] {
         return CNtKernel::DrvStrokeAndFillPath(&device_, path_.get(), complexClip_.get(), nullptr, solid_.get(),
                                                &line_, solid_.get(), nullptr, 0x0D0D, 0);
       }},
      {"geometric stroke scaled unevenly", nullptr,
       [&] {
         return CNtKernel::DrvStrokePath(&device_, path_.get(), nullptr, xform.get(), solid_.get(), nullptr, &line_,
                                         0x0D0D);
       }},
      {"stroke and fill in print preview", [](DrawingHooksTest& t) { t.SetMainByte(kMainPreview, 1); },
       [&] {
         return CNtKernel::DrvStrokeAndFillPath(&device_, path_.get(), nullptr, nullptr, solid_.get(), &line_,
                                                solid_.get(), nullptr, 0x0D0D, 0);
       }},
      {"stroke and fill in GDI mode", [](DrawingHooksTest& t) { t.SetSetupByte(kSetupGdiFlags, 1); },
       [&] {
         return CNtKernel::DrvStrokeAndFillPath(&device_, path_.get(), nullptr, nullptr, solid_.get(), &line_,
                                                solid_.get(), nullptr, 0x0D0D, 0);
       }},
      {"copy to an engine bitmap", nullptr,
       [&] { return CNtKernel::DrvCopyBits(&bitmapTarget, &source_, nullptr, nullptr, &dest_, nullptr); }},
      {"JPEG stretch the job cannot take", nullptr,
       [&] {
         return CNtKernel::DrvStretchBlt(&device_, &jpeg, nullptr, nullptr, nullptr, nullptr, nullptr, &dest_, &src_,
                                         nullptr, 3);
       }},
      {"paint without clip", nullptr,
       [&] { return CNtKernel::DrvPaint(&device_, nullptr, solid_.get(), nullptr, 0x0D0D); }},
      {"pattern brush without realisation", nullptr,
       [&] {
         auto none = zv::engine::MakeBrush({});
         return CNtKernel::DrvPaint(&device_, trivialClip_.get(), none.get(), nullptr, 0x0D0D);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both kinds of state are put back before arrange runs. Otherwise the preview byte or the GDI
    // flag of one case could cause the refusal in the next one and hide a missing check.
    main_[kMainPreview] = 0;
    printer_.m_setup = PRINTER_SETUP{};
    if (c.arrange) c.arrange(*this);
    EXPECT_FALSE(c.call());
    EXPECT_TRUE(TakeRecords().empty());
  }
}

// The counterpart of the refusals: calls that fail in a complex clip are taken once the permission
// bit is set in the setup.
TEST_F(DrawingHooksTest, ComplexClipsAreTakenWithPermission) {
  const DWORD permission = 1;
  std::memcpy(reinterpret_cast<BYTE*>(&printer_.m_setup) + kSetupPermissions, &permission, sizeof(permission));
  // With the permission, complex clips travel as paths.
  complexClip_ = zv::engine::MakeClip({R(0, 0, 50, 50), R(60, 0, 100, 50)}, kClipUniq + 1, Triangle());
  EXPECT_TRUE(CNtKernel::DrvLineTo(&device_, complexClip_.get(), solid_.get(), 0, 0, 5, 5, nullptr, 0x0D0D));
  // PCL5: written, then the engine is asked for the fill and the stroke too.
  SetSetupByte(kSetupPdlClass, 1);
  // FALSE here does not mean that nothing was recorded, unlike in the refusal test. The record is
  // in the stream, which is why two stroke-and-fill records are expected below from one FALSE and
  // one TRUE answer.
  EXPECT_FALSE(CNtKernel::DrvStrokeAndFillPath(&device_, path_.get(), complexClip_.get(), nullptr, solid_.get(),
                                               &line_, solid_.get(), nullptr, 0x0D0D, 0));
  SetSetupByte(kSetupPdlClass, 0);
  EXPECT_TRUE(CNtKernel::DrvStrokeAndFillPath(&device_, path_.get(), complexClip_.get(), nullptr, solid_.get(),
                                              &line_, solid_.get(), nullptr, 0x0D0D, 0));
  const std::vector<Rec> recs = TakeRecords();
  // The region comes only once, ahead of the line; both later records refer to it by its id.
  EXPECT_EQ(Types(recs), (std::vector<BYTE>{kJtHdRegion, kJtHdLineTo, kJtHdStrokeAndFillPath,
                                            kJtHdStrokeAndFillPath}));
  EXPECT_EQ(recs[0].At<DWORD>(44), kRegionFormPath);
  EXPECT_EQ(recs[3].At<DWORD>(32), kClipUniq + 1);
}

// A plain stroke needs a transform with no shear and equal magnitudes on the diagonal, and stores
// that magnitude: (2, -2) gives 2 and (-3, 3) gives 3, but (2, 3) is refused. An offset-only
// transform counts as scale 1 whatever its matrix says. Stroke and fill does not refuse the uneven
// (-2, 3) and stores the first factor with its sign, -2.
TEST_F(DrawingHooksTest, GeometricStyleScale) {
  struct Case {
    XFORML xf;
    ULONG kind;
    bool bStroke;  // else stroke and fill
    BOOL result;
    FLOAT scale;
  } cases[] = {
      {{2, 0, 0, -2, 0, 0}, GX_SCALE, true, TRUE, 2.0f},
      {{-3, 0, 0, 3, 0, 0}, GX_GENERAL, true, TRUE, 3.0f},
      {{2, 0, 0, 3, 0, 0}, GX_SCALE, true, FALSE, 0},
      {{2, 1, 0, 2, 0, 0}, GX_GENERAL, true, FALSE, 0},
      {{2, 0, 0, 3, 0, 0}, GX_OFFSET, true, TRUE, 1.0f},
      {{-2, 0, 0, 3, 0, 0}, GX_SCALE, false, TRUE, -2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xf.eM11 << " " << c.xf.eM22 << " kind " << c.kind);
    auto xform = zv::engine::MakeXform(c.kind, c.xf);
    const BOOL result =
        c.bStroke ? CNtKernel::DrvStrokePath(&device_, path_.get(), nullptr, xform.get(), solid_.get(), nullptr,
                                             &line_, 0x0D0D)
                  : CNtKernel::DrvStrokeAndFillPath(&device_, path_.get(), nullptr, xform.get(), solid_.get(), &line_,
                                                    solid_.get(), nullptr, 0x0D0D, 0);
    EXPECT_EQ(result, c.result);
    const std::vector<Rec> recs = TakeRecords();
    ASSERT_EQ(recs.size(), c.result ? 1u : 0u);
    if (c.result) {
      EXPECT_EQ(recs[0].At<FLOAT>(c.bStroke ? 60 : 64), c.scale);
    }
  }
}

// Reading the device cannot return real pixels, as the page exists only as records. The hooks
// therefore fill the target with white, answer TRUE and record nothing.
TEST_F(DrawingHooksTest, DeviceReadLeavesTheTargetWhiteAndTheCopyBackIsMarked) {
  // A 24-bpp engine bitmap that is to receive a copy of the device surface.
  bits_.assign(8 * 24, 0x11);
  SURFOBJ readBack = Bitmap(BMF_24BPP, 8, 8, 24, false, 700);
  readBack.dhpdev = device_.dhpdev;
  RECTL all = R(0, 0, 8, 8);
  POINTL at{0, 0};
  ASSERT_TRUE(CNtKernel::DrvCopyBits(&readBack, &device_, nullptr, nullptr, &all, &at));
  EXPECT_EQ(bits_, Bytes(8 * 24, 0xFF));
  ASSERT_TRUE(CNtKernel::DrvBitBlt(&readBack, &device_, nullptr, nullptr, nullptr, &all, &at, nullptr, nullptr,
                                   nullptr, 0xCCCC));
  EXPECT_TRUE(TakeRecords().empty());

  // The copy back to the device carries the read-back flag; another bitmap
  // does not.
  ASSERT_TRUE(CNtKernel::DrvCopyBits(&device_, &readBack, nullptr, nullptr, &dest_, &at));
  // source_ was set up over the same bits_, which are white by now, so the two copies differ in
  // their surface and not in their pixels. The flag must follow the bitmap that received the read.
  ASSERT_TRUE(CNtKernel::DrvCopyBits(&device_, &source_, nullptr, nullptr, &dest_, &at));
  std::vector<Rec> blts;
  for (const Rec& r : TakeRecords())
    if (r.type() == kJtHdBitBlt) blts.push_back(r);
  ASSERT_EQ(blts.size(), 2u);
  EXPECT_EQ(blts[0].At<DWORD>(92), kBitBltSourceReadBack);
  EXPECT_EQ(blts[1].At<DWORD>(92), 0u);
}

TEST_F(DrawingHooksTest, RealisedBrushesTakeConsecutiveIdsAcrossDocuments) {
  auto first = HatchBrush(HS_HORIZONTAL);
  // Asking for the realised brush is what triggers DrvRealizeBrush, so the order of these requests
  // fixes the order of the ids.
  ASSERT_NE(BRUSHOBJ_pvGetRbrush(first.get()), nullptr);
  // A new document: the cache and the page start over, the counter does not.
  printer_.m_pCache->Reset();
  auto second = HatchBrush(HS_BDIAGONAL);
  ASSERT_NE(BRUSHOBJ_pvGetRbrush(second.get()), nullptr);
  const ULONG a = printer_.GetBrushId(first.get(), &device_);
  const ULONG b = printer_.GetBrushId(second.get(), &device_);
  EXPECT_GE(a, kBrushIdFirstRealized);
  EXPECT_EQ(b, a + 1);

  const std::vector<Rec> recs = TakeRecords();
  // Two records for four requests: the later GetBrushId calls find the brushes already realised
  // and do not send them again, even though the cache was reset in between.
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].bytes.size(), 32u);
  EXPECT_EQ(recs[0].At<DWORD>(12), a);
  EXPECT_EQ(recs[0].At<DWORD>(16), BITMAP_MAIN);
  EXPECT_EQ(recs[1].At<DWORD>(20), static_cast<DWORD>(HS_BDIAGONAL));
  EXPECT_EQ(recs[1].At<DWORD>(24), 0u) << "without translation: black on white";
  EXPECT_EQ(recs[1].At<DWORD>(28), 0xFFFFFFu);
}

// A pattern record is 52 fixed bytes, then the palette at 4 bytes an entry, then the bits. Two
// table entries give 8 palette bytes and three source entries give 12; a trivial translation
// brings no palette.
TEST_F(DrawingHooksTest, PatternBrushRecords) {
  struct Case {
    const char* name;
    ULONG iFormat;
    bool bTopDown;
    FLONG flXlate;
    std::vector<ULONG> vector;
    std::vector<ULONG> srcPalette;
    DWORD bpp, indexed, cbPalette;
  } cases[] = {
      {"1 bpp through a table", BMF_1BPP, false, XO_TABLE, {0xFFFFFF, 0x000000}, {}, 1, 0, 8},
      {"8 bpp trivial", BMF_8BPP, true, XO_TRIVIAL, {}, {}, 8, 1, 0},
      {"4 bpp from the source palette", BMF_4BPP, false, 0, {}, {1, 2, 3}, 4, 1, 12},
      {"24 bpp trivial swaps red and blue", BMF_24BPP, true, XO_TRIVIAL, {}, {}, 24, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rows of 4 bytes (8 x 2 pixels at 1 bpp and so on; 1 pixel at 24 bpp).
    bits_ = {1, 2, 3, 0, 4, 5, 6, 0};
    SURFOBJ pattern = Bitmap(c.iFormat, c.iFormat == BMF_24BPP ? 1 : 8, 2, 4, c.bTopDown, 800);
    auto xlo = zv::engine::MakeXlate(Xlate(0, c.flXlate, c.vector, c.srcPalette));
    zv::engine::BrushSpec spec;
    spec.pfnRealize = &CNtKernel::DrvRealizeBrush;
    spec.psoTarget = &device_;
    spec.psoPattern = &pattern;
    spec.pxlo = xlo.get();
    auto brush = zv::engine::MakeBrush(spec);
    const ULONG id = printer_.GetBrushId(brush.get(), &device_);
    EXPECT_GE(id, kBrushIdFirstRealized);
    const std::vector<Rec> recs = TakeRecords();
    ASSERT_EQ(recs.size(), 1u);
    const Rec& r = recs[0];
    EXPECT_EQ(r.At<DWORD>(12), id);
    EXPECT_EQ(r.At<DWORD>(20), kBrushStylePattern);
    EXPECT_EQ(r.At<DWORD>(24), c.bpp);
    EXPECT_EQ(r.At<DWORD>(28), 1u);
    EXPECT_EQ(r.At<DWORD>(32), c.indexed);
    EXPECT_EQ(r.At<DWORD>(44), 8u);
    EXPECT_EQ(r.At<DWORD>(48), c.cbPalette);
    ASSERT_EQ(r.bytes.size(), 52 + c.cbPalette + 8);
    // The bits are the last 8 bytes, whatever the palette size. Rows are stored bottom row first:
    // a top-down pattern {1,2,3,0},{4,5,6,0} has its rows exchanged, while a bottom-up one is
    // copied unchanged. At 24 bpp the first and third byte of the pixel also change places, so
    // 4,5,6 becomes 6,5,4 and the padding byte stays last.
    const Bytes bits(r.bytes.end() - 8, r.bytes.end());
    if (c.iFormat == BMF_24BPP) {
      EXPECT_EQ(bits, (Bytes{6, 5, 4, 0, 3, 2, 1, 0}));  // bottom row first, R and B exchanged
    } else if (c.bTopDown) {
      EXPECT_EQ(bits, (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
    } else {
      EXPECT_EQ(bits, (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
    }
  }
}

// Two different outcomes without a record: with no pattern surface the realisation fails and the
// id is kBrushIdNone, while a pattern surface with no pixels still yields a realised id.
TEST_F(DrawingHooksTest, PatternBrushWithoutPatternOrBits) {
  zv::engine::BrushSpec spec;
  spec.pfnRealize = &CNtKernel::DrvRealizeBrush;
  spec.psoTarget = &device_;
  auto none = zv::engine::MakeBrush(spec);
  EXPECT_EQ(printer_.GetBrushId(none.get(), &device_), kBrushIdNone);
  bits_.clear();
  SURFOBJ empty = Bitmap(BMF_8BPP, 8, 8, 8, false, 801);
  spec.psoPattern = &empty;
  auto noBits = zv::engine::MakeBrush(spec);
  EXPECT_GE(printer_.GetBrushId(noBits.get(), &device_), kBrushIdFirstRealized);
  EXPECT_TRUE(TakeRecords().empty());
}

TEST_F(DrawingHooksTest, OnlyThePlainStretchFlushesTheBufferAfterItsRecord) {
  ASSERT_TRUE(CNtKernel::DrvStretchBltROP(&device_, &source_, nullptr, nullptr, nullptr, &ca_, nullptr, &dest_, &src_,
                                          nullptr, 3, solid_.get(), 0xCCCC));
  // The ROP variant's record is still waiting in the driver's buffer; nothing has reached the
  // sink.
  EXPECT_TRUE(sink_.blocks.empty());
  ASSERT_TRUE(CNtKernel::DrvStretchBlt(&device_, &source_, nullptr, nullptr, nullptr, &ca_, nullptr, &dest_, &src_,
                                       nullptr, 3));
  ASSERT_EQ(sink_.blocks.size(), 1u) << "handed over right after the record";
  // Walks only the blocks already handed over. TakeRecords() is not used here, so that a record
  // left in the buffer could not be mistaken for a flushed one. The block also holds the earlier
  // ROP stretch, which is why just the last record is examined.
  const std::vector<Rec> recs = Walk(sink_.blocks);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.back().type(), kJtHdStretchBlt);
  EXPECT_EQ(recs.back().bytes.size(), 124u) << "the colour adjustment is inside the flushed block";
}

// Zero is the answer of a driver that does not support the escape.
TEST_F(DrawingHooksTest, DrawEscapeAnswersZero) {
  EXPECT_EQ(CNtKernel::DrvDrawEscape(&device_, 4096, nullptr, nullptr, 0, nullptr), 0u);
  EXPECT_TRUE(TakeRecords().empty());
}

}  // namespace
