// Coordinate spaces: the application space that pass-through PostScript
// runs in, the device space of page marks drawn in pixels, the restore of
// the saved page matrix, the writer of application bytes, point values and
// the envelope flap shift of older devices.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/print_job_api.h"
#include "pdl/ps/pdl_tpdl.h"
#include "ps_settings.h"

using ps_detail::PsSettings;
using ps_detail::RecordField;

namespace {

// TBCP: the control characters that must be quoted are written as 0x01
// followed by the character XOR 0x40.
bool NeedsTbcpQuote(BYTE b) {
  // 0x01 is in the list because it is the quote mark itself; unquoted, it would swallow the byte
  // after it.
  return b == 0x01 || b == 0x03 || b == 0x04 || b == 0x05 || b == 0x11 || b == 0x13 || b == 0x14 || b == 0x1B ||
         b == 0x1C;
}

// A pixel offset to the nearest whole pixel, halves away from zero, so that
// negative offsets land where positive ones do.
INT RoundPixel(float f) { return static_cast<INT>(std::lround(f)); }

}  // namespace

double CPdlTpdl::PointValue(INT nPoints) { return nPoints == 10 ? 10.05 : static_cast<double>(nPoints); }

// Writes translation, scale, rotation and, in points mode, a clip, and keeps the values in
// m_appTransform for LeaveApplicationSpace to undo. The state bit is set even if the page has no
// transform; bWritten then stays 0 and leaving writes no inverse.
void CPdlTpdl::EnterApplicationSpace() {
  if ((m_dwState & kStateAppStream) || !(m_dwState & kStatePageStarted)) return;
  // While this state is open, a request to enter closes the application space instead, or does
  // nothing if it is not open.
  if (m_dwState & kStateMsEpsOpen) {
    LeaveApplicationSpace();
    return;
  }
  if (m_dwState & kStateAppSpace) return;
  m_appTransform.bWritten = 0;
  m_dwState |= kStateAppSpace;
  if (!m_pJob || !m_pJob->IsPageTransformed()) return;
  const PageTransform* pT = m_pJob->GetPageTransform();
  if (!pT) return;
  const PsSettings s(m_pJob);
  const bool bPortrait = s.pDevMode && s.pDevMode->dmOrientation == 1;
  float fS = 1.0f;
  INT nRot = 0;
  float fTx = 0, fTy = 0;
  if (pT->dwFlags & kPageTransformScale) {
    fS = pT->fScale;
    if (pT->dwFlags & kPageTransformCapture) nRot = bPortrait ? 90 : -90;
  }
  if (pT->dwFlags & kPageTransformOffset) {
    fTx = static_cast<float>(pT->lOffsetX);
    fTy = static_cast<float>(pT->lOffsetY);
  }
  const bool bPoints = IsPointsMode();
  INT cx = 0, cy = 0, cw = 0, ch = 0;
  if (bPoints && s.pData) {
    const ModelDataRecord* pSrc = s.pData->GetSourceMediaSize();
    const ModelDataRecord* pDst = s.pData->GetDestMediaSize();
    INT L, M, T, PW, PL;
    if (bPortrait) {
      L = RecordField<WORD>(pSrc, 26), M = RecordField<WORD>(pSrc, 28), T = RecordField<WORD>(pSrc, 30);
      PW = RecordField<WORD>(pSrc, 32), PL = RecordField<WORD>(pSrc, 34);
    } else {
      L = RecordField<WORD>(pSrc, 24), M = RecordField<WORD>(pSrc, 36), T = RecordField<WORD>(pSrc, 38);
      PW = RecordField<WORD>(pSrc, 40), PL = RecordField<WORD>(pSrc, 42);
    }
    double X, Y;
    INT nRh, nRv;
    if (m_sizePaper.cx < m_sizePaper.cy) {
      X = RecordField<WORD>(pDst, 28);
      Y = RecordField<WORD>(pDst, 26) - RecordField<WORD>(pDst, 30);
      nRh = m_nResX, nRv = m_nResY;
    } else {
      X = RecordField<WORD>(pDst, 38);
      Y = RecordField<WORD>(pDst, 24) - RecordField<WORD>(pDst, 36);
      nRh = m_nResY, nRv = m_nResX;
    }
    // Below scale 1 both distances shrink; from 1 up M stays as it is and only L grows. With M =
    // 42, L = 2970 and T = 42, scale 0.5 gives A = 21 and B = 1464, scale 2 gives A = 42 and B =
    // 5898.
    const double A = fS < 1.0f ? M * static_cast<double>(fS) : M;
    const double B = fS < 1.0f ? (L - T) * static_cast<double>(fS) : L * static_cast<double>(fS) - T;
    if (nRot == 0) {
      X -= A, Y -= B;
    } else {
      if (bPortrait)
        X -= B, Y += A;
      else
        X += B, Y -= A;
      // Points run upward and pixels downward, so the same turn needs the opposite sign here; the
      // pixel offset fTy is subtracted below for the same reason.
      nRot = -nRot;
    }
    if (nRh > 0 && nRv > 0) {
      // Record distances are tenths of a millimetre, 254 to the inch, while the page offset is in
      // pixels; each is brought to points before they are added.
      fTx = static_cast<float>(X * 72 / 254 + fTx * 72.0 / nRh);
      fTy = static_cast<float>(Y * 72 / 254 - fTy * 72.0 / nRv);
      // The extents are doubled at 1200 dpi before the division: 4800 becomes 9600, and 9600 * 72
      // / 1200 is 576 points, the same as 4800 at 600 dpi.
      if (nRh == 1200) PW *= 2;
      if (nRv == 1200) PL *= 2;
      cw = static_cast<INT>(PW * 72.0 / nRh + 0.5);
      ch = static_cast<INT>(PL * 72.0 / nRv + 0.5);
    }
    cx = static_cast<INT>(M * 72.0 / 254 + 0.5);
    cy = static_cast<INT>((L - T) * 72.0 / 254 + 0.5) - ch;
  }
  std::string line;
  char sz[128];
  // The H that LeaveApplicationSpace writes under this same flag pairs with this G, so the flag
  // must not change in between.
  if (m_byPassThroughFlags & kPassInjection) line += "G\n";
  if (fTx != 0 || fTy != 0) {
    if (bPoints)
      std::snprintf(sz, sizeof sz, "%.2f %.2f T ", static_cast<double>(fTx), static_cast<double>(fTy));
    else
      std::snprintf(sz, sizeof sz, "%d %d T ", RoundPixel(fTx), RoundPixel(fTy));
    line += sz;
  }
  if (pT->dwFlags & kPageTransformScale) {
    std::snprintf(sz, sizeof sz, "%.5f %.5f S ", static_cast<double>(fS), static_cast<double>(fS));
    line += sz;
  }
  if (nRot != 0) {
    std::snprintf(sz, sizeof sz, "%d rotate ", nRot);
    line += sz;
  }
  if (bPoints) {
    std::snprintf(sz, sizeof sz, "ic %d %d %d %d rcl", cx, cy, cw, ch);
    line += sz;
  }
  line += "\n";
  Bytes(line.data(), line.size());
  // These must be the very values written above, the flipped rotation and converted offsets
  // included, or the inverse will not cancel them.
  m_appTransform.bWritten = 1;
  m_appTransform.bScaled = (pT->dwFlags & kPageTransformScale) ? 1 : 0;
  m_appTransform.fTx = fTx;
  m_appTransform.fTy = fTy;
  m_appTransform.fSx = m_appTransform.fSy = fS;
  m_appTransform.nRotation = nRot;
}

