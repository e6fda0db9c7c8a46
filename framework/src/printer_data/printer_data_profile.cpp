// CPrinterData: the driver's own default DEVMODE and the stored DEVMODEs of
// the printing profiles, and the small copies of private blocks and whole
// DEVMODEs that the profile module asks for.
//
// Beside the spooler's default DEVMODE the driver keeps a factory default,
// "ZVP_0000_Default DevMode", and one DEVMODE per profile,
// "ZVP_0001_Default DevMode" to "ZVP_0024_Default DevMode", in the printer
// data (a client of a shared printer with dialog mode 0 keeps them in its
// per-user key). When the driver changes, every stored DEVMODE is brought to
// the current private-data layout by merging it block by block into a fresh
// default: a block of the same id, sub-id and size is taken over, a block
// whose size changed is taken whole from the stored DEVMODE, and a block the
// stored DEVMODE lacks keeps its default.
//
// Stored and handed-in DEVMODEs are outside input: a DEVMODE is used only
// when its own sizes lie within the bytes at hand, every block walk stays
// within the private area, and no copy is longer than its source or target.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char kFactoryDefaultValue[] = "ZVP_0000_Default DevMode";
constexpr char kProfileListValue[] = "ZVP_0000";
constexpr char kProfileDataValue[] = "ZvProfileData";
constexpr char kProfileListEntryName[] = "Default DevMode";
constexpr DWORD kProfileCount = 24;
constexpr char16_t kObsoleteInstaller[] = u"JtInst32.dll";
constexpr char16_t kObsoleteSetupIni[] = u"Setup.ini";

// A universal-driver DEVMODE with at least this much private data keeps the
// TrueType marker of its pdMain across the rebuild.
constexpr DWORD kUniversalKeepMarkArea = 2048;
constexpr DWORD kTrueTypeMarkBit = 1u << 31;
// pdMain +380: the stored print size matched no paper of the model.
constexpr DWORD kPrintSizeUnmatchedBit = 1u << 31;
constexpr WORD kStoredPrintSizeBase = 1000;
constexpr DWORD kResolutionFastBit = 1u << 0;

// Section-3 records: the paper id.
constexpr DWORD kMediaSizePaperId = 16;

// Fields of other modules' blocks that a restored profile adjusts.
constexpr DWORD kPrologEpilogOnOffset = 16;   // block 10000
constexpr DWORD kSecurityOnOffset = 20;       // blocks 60000 and 60003
constexpr DWORD kWatermarkModeOffset = offsetof(WatermarkBlock, ListIndex);  // block 20000
constexpr WORD kWatermarkModeVersion = 307;   // blocks below it keep the mode reversed
constexpr DWORD kWatermarkModeCount = 4;
constexpr BYTE kPdlIdPdf = 7;

#pragma pack(push, 1)
struct ProfileListEntry {
  char szName[260];
  DWORD dwType;
  DWORD dwSize;
};
#pragma pack(pop)
static_assert(sizeof(ProfileListEntry) == 268);

// The private area of a DEVMODE in a buffer of cbBuffer bytes: it starts at
// dmSize and ends with dmDriverExtra or with the buffer, whichever is first.
struct Area {
  BYTE* p = nullptr;
  DWORD cb = 0;
};

Area AreaOf(DEVMODEW* pDevMode, DWORD cbBuffer) {
  if (!pDevMode || cbBuffer < kDevModeWMinPublicSize || pDevMode->dmSize > cbBuffer) return {};
  const DWORD cbLeft = cbBuffer - pDevMode->dmSize;
  return {GetPrivateArea(pDevMode), pDevMode->dmDriverExtra < cbLeft ? pDevMode->dmDriverExtra : cbLeft};
}

