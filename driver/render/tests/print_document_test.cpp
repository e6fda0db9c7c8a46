// Whole documents through the rendering core: a printer DC prints on a
// printer whose module records name the tests' feature-set and PDL modules,
// drawing calls on it reach the driver's hooks or are simplified, and the
// document and page hooks drive a PDEV reset and a failing end of document.
#include <gtest/gtest.h>

#include <sstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/plugin_util.h"
#include "job_module_test_support.h"
#include "jpeg_test_support.h"
#include "user_driver_test_support.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testpoint.h"
#include "platform/version.h"
#include "platform/winddi.h"
#include "popup_listener/listener.h"
#include "platform/wingdi_print.h"
#include "render/jthd_record.h"
#include "render/page_order.h"
#include "render/printer.h"
#include "render/user_driver.h"

namespace {

using Lines = std::vector<std::string>;

// Where each text starts in the job file, in the order given; npos for one
// that is missing or out of order.
std::vector<size_t> Positions(const std::string& file, const Lines& texts) {
  std::vector<size_t> at;
  size_t from = 0;
  for (const auto& t : texts) {
    const size_t p = file.find(t, from);
    at.push_back(p);
    if (p == std::string::npos) break;
    from = p + t.size();
  }
  return at;
}

class PrintDocumentTest : public jobtest::JobModuleTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    PutStandardRecords();
    utest::SetDefaultDevMode(hPrinter);
    utest::InstallUiStrings();
    InstallCore();
  }
  // The rendering core where the printer's driver entry names it, for the
  // printer DCs to load (written once per process, like the test modules).
  static void InstallCore() { CopyModuleOnce(jobtest::kCoreFile); }
  // A DC of the test PDL with batch copy and covers on a printer that
  // buffers on the host: two sets, two copies of the first and one of the
  // second.
  HDC OpenBatchCopyDc() {
    // PCL XL (PDL class 0): PostScript output is never held on the host.
    setup.bPdlId = 0;
    setup.dwOptionFlags |= 0x2;
    StoreSetup();
    Put("PDL1", Record(jobtest::kPdlFile, "CTestPdl", 0));
    rtest::PutMain<BYTE>(devmode, 2908, 1);
    rtest::PutMain<BYTE>(devmode, 2909, 1);
    rtest::PutMain<DWORD>(devmode, 2912, 2);
    const char16_t name[] = u"Batch";
    std::memcpy(devmode.data() + reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize + 2916, name, sizeof name);
    const WORD set0[5] = {2, 9, 1, 1, 1}, set1[5] = {1, 9, 2, 1, 2};
    for (size_t i = 0; i < 5; ++i) {
      rtest::PutMain<WORD>(devmode, 3436 + 82 + i * 2, set0[i]);
      rtest::PutMain<WORD>(devmode, 3436 + 92 + 82 + i * 2, set1[i]);
    }
    return OpenDc();
  }
  // Prints pages on the DC; the job id, 0 on failure.
  DWORD Print(HDC hdc, int pages, const std::function<void(HDC)>& draw = {}) {
    DOCINFOW doc{sizeof(DOCINFOW), u"Printer DC", nullptr, nullptr, 0};
    const int id = StartDocW(hdc, &doc);
    if (id <= 0) return 0;
    for (int p = 0; p < pages; ++p) {
      if (StartPage(hdc) <= 0) return 0;
      if (draw) draw(hdc);
      if (EndPage(hdc) <= 0) return 0;
    }
    return EndDoc(hdc) > 0 ? static_cast<DWORD>(id) : 0;
  }
  void ExpectTwoPageJob(DWORD id) {
    ASSERT_NE(id, 0u);
    const std::string file = JobBytes(id);
    const Lines order{"<START>", "<PAGE 1>", "<ENDPAGE>", "<PAGE 2>", "<ENDPAGE>", "<END>"};
    const std::vector<size_t> at = Positions(file, order);
    ASSERT_EQ(at.size(), order.size()) << file;
    EXPECT_NE(at.back(), std::string::npos) << file;
    EXPECT_EQ(file.find("<END>") + 5, file.size()) << "nothing follows the end of the document";
  }
};

TEST_F(PrintDocumentTest, PrinterDcPrintsATwoPageDocumentThroughTheTestModules) {
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  EXPECT_GT(GetDeviceCaps(hdc, HORZRES), 0);
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 600);
  const DWORD id = Print(hdc, 2);
  EXPECT_TRUE(DeleteDC(hdc));
  ExpectTwoPageJob(id);

  // Phases in list order: the main feature set's start of document, both
  // pages and the end, once each.
  EXPECT_EQ(Calls("Main.StartDoc").size(), 1u);
  EXPECT_EQ(Calls("Main.StartPage(1").size(), 2u);
  EXPECT_EQ(Calls("Main.EndPage(1").size(), 2u);
  EXPECT_EQ(Calls("Main.EndDoc(1").size(), 1u);
  zv::spooler::JobRecord job;
  ASSERT_TRUE(zv::spooler::FindJob(id, &job));
  EXPECT_EQ(job.status & JOB_STATUS_DELETED, 0u);
}

