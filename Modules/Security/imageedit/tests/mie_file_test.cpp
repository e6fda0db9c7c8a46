// The ".mie" file: header, both layouts, the records of every kind, the
// right-to-left mirror, failed loads and saves.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "test_window.h"
#include "imageedit/mie_file.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"

namespace {

namespace stdfs = std::filesystem;

// A file that cannot be opened gives an empty vector, so the size checks in the tests fail before
// any record is copied out of it.
std::vector<BYTE> ReadBytes(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream closes on return, so the bytes are on file before
// the test loads them.
void WriteBytes(const stdfs::path& p, const std::vector<BYTE>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <typename T>
void Append(std::vector<BYTE>* out, const T& value) {
  // Copies the value as it lies in memory, so the type decides the length. That is why kinds are
  // passed as int16_t{2}: a plain 2 would add four bytes and shift every record after it.
  const BYTE* b = reinterpret_cast<const BYTE*>(&value);
  out->insert(out->end(), b, b + sizeof(T));
}

MieFileHeader Header(const char* signature, const char* version, int count, int width = 4800, int height = 6600) {
  // Zeroed first, because the signature is copied without its terminator and the rest of its field
  // has to be 0. The version fills its four bytes with no terminator.
  MieFileHeader h{};
  std::memcpy(h.Signature, signature, std::strlen(signature));
  std::memcpy(h.Version, version, 4);
  h.HeaderFlag = 1;
  h.Resolution = 600;
  h.Width = width;
  h.Height = height;
  h.ObjectCount = count;
  return h;
}

// The caller passes the size because it counts the whole record with its trailing data: 28 for a
// rectangle, 36 for an old image record of 32 bytes with 4 bytes of data.
MieRecordPrefix Prefix(uint32_t size, RECT r, uint8_t fill) {
  MieRecordPrefix p{};
  p.Size = size;
  p.BorderOn = 1;
  p.LineStyle = 2;
  p.LineWidth = 3;
  p.Left = r.left;
  p.Top = r.top;
  p.Right = r.right;
  p.Bottom = r.bottom;
  p.FillPattern = fill;
  return p;
}

// A drawing in the old layout (rectangle with a stored rotation, a 32-byte
// image record with 4 bytes, a 160-byte field record).
std::vector<BYTE> OldLayoutFile(const char* signature, const char* version) {
  // The kinds stand at 128 (rectangle), 158 (image) and 196 (field), each two bytes ahead of its
  // record, and the file ends at 358. The refused-file test patches bytes at these offsets, so a
  // change in order or size here must be carried over there.
  std::vector<BYTE> out;
  Append(&out, Header(signature, version, 3));
  Append(&out, int16_t{2});
  MieShapeRecord rect{};
  rect.Prefix = Prefix(28, RECT{10, 20, 110, 220}, 3);
  rect.RoundCorners = 1;
  // Loading has to drop this value: in the old layout the rectangle comes back with angle 0.
  rect.Rotation = 45;
  Append(&out, rect);
  Append(&out, int16_t{4});
  MieImageRecord image{};
  image.Prefix = Prefix(36, RECT{0, 0, 50, 50}, 8);
  image.DataSize = 4;
  // Just the first 32 bytes of the structure are written. The current one is 36 bytes long, and
  // its last 4 do not exist in the old layout; the field record is cut from 164 to 160 in the same
  // way.
  out.insert(out.end(), reinterpret_cast<BYTE*>(&image), reinterpret_cast<BYTE*>(&image) + kMieOldImageRecord);
  out.insert(out.end(), {'x', 'y', 'z', 'w'});
  Append(&out, int16_t{6});
  MieFieldRecord field{};
  field.Prefix = Prefix(160, RECT{5, 5, 300, 40}, 8);
  std::strcpy(field.FaceName, "Field Face");
  field.Style = 3;
  field.FontSize = 18;
  field.FieldType = 8;
  out.insert(out.end(), reinterpret_cast<BYTE*>(&field), reinterpret_cast<BYTE*>(&field) + kMieOldFieldRecord);
  return out;
}

// One document, zoom state and sheet for each test, with a window and a folder for the files.
// Sheets made inside a test share doc_, so a load into any of them also works on the page size and
// direction set there.
class MieFileTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    zoom_ = std::make_unique<CCPEZoomInf>();
    doc_.Zoom = zoom_.get();
    doc_.PageWidth = 4800;
    doc_.PageHeight = 6600;
    // Index 8 matches the field type that OldLayoutFile stores.
    doc_.FieldTexts[8] = "Sender Name";
    sheet_ = std::make_unique<CCPESheetWnd>(&doc_);
    window_ = imageedit_test::MakeTestWindow(nullptr, 400, 300);
    sheet_->Window = window_;
    // The process id keeps tests running at once in separate processes out of each other's files.
    dir_ = stdfs::temp_directory_path() / ("mie_file_test_" + std::to_string(getpid()));
    stdfs::create_directories(dir_);
  }
  void TearDown() override {
    // The sheet goes before the window and the zoom state, both of which it can reach, directly or
    // through doc_.
    sheet_.reset();
    DestroyWindow(window_);
    zoom_.reset();
    stdfs::remove_all(dir_);
    EditorTest::TearDown();
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // The sheet owns the object. The pointer returned stays good while other objects are added, but
  // not after DestroyAll or a load into this sheet.
  CCPEObject* Add(int kind, RECT r) {
    auto o = CCPEObject::Create(&doc_, kind);
    o->Props.Frame.SetRect(r);
    sheet_->Objects.push_back(std::move(o));
    return sheet_->Objects.back().get();
  }
  // Saves the sheet, loads it into a second sheet of the same document.
  std::unique_ptr<CCPESheetWnd> SaveAndLoad(const char* name) {
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. After a failed save or load the caller still gets a sheet, possibly an empty one.
    EXPECT_TRUE(MieFile(sheet_.get()).Save(Path(name).c_str()));
    auto other = std::make_unique<CCPESheetWnd>(&doc_);
    EXPECT_TRUE(MieFile(other.get()).Load(Path(name).c_str()));
    return other;
  }

  MieEditContext doc_;
  std::unique_ptr<CCPEZoomInf> zoom_;
  std::unique_ptr<CCPESheetWnd> sheet_;
  stdfs::path dir_;
  HWND window_ = nullptr;
};

TEST_F(MieFileTest, EmptyDrawingIsTheHeaderAlone) {
  doc_.Resolution = 300;
  ASSERT_TRUE(MieFile(sheet_.get()).Save(Path("empty.mie").c_str()));
  const std::vector<BYTE> bytes = ReadBytes(Path("empty.mie"));
  ASSERT_EQ(bytes.size(), 128u);
  MieFileHeader h;
  std::memcpy(&h, bytes.data(), sizeof(h));
  // The length is given so that the zero after the seven letters is compared too.
  EXPECT_EQ(std::string(h.Signature, 8), std::string("VQIEDIT\0", 8));
  EXPECT_EQ(std::string(h.Version, 4), "1.20");
  EXPECT_EQ(static_cast<int>(h.HeaderFlag), 1);
  EXPECT_EQ(static_cast<int>(h.Resolution), 300);
  EXPECT_EQ(static_cast<int>(h.Height), 6600);
  EXPECT_EQ(static_cast<int>(h.Width), 4800);
  EXPECT_EQ(static_cast<int>(h.ObjectCount), 0);
  // The name a save works under must be gone once it has succeeded.
  EXPECT_FALSE(stdfs::exists(Path("empty.mie.saving")));
  // Gives the load something to replace: an accepted file with no records must leave the sheet
  // empty and no undo snapshot.
  Add(kObjRect, RECT{0, 0, 5, 5});
  ASSERT_TRUE(MieFile(sheet_.get()).Load(Path("empty.mie").c_str()));
  EXPECT_TRUE(sheet_->Objects.empty());
  EXPECT_FALSE(sheet_->HasUndo);
}

TEST_F(MieFileTest, ProbeAcceptsBothSignaturesAndTheTwoVersions) {
  struct Case {
    const char* signature;
    const char* version;
    bool accepted;
  } cases[] = {
      {"VQIEDIT", "1.20", true},   {"VQIEDIT", "1.10", true},   {"WLBXCPEDIT", "1.20", true},
      {"WLBXCPEDIT", "1.10", true}, {"VQIEDIT", "1.00", false}, {"OTHERSIG", "1.20", false},
      {"VQIEDIT", "2.00", false},
  };
  for (const Case& c : cases) {
    // Zeroed for each case, so 1200 and 900 can only come from the header, and a refused header
    // shows as 0 left in place.
    doc_.PageWidth = doc_.PageHeight = 0;
    std::vector<BYTE> bytes;
    Append(&bytes, Header(c.signature, c.version, 0, 1200, 900));
    WriteBytes(Path("probe.mie"), bytes);
    EXPECT_EQ(MieFile(sheet_.get()).Probe(Path("probe.mie").c_str()), c.accepted) << c.signature << c.version;
    EXPECT_EQ(doc_.PageWidth, c.accepted ? 1200 : 0);
    EXPECT_EQ(doc_.PageHeight, c.accepted ? 900 : 0);
  }
  EXPECT_DOUBLE_EQ(zoom_->BaseFactor, 96.0 / 600);
  // One byte less than the header.
  WriteBytes(Path("short.mie"), std::vector<BYTE>(127, 0));
  EXPECT_FALSE(MieFile(sheet_.get()).Probe(Path("short.mie").c_str()));
  EXPECT_FALSE(MieFile(sheet_.get()).Probe(Path("missing.mie").c_str()));
}

TEST_F(MieFileTest, OldLayoutsLoadUnturnedAndSaveBackInTheNewOne) {
  for (const char* signature : {"WLBXCPEDIT", "VQIEDIT"}) {
    // Signature and version together choose the layout: under WLBXCPEDIT even 1.20 holds the old
    // records, while under VQIEDIT it is 1.10 that does.
    const char* version = std::strcmp(signature, "VQIEDIT") == 0 ? "1.10" : "1.20";
    WriteBytes(Path("old.mie"), OldLayoutFile(signature, version));
    auto sheet = std::make_unique<CCPESheetWnd>(&doc_);
    ASSERT_TRUE(MieFile(sheet.get()).Load(Path("old.mie").c_str())) << signature;
    ASSERT_EQ(sheet->Objects.size(), 3u);
    const CCPEObject& rect = *sheet->Objects[0];
    EXPECT_EQ(rect.Props.Frame.Angle, 0);
    EXPECT_EQ(rect.Props.RoundCorners, 1);
    EXPECT_EQ(rect.Props.FillPattern, 3);
    // Follows from the fill pattern: 3 turns the fill on, and the 8 stored for the image below
    // turns it off.
    EXPECT_EQ(rect.Props.FillOn, 1);
    EXPECT_EQ(rect.Props.LineStyle, 2);
    EXPECT_EQ(rect.Props.Frame.Bottom, 220);
    const CCPEObject& image = *sheet->Objects[1];
    EXPECT_EQ(image.Data(), (std::vector<BYTE>{'x', 'y', 'z', 'w'}));
    EXPECT_EQ(image.Props.FillOn, 0);
    const CCPEObject& field = *sheet->Objects[2];
    EXPECT_EQ(field.FieldType(), 8);
    EXPECT_STREQ(field.Props.FaceName, "Field Face");
    // Style 3 is bit 1 for bold plus bit 2 for italic; underline would be bit 4.
    EXPECT_EQ(field.Props.Bold, 1);
    EXPECT_EQ(field.Props.Italic, 1);
    EXPECT_EQ(field.Props.Underline, 0);
    EXPECT_EQ(field.Props.FontSize, 18);

    ASSERT_TRUE(MieFile(sheet.get()).Save(Path("new.mie").c_str()));
    const std::vector<BYTE> saved = ReadBytes(Path("new.mie"));
    // 128 + (2 + 28) + (2 + 36 + 4) + (2 + 164).
    ASSERT_EQ(saved.size(), 128u + 30 + 42 + 166) << signature;
    // The version follows the 16 bytes of the signature field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data()) + 16, 4), "1.20");
    MieImageRecord image2;
    // Past the header, the rectangle's 30 bytes and the image's own kind.
    std::memcpy(&image2, saved.data() + 128 + 30 + 2, sizeof(image2));
    // The size grows from 36 to 40: the record is now 36 bytes and the data is still 4.
    EXPECT_EQ(static_cast<uint32_t>(image2.Prefix.Size), 40u);
    EXPECT_EQ(static_cast<int>(image2.DataSize), 4);
    MieFieldRecord field2;
    std::memcpy(&field2, saved.data() + 128 + 30 + 42 + 2, sizeof(field2));
    EXPECT_EQ(static_cast<uint32_t>(field2.Prefix.Size), 164u);
    EXPECT_EQ(static_cast<int>(field2.FieldType), 8);
  }
}

TEST_F(MieFileTest, RefusedAndTruncatedFilesLeaveAnEmptyDrawing) {
  // "VQIEDIT" 1.00: refused; the cleared drawing stays in the undo snapshot.
  std::vector<BYTE> old100;
  Append(&old100, Header("VQIEDIT", "1.00", 0));
  WriteBytes(Path("v100.mie"), old100);
  // The sheet is filled first to show that even a refused header clears it, and that the undo
  // snapshot is then kept.
  Add(kObjRect, RECT{0, 0, 10, 10});
  EXPECT_FALSE(MieFile(sheet_.get()).Load(Path("v100.mie").c_str()));
  EXPECT_TRUE(sheet_->Objects.empty());
  EXPECT_TRUE(sheet_->HasUndo);

  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  std::vector<BYTE> good = OldLayoutFile("VQIEDIT", "1.10");
  // The header promises four objects where three follow, so the load runs into the end of the file
  // looking for the fourth.
  std::vector<BYTE> countBeyond = good;
  const int32_t four = 4;
  std::memcpy(countBeyond.data() + offsetof(MieFileHeader, ObjectCount), &four, 4);
  std::vector<BYTE> badKind = good;
  // The low byte of the first kind, turning 2 into 9.
  badKind[128] = 9;
  // Ends 10 bytes into the 28-byte rectangle record: 128 + 2 + 10 = 140.
  std::vector<BYTE> cutRecord(good.begin(), good.begin() + 140);
  std::vector<BYTE> hugeImage = good;
  // Still positive as a signed number, so a test for negative sizes would let it through; it has
  // to be held against the bytes left in the file.
  const int32_t huge = 0x7ffffff0;
  std::memcpy(hugeImage.data() + 128 + 30 + 2 + offsetof(MieImageRecord, DataSize), &huge, 4);
  std::vector<BYTE> hugeText;
  Append(&hugeText, Header("VQIEDIT", "1.20", 1));
  Append(&hugeText, int16_t{5});
  MieTextRecord text{};
  // The file stops right after this record, so none of the text it announces is there.
  text.TextSize = 0x40000000;
  Append(&hugeText, text);
  const Case cases[] = {{"count beyond the records", countBeyond},
                        {"kind outside 1-6", badKind},
                        {"record cut short", cutRecord},
                        {"image size beyond the file", hugeImage},
                        {"text size beyond the file", hugeText}};
  // These headers all carry an accepted signature and version, so each load fails in the records.
  // Objects read before the fault must not stay behind, and the undo flag ends up off, unlike
  // after the refused header above.
  for (const Case& c : cases) {
    WriteBytes(Path("bad.mie"), c.bytes);
    EXPECT_FALSE(MieFile(sheet_.get()).Load(Path("bad.mie").c_str())) << c.what;
    EXPECT_TRUE(sheet_->Objects.empty()) << c.what;
    EXPECT_FALSE(sheet_->HasUndo) << c.what;
  }
}

TEST_F(MieFileTest, TextRecordsKeepStyleBitsSizeLowByteAndEmptyTexts) {
  struct Case {
    int bold, italic, underline;
    uint8_t bits;
  } cases[] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 4}, {1, 1, 1, 7}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    sheet_->DestroyAll();
    CCPEObject* t = Add(kObjText, RECT{0, 0, 400, 100});
    ASSERT_TRUE(t->Init(kObjText, "Draft", 1.0));
    t->Props.Bold = c.bold;
    t->Props.Italic = c.italic;
    t->Props.Underline = c.underline;
    // The record keeps one byte of the size: 300 is 256 + 44, so 44 comes back.
    t->Props.FontSize = 300;
    t->Props.RoundCorners = 1;
    ASSERT_TRUE(MieFile(sheet_.get()).Save(Path("text.mie").c_str()));
    const std::vector<BYTE> bytes = ReadBytes(Path("text.mie"));
    // The last 6 are the five letters of the text and its terminator, which TextSize counts as
    // well.
    ASSERT_EQ(bytes.size(), 128u + 2 + 168 + 6);
    MieTextRecord r;
    std::memcpy(&r, bytes.data() + 130, sizeof(r));
    EXPECT_EQ(static_cast<int>(r.Style), c.bits);
    EXPECT_EQ(static_cast<int>(r.TextSize), 6);
    auto loaded = std::make_unique<CCPESheetWnd>(&doc_);
    ASSERT_TRUE(MieFile(loaded.get()).Load(Path("text.mie").c_str()));
    const CCPEObject& back = *loaded->Objects[0];
    EXPECT_EQ(back.Props.Bold, c.bold);
    EXPECT_EQ(back.Props.Italic, c.italic);
    EXPECT_EQ(back.Props.Underline, c.underline);
    EXPECT_EQ(back.Props.FontSize, 300 & 0xff);
    EXPECT_EQ(back.Props.RoundCorners, 0);  // not in the text record: the default
    EXPECT_EQ(back.Text(), "Draft");
  }
  sheet_->DestroyAll();
  CCPEObject* empty = Add(kObjText, RECT{0, 0, 10, 10});
  ASSERT_TRUE(empty->Init(kObjText, "", 1.0));
  auto loaded = SaveAndLoad("empty_text.mie");
  // An empty text adds no bytes at all, not even a terminator.
  EXPECT_EQ(ReadBytes(Path("empty_text.mie")).size(), 128u + 2 + 168);
  EXPECT_EQ(loaded->Objects[0]->Text(), "");
  EXPECT_EQ(loaded->Objects[0]->Props.DataLength, 0);
}

