// Custom media names reported by the device, shown in place of the
// driver's generic texts, and the photo-printing wizard's cached print
// ticket.
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char kCustomMediaValue[] = "CustomMediaName";
constexpr char16_t kCustomMediaValueW[] = u"CustomMediaName";
constexpr char kBidiSupportKey[] = "Software\\Morvade Quel\\BIDI Support";
constexpr char16_t kWizardKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\PhotoPrintingWizard\\";
constexpr DWORD kCustomMediaBytes = 1024;
constexpr DWORD kSlotBytes = 128;
constexpr UINT kFirstCustomMediaText = 364;
constexpr UINT kLastCustomMediaText = 371;

void ReplaceBackslashes(std::string& s) {
  for (char& c : s)
    if (c == '\\') c = ',';
}

HKEY OpenBidiKey(const std::string& printerKey, bool bDefaultUser) {
  const std::string path = std::string(kBidiSupportKey) + "\\" + printerKey;
  HKEY hKey = nullptr;
  const LONG rc = bDefaultUser ? RegOpenKeyExA(HKEY_USERS, (".Default\\" + path).c_str(), 0, KEY_READ, &hKey)
                               : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &hKey);
  return rc == ERROR_SUCCESS ? hKey : nullptr;
}

}  // namespace

INT CPrinterData::GetOptionText(UINT uStringId, LPWSTR pszBuffer, DWORD cbBuffer) {
  if (!pszBuffer || cbBuffer < sizeof(WCHAR)) return 1;
  std::memset(pszBuffer, 0, cbBuffer & ~1u);
  const DWORD cchBuffer = cbBuffer / sizeof(WCHAR);
  PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (uStringId >= kFirstCustomMediaText && uStringId <= kLastCustomMediaText && pSetup && pSetup->bCustomMediaNames) {
    BYTE names[kCustomMediaBytes] = {};
    DWORD cb = sizeof(names);
    if (GetPrinterRegData(kCustomMediaValue, names, &cb) && cb > 0) {
      // The slot's text ends at its first NUL or at the slot's end.
      const char* slot = reinterpret_cast<const char*>(names) + (uStringId - kFirstCustomMediaText) * kSlotBytes;
      const std::u16string text = zv::MultiByteToU16(CP_UTF8, std::string(slot, strnlen(slot, kSlotBytes)));
      zv::StrCopy(pszBuffer, cchBuffer, std::u16string_view(text).substr(0, cchBuffer - 1));
      return 1;
    }
    pSetup->bCustomMediaNames = 0;
  }
  GetString(uStringId, pszBuffer, cchBuffer, nullptr, 0);
  return 1;
}

bool CPrinterData::LoadCustomMediaNames(bool bStore, bool bDefaultUser) {
  PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pSetup) return false;

  // A connection shows the server's names.
  bool bServer = IsThisClient();
  if (!bServer) {
    DWORD cbNeeded = 0;
    GetPrinterInfo(2, nullptr, 0, &cbNeeded);
    if (cbNeeded >= sizeof(PRINTER_INFO_2W)) {
      std::vector<BYTE> info(cbNeeded);
      if (GetPrinterInfo(2, info.data(), cbNeeded, &cbNeeded)) {
        const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        bServer = pInfo->pServerName && *pInfo->pServerName;
      }
    }
  }
  if (bServer) {
    pSetup->bCustomMediaNames = 1;
    return true;
  }

  const LPCWSTR pszFull = GetFullPrinterName();
  std::string full = zv::U16ToMultiByte(CP_ACP, pszFull ? pszFull : u"");
  std::vector<char> regName(full.begin(), full.end());
  regName.push_back('\0');
  ConvertPrinterNameToRegPrinterNameA(regName.data());
  HKEY hKey = OpenBidiKey(regName.data(), bDefaultUser);
  if (!hKey) {
    const ModelDataRecord* pHeader = GetModelHeader();
    DWORD dw210 = 0;
    if (pHeader) std::memcpy(&dw210, reinterpret_cast<const BYTE*>(pHeader) + 210, 4);
    if ((dw210 & (1u << 20)) && (IsWinVistaOrLater() || (IsUniversalDriverInstalled() && !IsUniversalDriverOff())) &&
        full.rfind("\\\\", 0) == 0) {
      std::string second = full;
      if (!IsClusterPrinter()) ReplaceBackslashes(second);
      hKey = OpenBidiKey(second, bDefaultUser);
    }
  }

  BYTE names[kCustomMediaBytes] = {};
  DWORD cb = 0;
  if (hKey) {
    DWORD type = 0;
    cb = sizeof(names);
    if (RegQueryValueExW(hKey, kCustomMediaValueW, nullptr, &type, names, &cb) != ERROR_SUCCESS) cb = 0;
    RegCloseKey(hKey);
  }
  if (cb > 0 && bStore) {
    SetPrinterRegData(kCustomMediaValue, REG_BINARY, names, cb);
    pSetup->bCustomMediaNames = 1;
  } else {
    BYTE held[kCustomMediaBytes] = {};
    DWORD cbHeld = sizeof(held);
    pSetup->bCustomMediaNames = GetPrinterRegData(kCustomMediaValue, held, &cbHeld) && cbHeld > 0 ? 1 : 0;
  }
  return pSetup->bCustomMediaNames != 0;
}

bool CPrinterData::ResetPrintTicketCache() {
  auto open = [](LPCWSTR pszPrinter) -> HKEY {
    // The registry name of a printer only turns backslashes into commas;
    // here every backslash becomes one.
    std::string name = zv::U16ToMultiByte(CP_ACP, pszPrinter ? pszPrinter : u"");
    ReplaceBackslashes(name);
    const std::u16string path = std::u16string(kWizardKey) + zv::MultiByteToU16(CP_ACP, name);
    HKEY hKey = nullptr;
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS ? hKey : nullptr;
  };
  const LPCWSTR pszFull = GetFullPrinterName();
  HKEY hKey = open(pszFull);
  if (!hKey) {
    const LPCWSTR pszConnection = GetConnectionName();
    const std::u16string_view full(pszFull ? pszFull : u"");
    if (!pszConnection || full == pszConnection) return false;
    hKey = open(pszConnection);
    if (!hKey) return false;
  }
  RegDeleteValueW(hKey, u"PrintCapabilites");
  RegDeleteValueW(hKey, u"PrintTicket");
  RegCloseKey(hKey);
  return true;
}
