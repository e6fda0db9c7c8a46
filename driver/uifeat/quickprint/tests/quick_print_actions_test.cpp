// The Quick Print tile clicks: each tile's cycle with its refusals, the
// side effects other settings need, and agreement with the settings
// object: a tile's change gives, for the fields the tile owns, the bytes
// the matching setter gives on a copy of the same DEVMODE.
#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/mdx_data.h"
#include "framework/settings/driver_control.h"
#include "qp_fixture.h"
#include "settings_test_support.h"

namespace {

using qptest::World;

constexpr DWORD kPosterBlock = 50000;

struct Field {
  const char* name;
  bool bDevMode;  // offset into the public DEVMODE, else into pdMain
  size_t offset, size;
  DWORD mask;  // of a field of up to 4 bytes; 0: all bytes
};

DWORD Read(const BYTE* base, const Field& f) {
  DWORD v = 0;
  std::memcpy(&v, base + f.offset, std::min<size_t>(f.size, 4));
  return f.mask ? (v & f.mask) : v;
}

// The fields that differ between two worlds, by name.
std::string Mismatches(World& a, World& b, const std::vector<Field>& fields) {
  std::string out;
  for (const Field& f : fields) {
    const BYTE* pa = f.bDevMode ? reinterpret_cast<const BYTE*>(a.Dev()) : reinterpret_cast<const BYTE*>(a.Main());
    const BYTE* pb = f.bDevMode ? reinterpret_cast<const BYTE*>(b.Dev()) : reinterpret_cast<const BYTE*>(b.Main());
    const DWORD va = Read(pa, f), vb = Read(pb, f);
    if (va != vb) out += std::string(f.name) + " tile " + std::to_string(va) + " setter " + std::to_string(vb) + "; ";
  }
  return out;
}

// The settings object on a world's DEVMODE, printer data and setup, with
// its own copy of the model read for the setup's installed options, and the
// output-bin tables it builds from them when it opens.
struct Interface {
  CDriverControl dc;
  explicit Interface(World& w, const char* model = qptest::kColourModel) {
    DriverControlTestAccess::SetDevMode(dc, w.Dev());
    DriverControlTestAccess::SetPrinterData(dc, &w.pd);
    DriverControlTestAccess::SetSetup(dc, &w.pd.setup);
    auto* pModel = new CMDXData();
    pModel->SetEntryCode(w.pd.setup.dwInstalledOptions);
    const std::string file = mdtest::CompiledModelFile(qptest::CompiledModel(model));
    EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
    const INT n = pModel->GetOutputBinTable(nullptr);
    std::vector<OutputBinEntry> bins(static_cast<size_t>(n));
    std::vector<OutputBinEntryEx> binsExt(static_cast<size_t>(n));
    pModel->GetOutputBinTable(bins.data());
    pModel->GetOutputBinTableExt(binsExt.data());
    DriverControlTestAccess::SetModelData(dc, pModel);
    DriverControlTestAccess::SetOutputBins(dc, bins.data(), binsExt.data(), n);
  }
};

// The colour model's finisher tray (2) installed with the stapling and
// punching finisher, the paper size and source allowing stapling and
// punching: made on a world before it opens.
void InstallFinisher(World& w) {
  ModelDataRecord* size = w.pd.GetMDRecord(3, 0);
  ModelDataRecord* tray = w.pd.GetMDRecord(6, 2);
  ASSERT_NE(size, nullptr);
  ASSERT_NE(tray, nullptr);
  reinterpret_cast<BYTE*>(size)[44] = 1;
  reinterpret_cast<BYTE*>(size)[56] = 1;
  reinterpret_cast<BYTE*>(size)[46] = 1;  // feed class: punching possible
  reinterpret_cast<BYTE*>(tray)[20] = 0;
  if (ModelDataRecord* media = w.pd.GetMDRecord(4, 0)) reinterpret_cast<BYTE*>(media)[18] = 1;
  w.pd.setup.dwInstalledOptions = 2;
  w.pd.setup.wFinisherType = 3;
}

// The same with the first tray leading to the finisher but not among the
// installed trays: with the job at "automatic" the punch rules look at that
// tray's unit, and the default punch tray is the finisher tray.
void InstallFinisherBehindTheFirstTray(World& w) {
  InstallFinisher(w);
  for (INT i = 0; i < w.pd.GetMDRecordCount(8); ++i) {
    BYTE* entry = reinterpret_cast<BYTE*>(w.pd.GetMDRecord(8, static_cast<WORD>(i)));
    DWORD options = 0;
    std::memcpy(&options, entry + 12, 4);
    const DWORD trays = 0x6;
    if (options == 2) std::memcpy(entry + 20, &trays, 4);
  }
  const WORD finisher = 1;
  std::memcpy(reinterpret_cast<BYTE*>(w.pd.GetMDRecord(6, 0)) + 16, &finisher, 2);
}

WORD Pages(World& w) { return w.Main()->Nup.wPagesPerSheet; }

// The custom print quality (mode 3) at 600 dpi without smoothing, with the
// LeanPrint level given, as the settings interface's callers set it.
BOOL SetCustomLevel(CDriverControl& d, INT nLevel) {
  BYTE record[16] = {};
  const INT mode = 3, resolution = 2;
  std::memcpy(record, &mode, 4);
  std::memcpy(record + 4, &resolution, 4);
  std::memcpy(record + 12, &nLevel, 4);
  return d.SetPrintQuality(record);
}

TEST(QuickPrintActions, PagesPerSheetCycles) {
  struct Case {
    const char* what;
    DWORD policy;
    std::vector<WORD> cycle;
  };
  const Case cases[] = {
      {"free", 0, {1, 2, 4, 1, 2}},
      {"pages per sheet forced by policy", 1u << 3, {1, 2, 4, 2, 4}},
  };
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.Open()) << c.what;
    w.Main()->Nup.wPagesPerSheet = 1;
    w.Main()->Vqpm.dwPolicyFlags |= c.policy;
    std::vector<WORD> seen{Pages(w)};
    for (size_t i = 1; i < c.cycle.size(); ++i) {
      w.tab->OnNupClick();
      seen.push_back(Pages(w));
    }
    EXPECT_EQ(seen, c.cycle) << c.what;
    // More than one page a sheet is marked in the setup record; the scale
    // goes back to 100 %; the turned-sheet bit follows the count.
    EXPECT_EQ((w.pd.setup.wTpdlOptions & (1u << 15)) != 0, Pages(w) != 1) << c.what;
    EXPECT_EQ(w.Main()->Scale.wScalePercent, 100) << c.what;
    EXPECT_EQ((w.Main()->Nup.dwFlags & (1u << 3)) != 0, Pages(w) == 2) << c.what;
  }
}

