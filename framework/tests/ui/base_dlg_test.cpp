// The dialog base: its two operations' entries, the code page and font of
// every language, the texts it loads with their logs, narrow and wide
// copies, text measures and mnemonics, message boxes, help and pictures.
#include "framework/ui/base_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/printer_setup.h"
#include "framework/ui/draw_log.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/wingdi_text.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "ui_test_support.h"
#include "vtable_slots.h"

namespace {

using zv::settings::ScopedSetting;
using zv::ui::DlgCaptionString;
using zv::ui::DlgControlString;

// These ids must match the dialog template in the resource module the fixture binds. If the
// template is not found, CreateDialogParamW returns null and the tests stop at their check of
// open.hDlg.
constexpr WORD kTestDialog = 32102;
constexpr WORD kLabel = 32121;
constexpr WORD kList = 32120;

// The setters write the base's protected state directly, so CopyString and StripMnemonic can be
// run for a chosen code page or language without printer data and without Init.
class TestDlg final : public BaseDlg {
 public:
  void SetCodePage(UINT cp) { m_uCodePage = cp; }
  void SetLanguage(WORD w) { m_wLanguage = w; }
  void SetFarEast(bool b) { m_bFarEast = b; }
};

// Lines that end with `text` right after the debug prefix.
int CountLines(const std::vector<std::string>& lines, const std::string& text) {
  // A line counts if it equals the text or ends with it after a space, so whatever prefix precedes
  // that space does not matter. The size test comes first because the subtraction is unsigned and
  // would wrap for a line shorter than the text.
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0 &&
           (l.size() == text.size() || l[l.size() - text.size() - 1] == ' ');
  }));
}

// The font lines of LoadDlgStrings for a font handle, whatever the error.
int CountFontLines(const std::vector<std::string>& lines, const std::string& head, HFONT font) {
  // The trace prints the handle as a signed decimal int, so on a 64-bit build only the low 32 bits
  // take part in the match. A null font is looked for as "m_hSmallFont = 0". The text stops at
  // "Error = " so that the error number stays free.
  const std::string text =
      head + "m_hSmallFont = " + std::to_string(static_cast<int>(reinterpret_cast<intptr_t>(font))) + "    Error = ";
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    const size_t at = l.find(text);
    return at != std::string::npos && (at == 0 || l[at - 1] == ' ') && l.back() == '\n';
  }));
}

TEST(BaseDlgSlots, DestructorThenLoadResString) {
  // Slot 2 fits a vtable whose virtual destructor takes two entries, as under the Itanium C++ ABI.
  // A new virtual declared ahead of LoadResString would shift it and break callers that rely on
  // the slot.
  EXPECT_EQ(zv::test::SlotOf(&BaseDlg::LoadResString), 2u);
}

TEST(BaseDlgTest, ConstructorDefaults) {
  for (const char* version : {"5.0", "5.1", "6.0", "10.0"}) {
    // The version must be set before the dialog is built, because the Vista flag is read right
    // after construction with no Init in between.
    ScopedSetting v("OsVersion", version);
    TestDlg dlg;
    // 9 is the primary English language id without a sublanguage, unlike the full ids such as
    // 0x0409 that Init brings in.
    EXPECT_EQ(dlg.GetLanguage(), 9);
    EXPECT_EQ(dlg.GetDialogCodePage(), 0u);
    EXPECT_EQ(dlg.GetSmallFont(), nullptr);
    EXPECT_FALSE(dlg.IsRightToLeft());
    // The first character decides: "5.0" and "5.1" count as older than Vista, while "6.0" and
    // "10.0" start with another digit and count as Vista or later.
    EXPECT_EQ(dlg.IsWinVistaOrLater(), version[0] != '5') << version;
  }
}

class BaseDlgHostTest : public uitest::PrinterHostTest {
 protected:
  // Bind must run first, because this writes into the setup record of the bound printer data.
  // Language 0 clears the flag as well as the id, which lets a table row say "no override". The
  // ASSERT ends this helper alone, not the calling test.
  void SetOverride(WORD language) {
    PRINTER_SETUP* setup = printerData_->GetPrinterSetup();
    ASSERT_NE(setup, nullptr);
    setup->bUserSetChange = language ? 1 : 0;
    setup->dwUserLangID = language;
  }
};

TEST_F(BaseDlgHostTest, CodePageOfEveryLanguage) {
  // The row 0x0436 expects 1250 from this setting, having no code page of its own. The setting
  // must hold while Init runs, or that row would follow another ANSI code page.
  ScopedSetting acp("AnsiCodePage", "1250");
  struct Case {
    WORD language;
    UINT codePage;
    // True for four rows, 0x0411, 0x0412, 0x00c0 and 0x00c1, which are also the rows with the
    // double-byte code pages 932, 949, 936 and 950.
    bool farEast;
  };
  const Case cases[] = {
      {0x0401, 1256, false}, {0x0429, 1256, false}, {0x0402, 1251, false}, {0x0419, 1251, false},
      {0x0403, 1252, false}, {0x0406, 1252, false}, {0x0407, 1252, false}, {0x0409, 1252, false},
      {0x040a, 1252, false}, {0x040b, 1252, false}, {0x040c, 1252, false}, {0x0410, 1252, false},
      {0x0413, 1252, false}, {0x0414, 1252, false}, {0x0416, 1252, false}, {0x041d, 1252, false},
      {0x0405, 1250, false}, {0x040e, 1250, false}, {0x0415, 1250, false}, {0x0418, 1250, false},
      {0x0408, 1253, false}, {0x040d, 1255, false}, {0x0411, 932, true},   {0x0412, 949, true},
      {0x041b, 852, false},  {0x041e, 874, false},  {0x041f, 1254, false}, {0x0427, 1257, false},
      {0x042a, 1258, false}, {0x00c0, 936, true},   {0x00c1, 950, true},   {0x0436, 1250, false},
  };
  // The setup record's language choice makes each one the dialog's
  // language on an English printer.
  Bind("0x0409");
  for (const Case& c : cases) {
    SetOverride(c.language);
    // A new dialog for each row, built after the override is written, so that neither the language
    // nor the code page of the row before can carry over.
    TestDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    EXPECT_EQ(dlg.GetDialogCodePage(), c.codePage) << std::hex << c.language;
    EXPECT_EQ(dlg.IsFarEast(), c.farEast) << std::hex << c.language;
  }
}

TEST_F(BaseDlgHostTest, OverrideIsClearedForFixedLanguages) {
  struct Case {
    const char* printer;
    WORD overrideLanguage;
    UINT codePage;
    // Init writes back into the shared setup record, so the flag is checked after the call.
    // Printer 0x0411 with choice 0x0407 ends with code page 932 and flag 0; printer 0x0409 with
    // choice 0x0419 ends with 1251 and flag 1.
    BYTE flagAfter;
  };
  const Case cases[] = {
      {"0x0411", 0x0407, 932, 0},   // Japanese keeps its language; the flag goes
      {"0x0401", 0x0407, 1256, 0},  // so does Arabic
      {"0x0419", 0x0407, 1251, 0},
      {"0x0409", 0x0419, 1251, 1},  // English takes the choice and keeps the flag
      {"0x0407", 0x0411, 932, 1},
  };
  for (const Case& c : cases) {
    // Bind, SetOverride and Init must keep this order: the override goes into the record of the
    // printer just bound, and Init then reads that record and may clear its flag.
    Bind(c.printer);
    SetOverride(c.overrideLanguage);
    TestDlg dlg;
    EXPECT_EQ(dlg.Init(nullptr, nullptr, &collection_), 1);
    EXPECT_EQ(dlg.GetDialogCodePage(), c.codePage) << c.printer;
    EXPECT_EQ(printerData_->GetPrinterSetup()->bUserSetChange, c.flagAfter) << c.printer;
  }
}

TEST(BaseDlgTest, CodePageWithoutPrinterDataIsTheAnsiCodePage) {
  ScopedSetting acp("AnsiCodePage", "1251");
  TestDlg dlg;
  // GetCodePage gives a usable page even before Init, while the stored value that
  // GetDialogCodePage returns is still 0 at this point. Here the answer is the ANSI page set
  // above.
  EXPECT_EQ(dlg.GetCodePage(), 1251u);
}

