// Printer-data values, per-user values and registry access of the
// printer-data object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kConnection;
using pdtest::kLocalPrinter;

class PrinterDataValuesTest : public pdtest::PrinterFixture {
 protected:
  void Bind(CPrinterData& pd, const char16_t* printer) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }

  // A value of the printer's printer data, read by the spooler on its own
  // handle; empty when it is missing.
  static std::vector<BYTE> StoredValue(const char16_t* printer, const char16_t* value) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(printer, &h, nullptr)) return {};
    DWORD type = 0, cb = 0;
    GetPrinterDataW(h, value, &type, nullptr, 0, &cb);
    std::vector<BYTE> data(cb);
    if (cb == 0 || GetPrinterDataW(h, value, &type, data.data(), cb, &cb) != ERROR_SUCCESS) data.clear();
    ClosePrinter(h);
    return data;
  }

  static bool UserKeyExists(const std::u16string& name) {
    HKEY h = nullptr;
    std::u16string path = std::u16string(pdtest::kPerUserRoot) + u"\\" + name;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }
};

std::vector<BYTE> SetupRecord(DWORD version, BYTE marker) {
  std::vector<BYTE> record(kPrinterSetupSize, marker);
  std::memcpy(&record[0], &kPrinterSetupSize, 4);
  std::memcpy(&record[4], &version, 4);
  return record;
}

// A wide DEVMODE (220 + 10172 bytes) whose first private block has the
// given version; the marker fills the rest of the private area.
std::vector<BYTE> DefaultDevMode(WORD blockVersion, BYTE marker) {
  std::vector<BYTE> dm(220 + 10172, 0);
  const WORD dmSize = 220, dmDriverExtra = 10172;
  std::memcpy(&dm[68], &dmSize, 2);
  std::memcpy(&dm[70], &dmDriverExtra, 2);
  std::memcpy(&dm[220], "dPtJ", 4);
  const WORD mainId = 1;
  std::memcpy(&dm[224], &mainId, 2);
  std::memcpy(&dm[228], &blockVersion, 2);
  std::memset(&dm[236], marker, dm.size() - 236);
  return dm;
}

}  // namespace

// Printer-data values are read and written through
// GetPrinterRegData / SetPrinterRegData, and are the spooler's printer data.
TEST_F(PrinterDataValuesTest, PrinterDataRoundTripThroughTheSpooler) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  const DWORD installed = 1;
  ASSERT_TRUE(pd.SetPrinterRegData("Installed", REG_DWORD, &installed, sizeof(installed)));
  const BYTE record[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(pd.SetPrinterRegData("FeatureSet1", REG_BINARY, record, sizeof(record)));

  EXPECT_EQ(StoredValue(kLocalPrinter, u"Installed"), std::vector<BYTE>({1, 0, 0, 0}));

  // A size query fails and tells the size; a too small buffer too.
  DWORD cb = 0;
  EXPECT_FALSE(pd.GetPrinterRegData("FeatureSet1", nullptr, &cb));
  EXPECT_EQ(cb, sizeof(record));
  BYTE small[2] = {};
  cb = sizeof(small);
  EXPECT_FALSE(pd.GetPrinterRegData("FeatureSet1", small, &cb));
  EXPECT_EQ(cb, sizeof(record));
  BYTE read[5] = {};
  cb = sizeof(read);
  ASSERT_TRUE(pd.GetPrinterRegData("FeatureSet1", read, &cb));
  EXPECT_EQ(std::memcmp(read, record, sizeof(record)), 0);

  cb = 99;
  EXPECT_FALSE(pd.GetPrinterRegData("Missing", nullptr, &cb));
  EXPECT_EQ(cb, 0u);
  EXPECT_TRUE(pd.VerifyDriverInstalled());
}

