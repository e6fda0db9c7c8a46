// The booklet settings dialog over a Layout tab on the tab base, on models
// built record by record: which finishing radios a model allows, the three
// sheets-per-set lists, covers, the fold bin (class 3 prefers bin 649), what
// OK stores in pdMain and that Cancel stores nothing.
#include "layout/dialogs/booklet_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/model_header.h"
#include "layout_dialog_fixture.h"
#include "platform/ui_calllog.h"
#include "uifeat/tab_base.h"

namespace {

using namespace zv::uifeat::booklet;

// A bin of the test model: its id, kind, finisher and word +18.
struct Bin {
  WORD id;
  WORD kind;  // 69 leads to a folding tray (34 on classes 3 to 5)
  WORD finisher;
  WORD word18;
};
// A finisher: booklet-finisher flag (+13, which also staples) and folding unit (+19).
struct Finisher {
  bool booklet;
  bool folds;
};

struct Model {
  WORD modelClass = 1;  // header word 184
  WORD largestSet = 3;  // header word 226
  std::vector<Bin> bins;
  std::vector<Finisher> finishers;
  bool biFoldSize = true;  // the paper size can be bi-folded
  bool noHeader = false;
};

void Build(dlgtest::Printer& p, const Model& m) {
  if (!m.noHeader) {
    p.HBits(190, {16});
    p.H<WORD>(184, m.modelClass);
    p.H<WORD>(226, m.largestSet);
    // Device class 3 for the bin kind 34 on the classes 3 to 5.
    if (m.modelClass >= 3 && m.modelClass <= 5) {
      constexpr ModelHeaderBits kClass = model_header::kDeviceClassBits;
      DWORD word = 0;
      std::memcpy(&word, p.image.Bytes().data() + p.header + kClass.offset, 4);
      p.H<DWORD>(kClass.offset, kClass.In(word, m.modelClass));
    }
  }
  const size_t size = p.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
  p.R<WORD>(size, 12, 380);
  p.R<WORD>(size, 16, 9);
  p.R<BYTE>(size, 44, 1);
  p.R<BYTE>(size, 45, 1);
  p.R<WORD>(size, 48, m.biFoldSize ? 1 : 0);
  const size_t type = p.Add(MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE);
  p.R<WORD>(type, 14, 1);
  p.R<BYTE>(type, 16, 1);
  p.R<BYTE>(type, 17, 1);
  p.R<BYTE>(type, 18, 1);
  const size_t source = p.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
  p.R<BYTE>(source, 44, 1);
  p.R<BYTE>(source, 45, 1);
  for (size_t i = 0; i < m.bins.size(); ++i) {
    const size_t bin = p.Add(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i), MD_OUTPUT_BIN_SIZE);
    p.R<WORD>(bin, 12, m.bins[i].id);
    p.R<WORD>(bin, 14, m.bins[i].kind);
    p.R<WORD>(bin, 16, m.bins[i].finisher);
    p.R<WORD>(bin, 18, m.bins[i].word18);
  }
  // Installed-option combination 0 enables every bin.
  const size_t entry = p.Add(MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE);
  p.R<DWORD>(entry, 20, 0xFFu);
  for (size_t i = 0; i < m.finishers.size(); ++i) {
    const size_t unit = p.Add(MD_SECTION_FINISHER, static_cast<WORD>(i), MD_FINISHER_SIZE);
    p.R<BYTE>(unit, 13, m.finishers[i].booklet ? 1 : 0);
    p.R<BYTE>(unit, 19, m.finishers[i].folds ? 1 : 0);
  }
  if (m.noHeader) {
    // No model data at all: the printer data answers no header.
    p.pd.UseDevMode(p.devmode);
    p.sets.SetPrinterData(&p.pd);
    p.sets.SetModuleIndex(1);
    return;
  }
  p.Load();
}

// Bin 0 without finisher, bin 1 to a finisher that staples and folds.
Model FoldingModel() {
  Model m;
  m.bins = {{1, 0, 0, 0}, {20, 69, 1, 2}};
  m.finishers = {{false, false}, {true, true}};
  return m;
}

enum class Click { kNone, kNoFinishing, kSaddle, kBiFold };

struct Case {
  const char* name;
  Model model;
  WORD storedBooklet;  // +68
  WORD storedBin;      // +404
  bool covers;
  std::vector<Click> clicks;
  int chooseCount;  // a list entry by its number, -1 none
  bool imposition;  // click 5247
  bool ok;
  // Expected, in the dialog.
  bool saddleEnabled, biFoldEnabled;
  int checkedRadio;
  std::vector<std::u16string> list;  // the list's texts when the script ends
  bool listEnabled;
  // Expected, in pdMain afterwards.
  WORD booklet;
  WORD bin;
  WORD stapleLowByte;
  bool stapleOn;
  bool flag12;
};

class BookletDialogTest : public testing::Test {};