// The job's security package is asked at every end of page whether the
// job's output is cancelled: while it is not, the document prints; once it
// is, the page still ends in the job but the page call fails with
// ERROR_PRINT_CANCELLED.
TEST_F(PrintDocumentTest, CancelledSecurityPackageStopsTheDocumentAtTheEndOfThePage) {
  Put("FeatureSet2", Record(jobtest::kFsFile, "CTestSecurityFS"));
  HMODULE hFs = libraries.front();
  auto setCancel =
      reinterpret_cast<PFN_ZV_TEST_SET_SECURITY_CANCEL>(GetProcAddress(hFs, kZvTestSetSecurityCancelExport));
  ASSERT_NE(setCancel, nullptr);
  setCancel(FALSE);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  ExpectTwoPageJob(Print(hdc, 2));
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_EQ(Calls("Security.IsActive("), (Lines{"Security.IsActive(0)", "Security.IsActive(0)"}));

  log.clear();
  setCancel(TRUE);
  hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Cancelled", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(hdc, &doc), 0);
  ASSERT_GT(StartPage(hdc), 0);
  SetLastError(0);
  EXPECT_LE(EndPage(hdc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(Calls("Security.IsActive("), (Lines{"Security.IsActive(1)"}));
  EXPECT_EQ(Calls("Main.EndPage(1").size(), 1u) << "the page itself was ended";
  EndDoc(hdc);
  EXPECT_TRUE(DeleteDC(hdc));
  setCancel(FALSE);
}

TEST_F(PrintDocumentTest, PlugInUtilityMakesAPrinterDcThatPrints) {
  CPlugInUtil util(&pd);
  HDC hdc = util.CreatePrinterDC();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  EXPECT_EQ(util.ResetPrinterDC(hdc), hdc);
  EXPECT_EQ(util.ResetPrinterDC(nullptr), nullptr);
  ExpectTwoPageJob(Print(hdc, 2));
  EXPECT_TRUE(DeleteDC(hdc));
}

TEST_F(PrintDocumentTest, ResetBetweenPagesKeepsTheDocument) {
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  int page = 0;
  const DWORD id = Print(hdc, 2, [&](HDC h) {
    if (page++ == 0) return;
    // The engine resets between pages; the document goes on on the new PDEV.
    EXPECT_EQ(ResetDCW(h, reinterpret_cast<const DEVMODEW*>(devmode.data())), h);
  });
  EXPECT_TRUE(DeleteDC(hdc));
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Calls("Main.EndDoc(1").size(), 1u);
}

// A closed triangle, stroked with the DC's pen and filled with its brush.
void StrokeAndFillTriangle(HDC h) {
  BeginPath(h);
  MoveToEx(h, 10, 100, nullptr);
  LineTo(h, 90, 100);
  LineTo(h, 50, 160);
  CloseFigure(h);
  EndPath(h);
  StrokeAndFillPath(h);
}

// What the engine makes of drawing calls: the driver takes lines, fills,
// paths and images; a stroked and filled path in a rectangle list on PCL5
// is drawn again as a fill and a stroke; a JPEG image the job cannot take is
// decoded and sent as a bitmap.
TEST_F(PrintDocumentTest, DrawingCallsReachTheHooksOrAreSimplified) {
  // The language takes no complex clips.
  const DWORD noPermissions = 0;
  std::memcpy(reinterpret_cast<BYTE*>(&setup) + 92, &noPermissions, sizeof(noPermissions));
  StoreSetup();
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  std::vector<zv::engine::DrawCall> calls, refused;
  const DWORD id = Print(hdc, 1, [&](HDC h) {
    const LOGBRUSH red{BS_SOLID, 0xFF, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DASH, 4, &red, 0, nullptr);
    SelectObject(h, pen);
    MoveToEx(h, 10, 10, nullptr);
    LineTo(h, 200, 10);
    RECT r{10, 20, 100, 80};
    LOGBRUSH hatchDesc{BS_HATCHED, 0x00FF00, HS_CROSS};
    HBRUSH hatch = CreateBrushIndirect(&hatchDesc);
    FillRect(h, &r, hatch);
    SelectObject(h, hatch);
    StrokeAndFillTriangle(h);
    // Without a closed path there is nothing to fill.
    EXPECT_FALSE(FillPath(h));
    std::vector<BYTE> bits(8 * 8 * 3, 0x80);
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 8, 8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(StretchDIBits(h, 300, 300, 8, 8, 0, 0, 8, 8, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY), 8);
    EXPECT_EQ(StretchDIBits(h, 300, 300, 32, 32, 0, 0, 8, 8, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY), 8);
    // Refused: a line in a rectangle list the language cannot clip to, and
    // a JPEG image this job cannot take, which the engine decodes.
    calls = zv::engine::TakeDrawCalls(h);
    {
      // A clip of two rectangles.
      const RECTL rects[2] = {{0, 0, 50, 50}, {60, 0, 100, 50}};
      std::vector<BYTE> data(sizeof(RGNDATAHEADER) + sizeof(rects));
      RGNDATAHEADER head{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, sizeof(rects), RECT{0, 0, 100, 50}};
      std::memcpy(data.data(), &head, sizeof(head));
      std::memcpy(data.data() + sizeof(head), rects, sizeof(rects));
      HRGN both = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
      EXPECT_EQ(SelectClipRgn(h, both), COMPLEXREGION);
      DeleteObject(both);
    }
    MoveToEx(h, 0, 10, nullptr);
    LineTo(h, 100, 10);
    SelectClipRgn(h, nullptr);
    const std::vector<BYTE> jpeg = jpegtest::MakeJpeg(120, 120, 3, 2);
    BITMAPINFO jpegInfo{};
    jpegInfo.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 120, 120, 1, 0, BI_JPEG,
                                          static_cast<DWORD>(jpeg.size()), 0, 0, 0, 0};
    EXPECT_EQ(StretchDIBits(h, 400, 400, 240, 240, 0, 0, 120, 120, jpeg.data(), &jpegInfo, DIB_RGB_COLORS, SRCCOPY),
              120);
    refused = zv::engine::TakeDrawCalls(h);
    SelectObject(h, GetStockObject(BLACK_PEN));
    SelectObject(h, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(hatch);
  });
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_NE(id, 0u);
  std::vector<std::string> names;
  for (const auto& c : calls) {
    names.push_back(c.call);
    EXPECT_TRUE(c.taken) << c.call << ": " << c.note;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"LineTo", "FillRect", "StrokeAndFillPath", "StretchDIBits (transfer)",
                                             "StretchDIBits (stretch)"}));
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].call, "LineTo");
  EXPECT_FALSE(refused[0].taken);
  EXPECT_EQ(refused[0].note, "refused");
  EXPECT_EQ(refused[1].call, "StretchDIBits (stretch)");
  EXPECT_TRUE(refused[1].taken) << "TPDL takes JPEG data as it is";

  // In GDI mode the driver takes neither a stroked and filled path nor JPEG
  // data: the engine draws a fill and a stroke, and decodes the image.
  DWORD gdiMode = 1;
  std::memcpy(reinterpret_cast<BYTE*>(&setup) + 48, &gdiMode, sizeof(gdiMode));
  StoreSetup();
  hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  std::vector<zv::engine::DrawCall> gdi;
  EXPECT_NE(Print(hdc, 1, [&](HDC h) {
              StrokeAndFillTriangle(h);
              const std::vector<BYTE> jpeg = jpegtest::MakeJpeg(120, 120, 3, 2);
              BITMAPINFO info{};
              info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 120, 120, 1, 0, BI_JPEG,
                                                static_cast<DWORD>(jpeg.size()), 0, 0, 0, 0};
              EXPECT_EQ(StretchDIBits(h, 0, 0, 240, 240, 0, 0, 120, 120, jpeg.data(), &info, DIB_RGB_COLORS, SRCCOPY),
                        120);
              gdi = zv::engine::TakeDrawCalls(h);
            }),
            0u);
  EXPECT_TRUE(DeleteDC(hdc));
  ASSERT_EQ(gdi.size(), 2u);
  EXPECT_EQ(gdi[0].call, "StrokeAndFillPath");
  EXPECT_FALSE(gdi[0].taken);
  EXPECT_EQ(gdi[0].note, "drawn as a fill and a stroke");
  EXPECT_FALSE(gdi[1].taken);
  EXPECT_EQ(gdi[1].note, "JPEG decoded and sent as a bitmap");
}

// The hooks as the engine calls them, on PDEVs of the test printer.
class DocumentHooksTest : public PrintDocumentTest {
 protected:
  SURFOBJ* Open(CPrinter** ppPrinter) { return OpenDevice(devmode, ppPrinter); }
  DWORD StartSpoolerJob() {
    DOC_INFO_1W info{const_cast<LPWSTR>(u"Hooks"), nullptr, nullptr};
    return StartDocPrinterW(hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
  }
  // A pass-through record of the data, as the escape layer writes it.
  static std::vector<BYTE> PassThroughRecord(const std::string& data) {
    std::vector<BYTE> rec(sizeof(JtHdPassThrough) + data.size(), 0);
    JtHdPassThrough pt{};
    pt.hdr = JtHdRecord{kJtHdTag, static_cast<DWORD>(rec.size()), kJtHdPassThrough, 0};
    pt.cbTotal = pt.cbChunk = static_cast<DWORD>(data.size());
    std::memcpy(rec.data(), &pt, sizeof(pt));
    std::memcpy(rec.data() + sizeof(pt), data.data(), data.size());
    rec.resize((rec.size() + 3) & ~size_t{3}, 0);
    return rec;
  }
};

TEST_F(DocumentHooksTest, RecordsWrittenJustBeforeAResetReachTheJob) {
  CPrinter* pOld = nullptr;
  SURFOBJ* psoOld = Open(&pOld);
  ASSERT_NE(psoOld, nullptr);
  const DWORD id = StartSpoolerJob();
  ASSERT_TRUE(CNtKernel::DrvStartDoc(psoOld, const_cast<LPWSTR>(u"Hooks"), id));
  ASSERT_TRUE(CNtKernel::DrvStartPage(psoOld));
  ASSERT_TRUE(CNtKernel::DrvSendPage(psoOld));
  // Left in the old PDEV's block when the engine resets it.
  const std::vector<BYTE> rec = PassThroughRecord("late data");
  ASSERT_EQ(pOld->WriteRecord(rec.data(), static_cast<ULONG>(rec.size()), TRUE, FALSE, 0), rec.size());
  const size_t before = Calls("Main.PassThrough(1").size();

  CPrinter* pNew = nullptr;
  SURFOBJ* psoNew = Open(&pNew);
  ASSERT_NE(psoNew, nullptr);
  ASSERT_TRUE(CNtKernel::DrvResetPDEV(reinterpret_cast<DHPDEV>(pOld), reinterpret_cast<DHPDEV>(pNew)));
  EXPECT_EQ(Calls("Main.PassThrough(1").size(), before + 1) << "the old PDEV's last record reached the job";
  ASSERT_TRUE(CNtKernel::DrvStartDoc(psoNew, const_cast<LPWSTR>(u"Hooks"), id));
  ASSERT_TRUE(CNtKernel::DrvStartPage(psoNew));
  ASSERT_TRUE(CNtKernel::DrvSendPage(psoNew));
  ASSERT_TRUE(CNtKernel::DrvEndDoc(psoNew, 0));
  EndDocPrinter(hPrinter);
  const std::string file = JobBytes(id);
  const Lines order{"<START>", "<PAGE 1>", "<ENDPAGE>", "<PAGE 2>", "<ENDPAGE>", "<END>"};
  const std::vector<size_t> at = Positions(file, order);
  std::string calls;
  for (const auto& l : log) calls += l + "\n";
  ASSERT_EQ(at.size(), order.size()) << file << "\n" << calls;
  EXPECT_NE(at.back(), std::string::npos) << file;
}

TEST_F(DocumentHooksTest, FailingEndOfDocumentPausesAndCancelsTheSpoolerJob) {
  CPrinter* pPrinter = nullptr;
  SURFOBJ* pso = Open(&pPrinter);
  ASSERT_NE(pso, nullptr);
  const DWORD id = StartSpoolerJob();
  ASSERT_TRUE(CNtKernel::DrvStartDoc(pso, const_cast<LPWSTR>(u"Hooks"), id));
  ASSERT_TRUE(CNtKernel::DrvStartPage(pso));
  ASSERT_TRUE(CNtKernel::DrvSendPage(pso));
  // A buffering error was met on the way.
  CUserDriver* pUserDriver = pPrinter->m_pUserDriver;
  ASSERT_NE(pUserDriver, nullptr);
  UserJobData* pData = pUserDriver->FindJobData(pUserDriver->GetCurrentJob());
  ASSERT_NE(pData, nullptr);
  pData->bBuffering = 1;
  pData->bFailed = 1;
  EXPECT_FALSE(CNtKernel::DrvEndDoc(pso, 0));
  EXPECT_TRUE(pUserDriver->GetJobs().empty());
  zv::spooler::JobRecord job;
  ASSERT_TRUE(zv::spooler::FindJob(id, &job));
  EXPECT_NE(job.status & JOB_STATUS_DELETED, 0u);
  EXPECT_NE(job.status & JOB_STATUS_PAUSED, 0u) << "paused first, then cancelled";
  EndDocPrinter(hPrinter);
}

}  // namespace

