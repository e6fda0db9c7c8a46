// The usage-statistics consent: the shown choice from "ZvTelemetry", OK
// storing it in the value and both consent bytes, Cancel storing nothing,
// the templates by language, the body's four paragraphs on white.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "finishing/dialogs/tests/dialogs_fixture.h"
#include "framework/usage_consent.h"
#include "uifeat/telemetry_policy_dlg.h"

namespace {

using namespace telemetrypolicy;

// Printer data whose write permission and registry writes the tests control. Accepted DWORD values
// land in the values map, where Stored and the tests can look at them.
class ConsentPrinterData : public dlgtest::DialogPrinterData {
 public:
  bool bWrite = true;
  // When set, SetPrinterRegData returns false and leaves the map as it was, which stands for a
  // value that cannot be written.
  bool bRefuseWrites = false;
  bool HasWritePermission() override { return bWrite; }
  bool SetPrinterRegData(LPCSTR name, DWORD type, LPCVOID pData, DWORD cb) override {
    if (bRefuseWrites || type != REG_DWORD) return false;
    const auto* p = static_cast<const BYTE*>(pData);
    values[name].assign(p, p + cb);
    return true;
  }
  // Returns -1 for a missing value or one that is not four bytes long. The wider return type keeps
  // -1 apart from each possible DWORD.
  long long Stored() {
    auto it = values.find("ZvTelemetry");
    if (it == values.end() || it->second.size() != 4) return -1;
    DWORD v = 0;
    std::memcpy(&v, it->second.data(), 4);
    return v;
  }
};

// Reads single bytes of the settings block by offset, so the tests can check the two consent bytes
// at 4616 and 4617.
struct ConsentPrinter : dlgtest::PrinterOf<ConsentPrinterData> {
  BYTE Byte(DWORD offset) { return reinterpret_cast<BYTE*>(Main())[offset]; }
};

// Each case sets the stored value and both bytes, lets a script press the controls, and compares
// the value, the bytes and the result with what is expected.
TEST(ConsentDialog, ShownChoiceAndWhatOkStores) {
  enum class End { kOk, kCancel, kClose };
  struct Case {
    const char* what;
    long long stored;  // -1: no value
    BYTE bytes;        // both consent bytes before
    bool write;
    INT click;  // 0: none
    End end;
    INT checked;
    bool enabled;
    long long after;
    BYTE bytesAfter;
    INT_PTR result;
    const char* snapshot;
  };
  // OK writes the choice that is shown, not the number found: a stored 2 shows decline and becomes
  // 0, and both bytes go from 1 to 0. Cancel and the close box leave value and bytes alone even
  // after a click on the other radio.
  const Case cases[] = {
      {"1 shows agree; OK writes 1 again", 1, 0, true, 0, End::kOk, kAgree, true, 1, 1, 1, "dialog-consent"},
      {"2 shows decline; OK writes 0", 2, 1, true, 0, End::kOk, kDecline, true, 0, 0, 1, nullptr},
      {"no value shows decline", -1, 0, true, 0, End::kCancel, kDecline, true, -1, 0, 0, nullptr},
      {"agree chosen, then OK", 0, 0, true, kAgree, End::kOk, kDecline, true, 1, 1, 1, nullptr},
      {"agree chosen, then Cancel", 0, 0, true, kAgree, End::kCancel, kDecline, true, 0, 0, 0, nullptr},
      {"decline chosen, the close box", 1, 1, true, kDecline, End::kClose, kAgree, true, 1, 1, 0, nullptr},
      {"without write permission both disabled; OK stores the shown one", 1, 0, false, 0, End::kOk, kAgree, false,
       1, 1, 1, "dialog-consent-read-only"},
  };
  for (const Case& c : cases) {
    ConsentPrinter p;
    p.Load();
    p.pd.bWrite = c.write;
    // A stored of -1 writes nothing, so the dialog meets a value that does not exist and not a
    // zero.
    if (c.stored >= 0) p.pd.SetDword("ZvTelemetry", static_cast<DWORD>(c.stored));
    reinterpret_cast<BYTE*>(p.Main())[4616] = c.bytes;
    reinterpret_cast<BYTE*>(p.Main())[4617] = c.bytes;
    INT checked = 0;
    bool enabled = false;
    std::u16string caption, body;
    // Radios, enabled state and texts are read before the click, so they show how the dialog
    // opened; the click and the closing button follow.
    dlgtest::ModalScript script([&](HWND dlg) {
      for (INT id : {kAgree, kDecline})
        if (IsDlgButtonChecked(dlg, id) == BST_CHECKED) checked = checked ? -1 : id;
      // True needs both radios enabled; one disabled radio is enough for false.
      enabled = IsWindowEnabled(GetDlgItem(dlg, kAgree)) && IsWindowEnabled(GetDlgItem(dlg, kDecline));
      caption = zv::ui::Text(dlg);
      body = zv::ui::Text(GetDlgItem(dlg, kBody));
      if (c.click) zv::ui::Click(GetDlgItem(dlg, c.click));
      if (c.snapshot) fintest::DialogSnapshot(dlg, c.snapshot, "periphery");
      if (c.end == End::kClose) SendMessageW(dlg, WM_CLOSE, 0, 0);
      else zv::ui::Click(GetDlgItem(dlg, c.end == End::kOk ? IDOK : IDCANCEL));
    });
    CZVTelemetryPolicy dialog;
    const INT_PTR result = dialog.DoModal(script.Owner(), p.Main(), &p.sets);
    ASSERT_TRUE(script.Ran()) << c.what;
    EXPECT_EQ(script.Template(), kTemplate) << c.what;
    EXPECT_FALSE(dialog.RanAsUnicode()) << c.what;
    EXPECT_EQ(caption, dlgtest::StandinText(9128)) << c.what;
    // The body is one control: four strings in a fixed order, with an empty line between
    // neighbours.
    const std::u16string gap = u"\r\n\r\n";
    EXPECT_EQ(body, dlgtest::StandinText(9099) + gap + dlgtest::StandinText(9120) + gap + dlgtest::StandinText(9124) +
                        gap + dlgtest::StandinText(9125))
        << c.what;
    EXPECT_EQ(checked, c.checked) << c.what;
    EXPECT_EQ(enabled, c.enabled) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(p.pd.Stored(), c.after) << c.what;
    EXPECT_EQ(p.Byte(4616), c.bytesAfter) << c.what;
    EXPECT_EQ(p.Byte(4617), c.bytesAfter) << c.what;
    // What the dialog stored is what the shared reader answers.
    if (c.after >= 0) {
      // With no stored value there is nothing to compare, so those cases skip the reader.
      EXPECT_EQ(zv::fw::ReadUsageConsent(&p.pd), c.after == 1) << c.what;
    }
  }
}

// The registry write and the two bytes are independent: when the write is refused, OK still
// returns 1 and sets both bytes to 1, while the value stays missing.
TEST(ConsentDialog, BytesFollowTheChoiceWhenTheValueCannotBeWritten) {
  ConsentPrinter p;
  p.Load();
  p.pd.bRefuseWrites = true;
  dlgtest::ModalScript script([&](HWND dlg) {
    zv::ui::Click(GetDlgItem(dlg, kAgree));
    zv::ui::Click(GetDlgItem(dlg, IDOK));
  });
  CZVTelemetryPolicy dialog;
  EXPECT_EQ(dialog.DoModal(script.Owner(), p.Main(), &p.sets), 1);
  EXPECT_EQ(p.pd.Stored(), -1);
  EXPECT_EQ(p.Byte(4616), 1);
  EXPECT_EQ(p.Byte(4617), 1);
}

// Languages 1, 13 and 41 take the right-to-left template. Language 42 keeps the normal template
// but must run as Unicode, which the other rows must not.
TEST(ConsentDialog, TemplatesByLanguage) {
  struct Row {
    WORD language;
    UINT tpl;
    bool unicode;
  };
  for (const Row& r : {Row{9, kTemplate, false}, Row{42, kTemplate, true}, Row{1, kTemplateRtl, false},
                       Row{13, kTemplateRtl, false}, Row{41, kTemplateRtl, false}}) {
    ConsentPrinter p;
    p.pd.wLanguage = r.language;
    p.Load();
    dlgtest::ModalScript script([&](HWND dlg) { zv::ui::Click(GetDlgItem(dlg, IDCANCEL)); });
    CZVTelemetryPolicy dialog;
    EXPECT_EQ(dialog.DoModal(script.Owner(), p.Main(), &p.sets), 0) << r.language;
    ASSERT_TRUE(script.Ran()) << r.language;
    EXPECT_EQ(script.Template(), r.tpl) << r.language;
    EXPECT_EQ(dialog.RanAsUnicode(), r.unicode) << r.language;
  }
}

}  // namespace
