// The sheet placement over arbitrary settings and model data: the model
// header's base resolution and capability word, up to six paper records, the
// DEVMODE's orientation, paper, media, print quality and y resolution, the
// sheet sizes the printer data answers (its own or any numbers), the job's
// answers and a pdMain block from the input. A few pages are placed with
// descriptors from the input, then the fit zoom, the geometry and the
// gutter reduction are called directly with arbitrary arguments. Nothing may
// show undefined behaviour, and the transform's scale must stay a finite
// number (the document replay turns coordinates times it into integers).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/placement_job.h"
#include "fuzz_input.h"
#include "uifeat/sheet_placement.h"

namespace {

using uifeatfuzz::Take;

void CheckTransform(const PageTransform& t) {
  if (!std::isfinite(t.fScale)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;

  placetest::Model model;
  const size_t h = model.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  model.Put<WORD>(h + 48, Take<WORD>(p, n));
  model.Put<WORD>(h + 50, Take<WORD>(p, n));
  model.Put<DWORD>(h + 210, Take<DWORD>(p, n));
  const BYTE bPapers = Take<BYTE>(p, n) % 7;
  for (WORD i = 0; i < bPapers; ++i) {
    const size_t at = model.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
    BYTE fields[MD_MEDIA_SIZE_SIZE - sizeof(ModelDataRecord)] = {};
    for (BYTE& b : fields) b = Take<BYTE>(p, n);
    std::memcpy(&model.bytes[at + sizeof(ModelDataRecord)], fields, sizeof fields);
  }

  placetest::CPlacementJob job;
  if (!job.Load(model)) return 0;
  DEVMODEW* pDm = job.DevMode();
  PDMAIN* pMain = job.Main();
  if (!pDm || !pMain) return 0;
  pDm->dmOrientation = Take<SHORT>(p, n);
  pDm->dmPaperSize = Take<SHORT>(p, n);
  pDm->dmPrintQuality = Take<SHORT>(p, n);
  pDm->dmYResolution = Take<SHORT>(p, n);
  pDm->dmMediaType = Take<DWORD>(p, n);

  const BYTE bJob = Take<BYTE>(p, n);
  job.printerData.bFixedSizes = bJob & 1;
  job.bLongEdgeFeed = bJob & 2;
  job.bSuppressed = (bJob & 4) ? 1 : 0;
  job.printerData.setup.bPdlId = Take<BYTE>(p, n);
  job.printerData.paper = {Take<LONG>(p, n), Take<LONG>(p, n)};
  job.printerData.printable = {Take<LONG>(p, n), Take<LONG>(p, n)};
  job.printerData.offset = {Take<LONG>(p, n), Take<LONG>(p, n)};
  job.dwFirstPassPages = Take<DWORD>(p, n);
  job.nStartedPages = Take<INT>(p, n);
  job.state = Take<DWORD>(p, n);

  ULONGLONG descriptors[4];
  for (ULONGLONG& d : descriptors) d = Take<ULONGLONG>(p, n);
  const INT nSides = Take<INT>(p, n);
  const BYTE bGeometry = Take<BYTE>(p, n);
  const LONG lGL = Take<LONG>(p, n), lGS = Take<LONG>(p, n);
  const INT nColumns = Take<BYTE>(p, n) % 8, nRows = Take<BYTE>(p, n) % 8;
  const double w = Take<double>(p, n), hh = Take<double>(p, n);

  // The rest is pdMain after its block header.
  const size_t cbMain = kPdMainSize - sizeof(PrivateBlockHeader);
  if (n) std::memcpy(reinterpret_cast<BYTE*>(pMain) + sizeof(PrivateBlockHeader), p, n < cbMain ? n : cbMain);

  placetest::CRecordingBitmap bitmap;
  bitmap.info.biWidth = 64;
  bitmap.info.biHeight = 64;
  job.pSurface = &bitmap;

  CSheetPlacement placement;
  placement.SetPrintJob(&job);
  placement.SetSideCount(nSides);
  SIZEL printable{};
  job.printerData.GetPrintableSizeDevUnits(&printable, 0, &job);
  placement.DevModeChanged(printable.cx, printable.cy);
  for (int i = 0; i < 4; ++i) {
    job.state = (job.state & ~0xFu) | 0x3;
    placement.PlacePage(descriptors[i], (bGeometry & 1) ? &bitmap : nullptr);
    CheckTransform(job.transform);
    if ((bGeometry >> 1) & 1)
      placement.SheetFlushed();
    else
      placement.PageEnded();
  }

  placement.FitZoom();
  PageTransform t{0, 1.0f, 0, 0, 0, 0, 0, 0};
  placement.CentreConvertedPage(job.printerData.printable, &t);
  placement.ComputePlacement(job.printerData.paper, (bGeometry >> 2) & 1, (bGeometry >> 3) & 1, (bGeometry >> 4) & 1,
                             lGL, lGS, static_cast<SHORT>(1 + ((bGeometry >> 5) & 1)), &t, job.printerData.printable,
                             nColumns, nRows);
  CheckTransform(t);
  double a = 0, b = 0;
  if (placement.FitAspect(w, hh, &a, &b) && (!std::isfinite(a) || !std::isfinite(b))) std::abort();
  const double r = placement.GetGutterReduction();
  if (!std::isfinite(r)) std::abort();
  SIZEL sp{}, spr{};
  placement.GetSourceSizesDevUnits(&sp, &spr);
  (void)placement.GetCellColumn();
  (void)placement.GetCellRow();
  placement.ResyncPrintSize();
  return 0;
}
