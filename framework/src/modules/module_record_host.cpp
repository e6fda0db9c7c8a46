// The printer data of the module records over the spooler (module_record.h).
#include <string>

#include "framework/module_record.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kPrinterDataKey[] = u"PrinterDriverData";

std::u16string WidenName(LPCSTR pszName) { return zv::MultiByteToU16(CP_ACP, pszName); }

// The key of a printer under the spooler's printers key: its name, or for a
// connection "\\server\printer" the name ",,server,printer".
std::u16string PrinterKeyName(std::u16string_view name) {
  std::u16string key(name);
  if (key.size() > 2 && key[0] == u'\\' && key[1] == u'\\')
    for (char16_t& c : key)
      if (c == u'\\') c = u',';
  return key;
}

}  // namespace

CSpoolerModuleRecordHost::CSpoolerModuleRecordHost(LPCWSTR pszPrinterName, HANDLE hPrinter)
    : m_hPrinter(hPrinter) {
  zv::StrCopy(m_szPrinterName, MAX_PATH, pszPrinterName);
}

CSpoolerModuleRecordHost::~CSpoolerModuleRecordHost() {
  if (m_bOwnHandle && m_hPrinter) ClosePrinter(m_hPrinter);
}

bool CSpoolerModuleRecordHost::OpenPrinter() {
  if (m_hPrinter) return true;
  if (!m_szPrinterName[0]) return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(m_szPrinterName, &hPrinter, &defaults)) {
    defaults.DesiredAccess = PRINTER_ACCESS_USE;
    if (!OpenPrinterW(m_szPrinterName, &hPrinter, &defaults)) return false;
  }
  m_hPrinter = hPrinter;
  m_bOwnHandle = true;
  return true;
}

bool CSpoolerModuleRecordHost::GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  if (!pcbData) return false;
  const DWORD cbBuffer = *pcbData;
  *pcbData = 0;
  if (!pszValueName || !OpenPrinter()) return false;
  DWORD dwType = 0;
  DWORD cbNeeded = 0;
  const DWORD rc = GetPrinterDataW(m_hPrinter, WidenName(pszValueName).c_str(), &dwType, static_cast<LPBYTE>(pData),
                                   pData ? cbBuffer : 0, &cbNeeded);
  *pcbData = cbNeeded;
  return rc == ERROR_SUCCESS;
}

bool CSpoolerModuleRecordHost::SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) {
  if (!pszValueName || (!pData && cbData) || !OpenPrinter()) return false;
  return SetPrinterDataW(m_hPrinter, WidenName(pszValueName).c_str(), dwType, static_cast<const BYTE*>(pData),
                         cbData) == ERROR_SUCCESS;
}

bool CSpoolerModuleRecordHost::DeletePrinterRegData(LPCSTR pszValueName) {
  if (!pszValueName || !m_szPrinterName[0]) return false;
  const std::u16string path = std::u16string(zv::spooler::kPrintersKey) + u"\\" +
                              PrinterKeyName(m_szPrinterName) + u"\\" + kPrinterDataKey;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_WRITE, &hKey) != ERROR_SUCCESS) return false;
  const LONG rc = RegDeleteValueW(hKey, WidenName(pszValueName).c_str());
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}
