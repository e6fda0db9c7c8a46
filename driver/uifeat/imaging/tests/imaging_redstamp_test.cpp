// The red-colour plug-in of the Imaging page: found among the installed
// modules by its "VQCR" file name and an interface level below 125, its
// settings dialog from button 10161, and the red-colour switch removed from
// the printer data when the plug-in is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/plugin_api.h"
#include "imaging_test_world.h"
#include "platform/loader.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"

namespace {

using namespace imaging;
using namespace imgtest;

struct RedWorld : World {
  explicit RedWorld(std::vector<std::string> files) {
    pd.moduleFiles = std::move(files);
    pd.PutValue("RedStampEnabled", DWORD{1});
    pd.printerValues["RedStampColorData"] = {1, 2, 3};
    Main()->Color.wColorMode = kFullColor;
    Main()->Color.dwColorCorrection = 1;
    Main()->wColorTableId = 15;
  }
  DWORD RedStampEnabled() {
    DWORD v = 0xFFFFFFFF;
    auto it = pd.printerValues.find("RedStampEnabled");
    if (it != pd.printerValues.end() && it->second.size() == 4) std::memcpy(&v, it->second.data(), 4);
    return v;
  }
};

// The settings block of the stand-in plug-in's last ShowSettings and how
// often it ran.
int LastSettings(const char* pszFile, PlugInSettingsBlock* pBlock) {
  HMODULE h = GetModuleHandleA(pszFile);
  using Last = int (*)(PlugInSettingsBlock*);
  auto pfn = h ? reinterpret_cast<Last>(GetProcAddress(h, "StandinLastSettings")) : nullptr;
  return pfn ? pfn(pBlock) : -1;
}

TEST(ImagingRedStamp, WhichModuleIsBound) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    bool bound;
  };
  const Case cases[] = {
      {"the colour optimiser first, then the red-colour module", {"ZvPlugCT.dll", "VQCRtest.dll"}, true},
      {"a red-colour module of level 125 is never kept", {"VQCR125.dll"}, false},
      {"a record naming a path is not loaded", {"../modules/VQCRtest.dll", "sub/VQCRtest.dll"}, false},
      {"a missing library", {"VQCRmissing.dll"}, false},
      {"no module at all", {}, false},
  };
  for (const Case& c : cases) {
    RedWorld w(c.files);
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_EQ(w.tab->RedStampPlugInBound(), c.bound) << c.what;
    EXPECT_EQ(w.Visible(kRedStampButton), c.bound) << c.what;
    if (c.bound) {
      EXPECT_EQ(w.RedStampEnabled(), 1u) << c.what;
      EXPECT_TRUE(w.pd.printerValues.count("RedStampColorData")) << c.what;
      EXPECT_EQ(w.Main()->bRedStamp, 1) << c.what;
      EXPECT_TRUE(w.Enabled(kRedStampButton)) << c.what << ": red-colour reproduction in colour";
      EXPECT_EQ(GetModuleHandleA("ZvPlugCT.dll"), nullptr) << "the colour optimiser was given back";
    } else {
      // The switch without its plug-in is removed.
      EXPECT_EQ(w.RedStampEnabled(), 0u) << c.what;
      EXPECT_FALSE(w.pd.printerValues.count("RedStampColorData")) << c.what;
      EXPECT_EQ(w.Main()->bRedStamp, 0) << c.what;
    }
  }
}

TEST(ImagingRedStamp, ClientsAndXpsLeaveTheSwitchAlone) {
  for (int i = 0; i < 2; ++i) {
    RedWorld w({});
    if (i == 0) w.pd.bClient = true;
    else w.pd.GetPrinterSetup()->bPdlId = 11;
    ASSERT_TRUE(w.Open());
    EXPECT_FALSE(w.Visible(kRedStampButton));
    EXPECT_EQ(w.RedStampEnabled(), 1u);
    EXPECT_TRUE(w.pd.printerValues.count("RedStampColorData"));
  }
}

TEST(ImagingRedStamp, TheButtonRunsThePlugInsSettings) {
  RedWorld w({"VQCRtest.dll"});
  w.pd.userValues["Zv_IsPluginChanged"] = {1, 0, 0, 0};
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.tab->RedStampPlugInBound());
  PlugInSettingsBlock before{};
  const int nBefore = LastSettings("VQCRtest.dll", &before);
  ASSERT_GE(nBefore, 0);
  w.Click(kRedStampButton);
  PlugInSettingsBlock block{};
  EXPECT_EQ(LastSettings("VQCRtest.dll", &block), nBefore + 1);
  EXPECT_EQ(block.hParent, w.Page());
  EXPECT_EQ(block.pDevMode, w.Dev());
  EXPECT_EQ(block.bWritable, 1);
  EXPECT_EQ(block.nRestoreDefaults, 1);
  // The page reset the change flag; the plug-in set it again.
  EXPECT_EQ(w.pd.userValues["Zv_IsPluginChanged"], (std::vector<BYTE>{1, 0, 0, 0}));
  w.Snapshot("red-colour");
}

