/*
 * Works in two calls on one parameter block: a call without an output buffer builds the data and
 * reports its byte count, and a later call with a buffer hands the data over and resets what was
 * built. BuilderState carries layout, glyphs and streams from the first call to the second, so
 * both need the same state, in that order. One branch yields a mask with an optional footer
 * fragment, the other a PCL XL stream.
 */
#include <cstring>

#include "builder/package.h"
#include "platform/debug.h"

namespace builder {
namespace {

bool FooterEmpty(const SecurityPackageParams& p) {
  char16_t first = 0;
  std::memcpy(&first, reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.wszFooter), 2);
  return first == 0;
}

void BuildMask(BuilderState& state, SecurityPackageParams& p) {
  if (!LayoutCellChecked(state, p, false)) {
    // An empty block (no line, no image) has no cell of its own.
    p.cbOutput = 0;
    return;
  }
  const double W = state.cellWidth;
  const double H = state.cellHeight;
  // Rows are padded to 32 pixels: W = 100 gives 131 / 32 * 32 = 128 pixels, and with H = 50 the
  // mask takes 128 * 50 / 8 = 800 bytes.
  const uint64_t stride = static_cast<uint64_t>((static_cast<int64_t>(W) + 31) / 32) * 32;
  const uint64_t bytes = static_cast<uint64_t>(static_cast<double>(stride) * H) / 8;
  if (bytes > 0xFFFFFFFFu || W > 2147483647.0 || H > 2147483647.0) {
    OutputDebugStringA("VQPLSW02: the watermark cell is too large\n");
    p.cbOutput = 0;
    return;
  }
  p.cbOutput = static_cast<DWORD>(bytes);
  p.nOutWidth = static_cast<DWORD>(W);
  p.nOutHeight = static_cast<DWORD>(H);
  p.nOutStride = static_cast<DWORD>(stride);
  p.nOutRows = static_cast<DWORD>(H);
  if (!FooterEmpty(p)) {
    BuildFooterFragment(state, p);
    p.wm.cbFooterData = static_cast<DWORD>(state.footer.GetLength());
  }
}

void CopyMask(BuilderState& state, SecurityPackageParams& p) {
  ComposeCellMask(state, p);
  BYTE* footer = p.wm.pFooterData;
  if (footer != nullptr) {
    // On entry cbFooterData is the capacity of the caller's buffer, on return it is the count
    // CopyTo reports.
    p.wm.cbFooterData = static_cast<DWORD>(state.footer.CopyTo(footer, p.wm.cbFooterData));
  } else {
    p.wm.cbFooterData = 0;
  }
  state.footer.Reset();
  state.glyphs.Release();
}

void BuildFragment(BuilderState& state, SecurityPackageParams& p) {
  if (p.wm.bCalibration == 1) {
    SetCalibrationDefaults(state, p);
    BuildCalibrationChart(state, p);
  } else {
    if (!LayoutCellChecked(state, p, true)) {
      p.cbOutput = 0;
      return;
    }
    BuildWatermarkFragment(state, p);
  }
  p.cbOutput = static_cast<DWORD>(state.main.GetLength());
}

void CopyFragment(BuilderState& state, SecurityPackageParams& p) {
  p.cbOutput = static_cast<DWORD>(state.main.CopyTo(p.pOutput, p.cbOutput));
  state.main.Reset();
  state.glyphs.Release();
}

}  // namespace

void CreatePackage(BuilderState& state, SecurityPackageParams& p) {
  const bool copy = p.pOutput != nullptr && p.cbOutput != 0;
  const bool mask = p.bOverprint == 1 && p.wm.bCalibration == 0;
  // Without a mask, any other stream type leaves the parameters as they came.
  if (!mask && p.nStreamType != kSecurityStreamPclXl) return;
  if (mask) {
    if (copy) {
      CopyMask(state, p);
    } else {
      BuildMask(state, p);
    }
    return;
  }
  if (copy) {
    CopyFragment(state, p);
  } else {
    BuildFragment(state, p);
  }
}

}  // namespace builder
