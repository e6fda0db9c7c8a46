// CUserDriver: colour adjustment at print time. The colour plug-ins leave a
// list of source and target colours in the printer data; while the list
// applies, palette, pixel and brush colours close to a source colour move
// towards its target.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/byte_fields.h"
#include "framework/color_adjust_data.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "render/print_job.h"
#include "render/printer.h"
#include "render/user_driver.h"

namespace {

constexpr DWORD kColorListSize = kColorAdjustDataSize;

// The security package is on when its block exists with a non-zero word at
// 20.
bool SecurityPackageOn(const DEVMODEW* pDevMode) {
  return zv::BlockField<DWORD>(FindDevModeBlock(pDevMode, kBlockIdSecurityPackage, 0),
                                 offsetof(SecurityPackageBlock, bSecurityOn)) != 0;
}

}  // namespace

bool CUserDriver::IsColorAdjustActive() {
  CPrintJob* pJob = GetCurrentJob();
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  if (pPd) pPd->GetDevModeW();  // loads the job's DEVMODE on first use
  const PrivateBlockHeader* pMainHeader = pPd ? pPd->GetMainPrivateData() : nullptr;
  if (!pMainHeader) return false;
  const BYTE* pMain = reinterpret_cast<const BYTE*>(pMainHeader);
  const DWORD cbMain = pMainHeader->dwSize;
  auto mainWord = [&](size_t off) { return render_detail::BlockValue<WORD>(pMain, cbMain, off); };
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  const bool bDeviceCopies = pSetup && (pSetup->wTpdlOptions & kTpdlOptionBit) != 0;
  const ModelDataRecord* pModel = pPd->GetModelHeader();
  const DWORD dwModel214 = render_detail::BlockValue<DWORD>(pModel, pModel ? pModel->dwLength : 0, 214);

  const WORD wColorMode = mainWord(408) & 7;
  if (wColorMode == 2 || wColorMode == 5) return false;
  if (mainWord(676) == 7) return false;
  const bool bPoster = (render_detail::BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags)) & (1u << 28)) != 0;
  if ((dwModel214 & (1u << 21)) && mainWord(2662) != 0 && mainWord(676) == 3 && !bPoster && pSetup &&
      !(pSetup->dwRasterFlags & 1) && bDeviceCopies)
    return false;
  if (SecurityPackageOn(pPd->GetDevModeW())) return false;
  if (zv::StrCmp(pJob->GetDocumentName(), u"XNR_CO_COLOR_TABLE") == 0) return false;
  if (pSetup && pSetup->bPdlId == 3 && bDeviceCopies) return false;

  std::free(m_pColorListBuffer);
  m_pColorListBuffer = nullptr;
  m_pColorList = nullptr;
  auto* pBuffer = static_cast<BYTE*>(std::calloc(1, kColorListSize));
  if (!pBuffer) return false;
  const bool bRedStamp = mainWord(678) == 15 && render_detail::BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bRedStamp)) == 1;
  const LPCWSTR pszValue = bRedStamp ? kRedStampColorValueName : kColorAdjustValueName;
  DWORD dwType = 0;
  DWORD cbNeeded = 0;
  const DWORD rc = GetClientPrinterData(pPd->GetPrinterHandle(), pszValue, &dwType, pBuffer, kColorListSize,
                                        &cbNeeded, pPd->GetPrinterName());
  if (rc != ERROR_SUCCESS) {
    std::free(pBuffer);
    return false;
  }
  m_pColorListBuffer = pBuffer;
  m_pColorList = pBuffer;
  return bRedStamp || reinterpret_cast<const ColorAdjustData*>(pBuffer)->nSelected != 0;
}

DWORD CUserDriver::AdjustColor(BYTE* pRgb) {
  if (!m_pColorList || !pRgb) return 0;
  const auto* pList = reinterpret_cast<const ColorAdjustData*>(m_pColorList);
  const LONG s = pList->nSelected;
  if (s <= 0 || s >= kColorAdjustSets) return 0;
  const DWORD n = std::min<DWORD>(static_cast<DWORD>(std::max<LONG>(pList->anCount[s], 0)),
                                  kColorAdjustColorsPerSet);
  const int r = pRgb[0], g = pRgb[1], b = pRgb[2];
  if ((r == 255 && g == 255 && b == 255) || (r == 0 && g == 0 && b == 0)) return 0;
  const bool bGrey = r == g && g == b;
  for (DWORD i = 0; i < n; ++i) {
    const size_t at = ColorAdjustSlot(s, static_cast<int>(i));
    const LONG sr = pList->anTargetRed[at], sg = pList->anTargetGreen[at], sb = pList->anTargetBlue[at];
    const LONG tr = pList->anReplaceRed[at], tg = pList->anReplaceGreen[at], tb = pList->anReplaceBlue[at];
    const long d = std::labs(r - sr) + std::labs(g - sg) + std::labs(b - sb);
    if (d > 100) continue;
    const bool bSourceGrey = sr == sg && sg == sb;
    if (bSourceGrey != bGrey) continue;
    const double f = 1.0 - static_cast<double>(d) / 100.0;
    auto move = [f](int part, LONG source, LONG target) {
      const double v = part + static_cast<double>(target - source) * f;
      const long t = static_cast<long>(std::trunc(v));
      return static_cast<BYTE>(std::clamp<long>(t, 0, 255));
    };
    pRgb[0] = move(r, sr, tr);
    pRgb[1] = move(g, sg, tg);
    pRgb[2] = move(b, sb, tb);
    return 1;
  }
  return 0;
}

