#include "framework/printer_data.h"

#include <gtest/gtest.h>

#include "platform/wingdi.h"

namespace {

TEST(PrinterDataMemoryDC, MadeOnceAndGoneWithTheObject) {
  const size_t before = zv::gdi::ObjectCount();
  HFONT font = CreateFontW(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  ASSERT_NE(font, nullptr);
  HGDIOBJ original = nullptr;
  {
    CPrinterData pd;
    EXPECT_EQ(pd.GetMemoryDC(), nullptr);
    ASSERT_TRUE(pd.CreateMemoryDC());
    HDC hdc = pd.GetMemoryDC();
    ASSERT_NE(hdc, nullptr);
    ASSERT_TRUE(pd.CreateMemoryDC());
    EXPECT_EQ(pd.GetMemoryDC(), hdc);
    original = GetCurrentObject(hdc, OBJ_FONT);
    EXPECT_EQ(pd.SelectFontIntoDC(font, false), hdc);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), font);
    EXPECT_NE(original, font);
  }
  // The DC is gone and the font, put back out of it, can be deleted.
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(zv::gdi::ObjectCount(), before);
}

}  // namespace
