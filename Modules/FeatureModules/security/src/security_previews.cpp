// The two previews of the security dialogs and the security page
// (security_dialogs.h): the security-watermark preview (design tile, text
// or image in brick bond) and the ID-tracking preview (the sheet with its
// dot pattern, position picture and margin shifts).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/custom_paper_list.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/security_package_settings.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui_manager_api.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_rect.h"
#include "security/mie_edit_if.h"
#include "security/security_dialogs.h"
#include "security/security_pkg.h"
#include "security_dialog_support.h"

// Both macros stand ahead of the debug.h include so that the header sees these values if it uses
// them.
#define ZV_DEBUG_PREFIX "VQSP84RE: "
#define ZV_DEBUG_LINE 256
#include "framework/debug.h"

namespace secpreview {
// A request to repaint: CDrawPreview::Draw clears it after a successful paint, so a failed paint
// leaves the request standing.
bool g_bRedrawWatermarkPreview = false;
bool g_bIDTrackingPreviewChanged = false;
}  // namespace secpreview

namespace {

constexpr DWORD kBlack = 1870;
constexpr DWORD kYellow = 1873;
constexpr DWORD kCyan = 1875;
constexpr DWORD kMagenta = 1877;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kShiftArrow = RGB(155, 87, 98);
// Compared in DrawBackground to decide whether the tile may come from a file in the driver
// directory before the module's own bitmap is used.
constexpr UINT kCustomTile = 2767;
constexpr char16_t kCustomTileFile[] = u"VQSWCUIC.BMP";
// A picture file larger than this on a side is not drawn: no preview needs
// it, and its copies would cost more memory than the preview is worth.
constexpr LONG kLargestPicture = 4096;
// Editor units in a preview pixel.
constexpr int32_t kEditorUnitsPerPixel = 15;

// Copies sizeof(T) bytes, so T must match the stored type of the property. Missing settings or a
// null property give a zero value, which callers treat as an ordinary setting.
template <class T>
T ReadField(CSPKGSettings* pSettings, INT nProperty) {
  T value{};
  if (const void* p = pSettings ? pSettings->GetProperty(nProperty) : nullptr) std::memcpy(&value, p, sizeof value);
  return value;
}

bool Bit(DWORD dw, int n) { return (dw >> n) & 1u; }

// The monochrome rule of the colour lists: setup flag 0x80 without the
// colour lock released.
bool ColourLocked(CApiPrinterData* pd, const PDMAIN* pMain) {
  // The same lock makes FillParams force colour class 0, so preview and print agree. Without a
  // printer setup or pdMain nothing counts as locked.
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  return pSetup && Bit(pSetup->sAdminFlags.dwFlags, 7) && pMain && pMain->bColorLockReleased == 0;
}

void Fill(HDC hdc, INT x, INT y, INT w, INT h, COLORREF cr) {
  // Callers may pass a difference that comes out zero or negative, as the grey strips of
  // CIDTPreview::DrawPage can; nothing is painted then.
  if (w <= 0 || h <= 0) return;
  HBRUSH hBrush = CreateSolidBrush(cr);
  if (!hBrush) return;
  const RECT rc{x, y, x + w, y + h};
  FillRect(hdc, &rc, hBrush);
  DeleteObject(hBrush);
}

BITMAP SizeOf(HBITMAP h) {
  BITMAP bm{};
  // On failure all fields are zero, which the size checks of the callers and of LayTiles reject.
  if (!h || GetObjectW(h, sizeof bm, &bm) != static_cast<int>(sizeof bm)) bm = BITMAP{};
  return bm;
}

HBITMAP LoadBitmapFile(const std::u16string& path) {
  return static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}


// A memory DC with a bitmap selected, released as one.
class MemoryCanvas {
 public:
  // The canvas takes ownership of the bitmap, even if no DC could be made. A caller must not
  // delete the handle afterwards, nor have it selected in another DC, since a bitmap fits in one
  // DC at a time.
  MemoryCanvas(HDC hdcRef, HBITMAP hBitmap) : m_hdc(CreateCompatibleDC(hdcRef)), m_hBitmap(hBitmap) {
    if (m_hdc && m_hBitmap) m_hOld = SelectObject(m_hdc, m_hBitmap);
  }
  // The bitmap takes its colour format from hdcRef. For a memory DC that is the format of the
  // bitmap selected in it, so the surface must be selected before canvases are made from its DC.
  MemoryCanvas(HDC hdcRef, INT w, INT h)
      : MemoryCanvas(hdcRef, w > 0 && h > 0 ? CreateCompatibleBitmap(hdcRef, w, h) : nullptr) {}
  ~MemoryCanvas() {
    if (m_hdc) {
      // The old bitmap goes back first, because GDI does not delete a bitmap that is still
      // selected in a DC.
      if (m_hOld) SelectObject(m_hdc, m_hOld);
      DeleteDC(m_hdc);
    }
    if (m_hBitmap) DeleteObject(m_hBitmap);
  }
  // Copying is barred because two objects would release the same handles.
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  // m_hOld is part of the test: it stays null when the selection failed, and drawing would then
  // miss the bitmap.
  bool Ok() const { return m_hdc && m_hBitmap && m_hOld; }
  HDC Dc() const { return m_hdc; }
  HBITMAP Bitmap() const { return m_hBitmap; }

 private:
  HDC m_hdc;
  HBITMAP m_hBitmap;
  HGDIOBJ m_hOld = nullptr;
};

void ClipTo(HDC hdc, INT w, INT h) {
  if (HRGN hRgn = CreateRectRgn(0, 0, w, h)) {
    // SelectClipRgn keeps a copy of the region, so the handle can be deleted at once.
    SelectClipRgn(hdc, hRgn);
    DeleteObject(hRgn);
  }
}

// One paint of a preview: the control's size, a memory DC compatible with
// the screen, the preview's page drawn into it (drawPage answers the
// surface, null when none was made), the surface copied to the paint DC at
// the control's place in the host's client coordinates, the memory DC's
// previous bitmap put back. False when nothing was drawn.
template <class DrawPageFn>
bool PaintIntoControl(HWND hHost, INT nCtrlId, const PAINTSTRUCT* pPaint, const HGDIOBJ* phPrevBitmap,
                      DrawPageFn drawPage) {
  HWND hCtrl = hHost ? GetDlgItem(hHost, nCtrlId) : nullptr;
  RECT rc{};
  if (!pPaint || !hCtrl || !GetWindowRect(hCtrl, &rc)) return false;
  const INT w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return false;
  HDC hScreen = GetDC(nullptr);
  HDC hMem = CreateCompatibleDC(hScreen);
  if (hScreen) ReleaseDC(nullptr, hScreen);
  if (!hMem) return false;
  // drawPage leaves its surface selected in hMem, and that is what the BitBlt below reads. It gets
  // the paint DC as well because a fresh memory DC holds only a monochrome bitmap and cannot serve
  // as the colour reference.
  const bool bDrawn = drawPage(hMem, pPaint->hdc, w, h) != nullptr;
  if (bDrawn) {
    // GetWindowRect answers in screen coordinates, while the paint DC belongs to the host and uses
    // its client coordinates.
    POINT pt{rc.left, rc.top};
    ScreenToClient(hHost, &pt);
    BitBlt(pPaint->hdc, pt.x, pt.y, w, h, hMem, 0, 0, SRCCOPY);
    // Takes the surface out of the DC so that the preview object can later delete it or draw anew.
    // The handle is passed by pointer because drawPage stores it during this same call.
    SelectObject(hMem, *phPrevBitmap);
  }
  DeleteDC(hMem);
  return bDrawn;
}

// Copies cx x cy of hFrom into hTo (neither selected anywhere).
bool CopyBitmap(HDC hdcRef, HBITMAP hFrom, HBITMAP hTo, INT cx, INT cy) {
  HDC hA = CreateCompatibleDC(hdcRef);
  HDC hB = CreateCompatibleDC(hdcRef);
  bool bOk = false;
  if (hA && hB) {
    // Each selection is checked, and only what was really selected is put back, so both bitmaps
    // end up free for their next use.
    HGDIOBJ oA = SelectObject(hA, hFrom);
    HGDIOBJ oB = SelectObject(hB, hTo);
    bOk = oA && oB && BitBlt(hB, 0, 0, cx, cy, hA, 0, 0, SRCCOPY);
    if (oA) SelectObject(hA, oA);
    if (oB) SelectObject(hB, oB);
  }
  if (hA) DeleteDC(hA);
  if (hB) DeleteDC(hB);
  return bOk;
}


}  // namespace

