// CPlugInFSHelper: a plug-in's stamps on the page being printed. A line of
// text becomes a filled outline and a bitmap a stretched transfer, built as
// the job's own drawing records and handed to the render module in raster
// mode, else to the PDL module, so they look alike in every output language.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/outline_geometry.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/plugin_wrap_fs.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/devmode.h"
#include "platform/winddi.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace {

constexpr int kOutlineCellHeight = 500;
constexpr DWORD kPatternFlag = 0x10000;
constexpr DWORD kAlternateFill = 0x1;
constexpr COLORREF kLightGrey = 0xE6E6E6;
constexpr BYTE kPdlRecordPostScript = 3;
constexpr BYTE kPdlRecordStriped = 7;
constexpr char kBeginWatermark[] = "%%BeginFeature: Watermark\n";
constexpr char kEndWatermark[] = "%%EndFeature\n";

struct JobParts {
  CApiPrintJob* pJob = nullptr;
  CApiPrinterData* pData = nullptr;
  PRINTER_SETUP* pSetup = nullptr;
  const BYTE* pMain = nullptr;
  DEVMODEW* pDevMode = nullptr;
  bool bRaster = false;
  bool bBracket = false;  // PostScript-compatible output bracketed as a feature
};

JobParts PartsOf(CPlugInWrapFS* pWrap) {
  JobParts p;
  p.pJob = pWrap->GetPrintJob();
  p.pData = pWrap->GetJobPrinterData();
  if (!p.pData) return p;
  p.pSetup = p.pData->GetPrinterSetup();
  p.pMain = reinterpret_cast<const BYTE*>(p.pData->GetMainPrivateData());
  p.pDevMode = p.pData->GetDevModeW();
  p.bRaster = p.pSetup && (p.pSetup->dwRasterFlags & 1u);
  p.bBracket = p.pSetup && p.pSetup->bPdlModuleNo == kPdlRecordPostScript && !p.bRaster;
  return p;
}

bool IsGrey(COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }

// The brush of a stamp: an 8 x 8 one-bit pattern for striped output, else a
// solid colour (light grey for a coloured stamp on a monochrome-forced
// printer whose colour is not released).
void SetStampBrush(const JobParts& p, CApiObjBrush* pBrush, COLORREF color, FillPathEvent* e) {
  pBrush->SetExactColor(false);
  pBrush->SetTarget(e->pTarget);
  const bool bPattern = (p.bBracket && color != 0) ||
                        (p.pSetup && p.pSetup->bPdlModuleNo == kPdlRecordStriped && !p.bRaster);
  if (bPattern) {
    const bool bStripes = zv::ReadAt<DWORD>(p.pMain, offsetof(PDMAIN, dwResolutionFlags)) & 1u;
    if (pBrush->CreatePatternDIB(8, 8, 1, 1, DIB_RGB_COLORS)) {
      if (auto* pTable = static_cast<RGBQUAD*>(pBrush->GetPatternColorTable())) {
        pTable[0] = RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
        pTable[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
      }
      if (auto* pBits = static_cast<BYTE*>(pBrush->GetPatternBits()))
        for (int y = 0; y < 8; ++y) pBits[y * 4] = (bStripes || y % 2 == 0) ? 0xAA : 0x55;
    }
    if (LOGBRUSH* pLog = pBrush->GetLogBrush()) *pLog = LOGBRUSH{BS_DIBPATTERN, color, 0};
    pBrush->SetForeColor(color);
    pBrush->SetBackColor(RGB(0xFF, 0xFF, 0xFF));
    e->dwForeMix = e->dwBackMix = R2_COPYPEN;
    e->dwFillOptions = kAlternateFill | kPatternFlag;
    return;
  }
  const DWORD dwSetupWord16 = p.pSetup ? zv::ReadAt<DWORD>(p.pSetup, 16) : 0;
  if ((dwSetupWord16 & (1u << 7)) && zv::ReadAt<BYTE>(p.pMain, offsetof(PDMAIN, bColorLockReleased)) == 0 &&
      !IsGrey(color))
    color = kLightGrey;
  if (LOGBRUSH* pLog = pBrush->GetLogBrush()) *pLog = LOGBRUSH{BS_SOLID, color, 0};
  pBrush->SetForeColor(color);
  e->dwForeMix = e->dwBackMix = R2_MASKPEN;
  e->dwFillOptions = kAlternateFill;
}

void WriteText(CApiPrintJob* pJob, const char* psz, size_t cb) {
  pJob->WritePrinterData(psz, static_cast<DWORD>(cb));
}

// Quarter turns of an angle, counter-clockwise, 45 degrees rounding away
// from zero.
int QuarterTurns(LONG nAngle) {
  const LONGLONG n = (std::llabs(static_cast<LONGLONG>(nAngle)) + 45) / 90;
  const int q = static_cast<int>(n % 4);
  return nAngle >= 0 ? q : (4 - q) % 4;
}

// A 24-bit bottom-up DIB section of w x h.
HBITMAP MakeDib24(LONG w, LONG h, BYTE** ppBits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  bi.bmiHeader.biXPelsPerMeter = 2834;
  bi.bmiHeader.biYPelsPerMeter = 2834;
  void* pBits = nullptr;
  HBITMAP h24 = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
  *ppBits = static_cast<BYTE*>(pBits);
  return pBits ? h24 : nullptr;
}

size_t Stride24(LONG w) { return (static_cast<size_t>(w) * 24 + 31) / 32 * 4; }

// Pixel (x, y) counted from the top of a bottom-up 24-bit image.
BYTE* Pixel(BYTE* pBits, LONG w, LONG h, LONG x, LONG y) {
  return pBits + static_cast<size_t>(h - 1 - y) * Stride24(w) + static_cast<size_t>(x) * 3;
}

}  // namespace