TEST_F(BaseDlgHostTest, InitFontFlagsAndInstance) {
  struct Case {
    const char* printer;
    WORD overrideLanguage;
    const char* version;
    // These are the Windows charset numbers: 178 Arabic, 177 Hebrew, 222 Thai, 128 Japanese, 129
    // Korean and 1 for the default charset.
    BYTE charset;
    INT points;
    // Segoe UI needs version 10.0 here and the final language 0x0409 or 0x0407. The row 0x0c0c
    // keeps Microsoft Sans Serif on 10.0 too, so being on Vista or later is not enough.
    std::u16string face;
    // The language can differ from the override. Printer 0x0407 with choice 0x0405 ends at 0x0407
    // on 10.0 but stays at 0x0405 on 5.1, and the face changes with it.
    WORD languageAfter;
    bool rtl;
  };
  const std::u16string mss = u"Microsoft Sans Serif";
  const Case cases[] = {
      {"0x0401", 0, "10.0", 178, 8, mss, 0x0401, true},
      {"0x0429", 0, "10.0", 178, 8, mss, 0x0429, true},
      {"0x040d", 0, "10.0", 177, 8, mss, 0x040d, true},
      {"0x041e", 0, "10.0", 222, 8, mss, 0x041e, false},
      {"0x0411", 0, "10.0", 128, 9, u"Ms UI Gothic", 0x0411, false},
      {"0x0412", 0, "10.0", 129, 9, u"Gulim", 0x0412, false},
      {"0x0409", 0, "10.0", 1, 8, u"Segoe UI", 0x0409, false},
      {"0x0409", 0, "5.1", 1, 8, mss, 0x0409, false},
      {"0x0407", 0, "10.0", 1, 8, u"Segoe UI", 0x0407, false},
      {"0x0c0c", 0, "10.0", 1, 8, mss, 0x0c0c, false},
      // The Vista test of another language brings back the printer's own.
      {"0x0407", 0x0405, "10.0", 1, 8, u"Segoe UI", 0x0407, false},
      {"0x0407", 0x0405, "5.1", 1, 8, mss, 0x0405, false},
      {"0x0409", 0x0412, "10.0", 129, 9, u"Gulim", 0x0412, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printer << " " << c.overrideLanguage << " " << c.version);
    // Set ahead of the dialog's construction, since the constructor already settles the Vista flag
    // that the font choice depends on.
    ScopedSetting version("OsVersion", c.version);
    Bind(c.printer);
    SetOverride(c.overrideLanguage);
    TestDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    EXPECT_EQ(dlg.GetDialogFontChoice().bCharset, c.charset);
    EXPECT_EQ(dlg.GetDialogFontChoice().nPoints, c.points);
    EXPECT_EQ(std::u16string(dlg.GetDialogFontChoice().pszFace), c.face);
    EXPECT_EQ(dlg.GetLanguage(), c.languageAfter);
    EXPECT_EQ(dlg.IsRightToLeft(), c.rtl);
    // The instance must be the printer data's resource module, because the tests create their
    // dialogs from it. The check below keeps two null values from passing as a match.
    EXPECT_EQ(dlg.GetResourceInstance(), reinterpret_cast<HINSTANCE>(printerData_->GetResourceModule()));
    EXPECT_NE(dlg.GetResourceInstance(), nullptr);
  }
}

TEST_F(BaseDlgHostTest, HelpLanguageFlagFromTheHelpFileName) {
  struct Case {
    const char16_t* help;
    bool flag;
  };
  const Case cases[] = {{u"VQGOEN84.CHM", true}, {u"vqgoen84.chm", true}, {u"VQJ.HLP", true},
                        {u"VQGOFR84.CHM", false}, {u"VQGODE84.CHM", false}};
  for (const Case& c : cases) {
    // The printer language stays 0x0409 in every row, so the flag can come from the help name
    // alone. The EN name gives true in either letter case and VQJ.HLP does too, while the FR and
    // DE names give false.
    Bind("0x0409")->helpName = c.help;
    TestDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    EXPECT_EQ(dlg.IsHelpLanguage(), c.flag) << std::string(c.help, c.help + 3);
  }
}

// Owns one modeless test dialog from construction to destruction, so no message loop is needed and
// the window goes away even when an ASSERT leaves the test early. Creation can fail, so callers
// check hDlg before use.
struct OpenDialog {
  HWND hDlg = nullptr;
  explicit OpenDialog(HINSTANCE hInstance) {
    // The dialog procedure returns FALSE for every message, which leaves all handling to the
    // dialog manager. Any change a test sees in the controls therefore comes from the code under
    // test.
    hDlg = CreateDialogParamW(hInstance, MAKEINTRESOURCEW(kTestDialog), nullptr,
                              [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  }
  ~OpenDialog() {
    if (hDlg) DestroyWindow(hDlg);
  }
  // The rectangle is in screen coordinates, so the tests compare sizes, or edges of a dialog that
  // has not moved. For an id that does not exist the rectangle stays all zero.
  RECT ItemRect(int id) const {
    RECT rc{};
    GetWindowRect(GetDlgItem(hDlg, id), &rc);
    return rc;
  }
  std::u16string Text(int id) const {
    // 600 units is well above the longest string used, 399 units, so a cut text seen in a test
    // cannot come from this helper.
    WCHAR text[600] = {};
    GetDlgItemTextW(hDlg, id, text, 600);
    return text;
  }
};

TEST_F(BaseDlgHostTest, LoadDlgStringsGrowthCaptionsAndLogs) {
  struct Case {
    const char* printer;
    int growth;
  };
  for (const Case& c : {Case{"0x0409", 0}, Case{"0x0412", 2}, Case{"0x0411", 2}, Case{"0x0401", 0}}) {
    SCOPED_TRACE(c.printer);
    Bind(c.printer);
    TestDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    OpenDialog open(dlg.GetResourceInstance());
    ASSERT_NE(open.hDlg, nullptr);
    // Measured before LoadDlgStrings, because that call may make the label taller: by 2 pixels for
    // the Korean and Japanese rows, by nothing for English and Arabic.
    const RECT before = open.ItemRect(kLabel);
    WCHAR first[260];
    // The array has 400 units but the caption entry below announces 260. The 399-unit string must
    // therefore stop at 259 units plus its end, which shows that the entry's count is obeyed.
    WCHAR cut[400];
    // String id 0 empties the control instead of leaving its template text, and 1899 is the
    // 399-unit string. Controls have no such limit as the captions, so control 2 must show it
    // whole.
    const DlgControlString controls[] = {{kLabel, 1001}, {1, 0}, {2, 1899}};
    const DlgCaptionString captions[] = {{1109, first, 260}, {1899, cut, 260}};
    // Capture starts after Init so that the counts below cover the lines of LoadDlgStrings alone.
    zv::debug::ScopedCapture capture;
    dlg.LoadDlgStrings(open.hDlg, controls, 3, captions, 2);
    const auto lines = capture.Take();
    EXPECT_EQ(open.Text(kLabel), u"Hello");
    EXPECT_EQ(open.Text(1), u"");
    EXPECT_EQ(open.Text(2).size(), 399u);  // the longest string, whole
    EXPECT_EQ(std::u16string(first), u"Manual Duplex Printing");
    EXPECT_EQ(std::u16string(cut).size(), 259u);
    WCHAR caption[400] = {};
    GetWindowTextW(open.hDlg, caption, 400);
    // Both captions are written to their buffers, but a window has one title, so the last entry of
    // the array is the one that stays.
    EXPECT_EQ(std::u16string(caption), std::u16string(cut));
    const RECT after = open.ItemRect(kLabel);
    EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), c.growth);
    ASSERT_NE(dlg.GetSmallFont(), nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(open.hDlg, kLabel, WM_GETFONT, 0, 0)), dlg.GetSmallFont());
    EXPECT_EQ(CountFontLines(lines, "", dlg.GetSmallFont()), 3);
    EXPECT_EQ(CountFontLines(lines, "????", dlg.GetSmallFont()), 2);
    // Made once.
    HFONT font = dlg.GetSmallFont();
    // A second call must reuse the font. A new handle would leave the controls already set holding
    // the earlier one. A null caption array is fine with a count of 0.
    dlg.LoadDlgStrings(open.hDlg, controls, 1, nullptr, 0);
    EXPECT_EQ(dlg.GetSmallFont(), font);
  }
}

// A text the interface language lacks is shown in English, as a label and
// as the caption alike; one English lacks too stays empty. (The French
// table has 1001 but not 1109; no table has 64999.)
TEST_F(BaseDlgHostTest, TextsMissingInTheLanguageShowTheEnglishText) {
  struct Case {
    const char* printer;
    WORD wStringId;
    const char16_t* text;
  };
  const Case cases[] = {{"0x040c", 1001, u"Bonjour \u00e9"},
                        {"0x040c", 1109, u"Manual Duplex Printing"},
                        {"0x040c", 64999, u""},
                        {"0x0409", 1109, u"Manual Duplex Printing"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printer << " " << c.wStringId);
    Bind(c.printer);
    TestDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    OpenDialog open(dlg.GetResourceInstance());
    ASSERT_NE(open.hDlg, nullptr);
    // The title starts with a text of its own, so the row for id 64999 proves that a missing
    // string clears the title and does not just leave it as it was.
    SetWindowTextW(open.hDlg, u"before");
    // Starting with "x" shows that the buffer is really written when the text is empty.
    WCHAR caption[260] = {u'x'};
    const DlgControlString controls[] = {{kLabel, c.wStringId}};
    const DlgCaptionString captions[] = {{c.wStringId, caption, 260}};
    dlg.LoadDlgStrings(open.hDlg, controls, 1, captions, 1);
    EXPECT_EQ(open.Text(kLabel), c.text);
    EXPECT_EQ(std::u16string(caption), c.text);
    WCHAR title[260] = {};
    GetWindowTextW(open.hDlg, title, 260);
    EXPECT_EQ(std::u16string(title), c.text);
    WCHAR loaded[260] = {u'x'};
    // The answer is true even for id 64999, which no table has. The caller gets an empty string,
    // so the return value does not tell a missing text from an empty one.
    EXPECT_TRUE(zv::ui::LoadUiString(printerData_.get(), c.wStringId, loaded, 260));
    EXPECT_EQ(std::u16string(loaded), c.text);
  }
}

