// The Basic page's output-bin query, device-option scan and monochrome
// lock.
#include "basic_fixture.h"
#include "basic_page_helpers.h"

using namespace basictab;
using namespace basic;

namespace {

WORD BinType(const CommonRecordEntry& e) {
  WORD w = 0;
  std::memcpy(&w, reinterpret_cast<const BYTE*>(e.pRecord) + 14, 2);
  return w;
}

// Query 5/1001 through the tab and through the UI manager's query, which
// asks every tab in turn and takes the first answer other than -1.
TEST(BasicOutputBinQuery, TypeCodeToTheIndexOfTheFirstInstalledBin) {
  World w;
  ASSERT_TRUE(w.Open());
  INT n = 0;
  CommonRecordEntry* bins = w.tab->OutputBinTable(&n);
  ASSERT_NE(bins, nullptr);
  ASSERT_GE(n, 3) << "the demo model's bins";
  ASSERT_TRUE(bins[0].bFlag) << "the first bin is installed";
  // A type only an uninstalled bin has: bin 2 taken out, its type made its
  // own.
  bins[2].bFlag = 0;
  const WORD wOnlyUninstalled = 0x7777;
  std::memcpy(reinterpret_cast<BYTE*>(bins[2].pRecord) + 14, &wOnlyUninstalled, 2);
  // A type bin 1 shares with bin 0: the first entry answers.
  const WORD wShared = BinType(bins[0]);
  const struct {
    const char* what;
    DWORD id;
    INT parameter;
    DWORD in;
    INT answer;
    DWORD out;
  } cases[] = {
      {"first installed bin is entry 0", 5, 1001, wShared, 0, 0},
      {"the second bin's type", 5, 1001, BinType(bins[1]), BinType(bins[1]) == wShared ? 0 : 1,
       BinType(bins[1]) == wShared ? 0u : 1u},
      {"only an uninstalled bin has the type", 5, 1001, wOnlyUninstalled, -2, wOnlyUninstalled},
      {"no bin has the type", 5, 1001, 0xFFFF, -2, 0xFFFF},
      {"another parameter", 5, 1000, wShared, -2, wShared},
      {"the tab base's header query", 60004, 1001, wShared, -1, wShared},
      {"another id", 4, 1001, wShared, -1, wShared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD value = c.in;
    EXPECT_EQ(w.tab->GetPluginData(c.id, &value, c.parameter), c.answer);
    EXPECT_EQ(value, c.out);
  }
  DWORD none = wShared;
  EXPECT_EQ(w.tab->GetPluginData(5, nullptr, 1001), -2) << "no value to read";
  EXPECT_EQ(none, wShared);
}

// The scan's four flags from the installed options' codes; the options not
// installed count for nothing.
TEST(BasicDeviceOptionScan, InstalledOptionCodesSetTheFlags) {
  const struct {
    const char* what;
    std::vector<WORD> codes;  // the model's options, in order
    DWORD installed;          // setup mask
    BYTE f25, f28, f31, f46;
  } cases[] = {
      {"code 25 sets the first and the second flag", {25, 1, 2, 3}, 0x1, 1, 1, 0, 0},
      {"code 28 only the second", {28, 1, 2, 3}, 0x1, 0, 1, 0, 0},
      {"codes 31 and 46", {31, 46, 2, 3}, 0x3, 0, 0, 1, 1},
      {"not installed", {25, 28, 31, 46}, 0x0, 0, 0, 0, 0},
      {"other codes", {45, 24, 29, 47}, 0xF, 0, 0, 0, 0},
      {"all four", {46, 31, 28, 25}, 0xF, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    const INT nOptions = w.pd.GetMDRecordCount(2);
    ASSERT_GE(nOptions, 4);
    for (INT i = 0; i < nOptions; ++i) {
      const WORD code = i < 4 ? c.codes[static_cast<size_t>(i)] : 1;
      std::memcpy(reinterpret_cast<BYTE*>(w.pd.GetMDRecord(2, static_cast<WORD>(i))) + 12, &code, 2);
    }
    w.pd.GetPrinterSetup()->dwInstalledOptions = c.installed;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->ScanDeviceOptions(), 1u);
    EXPECT_EQ(w.tab->DeviceOptionFlag(25), c.f25);
    EXPECT_EQ(w.tab->DeviceOptionFlag(28), c.f28);
    EXPECT_EQ(w.tab->DeviceOptionFlag(31), c.f31);
    EXPECT_EQ(w.tab->DeviceOptionFlag(46), c.f46);
  }
}

// The black-and-white lock of the setup record (+16 bit 7) by model kind
// (header +194 bits 26-29).
TEST(BasicMonochromeLock, ColourModeAndProcessingBitsByKind) {
  constexpr WORD kAllProc = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 12);
  const struct {
    const char* what;
    DWORD kind;
    bool bit214_25;
    WORD procBefore;
    WORD procAfter;  // of the six bits
  } cases[] = {
      {"kind 2", 2, false, kAllProc, (1u << 6) | (1u << 7)},
      {"kind 4", 4, false, kAllProc, (1u << 6) | (1u << 7)},
      {"kind 6 from none", 6, false, 0, 1u << 6},
      {"kind 5, 214 bit 25 clear", 5, false, (1u << 3) | (1u << 5), (1u << 4) | (1u << 12) | (1u << 6)},
      {"kind 5, 214 bit 25 set", 5, true, kAllProc, (1u << 12) | (1u << 6) | (1u << 7)},
      {"kind 1", 1, false, kAllProc, (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    for (int b = 0; b < 4; ++b) w.pd.SetHeaderBit(194, 26 + b, ((c.kind >> b) & 1u) != 0);
    w.pd.SetHeaderBit(214, 25, c.bit214_25);
    ASSERT_TRUE(w.Open());
    PDMAIN& m = *w.tab->MainBlock();
    PRINTER_SETUP& setup = *w.pd.GetPrinterSetup();
    SetColorMode(m, 1);
    m.Color.wFlags = static_cast<WORD>((m.Color.wFlags & ~kAllProc) | c.procBefore);
    // Without the lock nothing changes.
    setup.sAdminFlags.dwFlags &= ~(1u << 7);
    w.tab->ForceMonochrome();
    EXPECT_EQ(GetColorMode(m), 1);
    EXPECT_EQ(m.Color.wFlags & kAllProc, c.procBefore);
    setup.sAdminFlags.dwFlags |= 1u << 7;
    w.tab->ForceMonochrome();
    EXPECT_EQ(GetColorMode(m), 2);
    EXPECT_EQ(m.Color.wFlags & kAllProc, c.procAfter);
    // Once monochrome, a second call changes nothing.
    m.Color.wFlags ^= 1u << 6;
    w.tab->ForceMonochrome();
    EXPECT_EQ(m.Color.wFlags & (1u << 6), c.procAfter & (1u << 6) ? 0 : 1u << 6);
  }
}

// Colour option bit 3 gives way: bit 0 set, bits 1-3 cleared, +420 bit 0
// cleared, and colour table 21 or 100 back to 0 on kinds 4, 5 and 6.
TEST(BasicMonochromeLock, ColourOptionBit3IsReset) {
  const struct {
    const char* what;
    DWORD kind;
    DWORD correction;
    WORD table;
    DWORD correctionAfter;
    WORD tableAfter;
  } cases[] = {
      {"kind 4, table 21", 4, 0xE, 21, 0x1, 0},
      {"kind 5, table 100", 5, 0x8, 100, 0x1, 0},
      {"kind 2 keeps the table", 2, 0x8, 21, 0x1, 21},
      {"kind 6, table 7 kept", 6, 0x8, 7, 0x1, 7},
      {"bit 3 clear: kept", 4, 0x6, 21, 0x6, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    for (int b = 0; b < 4; ++b) w.pd.SetHeaderBit(194, 26 + b, ((c.kind >> b) & 1u) != 0);
    ASSERT_TRUE(w.Open());
    PDMAIN& m = *w.tab->MainBlock();
    SetColorMode(m, 1);
    m.Color.dwColorCorrection = c.correction;
    m.Color.dwMonitorSimulation = 1;
    m.wColorTableId = c.table;
    w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 7;
    w.tab->ForceMonochrome();
    EXPECT_EQ(m.Color.dwColorCorrection, c.correctionAfter);
    EXPECT_EQ(m.Color.dwMonitorSimulation, c.correction & 0x8 ? 0u : 1u);
    EXPECT_EQ(m.wColorTableId, c.tableAfter);
  }
}

// ---- Carbon copy and batch copy ---------------------------------------------------

// The panel's value of the row with this title (string id), mnemonic and
// colon dropped; empty when no row has it.
std::string PanelValue(World& w, UINT uTitle) {
  zv::uifeat::CPanelSettingsList* list = w.List();
  if (!list || !list->GetListView()) return {};
  HWND hList = list->GetListView();
  std::string title = WithoutMnemonic(StringOf(w.pd, uTitle));
  if (!title.empty() && title.back() == ':') title.pop_back();
  const INT n = static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
  for (INT i = 0; i < n; ++i) {
    WCHAR text[128] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 127;
    SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    std::string shown = zv::Utf16ToUtf8(text);
    while (!shown.empty() && shown.front() == ' ') shown.erase(0, 1);
    if (shown != title) continue;
    WCHAR value[128] = {};
    item.iSubItem = 1;
    item.pszText = value;
    SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    return zv::Utf16ToUtf8(value);
  }
  return {};
}

// Batch copy switched on with copies 5 and carbon copy on: one copy, carbon
// copy off and withdrawn, its button disabled, the batch button enabled;
// switched off again, carbon copy is offered again (it can be had) and the
// batch button disabled.
TEST(BasicCarbonAndBatchCopy, BatchCopyOnAndOff) {
  World w;
  ASSERT_TRUE(w.Open());
  PDMAIN& m = *w.Main();
  m.wCopies = 5;
  w.Dev()->dmCopies = 5;
  w.Check(kCarbonCopyCheck, true);
  ASSERT_EQ(m.bCarbonCopy, 1);
  EXPECT_TRUE(w.Enabled(kCarbonCopyButton));
  EXPECT_FALSE(w.Enabled(kBatchCopyCheck)) << "carbon copy withdraws batch copy";
  // Batch copy as the page's command handler would meet it once offered.
  w.Check(kCarbonCopyCheck, false);
  ASSERT_EQ(m.bCarbonCopy, 0);
  EXPECT_FALSE(w.Enabled(kCarbonCopyButton));
  ASSERT_TRUE(w.Enabled(kBatchCopyCheck)) << "batch copy offered again";
  m.bCarbonCopy = 1;  // carbon copy still on in the settings
  w.Check(kBatchCopyCheck, true);
  EXPECT_EQ(m.bBatchCopy, 1);
  EXPECT_EQ(m.wCopies, 1);
  EXPECT_EQ(w.Dev()->dmCopies, 1);
  EXPECT_EQ(w.Text(kCopiesEdit), "1");
  EXPECT_FALSE(w.Enabled(kCopiesEdit));
  EXPECT_FALSE(w.Enabled(kCopiesSpin));
  EXPECT_EQ(m.bCarbonCopy, 0);
  EXPECT_FALSE(w.Enabled(kCarbonCopyCheck));
  EXPECT_FALSE(w.Enabled(kCarbonCopyButton));
  EXPECT_TRUE(w.Enabled(kBatchCopyButton));
  EXPECT_TRUE(w.Enabled(kBatchCopyCheck));
  EXPECT_TRUE(w.Checked(kBatchCopyCheck));
  EXPECT_EQ(PanelValue(w, 9100), "On") << "the panel's batch-copy row";
  EXPECT_EQ(PictureOf(w, kPicCarbonCopy), 50366u) << "carbon copy cannot be had under a batch copy";
  w.Snapshot("carbon-copy-under-batch-copy");

  w.Check(kBatchCopyCheck, false);
  EXPECT_EQ(m.bBatchCopy, 0);
  EXPECT_TRUE(w.Enabled(kCopiesEdit));
  EXPECT_TRUE(w.Enabled(kCopiesSpin));
  EXPECT_TRUE(w.Enabled(kCarbonCopyCheck)) << "carbon copy can be had again";
  EXPECT_FALSE(w.Enabled(kBatchCopyButton));
  EXPECT_EQ(PanelValue(w, 9100), "Off");

  // Off where carbon copy cannot be had (a booklet): not offered again.
  w.Check(kBatchCopyCheck, true);
  m.Booklet.wFlags |= 1;
  w.Check(kBatchCopyCheck, false);
  EXPECT_FALSE(w.Enabled(kCarbonCopyCheck));
  EXPECT_FALSE(w.Enabled(kBatchCopyButton));
}

// Carbon copy on and enabled: its button enabled, batch copy forced off and
// withdrawn; the carbon-copy picture by state, under the mouse or away.
TEST(BasicCarbonAndBatchCopy, CarbonCopyButtonAndPicture) {
  World w;
  ASSERT_TRUE(w.Open());
  PDMAIN& m = *w.Main();
  m.bBatchCopy = 1;
  m.bCarbonCopy = 1;
  w.tab->EnableCarbonCopy();
  EXPECT_TRUE(w.Enabled(kCarbonCopyButton));
  EXPECT_EQ(m.bBatchCopy, 0);
  EXPECT_FALSE(w.Enabled(kBatchCopyCheck));
  EXPECT_FALSE(w.Checked(kBatchCopyCheck));
  EXPECT_FALSE(w.Enabled(kBatchCopyButton));

  const RECT r = zv::ui::ClientRect(w.Item(kPicCarbonCopy));
  const POINT centre{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
  const struct {
    const char* what;
    BYTE on;
    bool hot;
    UINT picture;
  } cases[] = {
      {"on", 1, false, 50363}, {"on, under the mouse", 1, true, 50365},
      {"off", 0, false, 50362}, {"off, under the mouse", 0, true, 50364},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.bCarbonCopy = c.on;
    if (c.hot)
      zv::ui::Hover(w.Item(kPicCarbonCopy), centre);
    else
      zv::ui::Hover(w.Page(), POINT{2, 2});
    EXPECT_EQ(PictureOf(w, kPicCarbonCopy), c.picture);
    EXPECT_EQ(w.Checked(kCarbonCopyCheck), c.on != 0);
    EXPECT_TRUE(w.Enabled(kCarbonCopyCheck));
  }
  zv::ui::Hover(w.Page(), POINT{2, 2});
  m.bCarbonCopy = 1;
  PictureOf(w, kPicCarbonCopy);
  w.Snapshot("carbon-copy-on");
  // A click on the picture switches carbon copy.
  w.Click(kPicCarbonCopy);
  EXPECT_EQ(m.bCarbonCopy, 0);
  EXPECT_FALSE(w.Enabled(kCarbonCopyButton));
  w.Click(kPicCarbonCopy);
  EXPECT_EQ(m.bCarbonCopy, 1);
  EXPECT_TRUE(w.Enabled(kCarbonCopyButton));
}

// Not live: carbon copy not available (batch copy on) but +2460 still 1
// shows 50366 with the check box unchecked; no write permission while it
// is on shows 50367; PDL class 11 paints nothing.
TEST(BasicCarbonAndBatchCopy, PictureNotLiveAndPdlClass11) {
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.Main()->bBatchCopy = 1;
    w.Main()->bCarbonCopy = 1;
    EXPECT_EQ(PictureOf(w, kPicCarbonCopy), 50366u);
    EXPECT_FALSE(w.Checked(kCarbonCopyCheck));
    EXPECT_FALSE(w.Enabled(kCarbonCopyCheck));
  }
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.Main()->bCarbonCopy = 1;
    w.pd.bWrite = false;
    EXPECT_EQ(PictureOf(w, kPicCarbonCopy), 50367u);
    EXPECT_TRUE(w.Checked(kCarbonCopyCheck));
    EXPECT_FALSE(w.Enabled(kCarbonCopyCheck));
    w.Snapshot("carbon-copy-disabled");
  }
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.pd.GetPrinterSetup()->bPdlId = 11;
    EXPECT_TRUE(Repaint(w, kPicCarbonCopy).empty());
  }
}

// The tip follows the choice: string 561 while on, 562 while off.
TEST(BasicCarbonAndBatchCopy, TipFollowsTheChoice) {
  World w;
  ASSERT_TRUE(w.Open());
  for (BYTE on : {1, 0}) {
    w.Main()->bCarbonCopy = on;
    w.tab->ShowCarbonCopyTip();
    ASSERT_NE(w.tab->GetToolTipWindow(), nullptr);
    EXPECT_EQ(zv::Utf16ToUtf8(tabtest::ToolTipTextAt(w.tab->GetToolTipWindow(), w.Page(), w.Item(kPicCarbonCopy))),
              StringOf(w.pd, on ? 561 : 562))
        << int(on);
  }
}

// Carbon copy switched on with the page's check box and OK gives the bytes
// the settings object's SetCarbonCopies gives for the same choice: the
// switch and the sixteen entries, the copies untouched, batch copy off.
TEST(BasicCarbonAndBatchCopy, CarbonCopyThroughOkGivesTheAccessorsBytes) {
  World w;
  ASSERT_TRUE(w.Open());
  Setter s(w.Dev(), w.pd.model, w.pd.GetPrinterSetup());
  w.Check(kCarbonCopyCheck, true);
  ASSERT_TRUE(w.Ok());
  BYTE record[8 + 16 * 12] = {};
  zv::WriteAt<DWORD>(record, 0, 1);
  zv::WriteAt<DWORD>(record, 4, 16);
  std::memcpy(record + 8, s.Main()->CarbonCopies, sizeof(s.Main()->CarbonCopies));
  ASSERT_TRUE(s.dc.SetCarbonCopies(record));
  const PDMAIN& page = *w.Main();
  const PDMAIN& settings = *s.Main();
  EXPECT_EQ(page.bCarbonCopy, 1);
  EXPECT_EQ(page.bCarbonCopy, settings.bCarbonCopy);
  EXPECT_EQ(std::memcmp(page.CarbonCopies, settings.CarbonCopies, sizeof(page.CarbonCopies)), 0);
  EXPECT_EQ(page.wCopies, settings.wCopies);
  EXPECT_EQ(page.bBatchCopy, settings.bBatchCopy);
}

}  // namespace
