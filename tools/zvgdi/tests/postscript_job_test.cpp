// The demo printer's job through the real path: the graphics engine's calls,
// the rendering core, the main feature set in vector mode and the
// PostScript-compatible emitter; the spooled job's PostScript part must be
// accepted by Ghostscript.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "install_step.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "print_command.h"

namespace {

// Runs Ghostscript on a PostScript text with the given device arguments;
// its exit status and what it printed.
int RunGhostscript(const std::string &ps, std::string *pOutput,
                   const std::vector<std::string> &deviceArgs = {"-sDEVICE=nullpage"}) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() /
      ("zvgdi_ps_" + std::to_string(::getpid()));
  const std::filesystem::path file = base.string() + ".ps", log = base.string() + ".log";
  std::ofstream(file, std::ios::binary) << ps;
  std::vector<std::string> argv = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q"};
  argv.insert(argv.end(), deviceArgs.begin(), deviceArgs.end());
  argv.push_back(file.string());
  const int status = zvgdi::RunProgram(argv, log.string());
  std::ifstream in(log, std::ios::binary);
  pOutput->append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(file);
  std::filesystem::remove(log);
  return status;
}

// The width and height of each page of a file of binary PGM pages, back to
// back as Ghostscript's pgmraw device writes them.
std::vector<std::pair<int, int>> PgmPageSizes(std::istream &in) {
  std::vector<std::pair<int, int>> sizes;
  auto number = [&in](int &n) {
    for (int c = in.peek(); c != EOF; c = in.peek()) {
      if (c == '#') {
        std::string comment;
        std::getline(in, comment);
      } else if (std::isspace(c)) {
        in.get();
      } else {
        break;
      }
    }
    return static_cast<bool>(in >> n);
  };
  std::string magic;
  while (in >> magic && magic == "P5") {
    int width = 0, height = 0, maxval = 0;
    if (!number(width) || !number(height) || !number(maxval) || width <= 0 || height <= 0)
      break;
    in.get();  // the one white-space byte before the pixels
    in.ignore(static_cast<std::streamsize>(width) * height);
    sizes.emplace_back(width, height);
  }
  return sizes;
}

TEST(ZvGdiPostScriptJob, DemoDocumentIsAcceptedByGhostscript) {
  ZV_REQUIRE_GHOSTSCRIPT();
  for (const bool bDemoPage : {false, true}) {
    SCOPED_TRACE(bDemoPage ? "demo page" : "empty pages");
    zvgdi::SessionOptions options;
    options.pages = 3;
    options.drawDemoPage = bDemoPage;
    options.documentName = "demo.txt";
    zvgdi::SessionReport report;
    std::ostringstream out, err;
    ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err))
        << out.str() << err.str();
    ASSERT_EQ(report.jobIds.size(), 1u);
    const std::vector<BYTE> bytes =
        zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
    const std::string job(bytes.begin(), bytes.end());
    const std::string ps =
        pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
    ASSERT_FALSE(ps.empty()) << job.size() << " bytes: " << job.substr(0, 400) << "\n" << out.str() << err.str();
    EXPECT_NE(ps.find("%%Pages: 3\n"), std::string::npos)
        << ps.substr(ps.size() > 600 ? ps.size() - 600 : 0);
    EXPECT_NE(job.find("@PJL ENTER LANGUAGE=POSTSCRIPT"), std::string::npos);
    // Ghostscript starts on A4 media that the job may change: the job's own
    // page-size feature has to make every page letter (8.5 x 11 in, 170 x
    // 220 pixels at 20 dpi; A4 would be 165 x 234).
    const std::filesystem::path pages =
        std::filesystem::temp_directory_path() /
        ("zvgdi_ps_" + std::to_string(::getpid()) + ".pgm");
    std::string gsOut;
    EXPECT_EQ(RunGhostscript(ps, &gsOut,
                             {"-sDEVICE=pgmraw", "-r20", "-sPAPERSIZE=a4",
                              "-sOutputFile=" + pages.string()}),
              0)
        << gsOut;
    EXPECT_EQ(gsOut, "");
    std::ifstream raster(pages, std::ios::binary);
    const std::vector<std::pair<int, int>> sizes = PgmPageSizes(raster);
    raster.close();
    std::filesystem::remove(pages);
    const std::vector<std::pair<int, int>> letterPages(3, {170, 220});
    EXPECT_EQ(sizes, letterPages);
  }
}