// A caption is a window title: the access-key mark of its string goes
// ("&&" stays one "&", an Asian "(&Z)" goes whole), in the buffer and the
// title alike.
TEST_F(BaseDlgHostTest, CaptionsLoseTheirAccessKey) {
  const struct {
    std::u16string text, caption;
  } cases[] = {{u"Paper Si&ze", u"Paper Size"},
               {u"Fish && Chips", u"Fish & Chips"},
               {u"\u7528\u7d19(&Z)", u"\u7528\u7d19"},
               {u"Plain", u"Plain"}};
  for (const auto& c : cases) {
    // The printer is 0x0409, yet the "(&Z)" row loses its whole bracket. StripMnemonic with
    // language 0x0409 turns "Print(&F)" into "Print(F)", so a caption does not follow that
    // language rule and the two results must not be assumed equal.
    uitest::TestPrinterData* pd = Bind("0x0409");
    // The string is replaced before the dialog loads it, so the cases share one id and differ only
    // in the text behind it.
    pd->strings[1109] = c.text;
    TestDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    OpenDialog open(dlg.GetResourceInstance());
    ASSERT_NE(open.hDlg, nullptr);
    WCHAR caption[260] = {};
    const DlgCaptionString captions[] = {{1109, caption, 260}};
    dlg.LoadDlgStrings(open.hDlg, nullptr, 0, captions, 1);
    EXPECT_EQ(std::u16string(caption), c.caption);
    WCHAR title[260] = {};
    GetWindowTextW(open.hDlg, title, 260);
    EXPECT_EQ(std::u16string(title), c.caption);
  }
}

TEST_F(BaseDlgHostTest, SmallFontDescription) {
  // The resolution must be set before LoadDlgStrings makes the font, since the height is worked
  // out from it at that moment.
  ScopedSetting dpi("ScreenDpi", "120");
  Bind("0x0411");
  TestDlg dlg;
  dlg.Init(nullptr, nullptr, &collection_);
  OpenDialog open(dlg.GetResourceInstance());
  ASSERT_NE(open.hDlg, nullptr);
  const DlgControlString controls[] = {{kLabel, 1001}};
  dlg.LoadDlgStrings(open.hDlg, controls, 1, nullptr, 0);
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(dlg.GetSmallFont(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
  // 9 * 120 / 72 = 15. The negative sign asks GDI for a character height without internal leading,
  // which is how a point size is meant.
  EXPECT_EQ(lf.lfHeight, -15);  // 9 points at 120 dpi
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfCharSet, 128);
  EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
  EXPECT_EQ(lf.lfClipPrecision, CLIP_EMBEDDED);
  EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Ms UI Gothic");
}

TEST(BaseDlgTest, CopyStringBothWaysAndAFailedConversion) {
  struct Case {
    // Code page 0 means no conversion: each unit gives its low byte, so U+0416 becomes 0x16 and
    // U+00E9 becomes 0xE9. With 1251 the same U+0416 is converted to 0xC6.
    UINT codePage;
    // Force makes code page 0 go through the ANSI code page instead of taking low bytes, so
    // U+0416, which 1252 lacks, comes out as "?" and not as 0x16.
    bool force;
    std::u16string wide;
    // The size in bytes, with the end included. With 949 and 3 bytes, the first Korean character
    // takes two, the end takes one, and the second character is dropped whole. A large buffer does
    // not help beyond a fixed limit: 0x8000 bytes still give 0x3fff characters.
    size_t cb;
    std::string narrow;
    bool logged;
  };
  const Case cases[] = {
      {0, false, u"Caf\u00e9", 16, "Caf\xe9", false},
      {0, false, u"\u0416", 16, "\x16", false},
      {1251, false, u"\u0416", 16, "\xc6", false},
      {0, true, u"\u00e9\u0416", 16, "\xe9?", false},  // the ANSI code page 1252
      {949, false, u"\ud55c\uae00", 3, "\xc7\xd1", false},
      {1250, false, std::u16string(20000, u'a'), 0x8000, std::string(0x3fff, 'a'), false},
      {54321, false, u"x", 16, "", true},
  };
  for (const Case& c : cases) {
    TestDlg dlg;
    dlg.SetCodePage(c.codePage);
    // One byte more than the size passed on. It must still be "#" afterwards, or CopyString wrote
    // past the end it was given.
    std::vector<char> dst(c.cb + 1, '#');
    zv::debug::ScopedCapture capture;
    EXPECT_EQ(dlg.CopyString(dst.data(), c.cb, c.wide.c_str(), c.force), dst.data());
    EXPECT_EQ(std::string(dst.data()), c.narrow) << c.codePage;
    EXPECT_EQ(dst[c.cb], '#');
    // The code page 54321 fails to convert; the result is then an empty string with one trace
    // line, and the destination is still returned. The cut texts in the other rows are not errors
    // and log nothing.
    EXPECT_EQ(CountLines(capture.Take(), "BaseDlg::CopyString(): Error - Could not convert the string!\n"),
              c.logged ? 1 : 0)
        << c.codePage;
  }
  TestDlg dlg;
  WCHAR wide[500];
  dlg.SetCodePage(1251);
  // The way back mirrors the narrow copy: 0xC6 is U+0416 through 1251, while code page 0 just
  // widens the byte to U+00C6.
  EXPECT_EQ(std::u16string(dlg.CopyString(wide, 500, "\xc6")), u"\u0416");
  dlg.SetCodePage(0);
  EXPECT_EQ(std::u16string(dlg.CopyString(wide, 500, "\xc6")), u"\u00c6");
  const std::string longText(450, 'b');
  // The destination has room for 500, so the cut at 399 comes from the method's own limit. A
  // profile dialog has a higher one, as the last test shows.
  EXPECT_EQ(std::u16string(dlg.CopyString(wide, 500, longText.c_str())).size(), 399u);  // 400 with its end

  WCHAR small[4];
  EXPECT_EQ(std::u16string(BaseDlg::CopyWideString(small, 4, u"abcdef")), u"abc");
  // U+1F600 takes two units and one free unit is left after "ab" and the end. Half a surrogate
  // pair must not be stored, so the copy stops before it.
  EXPECT_EQ(std::u16string(BaseDlg::CopyWideString(small, 4, u"ab\U0001F600")), u"ab");
  // A null destination is handed back as null and nothing is copied.
  EXPECT_EQ(BaseDlg::CopyWideString(nullptr, 4, u"a"), nullptr);
}

TEST_F(BaseDlgHostTest, LoadResStringNeedsBothBuffers) {
  Bind("0x0409");
  TestDlg dlg;
  dlg.Init(nullptr, nullptr, &collection_);
  WCHAR wide[BaseDlg::kResStringChars];
  char narrow[BaseDlg::kResStringChars + 1];
  // Marks the byte just past the announced length, so an overrun by the 399-unit string below
  // would show.
  narrow[BaseDlg::kResStringChars] = '#';
  // For this dialog both buffers are required and either one missing gives false. A security
  // dialog differs: it accepts a null narrow buffer and still needs the wide one.
  EXPECT_FALSE(dlg.LoadResString(1001, nullptr, narrow));
  EXPECT_FALSE(dlg.LoadResString(1001, wide, nullptr));
  EXPECT_TRUE(dlg.LoadResString(1001, wide, narrow));
  EXPECT_EQ(std::u16string(wide), u"Hello");
  EXPECT_STREQ(narrow, "Hello");
  EXPECT_TRUE(dlg.LoadResString(1899, wide, narrow));
  // The 399-unit string is cut to kResStringChars with its end, 259 characters, and the call still
  // answers true. A caller cannot learn from the result that text was lost.
  EXPECT_EQ(std::u16string(wide).size(), 259u);
  EXPECT_EQ(std::string(narrow).size(), 259u);
  EXPECT_EQ(narrow[BaseDlg::kResStringChars], '#');
}

TEST(BaseDlgTest, EstimateTextWidth) {
  struct Case {
    const char* text;
    // The length is an upper bound in characters, and the end of the text stops the count earlier:
    // "ab" with length 10 is still 10 wide.
    INT length;
    // Widths are added per character class and no font is measured. "Mill" is 10 + 3 + 3 + 3 = 19,
    // and with length 2 it is 10 + 3 = 13. The byte 0xE9, negative where char is signed, still
    // gets 6.
    INT width;
  };
  const Case cases[] = {
      {"I", 1, 3},       {"MW", 2, 20},   {"AZ", 2, 16},  {"il", 2, 6},     {"mw", 2, 16},
      {"rt", 2, 8},      {"az", 2, 10},   {"1 .", 3, 18}, {"Mill", 4, 19},  {"Mill", 2, 13},
      {"ab", 10, 10},  // stops at the end of the text
      {"", 5, 0},        {"\xe9", 1, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(BaseDlg::EstimateTextWidth(c.text, c.length), c.width) << c.text;
  EXPECT_EQ(BaseDlg::EstimateTextWidth(nullptr, 4), 0);
}

TEST(BaseDlgTest, StripMnemonic) {
  struct Case {
    // The language decides what happens to a bracketed key: 0x0411, 0x0412, 0x00c0 and 0x00c1 drop
    // "(&F)" whole, while 0x0409 drops just the "&" and keeps "(F)".
    WORD language;
    std::u16string text;
    std::u16string expected;
  };
  const Case cases[] = {
      {0x0409, u"&File", u"File"},
      {0x0409, u"Save &As", u"Save As"},
      {0x0409, u"Fish && Chips", u"Fish & Chips"},
      {0x0409, u"Trailing&", u"Trailing"},
      {0x0409, u"Print(&F)", u"Print(F)"},
      {0x0411, u"\u5370\u5237(&F)", u"\u5370\u5237"},
      {0x0412, u"(&F) tail", u" tail"},
      {0x00c0, u"A(&B)C", u"AC"},
      {0x00c1, u"Open(&O", u"Open(O"},  // unclosed: only the "&"
      {0x0411, u"No marker", u"No marker"},
      {0x0411, u"(&", u"("},
      {0x0409, u"", u""},
  };
  for (const Case& c : cases) {
    TestDlg dlg;
    dlg.SetLanguage(c.language);
    // StripMnemonic edits in place, so it needs a writable copy of the row's text. The result is
    // never longer than the input, and no buffer size is passed.
    std::u16string buffer = c.text;
    dlg.StripMnemonic(buffer.data());
    // Read through c_str() up to the new end. The string object still has its old size, so
    // comparing it directly would include the characters left behind.
    EXPECT_EQ(std::u16string(buffer.c_str()), c.expected);
  }
  TestDlg().StripMnemonic(nullptr);
}

TEST_F(BaseDlgHostTest, FitDlgItemToTextAndItemHelpers) {
  Bind("0x0409");
  TestDlg dlg;
  dlg.Init(nullptr, nullptr, &collection_);
  OpenDialog open(dlg.GetResourceInstance());
  ASSERT_NE(open.hDlg, nullptr);
  HWND hLabel = GetDlgItem(open.hDlg, kLabel);
  struct Case {
    std::string text;
    INT margin;
  };
  // The empty text with margin 0 must give a width of 0, and 80 letters exceed what the method
  // measures.
  const Case cases[] = {{"Short", 8}, {"", 0}, {std::string(80, 'W'), 8}};
  for (const Case& c : cases) {
    SetWindowTextA(hLabel, c.text.c_str());
    const RECT before = open.ItemRect(kLabel);
    HDC hdc = GetDC(open.hDlg);
    // The control's own font must be selected before measuring, because a fresh device context
    // carries the system font and would give other widths. The old font goes back before the
    // context is released.
    HGDIOBJ old = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(hLabel, WM_GETFONT, 0, 0)));
    SIZE extent{};
    // The method measures at most 59 characters, so the row with 80 letters is fitted to its first
    // 59 and the rest would not show.
    const std::string measured = c.text.substr(0, 59);
    GetTextExtentPoint32A(hdc, measured.c_str(), static_cast<int>(measured.size()), &extent);
    SelectObject(hdc, old);
    ReleaseDC(open.hDlg, hdc);
    BaseDlg::FitDlgItemToText(open.hDlg, kLabel, c.margin);
    const RECT after = open.ItemRect(kLabel);
    // Three quarters of the measured width plus the margin, in integer arithmetic: an extent of 50
    // with margin 8 gives 150 / 4 = 37, then 45. The left edge and the height stay as they were.
    EXPECT_EQ(after.right - after.left, extent.cx * 3 / 4 + c.margin) << c.text.size();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  }
  BaseDlg::FitDlgItemToText(open.hDlg, 4242, 8);  // no such control

  BaseDlg::DisableDlgItem(open.hDlg, 1);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(open.hDlg, 1)));
  BaseDlg::EnableDlgItem(open.hDlg, 1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(open.hDlg, 1)));
  // IsWindowVisible also needs the parent to be visible. With the dialog hidden, the ShowDlgItem
  // check below would fail although the control's own flag is set.
  ShowWindow(open.hDlg, SW_SHOW);
  BaseDlg::HideDlgItem(open.hDlg, 2);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(open.hDlg, 2)));
  BaseDlg::ShowDlgItem(open.hDlg, 2);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(open.hDlg, 2)));
  RECT r0{}, r1{};
  ASSERT_TRUE(BaseDlg::GetDlgItemClientRect(open.hDlg, 2, &r0));
  // The move and the resize can be checked with one reading: the move leaves the size alone and
  // the resize leaves the top left corner alone, so each difference belongs to one call.
  BaseDlg::MoveDlgItemBy(open.hDlg, 2, 5, -3);
  BaseDlg::ResizeDlgItemBy(open.hDlg, 2, 4, 6);
  ASSERT_TRUE(BaseDlg::GetDlgItemClientRect(open.hDlg, 2, &r1));
  EXPECT_EQ(r1.left, r0.left + 5);
  EXPECT_EQ(r1.top, r0.top - 3);
  EXPECT_EQ(r1.right - r1.left, r0.right - r0.left + 4);
  EXPECT_EQ(r1.bottom - r1.top, r0.bottom - r0.top + 6);
  // A control that does not exist gives false, and the Disable and Hide calls below must simply do
  // nothing for it.
  EXPECT_FALSE(BaseDlg::GetDlgItemClientRect(open.hDlg, 4242, &r1));
  BaseDlg::DisableDlgItem(open.hDlg, 4242);
  BaseDlg::HideDlgItem(open.hDlg, 4242);
}

