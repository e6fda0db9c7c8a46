// The colour table page printed through the real driver: the demo PCL XL
// printer (installed by zvhost in this test's state folder), its job read
// back with the PCL XL decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

TEST(ColorTablePrint, ThePagePrintsThroughTheDemoPclXlPrinter) {
  // The demo needs zvhost and the driver's modules, which the programs' build makes.
  for (const std::string& file : {std::string(ZV_HOST_PATH), std::string(ZV_MODULE_DIR "/VQUC84RE.DLL")})
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "not built: " << file;
  const std::string command = "ZV_STATE_DIR='" + zvtest::StateDir() + "' '" ZV_HOST_PATH "' demo >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  colortest::HostUtil host;
  host.printerA = "Morvade PCL XL Printer";
  host.printerW = u"Morvade PCL XL Printer";
  PlugInSettingsBlock block{};
  block.pszPrinterName = host.printerW.c_str();
  block.pUtil = &host;
  zv::colortuner_build::CPlugInModulePlugInTest1 module(nullptr);
  module.BeginSettings(&block);
  ASSERT_TRUE(zv::colortuner_build::PrintColorTable(&module, {200, 40, 40}, 2, 0));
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
  module.EndSettings();
}

}  // namespace