TEST_F(MieFileTest, RightToLeftDrawingsAreStoredUnmirrored) {
  doc_.RightToLeft = true;
  // Mirroring takes x to 100 - x on this page.
  doc_.PageWidth = 100;
  // Shown mirrored: a line from (10, 5) to (30, 40) is held as (90, 5) to (70, 40).
  CCPEObject* line = Add(kObjLine, RECT{90, 5, 70, 40});
  // For a rectangle the mirrored edges also change places so that left stays below right: 60 to 80
  // is stored as 100 - 80 = 20 to 100 - 60 = 40. The line keeps the order of its ends, 90 to 70
  // becoming 10 to 30, since swapping them would tilt it the other way.
  CCPEObject* rect = Add(kObjRect, RECT{60, 10, 80, 20});
  line->Props.LineWidth = 2;
  rect->Props.FillPattern = kFillNone;
  ASSERT_TRUE(MieFile(sheet_.get()).Save(Path("rtl.mie").c_str()));
  const std::vector<BYTE> bytes = ReadBytes(Path("rtl.mie"));
  MieLineRecord l;
  std::memcpy(&l, bytes.data() + 130, sizeof(l));
  EXPECT_EQ(static_cast<int>(l.X1), 10);
  EXPECT_EQ(static_cast<int>(l.Y1), 5);
  EXPECT_EQ(static_cast<int>(l.X2), 30);
  EXPECT_EQ(static_cast<int>(l.Y2), 40);
  MieShapeRecord s;
  // Past the 24-byte line record and the rectangle's kind.
  std::memcpy(&s, bytes.data() + 130 + 24 + 2, sizeof(s));
  EXPECT_EQ(static_cast<int>(s.Prefix.Left), 20);
  EXPECT_EQ(static_cast<int>(s.Prefix.Right), 40);
  auto loaded = std::make_unique<CCPESheetWnd>(&doc_);
  ASSERT_TRUE(MieFile(loaded.get()).Load(Path("rtl.mie").c_str()));
  // Loading in the same right-to-left document mirrors once more, so the edges are back at the
  // values added above.
  EXPECT_EQ(loaded->Objects[0]->Props.Frame.Left, 90);
  EXPECT_EQ(loaded->Objects[0]->Props.Frame.Right, 70);
  EXPECT_EQ(loaded->Objects[1]->Props.Frame.Left, 60);
  EXPECT_EQ(loaded->Objects[1]->Props.Frame.Right, 80);
  EXPECT_EQ(loaded->Objects[1]->Props.FillOn, 0);
}

