// The print-time option object: its code page, text conversions, caption
// rules, per-user values and system checks; and the directory print
// policies of both twins (start of a document, printing preferences).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "ui/print_option.h"

namespace {

using zv::settings::ScopedSetting;
using zv::ui::CPrintOption;

// ---- Code page and conversions -----------------------------------------------

TEST(PrintOption, TheCodePageIsKeptOnlyForTheListedPages) {
  struct Case {
    const char* acp;
    UINT expected;
  };
  // A result of 0 means that no code page is kept, and the conversions then go byte by byte, as
  // the next test shows. That holds for 1252 and also for 1257, 1258 and 437, so being different
  // from 1252 is not enough.
  const Case cases[] = {{"1252", 0}, {"932", 932}, {"936", 936}, {"874", 874}, {"1256", 1256},
                        {"1257", 0}, {"1258", 0},  {"437", 0},   {"1251", 1251}};
  for (const Case& c : cases) {
    ScopedSetting acp("AnsiCodePage", c.acp);
    CPrintOption option;
    EXPECT_EQ(option.GetCodePage(), c.expected) << c.acp;
  }
}

TEST(PrintOption, WithoutACodePageEveryByteIsOneCharacter) {
  ScopedSetting acp("AnsiCodePage", "1252");
  CPrintOption option;
  WCHAR wide[8] = {u'x'};
  // Byte E9 must widen to 00E9. If the signed char were extended with its sign, the result would
  // be FFE9.
  EXPECT_EQ(std::u16string(option.CopyString(wide, 8, "caf\xE9")), u"caf\u00E9");
  CHAR narrow[8] = {'x'};
  // U+0141 loses its high byte and becomes 41, the letter "A". No replacement character is put in.
  EXPECT_STREQ(option.CopyString(narrow, 8, u"caf\u00E9\u0141", false), "caf\xE9\x41") << "the low byte of each";
  // What does not fit leaves the destination empty.
  WCHAR small[4] = {u'x'};
  // "four" needs five characters with its terminator. The buffers start with an "x", so the empty
  // result shows that the destination was cleared, neither left alone nor filled with a shortened
  // text.
  EXPECT_EQ(std::u16string(option.CopyString(small, 4, "four")), u"");
  CHAR tiny[4] = {'x'};
  EXPECT_STREQ(option.CopyString(tiny, 4, u"four", false), "");
  // The force flag converts with the system code page.
  EXPECT_STREQ(option.CopyString(narrow, 8, u"\u20AC1", true), "\x80" "1");
}

TEST(PrintOption, AMultiByteCodePageConvertsTheText) {
  ScopedSetting acp("AnsiCodePage", "932");
  CPrintOption option;
  WCHAR wide[8] = {};
  // In code page 932 the bytes 82 A0 form one character, U+3042, and 41 is "A": three bytes become
  // two characters.
  EXPECT_EQ(std::u16string(option.CopyString(wide, 8, "\x82\xA0\x41")), u"\u3042A");
  CHAR narrow[8] = {};
  EXPECT_STREQ(option.CopyString(narrow, 8, u"\u3042A", false), "\x82\xA0\x41");
  WCHAR small[2] = {u'x'};
  // Two characters and a terminator need three places. As without a code page, the text is dropped
  // as a whole, not cut after the first character.
  EXPECT_EQ(std::u16string(option.CopyString(small, 2, "\x82\xA0\x41")), u"") << "does not fit";
}

// ---- Captions ------------------------------------------------------------------

TEST(PrintOption, MnemonicsGoByTheUiLanguage) {
  struct Case {
    WORD language;
    const char16_t* caption;
    const char16_t* expected;
  };
  // For some languages a bracketed mnemonic goes with its brackets, so 0x0411 turns "Print(&P)"
  // into "Print". For 0x0409 only the ampersand goes and "(P)" stays. The doubled ampersand is
  // also treated differently: 0x0409 keeps both, 0x0412 drops one.
  const Case cases[] = {
      {0x0411, u"Print(&P)", u"Print"},     // language byte 17
      {0x0409, u"Print(&P)", u"Print(P)"},  // language byte 9
      {0x0409, u"Save && Print", u"Save && Print"},
      {0x0409, u"&Print", u"Print"},
      {0x0412, u"&Print", u"Print"},        // byte 18 without a bracketed mnemonic
      {0x0412, u"A&&B", u"A&B"},            // byte 18: the first ampersand goes
      {0x0804, u"Open(&O)...", u"Open(O)..."},  // byte 4: Chinese counts only in its folded form
      {0x00C0, u"Open(&O)...", u"Open..."},     // 192, Simplified Chinese
      {0x0401, u"x(&", u"x"},               // the bracket at the end: what is there goes
      {0x0409, u"No mnemonic", u"No mnemonic"},
  };
  for (const Case& c : cases) {
    mdtest::CTestPrinterData pd;
    pd.wLanguage = c.language;
    CPrintOption option;
    std::u16string text(c.caption);
    // RemoveMnemonic edits the text in place and gets no size, so the buffer is made much longer
    // than the caption and filled with zeros.
    text.resize(300, u'\0');
    option.RemoveMnemonic(&pd, text.data());
    // The string object keeps its 300 characters, so the comparison goes through c_str() and stops
    // at the first terminator.
    EXPECT_EQ(std::u16string(text.c_str()), c.expected) << std::hex << c.language;
  }
  WCHAR caption[] = u"&File";
  CPrintOption::RemoveAmpersand(caption);
  EXPECT_EQ(std::u16string(caption), u"File");
  WCHAR doubled[] = u"A&&B&C";
  CPrintOption::RemoveAmpersand(doubled);
  // The first ampersand here is a doubled one, and the text stays as it is. Even the single
  // ampersand before "C" is kept.
  EXPECT_EQ(std::u16string(doubled), u"A&&B&C");
}

// ---- System ------------------------------------------------------------------

TEST(PrintOption, WindowsVersions) {
  struct Case {
    const char* version;
    bool win7, win8OrLater;
  };
  // 6.1 alone counts as Windows 7. The row with 10.0 guards the order of comparison: its minor
  // number 0 is below the 2 of Windows 8, so the major number has to be looked at first.
  const Case cases[] = {{"6.0.6002", false, false}, {"6.1.7601", true, false}, {"6.2.9200", false, true},
                        {"6.3.9600", false, true},  {"10.0.19045", false, true}};
  for (const Case& c : cases) {
    ScopedSetting version("OsVersion", c.version);
    EXPECT_EQ(CPrintOption::IsWin7(), c.win7) << c.version;
    EXPECT_EQ(CPrintOption::IsWin8OrLater(), c.win8OrLater) << c.version;
  }
}

// Creates two printers on one driver for each test. Their names double as the names of the
// per-user registry keys, which is how a test can tell whose value was read.
class PrintOptionPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Morvade Option Test", u"VQUC84RE.DLL", u"OPT.XML", u"VQUU84RE.DLL", {}));
    for (const char16_t* name : {u"Option Printer", u"Bridge Printer"})
      ASSERT_TRUE(zv::spooler::AddPrinter(name, u"Morvade Option Test", u"LPT1:"));
  }
  void TearDown() override {
    for (const char16_t* name : {u"Option Printer", u"Bridge Printer"}) zv::spooler::DeletePrinter(std::u16string_view(name));
    // The root key goes with its subkeys and its PrinterName, so that a later test does not find
    // values of this one.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  }
  // The key is created if it is missing and opened otherwise, so values can be added one by one.
  // cb counts bytes and for a string has to include the terminator. A failed ASSERT leaves only
  // this helper, not the calling test.
  static void SetUserValue(const std::u16string& key, const char16_t* name, DWORD type, const void* data, DWORD cb) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(hKey, name, 0, type, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
    RegCloseKey(hKey);
  }
};

