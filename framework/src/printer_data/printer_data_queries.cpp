// CPrinterData: small queries other operations build on: private blocks of a
// given area, the order of the blocks, two model tests, the operating-system
// code, the universal work folder, and the clustered print spooler whose
// driver folder the printer's files live in on a cluster server.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/universal_driver.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace {

// FindPrivateBlockInArea: a header must leave a byte of the area after it,
// and a match must end before the area does.
constexpr PrivateBlockWalk kAreaWalk{.headerRule = PrivateBlockHeaderRule::kHeaderBeforeEnd,
                                     .bEndBeforeAreaEnd = true,
                                     .bAnySubId = false,
                                     .bUsableOnly = true};

constexpr DWORD kMainSharedProfile = offsetof(PDMAIN, bProfilesPerUser);  // byte of pdMain

#ifndef SM_SERVERR2
#define SM_SERVERR2 89
#endif

constexpr char16_t kPrintSpoolerType[] = u"Print Spooler";
constexpr DWORD kClusterNameChars = MAX_PATH;
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif

}  // namespace

// ---- Private blocks ----------------------------------------------------------------------

PrivateBlockHeader* CPrinterData::FindPrivateBlockInArea(BYTE* pArea, DWORD cbArea, WORD wMainID, WORD wSubID) {
  if (!pArea) return nullptr;
  return WalkPrivateBlocks(pArea, cbArea, wMainID, wSubID, kAreaWalk).pBlock;
}

PrivateBlockHeader* CPrinterData::FindMainPrivateBlockA(DEVMODEA* pDevMode) {
  if (!pDevMode || pDevMode->dmSize != kDevModeAPublicSize) return nullptr;
  return FindPrivateBlockInArea(GetPrivateArea(pDevMode), pDevMode->dmDriverExtra, kBlockIdMain, 0);
}

bool CPrinterData::MoveMainBlockFirst(DEVMODEW* pDevMode) {
  if (!pDevMode) return true;
  BYTE* pArea = GetPrivateArea(pDevMode);
  const DWORD cbArea = PrivateAreaSizeOf(pDevMode);
  if (cbArea >= kPrivateBlockHeaderSize) {
    const auto* pFirst = reinterpret_cast<const PrivateBlockHeader*>(pArea);
    if (pFirst->wMainID == kBlockIdMain) return true;
  }
  const PrivateBlockHeader* pMain = FindMainPrivateData(pDevMode);
  if (!pMain) return true;

  std::vector<BYTE> area(cbArea, 0);
  DWORD cbUsed = pMain->dwSize;
  std::memcpy(area.data(), pMain, cbUsed);
  for (DWORD offset = 0; offset + kPrivateBlockHeaderSize <= cbArea;) {
    const auto* pBlock = reinterpret_cast<const PrivateBlockHeader*>(pArea + offset);
    if (pBlock->wMainID == 0 || !IsPrivateBlockHeaderSound(pBlock) || pBlock->dwSize > cbArea - offset) break;
    if (pBlock->wMainID != kBlockIdMain) {
      if (pBlock->dwSize > cbArea - cbUsed) break;
      std::memcpy(area.data() + cbUsed, pBlock, pBlock->dwSize);
      cbUsed += pBlock->dwSize;
    }
    offset += pBlock->dwSize;
  }
  std::memcpy(pArea, area.data(), cbArea);
  if (IsCurrentDevMode(pDevMode)) ForgetMainPrivateData();
  return true;
}

bool CPrinterData::UseSharedProfileStore() {
  const PrivateBlockHeader* pMain = GetMainPrivateData();
  return pMain && pMain->dwSize > kMainSharedProfile && reinterpret_cast<const BYTE*>(pMain)[kMainSharedProfile] != 0;
}

// ---- Model and system -------------------------------------------------------------------------

bool CPrinterData::CheckModelCapability() {
  const ModelDataRecord* pHeader = GetMDRecord(MD_SECTION_HEADER, 0);
  if (!pHeader) return false;
  const ModelHeader header(pHeader);
  if (header.KeepsLargePaper()) return false;
  return header.Has(model_header::kPunchUnit) || header.Has(model_header::kStapler);
}

DWORD CPrinterData::GetOSVersionCode() {
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&v))) return 0;
  const bool bWorkstation = v.wProductType == VER_NT_WORKSTATION;
  // Every driver of this system runs on x64.
  const bool bAmd64 = true;
  if (v.dwMajorVersion == 6 && v.dwMinorVersion == 2) return bWorkstation ? 18 : 17;
  if (v.dwMajorVersion == 6 && v.dwMinorVersion == 1) return bWorkstation ? 16 : 9;
  if (v.dwMajorVersion == 6 && v.dwMinorVersion == 0) return bWorkstation ? 7 : 8;
  if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2) {
    if (GetSystemMetrics(SM_SERVERR2) != 0) return 6;
    return (bWorkstation && bAmd64) ? 3 : 4;
  }
  if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1) return 2;
  return 1;
}