namespace {

// A packed DIB (header, colour table, bits) of w x h pixels, bottom-up.
std::vector<BYTE> PackedDib(LONG w, LONG h, WORD bpp, const std::vector<DWORD>& colors, BYTE fill) {
  const DWORD stride = ((static_cast<DWORD>(w) * bpp + 31) / 32) * 4;
  BITMAPINFOHEADER head{sizeof(BITMAPINFOHEADER), w, h, 1, bpp, BI_RGB, stride * static_cast<DWORD>(h), 0, 0,
                        static_cast<DWORD>(colors.size()), 0};
  std::vector<BYTE> dib(sizeof head + colors.size() * 4 + head.biSizeImage, fill);
  std::memcpy(dib.data(), &head, sizeof head);
  if (!colors.empty()) std::memcpy(dib.data() + sizeof head, colors.data(), colors.size() * 4);
  return dib;
}

class PrinterDcEventsTest : public PrintDocumentTest {
 protected:
  void SetUp() override {
    PrintDocumentTest::SetUp();
    if (HasFatalFailure()) return;
    Put("FeatureSet2", Record(jobtest::kFsFile, "CTestDrawFS"));
  }
};

// Everything a page draws, on a printer DC in device units.
void DrawTestPage(HDC h) {
  const LOGBRUSH red{BS_SOLID, 0x0000FF, 0};
  HPEN dashed = ExtCreatePen(PS_GEOMETRIC | PS_DASH, 6, &red, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(h, dashed);
  MoveToEx(h, 100, 120, nullptr);
  LineTo(h, 900, 120);

  HBRUSH blue = CreateSolidBrush(0xFF0000);
  HGDIOBJ oldBrush = SelectObject(h, blue);
  BeginPath(h);
  MoveToEx(h, 100, 200, nullptr);
  LineTo(h, 300, 200);
  LineTo(h, 200, 400);
  CloseFigure(h);
  EndPath(h);
  EXPECT_TRUE(FillPath(h));
  BeginPath(h);
  MoveToEx(h, 400, 200, nullptr);
  LineTo(h, 600, 200);
  LineTo(h, 500, 400);
  CloseFigure(h);
  EndPath(h);
  EXPECT_TRUE(StrokePath(h));

  const LOGBRUSH hatchDesc{BS_HATCHED, 0x00FF00, HS_CROSS};
  HBRUSH hatch = CreateBrushIndirect(&hatchDesc);
  const RECT hatchRect{100, 500, 300, 700};
  EXPECT_NE(FillRect(h, &hatchRect, hatch), 0);
  const std::vector<BYTE> patDib = PackedDib(8, 8, 1, {0x000000, 0xFFFFFF}, 0x55);
  HBRUSH pattern = CreateDIBPatternBrushPt(patDib.data(), DIB_RGB_COLORS);
  const RECT patRect{400, 500, 600, 700};
  EXPECT_NE(FillRect(h, &patRect, pattern), 0);

  // Three images through one clip rectangle.
  HRGN clip = CreateRectRgn(100, 800, 700, 900);
  SelectClipRgn(h, clip);
  DeleteObject(clip);
  const std::vector<BYTE> mono = PackedDib(16, 16, 1, {0x000000, 0xFFFFFF}, 0x0F);
  const std::vector<BYTE> gray = PackedDib(16, 16, 8, std::vector<DWORD>(256, 0x404040), 0x07);
  const std::vector<BYTE> rgb = PackedDib(16, 16, 24, {}, 0x80);
  int x = 100;
  for (const auto* dib : {&mono, &gray, &rgb}) {
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib->data());
    const BYTE* bits = dib->data() + sizeof(BITMAPINFOHEADER) + info->bmiHeader.biClrUsed * 4;
    EXPECT_EQ(StretchDIBits(h, x, 850, 16, 16, 0, 0, 16, 16, bits, info, DIB_RGB_COLORS, SRCCOPY), 16);
    x += 200;
  }
  SelectClipRgn(h, nullptr);

  // A stretch with colour adjustment.
  COLORADJUSTMENT adj{};
  adj.caSize = sizeof adj;
  adj.caContrast = 40;
  adj.caRedGamma = adj.caGreenGamma = adj.caBlueGamma = 10000;
  adj.caReferenceWhite = 10000;
  EXPECT_TRUE(SetColorAdjustment(h, &adj));
  const auto* info = reinterpret_cast<const BITMAPINFO*>(rgb.data());
  EXPECT_EQ(StretchDIBits(h, 100, 1000, 64, 48, 0, 0, 16, 16, rgb.data() + sizeof(BITMAPINFOHEADER), info,
                          DIB_RGB_COLORS, SRCCOPY),
            16);
  SetColorAdjustment(h, nullptr);

  SelectObject(h, oldPen);
  SelectObject(h, oldBrush);
  DeleteObject(dashed);
  DeleteObject(blue);
  DeleteObject(hatch);
  DeleteObject(pattern);
}

// The drawing feature set's lines of phase 1 (events and image contents),
// page by page.
std::vector<Lines> PagesOfEvents(const Lines& log) {
  std::vector<Lines> pages;
  for (const auto& line : log) {
    if (line.rfind("Main.StartPage(1,", 0) == 0) pages.emplace_back();
    else if (!pages.empty() && (line.rfind("Draw.", 0) == 0 || line.rfind("DrawData.", 0) == 0) &&
             line.find("(1,") != std::string::npos)
      pages.back().push_back(line);
  }
  return pages;
}

TEST_F(PrinterDcEventsTest, DrawnPageReachesTheFeatureSetAsEventsOfWhatWasDrawn) {
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  const DWORD id = Print(hdc, 2, DrawTestPage);
  EXPECT_TRUE(DeleteDC(hdc));
  ASSERT_NE(id, 0u);
  const std::vector<Lines> pages = PagesOfEvents(log);
  ASSERT_EQ(pages.size(), 2u);
  // In drawing order, in device units, with the colours, brushes, pens,
  // clips and pixels given.
  const Lines expected{
      "Draw.LineTo(1,pts=(100,120)(900,120) bounds=(100,120,901,121) brush=#0000FF clip=- mix=3341)",
      "Draw.FillPath(1,path=(100,200)(300,200)(200,400) bounds=(100,200,301,401) brush=#FF0000 clip=- opt=514)",
      "Draw.StrokePath(1,path=(400,200)(600,200)(500,400) bounds=(400,200,601,401) "
      "pen=w6:#0000FF:#0000FF:dashes2 clip=-)",
      "Draw.BitBlt(1,dst=100,500,200,200 srcpt=0,0 rop=F00021/F00021 flags=0 src=- brush=hatch4:00FF00/FFFFFF "
      "clip=-)",
      "Draw.BitBlt(1,dst=400,500,200,200 srcpt=0,0 rop=F00021/F00021 flags=0 src=- brush=pat8x8:000000/FFFFFF "
      "clip=-)",
      "Draw.BitBlt(1,dst=100,850,16,16 srcpt=0,0 rop=CC0020/CC0020 flags=0 src=16x16@1 brush=- "
      "clip=(100,800,700,900))",
      "DrawData.BitBlt(1,bits=0F0F0F0F0F0F0F0F pal=000000/FFFFFF)",
      "Draw.BitBlt(1,dst=300,850,16,16 srcpt=0,0 rop=CC0020/CC0020 flags=0 src=16x16@8 brush=- "
      "clip=(100,800,700,900))",
      "DrawData.BitBlt(1,bits=0707070707070707 pal=404040/404040)",
      "Draw.BitBlt(1,dst=500,850,16,16 srcpt=0,0 rop=CC0020/CC0020 flags=0 src=16x16@24 brush=- "
      "clip=(100,800,700,900))",
      "DrawData.BitBlt(1,bits=8080808080808080)",
      "Draw.StretchBlt(1,src=16x16@24 srcrect=0,0,16,16 dst=100,1000,64,48 ht=0,0 rop=CC0020/CC0020 mode=4 "
      "flags=0 mask=- brush=- clip=- adj)",
      "DrawData.StretchBlt(1,bits=8080808080808080 contrast=40)",
  };
  EXPECT_EQ(pages[0], expected);
  // The next page's records carry every object again: its events hold the same.
  EXPECT_EQ(pages[1], expected);
}

// With a feature set that buffers the page and draws it in bands (as a
// raster language does), the A4 page at 600 dpi comes in 14 bands of 512
// lines, each with exactly the lines that meet it, moved into the band.
TEST_F(PrintDocumentTest, BufferedPageGivesEachOfFourteenBandsTheLinesThatMeetIt) {
  Put("FeatureSet2", Record(jobtest::kFsFile, "CTestBandFS"));
  struct Span {
    LONG top, bottom;
  };
  // Lines ending on and starting at band edges, one crossing several bands,
  // and one in every band.
  std::vector<Span> spans{{0, 511}, {512, 512}, {500, 1600}, {6000, 6799}};
  for (LONG y = 100; y < 6800; y += 512) spans.push_back({y, y + 20});
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  EXPECT_GE(GetDeviceCaps(hdc, VERTRES), 13 * 512);
  const DWORD id = Print(hdc, 1, [&](HDC h) {
    for (const Span& s : spans) {
      MoveToEx(h, 10, s.top, nullptr);
      LineTo(h, 4700, s.bottom);
    }
  });
  EXPECT_TRUE(DeleteDC(hdc));
  ASSERT_NE(id, 0u);
  std::vector<Lines> bands;
  for (const auto& line : log) {
    if (line.rfind("Band.Band(", 0) == 0) bands.emplace_back();
    else if (line.rfind("Band.LineTo(", 0) == 0) {
      ASSERT_FALSE(bands.empty()) << "a buffered line was drawn before the bands: " << line;
      bands.back().push_back(line);
    }
  }
  ASSERT_EQ(bands.size(), 14u);
  for (LONG band = 0; band < 14; ++band) {
    const LONG top = band * 512, bottom = top + 511;
    Lines expected;
    for (const Span& s : spans)
      if (s.top <= bottom && s.bottom >= top)
        expected.push_back("Band.LineTo(1,pts=(10," + std::to_string(s.top - top) + ")(4700," +
                           std::to_string(s.bottom - top) + ") bounds=(10," + std::to_string(s.top - top) + ",4701," +
                           std::to_string(s.bottom - top + 1) + ") brush=#000000 clip=- mix=3341)");
    EXPECT_EQ(bands[static_cast<size_t>(band)], expected) << "band " << band;
  }
}

}  // namespace