TEST_F(BookletDialogTest, RadiosListsBinsAndWhatOkStores) {
  Model noFolding;
  noFolding.bins = {{1, 0, 0, 0}, {20, 12, 1, 0}};
  noFolding.finishers = {{false, false}, {true, false}};
  Model noBiFoldSize = FoldingModel();
  noBiFoldSize.biFoldSize = false;
  Model class3 = FoldingModel();
  class3.modelClass = 3;
  class3.bins = {{1, 0, 0, 0}, {20, 34, 1, 0}, {649, 34, 1, 2}, {30, 34, 1, 0}};
  Model noFoldUnitProbe = FoldingModel();  // the fold finisher cannot staple: the probe fails
  noFoldUnitProbe.finishers = {{false, false}, {false, true}};
  const std::u16string all = u"All sheets";
  const WORD finishNone = 1u << 12, finishBiFold = 2u << 12;
  const Case cases[] = {
      // No folding tray: only "no finishing", which OK stores with bin 0.
      {"booklet-no-folding-tray", noFolding, 0, 1, false, {}, -1, false, true, false, false, kNoFinishing,
       {all, u"1", u"2", u"3"}, true, finishNone, 0, 0, false, false},
      // The three lists: 0 to N, without 1, 0 to 5; a chosen count stays
      // when the next list has it.
      {"booklet-no-finishing", FoldingModel(), finishNone, 1, false, {}, 3, false, true, true, true, kNoFinishing,
       {all, u"1", u"2", u"3"}, true, finishNone | (3u << 4), 0, 0, false, false},
      {"booklet-saddle-list", FoldingModel(), finishNone | (1u << 4), 1, false, {Click::kSaddle}, -1, false, true, true,
       true, kSaddleStitch, {all, u"2", u"3"}, true, 0, 1, 1, true, true},
      {"booklet-bi-fold", FoldingModel(), finishNone | (2u << 4), 0, false, {Click::kBiFold}, -1, true, true, false, true,
       kBiFold, {all, u"1", u"2", u"3", u"4", u"5"}, true, finishBiFold | (2u << 4) | (1u << 14), 1, 0, false, false},
      {nullptr, FoldingModel(), finishBiFold | (5u << 4), 0, false, {Click::kNoFinishing}, -1, false, true, false, true,
       kNoFinishing, {all, u"1", u"2", u"3"}, true, finishNone, 0, 0, false, false},
      // Saddle stitch needs a size that can be folded.
      {nullptr, noBiFoldSize, 0, 1, false, {}, -1, false, true, false, false, kNoFinishing, {all, u"1", u"2", u"3"},
       true, finishNone, 0, 0, false, false},
      // Class 3: the bin with id 649 as soon as it passes the probe.
      {nullptr, class3, finishNone, 1, false, {Click::kSaddle}, 2, false, true, true, true, kSaddleStitch,
       {all, u"2", u"3"}, true, 2u << 4, 2, 1, true, true},
      // Bi-fold whose fold bin fails the probe keeps the bin it had.
      {nullptr, noFoldUnitProbe, finishNone, 0, false, {Click::kBiFold}, -1, false, true, false, true, kBiFold,
       {all, u"1", u"2", u"3", u"4", u"5"}, true, finishBiFold, 0, 0, false, false},
      // Covers: the list shows its first entry, disabled; OK stores 0 sheets.
      {"booklet-covers", FoldingModel(), finishNone | (3u << 4), 1, true, {}, -1, false, true, true, true, kNoFinishing,
       {all, u"1", u"2", u"3"}, false, finishNone, 0, 0, false, false},
      // Cancel keeps the word and the bin, covers or not.
      {nullptr, FoldingModel(), finishNone | (3u << 4), 1, true, {Click::kBiFold}, -1, true, false, true, true, kBiFold,
       {all, u"1", u"2", u"3", u"4", u"5"}, false, finishNone | (3u << 4), 1, 0, false, false},
      // The model's tables could not be had: OK writes nothing.
      {nullptr, [] {
         Model m = FoldingModel();
         m.noHeader = true;
         return m;
       }(),
       finishBiFold | (3u << 4), 1, false, {Click::kNoFinishing}, -1, false, true, false, false, kNoFinishing, {all}, true,
       finishBiFold | (3u << 4), 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.name ? c.name : "") << " stored 0x" << std::hex << c.storedBooklet);
    dlgtest::Printer p;
    Build(p, c.model);
    PDMAIN* m = p.Main();
    ASSERT_NE(m, nullptr);
    m->Booklet.wFlags = c.storedBooklet;
    m->wOutputBin = c.storedBin;
    m->dwDeviceCover = c.covers ? 1 : 0;
    CAPIMainControlSet layout(6001, 60001, 1072, 32100);
    layout.SetUIManager(&p.sets);
    ASSERT_EQ(layout.GetMainBlock(), m);

    bool saddleEnabled = false, biFoldEnabled = false, listEnabled = false;
    int checked = 0;
    std::vector<std::u16string> list;
    WORD binDuringProbe = 0xFFFF;
    CBookletSettingsDlg dialog;
    dlgtest::ModalScript script([&](HWND dlg) {
      for (Click k : c.clicks) {
        const int id = k == Click::kNoFinishing ? kNoFinishing : (k == Click::kSaddle ? kSaddleStitch : kBiFold);
        zv::ui::Click(GetDlgItem(dlg, id));
      }
      HWND combo = GetDlgItem(dlg, kCountList);
      if (c.chooseCount >= 0) {
        EXPECT_TRUE(zv::ui::SelectListItem(combo, zv::Utf8ToUtf16(std::to_string(c.chooseCount))));
      }
      if (c.imposition) zv::ui::Click(GetDlgItem(dlg, kImpositionOne));
      saddleEnabled = dlgtest::Enabled(dlg, kSaddleStitch);
      biFoldEnabled = dlgtest::Enabled(dlg, kBiFold);
      listEnabled = dlgtest::Enabled(dlg, kCountList);
      for (int id : {kNoFinishing, kSaddleStitch, kBiFold})
        if (dlgtest::Checked(dlg, id)) checked = id;
      list = zv::ui::ListItems(combo);
      // The fold-bin search puts back the bin that was there.
      const WORD before = p.Main()->wOutputBin;
      dialog.FindFoldOutputBin();
      binDuringProbe = p.Main()->wOutputBin == before ? 0 : 1;
      if (c.name) dlgtest::Snapshot(dlg, c.name);
      zv::ui::Click(GetDlgItem(dlg, c.ok ? IDOK : IDCANCEL));
    });
    const INT_PTR result = dialog.DoModal(script.Owner(), m, &p.sets, &layout);
    ASSERT_TRUE(script.Ran());
    EXPECT_EQ(script.Template(), kTemplate);
    EXPECT_EQ(result, c.ok ? 1 : 0);
    EXPECT_EQ(saddleEnabled, c.saddleEnabled);
    EXPECT_EQ(biFoldEnabled, c.biFoldEnabled);
    EXPECT_EQ(checked, c.checkedRadio);
    EXPECT_EQ(list, c.list);
    EXPECT_EQ(listEnabled, c.listEnabled);
    EXPECT_EQ(binDuringProbe, 0);
    EXPECT_EQ(m->Booklet.wFlags, c.booklet);
    EXPECT_EQ(m->wOutputBin, c.bin);
    EXPECT_EQ(m->Staple.wStaple & 0xFFu, c.stapleLowByte);
    EXPECT_EQ((m->Staple.wStaple & (1u << 9)) != 0, c.stapleOn);
    EXPECT_EQ((m->dwFlags & (1u << 12)) != 0, c.flag12);
  }
}