// Access denied on SetPrinterRegData fails and writes nothing,
// neither through the spooler nor straight into the registry.
TEST_F(PrinterDataValuesTest, AccessDeniedFailsAndWritesNothing) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  const DWORD before = 7;
  ASSERT_TRUE(pd.SetPrinterRegData("ZvTabOptions", REG_DWORD, &before, 4));

  zv::spooler::DenyPrinterData(std::u16string_view(kLocalPrinter), true);
  const DWORD value = 9;
  EXPECT_FALSE(pd.SetPrinterRegData("ZvTabOptions", REG_DWORD, &value, 4));
  EXPECT_FALSE(pd.SetPrinterRegData("NewValue", REG_DWORD, &value, 4));
  zv::spooler::ClearDenials();

  EXPECT_EQ(StoredValue(kLocalPrinter, u"ZvTabOptions"), std::vector<BYTE>({7, 0, 0, 0}));
  DWORD direct = 0;
  EXPECT_TRUE(ReadDriverData(kLocalPrinter, u"ZvTabOptions", nullptr, &direct));
  EXPECT_EQ(direct, 7u);
  EXPECT_FALSE(ReadDriverData(kLocalPrinter, u"NewValue"));
}

// A client of a shared printer leaves its printer data to the server; so
// does a process that cannot open the printer with full access.
TEST_F(PrinterDataValuesTest, ClientsDoNotWritePrinterData) {
  const DWORD value = 1;
  {
    CPrinterData pd;
    Bind(pd, kConnection);
    EXPECT_FALSE(pd.SetPrinterRegData("ZvTabOptions", REG_DWORD, &value, 4));
    EXPECT_TRUE(StoredValue(kConnection, u"ZvTabOptions").empty());
  }
  {
    zv::spooler::SetAdministrator(false);
    CPrinterData pd;
    Bind(pd, kLocalPrinter);
    EXPECT_FALSE(pd.SetPrinterRegData("ZvTabOptions", REG_DWORD, &value, 4));
    EXPECT_TRUE(StoredValue(kLocalPrinter, u"ZvTabOptions").empty());
  }
}

// A stored "Setup" record or default DEVMODE of a newer layout is never
// replaced by an older one; the skipped write counts as done.
TEST_F(PrinterDataValuesTest, NewerStoredLayoutsAreKept) {
  struct Case {
    const char* name;
    std::vector<BYTE> stored;
    std::vector<BYTE> written;
    bool replaced;
  } cases[] = {
      {"Setup", SetupRecord(308, 0xA1), SetupRecord(300, 0xB2), false},
      {"Setup", SetupRecord(308, 0xA1), SetupRecord(308, 0xB2), true},
      {"setup", SetupRecord(308, 0xA1), SetupRecord(301, 0xB2), false},
      {"Setup", SetupRecord(300, 0xA1), SetupRecord(308, 0xB2), true},
      {"Setup_Copy", SetupRecord(308, 0xA1), SetupRecord(300, 0xB2), true},
      {"ZVP_0000_Default DevMode", DefaultDevMode(346, 0xA1), DefaultDevMode(345, 0xB2), false},
      {"ZVP_0000_Default DevMode", DefaultDevMode(346, 0xA1), DefaultDevMode(346, 0xB2), true},
      {"Default DevMode", DefaultDevMode(346, 0xA1), DefaultDevMode(347, 0xB2), true},
      // A new value too short to carry a block version is written.
      {"Default DevMode", DefaultDevMode(346, 0xA1), std::vector<BYTE>(100, 0xB2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.written.size()));
    CPrinterData pd;
    Bind(pd, kLocalPrinter);
    ASSERT_TRUE(pd.SetPrinterRegData(c.name, REG_BINARY, c.stored.data(), static_cast<DWORD>(c.stored.size())));
    EXPECT_TRUE(pd.SetPrinterRegData(c.name, REG_BINARY, c.written.data(), static_cast<DWORD>(c.written.size())));
    std::u16string name = zv::Utf8ToUtf16(c.name);
    EXPECT_EQ(StoredValue(kLocalPrinter, name.c_str()), c.replaced ? c.written : c.stored);
  }
}

