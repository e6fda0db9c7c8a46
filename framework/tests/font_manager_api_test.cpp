// The font manager's operations are called by position from modules built
// separately.
#include "framework/font_manager_api.h"

#include <gtest/gtest.h>

#include "vtable_slots.h"

namespace {

using zv::test::ExpectConsecutiveSlots;
using zv::test::Slot;
using zv::test::SlotOf;

// Pins the place of each font manager operation in the virtual function table, since separately
// built callers reach an operation by its position and not by its name. Moving, inserting or
// removing a virtual function shifts the entries behind it and makes this test fail. The list must
// therefore follow the declaration order of the interface.
TEST(FontManagerSlots, ThirtyFiveOperationsInOrder) {
  using M = CApiFontManager;
  // Numbering starts at 2 because the destructor takes entries 0 and 1; SetFont is then 2 and the
  // 34th operation is 2 + 33 = 35. GetGlyphOutline has three overloads, so each needs a cast to
  // its exact signature: its plain address would be ambiguous.
  ExpectConsecutiveSlots(
      {ZV_SLOT_OF(M, SetFont),
       ZV_SLOT_OF(M, ResetUsedChars),
       ZV_SLOT_OF(M, FilterNewChars),
       ZV_SLOT_OF(M, GetMaxGlyphBufferSize),
       ZV_SLOT_OF(M, GetMaxGlyphOutlineSize),
       ZV_SLOT_OF(M, GetMaxStoredGlyphSize),
       ZV_SLOT_OF(M, GetMaxGlyphDataSize),
       Slot{"GetGlyphOutline (identity)",
            SlotOf(static_cast<DWORD (M::*)(WORD, void*, DWORD, GLYPHMETRICS*, UINT)>(&M::GetGlyphOutline))},
       Slot{"GetGlyphOutline (matrix)",
            SlotOf(static_cast<DWORD (M::*)(WORD, void*, DWORD, GLYPHMETRICS*, const MAT2*, UINT)>(
                &M::GetGlyphOutline))},
       Slot{"GetGlyphOutline (rendered)",
            SlotOf(static_cast<DWORD (M::*)(WORD, void*, DWORD, GLYPHMETRICS*)>(&M::GetGlyphOutline))},
       ZV_SLOT_OF(M, GetGlyphData),
       ZV_SLOT_OF(M, GetStoredGlyphData),
       ZV_SLOT_OF(M, GetGlyphIndex),
       ZV_SLOT_OF(M, GetVerticalGlyph),
       ZV_SLOT_OF(M, GetFontData),
       ZV_SLOT_OF(M, GetTextMetricW),
       ZV_SLOT_OF(M, GetTextMetricA),
       ZV_SLOT_OF(M, GetTextAlign),
       ZV_SLOT_OF(M, GetCharABCWidths),
       ZV_SLOT_OF(M, GetCharWidth),
       ZV_SLOT_OF(M, GetCharWidthFloat),
       ZV_SLOT_OF(M, GetKerningPairs),
       ZV_SLOT_OF(M, GetOutlineTextMetricsW),
       ZV_SLOT_OF(M, GetOutlineTextMetricsA),
       ZV_SLOT_OF(M, GetFontLanguageInfo),
       ZV_SLOT_OF(M, GetTextFaceW),
       ZV_SLOT_OF(M, GetTextFaceA),
       ZV_SLOT_OF(M, GetFontCodePage),
       ZV_SLOT_OF(M, GetCharsetCodePage),
       ZV_SLOT_OF(M, GetFontCharset),
       ZV_SLOT_OF(M, GetSfntVersion),
       ZV_SLOT_OF(M, IsOverstrikeBold),
       ZV_SLOT_OF(M, IsRotatedOverstrikeBold),
       ZV_SLOT_OF(M, GetGlyphBitmapSub)},
      2);
  // The destructor's two entries and 34 operations: 36 entries in all.
  EXPECT_EQ(SlotOf(&M::GetGlyphBitmapSub), 35u);
}

}  // namespace
