// The PCL5 modules' settings dialogs run modally from their module's own
// templates over a test printer: what a run saw when the dialog opened, and
// a run that clicks the check box and closes with OK or Cancel.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/printer_setup.h"
#include "modal_dialog_script.h"
#include "pdl/pcl5/pcl5_settings_dlg.h"
#include "pdl_dialog_host.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "vtable_slots.h"

namespace pcl5test {

// The dialog's five operations and the control-set collection's operations
// where code built separately calls them.
template <typename Dialog, typename ControlSet>
void ExpectDialogAndCollectionSlots() {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(Dialog, OnCommand),
          ZV_SLOT_OF(Dialog, OnInitDialog),
          ZV_SLOT_OF(Dialog, SaveSettings),
          ZV_SLOT_OF(Dialog, DoModal),
      },
      2);
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(ControlSet, SetModuleIndex),     ZV_SLOT_OF(ControlSet, GetModuleIndex),
          ZV_SLOT_OF(ControlSet, GetCount),           ZV_SLOT_OF(ControlSet, SetUIManager),
          ZV_SLOT_OF(ControlSet, GetControlSet),      ZV_SLOT_OF(ControlSet, GetUIManager),
          ZV_SLOT_OF(ControlSet, SetPrinterData),     ZV_SLOT_OF(ControlSet, GetPrinterData),
          ZV_SLOT_OF(ControlSet, CheckPrivateData),   ZV_SLOT_OF(ControlSet, VerifyPrivateData),
          ZV_SLOT_OF(ControlSet, OnUIManagerReady),   ZV_SLOT_OF(ControlSet, DevModeChanged),
          ZV_SLOT_OF(ControlSet, PrivateDataChanged), ZV_SLOT_OF(ControlSet, InvalidateDevMode),
          ZV_SLOT_OF(ControlSet, OnSheetDestroy),     ZV_SLOT_OF(ControlSet, NotifyControlSets),
          ZV_SLOT_OF(ControlSet, ConvertPrivateData), ZV_SLOT_OF(ControlSet, AfterDevModeChanged),
          ZV_SLOT_OF(ControlSet, GetSettingNodes),
      },
      2);
}

// What a run saw of the dialog when it opened.
struct DialogSeen {
  std::u16string caption;
  std::u16string boxText;
  std::u16string okText;
  std::u16string cancelText;
  bool checked = false;
  RECT ok{};
  RECT cancel{};
};

template <typename Dialog>
class Pcl5DialogTest : public pdltest::PdlDialogHostTest {
 protected:
  using PdlDialogHostTest::PdlDialogHostTest;

  // Opens the dialog; notes what it shows, runs `inside` (clicks, help
  // messages), then closes it with `closeWith`. The dialog's value.
  INT_PTR Run(int closeWith, DialogSeen* seen = nullptr, const std::function<void(HWND)>& inside = {},
              Dialog* pDlg = nullptr, const char* snapshot = nullptr) {
    pdltest::ModalScript script;
    script.Then([&](HWND dlg) {
      if (seen) {
        seen->caption = zv::ui::Text(dlg);
        seen->boxText = zv::ui::Text(GetDlgItem(dlg, CPcl5SettingsDlg::kPrintTextAsBlack));
        seen->okText = zv::ui::Text(GetDlgItem(dlg, IDOK));
        seen->cancelText = zv::ui::Text(GetDlgItem(dlg, IDCANCEL));
        seen->checked = IsDlgButtonChecked(dlg, CPcl5SettingsDlg::kPrintTextAsBlack) == BST_CHECKED;
        GetWindowRect(GetDlgItem(dlg, IDOK), &seen->ok);
        GetWindowRect(GetDlgItem(dlg, IDCANCEL), &seen->cancel);
      }
      if (snapshot) Snapshot(dlg, snapshot);
      if (inside) inside(dlg);
      zv::ui::Click(GetDlgItem(dlg, closeWith));
    });
    Dialog own;
    Dialog& dlg = pDlg ? *pDlg : own;
    const INT_PTR rc = dlg.DoModal(nullptr, hModule_, nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }

  // Writes <build>/snapshots/pdl/<name>.png.
  static void Snapshot(HWND dlg, const std::string& name) {
    zv::ui::PumpUntilIdle();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4,
                                   reinterpret_cast<const uint8_t*>(pixels.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("pdl", name, view).empty()) << name;
  }

  // The WinHelpA and HtmlHelpA calls since the log was cleared.
  static std::vector<zv::ui::LoggedCall> HelpCalls() {
    std::vector<zv::ui::LoggedCall> calls;
    for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog())
      if (call.name.find("Help") != std::string::npos) calls.push_back(call);
    return calls;
  }

