// The plug-in descriptor of the feature modules (plugin_module_v3.h).
#include "framework/plugin_module_v3.h"

#include <cstring>

#include "framework/printer_data_api.h"
#include "platform/resources.h"
#include "platform/winuser_images.h"
#include "platform/ximage.h"

CPlugInModuleV3::CPlugInModuleV3(HINSTANCE hModule, const char* pszName, UINT uTitleId, UINT uTipId,
                                 WORD wPictureId)
    : m_hModule(hModule), m_uTitleId(uTitleId), m_uTipId(uTipId), m_wPictureId(wPictureId) {
  if (pszName) {
    const size_t cch = strnlen(pszName, kPlugInModuleNameChars - 1);
    std::memcpy(m_szName, pszName, cch);
  }
}

CPlugInModuleV3::~CPlugInModuleV3() = default;

DWORD CPlugInModuleV3::GetSDKVersion() { return 0; }

void CPlugInModuleV3::Free(CApiPlugInModule_110* pObject) { delete static_cast<CPlugInModuleV3*>(pObject); }

PFN_PLUGIN_FREE_MODULE CPlugInModuleV3::GetFreeRoutine() { return &CPlugInModuleV3::Free; }

INT CPlugInModuleV3::GetString(DWORD dwKind, LPVOID pBuffer) {
  if (!pBuffer) return 0;
  if (dwKind == kPlugInStringName) {
    const size_t cch = std::strlen(m_szName);
    std::memcpy(pBuffer, m_szName, cch + 1);
    return static_cast<INT>(cch + 1);
  }
  if ((dwKind == kPlugInStringTitle || dwKind == kPlugInStringTip) && m_pPrinterData) {
    m_pPrinterData->GetString(dwKind == kPlugInStringTitle ? m_uTitleId : m_uTipId, static_cast<LPWSTR>(pBuffer),
                              static_cast<UINT>(kPlugInTextChars), nullptr, 0);
  }
  return 0;
}

HBITMAP CPlugInModuleV3::GetBitmap() {
  if (!m_hResource) return nullptr;
  return static_cast<HBITMAP>(
      LoadImageW(m_hResource, MAKEINTRESOURCEW(m_wPictureId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

void CPlugInModuleV3::Set(DWORD dwKind, LPVOID pValue) {
  if (!pValue) return;
  if (dwKind == kPlugInSetPrinterData) {
    m_pPrinterData = *static_cast<CApiPrinterData**>(pValue);
  } else if (dwKind == kPlugInSetResourceModule) {
    m_hResource = *static_cast<HINSTANCE*>(pValue);
  }
}

void CPlugInModuleV3::ShowSettings(PlugInSettingsBlock* /*pHost*/, DWORD_PTR /*dwValue1*/, DWORD_PTR /*dwValue2*/) {}

bool CPlugInModuleV3::GetPrivateDataId(PlugInPrivateDataId* /*pId*/) { return false; }

HBITMAP CPlugInModuleV3::GetPicture() {
  if (!m_hResource) return nullptr;
  HRSRC hRes = FindResourceW(m_hResource, MAKEINTRESOURCEW(m_wPictureId), u"PNGS");
  if (!hRes) return nullptr;
  CxImage image;
  if (!image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, m_hResource) || !image.IsValid()) return nullptr;
  return image.MakeBitmap(nullptr);
}
