// The drawing-object interfaces are called by position from modules built
// separately; the event blocks are stored at 4-byte boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/feature_set_api.h"
#include "framework/pdl_module_api.h"
#include "vtable_slots.h"

namespace {

using zv::test::ExpectConsecutiveSlots;

TEST(DrawingObjectSlots, BitmapBrushFontAndGlyph) {
  ExpectConsecutiveSlots({ZV_SLOT_OF(CApiObjBitmap, GetBitmapHandle), ZV_SLOT_OF(CApiObjBitmap, IsValid),
                          ZV_SLOT_OF(CApiObjBitmap, GetStride), ZV_SLOT_OF(CApiObjBitmap, GetPalette),
                          ZV_SLOT_OF(CApiObjBitmap, CreateDIB), ZV_SLOT_OF(CApiObjBitmap, GetBitmapInfo),
                          ZV_SLOT_OF(CApiObjBitmap, GetColorTable), ZV_SLOT_OF(CApiObjBitmap, GetBits),
                          ZV_SLOT_OF(CApiObjBitmap, GetColorUsage), ZV_SLOT_OF(CApiObjBitmap, GetReserved),
                          ZV_SLOT_OF(CApiObjBitmap, SetColorUsage), ZV_SLOT_OF(CApiObjBitmap, SetBits),
                          ZV_SLOT_OF(CApiObjBitmap, ResetFormat), ZV_SLOT_OF(CApiObjBitmap, SelectPaletteInto),
                          ZV_SLOT_OF(CApiObjBitmap, SelectInto), ZV_SLOT_OF(CApiObjBitmap, CopyFormat),
                          ZV_SLOT_OF(CApiObjBitmap, IsPageSurface), ZV_SLOT_OF(CApiObjBitmap, SetJPEGBits),
                          ZV_SLOT_OF(CApiObjBitmap, SetTrueColorFormat)},
                         2);
  ExpectConsecutiveSlots(
      {ZV_SLOT_OF(CApiObjBrush, GetHandle),          ZV_SLOT_OF(CApiObjBrush, GetLogBrush),
       ZV_SLOT_OF(CApiObjBrush, SetForeColor),       ZV_SLOT_OF(CApiObjBrush, SetBackColor),
       ZV_SLOT_OF(CApiObjBrush, GetForeColor),       ZV_SLOT_OF(CApiObjBrush, GetBackColor),
       ZV_SLOT_OF(CApiObjBrush, IsRealized),         ZV_SLOT_OF(CApiObjBrush, HasExactColor),
       ZV_SLOT_OF(CApiObjBrush, IsHatched),          ZV_SLOT_OF(CApiObjBrush, IsSolid),
       ZV_SLOT_OF(CApiObjBrush, HasPatternKey),      ZV_SLOT_OF(CApiObjBrush, IsScaledPattern),
       ZV_SLOT_OF(CApiObjBrush, SetPatternSize),     ZV_SLOT_OF(CApiObjBrush, SetTarget),
       ZV_SLOT_OF(CApiObjBrush, GetTarget),          ZV_SLOT_OF(CApiObjBrush, GetPatternColorTable),
       ZV_SLOT_OF(CApiObjBrush, GetPatternBits),     ZV_SLOT_OF(CApiObjBrush, SetOrigin),
       ZV_SLOT_OF(CApiObjBrush, GetOrigin),          ZV_SLOT_OF(CApiObjBrush, SetBandOffset),
       ZV_SLOT_OF(CApiObjBrush, CopyFrom),           ZV_SLOT_OF(CApiObjBrush, GetPatternDIB),
       ZV_SLOT_OF(CApiObjBrush, CreatePatternDIB),   ZV_SLOT_OF(CApiObjBrush, CreateDIBHatchBrush),
       ZV_SLOT_OF(CApiObjBrush, CreateSolidPattern), ZV_SLOT_OF(CApiObjBrush, ScaleAndHalftonePatt),
       ZV_SLOT_OF(CApiObjBrush, SetRgbColors),       ZV_SLOT_OF(CApiObjBrush, IsHatchPattern),
       ZV_SLOT_OF(CApiObjBrush, SetExactColor),      ZV_SLOT_OF(CApiObjBrush, GetPatternColorRefs)},
      2);
  ExpectConsecutiveSlots({ZV_SLOT_OF(CApiObjFont, GetHandle), ZV_SLOT_OF(CApiObjFont, GetFontInfo),
                          ZV_SLOT_OF(CApiObjFont, GetIndex), ZV_SLOT_OF(CApiObjFont, SetIndex),
                          ZV_SLOT_OF(CApiObjFont, CalculateXForm), ZV_SLOT_OF(CApiObjFont, GetFontManager),
                          ZV_SLOT_OF(CApiObjFont, GetTtfObject)},
                         2);
  ExpectConsecutiveSlots({ZV_SLOT_OF(CApiObjGlyph, GetGlyphHeader), ZV_SLOT_OF(CApiObjGlyph, GetGlyphBits),
                          ZV_SLOT_OF(CApiObjGlyph, GetBitsSize), ZV_SLOT_OF(CApiObjGlyph, GetOutlineData),
                          ZV_SLOT_OF(CApiObjGlyph, GetOutlineSize)},
                         2);
}

TEST(DrawingObjectSlots, PathPenRegionAndTrueType) {
  ExpectConsecutiveSlots({ZV_SLOT_OF(CApiObjPath, GetPathData), ZV_SLOT_OF(CApiObjPath, GetCurrentRecord),
                          ZV_SLOT_OF(CApiObjPath, PathDataToNonFixed), ZV_SLOT_OF(CApiObjPath, BuildGdiPath),
                          ZV_SLOT_OF(CApiObjPath, Scale), ZV_SLOT_OF(CApiObjPath, Offset),
                          ZV_SLOT_OF(CApiObjPath, Turn), ZV_SLOT_OF(CApiObjPath, SetBandOffset),
                          ZV_SLOT_OF(CApiObjPath, SetData), ZV_SLOT_OF(CApiObjPath, ReserveRecord),
                          ZV_SLOT_OF(CApiObjPath, SetDataPointer), ZV_SLOT_OF(CApiObjPath, GetSpans),
                          ZV_SLOT_OF(CApiObjPath, SetFillMode), ZV_SLOT_OF(CApiObjPath, GetDataSize)},
                         2);
  ExpectConsecutiveSlots(
      {ZV_SLOT_OF(CApiObjPen, Reset),          ZV_SLOT_OF(CApiObjPen, GetHandle),
       ZV_SLOT_OF(CApiObjPen, GetBlackHandle), ZV_SLOT_OF(CApiObjPen, GetLogBrush),
       ZV_SLOT_OF(CApiObjPen, GetWidth),       ZV_SLOT_OF(CApiObjPen, GetStyle),
       ZV_SLOT_OF(CApiObjPen, GetHatch),       ZV_SLOT_OF(CApiObjPen, GetStyleCount),
       ZV_SLOT_OF(CApiObjPen, GetStyleArray),  ZV_SLOT_OF(CApiObjPen, GetStyleArrayFloat),
       ZV_SLOT_OF(CApiObjPen, SetWidth),       ZV_SLOT_OF(CApiObjPen, SetWidthExact),
       ZV_SLOT_OF(CApiObjPen, SetStyle),       ZV_SLOT_OF(CApiObjPen, ScaleWidth),
       ZV_SLOT_OF(CApiObjPen, ScaleStyles),    ZV_SLOT_OF(CApiObjPen, StylesToInt),
       ZV_SLOT_OF(CApiObjPen, StylesToFloat),  ZV_SLOT_OF(CApiObjPen, SetColor),
       ZV_SLOT_OF(CApiObjPen, GetColor),       ZV_SLOT_OF(CApiObjPen, HasExactColor),
       ZV_SLOT_OF(CApiObjPen, SetStylesFloat), ZV_SLOT_OF(CApiObjPen, SetStylesInt),
       ZV_SLOT_OF(CApiObjPen, SetColorAndTarget), ZV_SLOT_OF(CApiObjPen, SetJob),
       ZV_SLOT_OF(CApiObjPen, SetPenBrush),    ZV_SLOT_OF(CApiObjPen, FindPenBrush),
       ZV_SLOT_OF(CApiObjPen, HasHandle)},
      2);
  ExpectConsecutiveSlots(
      {ZV_SLOT_OF(CApiObjRegion, GetHandle),          ZV_SLOT_OF(CApiObjRegion, GetBounds),
       ZV_SLOT_OF(CApiObjRegion, Scale),              ZV_SLOT_OF(CApiObjRegion, Offset),
       ZV_SLOT_OF(CApiObjRegion, SetBandOffset),      ZV_SLOT_OF(CApiObjRegion, IsRectangle),
       ZV_SLOT_OF(CApiObjRegion, IsPath),             ZV_SLOT_OF(CApiObjRegion, GetRectangle),
       ZV_SLOT_OF(CApiObjRegion, GetRegionData),      ZV_SLOT_OF(CApiObjRegion, GetPathRegionData),
       ZV_SLOT_OF(CApiObjRegion, GetRectCount),       ZV_SLOT_OF(CApiObjRegion, PathDataToNonFixed),
       ZV_SLOT_OF(CApiObjRegion, BuildGdiPath),       ZV_SLOT_OF(CApiObjRegion, GetPath),
       ZV_SLOT_OF(CApiObjRegion, SetRects),           ZV_SLOT_OF(CApiObjRegion, SetPath),
       ZV_SLOT_OF(CApiObjRegion, ApplyTransform),     ZV_SLOT_OF(CApiObjRegion, DropHandle),
       ZV_SLOT_OF(CApiObjRegion, Turn),               ZV_SLOT_OF(CApiObjRegion, GetSpans),
       ZV_SLOT_OF(CApiObjRegion, IsPointIn),          ZV_SLOT_OF(CApiObjRegion, GetRegionId),
       ZV_SLOT_OF(CApiObjRegion, GetRegionDataSize)},
      2);
  ExpectConsecutiveSlots({ZV_SLOT_OF(CApiObjTtf, FindTable), ZV_SLOT_OF(CApiObjTtf, GetTableAt),
                          ZV_SLOT_OF(CApiObjTtf, FindGlyph), ZV_SLOT_OF(CApiObjTtf, GetVersion),
                          ZV_SLOT_OF(CApiObjTtf, GetMaxGlyphSize)},
                         2);
}

TEST(DrawingObjectSlots, PdlEmitter) {
  ExpectConsecutiveSlots(
      {ZV_SLOT_OF(CApiPDL, SetPrintJob),           ZV_SLOT_OF(CApiPDL, DevModeChanged),
       ZV_SLOT_OF(CApiPDL, SetPdlIndex),           ZV_SLOT_OF(CApiPDL, GetPdlIndex),
       ZV_SLOT_OF(CApiPDL, EmitStartDoc),          ZV_SLOT_OF(CApiPDL, EmitStartPage),
       ZV_SLOT_OF(CApiPDL, EmitEndPage),           ZV_SLOT_OF(CApiPDL, EmitEndDoc),
       ZV_SLOT_OF(CApiPDL, EmitTextOut),           ZV_SLOT_OF(CApiPDL, EmitStretchBlt),
       ZV_SLOT_OF(CApiPDL, EmitBitBlt),            ZV_SLOT_OF(CApiPDL, EmitPatBlt),
       ZV_SLOT_OF(CApiPDL, EmitLineTo),            ZV_SLOT_OF(CApiPDL, EmitFillRect),
       ZV_SLOT_OF(CApiPDL, EmitFillPath),          ZV_SLOT_OF(CApiPDL, EmitStrokePath),
       ZV_SLOT_OF(CApiPDL, EmitStrokeAndFillPath), ZV_SLOT_OF(CApiPDL, EmitPassThrough),
       ZV_SLOT_OF(CApiPDL, EmitDownloadTpdlFont),  ZV_SLOT_OF(CApiPDL, EmitScanLines),
       ZV_SLOT_OF(CApiPDL, NotifyPlugInDraw),      ZV_SLOT_OF(CApiPDL, NotifyPlugInDraw2),
       ZV_SLOT_OF(CApiPDL, EnterDeviceSpaceA),     ZV_SLOT_OF(CApiPDL, LeaveDeviceSpaceA),
       ZV_SLOT_OF(CApiPDL, CapabilityA),           ZV_SLOT_OF(CApiPDL, CapabilityB),
       ZV_SLOT_OF(CApiPDL, EnterDeviceSpaceB),     ZV_SLOT_OF(CApiPDL, LeaveDeviceSpaceB),
       ZV_SLOT_OF(CApiPDL, EnterDeviceSpaceC),     ZV_SLOT_OF(CApiPDL, LeaveDeviceSpaceC),
       ZV_SLOT_OF(CApiPDL, PrepareStartDoc),       ZV_SLOT_OF(CApiPDL, NotifyPlugInDraw3),
       ZV_SLOT_OF(CApiPDL, EnterDeviceSpaceD),     ZV_SLOT_OF(CApiPDL, LeaveDeviceSpaceD),
       ZV_SLOT_OF(CApiPDL, IsColorPage),           ZV_SLOT_OF(CApiPDL, SetBrightnessContrast)},
      2);
}

TEST(DrawingObjectSlots, Renderer) {
  ExpectConsecutiveSlots(
      {ZV_SLOT_OF(CApiRender, SetPrintJob),         ZV_SLOT_OF(CApiRender, DevModeChanged),
       ZV_SLOT_OF(CApiRender, SetRenderIndex),      ZV_SLOT_OF(CApiRender, GetRenderIndex),
       ZV_SLOT_OF(CApiRender, RenderBitBlt),        ZV_SLOT_OF(CApiRender, RenderPatBlt),
       ZV_SLOT_OF(CApiRender, RenderStretchBlt),    ZV_SLOT_OF(CApiRender, RenderLineTo),
       ZV_SLOT_OF(CApiRender, RenderTextOut),       ZV_SLOT_OF(CApiRender, RenderFillRect),
       ZV_SLOT_OF(CApiRender, RenderFillPath),      ZV_SLOT_OF(CApiRender, RenderStrokePath),
       ZV_SLOT_OF(CApiRender, RenderStrokeAndFillPath), ZV_SLOT_OF(CApiRender, RenderScanLines),
       ZV_SLOT_OF(CApiRender, SetDitherMatrix),     ZV_SLOT_OF(CApiRender, Reserved16),
       ZV_SLOT_OF(CApiRender, Reserved17),          ZV_SLOT_OF(CApiRender, Reserved18),
       ZV_SLOT_OF(CApiRender, Reserved19),          ZV_SLOT_OF(CApiRender, GetColorTable),
       ZV_SLOT_OF(CApiRender, Reserved21),          ZV_SLOT_OF(CApiRender, Reserved22),
       ZV_SLOT_OF(CApiRender, NeedsRenderFallback), ZV_SLOT_OF(CApiRender, BuildClipRects),
       ZV_SLOT_OF(CApiRender, Reserved25),          ZV_SLOT_OF(CApiRender, FreeClipRects),
       ZV_SLOT_OF(CApiRender, Reserved27),          ZV_SLOT_OF(CApiRender, GetClipRects),
       ZV_SLOT_OF(CApiRender, ClassifyClip),        ZV_SLOT_OF(CApiRender, ShouldClipImage),
       ZV_SLOT_OF(CApiRender, CopyImageRect),       ZV_SLOT_OF(CApiRender, Reserved32),
       ZV_SLOT_OF(CApiRender, GetRgb16Layout),      ZV_SLOT_OF(CApiRender, GetRgb32Layout),
       ZV_SLOT_OF(CApiRender, ConvertImage),        ZV_SLOT_OF(CApiRender, ConvertImageJobTone),
       ZV_SLOT_OF(CApiRender, ConvertBitmap),       ZV_SLOT_OF(CApiRender, ConvertBitmapJobTone),
       ZV_SLOT_OF(CApiRender, CompressRunLength),   ZV_SLOT_OF(CApiRender, CompressPackBits),
       ZV_SLOT_OF(CApiRender, CompressDeltaRow),    ZV_SLOT_OF(CApiRender, GetRenderBitmap),
       ZV_SLOT_OF(CApiRender, ReleaseRenderBitmap), ZV_SLOT_OF(CApiRender, ClearRenderBitmap),
       ZV_SLOT_OF(CApiRender, OffsetPathPoints),    ZV_SLOT_OF(CApiRender, MixToRop),
       ZV_SLOT_OF(CApiRender, ExtractPixels),       ZV_SLOT_OF(CApiRender, RotateImage90),
       ZV_SLOT_OF(CApiRender, InitDctEncoder),      ZV_SLOT_OF(CApiRender, DctEncode),
       ZV_SLOT_OF(CApiRender, SetDirty),            ZV_SLOT_OF(CApiRender, TestAndClearDirty),
       ZV_SLOT_OF(CApiRender, HalftoneImage),       ZV_SLOT_OF(CApiRender, JpegEncodeRgb),
       ZV_SLOT_OF(CApiRender, JpegEncodeRgbRows),   ZV_SLOT_OF(CApiRender, HalftoneImages),
       ZV_SLOT_OF(CApiRender, HalftonePageStrips)},
      2);
  // The last operation is number kApiRenderOperationCount - 1 (entry + 1
  // for the destructor's second entry).
  EXPECT_EQ(zv::test::SlotOf(&CApiRender::HalftonePageStrips), static_cast<size_t>(kApiRenderOperationCount));
}

// The drawing events of a feature set keep their entries with the typed
// blocks.
TEST(DrawingObjectSlots, FeatureSetDrawingEvents) {
  ExpectConsecutiveSlots({ZV_SLOT_OF(CApiFeatureSet, TextOut), ZV_SLOT_OF(CApiFeatureSet, StretchBlt),
                          ZV_SLOT_OF(CApiFeatureSet, BitBlt), ZV_SLOT_OF(CApiFeatureSet, PatBlt),
                          ZV_SLOT_OF(CApiFeatureSet, LineTo), ZV_SLOT_OF(CApiFeatureSet, FillRect),
                          ZV_SLOT_OF(CApiFeatureSet, FillPath), ZV_SLOT_OF(CApiFeatureSet, StrokePath),
                          ZV_SLOT_OF(CApiFeatureSet, StrokeAndFillPath),
                          ZV_SLOT_OF(CApiFeatureSet, PassThrough),
                          ZV_SLOT_OF(CApiFeatureSet, DownloadTpdlFont),
                          ZV_SLOT_OF(CApiFeatureSet, ScanLines)},
                         12);
}

// A page buffer keeps blocks behind a 20-byte header: every member is read
// and written there (UBSan checks the alignment of each access).
TEST(DrawEvents, BlocksLiveAtFourByteBoundaries) {
  std::vector<BYTE> buffer(20 + sizeof(TextOutEvent) + sizeof(StretchBltEvent) + 8);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(buffer.data() + 20) % 8, 4u);