namespace {

// The document pages the main feature set was started with, in order
// (the low half of each page entry).
std::vector<DWORD> StartedPages(const Lines& calls) {
  std::vector<DWORD> pages;
  for (const std::string& call : calls) {
    const size_t comma = call.find(',');
    if (comma == std::string::npos) continue;
    pages.push_back(static_cast<DWORD>(std::stoull(call.substr(comma + 1)) & 0xFFFFFFFFu));
  }
  return pages;
}

constexpr DWORD kReverseOrder = 1u << 3;
constexpr DWORD kJobBufferedBit = 1u << 16;

TEST_F(PrintDocumentTest, BufferedDocumentReachesTheSpoolerInReverseOrder) {
  rtest::PutMain<DWORD>(devmode, 16, kReverseOrder | kJobBufferedBit);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  const DWORD id = Print(hdc, 5);
  EXPECT_TRUE(DeleteDC(hdc));
  ASSERT_NE(id, 0u);
  EXPECT_EQ(StartedPages(Calls("Main.StartPage(1,")), (std::vector<DWORD>{5, 4, 3, 2, 1}));
  const std::string file = JobBytes(id);
  const Lines order{"<START>", "<PAGE 1>", "<PAGE 2>", "<PAGE 3>", "<PAGE 4>", "<PAGE 5>", "<END>"};
  const std::vector<size_t> at = Positions(file, order);
  ASSERT_EQ(at.size(), order.size()) << file;
  EXPECT_NE(at.back(), std::string::npos) << file;
  EXPECT_EQ(Calls("Main.StartDoc(1").size(), 1u);
}

// With blank pages left out (setup bit 24), the send-page hook reports a
// page nothing was drawn on, and the buffered duplex document is replayed
// without it.
TEST_F(PrintDocumentTest, BlankPageReportedAtItsSendIsLeftOut) {
  rtest::PutMain<DWORD>(devmode, 16, kReverseOrder | kJobBufferedBit);
  rtest::PutMain<WORD>(devmode, 64, 1);  // duplex
  for (const bool bLeaveOut : {false, true}) {
    log.clear();
    setup.dwOptionFlags = bLeaveOut ? 1u << 24 : 0;
    StoreSetup();
    HDC hdc = OpenDc();
    ASSERT_NE(hdc, nullptr);
    int page = 0;
    const DWORD id = Print(hdc, 4, [&](HDC h) {
      if (++page == 2) return;  // nothing on page 2
      MoveToEx(h, 10, 10, nullptr);
      LineTo(h, 200, 10);
    });
    EXPECT_TRUE(DeleteDC(hdc));
    ASSERT_NE(id, 0u);
    std::vector<DWORD> printed;  // the document's pages, without empty positions
    for (DWORD n : StartedPages(Calls("Main.StartPage(1,")))
      if (n != 0) printed.push_back(n);
    EXPECT_EQ(printed, bLeaveOut ? (std::vector<DWORD>{4, 3, 1}) : (std::vector<DWORD>{4, 3, 2, 1})) << bLeaveOut;
  }
  setup.dwOptionFlags = 0;
  StoreSetup();
}

TEST_F(PrintDocumentTest, PreviewWalksTheBufferedDocument) {
  struct Case {
    BOOL bPrint;
    bool bPrinted;
  };
  for (const Case& c : {Case{TRUE, true}, Case{FALSE, false}}) {
    log.clear();
    rtest::PutMain<DWORD>(devmode, 16, 0);
    rtest::PutMain<WORD>(devmode, 500, 1);
    rtest::PutMain<BYTE>(devmode, 997, 1);
    HMODULE hFs = libraries.front();
    reinterpret_cast<PFN_ZV_TEST_SET_PREVIEW_ANSWER>(GetProcAddress(hFs, kZvTestSetPreviewAnswerExport))(c.bPrint);
    HDC hdc = OpenDc();
    ASSERT_NE(hdc, nullptr);
    const DWORD id = Print(hdc, 3);
    EXPECT_TRUE(DeleteDC(hdc));
    EXPECT_EQ(id != 0, c.bPrinted);
    EXPECT_EQ(Calls("Main.Preview("), (Lines{"Main.Preview(3,3)"})) << c.bPrint;
    reinterpret_cast<PFN_ZV_TEST_SET_PREVIEW_ANSWER>(GetProcAddress(hFs, kZvTestSetPreviewAnswerExport))(TRUE);
  }
}

// A 2 x 2 poster with its overview sheet: 3 + 4 x 3 = 15 sheets for 3
// pages; each page replayed four times for the overview, then once per tile.
TEST_F(PrintDocumentTest, PosterDocumentIsReplayedPerTile) {
  Put("FeatureSet2", Record(jobtest::kFsFile, "CTestPosterFS"));
  HMODULE hFs = libraries.front();
  auto setPoster = reinterpret_cast<PFN_ZV_TEST_SET_POSTER>(GetProcAddress(hFs, kZvTestSetPosterExport));
  ASSERT_NE(setPoster, nullptr);
  const ZvTestPosterScript script{0x00020002, 2, 4, true};
  setPoster(&script);
  rtest::PutMain<DWORD>(devmode, 16, 1u << 28);
  rtest::PutMain<BYTE>(devmode, 997, 1);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  const DWORD id = Print(hdc, 3);
  EXPECT_TRUE(DeleteDC(hdc));
  const ZvTestPosterScript plain{0x00010001, 0, 1, true};
  setPoster(&plain);
  ASSERT_NE(id, 0u);
  ASSERT_EQ(Calls("Main.Preview(").size(), 1u);
  EXPECT_EQ(Calls("Main.Preview(")[0].rfind("Main.Preview(15,", 0), 0u) << Calls("Main.Preview(")[0];
  // The preview shows the 15 sheets (per page the overview of 4 tiles, then
  // the 4 tiles); the replay prints the same.
  EXPECT_EQ(Calls("Poster.SetProofSheet(1)").size(), 12u + 12u);
  EXPECT_EQ(Calls("Poster.SetProofSheet(0)").size(), 12u + 12u);
  // Page starts: the preview's sheet list (each page once), its sheets and
  // the replay (8 a page each).
  EXPECT_EQ(StartedPages(Calls("Main.StartPage(1,")).size(), 3u + 24u + 24u);
  // Each preview sheet: the commands before its page once (their settings
  // change shows as "DevModeChanged"), the poster set up again after them,
  // then the page's own commands once per tile: all four tiles on the
  // overview sheet (sheet 5 is the overview of page 2), one on the others
  // (sheet 6 is page 2's first tile).
  std::vector<Lines> sheetCalls(1);
  bool bInPreview = false;
  for (const std::string& line : log) {
    if (line.rfind("Main.Preview(", 0) == 0) bInPreview = true;
    if (!bInPreview) continue;
    if (line.rfind("Main.Sheet(", 0) == 0) {
      if (sheetCalls.size() == 15) break;
      sheetCalls.emplace_back();
    } else if (line.rfind("Main.DevModeChanged", 0) == 0) {
      sheetCalls.back().push_back("gap");
    } else if (line.rfind("Poster.", 0) == 0) {
      sheetCalls.back().push_back(line);
    }
  }
  ASSERT_EQ(sheetCalls.size(), 15u);
  for (size_t k = 0; k < sheetCalls.size(); ++k) {
    Lines expected{"Poster.Init2", "gap", "Poster.Init2"};
    const size_t part = k % 5;
    for (size_t t = part == 0 ? 0 : part - 1; t < (part == 0 ? 4 : part); ++t) {
      expected.push_back("Poster.SetTileIndex(" + std::to_string(t) + ")");
      expected.push_back(part == 0 ? "Poster.SetProofSheet(1)" : "Poster.SetProofSheet(0)");
    }
    EXPECT_EQ(sheetCalls[k], expected) << "sheet " << k;
  }
}

// A poster whose tiles are not as many across as down is printed on A3,
// turned so that the tiles' longer side follows the poster's: landscape
// sheets for a poster of more tiles down, portrait for more across; a
// square tiling keeps the document's paper and orientation.
TEST_F(PrintDocumentTest, PosterOfUnequalTilingGoesToA3InItsOrientation) {
  Put("FeatureSet2", Record(jobtest::kFsFile, "CTestPosterFS"));
  HMODULE hFs = libraries.front();
  auto setPoster = reinterpret_cast<PFN_ZV_TEST_SET_POSTER>(GetProcAddress(hFs, kZvTestSetPosterExport));
  ASSERT_NE(setPoster, nullptr);
  struct Case {
    unsigned int dwTiling;  // low 16 bits across, high 16 bits down
    SHORT sOrientation;     // the document's
    SHORT sPaper;           // expected on every sheet
    SHORT sSheetOrientation;
  };
  const Case cases[] = {
      {0x00020002, DMORIENT_LANDSCAPE, DMPAPER_A4, DMORIENT_LANDSCAPE},
      {0x00010002, DMORIENT_LANDSCAPE, DMPAPER_A3, DMORIENT_PORTRAIT},
      {0x00020001, DMORIENT_PORTRAIT, DMPAPER_A3, DMORIENT_LANDSCAPE},
      {0x00030001, DMORIENT_PORTRAIT, DMPAPER_A3, DMORIENT_LANDSCAPE},
  };
  for (const Case& c : cases) {
    log.clear();
    const ZvTestPosterScript script{c.dwTiling, 0, 1, true};
    setPoster(&script);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDevMode->dmPaperSize = DMPAPER_A4;
    pDevMode->dmOrientation = c.sOrientation;
    pDevMode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
    rtest::PutMain<DWORD>(devmode, 16, 1u << 28);
    rtest::PutMain<BYTE>(devmode, 997, 1);
    HDC hdc = OpenDc();
    ASSERT_NE(hdc, nullptr);
    EXPECT_NE(Print(hdc, 2), 0u) << std::hex << c.dwTiling;
    EXPECT_TRUE(DeleteDC(hdc));
    const Lines sheets = Calls("Main.Sheet(");
    ASSERT_FALSE(sheets.empty()) << std::hex << c.dwTiling;
    const std::string expected =
        " paper=" + std::to_string(c.sPaper) + " orientation=" + std::to_string(c.sSheetOrientation);
    for (const std::string& sheet : sheets)
      EXPECT_NE(sheet.find(expected), std::string::npos) << std::hex << c.dwTiling << ": " << sheet;
  }
  const ZvTestPosterScript plain{0x00010001, 0, 1, true};
  setPoster(&plain);
}

}  // namespace