TEST_F(BaseDlgHostTest, ShowMessageFlagsAndCaps) {
  struct Case {
    const char* printer;
    bool rtl;
  };
  for (const Case& c : {Case{"0x0409", false}, Case{"0x0401", true}, Case{"0x040d", true}, Case{"0x0429", true},
                        Case{"0x0411", false}}) {
    Bind(c.printer);
    TestDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    zv::msgbox::Clear();
    // The scripted answer must come back unchanged from ShowMessage, so the caller can act on the
    // button that was chosen.
    zv::msgbox::ScriptAnswers({IDNO});
    EXPECT_EQ(dlg.ShowMessage(nullptr, 1899, 1899, MB_YESNO | MB_ICONWARNING), IDNO);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    // The right-to-left flags are added to the caller's buttons and icon and do not replace them.
    // The rows 0x0401, 0x040d and 0x0429 get them.
    EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONWARNING | (c.rtl ? MB_RTLREADING | MB_RIGHT : 0u)) << c.printer;
    EXPECT_EQ(shown[0].text.size(), 399u);     // whole in its 512 units
    EXPECT_EQ(shown[0].caption.size(), 255u);  // cut to the caption's 256
  }
  // The record of shown boxes outlives the test, so it is emptied for whatever runs next.
  zv::msgbox::Clear();
}

TEST_F(BaseDlgHostTest, HelpCallsGoToTheResourceModule) {
  Bind("0x0409");
  TestDlg dlg;
  dlg.Init(nullptr, nullptr, &collection_);
  OpenDialog open(dlg.GetResourceInstance());
  ASSERT_NE(open.hDlg, nullptr);
  zv::ui::ClearCallLog();
  HELPINFO info{};
  info.cbSize = sizeof(info);
  // The control id travels on to CallBigHelp after the group number, which is why the log must
  // contain "989, 32120".
  info.iCtrlId = kList;
  info.hItemHandle = GetDlgItem(open.hDlg, kList);
  EXPECT_TRUE(dlg.OnHelp(&info, 989));
  // The WPARAM carries the window handle, as in WM_CONTEXTMENU.
  EXPECT_TRUE(dlg.OnContextHelp(reinterpret_cast<WPARAM>(open.hDlg), 206));
  EXPECT_TRUE(dlg.ReLayOutControls(open.hDlg, 11710));
  const auto calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "CallBigHelp");
  EXPECT_NE(calls[0].args.find(", 989, 32120, "), std::string::npos) << calls[0].args;
  EXPECT_EQ(calls[1].name, "CallSmallHelp");
  EXPECT_NE(calls[1].args.find(", 206, "), std::string::npos) << calls[1].args;
  EXPECT_EQ(calls[2].name, "ReLayOutDlg_Controls");
  EXPECT_NE(calls[2].args.find(", 11710, "), std::string::npos) << calls[2].args;
  // Without a resource module nothing is called and the answers stay true.
  TestDlg unbound;
  zv::ui::ClearCallLog();
  EXPECT_TRUE(unbound.OnHelp(&info, 1));
  EXPECT_TRUE(unbound.OnContextHelp(0, 1));
  EXPECT_TRUE(unbound.ReLayOutControls(open.hDlg, 1));
  EXPECT_TRUE(zv::ui::ReadCallLog().empty());
}

TEST_F(BaseDlgHostTest, ShowContextHelpWinHelpForHlpElseHtmlHelp) {
  struct Case {
    const char16_t* help;
    UINT msg;
    const char* call;
    // The numbers are the platform's help commands: 0xc and 0xa are WinHelp's for WM_HELP and the
    // context menu, 0x11 and 0x10 are HTML Help's for the same two. The file extension picks the
    // pair, and ".hlp" counts in lower case too.
    const char* command;
    const char* file;
  };
  const Case cases[] = {
      {u"VQGOEN84.HLP", WM_HELP, "WinHelpW", "command 0xc,", "VQGOEN84.HLP"},
      {u"vqgoen84.hlp", WM_CONTEXTMENU, "WinHelpW", "command 0xa,", "vqgoen84.hlp"},
      {u"VQGOEN84.CHM", WM_HELP, "HtmlHelpW", "command 0x11,", "VQGOEN84.CHM::/context.txt"},
      {u"VQGOEN84.CHM", WM_CONTEXTMENU, "HtmlHelpW", "command 0x10,", "VQGOEN84.CHM::/context.txt"},
  };
  for (const Case& c : cases) {
    uitest::TestPrinterData* pd = Bind("0x0409");
    pd->helpName = c.help;
    TestDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    OpenDialog open(dlg.GetResourceInstance());
    ASSERT_NE(open.hDlg, nullptr);
    // Pairs of control id and help id, ended by a pair of zeros. The end pair is needed because no
    // length is passed.
    const DWORD ids[] = {kList, 151, 0, 0};
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.hItemHandle = GetDlgItem(open.hDlg, kList);
    zv::ui::ClearCallLog();
    // For WM_HELP the LPARAM points to a HELPINFO. For WM_CONTEXTMENU it is no pointer, so 0 is
    // passed and the window argument has to serve.
    const LPARAM lParam = c.msg == WM_HELP ? reinterpret_cast<LPARAM>(&info) : 0;
    EXPECT_TRUE(dlg.ShowContextHelp(open.hDlg, lParam, c.msg, ids));
    const auto calls = zv::ui::ReadCallLog();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, c.call);
    EXPECT_NE(calls[0].args.find(c.command), std::string::npos) << calls[0].args;
    // The driver folder and the help name; WM_HELP on the item's window,
    // the context menu on the given one.
    const std::string file = zv::Utf16ToUtf8(pd->GetDriverDirectory()) + c.file + "\"";
    EXPECT_NE(calls[0].args.find(file), std::string::npos) << calls[0].args;
    char window[32];
    // WinHelpW entries label the handle "window" and HtmlHelpW entries "caller", so the first
    // letter of the expected call picks the label. The text must stand at the very start of the
    // arguments.
    std::snprintf(window, sizeof(window), "%s 0x%llx,", c.call[0] == 'W' ? "window" : "caller",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(c.msg == WM_HELP ? info.hItemHandle
                                                                                                  : open.hDlg)));
    EXPECT_EQ(calls[0].args.rfind(window, 0), 0u) << calls[0].args;
    EXPECT_NE(calls[0].args.find("ids 32120:151"), std::string::npos) << calls[0].args;
  }
}

