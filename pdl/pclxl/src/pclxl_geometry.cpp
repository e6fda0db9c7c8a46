// Geometry of the PCL XL emitter: direction angles, the start and end
// points of arcs, chords and pies moved onto their ellipse, and clip
// rectangles limited to the printable area of the paper.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "framework/byte_fields.h"
#include "framework/modeldata/record.h"
#include "framework/poster_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

constexpr double kDegreesPerRadian = 57.29578;
// Degrees to radians as the arc geometry uses it.
constexpr double kRadiansPerDegree = 0.017453;

// A value on its way to a 16-bit coordinate: NaN gives 0, the rest is
// clamped to the 16-bit range (arcs of degenerate boxes scale by infinity).
SHORT To16(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<SHORT>(std::clamp(v, -32768.0, 32767.0));
}

// Rounds halves away from zero, within the 16-bit range.
double Round16(double v) { return To16(std::round(std::isnan(v) ? 0.0 : std::clamp(v, -32768.0, 32767.0))); }

// pdMain fields read here.
constexpr size_t kMainBookletFlags = 68;
constexpr size_t kMainPagesPerSheet = 500;
constexpr size_t kMainNupFlags = 504;
constexpr size_t kMainLongPaper = 1028;
// The destination paper-size record: the printable width and height for
// portrait and for landscape (16-bit each).
constexpr size_t kPaperLimitPortrait = 32;
constexpr size_t kPaperLimitLandscape = 40;
constexpr size_t kPaperRecordSize = 58;

}  // namespace

FLOAT CPdlPclXL::GetAngle(double dx, double dy) {
  double a = 0;
  if (dx == 0 && dy < 0) a = 90;
  else if (dx == 0 && dy > 0) a = 270;
  else if (dx > 0 && dy <= 0) a = std::atan(std::fabs(dy) / dx) * kDegreesPerRadian;
  else if (dx < 0 && dy <= 0) a = 180 - std::atan(std::fabs(dy) / std::fabs(dx)) * kDegreesPerRadian;
  else if (dx < 0 && dy > 0) a = 180 + std::atan(dy / std::fabs(dx)) * kDegreesPerRadian;
  else if (dx > 0 && dy > 0) a = 360 - std::atan(dy / dx) * kDegreesPerRadian;
  return static_cast<FLOAT>(a);
}

void CPdlPclXL::SendArcRecord(DWORD dwFlags, const POINTL* p) {
  // The arc is worked out on a circle: the longer side of the box is scaled
  // down to the shorter one (e), and the points found are scaled back (g).
  const INT W = static_cast<INT>(std::clamp<LONGLONG>(static_cast<LONGLONG>(p[1].x) - p[0].x, INT32_MIN, INT32_MAX));
  const INT H = static_cast<INT>(std::clamp<LONGLONG>(static_cast<LONGLONG>(p[1].y) - p[0].y, INT32_MIN, INT32_MAX));
  FLOAT ex = 1, ey = 1, gx = 1, gy = 1;
  if (W > H) {
    ex = static_cast<FLOAT>(H) / static_cast<FLOAT>(W);
    gx = static_cast<FLOAT>(W) / static_cast<FLOAT>(H);
  } else if (W < H) {
    ey = static_cast<FLOAT>(W) / static_cast<FLOAT>(H);
    gy = static_cast<FLOAT>(H) / static_cast<FLOAT>(W);
  }
  const double r = std::trunc(std::fabs(static_cast<double>(W) * ex / 2));
  const double radius = static_cast<double>(To16(r));
  const LONGLONG midX = (static_cast<LONGLONG>(p[0].x) + p[1].x) / 2;
  const LONGLONG midY = (static_cast<LONGLONG>(p[0].y) + p[1].y) / 2;
  const double cx = std::round(static_cast<double>(static_cast<FLOAT>(midX) * ex));
  const double cy = std::round(static_cast<double>(static_cast<FLOAT>(midY) * ey));
  auto onEllipse = [&](const POINTL& ray, SHORT* pX, SHORT* pY) {
    const double dy = static_cast<double>(static_cast<FLOAT>(ray.y) * ey) - cy;
    const double dx = static_cast<double>(static_cast<FLOAT>(ray.x) * ex) - cx;
    const double t = GetAngle(dx, dy) * kRadiansPerDegree;
    *pX = To16(std::round(Round16(std::cos(t) * radius + cx) * gx));
    const double y1 = dy < 0 ? cy - std::sin(t) * radius : cy + std::fabs(std::sin(t) * radius);
    *pY = To16(std::round(Round16(y1) * gy));
  };
  SHORT sx = 0, sy = 0, exPt = 0, eyPt = 0;
  onEllipse(p[2], &sx, &sy);
  onEllipse(p[3], &exPt, &eyPt);
  // Box corners beyond the 16-bit range are clamped, as ellipses are.
  const SHORT left = To16(p[0].x), top = To16(p[0].y), right = To16(p[1].x), bottom = To16(p[1].y);
  CPclXLPrinter& w = *m_pWriter;
  if (dwFlags & FLAG_PATH_PIE) w.PiePath(left, top, right, bottom, sx, sy, exPt, eyPt);
  else if (dwFlags & FLAG_PATH_ARC) w.ArcPath(left, top, right, bottom, sx, sy, exPt, eyPt);
  else w.ChordPath(left, top, right, bottom, sx, sy, exPt, eyPt);
}

