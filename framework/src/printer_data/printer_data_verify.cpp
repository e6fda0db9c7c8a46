// CPrinterData: asking the control-set collections to check private data and
// the setup record, telling them of DEVMODE changes, and stamping the
// PDL-setting block when the printer folders change the printer's PDL.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/clock.h"
#include "platform/registry.h"

namespace {

constexpr char kPdlSettingValue[] = "PdlSetting";
constexpr char kSetupValue[] = "Setup";
constexpr char kSetupCopyValue[] = "Setup_Copy";

// The processes of the system's printer folders.
constexpr std::u16string_view kPrinterFolderProcesses[] = {u"explorer.exe", u"printui.exe", u"mmc.exe"};

bool IsPrinterFolderProcess(LPCWSTR pszProcessPath) {
  const std::u16string_view path(pszProcessPath);
  for (std::u16string_view name : kPrinterFolderProcesses)
    if (path.find(name) != std::u16string_view::npos) return true;
  return false;
}

void CopyBytes(BYTE* pDest, const BYTE* pSource, size_t offset, size_t cb) {
  std::memcpy(pDest + offset, pSource + offset, cb);
}

}  // namespace

// ---- Loading the collections for one operation ---------------------------------

bool CPrinterData::CControlSetUse::Load() {
  if (m_pOwner->m_dwState & kStateControlSetsLoaded) return true;
  m_bLoadedHere = true;
  return m_pOwner->LoadControlSets();
}

CPrinterData::CControlSetUse::~CControlSetUse() {
  // A caller further up may still walk the list: only the use that loaded
  // the collections lets them go.
  if (m_bLoadedHere) m_pOwner->ReleaseControlSets();
}

void CPrinterData::SaveDefaultIfPending() {
  if (!IsDefaultSavePending()) return;
  ProfileSaveDefaultDevMode(0);
  ClearDefaultSavePending();
}

// ---- Verification ---------------------------------------------------------------

bool CPrinterData::VerifyPrivateDevModeData() {
  ZV_TRACE_SCOPE("CPrinterData::VerifyPrivateDevModeData()");
  m_dwState |= kStateVerifying;
  RemoveOrphanPrivateBlocks();
  m_dwState &= ~kStateVerifying;

  CControlSetUse use(this);
  if (!use.Load()) return false;

  m_dwState |= kStateVerifying;
  for (DWORD i = 0; i < GetControlSetCount(); ++i)
    if (CApiCtrlSetCollection* pCollection = GetControlSetAt(i)) pCollection->CheckPrivateData(this);
  SaveDefaultIfPending();
  if (m_dwState & kStateDevModeModified)
    for (DWORD i = 0; i < GetControlSetCount(); ++i)
      if (CApiCtrlSetCollection* pCollection = GetControlSetAt(i)) pCollection->DevModeChanged(this);
  m_dwState &= ~kStateVerifying;
  return true;
}

bool CPrinterData::VerifyPrinterSetup() {
  ZV_TRACE_SCOPE("CPrinterData::VerifyPrinterSetup()");
  PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pSetup) return false;
  if (pSetup->dwSize != kPrinterSetupSize || pSetup->dwVersion != kPrinterSetupVersion) JtUpgradePrinterSetup();

  CControlSetUse use(this);
  if (!use.Load()) return false;
  for (DWORD i = 0; i < GetControlSetCount(); ++i)
    if (CApiCtrlSetCollection* pCollection = GetControlSetAt(i)) pCollection->OnUIManagerReady(this);
  return true;
}

void CPrinterData::PrinterSetupChanged() {
  ZV_TRACE_SCOPE("CPrinterData::PrinterSetupChanged()");
  ReplacePrinterSetup(nullptr, 0);
  if (GetPrinterSetup()) SavePrinterSetup();
}

// ---- Change notices --------------------------------------------------------------