TEST(QuickPrintActions, ARefusedClickChangesNothing) {
  struct Case {
    const char* what;
    void (*set)(World&);
    void (*click)(CControlSetQuickPrint&);
  };
  const Case cases[] = {
      {"no write permission", [](World& w) { w.pd.bWrite = false; },
       [](CControlSetQuickPrint& t) { t.OnNupClick(); }},
      {"pages per sheet above 4", [](World& w) { w.Main()->Nup.wPagesPerSheet = 6; },
       [](CControlSetQuickPrint& t) { t.OnNupClick(); }},
      {"booklet on", [](World& w) { w.Main()->Booklet.wFlags |= 1; },
       [](CControlSetQuickPrint& t) { t.OnDuplexClick(FALSE); }},
      {"duplex locked while off", [](World& w) {
         w.Main()->Duplex.wFlags = 1u << 3;
         w.pd.Locks() |= (1u << 14) | (1u << 20);
       }, [](CControlSetQuickPrint& t) { t.OnDuplexClick(FALSE); }},
      {"monochrome forced", [](World& w) { w.Main()->Vqpm.dwPolicyFlags |= 1u << 1; },
       [](CControlSetQuickPrint& t) { t.OnQualityClick(); }},
      {"LeanPrint locked", [](World& w) { w.pd.Locks() |= 1u << 19; },
       [](CControlSetQuickPrint& t) { t.OnLeanPrintClick(); }},
      {"staple not ready", [](World&) {}, [](CControlSetQuickPrint& t) { t.OnStapleClick(); }},
      {"punch not ready", [](World&) {}, [](CControlSetQuickPrint& t) { t.OnPunchClick(); }},
  };
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.Open()) << c.what;
    c.set(w);
    const std::vector<BYTE> before(reinterpret_cast<BYTE*>(w.Dev()),
                                   reinterpret_cast<BYTE*>(w.Dev()) + w.Dev()->dmSize + w.Dev()->dmDriverExtra);
    c.click(*w.tab);
    const std::vector<BYTE> after(reinterpret_cast<BYTE*>(w.Dev()),
                                  reinterpret_cast<BYTE*>(w.Dev()) + w.Dev()->dmSize + w.Dev()->dmDriverExtra);
    EXPECT_EQ(before, after) << c.what;
  }
  // The duplex lock lets the command handler's second click through.
  World w;
  ASSERT_TRUE(w.Open());
  w.Main()->Duplex.wFlags = 1u << 3;
  w.pd.Locks() |= (1u << 14) | (1u << 20);
  w.tab->OnDuplexClick(TRUE);
  EXPECT_EQ(w.Main()->Duplex.wFlags & 1, 1);
}