// A mixed-size document: the DC is turned to A4 for pages 2 and 4 and back
// to letter for page 3 through ResetDC, and each page comes out on its own
// paper (at 20 dpi letter is 170 x 220 pixels, A4 165 x 234). Ghostscript
// starts on letter here, so the A4 pages need the job's own page size.
TEST(ZvGdiPostScriptJob, MixedSizesAlternateThePaper) {
  ZV_REQUIRE_GHOSTSCRIPT();
  zvgdi::SessionOptions options;
  options.pages = 4;
  options.mixedSizes = true;
  options.documentName = "mixed.txt";
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
  ASSERT_EQ(report.jobIds.size(), 1u);
  EXPECT_EQ(report.resets, 3);
  const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
  const std::string job(bytes.begin(), bytes.end());
  const std::string ps = pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
  ASSERT_FALSE(ps.empty()) << out.str() << err.str();
  const std::filesystem::path pages =
      std::filesystem::temp_directory_path() / ("zvgdi_ps_mixed_" + std::to_string(::getpid()) + ".pgm");
  std::string gsOut;
  EXPECT_EQ(RunGhostscript(ps, &gsOut,
                           {"-sDEVICE=pgmraw", "-r20", "-sPAPERSIZE=letter", "-sOutputFile=" + pages.string()}),
            0)
      << gsOut;
  EXPECT_EQ(gsOut, "");
  std::ifstream raster(pages, std::ios::binary);
  const std::vector<std::pair<int, int>> sizes = PgmPageSizes(raster);
  raster.close();
  std::filesystem::remove(pages);
  const std::vector<std::pair<int, int>> expected = {{170, 220}, {165, 234}, {170, 220}, {165, 234}};
  EXPECT_EQ(sizes, expected);
}

// RC4 as the device's decrypter runs it, written here from its definition.
std::string Rc4Decipher(const std::string &key, std::string data) {
  unsigned char s[256];
  for (int i = 0; i < 256; ++i)
    s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
    std::swap(s[i], s[j]);
  }
  int i = 0, j = 0;
  for (char &c : data) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    std::swap(s[i], s[j]);
    c = static_cast<char>(c ^ s[(s[i] + s[j]) & 255]);
  }
  return data;
}

// Encode before printing on: the job carries its PostScript only as the
// enciphered body behind the decoding prologue. With the quoting undone and
// the body deciphered with the printer's key it is a document Ghostscript
// accepts.
TEST(ZvGdiPostScriptJob, EncodedJobDeciphersToAnAcceptedDocument) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const std::string key = "Demo-Key-7";
  zvgdi::SessionOptions options;
  options.pages = 1;
  options.drawDemoPage = false;
  std::ostringstream out, err;
  // The first session installs the demo printer.
  ASSERT_TRUE(zvgdi::RunSession(options, nullptr, out, err)) << err.str();
  const std::u16string name = zv::Utf8ToUtf16(zvhost::kDemoPrinterPostScript);
  auto setEncoding = [&](bool bOn) {
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64,
                         true, true, nullptr, false));
    PRINTER_SETUP *pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    ASSERT_EQ(pSetup->bPdlId, 3);
    pSetup->wTpdlOptions = static_cast<WORD>(
        bOn ? (pSetup->wTpdlOptions | 0x2) : (pSetup->wTpdlOptions & ~0x2));
    ASSERT_TRUE(pd.SavePrinterSetup());
    ASSERT_TRUE(pd.WriteEncodeKey(bOn ? key.c_str() : ""));
  };
  struct Restore {
    std::function<void(bool)> f;
    ~Restore() { f(false); }
  } restore{setEncoding};
  setEncoding(true);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  options.pages = 2;
  options.drawDemoPage = true;
  options.documentName = "encoded.txt";
  zvgdi::SessionReport report;
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err))
      << out.str() << err.str();
  ASSERT_EQ(report.jobIds.size(), 1u);
  const std::vector<BYTE> bytes =
      zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
  const std::string job(bytes.begin(), bytes.end());

  const std::string prologue =
      "%!\n/main{currentfile\n0 (%EOFEOFEOFEOF) /SubFileDecode "
      "filter\n<</Mode 4 /Method 1>>\n/VQCDecrypter filter 0 () "
      "/SubFileDecode filter cvx exec\n}def main ";
  const size_t at = job.find(prologue);
  ASSERT_NE(at, std::string::npos) << job.substr(0, 800);
  EXPECT_NE(job.rfind("@PJL ENTER LANGUAGE=POSTSCRIPT\n", at), std::string::npos);
  const size_t begin = at + prologue.size();
  const size_t end = job.find("%EOFEOFEOFEOF\n", begin);
  ASSERT_NE(end, std::string::npos);
  // Nothing of the document stands in clear.
  EXPECT_EQ(job.find("%!PS-Adobe-3.0"), std::string::npos);
  EXPECT_EQ(job.find("%%Page:"), std::string::npos);

  const std::optional<std::string> cipher =
      pstest::UnquoteBinary(job.substr(begin, end - begin));
  ASSERT_TRUE(cipher.has_value());
  const std::string plain = Rc4Decipher(key, *cipher);
  // The body is the rest of the job header, then the document.
  EXPECT_NE(plain.find("%!PS-Adobe-3.0"), std::string::npos)
      << plain.substr(0, 400);
  // Inside the cipher the data is raw binary: only the channel around it
  // is quoted.
  const std::string ps = pstest::ExtractPostScript(plain);
  ASSERT_FALSE(ps.empty());
  EXPECT_NE(ps.find("%%Pages: 2\n"), std::string::npos);
  EXPECT_EQ(ps.substr(ps.size() - 6), "%%EOF\n");
  std::string gsOut;
  EXPECT_EQ(RunGhostscript(ps, &gsOut), 0) << gsOut;
  EXPECT_EQ(gsOut, "");
}

