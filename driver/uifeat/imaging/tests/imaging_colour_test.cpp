// The Imaging page's colour lists: the items of the colour-reproduction list
// by model, PDL class, Pantone support and red-colour output; what a
// reproduction choice writes; the colour settings with the stored colour
// list and the "ZVColorData2" marking; trapping, the TPDL's CMYK mode and
// the option check boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/color_list_record.h"
#include "framework/model_header.h"
#include "imaging_test_world.h"
#include "modal_script.h"

namespace {

using namespace imaging;
using namespace imgtest;

// Sets up a page world whose document starts in full colour with reproduction on and table 0. The
// constructor writes these before Open, so a test can still change the model header, the setup or
// pdMain before the page reads them. The helpers address list items by their item data, not by
// their position, because the position of an item moves with the extra items a model offers.
struct ColourWorld : World {
  explicit ColourWorld(const char* pszModel = "ZV-C4535.xml") : World(pszModel) {
    Main()->Color.wColorMode = kFullColor;
    Main()->Color.dwColorCorrection = 1;
    Main()->wColorTableId = 0;
  }
  // Returns the item data in display order, so comparing with a vector checks both the set of
  // items and their order. An empty list, or an error count below zero, gives an empty vector.
  std::vector<LONG> Data(INT id) {
    std::vector<LONG> v;
    const LRESULT n = SendMessageW(Item(id), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      v.push_back(static_cast<LONG>(SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return v;
  }
  // Returns the item data of the selected entry, or -1 when nothing is selected. A result of 0
  // therefore means the item with data 0, not a missing selection.
  LONG Chosen(INT id) {
    const LRESULT sel = SendMessageW(Item(id), CB_GETCURSEL, 0, 0);
    return sel < 0 ? -1 : static_cast<LONG>(SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  }
  // Acts as a user's choice: it finds the item by its data, selects it and then notifies the page.
  // Data that is not in the list fails the test but does not stop it, and the page gets no
  // notification.
  void Choose(INT id, LONG data) {
    const std::vector<LONG> v = Data(id);
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == data) {
        // CB_SETCURSEL sends no CBN_SELCHANGE to the parent when a program selects the item, so
        // the notification has to follow by hand or the page would never see the choice.
        SendMessageW(Item(id), CB_SETCURSEL, i, 0);
        Notify(id, CBN_SELCHANGE);
        return;
      }
    ADD_FAILURE() << "no item with data " << data << " in list " << id;
  }
  // Sends the WM_COMMAND a control sends to its parent: the id in the low word, the code in the
  // high word and the control's handle in lParam. Pumping afterwards lets posted messages be
  // handled before the test looks at the result.
  void Notify(INT id, WORD code) {
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id)));
    zv::ui::PumpUntilIdle();
  }
  // A stored colour list of entries with these ids; each entry's lightness
  // is ten times its id.
  void StoreColourList(std::initializer_list<INT> ids) {
    std::vector<BYTE> bytes;
    for (INT id : ids) {
      // The braces zero the whole entry first, so fields that are not set below reach the stored
      // bytes as 0.
      ColorAdjEntry e{};
      e.nId = id;
      e.nMode = 3;
      e.nHue = 2;
      e.nSample = 1;
      // Ties each value to its id so that a test can tell which entry was copied: id 2 stores 20,
      // which the tests then expect in pdMain's fLightness.
      e.values.fBrightness = static_cast<FLOAT>(10 * id);
      const BYTE* b = reinterpret_cast<const BYTE*>(&e);
      // The entries are stored as raw structures one after the other, with no header; the number
      // of entries travels in a value of its own.
      bytes.insert(bytes.end(), b, b + sizeof(e));
    }
    pd.PutValue(kColorListCheckName, DWORD{1});
    // The length counts entries, not bytes: {1, 2, 3} stores 3.
    pd.PutValue(kColorListLengthName, static_cast<DWORD>(ids.size()));
    // Replaces the whole list. A second call with {1} after {1, 2, 3} leaves a list in which ids 2
    // and 3 are no longer found.
    pd.printerValues[kColorListName] = bytes;
  }
};

// Checks the exact order of the reproduction list. In the fixed-table cases the extra items 9, 10
// and 8 stand in that order after item 5, and item 6 closes the list in every case. With the
// header bit off, item 7 takes the place of the extras, even with Pantone, red-colour output and
// custom tables asked for.
TEST(ImagingColourReproduction, TheItemsOfTheList) {
  struct Case {
    const char* what;
    bool fixedTable;  // model header +210 bit 21
    BYTE pdl;
    bool pantone, redStamp;
    WORD tables;  // model header +292
    std::vector<LONG> items;
  };
  const Case cases[] = {
      {"fixed table", true, 0, false, false, 0, {0, 1, 2, 3, 4, 5, 6}},
      {"Pantone on the TPDL", true, 3, true, false, 0, {0, 1, 2, 3, 4, 5, 9, 6}},
      {"Pantone support without the TPDL", true, 0, true, false, 0, {0, 1, 2, 3, 4, 5, 6}},
      {"red-colour output", true, 0, false, true, 0, {0, 1, 2, 3, 4, 5, 10, 6}},
      {"custom tables", true, 0, false, false, 2, {0, 1, 2, 3, 4, 5, 8, 6}},
      {"every extra item", true, 3, true, true, 1, {0, 1, 2, 3, 4, 5, 9, 10, 8, 6}},
      {"the other table set", false, 0, true, true, 1, {0, 1, 2, 3, 4, 5, 7, 6}},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps header bits and stored values of one case out of the next.
    ColourWorld w;
    w.pd.SetHeaderBit(210, 21, c.fixedTable);
    w.pd.SetHeaderWord(292, c.tables);
    // The PDL class is written to the printer setup and to pdMain alike, so the two agree when the
    // page opens.
    w.pd.GetPrinterSetup()->bPdlId = c.pdl;
    w.Main()->wPdlId = c.pdl;
    // Without Pantone the value is not stored at all, so those cases also cover a printer that
    // lacks the name.
    if (c.pantone) w.pd.PutValue("PantoneSupport", DWORD{1});
    if (c.redStamp) {
      // Red-colour output needs its plug-in installed.
      w.pd.PutValue("RedStampEnabled", DWORD{1});
      w.pd.moduleFiles = {"VQCRtest.dll"};
    }
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_EQ(w.Data(kColorReproList), c.items) << c.what;
  }
}

// Follows one page from a stored table id to a chosen one, through the correction dialog and out
// of the page. The item data and the stored table id are different codes: items 1 and 2 stand for
// ids 1 and 2, but item 4 writes 10 and item 9 writes 14.
TEST(ImagingColourReproduction, ChoosingAReproductionOrTheCorrection) {
  ColourWorld w;
  w.Main()->wColorTableId = 2;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.Chosen(kColorReproList), 2);
  // Cleared first, so that the colorimetric intent found below can only come from the choice.
  w.Dev()->dmICMIntent = 0;
  w.Choose(kColorReproList, 4);
  EXPECT_EQ(w.Main()->wColorTableId, 10);
  EXPECT_EQ(w.Main()->Color.dwColorCorrection & 1u, 1u);
  EXPECT_EQ(w.Dev()->dmICMIntent, static_cast<DWORD>(DMICM_COLORIMETRIC));
  // The correction item opens the colour correction dialog (cancelled here)
  // and leaves the code; leaving switches reproduction off.
  {
    zvtest::ModalScript script;
    int opened = 0;
    // More steps are queued than dialogs are expected. A step that meets a window without a
    // caption or a Cancel button returns without counting, and a second dialog would raise the
    // count to 2 and fail the test.
    for (int i = 0; i < 4; ++i)
      script.Then([&](HWND dlg) {
        if (zv::ui::Text(dlg).empty() || !GetDlgItem(dlg, IDCANCEL)) return;
        ++opened;
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
      });
    w.Choose(kColorReproList, kColorCorrectionIndex);
    EXPECT_EQ(opened, 1) << "the colour correction dialog";
  }
  // Item 6 has no table id of its own to write: after the cancelled dialog the id is still the 10
  // of the earlier choice.
  EXPECT_EQ(w.Main()->wColorTableId, 10);
  ASSERT_TRUE(w.tab->DeActivate(0));
  // Bit 0 of the correction word is the on/off switch for reproduction. Leaving the page with the
  // correction item selected clears it, while the table id is kept.
  EXPECT_EQ(w.Main()->Color.dwColorCorrection & 1u, 0u);
  EXPECT_EQ(w.Main()->wColorTableId, 10);
}

