// The ID-tracking properties dialog through the headless window layer, over
// a parent window of the security module: add and edit, the name check,
// the items with their in-place edit, the colour, mode and size lists with
// their rules, presets, the live preview and what the caller gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "module_library_test_support.h"
#include "platform/commctrl_listview.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/window.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "security/ctrlset_coln_security_pkg.h"
#include "security/security_dialogs.h"
#include "dialogs/dialog_test_support.h"
#include "security_block_support.h"

namespace {

// Drives the ID-tracking properties dialog inside its real modal loop and checks both what it
// shows and what it leaves with its caller. IdtPrinterData answers the dialog's model-data queries
// and records its per-user writes, so the tests steer the printer's abilities through it.
// IdtDialogTest::Run queues a script of clicks and keystrokes, then blocks until the dialog
// closes. Language, colour and Verify settings therefore have to be in place before Run, while
// results are read from the settings object, the caller's reference and the recorded values
// afterwards.
constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security IDT Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};

// Printer data whose paper list, colour ability and per-user values the test controls; other
// queries go on to SecurityPrinterData.
class IdtPrinterData : public sectest::SecurityPrinterData {
 public:
  // Values by name as raw bytes. Whether a name is present matters in itself, so look it up with
  // count(): operator[] would create the entry.
  std::map<std::string, std::vector<BYTE>> userValues;
  bool bColour = true;
  // Backs the pointer GetMDRecord returns for the model header. Each new request rewrites it, so
  // an earlier pointer may dangle or see changed bytes.
  std::vector<BYTE> header;
  // GetMDRecord hands out pointers into these elements, so fill the list before a dialog runs;
  // growing it later could move them.
  std::vector<MDMediaSizeRecord> media;
  bool SetUserReg(LPCSTR name, LPCVOID pData, DWORD /*dwType*/, DWORD cb) override {
    userValues[name].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
  ModelDataRecord* GetMDRecord(WORD wSection, WORD wIndex) override {
    // Section 3 is answered from media alone: with one paper, index 0 gives its record and index 1
    // gives null.
    if (wSection == 3) return wIndex < media.size() ? &media[wIndex].hdr : nullptr;
    ModelDataRecord* r = sectest::SecurityPrinterData::GetMDRecord(wSection, wIndex);
    if (wSection != 1 || wIndex != 0) return r;
    // The model header (the printer's, or a blank one) with the colour flag
    // the test chooses.
    if (r) {
      // Works on a copy, so setting the colour flag below does not alter the base class's own
      // record.
      header.assign(reinterpret_cast<BYTE*>(r), reinterpret_cast<BYTE*>(r) + r->dwLength);
    } else {
      header.assign(MD_MODEL_HEADER_SIZE, 0);
      const ModelDataRecord blank{1, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
      std::memcpy(header.data(), &blank, sizeof blank);
    }
    // Colour is bit 0 of byte 190 and the other bits are kept: 0x04 becomes 0x05 with bColour on,
    // and 0x05 becomes 0x04 with it off. A header of 194 bytes or fewer is left as it is, and
    // bColour then has no effect.
    if (header.size() > 194) header[190] = static_cast<BYTE>(bColour ? (header[190] | 1) : (header[190] & ~1));
    return reinterpret_cast<ModelDataRecord*>(header.data());
  }
  INT GetMDRecordCount(WORD wSection) override {
    // Has to agree with GetMDRecord, which serves section 3 from the same list.
    return wSection == 3 ? static_cast<INT>(media.size()) : sectest::SecurityPrinterData::GetMDRecordCount(wSection);
  }
};

// Supplies one A4 paper, plain page settings, Verify switched on and a settings object named
// "Office" for the dialog to edit.
class IdtDialogTest : public secdlgtest::DialogFixture<IdtPrinterData> {
 protected:
  IdtDialogTest() : DialogFixture(kSetup, 600, 400) {}
  void SetUp() override {
    DialogFixture::SetUp();
    MDMediaSizeRecord a4{};
    a4.hdr.wSection = 3;
    a4.hdr.dwLength = sizeof a4;
    // A4's 210 x 297 mm in tenths of a millimetre.
    a4.sWidth = 2100;
    a4.sLength = 2970;
    pd.media.push_back(a4);
    // Both paper indexes point at the single record pushed above; any other index would find no
    // record.
    Main()->Paper.wPaperSizeIdx = 0;
    Main()->Paper.wDestPaperSizeIdx = 0;
    Main()->Nup.wPagesPerSheet = 1;
    Main()->Scale.wScalePercent = 100;
    SetVerify(true);
    OpenParent();
    zv::msgbox::Clear();
    existing = std::make_unique<CSPKGSettings>(&pd, kSPKGKindIDTracking);
    existing->SetIDTrackingDefaults();
    existing->SetItemText(0, u"Office");
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData()); }
  // Overwrites the whole DWORD at byte 48 of the setup. With it on, the mode list has four
  // entries, with it off three. Call it before Run.
  void SetVerify(bool bOn) {
    DWORD dw = bOn ? 1 : 0;
    std::memcpy(reinterpret_cast<BYTE*>(&pd.setup) + 48, &dw, 4);
  }
  // Runs the dialog in the mode on `ref`; the script acts in it.
  bool Run(INT nMode, CSPKGSettings** ref, const std::function<void(HWND, CSecurityIDTrackPropertiesDlg&)>& script) {
    // Mode 0 adds: OK points *ref at a new object, which the caller then owns. Mode 1 edits the
    // object *ref already holds.
    CSecurityIDTrackPropertiesDlg dlg(&pd, coln.get(), parent, Instance(), nMode, nullptr,
                                      reinterpret_cast<DEVMODEW*>(pd.GetDevModeW()), Main(), ref);
    zv::ui::InLoop loop;
    // Queued before DoModal because that call blocks; the script needs the window, which exists
    // only once the dialog is running.
    loop.Then([&] {
      HWND h = dlg.GetWindow();
      ASSERT_NE(h, nullptr);
      zv::ui::PumpUntilIdle();
      script(h, dlg);
      // Ends the modal loop if the script has not closed the dialog, also when a failed ASSERT
      // made the script return early. Scripts that want Cancel simply do nothing more.
      if (IsWindow(h)) SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    return dlg.DoModal();
  }
  // CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand; without it the
  // dialog would not learn of the choice.
  static void Choose(HWND h, int id, int n) {
    SendDlgItemMessageW(h, id, CB_SETCURSEL, static_cast<WPARAM>(n), 0);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
    zv::ui::PumpUntilIdle();
  }
  static void TypeName(HWND h, const char16_t* text) {
    SetDlgItemTextW(h, CSecurityIDTrackPropertiesDlg::kName, text);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(CSecurityIDTrackPropertiesDlg::kName, EN_CHANGE), 0);
  }
  static std::vector<std::u16string> Items(HWND h, int id) { return zv::ui::ListItems(GetDlgItem(h, id)); }
  // A click on a row's check picture.
  static void ClickCheck(HWND h, int row) {
    HWND lv = GetDlgItem(h, CSecurityIDTrackPropertiesDlg::kItems);
    RECT rc{};
    // LVM_GETITEMRECT reads the wanted part of the row from rc.left before it overwrites the
    // rectangle.
    rc.left = LVIR_BOUNDS;
    SendMessageW(lv, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rc));
    // Eight pixels in from the row's left edge, at half its height: a row from 20 to 38 is clicked
    // at y = 29.
    zv::ui::Click(lv, POINT{rc.left + 8, (rc.top + rc.bottom) / 2});
    zv::ui::PumpUntilIdle();
  }
  // The state image index sits in bits 12 to 15, so 0x2000 gives 2. Here 1 is unchecked, 2 checked
  // and 3 unchecked and disabled.
  static UINT CheckState(HWND h, int row) {
    return static_cast<UINT>(SendDlgItemMessageW(h, CSecurityIDTrackPropertiesDlg::kItems, LVM_GETITEMSTATE,
                                                 static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK)) >> 12;
  }
  static void Snap(HWND h, const std::string& name, bool popups = false) { secdlgtest::Snap(h, name, popups); }


  // Owned by the fixture. Tests pass its raw pointer as the reference, and an accepted edit lands
  // in this same object.
  std::unique_ptr<CSPKGSettings> existing;
};

TEST_F(IdtDialogTest, AddWithNothingTypedGivesTheDefaultsAndWritesNoChangeFlag) {
  for (bool bVerify : {true, false}) {
    SetVerify(bVerify);
    pd.userValues.clear();
    CSPKGSettings* ref = existing.get();
    const bool ok = Run(0, &ref, [&](HWND h, CSecurityIDTrackPropertiesDlg&) {
      WCHAR caption[64] = {};
      GetWindowTextW(h, caption, 64);
      EXPECT_EQ(std::u16string(caption), u"Add ID");
      EXPECT_EQ(zv::ui::Text(GetDlgItem(h, CSecurityIDTrackPropertiesDlg::kName)), u"Undefined");
      const auto modes = Items(h, CSecurityIDTrackPropertiesDlg::kMode);
      EXPECT_EQ(modes.size(), bVerify ? 4u : 3u);
      EXPECT_EQ(Items(h, CSecurityIDTrackPropertiesDlg::kDotSize),
                (std::vector<std::u16string>{u"1 (Fine)", u"2 (Coarse)"}));
      if (bVerify) Snap(h, "dialog-idtracking-add-english");
      SendMessageW(h, WM_COMMAND, CSecurityIDTrackPropertiesDlg::kOk, 0);
    });
    ASSERT_TRUE(ok);
    // Must stop the test here: if ref still held the fixture's object, the unique_ptr below would
    // delete it a second time.
    ASSERT_NE(ref, existing.get());
    std::unique_ptr<CSPKGSettings> added(ref);
    const IDTrackingDefinition* d = added->GetIDTracking();
    EXPECT_EQ(std::u16string(added->GetItemText(0)), u"Undefined");
    EXPECT_EQ(d->dwColorNameId, 1870u);
    EXPECT_EQ(d->wDotSize, 0);
    // The preselected mode is Verify (3) where the list offers it, otherwise the first entry, 0.
    EXPECT_EQ(d->wMode, bVerify ? 3 : 0);
    EXPECT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 0u);
    // The caller's own object is untouched.
    EXPECT_EQ(std::u16string(existing->GetItemText(0)), u"Office");
  }
}

