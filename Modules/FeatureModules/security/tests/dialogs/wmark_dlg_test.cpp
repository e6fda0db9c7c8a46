// The security-watermark properties dialog through the headless window
// layer, over a parent window of the security module: what OK hands back
// and Cancel keeps, the OK checks, the lists on opening and the rules of
// the overprint, pattern and line-source controls.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_test_support.h"
#include "flat_test_printer.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "module_library_test_support.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/ui_test.h"
#include "platform/window.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "security/ctrlset_coln_security_pkg.h"
#include "security/security_dialogs.h"
#include "security_block_support.h"
#include "ui/test_ui_manager.h"

namespace {

// Passed by WmarkDialogTest's constructor to DialogFixture, so the TEST_F cases run on this one
// printer and module. The plain TEST cases below call static functions of Dlg and need no printer.
constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security WM Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};
using Dlg = CSecurityWmarkPropertiesDlg;

// Stands in for the printer behind the dialog. It records what the dialog writes as user values
// and lets a test switch single model flags, which the dialog then meets through the usual record
// lookup.
class WmarkPrinterData : public sectest::SecurityPrinterData {
 public:
  // Keyed by value name, a later write replacing an earlier one. The tests use count() to tell
  // "never written" from "written", so a test that opens the dialog more than once has to clear
  // the map or allow for earlier runs.
  std::map<std::string, std::vector<BYTE>> userValues;
  // These switches are read at each GetMDRecord call, not when they are set. A test must therefore
  // set them before it opens the dialog that should see them.
  bool bColour = true;
  bool bOverprintForced = false;
  bool bOutlineForced = false;
  // Zero means the value is absent: GetPrinterRegData then fails instead of returning 0.
  DWORD dwSolid = 0;
  // Backing store for the record GetMDRecord returns. It is a member because the returned pointer
  // is used after the call has ended; the next request for record 1/0 rewrites it, so a caller
  // must not count on an older pointer keeping its contents.
  std::vector<BYTE> header;
  bool SetUserReg(LPCSTR name, LPCVOID pData, DWORD /*dwType*/, DWORD cb) override {
    userValues[name].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
  // A printer of this machine: "Zv_SWMSolid" comes from printer data.
  bool IsThisClient() override { return false; }
  // Fails for a name other than "Zv_SWMSolid", for an unset dwSolid and for a missing or too small
  // size. On success it follows the registry convention of writing the size actually used, 4, back
  // through pcb.
  bool GetPrinterRegData(LPCSTR name, LPVOID pData, LPDWORD pcb) override {
    if (std::string(name) != "Zv_SWMSolid" || !dwSolid || !pcb || *pcb < 4) return false;
    std::memcpy(pData, &dwSolid, 4);
    *pcb = 4;
    return true;
  }
  // Records other than section 1, index 0 pass through untouched. For that one the base record is
  // copied into header and the copy is patched, so the flags of one test do not leak into the data
  // the base class holds.
  ModelDataRecord* GetMDRecord(WORD wSection, WORD wIndex) override {
    ModelDataRecord* r = sectest::SecurityPrinterData::GetMDRecord(wSection, wIndex);
    if (wSection != 1 || wIndex != 0) return r;
    if (r) {
      // dwLength counts from the start of the record, its own header included, so the copy begins
      // at r itself.
      header.assign(reinterpret_cast<BYTE*>(r), reinterpret_cast<BYTE*>(r) + r->dwLength);
    } else {
      // Without a base record a zeroed one is built, so the flags can still be set. Only the
      // leading ModelDataRecord part gets values; the rest stays 0, which means every flag is off
      // until setBit runs.
      header.assign(MD_MODEL_HEADER_SIZE, 0);
      const ModelDataRecord blank{1, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
      std::memcpy(header.data(), &blank, sizeof blank);
    }
    // Colour (190 bit 0), outline forced (194 bit 20), overprint forced
    // (214 bit 2), as the test chooses.
    auto setBit = [&](size_t off, int bit, bool on) {
      // The DWORD goes through memcpy because offsets such as 190 and 214 are not multiples of
      // four, and a direct DWORD access there would be misaligned. Clearing matters as much as
      // setting, as the copied record may already carry the bit. Example: bit 2 at offset 214 uses
      // mask 4 and leaves the other 31 bits alone.
      DWORD dw = 0;
      std::memcpy(&dw, header.data() + off, 4);
      dw = on ? (dw | (1u << bit)) : (dw & ~(1u << bit));
      std::memcpy(header.data() + off, &dw, 4);
    };
    // 218 is the end of the last DWORD touched (214 + 4). A shorter record is returned without any
    // of the flags applied, as patching it would write past the vector.
    if (header.size() >= 218) {
      setBit(190, 0, bColour);
      setBit(194, 20, bOutlineForced);
      setBit(214, 2, bOverprintForced);
    }
    return reinterpret_cast<ModelDataRecord*>(header.data());
  }
};

// Each test starts with a fresh watermark in existing, changes it or the printer flags, then calls
// Run with a script. The script works the open dialog through the static helpers, and the test
// compares existing, the returned reference and pd.userValues after the dialog has closed.
class WmarkDialogTest : public secdlgtest::DialogFixture<WmarkPrinterData> {
 protected:
  WmarkDialogTest() : DialogFixture(kSetup, 700, 500) {}
  void SetUp() override {
    DialogFixture::SetUp();
    OpenParent();
    zv::msgbox::Clear();
    existing = std::make_unique<CSPKGSettings>(&pd, kSPKGKindWatermark);
    // The defaults come first because the values set below are meant to override them. A failure
    // here is fatal, so the test body does not run on a half-filled definition.
    ASSERT_TRUE(existing->SetWatermarkDefaults(&pd));
    SecurityWmarkDefinition* d = existing->GetWatermark();
    existing->SetProperty(kSPKGName, u"Office");
    existing->SetProperty(kSPKGLine1, u"Internal use");
    const DWORD dwAngle = 45;
    existing->SetProperty(kSPKGAngle, &dwAngle);
    d->nPattern = 2;
    // Taken last, so the copy includes the overrides above. It covers the whole structure, which
    // lets a test notice a change in a field it does not name. Reading through d after the
    // SetProperty calls relies on those writing into the same definition in place.
    before.assign(reinterpret_cast<BYTE*>(d), reinterpret_cast<BYTE*>(d) + sizeof *d);
  }
  void TearDown() override {
    // The script is static in the dialog class and outlives a single test, so it is reset here
    // even for tests that never set one.
    Dlg::SetCalibrationScript(nullptr);
    DialogFixture::TearDown();
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData()); }
  // Opens the dialog modally, runs script inside its message loop and returns the result of
  // DoModal: true when the dialog was left with OK, false when it was cancelled. nMode 0 adds and
  // 1 edits. ref goes in as the caller's settings and may come out pointing to a new object.
  bool Run(INT nMode, CSPKGSettings** ref, const std::function<void(HWND, Dlg&)>& script) {
    Dlg dlg(&pd, coln.get(), parent, Instance(), nMode, nullptr, reinterpret_cast<DEVMODEW*>(pd.GetDevModeW()), Main(),
            ref);
    // The script has to be queued before DoModal, which does not return until the dialog is
    // closed.
    zv::ui::InLoop loop;
    loop.Then([&] {
      HWND h = dlg.GetWindow();
      ASSERT_NE(h, nullptr);
      // Lets the messages left over from opening run out first, so the script sees the settled
      // dialog.
      zv::ui::PumpUntilIdle();
      script(h, dlg);
      // A script that leaves the dialog open, or stops early at a failed ASSERT, would otherwise
      // keep DoModal from returning. The ASSERT leaves only the script, so this line is still
      // reached. After an accepted OK the window is gone and nothing is sent.
      if (IsWindow(h)) SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    return dlg.DoModal();
  }
  // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a user's
  // choice would cause is sent by hand. Without it the dialog's definition would stay as it was.
  static void Choose(HWND h, int id, int n) {
    SendDlgItemMessageW(h, id, CB_SETCURSEL, static_cast<WPARAM>(n), 0);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
    zv::ui::PumpUntilIdle();
  }
  // Selects by the text shown, so the tests do not depend on list positions. The first match wins.
  // A missing text is recorded as a failure without stopping the script, and the old selection
  // stays.
  static void ChooseText(HWND h, int id, const char16_t* text) {
    const auto items = zv::ui::ListItems(GetDlgItem(h, id));
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == text) return Choose(h, id, static_cast<int>(i));
    ADD_FAILURE() << "no item in " << id;
  }
  // The notice carries no control handle, unlike those of Choose and Press; the control id alone
  // tells the dialog which field changed.
  static void Type(HWND h, int id, const char16_t* text) {
    SetDlgItemTextW(h, id, text);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), 0);
  }
  // Sends the notice straight to the dialog and not a click to the button, so the button does not
  // toggle itself. A check mark that differs afterwards was set by the dialog's own handler.
  static void Press(HWND h, int id) {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
    zv::ui::PumpUntilIdle();
  }
  static std::u16string Text(HWND h, int id) {
    WCHAR text[300] = {};
    GetDlgItemTextW(h, id, text, 300);
    return text;
  }
  // Gives an empty string when nothing is selected, as CB_GETCURSEL then returns -1, and also when
  // the index lies beyond the list.
  static std::u16string Selected(HWND h, int id) {
    const LRESULT n = SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0);
    const auto items = zv::ui::ListItems(GetDlgItem(h, id));
    return n >= 0 && static_cast<size_t>(n) < items.size() ? items[static_cast<size_t>(n)] : u"";
  }
  static bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
  static bool Checked(HWND h, int id) { return IsDlgButtonChecked(h, id) == BST_CHECKED; }
  // Same form as before, so the two can be compared directly to show that no byte of the
  // definition changed.
  std::vector<BYTE> Bytes(CSPKGSettings* p) {
    auto* d = reinterpret_cast<BYTE*>(p->GetWatermark());
    return std::vector<BYTE>(d, d + sizeof(SecurityWmarkDefinition));
  }

  std::unique_ptr<CSPKGSettings> existing;
  std::vector<BYTE> before;
};