// ---------------------------------------------------------------------------
// The security-watermark preview.

CDrawPreview::CDrawPreview(HWND hPage, PDMAIN* pMain, CApiUIManager* pUIManager, CApiPrinterData* pPrinterData,
                           DEVMODEW* /*pDevMode*/, CSPKGSettings* pSettings, BOOL bSecurityOn)
    : m_hPage(hPage),
      m_pMain(pMain),
      m_pUIManager(pUIManager),
      m_pPrinterData(pPrinterData),
      m_pSettings(pSettings),
      m_bSecurityOn(bSecurityOn) {
  // The code pages whose texts the ANSI calls convert (254 stands in the
  // list as it always did; 1254 does not).
  static constexpr UINT kCodePages[] = {254, 874, 932, 936, 949, 950, 1250, 1251, 1253, 1255, 1256};
  // Only a system code page from the list is stored. For any other, m_uCodePage keeps its initial
  // value, and at 0 CopyString copies low bytes without converting.
  const UINT uAcp = GetACP();
  for (UINT cp : kCodePages)
    if (cp == uAcp) m_uCodePage = uAcp;
}

CDrawPreview::~CDrawPreview() {
  // The surface is not selected anywhere by now, because PaintIntoControl deselects it after each
  // paint.
  if (m_hSurface) DeleteObject(m_hSurface);
}

// Maps pattern 0 to 22 to a bitmap id: 14 gives 2740 and 22 gives the custom tile. A value outside
// the range falls back to the first tile.
UINT CDrawPreview::TileOfDesign(LONG nDesign) {
  static constexpr UINT kTiles[23] = {2508, 2510, 2512, 2514, 2516, 2518, 2520, 2522, 2734, 2735, 2736, 2737,
                                      2738, 2739, 2740, 2741, 2742, 2743, 2744, 2745, 2504, 2758, kCustomTile};
  return nDesign >= 0 && nDesign < 23 ? kTiles[nDesign] : kTiles[0];
}

// The light shade colours letters and the pale parts of pictures, the dark one the ground around
// them. Both are later combined by OR with the design tile, so they show where the tile is black
// and vanish where it is white.
COLORREF CDrawPreview::LightShade(DWORD dwColorNameId) {
  if (dwColorNameId == kCyan) return RGB(236, 255, 255);
  if (dwColorNameId == kMagenta) return RGB(255, 236, 255);
  return RGB(236, 236, 236);
}

COLORREF CDrawPreview::DarkShade(DWORD dwColorNameId) {
  if (dwColorNameId == kCyan) return RGB(138, 255, 255);
  if (dwColorNameId == kMagenta) return RGB(255, 138, 255);
  return RGB(158, 158, 158);
}

DWORD CDrawPreview::ColorId() {
  // The lock is tested first, so a stored cyan or magenta is shown as black while colour is
  // locked.
  if (ColourLocked(m_pPrinterData, m_pMain)) return kBlack;
  return ReadField<DWORD>(m_pSettings, kSPKGColourNameId);
}

HINSTANCE CDrawPreview::Instance() const {
  return m_hPage ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_hPage, GWLP_HINSTANCE)) : nullptr;
}

bool CDrawPreview::Narrow() const { return m_pUIManager && m_pUIManager->GetPlatform() == kUIPlatformAnsi; }

bool CDrawPreview::Draw(const PAINTSTRUCT* pPaint, INT nCtrlId) {
  if (!m_pSettings) return false;
  const bool bDrawn = PaintIntoControl(m_hPage, nCtrlId, pPaint, &m_hPrevBitmap, [this](HDC hdc, HDC hRef, INT w, INT h) {
    // Returns no status; the m_hSurface member afterwards tells PaintIntoControl whether there is
    // something to copy.
    DrawPage(hdc, hRef, w, h);
    return m_hSurface;
  });
  if (bDrawn) secpreview::g_bRedrawWatermarkPreview = false;
  return bDrawn;
}

// Patterns 20 and 22 depend on the installation. If their condition is not met, pattern 14 stands
// in, which FillWatermarkParams sends as design 15.
UINT CDrawPreview::ChooseTile() {
  LONG nDesign = ReadField<LONG>(m_pSettings, kSPKGPattern);
  if (nDesign == 20) {
    DWORD dwSolid = 0;
    DWORD cb = sizeof dwSolid;
    bool bRead = false;
    if (m_pPrinterData)
      bRead = m_pPrinterData->IsThisClient() ? m_pPrinterData->GetUserReg("Zv_SWMSolid", &dwSolid, &cb)
                                             : m_pPrinterData->GetPrinterRegData("Zv_SWMSolid", &dwSolid, &cb);
    if (!bRead || cb != sizeof dwSolid || dwSolid == 0) nDesign = 14;
  } else if (nDesign == 22) {
    bool bCustom = false;
    if (LPCWSTR pszDir = m_pPrinterData ? m_pPrinterData->GetDriverDirectory() : nullptr) {
      // No separator is inserted, so the driver directory has to end in a backslash for this to
      // name a file inside it. The file is opened only to learn whether it exists.
      std::u16string path = std::u16string(pszDir) + u"VQSWCUBG.BGP";
      HANDLE hFile = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (hFile != INVALID_HANDLE_VALUE) {
        bCustom = true;
        CloseHandle(hFile);
      }
    }
    if (!bCustom) nDesign = 14;
  }
  return TileOfDesign(nDesign);
}

void CDrawPreview::DrawPage(HDC hdc, HDC hdcRef, INT nWidth, INT nHeight) {
  // A surface from an earlier paint is replaced. If it is the bitmap in this DC it has to be
  // deselected before it can be deleted.
  if (m_hSurface) {
    if (m_hPrevBitmap) SelectObject(hdc, m_hPrevBitmap);
    DeleteObject(m_hSurface);
    m_hSurface = nullptr;
  }
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  if (nWidth <= 0 || nHeight <= 0) return;
  // Made from the paint DC, not from hdc: a new memory DC contains a monochrome bitmap, and a
  // compatible bitmap would be monochrome too.
  m_hSurface = CreateCompatibleBitmap(hdcRef, nWidth, nHeight);
  if (!m_hSurface) return;
  m_hPrevBitmap = SelectObject(hdc, m_hSurface);
  PatBlt(hdc, 0, 0, nWidth, nHeight, WHITENESS);
  // Any other kind of settings leaves a plain white page, which still counts as drawn.
  if (!m_pSettings || ReadField<DWORD>(m_pSettings, kSPKGKind) != kSPKGKindWatermark) return;
  const UINT uTile = ChooseTile();
  const DWORD dwType = ReadField<DWORD>(m_pSettings, kSPKGContent);
  const auto* pszPath = static_cast<const WCHAR*>(m_pSettings->GetProperty(kSPKGImagePath));
  // An image watermark without a path shows just its tinted design, even with security off.
  // DrawImageLayer later returns at once for the empty path and leaves this in place.
  if (dwType == 2 && (!pszPath || !pszPath[0])) DrawTintedBackground(hdc, uTile, nWidth, nHeight);
  if (!m_bSecurityOn) return;
  if (dwType == 1) DrawTextLayer(hdc, uTile);
  if (dwType == 2) DrawImageLayer(hdc, uTile);
}

