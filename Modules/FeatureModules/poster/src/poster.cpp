// The poster feature set: the tile orders, the sheet geometry written into
// the job's page transform, and the crop and assembly marks.
#include "poster/poster.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "framework/debug.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/poster_rect.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/winddi.h"
#include "platform/wingdi_text.h"
#include "poster/poster_digits.h"

namespace {

// The measured size of "0" when it cannot be measured.
constexpr LONG kFallbackDigitSize = 67;
// The label cell of an assembly-mark number and the shift of a two-digit one.
constexpr LONG kLabelWidth = 43;
constexpr LONG kLabelHeight = 67;
constexpr LONG kTwoDigitShift = 33;
// The gap between the cells of a proof sheet, per seam.
constexpr LONG kProofGap = 25;
// The most tiles across or down the settings hold.
constexpr DWORD kMaxTilesPerSide = 5;

unsigned Ptr32(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

DWORD Across(DWORD dwTiling) { return dwTiling & 0xFFFF; }
DWORD Down(DWORD dwTiling) { return dwTiling >> 16; }

bool IsHalfTiling(DWORD dwTiling) { return dwTiling == 0x00020001 || dwTiling == 0x00010002; }

// The overlap width in thousandths of an inch when the tiles overlap; a
// width beyond what the settings hold (1200) counts as none, as the block
// check repairs it.
DWORD OverlapOf(const PosterBlock* pBlock) {
  return pBlock->bOverlap && pBlock->dwOverlap <= 1200 ? pBlock->dwOverlap : 0;
}

// The DEVMODE's vertical resolution, 0 for a negative one.
DWORD ResolutionOf(const DEVMODEW* pDevMode) {
  return pDevMode && pDevMode->dmYResolution > 0 ? static_cast<DWORD>(pDevMode->dmYResolution) : 0;
}

}  // namespace

// ---- Measuring font ---------------------------------------------------------

CPosterFont::CPosterFont(float fSizeFactor, const DEVMODEW* pDevMode) {
  const INT nPoints = static_cast<INT>(11.0f * fSizeFactor);
  const INT nResolution = pDevMode ? pDevMode->dmPrintQuality : 0;
  m_lf.lfHeight = -MulDiv(nPoints, nResolution, 72);
  m_lf.lfWeight = FW_NORMAL;
  m_lf.lfCharSet = DEFAULT_CHARSET;
  m_lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  std::snprintf(m_lf.lfFaceName, sizeof(m_lf.lfFaceName), "%s", "Arial");
}

CPosterFont::~CPosterFont() {
  Restore();
}

bool CPosterFont::Select(HDC hdc) {
  Restore();
  if (!hdc) return false;
  m_hFont = CreateFontA(m_lf.lfHeight, m_lf.lfWidth, m_lf.lfEscapement, m_lf.lfOrientation, m_lf.lfWeight,
                        m_lf.lfItalic, m_lf.lfUnderline, m_lf.lfStrikeOut, m_lf.lfCharSet, m_lf.lfOutPrecision,
                        m_lf.lfClipPrecision, m_lf.lfQuality, m_lf.lfPitchAndFamily, m_lf.lfFaceName);
  if (!m_hFont) return false;
  m_hdc = hdc;
  m_hPrevious = SelectObject(hdc, m_hFont);
  return true;
}

void CPosterFont::Restore() {
  if (m_hdc && m_hPrevious) SelectObject(m_hdc, m_hPrevious);
  if (m_hFont) DeleteObject(m_hFont);
  m_hdc = nullptr;
  m_hFont = nullptr;
  m_hPrevious = nullptr;
}

// ---- Life -------------------------------------------------------------------

CPoster::CPoster() = default;

CPoster::~CPoster() {
  if (m_hdcMeasure) DeleteDC(m_hdcMeasure);
  FreeOrders();
}

void CPoster::SetPrintJob(CApiPrintJob* pJob) { m_pJob = pJob; }

void CPoster::FreeOrders() {
  if (m_pPrinted != m_pAllTiles) delete[] m_pPrinted;
  delete[] m_pAllTiles;
  m_pPrinted = nullptr;
  m_pAllTiles = nullptr;
  m_dwAllCount = 0;
  m_dwPrintedCount = 0;
}

PosterTile* CPoster::AllocateOrder(DWORD dwEntries) {
  if (dwEntries == 0) return nullptr;
  return new (std::nothrow) PosterTile[dwEntries]();
}

// ---- Settings ---------------------------------------------------------------

CApiPrinterData* CPoster::PrinterData() {
  if (!m_pPrinterData && m_pJob) m_pPrinterData = m_pJob->GetPrinterData();
  return m_pPrinterData;
}

PosterBlock* CPoster::Block() {
  CApiPrinterData* pData = PrinterData();
  PrivateBlockHeader* pHeader = pData ? pData->FindPrivateBlock(kBlockIdPoster, 0) : nullptr;
  // A block too short for the current layout is damaged: none.
  if (!pHeader || pHeader->dwSize < sizeof(PosterBlock)) return nullptr;
  m_pBlock = reinterpret_cast<PosterBlock*>(pHeader);
  return m_pBlock;
}

DWORD CPoster::UsedTiling(const PosterBlock* pBlock) const {
  if (!pBlock || m_bOrdersLost) return kPosterNoTiling;
  const DWORD dwTiling = pBlock->dwTiling;
  const DWORD a = Across(dwTiling), d = Down(dwTiling);
  if (a < 1 || d < 1 || a > kMaxTilesPerSide || d > kMaxTilesPerSide) return kPosterNoTiling;
  return dwTiling;
}

bool CPoster::Init(CApiPrintJob* pJob) {
  if (!m_pJob) m_pJob = pJob;
  CApiPrinterData* pData = PrinterData();
  m_pMain = pData ? pData->GetMainPrivateData() : nullptr;
  if (const PosterBlock* pBlock = Block())
    DebugPrint("************* CPoster::Init: (0x%0X) (0x%0X) (%0x x %0x)", Ptr32(this), Ptr32(pBlock),
               static_cast<unsigned>(Down(pBlock->dwTiling)), static_cast<unsigned>(Across(pBlock->dwTiling)));
  return true;
}

bool CPoster::Init2(CApiPrintJob* pJob) {
  if (!m_pJob) m_pJob = pJob;
  CApiPrinterData* pData = PrinterData();
  m_pMain = pData ? pData->GetMainPrivateData() : nullptr;
  const PosterBlock* pBlock = Block();
  if (pBlock)
    DebugPrint("********* CPoster::Init2: (0x%0X) (0x%0X) (%0x x %0x)", Ptr32(this), Ptr32(pBlock),
               static_cast<unsigned>(Down(pBlock->dwTiling)), static_cast<unsigned>(Across(pBlock->dwTiling)));
  if (m_pJob) m_pPdl = m_pJob->GetPdlObject();
  FreeOrders();
  m_bOrdersLost = false;
  if (!BuildOrders(pBlock)) {
    // Without its orders the poster prints each page as one sheet.
    FreeOrders();
    m_bOrdersLost = true;
  }
  return true;
}

bool CPoster::BuildOrders(const PosterBlock* pBlock) {
  if (!pBlock) return true;
  const DWORD dwTiling = UsedTiling(pBlock);
  const DWORD a = Across(dwTiling), d = Down(dwTiling);
  m_pAllTiles = AllocateOrder(a * d);
  if (!m_pAllTiles) return false;
  m_dwAllCount = a * d;
  for (DWORD r = 0; r < d; ++r)
    for (DWORD c = 0; c < a; ++c) m_pAllTiles[r * a + c] = PosterTile{c, r};

  // The printed order never names a tile past the grid, whatever the
  // block's tile count says.
  const DWORD dwCount = std::min<DWORD>(pBlock->dwTileCount, m_dwAllCount);
  if (pBlock->wPrintRange != 1) {
    m_pPrinted = m_pAllTiles;
    m_dwPrintedCount = dwCount;
    return true;
  }
  if (dwCount == 0) {
    m_pPrinted = nullptr;
    m_dwPrintedCount = 0;
    return true;
  }
  m_pPrinted = AllocateOrder(dwCount);
  if (!m_pPrinted) return false;
  DWORD n = 0;
  for (DWORD dwTile = 1; dwTile <= dwCount; ++dwTile)
    if (IsPosterTileSelected(dwTile, pBlock->wPrintRange, pBlock->szPageRange, sizeof(pBlock->szPageRange)))
      m_pPrinted[n++] = PosterTile{(dwTile - 1) % a, (dwTile - 1) / a};
  m_dwPrintedCount = n;
  return true;
}

bool CPoster::CurrentTile(bool bAll, PosterTile* pTile) const {
  if (m_bOrdersLost) {
    // One sheet: only its first tile exists.
    *pTile = PosterTile{0, 0};
    return m_dwTileIndex == 0;
  }
  const PosterTile* pOrder = bAll ? m_pAllTiles : m_pPrinted;
  const DWORD dwCount = bAll ? m_dwAllCount : m_dwPrintedCount;
  if (!pOrder || m_dwTileIndex >= dwCount) return false;
  *pTile = pOrder[m_dwTileIndex];
  return true;
}

bool CPoster::IsPoster() {
  const PosterBlock* pBlock = Block();
  if (!pBlock) return false;
  const DWORD a = Across(pBlock->dwTiling), d = Down(pBlock->dwTiling);
  DebugPrint("********* CPoster::IsPoster: (0x%0X) (0x%0X) (%0x x %0x)", Ptr32(this), Ptr32(pBlock),
             static_cast<unsigned>(d), static_cast<unsigned>(a));
  return a != d || a >= 1;
}

bool CPoster::IsModeOneOrTwo() {
  const PosterBlock* pBlock = Block();
  return pBlock && (pBlock->wPrintFormat == 1 || pBlock->wPrintFormat == 2);
}

bool CPoster::IsModeZeroOrTwo() {
  const PosterBlock* pBlock = Block();
  return pBlock && (pBlock->wPrintFormat == 0 || pBlock->wPrintFormat == 2);
}

DWORD CPoster::GetTiling() { return UsedTiling(Block()); }

DWORD CPoster::GetTileCount() {
  const PosterBlock* pBlock = Block();
  if (!pBlock) return 0;
  return m_bOrdersLost ? 1 : pBlock->dwTileCount;
}

DWORD CPoster::GetSelectedTileCount() { return m_bOrdersLost ? 1 : m_dwPrintedCount; }

bool CPoster::GetCropOutline(RECT* pOut) {
  DebugPrint("************* CPoster::GetCropOutline: (0x%0X %0X %0X %0X)", static_cast<unsigned>(m_rcCrop.bottom),
             static_cast<unsigned>(m_rcCrop.left), static_cast<unsigned>(m_rcCrop.right),
             static_cast<unsigned>(m_rcCrop.top));
  if (pOut) *pOut = m_rcCrop;
  return true;
}

bool CPoster::IsFlag20Set() {
  const PosterBlock* pBlock = Block();
  if (!pBlock || m_bOrdersLost) return false;
  return pBlock->wPrintFormat == 1 || pBlock->bCropMarks != 0;
}

bool CPoster::IsFlag24Set() {
  const PosterBlock* pBlock = Block();
  if (!pBlock || m_bOrdersLost) return false;
  return pBlock->wPrintFormat != 1 && pBlock->bAssemblyMarks != 0;
}

bool CPoster::SetTileIndex(DWORD dwIndex) {
  m_dwTileIndex = dwIndex;
  return true;
}

bool CPoster::SetProofSheet(DWORD dwOn) {
  m_bProofSheet = dwOn;
  return true;
}

// ---- Geometry ---------------------------------------------------------------

LONG CPoster::MeasureDigitZero(HDC hdc) {
  CApiPrinterData* pData = PrinterData();
  if (pData && pData->GetPlatform() == 3) {
    SIZE size{0, 0};
    if (!GetTextExtentPoint32A(hdc, "0", 1, &size)) return kFallbackDigitSize;
    return std::max(size.cx, size.cy);
  }
  GLYPHMETRICS gm{};
  MAT2 identity{};
  identity.eM11.value = 1;  // cos 0
  identity.eM22.value = 1;
  if (GetGlyphOutlineW(hdc, u'0', GGO_BITMAP, &gm, 0, nullptr, &identity) == GDI_ERROR) return kFallbackDigitSize;
  return static_cast<LONG>(std::max(gm.gmBlackBoxX, gm.gmBlackBoxY));
}

bool CPoster::ComputePageRect(BYTE bCell, RECT* pSheet) {
  // The measuring context: the screen's, with a memory context of the same
  // resolution kept for the life of the poster (so the mapping from one to
  // the other is the identity).
  HDC hdcScreen = GetDC(nullptr);
  if (!m_hdcMeasure && hdcScreen) m_hdcMeasure = CreateCompatibleDC(hdcScreen);

  const PosterBlock* pBlock = Block();
  CApiPrinterData* pData = PrinterData();
  m_pDevMode = pData ? pData->GetDevModeW() : nullptr;
  m_pMain = pData ? pData->GetMainPrivateData() : nullptr;

  float fScaling = 1.0f;
  if (m_pMain && m_pMain->dwSize >= sizeof(PDMAIN))
    fScaling = static_cast<float>(reinterpret_cast<const PDMAIN*>(m_pMain)->wFitScale) * 0.01f;
  CPosterFont font(m_fFontFactor * fScaling, m_pDevMode);
  const bool bSelected = hdcScreen && font.Select(hdcScreen);
  m_lDigitSize = bSelected ? MeasureDigitZero(hdcScreen) : kFallbackDigitSize;
  LONG m = 2 * m_lDigitSize;

  const DWORD dwTiling = UsedTiling(pBlock);
  const DWORD a = Across(dwTiling), d = Down(dwTiling);
  if (bCell) {
    if (pSheet) {
      if (a == d)
        m /= static_cast<LONG>(a);
      else
        m = static_cast<LONG>(static_cast<float>(m) / static_cast<float>(std::max(a, d)));
      m_rcCrop = RECT{pSheet->left + m, pSheet->top + m, pSheet->right - m, pSheet->bottom - m};
    }
  } else {
    SIZEL size{0, 0};
    if (pData) pData->GetPrintableSizeDevUnits(&size, 0, nullptr);
    if (pSheet) *pSheet = RECT{0, 0, size.cx, size.cy};
    m_rcCrop = RECT{m, m, size.cx - m, size.cy - m};
  }

  font.Restore();
  if (hdcScreen) ReleaseDC(nullptr, hdcScreen);
  return true;
}

bool CPoster::ComputeScale(BYTE bCell, RECT* pSheet) {
  PageTransform* pTransform = m_pJob ? m_pJob->GetPageTransform() : nullptr;
  if (pTransform && !(pTransform->dwFlags & kPageTransformScale)) {
    pTransform->dwFlags |= kPageTransformScale;
    pTransform->fScale = 1.0f;
  }
  const PosterBlock* pBlock = Block();
  CApiPrinterData* pData = PrinterData();
  m_pDevMode = pData ? pData->GetDevModeW() : nullptr;
  if (!pBlock || !pSheet) return true;

  const DWORD dwTiling = UsedTiling(pBlock);
  const LONG a = static_cast<LONG>(Across(dwTiling)), d = static_cast<LONG>(Down(dwTiling));
  const LONG cw = m_rcCrop.right - m_rcCrop.left, ch = m_rcCrop.bottom - m_rcCrop.top;
  LONG W = cw * a, H = ch * d;
  if (OverlapOf(pBlock) && m_pDevMode) {
    DWORD o = OverlapOf(pBlock) * ResolutionOf(m_pDevMode) / 1000u;
    if (bCell) o /= static_cast<DWORD>(std::max(a, d));
    W -= static_cast<LONG>(o) * (a - 1);
    H -= static_cast<LONG>(o) * (d - 1);
  }
  LONG Ws = (pSheet->right - pSheet->left) * a, Hs = (pSheet->bottom - pSheet->top) * d;
  if (bCell) {
    // One gap per seam; the across count serves both directions.
    Ws += (a - 1) * kProofGap;
    Hs += (a - 1) * kProofGap;
  }
  float s = 0.0f;
  if (Ws != 0 && Hs != 0)
    s = std::min(static_cast<float>(W) / static_cast<float>(Ws), static_cast<float>(H) / static_cast<float>(Hs));
  m_ptCentring.x = static_cast<LONG>((static_cast<float>(W) - s * static_cast<float>(Ws)) / 2.0f);
  m_ptCentring.y = static_cast<LONG>((static_cast<float>(H) - s * static_cast<float>(Hs)) / 2.0f);

  float fScale;
  if (a == d)
    fScale = bCell ? s : s * static_cast<float>(a);
  else if (bCell)
    fScale = s * (IsHalfTiling(dwTiling) ? 1.4f : 1.425f);
  else
    fScale = s * static_cast<float>(std::max(a, d));
  if (pTransform) pTransform->fScale = fScale;
  return true;
}

bool CPoster::ComputeTileShift(BYTE bCell, RECT* /*pSheet*/) {
  PageTransform* pTransform = m_pJob ? m_pJob->GetPageTransform() : nullptr;
  if (pTransform) {
    pTransform->dwFlags |= kPageTransformOffset;
    pTransform->lOffsetX = 0;
    pTransform->lOffsetY = 0;
  }
  const PosterBlock* pBlock = Block();
  if (!pBlock) return true;
  PosterTile tile{0, 0};
  if (!CurrentTile(bCell != 0, &tile)) {
    // A tile the order does not hold shows nothing: its outline is empty,
    // so every drawing call of the sheet is clipped away.
    m_rcCrop = RECT{0, 0, 0, 0};
    return true;
  }
  const DWORD dwTiling = UsedTiling(pBlock);
  const DWORD a = Across(dwTiling), d = Down(dwTiling);
  DWORD o = 0;
  if (OverlapOf(pBlock) && m_pDevMode)
    o = static_cast<DWORD>(static_cast<double>(OverlapOf(pBlock)) / 1000.0 *
                           static_cast<double>(ResolutionOf(m_pDevMode)));
  if (bCell) {
    o /= std::max(a, d);
    if (IsHalfTiling(dwTiling)) o += o / 2;
  }
  const LONG cw = m_rcCrop.right - m_rcCrop.left, ch = m_rcCrop.bottom - m_rcCrop.top;
  const LONG lo = static_cast<LONG>(o);
  if (pTransform) {
    pTransform->lOffsetX = m_rcCrop.left + m_ptCentring.x - (cw - lo) * static_cast<LONG>(tile.dwColumn);
    pTransform->lOffsetY = m_rcCrop.top + m_ptCentring.y - (ch - lo) * static_cast<LONG>(tile.dwRow);
  }
  return true;
}

bool CPoster::IntersectRect(RECT* pOut, const RECT* pFirst, const RECT* pSecond) {
  PosterIntersectRect(pOut, pFirst, pSecond);
  return true;
}

// ---- Marks ------------------------------------------------------------------

bool CPoster::IsRasterMode() {
  CApiPrinterData* pData = PrinterData();
  const PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  return pSetup && (pSetup->dwRasterFlags & 1u);
}

bool CPoster::DrawLine(CApiObjBitmap* pTarget, CApiObjBrush* pBrush, const RECT& rcBounds, POINT ptFrom, POINT ptTo,
                       bool bRaster) {
  POINT points[2] = {ptFrom, ptTo};
  LineToEvent e{};
  e.pTarget = pTarget;
  e.pBrush = pBrush;
  e.rcBounds = rcBounds;
  e.dwPointCount = 2;
  e.pPoints = points;
  e.dwMix = R2_COPYPEN;
  e.ptStart = ptFrom;
  e.ptEnd = ptTo;
  if (bRaster) {
    CApiRender* pRender = m_pJob->GetRenderObject();
    return pRender && pRender->RenderLineTo(&e);
  }
  if (!m_pPdl) m_pPdl = m_pJob->GetPdlObject();
  return m_pPdl && m_pPdl->EmitLineTo(1, &e) != 0;
}

bool CPoster::DrawMarks(const RECT* pRect) {
  if (!m_pJob || !pRect) return true;
  const RECT rc = *pRect;
  // An empty outline (a tile the order does not hold) has no edges.
  if (rc.right <= rc.left || rc.bottom <= rc.top) return true;
  const bool bRaster = IsRasterMode();
  CApiObjBitmap* pTarget = m_pJob->GetTargetSurface();
  CApiObjBrush* pBrush = m_pJob->CreateBrushObject(0);
  if (!pBrush) return true;
  if (LOGBRUSH* pLog = pBrush->GetLogBrush()) *pLog = LOGBRUSH{BS_SOLID, 0, 0};
  pBrush->SetTarget(pTarget);
  const POINT lines[4][2] = {{{rc.left, rc.top}, {rc.right, rc.top}},
                             {{rc.right, rc.bottom}, {rc.right, rc.top}},
                             {{rc.right, rc.bottom}, {rc.left, rc.bottom}},
                             {{rc.left, rc.top}, {rc.left, rc.bottom}}};
  for (const auto& line : lines) DrawLine(pTarget, pBrush, rc, line[0], line[1], bRaster);
  delete pBrush;
  return true;
}

bool CPoster::DrawNumber(DWORD dwNumber, LONG x, LONG y, bool bAcross, bool bRaster) {
  char text[16];
  std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(dwNumber));
  for (int j = 0; text[j] != '\0'; ++j) {
    CApiObjBitmap* pBitmap = m_pJob->CreateBitmapObject(0);
    if (!pBitmap) return false;
    const char ch = text[j];
    BITMAPINFOHEADER* pInfo = pBitmap->GetBitmapInfo();
    RGBQUAD* pColors = pBitmap->GetColorTable();
    if (ch < '0' || ch > '9' || !pInfo || !pColors) {
      delete pBitmap;
      return false;
    }
    *pInfo = BITMAPINFOHEADER{};
    pInfo->biSize = sizeof(BITMAPINFOHEADER);
    pInfo->biWidth = kPosterDigitWidth;
    pInfo->biHeight = kPosterDigitHeight;
    pInfo->biPlanes = 1;
    pInfo->biBitCount = 1;
    pInfo->biClrUsed = 2;
    pInfo->biClrImportant = 2;
    pColors[0] = RGBQUAD{0, 0, 255, 0};    // red: the figure
    pColors[1] = RGBQUAD{255, 255, 255, 0};  // white
    if (!pBitmap->SetBits(kPosterDigitBits[ch - '0'], kPosterDigitBytes, 0)) {
      delete pBitmap;
      return false;
    }
    BitBltEvent e{};
    e.pTarget = m_pJob->GetPageSurface();
    e.pSource = pBitmap;
    e.lDstLeft = bAcross ? x + static_cast<LONG>(kPosterDigitWidth * 1.1 * j) : x;
    e.lDstTop = bAcross ? y : y + static_cast<LONG>(kPosterDigitHeight * 1.6 * j);
    e.lDstWidth = kPosterDigitWidth;
    e.lDstHeight = kPosterDigitHeight;
    e.dwForeRop = SRCCOPY;
    if (bRaster) {
      if (CApiRender* pRender = m_pJob->GetRenderObject()) pRender->RenderBitBlt(&e, 0);
    } else {
      if (!m_pPdl) m_pPdl = m_pJob->GetPdlObject();
      if (m_pPdl) {
        m_pPdl->SetBrightnessContrast(0, 0);
        m_pPdl->EmitBitBlt(1, &e);
      }
    }
    delete pBitmap;
  }
  return true;
}