// Calls visit(block) for each block of the area from its start, up to the
// first header that is damaged or does not fit; stops early when visit
// returns false.
template <typename Visit>
void ForEachBlock(Area area, Visit visit) {
  DWORD offset = 0;
  while (area.p && area.cb - offset >= kPrivateBlockHeaderSize) {
    auto* pBlock = reinterpret_cast<PrivateBlockHeader*>(area.p + offset);
    if (pBlock->dwSignature != kPrivateBlockSignature || pBlock->dwSize < kPrivateBlockHeaderSize ||
        pBlock->dwSize > area.cb - offset)
      return;
    if (!visit(pBlock)) return;
    offset += pBlock->dwSize;
  }
}

PrivateBlockHeader* FindBlock(Area area, WORD wMainID, WORD wSubID, bool bAnySubId) {
  PrivateBlockHeader* pFound = nullptr;
  ForEachBlock(area, [&](PrivateBlockHeader* pBlock) {
    if (pBlock->wMainID == wMainID && (bAnySubId || pBlock->wSubID == wSubID)) pFound = pBlock;
    return pFound == nullptr;
  });
  return pFound;
}

// Replaces pOld, a block of the area, by a copy of pNew (which may lie in
// the area): the blocks behind pOld move down and the new block follows the
// last one. Nothing changes when the new block does not fit.
bool ReplaceBlock(Area area, PrivateBlockHeader* pOld, const PrivateBlockHeader* pNew) {
  const DWORD cbNew = pNew->dwSize;
  const DWORD cbUsedAfter = GetPrivateAreaUsedSize(area.p, area.cb) - pOld->dwSize;
  if (cbNew >= area.cb - cbUsedAfter) return false;
  std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(pNew), reinterpret_cast<const BYTE*>(pNew) + cbNew);
  if (!RemovePrivateBlockFromArea(area.p, area.cb, pOld)) return false;
  std::memcpy(area.p + cbUsedAfter, copy.data(), cbNew);
  return true;
}

// Merges the blocks of a stored DEVMODE into F, a fresh default: each block
// of F is looked up by id and sub-id in the lookup area; one of the same size
// is copied over it, one of another size is taken whole from the source area
// (the stored DEVMODE as it was stored), and a block found in neither keeps
// its default.
void MergeBlocks(Area f, Area lookup, Area source) {
  std::vector<std::pair<WORD, WORD>> ids;
  ForEachBlock(f, [&](PrivateBlockHeader* pBlock) {
    ids.emplace_back(pBlock->wMainID, pBlock->wSubID);
    return true;
  });
  for (const auto& [wMainID, wSubID] : ids) {
    PrivateBlockHeader* pDefault = FindBlock(f, wMainID, wSubID, false);
    if (!pDefault) continue;
    const PrivateBlockHeader* pStored = FindBlock(lookup, wMainID, wSubID, false);
    if (!pStored) {
      DebugPrint("Set the new default plugin data\n");
      continue;
    }
    if (pStored->dwSize == pDefault->dwSize) {
      std::memmove(pDefault, pStored, pDefault->dwSize);
      continue;
    }
    DebugPrint("CPrinterData::RestorePlugIns(): head->wMainID = %d, head->dwSize == %d, lpProfHead->dwSize == %d\n",
               wMainID, static_cast<int>(pDefault->dwSize), static_cast<int>(pStored->dwSize));
    if (const PrivateBlockHeader* pWhole = FindBlock(source, wMainID, wSubID, false))
      ReplaceBlock(f, pDefault, pWhole);
  }
}

// pdMain of a DEVMODE in a buffer, when it is there whole.
PDMAIN* MainOf(DEVMODEW* pDevMode, DWORD cbBuffer) {
  PrivateBlockHeader* pMain = FindBlock(AreaOf(pDevMode, cbBuffer), kBlockIdMain, 0, false);
  return pMain && pMain->dwSize >= sizeof(PDMAIN) ? reinterpret_cast<PDMAIN*>(pMain) : nullptr;
}

void DeleteObsoleteFile(const std::u16string& folder, const char16_t* pszName) {
  const std::u16string path = folder + u"\\" + pszName;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
}

}  // namespace

// ---- Blocks between DEVMODEs --------------------------------------------------------

