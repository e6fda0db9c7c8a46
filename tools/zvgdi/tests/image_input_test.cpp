// The print command's inputs: formats it does not print refused by name,
// 16-bit PNG samples kept at their values, CMYK and YCCK JPEGs decoded,
// empty files, output places checked before the job, and the last line
// saying where the job is.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "image_file.h"
#include "input_format.h"
#include "install_step.h"
#include "platform/spooler.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;

fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("zvgdi_inputs_" + std::to_string(::getpid()) + "_" + name);
}

struct MemoryPng {
  std::string bytes;
};
void PngWriteMemory(png_structp png, png_bytep data, size_t length) {
  static_cast<MemoryPng*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), length);
}
void PngFlush(png_structp) {}

// A PNG of 16-bit samples (grey, or RGB with `channels` 3), each row the
// given samples, big-endian as PNG keeps them.
std::string Png16(unsigned width, unsigned height, int channels, const std::vector<unsigned>& rowSamples) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryPng out;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWriteMemory, PngFlush);
  png_set_IHDR(png, info, width, height, 16, channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row;
  for (unsigned v : rowSamples) row.insert(row.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
  for (unsigned y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

// A JPEG of one colour in CMYK samples as stored (libjpeg writes an Adobe
// marker with CMYK, whose samples are inverted: 255 no ink), kept as CMYK
// or as YCCK.
std::string CmykJpeg(int width, int height, const unsigned char stored[4], bool ycck) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* pOut = nullptr;
  unsigned long cbOut = 0;
  jpeg_mem_dest(&cinfo, &pOut, &cbOut);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  if (ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), stored, stored + 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(pOut), cbOut);
  jpeg_destroy_compress(&cinfo);
  std::free(pOut);
  return bytes;
}

// The blue, green and red of a decoded pixel.
std::vector<int> Bgr(const zvgdi::DecodedImage& image, long x, long y) {
  const unsigned char* p = image.bgr.data() + image.stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
  return {p[0], p[1], p[2]};
}

// 16-bit samples reduce to 8 bits as they are (v * 255 / 65535), without
// a gamma change: 64, 117 and 192 stay 64, 117 and 192 (they printed as
// 136, 179 and 224).
TEST(ImageInput, SixteenBitPngKeepsItsValues) {
  zvgdi::DecodedImage grey;
  std::string error;
  ASSERT_TRUE(zvgdi::DecodeImage(Png16(3, 2, 1, {64 * 257, 117 * 257, 192 * 257}), zvgdi::FileKind::kPng, &grey,
                                 &error))
      << error;
  ASSERT_EQ(grey.width, 3);
  EXPECT_EQ(Bgr(grey, 0, 1), (std::vector<int>{64, 64, 64}));
  EXPECT_EQ(Bgr(grey, 1, 1), (std::vector<int>{117, 117, 117}));
  EXPECT_EQ(Bgr(grey, 2, 1), (std::vector<int>{192, 192, 192}));
  // RGB, with samples between two 8-bit steps: red 0x8000, green 0xFFFF,
  // blue 0x0100.
  zvgdi::DecodedImage rgb;
  ASSERT_TRUE(zvgdi::DecodeImage(Png16(1, 1, 3, {0x8000, 0xFFFF, 0x0100}), zvgdi::FileKind::kPng, &rgb, &error))
      << error;
  EXPECT_EQ(Bgr(rgb, 0, 0), (std::vector<int>{1, 255, 128}));
}

// An 8-bit PNG of the colour type, interlaced or not, every pixel given
// as its samples (grey, grey+alpha, RGB, RGBA, or a palette index with the
// palette and its transparency).
std::string Png8(unsigned width, unsigned height, int colorType, bool interlaced, const std::vector<unsigned char>& pixel,
                 const std::vector<png_color>& palette = {}, const std::vector<unsigned char>& alpha = {}) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryPng out;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWriteMemory, PngFlush);
  png_set_IHDR(png, info, width, height, 8, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  std::vector<unsigned char> row;
  for (unsigned x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
  for (int pass = 0; pass < passes; ++pass)
    for (unsigned y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

// 8-bit PNGs of every colour type keep their values; transparency is laid
// over white.
TEST(ImageInput, EightBitPngsOfEveryKind) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int> bgr;
  } cases[] = {
      {"grey", Png8(9, 9, PNG_COLOR_TYPE_GRAY, false, {117}), {117, 117, 117}},
      {"grey interlaced", Png8(9, 9, PNG_COLOR_TYPE_GRAY, true, {64}), {64, 64, 64}},
      {"RGB interlaced", Png8(9, 9, PNG_COLOR_TYPE_RGB, true, {200, 100, 50}), {50, 100, 200}},
      {"RGBA opaque", Png8(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, false, {10, 20, 30, 255}), {30, 20, 10}},
      {"RGBA clear", Png8(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, false, {10, 20, 30, 0}), {255, 255, 255}},
      {"RGBA half", Png8(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, false, {0, 0, 0, 128}), {127, 127, 127}},
      {"grey+alpha clear", Png8(9, 9, PNG_COLOR_TYPE_GRAY_ALPHA, true, {0, 0}), {255, 255, 255}},
      {"palette", Png8(9, 9, PNG_COLOR_TYPE_PALETTE, false, {1}, {{0, 0, 0}, {12, 34, 56}}), {56, 34, 12}},
      {"palette clear", Png8(9, 9, PNG_COLOR_TYPE_PALETTE, false, {0}, {{0, 0, 0}, {12, 34, 56}}, {0}),
       {255, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zvgdi::DecodedImage image;
    std::string error;
    ASSERT_TRUE(zvgdi::DecodeImage(c.bytes, zvgdi::FileKind::kPng, &image, &error)) << error;
    ASSERT_EQ(image.width, 9);
    ASSERT_EQ(image.height, 9);
    for (long y : {0L, 4L, 8L})
      for (long x : {0L, 3L, 8L}) EXPECT_EQ(Bgr(image, x, y), c.bgr) << x << "," << y;
  }
  // A cut file does not decode, and says so.
  const std::string whole = Png8(9, 9, PNG_COLOR_TYPE_RGB, false, {1, 2, 3});
  zvgdi::DecodedImage image;
  std::string error;
  EXPECT_FALSE(zvgdi::DecodeImage(whole.substr(0, whole.size() - 20), zvgdi::FileKind::kPng, &image, &error));
  EXPECT_NE(error.find("the PNG image does not decode"), std::string::npos) << error;
}

// CMYK and YCCK JPEGs decode to RGB by the Adobe rule: each colour is
// (stored colour) x (stored black) / 255, the stored samples inverted.
TEST(ImageInput, CmykAndYcckJpegsDecode) {
  struct Case {
    unsigned char stored[4];
    int red, green, blue;
  };
  const Case cases[] = {
      {{255, 128, 255, 255}, 255, 128, 255},  // magenta ink at half
      {{0, 255, 255, 255}, 0, 255, 255},      // full cyan
      {{255, 255, 255, 128}, 128, 128, 128},  // black at half
      {{200, 100, 50, 200}, 157, 78, 39},
  };
  for (bool ycck : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ycck ? "YCCK " : "CMYK ") + std::to_string(c.stored[0]) + "," +
                   std::to_string(c.stored[1]) + "," + std::to_string(c.stored[2]) + "," + std::to_string(c.stored[3]));
      zvgdi::DecodedImage image;
      std::string error;
      ASSERT_TRUE(zvgdi::DecodeImage(CmykJpeg(16, 16, c.stored, ycck), zvgdi::FileKind::kJpeg, &image, &error))
          << error;
      const std::vector<int> p = Bgr(image, 8, 8);
      EXPECT_NEAR(p[2], c.red, 3);
      EXPECT_NEAR(p[1], c.green, 3);
      EXPECT_NEAR(p[0], c.blue, 3);
    }
  }
}