TEST_F(PrintOptionPrinterTest, PerUserValuesOfThePrinter) {
  // Different numbers under the two printers show which key the lookup went to.
  const DWORD own = 7, bridge = 9;
  SetUserValue(u"SOFTWARE\\Morvade Quel\\Option Printer", u"ZvValue", REG_DWORD, &own, 4);
  SetUserValue(u"SOFTWARE\\Morvade Quel\\Bridge Printer", u"ZvValue", REG_DWORD, &bridge, 4);
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, u"Option Printer", CPrinterData::kPlatformX64, true, true, nullptr, false));
  CPrintOption option;
  auto query = [&](DWORD* pValue) {
    // The size is both input and output, so it is set again for every call; clearing the value
    // keeps an earlier result from passing as a new one.
    DWORD cb = sizeof(*pValue);
    *pValue = 0;
    return option.QueryUserRegValue("ZvValue", pValue, &cb, &pd);
  };
  DWORD value = 0;
  ASSERT_TRUE(query(&value));
  EXPECT_EQ(value, own);
  // With no buffer the call still succeeds and raises cb from 0 to the 4 bytes of the stored
  // value.
  DWORD cb = 0;
  EXPECT_TRUE(option.QueryUserRegValue("ZvValue", nullptr, &cb, &pd));
  EXPECT_EQ(cb, 4u) << "the size alone";
  DWORD missing = sizeof(value);
  EXPECT_FALSE(option.QueryUserRegValue("ZvNoSuchValue", &value, &missing, &pd));

  // In the print bridge the application's printer is the one the root key names.
  ScopedSetting image("HostImage", "C:\\Windows\\splwow64.exe");
  // The root key has no PrinterName yet, so even in the bridge the lookup falls back to the
  // printer that pd was set up with.
  ASSERT_TRUE(query(&value)) << "no PrinterName yet: the printer's own name";
  EXPECT_EQ(value, own);
  const char16_t name[] = u"Bridge Printer";
  // sizeof covers the 14 characters and the terminator, 30 bytes in all.
  SetUserValue(u"SOFTWARE\\Morvade Quel", u"PrinterName", REG_SZ, name, sizeof(name));
  ASSERT_TRUE(query(&value));
  // pd still belongs to "Option Printer"; only the PrinterName just stored leads to the other key.
  EXPECT_EQ(value, bridge);
  {
    // PrinterName still names the other printer here, so reading 7 shows that the host program
    // decides whether that value counts.
    ScopedSetting other("HostImage", "C:\\Program Files\\App\\app.exe");
    ASSERT_TRUE(query(&value));
    EXPECT_EQ(value, own) << "other programs keep the printer's own name";
  }
  // pd and option are kept as they are. The lookup fails at once afterwards, so it reads the
  // registry on each call and does not hold on to earlier values.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  EXPECT_FALSE(query(&value)) << "no per-user key";
}