bool CPlugInFSHelper::DrawOutlineText(const PlugInOutlineText* pText) {
  if (!m_pWrap->MayDraw() || !pText || !pText->pszText) return false;
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) return false;
  struct DcGuard {
    HDC h;
    ~DcGuard() { DeleteDC(h); }
  } dcGuard{hdc};
  // 1. The font, its character set taken from the face's own listing.
  CHAR face[LF_FACESIZE] = {};
  if (pText->pszFaceName) std::strncpy(face, pText->pszFaceName, LF_FACESIZE - 1);
  const LONG style = pText->nStyle;
  HFONT hFont = CreateFontA(kOutlineCellHeight, 0, 0, 0, (style == 4 || style == 6) ? 700 : 400,
                            (style == 2 || style == 6) ? 1 : 0, 0, 0, LookUpFaceCharSet(face, true),
                            OUT_TT_ONLY_PRECIS, 0, 0, 0, face);
  if (!hFont) return true;
  HGDIOBJ hOld = SelectObject(hdc, hFont);
  struct FontGuard {
    HDC hdc;
    HGDIOBJ hOld;
    HFONT hFont;
    ~FontGuard() {
      SelectObject(hdc, hOld);
      DeleteObject(hFont);
    }
  } fontGuard{hdc, hOld, hFont};
  // 2-3. The text's flattened outline.
  std::vector<POINT> points;
  std::vector<BYTE> types;
  const int cch = static_cast<int>(std::strlen(pText->pszText));
  if (!FlattenedPathOf(hdc, [&] { TextOutA(hdc, 0, 0, pText->pszText, cch); }, &points, &types)) return true;
  // 4.
  const JobParts p = PartsOf(m_pWrap);
  if (!p.pJob || !p.pSetup || !p.pMain || !p.pDevMode) return true;
  // 5. Scaled about its own origin, then moved.
  const double f = static_cast<double>(static_cast<LONGLONG>(pText->nPoints) * p.pDevMode->dmYResolution / 72) /
                   kOutlineCellHeight;
  for (POINT& pt : points) {
    pt.x = static_cast<LONG>(f * pt.x + pText->x);
    pt.y = static_cast<LONG>(f * pt.y + pText->y);
  }
  // 6. One polygon record per closed figure.
  CChunkList chunks;
  if (!AppendFigureRecords(points.data(), types.data(), points.size(), &chunks) || chunks.TotalSize() == 0 ||
      chunks.TotalSize() > 0xFFFFFFFFu)
    return true;
  std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[chunks.TotalSize()]);
  if (!data) return true;
  chunks.CopyTo(data.get(), chunks.TotalSize());
  // 7-9. Path, clip to the paper, brush, and the fill record.
  std::unique_ptr<CApiObjPath> pPath(p.pJob->CreatePathObject(0));
  std::unique_ptr<CApiObjRegion> pRegion(p.pJob->CreateRegionObject(0));
  std::unique_ptr<CApiObjBrush> pBrush(p.pJob->CreateBrushObject(0));
  if (!pPath || !pRegion || !pBrush) return true;
  if (!pPath->SetData(static_cast<DWORD>(chunks.TotalSize()), 0, 0, data.get(), true)) return true;
  SIZEL paper{0, 0};
  p.pData->GetPaperSizeDevUnits(&paper, p.pDevMode->dmOrientation);
  const RECT rcPaper{0, 0, paper.cx, paper.cy};
  pRegion->SetRects(&rcPaper, 0, nullptr);
  FillPathEvent e{};
  e.pTarget = p.pJob->GetTargetSurface();
  e.pBrush = pBrush.get();
  e.pClip = pRegion.get();
  e.pPath = pPath.get();
  e.rcBounds = rcPaper;
  SetStampBrush(p, pBrush.get(), pText->dwColor, &e);
  // 10-12.
  if (p.bBracket) WriteText(p.pJob, kBeginWatermark, sizeof(kBeginWatermark) - 1);
  if (p.bRaster) {
    if (CApiRender* pRender = p.pJob->GetRenderObject()) pRender->RenderFillPath(&e);
  } else if (CApiPDL* pPdl = p.pJob->GetPdlObject()) {
    pPdl->EmitFillPath(1, &e);
  }
  if (p.bBracket) WriteText(p.pJob, kEndWatermark, sizeof(kEndWatermark) - 1);
  return true;
}