// The command line's --postscript-part: the PostScript part of a job file,
// its quoting undone after the switch to the binary protocol, written to a
// file; job files without one, or with a quote at the very end, are refused
// and write nothing.
TEST(ZvGdiPostScriptJob, PostScriptPartOfAJobFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zvgdi_part_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string kUel = "\x1b%-12345X";
  struct Case {
    const char *name;
    std::string job;
    int status;
    std::string part;
  } cases[] = {
      {"quoted bytes inside a PJL wrapper",
       kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n\x01M%!PS-Adobe-3.0\n(\x01M\x01\x5b\x01" "A)\n%%EOF\n\x04" + kUel,
       0, std::string("%!PS-Adobe-3.0\n(\r\x1b\x01)\n%%EOF\n")},
      {"no end of file comment", "%!PS-Adobe-3.0\nshowpage\n", 0, "%!PS-Adobe-3.0\nshowpage\n"},
      {"no PostScript part", kUel + "@PJL\r\n" + kUel, 1, ""},
      {"a quote at the end", "\x01M%!PS-Adobe-3.0\nx\x01", 1, ""},
      // The part ends at the last "%%EOF" line, not at one inside a title.
      {"a title holding %%EOF",
       kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n\x01M%!PS-Adobe-3.0\n%%Title: (x %%EOF y)\nshowpage\n%%EOF\n\x04" + kUel,
       0, "%!PS-Adobe-3.0\n%%Title: (x %%EOF y)\nshowpage\n%%EOF\n"},
      // Without the switch to the binary protocol a printer takes 0x01 as it is.
      {"no switch", kUel + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\n(\x01\x5b)\n%%EOF\n" + kUel, 0,
       "%!PS-Adobe-3.0\n(\x01\x5b)\n%%EOF\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path job = dir / ("job" + std::to_string(n) + ".prn");
    const std::filesystem::path ps = dir / ("job" + std::to_string(n++) + ".ps");
    std::ofstream(job, std::ios::binary) << c.job;
    std::ostringstream out, err;
    EXPECT_EQ(zvgdi::Run({"--postscript-part", job.string(), ps.string()}, out, err), c.status) << err.str();
    if (c.status == 0) {
      std::ifstream in(ps, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.part);
      EXPECT_NE(out.str().find(ps.string()), std::string::npos) << out.str();
    } else {
      EXPECT_FALSE(std::filesystem::exists(ps));
      EXPECT_NE(err.str(), "");
    }
  }
  std::ostringstream out, err;
  EXPECT_EQ(zvgdi::Run({"--postscript-part", (dir / "missing.prn").string(), (dir / "x.ps").string()}, out, err), 1);
  std::filesystem::remove_all(dir);
}

} // namespace