TEST_F(MieFileTest, TurnedShapesKeepTheirRotationInTheNewLayout) {
  CCPEObject* rect = Add(kObjRect, RECT{100, 100, 300, 200});
  // No multiple of 90, so an angle kept only as quarter turns would not pass.
  rect->Props.Frame.SetAngle(30);
  CCPEObject* ellipse = Add(kObjEllipse, RECT{0, 0, 50, 80});
  ellipse->Props.Frame.SetAngle(270);
  auto loaded = SaveAndLoad("turned.mie");
  ASSERT_EQ(loaded->Objects.size(), 2u);
  EXPECT_EQ(loaded->Objects[0]->Props.Frame.Angle, 30);
  EXPECT_EQ(loaded->Objects[1]->Props.Frame.Angle, 270);
  // Properties no record holds come back as defaults: the line's border and fill.
  sheet_->DestroyAll();
  CCPEObject* line = Add(kObjLine, RECT{0, 0, 10, 10});
  line->Props.BorderOn = 1;
  line->Props.FillPattern = 5;
  auto again = SaveAndLoad("line.mie");
  EXPECT_EQ(again->Objects[0]->Props.BorderOn, 0);
  EXPECT_EQ(again->Objects[0]->Props.FillPattern, kFillWhite);
}

// An object whose record cannot be written.
class UnwritableObject : public CCPERectObj {
 public:
  using CCPERectObj::CCPERectObj;
  // Fails without writing, standing in for a write error in the middle of a save.
  bool Write(HANDLE) override { return false; }
};

