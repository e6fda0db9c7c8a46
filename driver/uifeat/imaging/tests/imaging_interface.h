// The settings interface over an Imaging test world's DEVMODE, printer
// data and setup, with the demo model's data: the other side of the tests
// in which the page and the interface agree.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "framework/color_list_record.h"

#include "framework/modeldata/mdx_data.h"
#include "framework/settings/driver_control.h"
#include "imaging_test_world.h"
#include "settings_test_support.h"

namespace imgtest {

struct Interface {
  CDriverControl dc;
  explicit Interface(World& w) {
    DriverControlTestAccess::SetDevMode(dc, w.Dev());
    DriverControlTestAccess::SetPrinterData(dc, &w.pd);
    DriverControlTestAccess::SetSetup(dc, &w.pd.setup);
    auto* pModel = new CMDXData();
    const std::string file = mdtest::CompiledModelFile(CompiledModel("ZV-C4535.xml"));
    EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
    DriverControlTestAccess::SetModelData(dc, pModel);
  }
};

// The print-quality record of the settings interface: mode, resolution
// code (0 1200 dpi, 1 600 dpi fine, 2 600 dpi, 3 300 dpi), smoothing,
// LeanPrint level.
struct QualityRecord {
  INT nMode = -1;
  INT nResolution = 0;
  BYTE bSmoothing = 0;
  BYTE pad[3] = {};
  INT nLevel = 0;
};
static_assert(sizeof(QualityRecord) == 16);


// A stored colour list (the printer's values) of entries with these ids:
// hue, lightness and saturation mode, sample picture 1, brightness 10 x id.
inline void StoreColourList(World& w, std::initializer_list<INT> ids) {
  std::vector<BYTE> bytes;
  for (INT id : ids) {
    ColorAdjEntry e{};
    e.nId = id;
    e.nMode = 3;
    e.nSample = 1;
    e.values.fBrightness = static_cast<FLOAT>(10 * id);
    const BYTE* b = reinterpret_cast<const BYTE*>(&e);
    bytes.insert(bytes.end(), b, b + sizeof(e));
  }
  w.pd.PutValue(kColorListCheckName, DWORD{1});
  w.pd.PutValue(kColorListLengthName, static_cast<DWORD>(ids.size()));
  w.pd.printerValues[kColorListName] = bytes;
}

}  // namespace imgtest
