// Custom media names: the copy from the user's device-status key into
// printer data, the texts shown for the custom media types, and the photo
// wizard's cached print ticket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

constexpr char16_t kBidiKey[] = u"Software\\Morvade Quel\\BIDI Support\\";
constexpr char16_t kWizardKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\PhotoPrintingWizard\\";

// Eight 128-byte slots: names for types 1 and 3, type 4's fills its slot.
std::vector<BYTE> Names() {
  std::vector<BYTE> b(1024, 0);
  const std::string first = "Glossy \xC3\x9C";  // U+00DC
  std::memcpy(&b[0], first.data(), first.size());
  std::memcpy(&b[256], "Heavy", 5);
  std::memset(&b[384], 'A', 128);
  std::memcpy(&b[512], "Next", 4);
  return b;
}

void SetBinary(HKEY root, const std::u16string& path, const char16_t* value, const std::vector<BYTE>& data) {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(hKey, value, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  RegCloseKey(hKey);
}

bool HasValue(HKEY root, const std::u16string& path, const char16_t* value) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD cb = 0;
  const bool found = RegQueryValueExW(hKey, value, nullptr, nullptr, nullptr, &cb) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  return found;
}

class MediaNamesTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseSetup();
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_USERS, u".Default\\Software\\Morvade Quel");
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\PhotoPrintingWizard");
    PrinterFixture::TearDown();
  }
  std::u16string Text(CPrinterData& object, UINT id, DWORD cb = 600) {
    std::vector<WCHAR> buffer(cb / 2 + 4, u'#');
    EXPECT_EQ(object.GetOptionText(id, buffer.data(), cb), 1);
    for (size_t i = cb / 2; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], u'#') << "written past the buffer";
    return buffer.data();
  }
  std::u16string ServiceText(UINT id) {
    WCHAR text[300] = {};
    pd.GetString(id, text, 300, nullptr, 0);
    return text;
  }
  bool PrinterDataHolds() {
    BYTE data[1024];
    DWORD cb = sizeof(data);
    return pd.GetPrinterRegData("CustomMediaName", data, &cb) && cb > 0;
  }
  mdtest::CTestPrinterData pd;
};

TEST_F(MediaNamesTest, TextsFromTheStoredNames) {
  const std::vector<BYTE> names = Names();
  ASSERT_TRUE(pd.SetPrinterRegData("CustomMediaName", REG_BINARY, names.data(), 1024));
  pd.setup.bCustomMediaNames = 1;
  struct Case {
    UINT id;
    std::u16string expected;
  };
  const Case cases[] = {
      {364, u"Glossy \u00DC"}, {365, u""},       {366, u"Heavy"},           {367, std::u16string(128, u'A')},
      {368, u"Next"},          {371, u""},       {363, ServiceText(363)}, {372, ServiceText(372)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Text(pd, c.id), c.expected);
  }
  // The size is in bytes: 10 bytes hold four characters and the terminator.
  EXPECT_EQ(Text(pd, 364, 10), u"Glos");
  EXPECT_EQ(pd.setup.bCustomMediaNames, 1);

  // Flag off: the driver's own texts.
  pd.setup.bCustomMediaNames = 0;
  EXPECT_EQ(Text(pd, 366), ServiceText(366));

  // The names gone from printer data: the flag is cleared.
  pd.setup.bCustomMediaNames = 1;
  ASSERT_TRUE(pd.DeletePrinterRegData("CustomMediaName"));
  EXPECT_EQ(Text(pd, 366), ServiceText(366));
  EXPECT_EQ(pd.setup.bCustomMediaNames, 0);
}

TEST_F(MediaNamesTest, LoadingFromTheUsersKey) {
  const std::u16string key = std::u16string(kBidiKey) + pdtest::kLocalPrinter;
  // Nothing reported and nothing held.
  EXPECT_FALSE(pd.LoadCustomMediaNames(true, false));
  EXPECT_EQ(pd.setup.bCustomMediaNames, 0);

  SetBinary(HKEY_CURRENT_USER, key, u"CustomMediaName", Names());
  // Without the store flag printer data stays untouched.
  EXPECT_FALSE(pd.LoadCustomMediaNames(false, false));
  EXPECT_EQ(pd.setup.bCustomMediaNames, 0);
  EXPECT_FALSE(PrinterDataHolds());

  EXPECT_TRUE(pd.LoadCustomMediaNames(true, false));
  EXPECT_EQ(pd.setup.bCustomMediaNames, 1);
  EXPECT_EQ(Text(pd, 366), u"Heavy");

  // Held in printer data: the flag says so even without the store flag and
  // without the user's key.
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  pd.setup.bCustomMediaNames = 0;
  EXPECT_TRUE(pd.LoadCustomMediaNames(false, false));
  EXPECT_EQ(pd.setup.bCustomMediaNames, 1);

  // The default user's key.
  ASSERT_TRUE(pd.DeletePrinterRegData("CustomMediaName"));
  std::vector<BYTE> other(128, 0);
  std::memcpy(other.data(), "Default", 7);
  SetBinary(HKEY_USERS, u".Default\\" + key, u"CustomMediaName", other);
  EXPECT_FALSE(pd.LoadCustomMediaNames(true, false));
  EXPECT_TRUE(pd.LoadCustomMediaNames(true, true));
  EXPECT_EQ(Text(pd, 364), u"Default");
}

TEST_F(MediaNamesTest, AConnectionTakesTheServersNames) {
  mdtest::CTestPrinterData client;
  ASSERT_TRUE(client.Setup(nullptr, pdtest::kConnection, CPrinterData::kPlatformX64, true, true, nullptr, false));
  client.UseSetup();
  SetBinary(HKEY_CURRENT_USER, std::u16string(kBidiKey) + u",,srv,Shared Laser", u"CustomMediaName", Names());
  EXPECT_TRUE(client.LoadCustomMediaNames(true, false));
  EXPECT_EQ(client.setup.bCustomMediaNames, 1);
  BYTE data[1024];
  DWORD cb = sizeof(data);
  EXPECT_FALSE(client.GetPrinterRegData("CustomMediaName", data, &cb) && cb > 0) << "nothing copied";
}

TEST_F(MediaNamesTest, PrintTicketCache) {
  EXPECT_FALSE(pd.ResetPrintTicketCache());
  const std::u16string key = std::u16string(kWizardKey) + pdtest::kLocalPrinter;
  const std::vector<BYTE> blob(8, 1);
  for (const char16_t* v : {u"PrintCapabilites", u"PrintTicket", u"Other"}) SetBinary(HKEY_CURRENT_USER, key, v, blob);
  EXPECT_TRUE(pd.ResetPrintTicketCache());
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, key, u"PrintCapabilites"));
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, key, u"PrintTicket"));
  EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, key, u"Other"));

  // A connection: its name with commas for backslashes.
  mdtest::CTestPrinterData client;
  ASSERT_TRUE(client.Setup(nullptr, pdtest::kConnection, CPrinterData::kPlatformX64, true, true, nullptr, false));
  EXPECT_FALSE(client.ResetPrintTicketCache());
  const std::u16string clientKey = std::u16string(kWizardKey) + u",,srv,Shared Laser";
  SetBinary(HKEY_CURRENT_USER, clientKey, u"PrintTicket", blob);
  EXPECT_TRUE(client.ResetPrintTicketCache());
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, clientKey, u"PrintTicket"));
}

}  // namespace
