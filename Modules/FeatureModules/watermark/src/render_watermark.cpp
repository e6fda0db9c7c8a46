// The render-time watermark: page selection at every page hook and the
// drawing of the text or image watermark at the end of a selected page.
#include "watermark/render_watermark.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/wingdi.h"
#include "platform/ximage.h"

namespace {

constexpr INT kTaggedOutline = 2;
constexpr DWORD kPageTurned = 0x4;  // this page is turned by 90 degrees against the DEVMODE
constexpr DWORD kRasterModeBit = 0x1;
constexpr DWORD kGreyTextLock = 0x80;  // setup +16: non-grey texts print light grey
constexpr COLORREF kLightGrey = 0xE6E6E6;
constexpr DWORD kStripedPattern = 0x1;  // pdMain +528 bit 0
constexpr DWORD kFillAlternate = 1;
constexpr DWORD kFillCallerPattern = 0x10000;
constexpr DWORD kMixCopyPen = 13;
constexpr DWORD kMixMaskPen = 9;
constexpr DWORD kImageForeRop = 0x00880000;
constexpr DWORD kImageBackRop = 0x00FF0062;
constexpr size_t kOutlineHead = 4;
constexpr size_t kOutlinePointBytes = 9;  // 8 bytes of point, 1 of type
constexpr size_t kImagePathChars = 260;
constexpr double kPi = 3.14159265358979323846;

// OnPdlEvent does no watermark work for any other id.
bool IsAcceptedPdl(INT nPdlId) {
  switch (nPdlId) {
    case 0: case 1: case 2: case 3: case 7: case 9: case 13: return true;
    default: return false;
  }
}

// Rounds half away from zero.
LONG RoundAway(double v) { return static_cast<LONG>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// A double truncated into a LONG, saturating outside its range.
LONG TruncToLong(double v) {
  // Only NaN is unequal to itself. It is caught first because converting it to an integer is
  // undefined, as is converting a value outside the LONG range.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 0x7FFFFFFF;
  if (v <= -2147483648.0) return static_cast<LONG>(-2147483647 - 1);
  return static_cast<LONG>(v);
}

// The ends may come in either order, and an end of 0 means open. Thus 4 to 6 and 6 to 4 both hold
// page 5, while a = 9 with b = 0 holds page 9 and everything after it.
bool RangeHolds(DWORD p, DWORD a, DWORD b) {
  if (b > a) return a <= p && p <= b;
  if (b == 0) return p >= a;
  return b <= p && p <= a;
}

// The pdMain word at +528 and the byte at +1000, each 0 when the block is
// too short to hold it.
DWORD MainResolutionFlags(const PrivateBlockHeader* pMain) {
  if (!pMain || pMain->dwSize < offsetof(PDMAIN, dwResolutionFlags) + sizeof(DWORD)) return 0;
  return reinterpret_cast<const PDMAIN*>(pMain)->dwResolutionFlags;
}
BYTE MainColorLockReleased(const PrivateBlockHeader* pMain) {
  if (!pMain || pMain->dwSize < offsetof(PDMAIN, bColorLockReleased) + 1) return 0;
  return reinterpret_cast<const PDMAIN*>(pMain)->bColorLockReleased;
}

template <typename T>
struct Destroy {
  void operator()(T* p) const { delete p; }
};
// Holds the path, region and brush objects created for a drawing, so that each early return
// deletes them.
template <typename T>
using Owned = std::unique_ptr<T, Destroy<T>>;

}  // namespace

// Reads the list in one pass and tests an item when the comma after it, or the end, is reached.
// With "1,4-6,9-" page 5 matches at the second comma, and page 12 matches at the end through the
// open range. Page 0 is never listed, and an empty list holds every other page. Characters other
// than digits, commas and dashes are skipped without ending a number, so "1 2" reads as 12.
bool IsWatermarkPageListed(DWORD dwPage, const char* pszList, size_t cchMax) {
  if (dwPage == 0) return false;
  if (!pszList || cchMax == 0 || pszList[0] == 0) return true;
  DWORD a = 0, b = 0;
  bool bRange = false;
  for (size_t i = 0; i < cchMax && pszList[i]; ++i) {
    const char c = pszList[i];
    if (c >= '0' && c <= '9') {
      DWORD& n = bRange ? b : a;
      n = n * 10u + static_cast<DWORD>(c - '0');
    } else if (c == ',') {
      if (bRange ? RangeHolds(dwPage, a, b) : dwPage == a) return true;
      a = b = 0;
      bRange = false;
    } else if (c == '-') {
      // A second dash closes one range and starts the next from its end: "2-4-8" is tested as 2 to
      // 4 and then as 4 to 8.
      if (bRange) {
        if (RangeHolds(dwPage, a, b)) return true;
        a = b;
        b = 0;
      }
      bRange = true;
    }
  }
  // After a trailing comma nothing is left to test. The check also stops a list that is just "-",
  // which RangeHolds would otherwise take as open from 0 and so as every page.
  if (a == 0 && b == 0) return false;
  return bRange ? RangeHolds(dwPage, a, b) : dwPage == a;
}

// Looks for the extension anywhere in the path, and a later match overrides an earlier one:
// "A.GIF.PNG" is taken as PNG. The path must already be in upper case, because the search is
// exact. A path with no known extension, or a null one, counts as BMP.
DWORD WatermarkImageType(const WCHAR* pszUpperPath) {
  std::u16string path;
  for (size_t i = 0; pszUpperPath && i < kImagePathChars && pszUpperPath[i]; ++i) path.push_back(pszUpperPath[i]);
  auto has = [&path](const char16_t* ext) { return path.find(ext) != std::u16string::npos; };
  DWORD type = CXIMAGE_FORMAT_BMP;
  if (has(u".BMP") || has(u".DIB")) type = CXIMAGE_FORMAT_BMP;
  if (has(u".JPEG") || has(u".JPG") || has(u".JPE") || has(u".JFIF")) type = CXIMAGE_FORMAT_JPG;
  if (has(u".GIF")) type = CXIMAGE_FORMAT_GIF;
  if (has(u".PNG")) type = CXIMAGE_FORMAT_PNG;
  return type;
}

// The data is a 4-byte count, then all points at 8 bytes each, then one type byte per point, so 3
// points need 4 + 27 = 31 bytes. Both vectors are left empty on failure. A count of 0 succeeds
// with empty vectors, and DrawTextCopy then stops because no records result.
bool ReadWatermarkOutline(const BYTE* pData, size_t cbData, std::vector<WatermarkPoint>* pPoints,
                          std::vector<BYTE>* pTypes) {
  pPoints->clear();
  pTypes->clear();
  if (!pData || cbData < kOutlineHead) return false;
  int32_t n = 0;
  std::memcpy(&n, pData, sizeof(n));
  // The count is used only when all its points and types lie in the data.
  if (n < 0 || kOutlineHead + kOutlinePointBytes * static_cast<uint64_t>(n) > cbData) return false;
  const size_t count = static_cast<size_t>(n);
  pPoints->resize(count);
  pTypes->resize(count);
  for (size_t i = 0; i < count; ++i) {
    int32_t xy[2];
    std::memcpy(xy, pData + kOutlineHead + 8 * i, sizeof(xy));
    (*pPoints)[i] = WatermarkPoint{xy[0], xy[1]};
  }
  if (count) std::memcpy(pTypes->data(), pData + kOutlineHead + 8 * count, count);
  return true;
}

// Writes one record per figure: flags, point count, then the points. Bit 0 of a point's type ends
// a figure. With 7 points and that bit set at indices 3 and 6, the records hold 4 and 3 points and
// take 40 + 32 = 72 bytes. Points after the last such bit go into no record.
std::vector<BYTE> BuildWatermarkPathRecords(const std::vector<WatermarkPoint>& points,
                                            const std::vector<BYTE>& types) {
  std::vector<BYTE> records;
  const size_t n = std::min(points.size(), types.size());
  size_t first = 0;
  for (size_t i = 0; i < n; ++i) {
    if ((types[i] & 1) == 0) continue;
    const DWORD flags = i + 1 == n ? kWatermarkLastFigureFlags : kWatermarkFigureFlags;
    const DWORD count = static_cast<DWORD>(i + 1 - first);
    // The position is kept as an offset, since resize may move the buffer and leave a pointer
    // dangling.
    const size_t at = records.size();
    records.resize(at + 8 + 8 * static_cast<size_t>(count));
    std::memcpy(records.data() + at, &flags, 4);
    std::memcpy(records.data() + at + 4, &count, 4);
    for (size_t k = first; k <= i; ++k) {
      const int32_t xy[2] = {points[k].x, points[k].y};
      std::memcpy(records.data() + at + 8 + 8 * (k - first), xy, sizeof(xy));
    }
    first = i + 1;
  }
  return records;
}

CWatermark::CWatermark() = default;
CWatermark::~CWatermark() = default;

// Gathers the page's state at every hook but draws only at the end-page phase. The page info
// arrives at the start-page phase and is kept, because the selection at the end of the page relies
// on it. The pointers stored here are what Draw and its helpers work from, so those must not run
// before this method has filled them. The result is true on every path.
bool CWatermark::OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase, const RECT* prcPage,
                            FLOAT fScale, INT nPage, LPVOID pPageInfo) {
  m_nPdlId = nPdlId;
  // The caller's data must be at least as large as m_pageInfo, because that many bytes are copied
  // unchecked.
  if (nPhase == kWatermarkPhaseStartPage && pPageInfo) std::memcpy(&m_pageInfo, pPageInfo, sizeof(m_pageInfo));
  if (!IsAcceptedPdl(nPdlId)) return true;
  if (!pJob) return true;
  CApiPrinterData* pData = pJob->GetPrinterData();
  if (!pData) return true;
  m_pMain = pData->GetMainPrivateData();
  m_fScale = fScale;
  PrivateBlockHeader* pBlock = pData->FindPrivateBlock(kBlockIdWatermark, 0);
  // Only a block of the current size is read in place; the collection
  // brings every other one to it when the DEVMODE is validated.
  if (!pBlock || pBlock->dwSize < sizeof(WatermarkBlock)) return true;
  m_pBlock = reinterpret_cast<WatermarkBlock*>(pBlock);
  m_pPrinterData = pData;
  m_pJob = pJob;
  m_pDevMode = pData->GetDevModeW();
  m_rcPage = prcPage ? *prcPage : RECT{};
  m_pPdl = pPdl;

  if (m_pBlock->Enabled == 0) return true;
  if (!IsPageSelected(nPage)) return true;
  if (nPhase != kWatermarkPhaseEndPage || !pPdl) return true;
  // Drawing needs device space: if it cannot be entered nothing is drawn, and if it was entered it
  // is left again after Draw.
  if (pPdl->EnterDeviceSpaceC()) {
    Draw();
    pPdl->LeaveDeviceSpaceC();
  }
  return true;
}