// Item 9 needs the fixed table, PDL class 3 and Pantone support together, so all three are set
// before the page opens. Choosing it locks the colour settings and the quality, and choosing an
// ordinary item unlocks both again.
TEST(ImagingColourReproduction, PantoneDisablesTheColourSettingsAndTheQuality) {
  ColourWorld w;
  w.pd.SetHeaderBit(210, 21, true);
  w.pd.GetPrinterSetup()->bPdlId = 3;
  w.Main()->wPdlId = 3;
  w.pd.PutValue("PantoneSupport", DWORD{1});
  ASSERT_TRUE(w.Open());
  // Asserted before the choice, so that the disabled state below is known to come from Pantone and
  // not from the set-up.
  ASSERT_TRUE(w.Enabled(kColorSettingsList));
  w.Choose(kColorReproList, 9);
  EXPECT_EQ(w.Main()->wColorTableId, 14);
  EXPECT_FALSE(w.Enabled(kColorSettingsList));
  EXPECT_FALSE(w.Enabled(kQualityList));
  // The disabled list goes to item 0, so no adjustment stays selected while Pantone is in force.
  EXPECT_EQ(w.Chosen(kColorSettingsList), 0);
  EXPECT_FALSE(w.tab->CustomDialogOffered());
  w.Choose(kColorReproList, 1);
  EXPECT_TRUE(w.Enabled(kColorSettingsList));
  EXPECT_TRUE(w.Enabled(kQualityList));
  EXPECT_EQ(w.Main()->wColorTableId, 1);
}

