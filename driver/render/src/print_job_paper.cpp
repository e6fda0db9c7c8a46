// CPrintJob: the orientation pair used while the paper metrics are read
// and the model's paper list test.
#include <cstddef>

#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "render/print_job.h"

namespace {

constexpr size_t kMainPaperIndex = offsetof(PDMAIN, Paper.wDestPaperSizeIdx);
constexpr size_t kHeaderPaperMaskLow = 270;   // paper indexes 0 to 15
constexpr size_t kHeaderPaperMaskHigh = 272;  // paper indexes 16 to 31
constexpr size_t kMediaPaperId = 16;

}  // namespace

SHORT CPrintJob::ForcePortrait() {
  DEVMODEW* pdm = m_pPrinterData ? m_pPrinterData->GetDevModeW() : nullptr;
  if (!pdm) return 0;
  const SHORT sOrientation = pdm->dmOrientation;
  if (sOrientation == DMORIENT_LANDSCAPE) pdm->dmOrientation = DMORIENT_PORTRAIT;
  return sOrientation;
}

DEVMODEW* CPrintJob::RestoreOrientation(SHORT sOrientation) {
  DEVMODEW* pdm = m_pPrinterData ? m_pPrinterData->GetDevModeW() : nullptr;
  // Only an orientation ForcePortrait found is put back; 0 (ForcePortrait
  // was not called, or there was no DEVMODE) leaves the DEVMODE alone.
  if (pdm && sOrientation != 0) pdm->dmOrientation = sOrientation;
  return pdm;
}

bool CPrintJob::IsModelListedPaper() {
  if (!m_pPrinterData) return false;
  const ModelDataRecord* pHeader = m_pPrinterData->GetModelHeader();
  const PrivateBlockHeader* pMain = m_pPrinterData->GetMainPrivateData();
  if (!pHeader || !pMain) return false;
  const WORD wIndex = zv::BlockField<WORD>(pMain, kMainPaperIndex);
  const bool bInRange = wIndex < m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  const ModelDataRecord* pDest = m_pPrinterData->GetDestMediaSize();
  const WORD wDestId = ReadMDField<WORD>(pDest, kMediaPaperId);

  if (ModelHeader(pHeader).Has(model_header::kLetterAndA4Only))
    return bInRange && (wDestId == 1 || wDestId == 9);
  const WORD wMaskLow = ReadMDField<WORD>(pHeader, kHeaderPaperMaskLow);
  const WORD wMaskHigh = ReadMDField<WORD>(pHeader, kHeaderPaperMaskHigh);
  if (wMaskLow || wMaskHigh) {
    if (!bInRange || wIndex >= 32) return false;
    return wIndex < 16 ? ((wMaskLow >> wIndex) & 1) != 0 : ((wMaskHigh >> (wIndex - 16)) & 1) != 0;
  }
  if (!bInRange || !pDest) return false;
  return wDestId == 1 || wDestId == 9 || wDestId == 13 || wDestId == 287;
}