// A numbered page is decided by PageMode alone: 1 takes the first page, 2 all but the first, 3 the
// list, and any other value every page. The number in the page info replaces nPage when its flag
// says so.
bool CWatermark::IsPageSelected(INT nPage) const {
  DWORD dwPage = static_cast<DWORD>(nPage);
  if (m_pageInfo.dwFlags & kWatermarkPageInfoFromList) dwPage = m_pageInfo.dwPage;
  if (dwPage != 0) {
    switch (m_pBlock->PageMode) {
      case 1: return dwPage == 1;
      case 2: return dwPage != 1;
      case 3: return IsWatermarkPageListed(dwPage, m_pBlock->PageList, sizeof(m_pBlock->PageList));
      default: return true;
    }
  }
  // Reached only for page number 0. An added page is marked only if it is also a cover, and a
  // cover only if OnCover is set. With nPage 0, no flags and 4 as the page info's number, the page
  // is still marked.
  const DWORD flags = m_pageInfo.dwFlags;
  if ((flags & kWatermarkPageInfoAdded) && !(flags & kWatermarkPageInfoCover)) return false;
  if (m_pageInfo.dwPage == 0 && !(flags & kWatermarkPageInfoCover)) return false;
  if ((flags & kWatermarkPageInfoCover) && m_pBlock->OnCover == 0) return false;
  return true;
}

