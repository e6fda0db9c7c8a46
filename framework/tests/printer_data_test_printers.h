// Printers for the printer-data object's tests: a local printer and a
// connection to a shared printer, both on one installed driver, made for each
// test and removed after it together with their per-user values.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "platform/spooler.h"

namespace pdtest {

inline constexpr char16_t kDriverName[] = u"Morvade AB-1234 DN";
inline constexpr char16_t kLocalPrinter[] = u"Office Laser";
inline constexpr char16_t kServer[] = u"srv";
inline constexpr char16_t kSharedPrinter[] = u"Shared Laser";
inline constexpr char16_t kConnection[] = u"\\\\srv\\Shared Laser";
inline constexpr char16_t kPerUserRoot[] = u"SOFTWARE\\Morvade Quel";

class PrinterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriverName, u"VQUC84RE.DLL", u"AB1234.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kLocalPrinter, kDriverName, u"LPT1:"));
    ASSERT_TRUE(zv::spooler::AddConnection(kServer, kSharedPrinter, kDriverName));
  }
  void TearDown() override {
    zv::spooler::ClearDenials();
    zv::registry::ClearDenials();
    zv::spooler::SetAdministrator(true);
    zv::spooler::DeletePrinter(std::u16string_view(kLocalPrinter));
    zv::spooler::DeletePrinter(std::u16string_view(kConnection));
    RegDeleteTreeW(HKEY_CURRENT_USER, kPerUserRoot);
  }

  // The printer-data value as the registry holds it, or nothing.
  static bool ReadDriverData(std::u16string_view printerKey, const char16_t* value, std::u16string* text = nullptr,
                             DWORD* number = nullptr) {
    std::u16string path = std::u16string(zv::spooler::kPrintersKey) + u"\\" + std::u16string(printerKey) +
                          u"\\PrinterDriverData";
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    BYTE data[1024] = {};
    DWORD cb = sizeof(data) - 2;
    DWORD type = 0;
    LONG rc = RegQueryValueExW(hKey, value, nullptr, &type, data, &cb);
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS) return false;
    if (text) *text = reinterpret_cast<const char16_t*>(data);
    if (number) *number = *reinterpret_cast<const DWORD*>(data);
    return true;
  }
};

}  // namespace pdtest