  // Sends WM_HELP for the check box (its window as the item) and
  // WM_CONTEXTMENU over it.
  static void AskForHelp(HWND dlg, bool contextMenu) {
    HWND box = GetDlgItem(dlg, CPcl5SettingsDlg::kPrintTextAsBlack);
    if (contextMenu) {
      SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(10, 10));
      return;
    }
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = CPcl5SettingsDlg::kPrintTextAsBlack;
    info.hItemHandle = box;
    SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  }

  struct TemplateCase {
    WORD language;
    const char* version;  // the system's version ("OsVersion")
    WORD expected;
  };
  // The template by language and system; then the setup record's language
  // override `overrideLanguage` chooses `overrideTemplate` over the printer's
  // language 9 on the system of the tests.
  void ExpectTemplateChoice(std::initializer_list<TemplateCase> cases, WORD overrideLanguage, WORD overrideTemplate) {
    for (const TemplateCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.language << " on " << c.version);
      zv::settings::ScopedSetting version("OsVersion", c.version);
      Bind(c.language);
      Dialog dlg;
      dlg.Init(nullptr, nullptr, hModule_, nullptr, &collection_);
      EXPECT_EQ(dlg.ChooseTemplate(), c.expected);
    }
    Bind(9);
    pd_->setup.bUserSetChange = 1;
    pd_->setup.dwUserLangID = overrideLanguage;
    Dialog dlg;
    dlg.Init(nullptr, nullptr, hModule_, nullptr, &collection_);
    EXPECT_EQ(dlg.ChooseTemplate(), overrideTemplate);
    pd_->setup.bUserSetChange = 0;
    dlg.Init(nullptr, nullptr, hModule_, nullptr, &collection_);
    EXPECT_NE(dlg.ChooseTemplate(), overrideTemplate) << "the override's flag is off";
  }

  struct OpenCase {
    WORD language;
    const char* version;
    const char* snapshot;  // or null
  };
  // Every template opens from the module's resources with the texts of the
  // resource module (the caption `caption`); the right-to-left language's
  // template has Cancel left of OK.
  void ExpectTemplatesOpenWithTexts(std::initializer_list<OpenCase> cases, const char* caption, WORD rtlLanguage) {
    for (const OpenCase& c : cases) {
      SCOPED_TRACE(c.language);
      zv::settings::ScopedSetting version("OsVersion", c.version);
      Bind(c.language);
      DialogSeen seen;
      Dialog dlg;
      EXPECT_EQ(Run(IDCANCEL, &seen, {}, &dlg, c.snapshot), 0);
      EXPECT_EQ(zv::Utf16ToUtf8(seen.caption), caption);
      EXPECT_EQ(std::string(dlg.GetNarrowCaption()), caption);
      EXPECT_EQ(seen.okText, u"OK");
      EXPECT_EQ(seen.cancelText, u"Cancel");
      WCHAR expected[400] = {};
      pd_->GetString(129, expected, 400, nullptr, 0);
      EXPECT_EQ(seen.boxText, std::u16string(expected));
      EXPECT_EQ(seen.cancel.left < seen.ok.left, c.language == rtlLanguage) << "buttons in mirrored order";
    }
  }

  // A template of the module's resources as made into a window: its style,
  // extended style, size in dialog units and its controls.
  struct TemplateSeen {
    DWORD style = 0, exStyle = 0;
    RECT units{};  // the client area in dialog units
    std::u16string caption;
  };
  static INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
  // Pixels to dialog units, to the nearest unit (`units` dialog units are
  // `pixels` pixels).
  static LONG ToUnits(LONG v, LONG units, LONG pixels) { return (v * units + pixels / 2) / pixels; }
  // The bits the window manager adds to every top-level window.
  static constexpr DWORD kAddedStyles = WS_CLIPSIBLINGS | WS_VISIBLE;
  HWND MakeTemplate(WORD id, TemplateSeen* seen) {
    HWND dlg = CreateDialogParamW(hModule_, MAKEINTRESOURCEW(id), nullptr, &Pcl5DialogTest::QuietProc, 0);
    if (!dlg) return nullptr;
    seen->style = static_cast<DWORD>(GetWindowLongW(dlg, GWL_STYLE));
    seen->exStyle = static_cast<DWORD>(GetWindowLongW(dlg, GWL_EXSTYLE));
    seen->caption = zv::ui::Text(dlg);
    RECT client{};
    GetClientRect(dlg, &client);
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dlg, &unit);
    seen->units = {0, 0, ToUnits(client.right, 4, unit.right), ToUnits(client.bottom, 8, unit.bottom)};
    return dlg;
  }
  // A control's rectangle in dialog units of its dialog.
  static RECT ControlUnits(HWND dlg, int id) {
    RECT rc = zv::ui::WindowRect(GetDlgItem(dlg, id));
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&rc), 2);
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dlg, &unit);
    return {ToUnits(rc.left, 4, unit.right), ToUnits(rc.top, 8, unit.bottom), ToUnits(rc.right, 4, unit.right),
            ToUnits(rc.bottom, 8, unit.bottom)};
  }

  // The seven settings templates from `first`: 180 x 63 units, the group
  // box, the check box and the two buttons, Cancel left of OK in the last;
  // `win2000ExStyle` is the extended style of the sixth.
  void ExpectSettingsTemplates(WORD first, DWORD win2000ExStyle) {
    for (WORD i = 0; i < 7; ++i) {
      const WORD id = static_cast<WORD>(first + i);
      SCOPED_TRACE(id);
      TemplateSeen seen;
      HWND dlg = MakeTemplate(id, &seen);
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(seen.style & ~kAddedStyles, 0x80C820C4u);
      EXPECT_EQ(seen.exStyle & 0x32400u, i == 5 ? win2000ExStyle : 0x30400u);
      EXPECT_EQ(seen.caption, u"Dialog");
      const RECT box = ControlUnits(dlg, CPcl5SettingsDlg::kPrintTextAsBlack);
      EXPECT_EQ(box.left, 13);
      EXPECT_EQ(box.top, 19);
      const RECT ok = ControlUnits(dlg, IDOK), cancel = ControlUnits(dlg, IDCANCEL);
      EXPECT_EQ(ok.top, 42);
      EXPECT_EQ(ok.right - ok.left, 50);
      EXPECT_EQ(ok.left, i == 6 ? 61 : 69);
      EXPECT_EQ(cancel.left, i == 6 ? 7 : 123);
      EXPECT_NE(GetDlgItem(dlg, CPcl5SettingsDlg::kGroup), nullptr);
      EXPECT_EQ(GetWindowLongW(GetDlgItem(dlg, CPcl5SettingsDlg::kPrintTextAsBlack), GWL_STYLE) & 0xF, BS_AUTOCHECKBOX);
      DestroyWindow(dlg);
    }
  }

  // The virtual-mailbox templates 124 to 130 every PDL module carries.
  void ExpectMailboxTemplates() {
    struct Case {
      WORD id;
      LONG width, height;
      DWORD style;
      LONG cancelX;
    } cases[] = {{124, 148, 135, 0x80C828C0u, 91}, {125, 148, 135, 0x80C828C0u, 91}, {126, 148, 135, 0x80C828C0u, 91},
                 {127, 148, 135, 0x80C828C0u, 91}, {128, 147, 129, 0x80C828C4u, 7},  {129, 147, 129, 0x80C828C4u, 90},
                 {130, 147, 129, 0x80C828C4u, 90}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      TemplateSeen seen;
      HWND dlg = MakeTemplate(c.id, &seen);
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(seen.caption, u"Virtual Mailbox Selection*");
      EXPECT_EQ(seen.style & ~kAddedStyles, c.style);
      EXPECT_EQ(seen.units.right, c.width);
      EXPECT_EQ(seen.units.bottom, c.height);
      EXPECT_EQ(zv::ui::Text(GetDlgItem(dlg, 1009)), u"Defined Mailboxes:*");
      EXPECT_EQ(GetWindowLongW(GetDlgItem(dlg, 1008), GWL_STYLE) & 0xFFFF, 0x903);
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      EXPECT_FALSE(GetWindowLongW(cancel, GWL_STYLE) & WS_VISIBLE) << "Cancel is hidden";
      EXPECT_EQ(ControlUnits(dlg, IDCANCEL).left, c.cancelX);
      EXPECT_EQ(zv::ui::Text(GetDlgItem(dlg, IDOK)), u"OK*");
      DestroyWindow(dlg);
    }
  }

  // OK and Cancel over both setup bits: the module's copy (`moduleWord`)
  // and bit 1 of the word at +196 take the box's state on OK, also when it
  // was not changed; Cancel leaves both; no other bit moves, nor the other
  // module's copy (`otherWord`).
  void ExpectOkAndCancelOnBothBits(WORD PRINTER_SETUP::*moduleWord, WORD PRINTER_SETUP::*otherWord) {
    for (bool initially : {false, true}) {
      for (bool toggle : {false, true}) {
        for (int close : {IDOK, IDCANCEL}) {
          SCOPED_TRACE(testing::Message() << "initially " << initially << ", toggled " << toggle << ", "
                                          << (close == IDOK ? "OK" : "Cancel"));
          Bind(9);
          PRINTER_SETUP& s = pd_->setup;
          s.*moduleWord = static_cast<WORD>(0xA5A5u & ~CPcl5SettingsDlg::kModuleCopyBit);
          if (initially) s.*moduleWord = static_cast<WORD>(s.*moduleWord | CPcl5SettingsDlg::kModuleCopyBit);
          s.*otherWord = 0x5A5A;
          // The common bit opposite to the module's copy: OK writes it anyway.
          s.dwPdlTextOptions = 0xA5A5A5A5u & ~CPcl5SettingsDlg::kTextAsBlackBit;
          if (!initially) s.dwPdlTextOptions |= CPcl5SettingsDlg::kTextAsBlackBit;
          const WORD moduleBefore = s.*moduleWord;
          const DWORD commonBefore = s.dwPdlTextOptions;
          DialogSeen seen;
          Dialog dlg;
          const INT_PTR rc = Run(
              close, &seen,
              [&](HWND h) {
                if (toggle) zv::ui::Click(GetDlgItem(h, CPcl5SettingsDlg::kPrintTextAsBlack));
              },
              &dlg);
          EXPECT_EQ(seen.checked, initially);
          EXPECT_EQ(rc, close == IDOK ? 1 : 0);
          EXPECT_EQ(dlg.GetResult(), close == IDOK ? 1 : 0);
          const bool after = initially != toggle;
          if (close == IDOK) {
            EXPECT_EQ(s.*moduleWord, after ? (moduleBefore | CPcl5SettingsDlg::kModuleCopyBit)
                                           : (moduleBefore & ~CPcl5SettingsDlg::kModuleCopyBit));
            EXPECT_EQ(s.dwPdlTextOptions, after ? (commonBefore | CPcl5SettingsDlg::kTextAsBlackBit)
                                                : (commonBefore & ~CPcl5SettingsDlg::kTextAsBlackBit));
          } else {
            EXPECT_EQ(s.*moduleWord, moduleBefore);
            EXPECT_EQ(s.dwPdlTextOptions, commonBefore);
          }
          EXPECT_EQ(s.*otherWord, 0x5A5A);
        }
      }
    }
  }
};

}  // namespace pcl5test