TEST(ImagingColourSettings, TheItemsByColourState) {
  {
    ColourWorld w;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Data(kColorSettingsList), (std::vector<LONG>{0, 1, 2, 3, 4}));
    w.Click(kMonoButton);
    // The page is left and entered again, so the items are checked as activation fills them for
    // the new colour mode.
    ASSERT_TRUE(w.tab->DeActivate(0));
    ASSERT_TRUE(w.tab->Activate(0));
    EXPECT_EQ(w.Data(kColorSettingsList), (std::vector<LONG>{0, 5})) << "black and white: the grey adjustment";
  }
  {
    // The setup's colour lock, set after the page was made, turns a colour
    // DEVMODE to black and white as the page is entered again, after the
    // colour lists were first filled for colour: the lists end as black and
    // white has them.
    ColourWorld w;
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->DeActivate(0));
    // The lock takes both the model's header bit and the option flag in the setup. They are set
    // only after the first activation, so the lists have already been filled for colour once.
    w.pd.SetHeaderBit(model_header::kColourLockOption.offset, static_cast<int>(model_header::kColourLockOption.bit), true);
    w.pd.GetPrinterSetup()->dwOptionFlags |= 1u << 10;
    ASSERT_TRUE(w.tab->Activate(0));
    // The colour mode is held in the low three bits of the word, so the mask leaves other bits out
    // of the comparison.
    EXPECT_EQ(w.Main()->Color.wColorMode & 7u, kBlackAndWhite);
    EXPECT_EQ(w.Data(kColorSettingsList), (std::vector<LONG>{0, 5})) << "the colour lock: the grey adjustment";
    EXPECT_EQ(w.Chosen(kColorSettingsList), 0);
    EXPECT_TRUE(w.Data(kColorReproList).empty());
  }
  {
    // The constructor asks for full colour on this model too, yet the list ends with the
    // black-and-white items.
    ColourWorld w("ZV-M2130.xml");
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Data(kColorSettingsList), (std::vector<LONG>{0, 5}));
    EXPECT_FALSE(w.Visible(kColorReproList)) << "a monochrome model reproduces no colours";
    w.Snapshot("colour-lists-monochrome");
  }
}

