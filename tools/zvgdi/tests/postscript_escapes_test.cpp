// PostScript that an application sends through escapes, on the demo
// PostScript printer with the pass-through permissions on: an injection for
// the page setup made before the page, and a square through
// POSTSCRIPT_PASSTHROUGH on the page; Ghostscript renders the job.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "install_step.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi_print.h"
#include "print_command.h"

namespace {

// Sets the pass-through permissions (bits 1 to 5 of the setup word at 92)
// of the demo PostScript printer; *pWasOn, when given, says whether they
// were all on.
void PassThroughAllowed(bool bOn, bool* pWasOn = nullptr) {
  CPrinterData pd;
  const std::u16string name = zv::Utf8ToUtf16(zvhost::kDemoPrinterPostScript);
  ASSERT_TRUE(pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
  PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  ASSERT_EQ(pSetup->bPdlId, 3);
  if (pWasOn) *pWasOn = (pSetup->dwPdlOptionFlags & 0x3Eu) == 0x3Eu;
  pSetup->dwPdlOptionFlags = bOn ? (pSetup->dwPdlOptionFlags | 0x3Eu) : (pSetup->dwPdlOptionFlags & ~0x3Eu);
  ASSERT_TRUE(pd.SavePrinterSetup());
}

std::string Escaped(WORD wCount, const std::string& ps) {
  std::string data(2, '\0');
  std::memcpy(data.data(), &wCount, 2);
  return data + ps;
}

int Escape(HDC hdc, int iEscape, const std::string& data) {
  return ExtEscape(hdc, iEscape, static_cast<int>(data.size()), data.data(), 0, nullptr);
}

TEST(ZvGdiPostScriptEscapes, InjectionAndPassThroughSquareRenderInGhostscript) {
  ZV_REQUIRE_GHOSTSCRIPT();
  zvgdi::SessionOptions options;
  options.pages = 1;
  options.drawDemoPage = false;
  std::ostringstream out, err;
  // The first session installs the demo printer and the rendering core.
  ASSERT_TRUE(zvgdi::RunSession(options, nullptr, out, err)) << err.str();
  bool bWasOn = false;
  PassThroughAllowed(true, &bWasOn);
  struct Restore {
    bool bOn;
    ~Restore() { PassThroughAllowed(bOn); }
  } restore{bWasOn};
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  const std::u16string name = zv::Utf8ToUtf16(zvhost::kDemoPrinterPostScript);
  HANDLE hPrinter = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.c_str(), &hPrinter, nullptr));
  const std::vector<unsigned char> devmode = zvgdi::DefaultDeviceDevMode(hPrinter, zvhost::kDemoPrinterPostScript);
  ClosePrinter(hPrinter);
  ASSERT_FALSE(devmode.empty());
  HDC hdc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(hdc, nullptr);
  for (int esc : {POSTSCRIPT_PASSTHROUGH, POSTSCRIPT_INJECTION}) {
    const WORD wAsked = static_cast<WORD>(esc);
    EXPECT_EQ(ExtEscape(hdc, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(&wAsked), 0, nullptr), 1) << esc;
  }
  DOCINFOW doc{sizeof(DOCINFOW), u"Escapes", nullptr, nullptr, 0};
  const int id = StartDocW(hdc, &doc);
  ASSERT_GT(id, 0);
  // Before the page: held until the page starts, then at its setup.
  const std::string injected = "\n%ZvInjectedAtPageSetup\n";
  std::string injection(8, '\0');
  const DWORD cb = static_cast<DWORD>(injected.size());
  const SHORT sPoint = 101;  // PSINJECT_BEGINPAGESETUP
  const WORD wPage = 1;
  std::memcpy(injection.data(), &cb, 4);
  std::memcpy(injection.data() + 4, &sPoint, 2);
  std::memcpy(injection.data() + 6, &wPage, 2);
  EXPECT_EQ(Escape(hdc, POSTSCRIPT_INJECTION, injection + injected), 1);
  ASSERT_GT(StartPage(hdc), 0);
  // A black square one inch wide, one inch from the bottom left corner of
  // the page in default PostScript space.
  const std::string square = "\n%ZvSquare\ngsave initgraphics 0 setgray 72 72 72 72 rectfill grestore\n";
  EXPECT_EQ(Escape(hdc, POSTSCRIPT_PASSTHROUGH, Escaped(static_cast<WORD>(square.size()), square)),
            static_cast<int>(square.size()));
  ASSERT_GT(EndPage(hdc), 0);
  ASSERT_GT(EndDoc(hdc), 0);
  EXPECT_TRUE(DeleteDC(hdc));