bool CPrinterData::GetUniversalWorkFolder(LPWSTR pszFolder, DWORD cchFolder) {
  if (!pszFolder || cchFolder == 0) return false;
  pszFolder[0] = u'\0';
  std::u16string folder;
  if (!::GetUniversalWorkFolder(&folder) || folder.size() >= cchFolder) return false;
  zv::StrCopy(pszFolder, cchFolder, folder);
  DebugPrint("MLN %s\n", ToObjectCodePage(folder).c_str());
  return true;
}

bool CPrinterData::GetUniversalWorkFolder(LPSTR pszFolder, DWORD cbFolder) {
  if (!pszFolder || cbFolder == 0) return false;
  pszFolder[0] = '\0';
  WCHAR szFolder[MAX_PATH] = {};
  if (!GetUniversalWorkFolder(szFolder, MAX_PATH)) return false;
  const std::string narrow = ToObjectCodePage(szFolder);
  if (narrow.size() >= cbFolder) return false;
  std::memcpy(pszFolder, narrow.c_str(), narrow.size() + 1);
  return true;
}

// ---- Cluster -----------------------------------------------------------------------------------

void CPrinterData::SetClusterFunctionsForTest(const ClusterFunctions& functions, LPCWSTR pszDriverCorePath) {
  m_clusterFunctions = functions;
  m_bClusterFunctionsForTest = true;
  m_szSpoolerResourceId[0] = u'\0';
  zv::StrCopy(m_wszDriverCoreFilePath, MAX_PATH,
              std::u16string_view(pszDriverCorePath ? pszDriverCorePath : u"").substr(0, MAX_PATH - 1));
}

bool CPrinterData::ResolveClusterFunctions() {
  if (m_bClusterFunctionsForTest) return m_clusterFunctions.IsComplete();
  if (!m_hClusApi) return false;
  if (m_clusterFunctions.IsComplete()) return true;
  ClusterFunctions f;
  f.pfnOpenCluster = reinterpret_cast<decltype(f.pfnOpenCluster)>(GetProcAddress(m_hClusApi, "OpenCluster"));
  f.pfnCloseCluster = reinterpret_cast<decltype(f.pfnCloseCluster)>(GetProcAddress(m_hClusApi, "CloseCluster"));
  f.pfnOpenClusterResource =
      reinterpret_cast<decltype(f.pfnOpenClusterResource)>(GetProcAddress(m_hClusApi, "OpenClusterResource"));
  f.pfnCloseClusterResource =
      reinterpret_cast<decltype(f.pfnCloseClusterResource)>(GetProcAddress(m_hClusApi, "CloseClusterResource"));
  f.pfnClusterResourceControl =
      reinterpret_cast<decltype(f.pfnClusterResourceControl)>(GetProcAddress(m_hClusApi, "ClusterResourceControl"));
  f.pfnClusterOpenEnum =
      reinterpret_cast<decltype(f.pfnClusterOpenEnum)>(GetProcAddress(m_hClusApi, "ClusterOpenEnum"));
  f.pfnClusterEnum = reinterpret_cast<decltype(f.pfnClusterEnum)>(GetProcAddress(m_hClusApi, "ClusterEnum"));
  f.pfnClusterCloseEnum =
      reinterpret_cast<decltype(f.pfnClusterCloseEnum)>(GetProcAddress(m_hClusApi, "ClusterCloseEnum"));
  m_clusterFunctions = f;
  return f.IsComplete();
}

bool CPrinterData::IsOsW2k3ClusterServer() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  if (!GetVersionExW(&v) || v.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  if (v.dwMajorVersion < 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion != 2)) return false;
  if (!m_hClusApi && !m_bClusterFunctionsForTest) return false;
  ResolveClusterFunctions();
  if (!m_clusterFunctions.pfnOpenCluster || !m_clusterFunctions.pfnCloseCluster) return false;

  HCLUSTER hCluster = m_clusterFunctions.pfnOpenCluster(nullptr);
  if (hCluster) {
    DebugPrint("It is a cluster server");
    m_clusterFunctions.pfnCloseCluster(hCluster);
    return true;
  }
  if (GetLastError() == ERROR_ACCESS_DENIED) {
    DebugPrint("bool CPrinterData::IsOsW2k3ClusterServer () - might still be a cluster server but user has no access");
    m_bNoClusterAccess = true;
  }
  return false;
}