TEST(QuickPrintActions, ColourCyclesByTheModesTheModelHas) {
  struct Case {
    const char* what;
    bool grey, combination;
    std::vector<WORD> cycle;
  };
  const Case cases[] = {
      {"colour and monochrome only", false, false, {0, 2, 0}},
      {"with grey", true, false, {0, 4, 2, 0}},
      {"with grey and colour combination", true, true, {0, 4, 2, 5, 0}},
  };
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.Open()) << c.what;
    w.pd.SetHeaderBit(214, 12, c.grey);
    w.pd.SetHeaderBit(214, 29, c.combination);
    w.pd.setup.bPdlId = 0;
    w.Main()->Color.wColorMode = 0;
    std::vector<WORD> seen{0};
    for (size_t i = 1; i < c.cycle.size(); ++i) {
      w.tab->OnQualityClick();
      seen.push_back(w.Main()->Color.wColorMode & 7);
      if (seen.back() == 4) {
        EXPECT_NE(w.Main()->dwFlags & (1u << 30), 0u) << c.what << ": greys printed with black";
        EXPECT_EQ(w.Main()->Graphics.wFlags & 1u, 0u) << c.what;
      } else if (c.grey) {
        EXPECT_EQ(w.Main()->dwFlags & (1u << 30), 0u) << c.what;
      }
    }
    EXPECT_EQ(seen, c.cycle) << c.what;
  }
}

TEST(QuickPrintActions, DuplexCyclesOnTheDuplexOrTheManualBit) {
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.Main()->Duplex.wFlags = 1u << 3;
    w.Main()->Duplex.wDuplex = 1;
    std::vector<std::pair<WORD, SHORT>> seen;
    for (int i = 0; i < 3; ++i) {
      w.tab->OnDuplexClick(FALSE);
      seen.emplace_back(static_cast<WORD>((w.Main()->Duplex.wFlags & 1) ? (w.Main()->Duplex.wDuplex & 0x3FFF) : 1),
                        w.Dev()->dmDuplex);
    }
    const std::vector<std::pair<WORD, SHORT>> expected{{2, 2}, {3, 3}, {1, 1}};
    EXPECT_EQ(seen, expected);
  }
  {
    // A manual-duplex model: bit 1 steps, bit 0 stays clear.
    World w;
    ASSERT_TRUE(w.Open());
    w.pd.SetHeaderBit(198, 9, true);
    w.Main()->Duplex.wFlags = 1u << 3;
    std::vector<WORD> flags, modes;
    for (int i = 0; i < 3; ++i) {
      // The fixture's duplex rules know no manual duplex: the test keeps
      // duplex available.
      w.Main()->Duplex.wFlags |= 1u << 3;
      w.tab->OnDuplexClick(FALSE);
      flags.push_back(w.Main()->Duplex.wFlags & 3);
      modes.push_back(w.Main()->Duplex.wDuplex & 0x3FFF);
    }
    EXPECT_EQ(flags, (std::vector<WORD>{2, 2, 0}));
    EXPECT_EQ(modes, (std::vector<WORD>{2, 3, 1}));
  }
}

