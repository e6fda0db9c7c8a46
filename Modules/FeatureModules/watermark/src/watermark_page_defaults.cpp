// The Watermark tab's default block, its restore, and the switching off of
// the security watermark when the page puts a watermark on the document
// (watermark_page.h).
#include <cstddef>
#include <cstring>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/modeldata/xml_model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/devmode.h"
#include "platform/window.h"
#include "watermark/watermark_page.h"

using namespace wmpage;

namespace {

constexpr WORD kSectionPdlQuality = 19;
constexpr DWORD kLeanPrintMask = 0x00F00000;  // bits 20-23 of the document flags
constexpr DWORD kSmoothingBit = 0x10;          // bit 4 of the document flags

// The model header's word at an offset of its record, through the record's
// own field names.
WORD HeaderWord(const ModelDataRecord* pHeader, size_t offset) { return ReadMDField<WORD>(pHeader, offset); }

WORD KindResolution(const ModelDataRecord* pHeader, int i) {
  return HeaderWord(pHeader, offsetof(MDModelHeaderRecord, wKindRes) + 2 * static_cast<size_t>(i));
}
WORD QualityResolution(const ModelDataRecord* pHeader, int i) {
  return HeaderWord(pHeader, offsetof(MDModelHeaderRecord, wQualityRes) + 2 * static_cast<size_t>(i));
}

// The security watermark's on-word (+20) of a block; false without one.
bool SwitchOffBlock(PrivateBlockHeader* pBlock) {
  if (!pBlock) return false;
  PrivateBlockHeader h;
  std::memcpy(&h, pBlock, sizeof(h));
  if (h.dwSize < 24) return false;
  BYTE* pOn = reinterpret_cast<BYTE*>(pBlock) + 20;
  DWORD dwOn = 0;
  std::memcpy(&dwOn, pOn, sizeof(dwOn));
  if (!dwOn) return false;
  dwOn = 0;
  std::memcpy(pOn, &dwOn, sizeof(dwOn));
  return true;
}

}  // namespace

bool ApiControlSetWatermark::LoadDefaultDevMode() {
  if (m_pDefaultDevMode) return true;
  CApiPrinterData* pData = PrinterData();
  if (!pData) return false;
  m_pDefaultDevMode = pData->GetDefaultSettingFromRegW();
  return m_pDefaultDevMode != nullptr;
}

// The working copy is the DEVMODE's block (836 bytes at most); without a
// block there is none.
bool ApiControlSetWatermark::LoadWorkingBlock() {
  CApiPrinterData* pData = PrinterData();
  if (!pData) return false;
  PrivateBlockHeader* pBlock = pData->FindPrivateBlock(kBlockIdWatermark, 0);
  if (!pBlock) return false;
  PrivateBlockHeader h;
  std::memcpy(&h, pBlock, sizeof(h));
  if (h.dwSize < sizeof(WatermarkBlock)) return false;
  m_pWorking = std::make_unique<WatermarkBlock>();
  std::memcpy(m_pWorking.get(), pBlock, sizeof(WatermarkBlock));
  return true;
}

const WatermarkBlock* ApiControlSetWatermark::DefaultBlock() {
  if (!LoadDefaultDevMode()) return nullptr;
  CApiPrinterData* pData = PrinterData();
  PrivateBlockHeader* pBlock = pData->FindPrivateBlockInW(m_pDefaultDevMode, kBlockIdWatermark, 0);
  if (!pBlock) return nullptr;
  PrivateBlockHeader h;
  std::memcpy(&h, pBlock, sizeof(h));
  if (h.dwSize < sizeof(WatermarkBlock)) return nullptr;
  return reinterpret_cast<const WatermarkBlock*>(pBlock);
}

bool ApiControlSetWatermark::IsBlockAtDefault() {
  const WatermarkBlock* pDefault = DefaultBlock();
  if (!pDefault) return true;
  if (!m_pWorking) return false;
  const WatermarkBlock& w = *m_pWorking;
  if (w.Enabled != pDefault->Enabled || w.PageMode != pDefault->PageMode || w.OnCover != pDefault->OnCover)
    return false;
  if (pDefault->ListIndex < 4) return w.ListIndex == pDefault->ListIndex;
  return std::strncmp(w.PageList, pDefault->PageList, sizeof(w.PageList)) == 0;
}

// The restore button is offered while the copy differs from the default and
// the user may change the page.
void ApiControlSetWatermark::UpdateRestoreOffer() {
  if (!m_hWnd) return;
  CApiPrinterData* pData = PrinterData();
  m_bRestoreOffered = !IsBlockAtDefault() && (m_bState != 0 || (pData && pData->HasWritePermission()));
  EnableWindow(GetDlgItem(m_hWnd, kDefault), m_bRestoreOffered);
}

