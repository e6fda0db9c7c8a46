// The security-watermark properties dialog's resources: the two templates
// (left to right and mirrored) with the controls the dialog drives, and the
// module strings that replace their texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs/dialog_test_support.h"
#include "flat_test_printer.h"
#include "framework/ui/base_dlg.h"
#include "module_library_test_support.h"
#include "platform/ui_test.h"
#include "platform/window.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_rect.h"
#include "security/ctrlset_coln_security_pkg.h"
#include "security_block_support.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security WM Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};

// Every control of the dialog with the string that gives its text (0: no
// text) and whether the mirrored template carries it.
struct ControlRow {
  int id;
  UINT uString;
  const char16_t* pszText;
  bool bMirrored;
};
constexpr ControlRow kControls[] = {
    {2569, 8052, u"Security watermark name:", true},
    {2554, 0, nullptr, true},
    {2565, 0, nullptr, true},
    {1051, 8387, u"Security watermark text", true},
    {1052, 8069, u"&Text", false},
    {1050, 8068, u"&Image", false},
    {1045, 0, nullptr, false},
    {1046, 8170, u"Bro&wse...", false},
    {2531, 8053, u"Line 1:", true},
    {2532, 8054, u"Line 2:", true},
    {2533, 8055, u"Line 3:", true},
    {2570, 0, nullptr, true},
    {2571, 0, nullptr, true},
    {2572, 0, nullptr, true},
    {2566, 0, nullptr, true},
    {2548, 0, nullptr, true},
    {2567, 0, nullptr, true},
    {2558, 8063, u"Font:", true},
    {2556, 0, nullptr, true},
    {2561, 8064, u"Style:", true},
    {2555, 0, nullptr, true},
    {2560, 8065, u"Size:", true},
    {2562, 0, nullptr, true},
    {2528, 8056, u"Angle:", true},
    {2568, 0, nullptr, true},
    {2534, 8057, u"Print as &footer also:", true},
    {2535, 0, nullptr, true},
    {1057, 8380, u"Background pattern", true},
    {1053, 8381, u"&Standard pattern", true},
    {2539, 0, nullptr, true},
    {1055, 8382, u"&Document guard pattern", true},
    {2559, 8059, u"Watermark color:", true},
    {2557, 0, nullptr, true},
    {2563, 8177, u"O&utline", true},
    {1001, 8066, u"O&verprint", true},
    {2536, 8062, u"Calibration settings:", true},
    {2537, 8131, u"Pattern shading:", true},
    {2542, 0, nullptr, true},
    {2538, 8132, u"Text contrast:", true},
    {2544, 0, nullptr, true},
    {2527, 8061, u"&Adjust Calibration...", true},
    {1, 915, u"OK", true},
    {2, 916, u"Cancel", true},
};
// The controls the dialog hides and disables when it opens.
constexpr int kHidden[] = {1052, 1050, 1045, 1046, 2563};

// Shows a template the way the dialog opens it: the hidden controls gone.
INT_PTR TemplateProc(HWND h, UINT uMsg, WPARAM, LPARAM) {
  if (uMsg != WM_INITDIALOG) return FALSE;
  for (int id : kHidden) {
    HWND c = GetDlgItem(h, id);
    if (!c) continue;
    ShowWindow(c, SW_HIDE);
    EnableWindow(c, FALSE);
  }
  return TRUE;
}

class WmarkTemplateTest : public secdlgtest::DialogFixture<sectest::SecurityPrinterData> {
 protected:
  WmarkTemplateTest() : DialogFixture(kSetup, 600, 400) {}
  void SetUp() override {
    DialogFixture::SetUp();
    OpenParent();
  }
  HWND Open(UINT uTemplate) {
    HWND h = CreateDialogParamW(Instance(), reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(uTemplate)), parent,
                                TemplateProc, 0);
    if (!h) return nullptr;
    ShowWindow(h, SW_SHOW);
    zv::ui::PumpUntilIdle();
    return h;
  }
  static std::u16string Text(HWND h, int id) {
    WCHAR text[300] = {};
    GetDlgItemTextW(h, id, text, 300);
    return text;
  }
};