// ---- Directory print policies ----------------------------------------------------

constexpr char16_t kPolicyKey[] = u"SOFTWARE\\Policies\\Morvade Quel\\Print Settings";

// Flag words for the header of the test model. The defaults describe a model without restrictions:
// the two set bits allow something, whereas the bits that tests set in the other words take a
// policy away.
struct Model {
  DWORD h190 = 0x1 | 0x10000;  // colour, duplex possible
  DWORD h194 = 0;
  DWORD h198 = 0;
  DWORD h202 = 0;
};

class DirectoryPolicyTest : public ::testing::Test {
 protected:
  // The policies are real values under the current user, so the whole tree is removed after each
  // test.
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Policies"); }
  // Builds a model image, a setup and a device mode from scratch. Tests make their own changes to
  // pd_.setup and Main() after this call and before they apply the policies.
  void Prepare(const Model& m) {
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    mdtest::PutFlagWords(image, h, m);
    pd_.UseImage(image);
    pd_.UseSetup();
    std::vector<BYTE> dm = mdtest::MakeDevMode(9);
    auto* pDm = reinterpret_cast<DEVMODEW*>(dm.data());
    pDm->dmFields = DM_COLOR | DM_PAPERSIZE;
    // Starting in colour makes a forced change to monochrome visible. DM_COLOR in dmFields marks
    // the member as valid.
    pDm->dmColor = DMCOLOR_COLOR;
    pd_.UseDevMode(dm);
  }
  static void SetPolicies(const std::vector<std::pair<const char16_t*, DWORD>>& values) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPolicyKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values)
      EXPECT_EQ(RegSetValueExW(hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(hKey);
  }
  // A reference into the private data of pd_, not a copy: tests plant values through it and read
  // back what the policies wrote.
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(pd_.GetMainPrivateData()); }
  void RunPrintTime(const char16_t* pszKey = kPolicyKey) {
    CPrintOption option;
    option.ApplyDirectoryPolicies(&pd_, pszKey, pd_.GetPrinterSetup(), pd_.GetDevModeW());
  }
  void RunSheet() { zv::ui::ApplyDirectoryPoliciesAtSheet(&pd_, kPolicyKey, pd_.GetPrinterSetup(), pd_.GetDevModeW()); }

  mdtest::CTestPrinterData pd_;
};