TEST_F(BookletDialogTest, WithoutATabNothingShowsAndHelpIsTheBigHelpOnly) {
  dlgtest::Printer p;
  Build(p, FoldingModel());
  {
    CBookletSettingsDlg dialog;
    EXPECT_EQ(dialog.DoModal(nullptr, p.Main(), &p.sets, nullptr), 0);
  }
  CAPIMainControlSet layout(6001, 60001, 1072, 32100);
  layout.SetUIManager(&p.sets);
  zv::ui::ClearCallLog();
  dlgtest::ModalScript script([&](HWND dlg) {
    HELPINFO help{};
    help.cbSize = sizeof(help);
    help.iCtrlId = kCountList;
    help.hItemHandle = GetDlgItem(dlg, kCountList);
    SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg), 0);
  });
  CBookletSettingsDlg dialog;
  EXPECT_EQ(dialog.DoModal(script.Owner(), p.Main(), &p.sets, &layout), 0);
  std::vector<std::string> calls;
  for (const auto& call : zv::ui::ReadCallLog())
    if (call.name == "CallBigHelp" || call.name == "CallSmallHelp") calls.push_back(call.name + " " + call.args);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("CallBigHelp"), std::string::npos);
  EXPECT_NE(calls[0].find(", 11710, "), std::string::npos);
}

}  // namespace

namespace {

// A model whose largest set is beyond what the booklet word's 8 bits hold
// offers counts up to 255 only, and the count chosen is stored whole.
TEST(BookletDialogLimits, CountsStopAtWhatTheBookletWordHolds) {
  dlgtest::Printer p;
  Model m = FoldingModel();
  m.largestSet = 300;
  Build(p, m);
  p.Main()->Booklet.wFlags = 1u << 12;
  p.Main()->wOutputBin = 1;
  CAPIMainControlSet layout(6001, 60001, 1072, 32100);
  layout.SetUIManager(&p.sets);
  std::vector<std::u16string> items;
  dlgtest::ModalScript script([&](HWND dlg) {
    HWND combo = GetDlgItem(dlg, kCountList);
    items = zv::ui::ListItems(combo);
    EXPECT_TRUE(zv::ui::SelectListItem(combo, u"255"));
    zv::ui::Click(GetDlgItem(dlg, IDOK));
  });
  CBookletSettingsDlg dialog;
  EXPECT_EQ(dialog.DoModal(script.Owner(), p.Main(), &p.sets, &layout), 1);
  ASSERT_EQ(items.size(), 256u);
  EXPECT_EQ(items.back(), u"255");
  EXPECT_EQ(CountOf(p.Main()->Booklet.wFlags), 255);
  EXPECT_EQ(FinishingOf(p.Main()->Booklet.wFlags), 1);
}

}  // namespace