TEST(QuickPrintActions, DuplexSwitchesAPosterOff) {
  World w;
  ASSERT_TRUE(w.Open());
  std::vector<BYTE> bytes(kPosterBlockSize, 0);
  auto* h = reinterpret_cast<PrivateBlockHeader*>(bytes.data());
  h->dwSignature = kPrivateBlockSignature;
  h->wMainID = kPosterBlock;
  h->wVersion = 346;
  h->dwSize = kPosterBlockSize;
  const DWORD twoByTwo = 0x00020002;
  std::memcpy(bytes.data() + 28, &twoByTwo, 4);
  ASSERT_TRUE(w.pd.PutPrivateBlock(h, w.Dev()));
  w.tab->DevModeChanged(&w.pd);
  w.Main()->dwFlags |= 1u << 28;
  w.Main()->Duplex.wFlags = 1u << 3;
  w.tab->OnDuplexClick(FALSE);
  auto* poster = reinterpret_cast<PosterBlock*>(w.pd.FindPrivateBlock(kPosterBlock, 0));
  ASSERT_NE(poster, nullptr);
  EXPECT_EQ(w.Main()->Duplex.wFlags & 1, 1);
  EXPECT_EQ(poster->dwTiling, kPosterNoTiling);
  EXPECT_EQ(w.Main()->dwFlags & (1u << 28), 0u);
}

TEST(QuickPrintActions, OrientationCyclesThroughTheRotatedStatesUnlessTheFeedEdgeIsOn) {
  struct Case {
    const char* what;
    WORD feedEdge;
    std::vector<std::pair<SHORT, bool>> cycle;
  };
  const Case cases[] = {
      {"free", 0, {{1, false}, {2, false}, {1, true}, {2, true}, {1, false}}},
      {"feed edge on: portrait and landscape swap", 1u << 9, {{1, false}, {2, false}, {1, false}}},
  };
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.Open()) << c.what;
    w.Dev()->dmOrientation = DMORIENT_PORTRAIT;
    w.Main()->dwFlags &= ~(1u << 2);
    w.Main()->wFeedingEdge = c.feedEdge;
    std::vector<std::pair<SHORT, bool>> seen{{w.Dev()->dmOrientation, false}};
    for (size_t i = 1; i < c.cycle.size(); ++i) {
      w.tab->OnOrientationClick();
      seen.emplace_back(w.Dev()->dmOrientation, (w.Main()->dwFlags & (1u << 2)) != 0);
    }
    EXPECT_EQ(seen, c.cycle) << c.what;
    EXPECT_GE(w.Main()->wFitScale, 20) << c.what << ": the stored fit scale";
  }
}

