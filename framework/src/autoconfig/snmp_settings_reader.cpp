// The SNMP credentials of the auto-configuration and printer-selection
// objects, read from the printer's "SNMPSetting" value with those objects'
// rules (communities only from a "v1v2c" value, pass phrases as the longest
// text between their tags) over the one reader of the value.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/autoconfig.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "platform/strings.h"

namespace zv::autoconfig {

namespace {

// A narrow text of the system code page within a 260-byte field, cut before
// a character that would not fit.
void CopyNarrow(CHAR (&out)[260], const std::u16string& text) {
  std::memset(out, 0, sizeof(out));
  std::string narrow = zv::U16ToMultiByte(CP_ACP, text);
  size_t n = 0;
  while (n < narrow.size()) {
    const size_t step = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(narrow[n])) && n + 1 < narrow.size() ? 2 : 1;
    if (n + step > sizeof(out) - 1) break;
    n += step;
  }
  std::memcpy(out, narrow.data(), n);
  WipeSecret(narrow.data(), narrow.size());
}

// Each byte one wide character, no code page.
void WidenBytes(WCHAR (&out)[260], const CHAR (&in)[260]) {
  size_t i = 0;
  for (; i < sizeof(in) && in[i]; ++i) out[i] = static_cast<unsigned char>(in[i]);
  for (; i < 260; ++i) out[i] = 0;
}

template <size_t N>
void CopyWide(WCHAR (&out)[N], const std::u16string& text) {
  std::memset(out, 0, sizeof(out));
  zv::StrCopy(out, N, text);
}

}  // namespace

std::u16string ReadSnmpSettingValue(CApiPrinterData* pData) {
  if (!pData) return {};
  DWORD cb = 0;
  pData->GetPrinterRegData(zv::snmp::kSettingValue, nullptr, &cb);
  if (cb == 0) return {};
  std::u16string text(kSettingValueBytes / sizeof(char16_t), u'\0');
  DWORD cbRead = std::min(cb, kSettingValueBytes);
  if (!pData->GetPrinterRegData(zv::snmp::kSettingValue, text.data(), &cbRead)) {
    // A value longer than the buffer is read only as far as it reaches.
    cbRead = kSettingValueBytes;
    DWORD cbAll = cb;
    std::u16string all(cbAll / sizeof(char16_t) + 1, u'\0');
    if (!pData->GetPrinterRegData(zv::snmp::kSettingValue, all.data(), &cbAll)) {
      zv::snmp::WipeText(&all);
      return {};
    }
    text.assign(all, 0, std::min(all.size(), text.size()));
    zv::snmp::WipeText(&all);
  }
  text.resize(zv::StrLenN(text.c_str(), text.size()));
  return text;
}

std::u16string GetElementText(std::u16string_view value, std::u16string_view openTag, std::u16string_view closeTag,
                              size_t nMaxChars) {
  std::u16string text = zv::snmp::ExtractXmlElementText(value, openTag, closeTag);
  if (text.size() > nMaxChars) text.resize(nMaxChars);
  return text;
}

std::u16string GetSnmpVersion(CApiPrinterData* pData, size_t nMaxChars) {
  std::u16string value = ReadSnmpSettingValue(pData);
  if (value.empty()) return u"v1v2c";
  std::u16string version = GetElementText(value, u"<SNMPVersion>", u"</SNMPVersion>", nMaxChars);
  zv::snmp::WipeText(&value);
  return version;
}

void ReadSnmpCommunities(CApiPrinterData* pData, SnmpSettings* pSettings) {
  if (!pSettings) return;
  std::u16string value = ReadSnmpSettingValue(pData);
  zv::snmp::Communities communities;
  zv::snmp::ReadCommunities(value, &communities, zv::snmp::kAutoConfigRules);
  zv::snmp::WipeText(&value);
  CopyNarrow(pSettings->szReadCommunity, communities.read);
  CopyNarrow(pSettings->szWriteCommunity, communities.write);
  WidenBytes(pSettings->szReadCommunityW, pSettings->szReadCommunity);
  WidenBytes(pSettings->szWriteCommunityW, pSettings->szWriteCommunity);
  zv::snmp::WipeText(&communities.read);
  zv::snmp::WipeText(&communities.write);
}

void ReadSnmpV3Settings(CApiPrinterData* pData, SnmpSettings* pSettings, size_t nMaxChars) {
  if (!pSettings) return;
  std::u16string value = ReadSnmpSettingValue(pData);
  zv::snmp::V3Settings v3;
  zv::snmp::ReadRules rules = zv::snmp::kAutoConfigRules;
  rules.nTextChars = nMaxChars;
  const bool bV3 = !value.empty() && zv::snmp::ReadV3Settings(value, &v3, rules);
  zv::snmp::WipeText(&value);
  if (!bV3) return;
  CopyWide(pSettings->szUserName, v3.userName);
  CopyWide(pSettings->szPass, v3.password);
  CopyWide(pSettings->szAuth, v3.authText);
  CopyWide(pSettings->szPriv, v3.encText);
  pSettings->bAuth = v3.bAuth;
  pSettings->bPriv = v3.bEnc;
  CopyWide(pSettings->szAuthMode, v3.authMode);
  CopyWide(pSettings->szPrivMode, v3.encMode);
  CopyWide(pSettings->szAuthPass, v3.authPassword);
  CopyWide(pSettings->szPrivPass, v3.encPassword);
  for (std::u16string* p : {&v3.password, &v3.authPassword, &v3.encPassword}) zv::snmp::WipeText(p);
}

void WipeSnmpSettings(SnmpSettings* pSettings) {
  if (pSettings) WipeSecret(pSettings, sizeof(*pSettings));
}

}  // namespace zv::autoconfig
