// Drawing objects: the factory and defaults, the slot order, the serial form
// and its bounds, property merging, hit tests, the image frame and the BMP
// built from a bitmap, the line and border painters, and turned objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "dib_surface.h"
#include "editor_fixture.h"
#include "imageedit/objects.h"
#include "imageedit/zoom.h"
#include "platform/settings.h"
#include "platform/testpoint.h"
#include "platform/ximage.h"
#include "vtable_slots.h"

namespace {

using imageedit_test::DibSurface;

// A bottom-up DIB section of 1, 4 or 8 bits with a grey colour table of
// `entries` steps (entry i: i x 255 / (entries - 1)); its bits in *bits.
HBITMAP MakeDib(int bitCount, int width, int height, int entries, void** bits) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } bmi{};
  bmi.header.biSize = sizeof(BITMAPINFOHEADER);
  bmi.header.biWidth = width;
  bmi.header.biHeight = height;
  bmi.header.biPlanes = 1;
  bmi.header.biBitCount = static_cast<WORD>(bitCount);
  for (int i = 0; i < entries; ++i) {
    const BYTE v = static_cast<BYTE>(i * 255 / (entries - 1));
    bmi.colours[i] = RGBQUAD{v, v, v, 0};
  }
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, bits, nullptr, 0);
}

class ObjectsTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    doc_.PageWidth = 1000;
    doc_.PageHeight = 1000;
    // Made after the resource library is in place (a holder loads it).
    zoom_ = std::make_unique<CCPEZoomInf>();
    zoom_->BaseFactor = 1.0;
    doc_.Zoom = zoom_.get();
  }
  std::unique_ptr<CCPEObject> Make(int kind, RECT r) {
    auto o = CCPEObject::Create(&doc_, kind);
    o->Props.Frame.SetRect(r);
    return o;
  }
  void TearDown() override {
    zoom_.reset();
    EditorTest::TearDown();
  }
  MieEditContext doc_;
  std::unique_ptr<CCPEZoomInf> zoom_;
};

TEST_F(ObjectsTest, FactoryMakesTheSixKindsWithDefaults) {
  for (int kind = 1; kind <= 6; ++kind) {
    auto o = CCPEObject::Create(&doc_, kind);
    ASSERT_NE(o, nullptr) << kind;
    EXPECT_EQ(o->Kind(), kind);
    EXPECT_EQ(o->Props.FontSize, 24);
    EXPECT_EQ(o->Props.LineWidth, 1);
    EXPECT_EQ(o->Props.LineStyle, 0);
    EXPECT_EQ(o->Props.BorderOn, 0);
    EXPECT_EQ(o->GetDataSize(), 360);
    EXPECT_EQ(o->Props.Frame.Angle, 0);
  }
  EXPECT_EQ(CCPEObject::Create(&doc_, 0), nullptr);
  EXPECT_EQ(CCPEObject::Create(&doc_, 7), nullptr);
  EXPECT_EQ(CCPEObject::Create(&doc_, 3)->Props.FillPattern, kFillWhite);
}

TEST_F(ObjectsTest, VirtualOperationsKeepTheirSlots) {
  zv::test::ExpectConsecutiveSlots({ZV_SLOT_OF(CCPEObject, Init), ZV_SLOT_OF(CCPEObject, Draw),
                                    ZV_SLOT_OF(CCPEObject, Write), ZV_SLOT_OF(CCPEObject, Read),
                                    ZV_SLOT_OF(CCPEObject, HitTest), ZV_SLOT_OF(CCPEObject, GetDataSize),
                                    ZV_SLOT_OF(CCPEObject, Prepare), ZV_SLOT_OF(CCPEObject, FromData),
                                    ZV_SLOT_OF(CCPEObject, CopyFrom), ZV_SLOT_OF(CCPEObject, ToData),
                                    ZV_SLOT_OF(CCPEImageObj, SetFromBitmap),
                                    ZV_SLOT_OF(CCPEImageObj, DrawWithoutTransform)},
                                   2);
}

TEST_F(ObjectsTest, SerialFormRoundTripsAndStaysWithinItsBytes) {
  auto text = Make(kObjText, RECT{10, 20, 300, 80});
  ASSERT_TRUE(text->Init(kObjText, "Confidential", 1.0));
  text->Props.Bold = 1;
  text->Selected = true;
  std::vector<BYTE> bytes(static_cast<size_t>(text->GetDataSize()));
  ASSERT_EQ(bytes.size(), 360u + 13u);
  text->ToData(bytes.data());
  CPEObjProps stored;
  std::memcpy(&stored, bytes.data(), sizeof(stored));
  EXPECT_EQ(static_cast<int>(stored.Kind), 5);
  EXPECT_EQ(static_cast<int>(stored.DataLength), 13);

  auto copy = CCPEObject::CreateFromData(&doc_, bytes.data(), bytes.size());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Text(), "Confidential");
  EXPECT_EQ(copy->Props.Bold, 1);
  EXPECT_FALSE(copy->Selected);
  EXPECT_EQ(copy->Props.Frame.Right, 300);

  struct Case {
    const char* what;
    int32_t kind;
    int32_t length;
    size_t size;
  } cases[] = {
      {"data length past the end", 5, 14, bytes.size()},
      {"negative data length", 5, -1, bytes.size()},
      {"block cut short", 5, 13, 200},
      {"kind outside 1-6", 9, 13, bytes.size()},
      {"kind 0", 0, 13, bytes.size()},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bad = bytes;
    std::memcpy(bad.data(), &c.kind, 4);
    std::memcpy(bad.data() + 4, &c.length, 4);
    EXPECT_EQ(CCPEObject::CreateFromData(&doc_, bad.data(), c.size), nullptr) << c.what;
  }
}