TEST_F(IdtDialogTest, CancelLeavesTheCallerAsItWasAndWritesNothing) {
  CSPKGSettings* ref = existing.get();
  // A copy by value, so the later memcmp catches a change to any byte of the definition, not just
  // to the controls touched here.
  const IDTrackingDefinition before = *existing->GetIDTracking();
  EXPECT_FALSE(Run(1, &ref, [&](HWND h, CSecurityIDTrackPropertiesDlg&) {
    TypeName(h, u"Changed");
    Choose(h, CSecurityIDTrackPropertiesDlg::kDotSize, 1);
    ClickCheck(h, 2);
  }));
  EXPECT_EQ(ref, existing.get());
  EXPECT_EQ(std::memcmp(&before, existing->GetIDTracking(), sizeof before), 0);
  EXPECT_TRUE(pd.userValues.empty());
  // Add mode, Cancel: the reference holds its old value.
  ref = existing.get();
  EXPECT_FALSE(Run(0, &ref, [](HWND h, CSecurityIDTrackPropertiesDlg&) { TypeName(h, u"New"); }));
  EXPECT_EQ(ref, existing.get());
}

TEST_F(IdtDialogTest, ABlankNameIsRefusedWithItsMessage) {
  CSPKGSettings* ref = existing.get();
  const bool ok = Run(1, &ref, [&](HWND h, CSecurityIDTrackPropertiesDlg&) {
    TypeName(h, u"   ");
    zv::msgbox::Clear();
    SendMessageW(h, WM_COMMAND, CSecurityIDTrackPropertiesDlg::kOk, 0);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Traceline Tracker name requires you to type a name.");
    EXPECT_EQ(shown[0].caption, u"Security Watermark");
    EXPECT_TRUE(IsWindow(h));
    // One character other than a blank is enough, and the leading blank is stored as typed.
    TypeName(h, u" x");
    SendMessageW(h, WM_COMMAND, CSecurityIDTrackPropertiesDlg::kOk, 0);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::u16string(existing->GetItemText(0)), u" x");
  // A change was accepted: the per-user flag.
  ASSERT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 1u);
  // The flag is a DWORD of 1, stored low byte first.
  EXPECT_EQ(pd.userValues["Zv_IsPluginChanged"], (std::vector<BYTE>{1, 0, 0, 0}));
}