void CPdlTpdl::LeaveApplicationSpace() {
  if ((m_dwState & kStateAppStream) || !(m_dwState & kStateAppSpace)) return;
  // The flag survives only together with kPassTransformText; if it does, a G goes out before the
  // inverse and kPassSaved records that it was sent.
  if ((m_byPassThroughFlags & kPassMsp60) && !(m_byPassThroughFlags & kPassTransformText))
    m_byPassThroughFlags &= static_cast<BYTE>(~kPassMsp60);
  if (m_byPassThroughFlags & kPassMsp60) {
    Text("G\n");
    m_byPassThroughFlags |= kPassSaved;
  }
  if (m_appTransform.bWritten) {
    const AppTransform& t = m_appTransform;
    const bool bPoints = IsPointsMode();
    std::string line;
    char sz[128];
    // Undone in reverse order: rotation, scale, translation. Any other order would leave the page
    // origin displaced.
    if (t.nRotation != 0) {
      std::snprintf(sz, sizeof sz, "%d rotate ", -t.nRotation);
      line += sz;
    }
    if (t.bScaled) {
      // The printer does the division on the same five digits it was given on entry, so no
      // separately rounded reciprocal comes in: 0.7 is sent back as "1 0.70000 div".
      std::snprintf(sz, sizeof sz, "1 %.5f div 1 %.5f div S ", static_cast<double>(t.fSx), static_cast<double>(t.fSy));
      line += sz;
    }
    if (t.fTx != 0 || t.fTy != 0) {
      if (bPoints)
        std::snprintf(sz, sizeof sz, "%.2f %.2f T ", static_cast<double>(-t.fTx), static_cast<double>(-t.fTy));
      else
        std::snprintf(sz, sizeof sz, "%d %d T ", -RoundPixel(t.fTx), -RoundPixel(t.fTy));
      line += sz;
    }
    if (bPoints) line += "ic";
    line += "\n";
    if (m_byPassThroughFlags & kPassInjection) line += "H\n";
    Bytes(line.data(), line.size());
  }
  m_dwState &= ~kStateAppSpace;
}

