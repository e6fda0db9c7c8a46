// The printer's SNMP setting value ("SNMPSetting") as the tests store it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "framework/printer_data.h"
#include "framework/snmp_setting.h"

namespace snmptest {

// Stores text, with its terminating zero, as the printer's SNMP setting.
inline void StoreSetting(CPrinterData& pd, const std::u16string& text) {
  ASSERT_TRUE(pd.SetPrinterRegData(zv::snmp::kSettingValue, REG_SZ, text.c_str(),
                                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))));
}

// The text as the setting keeps its secrets.
inline std::u16string Enciphered(std::u16string_view text) {
  std::u16string out;
  EXPECT_TRUE(zv::snmp::EncipherText(text, &out));
  return out;
}

}  // namespace snmptest
