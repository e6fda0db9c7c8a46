// The print command end to end: options set through the driver's settings
// show in the printed stream (PCL XL read back with the stream reader,
// PostScript by its comments and features and rendered by Ghostscript),
// files of text and images print, bad input ends in "ERROR:" and a
// non-zero exit, and a title that the job ticket cannot carry as it is
// reaches the job's header in the form the ticket writers give it.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "install_step.h"
#include "jpeg_test_support.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "platform/testpoint.h"
#include "print_command.h"
#include "stream_builder.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;

struct Printed {
  int code = -1;
  std::string out, err;
  std::string job;  // the bytes of --output
};

fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("zvgdi_print_" + std::to_string(::getpid()) + "_" + name);
}

using zvgditest::ReadFile;

// Runs `zvgdi print` at 300 dpi with the job's bytes written to a file.
Printed Print(std::vector<std::string> args, bool bOutput = true) {
  const fs::path output = TempPath("job.prn");
  std::vector<std::string> all = {"print", "-o", "printer-resolution=300dpi"};
  if (bOutput) all.insert(all.end(), {"--output", output.string()});
  all.insert(all.end(), args.begin(), args.end());
  std::ostringstream out, err;
  Printed p;
  p.code = zvgdi::Run(all, out, err);
  p.out = out.str();
  p.err = err.str();
  std::error_code ec;
  if (bOutput && fs::exists(output, ec)) p.job = ReadFile(output);
  fs::remove(output, ec);
  return p;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PrintCommand : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

// Width and height of a PNG file, from its header.
bool PngSize(const fs::path& file, unsigned* pWidth, unsigned* pHeight) {
  const std::string h = ReadFile(file).substr(0, 24);
  if (h.size() < 24 || h.compare(1, 3, "PNG") != 0) return false;
  auto be32 = [&](size_t at) {
    return (unsigned(uint8_t(h[at])) << 24) | (unsigned(uint8_t(h[at + 1])) << 16) | (unsigned(uint8_t(h[at + 2])) << 8) |
           unsigned(uint8_t(h[at + 3]));
  };
  *pWidth = be32(16);
  *pHeight = be32(20);
  return true;
}

void WritePng(const fs::path& file, unsigned width, unsigned height, unsigned char r, unsigned char g,
              unsigned char b) {
  std::vector<unsigned char> rgb;
  for (unsigned i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&image, file.string().c_str(), 0, rgb.data(), 0, nullptr));
}

// A JPEG file of RGB samples 0x40 as libjpeg writes it.
std::string JpegBytes(int width, int height) {
  const std::vector<BYTE> bytes = jpegtest::MakeJpeg(width, height, 3, 1, false, 0x40);
  return std::string(bytes.begin(), bytes.end());
}