void CPrinterData::DevModeChanged() {
  ZV_TRACE_SCOPE("CPrinterData::DevModeChanged()");
  // A model with the DEVMODE quality codes keeps its resolution fields when
  // the DEVMODE changes.
  if (!ModelHeader(GetModelHeader()).Has(model_header::kQualityCodes)) SyncResolutionFields();

  CControlSetUse use(this);
  if (!use.Load()) return;
  for (DWORD i = 0; i < GetControlSetCount(); ++i)
    if (CApiCtrlSetCollection* pCollection = GetControlSetAt(i)) pCollection->DevModeChanged(this);
}

void CPrinterData::DocumentDevModeChanged() {
  DocumentDevModeMemo& memo = m_documentDevModeMemo;
  const auto devModeSize = [this]() -> DWORD {
    return m_pDevmode ? std::min<DWORD>(DWORD{m_pDevmode->dmSize} + m_pDevmode->dmDriverExtra, m_cbDevmode) : 0;
  };
  const auto same = [](const std::vector<BYTE>& kept, const void* p, size_t cb) {
    return kept.size() == cb && (cb == 0 || std::memcmp(kept.data(), p, cb) == 0);
  };
  const auto copy = [](const void* p, size_t cb) {
    const auto* b = static_cast<const BYTE*>(p);
    return b ? std::vector<BYTE>(b, b + cb) : std::vector<BYTE>{};
  };
  // Only where the collections are loaded for this call alone (nothing
  // holds on to the DEVMODE between calls) and no single-byte copy exists.
  const bool bEligible = m_pDevmode && !m_pDevmodeA && !(m_dwState & kStateControlSetsLoaded) && !m_bLoadingControlSets;
  const DWORD cbSetup = m_pPrinterSetup ? m_cbPrinterSetup : 0;
  const ModelDataRecord* pModel = bEligible ? GetModelHeader() : nullptr;
  const DWORD dwState = m_dwState;
  if (bEligible && !memo.after.empty() && memo.pModel == pModel && memo.dwState == dwState &&
      same(memo.before, m_pDevmode, devModeSize()) && same(memo.setup, m_pPrinterSetup, cbSetup)) {
    if (memo.after.size() == m_cbDevmode) {
      std::memcpy(m_pDevmode, memo.after.data(), memo.after.size());
      ForgetMainPrivateData();
      return;
    }
    DocumentDevModeMemo kept = std::move(memo);
    memo = DocumentDevModeMemo{};
    if (!AllocateDevModeW(static_cast<DWORD>(kept.after.size()))) return;
    std::memcpy(m_pDevmode, kept.after.data(), kept.after.size());
    memo = std::move(kept);
    return;
  }
  memo = DocumentDevModeMemo{};
  if (!bEligible) {
    DevModeChanged();
    return;
  }
  std::vector<BYTE> before = copy(m_pDevmode, devModeSize());
  std::vector<BYTE> setup = copy(m_pPrinterSetup, cbSetup);
  DevModeChanged();
  if (!m_pDevmode || m_pDevmodeA || m_dwState != dwState) return;
  // Kept only when the call changed nothing the next one compares but the
  // DEVMODE itself.
  const DWORD cbAfter = devModeSize();
  const DWORD cbSetupAfter = m_pPrinterSetup ? m_cbPrinterSetup : 0;
  if (cbAfter != m_cbDevmode || GetModelHeader() != pModel || !same(setup, m_pPrinterSetup, cbSetupAfter)) return;
  memo.before = std::move(before);
  memo.after = copy(m_pDevmode, cbAfter);
  memo.setup = std::move(setup);
  memo.pModel = pModel;
  memo.dwState = dwState;
}

DWORD CPrinterData::NotifyPrivateDataChanged() {
  m_dwState |= kStateDevModeModified;
  {
    CControlSetUse use(this);
    if (use.Load())
      for (DWORD i = 0; i < GetControlSetCount(); ++i)
        if (CApiCtrlSetCollection* pCollection = GetControlSetAt(i)) pCollection->DevModeChanged(this);
  }
  return m_dwState;
}

