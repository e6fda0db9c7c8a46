// The "SNMPSetting" text: its writer, its two readers and the enciphered
// form of its secret elements (see framework/snmp_setting.h).
#include "framework/snmp_setting.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/password_cipher.h"
#include "framework/settings/driver_control.h"
#include "platform/strings.h"

namespace zv::snmp {
namespace {

constexpr DWORD kOk = 0;
constexpr DWORD kRefused = 4;  // the settings object's code for a bad record
constexpr size_t kCipherDigits = 2 * kCipherFieldBytes;
// Texts the 3.203 readers keep: at most 259 characters.
constexpr size_t kOnOffChars = 9;
constexpr size_t kExtractChars = 511;

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

bool IsCipherText(std::u16string_view text) {
  return text.size() == kCipherDigits && std::all_of(text.begin(), text.end(), [](char16_t c) { return HexDigit(c) >= 0; });
}

// The record's text of at most 32 characters; false when no terminator comes
// within 33 characters (a caller's record has no size).
bool RecordText(const WCHAR* field, std::u16string* pOut) {
  for (size_t i = 0; i <= kRecordTextChars; ++i) {
    if (!field[i]) {
      pOut->assign(field, i);
      return true;
    }
  }
  return false;
}

void PutRecordText(WCHAR* field, std::u16string_view text) {
  text = text.substr(0, kRecordTextChars);
  std::copy(text.begin(), text.end(), field);
  field[text.size()] = 0;
}

// One element by the element reader of the settings object.
std::u16string Element(std::u16string_view value, const char16_t* tag) {
  std::u16string buffer(kSettingChars + 1, u'\0');
  if (value.empty() || !ReadXmlElement(value.data(), value.size(), tag, buffer.data(), buffer.size())) return {};
  buffer.resize(zv::StrLenN(buffer.c_str(), buffer.size()));
  return buffer;
}

void Append(std::u16string* pText, std::u16string_view name, std::u16string_view text) {
  *pText += u'<';
  *pText += name;
  *pText += u'>';
  *pText += text;
  *pText += u"</";
  *pText += name;
  *pText += u'>';
}

bool IsMode(DWORD dw) { return dw <= 2; }

struct WipedTexts {
  std::u16string a, b;
  ~WipedTexts() {
    WipeText(&a);
    WipeText(&b);
  }
};

}  // namespace

void WipeText(std::u16string* pText) {
  if (!pText->empty()) WipeSecret(pText->data(), pText->size() * sizeof(char16_t));
  pText->clear();
}

bool EncipherText(std::u16string_view text, std::u16string* pOut) {
  pOut->clear();
  if (text.empty()) return true;
  std::string utf8 = zv::Utf16ToUtf8(text);
  BYTE field[kCipherFieldBytes] = {};
  const bool ok = utf8.size() < static_cast<size_t>(kCipherFieldBytes) &&
                  WriteStoredPassword(field, kCipherFieldBytes, utf8.c_str());
  WipeSecret(utf8.data(), utf8.size());
  if (!ok) return false;
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  for (BYTE b : field) {
    *pOut += kDigits[b >> 4];
    *pOut += kDigits[b & 0xF];
  }
  WipeSecret(field, sizeof(field));
  return true;
}

std::u16string DecipherText(std::u16string_view text) {
  if (!IsCipherText(text)) return std::u16string(text);
  BYTE field[kCipherFieldBytes];
  for (size_t i = 0; i < sizeof(field); ++i)
    field[i] = static_cast<BYTE>(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
  std::u16string out;
  if (IsStoredForm(field, kCipherFieldBytes)) {
    char clear[kCipherFieldBytes + 1] = {};
    if (ReadStoredPassword(field, kCipherFieldBytes, clear, sizeof(clear)) > 0) out = zv::Utf8ToUtf16(clear);
    WipeSecret(clear, sizeof(clear));
  }
  WipeSecret(field, sizeof(field));
  return out;
}

DWORD BuildSettingText(const SnmpSettingsRecord& record, std::u16string* pText) {
  pText->clear();
  WipedTexts first, second;  // read and write community, or user name and password
  std::u16string cipherFirst, cipherSecond;
  std::u16string text;
  if (record.dwVersion == 1) {
    if (!RecordText(record.szReadCommunity, &first.a) || !RecordText(record.szWriteCommunity, &first.b))
      return kRefused;
    if (first.a.empty() || first.b.empty()) return kRefused;
    if (!EncipherText(first.a, &cipherFirst) || !EncipherText(first.b, &cipherSecond)) return kRefused;
    Append(&text, u"SNMPVersion", u"v1v2c");
    Append(&text, u"ReadCommunity", cipherFirst);
    Append(&text, u"WriteCommunity", cipherSecond);
    Append(&text, u"UserName", u"");
    Append(&text, u"Pass", u"");
    Append(&text, u"Auth", u"Off");
    Append(&text, u"Enc", u"Off");
    Append(&text, u"AuthMode", u"MD5");
    Append(&text, u"EncMode", u"DES");
  } else if (record.dwVersion == 2) {
    if (!RecordText(record.szUserName, &second.a) || !RecordText(record.szPassword, &second.b)) return kRefused;
    if (second.a.empty() || second.b.size() < 8) return kRefused;
    if (!IsMode(record.dwAuthMode) || !IsMode(record.dwEncMode)) return kRefused;
    // The value has no escaping: markup in the name would be read as elements.
    if (second.a.find_first_of(u"<>") != std::u16string::npos) return kRefused;
    if (!EncipherText(second.b, &cipherSecond)) return kRefused;
    const bool bAuth = record.dwAuthMode != 0;
    Append(&text, u"SNMPVersion", u"v3");
    Append(&text, u"ReadCommunity", u"");
    Append(&text, u"WriteCommunity", u"");
    Append(&text, u"UserName", second.a);
    Append(&text, u"Pass", cipherSecond);
    Append(&text, u"Auth", bAuth ? u"On" : u"Off");
    Append(&text, u"Enc", bAuth && record.dwEncMode != 0 ? u"On" : u"Off");
    Append(&text, u"AuthMode", bAuth && record.dwAuthMode == 2 ? u"SHA1" : u"MD5");
    Append(&text, u"EncMode", bAuth && record.dwEncMode != 1 ? u"AES" : u"DES");
  } else {
    return kRefused;
  }
  if (text.size() >= kSettingChars) return kRefused;
  *pText = std::move(text);
  return kOk;
}

void ReadSettingRecord(std::u16string_view value, SnmpSettingsRecord* pRecord) {
  std::memset(pRecord, 0, sizeof(*pRecord));
  pRecord->dwVersion = Element(value, u"SNMPVersion") == u"v3" ? 2 : 1;
  WipedTexts texts;
  texts.a = DecipherText(Element(value, u"ReadCommunity"));
  PutRecordText(pRecord->szReadCommunity, texts.a);
  texts.a = DecipherText(Element(value, u"WriteCommunity"));
  PutRecordText(pRecord->szWriteCommunity, texts.a);
  PutRecordText(pRecord->szUserName, Element(value, u"UserName"));
  texts.b = DecipherText(Element(value, u"Pass"));
  PutRecordText(pRecord->szPassword, texts.b);
  if (Element(value, u"Auth") == u"Off")
    pRecord->dwAuthMode = 0;
  else
    pRecord->dwAuthMode = Element(value, u"AuthMode") == u"MD5" ? 1 : 2;
  if (Element(value, u"Enc") == u"Off")
    pRecord->dwEncMode = 0;
  else
    pRecord->dwEncMode = Element(value, u"EncMode") == u"DES" ? 1 : 2;
}

std::u16string ExtractXmlElementText(std::u16string_view text, std::u16string_view openTag,
                                     std::u16string_view closeTag) {
  if (text.empty() || openTag.empty() || closeTag.empty()) return {};
  const size_t open = text.find(openTag);
  const size_t close = text.find(closeTag);
  if (open == std::u16string_view::npos || close == std::u16string_view::npos) return {};
  const size_t start = open + openTag.size();
  if (close < start) return {};
  return std::u16string(text.substr(start, std::min(close - start, kExtractChars)));
}

void ReadCommunities(std::u16string_view value, Communities* pOut, const ReadRules& rules) {
  pOut->read = kDefaultCommunityW;
  pOut->write = kDefaultCommunityW;
  if (rules.bCommunitiesOnlyForV1V2c &&
      ExtractXmlElementText(value, u"<SNMPVersion>", u"</SNMPVersion>") != u"v1v2c")
    return;
  struct {
    const char16_t* open;
    const char16_t* close;
    std::u16string* target;
  } const elements[] = {{u"<ReadCommunity>", u"</ReadCommunity>", &pOut->read},
                        {u"<WriteCommunity>", u"</WriteCommunity>", &pOut->write}};
  for (const auto& e : elements) {
    std::u16string raw = ExtractXmlElementText(value, e.open, e.close);
    if (raw.empty()) continue;
    raw.resize(std::min(raw.size(), rules.nTextChars));
    std::u16string clear = DecipherText(raw);
    WipeText(&raw);
    if (clear.empty()) continue;
    WipeText(e.target);
    *e.target = std::move(clear);
  }
}

namespace {

bool IsLineTerminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

}  // namespace

std::u16string GreedyElementText(std::u16string_view value, std::u16string_view name) {
  const std::u16string open = u"<" + std::u16string(name) + u">";
  const std::u16string close = u"</" + std::u16string(name) + u">";
  for (size_t at = value.find(open); at != std::u16string_view::npos; at = value.find(open, at + 1)) {
    const size_t start = at + open.size();
    size_t lineEnd = start;
    while (lineEnd < value.size() && !IsLineTerminator(value[lineEnd])) ++lineEnd;
    const std::u16string_view line = value.substr(start, lineEnd - start);
    const size_t last = line.rfind(close);
    if (last != std::u16string_view::npos) return std::u16string(line.substr(0, last));
  }
  return {};
}

bool ReadV3Settings(std::u16string_view value, V3Settings* pOut, const ReadRules& rules) {
  auto element = [&](std::u16string_view name, size_t limit) {
    const std::u16string open = u"<" + std::u16string(name) + u">";
    const std::u16string close = u"</" + std::u16string(name) + u">";
    std::u16string text = ExtractXmlElementText(value, open, close);
    if (text.size() > limit) text.resize(limit);
    return text;
  };
  if (element(u"SNMPVersion", rules.nTextChars) != u"v3") return false;
  auto decipher = [&](std::u16string raw) {
    std::u16string clear = DecipherText(raw);
    WipeText(&raw);
    if (clear.size() > rules.nTextChars) clear.resize(rules.nTextChars);
    return clear;
  };
  auto secret = [&](std::u16string_view name) { return decipher(element(name, rules.nTextChars)); };
  auto passPhrase = [&](std::u16string_view name) {
    if (!rules.bGreedyPassPhrases) return secret(name);
    std::u16string raw = GreedyElementText(value, name);
    if (raw.size() > rules.nTextChars) raw.resize(rules.nTextChars);
    return decipher(std::move(raw));
  };
  pOut->userName = element(u"UserName", rules.nTextChars);
  WipeText(&pOut->password);
  pOut->password = secret(u"Pass");
  pOut->authText = element(u"Auth", kOnOffChars);
  pOut->encText = element(u"Enc", kOnOffChars);
  pOut->bAuth = pOut->authText == u"On";
  pOut->bEnc = pOut->encText == u"On";
  pOut->authMode = element(u"AuthMode", rules.nTextChars);
  static constexpr std::u16string_view kSha2[] = {u"224", u"256", u"384", u"512"};
  for (std::u16string_view bits : kSha2) {
    const std::u16string plain = u"SHA-" + std::u16string(bits);
    if (zv::StrCmpI(pOut->authMode, plain) == 0) {
      pOut->authMode = u"SHA-2(" + std::u16string(bits) + u")";
      break;
    }
  }
  pOut->encMode = element(u"EncMode", rules.nTextChars);
  WipeText(&pOut->authPassword);
  pOut->authPassword = passPhrase(u"AuthPass");
  WipeText(&pOut->encPassword);
  pOut->encPassword = passPhrase(u"EncPass");
  return true;
}

}  // namespace zv::snmp