void CDrawPreview::LayTiles(HDC hdc, HDC hdcTile, INT nTileW, INT nTileH, INT nWidth, INT nHeight, DWORD dwRop) {
  if (nTileW <= 0 || nTileH <= 0) return;
  // The "<=" adds a row for the remainder: a height of 100 with tiles of 32 gives rows 0 to 3,
  // covering 128. Columns get one more than that. The guard above also prevents a division by
  // zero.
  for (INT row = 0; row <= nHeight / nTileH; ++row)
    for (INT col = 0; col <= nWidth / nTileW + 1; ++col)
      BitBlt(hdc, col * nTileW, row * nTileH, nTileW, nTileH, hdcTile, 0, 0, dwRop);
}

void CDrawPreview::DrawBackground(HDC hdc, UINT uTileId, INT nWidth, INT nHeight) {
  HBITMAP hTile = nullptr;
  if (uTileId == kCustomTile && m_pPrinterData && m_pPrinterData->GetDriverDirectory())
    hTile = LoadBitmapFile(std::u16string(m_pPrinterData->GetDriverDirectory()) + kCustomTileFile);
  if (hTile) {
    const BITMAP bm = SizeOf(hTile);
    // An unusable or oversized file is dropped, and the code below loads the module's tile as if
    // there had been no file.
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > kLargestPicture || bm.bmHeight > kLargestPicture) {
      DeleteObject(hTile);
      hTile = nullptr;
    }
  }
  if (!hTile) hTile = secui::LoadModuleBitmap(Instance(), uTileId);
  if (!hTile) return;
  // The size must be read here because the tile is deleted once its mask has been made; the tiles
  // are then laid from the mask at this size.
  const BITMAP bm = SizeOf(hTile);
  HBITMAP hMask = zv::ui::CreateBitmapMask(hdc, hTile, kWhite, true);
  DeleteObject(hTile);
  if (!hMask) return;
  MemoryCanvas mask(hdc, hMask);
  if (mask.Ok()) {
    // Copying a one-bit bitmap to a colour DC paints 0 bits in the text colour and 1 bits in the
    // background colour. These two settings turn the mask into black and white, whatever colours
    // the DC had.
    const COLORREF crText = SetTextColor(hdc, RGB(0, 0, 0));
    const COLORREF crBk = SetBkColor(hdc, kWhite);
    LayTiles(hdc, mask.Dc(), bm.bmWidth, bm.bmHeight, nWidth, nHeight, SRCCOPY);
    SetTextColor(hdc, crText);
    SetBkColor(hdc, crBk);
  }
}

void CDrawPreview::DrawTintedBackground(HDC hdc, UINT uTileId, INT nWidth, INT nHeight) {
  HBITMAP hTile = secui::LoadModuleBitmap(Instance(), uTileId);
  if (!hTile) return;
  const BITMAP bm = SizeOf(hTile);
  MemoryCanvas tile(hdc, hTile);
  MemoryCanvas tinted(hdc, bm.bmWidth, bm.bmHeight);
  if (!tile.Ok() || !tinted.Ok()) return;
  Fill(tinted.Dc(), 0, 0, bm.bmWidth, bm.bmHeight, DarkShade(ColorId()));
  // OR with the tile keeps white at 255 and turns black into the shade: 0 | 158 is 158, so the
  // design appears in the chosen colour.
  BitBlt(tinted.Dc(), 0, 0, bm.bmWidth, bm.bmHeight, tile.Dc(), 0, 0, SRCPAINT);
  LayTiles(hdc, tinted.Dc(), bm.bmWidth, bm.bmHeight, nWidth, nHeight, SRCCOPY);
}

// Calls place with the centre of each block, working outwards from the middle of the area, with
// every second row moved left by half a pitch. Both pitches must be positive or the loops below
// would not end; the callers ensure this by adding 20 to the block size.
template <class Place>
void CDrawPreview::LayBricks(INT nWidth, INT nHeight, INT nPitchX, INT nPitchY, Place place) {
  const INT cx = nWidth / 2;
  const INT cy = nHeight / 2;
  INT x0 = cx, nx = 1;
  // Steps left until the first block reaches the edge, adding a column on either side each time. A
  // width of 200 and a pitch of 80 start at 100, step once to 20 and give 3 columns at 20, 100 and
  // 180.
  while (x0 - nPitchX / 2 > 0) {
    x0 -= nPitchX;
    nx += 2;
  }
  INT y0 = cy, ny = 1, parity = 0;
  bool bStepped = false;
  while (y0 - nPitchY / 2 > 0) {
    y0 -= nPitchY;
    // Tracks whether the number of steps up is odd, so that the middle row remains unshifted.
    // After one step the middle row is r = 1, and 1 + 1 is even.
    parity ^= 1;
    ny += 2;
    bStepped = true;
  }
  // Shifted rows leave a gap at the right edge. One more column fills it, and it is needed only
  // when there is more than one row.
  if (bStepped) ++nx;
  for (INT r = 0; r < ny; ++r) {
    for (INT c = 0; c < nx; ++c) {
      INT x = x0 + c * nPitchX;
      const INT y = y0 + r * nPitchY;
      if ((r + parity) & 1) x -= nPitchX / 2;
      place(x, y);
    }
  }
}

LONG CDrawPreview::GetFontHeight(HDC hdc) {
  const DWORD dwSize = ReadField<DWORD>(m_pSettings, kSPKGFontSize);
  // Four tenths of the stored size are taken as points and turned into pixels. Size 60 gives 24
  // points, which is 32 pixels at 96 dpi. The negative sign asks GDI for character height rather
  // than cell height.
  const int h0 = MulDiv(static_cast<int>(std::trunc(dwSize * 0.4)), GetDeviceCaps(hdc, LOGPIXELSY), 72);
  LONG nHeight = h0 == 0 ? -1 : -h0;
  // Very small sizes are raised to 3 pixels; a result of 0 was turned into -1 above and is caught
  // here too.
  if (nHeight == -1 || nHeight == -2) nHeight = -3;
  // For this one interface language the height shrinks to five sixths, after the minimum was
  // applied: -32 becomes -26.
  if (secui::PrimaryUiLanguage(m_pPrinterData) == 0x0B) nHeight = nHeight * 5 / 6;
  return nHeight;
}