// Rows 0, 1 and 2 use text slots 5, 6 and 7. Text slot 0 is the name, while nItemKind starts at
// the first slot after it, so the kind of slot n is nItemKind[n - 1]: row 1 has its text in slot 6
// and its kind in nItemKind[5].
TEST_F(IdtDialogTest, TheItemsCheckAndUncheckWithTheirSlots) {
  CSPKGSettings* ref = existing.get();
  const bool ok = Run(1, &ref, [&](HWND h, CSecurityIDTrackPropertiesDlg& dlg) {
    HWND lv = GetDlgItem(h, CSecurityIDTrackPropertiesDlg::kItems);
    EXPECT_EQ(zv::ui::ListViewItemText(lv, 0), u"User-defined");
    EXPECT_EQ(zv::ui::ListViewItemText(lv, 1), u"Job name");
    EXPECT_EQ(zv::ui::ListViewItemText(lv, 2), u"IP address");
    for (int r = 0; r < 3; ++r) EXPECT_EQ(CheckState(h, r), 1u) << r;
    // Points into the object being edited, so it shows each click at once; do not use it after the
    // dialog has closed.
    IDTrackingDefinition* d = dlg.Current()->GetIDTracking();
    // Job name: its own string as the value, kind 6 in slot 6.
    ClickCheck(h, 1);
    EXPECT_EQ(CheckState(h, 1), 2u);
    EXPECT_EQ(d->nItemKind[5], 6u);
    EXPECT_EQ(std::u16string(dlg.Current()->GetItemText(6)), u"Job name");
    EXPECT_EQ(zv::ui::ListViewItemText(lv, 1, 1), u"Job name");
    // IP address: kind 8 in slot 7 with this computer's address.
    ClickCheck(h, 2);
    EXPECT_EQ(d->nItemKind[6], 8u);
    WCHAR address[kSPKGIPAddressChars] = {};
    dlg.Current()->GetIPAddress(address);
    EXPECT_EQ(std::u16string(dlg.Current()->GetItemText(7)), std::u16string(address));
    // User-defined: checking starts the in-place edit with 8206.
    ClickCheck(h, 0);
    EXPECT_EQ(d->nItemKind[4], 1u);
    EXPECT_EQ(std::u16string(dlg.Current()->GetItemText(5)), u"Please enter desired information here!");
    HWND edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, u"Project Blue, floor 3, a text longer than the field takes");
    zv::ui::Press(VK_RETURN);
    zv::ui::PumpUntilIdle();
    // The typed text is cut to its first 39 characters.
    EXPECT_EQ(std::u16string(dlg.Current()->GetItemText(5)), u"Project Blue, floor 3, a text longer th");
    EXPECT_EQ(zv::ui::ListViewItemText(lv, 0), u"User-defined");
    Snap(h, "dialog-idtracking-items");
    // Unchecking clears the slot.
    ClickCheck(h, 1);
    EXPECT_EQ(d->nItemKind[5], 0u);
    EXPECT_EQ(std::u16string(dlg.Current()->GetItemText(6)), u"");
    SendMessageW(h, WM_COMMAND, CSecurityIDTrackPropertiesDlg::kOk, 0);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(existing->GetIDTracking()->nItemKind[4], 1u);
  EXPECT_EQ(existing->GetIDTracking()->nItemKind[6], 8u);
  // The cleared slot stays empty between its two neighbours; OK does not move the later item up.
  EXPECT_EQ(existing->GetIDTracking()->nItemKind[5], 0u);
}

TEST_F(IdtDialogTest, APresetCanChangeOnlySizeColourAndMode) {
  existing->GetIDTracking()->bBuiltIn = 1;
  CSPKGSettings* ref = existing.get();
  const bool ok = Run(1, &ref, [&](HWND h, CSecurityIDTrackPropertiesDlg& dlg) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, CSecurityIDTrackPropertiesDlg::kName)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, CSecurityIDTrackPropertiesDlg::kItems)));
    EXPECT_EQ(CheckState(h, 1), 3u);  // unchecked, disabled
    SendMessageW(GetDlgItem(h, CSecurityIDTrackPropertiesDlg::kItems), WM_ENABLE, TRUE, 0);
    // The list is enabled by force so that the click reaches it; this shows that the dialog itself
    // refuses the change, not merely that a disabled window ignores the mouse.
    EnableWindow(GetDlgItem(h, CSecurityIDTrackPropertiesDlg::kItems), TRUE);
    ClickCheck(h, 1);
    EXPECT_EQ(dlg.Current()->GetIDTracking()->nItemKind[5], 0u) << "a preset's items stay";
    EnableWindow(GetDlgItem(h, CSecurityIDTrackPropertiesDlg::kItems), FALSE);
    Choose(h, CSecurityIDTrackPropertiesDlg::kDotSize, 1);
    Choose(h, CSecurityIDTrackPropertiesDlg::kMode, 1);
    Choose(h, CSecurityIDTrackPropertiesDlg::kColor, 1);
    Snap(h, "dialog-idtracking-preset");
    SendMessageW(h, WM_COMMAND, CSecurityIDTrackPropertiesDlg::kOk, 0);
  });
  EXPECT_TRUE(ok);
  const IDTrackingDefinition* d = existing->GetIDTracking();
  EXPECT_EQ(d->wDotSize, 1);
  EXPECT_EQ(d->wMode, 1);
  EXPECT_EQ(d->dwColorNameId, 1875u);
  // A COLORREF holds blue, green, red from the high byte down, so 0xFFFF00 is full blue and green
  // without red: cyan.
  EXPECT_EQ(d->crColor, 0xFFFF00u);
  EXPECT_EQ(std::u16string(d->wszColorName), u"Cyan");
}

