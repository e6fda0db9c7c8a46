// The page's output-bin query, device-option scan and monochrome lock; its
// carbon copy and batch copy controls.
#include <cstring>

#include "basic/basic_tab.h"
#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"

namespace {

// The plug-in query the page answers: an output bin's type code into the
// index of the page's output-bin table (the stored profiles' restore of
// an output bin).
constexpr DWORD kPluginOutputBin = 5;
constexpr INT kPluginBinOfType = 1001;

// Device-option codes the page notes.
constexpr WORD kOptionCode25 = 25, kOptionCode28 = 28, kOptionCode31 = 31, kOptionCode46 = 46;

// The setup record's black-and-white lock (+16 bit 7).
constexpr DWORD kMonoLock = 1u << 7;

// pdMain's colour-processing bits (+428).
constexpr WORD kProcBit3 = 1u << 3, kProcBit4 = 1u << 4, kProcGloss = 1u << 5, kProcBit6 = 1u << 6,
               kProcBit7 = 1u << 7, kProcBit12 = 1u << 12;
// Kind-5 models: the lock clears colour-processing bit 4 (else sets it).
constexpr ModelHeaderFlag kMonoLockClearsBit4{214, 25};

// pdMain's colour option bit 3 (+412), which only colour printing uses.
constexpr DWORD kColorOptionBit3 = 1u << 3;

}  // namespace

INT CControlSetBasic2::GetPluginData(DWORD dwId, void* pValue, INT nParameter) {
  if (dwId != kPluginOutputBin) return -1;
  DebugPrint("CControlSetOutput::GetPluginData - %d, %d\n", static_cast<INT>(dwId), nParameter);
  if (nParameter != kPluginBinOfType || !pValue) return -2;
  INT nWanted = 0;
  std::memcpy(&nWanted, pValue, sizeof nWanted);
  for (INT i = 0; m_pOutputBins && i < m_nOutputBins; ++i) {
    const CommonRecordEntry& e = m_pOutputBins[i];
    if (!e.bFlag || !e.pRecord || ReadMDField<WORD>(e.pRecord, 14) != nWanted) continue;
    std::memcpy(pValue, &i, sizeof i);
    return i;
  }
  return -2;
}

DWORD CControlSetBasic2::ScanDeviceOptions() {
  const DWORD dwSources = m_pPrinterSetup ? m_pPrinterSetup->dwInstalledOptions : 0;
  m_bDeviceOption25 = m_bDeviceOption28 = m_bDeviceOption31 = m_bDeviceOption46 = 0;
  if (!m_pCommonData || !m_pCommonData->GetDeviceOptionTable(&m_pDeviceOptions, &m_nDeviceOptions) ||
      !m_pDeviceOptions) {
    m_pDeviceOptions = nullptr;
    m_nDeviceOptions = 0;
    return 0;
  }
  for (INT i = 0; i < m_nDeviceOptions; ++i) {
    const CommonOptionEntry& e = m_pDeviceOptions[i];
    if (!e.bInstalled || !e.pRecord) continue;
    switch (ReadMDField<WORD>(e.pRecord, 12)) {
      case kOptionCode25: m_bDeviceOption25 = m_bDeviceOption28 = 1; break;
      case kOptionCode28: m_bDeviceOption28 = 1; break;
      case kOptionCode31: m_bDeviceOption31 = 1; break;
      case kOptionCode46: m_bDeviceOption46 = 1; break;
      default: break;
    }
  }
  m_pCommonData->SetMediaSourceInstallFlag(m_pSources, m_nSources, dwSources);
  return 1;
}

void CControlSetBasic2::ForceMonochrome() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  PDMAIN& m = *m_pdMain;
  if (!(m_pPrinterSetup->sAdminFlags.dwFlags & kMonoLock) || GetColorMode(m) == 2) return;
  SetColorMode(m, 2);
  const ModelDataRecord* pHeader = m_pPrinterData ? m_pPrinterData->GetMDRecord(1, 0) : nullptr;
  const ModelHeader header(pHeader);
  const DWORD dwKind = header.SecurityColorClass();
  WORD& w = m.Color.wFlags;
  if (pHeader && (dwKind == 2 || dwKind == 4 || dwKind == 6)) {
    w = static_cast<WORD>((w & ~(kProcBit3 | kProcBit4 | kProcBit12 | kProcGloss)) | kProcBit6);
  } else if (pHeader && dwKind == 5) {
    w &= static_cast<WORD>(~kProcBit3);
    if (header.Has(kMonoLockClearsBit4))
      w &= static_cast<WORD>(~kProcBit4);
    else
      w |= kProcBit4;
    w = static_cast<WORD>((w | kProcBit12 | kProcBit6) & ~kProcGloss);
  } else {
    w = static_cast<WORD>((w & ~kProcBit7) | kProcBit6);
  }
  // Colour option bit 3 gives way to the monochrome choices (the reset the
  // monochrome radio makes).
  if (m.Color.dwColorCorrection & kColorOptionBit3) ResetColorOptionsForMono();
}

void CControlSetBasic2::UpdateCarbonCopyAvailability() {}
void CControlSetBasic2::EnableCarbonCopy() {}
void CControlSetBasic2::DisableCarbonCopy() {}
void CControlSetBasic2::UpdateCarbonCopyButton() {}
void CControlSetBasic2::DrawCarbonCopyPicture(const PAINTSTRUCT*) {}
void CControlSetBasic2::ShowCarbonCopyTip() {}
void CControlSetBasic2::OnCarbonCopySettings() {}
void CControlSetBasic2::UpdateBatchCopyControls() {}
void CControlSetBasic2::EnableBatchCopy() {}
void CControlSetBasic2::DisableBatchCopy() {}
