// The printer's surroundings: spooler and print-management ports, the
// program that owns the focused window, and domain membership.
#include <gtest/gtest.h>

#include <string>

#include "framework/printer_data.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

using zv::settings::ScopedSetting;

constexpr char16_t kPortPrinter[] = u"Port Printer";
constexpr char16_t kPort[] = u"ZVP_10.0.0.5";

class PortTest : public pdtest::PrinterFixture {
 protected:
  void TearDown() override {
    zv::spooler::DeletePrinter(std::u16string_view(kPortPrinter));
    zv::spooler::DeletePort(kPort);
    pdtest::PrinterFixture::TearDown();
  }
  // A printer on a port of the given description.
  void OnPort(const char16_t* description) {
    zv::spooler::DeletePrinter(std::u16string_view(kPortPrinter));
    zv::spooler::DeletePort(kPort);
    ASSERT_TRUE(zv::spooler::AddPort(kPort, u"ZV Monitor", description));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPortPrinter, pdtest::kDriverName, kPort));
  }
  static void Bind(CPrinterData& pd, const char16_t* printer) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
};

TEST_F(PortTest, SpoolerPortNeedsTheExactDescription) {
  struct Case {
    const char16_t* description;
    bool spooler;
  };
  const Case cases[] = {{u"Spooler Port", true}, {u"spooler port", false}, {u"Spooler Port ", false},
                        {u"Standard TCP/IP Port", false}};
  for (const Case& c : cases) {
    OnPort(c.description);
    CPrinterData pd;
    Bind(pd, kPortPrinter);
    EXPECT_EQ(pd.IsSpoolerPort(), c.spooler) << zv::Utf16ToUtf8(c.description);
  }
  CPrinterData local;
  Bind(local, pdtest::kLocalPrinter);
  EXPECT_FALSE(local.IsSpoolerPort()) << "LPT1: is a local port";
}

TEST_F(PortTest, PrintManagementPortNeedsPrintManagementAndTheModelsDescription) {
  struct Case {
    const char* name;
    BYTE installed, on;
    bool oem;
    const char16_t* description;
    bool result;
  };
  const Case cases[] = {
      {"job relay port", 1, 1, false, u"MORVADE Job Relay Port", true},
      {"OEM port on an OEM model", 1, 1, true, u"Ombrix Port", true},
      {"job relay port on an OEM model", 1, 1, true, u"MORVADE Job Relay Port", false},
      {"OEM port on the maker's model", 1, 1, false, u"Ombrix Port", false},
      {"TCP/IP port", 1, 1, false, u"Standard TCP/IP Port", false},
      {"print management installed but off", 1, 0, false, u"MORVADE Job Relay Port", false},
      {"print management not installed", 0, 1, false, u"MORVADE Job Relay Port", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnPort(c.description);
    mdtest::CTestPrinterData pd;
    Bind(pd, kPortPrinter);
    pd.UseSetup();
    pd.setup.bInstallVqpm = c.installed;
    pd.setup.bVqpm = c.on;
    mdtest::ModelImage image;
    image.Put<DWORD>(image.AddHeader() + 190, c.oem ? 1u << 27 : 0);
    pd.UseImage(image);
    EXPECT_EQ(pd.IsQPVPort(), c.result);
  }
}

TEST_F(PortTest, ActiveWindowModuleNameIsTheForegroundProgram) {
  ScopedSetting foreground("ForegroundImage", "C:\\Program Files\\Office\\EXCEL.EXE");
  CPrinterData pd;
  WCHAR buffer[MAX_PATH];
  ASSERT_TRUE(pd.GetActiveWindowModuleName(buffer, MAX_PATH));
  EXPECT_EQ(std::u16string(buffer), u"C:\\Program Files\\Office\\EXCEL.EXE");
  WCHAR small[8];
  ASSERT_TRUE(pd.GetActiveWindowModuleName(small, 8));
  EXPECT_EQ(std::u16string(small), u"C:\\Prog") << "cut to the buffer, terminated";
  EXPECT_FALSE(pd.GetActiveWindowModuleName(nullptr, MAX_PATH));
  buffer[0] = u'x';
  EXPECT_FALSE(pd.GetActiveWindowModuleName(buffer, 0));
  EXPECT_EQ(buffer[0], u'x');
}

TEST(DomainTest, MemberOnlyWhenTheComputerHasADomain) {
  struct Case {
    const char* domain;  // null: not set
    bool member;
  };
  const Case cases[] = {{nullptr, false}, {"", false}, {"CORP", true}, {"corp.example.net", true}};
  for (const Case& c : cases) {
    std::unique_ptr<ScopedSetting> domain;
    if (c.domain) domain = std::make_unique<ScopedSetting>("DomainName", c.domain);
    CPrinterData pd;
    EXPECT_EQ(pd.DoesComputerBelongToDomain(), c.member) << (c.domain ? c.domain : "(unset)");
  }
}

}  // namespace
