// Printer DCs: the driver the spooler names is loaded and enabled, the
// document calls reach its document hooks around a spooler job, and drawing
// calls reach its drawing hooks as engine objects that hold what was drawn;
// refused calls are simplified or recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "jpeg_test_support.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/wingdi_print.h"
#include "recording_driver.h"

namespace {

constexpr char16_t kDriver[] = u"Recording Driver";
constexpr char16_t kPrinter[] = u"Recording Printer";

using recording_driver::PFN_TAKE;
using PFN_REFUSE = void (*)(const char*);

// Installs a driver that logs each hook it receives, and opens a DC on its printer.
// ZvTestDrvRefuse takes the names of what the driver should refuse, separated by spaces, and null
// lifts all refusals. Tests compare two views: the driver's lines from Log and the engine's record
// of each drawing call from Calls.
class PrinterDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = recording_driver::Install(kDriver, kPrinter, u"UI.DLL");
    ASSERT_NE(module_, nullptr);
    take_ = reinterpret_cast<PFN_TAKE>(GetProcAddress(module_, "ZvTestDrvTakeLog"));
    refuse_ = reinterpret_cast<PFN_REFUSE>(GetProcAddress(module_, "ZvTestDrvRefuse"));
    ASSERT_TRUE(take_ && refuse_);
    devmode_.dmSize = sizeof(DEVMODEW);
    devmode_.dmOrientation = 2;
    hdc_ = CreateDCW(u"WINSPOOL", kPrinter, nullptr, &devmode_);
    ASSERT_NE(hdc_, nullptr) << GetLastError();
    // Drops the lines of the DC's creation, so each test starts with an empty log.
    Log();
  }
  void TearDown() override {
    // The DC goes first because deleting it still calls into the driver; the refusals are lifted
    // while the module is still held.
    if (hdc_) DeleteDC(hdc_);
    if (refuse_) refuse_(nullptr);
    if (module_) FreeLibrary(module_);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
  // The driver's lines since the last call.
  std::vector<std::string> Log() { return recording_driver::TakeLines(take_); }
  // For calls that should reach the driver exactly once. It uses EXPECT because a function that
  // returns a value cannot use ASSERT, and it gives an empty string when there is no line. The log
  // is empty afterwards.
  std::string OnlyLine() {
    const std::vector<std::string> lines = Log();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::string() : lines.back();
  }
  // Paths reach the driver in sixteenths of a pixel, so the corners 10,10 50,10 30,40 are logged
  // as 160,160 800,160 480,640. Drawing uses the path up, so it is built anew before each call.
  void Triangle() {
    BeginPath(hdc_);
    MoveToEx(hdc_, 10, 10, nullptr);
    LineTo(hdc_, 50, 10);
    LineTo(hdc_, 30, 40);
    CloseFigure(hdc_);
    EndPath(hdc_);
  }
  // Takes the records gathered since the last take, so the counts in a test depend on where it was
  // called before.
  std::vector<zv::engine::DrawCall> Calls() { return zv::engine::TakeDrawCalls(hdc_); }

  HMODULE module_ = nullptr;
  PFN_TAKE take_ = nullptr;
  PFN_REFUSE refuse_ = nullptr;
  DEVMODEW devmode_{};
  HDC hdc_ = nullptr;
};

TEST_F(PrinterDcTest, DocumentCallsRunTheHooksAroundASpoolerJob) {
  EXPECT_EQ(GetDeviceCaps(hdc_, HORZRES), 1000);
  EXPECT_EQ(GetDeviceCaps(hdc_, LOGPIXELSY), 300);
  zv::engine::PrinterDcInfo info;
  ASSERT_TRUE(zv::engine::GetPrinterDcInfo(hdc_, &info));
  EXPECT_EQ(info.hookIndexes.front(), static_cast<ULONG>(INDEX_DrvEnablePDEV));
  // Fails before the driver is reached: the log checked at the end of this test begins with
  // StartDoc, not StartPage.
  EXPECT_EQ(StartPage(hdc_), SP_ERROR) << "no document yet";
  DOCINFOW doc{sizeof(DOCINFOW), u"Recorded", nullptr, nullptr, 0};
  const int job = StartDocW(hdc_, &doc);
  ASSERT_GT(job, 0);
  EXPECT_EQ(StartPage(hdc_), 1);
  EXPECT_EQ(EndPage(hdc_), 1);
  // Resets between two pages. The driver enables a second PDEV, gets ResetPDEV, and is then given
  // StartDoc again with the same job number, so both pages belong to one job.
  DEVMODEW portrait = devmode_;
  portrait.dmOrientation = 1;
  EXPECT_EQ(ResetDCW(hdc_, &portrait), hdc_);
  EXPECT_EQ(StartPage(hdc_), 1);
  EXPECT_EQ(EndPage(hdc_), 1);
  EXPECT_EQ(EndDoc(hdc_), 1);
  const std::string j = std::to_string(job);
  EXPECT_EQ(Log(), (std::vector<std::string>{"StartDoc job=" + j, "StartPage", "SendPage", "EnablePDEV orientation=1",
                                             "ResetPDEV", "StartDoc job=" + j, "StartPage", "SendPage", "EndDoc"}));
  zv::spooler::JobRecord rec;
  // The job can still be found by its number after it has ended.
  ASSERT_TRUE(zv::spooler::FindJob(static_cast<DWORD>(job), &rec));
  EXPECT_TRUE(rec.ended);
  EXPECT_EQ(rec.document, u"Recorded");
}