// The module variants of the base on hosts of platform 1, 2 and 3: the face
// chosen, whether texts, captions and message boxes go narrow (a character
// no code page of these rows has becomes "?"), whether the controls get the
// dialog font, the traces, and whether help is given.
class VariantDlg final : public BaseDlg {
 public:
  explicit VariantDlg(BaseDlgVariant variant) : BaseDlg(variant) {}
};

struct VariantCase {
  const char* printer;
  const char* version;
  // Platform 3 here makes a profile or security dialog an ANSI host. A framework dialog stays wide
  // even then.
  INT platform;      // the UI manager's
  // In these rows the printer data's platform matters only to the help of security dialogs: with 3
  // there is none, even when the UI manager says 2.
  INT dataPlatform;  // the printer data's (0: as set up)
  BYTE charset;
  INT points;
  std::u16string face;
  std::string narrowFace;
  bool ansi;
  bool fontOnControls;  // the controls get the dialog font
  bool help;
  bool rtlMessage;
};

class BaseDlgVariantTest : public BaseDlgHostTest {
 protected:
  // Code page 874 does have this Thai letter, but the 0x041e rows run on platform 2, where the
  // text stays wide, so "?" is never expected there.
  static constexpr char16_t kWideText[] = u"Hi \u0e01";
  // The texts a variant shows: the framework and profile dialogs read the
  // printer data, the security dialogs their module's tables (which the
  // printer data's texts of the same ids must not replace).
  struct Texts {
    UINT label, caption, boxCaption;
    std::u16string wide, narrow, captionText, boxCaptionText;
  };
  static Texts TextsOf(BaseDlgVariant variant, const std::string& printer) {
    // The German printer reads the German table, so label and captions differ from the other
    // security rows. The long German caption also shows that the names are not cut.
    if (variant == BaseDlgVariant::kSecurity && printer == "0x0407") {
      return {5000, 8018, 8218, u"Hallo", u"Hallo", u"Sicherheitswasserzeichen mit einem sehr langen Namen",
              u"Kennzeichnung von Ausdrucken mit einem sehr langen Namen"};
    }
    if (variant == BaseDlgVariant::kSecurity) {
      return {5000, 8018, 8218, u"Hello", u"Hello", u"Security Watermark", u"ID Tracking"};
    }
    // The caption buffer is announced with 400 units in Check. A profile dialog still stops at
    // 259, while the framework dialog fills it with 399.
    const size_t captionChars = variant == BaseDlgVariant::kProfile ? 259u : 399u;  // profile: 260 with the end
    return {1001, 1899, 1109, kWideText, u"Hi ?", std::u16string(captionChars, u'L'), u"Manual Duplex Printing"};
  }
  void Check(BaseDlgVariant variant, const VariantCase& c) {
    SCOPED_TRACE(testing::Message() << "variant " << static_cast<int>(variant) << " " << c.printer << " "
                                    << c.version << " platform " << c.platform << "/" << c.dataPlatform);
    // Both settings come before the dialog, because the constructor already reads the version and,
    // for a profile dialog, the ANSI code page.
    ScopedSetting acp("AnsiCodePage", "1252");
    ScopedSetting version("OsVersion", c.version);
    uitest::TestPrinterData* pd = Bind(c.printer);
    ASSERT_NO_FATAL_FAILURE(LoadSecurityModule());
    pd->strings[1001] = kWideText;
    pd->strings[1899] = std::u16string(399, u'L');  // the same in every language
    pd->strings[1109] = u"Manual Duplex Printing";
    pd->strings[5000] = u"Printer data's 5000";
    pd->strings[8018] = u"Printer data's 8018";
    pd->strings[8218] = u"Printer data's 8218";
    pd->platform = c.dataPlatform;
    // The UI manager and the printer data each carry a platform number. They are set separately,
    // before Init, so that a row can make them disagree.
    uiManager_.nPlatform = c.platform;
    const Texts texts = TextsOf(variant, c.printer);
    // The parent: a window of the resource module, whose instance the
    // security dialogs take.
    OpenDialog parent(reinterpret_cast<HINSTANCE>(pd->GetResourceModule()));
    ASSERT_NE(parent.hDlg, nullptr);
    VariantDlg dlg(variant);
    EXPECT_EQ(dlg.GetVariant(), variant);
    // The parent matters here: a security dialog takes its resource instance from it, and with a
    // null parent the test dialog below would have no module to load from.
    ASSERT_EQ(dlg.Init(parent.hDlg, nullptr, &collection_), 1);
    EXPECT_EQ(dlg.IsAnsiHost(), c.ansi);
    OpenDialog open(dlg.GetResourceInstance());
    ASSERT_NE(open.hDlg, nullptr);
    WCHAR caption[400];
    const DlgControlString controls[] = {{kLabel, static_cast<WORD>(texts.label)}, {1, 0}};
    const DlgCaptionString captions[] = {{static_cast<WORD>(texts.caption), caption, 400}};
    zv::debug::ScopedCapture capture;
    dlg.LoadDlgStrings(open.hDlg, controls, 2, captions, 1);
    const auto lines = capture.Take();

    // The font the texts were set with.
    const zv::ui::DialogFontChoice& font = dlg.GetDialogFontChoice();
    EXPECT_EQ(font.bCharset, c.charset);
    EXPECT_EQ(font.nPoints, c.points);
    EXPECT_EQ(std::u16string(font.pszFace), c.face);
    EXPECT_EQ(std::string(font.pszNarrowFace), c.narrowFace);
    const HFONT small = dlg.GetSmallFont();
    const auto labelFont = reinterpret_cast<HFONT>(SendDlgItemMessageW(open.hDlg, kLabel, WM_GETFONT, 0, 0));
    // The null check is needed because with no font made, a label without a font of its own would
    // also answer null and the two would look equal.
    EXPECT_EQ(small != nullptr && labelFont == small, c.fontOnControls);
    if (small) {
      LOGFONTW lf{};
      ASSERT_EQ(GetObjectW(small, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
      const std::string narrow(c.narrowFace);
      // On an ANSI host the font is created by its narrow face, so the face read back is the
      // narrow name widened letter by letter. This works because the face names are plain ASCII.
      EXPECT_EQ(std::u16string(lf.lfFaceName), c.ansi ? std::u16string(narrow.begin(), narrow.end()) : c.face);
      EXPECT_EQ(lf.lfCharSet, c.charset);
    }
    // A security dialog on an ANSI host whose controls keep their template
    // font makes none.
    const bool bSecurityTemplate = variant == BaseDlgVariant::kSecurity && c.ansi && !c.fontOnControls;
    EXPECT_EQ(small == nullptr, bSecurityTemplate);

    EXPECT_EQ(open.Text(kLabel), c.ansi ? texts.narrow : texts.wide);
    EXPECT_EQ(open.Text(1), u"");
    // The caption texts contain no character that a narrow trip changes, so the same text is
    // expected on ANSI and other hosts.
    EXPECT_EQ(std::u16string(caption), texts.captionText);
    WCHAR title[400] = {};
    GetWindowTextW(open.hDlg, title, 400);
    EXPECT_EQ(std::u16string(title), std::u16string(caption));

    // Traces: none from a security dialog on an ANSI host; a profile
    // dialog's ANSI caption writes the control line.
    int controlLines = 2;
    int captionLines = 1;
    if (c.ansi && variant == BaseDlgVariant::kSecurity) controlLines = captionLines = 0;
    if (c.ansi && variant == BaseDlgVariant::kProfile) {
      controlLines = 3;
      captionLines = 0;
    }
    EXPECT_EQ(CountFontLines(lines, "", small), controlLines);
    EXPECT_EQ(CountFontLines(lines, "????", small), captionLines);

    zv::msgbox::Clear();
    EXPECT_EQ(dlg.ShowMessage(nullptr, texts.label, texts.boxCaption, MB_OK), IDOK);
    const auto boxes = zv::msgbox::Shown();
    ASSERT_EQ(boxes.size(), 1u);
    const bool bNarrowBox = c.ansi && variant == BaseDlgVariant::kProfile;
    // A wide message box is expected from the security dialogs even on an ANSI host, so the narrow
    // text is limited to the profile ones.
    EXPECT_EQ(boxes[0].text, bNarrowBox ? texts.narrow : texts.wide);
    EXPECT_EQ(boxes[0].caption, texts.boxCaptionText);
    EXPECT_EQ(boxes[0].type, c.rtlMessage ? MB_RTLREADING | MB_RIGHT : 0u);
    zv::msgbox::Clear();

    // F1: the resource module's CallBigHelp, or for the security dialogs a
    // topic of the driver's help file.
    zv::ui::ClearCallLog();
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iCtrlId = kList;
    info.hItemHandle = GetDlgItem(open.hDlg, kList);
    const bool bSecurity = variant == BaseDlgVariant::kSecurity;
    // Group 2717 has a help topic for security dialogs, while 989 is merely passed on to the
    // resource module. With help turned off, OnHelp must answer false and make no call.
    EXPECT_EQ(dlg.OnHelp(&info, bSecurity ? 2717 : 989), c.help);
    const auto calls = zv::ui::ReadCallLog();
    ASSERT_EQ(calls.size(), c.help ? 1u : 0u);
    if (c.help && bSecurity) {
      EXPECT_EQ(calls[0].name, "HtmlHelpA");
      EXPECT_NE(calls[0].args.find("VQGKEN84.CHM\", command 0x0, topic \"64879.html\""), std::string::npos)
          << calls[0].args;
    } else if (c.help) {
      EXPECT_EQ(calls[0].name, "CallBigHelp");
      EXPECT_NE(calls[0].args.find(", 989, 32120, "), std::string::npos) << calls[0].args;
    }
  }
};

TEST_F(BaseDlgVariantTest, FrameworkDialogsAreTheSameOnEveryPlatform) {
  const std::u16string mss = u"Microsoft Sans Serif";
  // Read a row as follows: 0x0409 on 5.1 and platform 3/3 expects charset 1, 8 points, Microsoft
  // Sans Serif, narrow face "Sans Serif", no ANSI host, dialog font on the controls, help given,
  // and no right-to-left box.
  const VariantCase cases[] = {
      {"0x0409", "10.0", 1, 0, 1, 8, u"Segoe UI", "Segoe UI", false, true, true, false},
      {"0x0409", "5.1", 1, 0, 1, 8, mss, "Sans Serif", false, true, true, false},
      {"0x0409", "5.1", 3, 3, 1, 8, mss, "Sans Serif", false, true, true, false},
      {"0x040d", "10.0", 3, 3, 177, 8, mss, "Sans Serif", false, true, true, true},
      {"0x0429", "10.0", 2, 0, 178, 8, mss, "Sans Serif", false, true, true, true},
      {"0x041e", "10.0", 2, 0, 222, 8, mss, "Sans Serif", false, true, true, false},
  };
  for (const VariantCase& c : cases) Check(BaseDlgVariant::kFramework, c);
}

TEST_F(BaseDlgVariantTest, ProfileDialogsByPlatform) {
  const std::u16string mss = u"Microsoft Sans Serif";
  // On platform 3 the 0x0407 row keeps the template font just as English does, while 0x0411,
  // 0x0412 and 0x0401 put the dialog font on the controls. The font object is made either way.
  const VariantCase cases[] = {
      // English: "Segoe UI" on Vista, else "MS Sans Serif" on platform 1.
      {"0x0409", "10.0", 1, 0, 1, 8, u"Segoe UI", "Segoe UI", false, true, true, false},
      {"0x0409", "5.1", 1, 0, 1, 8, u"MS Sans Serif", "Sans Serif", false, true, true, false},
      {"0x0409", "5.1", 2, 0, 1, 8, mss, "Sans Serif", false, true, true, false},
      // ANSI hosts: narrow texts, English keeps the template font, no help.
      {"0x0409", "5.1", 3, 0, 1, 8, mss, "Sans Serif", true, false, false, false},
      {"0x0409", "10.0", 3, 0, 1, 8, u"Segoe UI", "Segoe UI", true, false, false, false},
      {"0x0407", "10.0", 3, 0, 1, 8, u"Segoe UI", "Segoe UI", true, false, false, false},
      {"0x0411", "10.0", 3, 0, 128, 9, u"Ms UI Gothic", "MS PGothic", true, true, false, false},
      {"0x0411", "10.0", 2, 0, 128, 9, u"Ms UI Gothic", "Ms UI Gothic", false, true, true, false},
      {"0x0412", "5.1", 3, 0, 129, 9, u"Gulim", "Ansi Gulim", true, true, false, false},
      // No charsets of their own; right-to-left boxes for 1 and 13 only.
      {"0x0401", "10.0", 3, 0, 1, 8, mss, "Sans Serif", true, true, false, true},
      {"0x040d", "10.0", 2, 0, 1, 8, mss, "Sans Serif", false, true, true, true},
      {"0x0429", "10.0", 2, 0, 1, 8, mss, "Sans Serif", false, true, true, false},
      {"0x041e", "10.0", 2, 0, 1, 8, mss, "Sans Serif", false, true, true, false},
      // The printer data's platform does not count for these dialogs.
      {"0x0409", "10.0", 2, 3, 1, 8, u"Segoe UI", "Segoe UI", false, true, true, false},
  };
  for (const VariantCase& c : cases) Check(BaseDlgVariant::kProfile, c);
}

TEST_F(BaseDlgVariantTest, SecurityDialogsByPlatform) {
  const std::u16string mss = u"Microsoft Sans Serif";
  // The variants differ for the same host: 0x0409 on 10.0 and platform 1 is Segoe UI for a profile
  // dialog but MS Sans Serif here. Hebrew on platform 2 gets a right-to-left box though its
  // charset is 1.
  const VariantCase cases[] = {
      // English: "MS Sans Serif" on platform 1 even on Vista; narrow
      // "Sans Serif" always.
      {"0x0409", "10.0", 1, 0, 1, 8, u"MS Sans Serif", "Sans Serif", false, true, true, false},
      {"0x0409", "5.1", 1, 0, 1, 8, u"MS Sans Serif", "Sans Serif", false, true, true, false},
      {"0x0409", "10.0", 2, 0, 1, 8, u"Segoe UI", "Sans Serif", false, true, true, false},
      {"0x0409", "5.1", 2, 0, 1, 8, mss, "Sans Serif", false, true, true, false},
      // ANSI hosts: narrow texts; English and German keep the template font
      // and no font is made; help follows the printer data's platform.
      {"0x0409", "10.0", 3, 3, 1, 8, u"Segoe UI", "Sans Serif", true, false, false, false},
      {"0x0409", "10.0", 3, 0, 1, 8, u"Segoe UI", "Sans Serif", true, false, true, false},
      {"0x0409", "10.0", 2, 3, 1, 8, u"Segoe UI", "Sans Serif", false, true, false, false},
      {"0x0407", "10.0", 3, 3, 1, 8, u"Segoe UI", "Segoe UI", true, false, false, false},
      // The far-east narrow faces come from the module's own strings.
      {"0x0411", "10.0", 3, 3, 128, 9, u"Ms UI Gothic", "JP Gothic", true, true, false, false},
      {"0x0412", "5.1", 3, 3, 129, 9, u"Gulim", "KR Gulim", true, true, false, false},
      {"0x0411", "10.0", 3, 0, 128, 9, u"Ms UI Gothic", "JP Gothic", true, true, true, false},
      // Thai keeps its charset; Arabic and Hebrew take the default one.
      {"0x041e", "10.0", 2, 0, 222, 8, mss, "Ms Sans Serif", false, true, true, false},
      {"0x0401", "10.0", 2, 0, 1, 8, mss, "Sans Serif", false, true, true, true},
      {"0x040d", "10.0", 2, 0, 1, 8, mss, "Sans Serif", false, true, true, true},
  };
  for (const VariantCase& c : cases) Check(BaseDlgVariant::kSecurity, c);
}

// The security dialogs' own strings and help.
class SecurityDlgTest : public BaseDlgVariantTest {
 protected:
  // The HTML Help switch is shared state and would change later tests if left on. Files are
  // removed here as well, so a test that stops at an ASSERT leaves none behind; removing one that
  // is already gone is no error.
  void TearDown() override {
    zv::ui::SetHtmlHelpOpensWindows(false);
    for (const auto& f : made_) std::filesystem::remove(f);
    BaseDlgVariantTest::TearDown();
  }
  // An empty file at a Windows path.
  void MakeFile(const std::u16string& path) {
    // The path is noted before the file is created, so the cleanup knows of it from the start.
    made_.push_back(zv::fs::ToHostPath(path));
    std::ofstream(made_.back()).put('\0');
  }
  // Needed between rows of one test: a help file left over from one row would change which file
  // the next row finds.
  void RemoveMadeFiles() {
    for (const auto& f : made_) std::filesystem::remove(f);
    made_.clear();
  }
  std::string DriverFolderA() { return zv::Utf16ToUtf8(printerData_->GetDriverDirectory()); }
  // The HTML Help calls of the call log.
  static std::vector<std::string> HtmlHelpCalls() {
    // Matching the prefix takes in both HtmlHelpA and HtmlHelpW. Each entry becomes the name, a
    // space and the arguments, the form the topic test compares whole.
    std::vector<std::string> out;
    for (const auto& c : zv::ui::ReadCallLog())
      if (c.name.rfind("HtmlHelp", 0) == 0) out.push_back(c.name + " " + c.args);
    return out;
  }
  std::vector<std::filesystem::path> made_;
};

TEST_F(SecurityDlgTest, StringsComeFromTheModulesOwnHandler) {
  struct Case {
    const char* printer;
    WORD overrideLanguage;  // the setup's choice (0: none)
    UINT id;
    std::u16string text;
    std::string narrow;  // through the dialog's code page
  };
  const Case cases[] = {
      {"0x0409", 0, 5000, u"Hello", "Hello"},
      {"0x0407", 0, 5000, u"Hallo", "Hallo"},                                    // the UI language's table
      {"0x0407", 0, 5001, u"English only", "English only"},                      // missing there: English
      {"0x0407", 0, 5002, u"English of an empty text", "English of an empty text"},  // empty there: English
      {"0x0409", 0x0416, 5000, u"Ol\u00e1 Brasil", "Ol\xe1 Brasil"},  // the setup's language override
      {"0x0411", 0, 1885, u"JP Gothic", "JP Gothic"},
      {"0x0409", 0, 4242, u"", ""},  // no such string
      {"0x0409", 0, 0, u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printer << " " << c.overrideLanguage << " " << c.id);
    uitest::TestPrinterData* pd = Bind(c.printer);
    ASSERT_NO_FATAL_FAILURE(LoadSecurityModule());
    // The same id gets another text in the printer data, so a security dialog that read from the
    // wrong place would fail at once, and the framework dialog below has something to find.
    pd->strings[c.id] = u"Printer data's text";
    SetOverride(c.overrideLanguage);
    VariantDlg dlg(BaseDlgVariant::kSecurity);
    ASSERT_EQ(dlg.Init(nullptr, nullptr, &collection_), 1);
    WCHAR wide[BaseDlg::kResStringChars];
    char narrow[BaseDlg::kResStringChars];
    // An id without a string, such as 4242, also answers true and gives an empty text. Failure is
    // kept for a missing wide buffer or a missing string handler.
    EXPECT_TRUE(dlg.LoadResString(c.id, wide, nullptr));  // the narrow copy is optional
    EXPECT_EQ(std::u16string(wide), c.text);
    // The buffer is filled without any end, so the comparison holds only if LoadResString writes
    // its own, the empty rows included.
    std::memset(narrow, '#', sizeof(narrow));
    EXPECT_TRUE(dlg.LoadResString(c.id, wide, narrow));
    EXPECT_EQ(std::string(narrow), c.narrow);
    EXPECT_FALSE(dlg.LoadResString(c.id, nullptr, narrow));
    // The framework's dialogs read the printer data.
    VariantDlg framework(BaseDlgVariant::kFramework);
    framework.Init(nullptr, nullptr, &collection_);
    if (c.id != 0) {
      EXPECT_TRUE(framework.LoadResString(c.id, wide, narrow));
      EXPECT_EQ(std::u16string(wide), u"Printer data's text");
    }
  }
}

TEST_F(SecurityDlgTest, WithoutAModuleManagerNoStringsAreSet) {
  uitest::TestPrinterData* pd = Bind("0x0409");
  ASSERT_NO_FATAL_FAILURE(LoadSecurityModule());
  // The manager must be gone before Init, which then answers 0. Loading strings fails from that
  // point on without touching controls, captions or font.
  pd->withModuleMgr = false;
  OpenDialog parent(reinterpret_cast<HINSTANCE>(pd->GetResourceModule()));
  ASSERT_NE(parent.hDlg, nullptr);
  VariantDlg dlg(BaseDlgVariant::kSecurity);
  EXPECT_EQ(dlg.Init(parent.hDlg, nullptr, &collection_), 0);
  WCHAR wide[BaseDlg::kResStringChars];
  EXPECT_FALSE(dlg.LoadResString(5000, wide, nullptr));
  OpenDialog open(reinterpret_cast<HINSTANCE>(pd->GetResourceModule()));
  ASSERT_NE(open.hDlg, nullptr);
  // The template's text is the reference, since the expected result is that nothing was written,
  // not that the label was emptied.
  const std::u16string before = open.Text(kLabel);
  WCHAR caption[64] = u"untouched";
  const DlgControlString controls[] = {{kLabel, 5000}};
  const DlgCaptionString captions[] = {{8018, caption, 64}};
  dlg.LoadDlgStrings(open.hDlg, controls, 1, captions, 1);
  EXPECT_EQ(open.Text(kLabel), before);
  EXPECT_EQ(std::u16string(caption), u"untouched");
  EXPECT_EQ(dlg.GetSmallFont(), nullptr);
  // With the manager back the same dialog opens its handler on demand.
  pd->withModuleMgr = true;
  // No second Init is needed: the dialog kept its printer data although Init answered 0, and
  // LoadDlgStrings makes up for the missing handler.
  dlg.LoadDlgStrings(open.hDlg, controls, 1, captions, 1);
  EXPECT_EQ(open.Text(kLabel), u"Hello");
  EXPECT_EQ(std::u16string(caption), u"Security Watermark");
}

TEST_F(SecurityDlgTest, TheInstanceIsTheParentWindows) {
  uitest::TestPrinterData* pd = Bind("0x0409");
  ASSERT_NO_FATAL_FAILURE(LoadSecurityModule());
  const auto resources = reinterpret_cast<HINSTANCE>(pd->GetResourceModule());
  const auto security = reinterpret_cast<HINSTANCE>(securityModule_);
  // If both modules were the same, the rows below could not tell which of them the dialog took.
  ASSERT_NE(resources, security);
  // A plain window made with the security module's instance is enough as a parent, because the
  // instance is read from the window itself.
  HWND hOther = CreateWindowExW(0, u"STATIC", u"parent", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, security, nullptr);
  ASSERT_NE(hOther, nullptr);
  ASSERT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hOther, GWLP_HINSTANCE)), security);
  OpenDialog resourceParent(resources);
  ASSERT_NE(resourceParent.hDlg, nullptr);
  struct Case {
    HWND parent;
    BaseDlgVariant variant;
    HINSTANCE instance;
  };
  const Case cases[] = {
      {hOther, BaseDlgVariant::kSecurity, security},
      {resourceParent.hDlg, BaseDlgVariant::kSecurity, resources},
      {nullptr, BaseDlgVariant::kSecurity, nullptr},
      // The other dialogs take the printer data's resource module.
      {hOther, BaseDlgVariant::kFramework, resources},
      {hOther, BaseDlgVariant::kProfile, resources},
  };
  for (const Case& c : cases) {
    VariantDlg dlg(c.variant);
    // Init answers 1 even for a security dialog with no parent. Its resource instance is then
    // null, so success does not promise an instance to load templates from.
    ASSERT_EQ(dlg.Init(c.parent, nullptr, &collection_), 1);
    EXPECT_EQ(dlg.GetResourceInstance(), c.instance) << static_cast<int>(c.variant);
  }
  DestroyWindow(hOther);
}