  auto* text = new (buffer.data() + 20) TextOutEvent{};
  POINT positions[2] = {{1, 2}, {3, 4}};
  text->pPositions = positions;
  text->dwGlyphCount = 2;
  text->dwTextAlign = 24;
  text->pGlyphMetrics = buffer.data();
  EXPECT_EQ(text->pPositions[1].y, 4);
  // Members are read by value: a reference to a pointer member would need
  // 8-byte alignment.
  const BYTE* metrics = text->pGlyphMetrics;
  EXPECT_EQ(metrics, buffer.data());
  DWORD glyphs = 0;
  std::memcpy(&glyphs, buffer.data() + 20 + 80, sizeof(glyphs));
  EXPECT_EQ(glyphs, 2u);
  POINT* stored = nullptr;
  std::memcpy(&stored, buffer.data() + 20 + 72, sizeof(stored));
  EXPECT_EQ(stored, positions);

  auto* blt = new (buffer.data() + 20 + sizeof(TextOutEvent)) StretchBltEvent{};
  blt->pColorAdjustment = positions;
  blt->dwFlags = 7;
  blt->ptHalftoneOrigin = POINT{5, 6};
  const void* adjustment = blt->pColorAdjustment;
  EXPECT_EQ(adjustment, positions);
  EXPECT_EQ(blt->dwFlags + blt->ptHalftoneOrigin.y, 13u);
}

}  // namespace
