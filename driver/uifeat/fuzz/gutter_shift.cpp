// The gutter rules over arbitrary settings: a pdMain block, the model's
// capability word, the job's long-edge-feed answer, the orientation, print
// quality, zoom, paper size and page counters from the input. Every rule
// must answer without undefined behaviour, every shift must be one of the
// two widths with a sign, and reduce-to-fit must never give a negative one.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "uifeat/gutter_shift.h"

namespace {

using uifeatfuzz::Take;

bool IsWidth(LONG v, const gutter::Widths& w) {
  return v == 0 || v == w.lLong || v == -w.lLong || v == w.lShort || v == -w.lShort;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  const DWORD dwCaps = Take<DWORD>(p, n);
  const BYTE bFlags = Take<BYTE>(p, n);
  const SHORT dmOrientation = Take<SHORT>(p, n);
  const SHORT dmPrintQuality = Take<SHORT>(p, n);
  const float fZoom = Take<float>(p, n);
  const LONG lPaperWidth = Take<LONG>(p, n);
  const LONG lPaperHeight = Take<LONG>(p, n);
  const INT nSide = Take<INT>(p, n);
  const INT nPage = Take<INT>(p, n);
  const INT nSizeChange = Take<INT>(p, n);
  const INT nPerSheet = Take<INT>(p, n);
  const INT nJobPages = Take<INT>(p, n);
  PDMAIN main{};
  if (n) std::memcpy(&main, p, n < sizeof main ? n : sizeof main);

  const gutter::Inputs in = gutter::ReadInputs(main, dwCaps, bFlags & 1, dmOrientation);
  gutter::Widths w = gutter::ComputeWidths(main, dmPrintQuality, bFlags & 2);
  w = gutter::ReduceForZoom(w, fZoom, lPaperWidth, lPaperHeight, nSide, in.bReduceToFit);
  if (w.lLong < 0 || w.lShort < 0) std::abort();

  const bool bBack = gutter::IsBackSide(nSide, nPage, nJobPages, in);
  bool bNeedsNoFit = false;
  const gutter::Shift shift = gutter::OnePerSheetShift(in, bBack, &bNeedsNoFit);
  const gutter::Offset one = gutter::ApplyShift(shift, w, in.bReduceToFit, bNeedsNoFit);
  if (!IsWidth(one.dx, w) || !IsWidth(one.dy, w)) std::abort();

  const bool bBackSheet = gutter::IsBackSheet(nPage, nSizeChange, nPerSheet, nJobPages, in);
  const bool bCrossed = gutter::NupCrossed(in, bFlags & 4);
  const INT dir = gutter::NupDirection(in, bBackSheet, bCrossed);
  if (dir != 1 && dir != -1) std::abort();
  const gutter::Offset cell = gutter::NupOffset(in, bBackSheet, bCrossed, w);
  if (!IsWidth(cell.dx, w) || !IsWidth(cell.dy, w)) std::abort();
  if (in.bReduceToFit && (one.dx < 0 || one.dy < 0 || cell.dx < 0 || cell.dy < 0)) std::abort();
  return 0;
}
