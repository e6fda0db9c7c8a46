// The drawing entries: raster operations, shortcuts, paint sources, clip
// and the objects each record draws, read back through the decoder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pclxl_draw_rig.h"

namespace {

using namespace xltest;

// ThinLines hands this to Main<WORD> as the place of the thin-line setting. It is a plain literal,
// so a change in the layout of that data does not move it.
constexpr DWORD kMainThinLine = 1038;

// The objects a case may use, owned for the case.
struct Objects {
  // The brushes take the job's pointer, so the job has to outlive this object; the tests declare
  // the rig first and these objects after it, which destroys them in the right order.
  explicit Objects(CApiPrintJob* pJob)
      : black(SolidBrush(pJob, 0x000000)),
        grey(SolidBrush(pJob, 0x808080)),
        hatch(HatchBrush(pJob, 0x0000FF, 5)),
        box(BoxPath(10, 10, 110, 60)),
        diagonal(MakePath({{0x10 | 0x100, {0, 0, 50, 40}}})),
        clip(RectClip({5, 5, 500, 500})),
        source(10, 10, 8) {}
  std::unique_ptr<CObjBrush> black, grey, hatch;
  // The sides of the box are 100 and 50 long, so each relative step fits a signed byte and the
  // expected streams can say eSByte. The diagonal is an open line of two points, without the 0x80
  // flag that BoxPath sets.
  std::unique_ptr<CObjPath> box, diagonal;
  std::unique_ptr<CObjRegion> clip;
  // 10 x 10 pixels at 8 bits; StretchBltClipChoice relies on the 10 when it works out its scales.
  CRowsBitmap source;
  CObjPen pen;
};

// One row of the Entries table. The draw function gets an emitter and objects that no other row
// has touched, so a row may change the pen or the source freely.
struct Case {
  const char* name;
  std::function<INT(CPdlPclXL&, Objects&)> draw;
  // Compared as a whole and in order, so an operator too many, one missing or two swapped fail the
  // row. An empty string means that not even NewPath was written.
  std::string expected;  // the page's operators
  INT result = 0;
};

// Fills an event whose destination is (10,20) plus 100 x 50, which gives the (10,20,110,70) of the
// expected rectangles. Clip, flags and source point stay zero until a row sets them. The ROP is a
// full Windows code with the ROP3 in bits 16 to 23: 0x00F00021 holds 0xF0, the 240 of SetROP.
BitBltEvent Blt(Objects& o, DWORD dwRop, bool bSource) {
  BitBltEvent e{};
  e.pSource = bSource ? &o.source : nullptr;
  e.pBrush = o.grey.get();
  e.lDstLeft = 10;
  e.lDstTop = 20;
  e.lDstWidth = 100;
  e.lDstHeight = 50;
  // Foreground and background get the same ROP, so no row depends on which of the two applies to a
  // pixel.
  e.dwForeRop = e.dwBackRop = dwRop;
  return e;
}

// What the brush 0x808080 becomes on the rig's default grey output: 0x80 is level 128. The colour
// space is part of the text because it is written ahead of the first colour of a page.
const char kGreyBrush[] = "SetColorSpace ColorSpace=eGray\nSetBrushSource GrayLevel=128\n";

TEST(PclXlDraw, Entries) {
  const std::vector<Case> cases = {
      {"BitBlt ROP3 0x00 with a source: a black rectangle, no image",
       [](CPdlPclXL& p, Objects& o) {
         // The grey brush goes out first and black then replaces it. The second SetBrushSource has
         // no SetColorSpace in front of it, since eGray is already in force.
         BitBltEvent e = Blt(o, 0x00000042, true);
         return p.EmitBitBlt(1, &e);
       },
       std::string("NewPath\n") + kGreyBrush +
           "SetPenSource NullPen=0\nSetBrushSource GrayLevel=0\nSetROP ROP3=240\n"
           "Rectangle BoundingBox=(10,20,110,70)\n"},
      {"BitBlt ROP3 0xFF: white",
       [](CPdlPclXL& p, Objects& o) {
         // Without a brush the stream starts with NullBrush, so the colour space appears only when
         // white, level 255, is set.
         BitBltEvent e = Blt(o, 0x00FF0062, true);
         e.pBrush = nullptr;
         return p.EmitBitBlt(1, &e);
       },
       "NewPath\nSetBrushSource NullBrush=0\nSetPenSource NullPen=0\nSetColorSpace ColorSpace=eGray\n"
       "SetBrushSource GrayLevel=255\nSetROP ROP3=240\nRectangle BoundingBox=(10,20,110,70)\n"},
      {"BitBlt ROP3 0xAA writes nothing",
       [](CPdlPclXL& p, Objects& o) {
         // ROP3 0xAA keeps the destination as it is. BitBlt stops before NewPath here, unlike the
         // R2_NOP rows of the other entries below.
         BitBltEvent e = Blt(o, 0x00AA0029, true);
         return p.EmitBitBlt(1, &e);
       },
       ""},
      {"BitBlt without source paints the brush under the clip",
       [](CPdlPclXL& p, Objects& o) {
         BitBltEvent e = Blt(o, 0x00F00021, false);
         e.pClip = o.clip.get();
         return p.EmitBitBlt(1, &e);
       },
       std::string("NewPath\n") + kGreyBrush +
           "SetPenSource NullPen=0\nSetROP ROP3=240\n"
           "SetClipRectangle ClipRegion=eInterior BoundingBox=(5,5,500,500)\n"
           "Rectangle BoundingBox=(10,20,110,70)\n"},
      {"BitBlt with a source that has no bits draws nothing",
       [](CPdlPclXL& p, Objects& o) {
         o.source.bNoBits = true;
         BitBltEvent e = Blt(o, 0x00CC0020, true);
         return p.EmitBitBlt(1, &e);
       },
       ""},
      {"BitBlt of no area or a negative source draws nothing",
       [](CPdlPclXL& p, Objects& o) {
         // Three calls share one page, so the empty expected text covers all of them: no width, a
         // source point left of the bitmap, and a null event. Only the result of the last call is
         // compared.
         BitBltEvent e = Blt(o, 0x00F00021, false);
         e.lDstWidth = 0;
         p.EmitBitBlt(1, &e);
         e = Blt(o, 0x00CC0020, true);
         e.ptSource.x = -1;
         p.EmitBitBlt(1, &e);
         return p.EmitBitBlt(1, nullptr);
       },
       ""},
      {"BitBlt transparent source: the mode is set around the drawing",
       [](CPdlPclXL& p, Objects& o) {
         // Opaque mode has to come back after the rectangle, or later drawing on the page would
         // still be transparent.
         BitBltEvent e = Blt(o, 0x00F00021, false);
         e.dwFlags = 1;
         return p.EmitBitBlt(1, &e);
       },
       std::string("NewPath\n") + kGreyBrush +
           "SetSourceTxMode TxMode=eTransparent\nSetPenSource NullPen=0\nSetROP ROP3=240\n"
           "Rectangle BoundingBox=(10,20,110,70)\nSetSourceTxMode TxMode=eOpaque\n"},
      {"PatBlt paints the clip's bounds",
       [](CPdlPclXL& p, Objects& o) {
         // The event's own rectangle is (0,0,10,10), yet the clip's (5,5,500,500) is what gets
         // painted. Mix 13 is R2_COPYPEN, which becomes ROP3 240, and 11 in the next row is
         // R2_NOP.
         PatBltEvent e{nullptr, o.clip.get(), o.grey.get(), {0, 0, 10, 10}, 13, 13};
         return p.EmitPatBlt(1, &e);
       },
       std::string("NewPath\nSetROP ROP3=240\nSetPenSource NullPen=0\n") + kGreyBrush +
           "SetClipRectangle ClipRegion=eInterior BoundingBox=(5,5,500,500)\n"
           "Rectangle BoundingBox=(5,5,500,500)\n"},
      {"PatBlt with R2_NOP",
       [](CPdlPclXL& p, Objects& o) {
         PatBltEvent e{nullptr, nullptr, o.grey.get(), {0, 0, 10, 10}, 11, 11};
         return p.EmitPatBlt(1, &e);
       },
       "NewPath\n"},
      {"LineTo with R2_NOP writes NewPath only",
       [](CPdlPclXL& p, Objects& o) {
         LineToEvent e{};
         e.pBrush = o.grey.get();
         e.dwMix = 11;
         e.ptStart = {0, 0};
         e.ptEnd = {10, 0};
         return p.EmitLineTo(1, &e);
       },
       "NewPath\n"},
      {"LineTo with R2_BLACK: black pen, butt cap, miter join, solid line",
       [](CPdlPclXL& p, Objects& o) {
         // R2_BLACK overrides the grey brush: the pen is level 0. The line is one relative point,
         // (10,0), in two signed bytes, hence data 2.
         LineToEvent e{};
         e.pBrush = o.grey.get();
         e.dwMix = 1;
         e.ptStart = {0, 0};
         e.ptEnd = {10, 0};
         return p.EmitLineTo(1, &e);
       },
       "NewPath\nSetROP ROP3=240\nSetColorSpace ColorSpace=eGray\nSetPenSource GrayLevel=0\n"
       "SetBrushSource NullBrush=0\nSetCursor Point=(0,0)\nLineRelPath NumberOfPoints=1 PointType=eSByte [data 2]\n"
       "PaintPath\n"},
      {"FillRect: ROP3 252 and the rectangles",
       [](CPdlPclXL& p, Objects& o) {
         // Pen and brush are set once for both rectangles, and no SetROP is expected in the
         // stream.
         RECT rects[2] = {{1, 2, 30, 4}, {1, 8, 30, 10}};
         FillRectEvent e{nullptr, o.grey.get(), nullptr, {}, rects, 2, 0};
         return p.EmitFillRect(1, &e);
       },
       std::string("NewPath\nSetPenSource NullPen=0\n") + kGreyBrush +
           "Rectangle BoundingBox=(1,2,30,4)\nRectangle BoundingBox=(1,8,30,10)\n"},
      {"FillPath with R2_NOP writes NewPath only",
       [](CPdlPclXL& p, Objects& o) {
         FillPathEvent e{nullptr, o.grey.get(), nullptr, o.box.get(), {}, 11, 11, 0x202, 0};
         return p.EmitFillPath(1, &e);
       },
       "NewPath\n"},
      {"FillPath R2_BLACK, winding fill",
       [](CPdlPclXL& p, Objects& o) {
         // From the cursor (10,10) the steps are (100,0), (0,50) and (-100,0), three points in 6
         // bytes; a fourth, (0,-50), returns to the start before CloseSubPath. Winding fill,
         // 0x201, writes no SetFillMode, while 0x202 in the next row writes eEvenOdd.
         FillPathEvent e{nullptr, o.grey.get(), nullptr, o.box.get(), {}, 1, 1, 0x201, 0};
         return p.EmitFillPath(1, &e);
       },
       "NewPath\nSetColorSpace ColorSpace=eGray\nSetBrushSource GrayLevel=0\nSetROP ROP3=240\n"
       "SetPenSource NullPen=0\nSetCursor Point=(10,10)\nLineRelPath NumberOfPoints=3 PointType=eSByte [data 6]\n"
       "LineRelPath NumberOfPoints=1 PointType=eSByte [data 2]\nCloseSubPath\n"
       "PaintPath\n"},
      {"FillPath with a brush, even-odd fill",
       [](CPdlPclXL& p, Objects& o) {
         FillPathEvent e{nullptr, o.grey.get(), nullptr, o.box.get(), {}, 13, 13, 0x202, 0};
         return p.EmitFillPath(1, &e);
       },
       std::string("NewPath\nSetROP ROP3=240\n") + kGreyBrush +
           "SetPenSource NullPen=0\nSetFillMode FillMode=eEvenOdd\nSetCursor Point=(10,10)\n"
           "LineRelPath NumberOfPoints=3 PointType=eSByte [data 6]\n"
       "LineRelPath NumberOfPoints=1 PointType=eSByte [data 2]\nCloseSubPath\nPaintPath\n"},
      {"StrokePath with a null pen writes nothing",
       [](CPdlPclXL& p, Objects& o) {
         // Style 5 is PS_NULL; the entry returns before NewPath.
         o.pen.SetStyle(5, 0);
         StrokePathEvent e{nullptr, nullptr, o.box.get(), &o.pen, {}, 10, 13, 13, 0};
         return p.EmitStrokePath(1, &e);
       },
       ""},
      {"StrokePath with a white hairline writes nothing",
       [](CPdlPclXL& p, Objects& o) {
         o.pen.SetColorAndTarget(0xFFFFFF, nullptr);
         o.pen.SetWidthExact(0);
         StrokePathEvent e{nullptr, nullptr, o.box.get(), &o.pen, {}, 10, 13, 13, 0};
         return p.EmitStrokePath(1, &e);
       },
       ""},
      {"ScanLines: rectangles with the brush",
       [](CPdlPclXL& p, Objects& o) {
         // The four corners come out as a Rectangle operator, not as a cursor, lines and
         // PaintPath.
         auto lines = MakePath({{0x10 | 0x100, {3, 4, 9, 4, 9, 5, 3, 5}}});
         ScanLinesEvent e{nullptr, o.grey.get(), nullptr, lines.get(), {}, 13, 13, 0x202, 0};
         return p.EmitScanLines(1, &e);
       },
       std::string("SetROP ROP3=240\nNewPath\nSetPenSource NullPen=0\n") + kGreyBrush +
           "SetFillMode FillMode=eEvenOdd\nRectangle BoundingBox=(3,4,9,5)\n"},
      {"an opaque text rectangle",
       [](CPdlPclXL& p, Objects& o) {
         // Only the first of the three calls draws. The refused mix and the missing rectangle also
         // return 1, so this row expects 1 instead of the default 0.
         RECT opaque{0, 0, 40, 12};
         TextOutEvent e{};
         e.pBackBrush = o.grey.get();
         e.prcOpaque = &opaque;
         e.dwBackMix = 13;
         EXPECT_EQ(p.SendTextRectFill(&e), 1);
         e.dwBackMix = 11;  // refused: nothing more
         EXPECT_EQ(p.SendTextRectFill(&e), 1);
         e.prcOpaque = nullptr;
         return p.SendTextRectFill(&e);
       },
       std::string("SetROP ROP3=240\nNewPath\n") + kGreyBrush +
           "SetPenSource NullPen=0\nRectangle BoundingBox=(0,0,40,12)\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each row, because the emitter leaves out state that is already set; a shared
    // page would make the expected text depend on the rows before.
    DrawRig rig;
    Objects o(&rig.job);
    EXPECT_EQ(c.draw(rig.pdl, o), c.result);
    // PageOps closes the page, so it comes after the drawing and is called once.
    EXPECT_EQ(rig.PageOps(), c.expected);
    EXPECT_EQ(rig.pdl.m_bBlankPageCandidate, 0);
  }
}

TEST(PclXlDraw, ThinLines) {
  // With thin lines 1 a one-pixel rectangle outline is stroked with width
  // 0, a diagonal line keeps width 1.
  struct Case {
    const char* name;
    bool bBox;
    WORD wThin;
    // The operator to look for, or null when no SetPenWidth may appear at all.
    const char* width;
  } cases[] = {
      {"outline", true, 1, "SetPenWidth PenWidth=0"},
      {"diagonal", false, 1, nullptr},
      {"outline without thin lines", true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRig rig;
    rig.Main<WORD>(kMainThinLine, c.wThin);
    Objects o(&rig.job);
    o.pen.SetColorAndTarget(0x000000, nullptr);
    StrokePathEvent e{nullptr, nullptr, c.bBox ? o.box.get() : o.diagonal.get(), &o.pen, {}, 10, 13, 13, 0};
    EXPECT_EQ(rig.pdl.EmitStrokePath(1, &e), 0);
    const std::string ops = rig.PageOps();
    if (c.width) {
      EXPECT_NE(ops.find(c.width), std::string::npos) << ops;
    } else {
      EXPECT_EQ(ops.find("SetPenWidth"), std::string::npos) << ops;  // the default width 1 stays
    }
    EXPECT_NE(ops.find("PaintPath"), std::string::npos) << ops;
  }
}

// Back mix 11 is R2_NOP, so the gaps between the hatch lines must keep the page. ROP3 160 is
// pattern AND destination: black lines clear their pixels and white gaps keep theirs. ROP3 250 is
// pattern OR destination and puts the colour into the cleared pixels.
TEST(PclXlDraw, TransparentHatchIsTwoPatternPasses) {
  for (bool bStrokeAndFill : {false, true}) {
    SCOPED_TRACE(bStrokeAndFill);
    DrawRig rig;
    Objects o(&rig.job);
    o.pen.SetColorAndTarget(0x000000, nullptr);
    if (bStrokeAndFill) {
      StrokeAndFillPathEvent e{nullptr, o.hatch.get(), nullptr, o.box.get(), &o.pen, {}, 10, 13, 11, 0x202};
      EXPECT_EQ(rig.pdl.EmitStrokeAndFillPath(1, &e), 0);
    } else {
      FillPathEvent e{nullptr, o.hatch.get(), nullptr, o.box.get(), {}, 13, 11, 0x202, 0};
      EXPECT_EQ(rig.pdl.EmitFillPath(1, &e), 0);
    }
    const std::string ops = rig.PageOps();
    const size_t and1 = ops.find("SetROP ROP3=160");
    const size_t or2 = ops.find("SetROP ROP3=250");
    ASSERT_NE(and1, std::string::npos) << ops;
    ASSERT_NE(or2, std::string::npos) << ops;
    // In the other order the AND pass would wipe out the colour that the OR pass had just drawn.
    EXPECT_LT(and1, or2);
    EXPECT_EQ(Count(ops, "BeginRastPattern"), 2u) << ops;
    EXPECT_NE(ops.find("PaletteData=[0 255]"), std::string::npos) << ops;  // lines black, background white
    // One PaintPath for each pattern pass, and a third for the outline when the path is stroked as
    // well.
    EXPECT_EQ(Count(ops, "PaintPath"), bStrokeAndFill ? 3u : 2u) << ops;
    // Both passes select the same pattern number.
    const size_t sel1 = ops.find("SetBrushSource PatternSelectID=");
    // With no match at all sel1 is npos, and adding 1 wraps to 0; this search then fails too, so
    // the one assertion below covers both.
    const size_t sel2 = ops.find("SetBrushSource PatternSelectID=", sel1 + 1);
    ASSERT_NE(sel2, std::string::npos) << ops;
    // The brush's colour table is what it was: red lines on white.
    const DWORD* table = static_cast<const DWORD*>(o.hatch->GetPatternColorTable());
    ASSERT_NE(table, nullptr);
    // The first pass goes out with a black and white palette, so this guards against that palette
    // staying in the brush and spoiling its next use.
    EXPECT_EQ(table[0], 0x0000FFu);
    EXPECT_EQ(table[1], 0xFFFFFFu);
  }
}

TEST(PclXlDraw, StretchBltClipChoice) {
  // A single clip rectangle that cuts the destination: a scale that is not
  // integral in either direction goes through the clipped image path; an
  // integral one in at least one direction sets the clip rectangle.
  struct Case {
    const char* name;
    LONG w, h;
    // 25/10 and 35/10 are both fractional, so the first case is clipped. 30/10 = 3 and 20/10 = 2
    // are each integral in one direction, which is enough for the clip rectangle.
    bool bClipped;
  } cases[] = {
      {"10x10 to 25x35", 25, 35, true},
      {"10x10 to 25x30", 25, 30, false},
      {"10x10 to 20x25", 20, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Colour output: the clipped path crops the source to the clip and has
    // the device scale it to the clip's size; the other path sends the whole
    // image under the clip rectangle. (In grey output an enlarged image is
    // sent whole under the clip rectangle on both paths.)
    DrawRig rig(true, 2);
    Objects o(&rig.job);
    // Smaller than the smallest destination, 20 x 25 at the origin, so it cuts the image in all
    // three cases.
    auto cut = RectClip({0, 0, 15, 15});
    StretchBltEvent e{};
    e.pSource = &o.source;
    e.pClip = cut.get();
    e.lSrcWidth = e.lSrcHeight = 10;
    e.lDstWidth = c.w;
    e.lDstHeight = c.h;
    e.dwForeRop = 0x00CC0020;
    rig.pdl.EmitStretchBlt(1, &e, 0);
    const std::string ops = rig.PageOps();
    // The full destination size appears only if the image is sent whole; its absence is the sign
    // of the clipped path.
    const std::string whole = "DestinationSize=(" + std::to_string(c.w) + "," + std::to_string(c.h) + ")";
    EXPECT_EQ(ops.find(whole) == std::string::npos, c.bClipped) << ops;
    EXPECT_EQ(ops.find("SetClipRectangle ClipRegion=eInterior BoundingBox=(0,0,15,15)") == std::string::npos,
              c.bClipped)
        << ops;
  }
  // A zero source size draws nothing.
  DrawRig rig;
  // This needs its own rig, since the expected text is empty and the page must hold nothing else.
  Objects o(&rig.job);
  StretchBltEvent e{};
  e.pSource = &o.source;
  e.lSrcWidth = 0;
  e.lSrcHeight = 10;
  e.lDstWidth = e.lDstHeight = 10;
  EXPECT_EQ(rig.pdl.EmitStretchBlt(1, &e, 0), 0);
  EXPECT_EQ(rig.PageOps(), "");
}

}  // namespace
