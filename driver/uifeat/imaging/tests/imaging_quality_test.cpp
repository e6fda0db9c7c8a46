// The Imaging page's print quality, LeanPrint and gloss: the quality list
// from the PDL's quality record, what each quality writes into pdMain and
// the public DEVMODE, the LeanPrint buttons and level list with their locks,
// the custom quality dialog opened from the list, and gloss.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/color_list_record.h"
#include "imaging_interface.h"
#include "imaging_test_world.h"
#include "modal_script.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"
#include "platform/winuser_metrics.h"

namespace {

using namespace imaging;
using namespace imgtest;

// Resolution records of the four resolution kinds in the model header
// (1200, 600 fine, 600, 300 dpi).
constexpr WORD kCodes[4] = {21, 22, 23, 24};

// Each test gets a model whose quality record, header bits and DEVMODE start from known values.
// The constructor runs before the page exists, so a test changes pd, rec or Main() after building
// the world and before Open(), and the page then reads the changed values.
struct QualityWorld : World {
  // Stays null when the lookup for PDL 0 finds no record; the constructor then skips the record
  // and still sets the header and pdMain.
  MDPdlQualityRecord* rec = nullptr;
  explicit QualityWorld(LONG nQuality = kQualityStandard, const char* pszModel = "ZV-C4535.xml", bool bPanel = false)
      : World(pszModel, bPanel) {
    // The PDL id is held both in the printer setup and in pdMain. Both are set to 0 so that they
    // agree with the record fetched for PDL 0.
    pd.GetPrinterSetup()->bPdlId = 0;
    Main()->wPdlId = 0;
    rec = pd.QualityRecordOf(0);
    if (rec) {
      rec->wSlotCount = 4;
      // One bit per quality kind, bit k for kind k: 15 is 1111b and lists all four, 12 is 1100b
      // and lists kinds 2 and 3.
      rec->wQualityMask = 15;
      rec->wKindMask = 15;
      rec->wDefaultQuality = 1;
      // These are positions in kCodes, not dpi values: 0 leads to code 21, 2 to 23 and 3 to 24.
      // Position 1, 600 fine, is given to none of them.
      rec->wKindHigh = 0;    // 1200 dpi
      rec->wKindProof = 2;   // 600 dpi
      rec->wKindDraft = 3;   // 300 dpi
      rec->wKindCustom = 2;  // 600 dpi
    }
    // Four consecutive words at 40, 42, 44 and 46, in the order of kCodes, so a position in the
    // record and a position here mean the same resolution.
    for (DWORD i = 0; i < 4; ++i) pd.SetHeaderWord(40 + 2 * i, kCodes[i]);
    pd.SetHeaderBit(198, 21, false);  // the DEVMODE carries the dpi
    // The sense of this bit is inverted, as is that of the gloss bit below: false offers the
    // feature and true takes it away.
    pd.SetHeaderBit(202, 15, false);  // LeanPrint offered
    pd.SetHeaderBit(202, 22, false);
    pd.SetHeaderWord(296, 0);         // no levels
    pd.SetHeaderBit(210, 14, false);  // gloss offered
    Main()->dwQualityMode = nQuality;
    // Matches wKindCustom above, so the custom kind prints with 600 dpi whether it is read from
    // the record or from pdMain.
    Main()->dwCustomResolution = 600;
    Main()->bCustomFast1200 = 0;
    // The level is kept in LeanPrint.bLevel and also reached through SetLeanPrintLevel. Tests that
    // want a starting level set both, so that the two do not disagree when the page opens.
    Main()->LeanPrint.bLevel = 0;
    SetLeanPrintLevel(*Main(), 0);
  }
  // Reads the item data in list order, so a comparison checks both which kinds are listed and
  // their sequence. An empty list gives an empty vector.
  std::vector<LONG> Kinds() {
    std::vector<LONG> kinds;
    const LRESULT n = SendMessageW(Item(kQualityList), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      kinds.push_back(static_cast<LONG>(SendMessageW(Item(kQualityList), CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return kinds;
  }
  // CB_GETLBTEXT takes no buffer size, so the item's text has to fit in 127 characters and the
  // terminator.
  std::string ItemText(INT id, INT i) {
    WCHAR text[128] = {};
    SendMessageW(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return zv::Utf16ToUtf8(text);
  }
  // Gives -1 when nothing is selected, since CB_GETCURSEL then returns CB_ERR.
  LONG ChosenData(INT id) {
    const LRESULT sel = SendMessageW(Item(id), CB_GETCURSEL, 0, 0);
    return sel < 0 ? -1 : static_cast<LONG>(SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  }
  // Chooses the item with the data as a person does.
  void Choose(INT id, LONG data) {
    const LRESULT n = SendMessageW(Item(id), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      if (SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
        // CB_SETCURSEL does not notify the parent. The CBN_SELCHANGE is therefore sent by hand
        // below; without it the list would show the new item but the page would not act on it.
        SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
        // Lets messages posted by the handler run before the caller checks any state.
        zv::ui::PumpUntilIdle();
        return;
      }
    // ADD_FAILURE does not stop the test; the page is left as it was and the checks after the call
    // still run.
    ADD_FAILURE() << "no item with data " << data << " in list " << id;
  }
  BYTE Level() { return GetLeanPrintLevel(*Main()); }
};

// Counts the dialogs that open and cancels each one.
struct DialogGuard {
  // Holds the steps that answer dialogs. They capture this, so a guard must not be copied or moved
  // while steps are waiting.
  zvtest::ModalScript script;
  int opened = 0;
  std::vector<std::string> captions;
  explicit DialogGuard(int n = 8, UINT close = IDCANCEL) {
    for (int i = 0; i < n; ++i)
      script.Then([this, close](HWND dlg) {
        // The test's sheet (no caption) activated again after a dialog is
        // no dialog.
        if (!GetDlgItem(dlg, close) || zv::ui::Text(dlg).empty()) return;
        // Counted only after the check above, so this is the number of real dialogs and not the
        // number of steps that ran.
        ++opened;
        // The caption has to be read before the close command, because that command may end the
        // dialog and its window.
        captions.push_back(zv::Utf16ToUtf8(zv::ui::Text(dlg)));
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(close, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, close)));
      });
  }
};

// Picks each kind in turn and compares the page, pdMain and the public DEVMODE. The order matters:
// High comes first because the page opens on Standard, Draft is followed by Standard to show that
// its LeanPrint level goes away again, and Custom comes last so that the snapshot shows it.
TEST(ImagingQuality, TheListAndWhatEachKindWrites) {
  QualityWorld w;
  ASSERT_NE(w.rec, nullptr) << "the demo model has a quality record for PCL XL";
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.Kinds(), (std::vector<LONG>{0, 1, 2, 3}));
  EXPECT_EQ(w.ItemText(kQualityList, 0), "High Quality");
  EXPECT_EQ(w.ItemText(kQualityList, 1), "Standard");
  EXPECT_EQ(w.ItemText(kQualityList, 2), "Draft");
  EXPECT_EQ(w.ItemText(kQualityList, 3), "Custom");
  EXPECT_EQ(w.ChosenData(kQualityList), kQualityStandard);
  EXPECT_TRUE(w.Enabled(kQualityList));
  struct Row {
    LONG kind;
    DWORD dpi, index;
    WORD code;
    BYTE level;
  };
  // Draft carries LeanPrint level 1 (its refinement flag); the others none.
  const Row rows[] = {{kQualityHigh, 1200, 0, kCodes[0], 0},
                      {kQualityDraft, 300, 3, kCodes[3], 1},
                      {kQualityStandard, 600, 2, kCodes[2], 0},
                      {kQualityCustom, 600, 2, kCodes[2], 0}};
  // Has to exist before the loop, since choosing the custom item opens a modal dialog and the call
  // would not return until something closes it.
  DialogGuard guard;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    w.Choose(kQualityList, r.kind);
    EXPECT_EQ(w.tab->QualityIndex(), r.kind);
    EXPECT_EQ(w.Main()->dwQualityMode, r.kind);
    EXPECT_EQ(w.Main()->dwResolution, r.dpi);
    // The index is the position in kCodes and wQualityIdx is the code found there: Draft gives
    // index 3 and code 24, High gives index 0 and code 21.
    EXPECT_EQ(w.Main()->dwResolutionIdx, r.index);
    EXPECT_EQ(w.Main()->wQualityIdx, r.code);
    EXPECT_EQ(w.Main()->dwResolutionFlags & 1u, 0u);
    // The fixed kinds refine; the custom kind as pdMain's custom smoothing
    // (off here) says.
    EXPECT_EQ((w.Main()->dwFlags & (1u << 4)) != 0, r.kind != kQualityCustom);
    // For Standard this shows that the level 1 written by Draft one round earlier was cleared.
    EXPECT_EQ(w.Level(), r.level);
    EXPECT_EQ(w.Dev()->dmPrintQuality, static_cast<SHORT>(r.dpi));
    EXPECT_EQ(w.Dev()->dmYResolution, static_cast<SHORT>(r.dpi));
    EXPECT_EQ(w.Checked(kLeanPrintOn), r.level != 0);
    EXPECT_EQ(w.Enabled(kGlossCheck), r.level == 0) << "no gloss with LeanPrint";
  }
  EXPECT_EQ(guard.opened, 1) << "only picking the custom item opened the custom quality dialog";
  EXPECT_EQ(guard.captions, (std::vector<std::string>{"Custom Quality"}));
  w.Snapshot("quality-custom");
}

// With header bit 198/21 set, dmPrintQuality carries one of the negative DMRES constants instead
// of a dpi. The constant depends on which of the four header words holds the resolution code of
// the current kind.
TEST(ImagingQuality, QualityCodesOfTheDevMode) {
  struct Row {
    const char* what;
    WORD high, medium, low, draft;
    SHORT expected;
  };
  // Kind 0 prints with resolution record kCodes[0].
  const WORD c = kCodes[0];
  const Row rows[] = {{"high", c, 0, 0, 0, DMRES_HIGH},       {"medium", 0, c, 0, 0, DMRES_MEDIUM},
                      {"low", 0, 0, c, 0, DMRES_LOW},         {"draft", 0, 0, 0, c, DMRES_DRAFT},
                      {"low and draft: draft", 0, 0, c, c, DMRES_DRAFT}};
  for (const Row& r : rows) {
    // High uses position 0 of kCodes, so the page looks for code 21 in the four words; a row that
    // puts 21 at 34 gives DMRES_MEDIUM.
    QualityWorld w(kQualityHigh);
    w.pd.SetHeaderBit(198, 21, true);
    w.pd.SetHeaderWord(32, r.high);
    w.pd.SetHeaderWord(34, r.medium);
    w.pd.SetHeaderWord(36, r.low);
    w.pd.SetHeaderWord(38, r.draft);
    // A marker that matches none of the model's resolutions, so any write to the field while the
    // page opens would show.
    w.Dev()->dmYResolution = 77;
    ASSERT_TRUE(w.Open()) << r.what;
    EXPECT_EQ(w.Dev()->dmPrintQuality, r.expected) << r.what;
    EXPECT_EQ(w.Dev()->dmYResolution, 77) << r.what << ": quality codes leave the resolution";
  }
}

// Checks which kinds reach the list, first through the page and then through IsQualityTypeAllowed
// alone. The two differ for masks outside 9 to 15: the page lists nothing, while the function
// allows every kind.
TEST(ImagingQuality, TheKindsOfTheRecordMask) {
  struct Row {
    const char* what;
    WORD mask, kindMask;
    bool longPaper, customForbidden;
    std::vector<LONG> kinds;
  };
  // Worked example: mask 9 is 1001b, which leaves High and Custom. Long paper takes High away when
  // bit 0 of the kind mask, 1200 dpi, is set, leaving {3}; with kind mask 2 High stays. Forbidding
  // custom as well leaves an empty list.
  const Row rows[] = {
      {"every kind", 15, 15, false, false, {0, 1, 2, 3}},
      {"mask 12", 12, 15, false, false, {2, 3}},
      {"mask 9", 9, 15, false, false, {0, 3}},
      {"mask 9 on long paper with 1200 dpi", 9, 1, true, false, {3}},
      {"mask 9 on long paper without 1200 dpi", 9, 2, true, false, {0, 3}},
      {"mask 9 on long paper, custom forbidden", 9, 1, true, true, {}},
      {"mask 15, custom forbidden", 15, 15, false, true, {0, 1, 2}},
      {"a mask outside 9 to 15 lists nothing", 5, 15, false, false, {}},
  };
  for (const Row& r : rows) {
    QualityWorld w(kQualityCustom);
    w.rec->wQualityMask = r.mask;
    w.rec->wKindMask = r.kindMask;
    if (r.customForbidden) {
      // The three settings are applied together; the CustomQualityAllowed check below confirms
      // that the combination forbids the custom kind.
      w.pd.SetHeaderBit(194, 31, true);
      w.pd.SetHeaderBit(202, 15, true);
      w.rec->wSlotCount = 1;
    }
    // Open() is not used here because bNo1200Dpi has to be set between making the page and showing
    // it.
    ASSERT_TRUE(w.Make()) << r.what;
    w.Main()->bNo1200Dpi = r.longPaper ? 1 : 0;
    ASSERT_TRUE(w.tab->Show(w.hPage)) << r.what;
    ASSERT_TRUE(w.tab->Activate(0)) << r.what;
    // Written again so that the second activation starts from the row's value, whatever the first
    // one left there. The list is read only after this second activation.
    w.Main()->bNo1200Dpi = r.longPaper ? 1 : 0;
    ASSERT_TRUE(w.tab->Activate(0)) << r.what;
    // Checked apart from the list, so the empty list of mask 5, where custom is still allowed, is
    // told from the one that is empty because custom is forbidden.
    EXPECT_EQ(w.tab->CustomQualityAllowed(), !r.customForbidden) << r.what;
    EXPECT_EQ(w.Kinds(), r.kinds) << r.what;
  }
  // Mask 10 is 1010b and allows kinds 1 and 3. Mask 7 has bit 3 clear and still allows kind 3,
  // because masks below 9 are not applied bit by bit.
  for (LONG k = 0; k < 4; ++k) {
    EXPECT_TRUE(IsQualityTypeAllowed(15, k, false)) << k;
    EXPECT_EQ(IsQualityTypeAllowed(10, k, false), k == 1 || k == 3) << k;
    EXPECT_TRUE(IsQualityTypeAllowed(7, k, false)) << "any other mask allows every kind";
  }
  // The third argument takes the custom kind away even when its bit is set in the mask.
  EXPECT_FALSE(IsQualityTypeAllowed(15, kQualityCustom, true));
}

// Follows on, on again, off and on from a fixed kind. Switching LeanPrint on moves the page to
// Custom, because a fixed kind brings its own level. The level chosen depends on whether the model
// has a level list.
TEST(ImagingLeanPrint, OnAndOffByQualityKind) {
  struct Case {
    const char* what;
    LONG quality;
    WORD levels;        // model header +296
    bool severalLevels;  // +202 bit 22
    // It is 2 in every case, although no case ends at level 2: without levels the page uses 1, and
    // with levels the reset on opening replaces the 2 by 3.
    WORD restoreLevel;  // pdMain +1004
    BYTE levelAfterOn;
  };
  const Case cases[] = {
      {"from high, no levels: level 1", kQualityHigh, 0, false, 2, 1},
      {"from standard, no levels: level 1", kQualityStandard, 0, false, 2, 1},
      // Entering the page at a fixed kind resets the level list, which
      // remembers level 3.
      {"levels: the remembered level after the reset", kQualityHigh, 5, false, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QualityWorld w(c.quality);
    w.pd.SetHeaderWord(296, c.levels);
    w.pd.SetHeaderBit(202, 22, c.severalLevels);
    w.Main()->wLeanPrintRestoreLevel = c.restoreLevel;
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Checked(kLeanPrintOff));
    // No dialog is expected; the guard is there so that an unexpected one is counted and closed
    // instead of holding up the test.
    DialogGuard guard;
    w.Click(kLeanPrintOn);
    EXPECT_EQ(guard.opened, 0) << "LeanPrint on switches to custom without the custom quality dialog";
    EXPECT_EQ(w.tab->QualityIndex(), kQualityCustom);
    EXPECT_EQ(w.ChosenData(kQualityList), kQualityCustom);
    EXPECT_EQ(w.Level(), c.levelAfterOn);
    EXPECT_EQ(w.Main()->LeanPrint.bLevel, c.levelAfterOn);
    EXPECT_TRUE(w.Checked(kLeanPrintOn));
    EXPECT_FALSE(w.Checked(kLeanPrintOff));
    EXPECT_FALSE(w.Enabled(kGlossCheck));
    if (c.levels) {
      EXPECT_TRUE(w.Enabled(kLeanPrintLevelList));
      EXPECT_EQ(w.ChosenData(kLeanPrintLevelList), c.levelAfterOn);
    }
    // A second click changes nothing.
    w.Click(kLeanPrintOn);
    // The buttons set a state and do not toggle it, so clicking the one already chosen must leave
    // the level alone.
    EXPECT_EQ(w.Level(), c.levelAfterOn);
    // Off keeps the custom kind and remembers 3 (the level list's reset).
    w.Click(kLeanPrintOff);
    EXPECT_EQ(w.Level(), 0);
    EXPECT_EQ(w.Main()->LeanPrint.bLevel, 0);
    EXPECT_EQ(w.tab->QualityIndex(), kQualityCustom);
    EXPECT_EQ(w.Main()->wLeanPrintRestoreLevel, 3);
    EXPECT_TRUE(w.Checked(kLeanPrintOff));
    w.Click(kLeanPrintOn);
    // The remembered level is now 3 in every case, but only a model with levels uses it; the
    // others go back to 1.
    EXPECT_EQ(w.Level(), (c.levels || c.severalLevels) ? 3 : 1) << "on again";
    if (c.levels) w.Snapshot("leanprint-levels");
  }
}

TEST(ImagingLeanPrint, OffFromDraftSwitchesToCustomAndFromHighOnlyClears) {
  {
    // Draft stands for level 1, so level 0 cannot be shown as Draft and the page has to move to
    // Custom.
    QualityWorld w(kQualityDraft);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Level(), 1) << "draft carries level 1";
    EXPECT_TRUE(w.Checked(kLeanPrintOn));
    DialogGuard guard;
    w.Click(kLeanPrintOff);
    EXPECT_EQ(guard.opened, 0);
    EXPECT_EQ(w.Level(), 0);
    EXPECT_EQ(w.tab->QualityIndex(), kQualityCustom);
    EXPECT_EQ(w.Main()->dwQualityMode, kQualityCustom);
    w.Snapshot("leanprint-off-custom");
  }
  {
    QualityWorld w(kQualityHigh);
    ASSERT_TRUE(w.Open());
    // High already has level 0, so the click has nothing to clear and no reason to leave the fixed
    // kind.
    w.Click(kLeanPrintOff);
    EXPECT_EQ(w.tab->QualityIndex(), kQualityHigh);
    EXPECT_EQ(w.Level(), 0);
  }
}

// Four separate ways to lock LeanPrint, each tried alone. Both the button's state and the handler
// behind it are tested.
TEST(ImagingLeanPrint, LocksAndAReadOnlyPageIgnoreTheButtons) {
  struct Case {
    const char* what;
    DWORD setupLocks, lockWord, policy;
    bool readOnly;
  };
  const Case cases[] = {{"LeanPrint lock", 1u << 19, 0, 0, false},
                        {"LeanPrint policy", 0, 0, 1u << 5, false},
                        {"lock word bit 6", 0, 1u << 6, 0, false},
                        {"read-only page", 0, 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QualityWorld w(kQualityHigh);
    w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= c.setupLocks;
    w.pd.GetPrinterSetup()->sAdminFlags3.dwFlags |= c.lockWord;
    w.Main()->Vqpm.dwPolicyFlags |= c.policy;
    if (c.readOnly) {
      // The read-only case needs both settings, one on the printer data and one on the sheet's
      // manager, before the page opens.
      w.pd.bWrite = false;
      w.manager.bPageMode = 0;
    }
    ASSERT_TRUE(w.Open());
    EXPECT_FALSE(w.Enabled(kLeanPrintOn));
    // A user cannot click a disabled button, so the notification is sent straight to the page.
    // This shows that the handler itself refuses the command and does not rely on the button being
    // disabled.
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kLeanPrintOn, BN_CLICKED), 0);
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.Level(), 0);
    EXPECT_EQ(w.tab->QualityIndex(), kQualityHigh);
    // The LeanPrint lock and the policy also disable the quality list, since picking a kind can
    // change the level: Draft would switch LeanPrint on. Nothing is checked about the list in the
    // other two cases.
    if (c.setupLocks || c.policy) {
      EXPECT_FALSE(w.Enabled(kQualityList));
    }
  }
}

TEST(ImagingLeanPrint, TheLevelListOnAModelWithLevels) {
  // Starts at Custom because opening at a fixed kind would reset the level list, and the level 2
  // set below would not survive.
  QualityWorld w(kQualityCustom);
  w.pd.SetHeaderWord(296, 5);
  w.Main()->LeanPrint.bLevel = 2;
  SetLeanPrintLevel(*w.Main(), 2);
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.Visible(kLeanPrintSettings)) << "the list takes the settings button's row";
  EXPECT_TRUE(w.Visible(kLeanPrintLevelList));
  RECT rList{}, rButton{};
  GetWindowRect(w.Item(kLeanPrintLevelList), &rList);
  // GetWindowRect also works for a hidden window, so the button's row can still be compared with
  // the list's.
  GetWindowRect(w.Item(kLeanPrintSettings), &rButton);
  EXPECT_EQ(rList.top, rButton.top);
  ASSERT_EQ(SendMessageW(w.Item(kLeanPrintLevelList), CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(w.ChosenData(kLeanPrintLevelList), 2);
  // Choosing a level writes three places: the level itself, LeanPrint.bLevel and the remembered
  // level used when LeanPrint is switched on again.
  w.Choose(kLeanPrintLevelList, 4);
  EXPECT_EQ(w.Level(), 4);
  EXPECT_EQ(w.Main()->LeanPrint.bLevel, 4);
  EXPECT_EQ(w.Main()->wLeanPrintRestoreLevel, 4);
  w.Snapshot("leanprint-level-list");
}

TEST(ImagingLeanPrint, AModelWithoutLeanPrintShowsNoneOfIt) {
  QualityWorld w;
  w.pd.SetHeaderBit(202, 15, true);
  ASSERT_TRUE(w.Open());
  for (INT id : {kLeanPrintOff, kLeanPrintOn, kLeanPrintSettings, kLeanPrintLevelList, kLeanPrintLabel})
    EXPECT_FALSE(w.Visible(id)) << id;
}

TEST(ImagingQuality, TheCustomItemOpensTheCustomQualityDialogEachTime) {
  QualityWorld w(kQualityStandard);
  ASSERT_TRUE(w.Open());
  // A precondition: without an offered dialog the counts below would say nothing about the list.
  ASSERT_TRUE(w.tab->CustomDialogOffered());
  DialogGuard guard(8, IDCANCEL);
  w.Choose(kQualityList, kQualityCustom);
  EXPECT_EQ(guard.opened, 1);
  EXPECT_EQ(w.tab->QualityIndex(), kQualityCustom);
  // The selection does not change this time, so the handler must act on the notification itself
  // and not only on a new kind. Cancelling leaves the page at Custom both times.
  w.Choose(kQualityList, kQualityCustom);
  EXPECT_EQ(guard.opened, 2) << "picking it again opens it again";
  EXPECT_EQ(w.tab->QualityIndex(), kQualityCustom);
}

// The dialog is confirmed without any edits. The resolution in pdMain, the one in the page's
// custom entry and the one in use must then be the same.
TEST(ImagingQuality, TheCustomQualityDialogsOkReachesTheCustomEntry) {
  QualityWorld w(kQualityStandard);
  ASSERT_TRUE(w.Open());
  zvtest::ModalScript script;
  // Shows that the dialog really opened. The setup already holds 600 dpi, so the resolution checks
  // alone might pass without it.
  bool ran = false;
  script.Then([&](HWND dlg) {
    ran = true;
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
  });
  w.Choose(kQualityList, kQualityCustom);
  EXPECT_TRUE(ran);
  EXPECT_EQ(w.Main()->dwQualityMode, kQualityCustom);
  EXPECT_EQ(static_cast<LONG>(w.Main()->dwCustomResolution), w.tab->Quality(kQualityCustom).nResolution);
  EXPECT_EQ(w.Main()->dwResolution, w.Main()->dwCustomResolution);
}

TEST(ImagingGloss, TheCheckBoxAndLeaving) {
  {
    QualityWorld w(kQualityHigh);
    w.Main()->Color.wFlags = 0;
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.Visible(kGlossCheck));
    ASSERT_TRUE(w.Enabled(kGlossCheck));
    w.Click(kGlossCheck);
    EXPECT_TRUE(w.tab->Gloss());
    EXPECT_EQ(w.Main()->Color.wFlags & (1u << 5), 1u << 5);
    // The click is checked only for bit 5; it is on leaving the page that both gloss bits must be
    // set, 32 + 8192 = 8224. Code that reads the flags for printing should therefore come after
    // DeActivate.
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Main()->Color.wFlags & ((1u << 5) | (1u << 13)), (1u << 5) | (1u << 13)) << "both gloss bits";
    w.Click(kGlossCheck);
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Main()->Color.wFlags & ((1u << 5) | (1u << 13)), 0u);
  }
  {
    QualityWorld w;
    w.pd.SetHeaderBit(210, 14, true);
    ASSERT_TRUE(w.Open());
    EXPECT_FALSE(w.Visible(kGlossCheck)) << "a model without gloss";
  }
  {
    // The constructor leaves the gloss bit at offered for this model too, so the box is hidden
    // because the model is monochrome and not because of that bit.
    QualityWorld w(kQualityHigh, "ZV-M2130.xml");
    ASSERT_TRUE(w.Open());
    EXPECT_FALSE(w.Visible(kGlossCheck)) << "a monochrome model";
  }
}

}  // namespace