bool CPoster::DrawAssemblyMarks() {
  const PosterBlock* pBlock = Block();
  if (!pBlock || !m_pJob) return true;
  PosterTile tile{0, 0};
  // A tile the printed order does not hold has no marks.
  if (!CurrentTile(false, &tile)) return true;
  const bool bRaster = IsRasterMode();
  const DWORD dwTiling = UsedTiling(pBlock);
  const PosterSeamNumbers n = PosterSeamNumbersOf(dwTiling, tile.dwColumn, tile.dwRow);
  const RECT& c = m_rcCrop;
  const LONG xMiddle = c.left + (c.right - c.left) / 2;
  const LONG yMiddle = c.top + (c.bottom - c.top) / 2;

  if (n.dwTop) {
    LONG x = xMiddle, y = c.top - kLabelHeight;
    if (n.dwTop >= 10) x -= kTwoDigitShift;
    y = static_cast<LONG>(y - 0.25 * kLabelHeight);
    if (!DrawNumber(n.dwTop, x, y, true, bRaster)) return false;
  }
  if (n.dwRight) {
    LONG x = c.right, y = yMiddle;
    if (n.dwRight >= 10) y -= kTwoDigitShift;
    x = static_cast<LONG>(x + 0.5 * kLabelHeight);
    if (!DrawNumber(n.dwRight, x, y, false, bRaster)) return false;
  }
  if (n.dwBottom) {
    LONG x = xMiddle, y = c.bottom;
    if (!n.bBottomPlain) {
      if (n.dwBottom >= 10) x -= kTwoDigitShift;
      y = static_cast<LONG>(y + 0.5 * kLabelHeight);
    }
    if (!DrawNumber(n.dwBottom, x, y, true, bRaster)) return false;
  }
  if (n.dwLeft) {
    LONG x = c.left + 13 - kLabelWidth, y = yMiddle;
    if (n.dwLeft >= 10) y -= kTwoDigitShift;
    x = static_cast<LONG>(x - 0.5 * kLabelHeight);
    if (!DrawNumber(n.dwLeft, x, y, false, bRaster)) return false;
  }
  return true;
}