TEST_F(SecurityDlgTest, HelpTopicOfEachGroup) {
  struct Case {
    DWORD group;
    // The control counts for group 2504 alone: 2527, 2536, 2537, 2538, 2542 and 2544 lead to
    // 12428.html, while 2539, 2543 and 0 lead to 59232.html. Groups 2717 and 2502 give one topic
    // whatever the control.
    INT control;
    const char* topic;  // null: no help
  };
  const Case cases[] = {
      {2717, 0, "64879.html"},    {2717, 2527, "64879.html"}, {2502, 1, "12428.html"},  {2504, 2527, "12428.html"},
      {2504, 2536, "12428.html"}, {2504, 2537, "12428.html"}, {2504, 2538, "12428.html"}, {2504, 2542, "12428.html"},
      {2504, 2544, "12428.html"}, {2504, 2539, "59232.html"}, {2504, 2543, "59232.html"}, {2504, 0, "59232.html"},
      {2703, 2527, nullptr},      {989, 2527, nullptr},       {0, 0, nullptr},
  };
  Bind("0x0409");
  ASSERT_NO_FATAL_FAILURE(LoadSecurityModule());
  // HTML Help must report an opened window here. Otherwise the dialog would go on to look for the
  // viewer program, and the answer would depend on that.
  zv::ui::SetHtmlHelpOpensWindows(true);
  const std::string file = DriverFolderA() + "VQGKEN84.CHM";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << " " << c.control);
    LPCSTR topic = BaseDlg::SecurityHelpTopic(c.group, c.control);
    EXPECT_STREQ(topic ? topic : "(none)", c.topic ? c.topic : "(none)");
    VariantDlg dlg(BaseDlgVariant::kSecurity);
    ASSERT_EQ(dlg.Init(nullptr, nullptr, &collection_), 1);
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iCtrlId = c.control;
    zv::ui::ClearCallLog();
    // True even for a group without a topic, where no help call follows. On printer data platform
    // 3 the answer is false instead.
    EXPECT_TRUE(dlg.OnHelp(&info, c.group));
    const auto calls = HtmlHelpCalls();
    ASSERT_EQ(calls.size(), c.topic ? 1u : 0u);
    if (c.topic) {
      EXPECT_EQ(calls[0], "HtmlHelpA caller 0x0, file \"" + file + "\", command 0x0, topic \"" + c.topic + "\"");
    }
  }
}