namespace {

using namespace imaging;
using namespace imgtest;

// A 32-bit bitmap in a memory DC, filled with magenta (not painted).
struct ItemBitmap {
  static constexpr int kW = 200, kH = 20;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  ItemBitmap() {
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down, so row 0 is the first in memory. At 32 bits a
    // pixel the rows need no padding, which is what lets At() use y * kW + x.
    bi.bmiHeader = BITMAPINFOHEADER{40, kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bmp);
    // Pixels are stored as 0x00RRGGBB, so this value has red and blue at 255 and green at 0, the
    // same colour as kUnpainted in the test below.
    for (int i = 0; i < kW * kH; ++i) bits[i] = 0x00FF00FFu;
  }
  ~ItemBitmap() {
    // The original bitmap goes back into the DC first, because a bitmap that is still selected
    // into a DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const {
    // The pixel has red in the high byte and a COLORREF has it in the low one, so the channels are
    // taken apart and rebuilt: 0x00FF0000 becomes RGB(255, 0, 0).
    const uint32_t v = bits[y * kW + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
};

// The level list is owner-drawn: its items in the list's colours in colour,
// grey on the button face in black and white even while the list is
// enabled; items without an index, other controls and focus-only actions
// draw nothing.
TEST(ImagingLeanPrint, TheLevelItemsAreDrawnGreyOutsideColour) {
  constexpr COLORREF kUnpainted = RGB(255, 0, 255);
  struct Case {
    const char* what;
    WORD wMode;
    UINT nCtrlId;
    UINT itemID;
    UINT action, state;
    COLORREF want;  // the background right of the text
  };
  const Case cases[] = {
      {"colour", kFullColor, kLeanPrintLevelList, 0, ODA_DRAWENTIRE, 0, GetSysColor(COLOR_WINDOW)},
      {"colour, selected", kFullColor, kLeanPrintLevelList, 0, ODA_SELECT, ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT)},
      {"black and white", kBlackAndWhite, kLeanPrintLevelList, 0, ODA_DRAWENTIRE, ODS_SELECTED,
       GetSysColor(COLOR_BTNFACE)},
      {"no item", kFullColor, kLeanPrintLevelList, static_cast<UINT>(-1), ODA_DRAWENTIRE, 0, kUnpainted},
      {"another control", kFullColor, kQualityList, 0, ODA_DRAWENTIRE, 0, kUnpainted},
      {"the focus only", kFullColor, kLeanPrintLevelList, 0, ODA_FOCUS, ODS_FOCUS, kUnpainted},
  };
  for (const Case& c : cases) {
    QualityWorld w;
    w.pd.SetHeaderWord(296, 1);  // the model has levels
    w.Main()->Color.wColorMode = c.wMode;
    ASSERT_TRUE(w.Open()) << c.what;
    HWND hList = w.Item(kLeanPrintLevelList);
    ASSERT_NE(hList, nullptr) << c.what;
    ASSERT_NE(GetWindowLongPtrW(hList, GWL_STYLE) & CBS_OWNERDRAWFIXED, 0) << c.what;
    // Leaves one short item, so that item 0 exists and its text does not reach the sampled pixel.
    SendMessageW(hList, CB_RESETCONTENT, 0, 0);
    SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Level"));
    // A new bitmap for each case, so paint from an earlier one cannot be taken for a result.
    ItemBitmap b;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = c.nCtrlId;
    dis.itemID = c.itemID;
    dis.itemAction = c.action;
    dis.itemState = c.state;
    // Stays the level list even in the row for another control; there only the control id tells
    // the page not to draw.
    dis.hwndItem = hList;
    dis.hDC = b.dc;
    dis.rcItem = RECT{0, 0, ItemBitmap::kW, ItemBitmap::kH};
    SendMessageW(w.Page(), WM_DRAWITEM, c.nCtrlId, reinterpret_cast<LPARAM>(&dis));
    // Samples x = 195, y = 2, near the right edge and away from the text. In black and white the
    // expected colour is the button face although the item is selected, so grey goes before the
    // highlight.
    EXPECT_EQ(b.At(ItemBitmap::kW - 5, 2), c.want) << c.what;
  }
  // The page draws its list: a snapshot of the levels in black and white.
  QualityWorld w(kQualityCustom);
  w.pd.SetHeaderWord(296, 5);
  w.Main()->Color.wColorMode = kBlackAndWhite;
  w.Main()->LeanPrint.bLevel = 3;
  SetLeanPrintLevel(*w.Main(), 3);
  ASSERT_TRUE(w.Open());
  // The list is drawn grey in black and white but remains usable.
  EXPECT_TRUE(w.Enabled(kLeanPrintLevelList));
  EXPECT_EQ(w.ChosenData(kLeanPrintLevelList), 3);
  w.Snapshot("leanprint-levels-black-and-white");
}

// ---- The page and the settings interface agree ----------------------------------------

TEST(ImagingAgreement, CustomQualityAndLeanPrintThroughThePageAndThroughTheInterface) {
  // The page's LeanPrint button, read by the interface as a level of the
  // quality record.
  {
    QualityWorld w;
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.Enabled(kLeanPrintOn));
    w.Click(kLeanPrintOn);
    ASSERT_NE(GetLeanPrintLevel(*w.Main()), 0);
    // Leaving the page comes before the interface reads, so that what the page stores on leaving
    // is in place.
    ASSERT_TRUE(w.tab->DeActivate(0));
    Interface i(w);
    QualityRecord r;
    ASSERT_TRUE(i.dc.GetPrintQuality(&r));
    EXPECT_NE(r.nLevel, 0);
  }
  // A custom quality of the interface, with and without a LeanPrint level,
  // shown by the page: the custom item chosen and the LeanPrint button.
  for (INT level : {0, 1}) {
    SCOPED_TRACE(level);
    QualityWorld w;
    {
      // The inner block ends the interface's life before the page opens, so the page reads only
      // what was stored in the world.
      Interface i(w);
      QualityRecord r;
      r.nMode = 3;
      r.nResolution = 2;  // 600 dpi
      r.nLevel = level;
      ASSERT_TRUE(i.dc.SetPrintQuality(&r));
    }
    EXPECT_EQ(w.Main()->dwCustomResolution, 600u);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.ChosenData(kQualityList), kQualityCustom);
    EXPECT_EQ(w.Checked(kLeanPrintOn), level != 0);
    EXPECT_EQ(GetLeanPrintLevel(*w.Main()) != 0, level != 0);
  }
}

