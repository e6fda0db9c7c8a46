// The template and code-page choice of the print-option dialog, the login
// text filter and the language test of the newer layouts.
#include <gtest/gtest.h>

#include "print_option_dlg_support.h"

namespace {

using podtest::ModelWords;
using podtest::PrintOptionPrinter;
using zv::settings::ScopedSetting;

class TemplateChoice : public PrintOptionPrinter {};

TEST_F(TemplateChoice, TemplatesByLanguageAndForm) {
  struct Case {
    WORD language;
    bool list;      // setup +21 with accounting on
    bool dlg2;
    bool x86;
    const char* os;
    WORD expected;
  };
  // The rows come in groups that differ in one condition. For 0x0409 the typed form is 153, with
  // the list 157; on "5.1.2600" these become 110 and 120, and the x86 choice gives 149 and 145.
  // The full language ID counts, not just its low byte: 0x040C gets 153 but 0x0C0C gets 110.
  const Case cases[] = {
      {0x0401, false, false, false, "10.0.19045", 105}, {0x0401, true, false, false, "10.0.19045", 115},
      {0x0401, true, true, false, "10.0.19045", 168},   {0x0401, true, true, true, "10.0.19045", 115},
      {0x040D, true, true, false, "10.0.19045", 168},   {0x0429, false, true, false, "10.0.19045", 105},
      {0x0411, false, true, false, "10.0.19045", 106},  {0x0411, true, true, false, "10.0.19045", 121},
      {0x0412, false, false, false, "10.0.19045", 107}, {0x0412, true, false, false, "10.0.19045", 122},
      {0x00C0, false, true, false, "10.0.19045", 108},  {0x00C0, true, true, false, "10.0.19045", 124},
      {0x00C1, false, true, false, "10.0.19045", 109},  {0x00C1, true, true, false, "10.0.19045", 123},
      {0x0409, false, true, false, "10.0.19045", 153},  {0x0409, true, true, false, "10.0.19045", 157},
      {0x0409, false, true, false, "5.1.2600", 110},    {0x0409, true, true, false, "5.1.2600", 120},
      {0x0409, false, true, true, "10.0.19045", 149},   {0x0409, true, true, true, "10.0.19045", 145},
      {0x040C, false, true, false, "10.0.19045", 153},  {0x0C0C, false, true, false, "10.0.19045", 110},
      {0x0C0C, true, false, false, "10.0.19045", 120},  {0x0416, true, true, false, "10.0.19045", 157},
      {0x0816, true, true, false, "10.0.19045", 120},   {0x0816, false, false, false, "10.0.19045", 110},
      {0x0405, false, true, false, "10.0.19045", 110},  {0x0407, true, false, false, "10.0.19045", 157},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.language << " list " << c.list << " dlg2 " << c.dlg2 << " x86 "
                                    << c.x86 << " " << c.os);
    ScopedSetting os("OsVersion", c.os);
    Rec().bUserSetChange = 1;
    Rec().dwUserLangID = c.language;
    // PrintOptionDlg2 shows the list only with this flag, so it is set in every case and c.list
    // alone decides the form.
    Rec().sAdminFlags.dwFlags = 0x4;
    Rec().sAdminFlags.bCodeList = c.list ? 1 : 0;
    PrintOptionDlg2 dlg2;
    PrintOptionDlg dlg1;
    // Only the chosen twin is attached below. The x86 call goes to dlg2 directly, so a row with
    // x86 set must also set dlg2, or the call would reach a dialog without printer data.
    PrintOptionDlgBase& dlg = c.dlg2 ? static_cast<PrintOptionDlgBase&>(dlg2) : dlg1;
    pd->wLanguage = c.language;  // Dlg1's Segoe rule takes the printer data's language
    dlg.Attach(nullptr, nullptr, pd.get());
    EXPECT_EQ(c.x86 ? dlg2.ChooseTemplateIdX86() : dlg.ChooseTemplateId(), c.expected);
  }
}

TEST_F(TemplateChoice, TheTypedCodeFormWinsOverTheList) {
  struct Case {
    DWORD flags;
    BYTE list;
    bool dlg2;
    WORD expected;
  };
  // Flag 0x10 turns the list form (157) into the typed form (153) even though the list is switched
  // on. Without 0x4 the twins part: PrintOptionDlg2 falls back to 153 while PrintOptionDlg stays
  // with the list. With the list off the form is the typed one.
  const Case cases[] = {{0x4, 1, true, 157}, {0x4 | 0x10, 1, true, 153}, {0x0, 1, true, 153},
                        {0x0, 1, false, 157}, {0x4, 0, false, 153}};
  ScopedSetting os("OsVersion", "10.0.19045");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << int(c.list) << " " << c.dlg2);
    Rec().sAdminFlags.dwFlags = c.flags;
    Rec().sAdminFlags.bCodeList = c.list;
    PrintOptionDlg2 dlg2;
    PrintOptionDlg dlg1;
    PrintOptionDlgBase& dlg = c.dlg2 ? static_cast<PrintOptionDlgBase&>(dlg2) : dlg1;
    dlg.Attach(nullptr, nullptr, pd.get());
    EXPECT_EQ(dlg.ChooseTemplateId(), c.expected);
  }
}