bool CWatermark::IsRasterMode() const {
  PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  return pSetup && (pSetup->dwRasterFlags & kRasterModeBit) != 0;
}

// The test for PostScript without raster mode sits here, so the drawing methods can call this for
// every language. They pass sizeof minus 1 to keep the terminating zero out of the output.
void CWatermark::WriteFrame(const char* pszText, DWORD cb) {
  if (m_nPdlId == kWatermarkPdlPostScript && !IsRasterMode()) m_pJob->WritePrinterData(pszText, cb);
}

// Offsets are percentages of the page measured from its centre: 0 is the middle and -50 the left
// or top edge. On a width of 4000 an offset of 10 gives 60 percent, or 2400. Width and height must
// already be swapped for a turned page, as Draw does.
POINT CWatermark::ReferencePoint(POINT origin, LONG lOffsetX, LONG lOffsetY, LONG lPageWidth, LONG lPageHeight,
                                 bool bRotated, bool bPortrait) const {
  LONG xo = RoundAway((static_cast<double>(lOffsetX) + 50.0) * lPageWidth / 100.0);
  LONG yo = RoundAway((static_cast<double>(lOffsetY) + 50.0) * lPageHeight / 100.0);
  // On a turned page the two distances trade axes, and one runs backwards from the corner Draw has
  // chosen. For a portrait job on a 6000 by 4000 area at (0, 0), zero offsets give 2000 and 3000,
  // which become (-3000, 2000). Added to the origin (6000, 0) that is (3000, 2000), the centre.
  if (bRotated) {
    std::swap(xo, yo);
    if (bPortrait) xo = -xo;
    else yo = -yo;
  }
  return POINT{origin.x + xo, origin.y + yo};
}