TEST_F(ObjectsTest, FieldTextComesFromTheOwnDocumentNeverFromTheStoredReference) {
  doc_.FieldTexts[3] = "Ada Example";
  auto field = Make(kObjField, RECT{0, 0, 100, 30});
  const int type = 3;
  ASSERT_TRUE(field->Init(kObjField, &type, 1.0));
  std::vector<BYTE> bytes(static_cast<size_t>(field->GetDataSize()));
  ASSERT_EQ(bytes.size(), 376u);
  field->ToData(bytes.data());
  CPEFieldData data;
  std::memcpy(&data, bytes.data() + 360, sizeof(data));
  EXPECT_EQ(data.Reference, 0u);
  // Another process's payload: a foreign address in the reference slot.
  data.Reference = 0xdeadbeefcafe;
  std::memcpy(bytes.data() + 360, &data, sizeof(data));
  MieEditContext other;
  other.FieldTexts[3] = "Other Recipient";
  auto pasted = CCPEObject::CreateFromData(&other, bytes.data(), bytes.size());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->FieldType(), 3);
  EXPECT_EQ(CCPEObject::FieldText(pasted->Document, pasted->FieldType()), "Other Recipient");
  std::vector<BYTE> again(static_cast<size_t>(pasted->GetDataSize()));
  pasted->ToData(again.data());
  std::memcpy(&data, again.data() + 360, sizeof(data));
  EXPECT_EQ(data.Reference, 0u);
  EXPECT_EQ(CCPEObject::FieldText(&doc_, 10), "");
  EXPECT_EQ(CCPEObject::FieldText(&doc_, -1), "");
}

TEST_F(ObjectsTest, MergeAndApplyProperties) {
  auto a = Make(kObjRect, RECT{0, 0, 10, 10});
  auto b = Make(kObjRect, RECT{0, 0, 10, 10});
  b->Props.LineWidth = 5;
  CPEObjProps merged = a->Props;
  CCPEObject::MergeProps(&merged, b->Props);
  EXPECT_EQ(merged.LineWidth, -1);
  EXPECT_EQ(merged.FontSize, 24);
  EXPECT_EQ(merged.FillPattern, 0);
  EXPECT_EQ(merged.Frame.Angle, 0);
  EXPECT_STREQ(merged.FaceName, a->Props.FaceName);

  std::strcpy(b->Props.FaceName, "Other Face");
  b->Props.Frame.Angle = 30;
  merged = a->Props;
  CCPEObject::MergeProps(&merged, b->Props);
  EXPECT_STREQ(merged.FaceName, "");
  EXPECT_EQ(merged.Frame.Angle, -1);

  // A block of -1 everywhere but the fill pattern, with an empty face name.
  CPEObjProps source = merged;
  source.FontSize = source.TextColour = source.Underline = source.Italic = source.Bold = -1;
  source.TextOption = source.Alignment = source.BorderOn = source.LineStyle = source.LineWidth = -1;
  source.LineColour = source.RoundCorners = source.FillOn = -1;
  source.FillPattern = 5;
  const CPEObjProps before = a->Props;
  CCPEObject::ApplyProps(&a->Props, source);
  EXPECT_EQ(a->Props.FillPattern, 5);
  EXPECT_STREQ(a->Props.FaceName, before.FaceName);
  EXPECT_EQ(a->Props.LineWidth, before.LineWidth);
  EXPECT_EQ(a->Props.FontSize, before.FontSize);
  EXPECT_EQ(a->Props.Frame.Angle, before.Frame.Angle);
}

TEST_F(ObjectsTest, HitTests) {
  auto rect = Make(kObjRect, RECT{100, 100, 200, 200});
  rect->Props.Frame.SetAngle(45);
  // Inside the turned square's bounding box near its old corner, outside the
  // turned square; its centre is inside.
  EXPECT_FALSE(rect->HitTest(CPEPointD{105, 105}, 1.0));
  EXPECT_TRUE(rect->HitTest(CPEPointD{150, 150}, 1.0));
  EXPECT_TRUE(rect->HitTest(CPEPointD{150, 85}, 1.0));  // the turned tip above the old top

  auto ellipse = Make(kObjEllipse, RECT{0, 0, 100, 60});
  ellipse->Props.FillPattern = kFillNone;
  ellipse->Props.FillOn = 0;
  EXPECT_TRUE(ellipse->HitTest(CPEPointD{50, 30}, 1.0));  // the white interior counts
  EXPECT_FALSE(ellipse->HitTest(CPEPointD{2, 2}, 1.0));   // the frame's corner is outside

  auto line = Make(kObjLine, RECT{0, 0, 200, 0});
  EXPECT_TRUE(line->HitTest(CPEPointD{100, 1}, 1.0));
  EXPECT_FALSE(line->HitTest(CPEPointD{100, 10}, 1.0));
  EXPECT_FALSE(line->HitTest(CPEPointD{300, 0}, 1.0));
}

