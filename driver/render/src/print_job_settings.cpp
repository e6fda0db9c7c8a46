// CPrintJob: applying changed settings. The new DEVMODE is already on the
// printer-data object; DevModeChanged closes a pending page, drops and
// re-describes the page surface, repairs a few settings, binds the PDL and
// render objects again when the choice changed and tells every module.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "framework/modeldata/record.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "render/print_job.h"

namespace {

// Main private block.
constexpr size_t kMainDuplexMode = 66;   // low 14 bits; 3 short edge
constexpr size_t kMainBooklet = 68;      // bit 0 on; bits 12-13; bits 14-15 mode
constexpr size_t kMainPrintSize = 372;
constexpr size_t kMainPaperIndex = 376;
constexpr size_t kMainScaling = 380;     // bit 31: print size follows the paper
constexpr size_t kMainPaperChoice = 400;
constexpr size_t kMainOutputTray = 404;
constexpr size_t kMainColorMode = 408;   // low 3 bits; 2 monochrome
constexpr size_t kMainStaple = 430;
constexpr size_t kMainPagesPerSheet = 500;
constexpr size_t kMainPortraitMetrics = 1028;
constexpr size_t kMainPolicyFlags = 1816;  // bit 2: large papers print on A4
constexpr DWORD kPolicyLargePaperOnA4 = 0x4;
constexpr DWORD kScalingFollowsPaper = 0x80000000u;

// Model-data header and quality record.
constexpr size_t kHeaderCaps190 = 190;
constexpr size_t kHeaderCaps194 = 194;
constexpr DWORD kHeaderKeepsLargePaper = 0x80000;
constexpr size_t kQualityColorSurface = 28;
constexpr size_t kMediaPaperId = 16;

constexpr WORD kBlockIdPdlChoice = 1001;
constexpr DWORD kPageStateSideDone = 0x1;
constexpr DWORD kPageStateOpen = 0x4;

WORD PagesPerSheet(const PrivateBlockHeader* pMain) {
  return PagesPerSheetCount(zv::ReadAt<WORD>(pMain, kMainPagesPerSheet));
}

bool IsExcelProcess() {
  WCHAR szPath[1024] = {};
  const DWORD n = GetModuleFileNameW(nullptr, szPath, 1023);
  std::u16string path(szPath, std::min<DWORD>(n, 1023));
  for (auto& c : path)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return path.find(u"excel.exe") != std::u16string::npos;
}

}  // namespace

bool CPrintJob::SetPrinterData(CApiPrinterData* pPrinterData) {
  if (m_pPrinterData && (m_dwFlags & kJobFlagOwnPrinterData)) {
    DebugPrint("CPrintJob::SetPrinterData() - Warning - Unexpected local PrinterData\n");
    return false;
  }
  LetGoOfPrinterData();
  m_dwFlags &= ~kJobFlagOwnPrinterData;
  m_pPrinterData = pPrinterData;
  TakePrinterData();
  return true;
}

// The page geometry of the job's printer-data object asks the job for its
// poster and its suppressed output.
void CPrintJob::TakePrinterData() {
  if (auto* pFull = dynamic_cast<CPrinterData*>(m_pPrinterData)) pFull->SetOwningJob(this);
}

void CPrintJob::LetGoOfPrinterData() {
  auto* pFull = dynamic_cast<CPrinterData*>(m_pPrinterData);
  if (pFull && pFull->GetOwningJob() == this) pFull->SetOwningJob(nullptr);
}

CObjBitmap* CPrintJob::CreateBitmapObject(DWORD dwKeep) { return m_objects.CreateBitmapObject(dwKeep != 0); }
CObjBrush* CPrintJob::CreateBrushObject(DWORD dwKeep) { return m_objects.CreateBrushObject(dwKeep != 0); }
CObjFont* CPrintJob::CreateFontObject(DWORD dwKeep) { return m_objects.CreateFontObject(dwKeep != 0); }
CObjPath* CPrintJob::CreatePathObject(DWORD dwKeep) { return m_objects.CreatePathObject(dwKeep != 0); }
CObjPen* CPrintJob::CreatePenObject(DWORD dwKeep) { return m_objects.CreatePenObject(dwKeep != 0); }
CObjRegion* CPrintJob::CreateRegionObject(DWORD dwKeep) { return m_objects.CreateRegionObject(dwKeep != 0); }