// A job the spooler cannot keep whole (here its record cannot be written at
// its end: a folder stands in the way) fails the document, with the
// spooler's code, though the driver ended it.
TEST_F(PrinterDcTest, AJobTheSpoolerCouldNotKeepFailsTheDocument) {
  DOCINFOW doc{sizeof(DOCINFOW), u"Lost", nullptr, nullptr, 0};
  const int job = StartDocW(hdc_, &doc);
  ASSERT_GT(job, 0);
  EXPECT_EQ(StartPage(hdc_), 1);
  EXPECT_EQ(EndPage(hdc_), 1);
  std::filesystem::path record = zv::spooler::JobFilePath(static_cast<DWORD>(job));
  // The record has the job file's name with the extension .SHD. It is replaced by a folder, and
  // the subfolder inside keeps that folder from being removed as if it were empty.
  record.replace_extension(".SHD");
  std::filesystem::remove(record);
  std::filesystem::create_directories(record / "in the way");
  EXPECT_EQ(EndDoc(hdc_), SP_ERROR);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  zv::spooler::JobRecord rec;
  ASSERT_TRUE(zv::spooler::FindJob(static_cast<DWORD>(job), &rec));
  EXPECT_FALSE(rec.queued);
  // The job stays known to the spooler, marked as failed and with the reason in words, while its
  // data file is gone.
  EXPECT_TRUE(rec.status & JOB_STATUS_ERROR);
  EXPECT_NE(rec.problem.find("job record"), std::string::npos) << rec.problem;
  EXPECT_FALSE(std::filesystem::exists(zv::spooler::JobFilePath(static_cast<DWORD>(job))));
  // The folder is not empty, so remove alone would not clear it.
  std::filesystem::remove_all(record);
}