bool ApiControlSetWatermark::RestoreDefaultBlock() {
  const WatermarkBlock* pDefault = m_bState ? DefaultBlock() : nullptr;
  if (!pDefault || !m_pWorking) return false;
  m_bRestoreOffered = false;
  EnableWindow(GetDlgItem(m_hWnd, kDefault), FALSE);
  std::memcpy(m_pWorking.get(), pDefault, sizeof(WatermarkBlock));
  RefreshPage(false);
  RefreshAllFields();
  UpdateControlStates();
  UpdatePageModeControls();
  EnableWindow(GetDlgItem(m_hWnd, kDefault), FALSE);
  RefreshPreview();
  UpdateWindow(m_hWnd);
  return true;
}

void ApiControlSetWatermark::SwitchOffSecurityPackage() {
  if (!m_pWorking || !m_pWorking->Enabled) return;
  CApiPrinterData* pData = PrinterData();
  if (!pData) return;
  if (!SwitchOffBlock(pData->FindPrivateBlock(kBlockIdSecurityPackage, 0)) &&
      !SwitchOffBlock(pData->FindPrivateBlock(kBlockIdSecurityWatermark, 0)))
    return;
  if (!LoadDefaultDevMode()) return;
  auto* pDefaultMain = reinterpret_cast<PDMAIN*>(pData->FindPrivateBlockInW(m_pDefaultDevMode, kBlockIdMain, 0));
  PDMAIN* pMain = reinterpret_cast<PDMAIN*>(pData->GetMainPrivateData());
  DEVMODEW* pDevMode = pData->GetDevModeW();
  if (!pDefaultMain || !pMain || !pDevMode) return;
  TakeBackQuality(*pMain, *pDefaultMain, pDevMode);
  TakeBackColour(*pMain, *pDefaultMain);
}