// The panel's settings list shows the Imaging branch with the page's values,
// and each command of the page changes its row there.
TEST(ImagingSummary, ThePanelsListShowsTheBranchAndFollowsTheCommands) {
  QualityWorld w(kQualityStandard, "ZV-C4535.xml", true);
  // Trapping and the CMYK mode are offered for a PDL of the PostScript
  // class; LeanPrint there in black and white.
  w.pd.SetHeaderBit(210, 22, true);
  w.pd.SetHeaderBit(214, 5, true);
  w.pd.GetPrinterSetup()->bPdlId = 3;
  w.Main()->wPdlId = 3;
  // Starting values that differ from what the steps below choose, for instance trapping 0 before 3
  // and full colour before black and white, so that each command has something to change.
  w.Main()->Trapping.wLevel = 0;
  w.Main()->Color.wColorMode = kFullColor;
  w.Main()->Color.dwColorCorrection = 1;
  w.Main()->wColorTableId = 0;
  w.Main()->Graphics.wFlags = 0;
  w.Main()->dwFlags &= ~(1u << 30);
  w.pd.SetHeaderBit(214, 12, true);  // print grays offered
  StoreColourList(w, {1, 2});
  ASSERT_TRUE(w.Open());
  auto* pPanel = static_cast<CPanelDlg*>(GetPropA(w.hSheet, CPanelDlg::kPanelProperty));
  ASSERT_NE(pPanel, nullptr);
  auto* pList = pPanel->GetSettingsList();
  ASSERT_NE(pList, nullptr);
  // Built once by hand after the page is open. The steps never rebuild it, so a changed row shows
  // that the command itself updated the list.
  pList->RebuildSettingsList();
  auto text = [&](UINT id) {
    auto it = w.pd.strings.find(id);
    // A missing string gives a readable marker that is not expected to match a row's title, so the
    // failure names the id instead of stopping at a null.
    if (it == w.pd.strings.end()) return std::string("(no text ") + std::to_string(id) + ")";
    // As the list shows it: without the access key and the colon.
    std::string t;
    for (char c : zv::Utf16ToUtf8(it->second))
      if (c != '&') t += c;
    if (!t.empty() && t.back() == ':') t.pop_back();
    return t;
  };
  // The value of the row with the title below the panel's Imaging branch.
  std::function<const TreeListNode*(const TreeListNode*, const std::string&)> find =
      [&](const TreeListNode* p, const std::string& title) -> const TreeListNode* {
    // Depth first: a node is compared before its children, and its children before its next
    // sibling. A null start, such as a node without children, gives null.
    for (; p; p = p->pNext) {
      if (zv::Utf16ToUtf8(p->szName) == title) return p;
      if (const TreeListNode* q = find(p->pChild, title)) return q;
    }
    return nullptr;
  };
  // Searches only below the Imaging branch, so a row with the same title in another branch is not
  // picked up. A missing branch or row comes back as text, which the checks can print.
  auto value = [&](UINT title) -> std::string {
    const TreeListNode* b = nullptr;
    for (const TreeListNode* p = pList->GetHead(); p; p = p->pNext)
      if (zv::Utf16ToUtf8(p->szName) == "Imaging") b = p;
    if (!b) return "(no branch)";
    const TreeListNode* r = find(b->pChild, text(title));
    return r ? zv::Utf16ToUtf8(r->szValue) : "(no row)";
  };
  ASSERT_NE(value(8426), "(no branch)");
  struct Step {
    const char* what;
    UINT row;
    std::function<void()> command;
    std::string after;  // empty: only a change
  };
  // The steps build on one another, so their order matters. LeanPrint is switched while the page
  // is in black and white, colour comes back before the colour settings, and gloss follows
  // LeanPrint off because LeanPrint disables it.
  const Step steps[] = {
      {"colour mode: black and white", 8426, [&] { w.Click(kMonoButton); }, text(6427)},
      {"image option 2", 6416,
       [&] {
         // BM_SETCHECK sends no command to the page; it only fixes the box's state before the
         // click that follows.
         SendMessageW(w.Item(kImageOption2Check), BM_SETCHECK, BST_CHECKED, 0);
         w.Click(kImageOption2Check);
       },
       ""},
      {"LeanPrint on", 21, [&] { w.Click(kLeanPrintOn); }, ""},
      {"LeanPrint off", 21, [&] { w.Click(kLeanPrintOff); }, text(562)},
      {"colour mode: colour", 8426, [&] { w.Click(kColorButton); }, text(148)},
      {"text as black", 6415, [&] { w.Click(kTextAsBlackCheck); }, ""},
      {"print grays", 6405, [&] { w.Click(kPrintGraysCheck); }, ""},
      {"colour settings", 6423, [&] { w.Choose(kColorSettingsList, 2); }, ""},
      {"gloss", 6417, [&] { w.Click(kGlossCheck); }, ""},
      {"trapping", 6424, [&] { w.Choose(kTrappingList, 3); }, ""},
      {"reproduction", 6422, [&] { w.Choose(kColorReproList, 4); }, ""},
      {"CMYK mode", 6483, [&] { w.Choose(kCmykList, 2); }, text(6485)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const std::string before = value(s.row);
    // Without this a row that is missing at first and appears later would count as a change.
    ASSERT_NE(before, "(no row)");
    s.command();
    const std::string after = value(s.row);
    EXPECT_NE(after, before);
    if (!s.after.empty()) {
      EXPECT_EQ(after, s.after);
    }
  }
  w.Snapshot("panel-settings-tree");
}

}  // namespace