// Each tile's change against its setter, on copies of the same DEVMODE.
TEST(QuickPrintActions, TileChangesGiveTheSettersBytes) {
  const Field orientation[] = {{"dmOrientation", true, offsetof(DEVMODEW, dmOrientation), 2, 0},
                               {"+16 bit 2 rotated", false, 16, 4, 1u << 2}};
  const Field duplex[] = {{"dmDuplex", true, offsetof(DEVMODEW, dmDuplex), 2, 0},
                          {"+64 bit 0 duplex on", false, 64, 2, 1},
                          {"+64 bit 3 available", false, 64, 2, 1u << 3}};
  const Field duplexMode[] = {{"+66 mode", false, 66, 2, 0x3FFF}};
  const Field nup[] = {{"+500 pages per sheet", false, 500, 2, 0}, {"+504 bit 3 turned", false, 504, 4, 1u << 3}};
  const Field collate[] = {{"+16 bit 7 collate", false, 16, 4, 1u << 7},
                           {"+16 bit 3 reverse", false, 16, 4, 1u << 3},
                           {"dmCollate", true, offsetof(DEVMODEW, dmCollate), 2, 0}};
  const Field colour[] = {{"+408 colour mode", false, 408, 2, 7},
                          {"+16 bit 30 greys", false, 16, 4, 1u << 30},
                          {"+648 bit 0 text black", false, 648, 2, 1}};
  const Field staple[] = {{"+404 output bin", false, 404, 2, 0}, {"+430 staple word", false, 430, 2, 0x3FF}};
  const Field punch[] = {{"+404 output bin", false, 404, 2, 0}, {"+432 punch word", false, 432, 2, 0}};
  const Field lean[] = {{"+16 bits 20-23 LeanPrint level", false, 16, 4, 0xFu << 20},
                        {"+550 LeanPrint level copy", false, 550, 1, 0}};
  using qptest::kMonoModel;
  struct Case {
    const char* what;
    int clicks;
    void (*click)(CControlSetQuickPrint&);
    void (*set)(CDriverControl&);
    std::vector<Field> fields;
    int tile;
    const char* model = qptest::kColourModel;
    void (*install)(World&) = nullptr;  // the model's changes, before the page opens
    void (*start)(World&) = nullptr;  // the case's own starting state, after the page opened
  };
  // The job at the finisher tray with the finishing trays chosen for the
  // second paper source; stapling at position 2 and punching at code 5, both
  // off, with the tray's capability bits as choosing the tray leaves them.
  auto finishing = [](World& w) {
    w.Main()->Paper.wSourceIdx = 1;
    w.tab->ChooseFinishingTrays(0);
    w.Main()->wOutputBin = 2;
    w.Main()->Booklet.wFlags = 0;
    w.Main()->Staple.wStaple = (1u << 8) | 2;
    w.Main()->Punch.wPunch = (1u << 14) | 5;
  };
  auto fromAutomatic = [](World& w) {
    w.Main()->Paper.wSourceIdx = 1;
    w.tab->ChooseFinishingTrays(0);
    w.Main()->wOutputBin = 0;
    w.Main()->Punch.wPunch = 5;
  };
  // LeanPrint offered: a PDL of the LeanPrint class printing in black and
  // white, level 2 remembered.
  auto leanPrint = [](World& w) {
    w.pd.setup.bPdlId = 3;
    w.Main()->Color.wColorMode = 2;
    w.Main()->wLeanPrintRestoreLevel = 2;
  };
  const Case cases[] = {
      {"landscape", 1, [](CControlSetQuickPrint& t) { t.OnOrientationClick(); },
       [](CDriverControl& d) { d.SetOrientation(2); d.SetRotated(0); }, {orientation[0], orientation[1]}, kQpOrientation},
      {"portrait rotated", 2, [](CControlSetQuickPrint& t) { t.OnOrientationClick(); },
       [](CDriverControl& d) { d.SetOrientation(1); d.SetRotated(1); }, {orientation[0], orientation[1]}, kQpOrientation},
      {"landscape rotated", 3, [](CControlSetQuickPrint& t) { t.OnOrientationClick(); },
       [](CDriverControl& d) { d.SetOrientation(2); d.SetRotated(1); }, {orientation[0], orientation[1]}, kQpOrientation},
      {"long edge", 1, [](CControlSetQuickPrint& t) { t.OnDuplexClick(FALSE); },
       [](CDriverControl& d) { d.SetDuplex(2); }, {duplex[0], duplex[1], duplex[2], duplexMode[0]}, kQpDuplex},
      {"short edge", 2, [](CControlSetQuickPrint& t) { t.OnDuplexClick(FALSE); },
       [](CDriverControl& d) { d.SetDuplex(3); }, {duplex[0], duplex[1], duplex[2], duplexMode[0]}, kQpDuplex},
      // Off: the setter keeps mode 2 in the mode word, the tile's cycle
      // writes 1 (both read as off); the other fields agree.
      {"off again", 3, [](CControlSetQuickPrint& t) { t.OnDuplexClick(FALSE); },
       [](CDriverControl& d) { d.SetDuplex(1); }, {duplex[0], duplex[1], duplex[2]}, kQpDuplex},
      {"two pages a sheet", 1, [](CControlSetQuickPrint& t) { t.OnNupClick(); },
       [](CDriverControl& d) { d.SetNUP(2, FALSE, 0); }, {nup[0], nup[1]}, kQpNup},
      {"four pages a sheet", 2, [](CControlSetQuickPrint& t) { t.OnNupClick(); },
       [](CDriverControl& d) { d.SetNUP(4, FALSE, 0); }, {nup[0], nup[1]}, kQpNup},
      {"collated", 1, [](CControlSetQuickPrint& t) { t.OnCollateClick(); },
       [](CDriverControl& d) { d.SetFinish(TRUE, 0, FALSE); }, {collate[0], collate[1], collate[2]}, kQpCollate},
      {"grey", 1, [](CControlSetQuickPrint& t) { t.OnQualityClick(); },
       [](CDriverControl& d) { d.SetColorMode(4, 0); }, {colour[0], colour[1], colour[2]}, kQpQuality},
      {"monochrome", 2, [](CControlSetQuickPrint& t) { t.OnQualityClick(); },
       [](CDriverControl& d) { d.SetColorMode(2, 0); }, {colour[0], colour[1]}, kQpQuality},
      {"LeanPrint on", 1, [](CControlSetQuickPrint& t) { t.OnLeanPrintClick(); },
       [](CDriverControl& d) { EXPECT_TRUE(SetCustomLevel(d, 2)); }, {lean[0], lean[1]}, kQpLeanPrint,
       qptest::kColourModel, nullptr, leanPrint},
      {"LeanPrint off again", 2, [](CControlSetQuickPrint& t) { t.OnLeanPrintClick(); },
       [](CDriverControl& d) { EXPECT_TRUE(SetCustomLevel(d, 0)); }, {lean[0], lean[1]}, kQpLeanPrint,
       qptest::kColourModel, nullptr, leanPrint},
      {"stapled", 1, [](CControlSetQuickPrint& t) { t.OnStapleClick(); },
       [](CDriverControl& d) { EXPECT_TRUE(d.SetStaple(TRUE, 2)); }, {staple[0], staple[1]}, kQpStaple,
       qptest::kColourModel, InstallFinisher, finishing},
      {"punched", 1, [](CControlSetQuickPrint& t) { t.OnPunchClick(); },
       [](CDriverControl& d) { EXPECT_TRUE(d.SetPunch(TRUE, 5)); }, {punch[0], punch[1]}, kQpPunch,
       qptest::kColourModel, InstallFinisher, finishing},
      // From "automatic" both move the job to the punch tray, with its
      // capability bit.
      {"punched from automatic", 1, [](CControlSetQuickPrint& t) { t.OnPunchClick(); },
       [](CDriverControl& d) { EXPECT_TRUE(d.SetPunch(TRUE, 5)); }, {punch[0], punch[1]}, kQpPunch,
       qptest::kColourModel, InstallFinisherBehindTheFirstTray, fromAutomatic},
      // The monochrome model: no colour, duplex unit not installed, one
      // plain output bin.
      {"mono: landscape", 1, [](CControlSetQuickPrint& t) { t.OnOrientationClick(); },
       [](CDriverControl& d) { d.SetOrientation(2); d.SetRotated(0); }, {orientation[0], orientation[1]},
       kQpOrientation, kMonoModel},
      {"mono: portrait rotated", 2, [](CControlSetQuickPrint& t) { t.OnOrientationClick(); },
       [](CDriverControl& d) { d.SetOrientation(1); d.SetRotated(1); }, {orientation[0], orientation[1]},
       kQpOrientation, kMonoModel},
      {"mono: two pages a sheet", 1, [](CControlSetQuickPrint& t) { t.OnNupClick(); },
       [](CDriverControl& d) { d.SetNUP(2, FALSE, 0); }, {nup[0], nup[1]}, kQpNup, kMonoModel},
      {"mono: collated", 1, [](CControlSetQuickPrint& t) { t.OnCollateClick(); },
       [](CDriverControl& d) { d.SetFinish(TRUE, 0, FALSE); }, {collate[0], collate[1], collate[2]}, kQpCollate,
       kMonoModel},
      {"mono: LeanPrint on", 1, [](CControlSetQuickPrint& t) { t.OnLeanPrintClick(); },
       [](CDriverControl& d) { EXPECT_TRUE(SetCustomLevel(d, 2)); }, {lean[0], lean[1]}, kQpLeanPrint, kMonoModel,
       nullptr, leanPrint},
  };

  auto prepare = [](World& w) {
    w.Dev()->dmOrientation = DMORIENT_PORTRAIT;
    w.Main()->dwFlags &= ~((1u << 2) | (1u << 30) | (1u << 3) | (1u << 7) | (1u << 15));
    w.Dev()->dmCollate = DMCOLLATE_FALSE;
    w.Main()->Duplex.wFlags = 1u << 3;
    w.Main()->Duplex.wDuplex = 1;
    w.Dev()->dmDuplex = 1;
    w.Main()->Nup.wPagesPerSheet = 1;
    w.Main()->Nup.dwFlags = 0;
    w.Main()->Color.wColorMode = 0;
    w.pd.SetHeaderBit(214, 12, true);
  };
  for (const Case& c : cases) {
    World tile(c.model), setter(c.model);
    if (c.install) {
      c.install(tile);
      c.install(setter);
    }
    ASSERT_TRUE(tile.Open()) << c.what;
    ASSERT_TRUE(setter.Open()) << c.what;
    for (World* w : {&tile, &setter}) {
      prepare(*w);
      if (c.start) c.start(*w);
    }
    for (int i = 0; i < c.clicks; ++i) c.click(*tile.tab);
    ASSERT_TRUE(tile.tab->DeActivate(0)) << c.what;
    // A row's single click is taken, not refused: the fields moved.
    if (c.clicks == 1) {
      EXPECT_NE(Mismatches(tile, setter, c.fields), "") << c.what << ": the click changed nothing";
    }
    {
      Interface api(setter, c.model);
      // A driver of version 6.3 or later (the grey mode's rules).
      DriverControlTestAccess::Attach(api.dc, reinterpret_cast<HANDLE>(1), "Quick Print Test Printer");
      DriverControlTestAccess::DriverFileVersion(api.dc) = ~0ull;
      c.set(api.dc);
    }
    EXPECT_EQ(Mismatches(tile, setter, c.fields), "") << c.what;
    // The value set through the interface shows on the tile as the click's.
    EXPECT_EQ(setter.tab->TileLookOf(c.tile).nPicture, tile.tab->TileLookOf(c.tile).nPicture) << c.what;
    EXPECT_EQ(setter.tab->TileLookOf(c.tile).nDots, tile.tab->TileLookOf(c.tile).nDots) << c.what;
  }
}