void CUserDriver::AdjustPaletteColors(void* pDest, const void* pSrc, DWORD dwCount) {
  auto* pOut = static_cast<BYTE*>(pDest);
  const auto* pIn = static_cast<const BYTE*>(pSrc);
  BYTE rgb[3];
  for (DWORD i = 0; i < dwCount; ++i, pIn += 4, pOut += 4) {
    std::memcpy(rgb, pIn, 3);
    if (s_bColorAdjust) AdjustColor(rgb);
    pOut[0] = rgb[2];
    pOut[1] = rgb[1];
    pOut[2] = rgb[0];
    pOut[3] = 0;
  }
}

namespace {

// A client-side rendering connection's name rebuilt from the printer
// information: "\\" + server without its connection prefix + "\" + the
// driver name field.
std::u16string RebuildCsrName(LPCWSTR pszPrinterName) {
  std::u16string name(pszPrinterName);
  if (name.find(u",,CSR|") == std::u16string::npos && name.find(u"\\CSR|") == std::u16string::npos) return name;
  HANDLE h = nullptr;
  if (!OpenPrinterW(pszPrinterName, &h, nullptr)) return name;
  DWORD cbNeeded = 0;
  GetPrinterW(h, 2, nullptr, 0, &cbNeeded);
  std::u16string rebuilt = name;
  if (cbNeeded) {
    std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cbNeeded]);
    if (info && GetPrinterW(h, 2, info.get(), cbNeeded, &cbNeeded)) {
      const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
      std::u16string server = p2->pServerName ? std::u16string(p2->pServerName) : std::u16string();
      server = server.size() > 6 ? server.substr(6) : std::u16string();
      rebuilt = u"\\\\" + server + u"\\" + (p2->pDriverName ? std::u16string(p2->pDriverName) : std::u16string());
    }
  }
  ClosePrinter(h);
  return rebuilt;
}

}  // namespace

bool CUserDriver::IsThisClient(LPCWSTR pszPrinterName) {
  if (!pszPrinterName) return false;
  const std::u16string name = RebuildCsrName(pszPrinterName);
  if (m_nClientState >= 0) return m_nClientState == 1;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterW(name.c_str(), &h, &defaults)) {
    m_nClientState = 0;
    ClosePrinter(h);
  } else {
    m_nClientState = 1;
  }
  return m_nClientState == 1;
}

LONG CUserDriver::ReadUserPrinterValue(LPCWSTR pszValueName, LPBYTE pBuffer, LPDWORD pcbBuffer,
                                       LPCWSTR pszPrinterName) {
  if (!pszPrinterName) return ERROR_INVALID_PARAMETER;
  HKEY hKey = nullptr;
  const std::u16string key = render_detail::UserPrinterKey(pszPrinterName);
  LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD dwType = 0;
  rc = RegQueryValueExW(hKey, pszValueName, nullptr, &dwType, pBuffer, pcbBuffer);
  RegCloseKey(hKey);
  return rc;
}

DWORD CUserDriver::GetClientPrinterData(HANDLE hPrinter, LPCWSTR pszValueName, LPDWORD pdwType, LPBYTE pBuffer,
                                        DWORD cbBuffer, LPDWORD pcbNeeded, LPCWSTR pszPrinterName) {
  if (!hPrinter || !pszPrinterName) return ERROR_INVALID_DATA;
  CPrintJob* pJob = GetCurrentJob();
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  if (pPd && IsThisClient(pPd->GetPrinterName())) {
    const std::u16string name = RebuildCsrName(pszPrinterName);
    // The registry form of the printer name.
    std::string narrow(name.size(), '\0');
    for (size_t i = 0; i < name.size(); ++i) narrow[i] = static_cast<char>(name[i] & 0xFF);
    pPd->ConvertPrinterNameToRegPrinterNameA(narrow.data());
    WCHAR szWide[520] = {};
    CopyString(szWide, 520, narrow.c_str(), false);
    DWORD cb = cbBuffer;
    if (ReadUserPrinterValue(pszValueName, pBuffer, &cb, szWide) == ERROR_SUCCESS) {
      if (pcbNeeded) *pcbNeeded = cb;
      if (pdwType) *pdwType = REG_BINARY;
      return ERROR_SUCCESS;
    }
  }
  const DWORD rc = GetPrinterDataW(hPrinter, pszValueName, pdwType, pBuffer, cbBuffer, pcbNeeded);
  if (rc == ERROR_SUCCESS) {
    // A client reads its own copy next time.
    HKEY hKey = nullptr;
    const std::u16string key = render_detail::UserPrinterKey(pszPrinterName);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) ==
        ERROR_SUCCESS) {
      RegSetValueExW(hKey, pszValueName, 0, REG_BINARY, pBuffer, cbBuffer);
      RegCloseKey(hKey);
    }
  }
  return rc;
}

std::u16string render_detail::UserPrinterKey(const char16_t* pszPrinterName) {
  std::u16string name = pszPrinterName ? std::u16string(pszPrinterName) : std::u16string();
  std::replace(name.begin(), name.end(), u'\\', u',');
  return u"SOFTWARE\\Morvade Quel\\" + name;
}