TEST_F(MieFileTest, AFailedSaveLeavesTheOldFileWhole) {
  Add(kObjRect, RECT{0, 0, 10, 10});
  ASSERT_TRUE(MieFile(sheet_.get()).Save(Path("keep.mie").c_str()));
  const std::vector<BYTE> before = ReadBytes(Path("keep.mie"));
  auto bad = std::make_unique<UnwritableObject>(&doc_);
  // Set by hand because the object is built directly and not through CCPEObject::Create, which is
  // given the kind.
  bad->Props.Kind = kObjRect;
  // Placed after a good rectangle, so the save fails once part of the drawing has already been
  // handled.
  sheet_->Objects.push_back(std::move(bad));
  // Cleared so that the flag found set below can only come from the failed save.
  sheet_->Modified = false;
  EXPECT_FALSE(MieFile(sheet_.get()).Save(Path("keep.mie").c_str()));
  EXPECT_TRUE(sheet_->Modified);
  // The old bytes survive because the new drawing is put together under the .saving name, which
  // must not be left behind either.
  EXPECT_EQ(ReadBytes(Path("keep.mie")), before);
  EXPECT_FALSE(stdfs::exists(Path("keep.mie.saving")));
  // A folder that does not exist: no file at all, and the flag set.
  EXPECT_FALSE(MieFile(sheet_.get()).Save(Path("no/such/folder.mie").c_str()));
}

}  // namespace
