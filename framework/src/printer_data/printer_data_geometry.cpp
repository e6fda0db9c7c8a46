// CPrinterData: the page in device units. Paper size, printable size, the
// offset of the printable area and the orientation in which the page is laid
// out, from the destination media-size record and the resolution of the
// current DEVMODE. All four follow one orientation rule that combines the
// DEVMODE's orientation, N-up, booklet, the turn of the layout settings and
// poster tiling.
#include <cstring>

#include "framework/debug.h"
#include "framework/paper_units.h"
#include "framework/pdmain.h"
#include "framework/poster_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"

namespace {

// Media-size record fields (u16).
constexpr DWORD kSizeWidth = 24;  // tenths of a millimetre
constexpr DWORD kSizeLength = 26;
constexpr DWORD kSizeMarginPort = 28;  // left, top; tenths of a millimetre
constexpr DWORD kSizePrintablePort = 32;  // width, height; dots at the reference resolution
constexpr DWORD kSizeMarginLand = 36;
constexpr DWORD kSizePrintableLand = 40;
// Model header: the reference resolution.
constexpr DWORD kHeaderRefResolutionX = 48;
constexpr DWORD kHeaderRefResolutionY = 50;
constexpr SHORT kPaperUser = 256;
constexpr WORD kBookletLayoutSingle = 1;

bool IsCustomPaper(SHORT sPaper) { return sPaper == kPaperUser || sPaper > 540; }

const PDMAIN* MainOf(const PrivateBlockHeader* pBlock) {
  return pBlock && pBlock->dwSize >= kPdMainSize ? reinterpret_cast<const PDMAIN*>(pBlock) : nullptr;
}

struct Orientation {
  SHORT sBase = 1;        // step 1
  bool bTurned = false;   // step 3
  bool bPortrait = true;  // after all steps that apply
};

bool BookletSingleLayout(const PDMAIN& main) {
  return (main.Booklet.wFlags & 1u) && GetBookletLayout(main) == kBookletLayoutSingle;
}

// Steps 1 to 3 of the orientation rule; the poster step is the caller's.
Orientation OrientationOf(const DEVMODEW& devmode, const PDMAIN& main, INT nSheetOrientation) {
  Orientation o;
  o.sBase = devmode.dmOrientation;
  const bool bSingle = BookletSingleLayout(main);
  if (main.Nup.wPagesPerSheet >= 2 && nSheetOrientation != 0 && !bSingle)
    o.sBase = static_cast<SHORT>(nSheetOrientation);
  o.bPortrait = o.sBase == 1;
  o.bTurned = (main.Nup.dwFlags & (1u << 3)) && !bSingle;
  if (o.bTurned) o.bPortrait = !o.bPortrait;
  return o;
}

// The whole rule: a poster of unequal tiles on one page per sheet turns the
// sheet once more.
Orientation SheetOrientationOf(const DEVMODEW& devmode, const PDMAIN& main, INT nSheetOrientation,
                               const CPrinterData::JobGeometry& job) {
  Orientation o = OrientationOf(devmode, main, nSheetOrientation);
  if (job.bPoster && main.Nup.wPagesPerSheet == 1 && job.wTiles[0] != job.wTiles[1]) o.bPortrait = !o.bPortrait;
  return o;
}

}  // namespace

// What the job says of the page: a poster turns unequal tilings, and output
// suppressed by the preview halves its sizes. The job given, else the owning
// job; without either: neither.
CPrinterData::JobGeometry CPrinterData::GetJobGeometry(CApiPrintJob* pJob) {
  JobGeometry geometry{};
  if (!pJob) pJob = m_pOwningJob;
  if (!pJob) return geometry;
  if (CApiPoster* pPoster = pJob->GetPosterFeatureSet(); pPoster && pPoster->IsPoster()) {
    const DWORD dwTiling = pPoster->GetTiling();
    geometry.bPoster = true;
    geometry.wTiles[0] = static_cast<WORD>(dwTiling & 0xFFFF);
    geometry.wTiles[1] = static_cast<WORD>(dwTiling >> 16);
  }
  geometry.bOutputSuppressed = pJob->IsOutputSuppressed() != 0;
  return geometry;
}

INT CPrinterData::GetEffectiveOrientation(INT nSheetOrientation) {
  const DEVMODEW* pDevMode = GetDevModeW();
  const PDMAIN* pMain = pDevMode ? MainOf(GetMainPrivateData()) : nullptr;
  if (!pDevMode || !pMain) return 1;
  const JobGeometry job = GetJobGeometry(nullptr);
  const Orientation o = SheetOrientationOf(*pDevMode, *pMain, nSheetOrientation, job);
  return o.bPortrait ? 1 : 2;
}