// Per-user values are read and written through GetUserReg /
// SetUserReg / DeleteUserReg under "SOFTWARE\Morvade Quel\<printer>", the
// printer's backslashes turned into commas.
TEST_F(PrinterDataValuesTest, PerUserValuesLiveUnderThePrintersUserKey) {
  struct Case {
    const char16_t* printer;
    const char16_t* key;
  } cases[] = {
      {kLocalPrinter, u"Office Laser"},
      {kConnection, u",,srv,Shared Laser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.printer));
    CPrinterData pd;
    Bind(pd, c.printer);
    EXPECT_FALSE(UserKeyExists(c.key));
    const BYTE data[6] = {9, 8, 7, 6, 5, 4};
    ASSERT_TRUE(pd.SetUserReg("JtUserData", data, REG_BINARY, sizeof(data)));
    EXPECT_TRUE(UserKeyExists(c.key));

    DWORD cb = 0;
    EXPECT_TRUE(pd.GetUserReg("JtUserData", nullptr, &cb));  // size query
    EXPECT_EQ(cb, sizeof(data));
    BYTE read[6] = {};
    cb = sizeof(read);
    ASSERT_TRUE(pd.GetUserReg("JtUserData", read, &cb));
    EXPECT_EQ(std::memcmp(read, data, sizeof(data)), 0);
    BYTE small[2] = {};
    cb = sizeof(small);
    EXPECT_FALSE(pd.GetUserReg("JtUserData", small, &cb));

    // Per-user values are no printer data.
    EXPECT_TRUE(StoredValue(c.printer, u"JtUserData").empty());

    EXPECT_TRUE(pd.DeleteUserReg("JtUserData"));
    EXPECT_FALSE(pd.DeleteUserReg("JtUserData"));
    EXPECT_FALSE(pd.GetUserReg("JtUserData", read, &cb));
    EXPECT_FALSE(pd.DeleteUserReg(nullptr));
  }
}

TEST_F(PrinterDataValuesTest, PerUserReadsAndDeletesLeaveNoKeyBehind) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  DWORD cb = 4;
  DWORD value = 0;
  EXPECT_FALSE(pd.GetUserReg("JtUserData", &value, &cb));
  EXPECT_FALSE(pd.DeleteUserReg("JtUserData"));
  EXPECT_FALSE(UserKeyExists(u"Office Laser"));

  // An object bound to no printer has no per-user key: nothing is written
  // into the shared parent key.
  CPrinterData unbound;
  EXPECT_FALSE(unbound.SetUserReg("JtUserData", &value, REG_DWORD, 4));
  HKEY h = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, pdtest::kPerUserRoot, 0, KEY_READ, &h), ERROR_SUCCESS);
}

TEST_F(PrinterDataValuesTest, StoresThePerUserPrinterName) {
  CPrinterData pd;
  Bind(pd, kConnection);
  ASSERT_TRUE(pd.SetPrinterNameValue("SOFTWARE\\Morvade Quel", "PrinterName"));
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, pdtest::kPerUserRoot, 0, KEY_READ, &h), ERROR_SUCCESS);
  WCHAR name[64] = {};
  DWORD cb = sizeof(name), type = 0;
  ASSERT_EQ(RegQueryValueExW(h, u"PrinterName", nullptr, &type, reinterpret_cast<BYTE*>(name), &cb), ERROR_SUCCESS);
  RegCloseKey(h);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::u16string(name), u",,srv,Shared Laser");
  EXPECT_EQ(cb, (std::u16string(name).size() + 1) * 2);
}

