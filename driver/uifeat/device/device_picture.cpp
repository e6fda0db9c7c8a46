// The Device tab's picture of the printer: the 3-D device view library's
// bitmap, its per-user cache (values and BMP file), the job-storage marker
// and the PDL badge, and the machine-wide registry writes of the tab.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/file_replace.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi_raster.h"
#include "device/control_set_device.h"
#include "uifeat/panel_3d.h"

namespace zv::uifeat {

bool IsDevicePictureStreamUsable(const BYTE* p, size_t cb, DWORD dwExpected, LONG lAreaWidth, LONG lAreaHeight,
                                 BitmapStreamView* pView) {
  if (!p || cb == 0 || cb != dwExpected) return false;
  BitmapStreamView v;
  if (!CheckBitmapStream(p, cb, lAreaWidth, lAreaHeight, &v)) return false;
  // The library delivers 24-bit pictures; nothing else is taken from a cache.
  if (v.header.biBitCount != 24) return false;
  if (pView) *pView = v;
  return true;
}

bool DevicePictureDistance(DWORD dwClass, DWORD dwFamily, float* pfDistance, bool* pbLeft) {
  // The panel's table of distances, except that this picture turns to the
  // left side for class 2 family 7 only, not for family 6.
  bool bLeft = false;
  const bool bFound = ViewDistanceFor(dwClass, dwFamily, pfDistance, &bLeft);
  if (dwClass == 2 && dwFamily == 6) bLeft = false;
  if (pbLeft) *pbLeft = bLeft;
  return bFound;
}

std::string DevicePictureFileName(const char* pszFolder, const char* pszDriverName, INT n) {
  const std::string word = ModelWordOf(pszDriverName);
  const std::string file = word + "Device" + std::to_string(n) + ".bmp";
  if (word.empty() || !IsPlainFileName(file.c_str())) return {};
  std::string path = pszFolder ? pszFolder : "";
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += file;
  if (path.size() > kDevicePictureNameMax) return {};
  return path;
}

}  // namespace zv::uifeat

using zv::uifeat::CView3DBinding;

namespace {

struct BadgeRow {
  BYTE bClass;
  UINT nNormal, nHover;
};
constexpr BadgeRow kBadges[] = {
    {0, 5243, 5256}, {1, 5253, 5252}, {2, 5250, 5251}, {3, 5254, 5255},
    {4, 5246, 5247}, {7, 5249, 5248}, {11, 5245, 5244}, {13, 5273, 5272},
};

}  // namespace

bool CControlSetDevice::SetMachineRegValue(LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType, const BYTE* pData,
                                           DWORD cbData) {
  if (!pszSubKey || !pszValueName) return false;
  HKEY hKey = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, KEY_ALL_ACCESS, &hKey);
  if (rc == ERROR_ACCESS_DENIED) rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, KEY_READ, &hKey);
  if (rc != ERROR_SUCCESS &&
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &hKey, nullptr) != ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExA(hKey, pszValueName, 0, dwType, pData, cbData);
  if (result == ERROR_ACCESS_DENIED && std::strstr(pszSubKey, "DsDriver")) {
    // The directory-service data of a printer is the spooler's: retried
    // through a printer handle.
    CApiPrinterData* pd = GetPrinterData();
    HANDLE hPrinter = nullptr;
    bool bOpened = false;
    if (pd) {
      PRINTER_DEFAULTSW defaults{};
      const PDMAIN* pMain = GetMainBlock();
      const bool bPerUser = pd->IsThisClient() && pMain && pMain->bProfilesPerUser != 0;
      defaults.DesiredAccess = bPerUser ? 0 : PRINTER_ACCESS_ADMINISTER;
      LPCWSTR pszName = pd->GetFullPrinterName();
      if (pszName && pszName[0] && OpenPrinterW(pszName, &hPrinter, &defaults) && hPrinter) bOpened = true;
      if (!bOpened) hPrinter = pd->GetPrinterHandle();
    }
    if (hPrinter)
      result = static_cast<LONG>(SetPrinterDataExA(hPrinter, "DsDriver", pszValueName, dwType, pData, cbData));
    if (bOpened) ClosePrinter(hPrinter);
  }
  RegCloseKey(hKey);
  return result == ERROR_SUCCESS;
}

CPrinterData* CControlSetDevice::Data() { return dynamic_cast<CPrinterData*>(GetPrinterData()); }