TEST_F(WmarkTemplateTest, BothTemplatesCarryTheDialogsControls) {
  for (UINT uTemplate : {2762u, 2765u}) {
    SCOPED_TRACE(uTemplate);
    HWND h = Open(uTemplate);
    ASSERT_NE(h, nullptr);
    const bool bMirrored = uTemplate == 2765;
    for (const ControlRow& row : kControls) {
      SCOPED_TRACE(row.id);
      HWND c = GetDlgItem(h, row.id);
      if (bMirrored && !row.bMirrored) {
        EXPECT_EQ(c, nullptr);
        continue;
      }
      ASSERT_NE(c, nullptr);
      if (row.pszText) {
        EXPECT_EQ(Text(h, row.id), row.pszText);
      }
    }
    // No control the dialog's text table names but neither template has.
    for (int id : {2540, 1048, 1047}) EXPECT_EQ(GetDlgItem(h, id), nullptr) << id;
    DestroyWindow(h);
  }
}

TEST_F(WmarkTemplateTest, TheMirroredTemplatePutsThePreviewOnTheLeft) {
  HWND hLtr = Open(2762);
  HWND hRtl = Open(2765);
  ASSERT_NE(hLtr, nullptr);
  ASSERT_NE(hRtl, nullptr);
  auto rectOf = [](HWND h, int id) {
    RECT rc{};
    GetWindowRect(GetDlgItem(h, id), &rc);
    RECT rcDlg{};
    GetWindowRect(h, &rcDlg);
    OffsetRect(&rc, -rcDlg.left, -rcDlg.top);
    return rc;
  };
  // The preview stands right of the name edit in the left-to-right layout
  // and left of it in the mirrored one; the lists stand left of their
  // labels there.
  EXPECT_GT(rectOf(hLtr, 2565).left, rectOf(hLtr, 2554).right);
  EXPECT_LT(rectOf(hRtl, 2565).right, rectOf(hRtl, 2554).left);
  EXPECT_LT(rectOf(hLtr, 2558).right, rectOf(hLtr, 2556).left + 1);
  EXPECT_LT(rectOf(hRtl, 2556).right, rectOf(hRtl, 2558).left + 1);
  secdlgtest::Snap(hLtr, "dialog-watermark-template-en");
  secdlgtest::Snap(hRtl, "dialog-watermark-template-rtl");
  DestroyWindow(hLtr);
  DestroyWindow(hRtl);
}

// The module strings the dialog puts into its controls and messages.
class StringReader : public BaseDlg {
 public:
  StringReader() : BaseDlg(BaseDlgVariant::kSecurity) {}
};

TEST_F(WmarkTemplateTest, TheModuleHoldsTheDialogsStrings) {
  StringReader reader;
  ASSERT_EQ(reader.Init(parent, pd.GetMainPrivateData(), coln.get()), 1);
  struct StringRow {
    UINT uId;
    const char16_t* pszText;
  };
  static constexpr StringRow kMore[] = {
      {8050, u"Add Security Watermark"},
      {8051, u"Edit Security Watermark"},
      {8000, u"Security Watermark"},
      {8029, u"Security watermark name requires you to type a name."},
      {8030, u"Please type valid security watermark text."},
      {8033, u"You must select at least one option from Line 1, Line 2, or Line 3 text."},
      {8060, u"Background pattern:"},
      {8175, u"Please enter an image filename."},
      {8178, u"New..."},
      {8179, u"Edit..."},
  };
  WCHAR wide[BaseDlg::kResStringChars];
  for (const ControlRow& row : kControls) {
    if (!row.uString) continue;
    SCOPED_TRACE(row.uString);
    ASSERT_TRUE(reader.LoadResString(row.uString, wide, nullptr));
    EXPECT_EQ(std::u16string(wide), row.pszText);
  }
  for (const StringRow& row : kMore) {
    SCOPED_TRACE(row.uId);
    ASSERT_TRUE(reader.LoadResString(row.uId, wide, nullptr));
    EXPECT_EQ(std::u16string(wide), row.pszText);
  }
}

}  // namespace