CObjBrush* CPrintJob::FindBrush(DWORD dwId, CApiObjBitmap* pTarget) {
  m_objects.SetHasRenderModule(m_pRender != nullptr);
  return m_objects.FindBrushObject(dwId, pTarget);
}

bool CPrintJob::SeveralPagesPerSheet() const {
  PrivateBlockHeader* pMain = m_pPrinterData ? m_pPrinterData->GetMainPrivateData() : nullptr;
  return pMain && PagesPerSheet(pMain) != 1;
}

CObjBitmap* CPrintJob::GetBitmapObject(LONG lId) {
  if (lId == 0) return nullptr;
  if (lId != kBitmapIdPageSurface) return m_objects.AddBitmapObject();
  m_pPageSurface = nullptr;
  m_pPageSurfaceObj.reset(new (std::nothrow) CObjBitmap());
  if (!m_pPageSurfaceObj) return nullptr;
  if (BitmapInfoBlock* pBlock = m_pPageSurfaceObj->InfoBlock()) pBlock->dwFlags |= kBitmapFlagPageSurface;
  m_pPageSurface = m_pPageSurfaceObj.get();
  return m_pPageSurface;
}

// Large papers on a model that cannot keep them, or under the print policy
// that asks for it, print on the first A4 paper of the model data.
void CPrintJob::LargePaperOnA4(const ModelDataRecord* pHeader, PrivateBlockHeader* pMain, const DEVMODEW* pdm) {
  if (!pMain || !pdm || (pdm->dmPaperSize != 266 && pdm->dmPaperSize != 8 && pdm->dmPaperSize != 12)) return;
  const DWORD dwScaling = zv::ReadAt<DWORD>(pMain, kMainScaling);
  const bool bModelWantsA4 = pHeader && !(zv::ReadAt<DWORD>(pHeader, kHeaderCaps194) & kHeaderKeepsLargePaper) &&
                             (dwScaling & kScalingFollowsPaper);
  const bool bPolicyWantsA4 = (zv::ReadAt<DWORD>(pMain, kMainPolicyFlags) & kPolicyLargePaperOnA4) != 0;
  if (!bModelWantsA4 && !bPolicyWantsA4) return;
  const INT nA4 = CPrinterData::FindPaperRecordIndex(m_pPrinterData, 9);
  if (nA4 < 0) return;
  zv::WriteAt<WORD>(pMain, kMainPaperIndex, static_cast<WORD>(nA4));
  zv::WriteAt<DWORD>(pMain, kMainScaling, dwScaling & ~kScalingFollowsPaper);
}