// Traces a stored entry into pdMain on a choice, its removal on item 0, and the second lookup made
// on leaving the page.
TEST(ImagingColourSettings, AnEntryOfTheStoredListReachesPdMain) {
  ColourWorld w;
  w.StoreColourList({1, 2, 3});
  ASSERT_TRUE(w.Open());
  w.Choose(kColorSettingsList, 2);
  EXPECT_EQ(w.Main()->ColorAdj.nCustomId, 2);
  EXPECT_FLOAT_EQ(w.Main()->ColorAdj.fLightness, 20.0f);
  EXPECT_EQ(w.Main()->ColorAdj.nSample, 1);
  // No entry: the copied values are cleared, the mode stays.
  w.Choose(kColorSettingsList, 0);
  EXPECT_EQ(w.Main()->ColorAdj.nCustomId, 0);
  EXPECT_FLOAT_EQ(w.Main()->ColorAdj.fLightness, 0.0f);
  // An id the list does not hold writes an empty entry when leaving.
  w.Choose(kColorSettingsList, 3);
  // The list is replaced while item 3 is selected. Leaving the page looks the id up again and no
  // longer finds it: the id 3 stays in pdMain, but its values become 0 instead of the stored 30.
  w.StoreColourList({1});
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.Main()->ColorAdj.nCustomId, 3);
  EXPECT_FLOAT_EQ(w.Main()->ColorAdj.fLightness, 0.0f);
  EXPECT_EQ(w.Main()->ColorAdj.nSample, 0);
  w.Snapshot("colour-lists");
}

// Checks where the list is looked up. A client with no check value of its own falls back to the
// printer's values, but its own check value of 0 ends the search. The older value names are read
// when the newer ones are absent.
TEST(ImagingColourSettings, WhichStoredListTheEntryComesFrom) {
  struct Case {
    const char* what;
    bool client, userCheckZero, legacyOnly;
    FLOAT lightness;  // of entry 2 in pdMain
  };
  const Case cases[] = {
      {"the printer's list", false, false, false, 20.0f},
      {"a client without values of its own reads the printer's list", true, false, false, 20.0f},
      {"a client whose own check value is 0 has no list", true, true, false, 0.0f},
      {"only the older names", false, false, true, 20.0f},
  };
  for (const Case& c : cases) {
    ColourWorld w;
    w.pd.bClient = c.client;
    w.StoreColourList({1, 2});
    if (c.userCheckZero) {
      const DWORD zero = 0;
      const BYTE* b = reinterpret_cast<const BYTE*>(&zero);
      // Stores the check value as the four raw bytes of a DWORD among the user's values, leaving
      // the printer's own list complete and marked 1.
      w.pd.userValues[kColorListCheckName].assign(b, b + 4);
    }
    if (c.legacyOnly) {
      for (auto [from, to] : {std::pair{kColorListCheckName, kLegacyColorListCheckName},
                              std::pair{kColorListLengthName, kLegacyColorListLengthName},
                              std::pair{kColorListName, kLegacyColorListName}}) {
        w.pd.printerValues[to] = w.pd.printerValues[from];
        // The newer name has to go, or the case would pass on it without the older name being
        // read.
        w.pd.printerValues.erase(from);
      }
    }
    // A starting value that no case expects: 20 shows that the entry was copied, 0 that it was
    // cleared, and 7 would show that nothing was written.
    w.Main()->ColorAdj.fLightness = 7.0f;
    ASSERT_TRUE(w.Open()) << c.what;
    w.Choose(kColorSettingsList, 2);
    // The chosen id is written even when no list is found; only the values depend on the lookup.
    EXPECT_EQ(w.Main()->ColorAdj.nCustomId, 2) << c.what;
    EXPECT_FLOAT_EQ(w.Main()->ColorAdj.fLightness, c.lightness) << c.what;
  }
}