void ApiControlSetWatermark::TakeBackQuality(PDMAIN& c, const PDMAIN& d, DEVMODEW* p) {
  CApiPrinterData* pData = PrinterData();
  const ModelDataRecord* pHeader = pData->GetModelHeader();
  const PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (!pHeader || !pSetup) return;
  const ModelHeader mh(pHeader);
  // The quality record of the setup's PDL class (13 counts as 0), else the
  // section's first.
  const WORD wClass = pSetup->bPdlId == 13 ? 0 : pSetup->bPdlId;
  const MDPdlQualityRecord* pQuality = nullptr;
  const INT nRecords = pData->GetMDRecordCount(kSectionPdlQuality);
  for (INT i = 0; i < nRecords && !pQuality; ++i) {
    auto* q = reinterpret_cast<const MDPdlQualityRecord*>(pData->GetMDRecord(kSectionPdlQuality, static_cast<WORD>(i)));
    if (q && q->wPdlId == wClass) pQuality = q;
  }
  if (!pQuality) pQuality = reinterpret_cast<const MDPdlQualityRecord*>(pData->GetMDRecord(kSectionPdlQuality, 0));
  if (!pQuality) return;
  const MDPdlQualityRecord& q = *pQuality;
  bool bF = true;
  if ((mh.Has(model_header::kQualityRecordResolution) || pSetup->bPdlId == 11) &&
      mh.Has(model_header::kQualityRecordLift) && q.wSlotCount == 1)
    bF = false;
  const bool bCodes = mh.Has(model_header::kQualityCodes);
  const bool bFast = (c.dwResolutionFlags & 1) != 0;
  const bool bModeOk = bF ? (c.dwQualityMode == 3 && c.dwCustomResolution == 600) : c.dwQualityMode != 3;
  bool bRun = c.dwResolution == 600 && !(c.dwFlags & kSmoothingBit) && !bFast && !(c.dwFlags & kLeanPrintMask) &&
              c.bIdTrackingLatch == 0 && c.bIdTrackingUnlocked == 0 && bModeOk;
  if (bRun) {
    if (!bCodes)
      bRun = p->dmPrintQuality == 600 || p->dmYResolution == 600;
    else
      bRun = c.wQualityIdx == KindResolution(pHeader, 2);
  }
  if (!bRun) return;
  c.dwQualityMode = d.dwQualityMode == -1 ? static_cast<LONG>(q.wDefaultQuality) : d.dwQualityMode;
  const DWORD dwLean = static_cast<DWORD>(d.LeanPrint.bLevel & 0xF) << 20;
  switch (c.dwQualityMode) {
    case 0: c.dwResolution = q.wKindHigh; break;
    case 1: c.dwResolution = q.wKindProof; break;
    case 2: c.dwResolution = q.wKindDraft; break;
    case 3:
      c.dwResolution = d.dwCustomResolution;
      c.dwResolutionFlags = (c.dwResolutionFlags & ~1u) | (d.bCustomFast1200 & 1u);
      c.dwFlags = (c.dwFlags & ~kSmoothingBit) | ((d.bCustomSmoothing & 1u) ? kSmoothingBit : 0u);
      c.dwFlags = (c.dwFlags & ~kLeanPrintMask) | dwLean;
      p->dmPrintQuality = static_cast<SHORT>(d.dwCustomResolution);
      p->dmYResolution = static_cast<SHORT>(d.dwCustomResolution);
      break;
    default: break;
  }
  // A quality code in place of the dpi.
  if (c.dwResolution <= 3) {
    static constexpr struct {
      DWORD dpi;
      bool bFast;
      bool bFields;
    } kCodes[] = {{1200, false, true}, {600, true, true}, {600, false, true}, {300, false, false}};
    const auto& k = kCodes[c.dwResolution];
    c.dwResolution = k.dpi;
    c.dwResolutionFlags = (c.dwResolutionFlags & ~1u) | (k.bFast ? 1u : 0u);
    if (k.bFields) p->dmPrintQuality = p->dmYResolution = static_cast<SHORT>(k.dpi);
    c.dwFlags = (c.dwFlags & ~(kSmoothingBit | kLeanPrintMask)) | (d.dwFlags & (kSmoothingBit | kLeanPrintMask));
  }
  const bool bNowFast = (c.dwResolutionFlags & 1) != 0;
  if (c.dwResolution == 1200 && !bNowFast) {
    c.wQualityIdx = KindResolution(pHeader, 0);
    c.dwResolutionIdx = 0;
  } else if (c.dwResolution == 600 && bNowFast) {
    c.wQualityIdx = KindResolution(pHeader, 1);
    c.dwResolutionIdx = 1;
  } else if (c.dwResolution == 600) {
    c.wQualityIdx = KindResolution(pHeader, 2);
    c.dwResolutionIdx = 2;
  } else if (c.dwResolution == 300) {
    c.wQualityIdx = KindResolution(pHeader, 3);
    c.dwResolutionIdx = 3;
  }
  c.dwCustomResolution = d.dwCustomResolution;
  c.bCustomFast1200 = d.bCustomFast1200;
  c.bCustomSmoothing = d.bCustomSmoothing;
  c.LeanPrint.bLevel = d.LeanPrint.bLevel;
  if (bCodes) {
    if (c.wQualityIdx == QualityResolution(pHeader, 0)) p->dmPrintQuality = -4;
    if (c.wQualityIdx == QualityResolution(pHeader, 1)) p->dmPrintQuality = -3;
    if (c.wQualityIdx == QualityResolution(pHeader, 2)) p->dmPrintQuality = -2;
    if (c.wQualityIdx == QualityResolution(pHeader, 3)) p->dmPrintQuality = -1;
  }
}

void ApiControlSetWatermark::TakeBackColour(PDMAIN& c, const PDMAIN& d) {
  c.sMonoBrightness = d.sMonoBrightness;
  c.sMonoContrast = d.sMonoContrast;
  std::memcpy(&c.ColorAdj.nHue, &d.ColorAdj.nHue, offsetof(PDMAIN, ColorAdj.nCustomId) - offsetof(PDMAIN, ColorAdj.nHue));
  c.ColorAdj.dwMode = (c.ColorAdj.dwMode & ~0x1Fu) | (d.ColorAdj.dwMode & 0x1Fu);
  c.ColorAdj.nCustomId = d.ColorAdj.nCustomId;
  c.MonitorSim.wTemperature = static_cast<WORD>((c.MonitorSim.wTemperature & ~0xF0u) | (d.MonitorSim.wTemperature & 0xF0u));
  std::memcpy(&c.MonitorSim.dwRedX, &d.MonitorSim.dwRedX,
              offsetof(PDMAIN, MonitorSim.dwGamma) + sizeof(LONG) - offsetof(PDMAIN, MonitorSim.dwRedX));
  c.Color.dwColorCorrection = (c.Color.dwColorCorrection & ~0xFu) | (d.Color.dwColorCorrection & 0xFu);
  c.Color.dwMonitorSimulation = (c.Color.dwMonitorSimulation & ~1u) | (d.Color.dwMonitorSimulation & 1u);
  c.Color.wInkSimulation = static_cast<WORD>((c.Color.wInkSimulation & ~7u) | (d.Color.wInkSimulation & 7u));
  c.Color.wMonitorProfile = static_cast<WORD>((c.Color.wMonitorProfile & ~0xFu) | (d.Color.wMonitorProfile & 0xFu));
  c.wColorTableId = d.wColorTableId;
}
