// The Publishing page hosted as the sheet hosts it: a printer of the colour
// fixture model (media types, finisher, index tabs) over the stand-in
// resource module, the main collection that makes the tab, a sheet window
// with its OK and Cancel buttons, and the snapshots in
// <build>/snapshots/publishing/.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/xml_parser.h"
#include "framework/printer_setup.h"
#include "framework/ui/picture_draw_log.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "publishing/publishing_tab.h"
#include "tests/tab_test_support.h"
#include "tests/tab_world.h"
#include "uifeat/main_control_sets.h"

namespace pubtest {

inline std::vector<BYTE> CompiledModel(const char* pszFile) {
  CXMLParser parser;
  const std::string path = (mdtest::TestDataFolder() / "models" / pszFile).string();
  EXPECT_EQ(parser.LoadXML(zv::Utf8ToUtf16(path).c_str()), S_OK);
  EXPECT_TRUE(parser.BuildSections());
  BYTE* p = nullptr;
  DWORD cb = 0;
  EXPECT_TRUE(parser.GetModelData(&p, &cb, nullptr));
  std::vector<BYTE> bytes;
  if (p) bytes.assign(p, p + cb);
  std::free(p);
  return bytes;
}

inline constexpr char kColourModel[] = "ZV-C4535.xml";

class PubPrinterData : public tabtest::TabPrinterData {
 public:
  bool bWrite = true;
  explicit PubPrinterData(const char* pszModel = kColourModel) {
    model = CompiledModel(pszModel);
    if (!model.empty()) {
      EXPECT_TRUE(SetModelDataForTest(model.data(), static_cast<DWORD>(model.size())));
    }
    wLanguage = 0x0409;
    LoadStandinTexts(ZV_STANDIN_STRINGS);
    // The model prints index tabs and chapter pages (tests clear them).
    SetHeaderBit(214, 19, true);
    SetHeaderBit(214, 27, true);
  }
  LPCWSTR GetPrinterName() override { return u"Publishing Test Printer"; }
  bool HasWritePermission() override { return bWrite; }
  bool IsHighDpiScreen() override { return false; }
  bool IsMediumDpiScreen() override { return false; }
  DWORD HeaderDword(DWORD offset) {
    DWORD v = 0;
    if (ModelDataRecord* h = GetModelHeader()) std::memcpy(&v, reinterpret_cast<BYTE*>(h) + offset, 4);
    return v;
  }
  void SetHeaderBit(DWORD offset, int bit, bool on) {
    ModelDataRecord* h = GetModelHeader();
    ASSERT_NE(h, nullptr);
    DWORD v = HeaderDword(offset);
    v = on ? (v | (1u << bit)) : (v & ~(1u << bit));
    std::memcpy(reinterpret_cast<BYTE*>(h) + offset, &v, 4);
  }
  // The compiled model the printer was given.
  const std::vector<BYTE>& ModelBytes() const { return model; }
  // The default DEVMODE: a copy of the working one as it is now.
  void KeepDefaultDevMode() {
    const BYTE* p = reinterpret_cast<const BYTE*>(GetDevModeW());
    defaultDevMode.assign(p, p + GetDevModeW()->dmSize + GetDevModeW()->dmDriverExtra);
  }

 private:
  std::vector<BYTE> model;
};

class PubUIManager : public tabtest::RecordingUIManager {
 public:
  BYTE bPageMode = 1;
  bool bRefused = false;
  INT nRefusals = 0;
  BYTE GetPageMode() override { return bPageMode; }
  void SetTabFlag(bool b) override {
    bRefused = b;
    if (b) ++nRefusals;
  }
};

struct World : tabtest::TabWorld<PubPrinterData, PubUIManager, CControlSetPublishing2> {
  explicit World(const char* pszModel = kColourModel)
      : TabWorld({u"ZvPubTestSheet", u"ZvPubTestPage", 560, 440, 400, 404, false}, kTabIdPublishing, pszModel) {}
  void Click(INT id) {
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    zv::ui::PumpUntilIdle();
  }
  void Type(INT id, const char* text) {
    SetDlgItemTextA(Page(), id, text);
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(Item(id)));
  }
  std::string EditText(INT id) {
    char sz[600] = {};
    GetDlgItemTextA(Page(), id, sz, sizeof(sz));
    return sz;
  }
  void Snapshot(const std::string& name) {
    zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
    paths.outputDir = ZV_PUBLISHING_SNAPSHOT_DIR;
    WriteSnapshot("publishing", name, paths);
  }
};

}  // namespace pubtest