// Shows that a notification without any choice already rewrites the stored value: its first two
// DWORDs become 0 and the bytes after them stay as they were.
TEST(ImagingColourSettings, AnyNotificationMarksTheColourDataSeen) {
  ColourWorld w;
  // The fill byte differs from 0, so every byte that is changed or wrongly cleared shows up in the
  // loops below.
  std::vector<BYTE> data(40, 0xAB);
  w.pd.printerValues["ZVColorData2"] = data;
  w.Main()->ColorAdj.nCustomId = 2;
  ASSERT_TRUE(w.Open());
  // Dropping the list down and closing it without a choice.
  w.Notify(kColorSettingsList, CBN_DROPDOWN);
  w.Notify(kColorSettingsList, CBN_CLOSEUP);
  const std::vector<BYTE>& after = w.pd.printerValues["ZVColorData2"];
  ASSERT_EQ(after.size(), 40u) << "written back with the size that was read";
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(after[i], 0) << i;
  for (size_t i = 8; i < 40; ++i) EXPECT_EQ(after[i], 0xAB) << i;
  EXPECT_EQ(w.Main()->ColorAdj.nCustomId, 2);
  // A value shorter than its two words is not rewritten.
  ColourWorld s;
  s.pd.printerValues["ZVColorData2"] = std::vector<BYTE>(6, 0xCD);
  ASSERT_TRUE(s.Open());
  s.Notify(kColorSettingsList, CBN_DROPDOWN);
  EXPECT_EQ(s.pd.printerValues["ZVColorData2"], std::vector<BYTE>(6, 0xCD));
  // The bytes alone could not tell a skipped write from one that stored the same data, so the
  // number of writes is checked as well.
  EXPECT_EQ(s.pd.writes["ZVColorData2"], 0);
}

// Item 4 is a command rather than a setting. It opens one dialog, and after Cancel the list must
// not stay on it.
TEST(ImagingColourSettings, TheAdjustmentItemOpensTheColourDialog) {
  ColourWorld w;
  ASSERT_TRUE(w.Open());
  zvtest::ModalScript script;
  std::vector<std::string> captions;
  for (int i = 0; i < 4; ++i)
    script.Then([&](HWND dlg) {
      if (zv::ui::Text(dlg).empty() || !GetDlgItem(dlg, IDCANCEL)) return;
      captions.push_back(zv::Utf16ToUtf8(zv::ui::Text(dlg)));
      SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
    });
  w.Choose(kColorSettingsList, 4);
  EXPECT_EQ(captions.size(), 1u);
  EXPECT_EQ(w.Chosen(kColorSettingsList), 0) << "+612 held no entry: back on the first item";
}

TEST(ImagingTrappingAndCmyk, ListsAndTheirWrites) {
  ColourWorld w;
  w.pd.SetHeaderBit(210, 22, true);
  w.pd.SetHeaderBit(214, 5, true);
  w.pd.GetPrinterSetup()->bPdlId = 3;
  w.Main()->wPdlId = 3;
  // The CMYK mode sits in bits 14 and 15: 0xC000 is mode 3, and the list falls back to item 0 for
  // it. Choosing item 2 below writes 2 << 14, which is 0x8000.
  w.Main()->Graphics.wFlags = 0xC000;  // CMYK mode 3 is not in the list
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.Data(kTrappingList), (std::vector<LONG>{0, 1, 2, 3, 4}));
  w.Choose(kTrappingList, 3);
  EXPECT_EQ(w.Main()->Trapping.wLevel, 3);
  EXPECT_EQ(w.Data(kCmykList), (std::vector<LONG>{0, 1, 2}));
  EXPECT_EQ(w.Chosen(kCmykList), 0);
  EXPECT_TRUE(w.Enabled(kCmykList));
  w.Choose(kCmykList, 2);
  EXPECT_EQ(w.Main()->Graphics.wFlags & 0xC000u, 0x8000u);
  // Leaving the page stores the settings once more, so the values are checked again to show that
  // this does not undo the choices.
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.Main()->Graphics.wFlags & 0xC000u, 0x8000u);
  EXPECT_EQ(w.Main()->Trapping.wLevel, 3);
  w.Snapshot("trapping-and-cmyk");
}