// One row of the policy table: the model and the stored values go in, the state of the Vqpm block
// comes out.
struct PolicyCase {
  const char* name;
  Model model;
  BYTE pdl;
  std::vector<std::pair<const char16_t*, DWORD>> values;
  DWORD bits;              // Vqpm policy bits
  std::vector<BYTE> markers;  // bytes 1836 to 1842
  BYTE nup;                // Vqpm.bNup
  BYTE nupMarker;          // byte 1846
  WORD printSize;          // Vqpm.wPrintSize and u16 1844
};

TEST_F(DirectoryPolicyTest, ValuesBecomeVqpmBitsAndMarkers) {
  const Model colour;
  // The colour bit is cleared and duplex kept, so that mono is the only thing forced.
  Model mono;
  mono.h190 = 0x10000;
  Model limited;  // LeanPrint only for PDL classes 3, 7, 11
  limited.h202 = 0x400000;
  // The table pairs this model with PDL 3, which the limited model would accept, so the refusal
  // comes from the colour rule alone.
  Model noLeanInColour;
  noLeanInColour.h194 = 4u << 26;
  Model noDuplex;
  noDuplex.h190 = 0x1;
  Model noDuplexPolicy;
  noDuplexPolicy.h198 = 0x200;
  const std::vector<BYTE> none(7, 0);
  // A policy that takes effect sets a bit and mostly a marker too: "Policy Duplex" gives 0x40 and
  // marker 0, "Policy Nup" 2 gives 0x8 and marker 3. Restricted printing is the exception, with
  // bit 0x1 and no marker. A missing "Policy Nup" leaves bNup at 1, the value 1 stores 0, and 2 is
  // stored as it is.
  const PolicyCase cases[] = {
      {"no values on a colour model", colour, 0, {}, 0, none, 1, 1, 0},
      {"no values on a monochrome model: mono forced", mono, 0, {}, 0x2, {0, 0, 1, 0, 0, 0, 0}, 1, 1, 0},
      {"printing restricted", colour, 0, {{u"Policy Print", 1}}, 0x1, none, 1, 1, 0},
      {"print value 2 restricts nothing", colour, 0, {{u"Policy Print", 2}}, 0, none, 1, 1, 0},
      {"mono", colour, 0, {{u"Policy Color", 1}}, 0x2, {0, 0, 1, 0, 0, 0, 0}, 1, 1, 0},
      {"one page per sheet: nothing forced", colour, 0, {{u"Policy Nup", 1}}, 0, none, 0, 0, 0},
      {"two pages per sheet", colour, 0, {{u"Policy Nup", 2}}, 0x8, {0, 0, 0, 1, 0, 0, 0}, 2, 2, 0},
      {"print size A4", colour, 0, {{u"Policy ForceA4", 9}}, 0x4, {0, 0, 0, 0, 1, 0, 0}, 1, 1, 9},
      {"duplex", colour, 0, {{u"Policy Duplex", 1}}, 0x40, {1, 0, 0, 0, 0, 0, 0}, 1, 1, 0},
      {"duplex not possible", noDuplex, 0, {{u"Policy Duplex", 1}}, 0, none, 1, 1, 0},
      {"a model without the duplex policy", noDuplexPolicy, 0, {{u"Policy Duplex", 1}}, 0, none, 1, 1, 0},
      {"LeanPrint", colour, 0, {{u"Policy Leanprint", 1}}, 0x20, {0, 1, 0, 0, 0, 0, 0}, 1, 1, 0},
      {"LeanPrint limited, PDF allowed", limited, 7, {{u"Policy Leanprint", 1}}, 0x20, {0, 1, 0, 0, 0, 0, 0}, 1, 1, 0},
      {"LeanPrint limited, PCL XL refused", limited, 0, {{u"Policy Leanprint", 1}}, 0, none, 1, 1, 0},
      {"no LeanPrint in colour", noLeanInColour, 3, {{u"Policy Leanprint", 1}}, 0, none, 1, 1, 0},
      {"Quick Print is for the printing preferences", colour, 0, {{u"Policy QuickPrint", 1}}, 0, none, 1, 1, 0},
  };
  for (const PolicyCase& c : cases) {
    // Values of the previous row would otherwise stay in the key and add their bits to this one.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Policies");
    // The key is created even for an empty list, so the rows without values test a key that exists
    // but holds nothing.
    SetPolicies(c.values);
    Prepare(c.model);
    pd_.setup.bPdlId = c.pdl;
    // Both bits are switched on beforehand to show that an active "Policy Leanprint" clears them
    // and that every other row leaves them alone.
    pd_.setup.sAdminFlags.dwFlags = 0x40000;
    pd_.setup.sAdminFlags3.dwFlags = 0x40;
    // Whatever a policy manager left in the block goes first.
    std::memset(Main().Vqpm.wszUsernameVqpm, 'x', 40);
    // No row expects 0x100, so the exact comparison below fails if old bits are merely added to.
    Main().Vqpm.dwPolicyFlags = 0x100;
    RunPrintTime();
    const PDMAIN& m = Main();
    EXPECT_EQ(m.Vqpm.dwPolicyFlags, c.bits) << c.name;
    EXPECT_EQ(std::vector<BYTE>(m.Vqpm.bPolicyMarkers, m.Vqpm.bPolicyMarkers + 7), c.markers) << c.name;
    EXPECT_EQ(m.Vqpm.bNup, c.nup) << c.name;
    EXPECT_EQ(m.Vqpm.bPolicyNup, c.nupMarker) << c.name;
    EXPECT_EQ(m.Vqpm.wPrintSize, c.printSize) << c.name;
    EXPECT_EQ(m.Vqpm.wPolicyPrintSize, c.printSize) << c.name;
    EXPECT_EQ(m.Vqpm.wszUsernameVqpm[0], 0) << c.name;
    EXPECT_EQ(pd_.setup.bPolicyRestrictPrint, (c.bits & 0x1) ? 1 : 0) << c.name;
    const bool bLean = (c.bits & 0x20) != 0;
    EXPECT_EQ(pd_.setup.sAdminFlags.dwFlags & 0x40000, bLean ? 0u : 0x40000u) << c.name;
    // The two setup bits go together: bit 0x20 in the policy flags means both are cleared.
    EXPECT_EQ(pd_.setup.sAdminFlags3.dwFlags & 0x40, bLean ? 0u : 0x40u) << c.name;
  }
}