void CDrawPreview::CopyString(LPSTR pszDest, size_t cbDest, LPCWSTR pszSource) const {
  if (!pszDest || cbDest == 0) return;
  pszDest[0] = 0;
  if (!pszSource) return;
  if (m_uCodePage != 0) {
    // Length -1 converts the terminator as well. If the result does not fit cbDest the call fails,
    // and the text becomes empty instead of being cut.
    const int n = WideCharToMultiByte(m_uCodePage, 0, pszSource, -1, pszDest, static_cast<int>(cbDest), nullptr,
                                      nullptr);
    if (n <= 0) {
      pszDest[0] = 0;
      DebugPrint("ApiControlSetWatermark::CopyString(): Error - Could not convert the string!\n");
    }
    pszDest[cbDest - 1] = 0;
    return;
  }
  size_t i = 0;
  // Without a code page each character keeps only its low byte. Here a long text is cut to cbDest
  // - 1 characters and terminated.
  for (; i + 1 < cbDest && pszSource[i]; ++i) pszDest[i] = static_cast<char>(pszSource[i] & 0xFF);
  pszDest[i] = 0;
}

// pszFolder must hold MAX_PATH characters. It is empty if the system directory cannot be read, and
// is the bare system directory if the tail would not fit. The copy of kTail includes its
// terminator.
void CDrawPreview::GetSystemDriverFolder(LPWSTR pszFolder) {
  if (!pszFolder) return;
  pszFolder[0] = 0;
  const UINT n = GetSystemDirectoryW(pszFolder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    pszFolder[0] = 0;
    return;
  }
  static constexpr char16_t kTail[] = u"\\spool\\drivers\\x64\\3";
  const size_t cchTail = sizeof kTail / sizeof kTail[0] - 1;
  if (n + cchTail >= MAX_PATH) return;
  std::memcpy(pszFolder + n, kTail, sizeof kTail);
}

// Draws light letters on a dark ground in a separate canvas, lays the design tile on the page and
// combines the two with OR. The text thus shows through the black parts of the tile only.
void CDrawPreview::DrawTextLayer(HDC hdc, UINT uTileId) {
  const INT w = m_nWidth, h = m_nHeight;
  SelectClipRgn(hdc, nullptr);
  MemoryCanvas canvas(hdc, w, h);
  if (!canvas.Ok()) return;
  const DWORD dwColor = ColorId();
  Fill(canvas.Dc(), 0, 0, w, h, DarkShade(dwColor));
  SetTextColor(canvas.Dc(), LightShade(dwColor));
  SetBkMode(canvas.Dc(), TRANSPARENT);

  NONCLIENTMETRICSW ncm{};
  // SystemParametersInfoW needs the structure's size filled in before the call.
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  // The menu font supplies the fields not set below. In particular its character set remains in
  // use for code page 874, where DEFAULT_CHARSET is not applied.
  LOGFONTW lf = ncm.lfMenuFont;
  const auto* pszFace = static_cast<const char*>(m_pSettings->GetProperty(kSPKGFaceName));
  WCHAR wszFace[LF_FACESIZE] = {};
  if (pszFace) {
    char szFace[LF_FACESIZE] = {};
    std::strncpy(szFace, pszFace, LF_FACESIZE - 1);
    if (MultiByteToWideChar(CP_ACP, 0, szFace, -1, wszFace, LF_FACESIZE) <= 0) wszFace[0] = 0;
    wszFace[LF_FACESIZE - 1] = 0;
  }
  std::memcpy(lf.lfFaceName, wszFace, sizeof wszFace);
  const INT nAngle = ReadField<INT>(m_pSettings, kSPKGAngle);
  const DWORD dwStyle = ReadField<DWORD>(m_pSettings, kSPKGFontStyle);
  lf.lfWidth = 0;
  // Tenths of a degree; an angle from the record beyond a turn is the same
  // turn less whole turns (the product of any stored angle fits 64 bits).
  lf.lfEscapement = lf.lfOrientation = static_cast<LONG>((static_cast<long long>(nAngle) * 10) % 3600);
  // Bit 4 is bold and bit 2 italic, so 6 means both.
  lf.lfWeight = (dwStyle & 4) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (dwStyle & 2) ? 1 : 0;
  lf.lfUnderline = lf.lfStrikeOut = 0;
  if (m_uCodePage != 874) lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfClipPrecision = lf.lfQuality = lf.lfPitchAndFamily = 0;
  lf.lfHeight = GetFontHeight(canvas.Dc());
  HFONT hFont = CreateFontIndirectW(&lf);
  HGDIOBJ hOldFont = hFont ? SelectObject(canvas.Dc(), hFont) : nullptr;

  // The lines, wide or (ANSI host) converted, and their extents.
  const bool bNarrow = Narrow();
  std::u16string wide[3];
  char narrow[3][80] = {};
  SIZE ext[3] = {};
  for (int i = 0; i < 3; ++i) {
    // Relies on the three line properties having consecutive numbers.
    const auto* psz = static_cast<const WCHAR*>(m_pSettings->GetProperty(kSPKGLine1 + i));
    for (size_t k = 0; psz && k < kSPKGTextChars - 1 && psz[k]; ++k) wide[i] += psz[k];
    if (bNarrow) {
      CopyString(narrow[i], sizeof narrow[i], wide[i].c_str());
      const int n = static_cast<int>(std::strlen(narrow[i]));
      // An empty line is not measured and keeps a zero extent, which the layout below uses to
      // recognise missing lines.
      if (n) GetTextExtentPoint32A(canvas.Dc(), narrow[i], n, &ext[i]);
    } else if (!wide[i].empty()) {
      GetTextExtentPoint32W(canvas.Dc(), wide[i].c_str(), static_cast<int>(wide[i].size()), &ext[i]);
    }
  }
  const double t = nAngle * M_PI / 180.0;
  double rw[3], rh[3], ox[3], oy[3];
  for (int i = 0; i < 3; ++i) {
    const double cx = ext[i].cx, cy = ext[i].cy;
    // Width and height of the box around the rotated line: text of 100 by 20 at 90 degrees needs
    // 20 by 100.
    rw[i] = std::fabs(cx * std::cos(t)) + std::fabs(cy * std::sin(t));
    rh[i] = std::fabs(cx * std::sin(t)) + std::fabs(cy * std::cos(t));
    // Offset from a line's centre to the point where TextOut must start, so the line turns about
    // its own middle. At 0 degrees and 100 by 20 it is (-49.5, -9.5); the 0.5 serves the later
    // conversion to whole pixels.
    ox[i] = -(cx / 2) * std::cos(t) - (cy / 2) * std::sin(t) + 0.5;
    oy[i] = (cx / 2) * std::sin(t) - (cy / 2) * std::cos(t) + 0.5;
  }
  const LONG hs = ext[0].cy ? ext[0].cy : ext[1].cy ? ext[1].cy : ext[2].cy;
  // Distance between neighbouring lines, taken from the first line that has a height: 20 pixels
  // give 15 + 10 = 25. dx and dy turn this distance to run across the text direction.
  const LONG s = 15 + hs / 2;
  const double dx = s * std::sin(t) + 0.5, dy = s * std::cos(t) + 0.5;
  // With an empty middle line, the third moves into the middle place so that no hole is left in
  // the block.
  const bool bMoveThird = ext[1].cx == 0 && rw[2] > 0;
  auto origin = [&](int i, INT x, INT y) {
    // The lines stand at steps -1, 0 and 1 from the block's centre.
    double step = i - 1.0;
    if (i == 2 && bMoveThird) step = 0;
    return POINT{static_cast<LONG>(x + step * dx + ox[i]), static_cast<LONG>(y + step * dy + oy[i])};
  };
  // The block size: the union of the lines' rotated extents.
  RECT block{};
  bool bAny = false;
  for (int i = 0; i < 3; ++i) {
    // Empty lines must not enlarge the block, so the first line with text starts the union.
    if (rw[i] == 0) continue;
    const POINT p = origin(i, w / 2, h / 2);
    const RECT r{p.x, p.y, static_cast<LONG>(p.x + rw[i]), static_cast<LONG>(p.y + rh[i])};
    if (!bAny) {
      block = r;
      bAny = true;
    } else {
      block = RECT{std::min(block.left, r.left), std::min(block.top, r.top), std::max(block.right, r.right),
                   std::max(block.bottom, r.bottom)};
    }
  }
  const INT bw = bAny ? block.right - block.left : 0;
  const INT bh = bAny ? block.bottom - block.top : 0;
  // The 20 pixels separate neighbouring blocks and keep the pitch positive when all lines are
  // empty.
  LayBricks(w, h, bw + 20, bh + 20, [&](INT x, INT y) {
    for (int i = 0; i < 3; ++i) {
      const POINT p = origin(i, x, y);
      if (bNarrow) {
        if (narrow[i][0]) TextOutA(canvas.Dc(), p.x, p.y, narrow[i], static_cast<int>(std::strlen(narrow[i])));
      } else if (!wide[i].empty()) {
        TextOutW(canvas.Dc(), p.x, p.y, wide[i].c_str(), static_cast<int>(wide[i].size()));
      }
    }
  });
  // The font has to leave the DC before it can be deleted.
  if (hOldFont) SelectObject(canvas.Dc(), hOldFont);
  if (hFont) DeleteObject(hFont);
  // The tile goes on the page first, since the OR in the next line needs it underneath.
  DrawBackground(hdc, uTileId, w, h);
  BitBlt(hdc, 0, 0, w, h, canvas.Dc(), 0, 0, SRCPAINT);
  SelectClipRgn(hdc, nullptr);
}