TEST_F(WmarkDialogTest, AddAcceptedUntouchedGivesTheDefaultsAndNoChangeFlag) {
  CSPKGSettings* ref = existing.get();
  EXPECT_TRUE(Run(0, &ref, [](HWND h, Dlg& dlg) {
    WCHAR caption[100] = {};
    GetWindowTextW(h, caption, 100);
    EXPECT_EQ(std::u16string(caption), u"Add Security Watermark");
    EXPECT_EQ(Text(h, Dlg::kName), u"Undefined");
    EXPECT_EQ(Selected(h, Dlg::kLineSources[0]), u"User-defined");
    EXPECT_EQ(Text(h, Dlg::kLines[0]), u"Undefined");
    EXPECT_EQ(Selected(h, Dlg::kSize), u"72 pt");
    EXPECT_EQ(Selected(h, Dlg::kStyle), u"Regular");
    EXPECT_EQ(Selected(h, Dlg::kColor), u"Black");
    EXPECT_EQ(Selected(h, Dlg::kPattern), u"Gear");
    EXPECT_EQ(Text(h, Dlg::kShading), u"Normal");
    // Read just before OK: merely filling the controls must not count as a change. The absence of
    // "Zv_IsPluginChanged" after the run rests on this.
    EXPECT_FALSE(dlg.IsChanged());
    SendMessageW(h, WM_COMMAND, IDOK, 0);
  }));
  // Must be fatal. If add mode had handed back the caller's own object, the unique_ptr on the next
  // line would delete it and existing would delete it a second time.
  ASSERT_NE(ref, existing.get());
  std::unique_ptr<CSPKGSettings> made(ref);
  const SecurityWmarkDefinition* d = made->GetWatermark();
  EXPECT_EQ(std::u16string(d->wszName), u"Undefined");
  EXPECT_EQ(d->nLineSource[0], kSPKGSourceText);
  EXPECT_EQ(d->nFontSize, 72u);
  // 14 is the stored number of the pattern the list showed as "Gear".
  EXPECT_EQ(d->nPattern, 14u);
  EXPECT_EQ(d->nType, 1u);
  EXPECT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 0u);
  EXPECT_EQ(Bytes(existing.get()), before);
}

