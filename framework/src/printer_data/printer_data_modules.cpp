// CPrinterData: the installed modules of the printer, the control-set
// collection of one module, the choice of the printer's PDL and the PDL
// settings that a DEVMODE carries back into the setup record.
//
// Module records are printer data and so outside input: they are read
// through the module manager, which bounds every text field.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "framework/debug.h"
#include "framework/file_checks.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/module_record.h"
#include "framework/plugin_api.h"
#include "framework/plugin_wrap_cs.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/strings.h"

namespace {

// The PDL the printer falls back to when no PDL module decides.
constexpr DWORD kFallbackPdl = 11;

// Model header: the PDL list (count, then one u16 id per entry) and the
// model's default PDL with the flag that makes it win.
constexpr DWORD kHeaderPdlCountOffset = 174;
constexpr DWORD kHeaderPdlListOffset = 438;
constexpr DWORD kHeaderDefaultPdlOffset = 256;

// Block 1001 as the setup record takes it back.
constexpr BYTE kPdlTpdl = 3;
// Bits of the record's word at +8 that the block's word at +72 carries.
constexpr DWORD kOptionWordMask = (1u << 18) | (1u << 19) | (1u << 20) | (1u << 22) | (1u << 23) | (1u << 24) |
                                  (1u << 25) | (1u << 26);

// Processes that may switch the PDL to TPDL keeping its option bit: the
// shell and the printer folders.
constexpr std::u16string_view kPrinterFolderProcesses[] = {u"explorer.exe", u"printui.exe", u"mmc.exe"};

bool IsAcceptedPdlId(BYTE bPdl) {
  switch (bPdl) {
    case 0: case 1: case 2: case 3: case 7: case 11: case 13:
      return true;
    default:
      return false;
  }
}

BYTE* Bytes(PRINTER_SETUP* p) { return reinterpret_cast<BYTE*>(p); }

// "PDL%d" with the number.
void PdlValueName(char (&szName)[kModuleValueNameSize], DWORD n) {
  FormatModuleValueName(szName, sizeof(szName), kModuleStemPdl, n);
}

BYTE PdlIndexOf(const ModuleRecord& record) { return static_cast<BYTE>(record.dwFlags & kModuleFlagPdlIndexMask); }

bool IsActive(const ModuleRecord& record) { return (record.dwFlags & kModuleFlagActive) != 0; }

}  // namespace

// ---- Module records and the installed-module list --------------------------------

bool CPrinterData::GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) {
  CModuleMgr* pMgr = GetModuleMgr();
  return pMgr && pMgr->GetModuleRegistryEntry(pszValueName, pRecord);
}

bool CPrinterData::SetModuleRegistryEntry(LPCSTR pszValueName, const ModuleRecord* pRecord) {
  CModuleMgr* pMgr = GetModuleMgr();
  return pMgr && pMgr->SetModuleRegistryEntry(pszValueName, pRecord);
}

void CPrinterData::LoadInstalledModuleList() {
  if (!GetModuleMgr()) return;
  for (const char* pszStem : {kModuleStemFeatureSet, kModuleStemPdl, kModuleStemRender}) {
    for (DWORD n = 1;; ++n) {
      char szName[kModuleValueNameSize] = {};
      if (!FormatModuleValueName(szName, sizeof(szName), pszStem, n)) break;
      ModuleRecord record{};
      if (!GetModuleRegistryEntry(szName, &record) || record.szFilePattern[0] == '\0') break;
      if (!AddInstalledModule(&record)) break;
    }
  }
}