PrivateBlockHeader* CPrinterData::GetPlugInAddr(DEVMODEW* pDevMode, WORD wMainID) {
  DebugPrint("ApiControlSetProfil::GetPlugInAddr\n");
  if (!pDevMode) return nullptr;
  const Area area{GetPrivateArea(pDevMode), PrivateAreaSizeOf(pDevMode)};
  PrivateBlockHeader* pFound = nullptr;
  ForEachBlock(area, [&](PrivateBlockHeader* pBlock) {
    DebugPrint("*** PD Block = %llx %llx %d %d\n", static_cast<unsigned long long>(pBlock->dwSignature),
               static_cast<unsigned long long>(pBlock->dwSize), pBlock->wMainID, pBlock->wVersion);
    if (pBlock->wMainID == wMainID) pFound = pBlock;
    return pFound == nullptr;
  });
  return pFound;
}

bool CPrinterData::RemovePrivateBlockIn(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) {
  if (!pDevMode || !(m_dwState & kStateVerifying)) return false;
  PrivateBlockHeader* pBlock = FindPrivateBlockIn(pDevMode, wMainID, wSubID);
  if (!pBlock || !RemovePrivateBlockFromArea(GetPrivateArea(pDevMode), PrivateAreaSizeOf(pDevMode), pBlock))
    return false;
  if (IsCurrentDevMode(pDevMode)) ForgetMainPrivateData();
  return true;
}

void CPrinterData::CopyPrivateBlockBetween(DEVMODEW* pSource, DEVMODEW* pTarget, WORD wMainID) {
  if (!pSource || !pTarget) return;
  const PrivateBlockHeader* pBlock = FindPrivateBlockById(pSource, wMainID);
  if (!pBlock) return;
  const DWORD dwSaved = m_dwState;
  m_dwState |= kStateVerifying;
  // The block may lie in bytes that move when the target's block goes.
  std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(pBlock), reinterpret_cast<const BYTE*>(pBlock) + pBlock->dwSize);
  const auto* pCopy = reinterpret_cast<const PrivateBlockHeader*>(copy.data());
  RemovePrivateBlockIn(pTarget, wMainID, pCopy->wSubID);
  PutPrivateBlock(pCopy, pTarget);
  if (IsCurrentDevMode(pTarget)) ForgetMainPrivateData();
  m_dwState = (m_dwState & ~kStateVerifying) | (dwSaved & kStateVerifying);
}

void CPrinterData::SaveTabPrintBlock(LPCVOID pData, DWORD cbData) {
  // An empty payload (null, 0) is the block of a list without entries.
  if ((!pData && cbData) || cbData >= kPrivateAreaSize) return;
  // The new block is made before the old one goes, and the old one comes back
  // when the new one does not fit: the DEVMODE never loses its tab list to a
  // block that could not be stored.
  const DWORD cbBlock = kPrivateBlockHeaderSize + cbData;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[cbBlock]);
  if (!block) return;
  const PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdTabPrint, 0, kPrivateBlockVersion, 0, cbBlock};
  std::memcpy(block.get(), &header, sizeof(header));
  if (cbData) std::memcpy(block.get() + kPrivateBlockHeaderSize, pData, cbData);

  const DWORD dwSaved = m_dwState;
  m_dwState |= kStateVerifying;
  std::unique_ptr<BYTE[]> old;
  if (const PrivateBlockHeader* pOld = FindPrivateBlock(kBlockIdTabPrint, 0)) {
    old.reset(new (std::nothrow) BYTE[pOld->dwSize]);
    if (old) std::memcpy(old.get(), pOld, pOld->dwSize);
  }
  if (!old && FindPrivateBlock(kBlockIdTabPrint, 0)) {
    m_dwState = (m_dwState & ~kStateVerifying) | (dwSaved & kStateVerifying);
    return;
  }
  RemovePrivateBlock(kBlockIdTabPrint, 0);
  if (!AddPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(block.get())) && old)
    AddPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(old.get()));
  m_dwState = (m_dwState & ~kStateVerifying) | (dwSaved & kStateVerifying);
}

// ---- The whole DEVMODE for the profile module ---------------------------------------