TEST_F(WmarkDialogTest, CancelKeepsTheCallersDefinitionInBothModes) {
  for (INT nMode : {0, 1}) {
    SCOPED_TRACE(nMode);
    // Drops what the previous pass may have written, so the count below speaks for this mode only.
    pd.userValues.clear();
    CSPKGSettings* ref = existing.get();
    EXPECT_FALSE(Run(nMode, &ref, [](HWND h, Dlg& dlg) {
      Type(h, Dlg::kName, u"Changed");
      ChooseText(h, Dlg::kSize, u"36 pt");
      ChooseText(h, Dlg::kAngle, u"90");
      Press(h, Dlg::kGuardPattern);
      EXPECT_TRUE(dlg.IsChanged());
      // Closes by WM_CLOSE and not by IDCANCEL, so the window's close command is shown to discard
      // the edits as well. IsChanged is already true here, which means the missing flag afterwards
      // is due to the cancel and not to a lack of edits.
      SendMessageW(h, WM_CLOSE, 0, 0);
    }));
    EXPECT_EQ(ref, existing.get());
    EXPECT_EQ(Bytes(existing.get()), before);
    EXPECT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 0u);
  }
}

TEST_F(WmarkDialogTest, OkStoresEveryControlsValueIntoTheCallersDefinition) {
  CSPKGSettings* ref = existing.get();
  EXPECT_TRUE(Run(1, &ref, [](HWND h, Dlg&) {
    WCHAR caption[100] = {};
    GetWindowTextW(h, caption, 100);
    EXPECT_EQ(std::u16string(caption), u"Edit Security Watermark");
    // These two come from SetUp: angle 45, and pattern 2, which the list shows as "Leaf".
    EXPECT_EQ(Selected(h, Dlg::kAngle), u"45");
    EXPECT_EQ(Selected(h, Dlg::kPattern), u"Leaf");
    Type(h, Dlg::kName, u"Quarterly");
    Type(h, Dlg::kLines[0], u"Do not copy");
    ChooseText(h, Dlg::kLineSources[1], u"Job name");
    ChooseText(h, Dlg::kSize, u"36 pt");
    ChooseText(h, Dlg::kAngle, u"135");
    ChooseText(h, Dlg::kStyle, u"Bold + Italic");
    // The footer starts off and its position list disabled. Pressing the box turns both on, so it
    // has to come before the position is chosen.
    Press(h, Dlg::kFooter);
    EXPECT_TRUE(Enabled(h, Dlg::kFooterPosition));
    ChooseText(h, Dlg::kFooterPosition, u"Right");
    ChooseText(h, Dlg::kColor, u"Cyan");
    ChooseText(h, Dlg::kPattern, u"Plaid");
    SendMessageW(h, WM_COMMAND, IDOK, 0);
  }));
  // Edit mode keeps the caller's object and writes into it; only add mode hands back a new one.
  EXPECT_EQ(ref, existing.get());
  const SecurityWmarkDefinition* d = existing->GetWatermark();
  EXPECT_EQ(std::u16string(d->wszName), u"Quarterly");
  EXPECT_EQ(std::u16string(d->wszLine[0]), u"Do not copy");
  EXPECT_EQ(d->nLineSource[1], kSPKGSourceJobName);
  // For a source other than user text, the line holds the sample text the dialog showed for it.
  EXPECT_EQ(std::u16string(d->wszLine[1]), u"Job name");
  EXPECT_EQ(d->nFontSize, 36u);
  EXPECT_EQ(d->nAngle, 135);
  // The stored style is not the list position: "Bold + Italic" is the fourth item, index 3, but is
  // kept as 6. The footer alignment below does match its index, "Right" being item 2.
  EXPECT_EQ(d->dwFontStyle, 6u);
  EXPECT_EQ(d->bFooter, 1);
  EXPECT_EQ(d->nFooterAlign, 2u);
  EXPECT_EQ(d->dwColorNameId, 1875u);
  // A COLORREF is laid out as 0x00BBGGRR, so 0xFFFF00 is full blue and full green without red,
  // which is cyan.
  EXPECT_EQ(d->crColor, 0xFFFF00u);
  EXPECT_EQ(std::u16string(d->wszColorName), u"Cyan");
  EXPECT_EQ(d->nPattern, 3u);
  ASSERT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 1u);
  // The flag is written as a four-byte DWORD of value 1, low byte first.
  EXPECT_EQ(pd.userValues["Zv_IsPluginChanged"], (std::vector<BYTE>{1, 0, 0, 0}));
}

TEST_F(WmarkDialogTest, OkRefusesABlankNameAndMissingTextWithOneMessage) {
  // Each row breaks one of the checks and should bring up that check's message alone. In sources,
  // 1 selects "User-defined" and 0 selects "[None]".
  struct Case {
    const char* what;
    const char16_t* name;
    DWORD sources[3];
    const char16_t* line1;
    const char16_t* message;
  };
  const Case kCases[] = {
      {"three blanks", u"   ", {1, 0, 0}, u"Fine", u"Security watermark name requires you to type a name."},
      {"no source", u"Name", {0, 0, 0}, u"", u"You must select at least one option from Line 1, Line 2, or Line 3 text."},
      {"blank lines", u"Name", {1, 0, 0}, u"  ", u"Please type valid security watermark text."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    CSPKGSettings* ref = existing.get();
    EXPECT_TRUE(Run(1, &ref, [&](HWND h, Dlg&) {
      Type(h, Dlg::kName, c.name);
      for (int i = 0; i < 3; ++i) ChooseText(h, Dlg::kLineSources[i], c.sources[i] == 1 ? u"User-defined" : u"[None]");
      // Typed after the sources are chosen, because switching a line to "User-defined" empties its
      // edit and would wipe the text.
      Type(h, Dlg::kLines[0], c.line1);
      // Cleared right before OK, so the single message counted below can only come from this
      // attempt.
      zv::msgbox::Clear();
      SendMessageW(h, WM_COMMAND, IDOK, 0);
      const auto shown = zv::msgbox::Shown();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.message);
      EXPECT_EQ(shown[0].caption, u"Security Watermark");
      EXPECT_TRUE(shown[0].type & MB_ICONWARNING);
      // Fatal because the steps below go on using h. A refused OK has to leave the dialog open
      // with its controls still working.
      ASSERT_TRUE(IsWindow(h));
      // Mended, the dialog takes OK.
      Type(h, Dlg::kName, u" x");
      // Needed after the "no source" case, which left all three lines at "[None]". The text
      // follows the source for the same reason as above.
      ChooseText(h, Dlg::kLineSources[0], u"User-defined");
      Type(h, Dlg::kLines[0], u"Text");
      SendMessageW(h, WM_COMMAND, IDOK, 0);
    }));
    // The leading blank is kept: a name is refused for being only blanks, but it is not trimmed
    // when stored. The next case then opens with this accepted definition.
    EXPECT_EQ(std::u16string(existing->GetWatermark()->wszName), u" x");
  }
}

