// The Quick Print page's output trays and finishers: which trays staple or
// punch, the trays chosen for saddle stitching, stapling and punching, what
// the chosen tray writes into pdMain, and the plug-ins' tray query.
//
// The colour model's four output trays and two finisher records are set
// field by field so that each case shows the rule it is about: tray record
// words +12 (code), +14 (kind), +16 (finisher), +18 (sub-kind) and byte +20
// (no stapling); finisher bytes +13 (staples), +19 (saddle stitch) and
// words +16 (punch kind), +20 (delivery).
#include <cstring>

#include "qp_fixture.h"

namespace {

using qptest::World;

void PutWord(ModelDataRecord* r, size_t offset, WORD v) { std::memcpy(reinterpret_cast<BYTE*>(r) + offset, &v, 2); }
void PutByte(ModelDataRecord* r, size_t offset, BYTE v) { reinterpret_cast<BYTE*>(r)[offset] = v; }

struct Tray {
  WORD code, kind, finisher, subKind;
  BYTE noStaple;
};
struct Finisher {
  BYTE staples, saddle;
  WORD punch, delivery;
};

// The tab of a world whose trays and finishers are as given; bits of
// installed are the installed trays (through the model's entry codes, the
// setup's option mask chooses them: 0 trays 0 and 1, 2 trays 0 to 2, 6 all).
struct TrayWorld {
  World w;
  CControlSetQuickPrint* tab = nullptr;
  explicit TrayWorld(const Tray (&trays)[4], const Finisher& f, DWORD dwOptions, WORD wPunchUnit) {
    if (!w.Make()) return;
    for (WORD i = 0; i < 4; ++i) {
      ModelDataRecord* r = w.pd.GetMDRecord(6, i);
      if (!r) return;
      PutWord(r, 12, trays[i].code);
      PutWord(r, 14, trays[i].kind);
      PutWord(r, 16, trays[i].finisher);
      PutWord(r, 18, trays[i].subKind);
      PutByte(r, 20, trays[i].noStaple);
    }
    ModelDataRecord* fr = w.pd.GetMDRecord(16, 1);
    if (!fr) return;
    PutByte(fr, 13, f.staples);
    PutByte(fr, 19, f.saddle);
    PutWord(fr, 16, f.punch);
    PutWord(fr, 20, f.delivery);
    // The paper size allows stapling (bytes +44 and +56 of its record) and
    // the paper source feeds for it (byte +45).
    ModelDataRecord* size = w.pd.GetMDRecord(3, 0);
    if (!size) return;
    PutByte(size, 44, 1);
    PutByte(size, 56, 1);
    w.pd.setup.dwInstalledOptions = dwOptions;
    tab = w.tab;
    tab->DevModeChanged(&w.pd);
    w.Main()->Paper.wSourceIdx = 1;
    w.Main()->Paper.wDestPaperSizeIdx = 0;
    EXPECT_TRUE(tab->LoadOutputTrayTable());
    EXPECT_TRUE(tab->LoadFinisherTable());
    // Loading the finishers may give the setup its finisher type: the
    // test's punch unit comes after.
    w.pd.setup.wFinisherType = wPunchUnit;
  }
  PDMAIN& M() { return *w.Main(); }
};

constexpr Finisher kStapleAndPunch{1, 0, 3, 1};
constexpr Tray kPlainTrays[4] = {{1501, 257, 0, 1, 0}, {1502, 258, 0, 1, 0}, {1503, 259, 1, 1, 0}, {1504, 260, 0, 1, 0}};

TEST(QuickPrintTrays, StaplingAndPunchingOnSomeAndOnInstalledTrays) {
  struct Row {
    const char* what;
    DWORD options;
    WORD punchUnit;
    bool some, installedStaples, installedPunches;
  };
  const Row rows[] = {
      {"finisher tray not installed", 0, 3, true, false, false},
      {"finisher tray installed", 2, 3, true, true, true},
      {"installed, no punch unit in the setup", 2, 0, true, true, false},
  };
  for (const Row& r : rows) {
    TrayWorld t(kPlainTrays, kStapleAndPunch, r.options, r.punchUnit);
    ASSERT_NE(t.tab, nullptr) << r.what;
    EXPECT_EQ(t.tab->IsTrayInstalled(2), r.installedStaples) << r.what;
    EXPECT_EQ(t.tab->AnyTrayStaples(), r.some) << r.what;
    EXPECT_EQ(t.tab->AnyInstalledTrayStaples(), r.installedStaples) << r.what;
    EXPECT_EQ(t.tab->AnyInstalledTrayPunches(), r.installedPunches) << r.what;
  }
  // The model's punch flag is header word 190 bit 11.
  TrayWorld t(kPlainTrays, kStapleAndPunch, 0, 3);
  t.w.pd.SetHeaderBit(190, 11, true);
  EXPECT_TRUE(t.tab->IsPunchModel());
  t.w.pd.SetHeaderBit(190, 11, false);
  EXPECT_FALSE(t.tab->IsPunchModel());
}

TEST(QuickPrintTrays, TheStapleAndPunchTraysAreChosenWithoutMovingTheJob) {
  // Two installed trays, the second with the stapling and punching
  // finisher: both trays are the second, the document keeps "automatic".
  const Tray trays[4] = {{1501, 257, 0, 1, 0}, {1502, 258, 1, 1, 0}, {1503, 259, 0, 1, 0}, {1504, 260, 0, 1, 0}};
  TrayWorld t(trays, kStapleAndPunch, 0, 3);
  ASSERT_NE(t.tab, nullptr);
  t.M().wOutputBin = 0;
  t.M().Punch.wPunch = 0x8000 | 2;
  t.tab->ChooseFinishingTrays(0);
  EXPECT_EQ(t.tab->StapleTray(), 1);
  EXPECT_EQ(t.tab->PunchTray(), 1);
  EXPECT_EQ(t.M().wOutputBin, 0);
  EXPECT_EQ(t.M().Punch.wPunch, 0x8000 | 2) << "an installed tray punches: punching stays on";

  // Without a punch unit in the setup no installed tray punches: punching
  // goes off even though it was on.
  t.w.pd.setup.wFinisherType = 0;
  t.tab->ChooseFinishingTrays(0);
  EXPECT_EQ(t.M().Punch.wPunch & 0x8000, 0);
  EXPECT_EQ(t.M().Punch.wPunch & 0x3FFF, 2) << "the punch kind is kept";

  // With the skip flag only the kept answers are made again.
  t.M().Punch.wPunch = 0x8000;
  t.tab->ChooseFinishingTrays(1);
  EXPECT_EQ(t.M().Punch.wPunch, 0x8000);
}

TEST(QuickPrintTrays, BookletSaddleSearchOnAModelOfClassFourStopsAtThePreferredCode) {
  // Booklet on, model class 4, three saddle-stitching trays where stapling
  // is allowed; the second (tray 2) has code 649: the search ends there and
  // the job keeps that tray, which is then applied.
  const Tray trays[4] = {{1501, 257, 0, 1, 0}, {1502, 258, 1, 1, 0}, {649, 259, 1, 2, 0}, {1504, 260, 1, 1, 0}};
  TrayWorld t(trays, Finisher{1, 1, 0, 0}, 6, 0);
  ASSERT_NE(t.tab, nullptr);
  WORD cls = 4;
  std::memcpy(reinterpret_cast<BYTE*>(t.w.pd.GetModelHeader()) + 184, &cls, 2);
  t.M().Booklet.wFlags |= 1;
  t.M().wOutputBin = 2;
  ASSERT_TRUE(t.tab->IsStapleAllowedOnCurrentTray()) << "the fixture allows stapling at these trays";
  t.M().wOutputBin = 0;
  t.tab->ChooseFinishingTrays(0);
  EXPECT_EQ(t.tab->StapleTray(), 2);
  EXPECT_EQ(t.M().wOutputBin, 2);
  // Applied: a tray without finisher record delivery... tray 2 has a
  // finisher whose delivery word is 0 (bit 12 clear) and a kind (bit 19
  // clear).
  EXPECT_EQ(t.M().dwFlags & (1u << 12), 0u);
  EXPECT_EQ(t.M().dwFlags & (1u << 19), 0u);
}

// On a model that collates by rotation (header +198 bit 29), with rotated
// collation possible, an installed tray of one of the rotating kinds takes
// the job back to automatic after the trays are chosen: no tray is applied.
TEST(QuickPrintTrays, ARotatingTrayTakesTheChosenTrayBackToAutomatic) {
  struct Row {
    const char* what;
    bool modelRotates, rotateCollate;
    WORD kind, subKind;  // the first tray's
    DWORD options;       // installed trays: 6 all, 0 trays 0 and 1
    WORD outputBin;      // after the choice
  };
  const Row rows[] = {
      {"kind 1, sub-kind 1", true, true, 1, 1, 6, 0},
      {"kind 0, sub-kind 0", true, true, 0, 0, 6, 0},
      {"kind 20, sub-kind 1", true, true, 20, 1, 6, 0},
      {"kind 45, sub-kind 2", true, true, 45, 2, 6, 0},
      {"kind 46, sub-kind 1", true, true, 46, 1, 6, 0},
      {"kind 45, sub-kind 1 is no rotating tray", true, true, 45, 1, 6, 2},
      {"kind 20, sub-kind 2 is no rotating tray", true, true, 20, 2, 6, 2},
      {"the model does not rotate", false, true, 1, 1, 6, 2},
      {"rotated collation not possible", true, false, 1, 1, 6, 2},
  };
  for (const Row& r : rows) {
    // As in the booklet search: the saddle-stitching tray 2 with code 649
    // is chosen and kept as the job's tray.
    const Tray trays[4] = {{1501, r.kind, 0, r.subKind, 0}, {1502, 258, 1, 1, 0}, {649, 259, 1, 2, 0},
                           {1504, 260, 1, 1, 0}};
    TrayWorld t(trays, Finisher{1, 1, 0, 0}, r.options, 0);
    ASSERT_NE(t.tab, nullptr) << r.what;
    WORD cls = 4;
    std::memcpy(reinterpret_cast<BYTE*>(t.w.pd.GetModelHeader()) + 184, &cls, 2);
    t.w.pd.SetHeaderBit(198, 29, r.modelRotates);
    // Rotated collation needs the job collated, storage in the device (the
    // hard disk's device flag) and a paper size fed both ways (the model's
    // mask of such sizes at +270: the first size).
    t.M().dwFlags |= 1u << 7;
    t.w.pd.SetHeaderBit(270, 0, true);
    if (r.rotateCollate) t.w.pd.setup.dwOptionFlags |= 1u << 1;
    else t.w.pd.setup.dwOptionFlags &= ~((1u << 1) | (1u << 2) | (1u << 21));
    ASSERT_EQ(t.tab->IsRotateCollateAvailable(), r.rotateCollate) << r.what << ": the fixture";
    t.M().Booklet.wFlags |= 1;
    t.M().wOutputBin = 0;
    t.M().dwFlags |= 1u << 12;  // left by an earlier tray: cleared only when a tray is applied
    t.tab->ChooseFinishingTrays(0);
    EXPECT_EQ(t.M().wOutputBin, r.outputBin) << r.what;
    EXPECT_EQ((t.M().dwFlags & (1u << 12)) != 0, r.outputBin == 0) << r.what << ": the tray applied or not";
  }
}

TEST(QuickPrintTrays, TheChosenTraysDeliveryAndKindReachTheDocumentFlags) {
  struct Row {
    const char* what;
    Tray tray;
    WORD delivery;
    bool bit12, bit19;
  };
  const Row rows[] = {
      {"no finisher, sub-kind 2", {1503, 7, 0, 2, 0}, 0, true, false},
      {"no finisher, sub-kind 1", {1503, 7, 0, 1, 0}, 2, false, false},
      {"finisher delivering by its unit", {1503, 7, 1, 1, 0}, 2, true, false},
      {"finisher with plain delivery", {1503, 7, 1, 2, 0}, 1, false, false},
      {"kind and sub-kind 0", {1503, 0, 0, 0, 0}, 0, false, true},
  };
  for (const Row& r : rows) {
    const Tray trays[4] = {kPlainTrays[0], kPlainTrays[1], r.tray, kPlainTrays[3]};
    TrayWorld t(trays, Finisher{1, 0, 0, r.delivery}, 2, 0);
    ASSERT_NE(t.tab, nullptr) << r.what;
    t.M().dwFlags = r.bit12 ? 0 : (1u << 12) | (r.bit19 ? 0 : (1u << 19));
    t.tab->SetChosenTray(2);
    t.tab->ApplyOutputTray();
    EXPECT_EQ((t.M().dwFlags & (1u << 12)) != 0, r.bit12) << r.what;
    EXPECT_EQ((t.M().dwFlags & (1u << 19)) != 0, r.bit19) << r.what;
  }
}

TEST(QuickPrintTrays, StaplingOnTheCurrentTrayFollowsTheJob) {
  const Tray trays[4] = {{1501, 257, 0, 1, 0}, {1502, 258, 1, 1, 0}, {1503, 259, 1, 1, 1}, {1504, 260, 0, 1, 0}};
  struct Row {
    const char* what;
    void (*change)(PDMAIN&);
    bool allowed;
  };
  const Row rows[] = {
      {"tray with the stapling finisher", [](PDMAIN& m) { m.wOutputBin = 1; }, true},
      {"tray that cannot staple", [](PDMAIN& m) { m.wOutputBin = 2; }, false},
      {"tray without finisher", [](PDMAIN& m) { m.wOutputBin = 3; }, false},
      {"rotated collation", [](PDMAIN& m) { m.wOutputBin = 1; m.dwFlags |= 1u << 6; }, false},
      {"separator sheets", [](PDMAIN& m) { m.wOutputBin = 1; m.dwSeparator |= 1; }, false},
      {"offset separation in groups", [](PDMAIN& m) { m.wOutputBin = 1; m.dwFlags |= (1u << 10) | (1u << 11); }, false},
      {"offset separation alone", [](PDMAIN& m) { m.wOutputBin = 1; m.dwFlags |= 1u << 10; }, true},
      {"bi-fold", [](PDMAIN& m) { m.wOutputBin = 1; m.Fold.dwFold |= 1; }, false},
      {"full bleed", [](PDMAIN& m) { m.wOutputBin = 1; m.wFullBleed |= 1; }, false},
      {"booklet at a finisher that cannot saddle stitch", [](PDMAIN& m) {
         m.wOutputBin = 1;
         m.Booklet.wFlags |= 1;
       }, false},
  };
  for (const Row& r : rows) {
    TrayWorld t(trays, Finisher{1, 0, 0, 0}, 6, 0);
    ASSERT_NE(t.tab, nullptr) << r.what;
    r.change(t.M());
    EXPECT_EQ(t.tab->IsStapleAllowedOnCurrentTray(), r.allowed) << r.what;
  }
}

TEST(QuickPrintTrays, PluginQueryFindsTheFirstInstalledTrayOfAKind) {
  TrayWorld t(kPlainTrays, kStapleAndPunch, 2, 0);
  ASSERT_NE(t.tab, nullptr);
  CApiControlSet* api = t.tab;
  struct Row {
    const char* what;
    DWORD kind;
    INT value, id, result, valueAfter;
  };
  const Row rows[] = {
      {"third installed tray's kind", 5, 259, 1001, 2, 2},
      {"first tray's kind", 5, 257, 1001, 0, 0},
      {"kind of a tray not installed", 5, 260, 1001, -2, 260},
      {"unknown kind", 5, 99, 1001, -2, 99},
      {"other data id", 5, 259, 1000, -2, 259},
      {"other query", 4, 259, 1001, -1, 259},
  };
  for (const Row& r : rows) {
    INT value = r.value;
    EXPECT_EQ(api->GetPluginData(r.kind, &value, r.id), r.result) << r.what;
    EXPECT_EQ(value, r.valueAfter) << r.what;
  }
  EXPECT_EQ(api->GetPluginData(5, nullptr, 1001), -2);
}

}  // namespace
