// Deleting one printer-data value through the printer-data object.
#include <gtest/gtest.h>

#include <string>

#include "framework/printer_data.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_data_test_printers.h"

namespace {

// Plants two values directly in a printer's registry key, deletes one through CPrinterData and
// reads the key back to see that the other survived. The cases cover a local printer, the same
// printer with registry writes denied, and a connection, so deletion has to work both with and
// without direct write access. Store and KeyOf have to agree on the key's name.
class PrinterDataDeleteValueTest : public pdtest::PrinterFixture {
 protected:
  // Writes a value straight into the printer's key, as the spooler keeps it.
  static void Store(const char16_t* printer, const char16_t* value) {
    const std::u16string path =
        std::u16string(zv::spooler::kPrintersKey) + u"\\" + KeyOf(printer) + u"\\PrinterDriverData";
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                              nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 7;
    ASSERT_EQ(RegSetValueExW(hKey, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number)),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
  }
  // A backslash separates registry keys, so a connection name such as \\srv\p has to become
  // ,,srv,p to stay a single key.
  static std::u16string KeyOf(const char16_t* printer) {
    std::u16string key(printer);
    for (char16_t& c : key)
      if (c == u'\\') c = u',';
    return key;
  }
};

TEST_F(PrinterDataDeleteValueTest, RemovesTheValueFromTheRegistryOrThroughTheSpooler) {
  struct Case {
    const char16_t* printer;
    bool registryWriteDenied;  // the caller may not write the printers key itself
  };
  for (const Case& c : {Case{pdtest::kLocalPrinter, false}, Case{pdtest::kLocalPrinter, true},
                        Case{pdtest::kConnection, false}}) {
    SCOPED_TRACE(std::string(c.printer, c.printer + std::char_traits<char16_t>::length(c.printer)).c_str());
    Store(c.printer, u"CustomBoxNumber");
    Store(c.printer, u"Kept");
    ASSERT_TRUE(ReadDriverData(KeyOf(c.printer), u"CustomBoxNumber"));
    // Denied after the values are stored and before the object is set up, so Setup and the
    // deletion both run under the denial.
    if (c.registryWriteDenied) zv::registry::DenyAccess(HKEY_LOCAL_MACHINE, zv::spooler::kPrintersKey, true);

    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, c.printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
    EXPECT_TRUE(pd.DeletePrinterRegData("CustomBoxNumber"));
    // Lifted before the next case, whose Store call writes under the same key.
    zv::registry::ClearDenials();

    EXPECT_FALSE(ReadDriverData(KeyOf(c.printer), u"CustomBoxNumber"));
    EXPECT_TRUE(ReadDriverData(KeyOf(c.printer), u"Kept"));
    // A value that is not there is still an attempt made.
    EXPECT_TRUE(pd.DeletePrinterRegData("Missing"));
    EXPECT_FALSE(pd.DeletePrinterRegData(nullptr));
  }
}

}  // namespace