namespace {

// Collated copies made by the driver: the first copy's output is captured
// and sent again for the others, byte for byte.
TEST_F(PrintDocumentTest, DriverCopiesAreTheCapturedFirstCopySentAgain) {
  rtest::PutMain<DWORD>(devmode, 16, kReverseOrder | kJobBufferedBit);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmCopies = 3;
  pDevMode->dmCollate = 1;
  pDevMode->dmFields |= DM_COPIES | DM_COLLATE;
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  const DWORD id = Print(hdc, 2);
  EXPECT_TRUE(DeleteDC(hdc));
  ASSERT_NE(id, 0u);
  // The document was produced once; the spooler got it three times.
  EXPECT_EQ(StartedPages(Calls("Main.StartPage(1,")), (std::vector<DWORD>{2, 1}));
  const std::string file = JobBytes(id);
  const size_t first = file.find("<END>");
  ASSERT_NE(first, std::string::npos) << file;
  const std::string copy = file.substr(0, first + 5);
  EXPECT_EQ(file, copy + copy + copy);
}

// Batch copies on a printer that buffers on the host (a hard disk): the
// document is collected whole and, at its end, sent once per set: two
// copies of the first set, each with the set's cover page first, then one
// of the second.
TEST_F(PrintDocumentTest, BatchCopySetsFollowTheirCoverPagesAtTheEndOfTheDocument) {
  HDC hdc = OpenBatchCopyDc();
  ASSERT_NE(hdc, nullptr);
  const DWORD id = Print(hdc, 2);
  EXPECT_TRUE(DeleteDC(hdc));
  ASSERT_NE(id, 0u);
  const std::string file = JobBytes(id);
  const size_t cover0 = file.find("PSRC 1; MTYP 1; SPSZ 9; SPO P;\n");
  const size_t cover1 = file.find("PSRC 2; MTYP 1; SPSZ 9; SPO L;\n");
  ASSERT_NE(cover0, std::string::npos) << file;
  ASSERT_NE(cover1, std::string::npos) << file;
  EXPECT_EQ(file.rfind("\n!R! PAGE; EXIT;", cover0), 0u) << "the first cover page opens the job";
  // The collected document: from the first set's cover page end to the
  // second set's cover page, twice.
  const std::string coverEnd = "!R! PAGE; EXIT;\n";
  const size_t doc = file.find(coverEnd, cover0) + coverEnd.size();
  const size_t next = file.rfind("\n!R! PAGE; EXIT;", cover1);
  const std::string twice = file.substr(doc, next - doc);
  ASSERT_EQ(twice.size() % 2, 0u) << file;
  const std::string once = twice.substr(0, twice.size() / 2);
  EXPECT_EQ(twice, once + once);
  EXPECT_NE(once.find("<START>"), std::string::npos) << once;
  EXPECT_EQ(file.substr(file.find(coverEnd, cover1) + coverEnd.size()), once);
}

// The spooler takes none of the batch copies (a full disk): the collected
// document reaches the spooler only as the job finishes, and the print
// fails at the end of the document with the write's cause.
TEST_F(PrintDocumentTest, BatchCopiesTheSpoolerRefusesFailTheEndOfTheDocument) {
  HDC hdc = OpenBatchCopyDc();
  ASSERT_NE(hdc, nullptr);
  DWORD id = 0;
  DWORD dwError = 0;
  {
    zv::testpoint::ScopedFailure full(zv::testpoint::kSpoolWrite);
    id = Print(hdc, 2);
    dwError = GetLastError();
  }
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(dwError, 112u);  // ERROR_DISK_FULL
}

// Every page goes into the collection file; only the batch copies, sent as
// the job finishes, are refused (a full disk): the end of the document
// still fails with the write's cause.
TEST_F(PrintDocumentTest, BatchCopiesRefusedAfterTheLastPageFailTheEndOfTheDocument) {
  HDC hdc = OpenBatchCopyDc();
  ASSERT_NE(hdc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Printer DC", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(hdc, &doc), 0);
  for (int p = 0; p < 2; ++p) {
    ASSERT_GT(StartPage(hdc), 0);
    ASSERT_GT(EndPage(hdc), 0);
  }
  int nEnd = 0;
  DWORD dwError = 0;
  {
    zv::testpoint::ScopedFailure full(zv::testpoint::kSpoolWrite);
    SetLastError(0);
    nEnd = EndDoc(hdc);
    dwError = GetLastError();
  }
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_LE(nEnd, 0);
  EXPECT_EQ(dwError, 112u);  // ERROR_DISK_FULL
}

// Text on a printer DC: each page's text call reaches the feature set as a
// TextOut event whose font carries the TrueType font the records sent on
// that page (version, the PCL XL table list, the first glyph's bytes).
TEST_F(PrinterDcEventsTest, TextReachesTheFeatureSetAsTextOutEventsOnEveryPage) {
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  const DWORD id = Print(hdc, 2, [](HDC h) {
    LOGFONTW lf{};
    lf.lfHeight = -100;
    const std::u16string face = u"Liberation Sans";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(h, font);
    SetBkMode(h, TRANSPARENT);
    EXPECT_TRUE(ExtTextOutW(h, 300, 400, 0, nullptr, u"Hello", 5, nullptr));
    SelectObject(h, old);
    DeleteObject(font);
  });
  EXPECT_TRUE(DeleteDC(hdc));
  ASSERT_NE(id, 0u);
  const std::vector<Lines> pages = PagesOfEvents(log);
  ASSERT_EQ(pages.size(), 2u);
  for (const Lines& page : pages) {
    ASSERT_EQ(page.size(), 1u);
    const std::string& e = page[0];
    EXPECT_EQ(e.rfind("Draw.TextOut(1,text=Hello pos=(300,", 0), 0u) << e;
    EXPECT_NE(e.find(" tt=43 ttf=00010000/9/164 fm=Liberation Sans/54/164/outline font="), std::string::npos) << e;
    EXPECT_NE(e.find(":Liberation Sans)"), std::string::npos) << e;
  }
}

}  // namespace

namespace {

using utest::ExpectPopup;
using utest::Popup;

// Buffered documents on the printer DC, with what the main feature set and
// the spooler job got. The popup manager cannot be reached here, so a
// question is not delivered; on systems before version 6 that are not NT
// (OsVersion 5.1) the driver shows message boxes instead, whose answers the
// test scripts.
class BufferedDocumentTest : public PrintDocumentTest {
 protected:
  void SetUp() override {
    PrintDocumentTest::SetUp();
    zv::msgbox::Clear();
    // A message box takes its place among the feature set's calls.
    zv::msgbox::SetObserver(
        [this](const zv::msgbox::Record& r) { log.push_back("Box(" + jobtest::Narrow(r.caption) + ")"); });
  }
  void TearDown() override {
    zv::msgbox::SetObserver({});
    zv::msgbox::Clear();
    if (!libraries.empty()) {
      Export<PFN_ZV_TEST_SET_LOG_PAGE_SETTINGS>(kZvTestSetLogPageSettingsExport)(FALSE);
      Export<PFN_ZV_TEST_SET_TICKET_VALUES>(kZvTestSetTicketValuesExport)(nullptr);
    }
    PrintDocumentTest::TearDown();
  }
  template <typename F>
  F Export(const char* pszName) {
    return reinterpret_cast<F>(GetProcAddress(libraries.front(), pszName));
  }
  // The document's page entries as the main feature set was started with
  // them ("<page>" and "/second" for the first of a manual-duplex second
  // pass, "/done" for an empty position), and the message boxes shown on
  // the way ("Box(<caption>)"), in order.
  Lines Sequence() const {
    Lines out;
    for (const std::string& line : log) {
      if (line.rfind("Box(", 0) == 0) out.push_back(line);
      if (line.rfind("Main.StartPage(1,", 0) != 0) continue;
      const ULONGLONG qwEntry = std::stoull(line.substr(line.find(',') + 1));
      const DWORD dwFlags = static_cast<DWORD>(qwEntry >> 32);
      std::string entry = std::to_string(qwEntry & 0xFFFFFFFFu);
      if (dwFlags & kEntrySecondPass) entry += "/second";
      if (dwFlags & kEntryBlankDone) entry += "/done";
      out.push_back(entry);
    }
    return out;
  }
  // The job documents of the spooler job: each from its "<START>" to its
  // "<END>"; what lies outside them is dropped.
  static Lines JobDocuments(const std::string& file) {
    Lines docs;
    for (size_t at = file.find("<START>"); at != std::string::npos; at = file.find("<START>", at)) {
      const size_t end = file.find("<END>", at);
      if (end == std::string::npos) break;
      docs.push_back(file.substr(at, end + 5 - at));
      at = end;
    }
    return docs;
  }
  // What a job document holds apart from the settings lines of the PDL.
  static std::string WithoutSettings(std::string doc) {
    for (size_t at = doc.find("<Pdl settings"); at != std::string::npos; at = doc.find("<Pdl settings"))
      doc.erase(at, doc.find('>', at) + 1 - at);
    return doc;
  }
  static std::string Pages(int n) {
    std::string pages;
    for (int i = 1; i <= n; ++i) pages += "<PAGE " + std::to_string(i) + "><ENDPAGE>";
    return pages;
  }
};

// The page entries with their special-sheet flags: "<page>" then
// "/cover", "/face", "/insert", "/single", "/tab", "/chapter", "/last".
Lines EntriesWithFlags(const Lines& log) {
  Lines out;
  for (const std::string& line : log) {
    if (line.rfind("Main.StartPage(1,", 0) != 0) continue;
    const ULONGLONG qwEntry = std::stoull(line.substr(line.find(',') + 1));
    const DWORD dwFlags = static_cast<DWORD>(qwEntry >> 32);
    std::string entry = std::to_string(qwEntry & 0xFFFFFFFFu);
    const std::pair<DWORD, const char*> names[] = {
        {kEntryCover, "/cover"}, {kEntryFrontCoverFace, "/face"}, {kEntryInsert, "/insert"},
        {kEntrySingleSided, "/single"}, {kEntryTab, "/tab"}, {kEntryChapter, "/chapter"},
        {kEntryLastSheet, "/last"}};
    for (const auto& [bit, name] : names)
      if (dwFlags & bit) entry += name;
    out.push_back(entry);
  }
  return out;
}

// Covers, an insert sheet, a chapter start and a tab sheet from the main
// feature set's tab list: each position reaches the feature sets with its
// flags, and the spooler job has a page for every position.
TEST_F(BufferedDocumentTest, CoversInsertsChaptersAndTabsReachTheJobWithTheirFlags) {
  std::vector<BYTE> tab(kTabRecordSize, 0);
  const SHORT sType = 1;  // a blank tab sheet before the page
  const WORD wPage = 5;
  std::memcpy(tab.data() + kTabRecordTypeOffset, &sType, 2);
  std::memcpy(tab.data() + kTabRecordPageOffset, &wPage, 2);
  tab[kTabRecordPrintOffset] = 1;
  auto setTabs = Export<PFN_ZV_TEST_SET_TAB_DATA>(kZvTestSetTabDataExport);
  ASSERT_NE(setTabs, nullptr);
  setTabs(tab.data(), static_cast<unsigned int>(tab.size()));
  log.clear();
  rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, dwFlags), kJobBufferedBit);
  rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, Cover.dwFlags), 1 | 2);  // a front cover, nothing printed on it
  rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, Cover.dwPrintSides), 0);
  rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, Insert.dwFlags), 1);  // a blank insert sheet
  rtest::PutMain<WORD>(devmode, offsetof(PDMAIN, wInsertPages), 3);
  rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, ChapterInsert.dwFlags), 1);
  rtest::PutMain<WORD>(devmode, offsetof(PDMAIN, ChapterInsert.wPages), 4);
  rtest::PutMain<BYTE>(devmode, offsetof(PDMAIN, TabPrintSettings.bTabInsert), 1);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  const DWORD id = Print(hdc, 5);
  EXPECT_TRUE(DeleteDC(hdc));
  setTabs(nullptr, 0);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(EntriesWithFlags(log), (Lines{"0/cover/face", "1", "2", "0/insert", "3", "4/chapter", "0/tab", "5/last"}));
  EXPECT_EQ(Calls("Main.GetTabData("), (Lines{"Main.GetTabData(1672)"}));
  const Lines docs = JobDocuments(JobBytes(id));
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(WithoutSettings(docs[0]), "<START>" + Pages(8) + "<END>");
}