// Formats by their signatures; text that starts like one is text.
TEST(ImageInput, UnsupportedFormatsByTheirSignatures) {
  std::string bmp = "BM" + std::string(24, '\0');
  bmp[14] = 40;
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"GIF89a\x01\0\x01\0", "GIF images are not supported; PNG and JPEG are"},
      {"GIF87a\x01\0\x01\0", "GIF images are not supported; PNG and JPEG are"},
      {std::string("II*\0\x08\0\0\0", 8), "TIFF images are not supported; PNG and JPEG are"},
      {std::string("MM\0*\0\0\0\x08", 8), "TIFF images are not supported; PNG and JPEG are"},
      {bmp, "BMP images are not supported; PNG and JPEG are"},
      {std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "WebP images are not supported; PNG and JPEG are"},
      {"%PDF-1.7\n", "PDF documents are not supported; UTF-8 text, PNG and JPEG are"},
      {"%!PS-Adobe-3.0\n", "PostScript documents are not supported; UTF-8 text, PNG and JPEG are"},
      {"\xC5\xD0\xD3\xC6\x20\0\0\0", "PostScript documents are not supported; UTF-8 text, PNG and JPEG are"},
      {"GIFT shop\n", ""},
      {"BMW and others, forty of them at least\n", ""},
      {"RIFFLE through the WEBPAGES\n", ""},
      {"% a comment\n", ""},
      {"\x89PNG\r\n\x1A\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zvgdi::UnsupportedFormat(c.bytes), c.message) << c.bytes;
}

struct Printed {
  int code = -1;
  std::string err;
};

Printed Print(std::vector<std::string> args) {
  args.insert(args.begin(), {"print", "-o", "printer-resolution=300dpi"});
  std::ostringstream out, err;
  Printed p;
  p.code = zvgdi::Run(args, out, err);
  p.err = err.str();
  return p;
}

class PrintInputs : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

