// The colour table page printed through the real driver: the demo PCL XL
// printer (installed by zvhost in this test's state folder), its job read
// back with the PCL XL decoder. The colour-tuner plug-in installed on that
// printer with the module manager's command 601, and a Custom 1 it saves,
// change the colours of the next print of the demo document.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>
#include <string>

#include "color_host_support.h"
#include "colortuner/color_table.h"
#include "colortuner/color_variation.h"
#include "colortuner/plugin_module.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/spooler.h"
#include "test_state_dir.h"

namespace {

// The plug-in's page on the demo PCL XL printer, its settings begun.
struct DemoPrinterPage {
  colortest::HostUtil host;
  PlugInSettingsBlock block{};
  zv::colortuner_build::CPlugInModulePlugInTest1 module{nullptr};
  DemoPrinterPage() {
    host.printerA = "Morvade PCL XL Printer";
    host.printerW = u"Morvade PCL XL Printer";
    block.pszPrinterName = host.printerW.c_str();
    block.pUtil = &host;
    module.BeginSettings(&block);
  }
  ~DemoPrinterPage() { module.EndSettings(); }
};

TEST(ColorTablePrint, ThePagePrintsThroughTheDemoPclXlPrinter) {
  // The demo needs zvhost and the driver's modules, built before this program.
  for (const std::string& file : {std::string(ZV_HOST_PATH), std::string(ZV_MODULE_DIR "/VQUC84RE.DLL")})
    ASSERT_TRUE(std::filesystem::exists(file)) << "not built: " << file;
  const std::string command = "ZV_STATE_DIR='" + zvtest::StateDir() + "' '" ZV_HOST_PATH "' demo >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  DemoPrinterPage demo;
  ASSERT_TRUE(zv::colortuner_build::PrintColorTable(&demo.module, {200, 40, 40}, 2, 0));
  const auto jobs = zv::spooler::ListJobs(u"Morvade PCL XL Printer");
  ASSERT_FALSE(jobs.empty());
  EXPECT_EQ(jobs.back().document, u"XNR_CO_COLOR_TABLE");
  const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(jobs.back().id);
  const pxldec::Result r = pxldec::Decode(bytes.data(), bytes.size(), pxldec::Mode::kLenient);
  EXPECT_TRUE(r.ok) << r.error.rule;
  // Every text of the page: the title, three header lines, 22 axis labels
  // and 121 cell codes; and the brush of every valid cell's colour.
  int texts = 0;
  std::set<std::vector<double>> brushes;
  for (const auto& item : r.items) {
    if (item.kind != pxldec::Item::Kind::kOperator || !pxldec::OperatorName(item.op)) continue;
    const std::string name = pxldec::OperatorName(item.op);
    if (name == "Text") ++texts;
    if (name != "SetBrushSource") continue;
    for (const auto& a : item.attributes) {
      const char* attribute = pxldec::AttributeName(a.id);
      if (attribute && std::string(attribute) == "RGBColor") {
        if (!a.bytes.empty()) {
          brushes.insert({double(BYTE(a.bytes[0])), double(BYTE(a.bytes[1])), double(BYTE(a.bytes[2]))});
        } else {
          brushes.insert(a.values);
        }
      }
    }
  }
  EXPECT_EQ(texts, 147);
  int valid = 0;
  for (int row = 0; row < 11; ++row) {
    for (int column = 0; column < 11; ++column) {
      const zv::colortuner::Variation v = zv::colortuner::ComputeVariation({200, 40, 40}, 2, column, row);
      if (v.invalid) continue;
      ++valid;
      const std::vector<double> want{double(v.color.red), double(v.color.green), double(v.color.blue)};
      EXPECT_EQ(brushes.count(want), 1u) << row << "," << column;
    }
  }
  EXPECT_EQ(valid, 110);
  EXPECT_EQ(pxldec::Pages(r).size(), 1u);
  // The page as the printer draws it: 121 cells framed one pixel wide, the
  // valid ones filled with their colour (as grey, the mean of the three).
  const pxldec::PageImage page = pxldec::DrawPage(r, bytes.data(), bytes.size(), 1, 5100, 6600);
  ASSERT_EQ(page.width, 5100);
  auto dark = [&](int x, int y) { return page.At(x, y) < 64; };
  int framed = 0;
  for (int row = 0; row < 11; ++row) {
    for (int column = 0; column < 11; ++column) {
      const int l = 300 + 400 * column, t = 600 + 500 * row, rr = l + 299, b = t + 299;
      bool edges = true;
      for (int x = l; x <= rr; ++x) edges = edges && dark(x, t) && dark(x, b);
      for (int y = t; y <= b; ++y) edges = edges && dark(l, y) && dark(rr, y);
      framed += edges;
      const zv::colortuner::Variation v = zv::colortuner::ComputeVariation({200, 40, 40}, 2, column, row);
      const int inside = page.At(l + 150, t + 150);
      if (v.invalid) {
        EXPECT_EQ(inside, 255) << row << "," << column;
      } else {
        EXPECT_EQ(inside, (v.color.red + v.color.green + v.color.blue) / 3) << row << "," << column;
      }
    }
  }
  EXPECT_EQ(framed, 121);
}

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(("ZV_STATE_DIR='" + zvtest::StateDir() + "' " + command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int rc = pclose(p);
  if (rc != 0) out += "\n(exit " + std::to_string(rc) + ")";
  return out;
}

// How often each RGB brush colour is chosen in a PCL XL job file.
std::map<std::vector<int>, int> BrushColours(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::vector<int>, int> colours;
  const size_t at = bytes.find(") HP-PCL XL");
  if (at == std::string::npos) return colours;
  const pxldec::Result r = pxldec::Decode(bytes.substr(at), pxldec::Mode::kLenient);
  EXPECT_TRUE(r.ok) << r.error.rule;
  for (const auto& item : r.items) {
    if (item.kind != pxldec::Item::Kind::kOperator || item.op != 0x63) continue;  // SetBrushSource
    if (const pxldec::Attribute* a = item.Find(0x0B); a && a->bytes.size() == 3)
      ++colours[{BYTE(a->bytes[0]), BYTE(a->bytes[1]), BYTE(a->bytes[2])}];
  }
  return colours;
}

TEST(ColorTunerPrint, AnInstalledPlugInsCustomOneChangesTheNextPrintsColours) {
  for (const std::string& file : {std::string(ZV_HOST_PATH), std::string(ZV_GDI_PATH),
                                  std::string(ZV_MODULE_DIR "/VQUC84RE.DLL")})
    ASSERT_TRUE(std::filesystem::exists(file)) << "not built: " << file;
  const std::string host = "'" ZV_HOST_PATH "'", gdi = "'" ZV_GDI_PATH "'";
  const std::string printer = "'Morvade PCL XL Printer'";
  ASSERT_EQ(RunCommand(host + " demo").find("(exit"), std::string::npos);
  const std::string added = RunCommand(host + " add-module " + printer + " '" ZV_MODULE_DIR "/VQCO84RE.DLL'");
  EXPECT_NE(added.find("Install command (601): status 0"), std::string::npos) << added;
  const std::string modules = RunCommand(host + " modules " + printer);
  EXPECT_NE(modules.find("VQCO84RE"), std::string::npos) << modules;

  const std::filesystem::path dir = std::filesystem::path(zvtest::StateDir()) / "colour-prints";
  std::filesystem::create_directories(dir);
  const std::string before = (dir / "before.pxl").string(), after = (dir / "after.pxl").string();
  std::string out = RunCommand(gdi + " print -d " + printer + " --output '" + before + "'");
  ASSERT_EQ(out.find("(exit"), std::string::npos) << out;
  const std::map<std::vector<int>, int> plain = BrushColours(before);
  const std::vector<int> red{192, 32, 32}, darker{96, 16, 16};
  ASSERT_GT(plain.count(red), 0u) << "the demo document draws (192, 32, 32)";
  ASSERT_EQ(plain.count(darker), 0u);

  // The plug-in's page saves Custom 1: (192, 32, 32) becomes (96, 16, 16).
  {
    DemoPrinterPage page;
    ASSERT_TRUE(page.module.LoadColorData(nullptr));
    ColorAdjustData* w = page.module.WorkingRecord();
    w->nSelected = 1;
    w->anCount[1] = 1;
    colortest::PutColor(w, 1, 0, 192, 32, 32, 1, 0, 0);
    page.module.SaveColorData();
  }

  out = RunCommand(gdi + " print -d " + printer + " --output '" + after + "'");
  ASSERT_EQ(out.find("(exit"), std::string::npos) << out;
  std::map<std::vector<int>, int> adjusted = BrushColours(after);
  EXPECT_EQ(adjusted.count(red), 0u) << "the rendering core found the stored Custom 1";
  EXPECT_EQ(adjusted[darker], plain.at(red));
  // Colours far from the source (more than 100 apart in sum) stay.
  for (const auto& [colour, n] : plain) {
    if (colour == red) continue;
    const int d = std::abs(colour[0] - 192) + std::abs(colour[1] - 32) + std::abs(colour[2] - 32);
    if (d > 100) {
      EXPECT_EQ(adjusted[colour], n) << colour[0] << "," << colour[1] << "," << colour[2];
    }
  }
}

}  // namespace
