// Arbitrary text as a stored "SNMPSetting" through the settings object's
// reader (bytes taken as UTF-16LE). The record must come back with every text
// terminated within its 33 characters, a version of 1 or 2 and modes 0 to 2;
// a record read back and written again must read back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/snmp_setting.h"

namespace {
bool Terminated(const WCHAR* field) {
  for (int i = 0; i < 33; ++i)
    if (!field[i]) return true;
  return false;
}
// Texts that survive the UTF-8 form of an enciphered element unchanged.
bool NoSurrogates(const WCHAR* field) {
  for (int i = 0; i < 33 && field[i]; ++i)
    if (field[i] >= 0xD800 && field[i] <= 0xDFFF) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string value(size / 2, u'\0');
  if (!value.empty()) std::memcpy(value.data(), data, value.size() * 2);
  SnmpSettingsRecord record;
  std::memset(&record, 0x7F, sizeof(record));
  zv::snmp::ReadSettingRecord(value, &record);
  if (record.dwVersion != 1 && record.dwVersion != 2) std::abort();
  if (record.dwAuthMode > 2 || record.dwEncMode > 2) std::abort();
  if (!Terminated(record.szReadCommunity) || !Terminated(record.szWriteCommunity) ||
      !Terminated(record.szUserName) || !Terminated(record.szPassword))
    std::abort();
  std::u16string text;
  if (NoSurrogates(record.szReadCommunity) && zv::snmp::BuildSettingText(record, &text) == 0) {
    SnmpSettingsRecord again;
    zv::snmp::ReadSettingRecord(text, &again);
    if (again.dwVersion != record.dwVersion) std::abort();
    const bool v1 = record.dwVersion == 1;
    if (v1 && std::memcmp(again.szReadCommunity, record.szReadCommunity, sizeof(record.szReadCommunity)) != 0)
      std::abort();
    if (!v1 && std::memcmp(again.szUserName, record.szUserName, sizeof(record.szUserName)) != 0) std::abort();
  }
  return 0;
}
