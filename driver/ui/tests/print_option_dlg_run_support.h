// Running the print-option dialog headless: the rendering core's templates
// and the UI resource module's texts from the driver folder, and a script
// that acts on the dialog from inside its modal loop as a user does.
#pragma once

#include <functional>

#include "framework/dll_cache.h"
#include "module_library_test_support.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "print_option_dlg_support.h"

namespace podtest {

inline constexpr char16_t kCore[] = u"VQUC84RE.DLL";
inline constexpr char16_t kResources[] = u"VQRc60_ENU.dll";

using zv::ui::InLoop;

class PrintOptionDialog : public PrintOptionPrinter {
 protected:
  static void SetUpTestSuite() {
    // The printer data loads the resource module through the driver's module cache.
    DLM_Initialize();
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, kCore)) << "the rendering core is built";
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, kResources)) << "the resource module is built";
  }
  static void TearDownTestSuite() { DLM_Dispose(); }
  void SetUp() override {
    zv::spooler::SetAdministrator(true);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, kCore, u"OPTDLG.XML", u"VQUU84RE.DLL", {kResources, kCore}));
    ASSERT_TRUE(zv::spooler::AddPrinter(std::u16string_view(kPrinter), kDriver, u"LPT1:"));
    Bind(ModelWords{});
    core = LoadLibraryW(zvtest::DriverFolderFile(kCore).c_str());
    ASSERT_NE(core, nullptr);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    if (core) FreeLibrary(core);
    zv::msgbox::Clear();
    PrintOptionPrinter::TearDown();
  }

  // Runs the dialog; the script acts on its window.
  template <typename Dlg>
  INT RunWith(Dlg& dlg, std::function<void(HWND)> script) {
    InLoop loop;
    loop.Then([&] {
      HWND h = dlg.GetWindow();
      ASSERT_NE(h, nullptr);
      script(h);
      // A script that leaves the dialog open cancels it.
      if (IsWindow(h) && dlg.GetWindow()) zv::ui::Click(GetDlgItem(h, 2));
    });
    return dlg.Run(nullptr, core, pd.get());
  }

  static void TypeInto(HWND hDlg, INT id, const std::u16string& text) {
    HWND edit = GetDlgItem(hDlg, id);
    ASSERT_NE(edit, nullptr) << id;
    zv::ui::Click(edit);
    zv::ui::Press(VK_END);
    zv::ui::Type(text);
  }
  static std::u16string TextOf(HWND hDlg, INT id) { return zv::ui::Text(GetDlgItem(hDlg, id)); }
  static bool Visible(HWND hDlg, INT id) {
    HWND h = GetDlgItem(hDlg, id);
    return h && IsWindowVisible(h);
  }
  static void ClickOk(HWND hDlg) { zv::ui::Click(GetDlgItem(hDlg, 1)); }
  // The text and caption of the last message box, from the resource module.
  std::u16string String(UINT id) {
    WCHAR text[512] = {};
    pd->GetString(id, text, 511, nullptr, 0);
    EXPECT_NE(text[0], 0) << "string " << id << " of the resource module";
    return text;
  }

  HMODULE core = nullptr;
};

}  // namespace podtest