bool CPlugInFSHelper::DrawBitmap(const PlugInBitmap* pBitmap) {
  if (!m_pWrap->MayDraw() || !pBitmap) return false;
  const JobParts p = PartsOf(m_pWrap);
  if (!p.pJob) return true;
  // 1-2. The plug-in's bitmap as 24 bits.
  const int q = QuarterTurns(pBitmap->nAngle);
  BITMAP bm{};
  if (!pBitmap->hBitmap || !GetObjectW(pBitmap->hBitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return true;
  const LONG W = bm.bmWidth, H = bm.bmHeight;
  BYTE* pSrcBits = nullptr;
  HBITMAP hSrc = MakeDib24(W, H, &pSrcBits);
  if (!hSrc) return true;
  struct BitmapGuard {
    HBITMAP h = nullptr;
    ~BitmapGuard() {
      if (h) DeleteObject(h);
    }
  } srcGuard{hSrc}, turnedGuard;
  {
    HDC hdcFrom = CreateCompatibleDC(nullptr);
    HDC hdcTo = CreateCompatibleDC(nullptr);
    if (hdcFrom && hdcTo) {
      HGDIOBJ oldFrom = SelectObject(hdcFrom, pBitmap->hBitmap);
      HGDIOBJ oldTo = SelectObject(hdcTo, hSrc);
      BitBlt(hdcTo, 0, 0, W, H, hdcFrom, 0, 0, SRCCOPY);
      SelectObject(hdcFrom, oldFrom);
      SelectObject(hdcTo, oldTo);
    }
    if (hdcFrom) DeleteDC(hdcFrom);
    if (hdcTo) DeleteDC(hdcTo);
  }
  // 3. Turned by quarter turns.
  BYTE* pBits = pSrcBits;
  LONG outW = W, outH = H;
  if (q != 0) {
    outW = (q == 2) ? W : H;
    outH = (q == 2) ? H : W;
    BYTE* pTurned = nullptr;
    turnedGuard.h = MakeDib24(outW, outH, &pTurned);
    if (!turnedGuard.h) return true;
    for (LONG y = 0; y < H; ++y)
      for (LONG x = 0; x < W; ++x) {
        LONG nx, ny;
        if (q == 1) nx = y, ny = W - 1 - x;       // counter-clockwise
        else if (q == 3) nx = H - 1 - y, ny = x;  // clockwise
        else nx = W - 1 - x, ny = H - 1 - y;
        std::memcpy(Pixel(pTurned, outW, outH, nx, ny), Pixel(pSrcBits, W, H, x, y), 3);
      }
    pBits = pTurned;
  }
  // 4. The bitmap object.
  std::unique_ptr<CApiObjBitmap> pObj(p.pJob->CreateBitmapObject(0));
  if (!pObj || !pObj->ResetFormat(outW, outH, 24, 1)) return true;
  if (BITMAPINFOHEADER* pInfo = pObj->GetBitmapInfo()) {
    pInfo->biXPelsPerMeter = 2834;
    pInfo->biYPelsPerMeter = 2834;
  }
  const size_t cbBits = Stride24(outW) * static_cast<size_t>(outH);
  if (cbBits > 0xFFFFFFFFu || !pObj->SetBits(pBits, static_cast<DWORD>(cbBits), 0)) return true;
  // 5. Clipped to the printable area of the destination paper.
  std::unique_ptr<CApiObjRegion> pRegion(p.pJob->CreateRegionObject(0));
  if (!pRegion) return true;
  RECT rcPrintable{0, 0, 0, 0};
  if (CPlugInUtil* pUtil = m_pWrap->GetUtil())
    if (const PlugInPaperInfo* pPaper = pUtil->GetDestPaperInfo())
      rcPrintable = RECT{0, 0, pPaper->wPrintable1, pPaper->wPrintable2};
  pRegion->SetRects(&rcPrintable, 0, nullptr);
  // 6-7.
  StretchBltEvent e{};
  e.pSource = pObj.get();
  e.pTarget = p.pJob->GetTargetSurface();
  e.pClip = pRegion.get();
  e.lSrcWidth = outW;
  e.lSrcHeight = outH;
  e.lDstLeft = pBitmap->x;
  e.lDstTop = pBitmap->y;
  e.lDstWidth = pBitmap->cx;
  e.lDstHeight = pBitmap->cy;
  e.dwForeRop = pBitmap->dwRop;
  e.dwBackRop = pBitmap->dwRop;
  if (p.bRaster) {
    if (CApiRender* pRender = p.pJob->GetRenderObject()) pRender->RenderStretchBlt(&e, 0);
  } else if (CApiPDL* pPdl = p.pJob->GetPdlObject()) {
    pPdl->EmitStretchBlt(1, &e, 0);
  }
  return true;
}