TEST_F(PrinterDcTest, LinesAndFillsCarryPenBrushAndClip) {
  // Colours are 0x00BBGGRR, so 0x0000FF is red; the log prints them in the same order.
  HPEN pen = CreatePen(PS_SOLID, 1, 0x0000FF);
  SelectObject(hdc_, pen);
  MoveToEx(hdc_, 10, 20, nullptr);
  LineTo(hdc_, 110, 20);
  // The clip box excludes its right and bottom edges. A line from 10 to 110 at height 20 is
  // therefore bounded by 10,20,111,21. The mix holds R2_COPYPEN, 0d, for both foreground and
  // background.
  EXPECT_EQ(OnlyLine(), "LineTo 10,20-110,20 clip=trivial[10,20,111,21] brush=0000ff mix=d0d");

  // A clip of two rectangles.
  const RECT rects[2] = {{0, 0, 50, 50}, {60, 0, 100, 50}};
  // Region data is a header followed directly by its rectangles, so both are copied into one block
  // of bytes.
  std::vector<BYTE> data(sizeof(RGNDATAHEADER) + sizeof(rects));
  const RGNDATAHEADER head{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, sizeof(rects), RECT{0, 0, 100, 50}};
  std::memcpy(data.data(), &head, sizeof(head));
  std::memcpy(data.data() + sizeof(head), rects, sizeof(rects));
  HRGN both = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
  // The gap from 50 to 60 keeps the two rectangles from merging into one, which would give a
  // simple region.
  ASSERT_EQ(SelectClipRgn(hdc_, both), COMPLEXREGION);
  MoveToEx(hdc_, 0, 10, nullptr);
  LineTo(hdc_, 100, 10);
  EXPECT_EQ(OnlyLine(), "LineTo 0,10-100,10 clip=complex[0,0,100,50] rects=2 path brush=0000ff mix=d0d");
  // The DC clips with a copy of the region, so the handle still belongs to the test and is deleted
  // at the end.
  SelectClipRgn(hdc_, nullptr);

  // A hatched rectangle fill realises its brush with the hatch colour.
  LOGBRUSH hatchDesc{BS_HATCHED, 0x00FF00, HS_CROSS};
  HBRUSH hatch = CreateBrushIndirect(&hatchDesc);
  RECT r{5, 6, 25, 36};
  EXPECT_TRUE(FillRect(hdc_, &r, hatch));
  std::vector<std::string> lines = Log();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "RealizeBrush hatch=4 pattern=none fore=00ff00");
  // f0f0 is the PATCOPY code, f0, given for both halves of the four-way raster operation. Only the
  // start of the line is compared, because what follows describes the realised brush.
  EXPECT_EQ(lines[1].rfind("BitBlt [5,6,25,36] rop=f0f0 clip=trivial[5,6,25,36] brush=realised ", 0), 0u) << lines[1];

  // A frame: four one-unit fills of the brush along the rectangle's inside
  // edges (top, bottom, left, right), none over another.
  HBRUSH solid = CreateSolidBrush(0x000000);
  const RECT frame{10, 20, 50, 40};
  EXPECT_TRUE(FrameRect(hdc_, &frame, solid));
  lines = Log();
  std::vector<std::string> boxes;
  // Keeps just the box: the text after the seven characters of "BitBlt " up to the next space.
  for (const std::string& line : lines)
    if (line.rfind("BitBlt ", 0) == 0) boxes.push_back(line.substr(7, line.find(' ', 7) - 7));
  // The top and bottom strips run the full width from 10 to 50. The side strips go only from 21 to
  // 39, so the corners are not painted twice.
  EXPECT_EQ(boxes, (std::vector<std::string>{"[10,20,50,21]", "[10,39,50,40]", "[10,21,11,39]", "[49,21,50,39]"}));
  const std::vector<zv::engine::DrawCall> calls = Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().call, "FrameRect");
  // Covers every drawing call since the start of the test, not only the frame.
  for (const auto& c : calls) EXPECT_TRUE(c.taken) << c.call;
  const RECT empty{10, 20, 10, 40};
  // Left equals right, so there is nothing to paint: the call succeeds and the driver hears
  // nothing.
  EXPECT_TRUE(FrameRect(hdc_, &empty, solid));
  EXPECT_TRUE(Log().empty());
  // This brush was only passed to FrameRect and never selected, so it can be deleted without
  // selecting another first.
  DeleteObject(solid);

  // A pattern brush hands its pattern bits over.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
    DWORD rows[8];
  } packed{{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {}};
  // 0xAA is binary 10101010, alternating pixels, and is logged as first=170. Each row of eight
  // pixels needs one byte but takes four, since rows are padded to a DWORD.
  for (DWORD& row : packed.rows) row = 0xAA;
  HBRUSH pattern = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
  SelectObject(hdc_, pattern);
  EXPECT_TRUE(PatBlt(hdc_, 0, 0, 8, 8, PATCOPY));
  lines = Log();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("pattern=fmt=1 8x8"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("first=170"), std::string::npos) << lines[0];
  // Stock objects take the place of the test's brush and pen first, because an object should not
  // be deleted while a DC has it selected.
  SelectObject(hdc_, GetStockObject(WHITE_BRUSH));
  SelectObject(hdc_, GetStockObject(BLACK_PEN));
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(both), static_cast<HGDIOBJ>(hatch),
                    static_cast<HGDIOBJ>(pattern)})
    DeleteObject(h);
  for (const auto& c : Calls()) EXPECT_TRUE(c.taken) << c.call;
}