TEST_F(ObjectsTest, ImageFramesFitThePage) {
  struct Case {
    int bw, bh;
    RECT expected;
  } cases[] = {
      {2000, 1000, {0, 0, 1000, 500}},
      {1000, 4000, {0, 0, 250, 1000}},
      {300, 200, {0, 0, 300, 200}},
  };
  for (const Case& c : cases) {
    const RECT r = CCPEImageObj::FitFrame(c.bw, c.bh, 1000, 1000);
    EXPECT_EQ(r.right, c.expected.right) << c.bw << "x" << c.bh;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.bw << "x" << c.bh;
  }
}

TEST_F(ObjectsTest, BitmapFileOfAFourBitBitmap) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
  } bmi{};
  bmi.header.biSize = sizeof(BITMAPINFOHEADER);
  bmi.header.biWidth = 40;
  bmi.header.biHeight = 20;
  bmi.header.biPlanes = 1;
  bmi.header.biBitCount = 4;
  for (int i = 0; i < 16; ++i) bmi.colours[i] = RGBQUAD{BYTE(i * 16), BYTE(i * 16), BYTE(i * 16), 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  std::memset(bits, 0xF0, 20 * 20);  // rows of 20 bytes: alternating entries 15 and 0

  auto image = CCPEObject::Create(&doc_, kObjImage);
  auto* obj = static_cast<CCPEImageObj*>(image.get());
  ASSERT_TRUE(obj->SetFromBitmap(bitmap, 1.0));
  const std::vector<BYTE>& file = obj->Data();
  ASSERT_GE(file.size(), 118u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  uint32_t total, offset;
  std::memcpy(&total, file.data() + 2, 4);
  std::memcpy(&offset, file.data() + 10, 4);
  EXPECT_EQ(offset, 118u);
  // 4 bits x 64 x 32 / 8 + 64 + 54.
  EXPECT_EQ(total, 4u * 64 * 32 / 8 + 64 + 54);
  EXPECT_EQ(file.size(), total);
  BITMAPINFOHEADER header;
  std::memcpy(&header, file.data() + 14, sizeof(header));
  EXPECT_EQ(static_cast<int>(header.biBitCount), 4);
  EXPECT_EQ(static_cast<int>(header.biWidth), 40);
  EXPECT_EQ(obj->Props.Frame.Right, 40);
  EXPECT_EQ(obj->Props.FillPattern, kFillNone);
  ASSERT_NE(obj->Bitmap(), nullptr);
  // The prepared (black and white) copy: entry 15's light grey white, entry 0 black.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, obj->Bitmap());
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(ObjectsTest, BitmapFileBytesAreUsedOnlyWithinTheData) {
  auto image = CCPEObject::Create(&doc_, kObjImage);
  HBITMAP source = CreateBitmap(8, 8, 1, 32, nullptr);
  auto* obj = static_cast<CCPEImageObj*>(image.get());
  ASSERT_TRUE(obj->SetFromBitmap(source, 1.0));
  DeleteObject(source);
  const std::vector<BYTE> good = obj->Data();
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    size_t size;
  } cases[] = {
      {"pixel offset past the end", 10, 0x7fffffff, good.size()},
      {"rows past the end", 18, 5000, good.size()},  // width
      {"negative width", 18, 0xfffffff0, good.size()},
      {"cut after the header", 0, 0, 60},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bad = good;
    if (c.at) std::memcpy(bad.data() + c.at, &c.value, 4);
    HBITMAP decoded = CCPEImageObj::DecodeBitmapFile(bad.data(), c.size);
    EXPECT_EQ(decoded, nullptr) << c.what;
    if (decoded) DeleteObject(decoded);
  }
  HBITMAP decoded = CCPEImageObj::DecodeBitmapFile(good.data(), good.size());
  EXPECT_NE(decoded, nullptr);
  DeleteObject(decoded);
}

TEST_F(ObjectsTest, DashCells) {
  EXPECT_DOUBLE_EQ(CCPEObject::DashCellLength(1, 1.0, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(CCPEObject::DashCellLength(28, 1.0, 1.0), 8.0);
  EXPECT_DOUBLE_EQ(CCPEObject::DashCellLength(40, 1.0, 1.0), 8.0);
  EXPECT_DOUBLE_EQ(CCPEObject::DashCellLength(8, 0.32, 0.16), 6.0);
  const char* rows[] = {"111111111111111111111111", "111111111111111111100000", "111100001111000011110000",
                        "111111111111110000110000", "111111110000110000110000"};
  for (int style = 0; style < 5; ++style) {
    std::string cells;
    for (int i = 0; i < 24; ++i) cells += CCPEObject::DashCell(style, i) ? '1' : '0';
    EXPECT_EQ(cells, rows[style]) << style;
    EXPECT_EQ(CCPEObject::DashCell(style, 24), CCPEObject::DashCell(style, 0));
  }
}

TEST_F(ObjectsTest, LinesSolidAndDashed) {
  DibSurface surface(120, 20);
  auto solid = Make(kObjLine, RECT{0, 5, 100, 5});
  EXPECT_TRUE(solid->Draw(surface.dc(), 0, 1.0));
  EXPECT_EQ(surface.CountBlack(0, 5, 100, 6), 100);

  auto dashed = Make(kObjLine, RECT{0, 12, 96, 12});
  dashed->Props.LineStyle = 2;
  EXPECT_TRUE(dashed->Draw(surface.dc(), 0, 1.0));
  // Four drawn, four gaps: cells of one pixel.
  std::string row;
  for (int x = 0; x < 16; ++x) row += surface.Black(x, 12) ? '#' : '.';
  EXPECT_EQ(row, "####....####....");
  EXPECT_FALSE(surface.Snapshot("lines_solid_dashed").empty());
}

TEST_F(ObjectsTest, BordersOfRectanglesAndEllipses) {
  DibSurface surface(200, 100);
  // A border thicker than half the smaller side: half of it plus one.
  auto thick = Make(kObjRect, RECT{10, 10, 50, 30});
  thick->Props.LineWidth = 28;
  thick->Props.FillPattern = kFillNone;
  thick->Props.FillOn = 0;
  thick->Props.BorderOn = 1;
  EXPECT_TRUE(thick->Draw(surface.dc(), 0, 1.0));
  EXPECT_TRUE(surface.Black(30, 20));  // t = 11 covers the middle of a 20-high frame
  EXPECT_FALSE(surface.Black(55, 20));

  auto thin = Make(kObjRect, RECT{70, 10, 120, 60});
  thin->Props.FillPattern = kFillNone;
  thin->Props.FillOn = 0;
  EXPECT_TRUE(thin->Draw(surface.dc(), 0, 1.0));
  EXPECT_FALSE(surface.Black(70, 10));  // border off: nothing
  thin->Props.BorderOn = 1;
  EXPECT_TRUE(thin->Draw(surface.dc(), 0, 1.0));
  EXPECT_TRUE(surface.Black(70, 10));
  EXPECT_TRUE(surface.Black(95, 10));
  EXPECT_TRUE(surface.Black(120, 35));
  EXPECT_FALSE(surface.Black(95, 35));

  auto ellipse = Make(kObjEllipse, RECT{130, 10, 190, 90});
  ellipse->Props.FillPattern = kFillBlack;
  EXPECT_TRUE(ellipse->Draw(surface.dc(), 0, 1.0));
  EXPECT_TRUE(surface.Black(160, 50));
  EXPECT_FALSE(surface.Black(132, 12));
  EXPECT_FALSE(surface.Snapshot("borders").empty());
}

}  // namespace

namespace {
// A rounded rectangle's outline runs round its corners: radius
// max(min(w, h) / 4, min(t, min(w, h) / 2)) = 15 for 100 x 60, so the
// frame's corner stays blank and the arc's middle is drawn.
TEST_F(ObjectsTest, RoundedBordersRunRoundTheirCorners) {
  DibSurface surface(140, 100);
  auto rounded = Make(kObjRect, RECT{20, 20, 120, 80});
  rounded->Props.RoundCorners = 1;
  rounded->Props.BorderOn = 1;
  rounded->Props.FillOn = 0;
  rounded->Props.FillPattern = kFillNone;
  ASSERT_TRUE(rounded->Draw(surface.dc(), 0, 1.0));
  EXPECT_FALSE(surface.Black(20, 20));
  EXPECT_FALSE(surface.Black(119, 79));
  EXPECT_TRUE(surface.Black(70, 20));   // top edge
  EXPECT_TRUE(surface.Black(120, 50));  // right edge
  EXPECT_TRUE(surface.Black(70, 80));   // bottom edge
  EXPECT_TRUE(surface.Black(20, 50));   // left edge
  // (35, 35) - 15 (cos 45, sin 45) and its opposite, with the pixels round
  // them; the frame's corners outside the arcs stay blank.
  EXPECT_GT(surface.CountBlack(23, 23, 26, 26), 0);
  EXPECT_GT(surface.CountBlack(114, 74, 117, 77), 0);
  EXPECT_EQ(surface.CountBlack(20, 20, 23, 23), 0);
  EXPECT_EQ(surface.CountBlack(117, 77, 120, 80), 0);
  EXPECT_FALSE(surface.Black(70, 50));
  // Dashed, the outline has gaps along the edges and round the corners.
  DibSurface dashed(140, 100);
  rounded->Props.LineStyle = 2;
  ASSERT_TRUE(rounded->Draw(dashed.dc(), 0, 1.0));
  EXPECT_LT(dashed.CountBlack(0, 0, 140, 100), surface.CountBlack(0, 0, 140, 100) * 2 / 3);
  EXPECT_GT(dashed.CountBlack(0, 0, 140, 100), surface.CountBlack(0, 0, 140, 100) / 3);
  EXPECT_FALSE(surface.Snapshot("rounded_border").empty());
}

// A text in a border is laid out inside it: white text on black never
// reaches the border's 4 pixels (nor the 2-pixel margin beside them).
TEST_F(ObjectsTest, TextInABorderStaysInsideIt) {
  DibSurface surface(220, 100);
  auto text = CCPEObject::Create(&doc_, kObjText);
  ASSERT_TRUE(text->Init(kObjText, "WWW WWW WWW WWW", 1.0));
  text->Props.Frame.SetRect(RECT{20, 20, 200, 80});
  text->Props.FillPattern = kFillBlack;
  text->Props.TextColour = 1;
  text->Props.BorderOn = 1;
  text->Props.LineWidth = 4;
  ASSERT_TRUE(text->Draw(surface.dc(), 0, 1.0));
  int left = 220, top = 100;
  for (int y = 20; y < 80; ++y)
    for (int x = 20; x < 200; ++x)
      if (surface.At(x, y) == 0xFFFFFF) left = std::min(left, x), top = std::min(top, y);
  EXPECT_GE(left, 24 + 2);
  EXPECT_LT(left, 40);
  EXPECT_GE(top, 24);
  EXPECT_LT(top, 40);
}

TEST_F(ObjectsTest, PatternFillsBelowAndAboveFractionOne) {
  for (double scale : {0.5, 2.0}) {
    imageedit_test::DibSurface surface(200, 200);
    auto rect = Make(kObjRect, RECT{0, 0, 80, 80});
    rect->Props.FillPattern = 4;
    ASSERT_TRUE(rect->Draw(surface.dc(), 0, scale));
    const int side = static_cast<int>(80 * scale);
    const int black = surface.CountBlack(0, 0, side, side);

    EXPECT_GT(black, side * side / 10) << scale;
    EXPECT_LT(black, side * side) << scale;
    EXPECT_EQ(surface.CountBlack(side + 1, 0, 200, 200), 0) << scale;
    EXPECT_FALSE(surface.Snapshot(scale < 1 ? "fill_pattern_4_at_0_5" : "fill_pattern_4_at_2").empty());
  }
}
}  // namespace

namespace {
TEST_F(ObjectsTest, FieldTextShrinksByTenthsUntilItFits) {
  doc_.FieldTexts[3] = "A recipient name far too long for the box";
  auto field = Make(kObjField, RECT{0, 0, 120, 40});
  const int type = 3;
  ASSERT_TRUE(field->Init(kObjField, &type, 1.0));
  auto* f = static_cast<CCPEFieldObj*>(field.get());
  imageedit_test::DibSurface surface(200, 60);
  ASSERT_TRUE(f->Draw(surface.dc(), 1, 1.0));
  EXPECT_GE(f->FittedTenths, 0);
  EXPECT_LT(f->FittedTenths, 240);
  // In the editing display a recipient field is red.
  bool red = false;
  for (int y = 0; y < 40 && !red; ++y)
    for (int x = 0; x < 120 && !red; ++x) red = surface.At(x, y) == 0xff0000u;
  EXPECT_TRUE(red);
  EXPECT_FALSE(surface.Snapshot("field_fitted").empty());
  // A short text keeps the stored size.
  doc_.FieldTexts[3] = "Al";
  imageedit_test::DibSurface roomy(400, 200);
  field->Props.Frame.SetRect(RECT{0, 0, 400, 200});
  ASSERT_TRUE(f->Draw(roomy.dc(), 0, 1.0));
  EXPECT_EQ(f->FittedTenths, 240);
}

TEST_F(ObjectsTest, ImageDataFormsByTheirMarks) {
  CxImage picture;
  ASSERT_NE(picture.Create(16, 8, 24, CXIMAGE_FORMAT_JPG), nullptr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) picture.SetPixelColor(x, y, RGBQUAD{BYTE(x * 16), 0, BYTE(y * 30), 0});
  std::vector<BYTE> jpeg;
  ASSERT_TRUE(picture.Encode(&jpeg, CXIMAGE_FORMAT_JPG));
  auto image = CCPEObject::Create(&doc_, kObjImage);
  image->Props.Frame.SetRect(RECT{0, 0, 16, 8});
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    bool prepared;
  };
  std::vector<BYTE> noMark = jpeg;
  for (size_t i = 0; i + 4 <= std::min<size_t>(noMark.size(), 260); ++i) {
    if (std::memcmp(noMark.data() + i, "JFIF", 4) == 0) noMark[i] = 'X';
  }
  std::vector<BYTE> lateMark(300, 0);
  std::memcpy(lateMark.data() + 256, "JFIF", 4);  // beyond the first 256 bytes
  const Case cases[] = {{"JPEG with JFIF", jpeg, true},
                        {"GIF mark on bytes that are no GIF", {'G', 'I', 'F', '8', '9', 'a'}, false},
                        {"JPEG without JFIF is taken as BMP", noMark, false},
                        {"JFIF after 256 bytes", lateMark, false}};
  for (const Case& c : cases) {
    image->SetData(c.bytes);
    EXPECT_EQ(image->Prepare(nullptr, 1.0), c.prepared) << c.what;
    EXPECT_EQ(image->Bitmap() != nullptr, c.prepared) << c.what;
  }
}
}  // namespace

namespace {
TEST_F(ObjectsTest, PreparationResamplesAndHalvesWhatCannotBeMade) {
  HBITMAP source = CreateBitmap(400, 200, 1, 32, nullptr);
  auto image = CCPEObject::Create(&doc_, kObjImage);
  auto* obj = static_cast<CCPEImageObj*>(image.get());
  doc_.PageWidth = doc_.PageHeight = 100000;
  ASSERT_TRUE(obj->SetFromBitmap(source, 1.0));
  DeleteObject(source);
  struct Case {
    RECT frame;
    double scale;
    int width, height;
  } cases[] = {
      {{0, 0, 200, 100}, 2.0, 400, 200},   // the decoded size: kept
      {{0, 0, 200, 100}, 1.5, 300, 150},   // resampled
      {{0, 0, 12000, 8000}, 1.0, 6000, 4000},  // 12000 x 8000 refused, half made
  };
  // Device bitmaps above 200 MB are refused (12000 x 8000 x 4 bytes is 384 MB).
  zv::settings::Set(zv::gdi::kDeviceBitmapLimitSetting, "200000000");
  for (const Case& c : cases) {
    obj->Props.Frame.SetRect(c.frame);
    ASSERT_TRUE(obj->Prepare(nullptr, c.scale)) << c.scale;
    BITMAP info{};
    ASSERT_EQ(GetObjectW(obj->Bitmap(), sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, c.width);
    EXPECT_EQ(info.bmHeight, c.height);
    EXPECT_EQ(static_cast<int>(info.bmBitsPixel), 1);
  }
  EXPECT_DOUBLE_EQ(obj->PreparedScale, 0.5);
  zv::settings::Clear(zv::gdi::kDeviceBitmapLimitSetting);
}
}  // namespace

namespace {

// A turned picture is prepared as the picture of its bounding box with a
// mask, and drawn through the mask: the turned area shows the picture, the
// rest of the bounding box keeps the page (here stripes) as it was.
TEST_F(ObjectsTest, TurnedPicturesKeepThePageAroundThemThroughTheirMask) {
  HBITMAP source = CreateBitmap(40, 20, 1, 32, nullptr);  // black
  auto image = CCPEObject::Create(&doc_, kObjImage);
  auto* obj = static_cast<CCPEImageObj*>(image.get());
  ASSERT_TRUE(obj->SetFromBitmap(source, 1.0));
  DeleteObject(source);
  auto stripe = [](int y) { return (y / 4) % 2 ? 0xFFFFFFu : 0x808080u; };
  const struct {
    int angle;
    bool masked;
    int width, height;  // of the prepared picture
    std::vector<POINT> picture, page;
  } rows[] = {
      {0, false, 40, 20, {{120, 110}, {101, 101}, {138, 118}}, {{120, 98}, {98, 110}}},
      {90, true, 20, 40, {{120, 92}, {120, 128}, {111, 110}}, {{105, 110}, {135, 110}}},
      {45, true, 42, 42, {{120, 110}, {110, 100}, {130, 120}}, {{101, 91}, {138, 128}, {100, 125}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.angle << " degrees");
    obj->Props.Frame.SetRect(RECT{100, 100, 140, 120});
    obj->Props.Frame.SetAngle(row.angle);
    obj->Props.Frame.Update();
    ASSERT_TRUE(obj->Prepare(nullptr, 1.0));
    EXPECT_EQ(obj->Mask() != nullptr, row.masked);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(obj->Bitmap(), sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, row.width);
    EXPECT_EQ(info.bmHeight, row.height);
    DibSurface surface(240, 220);
    for (int y = 0; y < 220; ++y) {
      const RECT line{0, y, 240, y + 1};
      HBRUSH b = CreateSolidBrush(stripe(y) == 0x808080u ? RGB(128, 128, 128) : RGB(255, 255, 255));
      FillRect(surface.dc(), &line, b);
      DeleteObject(b);
    }
    ASSERT_TRUE(obj->Draw(surface.dc(), 0, 1.0));
    for (const POINT& p : row.picture) EXPECT_TRUE(surface.Black(p.x, p.y)) << p.x << "," << p.y;
    for (const POINT& p : row.page) EXPECT_EQ(surface.At(p.x, p.y), stripe(p.y)) << p.x << "," << p.y;
    if (row.angle == 45) {
      EXPECT_FALSE(surface.Snapshot("image_turned_45_over_stripes").empty());
    }
  }
}

}  // namespace

namespace {

// A device that refuses a picture's transfer whole gets it in tiles: the
// same pixels, turned (through the mask) and stretched.
TEST_F(ObjectsTest, RefusedWholeTransfersGoInTiles) {
  void* bits = nullptr;
  HBITMAP source = MakeDib(1, 40, 20, 2, &bits);
  ASSERT_NE(source, nullptr);
  // Vertical stripes of 4 pixels: a shifted tile would show.
  for (int y = 0; y < 20; ++y) std::memset(static_cast<BYTE*>(bits) + y * 8, 0x0F, 5);
  auto image = CCPEObject::Create(&doc_, kObjImage);
  auto* obj = static_cast<CCPEImageObj*>(image.get());
  ASSERT_TRUE(obj->SetFromBitmap(source, 1.0));
  DeleteObject(source);
  const struct {
    int angle;
    double scale;
  } rows[] = {{45, 1.0}, {0, 2.0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.angle << " degrees at " << row.scale);
    obj->Props.Frame.SetRect(RECT{50, 50, 90, 70});
    obj->Props.Frame.SetAngle(row.angle);
    obj->Props.Frame.Update();
    ASSERT_TRUE(obj->Prepare(nullptr, 1.0));
    DibSurface whole(240, 220), tiled(240, 220);
    for (DibSurface* s : {&whole, &tiled}) {
      RECT all{0, 0, 240, 220};
      FillRect(s->dc(), &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    ASSERT_TRUE(obj->Draw(whole.dc(), 0, row.scale));
    {
      zv::testpoint::ScopedFailure refused(CCPEImageObj::kWholeTransferPoint);
      ASSERT_TRUE(obj->Draw(tiled.dc(), 0, row.scale));
      EXPECT_GT(zv::testpoint::FailedCountForTests(CCPEImageObj::kWholeTransferPoint), 0);
    }
    int differing = 0, black = 0, wholeBlack = 0, marked = 0;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 240; ++x) {
        differing += whole.At(x, y) != tiled.At(x, y);
        black += tiled.Black(x, y);
        wholeBlack += whole.Black(x, y);
        // Outside the picture's bounding box the page stays grey.
        const bool inside = x >= 45 && x < 95 * row.scale && y >= 35 && y < 85 * row.scale;
        if (!inside) marked += tiled.At(x, y) != whole.At(0, 0);
      }
    EXPECT_GT(black, 200);
    EXPECT_EQ(marked, 0);
    if (row.angle == 0) {
      EXPECT_EQ(differing, 0) << "whole tiles of a doubled picture";
    } else {
      // Tiles of a picture a little wider than its bitmap keep every
      // source pixel; a seam may move the picture by a pixel.
      EXPECT_NEAR(black, wholeBlack, wholeBlack / 10);
      EXPECT_FALSE(tiled.Snapshot("image_turned_tiled").empty());
    }
  }
}

}  // namespace

namespace {

// Turned objects: the shapes, texts and picture borders go through the
// DC's world transform about their pivot.
class TurnedObjectsTest : public ObjectsTest {
 protected:
  // A black and white 40 x 20 picture (its left half black).
  std::unique_ptr<CCPEObject> Picture(RECT frame) {
    void* bits = nullptr;
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP source = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) static_cast<uint32_t*>(bits)[y * 40 + x] = x < 20 ? 0 : 0xFFFFFF;
    auto image = CCPEObject::Create(&doc_, kObjImage);
    EXPECT_TRUE(static_cast<CCPEImageObj*>(image.get())->SetFromBitmap(source, 1.0));
    DeleteObject(source);
    image->Props.Frame.SetRect(frame);
    return image;
  }
  static void ExpectUntransformed(HDC dc) {
    EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
    XFORM xf{};
    ASSERT_TRUE(GetWorldTransform(dc, &xf));
    EXPECT_TRUE(xf.eM11 == 1 && xf.eM12 == 0 && xf.eM21 == 0 && xf.eM22 == 1 && xf.eDx == 0 && xf.eDy == 0);
  }
};

// A quarter turn moves every pixel of the unturned drawing onto the pixel
// turned about the pivot: solid fills, dashed borders and text, at two
// scales. (Pattern fills keep their cells on the device, as brushes do.)
TEST_F(TurnedObjectsTest, AQuarterTurnTurnsEveryPixelAboutThePivot) {
  const RECT frame{60, 80, 140, 120};  // pivot (100, 100)
  struct Row {
    const char* what;
    std::function<std::unique_ptr<CCPEObject>()> make;
  };
  const Row rows[] = {
      {"black rectangle, white dashed border",
       [&] {
         auto o = Make(kObjRect, frame);
         o->Props.FillPattern = kFillBlack;
         o->Props.BorderOn = 1;
         o->Props.LineWidth = 3;
         o->Props.LineStyle = 3;
         o->Props.LineColour = 1;
         return o;
       }},
      {"text in a border",
       [&] {
         auto o = CCPEObject::Create(&doc_, kObjText);
         EXPECT_TRUE(o->Init(kObjText, "Turn me", 1.0));
         o->Props.Frame.SetRect(frame);
         o->Props.FontSize = 14;
         o->Props.BorderOn = 1;
         o->Props.LineWidth = 2;
         return o;
       }},
  };
  for (const Row& row : rows) {
    for (double scale : {1.0, 2.0}) {
      SCOPED_TRACE(testing::Message() << row.what << " at " << scale);
      auto object = row.make();
      DibSurface flat(400, 400), turned(400, 400);
      ASSERT_TRUE(object->Draw(flat.dc(), 0, scale));
      object->Props.Frame.SetAngle(90);
      ASSERT_TRUE(object->Draw(turned.dc(), 0, scale));
      ExpectUntransformed(turned.dc());
      // Pixel (x, y) turns clockwise about the pivot (c, c) onto (2c - 1 - y, x).
      const int c = static_cast<int>(100 * scale);
      int ink = 0;
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
          const int tx = 2 * c - 1 - y, ty = x;
          if (tx < 0 || tx >= 400) continue;
          ink += flat.At(x, y) != 0xFFFFFF;
          ASSERT_EQ(turned.At(tx, ty), flat.At(x, y)) << "pixel " << x << ", " << y;
        }
      EXPECT_GT(ink, 100);
    }
  }
}

// At 30 and 45 degrees the shapes become polygons about the pivot: the
// turned corners are drawn, the unturned ones are not, the areas stay.
TEST_F(TurnedObjectsTest, TurnedShapesCoverTheTurnedFrame) {
  const RECT frame{60, 80, 140, 120};
  auto turnedPoint = [](double degrees, double x, double y) {
    const double t = degrees * 3.141592653589793 / 180, c = std::cos(t), s = std::sin(t);
    return POINT{static_cast<LONG>(std::floor(100 + (x - 100) * c - (y - 100) * s)),
                 static_cast<LONG>(std::floor(100 + (x - 100) * s + (y - 100) * c))};
  };
  // Kind, area, a point just inside the turned shape and the unturned
  // one's pixel there, which stays blank.
  const struct {
    int kind;
    double area;
    POINT inside, unturned;
  } shapes[] = {{kObjRect, 80 * 40, {138, 118}, {139, 119}},
                {kObjEllipse, 3.14159 * 40 * 20, {137, 100}, {137, 100}}};  // near the long axis's end
  for (int angle : {30, 45})
    for (const auto& shape : shapes) {
      SCOPED_TRACE(testing::Message() << shape.kind << " at " << angle);
      DibSurface surface(200, 200);
      auto object = Make(shape.kind, frame);
      object->Props.FillPattern = kFillBlack;
      object->Props.Frame.SetAngle(angle);
      ASSERT_TRUE(object->Draw(surface.dc(), 0, 1.0));
      ExpectUntransformed(surface.dc());
      EXPECT_NEAR(surface.CountBlack(0, 0, 200, 200), shape.area, shape.area / 25);
      const POINT at = turnedPoint(angle, shape.inside.x, shape.inside.y);
      EXPECT_TRUE(surface.Black(at.x, at.y));
      EXPECT_FALSE(surface.Black(shape.unturned.x, shape.unturned.y));
      EXPECT_FALSE(surface.Black(frame.left, frame.top));
    }
}

// A turned picture's border turns with it (and its fill is switched off):
// the border runs along the turned frame, not the unturned one.
TEST_F(TurnedObjectsTest, ATurnedPicturesBorderTurnsWithIt) {
  auto image = Picture(RECT{100, 100, 140, 120});  // pivot (120, 110)
  image->Props.BorderOn = 1;
  image->Props.LineWidth = 3;
  image->Props.Frame.SetAngle(45);
  DibSurface surface(240, 220);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  const RECT all{0, 0, 240, 220};
  FillRect(surface.dc(), &all, grey);
  DeleteObject(grey);
  ASSERT_TRUE(image->Prepare(nullptr, 1.0));
  ASSERT_TRUE(image->Draw(surface.dc(), 0, 1.0));
  ExpectUntransformed(surface.dc());
  EXPECT_EQ(image->Props.FillOn, 0);
  // The middle of the top edge, a pixel inside: (0, -9) from the pivot
  // turned by 45 degrees is (6.4, -6.4).
  EXPECT_TRUE(surface.Black(126, 103));
  // The unturned bottom-left corner lies on the page (grey), and the turned
  // picture's white half shows inside the border.
  EXPECT_EQ(surface.At(100, 119), 0x808080u);
  EXPECT_EQ(surface.At(128, 114), 0xFFFFFFu);
  EXPECT_FALSE(surface.Snapshot("image_turned_45_with_border").empty());
}

// Every kind at 0, 30, 45 and 90 degrees on one sheet, for a look: the
// line and the field stay unturned (a line turns by its ends, a field is
// painted without the transform).
TEST_F(TurnedObjectsTest, EveryKindTurnedOnASheet) {
  const int angles[] = {0, 30, 45, 90};
  const int cell = 170;
  DibSurface surface(cell * 4, cell * 6);
  doc_.FieldTexts[4] = "Field text";
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 4; ++col) {
      const int x = col * cell + 30, y = row * cell + 60;
      const RECT frame{x, y, x + 110, y + 50};
      // Kind, fill pattern, line width, line style, rounded corners; a text
      // of the text and field rows.
      const struct {
        int kind, fill, width, style, round;
      } look[6] = {{kObjRect, 3, 3, 2, 0},         {kObjRect, kFillNone, 4, 0, 1}, {kObjEllipse, 5, 2, 0, 0},
                   {kObjText, kFillWhite, 1, 0, 0}, {kObjImage, kFillNone, 2, 0, 0}, {kObjField, kFillWhite, 1, 0, 0}};
      const int fieldType = 4;
      std::unique_ptr<CCPEObject> o;
      if (look[row].kind == kObjImage) {
        o = Picture(frame);
      } else {
        o = CCPEObject::Create(&doc_, look[row].kind);
        const void* parameter = look[row].kind == kObjText ? static_cast<const void*>("Turned text") : &fieldType;
        EXPECT_TRUE(o->Init(look[row].kind, parameter, 1.0));
        o->Props.Frame.SetRect(frame);
        o->Props.FillPattern = look[row].fill;
        o->Props.FillOn = look[row].fill != kFillNone;
      }
      o->Props.BorderOn = 1;
      o->Props.LineWidth = look[row].width;
      o->Props.LineStyle = look[row].style;
      o->Props.RoundCorners = look[row].round;
      o->Props.FontSize = 16;
      o->Props.Frame.SetAngle(angles[col]);
      if (o->Kind() == kObjImage) {
        ASSERT_TRUE(o->Prepare(nullptr, 1.0));
      }
      EXPECT_TRUE(o->Draw(surface.dc(), 1, 1.0)) << row << ", " << col;
      ExpectUntransformed(surface.dc());
    }
  // The field (last row) is never turned: its box's top edge stays level.
  for (int col = 0; col < 4; ++col) EXPECT_TRUE(surface.Black(col * cell + 30 + 55, 5 * cell + 60)) << col;
  EXPECT_FALSE(surface.Snapshot("turned_objects").empty());
}

}  // namespace