  const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(static_cast<DWORD>(id));
  const std::string job(bytes.begin(), bytes.end());
  const std::string ps = pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
  ASSERT_FALSE(ps.empty()) << job.substr(0, 400);
  const size_t atInjection = ps.find("%ZvInjectedAtPageSetup\n");
  const size_t atSquare = ps.find("%ZvSquare\n");
  const size_t atPage = ps.find("%%Page: 1 1\n");
  const size_t atSetupEnd = ps.find("%%EndPageSetup\n", atPage == std::string::npos ? 0 : atPage);
  ASSERT_NE(atInjection, std::string::npos) << ps;
  ASSERT_NE(atSquare, std::string::npos) << ps;
  ASSERT_NE(atSetupEnd, std::string::npos) << ps;
  // The injection opens the first page, where the page's own drawing
  // begins; the square follows on the page.
  EXPECT_GT(atInjection, atPage) << ps;
  EXPECT_LT(atInjection, atSquare) << ps;
  EXPECT_GT(atSquare, atSetupEnd) << ps;
  EXPECT_EQ(ps.find("%ZvInjectedAtPageSetup\n", atInjection + 1), std::string::npos) << "injected once";

  // Rendered at 72 dpi: the square covers pixels 72 to 143 from the left and
  // from the bottom.
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("zvgdi_escapes_" + std::to_string(::getpid()));
  const std::filesystem::path file = base.string() + ".ps", png = base.string() + ".png", log = base.string() + ".log";
  std::ofstream(file, std::ios::binary) << ps;
  const int status = zvgdi::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=png16m", "-r72",
                                        "-dLastPage=1", "-sOutputFile=" + png.string(), file.string()},
                                       log.string());
  std::ifstream logIn(log, std::ios::binary);
  const std::string gsOut((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 0) << gsOut;
  EXPECT_EQ(gsOut, "");
  const gstest::PngRgb page = gstest::ReadPngRgb(png);
  std::filesystem::remove(file);
  std::filesystem::remove(png);
  std::filesystem::remove(log);
  ASSERT_GT(page.height, 200u);
  auto pixel = [&](unsigned x, unsigned yFromBottom) {
    const size_t at = (static_cast<size_t>(page.height - 1 - yFromBottom) * page.width + x) * 3;
    return page.pixels[at] + page.pixels[at + 1] + page.pixels[at + 2];
  };
  EXPECT_EQ(pixel(108, 108), 0);         // inside the square
  EXPECT_EQ(pixel(80, 80), 0);
  EXPECT_EQ(pixel(108, 160), 3 * 255);   // above it
  EXPECT_EQ(pixel(160, 108), 3 * 255);   // right of it
}

}  // namespace