TEST_F(PrinterDcTest, PathsInDeviceUnitsWithTheGeometricPen) {
  HBRUSH blue = CreateSolidBrush(0xFF0000);
  SelectObject(hdc_, blue);
  Triangle();
  EXPECT_TRUE(FillPath(hdc_));
  // The points are in sixteenths of a pixel, but the clip box is in whole pixels, with one added
  // on the right and at the bottom: 50 and 40 become 51 and 41.
  EXPECT_EQ(OnlyLine(),
            "FillPath {11: 160,160 800,160 480,640} clip=trivial[10,10,51,41] brush=ff0000 fill=1");
  EXPECT_FALSE(FillPath(hdc_)) << "the path was used up";

  LOGBRUSH red{BS_SOLID, 0x0000FF, 0};
  HPEN dashed = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, &red, 0, nullptr);
  SelectObject(hdc_, dashed);
  Triangle();
  EXPECT_TRUE(StrokePath(hdc_));
  // The dash pattern is scaled by the pen's width of 6: a dash of three widths is 18 and a gap of
  // one width is 6.
  EXPECT_EQ(OnlyLine(), "StrokePath {11: 160,160 800,160 480,640} brush=0000ff fl=9 width=6 join=2 cap=2 "
                        "style= 18 6 xform=0");

  // Refused as a whole: a fill and a stroke.
  refuse_("StrokeAndFillPath");
  Triangle();
  EXPECT_TRUE(StrokeAndFillPath(hdc_));
  const std::vector<std::string> lines = Log();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("FillPath ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("StrokePath ", 0), 0u);
  const std::vector<zv::engine::DrawCall> calls = Calls();
  // One record each for FillPath, StrokePath and StrokeAndFillPath. The FillPath without a path
  // left none, and the two halves of the divided call are not recorded on their own.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].call, "StrokeAndFillPath");
  EXPECT_FALSE(calls[2].taken);
  EXPECT_EQ(calls[2].note, "drawn as a fill and a stroke");

  // With a hollow brush only the stroke is left to draw.
  refuse_(nullptr);
  SelectObject(hdc_, GetStockObject(NULL_BRUSH));
  Triangle();
  EXPECT_TRUE(StrokeAndFillPath(hdc_));
  EXPECT_EQ(OnlyLine().rfind("StrokePath ", 0), 0u);

  // A clip path reaches the driver as a path too.
  Triangle();
  ASSERT_TRUE(SelectClipPath(hdc_, RGN_COPY));
  MoveToEx(hdc_, 0, 20, nullptr);
  LineTo(hdc_, 60, 20);
  // Here the word path in the driver's line shows that the clip object can be read as a path, as
  // with the two rectangles in the earlier test.
  EXPECT_NE(OnlyLine().find(" path "), std::string::npos);
  SelectObject(hdc_, GetStockObject(WHITE_BRUSH));
  SelectObject(hdc_, GetStockObject(BLACK_PEN));
  DeleteObject(blue);
  DeleteObject(dashed);
}

// A 24-bpp image of width 3: rows of 12 bytes, pixel (x, y) with blue x and green y.
std::vector<BYTE> Image24(LONG cy) {
  // Three pixels of three bytes make 9, padded to 12 for a DWORD boundary. Pixel (2, 1) starts at
  // 12 + 6 = 18, with blue 2 there and green 1 at 19; red and padding stay 0.
  std::vector<BYTE> bits(12 * static_cast<size_t>(cy), 0);
  for (LONG y = 0; y < cy; ++y)
    for (LONG x = 0; x < 3; ++x) {
      bits[12 * static_cast<size_t>(y) + 3 * static_cast<size_t>(x)] = static_cast<BYTE>(x);
      bits[12 * static_cast<size_t>(y) + 3 * static_cast<size_t>(x) + 1] = static_cast<BYTE>(y);
    }
  return bits;
}