namespace {

// A colour mode chosen with LeanPrint on: the level list follows the locks,
// and a generic colour model prints colour without LeanPrint.
TEST(ImagingLeanPrint, AColourModeChoiceAndTheLevels) {
  // Starts each row at Custom with level 2, clicks one colour mode button and checks the level,
  // the remembered level and the list's state.
  struct Row {
    const char* name;
    bool generic, lock;
    WORD from;
    INT click;
    BYTE levelAfter;
    WORD restoreAfter;  // pdMain +1004
    bool levelsEnabled;
  };
  // On an ordinary model the level stays 2; the lock only disables the list and sets the
  // remembered level to 3. On a generic model a colour mode drops the level to 0 and remembers the
  // 2, while black and white changes neither.
  const Row rows[] = {
      {"full colour", false, false, kBlackAndWhite, kColorButton, 2, 7, true},
      {"full colour under the LeanPrint lock", false, true, kBlackAndWhite, kColorButton, 2, 3, false},
      {"generic model: full colour drops LeanPrint", true, false, kBlackAndWhite, kColorButton, 0, 2, true},
      {"generic model: auto colour drops LeanPrint", true, false, kBlackAndWhite, kAutoColorButton, 0, 2, true},
      {"generic model: black and white keeps it", true, false, kFullColor, kMonoButton, 2, 7, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QualityWorld w(kQualityCustom);
    w.pd.SetHeaderBit(214, 12, true);  // auto colour
    w.pd.SetHeaderWord(296, 5);        // a model with levels
    w.pd.bGeneric = r.generic;
    if (r.lock) w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 19;
    w.Main()->Color.wColorMode = r.from;
    w.Main()->Color.dwColorCorrection = 1;
    w.Main()->LeanPrint.bLevel = 2;
    SetLeanPrintLevel(*w.Main(), 2);
    ASSERT_TRUE(w.Open());
    ASSERT_EQ(w.Level(), 2);
    // The level list as the test leaves it, and a remembered level of 7.
    EnableWindow(w.Item(kLeanPrintLevelList), r.levelsEnabled ? FALSE : TRUE);
    // More than the model's 5 levels, so a 7 still there after the click means that nothing wrote
    // the remembered level.
    w.Main()->wLeanPrintRestoreLevel = 7;
    w.Click(r.click);
    EXPECT_EQ(w.Level(), r.levelAfter);
    EXPECT_EQ(w.Main()->LeanPrint.bLevel, r.levelAfter);
    EXPECT_EQ(w.Main()->wLeanPrintRestoreLevel, r.restoreAfter);
    // For generic rows levelsEnabled only decides how the list is set before the click; its state
    // afterwards is not compared.
    if (!r.generic) {
      EXPECT_EQ(w.Enabled(kLeanPrintLevelList), r.levelsEnabled);
    }
  }
}

}  // namespace