namespace {

// The print command's test document on the demo PostScript printer, with
// the pass-through permissions on (zvhost passthrough): each page's setup
// carries the document's injection and the page its square sent through
// POSTSCRIPT_PASSTHROUGH. Ghostscript renders the square black, the gray
// the injection set; without the injection before it, it would be mid-gray.
using zvgdi::kPageSetupInjection;
using zvgdi::kPassThroughSquare;

TEST(ZvGdiPostScriptEscapes, TheTestDocumentSendsItsSquareAndPageSetupInjection) {
  ZV_REQUIRE_GHOSTSCRIPT();
  std::ostringstream hostOut, hostErr;
  ASSERT_EQ(zvhost::Run({"demo"}, hostOut, hostErr), 0) << hostErr.str();
  bool bWasOn = false;
  PassThroughAllowed(false, &bWasOn);
  struct Restore {
    bool bOn;
    ~Restore() { PassThroughAllowed(bOn); }
  } restore{bWasOn};
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("zvgdi_testdoc_" + std::to_string(::getpid()));
  const std::filesystem::path prn = base.string() + ".prn", file = base.string() + ".ps",
                              png = base.string() + "-%d.png", log = base.string() + ".log";
  auto printed = [&](std::string* pPs) {
    std::ostringstream out, err;
    ASSERT_EQ(zvgdi::Run({"print", "-d", zvhost::kDemoPrinterPostScript, "--output", prn.string()}, out, err), 0)
        << err.str();
    std::ifstream in(prn, std::ios::binary);
    const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *pPs = pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
    ASSERT_FALSE(pPs->empty()) << job.substr(0, 400);
  };
  // Refused: the document sends neither.
  std::string ps;
  ASSERT_NO_FATAL_FAILURE(printed(&ps));
  EXPECT_EQ(ps.find(kPageSetupInjection), std::string::npos);
  EXPECT_EQ(ps.find(kPassThroughSquare), std::string::npos);

  std::ostringstream out, err;
  ASSERT_EQ(zvhost::Run({"passthrough", zvhost::kDemoPrinterPostScript, "on"}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find(": allowed."), std::string::npos) << out.str();
  ASSERT_NO_FATAL_FAILURE(printed(&ps));
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const std::string mark = "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    const size_t atPage = ps.find(mark);
    ASSERT_NE(atPage, std::string::npos);
    const size_t next = page == 1 ? ps.find("%%Page: 2 2\n") : ps.find("%%Trailer");
    const size_t atSetupEnd = ps.find("%%EndPageSetup\n", atPage);
    const size_t atInjection = ps.find(kPageSetupInjection, atPage);
    const size_t atSquare = ps.find(kPassThroughSquare, atPage);
    ASSERT_NE(atInjection, std::string::npos);
    ASSERT_NE(atSquare, std::string::npos);
    // The injection opens the page's drawing, once; the square is on the
    // page after it.
    EXPECT_GT(atInjection, atSetupEnd);
    EXPECT_LT(atInjection, atSquare);
    EXPECT_LT(atSquare, next);
    EXPECT_GT(ps.find(kPageSetupInjection, atInjection + 1), next);
  }
  std::ofstream(file, std::ios::binary) << ps;
  const int status = zvgdi::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=png16m", "-r72",
                                        "-sOutputFile=" + png.string(), file.string()},
                                       log.string());
  std::ifstream logIn(log, std::ios::binary);
  const std::string gsOut((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 0) << gsOut;
  EXPECT_EQ(gsOut, "");
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const std::filesystem::path pagePng = base.string() + "-" + std::to_string(page) + ".png";
    const gstest::PngRgb image = gstest::ReadPngRgb(pagePng);
    std::filesystem::remove(pagePng);
    ASSERT_EQ(image.width, 612u);
    ASSERT_EQ(image.height, 792u);
    // The square covers 468 to 539 from the left and 72 to 143 from the
    // bottom, in black.
    auto pixel = [&](unsigned x, unsigned yFromBottom) {
      const size_t at = (static_cast<size_t>(image.height - 1 - yFromBottom) * image.width + x) * 3;
      return image.pixels[at] + image.pixels[at + 1] + image.pixels[at + 2];
    };
    EXPECT_EQ(pixel(504, 108), 0);
    EXPECT_EQ(pixel(470, 74), 0);
    EXPECT_EQ(pixel(537, 141), 0);
    EXPECT_EQ(pixel(504, 150), 3 * 255);  // above it
    EXPECT_EQ(pixel(545, 108), 3 * 255);  // right of it
  }
  std::filesystem::remove(prn);
  std::filesystem::remove(file);
  std::filesystem::remove(log);
}

}  // namespace