TEST_F(PrinterDcTest, ImagesAsSourceSurfaces) {
  // The fmt values are the driver interface's bitmap formats: 1 and 3 for 1 and 8 bpp, 5 for 24
  // bpp, 7 and 8 for the run-length forms. Delta is the padded row size, 12 or 4 here, negative
  // when the rows run bottom-up and 0 for run-length data, whose rows have no fixed length. A
  // top-down image adds 1 to the flags.
  struct Case {
    const char* name;
    WORD bitCount;
    LONG height;  // negative: top-down
    DWORD compression;
    std::string expect;
  } cases[] = {
      {"24 bpp bottom-up", 24, 2, BI_RGB, "src=fmt=5 3x2 delta=-12 flags=4 uniq=yes first=0"},
      {"24 bpp top-down", 24, -2, BI_RGB, "src=fmt=5 3x2 delta=12 flags=5 uniq=yes first=0"},
      {"8 bpp", 8, 2, BI_RGB, "src=fmt=3 3x2 delta=-4 flags=4 uniq=yes first=0"},
      {"1 bpp", 1, 2, BI_RGB, "src=fmt=1 3x2 delta=-4 flags=4 uniq=yes first=0"},
      {"8 bpp run-length", 8, 2, BI_RLE8, "src=fmt=8 3x2 delta=0 flags=4 uniq=yes first=0"},
      {"4 bpp run-length", 4, 2, BI_RLE4, "src=fmt=7 3x2 delta=0 flags=4 uniq=yes first=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves room for 256 colours, as many as the 8 bpp cases can use. The image size of 24 is two
    // rows of 12 bytes; run-length images have to state it.
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[256];
    } info{{sizeof(BITMAPINFOHEADER), 3, c.height, 1, c.bitCount, c.compression, 24, 0, 0, 0, 0}, {}};
    const std::vector<BYTE> bits = Image24(2);
    // Source and destination have the same size, so nothing is stretched. The result is the number
    // of scan lines, 2, also for the top-down image with its height of -2.
    EXPECT_EQ(StretchDIBits(hdc_, 100, 100, 3, 2, 0, 0, 3, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    const std::string line = OnlyLine();
    EXPECT_NE(line.find(c.expect), std::string::npos) << line;
    // SRCCOPY's code cc, given for both halves of the raster operation.
    EXPECT_NE(line.find("rop=cccc"), std::string::npos) << line;
  }

  // A stretch carries the DC's colour adjustment.
  COLORADJUSTMENT ca{};
  ca.caSize = sizeof(ca);
  // The other fields stay 0, so 42 in the driver's line can only have come from this structure.
  ca.caContrast = 42;
  SetColorAdjustment(hdc_, &ca);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const std::vector<BYTE> bits = Image24(2);
  // Ten times larger in both directions, yet the result is still 2: source lines are counted, not
  // the 20 drawn.
  EXPECT_EQ(StretchDIBits(hdc_, 0, 0, 30, 20, 0, 0, 3, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(OnlyLine(), "StretchBlt [0,0,30,20] from [0,0,3,2] mode=4 clip=trivial[0,0,30,20] "
                        "src=fmt=5 3x2 delta=-12 flags=4 uniq=yes first=0 contrast=42");
}

TEST_F(PrinterDcTest, RefusedJpegIsDecodedAndOtherRefusalsAreRecorded) {
  // 16 by 8 pixels. The last argument, 200, is the level looked for in the decoded pixels further
  // down.
  const std::vector<BYTE> jpeg = jpegtest::MakeJpeg(16, 8, 3, 1, false, 200);
  BITMAPINFO info{};
  // A JPEG has no bit depth of its own here, and its length cannot be worked out from its
  // dimensions, so the image size must be given.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, 8, 1, 0, BI_JPEG, static_cast<DWORD>(jpeg.size()),
                                    0, 0, 0, 0};
  EXPECT_EQ(StretchDIBits(hdc_, 0, 0, 32, 16, 0, 0, 16, 8, jpeg.data(), &info, DIB_RGB_COLORS, SRCCOPY), 8);
  EXPECT_NE(OnlyLine().find("src=fmt=9 16x8"), std::string::npos) << "taken as JPEG";

  // Two names in one string: JPEG sources and lines are both refused from here on.
  refuse_("JPEG LineTo");
  // The caller sees the same result as when the driver took the JPEG; only the log and the record
  // show the detour.
  EXPECT_EQ(StretchDIBits(hdc_, 0, 0, 32, 16, 0, 0, 16, 8, jpeg.data(), &info, DIB_RGB_COLORS, SRCCOPY), 8);
  const std::string decoded = OnlyLine();
  // The decoded image is 24 bpp and top-down, and its row of 16 pixels takes 48 bytes without
  // padding.
  EXPECT_NE(decoded.find("src=fmt=5 16x8 delta=48 flags=5"), std::string::npos) << decoded;
  const size_t at = decoded.find("first=");
  ASSERT_NE(at, std::string::npos);
  // Skips the six characters of "first=" to reach the number. JPEG is lossy, hence the tolerance
  // of 2.
  EXPECT_NEAR(std::atoi(decoded.c_str() + at + 6), 200, 2) << "the decoded pixels";
  MoveToEx(hdc_, 0, 0, nullptr);
  LineTo(hdc_, 5, 5);
  // A refused line has no simpler form to fall back on, so nothing is logged and its record says
  // only that it was refused.
  EXPECT_TRUE(Log().empty());
  const std::vector<zv::engine::DrawCall> calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].taken);
  EXPECT_EQ(calls[1].note, "JPEG decoded and sent as a bitmap");
  EXPECT_EQ(calls[2].call, "LineTo");
  EXPECT_FALSE(calls[2].taken);
  EXPECT_EQ(calls[2].note, "refused");
}

// Text goes to the text hook with an installed font and its string; text the
// driver refuses comes as one masked bitmap a glyph.
TEST_F(PrinterDcTest, TextGoesToTheTextHookOrAsGlyphBitmaps) {
  // A negative height asks for an em of 50 pixels rather than a cell of that height. Arial is
  // realised with the installed Liberation Sans, which is the face name the driver sees.
  HFONT font = CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, u"Arial");
  HGDIOBJ old = SelectObject(hdc_, font);
  SetBkMode(hdc_, TRANSPARENT);
  SetTextAlign(hdc_, TA_BASELINE);
  ASSERT_TRUE(ExtTextOutW(hdc_, 100, 200, 0, nullptr, u"Hi", 2, nullptr));
  const std::string line = OnlyLine();
  EXPECT_EQ(line.rfind("TextOut n=2 face=Liberation Sans type=4 accel=0 inc=0 pgp=yes runs=0 ", 0), 0u) << line;
  // With baseline alignment the glyphs start at the given point, and the second follows after the
  // 36 pixels the first takes.
  EXPECT_NE(line.find("fore=000000 opaque=none(none) at 100,200 136,200"), std::string::npos) << line;

  // Equal advances: a fixed advance; glyph indexes; an opaque background.
  SetBkMode(hdc_, OPAQUE);
  const INT dx[3] = {40, 40, 40};
  const char16_t glyphs[3] = {43, 44, 45};
  ASSERT_TRUE(ExtTextOutW(hdc_, 0, 100, ETO_GLYPH_INDEX, nullptr, glyphs, 3, dx));
  const std::string fixed = OnlyLine();
  // The three equal advances become a single increment of 40, which places the glyphs at 0, 40 and
  // 80.
  EXPECT_NE(fixed.find("accel=100 inc=40"), std::string::npos) << fixed;
  EXPECT_NE(fixed.find("opaque=ffffff at 0,100 40,100 80,100"), std::string::npos) << fixed;

  refuse_("TextOut");
  SetBkMode(hdc_, TRANSPARENT);
  ASSERT_TRUE(ExtTextOutW(hdc_, 100, 200, 0, nullptr, u"Hi", 2, nullptr));
  const std::vector<std::string> lines = Log();
  ASSERT_EQ(lines.size(), 2u);
  // The box of the first glyph ends at the baseline, 200, and starts at 104, a little to the right
  // of the text's origin at 100.
  EXPECT_EQ(lines[0].rfind("BitBlt [104,165,133,200] ", 0), 0u) << lines[0];
  // e2 paints the brush where the source bit is set and leaves the page alone elsewhere, so a
  // glyph's one-bit mask draws only its shape.
  EXPECT_NE(lines[0].find("rop=e2e2"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("brush=000000 src=fmt=1"), std::string::npos) << lines[0];
  const std::vector<zv::engine::DrawCall> calls = Calls();
  // Two texts the driver took and one it refused. The bitmaps drawn instead are not recorded as
  // calls of their own.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].taken);
  EXPECT_EQ(calls[2].call, "ExtTextOutW");
  EXPECT_FALSE(calls[2].taken);
  EXPECT_EQ(calls[2].note, "drawn as glyph bitmaps");
  SelectObject(hdc_, old);
  DeleteObject(font);
}

// Device fonts: a device description asking for the driver's count makes
// the DC ask DrvQueryFont for it and for each face's metrics; the faces are
// listed as device fonts besides the system's, a logical font naming one is
// realised as a device font object whose text goes to the text hook alone.
class PrinterDcDeviceFontTest : public PrinterDcTest {
 protected:
  void SetUp() override {
    PrinterDcTest::SetUp();
    offer_ = reinterpret_cast<void (*)(BOOL)>(GetProcAddress(module_, "ZvTestDrvDeviceFonts"));
    ASSERT_NE(offer_, nullptr);
    // Has to come before CreateDCW, as the faces are asked for while a DC is being made. The base
    // fixture's hdc_ is older and has none.
    offer_(TRUE);
    device_ = CreateDCW(u"WINSPOOL", kPrinter, nullptr, &devmode_);
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    if (device_) DeleteDC(device_);
    // Withdraws the fonts while the module is still held; the base TearDown releases it
    // afterwards.
    if (offer_) offer_(FALSE);
    PrinterDcTest::TearDown();
  }
  // Static, so that it can be passed as a plain callback; the vector to fill arrives through
  // lParam. An entry reads, for example, "ZvMono device 50": face, kind and height. Returning 1
  // continues the listing and also becomes the result of the whole enumeration.
  static int Collect(const LOGFONTW* plf, const TEXTMETRICW* ptm, DWORD type, LPARAM lParam) {
    auto* listed = reinterpret_cast<std::vector<std::string>*>(lParam);
    std::string name;
    for (size_t i = 0; i < LF_FACESIZE && plf->lfFaceName[i]; ++i) name += static_cast<char>(plf->lfFaceName[i]);
    listed->push_back(name + (type == DEVICE_FONTTYPE ? " device " : " other ") + std::to_string(ptm->tmHeight));
    return 1;
  }
  void (*offer_)(BOOL) = nullptr;
  HDC device_ = nullptr;
};

TEST_F(PrinterDcDeviceFontTest, TheDriversFacesAreAskedOnceWhenTheDcIsMade) {
  // SetUp leaves the second DC's creation in the log. Face 0 asks how many faces there are, and
  // faces 1 and 2 are then asked for their metrics.
  EXPECT_EQ(Log(), (std::vector<std::string>{"EnablePDEV orientation=2", "QueryFont face=0", "QueryFont face=1",
                                             "QueryFont face=2"}));
  // The DC made before the driver offered them has none.
  std::vector<std::string> listed;
  // The result is 0 because the callback never ran.
  EXPECT_EQ(EnumFontsW(hdc_, u"ZvMono", &Collect, reinterpret_cast<LPARAM>(&listed)), 0);
  EXPECT_TRUE(listed.empty());
}

TEST_F(PrinterDcDeviceFontTest, DeviceFontsAreListedWithTheirType) {
  Log();
  std::vector<std::string> listed;
  LOGFONTW all{};
  // With an empty face name and the default character set, the listing covers every family.
  all.lfCharSet = DEFAULT_CHARSET;
  EXPECT_EQ(EnumFontFamiliesExW(device_, &all, &Collect, reinterpret_cast<LPARAM>(&listed), 0), 1);
  ASSERT_GE(listed.size(), 3u);
  // 12 points at 300 dpi: an em of 50 pixels, 40 up and 10 down.
  EXPECT_EQ(listed[0], "ZvMono device 50");
  EXPECT_EQ(listed[1], "ZvSymbol device 50");
  EXPECT_NE(listed[2].find(" other "), std::string::npos) << listed[2];

  // By name, by character set.
  listed.clear();
  // The name is matched without regard to case, and the driver's own spelling is what gets listed.
  EXPECT_EQ(EnumFontsW(device_, u"zvsymbol", &Collect, reinterpret_cast<LPARAM>(&listed)), 1);
  EXPECT_EQ(listed, (std::vector<std::string>{"ZvSymbol device 50"}));
  listed.clear();
  LOGFONTW symbols{};
  symbols.lfCharSet = SYMBOL_CHARSET;
  EnumFontFamiliesExW(device_, &symbols, &Collect, reinterpret_cast<LPARAM>(&listed), 0);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed[0], "ZvSymbol device 50");
  // ZvMono must not appear among fonts of the symbol character set.
  for (const std::string& l : listed) EXPECT_EQ(l.find("ZvMono"), std::string::npos) << l;
  // The system's fonts are still there by name.
  listed.clear();
  EXPECT_EQ(EnumFontsW(device_, u"Arial", &Collect, reinterpret_cast<LPARAM>(&listed)), 1);
  ASSERT_FALSE(listed.empty());
  EXPECT_NE(listed[0].find(" other "), std::string::npos);
}