bool CPdlPclXL::RoundTextRegion(RECTL* pRect) {
  if (!pRect || !m_pJob) return false;
  CApiPrinterData* pData = m_pJob->GetPrinterData();
  if (!pData) return false;
  DEVMODEW* pDevMode = pData->GetDevModeW();
  const PrivateBlockHeader* pMain = pData->GetMainPrivateData();
  const ModelDataRecord* pPaper = pData->GetDestMediaSize();
  if (!pDevMode || !pMain || !pPaper || pPaper->dwLength < kPaperRecordSize) return false;
  BYTE paper[kPaperRecordSize];
  std::memcpy(paper, pPaper, sizeof(paper));

  const WORD wPagesPerSheet = zv::BlockField<WORD>(pMain, kMainPagesPerSheet);
  // 1. A poster tiled wider than tall is printed landscape, else portrait.
  if (CApiPoster* pPoster = m_pJob->GetPosterFeatureSet()) {
    if (pPoster->IsPoster() && wPagesPerSheet == 1) {
      const DWORD dwTiling = pPoster->GetTiling();
      const WORD across = static_cast<WORD>(dwTiling & 0xFFFFu);
      const WORD down = static_cast<WORD>(dwTiling >> 16);
      if (across < down) pDevMode->dmOrientation = 2;
      else if (across > down) pDevMode->dmOrientation = 1;
    }
  }
  // 2. The limits, doubled at 1200 dpi.
  const INT nScale = pDevMode->dmPrintQuality == 1200 ? 2 : 1;
  auto limit = [&](size_t offset) { return static_cast<INT>(zv::ReadAt<WORD>(paper, offset)) * nScale; };
  // 3. Landscape limits for a landscape sheet of one page, or for several
  // pages per sheet laid across.
  const bool bLandscape = pDevMode->dmOrientation == 2;
  bool bUseLandscape = false;
  if (bLandscape && wPagesPerSheet == 1 && zv::BlockField<BYTE>(pMain, kMainLongPaper) == 0) bUseLandscape = true;
  if (wPagesPerSheet > 1) {
    const bool bTurned = (zv::BlockField<DWORD>(pMain, kMainNupFlags) >> 3) & 1u;
    const PageTransform* pTransform = m_pJob->GetPageTransform();
    const bool bTransformed = pTransform && ((pTransform->dwFlags >> 2) & 1u);
    const WORD wBooklet = zv::BlockField<WORD>(pMain, kMainBookletFlags);
    const bool bBooklet = (wBooklet & 1u) && (wBooklet >> 14) == 1;
    if ((bLandscape != bTurned) != bTransformed && !bBooklet) bUseLandscape = true;
  }
  const size_t at = bUseLandscape ? kPaperLimitLandscape : kPaperLimitPortrait;
  INT width = limit(at);
  INT height = limit(at + 2);
  // An index-tab page is the tab stock, wider than the paper record it was
  // set up on: its tab lies beyond that record's printable width, so the
  // stock itself limits the region.
  if (m_bIndexTabPage && pDevMode->dmPrintQuality > 0) {
    const LONGLONG dpi = pDevMode->dmPrintQuality;
    INT stockWidth = static_cast<INT>(static_cast<LONGLONG>(m_dwCustomWidth) * dpi / 254);
    INT stockLength = static_cast<INT>(static_cast<LONGLONG>(m_dwCustomLength) * dpi / 254);
    if (bUseLandscape) std::swap(stockWidth, stockLength);
    width = std::max(width, stockWidth);
    height = std::max(height, stockLength);
  }
  // 4. Clamp.
  pRect->left = std::max<LONG>(std::min<LONG>(pRect->left, width), 0);
  pRect->right = std::max<LONG>(std::min<LONG>(pRect->right, width), 0);
  pRect->top = std::max<LONG>(std::min<LONG>(pRect->top, height), 0);
  pRect->bottom = std::max<LONG>(std::min<LONG>(pRect->bottom, height), 0);
  return true;
}
