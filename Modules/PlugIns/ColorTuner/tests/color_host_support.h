// The host side of the colour plug-ins' tests: a printer of the spooler
// stand-in, and the utility object the plug-in page hands to the dialog.
// The utility answers the settings ids the plug-ins use (50-53, 120, 1006,
// 1007) from its own fields, as the driver's settings object would for a
// colour model, and keeps every SetData call.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/color_adjust_data.h"
#include "framework/plugin_api.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace colortest {

// HostUtil spells this driver name out again in driverA and GetDriverNameW, so a change here has
// to be made there too.
inline constexpr char16_t kDriver[] = u"Morvade Colour Test Driver";
inline constexpr char16_t kPrinter[] = u"Colour Laser";
inline constexpr char kPrinterA[] = "Colour Laser";

class HostUtil final : public CApiPlugInUtil_123 {
 public:
  // Nothing keeps the narrow and wide names equal; a test that renames the printer sets both.
  std::string printerA = kPrinterA;
  std::u16string printerW = kPrinter;
  std::string driverA = "Morvade Colour Test Driver";
  DEVMODEW* devMode = nullptr;
  // First words of the feature records.
  DWORD colorMode = 0;      // 50
  DWORD colorCorrect = 1;   // 51
  DWORD colorAdjust = 0;    // 52
  DWORD reproduction = 0;   // 53
  DWORD watermark = 0;      // 120
  std::vector<BYTE> modelBase = std::vector<BYTE>(256, 0);  // 1006 / 1007
  struct Call {
    DWORD id;
    DWORD first, second;
  };
  std::vector<Call> sets;

  LPCSTR GetPrinterNameA() override { return printerA.c_str(); }
  LPCSTR GetDriverNameA() override { return driverA.c_str(); }
  DEVMODEW* GetDevMode() override { return devMode; }
  void DevModeChanged() override {}
  const PlugInPaperInfo* GetSourcePaperInfo() override { return nullptr; }
  const PlugInPaperInfo* GetDestPaperInfo() override { return nullptr; }
  bool GetPlugInPrivateData(DWORD, LPVOID*, WORD*) override { return false; }
  // Ids 50-53 and 1006 fill the first word only and leave the rest of the caller's record as it
  // was.
  BOOL GetData(DWORD id, LPVOID pRecord) override {
    auto* w = static_cast<DWORD*>(pRecord);
    switch (id) {
      case 50: w[0] = colorMode; return TRUE;
      case 51: w[0] = colorCorrect; return TRUE;
      case 52: w[0] = colorAdjust; return TRUE;
      case 53: w[0] = reproduction; return TRUE;
      // The caller's record must be at least 168 bytes long.
      case 120: std::memset(pRecord, 0, 168); w[0] = watermark; return TRUE;
      case 1006: w[0] = static_cast<DWORD>(modelBase.size()); return TRUE;
      // Copies the whole vector, so the buffer must hold the size that id 1006 reports.
      case 1007: std::memcpy(pRecord, modelBase.data(), modelBase.size()); return TRUE;
      default: return FALSE;
    }
  }
  // Two words are read whatever the id, so a record needs at least eight bytes. The call is kept
  // before its value is judged: code 4 for id 53 returns FALSE and leaves reproduction alone, yet
  // SetsOf(53) lists it.
  BOOL SetData(DWORD id, LPVOID pRecord) override {
    const auto* w = static_cast<const DWORD*>(pRecord);
    sets.push_back({id, w[0], w[1]});
    if (id == 52) colorAdjust = w[0];
    if (id == 51) colorCorrect = 1;
    if (id == 53) {
      // The driver takes only these codes.
      for (DWORD ok : {0u, 1u, 2u, 3u, 10u, 11u, 12u})
        if (w[0] == ok) {
          reproduction = w[0];
          return TRUE;
        }
      return FALSE;
    }
    return TRUE;
  }
  DWORD GetLastError() override { return 0; }
  HDC CreatePrinterDC() override { return nullptr; }
  HDC ResetPrinterDC(HDC) override { return nullptr; }
  LPCWSTR GetPrinterNameW() override { return printerW.c_str(); }
  LPCWSTR GetDriverNameW() override { return u"Morvade Colour Test Driver"; }
  bool SetPlugInPrivateData(WORD, LPCVOID, WORD) override { return false; }
  bool IsServerSideRendering() override { return false; }

