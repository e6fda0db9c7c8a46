// The plug-in descriptor that feature modules (the security package, the
// watermark module) hand out for "CApiPlugInModule": the name shown on the
// pages that list plug-ins, two texts from the printer data's string
// service, and a bitmap and a PNG picture from the resource module the host
// gives. Built once here, so that every module answers alike.
#pragma once

#include "framework/plugin_api.h"
#include "platform/types.h"

class CApiPrinterData;

// Characters of the name, the terminator included.
inline constexpr size_t kPlugInModuleNameChars = 32;

class CPlugInModuleV3 : public CApiPlugInModule_110 {
 public:
  // The name (cut to 31 characters), the string ids answered for GetString
  // kinds 2 and 3, and the id of the bitmap and the "PNGS" picture; the
  // resource module and the printer data start empty.
  CPlugInModuleV3(HINSTANCE hModule, const char* pszName, UINT uTitleId, UINT uTipId, WORD wPictureId);

  /* 0 */ DWORD GetSDKVersion() override;
  /* 1 */ PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override;
  /* 2 */ ~CPlugInModuleV3() override;
  // Kind 1: the name as narrow text, its length plus 1. Kinds 2 and 3, with
  // printer data set: the string of the title or tip id as wide text of at
  // most kPlugInTextChars units, and 0. Anything else: 0, nothing written.
  /* 3 */ INT GetString(DWORD dwKind, LPVOID pBuffer) override;
  // The bitmap resource of the picture id from the resource module as a DIB
  // section; null without one.
  /* 4 */ HBITMAP GetBitmap() override;
  // Kind 1: pValue points at the CApiPrinterData* (not owned); kind 2: at
  // the resource module's HINSTANCE. Other kinds and a null pValue are
  // ignored.
  /* 5 */ void Set(DWORD dwKind, LPVOID pValue) override;
  // No settings dialog.
  /* 6 */ void ShowSettings(PlugInSettingsBlock* pHost, DWORD_PTR dwValue1, DWORD_PTR dwValue2) override;
  // False, nothing written: the module's block id is its record's.
  /* 7 */ bool GetPrivateDataId(PlugInPrivateDataId* pId) override;
  // The "PNGS" picture of the picture id decoded into a new bitmap (the
  // caller owns it); null when it is missing or not a valid PNG.
  /* 8 */ HBITMAP GetPicture() override;

  HINSTANCE GetModuleInstance() const { return m_hModule; }
  HINSTANCE GetResourceInstance() const { return m_hResource; }
  CApiPrinterData* GetPrinterData() const { return m_pPrinterData; }

 private:
  static void Free(CApiPlugInModule_110* pObject);

  HINSTANCE m_hModule;
  HINSTANCE m_hResource = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  char m_szName[kPlugInModuleNameChars] = {};
  UINT m_uTitleId;
  UINT m_uTipId;
  WORD m_wPictureId;
};
