// The profile module's collection and feature set (control_set_profil.h).
#include "profile/control_set_profil.h"

#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "profile/profile_module.h"
#include "profile/profile_page.h"

// Keeps the profile module's private block in the printer data and offers the module's page to the
// property sheet. A block counts as valid when its signature, ids, version and size match what
// MakeProfileBlock builds; the header is read through a copy, so the pointer need not be aligned.
// CheckPrivateData and DevModeChanged both refresh the cached m_pBlock. The feature set works
// apart from that and builds its profile store when it is given a print job.
bool IsProfileBlockValid(const PrivateBlockHeader* pHeader) {
  if (!pHeader) return false;
  PrivateBlockHeader h;
  std::memcpy(&h, pHeader, sizeof(h));
  return h.dwSignature == kPrivateBlockSignature && h.wMainID == kBlockIdProfile && h.wSubID == 0 &&
         h.wVersion == kProfileBlockVersion && h.dwSize == kProfileBlockSize;
}

PrivateBlockHeader MakeProfileBlock() {
  return PrivateBlockHeader{kPrivateBlockSignature, kBlockIdProfile, 0, kProfileBlockVersion, 0, kProfileBlockSize};
}

CControlSetProfil::CControlSetProfil(HINSTANCE hModule)
    : CBlockCollection(hModule, kBlockIdProfile), m_header(MakeProfileBlock()) {
  // Without its page the collection offers none.
  if (auto* pPage = new (std::nothrow) ApiControlSetProfil()) {
    pPage->SetModuleInstance(hModule);
    pPage->SetUIManager(this);
    m_pTab = pPage;
  }
}

bool CControlSetProfil::SetPrinterData(CApiPrinterData* pPrinterData) {
  m_pPrinterData = pPrinterData;
  if (m_pTab) m_pTab->SetUIManager(this);
  return true;
}

CTreeList* CControlSetProfil::GetSettingNodes() { return m_pTab ? m_pTab->GetSettingNodes() : nullptr; }

ApiControlSetProfil* CControlSetProfil::GetPage() const { return static_cast<ApiControlSetProfil*>(m_pTab); }

// The plug-in flag is tested first, so it wins when device or document flags are set as well;
// flags that name none of the three sheets give -1.
INT CControlSetProfil::GetCount(DWORD dwSheetFlags) {
  if (dwSheetFlags & kSheetPlugInPage) return 1;
  if (dwSheetFlags & (kSheetDevice | kSheetDocument)) return 0;
  return -1;
}

CApiControlSet* CControlSetProfil::GetControlSet(INT nIndex, DWORD dwSheetFlags) {
  if (nIndex != 0 || !(dwSheetFlags & kSheetPlugInPage)) return nullptr;
  return m_pTab;
}

bool CControlSetProfil::CheckPrivateData(CApiPrinterData* pPrinterData) {
  if (!pPrinterData || !pPrinterData->GetDevModeW()) return false;
  m_pBlock = pPrinterData->FindPrivateBlock(kBlockIdProfile, 0);
  if (m_pBlock && !IsProfileBlockValid(m_pBlock)) RemoveEveryOwnBlock(pPrinterData);
  if (m_pBlock) return true;
  const PrivateBlockHeader block = MakeProfileBlock();
  pPrinterData->AddPrivateBlock(&block);
  m_pBlock = pPrinterData->FindPrivateBlock(kBlockIdProfile, 0);
  // Where the block found no room, a damaged one that could not be
  // removed is still no valid block.
  if (!IsProfileBlockValid(m_pBlock)) m_pBlock = nullptr;
  m_header = MakeProfileBlock();
  return m_pBlock != nullptr;
}

void CControlSetProfil::DevModeChanged(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return;
  // The pointer is looked up again before NotifyTabs, so m_pBlock already belongs to the changed
  // printer data when the tabs hear of it; without a block it becomes null.
  m_pBlock = pPrinterData->FindPrivateBlock(kBlockIdProfile, 0);
  if (m_pBlock) m_header = MakeProfileBlock();
  NotifyTabs(pPrinterData);
}

bool CControlSetProfil::ConvertPrivateData(CApiPrinterData* /*pPrinterData*/, DEVMODEW* /*pInput*/,
                                           DEVMODEW* /*pOutput*/) {
  return true;
}

void CProfil::SetPrintJob(CApiPrintJob* pJob) {
  m_pJob = pJob;
  // Dropping the old store ahead of the null checks means that a null job, a job without printer
  // data or a failed allocation leaves no store of the previous job behind.
  m_pStore.reset();
  if (!pJob) return;
  CApiPrinterData* pPrinterData = pJob->GetPrinterData();
  if (!pPrinterData) return;
  m_pStore.reset(new (std::nothrow) CProfilLinkFromToReg(pPrinterData->GetMainPrivateData(),
                                                          pPrinterData->GetDevModeW(), pPrinterData, nullptr, 0));
}

bool CProfil::IsKind(DWORD dwKind) { return dwKind == kProfileFeatureSetKind; }