  // Returns copies in call order. The list is never emptied here, so a size of one means one call
  // since the test began.
  std::vector<Call> SetsOf(DWORD id) const {
    std::vector<Call> out;
    for (const Call& c : sets)
      if (c.id == id) out.push_back(c);
    return out;
  }
};

// A local printer for the tests; every key and denial it leaves goes in
// TearDown.
class ColorPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The printer refers to its driver by name, so the driver goes in first.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"COLOR.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    zv::spooler::SetAdministrator(true);
    block_.hParent = nullptr;
    // A bare pointer into printerW's text: a test that assigns a new name must set this again,
    // since the assignment can move the buffer.
    block_.pszPrinterName = host_.printerW.c_str();
    block_.pUtil = &host_;
  }
  void TearDown() override {
    // Denials and dropped rights are undone first, so that the deletions below run with the rights
    // SetUp gave.
    zv::spooler::ClearDenials();
    zv::registry::ClearDenials();
    zv::spooler::SetAdministrator(true);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    // The per-user keys come in both spellings, so both are deleted; a test may have made neither,
    // hence the ignored results.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel");
  }

  // The printer-data value through a handle of the printer.
  static bool PrinterValue(const char16_t* name, std::vector<BYTE>* pData) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(kPrinter, &h, nullptr)) return false;
    DWORD type = 0, cb = 0;
    // The first call only asks for the size. If cb stays 0, as for an empty value, the result is
    // false and *pData is empty.
    GetPrinterDataW(h, name, &type, nullptr, 0, &cb);
    pData->assign(cb, 0);
    const DWORD rc = cb ? GetPrinterDataW(h, name, &type, pData->data(), cb, &cb) : ERROR_FILE_NOT_FOUND;
    ClosePrinter(h);
    return rc == ERROR_SUCCESS;
  }
  static bool PutPrinterValue(const char16_t* name, DWORD type, const void* pData, DWORD cb) {
    HANDLE h = nullptr;
    // Writing printer data takes more access than a handle opened with null defaults, so full
    // access is asked for here.
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(kPrinter, &h, &full)) return false;
    const DWORD rc = SetPrinterDataW(h, name, type, static_cast<const BYTE*>(pData), cb);
    ClosePrinter(h);
    return rc == ERROR_SUCCESS;
  }
  static bool KeyValue(const std::u16string& key, const char16_t* name, std::vector<BYTE>* pData) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    DWORD type = 0, cb = 0;
    LONG rc = RegQueryValueExW(hKey, name, nullptr, &type, nullptr, &cb);
    pData->assign(cb, 0);
    // Unlike PrinterValue, a value that exists but is empty gives true, with *pData empty.
    if (rc == ERROR_SUCCESS && cb) rc = RegQueryValueExW(hKey, name, nullptr, &type, pData->data(), &cb);
    RegCloseKey(hKey);
    return rc == ERROR_SUCCESS;
  }
  static ColorAdjustData AsRecord(const std::vector<BYTE>& bytes) {
    ColorAdjustData d{};
    EXPECT_EQ(bytes.size(), sizeof(d));
    // A wrong size fails the test without ending it, so the copy stops at the shorter length and
    // the rest of d stays zero.
    std::memcpy(&d, bytes.data(), std::min(bytes.size(), sizeof(d)));
    return d;
  }

  HostUtil host_;
  PlugInSettingsBlock block_{};
};

// One colour in slot i of adjustment a.
inline void PutColor(ColorAdjustData* d, int a, int i, int r, int g, int b, int kind, int step1, int step2) {
  const size_t s = ColorAdjustSlot(a, i);
  d->anTargetRed[s] = r;
  d->anTargetGreen[s] = g;
  d->anTargetBlue[s] = b;
  // Replacements are half the target in integer division: 200, 40, 40 gives 100, 20, 20. anCount
  // is left to the caller.
  d->anReplaceRed[s] = r / 2;
  d->anReplaceGreen[s] = g / 2;
  d->anReplaceBlue[s] = b / 2;
  d->anKind[s] = kind;
  d->anStep1[s] = step1;
  d->anStep2[s] = step2;
}

}  // namespace colortest