TEST_F(IdtDialogTest, ColoursFollowTheModelTheModeAndTheLockdown) {
  // All three colours are offered only in the first row. Each later row changes one thing, the
  // model, colour mode 2 or admin flag 0x80, and each alone cuts the list to one entry.
  struct Case {
    bool colour;
    WORD mode;
    DWORD admin;
    size_t count;
  } cases[] = {{true, 0, 0, 3}, {false, 0, 0, 1}, {true, 2, 0, 1}, {true, 0, 0x80, 1}};
  for (const Case& c : cases) {
    pd.bColour = c.colour;
    Main()->Color.wColorMode = c.mode;
    Main()->bColorLockReleased = 0;
    pd.setup.sAdminFlags.dwFlags = c.admin;
    Main()->Color.dwColorCorrection = 0x0E;  // bit 3 set: the correction is put back to its plain form
    Main()->Color.dwMonitorSimulation = 1;
    // 0xFFBF: bits 0x1818 start out set, so finding them clear after the lockdown proves that the
    // dialog cleared them.
    Main()->Color.wFlags = 0xFFFF & ~0x40;
    CSPKGSettings* ref = existing.get();
    Run(1, &ref, [&](HWND h, CSecurityIDTrackPropertiesDlg&) {
      EXPECT_EQ(Items(h, CSecurityIDTrackPropertiesDlg::kColor).size(), c.count) << c.colour << c.mode << c.admin;
    });
    if (c.admin) {
      EXPECT_EQ(Main()->Color.wColorMode & 7, 2) << "the lockdown leaves pdMain monochrome after Cancel";
      EXPECT_EQ(Main()->Color.dwColorCorrection, 1u);
      EXPECT_EQ(Main()->Color.dwMonitorSimulation, 0u);
      EXPECT_EQ(Main()->Color.wFlags & 0x1818, 0);
    }
  }
}