// ---- The PDL-setting block's save stamp ----------------------------------------------

bool CPrinterData::CheckSetupPdlTimeStamp() {
  PrivateBlockHeader* pHeader = FindPrivateBlock(kBlockIdPdlSetting, 0);
  // An older, shorter block has no room for the stamp.
  if (!pHeader || pHeader->dwSize < kPdlSettingBlockSize) return true;
  auto* pBlock = reinterpret_cast<PdlSettingBlock*>(pHeader);
  // Only the system's printer folders stamp the block with the time.
  if (IsPrinterFolderProcess(m_szProcessPath)) {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    pBlock->dwSaveDate = (DWORD{now.wYear} << 16) | (DWORD{now.wMonth} << 8) | now.wDay;
    pBlock->dwSaveTime = (DWORD{now.wHour} << 24) | (DWORD{now.wMinute} << 16) | (DWORD{now.wSecond} << 8);
  }

  // The PDL the user's printing preferences chose becomes the printer's
  // (the stored setup record), whichever program showed them; a client
  // of a shared printer keeps it in its own DEVMODE only.
  if (IsThisClient()) return true;

  SetUserReg(kPdlSettingValue, pBlock, REG_BINARY, kPdlSettingBlockSize);
  OverwritePrinterSetupPDL(pHeader);

  const PRINTER_SETUP* pMemory = m_pPrinterSetup;
  if (!pMemory) return true;
  std::unique_ptr<BYTE[]> stored(new (std::nothrow) BYTE[kPrinterSetupSize]());
  DWORD cbStored = kPrinterSetupSize;
  if (!stored || !JtReadPrinterSetup(stored.get(), &cbStored)) return true;

  // The PDL part of the record in use goes into the stored record.
  const auto* pFrom = reinterpret_cast<const BYTE*>(pMemory);
  BYTE* pTo = stored.get();
  CopyBytes(pTo, pFrom, 48, 44);
  CopyBytes(pTo, pFrom, 92, sizeof(DWORD));
  for (size_t offset : {192, 8, 208, 216, 224}) CopyBytes(pTo, pFrom, offset, 8);
  CopyBytes(pTo, pFrom, 232, sizeof(WORD));
  CopyBytes(pTo, pFrom, 412, 80);
  CopyBytes(pTo, pFrom, 492, 528);
  CopyBytes(pTo, pFrom, 4456, 528);
  CopyBytes(pTo, pFrom, offsetof(PRINTER_SETUP, dwSaveDate), sizeof(DWORD));
  CopyBytes(pTo, pFrom, offsetof(PRINTER_SETUP, dwSaveTime), sizeof(DWORD));

  auto* pRecord = reinterpret_cast<PRINTER_SETUP*>(pTo);
  if (pRecord->bPdlId == 3) {
    // TPDL: the option bits 1 to 5 follow bit 2 of the TPDL option word.
    const DWORD dwOptionBits = (pRecord->wTpdlOptions & 0x4u) ? 0x3Eu : 0u;
    pRecord->dwPdlOptionFlags = (pRecord->dwPdlOptionFlags & ~0x3Eu) | dwOptionBits | 0x1u;
  }

  // The record says how long it is; never more than the buffer holds.
  DWORD cbWrite = pRecord->dwSize;
  if (cbWrite > kPrinterSetupSize) cbWrite = kPrinterSetupSize;
  if (cbWrite == 0) return true;
  SetPrinterRegData(kSetupValue, REG_BINARY, pTo, cbWrite);
  SetPrinterRegData(kSetupCopyValue, REG_BINARY, pTo, cbWrite);
  return true;
}

// ---- Test support -------------------------------------------------------------------

void CPrinterData::SetControlSetsLoadedForTest(bool bLoaded) {
  if (bLoaded)
    m_dwState |= kStateControlSetsLoaded;
  else
    m_dwState &= ~kStateControlSetsLoaded;
}
