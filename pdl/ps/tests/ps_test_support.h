// Test support for the PostScript-compatible emitter: a job with the real
// render object and a printer whose device-font file names the resident
// fonts Ghostscript has, fonts and bitmaps whose data the test sets, a small
// procedure set for Ghostscript runs of drawing streams, and the Ghostscript
// runner itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "ghostscript_test_support.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing_objects_api.h"
#include "framework/font_manager_api.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/fs.h"
#include "rndrf/rndr.h"
#include "ps_test_doubles.h"
#include "test_print_job.h"

namespace pstesting {

// A printer whose driver folder holds the demo device-font file (Courier,
// Helvetica, Times-Roman).
class CDeviceFontPrinterData : public mdtest::CTestPrinterData {
 public:
  LPCWSTR GetDriverDirectory() override { return u"C:\\fontsdrv\\"; }
  // Tests make the memory device context fail, and say whether the device
  // is the maker's own.
  bool CreateMemoryDC() override { return !bNoMemoryDC && mdtest::CTestPrinterData::CreateMemoryDC(); }
  bool GetUniversalOwnDevice() override { return bOwnDevice; }
  bool bNoMemoryDC = false;
  bool bOwnDevice = false;
};

inline mdtest::ModelImage DeviceFontModel(DWORD dwHeader206 = 0) {
  mdtest::ModelImage image;
  const size_t header = image.AddHeader();
  image.Put<DWORD>(header + 206, dwHeader206);
  const std::u16string name = u"VqDemo.fdf";
  const size_t namesStart = 14 + 6;
  const size_t rec = image.Add(11, 0, static_cast<DWORD>((namesStart + 2 * (name.size() + 1) + 3) & ~size_t{3}));
  image.Put<WORD>(rec + 12, 1);
  image.Put<WORD>(rec + 14, 1);
  image.Put<DWORD>(rec + 16, static_cast<DWORD>(namesStart));
  image.PutBytes(rec + namesStart, name.c_str(), 2 * (name.size() + 1));
  return image;
}

// A job for the emitter: the real render object, the device-font printer,
// the bytes collected in order.
class CPsJob : public CTestPrintJob {
 public:
  CPsJob() {
    const std::filesystem::path folder = zv::fs::Root() / "fontsdrv";
    std::filesystem::create_directories(folder);
    fdf::WriteFile(folder / "VqDemo.fdf", fdf::Build(fdf::DemoFile()));
    model = DeviceFontModel();
    fonts.UseImage(model);
    devmode = mdtest::MakeDevMode();
    fonts.UseDevMode(devmode);
    fonts.UseSetup();
    fonts.setup.bPdlId = 3;
    render.SetPrintJob(this);
    pRender = &render;
  }
  CApiPrinterData* GetPrinterData() override { return &fonts; }
  // Work bitmaps and brushes of the emitter, which deletes them.
  CApiObjBitmap* CreateBitmapObject(DWORD) override { return new CTestBitmap(1, 1, 24); }
  CApiObjBrush* CreateBrushObject(DWORD) override { return new CObjBrush(this); }

  CDeviceFontPrinterData fonts;
  mdtest::ModelImage model;
  std::vector<BYTE> devmode;
  CRndrF render;
};

// An emitter bound to a fresh job, colour output, quoted binary.
struct Emitter {
  CPsJob job;
  CPdlTpdl pdl{nullptr};
  // The state a job header leaves for a colour model at 300 dots per inch
  // with unscaled brush patterns; cases that need another state set it.
  Emitter() {
    pdl.SetPrintJob(&job);
    pdl.m_nColorMode = 2;
    pdl.m_nResX = pdl.m_nResY = 300;
    pdl.m_fPatternScale = 1.0f;
  }
  CTpdlPrinter& writer() { return *pdl.GetPrinter(); }
  std::string Take() { return job.Take(); }
};

// A minimal procedure set standing in for the prolog in Ghostscript runs of
// drawing streams, with a page frame of 300 dots per inch on A4 (device
// coordinates, y down).
std::string TestProlog();
inline std::string PageStart() { return "G 0.24 -0.24 S 0 -3508 T G\n"; }
inline std::string PageEnd() { return "H H showpage\n"; }

struct GsResult {
  int status = -1;
  std::string output;  // what Ghostscript printed (errors, messages)
};
// Runs Ghostscript over the program (nullpage device unless extraArgs names
// another; A4 by default, not fixed, so a page-size request in the program
// sets the media); a missing Ghostscript fails the test under CI and skips it
// elsewhere.
GsResult RunGhostscript(const std::string& program, const std::string& extraArgs = "");
using gstest::HaveGhostscript;

// A page Ghostscript rendered: grey (one sample a pixel) or RGB (three).
struct Raster {
  int w = 0, h = 0, channels = 0;
  std::vector<BYTE> px;
  BYTE At(int x, int y, int c = 0) const {
    return px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * channels + c];
  }
  // The largest difference of the pixel's samples from those of another
  // raster of the same kind.
  int Difference(const Raster& o, int x, int y) const {
    int d = 0;
    for (int c = 0; c < channels; ++c) d = std::max(d, std::abs(At(x, y, c) - o.At(x, y, c)));
    return d;
  }
};
// A binary PGM (P5) or PPM (P6) file of 8-bit samples; empty when it is not.
Raster ReadPnm(const std::filesystem::path& file);
// Renders the program at the resolution, grey or RGB, with the arguments
// given; keeps the program and a PNG of the page in the folder under the
// name. *pErrors receives what Ghostscript printed and a non-zero status.
Raster RenderPage(const std::string& program, const std::filesystem::path& folder, const std::string& name,
                  const std::string& args, bool bColor, int nDpi, std::string* pErrors);
// Pixels of rows y0 to y1 (excluded) whose samples differ by more than the
// levels given; the rasters are of the same size and kind.
long CountDiffering(const Raster& a, const Raster& b, int y0, int y1, int nLevels = 64);

}  // namespace pstesting