// Uses the same header bits as the test before, so only the PDL class differs. Both lists are
// disabled, and a trapping level already in the document must survive leaving the page.
TEST(ImagingTrappingAndCmyk, PclClassesKeepTheirTrappingAndOthersHaveNoCmykMode) {
  ColourWorld w;
  w.pd.SetHeaderBit(210, 22, true);
  w.pd.SetHeaderBit(214, 5, true);
  w.pd.GetPrinterSetup()->bPdlId = 2;
  w.Main()->wPdlId = 2;
  w.Main()->Trapping.wLevel = 4;
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.Enabled(kTrappingList));
  EXPECT_FALSE(w.Enabled(kCmykList));
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.Main()->Trapping.wLevel, 4);
}

TEST(ImagingOptions, OverprintAndSuperResolution) {
  ColourWorld w;
  w.pd.SetHeaderBit(214, 21, true);
  w.pd.SetHeaderBit(218, 2, true);
  w.Main()->wOverPrint = 0;
  w.Main()->wSuperResolution = 0;
  // Overprint belongs to the TPDL with its option.
  w.pd.GetPrinterSetup()->bPdlId = 3;
  w.Main()->wPdlId = 3;
  w.pd.GetPrinterSetup()->wTpdlOptions |= 1u << 2;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Visible(kOverprintCheck));
  ASSERT_TRUE(w.Enabled(kOverprintCheck));
  w.Click(kOverprintCheck);
  EXPECT_EQ(w.Main()->wOverPrint, 1);
  w.Click(kSuperResolutionCheck);
  EXPECT_EQ(w.Main()->wSuperResolution, 1);
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_EQ(w.Main()->wOverPrint, 1);
  EXPECT_EQ(w.Main()->wSuperResolution, 1);
  // The raster mode of the setup prints no super resolution.
  w.pd.GetPrinterSetup()->dwRasterFlags |= 1u;
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_FALSE(w.Enabled(kSuperResolutionCheck));
  EXPECT_FALSE(w.Checked(kSuperResolutionCheck));
  EXPECT_EQ(w.Main()->wSuperResolution, 0);
}

}  // namespace

namespace {

// Shown and enabled are checked apart: class 7 shows a font button that cannot be pressed, while
// class 11 hides it and keeps the graphics button.
TEST(ImagingFontAndGraphics, TheButtonsByPdlClass) {
  struct Case {
    BYTE pdl;
    bool fontShown, fontEnabled, graphicsEnabled;
  };
  const Case cases[] = {{0, true, true, true}, {3, true, true, true}, {7, true, false, false},
                        {4, true, true, false}, {11, false, false, true}};
  for (const Case& c : cases) {
    // Without the cast a BYTE would be printed as a character, not as the number of the class.
    SCOPED_TRACE(int(c.pdl));
    ColourWorld w;
    w.pd.SetHeaderBit(206, 31, false);
    w.pd.GetPrinterSetup()->bPdlId = c.pdl;
    w.Main()->wPdlId = c.pdl;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Visible(kFontButton), c.fontShown);
    EXPECT_EQ(w.Enabled(kFontButton), c.fontEnabled);
    EXPECT_TRUE(w.Visible(kGraphicsButton));
    EXPECT_EQ(w.Enabled(kGraphicsButton), c.graphicsEnabled);
    // An enabled button opens its dialog (the font or the graphics dialog,
    // cancelled here).
    zvtest::ModalScript script;
    std::vector<std::string> captions;
    // Up to two dialogs open in one case, so twice as many steps are queued as in the tests with
    // one dialog.
    for (int i = 0; i < 8; ++i)
      script.Then([&](HWND dlg) {
        if (zv::ui::Text(dlg).empty() || !GetDlgItem(dlg, IDCANCEL)) return;
        captions.push_back(zv::Utf16ToUtf8(zv::ui::Text(dlg)));
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
      });
    // Counts the buttons pressed, which must equal the dialogs seen: 2 for class 0, 1 for class 4
    // and 0 for class 7.
    size_t pressed = 0;
    if (c.fontShown && c.fontEnabled) {
      w.Click(kFontButton);
      ++pressed;
    }
    if (c.graphicsEnabled) {
      w.Click(kGraphicsButton);
      ++pressed;
    }
    EXPECT_EQ(captions.size(), pressed);
  }
  ColourWorld w;
  w.pd.SetHeaderBit(206, 31, true);
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.Visible(kFontButton)) << "a model without the font module";
}

}  // namespace