// Settles the geometry once for text and image alike. On a turned page the paper, page size, angle
// and origin all have to change together, or the mark would land in the wrong place or direction.
void CWatermark::Draw() {
  if (!m_pDevMode) return;
  m_paper = SIZEL{0, 0};
  m_pPrinterData->GetPaperSizeDevUnits(&m_paper, 0);
  const PageTransform* pTransform = m_pJob->GetPageTransform();
  const bool bRotated = pTransform && (pTransform->dwFlags & kPageTurned) != 0;
  const bool bPortrait = m_pDevMode->dmOrientation == DMORIENT_PORTRAIT;
  LONG lPageWidth = m_rcPage.right - m_rcPage.left;
  LONG lPageHeight = m_rcPage.bottom - m_rcPage.top;
  LONG lAngle = m_pBlock->Angle;
  POINT origin{m_rcPage.left, m_rcPage.top};
  if (bRotated) {
    std::swap(m_paper.cx, m_paper.cy);
    std::swap(lPageWidth, lPageHeight);
    if (bPortrait) {
      // Wraps the angle back into range: 30 becomes -60 and then 300.
      lAngle -= 90;
      if (lAngle < 0) lAngle += 360;
      origin = POINT{m_rcPage.right, m_rcPage.top};
    } else {
      lAngle += 90;
      // Here 300 becomes 390 and then 30, but 360 itself is kept, which is why the direction test
      // in DrawText includes 360.
      if (lAngle > 360) lAngle -= 360;
      origin = POINT{m_rcPage.left, m_rcPage.bottom};
    }
  }
  if (m_pBlock->IsImage) DrawImage(lAngle, origin, lPageWidth, lPageHeight, bRotated, bPortrait);
  else DrawText(lAngle, origin, lPageWidth, lPageHeight, bRotated, bPortrait);
}