// Finds the picture, gets it as a bitmap either from the file or from the editor module, tints it
// and lays copies of it in the canvas. When no picture can be had, the canvas still carries the
// plain shade, so the design is shown without one.
void CDrawPreview::DrawImageLayer(HDC hdc, UINT uTileId) {
  const INT w = m_nWidth, h = m_nHeight;
  // The path: a preset's picture is the one in the system's driver folder.
  const auto* pszStored = static_cast<const WCHAR*>(m_pSettings->GetProperty(kSPKGImagePath));
  std::u16string stored;
  for (size_t k = 0; pszStored && k < kSPKGImagePathChars - 1 && pszStored[k]; ++k) stored += pszStored[k];
  std::u16string path = stored;
  // Like FillWatermarkParams, a preset keeps only the last part of its stored path and takes the
  // folder from the system.
  if (m_pSettings->GetWatermark()->bImageInDriverFolder && !stored.empty()) {
    WCHAR folder[MAX_PATH] = {};
    GetSystemDriverFolder(folder);
    const size_t slash = stored.rfind(u'\\');
    path = std::u16string(folder) + (slash == std::u16string::npos ? stored : stored.substr(slash));
  }
  if (path.empty()) return;
  const size_t dot = path.rfind(u'.');
  // The match is exact, so only a lower-case ".bmp" is loaded directly. Other endings go through
  // the CMIEEditIF branch.
  const bool bBitmapFile = dot != std::u16string::npos && path.compare(dot, std::u16string::npos, u".bmp") == 0;

  HBITMAP hImage = nullptr;
  INT iw = 0, ih = 0;
  if (bBitmapFile) {
    // The picture one to one into a bitmap of the surface's kind.
    if (HBITMAP hFile = LoadBitmapFile(path)) {
      const BITMAP bm = SizeOf(hFile);
      if (bm.bmWidth > 0 && bm.bmHeight > 0 && bm.bmWidth <= kLargestPicture && bm.bmHeight <= kLargestPicture) {
        // Copying into a compatible bitmap gives the picture the surface's colour format, whatever
        // depth the file has.
        hImage = CreateCompatibleBitmap(hdc, bm.bmWidth, bm.bmHeight);
        if (hImage && CopyBitmap(hdc, hFile, hImage, bm.bmWidth, bm.bmHeight)) {
          iw = bm.bmWidth;
          ih = bm.bmHeight;
        } else if (hImage) {
          DeleteObject(hImage);
          hImage = nullptr;
        }
      }
      DeleteObject(hFile);
    }
  } else {
    char szFolder[MAX_PATH] = {};
    if (m_pPrinterData && m_pPrinterData->GetDriverDirectory())
      CopyString(szFolder, sizeof szFolder, m_pPrinterData->GetDriverDirectory());
    CMIEEditIF editor(szFolder[0] ? szFolder : nullptr);
    if (!editor.m_pfnProcess) return;
    // The editor is asked twice: first for the size, so that a bitmap can be made, then to draw
    // into it. The second block reuses the converted path of the first.
    MieCommandBlock measure{};
    measure.Command = kMieCommandMeasure;
    CopyString(measure.FilePath, sizeof measure.FilePath, path.c_str());
    editor.m_pfnProcess(&measure);
    // Editor units are divided by 15, so 3000 become 200 pixels. Sizes under 15 units come out as
    // 0 and negative ones are raised to 0; either way no picture is drawn.
    iw = std::max<int32_t>(0, measure.Width / kEditorUnitsPerPixel);
    ih = std::max<int32_t>(0, measure.Height / kEditorUnitsPerPixel);
    if (iw > kLargestPicture || ih > kLargestPicture) iw = ih = 0;
    if (iw > 0 && ih > 0) {
      hImage = CreateCompatibleBitmap(hdc, iw, ih);
      HDC hTo = hImage ? CreateCompatibleDC(hdc) : nullptr;
      if (hTo) {
        HGDIOBJ o = SelectObject(hTo, hImage);
        // A new bitmap's contents are undefined, so the ground is painted before the editor draws
        // on it.
        Fill(hTo, 0, 0, iw, ih, GetSysColor(COLOR_BTNFACE));
        MieCommandBlock draw{};
        draw.Command = kMieCommandDraw;
        draw.OwnerWindow = m_hPage;
        std::memcpy(draw.FilePath, measure.FilePath, sizeof draw.FilePath);
        draw.Width = iw;
        draw.Height = ih;
        draw.TargetDC = hTo;
        editor.m_pfnProcess(&draw);
        // The picture must be free again, because it is selected into other DCs further down.
        SelectObject(hTo, o);
        DeleteDC(hTo);
      }
      if (!hImage) iw = ih = 0;
    } else {
      iw = ih = 0;
    }
  }

  MemoryCanvas canvas(hdc, w, h);
  if (!canvas.Ok()) {
    // Until a MemoryCanvas takes it over, hImage is a bare handle and each early exit has to
    // delete it.
    if (hImage) DeleteObject(hImage);
    return;
  }
  const DWORD dwColor = ColorId();
  Fill(canvas.Dc(), 0, 0, w, h, DarkShade(dwColor));
  ClipTo(canvas.Dc(), w, h);
  ClipTo(hdc, w, h);
  if (hImage) {
    // Tinted: every pixel at least as light as the lighter shade.
    {
      // The inner block ends the life of the tint canvas early and frees hImage from its DC before
      // the mask is made from it.
      MemoryCanvas tint(hdc, iw, ih);
      HDC hImg = CreateCompatibleDC(hdc);
      if (tint.Ok() && hImg) {
        HGDIOBJ o = SelectObject(hImg, hImage);
        Fill(tint.Dc(), 0, 0, iw, ih, LightShade(dwColor));
        // OR with the light shade lifts each channel: in the black case a 0 becomes 236 and white
        // remains 255.
        BitBlt(tint.Dc(), 0, 0, iw, ih, hImg, 0, 0, SRCPAINT);
        BitBlt(hImg, 0, 0, iw, ih, tint.Dc(), 0, 0, SRCCOPY);
        SelectObject(hImg, o);
      }
      if (hImg) DeleteDC(hImg);
    }
    // The mask: 1 where the image is white, whose pixels turn black.
    HBITMAP hMask = zv::ui::CreateBitmapMask(hdc, hImage, kWhite, false);
    MemoryCanvas image(hdc, hImage);
    // The canvas above owns the picture now; clearing the variable guards against a second delete.
    hImage = nullptr;
    MemoryCanvas mask(hdc, hMask);
    if (image.Ok() && mask.Ok()) {
      SetTextColor(canvas.Dc(), RGB(0, 0, 0));
      SetBkColor(canvas.Dc(), kWhite);
      LayBricks(w, h, iw + 20, ih + 20, [&](INT x, INT y) {
        // AND with the mask blacks out the picture's shape and spares the ground where the picture
        // is white. The OR in the next line then fills in the picture. x and y are the block's
        // centre, hence the half sizes.
        BitBlt(canvas.Dc(), x - iw / 2, y - ih / 2, iw, ih, mask.Dc(), 0, 0, SRCAND);
        BitBlt(canvas.Dc(), x - iw / 2, y - ih / 2, iw, ih, image.Dc(), 0, 0, SRCPAINT);
      });
    }
  }
  DrawBackground(hdc, uTileId, w, h);
  BitBlt(hdc, 0, 0, w, h, canvas.Dc(), 0, 0, SRCPAINT);
  SelectClipRgn(hdc, nullptr);
}