TEST_F(WmarkDialogTest, ListsOnOpeningShowTheStoredValuesOrTheirStandIns) {
  SecurityWmarkDefinition* d = existing->GetWatermark();
  d->nAngle = 55;  // not in the list
  d->nPattern = 22;  // custom, without its file
  existing->SetProperty(kSPKGColourName, u"Cyan");
  struct Case {
    bool bColour;
    DWORD dwSolid;
    size_t nColours;
    size_t nPatterns;
  };
  // The colour model offers three colours and 20 patterns. The model without colour, with the
  // solid value set, offers one colour and 21 patterns, the extra one being "Solid" at the end.
  for (const Case& c : {Case{true, 0, 3, 20}, Case{false, 1, 1, 21}}) {
    SCOPED_TRACE(c.bColour);
    pd.bColour = c.bColour;
    pd.dwSolid = c.dwSolid;
    CSPKGSettings* ref = existing.get();
    // The script never accepts, so Run cancels and the second case opens on the same stored values
    // as the first.
    Run(1, &ref, [&](HWND h, Dlg& dlg) {
      EXPECT_EQ(zv::ui::ListItems(GetDlgItem(h, Dlg::kLineSources[2])),
                (std::vector<std::u16string>{u"[None]", u"User-defined", u"Computer name", u"MAC address",
                                             u"Date and time", u"User name", u"Job name", u"Date", u"IP address",
                                             u"Job ID", u"Time"}));
      EXPECT_EQ(zv::ui::ListItems(GetDlgItem(h, Dlg::kStyle)),
                (std::vector<std::u16string>{u"Regular", u"Italic", u"Bold", u"Bold + Italic"}));
      EXPECT_EQ(zv::ui::ListItems(GetDlgItem(h, Dlg::kSize)), (std::vector<std::u16string>{u"36 pt", u"48 pt", u"72 pt"}));
      EXPECT_EQ(zv::ui::ListItems(GetDlgItem(h, Dlg::kAngle)).size(), 9u);
      EXPECT_EQ(zv::ui::ListItems(GetDlgItem(h, Dlg::kFooterPosition)),
                (std::vector<std::u16string>{u"Left", u"Center", u"Right"}));
      EXPECT_FALSE(Enabled(h, Dlg::kFooterPosition));
      // 55 has no list item, so "0" is shown in its place, but the definition keeps 55. Opening
      // the dialog must not rewrite a value the user has not touched. Pattern 22 behaves the same
      // way, shown as "Gear" and still stored as 22.
      EXPECT_EQ(Selected(h, Dlg::kAngle), u"0");
      EXPECT_EQ(dlg.Current()->GetWatermark()->nAngle, 55);
      EXPECT_EQ(Selected(h, Dlg::kPattern), u"Gear");
      EXPECT_EQ(dlg.Current()->GetWatermark()->nPattern, 22u);
      const auto patterns = zv::ui::ListItems(GetDlgItem(h, Dlg::kPattern));
      ASSERT_EQ(patterns.size(), c.nPatterns);
      EXPECT_EQ(patterns[0], u"Crystal");
      if (c.dwSolid) {
        EXPECT_EQ(patterns.back(), u"Solid");
      }
      EXPECT_EQ(zv::ui::ListItems(GetDlgItem(h, Dlg::kColor)).size(), c.nColours);
      // The stored colour is Cyan in both cases. Without colour the list holds only Black, so that
      // is what can be selected.
      EXPECT_EQ(Selected(h, Dlg::kColor), c.bColour ? u"Cyan" : u"Black");
      EXPECT_EQ(Enabled(h, Dlg::kColor), c.bColour);
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, Dlg::kOutline)));
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, Dlg::kImagePath)));
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, Dlg::kOverprint)));
      // Fonts: sorted, each face once.
      const auto fonts = zv::ui::ListItems(GetDlgItem(h, Dlg::kFont));
      // A strict comparison of neighbours covers both rules at once: a wrong order and a repeated
      // face each fail it.
      for (size_t i = 1; i < fonts.size(); ++i) EXPECT_LT(fonts[i - 1], fonts[i]);
    });
  }
}

TEST_F(WmarkDialogTest, GuardPatternForcesOverprintAndStandardBringsGearBack) {
  CSPKGSettings* ref = existing.get();
  Run(1, &ref, [](HWND h, Dlg& dlg) {
    // Points into the dialog's working definition, so the checks below see each press take effect
    // at once. It must not be used after the dialog closes.
    const SecurityWmarkDefinition* d = dlg.Current()->GetWatermark();
    EXPECT_TRUE(Checked(h, Dlg::kStandardPattern));
    EXPECT_TRUE(Enabled(h, Dlg::kOverprint));
    // Clicking the radio already chosen changes nothing.
    Press(h, Dlg::kStandardPattern);
    EXPECT_FALSE(dlg.IsChanged());
    Press(h, Dlg::kGuardPattern);
    // The guard pattern shares nPattern with the listed patterns and is stored as 21. Overprint is
    // switched on with it and its box locked, so the user cannot undo the one while keeping the
    // other.
    EXPECT_EQ(d->nPattern, 21u);
    EXPECT_EQ(d->bOverprint, 1);
    EXPECT_TRUE(Checked(h, Dlg::kOverprint));
    EXPECT_FALSE(Enabled(h, Dlg::kOverprint));
    EXPECT_FALSE(Enabled(h, Dlg::kPattern));
    secdlgtest::Snap(h, "dialog-watermark-guard-en", false);
    Press(h, Dlg::kStandardPattern);
    // The pattern in use before the guard, 2 from SetUp, is not remembered: going back to standard
    // selects 14.
    EXPECT_EQ(d->nPattern, 14u);
    EXPECT_EQ(Selected(h, Dlg::kPattern), u"Gear");
    EXPECT_TRUE(Enabled(h, Dlg::kPattern));
    // bOverprintUser holds the user's own choice apart from the forced value, which is how it can
    // be restored once the guard pattern is gone.
    EXPECT_EQ(d->bOverprint, d->bOverprintUser);
    EXPECT_TRUE(Enabled(h, Dlg::kOverprint));
  });
}