bool CPrinterData::GetProfileDevModeW(DEVMODEW* pTarget) {
  DebugPrint("CPrinterData::GetProfileDevModeW\n");
  DEVMODEW* pDevMode = GetDevModeW();
  if (!pTarget || !pDevMode) return false;
  const DWORD cb = GetDevModeSizeW();
  std::memcpy(pTarget, pDevMode, cb < m_cbDevmode ? cb : m_cbDevmode);
  return true;
}

bool CPrinterData::GetProfileDevModeA(DEVMODEA* pTarget) {
  DebugPrint("CPrinterData::GetProfileDevModeA\n");
  DEVMODEA* pDevMode = GetDevModeA();
  if (!pDevMode) pDevMode = ConvertDevModeWToA();
  if (!pTarget || !pDevMode) return false;
  std::memcpy(pTarget, pDevMode, GetDevModeSizeA());
  return true;
}

bool CPrinterData::SetProfileDevModeW(const DEVMODEW* pDevMode) {
  DebugPrint("CPrinterData::SetProfileDevModeW\n");
  if (!pDevMode) return false;
  const DWORD cb = static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
  if (cb == kDevModeWSize) {
    if (m_pDevmode && m_cbDevmode >= kDevModeWSize) {
      std::memmove(m_pDevmode, pDevMode, kDevModeWSize);
      ForgetMainPrivateData();
    } else {
      BYTE* pCopy = AllocDevModeBytes(kDevModeWSize);
      if (!pCopy) return false;
      std::memcpy(pCopy, pDevMode, kDevModeWSize);
      ReplaceDevModeW(pCopy, kDevModeWSize);
    }
  } else {
    DebugPrint("CPrinterData::SetProfileDevMode) - need to process DEVMODE!\n");
    ProcessDevMode(pDevMode, cb, nullptr, 0, DM_IN_BUFFER | DM_COPY, true);
  }
  NotifyPrivateDataChanged();
  return true;
}

bool CPrinterData::SetProfileDevModeA(const DEVMODEA* pDevMode) {
  DebugPrint("CPrinterData::SetProfileDevModeA\n");
  if (!pDevMode) return false;
  const DWORD cbGiven = static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
  if (m_pDevmodeA) {
    const DWORD cbCurrent = GetDevModeSizeA();
    const WORD wSize = m_pDevmodeA->dmSize;
    const WORD wDriverExtra = m_pDevmodeA->dmDriverExtra;
    std::memmove(m_pDevmodeA, pDevMode, cbGiven < cbCurrent ? cbGiven : cbCurrent);
    // A longer DEVMODE was cut: the current one still describes its buffer.
    if (cbGiven > cbCurrent) {
      m_pDevmodeA->dmSize = wSize;
      m_pDevmodeA->dmDriverExtra = wDriverExtra;
    }
  } else {
    BYTE* pCopy = AllocDevModeBytes(cbGiven);
    if (!pCopy) return false;
    std::memcpy(pCopy, pDevMode, cbGiven);
    m_pDevmodeA = reinterpret_cast<DEVMODEA*>(pCopy);
  }
  NotifyPrivateDataChanged();
  return true;
}

void CPrinterData::SetApplicationProfile(DWORD dwNumber, LPCSTR pszName) {
  m_dwApplicationProfile = dwNumber;
  std::memset(m_szApplicationProfileName, 0, sizeof(m_szApplicationProfileName));
  if (pszName)
    std::memcpy(m_szApplicationProfileName, pszName, strnlen(pszName, sizeof(m_szApplicationProfileName) - 1));
}

// ---- Merging stored DEVMODEs --------------------------------------------------------