bool CPrinterData::AddInstalledModule(const ModuleRecord* pRecord) {
  if (!pRecord || pRecord->szFilePattern[0] == '\0') return false;
  // The pattern field may lack its terminator in a record from outside.
  char szPattern[sizeof(pRecord->szFilePattern) + 1] = {};
  std::memcpy(szPattern, pRecord->szFilePattern, sizeof(pRecord->szFilePattern));
  if (!m_installedModules.empty() && IsModuleInstalled(szPattern)) return true;
  try {
    m_installedModules.push_back(*pRecord);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CPrinterData::FileExistsInFolder(LPCWSTR pszFileName, LPCWSTR pszFolder) {
  if (!pszFileName) return false;
  std::u16string path;
  if (pszFolder) {
    path = pszFolder;
    if (path.empty() || path.back() != u'\\') path += u'\\';
  }
  path += pszFileName;
  return zv::fw::CanReadFile(path);
}

bool CPrinterData::IsModuleInstalled(LPCSTR pszModuleName) {
  if (!pszModuleName) return false;
  const size_t cch = std::strlen(pszModuleName);
  std::u16string wide(cch + 1, u'\0');
  CopyStringWA(wide.data(), static_cast<DWORD>(cch + 1), pszModuleName, false);
  wide.resize(zv::StrLen(wide.c_str()));

  if (m_installedModules.empty()) LoadInstalledModuleList();
  for (const ModuleRecord& record : m_installedModules) {
    const std::string_view pattern(record.szFilePattern, strnlen(record.szFilePattern, kModuleRecordTextChars));
    std::u16string widePattern(pattern.size() + 1, u'\0');
    CopyStringWA(widePattern.data(), static_cast<DWORD>(widePattern.size()), std::string(pattern).c_str(), false);
    widePattern.resize(zv::StrLen(widePattern.c_str()));
    if (zv::EqualsI(widePattern, wide) && FileExistsInFolder(wide.c_str(), GetDriverDirectory())) return true;
  }
  return false;
}

bool CPrinterData::IsModuleInstalledW(LPCWSTR pszModuleName) {
  if (!pszModuleName) return false;
  const size_t cch = zv::StrLen(pszModuleName);
  std::string narrow(cch + 1, '\0');
  CopyStringAW(narrow.data(), static_cast<DWORD>(cch + 1), pszModuleName, false);
  return IsModuleInstalled(narrow.c_str());
}

// ---- The PDL of the printer ---------------------------------------------------------

DWORD CPrinterData::FindPdlModuleNumber(WORD wPdlId) {
  for (DWORD n = 1;; ++n) {
    char szName[kModuleValueNameSize] = {};
    PdlValueName(szName, n);
    ModuleRecord record{};
    if (!GetModuleRegistryEntry(szName, &record)) return 0;
    if (IsActive(record) && PdlIndexOf(record) == wPdlId) return n;
  }
}

DWORD CPrinterData::GetDefaultPDL(LPBYTE pbModuleNumber) {
  ZV_TRACE_SCOPE("CPrinterData::GetDefaultPDL()");
  const ModelDataRecord* pHeader = GetModelHeader();
  if (!pHeader) return kFallbackPdl;

  const bool bModelDefaultWins = ModelHeader(pHeader).Has(model_header::kModelDefaultPdl);
  const WORD wModelDefault = ReadMDField<WORD>(pHeader, kHeaderDefaultPdlOffset);
  // The list is read only as far as the record holds it.
  DWORD dwCount = ReadMDField<WORD>(pHeader, kHeaderPdlCountOffset);
  const DWORD dwRoom = pHeader->dwLength > kHeaderPdlListOffset ? (pHeader->dwLength - kHeaderPdlListOffset) / 2 : 0;
  if (dwCount > dwRoom) dwCount = dwRoom;

  // The model's list gives the order of preference; the record order does not.
  bool bAnyActive = false;
  for (DWORD i = 0; i < dwCount; ++i) {
    const WORD wSought =
        bModelDefaultWins ? wModelDefault : ReadMDField<WORD>(pHeader, kHeaderPdlListOffset + 2 * i);
    for (DWORD n = 1;; ++n) {
      char szName[kModuleValueNameSize] = {};
      PdlValueName(szName, n);
      ModuleRecord record{};
      if (!GetModuleRegistryEntry(szName, &record)) break;
      if (!IsActive(record)) continue;
      bAnyActive = true;
      if (PdlIndexOf(record) == wSought) {
        if (pbModuleNumber) *pbModuleNumber = static_cast<BYTE>(n);
        return PdlIndexOf(record);
      }
    }
  }

  if (bAnyActive) {
    char szName[kModuleValueNameSize] = {};
    PdlValueName(szName, 1);
    ModuleRecord record{};
    if (GetModuleRegistryEntry(szName, &record)) return PdlIndexOf(record);
  }
  return kFallbackPdl;
}

// ---- The control-set collection of one module ------------------------------------

CApiCtrlSetCollection* CPrinterData::LoadControlSet(PFN_GETCLASS pfnGetClass, LPCSTR pszClassName) {
  ZV_TRACE_SCOPE("CPrinterData::LoadControlSet()");
  if (!pfnGetClass) return nullptr;
  try {
    // A plug-in made for the plug-in interface is served by the wrapper,
    // which keeps its private block.
    if (auto* pPlugIn = static_cast<CApiPlugInModule_110*>(pfnGetClass(kPlugInModuleClass, kModuleInterfaceVersion))) {
      if (!IsPlugInSdkVersionUsable(pPlugIn->GetSDKVersion())) {
        ReleasePlugInModule(pPlugIn);
        return nullptr;
      }
      PlugInPrivateDataId id{};
      if (pPlugIn->GetPrivateDataId(&id)) {
        CApiCtrlSetCollection* pWrap = new (std::nothrow) CPlugInWrapCS(pPlugIn);
        // Without the wrapper nobody would own the descriptor.
        if (!pWrap) ReleasePlugInModule(pPlugIn);
        return pWrap;
      }
      ReleasePlugInModule(pPlugIn);
    }
    return static_cast<CApiCtrlSetCollection*>(pfnGetClass(pszClassName, kModuleInterfaceVersion));
  } catch (...) {
    DebugPrint(" *** PlugIn LoadControlSet() Caught any exception! \n");
    return nullptr;
  }
}

// ---- The setup record and block 1001 ------------------------------------------------

bool CPrinterData::SetPrinterSetup(const PRINTER_SETUP* pSetup) {
  if (!pSetup || !m_pPrinterSetup) return false;
  std::memcpy(m_pPrinterSetup, pSetup, kPrinterSetupSize);
  return true;
}

bool CPrinterData::OverwritePrinterSetupPDL(const PrivateBlockHeader* pPdlBlock) {
  ZV_TRACE_SCOPE("CPrinterData::OverwritePrinterSetupPDL()");
  if (!pPdlBlock) pPdlBlock = FindPrivateBlock(kBlockIdPdlSetting, 0);
  if (!pPdlBlock) return false;
  PRINTER_SETUP* pSetup = m_pPrinterSetup ? m_pPrinterSetup : GetPrinterSetup();
  if (!pSetup) return false;

  if (pPdlBlock->dwSignature != kPrivateBlockSignature || pPdlBlock->wMainID != kBlockIdPdlSetting) return false;
  // A block of an older, smaller layout does not hold the fields read here.
  if (pPdlBlock->dwSize < kPdlSettingBlockSize) {
    DebugPrint("CPrinterData::OverwritePrinterSetupPDL() - block 1001 of %u bytes not taken\n", pPdlBlock->dwSize);
    return false;
  }
  PdlSettingBlock block;
  std::memcpy(&block, pPdlBlock, sizeof(block));
  const BYTE bModuleNo = block.abSetup192[0];
  const BYTE bPdlId = block.abSetup192[1];
  if (bModuleNo == 0 || !IsAcceptedPdlId(bPdlId)) return false;

  // Only a block saved after the record counts.
  const ULONGLONG qwBlockStamp = (static_cast<ULONGLONG>(block.dwSaveDate) << 32) | block.dwSaveTime;
  const ULONGLONG qwSetupStamp = (static_cast<ULONGLONG>(pSetup->dwSaveDate) << 32) | pSetup->dwSaveTime;
  if (qwBlockStamp <= qwSetupStamp) return false;

  // A switch to TPDL from an application clears the TPDL option bit.
  const std::u16string_view process(GetModuleFileNameOfProcess());
  bool bPrinterFolder = false;
  for (std::u16string_view name : kPrinterFolderProcesses)
    if (zv::Find(process, name) != std::u16string_view::npos) bPrinterFolder = true;
  if (!bPrinterFolder && pSetup->bPdlId != kPdlTpdl && (pSetup->wTpdlOptions & kTpdlOptionBit) && bPdlId == kPdlTpdl)
    block.wSetup232 &= static_cast<WORD>(~kTpdlOptionBit);

  BYTE* pRecord = Bytes(pSetup);
  std::memcpy(pRecord + 48, block.abSetup48, sizeof(block.abSetup48));
  std::memcpy(pRecord + 92, &block.dwSetup92, sizeof(block.dwSetup92));
  std::memcpy(pRecord + 192, block.abSetup192, sizeof(block.abSetup192));
  DWORD dwBlockOptions = 0;
  std::memcpy(&dwBlockOptions, block.abSetup8, sizeof(dwBlockOptions));
  pSetup->dwOptionFlags = (pSetup->dwOptionFlags & ~kOptionWordMask) | (dwBlockOptions & kOptionWordMask);
  std::memcpy(pRecord + 208, block.abSetup208, sizeof(block.abSetup208));
  std::memcpy(pRecord + 216, block.abSetup216, sizeof(block.abSetup216));
  std::memcpy(pRecord + 224, block.abSetup224, sizeof(block.abSetup224));
  std::memcpy(pRecord + 232, &block.wSetup232, sizeof(block.wSetup232));
  std::memcpy(pRecord + 412, block.abSetup412, sizeof(block.abSetup412));
  std::memcpy(pRecord + 492, block.abSetup492, sizeof(block.abSetup492));
  std::memcpy(pRecord + 4456, block.abSetup4456, sizeof(block.abSetup4456));
  pSetup->dwSaveDate = block.dwSaveDate;
  pSetup->dwSaveTime = block.dwSaveTime;
  return true;
}