TEST_F(TemplateChoice, CodePagesByPrimaryLanguage) {
  // The system code page is pinned, so an answer that comes from it does not change with the
  // machine.
  ScopedSetting acp("AnsiCodePage", "1252");
  struct Case {
    WORD language;
    UINT page, x86Page;
  };
  // The two choices agree except for 0x0402, 0x041B and 0x042A, where the x86 one gives 1252
  // instead of 1251, 852 and 1258.
  const Case cases[] = {{0x0401, 1256, 1256}, {0x0429, 1256, 1256}, {0x0402, 1251, 1252}, {0x0419, 1251, 1251},
                        {0x0403, 1252, 1252}, {0x041B, 852, 1252},  {0x042A, 1258, 1252}, {0x0405, 1250, 1250},
                        {0x0408, 1253, 1253}, {0x040D, 1255, 1255}, {0x0411, 932, 932},   {0x0412, 949, 949},
                        {0x041E, 874, 874},   {0x041F, 1254, 1254}, {0x0427, 1257, 1257}, {0x00C0, 936, 936},
                        {0x00C1, 950, 950},   {0x0816, 1252, 1252}, {0x0C0C, 1252, 1252}, {0x0436, 1252, 1252}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.language);
    Rec().bUserSetChange = 1;
    Rec().dwUserLangID = c.language;
    PrintOptionDlg2 dlg;
    dlg.Attach(nullptr, nullptr, pd.get());
    // The code page is a by-product of choosing a template. Each choice overwrites the last one,
    // so it has to be checked before the x86 call that follows.
    dlg.ChooseTemplateId();
    EXPECT_EQ(dlg.GetDialogCodePage(), c.page);
    dlg.ChooseTemplateIdX86();
    EXPECT_EQ(dlg.GetDialogCodePage(), c.x86Page);
  }
}

TEST_F(TemplateChoice, TheLanguageOverrideOnlyWhenItsFlagIsSet) {
  ScopedSetting os("OsVersion", "10.0.19045");
  pd->wLanguage = 0x0411;
  // An override is stored but not switched on, so the first choice must ignore it.
  Rec().dwUserLangID = 0x0409;
  PrintOptionDlg2 dlg;
  dlg.Attach(nullptr, nullptr, pd.get());
  EXPECT_EQ(dlg.ChooseTemplateId(), 106) << "flag clear: the printer data's language";
  // 17 is the low byte of 0x0411, the language of the printer data.
  EXPECT_EQ(dlg.GetDialogLanguage(), 17);
  // The dialog is not attached again: each choice reads the flag anew, and now 0x0409 leads to
  // 153.
  Rec().bUserSetChange = 1;
  EXPECT_EQ(dlg.ChooseTemplateId(), 153);
}

TEST_F(TemplateChoice, SegoeLanguageTestOfBothTwins) {
  struct Case {
    WORD language;
    bool dlg1, dlg2;
  };
  // The twins differ only for 0x0C0C and 0x0816. The template table above still gives these two
  // 110 and 120 with PrintOptionDlg2, so its template choice does not follow from this answer
  // alone.
  const Case cases[] = {{0x0C0C, false, true}, {0x0816, false, true}, {0x040C, true, true},
                        {0x0411, false, false}, {0x0409, true, true}, {0x0413, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.language);
    pd->wLanguage = c.language;
    PrintOptionDlg dlg1;
    // PrintOptionDlg answers from the printer data right after Attach. For PrintOptionDlg2 the
    // template is chosen first, which settles the dialog's language.
    dlg1.Attach(nullptr, nullptr, pd.get());
    EXPECT_EQ(dlg1.IsSegoeUILanguage(), c.dlg1);
    PrintOptionDlg2 dlg2;
    dlg2.Attach(nullptr, nullptr, pd.get());
    dlg2.ChooseTemplateId();
    EXPECT_EQ(dlg2.IsSegoeUILanguage(), c.dlg2);
  }
}

TEST_F(TemplateChoice, LoginTextFilterByLoginKind) {
  struct Case {
    WORD kind;
    const char* text;
    bool allowed;
  };
  // Kind 0 takes digits only. Kind 1 also takes letters, and U+00E9 passes while U+65E5 does not;
  // both are written here as UTF-8 bytes. Empty text is fine for these two, but kind 2 refuses
  // everything tried, even the empty text.
  const Case cases[] = {{0, "", true},         {0, "0123", true},  {0, "12a", false}, {0, "\xC3\xA9", false},
                        {1, "", true},         {1, "bob.smith", true}, {1, "caf\xC3\xA9", true},
                        {1, "\xE6\x97\xA5", false}, {2, "", false}, {2, "1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.text);
    ModelWords w;
    w.wLoginKind = c.kind;
    Bind(w);
    PrintOptionDlg dlg;
    dlg.Attach(nullptr, nullptr, pd.get());
    EXPECT_EQ(dlg.IsLoginTextAllowed(c.text), c.allowed);
  }
}

}  // namespace
