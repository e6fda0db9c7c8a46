// "SNMPSetting": the printer's SNMP version and credentials, kept in its
// printer data as one UTF-16 text (REG_SZ) of nine elements, each written as
// "<name>text</name>", in this order and always all present:
//
//   SNMPVersion     "v1v2c" or "v3"
//   ReadCommunity   enciphered (v1/v2c; empty for v3)
//   WriteCommunity  enciphered (v1/v2c; empty for v3)
//   UserName        the v3 user name as it stands (empty for v1/v2c)
//   Pass            the v3 password, enciphered (empty for v1/v2c)
//   Auth, Enc       "On" or "Off"
//   AuthMode        "MD5" or "SHA1" (readers also take "SHA-224" .. "SHA-512")
//   EncMode         "DES" or "AES"
//
// The text has no escaping: a user name holding "<" or ">" is refused, since
// a reader would take an element it holds for the real one. Readers also
// take the elements "AuthPass" and "EncPass" of other writers.
//
// Enciphered texts: the UTF-8 form in the stored-password form of a 64-byte
// field (at most 63 bytes), written as 128 upper-case hexadecimal digits in
// byte order. Earlier versions kept the three texts in clear (at most 32
// characters); a text that is not exactly 128 hexadecimal digits is such a
// clear text and is read as it stands. A block that does not decipher reads
// as empty.
//
// Nothing here logs a community or password, and the texts that held them
// are cleared before their memory is released where the caller asks for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/types.h"

// The record of feature 3106 exchanged with a caller of the settings object.
#pragma pack(push, 1)
struct SnmpSettingsRecord {
  DWORD dwVersion;              // 1: SNMP v1 or v2c, 2: SNMP v3
  WCHAR szReadCommunity[33];    // v1/v2c, at most 32 characters
  WCHAR szWriteCommunity[33];   // v1/v2c
  WCHAR szUserName[33];         // v3 security name
  WCHAR szPassword[33];         // v3 password
  DWORD dwAuthMode;             // 0 off, 1 MD5, 2 SHA1
  DWORD dwEncMode;              // 0 off, 1 DES, 2 AES
};
#pragma pack(pop)
static_assert(sizeof(SnmpSettingsRecord) == 276);
static_assert(offsetof(SnmpSettingsRecord, szReadCommunity) == 4);
static_assert(offsetof(SnmpSettingsRecord, szWriteCommunity) == 70);
static_assert(offsetof(SnmpSettingsRecord, szUserName) == 136);
static_assert(offsetof(SnmpSettingsRecord, szPassword) == 202);
static_assert(offsetof(SnmpSettingsRecord, dwAuthMode) == 268);
static_assert(offsetof(SnmpSettingsRecord, dwEncMode) == 272);

namespace zv::snmp {

inline constexpr char kSettingValue[] = "SNMPSetting";
inline constexpr char16_t kSettingValueW[] = u"SNMPSetting";
// The writer's text buffer, in characters with the terminator.
inline constexpr size_t kSettingChars = 512;
// The SNMP default community, used unless the printer's setting names others.
inline constexpr char kDefaultCommunity[] = "public";
inline constexpr char16_t kDefaultCommunityW[] = u"public";
// Characters of a text in the caller's record, without the terminator.
inline constexpr size_t kRecordTextChars = 32;
// Bytes of the enciphered field (the UTF-8 text takes at most 63).
inline constexpr int kCipherFieldBytes = 64;

// Builds the text of a record. Returns 0 with *pText set, or 4 (the refusal
// code of the settings object) for an unknown version or mode, missing or
// unterminated credentials, a v3 password under 8 characters, a user name
// holding "<" or ">", or a text whose UTF-8 form passes 63 bytes.
DWORD BuildSettingText(const SnmpSettingsRecord& record, std::u16string* pText);

// Reads a stored value into a record (cleared first). Only the elements are
// used; every text is cut to 32 characters.
void ReadSettingRecord(std::u16string_view value, SnmpSettingsRecord* pRecord);

// The enciphered form (128 hexadecimal digits) of a text; false when its
// UTF-8 form passes 63 bytes.
bool EncipherText(std::u16string_view text, std::u16string* pOut);
// An element's text by the deciphering rule above.
std::u16string DecipherText(std::u16string_view text);

// The text between the first opening tag and the first closing tag, at most
// 511 characters; empty when the text is empty, either tag is missing or the
// closing tag comes first.
std::u16string ExtractXmlElementText(std::u16string_view text, std::u16string_view openTag,
                                     std::u16string_view closeTag);

// The communities a device is asked with: "public" unless the value gives a
// non-empty one (at most 259 characters).
struct Communities {
  std::u16string read = kDefaultCommunityW;
  std::u16string write = kDefaultCommunityW;
};

// How a reader takes the value. The printer data takes the communities
// whatever the version says and each pass phrase as the text of its first
// element; the auto-configuration and printer-selection objects take the
// communities only from a value whose version is exactly "v1v2c", and each
// pass phrase as the longest text between its tags on one line.
struct ReadRules {
  bool bCommunitiesOnlyForV1V2c = false;
  bool bGreedyPassPhrases = false;
  size_t nTextChars = 259;  // characters an element's text keeps
};
inline constexpr ReadRules kAutoConfigRules{true, true, 259};

void ReadCommunities(std::u16string_view value, Communities* pOut, const ReadRules& rules = {});

// The SNMP v3 settings of a value whose "SNMPVersion" is "v3".
struct V3Settings {
  std::u16string userName;
  std::u16string password;
  bool bAuth = false;
  bool bEnc = false;
  std::u16string authText;  // the "Auth" and "Enc" texts, at most 9 characters
  std::u16string encText;
  std::u16string authMode;
  std::u16string encMode;
  std::u16string authPassword;
  std::u16string encPassword;
};
// False (nothing changed) unless the value is a v3 setting.
bool ReadV3Settings(std::u16string_view value, V3Settings* pOut, const ReadRules& rules = {});

// The text of the first group of "<NAME>(.*)</NAME>" (ECMAScript: the first
// opening tag that has a closing tag after it on its line, up to the last
// closing tag of that line), or empty.
std::u16string GreedyElementText(std::u16string_view value, std::u16string_view name);

// The outside SNMP settings component: the SNMP settings apply only where an
// instance of this class can be created in-process with this interface.
inline constexpr GUID kSettingsComponentClass = {
    0x3B1F7A3C, 0xB3DE, 0x4137, {0x8F, 0xBA, 0xB5, 0x20, 0x48, 0x1B, 0x44, 0x2A}};
inline constexpr GUID kSettingsComponentInterface = {
    0x20D77846, 0x1DD4, 0x4092, {0x90, 0xDB, 0xAC, 0x78, 0x37, 0xEF, 0x0B, 0x69}};

// Clears the characters of a text that held a secret.
void WipeText(std::u16string* pText);

}  // namespace zv::snmp