void CPrinterData::RestorePlugIns(DEVMODEW* pStored, DWORD cbStored, DWORD dwNumber) {
  DebugPrint("RestorePlugIns\n");
  DEVMODEW* pCurrent = m_pDevmode;
  const DWORD cbCurrent = GetDevModeSizeW();
  if (!pStored || !pCurrent || cbCurrent > m_cbDevmode || cbCurrent < kDevModeWPublicSize || cbStored < cbCurrent)
    return;

  std::vector<BYTE> fresh(reinterpret_cast<const BYTE*>(pCurrent), reinterpret_cast<const BYTE*>(pCurrent) + cbCurrent);
  std::vector<BYTE> converted(cbCurrent, 0);
  auto* pFresh = reinterpret_cast<DEVMODEW*>(fresh.data());
  auto* pConverted = reinterpret_cast<DEVMODEW*>(converted.data());

  DWORD cbDeclared = 0;
  const bool bSound = IsDevModeWithinBuffer(pStored, cbStored, DevModeCharSet::kWide, &cbDeclared);
  const PrivateBlockHeader* pStoredMain =
      bSound ? FindBlock(AreaOf(pStored, cbDeclared), kBlockIdMain, 0, false) : nullptr;
  if (bSound && cbDeclared == cbCurrent && pStoredMain && pStoredMain->wVersion >= kPrivateBlockVersion) {
    std::memcpy(pConverted, pStored, cbCurrent);
  } else {
    std::memcpy(pConverted, pCurrent, cbCurrent);
    if (bSound) ConvertPrivateData(pStored, pConverted);
  }

  // The public part of the stored DEVMODE, in the current layout.
  const WORD wDriverVersion = pCurrent->dmDriverVersion;
  const WORD wSize = pCurrent->dmSize;
  const WORD wDriverExtra = pCurrent->dmDriverExtra;
  std::memcpy(pFresh, pStored, wSize);
  pFresh->dmDriverVersion = wDriverVersion;
  pFresh->dmSize = wSize;
  pFresh->dmDriverExtra = wDriverExtra;

  MergeBlocks(AreaOf(pFresh, cbCurrent), AreaOf(pConverted, cbCurrent),
              bSound ? AreaOf(pStored, cbDeclared) : Area{});

  if (!bSound || cbDeclared < cbCurrent)
    DebugPrint(" *** CPrinterData::RestorePlugIns() - ERROR - not enough devmode space!\n");
  // The buffer holds the whole current size, so the merged DEVMODE goes back
  // whole, also when the stored one was shorter.
  std::memcpy(pStored, pFresh, cbCurrent);

  DebugPrint("Save the new default devmode\n");
  char szName[64] = {};
  std::snprintf(szName, sizeof(szName), "ZVP_%04u_Default DevMode", static_cast<unsigned>(dwNumber));
  SetPrinterRegData(szName, REG_BINARY, pStored, cbCurrent);
  DebugPrint("RestorePlugIns end\n");
}