TEST_F(PrinterDcDeviceFontTest, ADeviceFaceIsRealisedMeasuredAndDrawnByTheDriver) {
  Log();
  HFONT font = CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"ZvMono");
  HGDIOBJ old = SelectObject(device_, font);
  TEXTMETRICW tm{};
  // Selecting the font logs nothing by itself that is checked here; by the time the metrics are
  // returned, the realisation is complete.
  ASSERT_TRUE(GetTextMetricsW(device_, &tm));
  // The font object: a device font of face 1 at 0.05 pixel a unit, its
  // extents asked, its glyph form asked, its glyph set read.
  EXPECT_EQ(Log(), (std::vector<std::string>{"QueryFontData mode=3 face=1 type=2 scale=50",
                                             "GetGlyphMode face=1 type=2", "QueryFontTree face=1 mode=3"}));
  EXPECT_EQ(tm.tmAscent, 40);
  EXPECT_EQ(tm.tmDescent, 10);
  EXPECT_EQ(tm.tmHeight, 50);
  // The cell of 50 is exactly the em of 50, so no internal leading remains.
  EXPECT_EQ(tm.tmInternalLeading, 0);
  EXPECT_EQ(tm.tmExternalLeading, 2);
  EXPECT_EQ(tm.tmMaxCharWidth, 31);
  EXPECT_EQ(tm.tmAveCharWidth, 30);
  // TMPF_FIXED_PITCH has the reverse of its name's meaning: when set, the pitch varies. A fixed
  // pitch is thus shown by the device bit alone.
  EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_DEVICE | TMPF_FIXED_PITCH), TMPF_DEVICE);  // a fixed pitch
  char16_t face[32] = {};
  // The count includes the terminating null: six letters and one.
  EXPECT_EQ(GetTextFaceW(device_, 32, face), 7);
  EXPECT_EQ(std::u16string(face), u"ZvMono");

  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(device_, u"ABC", 3, &size));
  // In this driver the width of a capital is 10 plus its glyph handle, so A, B and C with handles
  // 1 to 3 take 11, 12 and 13.
  EXPECT_EQ(size.cx, 11 + 12 + 13);
  EXPECT_EQ(size.cy, 50);
  EXPECT_EQ(Log(), (std::vector<std::string>{"QueryAdvanceWidths mode=0 face=1 n=3"}));

  // Text: top-aligned, so the baseline is 40 below; 'a' is not in the set
  // and takes the default character's handle (Z, 26).
  SetBkMode(device_, TRANSPARENT);
  ASSERT_TRUE(ExtTextOutW(device_, 100, 200, 0, nullptr, u"ABa", 3, nullptr));
  std::vector<std::string> lines = Log();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "QueryAdvanceWidths mode=0 face=1 n=3");
  EXPECT_EQ(lines[1].rfind("TextOut n=3 face=ZvMono type=2 ", 0), 0u) << lines[1];
  // The baseline is 200 + 40 = 240. The second glyph starts at 100 + 11 and the third at 111 + 12.
  EXPECT_NE(lines[1].find("at 100,240 111,240 123,240"), std::string::npos) << lines[1];
  // The driver gets the original characters beside the handles, so the substituted third glyph
  // still reads as 'a'.
  EXPECT_EQ(lines[2], "  device face=1 hg 1 2 26 text=ABa");

  // A second size is realised on its own and its glyph form asked again.
  HFONT small = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"ZvMono");
  SelectObject(device_, small);
  ASSERT_TRUE(GetTextMetricsW(device_, &tm));
  // No QueryFontTree this time: the glyph set read for the first size serves the second as well.
  EXPECT_EQ(Log(), (std::vector<std::string>{"QueryFontData mode=3 face=1 type=2 scale=20",
                                             "GetGlyphMode face=1 type=2"}));
  EXPECT_EQ(tm.tmHeight, 20);
  // Going back to the first size does not realise it again, as the log after the refused text
  // shows.
  SelectObject(device_, font);

  // Refused: nothing is drawn in its place, and the call says so.
  refuse_("TextOut");
  // Discards the records of the texts drawn so far, so that only the refused call is counted
  // below.
  zv::engine::TakeDrawCalls(device_);
  EXPECT_FALSE(ExtTextOutW(device_, 100, 200, 0, nullptr, u"AB", 2, nullptr));
  lines = Log();
  ASSERT_EQ(lines.size(), 1u);
  // The widths are still asked for, since the glyphs are placed before the text hook is tried; no
  // bitmap follows.
  EXPECT_EQ(lines[0], "QueryAdvanceWidths mode=0 face=1 n=2");
  const std::vector<zv::engine::DrawCall> calls = zv::engine::TakeDrawCalls(device_);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.back().call, "ExtTextOutW");
  EXPECT_FALSE(calls.back().taken);
  EXPECT_EQ(calls.back().note, "refused (device font)");
  // The old font is selected again first, so neither device font is in use when it is deleted.
  SelectObject(device_, old);
  DeleteObject(small);
  DeleteObject(font);
}

TEST(PrinterDc, UnknownPrinterOrDriverNameFails) {
  EXPECT_EQ(CreateDCW(u"DISPLAY", u"Recording Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateDCW(u"WINSPOOL", u"No Such Printer", nullptr, nullptr), nullptr);
  // Without a DC each call gives its own failure value: SP_ERROR for the document call and FALSE
  // for the path call.
  EXPECT_EQ(StartDocW(nullptr, nullptr), SP_ERROR);
  EXPECT_FALSE(FillPath(nullptr));
}

}  // namespace