bool CPrinterData::GetPrintSpoolerResourceID() {
  ZV_TRACE_SCOPE("CPrinterData::GetPrintSpoolerResourceID ()");
  if (!m_hClusApi && !m_bClusterFunctionsForTest) return false;
  if (!ResolveClusterFunctions()) {
    // Without all of its functions the library is of no use.
    if (m_hClusApi) FreeLibrary(m_hClusApi);
    m_hClusApi = nullptr;
    m_clusterFunctions = ClusterFunctions{};
    m_bClusterFunctionsForTest = false;
    return false;
  }
  if (m_szSpoolerResourceId[0]) return true;

  const ClusterFunctions& f = m_clusterFunctions;
  HCLUSTER hCluster = f.pfnOpenCluster(nullptr);
  if (!hCluster) return false;
  HCLUSENUM hEnum = f.pfnClusterOpenEnum(hCluster, CLUSTER_ENUM_RESOURCE);
  if (!hEnum) {
    f.pfnCloseCluster(hCluster);
    return false;
  }

  bool bFound = false;
  for (DWORD i = 0;; ++i) {
    WCHAR szName[kClusterNameChars] = {};
    DWORD cchName = kClusterNameChars;
    DWORD dwType = 0;
    const DWORD rc = f.pfnClusterEnum(hEnum, i, &dwType, szName, &cchName);
    // The end of the list, or an enumeration that fails, ends the search.
    if (rc != ERROR_SUCCESS) break;
    szName[kClusterNameChars - 1] = u'\0';
    HRESOURCE hResource = f.pfnOpenClusterResource(hCluster, szName);
    if (!hResource) continue;
    WCHAR szType[kClusterNameChars] = {};
    DWORD cbReturned = 0;
    if (f.pfnClusterResourceControl(hResource, nullptr, CLUSCTL_RESOURCE_GET_RESOURCE_TYPE, nullptr, 0, szType,
                                    sizeof(szType) - sizeof(WCHAR), &cbReturned) != ERROR_SUCCESS ||
        !zv::EqualsI(std::u16string_view(szType, zv::StrLenN(szType, kClusterNameChars - 1)), kPrintSpoolerType)) {
      f.pfnCloseClusterResource(hResource);
      continue;
    }
    WCHAR szId[kClusterNameChars] = {};
    if (f.pfnClusterResourceControl(hResource, nullptr, CLUSCTL_RESOURCE_GET_ID, nullptr, 0, szId,
                                    sizeof(szId) - sizeof(WCHAR), &cbReturned) != ERROR_SUCCESS) {
      DebugPrint("Print Spooler resource ID could not be retrieved");
      f.pfnCloseClusterResource(hResource);
      break;
    }
    const std::u16string_view id(szId, zv::StrLenN(szId, kClusterNameChars - 1));
    if (!id.empty() && zv::Find(m_wszDriverCoreFilePath, id) != std::u16string_view::npos) {
      zv::StrCopy(m_szSpoolerResourceId, MAX_PATH, id);
      DebugPrint("CLUS1: CPrinterData::GetPrintSpoolerResourceID, Print Spooler resource ID: %s",
                 ToObjectCodePage(id).c_str());
      f.pfnCloseClusterResource(hResource);
      bFound = true;
      break;
    }
    f.pfnCloseClusterResource(hResource);
  }
  f.pfnClusterCloseEnum(hEnum);
  f.pfnCloseCluster(hCluster);
  if (!bFound) m_szSpoolerResourceId[0] = u'\0';
  return bFound;
}

bool CPrinterData::GetW2k3ClusterDriverPath() {
  WCHAR szSystem[MAX_PATH] = {};
  const UINT cch = GetSystemDirectoryW(szSystem, MAX_PATH);
  if (cch == 0 || cch >= MAX_PATH) return false;
  std::u16string path(szSystem, cch);
  path += u"\\spool\\drivers";
  if (m_szSpoolerResourceId[0]) {
    path += u"\\";
    path += m_szSpoolerResourceId;
    path += u"\\Drivers";
  }
  if (path.size() >= MAX_PATH) return false;
  zv::StrCopy(m_szClusterDriverPath, MAX_PATH, path);
  DebugPrint("CPrinterData::GetW2k3ClusterDriverPath - %s", ToObjectCodePage(path).c_str());
  return true;
}

LPCWSTR CPrinterData::GetSpoolerResourceId() { return m_szSpoolerResourceId; }