void CPrinterData::RestorePlugInsProfile(DEVMODEW* pProfile, DWORD cbProfile) {
  DWORD cbDeclared = 0;
  if (!IsDevModeWithinBuffer(pProfile, cbProfile, DevModeCharSet::kWide, &cbDeclared) ||
      pProfile->dmSize != kDevModeWPublicSize) {
    DebugPrint(" *** CPrinterData::RestorePlugInsProfile() - the profile DEVMODE is damaged\n");
    return;
  }
  DEVMODEW* pDefault = CreateDefaultDevMode();
  const DWORD cbDefault = GetDevModeSizeW();
  if (!pDefault || pDefault != m_pDevmode || cbDefault > m_cbDevmode || pDefault->dmSize != kDevModeWPublicSize)
    return;

  std::vector<BYTE> fresh(reinterpret_cast<const BYTE*>(pDefault), reinterpret_cast<const BYTE*>(pDefault) + cbDefault);
  auto* pFresh = reinterpret_cast<DEVMODEW*>(fresh.data());
  // The public part, sizes included, is the profile's.
  std::memcpy(pFresh, pProfile, kDevModeWPublicSize);

  const Area freshArea{fresh.data() + kDevModeWPublicSize, pDefault->dmDriverExtra};
  const Area profileArea = AreaOf(pProfile, cbDeclared);
  MergeBlocks(freshArea, profileArea, profileArea);

  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (pSetup && pSetup->bPdlId == kPdlIdPdf) {
    auto clear = [&](WORD wMainID, DWORD dwOffset) {
      PrivateBlockHeader* pBlock = FindBlock(freshArea, wMainID, 0, true);
      if (pBlock && pBlock->dwSize >= dwOffset + sizeof(DWORD)) zv::WriteAt<DWORD>(pBlock, dwOffset, 0);
    };
    clear(kBlockIdPrologEpilog, kPrologEpilogOnOffset);
    clear(kBlockIdSecurityWatermark, kSecurityOnOffset);
    clear(kBlockIdSecurityPackage, kSecurityOnOffset);
  }

  PrivateBlockHeader* pMainBlock = FindBlock(freshArea, kBlockIdMain, 0, false);
  if (pMainBlock && pMainBlock->dwSize >= sizeof(PDMAIN)) {
    auto* pMain = reinterpret_cast<PDMAIN*>(pMainBlock);
    std::memcpy(pMain->szProfileName, m_szApplicationProfileName, sizeof(pMain->szProfileName));

    WORD wPrintSize = pMain->Paper.wDestPaperSizeIdx;
    if (wPrintSize >= kStoredPrintSizeBase) {
      DebugPrint("RestorePrintSize before %d\n", wPrintSize);
      wPrintSize = static_cast<WORD>(wPrintSize - kStoredPrintSizeBase);
      if (wPrintSize >= kStoredPrintSizeBase) {
        // A custom size, by its position behind the model's sizes.
        const INT nSizes = GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
        wPrintSize = static_cast<WORD>(wPrintSize - kStoredPrintSizeBase + (nSizes > 0 ? nSizes : 0));
      } else {
        bool bFound = false;
        WORD wFallback = 0;
        for (WORD i = 0;; ++i) {
          const ModelDataRecord* pRecord = GetMDRecord(MD_SECTION_MEDIA_SIZE, i);
          if (!pRecord) break;
          const WORD wPaperId = ReadMDField<WORD>(pRecord, kMediaSizePaperId);
          if (wPaperId == wPrintSize) {
            wPrintSize = i;
            bFound = true;
            break;
          }
          if (wPaperId == static_cast<WORD>(pProfile->dmPaperSize)) wFallback = i;
          if (i == 0xFFFF) break;
        }
        if (!bFound) {
          pMain->dwPrintSize |= kPrintSizeUnmatchedBit;
          wPrintSize = wFallback;
        }
      }
      pMain->Paper.wDestPaperSizeIdx = wPrintSize;
    }
  }

  PrivateBlockHeader* pWatermark = FindBlock(freshArea, kBlockIdWatermark, 0, true);
  if (pWatermark && pWatermark->wVersion < kWatermarkModeVersion &&
      pWatermark->dwSize >= kWatermarkModeOffset + sizeof(DWORD)) {
    const DWORD dwMode = zv::ReadAt<DWORD>(pWatermark, kWatermarkModeOffset);
    if (dwMode < kWatermarkModeCount) zv::WriteAt<DWORD>(pWatermark, kWatermarkModeOffset, 3 - dwMode);
  }

  if (cbDeclared < cbDefault)
    DebugPrint(" *** CPrinterData::RestorePlugInsProfile() - possible ERROR - not enough devmode space!\n");
  std::memcpy(pProfile, pFresh, cbDeclared < cbDefault ? cbDeclared : cbDefault);
  DebugPrint("RestorePlugIns end\n");
}

// ---- The factory default and the profiles -------------------------------------------