void CPrintJob::DevModeChanged() {
  if (!m_pPrinterData) return;
  const ModelDataRecord* pHeader = m_pPrinterData->GetModelHeader();
  PrivateBlockHeader* pMain = m_pPrinterData->GetMainPrivateData();
  const ModelDataRecord* pQuality = m_pPrinterData->GetCurrentQualityRecord();
  m_pOverrideSurface = nullptr;
  m_dwFlags &= ~kJobFlagPageBuffering;
  m_pPageBuffer.reset();
  if (!pMain) return;
  if (!pHeader || !pQuality) {
    // The settings are not applied without the model's header and quality,
    // but the paper rule needs neither: the policy alone can ask for A4.
    LargePaperOnA4(pHeader, pMain, m_pPrinterData->GetDevModeW());
    return;
  }

  auto surfaceReset = [&]() {
    const WORD wPps = PagesPerSheet(pMain);
    const WORD wBooklet = zv::ReadAt<WORD>(pMain, kMainBooklet);
    if (wPps > 1 && (m_pageState.dwState & kPageStateSideDone) && m_nPageNumber % wPps == 0) return true;
    if (m_bSurfaceReset) return true;
    if (wPps == 2 && (wBooklet & 1) && ((wBooklet >> 14) & 3) == 1) return true;
    return wPps == 1;
  };

  if (m_pPageSurface) {
    if ((m_pageState.dwState & kPageStateOpen) && PagesPerSheet(pMain) == 1) {
      m_pageState.dwState |= kPageStateSideDone;
      JobEndPage(0);
      m_pageState.dwState &= ~kPageStateOpen;
    }
    if (surfaceReset()) {
      m_pPageSurfaceObj.reset();
      m_pPageSurface = nullptr;
    }
  }

  DEVMODEW* pdm = m_pPrinterData->GetDevModeW();
  if (DEVMODEW* pBackup = m_pPrinterData->GetDevModeBackup()) {
    if (PrivateBlockHeader* pOld = m_pPrinterData->FindMainPrivateData(pBackup)) {
      const WORD wColor = zv::ReadAt<WORD>(pMain, kMainColorMode);
      const WORD wOldColor = zv::ReadAt<WORD>(pOld, kMainColorMode);
      if ((wColor & 7) != (wOldColor & 7)) zv::WriteAt<WORD>(pMain, kMainColorMode, (wColor & ~7) | (wOldColor & 7));

      DWORD dwDuplexDefault = 0;
      DWORD cb = sizeof dwDuplexDefault;
      if (m_pPrinterData->GetPrinterRegData("ZVDuplexDefault", &dwDuplexDefault, &cb) && cb == sizeof(DWORD) &&
          dwDuplexDefault == 1 && IsExcelProcess()) {
        const WORD wOldBooklet = zv::ReadAt<WORD>(pOld, kMainBooklet);
        zv::WriteAt<WORD>(pMain, kMainBooklet, (zv::ReadAt<WORD>(pMain, kMainBooklet) & ~1) | (wOldBooklet & 1));
        if (wOldBooklet & 1) {
          zv::WriteAt<WORD>(pMain, kMainDuplexMode, (zv::ReadAt<WORD>(pMain, kMainDuplexMode) & 0xC000) | 3);
          zv::WriteAt<WORD>(pOld, kMainDuplexMode, (zv::ReadAt<WORD>(pOld, kMainDuplexMode) & 0xC000) | 3);
        }
        if (zv::ReadAt<WORD>(pMain, kMainPagesPerSheet) != zv::ReadAt<WORD>(pOld, kMainPagesPerSheet))
          zv::WriteAt<WORD>(pMain, kMainPagesPerSheet, zv::ReadAt<WORD>(pOld, kMainPagesPerSheet));
      }

      const WORD wOldBooklet = zv::ReadAt<WORD>(pOld, kMainBooklet);
      const WORD wOldStaple = zv::ReadAt<WORD>(pOld, kMainStaple);
      if (zv::ReadAt<WORD>(pMain, kMainOutputTray) != zv::ReadAt<WORD>(pOld, kMainOutputTray) && (wOldBooklet & 1) &&
          !(wOldBooklet & 0x3000) && (wOldStaple & 0x200) && (wOldStaple & 0xFF) == 1) {
        zv::WriteAt<WORD>(pMain, kMainOutputTray, zv::ReadAt<WORD>(pOld, kMainOutputTray));
        zv::WriteAt<WORD>(pMain, kMainStaple, wOldStaple);
      }
    }
    if (pdm) m_pPrinterData->CopyPrivateBlockBetween(pBackup, pdm, kBlockIdPdlChoice);
    // The copy may have moved the current DEVMODE's blocks.
    pMain = m_pPrinterData->GetMainPrivateData();
    if (!pMain) return;
  } else {
    if (pdm && !m_pPrinterData->FindPrivateBlockIn(pdm, kBlockIdPdlChoice, 0))
      m_pPrinterData->SavePrinterSetupPDLToPrivateData();
    m_pPrinterData->BackupDevMode();
    pMain = m_pPrinterData->GetMainPrivateData();
    if (!pMain) return;
  }
  pdm = m_pPrinterData->GetDevModeW();

  LargePaperOnA4(pHeader, pMain, pdm);
  // Papers that stand for Letter or A4 by the paper choice.
  {
    const WORD wIndex = zv::ReadAt<WORD>(pMain, kMainPaperIndex);
    const ModelDataRecord* pMedia =
        wIndex < m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) ? m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex) : nullptr;
    if (pMedia && pMedia->dwLength >= kMediaPaperId + 2) {
      const WORD wId = zv::ReadAt<WORD>(pMedia, kMediaPaperId);
      if (wId >= 293 && wId <= 298) {
        const WORD wMode = zv::ReadAt<WORD>(pMain, kMainPaperChoice);
        WORD wTarget = 0;
        if (wMode == 0)
          wTarget = m_pPrinterData->GetLanguageId() == 1033 ? 1 : 9;
        else if (wMode == 1)
          wTarget = 27;
        const INT nAt = wTarget ? CPrinterData::FindPaperRecordIndex(m_pPrinterData, wTarget) : -1;
        if (nAt >= 0) {
          zv::WriteAt<WORD>(pMain, kMainPaperIndex, static_cast<WORD>(nAt));
          zv::WriteAt<DWORD>(pMain, kMainScaling, zv::ReadAt<DWORD>(pMain, kMainScaling) & ~kScalingFollowsPaper);
        }
      }
    }
  }

  if (!m_pPageSurface) GetBitmapObject(kBitmapIdPageSurface);
  if (zv::ReadAt<DWORD>(pMain, kMainScaling) & kScalingFollowsPaper)
    zv::WriteAt<WORD>(pMain, kMainPaperIndex, zv::ReadAt<WORD>(pMain, kMainPrintSize));

  SIZEL paper{}, printable{};
  POINTL offset{};
  SHORT sOrientation = 0;
  if (zv::ReadAt<BYTE>(pMain, kMainPortraitMetrics)) sOrientation = ForcePortrait();
  m_pPrinterData->GetPaperSizeDevUnits(&paper, 0);
  m_pPrinterData->GetPrintableSizeDevUnits(&printable, 0, this);
  m_pPrinterData->GetPrintableOffsetDevUnits(&offset, 0);
  RestoreOrientation(sOrientation);

  if (m_pPageSurfaceObj && m_pPageSurfaceObj->InfoBlock()) {
    BitmapInfoBlock* pBlock = m_pPageSurfaceObj->InfoBlock();
    BITMAPINFOHEADER& h = pBlock->header;
    const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
    const bool bTrueColor = pQuality->dwLength > kQualityColorSurface && zv::ReadAt<BYTE>(pQuality, kQualityColorSurface) == 2 &&
                            (zv::ReadAt<DWORD>(pHeader, kHeaderCaps190) & 1) && (zv::ReadAt<WORD>(pMain, kMainColorMode) & 7) != 2 &&
                            pSetup && (pSetup->dwRasterFlags & 1);
    if (bTrueColor) {
      h.biBitCount = 24;
      h.biClrUsed = 0;
      h.biClrImportant = 0;
    } else {
      h.biBitCount = 8;
      h.biClrUsed = 256;
      h.biClrImportant = 256;
      for (int i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>(i);
        pBlock->colors[i] = RGBQUAD{v, v, v, 0};
      }
    }
    if (surfaceReset()) {
      h.biWidth = printable.cx;
      h.biHeight = printable.cy;
    }
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    m_pPageSurfaceObj->AttachJob(this, kBitmapIdPageSurface);
  }

  m_transform = PageTransform{m_transform.dwFlags & ~(kPageTransformScale | kPageTransformOffset), 1.0f, 0, 0, 0, 0, 0, 0};

  SetupDriver();

  if (m_pRender) m_pRender->DevModeChanged();
  if (m_pPdl) m_pPdl->DevModeChanged();
  for (INT i = 0; i < m_featureSets.GetCount(); ++i)
    if (CApiCommonFeatureSet* pFs = *m_featureSets.GetAt(i)) pFs->DevModeChanged();
}
