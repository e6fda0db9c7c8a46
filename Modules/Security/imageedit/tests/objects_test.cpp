// Drawing objects: the factory and defaults, the slot order, the serial form
// and its bounds, property merging, hit tests, the image frame and the BMP
// built from a bitmap, and the line and border painters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dib_surface.h"
#include "editor_fixture.h"
#include "imageedit/objects.h"
#include "imageedit/zoom.h"
#include "platform/settings.h"
#include "platform/ximage.h"
#include "vtable_slots.h"

namespace {

using imageedit_test::DibSurface;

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