// An 11-page booklet in subsets of 3 sheets whose covers make it too thick:
// the planner drops the covers and asks the user; with nobody to answer,
// the booklet prints without covers.
TEST_F(BufferedDocumentTest, BookletTooThickForItsCoversPrintsWithoutThem) {
  log.clear();
  rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, dwFlags), kJobBufferedBit);
  rtest::PutMain<WORD>(devmode, offsetof(PDMAIN, Booklet.wFlags), 1 | (3 << 4) | (2 << 12));
  rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, Cover.dwFlags), 1 | 4);
  rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, Cover.dwPrintSides), 4 | 0x10);  // both outsides printed
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  const DWORD id = Print(hdc, 11);
  EXPECT_TRUE(DeleteDC(hdc));
  ASSERT_NE(id, 0u);
  EXPECT_EQ(EntriesWithFlags(log), (Lines{"0", "1", "2", "11", "10", "3", "4", "9", "8/last", "5", "6", "7"}));
  zv::spooler::JobRecord job;
  ASSERT_TRUE(zv::spooler::FindJob(id, &job));
  EXPECT_EQ(job.status & JOB_STATUS_DELETED, 0u);
  const Lines docs = JobDocuments(JobBytes(id));
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(WithoutSettings(docs[0]), "<START>" + Pages(12) + "<END>");
}