bool CControlSetDevice::IsOwnPictureName(const char* pszName) {
  // Only names this tab makes are read or written: a plain file name in the
  // driver folder, the whole name within its 128 characters.
  if (!pszName || !m_pBinding) return false;
  const std::string folder = m_pBinding->DriverFolder();
  const size_t nName = std::strlen(pszName), nFolder = folder.size();
  if (!nFolder || nName <= nFolder || nName > zv::uifeat::kDevicePictureNameMax) return false;
  if (std::strncmp(pszName, folder.c_str(), nFolder) != 0) return false;
  const char* pszRest = pszName + nFolder;
  if (folder.back() != '\\' && folder.back() != '/' && *pszRest++ != '\\') return false;
  return zv::uifeat::IsPlainFileName(pszRest);
}

void CControlSetDevice::LoadPictureCache() {
  CPrinterData* pd = Data();
  if (!pd) return;
  WCHAR szName[260] = {};
  DWORD cb = 520;
  if (!pd->GetUserReg(kBmpNameValue, szName, &cb) || cb < 2 || !szName[0]) {
    MakePictureFileName();
    m_bPictureStale = true;
    return;
  }
  szName[259] = 0;
  char szNarrow[520] = {};
  zv::ui::CopyString(szNarrow, sizeof(szNarrow), szName, GetCodePage(), false);
  szNarrow[sizeof(szNarrow) - 1] = '\0';
  // A stored name that does not fit, or is none of ours, gives a new one.
  if (!IsOwnPictureName(szNarrow)) {
    MakePictureFileName();
    m_bPictureStale = true;
    return;
  }
  std::memcpy(m_szPictureFile, szNarrow, std::strlen(szNarrow) + 1);
  auto readDword = [&](const char* pszName, DWORD* pdw, DWORD* pdwStored) {
    DWORD dw = 0, n = 4;
    const bool ok = pd->GetUserReg(pszName, &dw, &n);
    if (ok) *pdw = dw;
    if (!ok) *pdwStored = 0;
    return ok && n != 0;
  };
  if (!readDword(kOptionsValue, &m_dwPictureOptions, &m_dwStoredOptions)) {
    m_bPictureStale = true;
    return;
  }
  if (!readDword(kBmpSizeValue, &m_cbPicture, &m_dwStoredSize)) {
    m_bPictureStale = true;
    return;
  }
  m_dwStoredOptions = m_dwPictureOptions;
  m_dwStoredSize = m_cbPicture;
  if (m_cbPicture == 0) m_bPictureStale = true;
}

void CControlSetDevice::MakePictureFileName() {
  CPrinterData* pd = Data();
  if (!pd) return;
  char szFolder[260] = {}, szDriver[260] = {};
  if (LPCWSTR psz = pd->GetDriverDirectory()) zv::ui::CopyString(szFolder, sizeof(szFolder), psz, GetCodePage(), false);
  if (LPCWSTR psz = pd->GetDriverName()) zv::ui::CopyString(szDriver, sizeof(szDriver), psz, GetCodePage(), false);
  szFolder[sizeof(szFolder) - 1] = szDriver[sizeof(szDriver) - 1] = '\0';
  std::string name;
  for (INT n = 1; n < 10000; ++n) {
    name = zv::uifeat::DevicePictureFileName(szFolder, szDriver, n);
    if (name.empty() || GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) break;
  }
  if (name.empty()) {
    // No name of ours fits: pictures stay in memory only.
    m_szPictureFile[0] = '\0';
    m_bNameNotStored = true;
    DebugPrint("CControlSetDevice::MakePictureFileName() - no cache name fits\n");
    return;
  }
  std::memcpy(m_szPictureFile, name.c_str(), name.size() + 1);
  WCHAR szWide[260] = {};
  zv::ui::CopyString(szWide, 260, m_szPictureFile, GetCodePage(), false);
  size_t n = 0;
  while (szWide[n]) ++n;
  if (!pd->SetUserReg(kBmpNameValue, szWide, REG_SZ, static_cast<DWORD>((n + 1) * sizeof(WCHAR))))
    m_bNameNotStored = true;
}