// Fetches the outline once and draws it RepeatCount times, spread evenly around the reference
// point. The first call to GetTaggedData asks for the size, the second fills the buffer.
void CWatermark::DrawText(LONG lAngle, POINT origin, LONG lPageWidth, LONG lPageHeight, bool bRotated,
                          bool bPortrait) {
  const INT cb = m_pJob->GetTaggedData(kTaggedOutline, nullptr);
  if (cb <= 0) return;
  m_outline.assign(static_cast<size_t>(cb), 0);
  m_cbOutline = cb;
  const INT cbGot = m_pJob->GetTaggedData(kTaggedOutline, m_outline.data());
  if (cbGot <= 0) return;
  // Never trust a second answer beyond the buffer handed over.
  if (cbGot < cb) m_outline.resize(static_cast<size_t>(cbGot));

  const bool bCentered = m_pBlock->Centered != 0;
  const POINT ref = ReferencePoint(origin, bCentered ? 0 : m_pBlock->OffsetX, bCentered ? 0 : m_pBlock->OffsetY,
                                   lPageWidth, lPageHeight, bRotated, bPortrait);
  // The spacing is in millimetres: 50 at 600 dpi is 30000 / 25.4, cut to 1181 device units. A page
  // scale of 0 leaves it unscaled.
  double s = std::trunc(static_cast<double>(m_pBlock->RepeatSpacing) * m_pDevMode->dmYResolution / 25.4);
  if (m_fScale != 0) s = std::trunc(s * m_fScale);

  const INT n = m_pBlock->RepeatCount;
  // An odd count puts one copy on the point itself. An even count leaves the point free and starts
  // with half a step on each side. With a spacing of 100, 3 copies lie at -100, 0 and 100, and 4
  // copies at -150, -50, 50 and 150.
  const INT q = n / 2, r = n % 2;
  const LONG a = lAngle;
  // Copies are stacked down the page while the text runs closer to horizontal and set side by side
  // when it is steeper, so that they do not follow each other along their own line. An angle of 30
  // steps in y, 90 steps in x.
  const bool bAlongY = (a >= 0 && a < 45) || (a >= 135 && a < 225) || (a >= 315 && a <= 360);
  if (r != 0) DrawTextCopy(lAngle, ref.x, ref.y);
  for (int dir = -1; dir <= 1; dir += 2) {
    double x = ref.x, y = ref.y;
    for (INT i = 0; i < q; ++i) {
      const double step = (i == 0 && r == 0) ? s / 2 : s;
      if (bAlongY) y = std::trunc(y + dir * step);
      else x = std::trunc(x + dir * step);
      DrawTextCopy(lAngle, TruncToLong(x), TruncToLong(y));
    }
  }
}