namespace {

// The prefix is cut out and put in front with one space. The space that followed it stays behind,
// which gives the double space in the results, even for a text that already began with the prefix.
TEST(ImagingCodes, TheCompositePrefix) {
  EXPECT_EQ(MoveCompositePrefix(u"&Overprint"), u"&Overprint") << "a text without the prefix is kept";
  EXPECT_EQ(MoveCompositePrefix(u"Black &Composite Overprint"), u"&Composite Black  Overprint");
  EXPECT_EQ(MoveCompositePrefix(u"&Composite Overprint"), u"&Composite  Overprint");
  // Moving the prefix here would give 11 + 300 + 1 = 312 characters; the result is cut to 260.
  EXPECT_EQ(MoveCompositePrefix(std::u16string(300, u'x') + u"&Composite ").size(), 260u);
}

// Checks which storage mode is shown for a resolution, with -1 for none. In the rows, option 1 is
// the value 2 (bit 1) and option 2 is the value 4 (bit 2); resolution 0 is 1200 dpi, 2 is 600 dpi
// and 3 is 300 dpi.
TEST(ImagingCodes, TheJobStorageModeOfTheResolution) {
  struct Row {
    const char* what;
    WORD modelClass;
    bool deviceStorage, memoryStorage;
    DWORD options, mode, resolution;
    DWORD deviceClass;
    WORD modelNumber;
    LONG expected;
  };
  const Row rows[] = {
      {"class 3, option 1: 600 dpi with mode 9 shows 5", 3, true, false, 2, 9, 2, 0, 0, 5},
      {"class 3, option 1: 1200 dpi keeps 9", 3, true, false, 2, 9, 0, 0, 0, 9},
      {"class 3, option 1: 300 dpi with mode 8 shows 5", 3, true, false, 2, 8, 3, 0, 0, 5},
      {"class 5, option 2 with memory: 300 dpi, mode 7 shows 1", 5, true, true, 4, 7, 3, 0, 0, 1},
      {"class 5, option 2 with memory: special 300 dpi keeps 3", 5, true, true, 4, 3, 3, 2, 20, 3},
      {"class 3, option 2 without memory: 300 dpi has none", 3, true, false, 4, 1, 3, 0, 0, -1},
      {"class 3, no options: 600 dpi, mode 2 shows 8", 3, true, false, 0, 2, 2, 0, 0, 8},
      {"another model with memory and option 2: mode 3 kept", 1, false, true, 4, 3, 2, 0, 0, 3},
      {"another model: mode 8 has none", 1, false, false, 0, 8, 2, 0, 0, -1},
      {"another model: mode 4 kept", 1, false, false, 0, 4, 2, 0, 0, 4},
  };
  for (const Row& r : rows) {
    StorageModeInputs in;
    in.wModelClass = r.modelClass;
    in.bDeviceStorage = r.deviceStorage;
    in.bMemoryStorage = r.memoryStorage;
    in.dwSetupOptions = r.options;
    // Adds a high bit to each stored mode. Mode 9 is passed as 0x100009 and must still come back
    // as 9, so the bits above the mode have to be ignored.
    in.dwStoredMode = r.mode | (1u << 20);
    in.dwResolutionKind = r.resolution;
    in.dwDeviceClass = r.deviceClass;
    in.wModelNumber = r.modelNumber;
    EXPECT_EQ(StorageModeForResolution(in), r.expected) << r.what;
  }
}

}  // namespace