bool CPrinterData::ProfileSaveDefaultDevMode(INT nMode) {
  ZV_TRACE_SCOPE("CPrinterData::ProfileSaveDefaultDevMode()");
  HANDLE hAdmin = nullptr;
  try {
    {
      WCHAR szWindows[MAX_PATH] = {};
      if (GetWindowsDirectoryW(szWindows, MAX_PATH)) {
        const std::u16string folder = zv::U16(szWindows);
        DeleteObsoleteFile(folder, kObsoleteInstaller);
        DeleteObsoleteFile(folder, kObsoleteSetupIni);
      }
    }

    bool bKeepMark = false;
    if (GetUniversalDriverFlag() && m_pDevmode && PrivateAreaSizeOf(m_pDevmode) >= kUniversalKeepMarkArea) {
      if (const PrivateBlockHeader* pMain = GetMainPrivateData(); pMain && pMain->dwSize >= sizeof(PDMAIN))
        bKeepMark = (reinterpret_cast<const PDMAIN*>(pMain)->dwFlags & kTrueTypeMarkBit) != 0;
    }

    if (nMode == 1 || nMode == 2) FreeDevModeW();
    CreateDefaultDevMode();
    DEVMODEW* pDefault = m_pDevmode;
    if (!pDefault) return false;
    const DWORD cbDefault = GetDevModeSizeW();
    if (cbDefault > m_cbDevmode || cbDefault < kDevModeWPublicSize) return false;
    if (PrivateAreaSizeOf(pDefault) < kPrivateBlockHeaderSize ||
        zv::ReadAt<WORD>(GetPrivateArea(pDefault), offsetof(PrivateBlockHeader, wMainID)) == 0)
      return true;  // no private data
    if (bKeepMark && PrivateAreaSizeOf(pDefault) >= kUniversalKeepMarkArea) {
      if (PDMAIN* pMain = MainOf(pDefault, cbDefault)) pMain->dwFlags |= kTrueTypeMarkBit;
    }

    // A client with dialog mode 0 keeps the values in its per-user key.
    const bool bPerUser = GetDialogMode() == 0 && IsThisClient();
    auto storedSize = [&](LPCSTR pszName) {
      DWORD cb = 0;
      if (bPerUser) return GetUserReg(pszName, nullptr, &cb) ? cb : 0;
      GetPrinterRegData(pszName, nullptr, &cb);  // the size only
      return cb;
    };
    // A stored DEVMODE of at most cbDefault bytes, read into a zeroed
    // buffer of cbDefault bytes; empty when it is missing, longer, or its
    // own sizes do not lie within what was read.
    auto readStored = [&](LPCSTR pszName, bool bPerUserStore) {
      std::vector<BYTE> bytes;
      DWORD cb = 0;
      if (bPerUserStore) {
        if (!GetUserReg(pszName, nullptr, &cb)) return bytes;
      } else {
        GetPrinterRegData(pszName, nullptr, &cb);  // the size only
      }
      if (cb == 0 || cb > cbDefault) return bytes;
      bytes.assign(cbDefault, 0);
      DWORD cbRead = cb;
      const bool bRead =
          bPerUserStore ? GetUserReg(pszName, bytes.data(), &cbRead) : GetPrinterRegData(pszName, bytes.data(), &cbRead);
      if (!bRead || cbRead > cb || !IsDevModeWithinBuffer(bytes.data(), cbRead, DevModeCharSet::kWide))
        bytes.clear();
      return bytes;
    };
    auto store = [&](LPCSTR pszName, const void* pData, DWORD cb) {
      return bPerUser ? SetUserReg(pszName, pData, REG_BINARY, cb) : SetPrinterRegData(pszName, REG_BINARY, pData, cb);
    };

    const DWORD cbStored = storedSize(kFactoryDefaultValue);
    DebugPrint("DEVMODE reg size = %d, DEVMODE current size = %d\n", static_cast<int>(cbStored),
               static_cast<int>(cbDefault));
    if (cbStored != cbDefault) DebugPrint(" *** reg DEVMODE size and current DEVMODE size are not the same!\n");
    bool bOlderMain = false;
    if (cbStored > 0) {
      std::vector<BYTE> stored = readStored(kFactoryDefaultValue, bPerUser);
      if (!stored.empty()) {
        const PrivateBlockHeader* pMain =
            FindBlock(AreaOf(reinterpret_cast<DEVMODEW*>(stored.data()), cbDefault), kBlockIdMain, 0, false);
        bOlderMain = pMain && pMain->wVersion < kPrivateBlockVersion;
      }
    }

    if ((cbStored > 0 && cbStored != cbDefault) || nMode == 2 || bOlderMain) {
      std::vector<BYTE> merged(reinterpret_cast<const BYTE*>(pDefault),
                               reinterpret_cast<const BYTE*>(pDefault) + cbDefault);
      std::vector<BYTE> stored = readStored(kFactoryDefaultValue, bPerUser);
      if (!stored.empty()) {
        merged = std::move(stored);
        RestorePlugIns(reinterpret_cast<DEVMODEW*>(merged.data()), cbDefault, 0);
      }
      // The resolution of the fresh default.
      PDMAIN* pMergedMain = MainOf(reinterpret_cast<DEVMODEW*>(merged.data()), cbDefault);
      const PDMAIN* pDefaultMain = MainOf(pDefault, cbDefault);
      if (pMergedMain && pDefaultMain) {
        pMergedMain->dwResolutionIdx = pDefaultMain->dwResolutionIdx;
        pMergedMain->dwResolutionFlags = (pMergedMain->dwResolutionFlags & ~kResolutionFastBit) |
                                         (pDefaultMain->dwResolutionFlags & kResolutionFastBit);
      }
      if (store(kFactoryDefaultValue, merged.data(), cbDefault))
        DebugPrint("Convert %s, %ld\n", kFactoryDefaultValue, static_cast<long>(cbDefault));
      else
        DebugPrint("*** %ld\n", static_cast<long>(cbDefault));

      for (DWORD n = 1; n <= kProfileCount; ++n) {
        char szName[64] = {};
        std::snprintf(szName, sizeof(szName), "ZVP_%04u_Default DevMode", static_cast<unsigned>(n));
        std::vector<BYTE> profile = readStored(szName, bPerUser);
        if (!profile.empty()) RestorePlugIns(reinterpret_cast<DEVMODEW*>(profile.data()), cbDefault, n);
      }
    }

    if (bPerUser) SavePrinterSetup();

    // Whether this process may administer the printer settles the client
    // question when it is still open.
    if (m_nIsClient != 1) {
      DebugPrintW(u"m_szFriendlyPrinterName %s\n", m_szFullPrinterName);
      PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
      const bool bOpened = m_szFullPrinterName[0] && OpenPrinterW(m_szFullPrinterName, &hAdmin, &defaults);
      if (!bOpened) hAdmin = nullptr;
      if (m_nIsClient == -1) m_nIsClient = bOpened ? 0 : 1;
    }
    if (!hAdmin)
      DebugPrint("OpenPrinter(PRINTER_ACCESS_ADMINISTER) failed. Let's get printer handle from member.\n");
    auto closeAdmin = [&hAdmin]() {
      if (hAdmin) ClosePrinter(hAdmin);
      hAdmin = nullptr;
    };

    if (storedSize(kProfileListValue) > 0) {
      DebugPrint("Value already exists.\n");
      closeAdmin();
      return true;
    }

    ProfileListEntry entry{};
    std::memcpy(entry.szName, kProfileListEntryName, sizeof(kProfileListEntryName));
    entry.dwType = REG_BINARY;
    entry.dwSize = cbDefault;
    auto createUserProfileData = [&]() {
      DWORD cb = 0;
      if (bPerUser && !GetUserReg(kProfileDataValue, nullptr, &cb))
        SetUserReg(kProfileDataValue, &entry, REG_BINARY, sizeof(entry));
    };
    store(kProfileListValue, &entry, sizeof(entry));
    createUserProfileData();
    const bool bWritten = store(kFactoryDefaultValue, pDefault, cbDefault);
    createUserProfileData();
    if (bWritten)
      DebugPrint("Success %s, %ld\n", kFactoryDefaultValue, static_cast<long>(cbDefault));
    else
      DebugPrint("*** %ld\n", 0L);

    closeAdmin();
    FreeDevModeW();
    FreeDevModeA();
    return true;
  } catch (...) {
    if (hAdmin) ClosePrinter(hAdmin);
    DebugPrint(" *** CPrinterData::ProfileSaveDefaultDevMode() - Caught an exception! \n");
    return false;
  }
}
