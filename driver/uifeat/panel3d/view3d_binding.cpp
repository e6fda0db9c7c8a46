// Binding the 3-D device view library by name.
#include "uifeat/view3d_binding.h"

#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/module_mgr.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/loader.h"
#include "platform/registry.h"

namespace zv::uifeat {

// The name is appended to the driver folder, so separators, a drive colon and ".." are refused to
// keep the result inside that folder. Null and empty names fail too, and so does a
// harmless-looking "a..dll".
bool IsPlainFileName(const char* pszName) {
  if (!pszName || !*pszName) return false;
  if (std::strpbrk(pszName, "\\/:")) return false;
  return std::strstr(pszName, "..") == nullptr;
}

// The list is kept by pointer, and the destructor writes through it, so both the list and the
// function pointers it names must outlive this object. Nothing is loaded until Load3DLibrary runs.
CView3DBinding::CView3DBinding(CPrinterData* pData, const view3d::EntryPoint* pList, size_t nList,
                               std::function<void()> readCache)
    : m_pData(pData), m_pList(pList), m_nList(nList), m_readCache(std::move(readCache)) {}

CView3DBinding::~CView3DBinding() { Release(); }

void CView3DBinding::Release() {
  // The function pointers are cleared before the library is freed, so none is left pointing into
  // unloaded code. Calling this twice, or before any load, does no harm.
  for (size_t i = 0; i < m_nList; ++i) *m_pList[i].ppfn = nullptr;
  if (m_hLibrary) FreeLibrary(m_hLibrary);
  m_hLibrary = nullptr;
}

void CView3DBinding::Load3DLibrary() {
  ZV_TRACE_SCOPE("CView3DBinding::Load3DLibrary");
  Release();
  m_dwMode = 1;
  m_szFolder[0] = '\0';
  const LPCWSTR pszFolder = m_pData ? m_pData->GetDriverDirectory() : nullptr;
  if (pszFolder) ui::CopyString(m_szFolder, sizeof(m_szFolder), pszFolder, 0, false);
  CModuleMgr* pMgr = m_pData ? m_pData->GetModuleMgr() : nullptr;
  if (!pMgr) {
    // No name can be resolved: nothing is loaded, and nothing may be drawn.
    m_dwMode = 0;
    return;
  }
  char szPattern[260] = {}, szName[260] = {};
  std::strncpy(szPattern, ui::GetRX3DDllPattern(), sizeof(szPattern) - 1);
  // A failed lookup leaves an empty name, which IsPlainFileName refuses, so it ends in the same
  // branch as a bad name.
  if (!pMgr->GetDLLNameFromEnvRegistry(szPattern, szName, sizeof(szName))) szName[0] = '\0';
  szName[sizeof(szName) - 1] = '\0';
  if (m_szFolder[0] && IsPlainFileName(szName)) {
    std::string path = m_szFolder;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    path += szName;
    m_hLibrary = LoadLibraryA(path.c_str());
  } else {
    DebugPrint("CView3DBinding: no plain library name for the 3-D view\n");
  }
  if (!m_hLibrary) {
    // This also stores Show3D as 0, and a stored value wins in ApplyShow3DSetting, so later loads
    // stay off until that value changes.
    TurnOff3D();
    return;
  }
  const auto pfnCheck = view3d::As<view3d::PfnCheckDisplayDriver>(GetProcAddress(m_hLibrary, "RX3Da_CheckDisplayDriver"));
  if (!pfnCheck) {
    ApplyShow3DSetting(2);
    return;
  }
  // The verdict is 2 when the check returns 1 or is not exported, and 1 otherwise. It is only a
  // proposal, used when the registry holds no setting.
  ApplyShow3DSetting(pfnCheck(pszFolder) == 1 ? 2 : 1);
}

// A stored Show3D comes first, then Disable3D, then the verdict. Disable3D is removed once read:
// with a value of 1 it becomes Show3D 0, and with any other value the verdict is stored instead.
void CView3DBinding::ApplyShow3DSetting(DWORD dwVerdict) {
  DWORD dwValue = 0, cb = 4;
  if (GetRegistryData(kSharedFilesKey, "Show3D", &dwValue, &cb)) {
    m_dwMode = dwValue;
    DeleteRegistryData(kSharedFilesKey, "Disable3D");
    if (m_dwMode == 0) return;
  } else {
    DWORD dwDisable = 0;
    // The size goes in and out by pointer, so the failed read above may have changed it.
    cb = 4;
    if (GetRegistryData(kSharedFilesKey, "Disable3D", &dwDisable, &cb)) {
      DeleteRegistryData(kSharedFilesKey, "Disable3D");
      if (dwDisable == 1) {
        TurnOff3D();
        return;
      }
    }
    SetShow3D(dwVerdict);
  }
  if (!Bind3DFunctions()) TurnOff3D();
}

bool CView3DBinding::Bind3DFunctions() {
  // The model words are read before the library check, so they are set even when binding fails.
  const ModelHeaderWords words(m_pData ? m_pData->GetModelHeader() : nullptr);
  m_dwDeviceClass = words.DeviceClass();
  m_dwModelFamily = words.Family();
  m_bModelVariant = words.Has(model_header::kModelVariant);
  if (!m_hLibrary) return false;
  for (size_t i = 0; i < m_nList; ++i) {
    *m_pList[i].ppfn = GetProcAddress(m_hLibrary, m_pList[i].pszName);
    if (!*m_pList[i].ppfn) {
      DebugPrint("CView3DBinding: the 3-D view library lacks %s\n", m_pList[i].pszName);
      return false;
    }
  }
  const auto pfnCreateBmp = view3d::As<view3d::PfnCreateBmp>(GetProcAddress(m_hLibrary, "RX3Da_CreateBmp"));
  // This export is optional, unlike those in the list. Mode 2 passes 1 and any other mode passes
  // 2, so m_dwMode must be settled before binding.
  if (pfnCreateBmp) pfnCreateBmp(m_dwMode == 2 ? 1 : 2);
  // The callback runs last, when every pointer in the list is bound.
  if (m_readCache) m_readCache();
  return true;
}

bool CView3DBinding::TurnOff3D() {
  // The mode is 0 even if the registry write fails; the result reports only the write.
  m_dwMode = 0;
  const DWORD dw = 0;
  return SetRegistryData(kSharedFilesKey, "Show3D", REG_DWORD, &dw, 4);
}

bool CView3DBinding::SetShow3D(DWORD dwMode) {
  m_dwMode = dwMode;
  return SetRegistryData(kSharedFilesKey, "Show3D", REG_DWORD, &dwMode, 4);
}

bool CView3DBinding::GetRegistryData(const char* pszKey, const char* pszName, void* pData, DWORD* pcb) {
  return ui::ReadHKLMValueA(pszKey, pszName, static_cast<BYTE*>(pData), pcb);
}

bool CView3DBinding::SetRegistryData(const char* pszKey, const char* pszName, DWORD dwType, const void* pData,
                                     DWORD cb) {
  ZV_TRACE_SCOPE("CPanelDlg::SetRegistryData()");
  DebugPrint("CPanelDlg::SetRegistryData-szKeyName = %s\n", pszKey ? pszKey : "");
  return ui::WriteHKLMValueA(pszKey, pszName, dwType, static_cast<const BYTE*>(pData), cb);
}

void CView3DBinding::DeleteRegistryData(const char* pszKey, const char* pszName) { ui::DeleteHKLMValueA(pszKey, pszName); }

}  // namespace zv::uifeat
