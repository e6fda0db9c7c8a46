// Read-only model tables and localised strings of the settings object
// (feature ids 1001 to 1010 and 1012 to 1014): media sizes, output bins and
// paper sources as the model lists them, the PDL in use, the model header,
// the languages the user interface can show and user-interface texts in a
// chosen language from the driver's resource modules.
//
// Resource modules: the user-interface resource module ("VQRc60_%s.dll") and,
// for OEM models (model header +190 bit 27), the OEM resource module
// ("VQEM60_%s.dll"), each the file the module manager names for the pattern
// among the driver's files, in the driver's folder. They are loaded on the
// first text asked for and stay loaded until the object is destroyed.
//
// Caller records have no size: the tables are copied whole (count x entry
// size), as the count features told the caller.
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/module_mgr_impl.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/resource_manager.h"
#include "framework/settings/driver_control.h"
#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/locale.h"
#include "settings_model_header.h"

using zv::settings::HeaderHas;
namespace mh = model_header;
using zv::settings::ModelHeader;

namespace {

constexpr UINT kCommonTableId = 273;
constexpr UINT kEnglishTableId = 170;
constexpr UINT kOemNarrowTableId = 101;
constexpr UINT kOemWideTableId = 102;
constexpr UINT kCommonStringNumber = 2050;
constexpr WORD kUiLanguage = 0xFFFF;
constexpr WORD kSetupLanguage = 0xFFFE;
constexpr WCHAR kUiResourcePattern[] = u"VQRc60_%s.dll";
constexpr WCHAR kOemResourcePattern[] = u"VQEM60_%s.dll";

// The candidate languages of the language list, in the order shown.
constexpr WORD kCandidateLanguages[] = {1033, 1031, 1036, 1040, 1034, 1043, 1046, 2070, 1053,
                                        1030, 1044, 1035, 1049, 1055, 1029, 1038, 1045, 1025,
                                        1065, 1026, 1048, 1054, 1032, 1037, 1063};

#pragma pack(push, 1)
// The caller's record of feature 1008.
struct LocalizedStringRecord {
  WORD wLanguage;
  WORD wReserved;
  WORD wStringId;
  WORD wReserved2;
  DWORD cchBuffer;
  // WCHAR text[cchBuffer] follows
};
#pragma pack(pop)
static_assert(sizeof(LocalizedStringRecord) == 12);
static_assert(offsetof(LocalizedStringRecord, wStringId) == 4);
static_assert(offsetof(LocalizedStringRecord, cchBuffer) == 8);

// Copies n entries of a table into the caller's record.
template <typename Entry>
void CopyTable(void* pRecord, const Entry* pTable, INT n) {
  if (pTable && n > 0) std::memcpy(pRecord, pTable, sizeof(Entry) * static_cast<size_t>(n));
}

}  // namespace

INT CDriverControl::GetMediaTableCount() {
  if (!m_pModelData) return SetLastError("GetMediaTableCount", DCERR_NOT_READY), 0;
  SetLastError("GetMediaTableCount", DCERR_OK);
  return m_pModelData->GetMediaSizeCount();
}