// The same booklet with the printer's popup manager listening: the warning
// reaches it as a popup record; Cancel (2) deletes the job, OK (1) or no
// answer prints the booklet without its covers.
TEST_F(BufferedDocumentTest, BookletTooThickForItsCoversAsksThePopupManager) {
  struct Case {
    const char* name;
    std::optional<int32_t> answer;
    bool bPrinted;
  };
  const Case cases[] = {{"Cancel", 2, false}, {"OK", 1, true}, {"no answer", std::nullopt, true}};
  const utest::Popup kWarning{MB_OKCANCEL | MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST,
                              u"The pages of this document cannot all be placed in the booklet as set.\n"
                              u"Some pages may come out in another order.\n"
                              u"Click OK to print the document anyway, or Cancel to stop printing.",
                              u"Booklet Printing"};
  // No pauses between the looks for an answer; a listener that does not
  // answer ends the wait at the first look.
  zv::settings::ScopedSetting retry("PopupRetryMilliseconds", "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<zv::settings::ScopedSetting> wait;
    if (!c.answer) wait.emplace("PopupWaitMilliseconds", "0");
    zv::popup_listener::Options options;
    options.answer = c.answer;
    options.count = 1;
    zv::popup_listener::Listener listener(rtest::kPrinter, options);
    ASSERT_TRUE(listener.Start());
    log.clear();
    rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, dwFlags), kJobBufferedBit);
    rtest::PutMain<WORD>(devmode, offsetof(PDMAIN, Booklet.wFlags), 1 | (3 << 4) | (2 << 12));
    rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, Cover.dwFlags), 1 | 4);
    rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, Cover.dwPrintSides), 4 | 0x10);
    HDC hdc = OpenDc();
    ASSERT_NE(hdc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Booklet", nullptr, nullptr, 0};
    const int id = StartDocW(hdc, &doc);
    ASSERT_GT(id, 0);
    for (int p = 0; p < 11; ++p) {
      EXPECT_GT(StartPage(hdc), 0);
      EXPECT_GT(EndPage(hdc), 0);
    }
    EXPECT_EQ(EndDoc(hdc) > 0, c.bPrinted);
    EXPECT_TRUE(DeleteDC(hdc));
    listener.WaitForRecords(1);
    listener.Stop();
    const std::vector<zv::popup_listener::Served> served = listener.Records();
    ASSERT_EQ(served.size(), 1u);
    EXPECT_TRUE(served[0].bRecord);
    EXPECT_EQ(served[0].bAnswered, c.answer.has_value());
    utest::ExpectPopup(utest::Popup{served[0].popup.dwStyle, served[0].popup.text, served[0].popup.caption}, kWarning,
                       c.name);
    zv::spooler::JobRecord job;
    ASSERT_TRUE(zv::spooler::FindJob(static_cast<DWORD>(id), &job));
    if (!c.bPrinted) {
      EXPECT_NE(job.status & JOB_STATUS_DELETED, 0u);
      EXPECT_EQ(EntriesWithFlags(log), Lines{}) << "nothing replayed";
      continue;
    }
    EXPECT_EQ(job.status & JOB_STATUS_DELETED, 0u);
    // No cover entry: the covers were dropped.
    EXPECT_EQ(EntriesWithFlags(log), (Lines{"0", "1", "2", "11", "10", "3", "4", "9", "8/last", "5", "6", "7"}));
    const Lines docs = JobDocuments(JobBytes(static_cast<DWORD>(id)));
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(WithoutSettings(docs[0]), "<START>" + Pages(12) + "<END>");
  }
}

// Pages per sheet and manual duplex: the pages in the order planned, the
// empty position an empty page of its own, the instruction to turn the
// sheets over before the second pass; one job document of all positions.
TEST_F(BufferedDocumentTest, PagesReachTheJobInTheirPlannedOrder) {
  struct Case {
    const char* name;
    DWORD dwFlags;  // pdMain +16
    WORD wPps;      // +500
    WORD wDuplex;   // +64
    int pages;
    Lines sequence;
    Lines endPages;  // the main feature set's ends of page
  };
  const Case cases[] = {
      {"2 pages per sheet, reversed", kReverseOrder | kJobBufferedBit, 2, 0, 5,
       {"5", "0/done", "3", "4", "1", "2"},
       {"Main.EndPage(1,0)", "Main.EndPage(1,1)", "Main.EndPage(1,0)", "Main.EndPage(1,0)", "Main.EndPage(1,0)",
        "Main.EndPage(1,0)"}},
      {"manual duplex", kJobBufferedBit, 1, 2, 3,
       {"2", "Box(Manual Duplex Printing)", "1/second", "3"},
       {"Main.EndPage(1,0)", "Main.EndPage(1,0)", "Main.EndPage(1,0)"}},
  };
  // The model shows the manual-duplex instruction.
  mdtest::ModelImage image = jobtest::JobModel();
  image.Put<DWORD>(198, 1u << 9);
  WriteModel(image);
  zv::settings::ScopedSetting os(zv::version::kSetting, "5.1");
  for (const Case& c : cases) {
    log.clear();
    zv::msgbox::Clear();
    rtest::PutMain<DWORD>(devmode, 16, c.dwFlags);
    rtest::PutMain<WORD>(devmode, 500, c.wPps);
    rtest::PutMain<WORD>(devmode, 64, c.wDuplex);
    HDC hdc = OpenDc();
    ASSERT_NE(hdc, nullptr) << c.name;
    const DWORD id = Print(hdc, c.pages);
    EXPECT_TRUE(DeleteDC(hdc));
    ASSERT_NE(id, 0u) << c.name;
    EXPECT_EQ(Sequence(), c.sequence) << c.name;
    EXPECT_EQ(Calls("Main.EndPage(1,"), c.endPages) << c.name;
    const std::string file = JobBytes(id);
    const Lines docs = JobDocuments(file);
    ASSERT_EQ(docs.size(), 1u) << c.name << ": " << file;
    EXPECT_EQ(WithoutSettings(docs[0]), "<START>" + Pages(static_cast<int>(c.endPages.size())) + "<END>") << c.name;
    const std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), c.wDuplex ? 1u : 0u) << c.name;
    if (c.wDuplex)
      ExpectPopup(Popup{shown[0].type, shown[0].text, shown[0].caption}, utest::kTurnSheets, c.name);
  }
}