TEST_F(WmarkDialogTest, OverprintAloneSetsNoChangeAndAForcingModelLocksIt) {
  CSPKGSettings* ref = existing.get();
  EXPECT_TRUE(Run(1, &ref, [](HWND h, Dlg& dlg) {
    const bool bWas = Checked(h, Dlg::kOverprint);
    Press(h, Dlg::kOverprint);
    EXPECT_NE(Checked(h, Dlg::kOverprint), bWas);
    // The press flips the working value as well as the box, yet IsChanged stays false. OK
    // therefore succeeds without writing the changed flag.
    EXPECT_EQ(dlg.Current()->GetWatermark()->bOverprint, bWas ? 0 : 1);
    EXPECT_FALSE(dlg.IsChanged());
    SendMessageW(h, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 0u);
  // Takes effect at the next opening. The first run has just flipped overprint, and the checks
  // below hold whichever value it left, since the model's flag decides.
  pd.bOverprintForced = true;
  Run(1, &ref, [](HWND h, Dlg& dlg) {
    EXPECT_TRUE(Checked(h, Dlg::kOverprint));
    EXPECT_FALSE(Enabled(h, Dlg::kOverprint));
    EXPECT_EQ(dlg.Current()->GetWatermark()->bOverprint, 1);
  });
}

TEST_F(WmarkDialogTest, LineSourcesShowTheirSampleAndUserDefinedEmptiesTheEdit) {
  CSPKGSettings* ref = existing.get();
  Run(1, &ref, [](HWND h, Dlg& dlg) {
    const SecurityWmarkDefinition* d = dlg.Current()->GetWatermark();
    ChooseText(h, Dlg::kLineSources[1], u"Computer name");
    WCHAR name[260] = {};
    // The expected text is asked of the same settings object the dialog uses, so the test does not
    // depend on the name of the machine. It is then cut to 39 characters, the most a line holds.
    dlg.Current()->GetComputerName(name, 260, 0);
    std::u16string expected(name);
    if (expected.size() > 39) expected.resize(39);
    EXPECT_EQ(Text(h, Dlg::kLines[1]), expected);
    EXPECT_EQ(std::u16string(d->wszLine[1]), expected);
    EXPECT_FALSE(Enabled(h, Dlg::kLines[1]));
    ChooseText(h, Dlg::kLineSources[1], u"Job ID");
    // Here the sample is simply the source's own label.
    EXPECT_EQ(std::u16string(d->wszLine[1]), u"Job ID");
    ChooseText(h, Dlg::kLineSources[1], u"User-defined");
    // The old sample must not stay behind as if the user had typed it, so the edit is emptied,
    // enabled and given the focus, ready for typing.
    EXPECT_EQ(Text(h, Dlg::kLines[1]), u"");
    EXPECT_TRUE(Enabled(h, Dlg::kLines[1]));
    EXPECT_EQ(GetFocus(), GetDlgItem(h, Dlg::kLines[1]));
    // The fields keep 39 characters.
    EXPECT_EQ(SendDlgItemMessageW(h, Dlg::kLines[1], EM_GETLIMITTEXT, 0, 0), 39);
    EXPECT_EQ(SendDlgItemMessageW(h, Dlg::kName, EM_GETLIMITTEXT, 0, 0), 39);
  });
}

TEST_F(WmarkDialogTest, CalibrationValuesReachTheDefinitionAndItsLabels) {
  // Supplies the two values a user would otherwise set in the calibration step, so pressing the
  // button needs no further input. TearDown removes it again.
  Dlg::SetCalibrationScript([](DWORD* pShading, DWORD* pContrast) {
    *pShading = 2;
    *pContrast = 8;
  });
  CSPKGSettings* ref = existing.get();
  EXPECT_TRUE(Run(1, &ref, [](HWND h, Dlg& dlg) {
    Press(h, Dlg::kCalibration);
    EXPECT_TRUE(dlg.IsChanged());
    EXPECT_EQ(Text(h, Dlg::kShading), u"Dark");
    // The label counts from one and the stored contrast from zero: 8 is shown as "9" and still
    // saved as 8 below.
    EXPECT_EQ(Text(h, Dlg::kContrast), u"9");
    SendMessageW(h, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(existing->GetWatermark()->nShading, 2u);
  EXPECT_EQ(existing->GetWatermark()->nContrast, 8u);
  EXPECT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 1u);
}

TEST_F(WmarkDialogTest, AnImageDefinitionIsCheckedOnOkWithAMessageForEachFault) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zvtest.wmark_image";
  std::filesystem::create_directories(dir);
  const std::filesystem::path bmp = dir / "picture.bmp";
  { std::ofstream(bmp) << "BM"; }
  struct Case {
    const char* what;
    // Held as a string and not as a pointer, because the paths are built at run time from
    // temporaries that end with the initializer.
    std::u16string path;
    const char16_t* message;
  };
  // The bitmap really exists, so it can only be refused for its format. The missing file has the
  // extension .MIE, so it gets past the format check and fails on the lookup.
  const Case kCases[] = {
      {"empty", u"", u"Please enter an image filename."},
      {"bitmap", bmp.u16string(), u"Invalid image file format. Please specify another file."},
      {"missing", (dir / "gone.MIE").u16string(),
       u"Selected image file not found or is invalid. Please specify another file."},
  };
  // Type 2 makes this an image definition, which turns on the path checks; the default type is 1.
  existing->GetWatermark()->nType = 2;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    existing->SetProperty(kSPKGImagePath, c.path.c_str());
    CSPKGSettings* ref = existing.get();
    // False because OK is refused each time and Run then cancels the dialog that is still open.
    EXPECT_FALSE(Run(1, &ref, [&](HWND h, Dlg&) {
      zv::msgbox::Clear();
      SendMessageW(h, WM_COMMAND, IDOK, 0);
      const auto shown = zv::msgbox::Shown();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.message);
      EXPECT_TRUE(IsWindow(h));
    }));
  }
  std::filesystem::remove_all(dir);
}

TEST_F(WmarkDialogTest, SnapshotsOfTheDialog) {
  CSPKGSettings* ref = existing.get();
  Run(1, &ref, [](HWND h, Dlg&) {
    // Forces a full paint of the dialog and its controls, so the picture does not catch areas
    // still waiting to be drawn.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    zv::ui::PumpUntilIdle();
    secdlgtest::Snap(h, "dialog-watermark-edit-en");
    SendDlgItemMessageW(h, Dlg::kPattern, CB_SHOWDROPDOWN, TRUE, 0);
    zv::ui::PumpUntilIdle();
    secdlgtest::Snap(h, "dialog-watermark-patterns-en", true);
    // The pattern list is closed before the colour list opens, so that each picture shows one
    // dropped list only.
    SendDlgItemMessageW(h, Dlg::kPattern, CB_SHOWDROPDOWN, FALSE, 0);
    SendDlgItemMessageW(h, Dlg::kColor, CB_SHOWDROPDOWN, TRUE, 0);
    zv::ui::PumpUntilIdle();
    secdlgtest::Snap(h, "dialog-watermark-colors-en", true);
    SendDlgItemMessageW(h, Dlg::kColor, CB_SHOWDROPDOWN, FALSE, 0);
  });
}


TEST_F(WmarkDialogTest, TheRightToLeftTemplateAndAFarEastLanguage) {
  struct Case {
    WORD language;
    const char* snap;
  } cases[] = {{13, "dialog-watermark-hebrew"}, {17, "dialog-watermark-japanese"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The language is set both as the user's choice in the setup and as pd.wLanguage, with the
    // same value, before the dialog opens and picks its template.
    pd.setup.bUserSetChange = 1;
    pd.setup.dwUserLangID = c.language;
    pd.wLanguage = c.language;
    CSPKGSettings* ref = existing.get();
    Run(1, &ref, [&](HWND h, Dlg&) {
      const RECT preview = zv::ui::WindowRect(GetDlgItem(h, Dlg::kPreview));
      const RECT name = zv::ui::WindowRect(GetDlgItem(h, Dlg::kName));
      // In the mirrored template the preview stands to the left of the name field, otherwise to
      // the right. That template also lacks the image path control, which
      // TheLanguageRowsReachTheControls uses to tell the two apart.
      if (c.language == 13) {
        EXPECT_LT(preview.right, name.left) << "mirrored";
        EXPECT_EQ(GetDlgItem(h, Dlg::kImagePath), nullptr);
      } else {
        EXPECT_GT(preview.left, name.right);
      }
      RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      zv::ui::PumpUntilIdle();
      secdlgtest::Snap(h, c.snap);
    });
  }
}

// The per-language rows of the layout table (a suggestion of cases, not
// every row): which steps a language gets, and the dropped-list widths.
TEST(WmarkLanguageLayout, TheTableByLanguage) {
  using Step = Dlg::LayoutStep;
  // Looks for one exact step among those returned. With bMove set, dx and dy shift the control;
  // without it they change its width and height. Control 0 is the dialog itself, so (0, false, 0,
  // 15) makes the dialog 15 taller.
  auto has = [](const std::vector<Step>& v, INT id, bool move, INT dx, INT dy) {
    for (const Step& s : v)
      if (s.nCtrl == id && s.bMove == move && s.dx == dx && s.dy == dy) return true;
    return false;
  };
  // French (Canada): no French row, only the narrower section label.
  auto canada = Dlg::LanguageLayout(3084, true, false);
  ASSERT_EQ(canada.size(), 1u);
  EXPECT_TRUE(has(canada, 1051, false, -120, 0));
  // Farsi: the same one step (its template is the mirrored one).
  EXPECT_EQ(Dlg::LanguageLayout(0x0429, true, false).size(), 1u);
  // Arabic and Hebrew keep the section label.
  auto arabic = Dlg::LanguageLayout(0x0401, true, false);
  ASSERT_EQ(arabic.size(), 2u);
  // The two steps belong together: 10 narrower and 10 further right leaves the control's right
  // edge where it was.
  EXPECT_TRUE(has(arabic, 2534, false, -10, 0));
  EXPECT_TRUE(has(arabic, 2534, true, 10, 0));
  EXPECT_TRUE(Dlg::LanguageLayout(0x040d, true, false).empty());
  // French of France, by Windows version.
  auto france = Dlg::LanguageLayout(1036, true, false);
  EXPECT_TRUE(has(france, 2534, false, 30, 0));
  EXPECT_TRUE(has(france, 2544, true, 13, 0));
  // The second argument of LanguageLayout selects the Windows version. With false the widening of
  // 2534 goes away and the shift of 2535 takes its place.
  EXPECT_FALSE(has(Dlg::LanguageLayout(1036, false, false), 2534, false, 30, 0));
  EXPECT_TRUE(has(Dlg::LanguageLayout(1036, false, false), 2535, true, 20, 0));
  // German: the Vista steps come first, the labels always.
  EXPECT_TRUE(has(Dlg::LanguageLayout(0x0407, true, false), 1045, false, -20, 0));
  EXPECT_FALSE(has(Dlg::LanguageLayout(0x0407, false, false), 1045, false, -20, 0));
  EXPECT_TRUE(has(Dlg::LanguageLayout(0x0407, false, false), 1057, false, -35, 0));
  // Russian: three more steps on an ANSI host.
  EXPECT_EQ(Dlg::LanguageLayout(0x0419, true, true).size(), Dlg::LanguageLayout(0x0419, true, false).size() + 4);
  // Portuguese: Brazil keeps 1057, Portugal narrows it.
  EXPECT_FALSE(has(Dlg::LanguageLayout(1046, true, false), 1057, false, -55, 0));
  EXPECT_TRUE(has(Dlg::LanguageLayout(2070, true, false), 1057, false, -55, 0));
  // Greek: the line labels grow in two directions and two of them rise.
  auto greek = Dlg::LanguageLayout(0x0408, true, false);
  EXPECT_TRUE(has(greek, 2533, false, 10, 15));
  EXPECT_TRUE(has(greek, 2531, true, 0, -5));
  // Vietnamese: the dialog grows 15 pixels and its buttons go down.
  auto vietnamese = Dlg::LanguageLayout(0x042a, true, false);
  EXPECT_TRUE(has(vietnamese, 0, false, 0, 15));
  EXPECT_TRUE(has(vietnamese, IDOK, true, 0, 15));
  // Chinese: both section-label steps.
  auto chinese = Dlg::LanguageLayout(0x00C0, true, false);
  EXPECT_TRUE(has(chinese, 1051, false, 30, 0));
  EXPECT_TRUE(has(chinese, 1051, false, -70, 0));

  // 0 means the language sets no width at that point. The line-source list can get its width at
  // set-up or when it is filled, and no row here uses both. The key is the primary language, the
  // low ten bits of a language id: 3084 gives 12, so French in Canada gets 170 when the list is
  // filled.
  struct Width {
    WORD wPrimary;
    INT atSetUp, whenFilled, font;
  } widths[] = {{2, 180, 0, 0},  {10, 150, 0, 190}, {19, 160, 0, 170}, {42, 150, 0, 0}, {12, 0, 170, 0},
                {21, 0, 180, 0}, {22, 0, 0, 170},   {9, 0, 0, 0},      {17, 0, 0, 0}};
  for (const Width& w : widths) {
    EXPECT_EQ(Dlg::LineSourceDropWidth(w.wPrimary, false), w.atSetUp) << w.wPrimary;
    EXPECT_EQ(Dlg::LineSourceDropWidth(w.wPrimary, true), w.whenFilled) << w.wPrimary;
    EXPECT_EQ(Dlg::FontDropWidth(w.wPrimary), w.font) << w.wPrimary;
  }
}

// The conversions by the system's ANSI code page: one of the listed code
// pages converts through it, any other keeps a byte a character (a wide
// character above 255 loses its high byte); a text that does not fit is
// empty.
TEST(WmarkLanguageText, CopyStringByTheAnsiCodePage) {
  // A conversion of 0 stands for the byte-a-character route. There U+0141 is cut to 0x41 and comes
  // back as "A", so the loss is permanent, while U+00E9 fits in a byte and survives. Code page 932
  // shows a character that takes two bytes and returns whole.
  struct Case {
    UINT acp;
    UINT conversion;
    std::u16string wide;
    std::string narrow;    // wide to ANSI
    std::u16string back;   // and back
  } cases[] = {
      {1252, 0, u"Caf\u00e9", "Caf\xe9", u"Caf\u00e9"},
      {1252, 0, u"\u0416x", "\x16x", u"\u0016x"},
      {437, 0, u"\u0141", "\x41", u"A"},
      {1251, 1251, u"\u0416x", "\xc6x", u"\u0416x"},
      {1250, 1250, u"\u0141", "\xa3", u"\u0141"},
      {932, 932, u"\u65e5", "\x93\xfa", u"\u65e5"},
      {1257, 1257, u"\u0160", "\xd0", u"\u0160"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acp);
    // Set anew for each case and in force only inside the loop body; ConversionCodePage and both
    // CopyString calls must run while it is.
    zv::settings::ScopedSetting acp("AnsiCodePage", std::to_string(c.acp));
    EXPECT_EQ(Dlg::ConversionCodePage(), c.conversion);
    CHAR narrow[Dlg::kConvertChars];
    // CopyString returns its destination. The narrow form is given its size in bytes and the wide
    // form below in characters.
    EXPECT_EQ(Dlg::CopyString(narrow, sizeof narrow, c.wide.c_str()), narrow);
    EXPECT_EQ(std::string(narrow), c.narrow);
    WCHAR wide[Dlg::kConvertChars];
    Dlg::CopyString(wide, Dlg::kConvertChars, narrow);
    EXPECT_EQ(std::u16string(wide), c.back);
  }
  // A text longer than the buffer is cut to it, with or without a code
  // page.
  const std::u16string longText(500, u'a');
  for (const char* acp : {"1251", "1252"}) {
    zv::settings::ScopedSetting setting("AnsiCodePage", acp);
    // Eight characters more than kConvertChars, so the checks show that the cut comes at
    // kConvertChars - 1 even when the caller's buffer has room for more.
    CHAR narrow[Dlg::kConvertChars + 8];
    // The fill is not zero, so the length found below depends on the terminator CopyString writes
    // and not on a buffer that happened to be blank.
    std::memset(narrow, '#', sizeof narrow);
    Dlg::CopyString(narrow, sizeof narrow, longText.c_str());
    EXPECT_EQ(std::string(narrow).size(), Dlg::kConvertChars - 1) << acp;
    WCHAR wide[Dlg::kConvertChars + 8];
    Dlg::CopyString(wide, Dlg::kConvertChars + 8, std::string(500, 'b').c_str());
    EXPECT_EQ(std::u16string(wide).size(), Dlg::kConvertChars - 1) << acp;
  }
}

// The layout rows reach the dialog's controls: widths against the English
// dialog, the dropped lists, the grown Vietnamese dialog.
TEST_F(WmarkDialogTest, TheLanguageRowsReachTheControls) {
  // Measurements from one opening. They are copied out while the dialog is alive, as the windows
  // are gone once Run returns and two languages are never open together.
  struct Geometry {
    RECT section{}, pattern{}, ok{}, window{};
    LRESULT sourceDrop = 0, fontDrop = 0;
    UINT uTemplateShown = 0;
  };
  auto open = [&](WORD language, const char* snap = nullptr) {
    Geometry g;
    pd.setup.bUserSetChange = 1;
    pd.setup.dwUserLangID = language;
    pd.wLanguage = language;
    CSPKGSettings* ref = existing.get();
    Run(1, &ref, [&](HWND h, Dlg&) {
      g.section = zv::ui::WindowRect(GetDlgItem(h, 1051));
      g.pattern = zv::ui::WindowRect(GetDlgItem(h, 1057));
      g.ok = zv::ui::WindowRect(GetDlgItem(h, IDOK));
      g.window = zv::ui::WindowRect(h);
      g.sourceDrop = SendDlgItemMessageW(h, Dlg::kLineSources[0], CB_GETDROPPEDWIDTH, 0, 0);
      g.fontDrop = SendDlgItemMessageW(h, Dlg::kFont, CB_GETDROPPEDWIDTH, 0, 0);
      // The template is told by its controls: 2762 has the image path field, and the mirrored 2765
      // has not.
      g.uTemplateShown = GetDlgItem(h, Dlg::kImagePath) ? 2762 : 2765;
      if (snap) {
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        zv::ui::PumpUntilIdle();
        secdlgtest::Snap(h, snap);
      }
    });
    return g;
  };
  auto width = [](const RECT& r) { return r.right - r.left; };
  const Geometry english = open(0x0409);
  const Geometry japanese = open(0x0411);
  // Widths are compared with the measured English dialog, so the test does not fix the template's
  // own sizes.
  EXPECT_EQ(width(japanese.section), width(english.section) + 70);
  EXPECT_EQ(width(japanese.pattern), width(english.pattern) - 65);
  const Geometry canada = open(3084);
  EXPECT_EQ(width(canada.section), width(english.section));
  EXPECT_EQ(canada.sourceDrop, 170);
  const Geometry spanish = open(0x0c0a, "dialog-watermark-spanish");
  // Language 0x0c0a has primary language 10, whose row in the width table gives 150 for the
  // sources and 190 for the fonts.
  EXPECT_EQ(spanish.sourceDrop, 150);
  EXPECT_EQ(spanish.fontDrop, 190);
  EXPECT_EQ(width(spanish.section), width(english.section) + 80);
  const Geometry vietnamese = open(0x042a, "dialog-watermark-vietnamese");
  EXPECT_EQ(vietnamese.window.bottom - vietnamese.window.top, english.window.bottom - english.window.top + 15);
  EXPECT_EQ(vietnamese.ok.top, english.ok.top + 15);
  EXPECT_EQ(vietnamese.sourceDrop, 150);
  const Geometry farsi = open(0x0429, "dialog-watermark-farsi");
  EXPECT_EQ(farsi.uTemplateShown, 2765u);
  const Geometry hebrew = open(0x040d);
  // Both languages use the mirrored template. Hebrew has no layout steps, so its label keeps the
  // template's width and the difference is Farsi's single step of -120.
  EXPECT_EQ(width(farsi.section), width(hebrew.section) - 120) << "Farsi: only the narrower label";
  pd.setup.bUserSetChange = 0;
  pd.wLanguage = 9;
}

// On an ANSI host the dialog's texts go through the ANSI functions and
// the conversion code page: a Cyrillic name survives under code page 1251,
// under 1252 a character above 255 keeps only its low byte.
TEST_F(WmarkDialogTest, AnAnsiHostShowsAndReadsTextsThroughTheCodePage) {
  // The dialog is built here and not through Run, because Run passes no UI manager and the ANSI
  // platform has to reach the constructor.
  uitest::TestUIManager ui;
  ui.nPlatform = kUIPlatformAnsi;
  existing->SetProperty(kSPKGName, u"\u041e\u0444\u0438\u0441");
  struct Case {
    int64_t acp;
    std::u16string shown;
  } cases[] = {{1251, u"\u041e\u0444\u0438\u0441"}, {1252, u"\u001e\u0044\u0038\u0041"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acp);
    zv::settings::ScopedSetting acp("AnsiCodePage", std::to_string(c.acp));
    CSPKGSettings* ref = existing.get();
    Dlg dlg(&pd, coln.get(), parent, Instance(), 1, &ui, reinterpret_cast<DEVMODEW*>(pd.GetDevModeW()), Main(), &ref);
    std::u16string shown;
    zv::ui::InLoop loop;
    loop.Then([&] {
      HWND h = dlg.GetWindow();
      ASSERT_NE(h, nullptr);
      zv::ui::PumpUntilIdle();
      // Copied out for the comparison after DoModal, when the control no longer exists. The dialog
      // is then cancelled, so the second code page starts from the same stored name.
      shown = Text(h, Dlg::kName);
      if (c.acp == 1251) secdlgtest::Snap(h, "dialog-watermark-ansi-host");
      SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal();
    EXPECT_TRUE(dlg.IsAnsiHostDialog());
    EXPECT_EQ(shown, c.shown);
  }
}

// The mirrored template has no image path field: OK takes the stored path,
// and an image definition without one is refused with its message.
TEST_F(WmarkDialogTest, TheMirroredTemplateChecksTheStoredImagePath) {
  pd.setup.bUserSetChange = 1;
  pd.setup.dwUserLangID = 13;
  pd.wLanguage = 13;
  SecurityWmarkDefinition* d = existing->GetWatermark();
  d->nType = 2;
  d->bImageInDriverFolder = 1;  // a preset image definition
  existing->SetProperty(kSPKGImagePath, u"");
  CSPKGSettings* ref = existing.get();
  EXPECT_FALSE(Run(1, &ref, [](HWND h, Dlg&) {
    zv::msgbox::Clear();
    SendMessageW(h, WM_COMMAND, IDOK, 0);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Please enter an image filename.");
    // Under a right-to-left language the message box has to be asked for right-to-left reading
    // too.
    EXPECT_TRUE(shown[0].type & MB_RTLREADING);
    EXPECT_TRUE(IsWindow(h));
  }));
  // A preset with its stored path is taken without a file check.
  existing->SetProperty(kSPKGImagePath, u"VQSWIMG1.MIE");
  EXPECT_TRUE(Run(1, &ref, [](HWND h, Dlg&) { SendMessageW(h, WM_COMMAND, IDOK, 0); }));
  EXPECT_EQ(std::u16string(existing->GetWatermark()->wszImagePath), u"VQSWIMG1.MIE");
}


// The mono lockdown of a colour model offers only black and puts the
// document into monochrome, even when the dialog is then cancelled; a
// model without colour offers only black and leaves the document alone.
TEST_F(WmarkDialogTest, TheMonoLockdownOffersOnlyBlackAndMakesTheDocumentMonochrome) {
  for (bool bColourModel : {true, false}) {
    SCOPED_TRACE(bColourModel);
    pd.bColour = bColourModel;
    // Bit 7 of the admin flags is the mono lockdown. It holds only while bColorLockReleased is 0,
    // so both are set before the dialog opens.
    pd.setup.sAdminFlags.dwFlags |= 1u << 7;
    Main()->bColorLockReleased = 0;
    // Reset on each pass, because the first one leaves the document in mode 2 and the second has
    // to show that 1 is left alone.
    Main()->Color.wColorMode = 1;
    CSPKGSettings* ref = existing.get();
    EXPECT_FALSE(Run(1, &ref, [](HWND h, Dlg& dlg) {
      EXPECT_FALSE(dlg.ColorAllowed());
      EXPECT_EQ(zv::ui::ListItems(GetDlgItem(h, Dlg::kColor)), (std::vector<std::u16string>{u"Black"}));
      EXPECT_FALSE(Enabled(h, Dlg::kColor));
    }));
    // The mode sits in the low three bits. The script does nothing to close the dialog, so Run
    // cancelled it: the 2 found for the colour model was written on opening and is not taken back.
    EXPECT_EQ(Main()->Color.wColorMode & 7, bColourModel ? 2 : 1);
  }
}


// Outline is always on: stored as 1, its box hidden, and locked when the
// model forces it.
TEST_F(WmarkDialogTest, OutlineStaysOnAndAForcingModelLocksItsBox) {
  // Stored as 0 on purpose, so the 1 read below can only have come from the dialog.
  existing->GetWatermark()->bOutline = 0;
  pd.bOutlineForced = true;
  CSPKGSettings* ref = existing.get();
  Run(1, &ref, [](HWND h, Dlg& dlg) {
    EXPECT_EQ(dlg.Current()->GetWatermark()->bOutline, 1);
    EXPECT_TRUE(Checked(h, Dlg::kOutline));
    EXPECT_FALSE(Enabled(h, Dlg::kOutline));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, Dlg::kOutline)));
  });
}

}  // namespace
