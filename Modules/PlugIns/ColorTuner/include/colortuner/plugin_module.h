// The module descriptor of the colour plug-in (one class per build, see
// build.h): its name, pictures and private-data id for the plug-in page, its
// settings dialog, and the storage of its colour record.
#pragma once

#include <memory>
#include <string>

#include "colortuner/build.h"
#include "framework/color_adjust_data.h"
#include "framework/plugin_api.h"
#include "framework/resource_handler.h"
#include "platform/spooler.h"
#include "platform/types.h"

namespace zv::ZV_COLOR_NS {

class ZV_COLOR_DESCRIPTOR : public CApiPlugInModule_110 {
 public:
  explicit ZV_COLOR_DESCRIPTOR(HINSTANCE hModule);

  /* 0 */ DWORD GetSDKVersion() override;
  /* 1 */ PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override;
  /* 2 */ ~ZV_COLOR_DESCRIPTOR() override;
  // Kind 1: the narrow feature name, its length plus one. Kinds 2 and 3:
  // strings 200 and 201 of the plug-in's tables, and 0. Other kinds: 0,
  // the buffer untouched.
  /* 3 */ INT GetString(DWORD dwKind, LPVOID pBuffer) override;
  // Bitmap 196 as a DIB section; the caller owns it.
  /* 4 */ HBITMAP GetBitmap() override;
  // Kind 1 keeps the pointer (never read), kind 3 sets the UI language.
  /* 5 */ void Set(DWORD dwKind, LPVOID pValue) override;
  /* 6 */ void ShowSettings(PlugInSettingsBlock* pHost, DWORD_PTR dwValue1, DWORD_PTR dwValue2) override;
  // The private-data sub-id as a 32-bit value; true.
  /* 7 */ bool GetPrivateDataId(PlugInPrivateDataId* pId) override;
  // The "PNGS" picture 6500 decoded into a new bitmap; null when it is
  // missing or cannot be decoded.
  /* 8 */ HBITMAP GetPicture() override;

  // ---- Colour record and settings storage --------------------------------

  // Binds the descriptor to a host for one dialog (or one test): the
  // context's parent window, printer name and utility object; the access
  // defaults become full access and the cached per-user answer is dropped.
  void BeginSettings(const PlugInSettingsBlock* pContext);
  // Releases the records and the printer names of the dialog.
  void EndSettings();

  // A handle of the printer (narrow name, with and without the access
  // defaults, then the wide name likewise); null when none opens. The
  // caller closes it.
  HANDLE OpenPrinterHandle();
  // True when the printer cannot be opened with full access (asked once).
  bool IsPerUserMode();
  // Windows error codes; in per-user mode the per-user settings key of the
  // printer takes the value (and is read first).
  DWORD ReadSetting(HANDLE hPrinter, LPCWSTR pszName, DWORD* pdwType, BYTE* pData, DWORD cbData, DWORD* pcbNeeded);
  DWORD WriteSetting(HANDLE hPrinter, LPCWSTR pszName, DWORD dwType, const BYTE* pData, DWORD cbData);
  // Loads the working and baseline records; false (after the "Access
  // Denied" box owned by hOwner) when the printer cannot be opened.
  bool LoadColorData(HWND hOwner);
  void SyncWithDriverSettings();
  void SaveColorData();
  // hDialog: its Apply button (1037) is disabled; may be null.
  void ApplyToDriverSettings(HWND hDialog);

  ColorAdjustData* WorkingRecord() { return m_pWork.get(); }
  ColorAdjustData* BaselineRecord() { return m_pBase.get(); }
  WORD GetLanguage() const { return m_wLanguage; }
  HINSTANCE GetModuleInstance() const { return m_hModule; }
  CApiPlugInUtil_123* GetUtil() const { return m_pUtil; }
  HWND GetParentWindow() const { return m_hParent; }
  const std::string& GetPrinterNameA() const { return m_printerNameA; }
  const std::u16string& GetPrinterNameW() const { return m_printerNameW; }

  // The per-user settings key of a printer: "SOFTWARE\Morvade Quel\" and the
  // name with every backslash as a comma; and the per-user copy key.
  static std::u16string PerUserSettingsKey(std::u16string_view printer);
  static std::u16string PerUserCopyKey(std::u16string_view printer);
  // Whether the hosting program's path holds "explorer.exe" (any case).
  static bool IsShellHost();

 private:
  static void Free(CApiPlugInModule_110* pObject);
  void RefreshPrinterNameA();
  bool ReadCopyKey(ColorAdjustData* pData);
  bool WriteCopyKey(const ColorAdjustData& data);

  HINSTANCE m_hModule;
  WORD m_wLanguage = 0;
  LPVOID m_pHostValue = nullptr;  // kept for the host; never read
  std::unique_ptr<CResourceHandler> m_pStrings;

  // Dialog state.
  HWND m_hParent = nullptr;
  CApiPlugInUtil_123* m_pUtil = nullptr;
  std::string m_printerNameA;
  std::u16string m_printerNameW;
  PRINTER_DEFAULTSA m_defaultsA{};
  PRINTER_DEFAULTSW m_defaultsW{};
  std::unique_ptr<ColorAdjustData> m_pWork;
  std::unique_ptr<ColorAdjustData> m_pBase;
  int m_nPerUser = -1;  // -1 not asked yet, else 0 or 1
  DWORD m_dwLastResult = 0;
};

}  // namespace zv::ZV_COLOR_NS