// Carbon copies in sets 1 (two copies) and 3 (one copy): a job document for
// the document itself and one for each set with copies, without repeats;
// the codes the first job document's ticket consumed are back, byte for
// byte, before each further one, and none is left after the job.
TEST_F(BufferedDocumentTest, CarbonCopySetsGetTheCodesBackBeforeEachJobDocument) {
  struct Value {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    std::string hex;  // as the ticket took it
  };
  struct Case {
    const char* name;
    DWORD dwStorage;   // pdMain +240
    WORD wAskCode;     // +2012
    DWORD dwSetup;     // setup option flags added
    std::vector<Value> values;
  };
  const Case cases[] = {
      {"private print, storage mode 3", 3, 1, 0,
       {{"ZvPrivatePrintAccessCode", REG_BINARY, {'1', '2', '3', '4', 0}, "3132333400"}}},
      {"user box, box mode 10", 10u | (1u << 20), 0, 2,
       {{"ZvBoxNumber", REG_DWORD, {0x2A, 0x01, 0, 0}, "2A010000"},
        {"ZvBoxPassword", REG_SZ, {'b', 'o', 'x', '-', 'p', 'w', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "626F782D70770000000000000000000000"}}},
  };
  const DWORD dwSetup = setup.dwOptionFlags;
  for (const Case& c : cases) {
    log.clear();
    std::string names, tickets;
    for (const Value& v : c.values) {
      names += std::string(names.empty() ? "" : ",") + v.name;
      tickets += "<ticket " + std::string(v.name) + "=" + v.hex + ">";
      ASSERT_TRUE(pd.SetUserReg(v.name, v.data.data(), v.type, static_cast<DWORD>(v.data.size()))) << v.name;
    }
    Export<PFN_ZV_TEST_SET_TICKET_VALUES>(kZvTestSetTicketValuesExport)(names.c_str());
    setup.dwOptionFlags = dwSetup | c.dwSetup;
    StoreSetup();
    rtest::PutMain<DWORD>(devmode, 16, 0);
    rtest::PutMain<BYTE>(devmode, 2460, 1);
    rtest::PutMain<DWORD>(devmode, 2464, 2);
    rtest::PutMain<DWORD>(devmode, 2464 + 2 * 12, 1);
    rtest::PutMain<DWORD>(devmode, 240, c.dwStorage);
    rtest::PutMain<WORD>(devmode, 2012, c.wAskCode);
    HDC hdc = OpenDc();
    ASSERT_NE(hdc, nullptr) << c.name;
    const DWORD id = Print(hdc, 2);
    EXPECT_TRUE(DeleteDC(hdc));
    ASSERT_NE(id, 0u) << c.name;
    EXPECT_EQ(Sequence(), (Lines{"1", "2", "1", "2", "1", "2"})) << c.name;
    const std::string file = JobBytes(id);
    const Lines docs = JobDocuments(file);
    ASSERT_EQ(docs.size(), 3u) << c.name << ": " << file;
    for (const std::string& doc : docs)
      EXPECT_EQ(WithoutSettings(doc), "<START>" + tickets + Pages(2) + "<END>") << c.name;
    for (const Value& v : c.values) {
      DWORD cb = 0;
      EXPECT_FALSE(pd.GetUserReg(v.name, nullptr, &cb)) << c.name << ": " << v.name << " left after the job";
    }
  }
  setup.dwOptionFlags = dwSetup;
  StoreSetup();
}

// Carbon copies in sets 1 and 3, each from its own paper source on its own
// media type with its own copies: every job document opens with the
// settings of its set (the document itself with the job's own), and its
// pages are printed with them.
TEST_F(BufferedDocumentTest, CarbonCopySetsPrintWithTheirOwnTrayMediaTypeAndCopies) {
  const auto detail = reinterpret_cast<PFN_ZV_TEST_SET_SETTINGS_DETAIL>(
      GetProcAddress(libraries.at(1), kZvTestSetSettingsDetailExport));
  ASSERT_NE(detail, nullptr);
  detail(TRUE);
  log.clear();
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmCopies = 1;
  pDevMode->dmDefaultSource = 7;
  pDevMode->dmMediaType = 1;
  rtest::PutMain<DWORD>(devmode, 16, 0);
  rtest::PutMain<BYTE>(devmode, 2460, 1);
  // Set 1: 2 copies from source 4 on media type 257; set 3: 3 copies from
  // source 15 on media type 260; set 2 empty.
  const DWORD entries[3][3] = {{2, 4, 257}, {0, 0, 0}, {3, 15, 260}};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j) rtest::PutMain<DWORD>(devmode, 2464 + i * 12 + j * 4, entries[i][j]);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  const DWORD id = Print(hdc, 2);
  EXPECT_TRUE(DeleteDC(hdc));
  detail(FALSE);
  ASSERT_NE(id, 0u);
  const std::string file = JobBytes(id);
  // Each job document with the settings line the PDL module wrote last
  // before its pages.
  Lines docs;
  for (size_t at = file.find("<START>"); at != std::string::npos; at = file.find("<START>", at + 1)) {
    const size_t page = file.find("<PAGE 1>", at);
    const size_t line = page == std::string::npos ? std::string::npos : file.rfind("<Pdl settings", page);
    if (line == std::string::npos) break;
    const size_t from = file.find(" source=", line);
    docs.push_back(file.substr(from + 1, file.find('>', line) - from - 1));
  }
  EXPECT_EQ(docs, (Lines{"source=7 media=1 copies=1", "source=4 media=257 copies=2", "source=15 media=260 copies=3"}))
      << file;
  EXPECT_EQ(Sequence(), (Lines{"1", "2", "1", "2", "1", "2"}));
}

// A booklet whose second page is on A3: OK to the question prints the
// document without the booklet (pages per sheet 1, duplex off), Cancel
// gives the job up, and a question that was not delivered leaves the
// document printed as set.
TEST_F(BufferedDocumentTest, BookletWithMixedPaperSizes) {
  struct Case {
    const char* name;
    const char* pszOsVersion;  // null: the popup manager's route
    int answer;
    bool bPrinted;
    Lines sequence;
    std::string settings;  // of every position
    int positions;
  };
  const Case cases[] = {
      {"OK", "5.1", IDOK, true, {"Box(Mixed Paper Sizes)", "1", "2"}, "Main.PageSettings(booklet=0 pps=1 duplex=0)", 2},
      {"Cancel", "5.1", IDCANCEL, false, {"Box(Mixed Paper Sizes)"}, "", 0},
      // The booklet stays: both pages on the inside of one booklet sheet.
      {"not delivered", nullptr, 0, true, {"0/done", "1", "2", "0/done"},
       "Main.PageSettings(booklet=1 pps=0 duplex=0)", 4},
  };
  Export<PFN_ZV_TEST_SET_LOG_PAGE_SETTINGS>(kZvTestSetLogPageSettingsExport)(TRUE);
  for (const Case& c : cases) {
    log.clear();
    zv::msgbox::Clear();
    if (c.answer) zv::msgbox::ScriptAnswers({c.answer});
    std::optional<zv::settings::ScopedSetting> os;
    if (c.pszOsVersion) os.emplace(zv::version::kSetting, c.pszOsVersion);
    rtest::PutMain<DWORD>(devmode, 16, kJobBufferedBit);
    rtest::PutMain<WORD>(devmode, 68, 1);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDevMode->dmPaperSize = DMPAPER_A4;
    pDevMode->dmFields |= DM_PAPERSIZE;
    HDC hdc = OpenDc();
    ASSERT_NE(hdc, nullptr) << c.name;
    DOCINFOW doc{sizeof(DOCINFOW), u"Booklet", nullptr, nullptr, 0};
    const int id = StartDocW(hdc, &doc);
    ASSERT_GT(id, 0) << c.name;
    EXPECT_GT(StartPage(hdc), 0);
    EXPECT_GT(EndPage(hdc), 0);
    // The application changes the paper between the pages.
    std::vector<BYTE> a3 = devmode;
    reinterpret_cast<DEVMODEW*>(a3.data())->dmPaperSize = DMPAPER_A3;
    EXPECT_EQ(ResetDCW(hdc, reinterpret_cast<const DEVMODEW*>(a3.data())), hdc);
    EXPECT_GT(StartPage(hdc), 0);
    EXPECT_GT(EndPage(hdc), 0);
    EXPECT_EQ(EndDoc(hdc) > 0, c.bPrinted) << c.name;
    EXPECT_TRUE(DeleteDC(hdc));
    const std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), c.pszOsVersion ? 1u : 0u) << c.name;
    if (c.pszOsVersion) ExpectPopup(Popup{shown[0].type, shown[0].text, shown[0].caption}, utest::kMixedSizes, c.name);
    EXPECT_EQ(Sequence(), c.sequence) << c.name;
    zv::spooler::JobRecord job;
    ASSERT_TRUE(zv::spooler::FindJob(static_cast<DWORD>(id), &job)) << c.name;
    if (!c.bPrinted) {
      EXPECT_NE(job.status & JOB_STATUS_DELETED, 0u) << c.name;
      continue;
    }
    EXPECT_EQ(job.status & JOB_STATUS_DELETED, 0u) << c.name;
    EXPECT_EQ(Calls("Main.PageSettings("), Lines(static_cast<size_t>(c.positions), c.settings)) << c.name;
    const Lines docs = JobDocuments(JobBytes(static_cast<DWORD>(id)));
    ASSERT_EQ(docs.size(), 1u) << c.name;
    EXPECT_EQ(WithoutSettings(docs[0]), "<START>" + Pages(c.positions) + "<END>") << c.name;
  }
}

}  // namespace
