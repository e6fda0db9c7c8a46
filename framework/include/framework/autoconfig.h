// Device auto-configuration and the printer selection pages: the SNMP
// credentials each requesting object carries and reads from the printer's
// "SNMPSetting" value.
#pragma once

#include <string>
#include <string_view>

#include "framework/snmp_setting.h"
#include "platform/types.h"

class CApiPrinterData;

// The credentials an object asks devices with. Texts end within their
// fields; the communities are also kept wide, each byte one character.
struct SnmpSettings {
  CHAR szReadCommunity[260];
  CHAR szWriteCommunity[260];
  WCHAR szReadCommunityW[260];
  WCHAR szWriteCommunityW[260];
  WCHAR szUserName[260];
  WCHAR szPass[260];
  WCHAR szAuthPass[260];
  WCHAR szPrivPass[260];
  WCHAR szAuth[10];
  WCHAR szPriv[10];
  bool bAuth;
  bool bPriv;
  WCHAR szAuthMode[260];
  WCHAR szPrivMode[260];
};

namespace zv::autoconfig {

// Characters an element's text keeps: 259, or 511 for the Favorites page.
inline constexpr size_t kElementTextChars = 259;
inline constexpr size_t kFavoritesElementTextChars = 511;
// Bytes of the stored value read at most.
inline constexpr DWORD kSettingValueBytes = 1024;

// The printer's "SNMPSetting" text, at most 1024 bytes; empty without one.
std::u16string ReadSnmpSettingValue(CApiPrinterData* pData);
// The text from the end of the first opening tag to the first closing tag,
// at most nMaxChars characters; empty when the value is empty or a tag is
// missing.
std::u16string GetElementText(std::u16string_view value, std::u16string_view openTag, std::u16string_view closeTag,
                              size_t nMaxChars = kElementTextChars);
// "v1v2c" without settings, else the value's "SNMPVersion" text.
std::u16string GetSnmpVersion(CApiPrinterData* pData, size_t nMaxChars = kElementTextChars);
// The four community fields: the default unless a "v1v2c" value gives its
// own (converted with the system code page); the wide copies widen each
// byte.
void ReadSnmpCommunities(CApiPrinterData* pData, SnmpSettings* pSettings);
// The SNMP v3 fields of a "v3" value; without one nothing changes.
void ReadSnmpV3Settings(CApiPrinterData* pData, SnmpSettings* pSettings, size_t nMaxChars = kElementTextChars);
// Clears every credential of the record.
void WipeSnmpSettings(SnmpSettings* pSettings);

}  // namespace zv::autoconfig

// The network and port helpers of the same objects.
#include "framework/autoconfig_network.h"