// F1 in the plug-in's dialog reaches the sheet, which asks for the plug-in's
// help; once the dialog is closed, the sheet's help is the tab's again.
TEST(ImagingRedStamp, HelpWhileThePlugInsDialogRunsIsItsHelp) {
  RedWorld w({"VQCRtest.dll"});
  w.pd.userValues["Zv_StandinHelpInSettings"] = {1, 0, 0, 0};
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.tab->RedStampPlugInBound());
  zv::ui::ClearCallLog();
  w.Click(kRedStampButton);
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = 1001;
  SendMessageW(w.hSheet, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  std::vector<std::string> contexts;
  for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog()) {
    if (call.name != "CallBigHelp") continue;
    const size_t a = call.args.find(", "), b = call.args.find(", ", a + 2);
    contexts.push_back(call.args.substr(a + 2, b - a - 2));
  }
  EXPECT_EQ(contexts, (std::vector<std::string>{"10162", std::to_string(kHelpContext)}));
}

}  // namespace

namespace {

using namespace imaging;
using namespace imgtest;

// Every command checks the red colour again: its button, and outside black
// and white the colour-list choice, which the red colour leaves empty.
TEST(ImagingRedStamp, EveryCommandChecksTheRedColourAgain) {
  struct Row {
    const char* name;
    WORD mode;
    WORD code;  // pdMain +678
    bool tpdlOption;
    bool buttonEnabled, listEnabled, choiceCleared;
  };
  const Row rows[] = {
      {"full colour", kFullColor, 15, false, true, false, true},
      {"black and white", kBlackAndWhite, 15, false, false, true, false},
      {"the TPDL with its option", kFullColor, 15, true, false, false, true},
      {"another reproduction", kFullColor, 0, false, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RedWorld w({"VQCRtest.dll"});
    w.Main()->Color.wColorMode = r.mode;
    w.Main()->wColorTableId = r.code;
    if (r.tpdlOption) {
      w.pd.GetPrinterSetup()->bPdlId = 3;
      w.Main()->wPdlId = 3;
      w.pd.GetPrinterSetup()->wTpdlOptions |= 1u << 2;
    }
    w.pd.SetHeaderBit(214, 21, true);  // list 1077 offered where nothing holds it
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->RedStampPlugInBound());
    w.Main()->ColorAdj.nCustomId = 2;
    EnableWindow(w.Item(kRedStampButton), r.buttonEnabled ? FALSE : TRUE);
    EnableWindow(w.Item(kColorSettingsList), r.listEnabled ? FALSE : TRUE);
    w.Click(kColorModeTitle);  // a control without a handler of its own
    EXPECT_EQ(w.Enabled(kRedStampButton), r.buttonEnabled);
    EXPECT_EQ(w.Enabled(kColorSettingsList), r.listEnabled);
    EXPECT_EQ(w.Main()->ColorAdj.nCustomId == 0, r.choiceCleared);
  }
}

}  // namespace

namespace {

using namespace imaging;
using namespace imgtest;

// Entering reads the printer's red-colour switch again: a page told of a
// DEVMODE whose red-colour byte (pdMain +4618) another tab or a profile
// left otherwise, and entered again, holds the switch a new page over that
// DEVMODE takes from the printer, and leaves the same DEVMODE.
TEST(ImagingRedStamp, EnteringAfterAnotherDevModeTakesTheSwitchOfANewPage) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    BYTE given;     // pdMain +4618 in the DEVMODE given
    BYTE expected;  // what a new page over it holds
  };
  const Case cases[] = {
      {"the switch without its plug-in is off", {}, 3, 0},
      {"the switch with its plug-in is on", {"VQCRtest.dll"}, 0, 1},
      {"the switch with its plug-in is 1", {"VQCRtest.dll"}, 7, 1},
  };
  auto bytes = [](World& w) {
    const DEVMODEW* d = w.Dev();
    const BYTE* b = reinterpret_cast<const BYTE*>(d);
    return std::vector<BYTE>(b, b + d->dmSize + d->dmDriverExtra);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RedWorld fresh(c.files);
    fresh.Main()->bRedStamp = c.given;
    ASSERT_TRUE(fresh.Open());
    ASSERT_TRUE(fresh.tab->DeActivate(0));
    EXPECT_EQ(fresh.Main()->bRedStamp, c.expected);

    RedWorld w(c.files);
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->DeActivate(0));
    w.Main()->bRedStamp = c.given;
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0));
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Main()->bRedStamp, c.expected);
    EXPECT_EQ(w.Enabled(kRedStampButton), fresh.Enabled(kRedStampButton));
    EXPECT_TRUE(bytes(w) == bytes(fresh)) << "the DEVMODE differs from a new page's";
  }
}

}  // namespace