// Scales, turns and moves the outline for a single copy, then fills it as a path. The points are
// read afresh from m_outline each time, because the transformation overwrites them.
void CWatermark::DrawTextCopy(LONG lAngle, LONG x, LONG y) {
  PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!m_pPrinterData || !pSetup) return;
  std::vector<WatermarkPoint> points;
  std::vector<BYTE> types;
  if (!ReadWatermarkOutline(m_outline.data(), m_outline.size(), &points, &types)) return;

  // Turns the font size from points into device units with whole-number division, so size 10 at
  // 600 dpi gives 83. The outline counts 500 units to that size: for 72 points at 600 dpi, e is
  // 600 and a coordinate of 250 becomes 300 at scale 1.
  const LONG e = static_cast<LONG>(m_pBlock->FontSize) * m_pDevMode->dmYResolution / 72;
  const double f = static_cast<double>(e) / 500.0 * m_fScale;
  // The sign is reversed because y grows down the page. At 90 degrees the point (100, 0) moves to
  // (0, -100), which is upwards, so positive angles turn the text anticlockwise.
  const double t = -static_cast<double>(lAngle) * kPi / 180.0;
  const double c = std::cos(t), sn = std::sin(t);
  for (WatermarkPoint& p : points) {
    const double px = p.x * f, py = p.y * f;
    p.x = TruncToLong(c * px - sn * py + x);
    p.y = TruncToLong(sn * px + c * py + y);
  }
  std::vector<BYTE> records = BuildWatermarkPathRecords(points, types);
  if (records.empty()) return;

  CApiObjBitmap* pSurface = m_pJob->GetTargetSurface();
  Owned<CApiObjPath> path(m_pJob->CreatePathObject(0));
  Owned<CApiObjRegion> clip(m_pJob->CreateRegionObject(0));
  Owned<CApiObjBrush> brush(m_pJob->CreateBrushObject(0));
  if (!path || !clip || !brush) return;
  if (!path->SetData(static_cast<DWORD>(records.size()), static_cast<DWORD>(points.size()), 0, records.data(), false))
    return;
  clip->SetRects(&m_rcPage, 0, nullptr);

  FillPathEvent ev{};
  ev.pTarget = pSurface;
  ev.pPath = path.get();
  ev.pClip = clip.get();
  // The bounds cover the whole paper; the clip region is what limits the fill to the page
  // rectangle.
  ev.rcBounds = RECT{0, 0, m_paper.cx, m_paper.cy};
  ev.dwFillOptions = kFillAlternate;
  ev.pBrush = brush.get();

  const bool bRaster = (pSetup->dwRasterFlags & kRasterModeBit) != 0;
  const COLORREF color = m_pBlock->Color;
  brush->SetExactColor(false);
  brush->SetTarget(pSurface);
  LOGBRUSH* pLog = brush->GetLogBrush();
  if (!pLog) return;
  // The two vector cases in which the text is filled with a dotted pattern. Black PostScript text
  // and everything in raster mode take the plain solid brush instead.
  const bool bPattern = (m_nPdlId == kWatermarkPdlPostScript && !bRaster && color != 0) || (m_nPdlId == 7 && !bRaster);
  if (bPattern) {
    pLog->lbStyle = BS_SOLID;
    pLog->lbColor = color;
    brush->CreateSolidPattern(8, 8, 1, 1, 0);
    const BITMAPINFOHEADER* pDib = brush->GetPatternDIB();
    auto* pBits = static_cast<BYTE*>(brush->GetPatternBits());
    // Makes sure the bitmap has room for the 8 rows of 4 bytes written below. Otherwise its bits
    // are left as they were created.
    if (pDib && pBits && pDib->biSizeImage >= 8 * sizeof(DWORD)) {
      const bool bStriped = (MainResolutionFlags(m_pMain) & kStripedPattern) != 0;
      for (int row = 0; row < 8; ++row) {
        // 0xAA and 0x55 are the bit rows 10101010 and 01010101. Alternating them gives a
        // checkerboard, and repeating 0xAA gives upright stripes. Either way half the dots are
        // set.
        const DWORD v = bStriped || row % 2 == 0 ? 0xAAu : 0x55u;
        std::memcpy(pBits + row * sizeof(DWORD), &v, sizeof(v));
      }
    }
    if (auto* pColors = static_cast<BYTE*>(brush->GetPatternColorTable())) std::memcpy(pColors, &color, sizeof(color));
    ev.dwFillOptions |= kFillCallerPattern;
    ev.dwForeMix = ev.dwBackMix = kMixCopyPen;
  } else {
    COLORREF drawn = color;
    const BYTE red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
    // The lock replaces the colour only while the main block has not released it, and only for a
    // colour that is not already grey. RGB(200, 0, 0) prints as light grey, while RGB(128, 128,
    // 128) and black stay as they are.
    if ((pSetup->sAdminFlags.dwFlags & kGreyTextLock) && MainColorLockReleased(m_pMain) == 0 &&
        !(red == green && green == blue))
      drawn = kLightGrey;
    pLog->lbStyle = BS_SOLID;
    pLog->lbColor = drawn;
    ev.dwForeMix = ev.dwBackMix = kMixMaskPen;
  }

  WriteFrame(kWatermarkPsBegin, sizeof(kWatermarkPsBegin) - 1);
  // Raster mode draws through the job's renderer and skips the fill when there is none. Otherwise
  // the page language emits the path; m_pPdl is not null here, since OnPdlEvent checks it before
  // drawing.
  if (bRaster) {
    if (CApiRender* pRender = m_pJob->GetRenderObject()) pRender->RenderFillPath(&ev);
  } else {
    m_pPdl->EmitFillPath(1, &ev);
  }
  WriteFrame(kWatermarkPsEnd, sizeof(kWatermarkPsEnd) - 1);
  // The path refers to the records: it goes first.
  path.reset();
}