TEST_F(SecurityDlgTest, HelpFileOfTheLanguageElseTheEnglishOneOfTheSeries) {
  struct Case {
    const char* printer;
    bool oem;             // model header +190 bit 27
    // A language's file is used only if it exists, but the English name is the last resort and is
    // used without being there: with no file made, 0x0409 still gives VQGOEN84.CHM.
    const char* present;  // a help file in the driver folder (null: none)
    const char* file;     // the file shown
  };
  const Case cases[] = {
      {"0x040a", false, "VQGKES84.CHM", "VQGKES84.CHM"},
      {"0x040a", false, nullptr, "VQGKEN84.CHM"},  // Spanish missing: English
      {"0x0411", true, "VQGOJP84.CHM", "VQGOJP84.CHM"},
      {"0x0411", true, "VQGKJP84.CHM", "VQGOEN84.CHM"},  // the other series' file does not count
      {"0x0407", false, "VQGKDE84.CHM", "VQGKDE84.CHM"},
      {"0x00c1", false, "VQGKCT84.CHM", "VQGKCT84.CHM"},
      {"0x0436", false, "VQGKAF84.CHM", "VQGKEN84.CHM"},  // no file of its own: English
      {"0x0409", true, nullptr, "VQGOEN84.CHM"},
  };
  zv::ui::SetHtmlHelpOpensWindows(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printer << " " << c.oem << " " << (c.present ? c.present : "-"));
    uitest::TestPrinterData* pd = Bind(c.printer);
    ASSERT_NO_FATAL_FAILURE(LoadSecurityModule());
    BYTE* header = reinterpret_cast<BYTE*>(pd->GetModelHeader());
    ASSERT_NE(header, nullptr);
    DWORD dw190 = 0;
    // Copied through memcpy because byte offset 190 is not a multiple of 4, so the field cannot be
    // read through a DWORD pointer in portable code.
    std::memcpy(&dw190, header + 190, 4);
    // The bit is set or cleared explicitly, so a row does not depend on what the header held
    // before. Set, it selects the VQGO names, cleared the VQGK ones.
    dw190 = c.oem ? (dw190 | (1u << 27)) : (dw190 & ~(1u << 27));
    std::memcpy(header + 190, &dw190, 4);
    if (c.present) MakeFile(std::u16string(pd->GetDriverDirectory()) + zv::Utf8ToUtf16(c.present));
    VariantDlg dlg(BaseDlgVariant::kSecurity);
    ASSERT_EQ(dlg.Init(nullptr, nullptr, &collection_), 1);
    zv::ui::ClearCallLog();
    EXPECT_TRUE(dlg.ShowHelpTopic(nullptr, "12428.html"));
    const auto calls = HtmlHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("file \"" + DriverFolderA() + c.file + "\","), std::string::npos) << calls[0];
    RemoveMadeFiles();
  }
}