BOOL CDriverControl::GetMediaTable(void* pRecord) {
  if (!m_pModelData) return SetLastError("GetMediaTable", DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError("GetMediaTable", DCERR_ARGUMENT), FALSE;
  std::vector<MediaSizeEntry> table(static_cast<size_t>(m_pModelData->GetMediaSizeCount()));
  CopyTable(pRecord, table.data(), m_pModelData->GetMediaSizeTable(table.data()));
  return TRUE;
}

BOOL CDriverControl::GetMediaTableExt(void* pRecord) {
  if (!m_pModelData) return SetLastError("GetMediaTableExt", DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError("GetMediaTableExt", DCERR_ARGUMENT), FALSE;
  std::vector<MediaSizeEntryEx> table(static_cast<size_t>(m_pModelData->GetMediaSizeCount()));
  CopyTable(pRecord, table.data(), m_pModelData->GetMediaSizeTableExt(table.data()));
  return SetLastError("GetMediaTableExt", DCERR_OK), TRUE;
}

INT CDriverControl::GetOutputBinCount() {
  if (!m_pModelData) return SetLastError("GetOutputBinCount", DCERR_NOT_READY), 0;
  SetLastError("GetOutputBinCount", DCERR_OK);
  return m_nOutputBinCount;
}

BOOL CDriverControl::GetOutputBinTable(void* pRecord) {
  if (!m_pModelData || !m_pOutputBins) return SetLastError("GetOutputBinTable", DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError("GetOutputBinTable", DCERR_ARGUMENT), FALSE;
  CopyTable(pRecord, m_pOutputBins, m_nOutputBinCount);
  return SetLastError("GetOutputBinTable", DCERR_OK), TRUE;
}

BOOL CDriverControl::GetOutputBinTableExt(void* pRecord) {
  if (!m_pModelData || !m_pOutputBinsExt) return SetLastError("GetOutputBinTableExt", DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError("GetOutputBinTableExt", DCERR_ARGUMENT), FALSE;
  CopyTable(pRecord, m_pOutputBinsExt, m_nOutputBinCount);
  return SetLastError("GetOutputBinTableExt", DCERR_OK), TRUE;
}

INT CDriverControl::GetInputBinCount() {
  if (!m_pModelData) return SetLastError("GetInputBinCount", DCERR_NOT_READY), 0;
  SetLastError("GetInputBinCount", DCERR_OK);
  return m_nInputBinCount;
}

BOOL CDriverControl::GetInputBinTable(void* pRecord) {
  if (!m_pModelData || !m_pInputBins) return SetLastError("GetInputBinTable", DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError("GetInputBinTable", DCERR_ARGUMENT), FALSE;
  CopyTable(pRecord, m_pInputBins, m_nInputBinCount);
  return SetLastError("GetInputBinTable", DCERR_OK), TRUE;
}

INT CDriverControl::GetPdlID() {
  if (!m_pMainBlock) return SetLastError("GetPdlID", DCERR_NOT_READY), -1;
  return m_pMainBlock->wPdlId;
}

INT CDriverControl::GetRasterMode() {
  if (!m_pSetup) return SetLastError("GetRasterMode", DCERR_NOT_READY), 0;
  return (m_pSetup->dwRasterFlags & 1u) ? 1 : 0;
}

INT CDriverControl::GetMDBaseSize() {
  if (!m_pModelData) return SetLastError("GetMDBaseSize", DCERR_NOT_READY), 0;
  SetLastError("GetMDBaseSize", DCERR_OK);
  return static_cast<INT>(m_pModelData->GetMDBaseSize());
}

BOOL CDriverControl::GetMDBase(void* pRecord) {
  if (!m_pModelData) return SetLastError("GetMDBase", DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError("GetMDBase", DCERR_ARGUMENT), FALSE;
  SetLastError("GetMDBase", DCERR_OK);
  return m_pModelData->CopyMDBase(pRecord) ? TRUE : FALSE;
}

BOOL CDriverControl::GetLanguageList(void* pRecord) {
  if (!pRecord) return SetLastError("GetLanguageList", DCERR_ARGUMENT), FALSE;
  BYTE* p = static_cast<BYTE*>(pRecord);
  INT nCapacity = 0;
  std::memcpy(&nCapacity, p, sizeof(nCapacity));
  std::vector<DWORD> entries;
  for (WORD wLanguage : kCandidateLanguages) {
    const UINT uName = GetLanguageStringId(wLanguage);
    if (uName == 0 || !IsValidLocale(wLanguage, LCID_INSTALLED)) continue;
    entries.push_back(wLanguage);
    entries.push_back(uName);
  }
  const INT nCount = static_cast<INT>(entries.size() / 2);
  std::memcpy(p, &nCount, sizeof(nCount));
  if (nCapacity < nCount) return SetLastError("GetLanguageList", DCERR_ARGUMENT), FALSE;
  if (!entries.empty()) std::memcpy(p + 4, entries.data(), entries.size() * sizeof(DWORD));
  return SetLastError("GetLanguageList", DCERR_OK), TRUE;
}

// ---- Resource modules and texts ------------------------------------------------

namespace {

// Loads the file the module manager names for the pattern from the driver's
// folder; null when it cannot be loaded.
HMODULE LoadDriverModule(CApiModuleMgr& mgr, LPCWSTR pszDriverPath, LPCWSTR pszPattern) {
  std::u16string path = pszDriverPath;
  const size_t slash = path.find_last_of(u'\\');
  path.resize(slash == std::u16string::npos ? 0 : slash + 1);
  WCHAR name[MAX_PATH] = {};
  if (!mgr.GetDLLNameFromEnvRegistry(pszPattern, name, MAX_PATH) || !name[0]) return nullptr;
  path += name;
  return LoadLibraryW(path.c_str());
}

}  // namespace

BOOL CDriverControl::LoadResourceDlls() {
  static constexpr char kCall[] = "LoadResourceDlls";
  if (!m_pModelData || !m_pDriverInfo || !m_pDriverInfo->pDriverPath) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  const ModelDataRecord* pHeader = ModelHeader(*this);
  const bool bOem = HeaderHas(pHeader, mh::kOemModel);
  std::unique_ptr<CModuleMgr> mgr;
  if (m_wszPrinterName) mgr = std::make_unique<CModuleMgr>(m_wszPrinterName, m_hPrinter, false);
  if (!mgr) return SetLastError(kCall, DCERR_RESOURCE_MODULE), FALSE;
  if (!m_hResModules[0]) m_hResModules[0] = LoadDriverModule(*mgr, m_pDriverInfo->pDriverPath, kUiResourcePattern);
  if (!m_hResModules[0]) return SetLastError(kCall, DCERR_RESOURCE_MODULE), FALSE;
  m_ResourceManager.LoadCommonTable(m_hResModules[0], MAKEINTRESOURCEA(kCommonTableId), "Strings");
  m_ResourceManager.LoadStringTable(m_hResModules[0], MAKEINTRESOURCEA(kEnglishTableId), "Strings");
  m_ResourceManager.SaveTablePosition();
  m_ResourceManager.LoadStringTable(m_hResModules[0], MAKEINTRESOURCEA(kEnglishTableId), "Strings");
  m_ResourceManager.SelectLanguage(kLangEnglish);
  if (bOem) {
    if (!m_hResModules[1]) m_hResModules[1] = LoadDriverModule(*mgr, m_pDriverInfo->pDriverPath, kOemResourcePattern);
    if (!m_hResModules[1]) return SetLastError(kCall, DCERR_RESOURCE_MODULE), FALSE;
    m_ResourceManager.LoadStringTable2(m_hResModules[1], MAKEINTRESOURCEA(kOemNarrowTableId), "Strings");
    m_ResourceManager.LoadStringTable2W(m_hResModules[1], MAKEINTRESOURCEW(kOemWideTableId), u"Strings");
  }
  return TRUE;
}

BOOL CDriverControl::LoadLangIDResource(WORD wLanguage) {
  if (!m_hResModules[0] || !m_pSetup) return SetLastError("LoadLangIDResource", DCERR_NOT_READY), FALSE;
  if (wLanguage == kUiLanguage)
    wLanguage = m_ResourceManager.GetUserLanguage();
  else if (wLanguage == kSetupLanguage && m_pSetup->bUserSetChange == 1)
    wLanguage = LOWORD(m_pSetup->dwUserLangID);
  m_ResourceManager.LoadStringTable(m_hResModules[0], MAKEINTRESOURCEA(GetLanguageTableId(wLanguage)), "Strings");
  if (!m_ResourceManager.SelectLanguage(wLanguage)) {
    m_ResourceManager.LoadStringTable(m_hResModules[0], MAKEINTRESOURCEA(kEnglishTableId), "Strings");
    m_ResourceManager.SelectLanguage(kLangEnglish);
  }
  return TRUE;
}

BOOL CDriverControl::GetLocalizedString(void* pRecord) {
  static constexpr char kCall[] = "GetLocalizedString";
  if (!m_pSetup || !m_pDriverInfo) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const ModelDataRecord* pHeader = ModelHeader(*this);
  if (!pHeader) return FALSE;
  LocalizedStringRecord r;
  std::memcpy(&r, pRecord, sizeof(r));
  if (!m_ResourceManager.IsMainTableLoaded() && !LoadResourceDlls())
    return SetLastError(kCall, DCERR_NO_RESOURCES), FALSE;
  if (r.wLanguage != m_ResourceManager.GetCurrentLanguage()) LoadLangIDResource(r.wLanguage);

  LPWSTR pszText = reinterpret_cast<LPWSTR>(static_cast<BYTE*>(pRecord) + sizeof(r));
  const INT cch = r.cchBuffer > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<INT>(r.cchBuffer);
  UINT uId = r.wStringId;
  INT n = -1;
  INT nForm = 0;
  if (HeaderHas(pHeader, mh::kOemModel) && m_hResModules[1]) {
    if (uId == 21 && HeaderHas(pHeader, mh::kOemLeanPrintStrings)) uId = 50;
    if (!m_ResourceManager.SelectLanguage2(r.wLanguage)) m_ResourceManager.SelectLanguage2(kLangEnglish);
    n = m_ResourceManager.GetString2(uId, pszText, cch, &nForm);
    if (n == -1) n = m_ResourceManager.GetString(uId, pszText, cch, &nForm);
  } else if (uId == kCommonStringNumber) {
    n = m_ResourceManager.GetCommonStrings(uId, pszText, cch);
  } else {
    n = m_ResourceManager.GetString(uId, pszText, cch, &nForm);
  }
  if (n < 0) return FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}