// Loads the picture, fades and turns it in memory, copies it into a bitmap object of the job and
// stretches that onto the page, centred on the reference point. Any step that fails ends the
// method before something is drawn.
void CWatermark::DrawImage(LONG lAngle, POINT origin, LONG lPageWidth, LONG lPageHeight, bool bRotated,
                           bool bPortrait) {
  // At most the field's characters, terminated, in upper case.
  WCHAR upper[kImagePathChars + 1] = {};
  for (size_t i = 0; i < kImagePathChars && m_pBlock->ImagePath[i]; ++i) {
    const WCHAR c = m_pBlock->ImagePath[i];
    upper[i] = (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c;
  }
  // File names match without case, so the upper-cased copy names the file
  // as well as its type.
  if (!upper[0] || !m_pPrinterData->FileExistsInFolder(upper, nullptr)) return;
  const DWORD type = WatermarkImageType(upper);
  // The block check holds the opacity to 0 to 100; a block that escaped it
  // is read within that range too.
  const INT opacity = (m_nPdlId == kWatermarkPdlPostScript || m_nPdlId == 7)
                          ? 100
                          : std::clamp<INT>(m_pBlock->ImageOpacity, 0, 100);

  PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  if (!pSetup || !m_pDevMode) return;
  CxImage image;
  if (!image.LoadW(upper, type) || !image.IsValid()) return;

  // The resolution comes from the bitmap header when both values are given: 11811 pixels per metre
  // times 0.0254 rounds to 300 dpi. It is read before the rotation, while the header is still the
  // one that was loaded.
  LONG xDpi = 96, yDpi = 96;
  if (const auto* pInfo = static_cast<const BITMAPINFOHEADER*>(image.GetDIB())) {
    if (pInfo->biXPelsPerMeter != 0 && pInfo->biYPelsPerMeter != 0) {
      xDpi = static_cast<LONG>(pInfo->biXPelsPerMeter * 0.0254 + 0.5);
      yDpi = static_cast<LONG>(pInfo->biYPelsPerMeter * 0.0254 + 0.5);
    }
  }
  // A tiny value per metre can round to 0, and both numbers are divisors further down.
  if (xDpi <= 0 || yDpi <= 0) xDpi = yDpi = 96;
  if (m_pBlock->ImageColor == 0) image.GrayScale();

  // Maps percent to 0 to 255 and cuts the fraction, so 50 gives 127.
  const BYTE alpha = static_cast<BYTE>(static_cast<int>(opacity / 100.0 * 255));
  const RGBQUAD white{255, 255, 255, 0};
  image.AlphaCreate();
  image.AlphaSet(alpha);
  image.SetTransIndex(0);
  // AlphaStrip blends the pixels with this colour, so it must be set before that call. White makes
  // a lower opacity fade the image towards the paper.
  image.SetTransColor(white);
  image.AlphaStrip();
  if (!image.Rotate2(static_cast<float>(-lAngle), nullptr, CxImage::IM_NEAREST_NEIGHBOUR,
                     CxImage::OM_TRANSPARENT, &white, false, false) ||
      !image.IsValid())
    return;

  CApiObjBitmap* pBitmap = m_pJob->CreateBitmapObject(1);
  if (!pBitmap) return;
  BITMAPINFOHEADER* pInfo = pBitmap->GetBitmapInfo();
  // The header is fetched again because the rotation has replaced the image's data and any earlier
  // pointer to it is stale.
  const auto* pSrcInfo = static_cast<const BITMAPINFOHEADER*>(image.GetDIB());
  const BYTE* pBits = image.GetBits();
  if (!pInfo || !pSrcInfo || !pBits || image.GetBitsSize() == 0) return;
  std::memcpy(pInfo, pSrcInfo, sizeof(BITMAPINFOHEADER));
  if (pSrcInfo->biBitCount <= 8) {
    // A bitmap of 8 bits or less needs its colours as well: 4 bits give 16 entries, and the cap
    // keeps the count at 256. The copy takes no more entries than the source palette has.
    const DWORD entries = 1u << std::min<DWORD>(8, static_cast<DWORD>(pSrcInfo->biPlanes) * pSrcInfo->biBitCount);
    RGBQUAD* pTable = pBitmap->GetColorTable();
    const RGBQUAD* pPalette = image.GetPalette();
    const DWORD have = image.GetPaletteSize() / sizeof(RGBQUAD);
    if (pTable && pPalette) std::memcpy(pTable, pPalette, std::min(entries, have) * sizeof(RGBQUAD));
  }
  if (!pBitmap->SetBits(pBits, image.GetBitsSize(), 0)) return;

  // Taken after the rotation, so these are the dimensions of the turned image, and the fit below
  // works on that.
  const LONG w = static_cast<LONG>(image.GetWidth()), h = static_cast<LONG>(image.GetHeight());
  // Converts image pixels to device units at the picture's natural size: at 600 dpi each pixel of
  // a 300 dpi image covers 2 units.
  const double sx = static_cast<double>(m_pDevMode->dmPrintQuality) / xDpi * m_fScale;
  const double sy = static_cast<double>(m_pDevMode->dmPrintQuality) / yDpi * m_fScale;
  double dw = w * sx, dh = h * sy;
  double k;
  if (m_pBlock->ImageFit) {
    // Takes the smaller ratio so that the whole image fits in both directions: 1000 by 1000 on a
    // page of 4000 by 6000 gives 4. The factor is held between 0.01 and 10, and an empty size,
    // which must not be divided by, falls to the lower limit.
    k = (dw > 0 && dh > 0) ? std::min(lPageWidth / dw, lPageHeight / dh) : 0;
    k = std::min(k, 10.0);
    if (k <= 0.01) k = 0.01;
  } else {
    // Without fitting, the percentage applies to the natural size: 250 means two and a half times.
    k = m_pBlock->ImageScale / 100.0;
  }
  const LONG lDstWidth = TruncToLong(dw * k), lDstHeight = TruncToLong(dh * k);
  const POINT ref =
      ReferencePoint(origin, m_pBlock->OffsetX, m_pBlock->OffsetY, lPageWidth, lPageHeight, bRotated, bPortrait);

  Owned<CApiObjRegion> clip(m_pJob->CreateRegionObject(0));
  if (!clip) return;
  clip->SetRects(&m_rcPage, 0, nullptr);
  StretchBltEvent ev{};
  ev.pSource = pBitmap;
  ev.pTarget = m_pJob->GetTargetSurface();
  ev.pClip = clip.get();
  ev.lSrcWidth = w;
  ev.lSrcHeight = h;
  // Half the size is taken off so that the centre, not the corner, sits on the reference point:
  // 2400 with a width of 1000 starts at 1900.
  ev.lDstLeft = ref.x - lDstWidth / 2;
  ev.lDstTop = ref.y - lDstHeight / 2;
  ev.lDstWidth = lDstWidth;
  ev.lDstHeight = lDstHeight;
  ev.ptHalftoneOrigin = POINT{ev.lDstLeft, ev.lDstTop};
  ev.dwForeRop = kImageForeRop;
  ev.dwBackRop = kImageBackRop;

  const bool bRaster = (pSetup->dwRasterFlags & kRasterModeBit) != 0;
  // The opening and closing frames must stay paired around the drawing, so no return may be placed
  // between them.
  WriteFrame(kWatermarkPsBegin, sizeof(kWatermarkPsBegin) - 1);
  if (bRaster) {
    if (CApiRender* pRender = m_pJob->GetRenderObject()) pRender->RenderStretchBlt(&ev, 0);
  } else {
    m_pPdl->EmitStretchBlt(1, &ev, 1);
  }
  WriteFrame(kWatermarkPsEnd, sizeof(kWatermarkPsEnd) - 1);
}
