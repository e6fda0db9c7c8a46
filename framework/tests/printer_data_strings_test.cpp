// UI strings of the printer-data object: the resource module installed in the
// driver folder, the user's language with the English fallback and the
// Chinese folding; and the copies between wide and single-byte text.
#include <gtest/gtest.h>

#include <string>

#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/spooler.h"

namespace {

using zv::settings::ScopedSetting;

constexpr char16_t kDriver[] = u"Morvade UI-1 DN";
constexpr char16_t kPrinter[] = u"Strings Laser";

class PrinterStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library that carries the framework sets up its DLL cache on attach.
    DLM_Initialize();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"UI1.XML", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll"}));
    if (installModule_) {
      ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {ZV_FW_UIRESMODULE_PATH}));
    } else {
      // An earlier test of this program may have installed it.
      DeleteFileW((zv::spooler::DriverDirectory() + u"\\VQRc60_ENU.dll").c_str());
    }
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  }
  void TearDown() override {
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinterDriver(kDriver);
    DLM_Dispose();
  }
  static void Bind(CPrinterData& pd) {
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  static std::u16string Get(CPrinterData& pd, UINT id, INT* pn = nullptr, BYTE english = 0) {
    WCHAR buf[512];
    buf[0] = u'?';
    buf[1] = u'\0';
    const INT n = pd.GetString(id, buf, 512, nullptr, english);
    if (pn) *pn = n;
    return buf;
  }
  bool installModule_ = true;
};

struct LanguageCase {
  const char* user;
  const char16_t* text1001;
  INT result1001;
  DWORD stringLangId;
};

TEST_F(PrinterStringsTest, StringsComeFromTheUserLanguage) {
  const LanguageCase cases[] = {
      {"0x0409", u"Hello", 5, 9},  // English reads table 170 as language 9
      {"0x040c", u"Bonjour é", 9, 0x040c},
      {"0x0804", u"你好", 2, 192},  // folded to the Simplified Chinese table
      {"0x1004", u"你好", 2, 192},
      {"0x0404", u"Hello", 5, 193},  // no Traditional Chinese table in the module: English
      {"0x0436", u"Hello", 5, 9},    // a language without a table reads English
  };
  for (const auto& c : cases) {
    ScopedSetting user("UserLanguage", c.user);
    CPrinterData pd;
    Bind(pd);
    INT n = 0;
    EXPECT_EQ(Get(pd, 1001, &n), c.text1001) << c.user;
    EXPECT_EQ(n, c.result1001) << c.user;
    EXPECT_EQ(pd.GetStringLangId(), c.stringLangId) << c.user;
  }
}

TEST_F(PrinterStringsTest, InstructionPageTextsComeInEnglishAndFrench) {
  const struct {
    const char* user;
    const char16_t* title;
  } cases[] = {{"0x0409", u"Manual Duplex Printing"}, {"0x040c", u"Impression recto verso manuelle"}};
  for (const auto& c : cases) {
    ScopedSetting user("UserLanguage", c.user);
    CPrinterData pd;
    Bind(pd);
    EXPECT_EQ(Get(pd, 2200), c.title) << c.user;
    EXPECT_EQ(Get(pd, 8920), c.title) << c.user;
    for (UINT base : {2200u, 8920u})
      for (UINT id = base; id <= base + 9; ++id) {
        if (id == base + 6) continue;  // not a text of the page
        INT n = 0;
        Get(pd, id, &n);
        EXPECT_GT(n, 0) << c.user << " " << id;  // the language's own text, no fallback
      }
  }
}

TEST_F(PrinterStringsTest, MissingStringFallsBackToEnglishButReportsMissing) {
  ScopedSetting user("UserLanguage", "0x040c");
  CPrinterData pd;
  Bind(pd);
  INT n = 0;
  EXPECT_EQ(Get(pd, 1003, &n), u"Version 60999 of 1001");
  EXPECT_EQ(n, -1);
  // The French table is current again afterwards.
  EXPECT_EQ(Get(pd, 1001, &n), u"Bonjour é");
  EXPECT_EQ(n, 9);
}

TEST_F(PrinterStringsTest, EnglishFlagHoldsForOneCallOnly) {
  ScopedSetting user("UserLanguage", "0x040c");
  CPrinterData pd;
  Bind(pd);
  EXPECT_EQ(Get(pd, 1001, nullptr, 1), u"Hello");
  EXPECT_EQ(Get(pd, 1001), u"Bonjour é");
  EXPECT_EQ(Get(pd, 1001, nullptr, 1), u"Hello");
}

TEST_F(PrinterStringsTest, NullBufferReadsNothing) {
  CPrinterData pd;
  Bind(pd);
  EXPECT_EQ(pd.GetString(1001, nullptr, 10, nullptr, 0), 0);
}

class PrinterStringsNoModuleTest : public PrinterStringsTest {
 protected:
  PrinterStringsNoModuleTest() { installModule_ = false; }
};

TEST_F(PrinterStringsNoModuleTest, MissingModuleFailsOnceThenAtOnce) {
  CPrinterData pd;
  Bind(pd);
  INT n = 7;
  EXPECT_EQ(Get(pd, 1001, &n), u"");
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(pd.GetState() & CPrinterData::kStateResourceLoadFailed);
  EXPECT_EQ(Get(pd, 1001, &n), u"");
  EXPECT_EQ(n, -1);
}

TEST(PrinterStringCopyTest, CopiesAreBoundedAndTerminated) {
  CPrinterData pd;
  const std::string longText(300, 'x');
  char narrow[260];
  pd.CopyString(narrow, 260, longText.c_str());
  EXPECT_EQ(std::string(narrow), std::string(259, 'x'));

  WCHAR wide[4];
  pd.CopyStringWA(wide, 4, "\xe9" "bcdef", false);  // code page 0: bytes widened
  EXPECT_EQ(std::u16string(wide), u"ébc");

  char back[4];
  pd.CopyStringAW(back, 4, u"\u0141bcd", false);  // low byte of each character
  EXPECT_EQ(std::string(back), "\x41" "bc");

  WCHAR w2[8] = u"keep";
  EXPECT_EQ(pd.CopyStringW(w2, 0, u"abc"), w2);  // bad capacity: untouched
  EXPECT_EQ(std::u16string(w2), u"keep");
  EXPECT_EQ(pd.CopyStringW(w2, 8, nullptr), w2);  // bad source: empty
  EXPECT_EQ(std::u16string(w2), u"");
  EXPECT_EQ(pd.CopyString(nullptr, 8, "a"), nullptr);

  WCHAR big[16];
  EXPECT_EQ(std::u16string(pd.CopyStringToWide(big, "abc", false)), u"abc");
  char bigA[16];
  EXPECT_EQ(std::string(pd.CopyStringToMultiByte(bigA, u"abc", true)), "abc");
}

}  // namespace