TEST_F(PrinterDataValuesTest, DirectDriverDataAndItsSubKeys) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  const DWORD value = 5;
  // The driver data key exists: a write without creation succeeds.
  ASSERT_TRUE(pd.SetLocalPrinterRegData("ZvLocal", REG_DWORD, &value, 4, false));
  DWORD read = 0, cb = 4;
  ASSERT_TRUE(pd.GetPrinterRegData("ZvLocal", &read, &cb));
  EXPECT_EQ(read, 5u);
  read = 0;
  ASSERT_TRUE(pd.GetLocalPrinterRegData("ZvLocal", &read, &cb));
  EXPECT_EQ(read, 5u);

  // An empty sub-key name writes into the driver data itself.
  const DWORD other = 6;
  ASSERT_TRUE(pd.SetPrinterSubKeyValue(HKEY_LOCAL_MACHINE, "", "ZvSub", REG_DWORD, &other, 4, false));
  cb = 4;
  ASSERT_TRUE(pd.GetPrinterRegData("ZvSub", &read, &cb));
  EXPECT_EQ(read, 6u);

  // A missing sub-key is made only when asked to.
  EXPECT_FALSE(pd.SetPrinterSubKeyValue(HKEY_LOCAL_MACHINE, "ZvSet_1", "Copies", REG_DWORD, &other, 4, false));
  ASSERT_TRUE(pd.SetPrinterSubKeyValue(HKEY_LOCAL_MACHINE, "ZvSet_1", "Copies", REG_DWORD, &other, 4, true));
  read = 0;
  cb = 4;
  ASSERT_TRUE(pd.GetPrinterSubKeyValue(HKEY_LOCAL_MACHINE, "ZvSet_1", "Copies", &read, &cb));
  EXPECT_EQ(read, 6u);
  cb = 4;
  EXPECT_FALSE(pd.GetPrinterRegData("Copies", &read, &cb));
}

TEST_F(PrinterDataValuesTest, DeleteKeyRemovesTheWholeTreeOrStopsAtAKeyItCannotDelete) {
  auto make = [](const char16_t* path) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
  };
  auto exists = [](const char16_t* path) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  };
  make(u"SOFTWARE\\Morvade Quel\\Tree\\A\\A1");
  make(u"SOFTWARE\\Morvade Quel\\Tree\\A\\A2");
  make(u"SOFTWARE\\Morvade Quel\\Tree\\B");

  CPrinterData pd;
  zv::registry::DenyAccess(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel\\Tree\\B", true);
  EXPECT_FALSE(pd.DeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\Morvade Quel\\Tree"));
  EXPECT_FALSE(exists(u"SOFTWARE\\Morvade Quel\\Tree\\A"));
  EXPECT_TRUE(exists(u"SOFTWARE\\Morvade Quel\\Tree\\B"));

  zv::registry::ClearDenials();
  EXPECT_TRUE(pd.DeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\Morvade Quel\\Tree"));
  EXPECT_FALSE(exists(u"SOFTWARE\\Morvade Quel\\Tree"));
  EXPECT_FALSE(pd.DeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\Morvade Quel\\Tree"));
  EXPECT_FALSE(pd.DeleteKey(HKEY_CURRENT_USER, nullptr));
}

TEST_F(PrinterDataValuesTest, DeletesThePerUserPrinterKey) {
  const char16_t path[] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\Office Laser\\Sub";
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(h);
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  EXPECT_TRUE(pd.DeletePerUserPrinterKey());
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"System\\CurrentControlSet\\Control\\Print\\Printers\\Office Laser", 0,
                          KEY_READ, &h),
            ERROR_SUCCESS);
  // Other printers' keys and the parent stay.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"System\\CurrentControlSet\\Control\\Print\\Printers", 0, KEY_READ, &h),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

TEST_F(PrinterDataValuesTest, PrinterDataUnderAnotherKeyOfThePrinter) {
  CPrinterData pd;
  Bind(pd, kLocalPrinter);
  const DWORD yes = 1;
  ASSERT_TRUE(pd.SetPrinterRegDataEx(u"DsDriver", "printDuplexSupported", REG_DWORD, &yes, 4));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(kLocalPrinter, &h, nullptr));
  DWORD read = 0, cb = 0, type = 0;
  EXPECT_EQ(GetPrinterDataExW(h, u"DsDriver", u"printDuplexSupported", &type, reinterpret_cast<BYTE*>(&read), 4, &cb),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(h);
  EXPECT_EQ(read, 1u);
}