// Sets a matrix in which one unit is a pixel and y runs down from the top. At 600 dpi the scales
// are 0.12 and -0.12; with L = 2970 and T = 42 the origin lies 2928 * 72 / 254, rounded to 830
// points, up the sheet.
void CPdlTpdl::EnterDeviceSpace() {
  if (m_dwState & kStateDeviceSpace) return;
  const PsSettings s(m_pJob);
  const ModelDataRecord* pDst = s.pData ? s.pData->GetDestMediaSize() : nullptr;
  INT X, T, L, nRh, nRv;
  if (m_sizePaper.cx < m_sizePaper.cy) {
    X = RecordField<WORD>(pDst, 28), T = RecordField<WORD>(pDst, 30), L = RecordField<WORD>(pDst, 26);
    nRh = m_nResX, nRv = m_nResY;
  } else {
    X = RecordField<WORD>(pDst, 36), T = RecordField<WORD>(pDst, 38), L = RecordField<WORD>(pDst, 24);
    nRh = m_nResY, nRv = m_nResX;
  }
  // Returns before the state bit is set, so the matching LeaveDeviceSpace writes no H without a G.
  if (nRh <= 0 || nRv <= 0) return;
  Line("[%.5f 0.0 0.0 %.5f %d %d] + G\n", 72.0 / nRh, -72.0 / nRv, static_cast<INT>(X * 72.0 / 254 + 0.5),
       static_cast<INT>((L - T) * 72.0 / 254 + 0.5));
  m_dwState |= kStateDeviceSpace;
}

void CPdlTpdl::LeaveDeviceSpace() {
  if (!(m_dwState & kStateDeviceSpace)) return;
  Text("H H G\n");
  ResetWriterState();
  m_dwState &= ~kStateDeviceSpace;
}

void CPdlTpdl::RestorePassThroughMatrix() {
  // The state bit is not cleared here, so the matrix can be restored again as often as needed.
  if (!(m_dwState & kStatePageMatrix)) return;
  Text("PTRM\n");
  ResetWriterState();
}

void CPdlTpdl::WritePassThroughData(const BYTE* pData, DWORD cbData) {
  if (!pData || cbData == 0) return;
  // Application bytes go out unquoted in these cases. WriteBinaryJobData looks at m_bAscii85
  // alone, so in binary mode the two can treat the same bytes differently.
  if (m_bAscii85 || (m_dwState & (kStateAppStream | kStateEps)) || (m_pJob && m_pJob->GetPassThroughMode())) {
    Bytes(pData, cbData);
    return;
  }
  WriteQuotedBinary(pData, cbData);
}

void CPdlTpdl::WriteBinaryJobData(const BYTE* pData, DWORD cbData) {
  if (!pData || cbData == 0) return;
  // Binary bytes need the quoting whenever the stream is in binary mode,
  // whatever the application's PostScript does.
  if (m_bAscii85) {
    Bytes(pData, cbData);
    return;
  }
  WriteQuotedBinary(pData, cbData);
}

void CPdlTpdl::WriteQuotedBinary(const BYTE* pData, DWORD cbData) {
  // Twice the 512 bytes taken per round, since at worst each byte becomes two. Raise one number
  // and the other must follow.
  BYTE work[1024];
  for (DWORD at = 0; at < cbData;) {
    const DWORD n = std::min<DWORD>(512, cbData - at);
    size_t cb = 0;
    for (DWORD i = 0; i < n; ++i) {
      const BYTE b = pData[at + i];
      if (NeedsTbcpQuote(b)) {
        work[cb++] = 0x01;
        // For example 0x04 goes out as 0x01 0x44.
        work[cb++] = static_cast<BYTE>(b ^ 0x40);
      } else {
        work[cb++] = b;
      }
    }
    Bytes(work, cb);
    at += n;
  }
}

bool CPdlTpdl::IsEnvelopeShiftExemptModel(CApiPrintJob* pJob) {
  const PsSettings s(pJob);
  const DWORD gen = s.header.DeviceClass(), model = s.header.Family();
  if (gen == 2) return model == 74 || model == 89 || model == 90 || model == 92 || model == 93 || model == 96 ||
                       model == 98;
  if (gen == 3) return model == 58 || model == 59;
  return false;
}

void CPdlTpdl::EmitEnvelopeShift(INT nResolution, INT nOrientation, bool bBack) {
  // Nothing is written unless the orientation is 2.
  if (IsEnvelopeShiftExemptModel(m_pJob) || nOrientation != 2) return;
  const char* psz = nullptr;
  // The shift is about 60 mm at each resolution: 1417 / 600 * 25.4 is 59.99. The back side moves
  // the opposite way. A resolution not listed gets no shift, so a new one needs its own case.
  switch (nResolution) {
    case 300:
      psz = bBack ? "  -709 0 translate\n  G\n" : "  709 0 translate\n  G\n";
      break;
    case 600:
      psz = bBack ? "  -1417 0 translate\n  G\n" : "  1417 0 translate\n  G\n";
      break;
    case 1200:
      psz = bBack ? "  -2835 0 translate\n  G\n" : "  2835 0 translate\n  G\n";
      break;
    default:
      return;
  }
  Text(psz);
}