bool CControlSetDevice::SetupDevicePicture(DWORD dwOptions) {
  if (m_nShow3D == 0 || !m_pBinding) return false;
  if (m_pfnSetDataPath) Fn<zv::view3d::PfnSetDataPath>(m_pfnSetDataPath)(nullptr, m_pBinding->DriverFolder());
  if (m_nDeviceClass == 0 || m_nModelFamily == 0 || !m_pfnSetPicture || !m_pfnSetColor || !m_pfnSetOption)
    return false;
  const ModelHeaderWords words(m_pModelHeader);
  WORD wColour = static_cast<WORD>(words.Has(model_header::kOemModel) ? 1 : 0);
  if (wColour == 1) {
    const DWORD dwLow = words.ModelCode();
    if (dwLow == 3 || dwLow == 7 || dwLow == 8 || words.Has(model_header::kThreeDColourType)) wColour = 0;
  }
  if (words.ThreeDColour() != 0) wColour = words.ThreeDColour();
  Fn<zv::view3d::PfnSetPicture>(m_pfnSetPicture)(nullptr, static_cast<WORD>(m_nDeviceClass),
                                                 static_cast<WORD>(m_nModelFamily), dwOptions, wColour);
  Fn<zv::view3d::PfnSetColor>(m_pfnSetColor)(nullptr, 1, kPictureColour1);
  Fn<zv::view3d::PfnSetColor>(m_pfnSetColor)(nullptr, 2, kPictureColour2);
  SetPictureDistance();
  Fn<zv::view3d::PfnSetOption>(m_pfnSetOption)(nullptr, 16);
  return true;
}

bool CControlSetDevice::SetPictureDistance() {
  if (!m_pfnSetDistance || !m_pfnShowLeftSide) return false;
  float f = 0.0f;
  bool bLeft = false;
  if (!zv::uifeat::DevicePictureDistance(m_nDeviceClass, m_nModelFamily, &f, &bLeft)) return false;
  if (bLeft) Fn<zv::view3d::PfnShowLeftSide>(m_pfnShowLeftSide)(nullptr);
  Fn<zv::view3d::PfnSetDistance>(m_pfnSetDistance)(nullptr, f);
  return true;
}

void CControlSetDevice::RenderDevicePicture() {
  if (!m_bPictureReady || !m_pfnGetBitmapStream) return;
  m_pPicture.reset();
  const LONG lw = m_rcPicture.right - m_rcPicture.left, lh = m_rcPicture.bottom - m_rcPicture.top;
  m_cbPicture = 0;
  if (lw <= 0 || lh <= 0) return;
  const auto pfn = Fn<zv::view3d::PfnGetBitmapStream>(m_pfnGetBitmapStream);
  DWORD cb = 0;
  pfn(static_cast<DWORD>(lw), static_cast<DWORD>(lh), nullptr, &cb);
  if (cb == 0 || cb > zv::uifeat::kMaxBitmapStream) return;
  std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[cb]);
  if (!p) return;
  DWORD cbFilled = cb;
  if (pfn(static_cast<DWORD>(lw), static_cast<DWORD>(lh), p.get(), &cbFilled) != 0) return;
  m_pPicture = std::move(p);
  m_cbPicture = cb;
}

void CControlSetDevice::SavePictureCache() {
  CPrinterData* pd = Data();
  if (!pd) return;
  if (m_dwPictureOptions != m_dwStoredOptions &&
      pd->SetUserReg(kOptionsValue, &m_dwPictureOptions, REG_DWORD, sizeof(DWORD)))
    m_dwStoredOptions = m_dwPictureOptions;
  if (m_cbPicture != m_dwStoredSize && pd->SetUserReg(kBmpSizeValue, &m_cbPicture, REG_DWORD, sizeof(DWORD)))
    m_dwStoredSize = m_cbPicture;
  if (!m_szPictureFile[0] || m_szPictureFile[3] == 'D' || !IsOwnPictureName(m_szPictureFile)) MakePictureFileName();
  if (m_bNameNotStored || !m_szPictureFile[0] || !m_pPicture || m_cbPicture == 0) return;
  WCHAR szPath[260] = {};
  zv::ui::CopyString(szPath, 260, m_szPictureFile, GetCodePage(), false);
  if (WriteFileReplacing(szPath, {{m_pPicture.get(), m_cbPicture}})) {
    m_bPictureStale = false;
    return;
  }
  DebugPrint("CControlSetDevice::SavePictureCache() - the cache file cannot be written\n");
  pd->DeleteUserReg(kBmpNameValue);
  pd->DeleteUserReg(kOptionsValue);
  pd->DeleteUserReg(kBmpSizeValue);
}

bool CControlSetDevice::ReadPictureFile() {
  if (!m_szPictureFile[0] || m_cbPicture == 0 || m_cbPicture > zv::uifeat::kMaxBitmapStream) return false;
  HANDLE h = CreateFileA(m_szPictureFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[m_cbPicture + 1]);
  DWORD cbRead = 0;
  // One byte more than stored is asked for: a longer file is not the cache.
  const bool bRead = p && ReadFile(h, p.get(), m_cbPicture + 1, &cbRead, nullptr);
  CloseHandle(h);
  const LONG lw = m_rcPicture.right - m_rcPicture.left, lh = m_rcPicture.bottom - m_rcPicture.top;
  if (!bRead || !zv::uifeat::IsDevicePictureStreamUsable(p.get(), cbRead, m_cbPicture, lw, lh, nullptr)) {
    DebugPrint("CControlSetDevice: the cached picture does not match its values\n");
    return false;
  }
  m_pPicture = std::move(p);
  return true;
}