TEST_F(DirectoryPolicyTest, MonoAndPagesPerSheetReachTheDevMode) {
  SetPolicies({{u"Policy Color", 1}, {u"Policy Nup", 4}});
  Prepare(Model());
  // The model starts with one page per sheet, so the 4 below can only come from the policy.
  Main().Nup.wPagesPerSheet = 1;
  RunPrintTime();
  EXPECT_EQ(pd_.GetDevModeW()->dmColor, DMCOLOR_MONOCHROME);
  EXPECT_EQ(Main().Nup.wPagesPerSheet, 4);
}

TEST_F(DirectoryPolicyTest, WithoutAKeyNothingChanges) {
  // A restriction is stored under the usual key, so it is the empty key name alone that keeps it
  // from applying.
  SetPolicies({{u"Policy Print", 1}});
  Prepare(Model());
  // These values would be cleared or replaced by a normal run, as in the table test above. That
  // they survive shows that an empty key name ends the work before the block is reset.
  Main().Vqpm.dwPolicyFlags = 0x101;
  Main().Vqpm.bNup = 7;
  RunPrintTime(u"");
  EXPECT_EQ(Main().Vqpm.dwPolicyFlags, 0x101u);
  EXPECT_EQ(Main().Vqpm.bNup, 7);
  EXPECT_EQ(pd_.setup.bPolicyRestrictPrint, 0);
  // A value of another size than 4 bytes takes the default.
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPolicyKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  // The 8-byte value replaces the 1 stored at the start. Its low part is also 1, so reading just
  // four bytes of it would wrongly restrict printing.
  const ULONGLONG wide = 1;
  EXPECT_EQ(RegSetValueExW(hKey, u"Policy Print", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&wide), 8),
            ERROR_SUCCESS);
  // Two bytes with the value 2 would force two pages per sheet if the size were not checked.
  const WORD narrow = 2;
  EXPECT_EQ(RegSetValueExW(hKey, u"Policy Nup", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&narrow), 2),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
  RunPrintTime();
  // The block was not prepared again, so this run also had to clear the 0x101 planted before the
  // first one.
  EXPECT_EQ(Main().Vqpm.dwPolicyFlags, 0u);
  EXPECT_EQ(Main().Vqpm.bNup, 1) << "the default 0 of \"Policy Nup\"";
}