// ---------------------------------------------------------------------------
// The ID-tracking preview.

CIDTPreview::CIDTPreview(HWND hPage, PDMAIN* pMain, CApiUIManager* pUIManager, CApiPrinterData* pPrinterData,
                         DEVMODEW* pDevMode, CSPKGSettings* pSettings, BOOL bIDTracking)
    : m_hPage(hPage),
      m_pMain(pMain),
      m_pPrinterData(pPrinterData),
      m_pDevMode(pDevMode),
      m_pSettings(pSettings),
      m_pUIManager(pUIManager),
      m_bDrawLayout(bIDTracking != FALSE) {
  // Paper sizes are read here and not on each paint, so DrawPage keeps using the sizes found at
  // construction.
  LoadPaperSizes();
}

CIDTPreview::~CIDTPreview() {
  if (m_hSurface) DeleteObject(m_hSurface);
}

HINSTANCE CIDTPreview::Instance() const {
  return m_hPage ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_hPage, GWLP_HINSTANCE)) : nullptr;
}

SHORT CIDTPreview::DocOrientation() const {
  // A missing DEVMODE, or any orientation other than landscape, counts as portrait.
  return m_pDevMode && m_pDevMode->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

void CIDTPreview::LoadPaperSizes() {
  if (!m_pPrinterData || !m_pMain) return;
  // This count divides the paper indexes: those below it are the model's own sizes, those from it
  // upwards are entries of the custom list.
  const INT n = m_pPrinterData->GetMDRecordCount(3);
  if (n < 1) return;
  // The stored custom sizes, through the reader that keeps them in bounds.
  CustomPaperList custom;
  const bool bPerUser = m_pPrinterData->IsThisClient() && m_pMain->bCustomSizesPerUser;
  // After a failed read the list counts as empty, so a custom index gives a size of 0 and
  // FitToAspect uses its default.
  if (!ReadCustomPaperListOf(m_pPrinterData, bPerUser, m_pPrinterData->GetLanguageId(), &custom)) custom.dwCount = 0;
  auto sizeOf = [&](WORD wIndex, WORD* pW, WORD* pH) {
    *pW = *pH = 0;
    if (wIndex < n) {
      const auto* r = reinterpret_cast<const MDMediaSizeRecord*>(m_pPrinterData->GetMDRecord(3, wIndex));
      if (r && r->sWidth > 0 && r->sLength > 0) {
        *pW = static_cast<WORD>(r->sWidth);
        *pH = static_cast<WORD>(r->sLength);
      }
      return;
    }
    // The custom index starts behind the model's sizes: with 30 of them, index 32 is custom entry
    // 2. An entry beyond the list leaves both sizes at 0.
    const DWORD k = wIndex - static_cast<DWORD>(n);
    if (k >= custom.dwCount) return;
    const CustomPaperListEntry& e = custom.entries[k];
    // Tenths of a millimetre as they are, thousandths of an inch by 0.254.
    const double w = e.nUnit == 2 ? e.nWidth : std::trunc(e.nWidth * 0.254);
    // A value of 8200 thousandths of an inch is 2082.8 tenths of a millimetre and is cut to 2082.
    const double h = e.nUnit == 2 ? e.nLength : std::trunc(e.nLength * 0.254);
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return;  // not a size a sheet can have
    *pW = static_cast<WORD>(w);
    *pH = static_cast<WORD>(h);
  };
  // wPaperSizeIdx gives the page and wDestPaperSizeIdx the sheet. FitPage uses the sheet's size.
  sizeOf(m_pMain->Paper.wPaperSizeIdx, &m_wPageW, &m_wPageH);
  sizeOf(m_pMain->Paper.wDestPaperSizeIdx, &m_wSheetW, &m_wSheetH);
}

void CIDTPreview::FitToAspect(INT nAreaW, INT nAreaH, SHORT nOrientation, bool bPage, double* pcx,
                              double* pcy) const {
  double w = bPage ? m_wPageW : m_wSheetW;
  double h = bPage ? m_wPageH : m_wSheetH;
  // An unknown size is drawn as A4, 210 by 297 mm, in the tenths of a millimetre used throughout.
  if (w <= 0 || h <= 0) {
    w = 2100;
    h = 2970;
  }
  const double r = nOrientation == DMORIENT_PORTRAIT ? w / h : h / w;
  const double a = nAreaW, b = nAreaH;
  // Comparing the area's ratio with the paper's tells which side limits the result. A4 portrait in
  // an area of 200 by 200 has ratio 0.707 against 1, so the height is filled and the width is
  // about 141.
  const double q = b > 0 ? a / b : 0;
  if (q == r) {
    *pcx = a;
    *pcy = b;
  } else if (q > r) {
    *pcx = b * r;
    *pcy = b;
  } else {
    *pcx = a;
    *pcy = a / r;
  }
}

void CIDTPreview::PagesLayout(WORD wPages, SHORT nDocOrientation, INT* pnColumns, INT* pnRows,
                              SHORT* pnSheetOrientation) {
  // Each triple holds columns, rows and sheet orientation, with 1 for portrait and 2 for landscape
  // as in DMORIENT. Two portrait pages stand side by side on a landscape sheet: 2, 1, 2.
  struct Row {
    WORD wPages;
    INT portrait[3];
    INT landscape[3];
  };
  static constexpr Row kRows[] = {{2, {2, 1, 2}, {1, 2, 1}},   {4, {2, 2, 1}, {2, 2, 2}},   {6, {3, 2, 2}, {2, 3, 1}},
                                  {8, {4, 2, 2}, {2, 4, 1}},   {9, {3, 3, 1}, {3, 3, 2}},   {12, {4, 3, 2}, {3, 4, 1}},
                                  {16, {4, 4, 1}, {4, 4, 2}},  {25, {5, 5, 1}, {5, 5, 2}}};
  const INT kOne[3] = {1, 1, 1};
  const INT kOneLandscape[3] = {1, 1, 2};
  const INT* v = nDocOrientation == DMORIENT_LANDSCAPE ? kOneLandscape : kOne;
  // A count that is not in the table keeps the single-page layout in the document's own
  // orientation.
  for (const Row& r : kRows)
    if (r.wPages == wPages) v = nDocOrientation == DMORIENT_LANDSCAPE ? r.landscape : r.portrait;
  *pnColumns = v[0];
  *pnRows = v[1];
  *pnSheetOrientation = static_cast<SHORT>(v[2]);
}

UINT CIDTPreview::DotPicture(DWORD dwColorId, bool bPortrait) {
  if (dwColorId == kCyan) return bPortrait ? 2728 : 2727;
  if (dwColorId == kMagenta) return bPortrait ? 2730 : 2729;
  if (dwColorId == kYellow) return bPortrait ? 2732 : 2731;
  // Any colour id other than the three named ones gets the black pictures.
  return bPortrait ? 2726 : 2725;
}

UINT CIDTPreview::PositionPicture(WORD wMode, bool bPortrait) {
  if (wMode == 0) return bPortrait ? 2754 : 2753;
  if (wMode == 1) return bPortrait ? 2723 : 2724;
  if (wMode == 2) return bPortrait ? 2719 : 2720;
  // Mode 3 and anything above share this pair; DrawPage also passes 3 when there are no settings.
  return bPortrait ? 2721 : 2722;
}

// Each test can only force black; the definition's own colour is used when none applies. The
// preview then shows the colour that can really be used, not just the one stored.
DWORD CIDTPreview::ColorId() {
  if (ColourLocked(m_pPrinterData, m_pMain)) return kBlack;
  if (m_pPrinterData) {
    const ModelHeader mh(m_pPrinterData->GetMDRecord(1, 0));
    const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
    if (mh.HonoursColourLockOption() && pSetup && Bit(pSetup->dwOptionFlags, 10)) return kBlack;
  }
  if (m_pMain) {
    // Mode 2 is also what makes FillParams choose colour class 0. Mode 3 counts as black only
    // together with bit 6 of the colour flags.
    const WORD wMode = m_pMain->Color.wColorMode & 7u;
    if (wMode == 2 || (wMode == 3 && Bit(m_pMain->Color.wFlags, 6))) return kBlack;
  }
  return m_pSettings ? m_pSettings->GetIDTracking()->dwColorNameId : kBlack;
}

bool CIDTPreview::Draw(const PAINTSTRUCT* pPaint, INT nCtrlId) {
  if (!m_pSettings) return false;
  return PaintIntoControl(m_hPage, nCtrlId, pPaint, &m_hPrevBitmap, [this](HDC hdc, HDC hRef, INT w, INT h) {
    DrawPage(hdc, hRef, w, h);
    return m_hSurface;
  });
}

RECT CIDTPreview::FitPage(INT nWidth, INT nHeight, SHORT nOrientation) const {
  double cx = 0, cy = 0;
  // Leaves 20 pixels at the left and top, with the rest of the 41 and 50 on the far sides, and
  // centres the sheet in what remains. A control of 241 by 250 with A4 portrait gives the sheet
  // 49, 20 to 190, 220.
  FitToAspect(nWidth - 41, nHeight - 50, nOrientation, false, &cx, &cy);
  RECT rc{};
  rc.left = static_cast<LONG>(20 + ((nWidth - 41) - cx) / 2);
  rc.top = static_cast<LONG>(20 + ((nHeight - 50) - cy) / 2);
  rc.right = static_cast<LONG>(rc.left + cx);
  rc.bottom = static_cast<LONG>(rc.top + cy);
  return rc;
}

void CIDTPreview::DrawBlankPage(HDC hdc, const RECT& rc) {
  // White inside, the DC's pen on the sheet's edges (right and bottom
  // included).
  HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  Rectangle(hdc, rc.left, rc.top, rc.right + 1, rc.bottom + 1);
  SelectObject(hdc, hOldBrush);
}

void CIDTPreview::GetShiftFractions() {
  m_dShiftX = m_dShiftY = 0;
  if (!m_pMain) return;
  double w = m_wSheetW, h = m_wSheetH;
  // The stored size is portrait, so a landscape document swaps it. The page counts below swap it
  // again because PagesLayout turns the sheet for them; two landscape pages thus end on a portrait
  // sheet.
  if (DocOrientation() == DMORIENT_LANDSCAPE) std::swap(w, h);
  const WORD wPages = m_pMain->Nup.wPagesPerSheet;
  if (wPages == 2 || wPages == 6 || wPages == 8 || wPages == 12) std::swap(w, h);
  const double dx = m_pMain->Binding.dGutter, dy = m_pMain->Binding.dGutterY;
  // Outside values (a stored pdMain) count as no shift.
  if (w > 0 && std::isfinite(dx)) m_dShiftX = dx * 254 / w;
  // The factor 254 turns inches into tenths of a millimetre. A gutter of 0.5 on a sheet 2100 wide
  // is 127 / 2100, about 0.06 of its width. Fractions let GetContentRect apply the shift at any
  // preview size.
  if (h > 0 && std::isfinite(dy)) m_dShiftY = dy * 254 / h;
  // A shift larger than the whole sheet is treated like a value that is not finite and dropped.
  if (!std::isfinite(m_dShiftX) || std::fabs(m_dShiftX) > 1) m_dShiftX = 0;
  if (!std::isfinite(m_dShiftY) || std::fabs(m_dShiftY) > 1) m_dShiftY = 0;
}

// Besides computing the rectangle this draws the shift arrows, so it must run after the blank
// sheet is painted and after GetShiftFractions. Without a shift it draws nothing and returns the
// sheet itself.
RECT CIDTPreview::GetContentRect(HDC hdc, const RECT& rcSheet) {
  if (m_dShiftX == 0 && m_dShiftY == 0) return rcSheet;
  const double sw = rcSheet.right - rcSheet.left, sh = rcSheet.bottom - rcSheet.top;
  const LONG mx = std::lround(m_dShiftX * sw), my = std::lround(m_dShiftY * sh);
  RECT rc{rcSheet.left + mx, rcSheet.top + my, rcSheet.right + mx, rcSheet.bottom + my};
  // With bit 17 set the content keeps its full size, even where it runs past the sheet.
  const bool bKeep = m_pMain && Bit(m_pMain->dwFlags, 17);
  if (!bKeep) {
    const WORD wPages = m_pMain ? m_pMain->Nup.wPagesPerSheet : 1;
    if (wPages <= 1) {
      const double cw = rc.right - rc.left, ch = rc.bottom - rc.top;
      double f = 1;
      // A single page is shrunk evenly until it fits beside its margin. On a sheet 140 wide, a
      // shift of 14 gives f = (140 - 14) / 140 = 0.9, and the height is scaled by the same factor.
      if (cw > 0 && rc.right > rcSheet.right) f = std::min(f, (rcSheet.right - rc.left) / cw);
      if (ch > 0 && rc.bottom > rcSheet.bottom) f = std::min(f, (rcSheet.bottom - rc.top) / ch);
      f = std::max(f, 0.0);
      rc.right = rc.left + static_cast<LONG>(cw * f);
      rc.bottom = rc.top + static_cast<LONG>(ch * f);
    } else {
      // Several pages on a sheet are not scaled; their area is just cut at the sheet's right and
      // bottom edges.
      rc.right = std::min(rc.right, rcSheet.right);
      rc.bottom = std::min(rc.bottom, rcSheet.bottom);
    }
  }
  DrawShiftArrows(hdc, rcSheet, rc);
  return rc;
}

void CIDTPreview::DrawShiftArrows(HDC hdc, const RECT& rcSheet, const RECT& rcContent) {
  HPEN hPen = CreatePen(PS_SOLID, 1, kShiftArrow);
  if (!hPen) return;
  HGDIOBJ hOld = SelectObject(hdc, hPen);
  auto line = [hdc](LONG x1, LONG y1, LONG x2, LONG y2) {
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
  };
  // The arrows reach from the sheet's edge to the content, but no less than 3 pixels in, so a zero
  // shift in one direction still gives a short arrow.
  const LONG ex = std::max(rcContent.left, rcSheet.left + 3);
  for (LONG y = rcSheet.top + 5; y < rcSheet.bottom; y += 12) {
    // The head takes a quarter of the arrow's length and at least 2 pixels. A shaft from 21 to 61
    // gets a head of 10.
    const LONG d = std::max<LONG>(2, (ex - (rcSheet.left + 1)) / 4);
    line(rcSheet.left + 1, y, ex, y);
    line(ex - d + 1, y - d + 1, ex, y);
    // LineTo does not draw its end point. This stroke starts at the tip and so paints the pixel
    // the other two leave out.
    line(ex, y, ex - d, y + d);
  }
  const LONG ey = std::max(rcContent.top, rcSheet.top + 3);
  for (LONG x = rcSheet.left + 5; x < rcSheet.right; x += 12) {
    const LONG d = std::max<LONG>(2, (ey - (rcSheet.top + 1)) / 4);
    line(x, rcSheet.top + 1, x, ey);
    line(x - d + 1, ey - d + 1, x, ey);
    line(x, ey, x + d, ey - d);
  }
  // The pen must leave the DC before it can be deleted.
  SelectObject(hdc, hOld);
  DeleteObject(hPen);
}

void CIDTPreview::StretchPicture(HDC hdc, UINT uId, const RECT& rc, bool bWhiteTransparent) {
  HBITMAP hPicture = secui::LoadModuleBitmap(Instance(), uId);
  if (!hPicture) return;
  const BITMAP bm = SizeOf(hPicture);
  // The mask is made before the canvas below selects the picture, as a bitmap can be selected in
  // only one DC at a time. When white is to stay opaque there is no mask, and its canvas simply
  // remains unusable.
  HBITMAP hMask = bWhiteTransparent ? zv::ui::CreateBitmapMask(hdc, hPicture, kWhite, false) : nullptr;
  MemoryCanvas picture(hdc, hPicture);
  MemoryCanvas mask(hdc, hMask);
  const INT w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (!picture.Ok() || w <= 0 || h <= 0) return;
  // COLORONCOLOR drops surplus rows and columns without blending, so mask and picture shrink alike
  // and keep matching edges.
  const int nOldMode = SetStretchBltMode(hdc, COLORONCOLOR);
  if (!bWhiteTransparent) {
    StretchBlt(hdc, rc.left, rc.top, w, h, picture.Dc(), 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  } else if (mask.Ok()) {
    const COLORREF crText = SetTextColor(hdc, RGB(0, 0, 0));
    const COLORREF crBk = SetBkColor(hdc, kWhite);
    // AND clears the picture's shape to black and keeps the page under its white parts; the OR
    // that follows paints the picture into the cleared shape.
    StretchBlt(hdc, rc.left, rc.top, w, h, mask.Dc(), 0, 0, bm.bmWidth, bm.bmHeight, SRCAND);
    StretchBlt(hdc, rc.left, rc.top, w, h, picture.Dc(), 0, 0, bm.bmWidth, bm.bmHeight, SRCPAINT);
    SetTextColor(hdc, crText);
    SetBkColor(hdc, crBk);
  }
  SetStretchBltMode(hdc, nOldMode);
}

// Paints the layers from back to front: ground, sheet, dot picture, position picture, page layout,
// then the grey border and the sheet's outline again. The last two hide whatever the layers before
// them drew beyond the sheet.
void CIDTPreview::DrawPage(HDC hdc, HDC hdcRef, INT w, INT h) {
  if (m_hSurface) {
    if (m_hPrevBitmap) SelectObject(hdc, m_hPrevBitmap);
    DeleteObject(m_hSurface);
    m_hSurface = nullptr;
  }
  if (w <= 0 || h <= 0) return;
  m_hSurface = CreateCompatibleBitmap(hdcRef, w, h);
  if (!m_hSurface) return;
  m_hPrevBitmap = SelectObject(hdc, m_hSurface);
  PatBlt(hdc, 0, 0, w, h, BLACKNESS);
  // Stops one pixel short, which leaves a black line along the right and bottom edges.
  Fill(hdc, 0, 0, w - 1, h - 1, kGrey);
  INT nColumns = 1, nRows = 1;
  SHORT nSheetOrientation = DMORIENT_PORTRAIT;
  const SHORT nDoc = DocOrientation();
  PagesLayout(m_pMain ? m_pMain->Nup.wPagesPerSheet : 1, nDoc, &nColumns, &nRows, &nSheetOrientation);
  m_rcSheet = FitPage(w, h, nSheetOrientation);
  DrawBlankPage(hdc, m_rcSheet);
  GetShiftFractions();
  m_rcContent = GetContentRect(hdc, m_rcSheet);
  // A shifted content area is drawn one pixel smaller on each side; an unshifted one coincides
  // with the sheet and is left alone.
  if (m_dShiftX != 0 || m_dShiftY != 0) InflateRect(&m_rcContent, -1, -1);
  const DWORD dwColor = ColorId();
  const WORD wMode = m_pSettings ? m_pSettings->GetIDTracking()->wMode : 3;
  RECT rcPicture = m_rcSheet;
  // Two pixels of distance keep the stretched pictures off the sheet's outline.
  InflateRect(&rcPicture, -2, -2);
  const bool bPortrait = nDoc == DMORIENT_PORTRAIT;
  // The dot picture is opaque and has to come first. The position picture is then laid over it
  // with its white parts left transparent.
  StretchPicture(hdc, DotPicture(dwColor, bPortrait), rcPicture, false);
  StretchPicture(hdc, PositionPicture(wMode, bPortrait), rcPicture, true);
  if (m_pSettings && m_bDrawLayout) DrawPageLayout(hdc, nColumns, nRows);
  // Repaints the area right of the sheet, starting one pixel past its edge and sparing the black
  // line at the control's border. The next line does the same below the sheet.
  Fill(hdc, m_rcSheet.right + 1, 0, w - 1 - (m_rcSheet.right + 1), h - 1, kGrey);
  Fill(hdc, 0, m_rcSheet.bottom + 1, w - 1, h - 1 - (m_rcSheet.bottom + 1), kGrey);
  // The empty brush lets Rectangle redraw just the outline without wiping the finished sheet.
  HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, m_rcSheet.left, m_rcSheet.top, m_rcSheet.right + 1, m_rcSheet.bottom + 1);
  SelectObject(hdc, hOldBrush);
}