// Each option's effect, on the PCL XL printer (the sheets as the stream
// reader sees them and the job's PJL lines) and on the PostScript one (its
// comments and page-device features). The test document has 2 pages, which
// make one sheet at number-up=2.
TEST_F(PrintCommand, EachOptionShowsInThePrintedStream) {
  struct Case {
    std::vector<std::string> args;
    // PCL XL: every page's media (the module's paper code, which the
    // maker's own device takes: 106 Letter, 108 A4), orientation (0
    // portrait, 1 landscape), sides and copies, and a PJL line of the job.
    const char* media;
    int orientation;
    const char* sides;
    int copies;
    const char* pjl;
    // PostScript: texts of the PostScript part.
    std::vector<const char*> ps;
    // The sheets the two pages make (PCL XL pages, PostScript %%Pages).
    size_t sheets = 2;
  };
  const Case cases[] = {
      {{}, "106", 0, "simplex", 1, "@PJL SET COPIES=1\r\n", {"/PageSize [612 792]", "*Duplex None", "<</NumCopies 1>>"}},
      {{"-n", "3"}, "106", 0, "simplex", 3, "@PJL SET COPIES=3\r\n", {"<</NumCopies 3>>"}},
      {{"-o", "sides=two-sided-long-edge"}, "106", 0, "duplex 1", 1, "DUPLEX ON;", {"*Duplex DuplexNoTumble"}},
      {{"-o", "sides=two-sided-short-edge"}, "106", 0, "duplex 0", 1, "DUPLEX ON;", {"*Duplex DuplexTumble"}},
      {{"-o", "number-up=2"}, "106", 1, "simplex", 1, "@PJL SET KPAGESPERSHEET=2 \r\n",
       {"@PJL SET KPAGESPERSHEET=2 \r\n", "%%PageOrientation: Landscape"}, 1},
      {{"-o", "media=A4"}, "108", 0, "simplex", 1, "@PJL SET KPAGESPERSHEET=1 \r\n", {"/PageSize [595 842]"}},
      {{"-o", "media=A3 media=letter"}, "106", 0, "simplex", 1, "@PJL SET COPIES=1\r\n",
       {"/PageSize [612 792]"}},
      {{"-o", "orientation-requested=4"}, "106", 1, "simplex", 1, "@PJL SET COPIES=1\r\n",
       {"%%Page: 1 1\n%%PageOrientation: Landscape", "/Orientation 1 "}},
      {{"-o", "orientation-requested=3"}, "106", 0, "simplex", 1, "@PJL SET COPIES=1\r\n",
       {"/Orientation 0 "}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    SCOPED_TRACE(name);
    std::vector<std::string> args = {"-d", zvhost::kDemoPrinterPclXl};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Printed xl = Print(args);
    ASSERT_EQ(xl.code, 0) << xl.err;
    const pxldec::Result r = pxldec::Decode(xl.job);
    ASSERT_TRUE(r.ok) << pxldec::Listing(r);
    const std::vector<pxldec::PageSummary> pages = pxldec::Pages(r);
    ASSERT_EQ(pages.size(), c.sheets) << pxldec::PageListing(r);
    for (const pxldec::PageSummary& p : pages) {
      EXPECT_EQ(p.media, c.media);
      EXPECT_EQ(p.orientation, c.orientation);
      EXPECT_EQ(p.sides, c.sides);
      EXPECT_EQ(p.copies, c.copies);
    }
    EXPECT_NE(xl.job.find(c.pjl), std::string::npos) << xl.job.substr(0, 800);
    // The engine sent each page once, with the copies asked for.
    EXPECT_EQ(Count(xl.err, "PAGE: "), 2) << xl.err;
    EXPECT_NE(xl.err.find("PAGE: 2 " + std::to_string(c.copies) + "\n"), std::string::npos) << xl.err;

    args[1] = zvhost::kDemoPrinterPostScript;
    const Printed ps = Print(args);
    ASSERT_EQ(ps.code, 0) << ps.err;
    const std::string part = pstest::UnquoteBinary(pstest::ExtractPostScript(ps.job)).value_or("");
    ASSERT_NE(part.find("%%Pages: " + std::to_string(c.sheets) + "\n"), std::string::npos) << part.substr(0, 800);
    for (const char* text : c.ps) EXPECT_NE(ps.job.find(text), std::string::npos) << text << "\n" << part.substr(0, 3000);
  }
}

// Ghostscript renders the PostScript part, one PNG a page and copy, on the
// paper the options chose; a vector PCL XL job gets no page images and the
// host says so.
// A PrintTicket goes onto the printer's default settings before the -o
// options; the INFO lines name it and the settings it changed.
TEST_F(PrintCommand, ATicketMakesItsSettingsBeforeTheOptions) {
  const fs::path ticket = TempPath("ticket.xml"), bad = TempPath("bad.xml");
  std::ofstream(ticket) << "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/"
                           "printschemaframework' xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/"
                           "printschemakeywords' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                           "xmlns:xsd='http://www.w3.org/2001/XMLSchema' version='1'>"
                           "<psf:ParameterInit name='psk:JobCopiesAllDocuments'><psf:Value xsi:type='xsd:integer'>2"
                           "</psf:Value></psf:ParameterInit></psf:PrintTicket>";
  std::ofstream(bad) << "<psf:PrintTicket";
  const Printed p = Print({"-d", zvhost::kDemoPrinterPclXl, "--ticket", ticket.string()});
  ASSERT_EQ(p.code, 0) << p.err;
  EXPECT_NE(p.err.find("INFO: PrintTicket \"" + ticket.string() + "\"\n"), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("INFO: the ticket set copies to 2 (was 1)\n"), std::string::npos) << p.err;
  EXPECT_NE(p.job.find("@PJL SET COPIES=2\r\n"), std::string::npos);
  // Only what the ticket changed is named.
  EXPECT_EQ(Count(p.err, "INFO: the ticket set "), 1) << p.err;
  // The -o options and -n come after the ticket and win.
  const Printed q = Print({"-d", zvhost::kDemoPrinterPclXl, "--ticket", ticket.string(), "-n", "3"});
  ASSERT_EQ(q.code, 0) << q.err;
  EXPECT_NE(q.job.find("@PJL SET COPIES=3\r\n"), std::string::npos);
  const Printed r = Print({"-d", zvhost::kDemoPrinterPclXl, "--ticket", bad.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("ERROR: the PrintTicket"), std::string::npos) << r.err;
  const Printed missing = Print({"-d", zvhost::kDemoPrinterPclXl, "--ticket", TempPath("missing.xml").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("ERROR: cannot read the PrintTicket"), std::string::npos) << missing.err;
  std::error_code ec;
  fs::remove(ticket, ec);
  fs::remove(bad, ec);
}

TEST_F(PrintCommand, PageImagesOfPostScriptAndVectorPclXl) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const fs::path dir = TempPath("png %d");
  fs::remove_all(dir);
  const Printed ps = Print({"-n", "2", "-o", "media=A4", "--png", dir.string()});
  ASSERT_EQ(ps.code, 0) << ps.err;
  for (int page = 1; page <= 4; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "page%03d.png", page);
    unsigned w = 0, h = 0;
    ASSERT_TRUE(PngSize(dir / name, &w, &h)) << name << "\n" << ps.err;
    // A4 at 300 dpi: 2480 x 3508 pixels.
    EXPECT_NEAR(w, 2480, 4);
    EXPECT_NEAR(h, 3508, 5);
  }
  EXPECT_FALSE(fs::exists(dir / "page005.png"));
  EXPECT_NE(ps.err.find("INFO: 4 page images in"), std::string::npos) << ps.err;

  const fs::path vector = TempPath("png-vector");
  fs::remove_all(vector);
  const Printed xl = Print({"-d", zvhost::kDemoPrinterPclXl, "--png", vector.string()});
  ASSERT_EQ(xl.code, 0) << xl.err;
  // Said where it happens and in the command's last line.
  EXPECT_NE(xl.err.find("\nINFO: no page pictures for vector PCL XL, which only the printer renders"), std::string::npos)
      << xl.err;
  const size_t last = xl.err.rfind("INFO: printed ");
  ASSERT_NE(last, std::string::npos) << xl.err;
  EXPECT_NE(xl.err.find("; no page pictures for vector PCL XL", last), std::string::npos) << xl.err;
  EXPECT_TRUE(fs::is_empty(vector));
  fs::remove_all(dir);
  fs::remove_all(vector);
}

// A "%%EOF" in the title is no end of the PostScript part: both pages are
// rendered, and the job file's part holds the whole title line and ends at
// the document's own "%%EOF" line.
TEST_F(PrintCommand, ATitleHoldingEofKeepsThePostScriptPartWhole) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const fs::path dir = TempPath("png-eof");
  fs::remove_all(dir);
  const Printed ps = Print({"-t", "Minutes %%EOF draft", "--png", dir.string()});
  ASSERT_EQ(ps.code, 0) << ps.err;
  EXPECT_NE(ps.err.find("INFO: 2 page images in"), std::string::npos) << ps.err;
  EXPECT_TRUE(fs::exists(dir / "page002.png")) << ps.err;

  const fs::path job = TempPath("eof.prn"), part = TempPath("eof.ps");
  std::ofstream(job, std::ios::binary) << ps.job;
  std::ostringstream out, err;
  ASSERT_EQ(zvgdi::Run({"--postscript-part", job.string(), part.string()}, out, err), 0) << err.str();
  const std::string text = ReadFile(part);
  EXPECT_EQ(text.compare(0, 15, "%!PS-Adobe-3.0\n"), 0) << text.substr(0, 100);
  EXPECT_NE(text.find("\n%%Title: Minutes %%EOF draft "), std::string::npos) << text.substr(0, 300);
  EXPECT_NE(text.find("\n%%Pages: 2\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 7), "\n%%EOF\n");
  fs::remove(job);
  fs::remove(part);
  fs::remove_all(dir);
}

// A PostScript job of which Ghostscript renders no page ends in an error,
// not in "done": here a Ghostscript that writes nothing stands first on
// the search path.
TEST_F(PrintCommand, NoRenderedPageOfAJobWithPagesIsAnError) {
  const fs::path bin = TempPath("fake-gs");
  fs::create_directories(bin);
  {
    std::ofstream script(bin / "gs");
    script << "#!/bin/sh\nexit 0\n";
  }
  fs::permissions(bin / "gs", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  ASSERT_EQ(::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1), 0);
  const fs::path dir = TempPath("png-none");
  const Printed ps = Print({"--png", dir.string()});
  ASSERT_EQ(::setenv("PATH", saved.c_str(), 1), 0);
  EXPECT_NE(ps.code, 0) << ps.err;
  EXPECT_NE(ps.err.find("ERROR: Ghostscript rendered no page of the job's 2 pages\n"), std::string::npos) << ps.err;
  EXPECT_EQ(ps.err.find("INFO: printed"), std::string::npos) << ps.err;
  fs::remove_all(bin);
  fs::remove_all(dir);
}

// Text files page in the text face (a form feed starts a page); an image
// prints on a page of its own, fitted to the printable area and centred.
TEST_F(PrintCommand, TextAndImageFilesPrint) {
  const fs::path text = TempPath("text.txt"), image = TempPath("wide.png"), jpeg = TempPath("photo.jpg");
  {
    std::ofstream t(text, std::ios::binary);
    t << "Gr\xC3\xBC\xC3\x9F" "e, \xE6\x97\xA5\xE6\x9C\xAC\n";
    for (int i = 0; i < 100; ++i) t << "line " << i << "\n";  // more than one page holds at 10 points
    t << "\fafter the form feed\n";
  }
  ASSERT_NO_FATAL_FAILURE(WritePng(image, 40, 20, 0xE0, 0x10, 0x10));
  std::ofstream(jpeg, std::ios::binary) << JpegBytes(16, 16);
  const Printed p = Print({"-d", zvhost::kDemoPrinterPclXl, text.string(), image.string(), jpeg.string()});
  ASSERT_EQ(p.code, 0) << p.err;
  const pxldec::Result r = pxldec::Decode(p.job);
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  // Two pages of lines, the page after the form feed, one a picture.
  EXPECT_EQ(pxldec::Pages(r).size(), 5u) << pxldec::PageListing(r);
  EXPECT_EQ(Count(p.err, "PAGE: "), 5) << p.err;
  EXPECT_NE(p.err.find("PNG image, 40 x 20 pixels"), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("JPEG image, 16 x 16 pixels"), std::string::npos) << p.err;
  // The text went out as text, in the title the file's name.
  EXPECT_NE(pxldec::Listing(r).find("Text TextData=[71 114 252 223 101"), std::string::npos);
  EXPECT_NE(p.job.find("@PJL JOB NAME=\"" + text.filename().string()), std::string::npos);

  if (gstest::HaveGhostscript()) {
    // The wide image fills the width of the page, centred top to bottom
    // (its colour is the render path's business, not checked here).
    const fs::path dir = TempPath("png-image");
    fs::remove_all(dir);
    const Printed ps = Print({image.string(), "--png", dir.string()});
    ASSERT_EQ(ps.code, 0) << ps.err;
    unsigned w = 0, h = 0;
    const std::vector<unsigned char> rgb = gstest::ReadPngRgb(dir / "page001.png", &w, &h);
    ASSERT_FALSE(rgb.empty());
    auto at = [&](double fx, double fy) {
      const size_t i = (static_cast<size_t>(fy * h) * w + static_cast<size_t>(fx * w)) * 3;
      return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    for (double fx : {0.02, 0.5, 0.98}) {
      const std::vector<int> c = at(fx, 0.5);
      EXPECT_LT(c[0] + c[1] + c[2], 600) << fx;
      EXPECT_EQ(at(fx, 0.5 - 0.26 * w / h), (std::vector<int>{255, 255, 255})) << fx;
      EXPECT_EQ(at(fx, 0.5 + 0.26 * w / h), (std::vector<int>{255, 255, 255})) << fx;
    }
    fs::remove_all(dir);
  }
  fs::remove(text);
  fs::remove(image);
  fs::remove(jpeg);
}

// Images around the platform's block limit (48 MiB; a 4090 x 4090 image's
// 24-bit pixels take just under it, a 4100 x 4100 one's just over) print
// whole: at 600 dpi the square image fills the width of the page, at
// 300 dpi it is first reduced to what the page holds. The page is judged
// by Ghostscript: grey inside the image's place, white above and below it.
TEST_F(PrintCommand, ImagesAroundTheBlockLimitPrintWhole) {
  if (!gstest::HaveGhostscript()) GTEST_SKIP() << "no Ghostscript";
  struct Case {
    unsigned side;
    const char* resolution;
  };
  for (const Case& c : {Case{4090, "600dpi"}, Case{4100, "600dpi"}, Case{4100, "300dpi"}}) {
    SCOPED_TRACE(std::to_string(c.side) + " at " + c.resolution);
    const fs::path image = TempPath("square.png"), dir = TempPath("png-square");
    ASSERT_NO_FATAL_FAILURE(WritePng(image, c.side, c.side, 0x40, 0x40, 0x40));
    fs::remove_all(dir);
    const Printed p = Print({"-o", std::string("printer-resolution=") + c.resolution, image.string(), "--png",
                             dir.string()});
    fs::remove(image);
    ASSERT_EQ(p.code, 0) << p.err;
    EXPECT_NE(p.err.find("INFO: printed 1 page, "), std::string::npos) << p.err;
    unsigned w = 0, h = 0;
    const std::vector<unsigned char> rgb = gstest::ReadPngRgb(dir / "page001.png", &w, &h);
    fs::remove_all(dir);
    ASSERT_FALSE(rgb.empty());
    auto sum = [&](double fx, double fy) {
      const size_t i = (static_cast<size_t>(fy * h) * w + static_cast<size_t>(fx * w)) * 3;
      return rgb[i] + rgb[i + 1] + rgb[i + 2];
    };
    // The square is as wide as the printable area, centred top to bottom.
    const double half = 0.5 * w / h;
    for (double fx : {0.05, 0.5, 0.95})
      for (double fy : {0.5 - 0.9 * half, 0.5, 0.5 + 0.9 * half}) EXPECT_LT(sum(fx, fy), 3 * 128) << fx << " " << fy;
    for (double fx : {0.05, 0.5, 0.95}) {
      EXPECT_EQ(sum(fx, 0.5 - 1.1 * half), 3 * 255) << fx;
      EXPECT_EQ(sum(fx, 0.5 + 1.1 * half), 3 * 255) << fx;
    }
  }
}

// An image of more pixels than the reader takes (20000 x 15000) is refused
// before it is decoded, with a message that names its size.
TEST_F(PrintCommand, AnImageTooLargeToReadIsRefusedClearly) {
  // The PNG signature, an IHDR chunk of 20000 x 15000 RGB pixels, an
  // empty IDAT and the IEND chunk.
  auto be32 = [](uint32_t v) {
    std::string b;
    for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    return b;
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return be32(static_cast<uint32_t>(data.size())) + body + be32(crc);
  };
  const std::string bytes = std::string("\x89PNG\r\n\x1A\n", 8) +
                            chunk("IHDR", be32(20000) + be32(15000) + std::string("\x08\x02\0\0\0", 5)) +
                            chunk("IDAT", "") + chunk("IEND", "");
  const fs::path image = TempPath("huge.png");
  std::ofstream(image, std::ios::binary) << bytes;
  const Printed p = Print({image.string()}, false);
  fs::remove(image);
  EXPECT_EQ(p.code, 1) << p.err;
  EXPECT_NE(p.err.find("ERROR: \"" + image.string() + "\": the image's size (20000 x 15000 pixels) is out of range"),
            std::string::npos)
      << p.err;
  EXPECT_EQ(p.err.find("PAGE: "), std::string::npos) << p.err;
}

// The paper chosen with media is the page the text is laid out on: an A3
// page holds more lines than a Letter one.
TEST_F(PrintCommand, MediaSetsThePageTheTextIsLaidOn) {
  const fs::path text = TempPath("lines.txt");
  {
    std::ofstream t(text, std::ios::binary);
    for (int i = 0; i < 150; ++i) t << "line " << i << "\n";
  }
  std::map<std::string, size_t> pages;
  for (const char* media : {"Letter", "A3"}) {
    const Printed p = Print({"-d", zvhost::kDemoPrinterPclXl, "-o", std::string("media=") + media, text.string()});
    ASSERT_EQ(p.code, 0) << p.err;
    const pxldec::Result r = pxldec::Decode(p.job);
    ASSERT_TRUE(r.ok) << pxldec::Listing(r);
    pages[media] = pxldec::Pages(r).size();
  }
  EXPECT_EQ(pages["Letter"], 3u);
  EXPECT_EQ(pages["A3"], 2u);
  fs::remove(text);
}

// Refusals: an unknown option or value is a usage error naming it (exit 2),
// an unknown printer and undecodable files end in ERROR: (exit 1); none
// sends a page.
TEST_F(PrintCommand, BadInputEndsInAnError) {
  const fs::path badText = TempPath("bad.txt"), badPng = TempPath("bad.png"), cutJpeg = TempPath("cut.jpg");
  std::ofstream(badText, std::ios::binary) << "abc\xC3\x28 and on";
  static const char kBrokenPng[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDRbroken";
  std::ofstream(badPng, std::ios::binary) << std::string(kBrokenPng, sizeof kBrokenPng - 1);
  std::ofstream(cutJpeg, std::ios::binary) << JpegBytes(64, 64).substr(0, 200);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string error;
  };
  const Case cases[] = {
      {{"-x"}, 2, "ERROR: unknown option \"-x\""},
      {{"--colour"}, 2, "ERROR: unknown option \"--colour\""},
      {{"-o", "colour=yes"}, 2, "ERROR: unknown option \"colour\""},
      {{"-o", "sides=three-sided"}, 2,
       "ERROR: unknown value \"three-sided\" of option \"sides\"; it takes one-sided, two-sided-long-edge or "
       "two-sided-short-edge"},
      {{"-o", "number-up=3"}, 2, "ERROR: unknown value \"3\" of option \"number-up\""},
      {{"-o", "orientation-requested=5"}, 2, "ERROR: unknown value \"5\" of option \"orientation-requested\""},
      {{"-o", "media=Foolscap"}, 2, "ERROR: unknown value \"Foolscap\" of option \"media\"; the printer's model lists "},
      {{"-n", "0"}, 2, "ERROR: unknown value \"0\" of option \"-n\""},
      {{"-n", "2x"}, 2, "ERROR: unknown value \"2x\" of option \"-n\""},
      {{"-n"}, 2, "ERROR: option \"-n\" needs a value"},
      {{"-o", " "}, 2, "ERROR: option \"-o\" needs NAME=VALUE"},
      {{"-o", "sides=one-sided colour=yes"}, 2, "ERROR: unknown option \"colour\""},
      {{"-d", "No Such Printer"}, 1,
       "ERROR: the printer \"No Such Printer\" is not installed ('zvhost printers' lists the printers)"},
      {{badText.string()}, 1, "ERROR: \"" + badText.string() + "\" is not UTF-8 text (invalid UTF-8 at byte 3)"},
      {{badPng.string()}, 1, "ERROR: \"" + badPng.string() + "\": the PNG image does not decode"},
      {{cutJpeg.string()}, 1, "ERROR: \"" + cutJpeg.string() + "\": the JPEG image does not decode"},
      {{TempPath("missing.txt").string()}, 1, "ERROR: cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Printed p = Print(c.args, false);
    EXPECT_EQ(p.code, c.code) << p.err;
    EXPECT_NE(p.err.find(c.error), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find("PAGE: "), std::string::npos) << p.err;
  }
  // The model's paper names are what a refused media lists.
  const Printed media = Print({"-o", "media=Foolscap"}, false);
  for (const char* name : {"A4", "Letter", "A3"}) EXPECT_NE(media.err.find(name), std::string::npos) << media.err;
  fs::remove(badText);
  fs::remove(badPng);
  fs::remove(cutJpeg);
}

// A file that is gone by the time the job reads it (removed after it was
// named, as another program may do) is named in the error; the job does
// not start.
TEST_F(PrintCommand, AFileGoneBeforeItIsReadIsNamed) {
  const fs::path gone = TempPath("gone.txt");
  std::ofstream(gone) << "a line of text\n";
  zv::testpoint::SetForTests(zvgdi::kReadingFilePoint, [&] {
    std::error_code ec;
    fs::remove(gone, ec);
  });
  const Printed p = Print({gone.string()}, false);
  zv::testpoint::SetForTests(zvgdi::kReadingFilePoint, {});
  EXPECT_EQ(p.code, 1) << p.err;
  EXPECT_NE(p.err.find("ERROR: cannot read \"" + gone.string() + "\" (No such file or directory)"), std::string::npos)
      << p.err;
  EXPECT_EQ(p.err.find("PAGE: "), std::string::npos) << p.err;
}

// A setting the driver refuses (the duplex and N-up group locked in the
// user interface) ends the job before it starts, naming the option and the
// driver's reason; an option of another group still goes through.
TEST_F(PrintCommand, ASettingTheDriverRefusesEndsInAnError) {
  constexpr char kLocked[] = "Print Locked Printer";
  const zvgditest::OwnPrinter own(kLocked);
  std::ostringstream out, err;
  ASSERT_EQ(zvhost::Run({"add-printer", kLocked, "--port", "FILE:"}, out, err), 0) << err.str();
  ASSERT_EQ(zvhost::Run({"settings", kLocked, "set", "gui-lock", "0x18", "save"}, out, err), 0) << err.str();
  for (const char* option : {"sides=two-sided-long-edge", "number-up=2"}) {
    SCOPED_TRACE(option);
    const Printed p = Print({"-d", kLocked, "-o", option}, false);
    EXPECT_EQ(p.code, 1) << p.err;
    EXPECT_NE(p.err.find(std::string("ERROR: the printer refused ") + option), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("error 103, the setting is locked in the user interface"), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find("PAGE: "), std::string::npos) << p.err;
  }
  const Printed media = Print({"-d", kLocked, "-o", "media=A4"});
  ASSERT_EQ(media.code, 0) << media.err;
  EXPECT_EQ(Count(media.err, "PAGE: "), 2) << media.err;
}

// The job header's name lines: a title with a double quote and a line feed
// cannot stand in a quoted PJL text and is left out (the lines stay whole
// and the job still decodes); a title of non-ASCII text and a backslash
// goes out in UTF-8 with the backslash doubled.
TEST_F(PrintCommand, TitleReachesTheJobHeaderAsTheTicketWritersGiveIt) {
  for (const char* printer : {zvhost::kDemoPrinterPclXl, zvhost::kDemoPrinterPostScript}) {
    SCOPED_TRACE(printer);
    const Printed refused = Print({"-d", printer, "-t", "Say \"hi\"\nGr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC"});
    ASSERT_EQ(refused.code, 0) << refused.err;
    EXPECT_EQ(refused.job.find("hi\""), std::string::npos);
    EXPECT_EQ(refused.job.find("Gr\xC3\xBC"), std::string::npos);
    for (const char* key : {"@PJL JOB NAME=\"", "@PJL SET JOBNAME=\"", "@PJL EOJ NAME=\""}) {
      const size_t at = refused.job.find(key);
      ASSERT_NE(at, std::string::npos) << key;
      const std::string line = refused.job.substr(at, refused.job.find("\r\n", at) - at);
      EXPECT_EQ(Count(line, "\""), 2) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    if (printer == std::string(zvhost::kDemoPrinterPclXl)) {
      const pxldec::Result r = pxldec::Decode(refused.job);
      EXPECT_TRUE(r.ok) << pxldec::Listing(r);
    }

    const Printed kept = Print({"-d", printer, "-t", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC C:\\x"});
    ASSERT_EQ(kept.code, 0) << kept.err;
    for (const char* key : {"@PJL JOB NAME=\"", "@PJL SET JOBNAME=\"", "@PJL EOJ NAME=\""})
      EXPECT_NE(kept.job.find(std::string(key) + "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC C:\\\\x "),
                std::string::npos)
          << key << "\n" << kept.job.substr(0, 600);
  }
}

// A raster printer's stream is drawn into page bitmaps from its images: an
// image lands at its cursor plus the page origin, scaled to its
// destination size, on a page of the stream's media and resolution.
TEST_F(PrintCommand, RasterStreamImagesMakeThePageBitmaps) {
  pxltest::Stream s;
  s.Open();  // 600 units an inch, Letter portrait
  s.SInt16XY(0x2A, 100, 100).Op(0x75);  // SetPageOrigin
  s.ColorSpace(2);
  s.SInt16XY(0x4C, 30, 40).Op(0x6B);  // SetCursor
  // 2 x 2 RGB pixels (rows padded to 4 bytes) drawn 8 x 4.
  const std::string rows = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8) + std::string("\x00\x00\xFF\x00\x00\x00\x00\x00", 8);
  s.UByte(0x62, 2).UByte(0x64, 0).UInt16(0x6C, 2).UInt16(0x6B, 2).UInt16XY(0x67, 8, 4).Op(0xB0);
  s.ReadImage(0, 0, 2, rows).Op(0xB2).Op(0x44).Page().Close();
  const fs::path dir = TempPath("raster");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ostringstream err;
  int written = 0;
  ASSERT_TRUE(zvgdi::PclXlPagePngs(s.Str(), dir, &written, err)) << err.str();
  EXPECT_EQ(written, 2);
  EXPECT_NE(err.str().find("INFO: page 2 of the stream holds no image"), std::string::npos) << err.str();
  unsigned w = 0, h = 0;
  const std::vector<unsigned char> rgb = gstest::ReadPngRgb(dir / "page001.png", &w, &h);
  ASSERT_EQ(w, 5100u);
  ASSERT_EQ(h, 6600u);
  auto at = [&](unsigned x, unsigned y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  EXPECT_EQ(at(130, 140), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(at(137, 141), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(at(130, 143), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(at(137, 143), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(at(129, 140), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(at(138, 140), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(at(130, 144), (std::vector<int>{255, 255, 255}));

  // Through the print command on the raster demo printer: one PNG a page.
  const char* raster = zvhost::kDemoPrinterRaster;
  ASSERT_NO_FATAL_FAILURE(zvgditest::EnsureRasterDemoPrinter());
  fs::remove_all(dir);
  const Printed p = Print({"-d", raster, "--png", dir.string()});
  ASSERT_EQ(p.code, 0) << p.err;
  for (const char* name : {"page001.png", "page002.png"}) {
    ASSERT_TRUE(PngSize(dir / name, &w, &h)) << name << "\n" << p.err;
    EXPECT_EQ(w, 2550u);  // Letter at 300 dpi
    EXPECT_EQ(h, 3300u);
  }
  fs::remove_all(dir);
}

// Direct RGB images of 1 and 4 bits a component are drawn in their
// colours; a page whose units make it larger than a bitmap can be is
// refused with the reason, before any bitmap is made.
TEST_F(PrintCommand, RasterStreamsOfEveryDepthAndUnitsCompose) {
  struct Case {
    unsigned depth;    // ColorDepth: 0 1 bit, 1 4 bits
    std::string row;   // two pixels, padded to 4 bytes
  };
  // Pixel 1 magenta, pixel 2 cyan.
  for (const Case& c : {Case{0, std::string("\xAC\0\0\0", 4)}, Case{1, std::string("\xF0\xF0\xFF\0", 4)}}) {
    SCOPED_TRACE(c.depth);
    pxltest::Stream s;
    s.Open();
    s.ColorSpace(2);
    s.SInt16XY(0x4C, 10, 20).Op(0x6B);  // SetCursor
    s.BeginImage(c.depth, 0, 2, 1).ReadImage(0, 0, 1, c.row).Op(0xB2).Close();
    std::string reason;
    std::vector<std::vector<int>> pixels;
    ASSERT_TRUE(zvgdi::ComposePclXlPages(
        s.Str(),
        [&](const zvgdi::PclXlPage& page) {
          for (long x : {10L, 11L, 12L}) {
            const size_t i = (static_cast<size_t>(20) * static_cast<size_t>(page.width) + static_cast<size_t>(x)) * 3;
            pixels.push_back({page.rgb[i], page.rgb[i + 1], page.rgb[i + 2]});
          }
          return true;
        },
        &reason))
        << reason;
    EXPECT_EQ(pixels, (std::vector<std::vector<int>>{{255, 0, 255}, {0, 255, 255}, {255, 255, 255}}));
  }
  // 60000 units an inch: a Letter page of 510000 x 660000 pixels.
  pxltest::Stream s;
  s.Open();
  s.Close();
  std::string stream = s.Str();
  const std::string units600("\xD1\x58\x02\x58\x02\xF8\x89", 7), units60000("\xD1\x60\xEA\x60\xEA\xF8\x89", 7);
  ASSERT_NE(stream.find(units600), std::string::npos);
  stream.replace(stream.find(units600), units600.size(), units60000);
  std::string reason;
  int pages = 0;
  EXPECT_FALSE(zvgdi::ComposePclXlPages(stream, [&](const zvgdi::PclXlPage&) { return ++pages, true; }, &reason));
  EXPECT_EQ(pages, 0);
  EXPECT_NE(reason.find("page 1 is too large to compose (5.1e+05 x 6.6e+05 pixels at 6e+04 x 6e+04 units an inch"),
            std::string::npos)
      << reason;
}

// Pages are composed as the stream is read: the pages before a fault are
// handed on, each with where it ends in the stream, and the fault is the
// reason of the failure.
TEST_F(PrintCommand, RasterPagesAreComposedAsTheStreamIsRead) {
  const std::string row(4, '\x80');
  pxltest::Stream s;
  s.Open();
  s.BeginImage(2, 0, 1, 1).ReadImage(0, 0, 1, row).Op(0xB2);
  const size_t firstEnd = s.Size();
  s.Op(0x44).Page();
  const size_t secondEnd = s.Size();
  s.Op(0x44).Page().Raw(" ").Close();  // white space: no token of a strict stream
  std::string reason;
  std::vector<std::pair<int, size_t>> pages;
  EXPECT_FALSE(zvgdi::ComposePclXlPages(
      s.Str(),
      [&](const zvgdi::PclXlPage& page) {
        pages.emplace_back(page.index, page.streamOffset);
        return true;
      },
      &reason));
  EXPECT_EQ(pages, (std::vector<std::pair<int, size_t>>{{1, firstEnd}, {2, secondEnd}}));
  EXPECT_NE(reason.find("the PCL XL stream does not decode (at byte " + std::to_string(secondEnd + 1 + 17) +
                        ": white space between tokens)"),
            std::string::npos)
      << reason;
}

// A line whose paragraph runs right to left (its first strong character is
// Hebrew or Arabic) ends at the right margin; a left-to-right one, Hebrew
// in it or not, starts at the left. Judged on the page the raster printer
// receives: the ink of each line from its left to its right.
TEST_F(PrintCommand, RightToLeftLinesEndAtTheRightMargin) {
  const fs::path text = TempPath("directions.txt"), dir = TempPath("directions");
  {
    std::ofstream t(text, std::ios::binary);
    t << "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n"   // Latin, then Hebrew: left to right
      << "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc\n"   // Hebrew, then Latin: right to left
      << "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\n"       // Arabic
      << "123 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n";  // digits, then Hebrew: right to left
  }
  ASSERT_NO_FATAL_FAILURE(zvgditest::EnsureRasterDemoPrinter());
  fs::remove_all(dir);
  const Printed p = Print({"-d", zvhost::kDemoPrinterRaster, "--png", dir.string(), text.string()});
  ASSERT_EQ(p.code, 0) << p.err;
  unsigned w = 0, h = 0;
  const std::vector<unsigned char> rgb = gstest::ReadPngRgb(dir / "page001.png", &w, &h);
  ASSERT_FALSE(rgb.empty());
  // Bands of rows with ink, top down, and the ink's left and right in each.
  struct Band {
    long left, right;
  };
  std::vector<Band> bands;
  bool inBand = false;
  for (unsigned y = 0; y < h; ++y) {
    long left = -1, right = -1;
    for (unsigned x = 0; x < w; ++x) {
      const unsigned char* px = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      if (px[0] + px[1] + px[2] >= 600) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left < 0) {
      inBand = false;
      continue;
    }
    if (!inBand) bands.push_back(Band{left, right});
    inBand = true;
    bands.back().left = std::min(bands.back().left, left);
    bands.back().right = std::max(bands.back().right, right);
  }
  ASSERT_EQ(bands.size(), 4u) << p.err;
  const long width = static_cast<long>(w);
  EXPECT_LT(bands[0].left, width / 10);
  EXPECT_LT(bands[0].right, width / 2);
  // 10 points at 300 dpi: a column is 0.6 x 42 dots.
  const long column = 25;
  for (size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(bands[i].left, width / 2);
    EXPECT_GT(bands[i].right, width * 17 / 20);
    EXPECT_LE(std::abs(bands[i].right - bands[1].right), column);
  }
  fs::remove_all(dir);
  fs::remove(text);
}

TEST_F(PrintCommand, HelpNamesEveryOption) {
  std::ostringstream out, err;
  ASSERT_EQ(zvgdi::Run({"print", "--help"}, out, err), 0);
  for (const char* option : {"-d PRINTER", "-n COPIES", "-t TITLE", "sides=", "number-up=", "media=",
                             "orientation-requested=", "--output FILE", "--png DIR", "PAGE: <n> <copies>"})
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
  std::ostringstream all, allErr;
  ASSERT_EQ(zvgdi::Run({"--help"}, all, allErr), 0);
  EXPECT_NE(all.str().find("zvgdi print"), std::string::npos);
}

}  // namespace
