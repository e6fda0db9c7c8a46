// Help for the driver's dialogs: the compiled help file of the UI language
// and model line, and web help through the launcher program in the driver
// folder.
#include <cstring>
#include <string>
#include <string_view>

#include "framework/debug.h"
#include "framework/file_checks.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace {

// Language byte -> the two letters of its help file.
struct ChmLanguage {
  BYTE bLanguage;
  char szCode[3];
};
constexpr ChmLanguage kChmLanguages[] = {
    {1, "AR"},  {5, "CZ"},  {6, "DA"},  {7, "DE"},  {8, "GR"},  {10, "ES"}, {11, "FI"},  {12, "FR"},
    {13, "HE"}, {14, "HU"}, {16, "IT"}, {17, "JP"}, {18, "KO"}, {19, "NL"}, {20, "NO"},  {21, "PO"},
    {22, "PT"}, {24, "RO"}, {25, "RU"}, {29, "SW"}, {31, "TU"}, {192, "CS"}, {193, "CT"},
};

// Language byte -> the web help's language code.
struct WebLanguage {
  BYTE bLanguage;
  const char16_t* pszCode;
};
constexpr WebLanguage kWebLanguages[] = {
    {7, u"de"},  {9, u"en"},  {10, u"es"}, {12, u"fr"}, {16, u"it"},     {17, u"ja"},
    {18, u"ko"}, {19, u"nl"}, {22, u"ptbr"}, {25, u"ru"}, {192, u"zhcn"}, {193, u"zhtw"},
};

constexpr char16_t kLauncher[] = u"ZvWebHelp.exe";
constexpr size_t kMaxPrefix = 259;
constexpr size_t kMaxTopic = 19;
constexpr size_t kMaxChmPath = 259;
constexpr size_t kMaxCommandLine = 779;

void ChmName(LPSTR pszName, BYTE bLanguage, char chLine) {
  const char* code = "EN";
  for (const ChmLanguage& l : kChmLanguages)
    if (l.bLanguage == bLanguage) code = l.szCode;
  char name[13] = {'V', 'Q', 'G', chLine, code[0], code[1], '8', '4', '.', 'C', 'H', 'M', '\0'};
  std::memcpy(pszName, name, sizeof(name));
}

// A help server prefix the launcher may be given: http or https, and
// nothing that could end or split its argument.
bool IsWebPrefix(std::u16string_view prefix) {
  auto startsWith = [&](std::u16string_view scheme) {
    return prefix.size() > scheme.size() && zv::EqualsI(prefix.substr(0, scheme.size()), scheme);
  };
  if (!startsWith(u"http://") && !startsWith(u"https://")) return false;
  for (char16_t c : prefix)
    if (c <= 0x20 || c == u'"' || c == 0x7F || c == 0x85 || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0x3000)
      return false;
  return true;
}

// One argument quoted by the Windows command-line rules, so that the
// launcher gets it back exactly.
std::u16string Quote(std::u16string_view arg) {
  std::u16string out(1, u'"');
  size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      out.append(2 * backslashes + 1, u'\\');
    } else {
      out.append(backslashes, u'\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, u'\\');
  out += u'"';
  return out;
}

}  // namespace

void CPrinterData::SelectChmName(LPSTR pszName, BYTE bLanguage) {
  if (pszName) ChmName(pszName, bLanguage, 'K');
}

void CPrinterData::SelectOemChmName(LPSTR pszName, BYTE bLanguage) {
  if (pszName) ChmName(pszName, bLanguage, 'O');
}

bool CPrinterData::GetChmHelpPath(LPSTR pszPath) {
  if (!pszPath) return false;
  BYTE bLanguage = LOBYTE(GetLanguageId());
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (pSetup && pSetup->bUserSetChange) bLanguage = LOBYTE(pSetup->dwUserLangID);
  const ModelDataRecord* pHeader = GetModelHeader();
  DWORD dw190 = 0;
  if (pHeader) std::memcpy(&dw190, reinterpret_cast<const BYTE*>(pHeader) + 190, 4);
  const bool bOem = (dw190 & (1u << 27)) != 0;

  const LPCWSTR pszFolder = GetDriverDirectory();
  const std::string folder = ToObjectCodePage(pszFolder ? std::u16string_view(pszFolder) : std::u16string_view());
  char name[13];
  (bOem ? SelectOemChmName : SelectChmName)(name, bLanguage);
  std::string path = folder + name;
  if (!zv::fw::CanReadFile(FromObjectCodePage(path))) {
    (bOem ? SelectOemChmName : SelectChmName)(name, 0);
    path = folder + name;
  }
  if (path.size() >= MAX_PATH) path.resize(MAX_PATH - 1);
  std::memcpy(pszPath, path.c_str(), path.size() + 1);
  return true;
}

bool CPrinterData::ZvWebHelp(BYTE bLanguage, LPCSTR pszTopic, LPCSTR pszChmPath) {
  const LPCWSTR pszFolder = GetDriverDirectory();
  const std::u16string launcher = std::u16string(pszFolder ? pszFolder : u"") + kLauncher;
  if (!zv::fw::CanReadFile(launcher)) return false;

  // The help server.
  std::u16string prefix;
  WCHAR szValue[1024] = {};
  auto readValue = [&](const char* pszName) -> bool {
    std::memset(szValue, 0, sizeof(szValue));
    DWORD cb = sizeof(szValue) - sizeof(WCHAR);
    if (!GetPrinterRegData(pszName, szValue, &cb) || cb == 0) return false;
    prefix.assign(szValue, zv::StrLenN(szValue, 1023));
    return true;
  };
  if (!readValue("ZvWebHelpStagingServer")) {
    const ModelDataRecord* pHeader = GetModelHeader();
    if (pHeader) {
      DWORD dw194 = 0;
      std::memcpy(&dw194, reinterpret_cast<const BYTE*>(pHeader) + 194, 4);
      const DWORD dwOemId = dw194 & 0x1F;
      if (dwOemId == 1) return false;
      if (!readValue(dwOemId == 2 ? "ZvWebHelpServerQB" : "ZvWebHelpServerVQ")) return false;
    }
  }
  if (prefix.empty() || prefix.size() > kMaxPrefix) return false;
  if (!IsWebPrefix(prefix)) {
    DebugPrint("ZvWebHelp: the help server is not an http or https address\n");
    return false;
  }

  const char16_t* pszCode = u"en";
  for (const WebLanguage& l : kWebLanguages)
    if (l.bLanguage == bLanguage) pszCode = l.pszCode;
  const std::u16string topic = FromObjectCodePage(pszTopic ? pszTopic : "").substr(0, kMaxTopic);
  const std::u16string chm = FromObjectCodePage(pszChmPath ? pszChmPath : "").substr(0, kMaxChmPath);
  std::u16string command = Quote(launcher) + u" " + Quote(prefix + pszCode + u"/" + topic) + u" " + Quote(chm);
  if (command.size() > kMaxCommandLine) return false;
  DebugPrintW(u"ZvWebHelp.exe: wszCommand: (%s)\n", command.c_str());

  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(launcher.c_str(), command.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi)) {
    DebugPrint("ZvWebHelp: Launch failed! (%d)\n Display CHM help file instead.\n", static_cast<int>(GetLastError()));
    return false;
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return true;
}