TEST_F(SecurityDlgTest, WebHelpIsOfferedTheTopicFirst) {
  uitest::TestPrinterData* pd = Bind("0x040a");
  ASSERT_NO_FATAL_FAILURE(LoadSecurityModule());
  zv::ui::SetHtmlHelpOpensWindows(true);
  // The offer already carries the final file name. The Spanish file is not in the folder, so the
  // English one is named, just as HTML Help would get it.
  const std::string offer = "10|12428.html|" + DriverFolderA() + "VQGKEN84.CHM";
  for (bool takes : {true, false}) {
    SCOPED_TRACE(takes);
    pd->webHelpTakes = takes;
    // Both rounds share one printer data object, so the list is emptied to keep the offer of the
    // first round out of the second.
    pd->webHelpOffers.clear();
    VariantDlg dlg(BaseDlgVariant::kSecurity);
    ASSERT_EQ(dlg.Init(nullptr, nullptr, &collection_), 1);
    HELPINFO info{};
    info.cbSize = sizeof(info);
    zv::ui::ClearCallLog();
    EXPECT_TRUE(dlg.OnHelp(&info, 2502));
    EXPECT_EQ(pd->webHelpOffers, std::vector<std::string>{offer});
    // Taken: HTML Help is not asked.
    EXPECT_EQ(HtmlHelpCalls().size(), takes ? 0u : 1u);
  }
}

TEST_F(SecurityDlgTest, WithoutAHelpWindowTheViewerIsStartedByItsFullPath) {
  Bind("0x0409");
  ASSERT_NO_FATAL_FAILURE(LoadSecurityModule());
  // HTML Help is left in its state of opening no window, which is what sends ShowHelpTopic on to
  // the viewer.
  VariantDlg dlg(BaseDlgVariant::kSecurity);
  ASSERT_EQ(dlg.Init(nullptr, nullptr, &collection_), 1);
  WCHAR windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::u16string viewer = std::u16string(windows) + u"\\hh.exe";
  const std::u16string page = zv::Utf8ToUtf16(DriverFolderA()) + u"VQGKEN84.CHM::64879.html";
  // No viewer installed: HTML Help was asked, nothing starts.
  zv::process::ClearStartRecords();
  zv::ui::ClearCallLog();
  // With neither a help window nor a viewer the answer is false, and no process may have been
  // started by a bare program name.
  EXPECT_FALSE(dlg.ShowHelpTopic(nullptr, "64879.html"));
  EXPECT_EQ(HtmlHelpCalls().size(), 1u);
  EXPECT_TRUE(zv::process::StartRecords().empty());
  // A viewer in the Windows folder.
  made_.push_back(zv::fs::ToHostPath(viewer));
  {
    std::ofstream out(made_.back());
    out << "#!/bin/sh\nexit 0\n";
  }
  std::filesystem::permissions(made_.back(), std::filesystem::perms::owner_all);
  EXPECT_TRUE(dlg.ShowHelpTopic(nullptr, "64879.html"));
  const auto starts = zv::process::StartRecords();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].application, viewer);
  // Program and page are both quoted, so a driver folder with spaces in its name stays a single
  // argument; the split below confirms two arguments.
  EXPECT_EQ(starts[0].commandLine, u"\"" + viewer + u"\" \"" + page + u"\"");
  const auto args = zv::process::SplitCommandLine(starts[0].commandLine);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1], page);
  zv::process::ClearStartRecords();
}

TEST_F(SecurityDlgTest, NoHelpOnPlatformThreeAndNoneForATopicThatIsNoPageName) {
  uitest::TestPrinterData* pd = Bind("0x0409");
  ASSERT_NO_FATAL_FAILURE(LoadSecurityModule());
  zv::ui::SetHtmlHelpOpensWindows(true);
  zv::process::ClearStartRecords();
  {
    // This is the printer data's platform, not the UI manager's, and it alone turns security help
    // off. Not even the web help is offered the topic.
    pd->platform = 3;
    VariantDlg dlg(BaseDlgVariant::kSecurity);
    ASSERT_EQ(dlg.Init(nullptr, nullptr, &collection_), 1);
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iCtrlId = 2527;
    for (DWORD group : {2717u, 2502u, 2504u, 2703u}) {
      zv::ui::ClearCallLog();
      EXPECT_FALSE(dlg.OnHelp(&info, group)) << group;
      EXPECT_TRUE(zv::ui::ReadCallLog().empty()) << group;
    }
    EXPECT_TRUE(pd->webHelpOffers.empty());
    // The dialog after this block uses the same printer data, so the platform must go back, or the
    // topic checks would pass for the wrong reason.
    pd->platform = 0;
  }
  VariantDlg dlg(BaseDlgVariant::kSecurity);
  ASSERT_EQ(dlg.Init(nullptr, nullptr, &collection_), 1);
  // A topic has to be a plain page name, since it becomes part of a help path and a quoted command
  // line. Empty names, slashes, colons, quotes, spaces, a leading dot and ".." are refused before
  // web help, HTML Help or the viewer hears of them.
  for (const char* topic : {static_cast<const char*>(nullptr), "", "..\\VQGKEN84.CHM", "../x.html", "a b.html",
                            "x\".html", "x.html\" \"y", "C:\\evil.html", ".hidden", "a..b"}) {
    SCOPED_TRACE(topic ? topic : "(null)");
    zv::ui::ClearCallLog();
    EXPECT_FALSE(dlg.ShowHelpTopic(nullptr, topic));
    EXPECT_TRUE(zv::ui::ReadCallLog().empty());
  }
  EXPECT_TRUE(pd->webHelpOffers.empty());
  EXPECT_TRUE(zv::process::StartRecords().empty());
  // Without printer data there is no help file.
  VariantDlg unbound(BaseDlgVariant::kSecurity);
  EXPECT_FALSE(unbound.ShowHelpTopic(nullptr, "64879.html"));
}

TEST_F(BaseDlgVariantTest, ProfileCodePageComesWithTheConstructor) {
  struct Case {
    const char* acp;
    UINT codePage;
  };
  // Of the ANSI pages tried, 1251, 932 and 1256 are kept as they are. 1252, 1253 and 874 are
  // stored as 0, which later stands for the ANSI page itself.
  const Case cases[] = {{"1252", 0}, {"1251", 1251}, {"932", 932}, {"1256", 1256}, {"1253", 0}, {"874", 0}};
  for (const Case& c : cases) {
    ScopedSetting acp("AnsiCodePage", c.acp);
    Bind("0x0411");
    VariantDlg dlg(BaseDlgVariant::kProfile);
    EXPECT_EQ(dlg.GetDialogCodePage(), c.codePage) << c.acp;
    // Init binds only: neither the language nor the code page changes.
    dlg.Init(nullptr, nullptr, &collection_);
    EXPECT_EQ(dlg.GetDialogCodePage(), c.codePage) << c.acp;
    EXPECT_EQ(dlg.GetLanguage(), 9) << c.acp;
    EXPECT_EQ(VariantDlg(BaseDlgVariant::kSecurity).GetDialogCodePage(), 0u) << c.acp;
  }
  // Conversions go through the code page (0: the ANSI one) and log nothing.
  ScopedSetting acp("AnsiCodePage", "1252");
  VariantDlg dlg(BaseDlgVariant::kProfile);
  char narrow[16];
  WCHAR wide[16];
  zv::debug::ScopedCapture capture;
  // Code page 0 behaves differently here than in the framework dialog: the text goes through 1252,
  // so U+0416 becomes "?" and not its low byte 0x16.
  EXPECT_STREQ(dlg.CopyString(narrow, sizeof(narrow), u"\u0416\u00e9"), "?\xe9");
  // 0x80 becomes U+20AC through 1252. Plain widening, as the framework dialog does with code page
  // 0, would give U+0080.
  EXPECT_EQ(std::u16string(dlg.CopyString(wide, 16, "\xe9\x80")), u"\u00e9\u20ac");
  EXPECT_EQ(CountLines(capture.Take(), "BaseDlg::CopyString(): Error - Could not convert the string!\n"), 0);
  const std::string longText(20000, 'b');
  std::vector<WCHAR> big(20000);
  // The limit is 16384 units with the end, not the 400 of the framework dialog, so 20000
  // characters are cut to 16383 without a trace line.
  EXPECT_EQ(std::u16string(dlg.CopyString(big.data(), big.size(), longText.c_str())).size(), 16383u);
}

}  // namespace