TEST_F(IdtDialogTest, AStoredVerifyComesBackAsFastWithoutVerify) {
  SetVerify(false);
  // Mode 3 has no entry in the three-item list (0 to 2), so the dialog falls back to 0, and OK
  // stores that even though nothing was chosen.
  existing->GetIDTracking()->wMode = 3;
  CSPKGSettings* ref = existing.get();
  EXPECT_TRUE(Run(1, &ref, [](HWND h, CSecurityIDTrackPropertiesDlg&) {
    EXPECT_EQ(Items(h, CSecurityIDTrackPropertiesDlg::kMode),
              (std::vector<std::u16string>{u"Fast", u"Upper right", u"Presentation"}));
    SendMessageW(h, WM_COMMAND, CSecurityIDTrackPropertiesDlg::kOk, 0);
  }));
  EXPECT_EQ(existing->GetIDTracking()->wMode, 0);
}

TEST_F(IdtDialogTest, TheRightToLeftTemplateAndAFarEastLanguage) {
  struct Case {
    WORD language;
    const char* snap;
  } cases[] = {{13, "dialog-idtracking-hebrew"}, {17, "dialog-idtracking-japanese"}};
  for (const Case& c : cases) {
    // The language is set in the setup and in the printer data before Run, as the dialog picks its
    // template on opening.
    pd.setup.bUserSetChange = 1;
    pd.setup.dwUserLangID = c.language;
    pd.wLanguage = c.language;
    CSPKGSettings* ref = existing.get();
    Run(1, &ref, [&](HWND h, CSecurityIDTrackPropertiesDlg&) {
      const RECT ok = zv::ui::WindowRect(GetDlgItem(h, CSecurityIDTrackPropertiesDlg::kOk));
      const RECT cancel = zv::ui::WindowRect(GetDlgItem(h, IDCANCEL));
      // Only the right-to-left language swaps the buttons; for the other, the picture is the only
      // output.
      if (c.language == 13) {
        EXPECT_LT(cancel.left, ok.left) << "mirrored";
      }
      Snap(h, c.snap);
    });
  }
}

}  // namespace
