// The module manager over a driver installed for each test: name resolution
// against the dependent files, the file tag, printer access and values.
#include <gtest/gtest.h>

#include <string>

#include "framework/module_mgr_impl.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade MM-1 DN";
constexpr char16_t kPrinter[] = u"Module Laser";

class ModuleMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"MM1.XML", u"VQUU84RE.DLL",
                                              {u"VQRF84RE.DLL", u"MM1.BIN", u"MM1.dat"}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  }
  void TearDown() override {
    zv::spooler::SetAdministrator(true);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
};

TEST_F(ModuleMgrTest, PatternsResolveByTheirFirstFourLetters) {
  CModuleMgr mgr(kPrinter);
  struct Case {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"VQRF60_%s.dll", "VQRF84RE.DLL"},
      {"vqrf60_%s.dll", "VQRF84RE.DLL"},
      {"VQRG60_%s.dll", "VQRF84RE.DLL"},  // falls back to the renderer
      {"VQSW60_%s.dll", "VQSW"},          // neither VQSW nor VQSP installed
      {"VQUC60_%s.dll", "VQUC84RE.DLL"},
  };
  for (const Case& c : cases) EXPECT_STREQ(mgr.GetModNameA(c.pattern), c.expected) << c.pattern;
  EXPECT_EQ(std::u16string(mgr.GetModNameW(u"VQRF60_%s.dll")), u"VQRF84RE.DLL");

  char name[260] = {};
  ASSERT_TRUE(mgr.GetDLLNameFromEnvRegistry("VQRc60_%s.dll", name, sizeof(name)));
  EXPECT_STREQ(name, "VQRc84RE.DLL");
  ASSERT_TRUE(mgr.GetDLLNameFromEnvRegistry("plain.dll", name, sizeof(name)));
  EXPECT_STREQ(name, "plain.dll");
  ASSERT_TRUE(mgr.GetDLLNameFromEnvRegistry("VQRc60_%s.dll", name, 5));
  EXPECT_STREQ(name, "VQRc");
}

TEST_F(ModuleMgrTest, FileTagAndDependentFileNames) {
  CModuleMgr mgr(kPrinter);
  ASSERT_NE(mgr.GetModuleFileTagW(), nullptr);
  EXPECT_EQ(std::u16string(mgr.GetModuleFileTagW()), u"84RE");
  EXPECT_STREQ(mgr.GetBinFileNameA(), "MM1.BIN");
  EXPECT_STREQ(mgr.GetDatFileNameA(), "MM1.dat");
  EXPECT_STREQ(mgr.GetMduFileNameA(), "");
  EXPECT_STREQ(mgr.GetXmuFileNameA(), "");
}

TEST_F(ModuleMgrTest, UnknownPrinterResolvesToThePatternWithoutFailing) {
  CModuleMgr mgr(u"No Such Printer");
  EXPECT_STREQ(mgr.GetModNameA("VQRF60_%s.dll"), "VQRF");
  EXPECT_EQ(mgr.GetModuleFileTagW(), nullptr);
  EXPECT_FALSE(mgr.IsPdlSupported(13));  // no model header
  EXPECT_EQ(mgr.AddModule(u"VQRF84RE.DLL", 1), kModuleStatusNotUsable);
}

TEST_F(ModuleMgrTest, SignatureLeadsTheDataMembers) {
  CModuleMgr mgr("Module Laser");
  EXPECT_TRUE(IsModuleMgrSignatureValid(&mgr));
  EXPECT_EQ(std::u16string(mgr.GetPrinterNameW()), kPrinter);
}

TEST_F(ModuleMgrTest, LentHandleIsNeverClosedAndForceDropsIt) {
  HANDLE hLent = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &hLent, nullptr));
  {
    CModuleMgr mgr(kPrinter, hLent, false);
    EXPECT_TRUE(mgr.OpenZVPrinter(false));
    EXPECT_EQ(mgr.GetPrinterHandle(), hLent);
    mgr.CloseZVPrinter();
    EXPECT_EQ(mgr.GetPrinterHandle(), hLent);
    EXPECT_TRUE(mgr.OpenZVPrinter(true));
    EXPECT_NE(mgr.GetPrinterHandle(), hLent);
  }
  DWORD type = 0, needed = 0;
  // Still a valid handle: the call fails only because the value is missing.
  EXPECT_EQ(GetPrinterDataW(hLent, u"Nothing", &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(ClosePrinter(hLent));
}

TEST_F(ModuleMgrTest, LimitedAccessCannotWritePrinterValues) {
  CModuleMgr limited(kPrinter, nullptr, true);
  const DWORD one = 1;
  EXPECT_FALSE(limited.SetPrinterRegData("ZvPluginSupport", REG_DWORD, &one, sizeof(one)));
  CModuleMgr full(kPrinter);
  EXPECT_FALSE(full.IsPlugInSupported());
  EXPECT_TRUE(full.SetPrinterRegData("ZvPluginSupport", REG_DWORD, &one, sizeof(one)));
  EXPECT_TRUE(full.IsPlugInSupported());
}

TEST_F(ModuleMgrTest, CopyStringWithoutConversionKeepsLowBytes) {
  CModuleMgr mgr(kPrinter);
  char narrow[8] = "xxxxxxx";
  EXPECT_STREQ(mgr.CopyString(narrow, u"A\u0142B", false), "A\x42" "B");
  EXPECT_STREQ(mgr.CopyString(narrow, static_cast<LPCWSTR>(nullptr), false), "");
  WCHAR wide[8] = {};
  EXPECT_EQ(std::u16string(mgr.CopyString(wide, "\xE9z", false)), u"\u00E9z");
}

}  // namespace
