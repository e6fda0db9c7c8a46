// The code dialog of the job-accounting and user-login code accessors: the
// printer-interface library that the printer-data object's module manager
// names, loaded from the driver directory for one call and freed after it.
#include <string>

#include "framework/code_dialog_api.h"
#include "framework/module_mgr_impl.h"
#include "framework/printer_data_api.h"
#include "framework/settings/driver_control.h"
#include "platform/loader.h"

INT CDriverControl::ShowManageCodeDialog() {
  if (!m_pPrinterData || !m_pSetup) return 0;
  CModuleMgr* pMgr = m_pPrinterData->GetModuleMgr();
  if (!IsModuleMgrSignatureValid(pMgr)) return 0;
  LPCSTR pszName = pMgr->GetModNameA(kPrinterInterfacePattern);
  LPCWSTR pszFolder = m_pPrinterData->GetDriverDirectory();
  if (!pszName || !pszName[0] || !pszFolder) return 0;
  // The name is a plain file name of the driver's own files.
  std::u16string path = pszFolder;
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  for (const char* p = pszName; *p; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') return 0;
    path += static_cast<char16_t>(static_cast<unsigned char>(*p));
  }
  HMODULE hModule = LoadLibraryW(path.c_str());
  if (!hModule) return 0;
  auto pfn = reinterpret_cast<PFN_ONMANAGECODEDLGFORCAL>(GetProcAddress(hModule, kManageCodeDialogExport));
  INT nResult = 0;
  if (pfn) nResult = pfn(m_hPrinter, m_pPrinterData, m_pSetup->sAdminFlags.szManageCode) == kManageCodeDialogCancelled
                         ? kManageCodeDialogCancelled
                         : 1;
  FreeLibrary(hModule);
  return nResult;
}

const ModelDataRecord* CDriverControl::CodeGetterHeader(LPCSTR pszCall, const void* pRecord) {
  if (!m_pModelData || !m_pPrinterData || !m_hPrinter || !m_pSetup) return SetLastError(pszCall, DCERR_NOT_READY), nullptr;
  if (!pRecord) return SetLastError(pszCall, DCERR_ARGUMENT), nullptr;
  const ModelDataRecord* pHeader = m_pModelData->GetMDBase();
  if (!pHeader) SetLastError(pszCall, DCERR_NO_HEADER);
  return pHeader;
}