// The Staple and Punch tiles with the finisher tray installed: the job
// moves to the default tray, with that tray's capability bit.
struct FinisherWorld {
  World w;
  FinisherWorld() { InstallFinisher(w); }
};

TEST(QuickPrintActions, StapleAndPunchMoveTheJobToTheirTrayWithItsCapabilityBit) {
  {
    FinisherWorld f;
    World& w = f.w;
    ASSERT_TRUE(w.Open());
    w.Main()->Paper.wSourceIdx = 1;
    w.tab->ChooseFinishingTrays(0);
    ASSERT_EQ(w.tab->StapleTray(), 2);
    w.Main()->wOutputBin = 2;
    w.Main()->Staple.wStaple = 1;  // off, position 1
    w.Main()->Booklet.wFlags = 0;
    w.tab->OnStapleClick();
    EXPECT_EQ(w.Main()->Staple.wStaple & (1u << 9), 1u << 9) << "staple on";
    EXPECT_EQ(w.Main()->wOutputBin, 2);
    EXPECT_EQ(w.Main()->Staple.wStaple & (1u << 8), 1u << 8) << "the tray's staple capability";
    EXPECT_EQ(w.Main()->Staple.wStaple & 0xFF, 2) << "position 1 is the booklet's: 2 without booklet";
  }
  {
    // With the job at "automatic" the punch rules look at the first tray's
    // unit; here that tray leads to the finisher but is not among the
    // installed trays, so the default punch tray is the finisher tray.
    World w;
    InstallFinisherBehindTheFirstTray(w);
    ASSERT_TRUE(w.Open());
    w.Main()->Paper.wSourceIdx = 1;
    w.tab->ChooseFinishingTrays(0);
    ASSERT_FALSE(w.tab->IsTrayInstalled(0));
    ASSERT_EQ(w.tab->PunchTray(), 2);
    w.Main()->wOutputBin = 0;
    w.Main()->Punch.wPunch = 0;
    w.tab->OnPunchClick();
    EXPECT_EQ(w.Main()->Punch.wPunch & (1u << 15), 1u << 15) << "punch on";
    EXPECT_EQ(w.Main()->wOutputBin, 2) << "the default punch tray";
    EXPECT_EQ(w.Main()->Punch.wPunch & (1u << 14), 1u << 14) << "the tray's punch capability";
  }
}

}  // namespace