// Each refusal names the file and comes before the job: no page is sent.
TEST_F(PrintInputs, RefusalsNameTheFileBeforeTheJob) {
  const fs::path gif = TempPath("photo.gif"), empty = TempPath("empty.txt"), text = TempPath("text.txt"),
                 notFolder = TempPath("plain-file");
  std::ofstream(gif, std::ios::binary) << "GIF89a\x01\0\x01\0\x80\0\0";
  std::ofstream(empty, std::ios::binary) << "";
  std::ofstream(text, std::ios::binary) << "some text\n";
  std::ofstream(notFolder, std::ios::binary) << "x";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{gif.string()}, "ERROR: \"" + gif.string() + "\": GIF images are not supported; PNG and JPEG are"},
      {{empty.string()}, "ERROR: nothing to print: the file is empty"},
      {{"--output", TempPath("no-such-folder/job.pxl").string(), text.string()},
       "ERROR: cannot write \"" + TempPath("no-such-folder/job.pxl").string() + "\" (the folder"},
      {{"--output", fs::temp_directory_path().string(), text.string()},
       "ERROR: cannot write \"" + fs::temp_directory_path().string() + "\" (it is a folder)"},
      {{"--png", (notFolder / "pages").string(), text.string()},
       "ERROR: cannot write page images into the folder \"" + (notFolder / "pages").string() + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Printed p = Print(c.args);
    EXPECT_EQ(p.code, 1) << p.err;
    EXPECT_NE(p.err.find(c.error), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find("PAGE: "), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find("INFO: printing"), std::string::npos) << p.err;
  }
  // An empty file beside another prints the other and says so.
  const Printed both = Print({empty.string(), text.string()});
  EXPECT_EQ(both.code, 0) << both.err;
  EXPECT_NE(both.err.find("INFO: \"" + empty.string() + "\" is empty: nothing to print from it"), std::string::npos)
      << both.err;
  EXPECT_NE(both.err.find("PAGE: 1 1"), std::string::npos) << both.err;
  EXPECT_EQ(both.err.find("PAGE: 2 1"), std::string::npos) << both.err;
  for (const fs::path& f : {gif, empty, text, notFolder}) fs::remove(f);
}

// The last line gives the pages, the bytes and where the job is: not kept
// by a printer that keeps no printed jobs (the spooler removes its file),
// the spooler's file, which holds the job's bytes, on one that keeps them;
// and the printer's port.
TEST_F(PrintInputs, TheLastLineSaysWhereTheJobIs) {
  auto lastLine = [](const std::string& err) {
    const std::string last = err.substr(0, err.size() - 1);
    return last.substr(last.rfind('\n') + 1);
  };
  const std::string head = "INFO: printed 2 pages, ";
  const Printed gone = Print({"-d", zvhost::kDemoPrinterPclXl});
  ASSERT_EQ(gone.code, 0) << gone.err;
  const std::string goneLast = lastLine(gone.err);
  ASSERT_EQ(goneLast.rfind(head, 0), 0u) << goneLast;
  EXPECT_NE(goneLast.find("the job is not kept"), std::string::npos) << goneLast;
  EXPECT_NE(goneLast.find("the printer's port is FILE:"), std::string::npos) << goneLast;

  ASSERT_TRUE(zv::spooler::SetKeepPrintedJobs(zvhost::kDemoPrinterPclXl, true));
  const Printed kept = Print({"-d", zvhost::kDemoPrinterPclXl});
  ASSERT_TRUE(zv::spooler::SetKeepPrintedJobs(zvhost::kDemoPrinterPclXl, false));
  ASSERT_EQ(kept.code, 0) << kept.err;
  const std::string last = lastLine(kept.err);
  ASSERT_EQ(last.rfind(head, 0), 0u) << last;
  const size_t bytes = std::stoul(last.substr(head.size()));
  const std::string file = "the job is in the spooler's file \"";
  const size_t at = last.find(file);
  ASSERT_NE(at, std::string::npos) << last;
  const std::string path = last.substr(at + file.size(), last.find('"', at + file.size()) - at - file.size());
  EXPECT_EQ(fs::file_size(path), bytes) << path;
  EXPECT_NE(last.find("the printer's port is FILE:"), std::string::npos) << last;
}

// A 16-bit grey PNG prints with its grey values: the page rendered by
// Ghostscript shows 64, 117 and 192 within 2 levels.
TEST_F(PrintInputs, SixteenBitPngPrintsWithItsGreys) {
  if (!gstest::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const fs::path png = TempPath("grey16.png"), dir = TempPath("grey16-pages");
  std::ofstream(png, std::ios::binary) << Png16(3, 3, 1, {64 * 257, 117 * 257, 192 * 257});
  fs::remove_all(dir);
  const Printed p = Print({"-d", zvhost::kDemoPrinterPostScript, "--png", dir.string(), png.string()});
  ASSERT_EQ(p.code, 0) << p.err;
  unsigned w = 0, h = 0;
  const std::vector<unsigned char> rgb = gstest::ReadPngRgb(dir / "page001.png", &w, &h);
  ASSERT_FALSE(rgb.empty());
  // The image fills the page's width, centred: its three columns at a
  // sixth, a half and five sixths of the width, on the middle row.
  const int expected[] = {64, 117, 192};
  for (int i = 0; i < 3; ++i) {
    const size_t x = static_cast<size_t>(w * (2 * i + 1) / 6), y = h / 2;
    const size_t at = (y * w + x) * 3;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[at + c], expected[i], 2) << "column " << i;
  }
  fs::remove(png);
  fs::remove_all(dir);
}

}  // namespace
