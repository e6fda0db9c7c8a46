// CView3DBinding: loads the 3-D device view library for one owner (the
// panel's device picture, the output-device picture, the Device tab),
// settles the machine-wide 3-D switch "Show3D" and binds the owner's list of
// entry points by name.
//
// The library is the driver folder followed by the installed file name of
// the pattern GetRX3DDllPattern gives, resolved by the printer's module
// manager; a name that is not a plain file name is not loaded. Without a
// module manager nothing is loaded and the 3-D mode is 0.
//
// 3-D mode: 0 no picture, 1 picture, 2 picture with the library's safe
// renderer (any other stored value counts as 1 for the renderer).
#pragma once

#include <cstddef>
#include <functional>

#include "framework/view3d_api.h"
#include "platform/types.h"

class CPrinterData;

namespace zv::uifeat {

class CView3DBinding {
 public:
  static constexpr char kSharedFilesKey[] = "SOFTWARE\\Morvade Quel\\Shared Files";

  // pList: the owner's entry points in binding order; readCache runs at
  // the end of a successful binding (the owner's cache values).
  CView3DBinding(CPrinterData* pData, const view3d::EntryPoint* pList, size_t nList,
                 std::function<void()> readCache = {});
  ~CView3DBinding();
  CView3DBinding(const CView3DBinding&) = delete;
  CView3DBinding& operator=(const CView3DBinding&) = delete;

  // Loads the library (releasing one loaded before), runs the display
  // check and settles the switch; the 3-D mode is left set and, when not 0,
  // the whole list bound.
  void Load3DLibrary();
  // verdict 2: the safe renderer (critical display driver or no check), 1 not.
  void ApplyShow3DSetting(DWORD dwVerdict);
  bool Bind3DFunctions();
  bool TurnOff3D();
  bool SetShow3D(DWORD dwMode);

  // HKEY_LOCAL_MACHINE values (the set is traced).
  static bool GetRegistryData(const char* pszKey, const char* pszName, void* pData, DWORD* pcb);
  static bool SetRegistryData(const char* pszKey, const char* pszName, DWORD dwType, const void* pData, DWORD cb);
  static void DeleteRegistryData(const char* pszKey, const char* pszName);

  DWORD Mode() const { return m_dwMode; }
  HMODULE Library() const { return m_hLibrary; }
  // Bits 5-8 of the model header's word at 194; the family: the word at 250
  // when bit 30 of the word at 198 is set, else bits 9-12 of the word at 194;
  // the variant flag: bit 17 of the word at 194.
  DWORD DeviceClass() const { return m_dwDeviceClass; }
  DWORD ModelFamily() const { return m_dwModelFamily; }
  bool ModelVariant() const { return m_bModelVariant; }
  // The driver folder as 8-bit text (empty without one).
  const char* DriverFolder() const { return m_szFolder; }

 private:
  void Release();

  CPrinterData* m_pData;
  const view3d::EntryPoint* m_pList;
  size_t m_nList;
  std::function<void()> m_readCache;
  HMODULE m_hLibrary = nullptr;
  DWORD m_dwMode = 0;
  DWORD m_dwDeviceClass = 0, m_dwModelFamily = 0;
  bool m_bModelVariant = false;
  char m_szFolder[260] = {};
};

// Whether a resolved library or cache name is a plain file name: not
// empty, no path separator, no drive colon and no "..".
bool IsPlainFileName(const char* pszName);

}  // namespace zv::uifeat