bool CPrinterData::GetPaperSizeDevUnits(SIZEL* pSize, INT nSheetOrientation) {
  if (!pSize) return false;
  pSize->cx = pSize->cy = 0;
  DEVMODEW* pDevMode = GetDevModeW();
  const ModelDataRecord* pHeader = pDevMode ? GetModelHeader() : nullptr;
  const ModelDataRecord* pDest = pHeader ? GetDestMediaSize() : nullptr;
  const PDMAIN* pMain = pDest ? MainOf(GetMainPrivateData()) : nullptr;
  if (!pMain) return false;

  SyncResolutionFields();
  LONG cx = paper_units::TenthMmToDots(ReadMDField<WORD>(pDest, kSizeWidth), pDevMode->dmPrintQuality);
  LONG cy = paper_units::TenthMmToDots(ReadMDField<WORD>(pDest, kSizeLength), pDevMode->dmYResolution);
  const Orientation o = OrientationOf(*pDevMode, *pMain, nSheetOrientation);
  if (o.sBase == 2) std::swap(cx, cy);
  if (o.bTurned) std::swap(cx, cy);

  if (pMain->bPreview && pMain->TabPrintSettings.bDocumentOnTab == 0 && GetJobGeometry(nullptr).bOutputSuppressed) {
    cx = static_cast<LONG>(cx * 0.5);
    cy = static_cast<LONG>(cy * 0.5);
  }
  pSize->cx = cx;
  pSize->cy = cy;
  return true;
}

bool CPrinterData::GetPrintableSizeDevUnits(SIZEL* pSize, INT nSheetOrientation, CApiPrintJob* pJob) {
  if (!pSize) return false;
  pSize->cx = pSize->cy = 0;
  DEVMODEW* pDevMode = GetDevModeW();
  const ModelDataRecord* pHeader = pDevMode ? GetModelHeader() : nullptr;
  const ModelDataRecord* pDest = pHeader ? GetDestMediaSize() : nullptr;
  const PDMAIN* pMain = pDest ? MainOf(GetMainPrivateData()) : nullptr;
  if (!pMain) return false;

  const JobGeometry job = GetJobGeometry(pJob);
  const Orientation o = SheetOrientationOf(*pDevMode, *pMain, nSheetOrientation, job);
  SyncResolutionFields();

  const DWORD dwPair = (IsCustomPaper(pDevMode->dmPaperSize) || o.bPortrait) ? kSizePrintablePort : kSizePrintableLand;
  LONG cx = paper_units::RefDotsToDots(ReadMDField<WORD>(pDest, dwPair), pDevMode->dmPrintQuality,
                                       ReadMDField<WORD>(pHeader, kHeaderRefResolutionX));
  LONG cy = paper_units::RefDotsToDots(ReadMDField<WORD>(pDest, dwPair + 2), pDevMode->dmYResolution,
                                       ReadMDField<WORD>(pHeader, kHeaderRefResolutionY));

  if (pMain->bPreview && pMain->TabPrintSettings.bDocumentOnTab == 0 && job.bOutputSuppressed) {
    cx = static_cast<LONG>(cx * 0.5);
    cy = static_cast<LONG>(cy * 0.5);
  }
  pSize->cx = cx;
  pSize->cy = cy;
  return true;
}

bool CPrinterData::GetPrintableOffsetDevUnits(POINTL* pOffset, INT nSheetOrientation) {
  if (!pOffset) return false;
  pOffset->x = pOffset->y = 0;
  DEVMODEW* pDevMode = GetDevModeW();
  const ModelDataRecord* pDest = pDevMode ? GetDestMediaSize() : nullptr;
  const PDMAIN* pMain = pDest ? MainOf(GetMainPrivateData()) : nullptr;
  if (!pMain) return false;

  const JobGeometry job = GetJobGeometry(nullptr);
  const Orientation o = SheetOrientationOf(*pDevMode, *pMain, nSheetOrientation, job);
  SyncResolutionFields();

  LONG left = 0, top = 0;  // tenths of a millimetre
  const DWORD dwMargins = o.bPortrait ? kSizeMarginPort : kSizeMarginLand;
  if (!IsCustomPaper(pDevMode->dmPaperSize)) {
    left = ReadMDField<WORD>(pDest, dwMargins);
    top = ReadMDField<WORD>(pDest, dwMargins + 2);
  } else if (const ModelDataRecord* pCustom = m_keptDestMedia.pCustom) {
    left = ReadMDField<WORD>(pCustom, dwMargins);
    top = ReadMDField<WORD>(pCustom, dwMargins + 2);
  } else {
    const PRINTER_SETUP* pSetup = GetPrinterSetup();
    if (!pSetup) return false;
    const BYTE bPdl = pSetup->bPdlId;
    left = top = (bPdl == 0 || bPdl == 3 || bPdl == 7 || bPdl == 13) ? 42 : 50;
  }
  LONG x = paper_units::TenthMmToDots(left, pDevMode->dmPrintQuality);
  LONG y = paper_units::TenthMmToDots(top, pDevMode->dmYResolution);

  if (pMain->bPreview && pMain->TabPrintSettings.bDocumentOnTab == 0 && job.bOutputSuppressed) {
    x = static_cast<LONG>(x * 0.5);
    y = static_cast<LONG>(y * 0.5);
  }
  pOffset->x = x;
  pOffset->y = y;
  return true;
}