TEST_F(DirectoryPolicyTest, QuickPrintOnlyWhenThePreferencesOpen) {
  SetPolicies({{u"Policy QuickPrint", 1}, {u"Policy Outlook", 3}});
  // Both the stored value 3 and a mail program as host are in place, so the limit is missing below
  // only because the sheet route does not apply it.
  ScopedSetting image("HostImage", "C:\\Program Files\\Office\\OUTLOOK.EXE");
  Prepare(Model());
  pd_.setup.sAdminFlags.dwFlags = 0x100;
  RunSheet();
  EXPECT_EQ(Main().Vqpm.dwPolicyFlags, 0x10u) << "no Outlook limit at sheet time";
  // "Policy QuickPrint" swaps two setup bits: 0x100, set above, is cleared and 0x200 is set.
  EXPECT_EQ(pd_.setup.sAdminFlags.dwFlags & 0x300, 0x200u);
  EXPECT_EQ(Main().Vqpm.bPolicyMarkers[6], 0);
}

TEST_F(DirectoryPolicyTest, TheOutlookLimitInMailPrograms) {
  SetPolicies({{u"Policy Outlook", 3}});
  struct Case {
    const char* name;
    const char* program;
    WORD duplex;         // pdMain +64
    DWORD transparency;  // pdMain +148
    DWORD bits;
    WORD count;
  };
  // The stored limit of 3 is adjusted to the job: two-sided it becomes 4, the next even number,
  // and with transparency interleaving it doubles to 6. One-sided it stays 3. In the mail programs
  // bit 0x2 is set along with 0x80, although no "Policy Color" is stored. The file name counts
  // without its path and in either case, as "OUTLOOK.EXE" and "outlook.exe" show.
  const Case cases[] = {
      {"two-sided in outlook.exe", "C:\\Program Files\\Office\\OUTLOOK.EXE", 0x6, 0, 0x80 | 0x2, 4},
      {"one-sided in msimn.exe", "C:\\Program Files\\Outlook Express\\msimn.exe", 0, 0, 0x80 | 0x2, 3},
      {"with transparency interleaving", "C:\\Office\\outlook.exe", 0, 1, 0x80 | 0x2, 6},
      {"another program does not read the value", "C:\\Program Files\\App\\app.exe", 0x6, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ScopedSetting image("HostImage", c.program);
    Prepare(Model());
    Main().Duplex.wFlags = c.duplex;
    // The field is reached by its byte offset in the private data, and memcpy writes the four
    // bytes without needing a member or an aligned pointer.
    std::memcpy(reinterpret_cast<BYTE*>(&Main()) + 148, &c.transparency, 4);
    RunPrintTime();
    EXPECT_EQ(Main().Vqpm.dwPolicyFlags, c.bits) << c.name;
    EXPECT_EQ(Main().Vqpm.wPolicyOutlookCount, c.count) << c.name;
    // Marker 6 belongs to this limit and follows the bits: 1 in the mail programs, 0 in the other
    // program.
    EXPECT_EQ(Main().Vqpm.bPolicyMarkers[6], c.bits ? 1 : 0) << c.name;
  }
}

}  // namespace
