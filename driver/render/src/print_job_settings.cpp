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
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/record_fields.h"
#include "platform/loader.h"
#include "render/print_job.h"

namespace {

// Main private block.
constexpr DWORD kPolicyLargePaperOnA4 = 0x4;
constexpr DWORD kScalingFollowsPaper = 0x80000000u;

// Model-data header and quality record.
constexpr size_t kQualityColorSurface = 28;
constexpr size_t kMediaPaperId = 16;

constexpr WORD kBlockIdPdlChoice = 1001;
constexpr DWORD kPageStateSideDone = 0x1;
constexpr DWORD kPageStateOpen = 0x4;

WORD PagesPerSheet(const PrivateBlockHeader* pMain) {
  return PagesPerSheetCount(MainFields(pMain)->Nup.wPagesPerSheet);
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
  const DWORD dwScaling = MainFields(pMain)->dwPrintSize;
  const bool bModelWantsA4 = pHeader && !ModelHeader(pHeader).KeepsLargePaper() && (dwScaling & kScalingFollowsPaper);
  const bool bPolicyWantsA4 = (MainFields(pMain)->Vqpm.dwPolicyFlags & kPolicyLargePaperOnA4) != 0;
  if (!bModelWantsA4 && !bPolicyWantsA4) return;
  const INT nA4 = CPrinterData::FindPaperRecordIndex(m_pPrinterData, 9);
  if (nA4 < 0) return;
  MainFields(pMain)->Paper.wDestPaperSizeIdx = static_cast<WORD>(nA4);
  MainFields(pMain)->dwPrintSize = dwScaling & ~kScalingFollowsPaper;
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
    const WORD wBooklet = MainFields(pMain)->Booklet.wFlags;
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
      const WORD wColor = MainFields(pMain)->Color.wColorMode;
      const WORD wOldColor = MainFields(pOld)->Color.wColorMode;
      if ((wColor & 7) != (wOldColor & 7)) MainFields(pMain)->Color.wColorMode = (wColor & ~7) | (wOldColor & 7);

      DWORD dwDuplexDefault = 0;
      DWORD cb = sizeof dwDuplexDefault;
      if (m_pPrinterData->GetPrinterRegData("ZVDuplexDefault", &dwDuplexDefault, &cb) && cb == sizeof(DWORD) &&
          dwDuplexDefault == 1 && IsExcelProcess()) {
        const WORD wOldBooklet = MainFields(pOld)->Booklet.wFlags;
        MainFields(pMain)->Booklet.wFlags = (MainFields(pMain)->Booklet.wFlags & ~1) | (wOldBooklet & 1);
        if (wOldBooklet & 1) {
          MainFields(pMain)->Duplex.wDuplex = (MainFields(pMain)->Duplex.wDuplex & 0xC000) | 3;
          MainFields(pOld)->Duplex.wDuplex = (MainFields(pOld)->Duplex.wDuplex & 0xC000) | 3;
        }
        if (MainFields(pMain)->Nup.wPagesPerSheet != MainFields(pOld)->Nup.wPagesPerSheet)
          MainFields(pMain)->Nup.wPagesPerSheet = MainFields(pOld)->Nup.wPagesPerSheet;
      }

      const WORD wOldBooklet = MainFields(pOld)->Booklet.wFlags;
      const WORD wOldStaple = MainFields(pOld)->Staple.wStaple;
      if (MainFields(pMain)->wOutputBin != MainFields(pOld)->wOutputBin && (wOldBooklet & 1) &&
          !(wOldBooklet & 0x3000) && (wOldStaple & 0x200) && (wOldStaple & 0xFF) == 1) {
        MainFields(pMain)->wOutputBin = MainFields(pOld)->wOutputBin;
        MainFields(pMain)->Staple.wStaple = wOldStaple;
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
    const WORD wIndex = MainFields(pMain)->Paper.wDestPaperSizeIdx;
    const ModelDataRecord* pMedia =
        wIndex < m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) ? m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex) : nullptr;
    if (pMedia && pMedia->dwLength >= kMediaPaperId + 2) {
      const WORD wId = zv::ReadAt<WORD>(pMedia, kMediaPaperId);
      if (wId >= 293 && wId <= 298) {
        const WORD wMode = MainFields(pMain)->wDefaultPaper;
        WORD wTarget = 0;
        if (wMode == 0)
          wTarget = m_pPrinterData->GetLanguageId() == 1033 ? 1 : 9;
        else if (wMode == 1)
          wTarget = 27;
        const INT nAt = wTarget ? CPrinterData::FindPaperRecordIndex(m_pPrinterData, wTarget) : -1;
        if (nAt >= 0) {
          MainFields(pMain)->Paper.wDestPaperSizeIdx = static_cast<WORD>(nAt);
          MainFields(pMain)->dwPrintSize = MainFields(pMain)->dwPrintSize & ~kScalingFollowsPaper;
        }
      }
    }
  }

  if (!m_pPageSurface) GetBitmapObject(kBitmapIdPageSurface);
  if (MainFields(pMain)->dwPrintSize & kScalingFollowsPaper)
    MainFields(pMain)->Paper.wDestPaperSizeIdx = MainFields(pMain)->Paper.wPaperSizeIdx;

  SIZEL paper{}, printable{};
  POINTL offset{};
  SHORT sOrientation = 0;
  if (MainFields(pMain)->bNo1200Dpi) sOrientation = ForcePortrait();
  m_pPrinterData->GetPaperSizeDevUnits(&paper, 0);
  m_pPrinterData->GetPrintableSizeDevUnits(&printable, 0, this);
  m_pPrinterData->GetPrintableOffsetDevUnits(&offset, 0);
  RestoreOrientation(sOrientation);

  if (m_pPageSurfaceObj && m_pPageSurfaceObj->InfoBlock()) {
    BitmapInfoBlock* pBlock = m_pPageSurfaceObj->InfoBlock();
    BITMAPINFOHEADER& h = pBlock->header;
    const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
    const bool bTrueColor = pQuality->dwLength > kQualityColorSurface &&
                            zv::ReadAt<BYTE>(pQuality, kQualityColorSurface) == 2 &&
                            ModelHeader(pHeader).IsColorDevice() && (MainFields(pMain)->Color.wColorMode & 7) != 2 &&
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