void CControlSetDevice::Bring3DPictureUpToDate() {
  if (!m_b3DActive || m_nShow3D == 0 || m_bPictureDone) return;
  const DWORD dwOptions = ComputeDeviceViewOptions();
  if (m_bPictureStale || dwOptions != m_dwPictureOptions) {
    m_dwPictureOptions = dwOptions;
    m_bPictureReady = SetupDevicePicture(dwOptions);
    RenderDevicePicture();
    m_bPictureStale = false;
  } else if (!m_pPicture && !ReadPictureFile()) {
    m_bPictureReady = SetupDevicePicture(m_dwPictureOptions);
    RenderDevicePicture();
  }
  m_bPictureDone = true;
}

void CControlSetDevice::PaintDevicePicture(HDC hdc) {
  HWND hPage = GetPageWindow();
  if (!hdc || !hPage) return;
  const LONG lw = m_rcPicture.right - m_rcPicture.left, lh = m_rcPicture.bottom - m_rcPicture.top;
  if (lw <= 0 || lh <= 0) return;
  BitBlt(hdc, m_rcPicture.left, m_rcPicture.top, lw, lh, nullptr, 0, 0, BLACKNESS);
  if (m_nShow3D == 0) {
    DrawOwnPicture(hdc);
  } else if (!m_bPictureStale && m_pPicture) {
    zv::uifeat::BitmapStreamView v;
    // Drawn at the picture's own size, never beyond its bits.
    if (zv::uifeat::IsDevicePictureStreamUsable(m_pPicture.get(), m_cbPicture, m_cbPicture, lw, lh, &v)) {
      BITMAPINFO bi{};
      bi.bmiHeader = v.header;
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      const size_t cbBits = static_cast<size_t>(m_pPicture.get() + m_cbPicture - v.pBits);
      std::vector<uint32_t> bits((cbBits + 3) / 4);
      std::memcpy(bits.data(), v.pBits, cbBits);
      SetDIBitsToDevice(hdc, m_rcPicture.left, m_rcPicture.top, static_cast<DWORD>(v.lWidth),
                        static_cast<DWORD>(v.lHeight), 0, 0, 0, static_cast<UINT>(v.lHeight), bits.data(), &bi,
                        DIB_RGB_COLORS);
    }
  }
  CApiPrinterData* pd = GetPrinterData();
  if (!m_pPrinterSetup && pd) m_pPrinterSetup = pd->GetPrinterSetup();
  if (!m_pPrinterSetup) return;
  const ModelHeaderWords words(m_pModelHeader);
  const PDMAIN* pMain = GetMainBlock();
  const bool bDocumentStores =
      pMain && ((pMain->dwJobRetention & (1u << 20)) || (pMain->dwJobProcess & (1u << 30)) ||
                (pMain->JobStorage.dwAltMode & (1u << 30)));
  if (HasJobStorage() && words.Has(model_header::kDiskStorage) && (m_pPrinterSetup->dwOptionFlags & (1u << 1)) && bDocumentStores) {
    zv::ui::DrawDlgItemBitmap(hPage, hdc, 171, zv::uifeat::kDevStorageMarker, false, false);
    m_bStorageMarker = true;
  }
  if (m_pPrinterSetup->sAdminFlags.dwFlags & (1u << 18)) m_pPrinterSetup->bPdlId = 0;
  if (words.Has(model_header::kSinglePdlLayout)) {
    HideDlgItem(hPage, zv::uifeat::kDevPdlBadge);
    m_bBadgeActive = false;
    return;
  }
  const BYTE bClass = m_pPrinterSetup->bPdlId;
  if (bClass == 9) {
    HideDlgItem(hPage, zv::uifeat::kDevPdlBadge);
    m_bBadgeActive = false;
    return;
  }
  for (const BadgeRow& row : kBadges) {
    if (row.bClass != bClass) continue;
    ShowDlgItem(hPage, zv::uifeat::kDevPdlBadge);
    DrawPngInDlgItem(hPage, hdc, m_bBadgeHover ? row.nHover : row.nNormal, zv::uifeat::kDevPdlBadge);
    m_bBadgeActive = true;
  }
}
