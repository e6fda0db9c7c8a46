// The colour sample picture and the older engine's curves; see
// uifeat/color_preview.h.
#include "uifeat/color_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "colour/color_list_store.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/resources.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/ximage.h"
#include "uifeat/color_math.h"

namespace {

// A COLORREF holds its bytes as blue, green, red from the top, so 0xC19762 is red 0x62, green
// 0x97, blue 0xC1. Draw uses it when the caller passes no background.
constexpr COLORREF kDefaultBackground = 0xC19762;
constexpr DWORD kNoRecolourSetupBit = 1u << 18;  // setup flags (+16)
constexpr WORD kReproductionNoAdjust = 14;       // pdMain colour reproduction
constexpr WORD kPrintsGreyOption = 0x40;         // pdMain colour options, with colour mode 3
// The largest picture recoloured pixel by pixel (bytes of its rows).
constexpr uint64_t kMaxPixelBytes = 64ull << 20;

// A value of the -lo..hi range as drawing uses it: non-finite counts as 0.
FLOAT Limit(FLOAT f, FLOAT lo, FLOAT hi) {
  // This test has to come before the clamp: a NaN compares false with both limits, so std::clamp
  // would hand it back unchanged and a later cast to INT would be undefined.
  if (!std::isfinite(f)) return 0.0f;
  return std::clamp(f, lo, hi);
}

INT Round(FLOAT f) { return static_cast<INT>(f + 0.5f); }

// A -10..10 amount mapped onto -100..100.
FLOAT ToPercent(FLOAT f) {
  FLOAT v = Limit(f, -10.0f, 10.0f);
  CColorMath::MapRange(-10.0f, 10.0f, -100.0f, 100.0f, &v);
  return v;
}

// Encoded hue amounts of the newer engine (0..360, 180 no change).
FLOAT EncodeRotation(INT nDegrees) {
  // The clamp keeps the value inside the source range of the mapping. The result is then 0 or
  // more, where adding a half and truncating in Round gives the nearest whole number.
  FLOAT v = static_cast<FLOAT>(std::clamp(nDegrees, -180, 180));
  CColorMath::MapRange(-180.0f, 180.0f, 0.0f, 360.0f, &v);
  return static_cast<FLOAT>(Round(v));
}
FLOAT EncodeShift(FLOAT f) {
  FLOAT v = Limit(f, -10.0f, 10.0f);
  CColorMath::MapRange(-10.0f, 10.0f, 0.0f, 360.0f, &v);
  return static_cast<FLOAT>(Round(v));
}

BYTE ClampByte(INT v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

// A float channel 0..1 back to a byte: (int)(v x 255 + 0.5).
BYTE FloatToByte(FLOAT v) {
  // Written as a negated comparison so that a NaN gives 0 as well. Together with the next test it
  // leaves just values between 0 and 1 for the cast: 0.5 gives 127.5 + 0.5 = 128.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<BYTE>(static_cast<INT>(v * 255.0f + 0.5f));
}

// The midpoint tables of the curve setters, read at 5 + v / 2.
FLOAT Interpolate(const FLOAT (&table)[11], FLOAT v) {
  // Amounts of -10..10 land on positions 0..10, with 0 on entry 5. For v = 3 the position is 6.5,
  // so the rising table gives the mean of 0.55 and 0.60, which is 0.575.
  const FLOAT pos = 5.0f + v / 2.0f;
  const INT i = std::clamp(static_cast<INT>(pos), 0, 10);
  // Position 10 is the last entry and has no right-hand neighbour, so it is returned before
  // table[i + 1] is read.
  if (i >= 10) return table[10];
  const FLOAT f = pos - static_cast<FLOAT>(i);
  return table[i] + f * (table[i + 1] - table[i]);
}

// Entry 5 of each table is the neutral setting: 0.5 for rising and 0.25 for contrast. The rising
// table runs from 0.25 to 0.75, while the contrast table falls from 0.40 to 0.10, so more contrast
// means a lower quarter point.
struct MidTables {
  FLOAT rising[11];   // 0.25 + 0.05 i
  FLOAT contrast[11];  // 0.40 - 0.03 i
  MidTables() {
    for (int i = 0; i < 11; ++i) {
      rising[i] = 0.25f + 0.05f * static_cast<FLOAT>(i);
      contrast[i] = 0.40f - 0.03f * static_cast<FLOAT>(i);
    }
  }
};
// Built on the first call and shared by all previews afterwards; the tables are constant, so no
// preview can disturb another.
const MidTables& Tables() {
  static const MidTables tables;
  return tables;
}

// A NaN fails both comparisons, so the curve setters refuse it together with amounts that are out
// of range.
bool InAmountRange(FLOAT f) { return f >= -10.0f && f <= 10.0f; }

// Hues in the curve engine are counted in sixths of the circle, 0..6. One turn is added or taken
// off at most, so the argument must lie within -6..12: 5.5 + 3 = 8.5 becomes 2.5, and -0.5 becomes
// 5.5.
FLOAT WrapSextant(FLOAT h) {
  if (h < 0.0f) {
    h += 6.0f;
  } else if (h >= 6.0f) {
    h -= 6.0f;
  }
  return h;
}

}  // namespace

// ---- Construction -----------------------------------------------------------------------

UINT CColorPreview::PictureId(bool bColour, bool bNewEngine, INT nSample, bool bPanelSet) {
  // The sample number has no effect on the grey picture. For a number outside the listed cases the
  // two engines differ: the newer one falls back to the picture of sample 0, the older one to that
  // of sample 2.
  if (!bColour) return bPanelSet ? 2591 : 2586;
  if (bNewEngine) {
    switch (nSample) {
      case 1: return bPanelSet ? 2593 : 402;
      case 2: return bPanelSet ? 2594 : 403;
      default: return bPanelSet ? 2592 : 401;
    }
  }
  switch (nSample) {
    case 0: return bPanelSet ? 2590 : 2585;
    case 1: return bPanelSet ? 2589 : 2584;
    default: return bPanelSet ? 2588 : 2583;
  }
}

// The collection, printer data, setup and pdMain are borrowed and not freed here. m_pMain points
// at the printer data's own private data, so writes through it change the live settings. The first
// null pointer ends the set-up early, which is why the other methods test the members they use.
CColorPreview::CColorPreview(CApiCtrlSetCollection* pCollection, HWND hWnd) : m_pCollection(pCollection), m_hWnd(hWnd) {
  if (!pCollection) return;
  m_pPrinterData = pCollection->GetPrinterData();
  if (!m_pPrinterData) return;
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  m_pSetup = m_pPrinterData->GetPrinterSetup();
  m_pMain = reinterpret_cast<PDMAIN*>(m_pPrinterData->GetMainPrivateData());
  if (m_pModelHeader) {
    CPrinterCommonData common(m_pPrinterData);
    DWORD dwClass = 0, dwFamily = 0;
    common.GetModelClass(&dwClass, &dwFamily);
    m_nDeviceClass = static_cast<INT>(dwClass);
    m_nModelFamily = static_cast<INT>(dwFamily);
  }
  // The identity map: sample i stands for hue -1 + 0.2 i, five samples to a sixth of the circle.
  // Index 5 is hue 0 and index 10 is hue 1; the samples below index 5 repeat the end of the
  // circle.
  for (INT i = 0; i < kHueMapSamples; ++i) m_afHueMap[i] = -1.0f + 0.2f * static_cast<FLOAT>(i);
}

CColorPreview::~CColorPreview() {
  m_list.RemoveAll();
  FreeCurves();
}

bool CColorPreview::NewEngine() const { return ModelHeaderWords(m_pModelHeader).HasNewColourEngine(); }

INT CColorPreview::ColourUiType() const {
  return static_cast<INT>(ModelHeaderWords(m_pModelHeader).ColourUiType());
}

// Unpacks pdMain's adjustment. The low two bits of dwMode are the mode and the next three the hue,
// so 0x0F gives mode 3 and hue 3. Without pdMain the default Settings are returned.
CColorPreview::Settings CColorPreview::MainSettings() const {
  Settings s;
  if (!m_pMain) return s;
  s.nMode = static_cast<INT>(m_pMain->ColorAdj.dwMode & 3u);
  s.nHue = static_cast<INT>((m_pMain->ColorAdj.dwMode >> 2) & 7u);
  s.nSample = m_pMain->ColorAdj.nSample;
  // Copies the whole block of amounts starting at nHue, so the fields of pdMain from there on must
  // have the same order and size as ColorAdjValues. A change to one layout has to be made in the
  // other.
  std::memcpy(&s.values, &m_pMain->ColorAdj.nHue, sizeof(s.values));
  return s;
}

// ---- State --------------------------------------------------------------------------------

bool CColorPreview::RefreshState() {
  // Decides between the colour and the grey picture and fetches the values that go with it. Draw
  // calls it on each paint, after the background and before reading any setting.
  if (!m_pModelHeader) return false;
  const ModelHeaderWords words(m_pModelHeader);
  m_bColour = words.IsColorDevice();
  if (m_bColour && m_pMain) {
    const WORD wMode = m_pMain->Color.wColorMode & 7u;
    // A colour device still shows the grey sample when the job prints in grey: colour mode 2, or
    // mode 3 with the grey option set.
    if (wMode == 2 || (wMode == 3 && (m_pMain->Color.wFlags & kPrintsGreyOption))) m_bColour = false;
  }
  if (m_bColour) {
    const INT nType = ColourUiType();
    // This is more than a read: SyncColorList writes the selected list entry into pdMain. It is
    // limited to the panel and to UI types 2 and 4 to 7, so the two dialogs do not have their
    // values replaced during a paint.
    if (m_host == Host::kPanel && (nType == 2 || (nType >= 4 && nType <= 7))) SyncColorList();
  } else if (m_pMain) {
    m_sMonoBrightness = m_pMain->sMonoBrightness;
    m_sMonoContrast = m_pMain->sMonoContrast;
  }
  return true;
}

// Rebuilds the list from the store each time, picks the entry whose id pdMain names, and applies
// that entry to pdMain. MainSettings, read afterwards, therefore returns the values of the chosen
// entry.
void CColorPreview::SyncColorList() {
  m_list.RemoveAll();
  if (!m_pMain) return;
  const bool bLoaded = ColorListStore::Load(m_pPrinterData, &m_list);
  if (!bLoaded || m_list.IsEmpty()) {
    // A load that failed part of the way may have left entries behind; they are dropped before the
    // default list is built.
    m_list.RemoveAll();
    // Resets pdMain's adjustment as well.
    if (!ColorListStore::CreateDefaultList(m_pMain, &m_list)) DebugPrint("CColorPreview: no default colour list\n");
  }
  if (m_list.IsEmpty()) return;
  m_list.Find(m_pMain->ColorAdj.nCustomId);  // without one: the first entry
  ColorAdjEntry entry;
  if (m_list.GetCurrent(&entry)) ColorListStore::ApplyEntry(entry, m_pMain);
}

// ---- Drawing -------------------------------------------------------------------------------

bool CColorPreview::Draw(const PAINTSTRUCT* pPaint, INT nCtrlId, const INT* pInsets, const COLORREF* pBackground,
                         bool bPanelSet) {
  // False means that nothing could be started. Once the insets have been applied the result is
  // true, even when the picture cannot be loaded or the insets leave no room for it.
  if (!m_hWnd || !m_pCollection || !m_pModelHeader || !pPaint || !pPaint->hdc) return false;
  HWND hCtrl = GetDlgItem(m_hWnd, nCtrlId);
  RECT rc{};
  if (!hCtrl || !GetWindowRect(hCtrl, &rc)) return false;
  // The control's rectangle comes in screen coordinates, while painting here is done in client
  // coordinates of m_hWnd, so the corner is converted. Width and height are unaffected.
  POINT origin{rc.left, rc.top};
  ScreenToClient(m_hWnd, &origin);
  LONG w = rc.right - rc.left;
  LONG h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return false;

  // The panel's background over the whole control (the advanced dialog
  // composes its own on black below; the adjustment dialog has none).
  if (m_host == Host::kPanel) {
    HDC hBackDc = CreateCompatibleDC(pPaint->hdc);
    if (!hBackDc) return false;
    HBITMAP hBack = CreateCompatibleBitmap(pPaint->hdc, w, h);
    if (!hBack) {
      DeleteDC(hBackDc);
      return false;
    }
    // The old bitmap is kept and selected again below, because GDI does not delete a bitmap that
    // is still selected into a device context.
    HGDIOBJ hOldBack = SelectObject(hBackDc, hBack);
    if (HBRUSH hBrush = CreateSolidBrush(pBackground ? *pBackground : kDefaultBackground)) {
      const RECT rcFill{0, 0, w, h};
      FillRect(hBackDc, &rcFill, hBrush);
      DeleteObject(hBrush);
    }
    BitBlt(pPaint->hdc, origin.x, origin.y, w, h, hBackDc, 0, 0, SRCCOPY);
    SelectObject(hBackDc, hOldBack);
    DeleteObject(hBack);
    DeleteDC(hBackDc);
  }

  // The insets are left, top, right, bottom. They are applied after the background is drawn, so
  // the margin shows the background: with w = 100, left 4 and right 6, the picture area is 90
  // wide.
  if (pInsets) {
    origin.x += pInsets[0];
    origin.y += pInsets[1];
    w -= pInsets[0] + pInsets[2];
    h -= pInsets[1] + pInsets[3];
  }
  if (w <= 0 || h <= 0) return true;
  // This must come before MainSettings and PictureId: it can load a list entry into pdMain, sample
  // number included, and it sets m_bColour.
  RefreshState();
  const bool bAdvanced = m_host == Host::kAdvancedDialog;
  // The advanced dialog previews values held in m_live rather than those in pdMain, and it shows
  // the colour picture even if RefreshState chose grey.
  const Settings live = bAdvanced ? m_live : MainSettings();
  const bool bColour = bAdvanced ? true : m_bColour;
  const UINT uPicture = PictureId(bColour, NewEngine(), live.nSample, bPanelSet);

  HINSTANCE hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_hWnd, GWLP_HINSTANCE));
  HRSRC hRes = hInstance ? FindResourceW(hInstance, MAKEINTRESOURCEW(uPicture), u"PNGS") : nullptr;
  HBITMAP hPicture = nullptr;
  if (hRes) {
    CxImage image;
    if (image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, hInstance) && image.IsValid())
      hPicture = image.MakeBitmap(pPaint->hdc);
  }
  if (!hPicture) {
    DebugPrint("CColorPreview::Draw: picture %u not drawn\n", uPicture);
    return true;  // the background is drawn
  }
  HDC hMem = CreateCompatibleDC(nullptr);
  if (!hMem) {
    DeleteObject(hPicture);
    return true;
  }
  HGDIOBJ hOld = SelectObject(hMem, hPicture);
  BITMAP bm{};
  GetObjectW(hPicture, sizeof(bm), &bm);
  const LONG pw = bm.bmWidth, ph = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  // Centres the picture. If it is larger than the area, the negative offset becomes a source
  // offset and the middle part is shown: w = 100 and pw = 140 give dx = -20, so sx = 20 and dx =
  // 0.
  LONG dx = (w - pw) / 2, dy = (h - ph) / 2, sx = 0, sy = 0;
  if (dx < 0) {
    sx = -dx;
    dx = 0;
  }
  if (dy < 0) {
    sy = -dy;
    dy = 0;
  }

  switch (m_host) {
    case Host::kPanel: {
      // On the panel the sample stays as stored when there is no setup data, when the setup bit
      // forbids recolouring, on UI type 1, or with reproduction 14. The two dialogs do not apply
      // these conditions.
      const bool bSetupAllows = m_pSetup && !(m_pSetup->sAdminFlags.dwFlags & kNoRecolourSetupBit);
      const bool bAllowed = bSetupAllows && ColourUiType() != 1 && m_pMain &&
                            m_pMain->wColorTableId != kReproductionNoAdjust;
      if (bAllowed) {
        if (m_bColour) {
          // Custom id 0 leaves the colour picture unadjusted on the panel.
          if (m_pMain->ColorAdj.nCustomId != 0) Recolor(hMem, hPicture);
        } else {
          AdjustGrayscale(hMem);
        }
      }
      BitBlt(pPaint->hdc, origin.x + dx, origin.y + dy, std::min(pw, w), std::min(ph, h), hMem, sx, sy, SRCCOPY);
      break;
    }
    case Host::kAdjustmentDialog: {
      if (m_bColour) {
        Recolor(hMem, hPicture);
      } else {
        AdjustGreyOfDc(hMem, m_sLiveBrightness, m_sLiveContrast);
        // The strips beside the grey picture take the colour of its pixel
        // at (5, 5).
        if (HBRUSH hBrush = CreateSolidBrush(GetPixel(hMem, std::min<LONG>(5, pw - 1), std::min<LONG>(5, ph - 1)))) {
          // The fill covers the whole area, so it has to come before the BitBlt of the picture,
          // which then leaves just the strips visible. The pixel is read after the grey
          // adjustment, so the strips match the adjusted picture.
          const RECT rcAll{origin.x, origin.y, origin.x + w, origin.y + h};
          FillRect(pPaint->hdc, &rcAll, hBrush);
          DeleteObject(hBrush);
        }
      }
      BitBlt(pPaint->hdc, origin.x + dx, origin.y + dy, std::min(pw, w), std::min(ph, h), hMem, sx, sy, SRCCOPY);
      break;
    }
    case Host::kAdvancedDialog: {
      Recolor(hMem, hPicture, m_live);
      // Composed off-screen on black and copied in one transfer.
      HDC hCompose = CreateCompatibleDC(pPaint->hdc);
      HBITMAP hFrame = hCompose ? CreateCompatibleBitmap(pPaint->hdc, w, h) : nullptr;
      if (hFrame) {
        HGDIOBJ hOldFrame = SelectObject(hCompose, hFrame);
        PatBlt(hCompose, 0, 0, w, h, BLACKNESS);
        if (HBRUSH hBrush = CreateSolidBrush(RGB(0, 0, 0))) {
          const RECT rcFill{0, 0, w, h};
          FillRect(hCompose, &rcFill, hBrush);
          DeleteObject(hBrush);
        }
        // On medium and high DPI screens the whole picture is stretched over the area, without
        // keeping its proportions. Otherwise it is centred or cropped with the offsets worked out
        // above.
        const bool bStretch = m_pPrinterData && (m_pPrinterData->IsHighDpiScreen() || m_pPrinterData->IsMediumDpiScreen());
        if (bStretch) {
          StretchBlt(hCompose, 0, 0, w, h, hMem, 0, 0, pw, ph, SRCCOPY);
        } else {
          BitBlt(hCompose, dx, dy, std::min(pw, w), std::min(ph, h), hMem, sx, sy, SRCCOPY);
        }
        BitBlt(pPaint->hdc, origin.x, origin.y, w, h, hCompose, 0, 0, SRCCOPY);
        SelectObject(hCompose, hOldFrame);
        DeleteObject(hFrame);
      }
      if (hCompose) DeleteDC(hCompose);
      break;
    }
  }
  // The picture is taken out of the memory DC first, since it could not be deleted while selected
  // there.
  SelectObject(hMem, hOld);
  DeleteObject(hPicture);
  DeleteDC(hMem);
  return true;
}

// ---- Recolouring ----------------------------------------------------------------------------

void CColorPreview::Recolor(HDC hMem, HBITMAP hBitmap) {
  if (!m_pMain || !m_pModelHeader) return;
  Recolor(hMem, hBitmap, MainSettings());
}

// Changes the picture in place. hBitmap must be the bitmap selected into hMem, because the palette
// branch reaches it through the DC and not through the handle.
void CColorPreview::Recolor(HDC hMem, HBITMAP hBitmap, const Settings& settings) {
  if (!m_pModelHeader || !hMem || !hBitmap) return;
  DIBSECTION ds{};
  // GetObjectW fills a full DIBSECTION just for a DIB section; for any other bitmap it returns a
  // smaller size, and the picture is then left unchanged.
  if (GetObjectW(hBitmap, sizeof(ds), &ds) != static_cast<int>(sizeof(ds))) return;
  const WORD bpp = ds.dsBmih.biBitCount;
  if (bpp >= 1 && bpp <= 8) {
    // With a palette it is enough to recolour the 256 table entries, whatever the size of the
    // picture. An RGBQUAD starts with blue, green, red like a 24-bit pixel, so the same routine
    // serves both, with a step of 4 here and 3 below.
    RGBQUAD table[256] = {};
    if (GetDIBColorTable(hMem, 0, 256, table) == 0) return;
    RecolorRun(reinterpret_cast<BYTE*>(table), 256, 4, settings);
    SetDIBColorTable(hMem, 0, 256, table);
    return;
  }
  if (bpp != 24) return;
  const int64_t width = ds.dsBm.bmWidth;
  const int64_t height = ds.dsBm.bmHeight < 0 ? -static_cast<int64_t>(ds.dsBm.bmHeight) : ds.dsBm.bmHeight;
  if (width <= 0 || height <= 0) return;
  // DIB rows are padded to a multiple of four bytes. A width of 5 needs 120 bits, (120 + 31) / 32
  // = 4 double words, so 16 bytes: 15 of pixels and one of padding. The 64-bit types keep the
  // product with the height from overflowing before the limit is tested.
  const uint64_t row = ((static_cast<uint64_t>(width) * 24 + 31) / 32) * 4;
  const uint64_t bytes = row * static_cast<uint64_t>(height);
  if (bytes > kMaxPixelBytes || height > INT32_MAX) {
    DebugPrint("CColorPreview::Recolor: picture too large to recolour\n");
    return;
  }
  std::vector<BYTE> pixels;
  try {
    pixels.resize(static_cast<size_t>(bytes));
  } catch (const std::bad_alloc&) {
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const UINT lines = static_cast<UINT>(height);
  // A short read leaves the picture as it was instead of writing back a buffer that is partly
  // zero.
  if (GetDIBits(hMem, hBitmap, 0, lines, pixels.data(), &info, DIB_RGB_COLORS) != static_cast<int>(lines)) return;
  // Goes row by row so that the padding bytes at the end of a row are not taken for pixels.
  for (uint64_t y = 0; y < static_cast<uint64_t>(height); ++y)
    RecolorRun(pixels.data() + y * row, static_cast<size_t>(width), 3, settings);
  SetDIBits(hMem, hBitmap, 0, lines, pixels.data(), &info, DIB_RGB_COLORS);
}

void CColorPreview::RecolorRun(BYTE* pRun, size_t count, size_t step, const Settings& s) {
  // Mode 1 adjusts the red, green and blue levels, mode 3 hue, lightness, contrast and saturation.
  // In any other mode the pixels stay as they are.
  if (s.nMode != 1 && s.nMode != 3) return;
  if (NewEngine()) {
    RecolorNewEngine(pRun, count, step, s);
  } else {
    RecolorOldEngine(pRun, count, step, s);
  }
}

void CColorPreview::RecolorNewEngine(BYTE* pRun, size_t count, size_t step, const Settings& s) {
  CColorMath math;
  math.SetModelClass(m_nDeviceClass, m_nModelFamily);
  const ColorAdjValues& v = s.values;
  if (s.nMode == 1) {
    const INT amounts[3] = {Round(ToPercent(v.fRed)), Round(ToPercent(v.fGreen)), Round(ToPercent(v.fBlue))};
    CColorMath::AdjustChannels(amounts, count, pRun, step);
    return;
  }
  const INT nLightness = Round(ToPercent(v.fBrightness));
  const INT nContrast = Round(ToPercent(v.fContrast));
  // Saturation is cut to a whole number, while lightness and contrast go through Round: 25.7
  // becomes 25 here and would become 26 there.
  const INT nSaturation = static_cast<INT>(ToPercent(v.fSaturation));
  // Hue ranges of the values: red, yellow, green, cyan, blue, magenta.
  static constexpr INT kRangeOfShift[6] = {CColorMath::kRangeRed,  CColorMath::kRangeYellow,
                                           CColorMath::kRangeGreen, CColorMath::kRangeCyan,
                                           CColorMath::kRangeBlue,  CColorMath::kRangeMagenta};
  CColorMath::HueAdjustment hue;
  // On newer models all six shifts are passed on together and one of them is marked as selected.
  // On the others just the shift of the hue chosen in the settings is passed. Both treat hue 0 as
  // rotation of the whole circle.
  if (CColorMath::IsNewerModel(m_nDeviceClass, m_nModelFamily)) {
    if (s.nHue == 0) {
      hue.afValue[0] = EncodeRotation(v.nHueRotation);
      hue.nSelected = CColorMath::kRangeRotation;
      hue.fSelected = hue.afValue[0];
    } else {
      for (INT k = 0; k < 6; ++k) hue.afValue[kRangeOfShift[k]] = EncodeShift(v.fHueShift[k]);
      // The first shift set in the order red, green, blue, cyan, magenta,
      // yellow is the selected one.
      static constexpr INT kSelectOrder[6] = {0, 2, 4, 3, 5, 1};
      for (INT k : kSelectOrder) {
        // Limit turns a non-finite shift into 0, so it cannot become the selected one. If all six
        // are 0, nSelected and fSelected keep their defaults.
        if (Limit(v.fHueShift[k], -10.0f, 10.0f) != 0.0f) {
          hue.nSelected = kRangeOfShift[k];
          hue.fSelected = hue.afValue[kRangeOfShift[k]];
          break;
        }
      }
    }
  } else if (s.nHue == 0) {
    hue.afValue[0] = EncodeRotation(v.nHueRotation);
    hue.nSelected = CColorMath::kRangeRotation;
    hue.fSelected = hue.afValue[0];
  } else if (s.nHue >= 1 && s.nHue <= 6) {
    // The setting counts hues from 1 because 0 means rotation: nHue 3 gives k = 2, the green
    // shift.
    const INT k = s.nHue - 1;
    hue.afValue[kRangeOfShift[k]] = EncodeShift(v.fHueShift[k]);
    hue.nSelected = kRangeOfShift[k];
    hue.fSelected = hue.afValue[kRangeOfShift[k]];
  }
  math.AdjustPixels(nLightness, nContrast, nSaturation, hue, count, pRun, step);
}

// Runs one batch through the curve engine: bytes to floats, PrepareCurves, the setters,
// ApplyCurves, and back to bytes. Pixels are stored blue first and the triples red first, hence
// the crossed indexes. If memory runs out, the pixels are left unchanged.
void CColorPreview::RecolorOldEngine(BYTE* pRun, size_t count, size_t step, const Settings& s) {
  std::vector<FLOAT> triples;
  try {
    triples.resize(count * 3);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const BYTE* p = pRun + i * step;
    triples[3 * i] = static_cast<FLOAT>(p[2]) / 255.0f;
    triples[3 * i + 1] = static_cast<FLOAT>(p[1]) / 255.0f;
    triples[3 * i + 2] = static_cast<FLOAT>(p[0]) / 255.0f;
  }
  const ColorAdjValues& v = s.values;
  const INT nMode = s.nMode == 3 ? kCurvesHls : kCurvesRgb;
  // This has to precede the flags and setters below, since it clears the flags and puts every
  // curve back to neutral.
  if (!PrepareCurves(triples.data(), count, nMode)) return;
  if (nMode == kCurvesHls) {
    if (s.nHue == 0) {
      m_dwCurveFlags |= kFlagRotation;
      SetHueRotation(v.nHueRotation);
    } else if (s.nHue >= 1 && s.nHue <= 6) {
      // The shift relies on the six hue flags being consecutive bits in the order of the hue
      // numbers, starting with kFlagHueRed.
      m_dwCurveFlags |= kFlagHueRed << (s.nHue - 1);
      SetHueShift(s.nHue - 1, v.fHueShift[s.nHue - 1]);
    }
    // The flags are set without looking at the amounts. A setter that refuses its amount leaves
    // the neutral curve from PrepareCurves in place, so that component comes out unchanged.
    m_dwCurveFlags |= kFlagBrightness | kFlagContrast | kFlagSaturation;
    SetBrightness(v.fBrightness);
    SetContrast(v.fContrast);
    SetSaturation(v.fSaturation);
  } else {
    m_dwCurveFlags |= kFlagRed | kFlagGreen | kFlagBlue;
    // Channels are numbered 0, 2, 4, the places of red, green and blue among the six hues;
    // SetChannelLevel halves the number to index its midpoints.
    SetChannelLevel(v.fRed, 0);
    SetChannelLevel(v.fGreen, 2);
    SetChannelLevel(v.fBlue, 4);
  }
  ApplyCurves(triples.data(), count, nMode);
  for (size_t i = 0; i < count; ++i) {
    BYTE* p = pRun + i * step;
    p[2] = FloatToByte(triples[3 * i]);
    p[1] = FloatToByte(triples[3 * i + 1]);
    p[0] = FloatToByte(triples[3 * i + 2]);
  }
  FreeCurves();
}

// Applies contrast first and brightness second to each colour of the table. All three channels get
// the same treatment, so an entry with equal channels stays grey.
void CColorPreview::AdjustGreyTable(RGBQUAD* pTable, size_t count, INT nBrightness, INT nContrast) {
  if (!pTable) return;
  const INT b = std::clamp(nBrightness, -100, 100);
  const INT c = std::clamp(nContrast, -100, 100);
  if (b == 0 && c == 0) return;
  const FLOAT fc = static_cast<FLOAT>(c);
  // The gain is 1 at c = 0, 2 at c = 100 and 0.5 at c = -100. At 100, lo is 63.75 and hi 191.25:
  // values outside go to 0 or 255, and 100 becomes (100 - 63.75) x 2 = 72.
  const FLOAT k = 0.000025f * fc * fc + 0.0075f * fc + 1.0f;
  const FLOAT lo = 255.0f * (1.0f - 1.0f / k) * 0.5f;
  const FLOAT hi = 255.0f - lo;
  auto channel = [&](BYTE* p) {
    INT v = *p;
    if (c > 0) {
      const FLOAT f = static_cast<FLOAT>(v);
      v = f < lo ? 0 : (f > hi ? 255 : static_cast<INT>((f - lo) * k));
    } else if (c < 0) {
      // Lower contrast squeezes the range around its middle: at c = -100 the offset is 63.75, so 0
      // becomes 63 and 255 becomes 191.
      v = static_cast<INT>(static_cast<FLOAT>(v) * k + 255.0f * (1.0f - k) * 0.5f);
    }
    v = std::clamp(v, 0, 255);
    // Full brightness moves a value by a quarter of the range, 63.75: with b = 100, 100 becomes
    // 164. The second clamp catches values pushed past either end.
    if (b != 0) v = std::clamp(static_cast<INT>(static_cast<FLOAT>(v) + static_cast<FLOAT>(b) * 2.55f * 0.25f + 0.5f), 0, 255);
    *p = ClampByte(v);
  };
  for (size_t i = 0; i < count; ++i) {
    channel(&pTable[i].rgbRed);
    channel(&pTable[i].rgbGreen);
    channel(&pTable[i].rgbBlue);
  }
}

void CColorPreview::AdjustGrayscale(HDC hMem) { AdjustGreyOfDc(hMem, m_sMonoBrightness, m_sMonoContrast); }

void CColorPreview::AdjustGreyOfDc(HDC hMem, SHORT sBrightness, SHORT sContrast) {
  if (!hMem || (sBrightness == 0 && sContrast == 0)) return;
  RGBQUAD table[256] = {};
  const UINT n = GetDIBColorTable(hMem, 0, 256, table);
  // GDI returns 0 when the bitmap in the DC has no colour table, as with 24-bit pictures; such a
  // picture keeps its greys.
  if (n == 0) return;
  AdjustGreyTable(table, 256, sBrightness, sContrast);
  SetDIBColorTable(hMem, 0, 256, table);
}

// ---- The curve engine ------------------------------------------------------------------------

bool CColorPreview::PrepareCurves(const FLOAT* pInput, size_t count, INT nMode) {
  // Puts all amounts, midpoints, curves and flags back to neutral, so nothing from an earlier
  // batch carries over, then stores the input. On failure both buffers are left empty, which makes
  // ApplyCurves return without writing.
  m_curveValues = ColorAdjValues{};
  m_fHueRotation = 0.0f;
  m_fBrightnessMid = 0.5f;
  m_fContrastPoint = 0.25f;
  m_fSaturationMid = 0.5f;
  m_afChannelMid[0] = m_afChannelMid[1] = m_afChannelMid[2] = 0.5f;
  const FLOAT identity[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  std::copy(identity, identity + 5, m_afLightness);
  for (INT i = 0; i < kHueMapSamples; ++i) m_afHueMap[i] = -1.0f + 0.2f * static_cast<FLOAT>(i);
  m_dwCurveFlags = 0;
  FreeCurves();
  if (!pInput && count) return false;
  try {
    m_source.assign(pInput, pInput + count * 3);
  } catch (const std::bad_alloc&) {
    FreeCurves();
    return false;
  }
  if (nMode == kCurvesHls)
    for (size_t i = 0; i < count; ++i) RgbToHls(&m_source[3 * i]);
  try {
    // The working copy starts equal to the source. ApplyCurves overwrites just the components
    // whose flag is set, and the others pass through from here.
    m_working = m_source;
  } catch (const std::bad_alloc&) {
    FreeCurves();
    return false;
  }
  return true;
}

void CColorPreview::FreeCurves() {
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<FLOAT>().swap(m_source);
  std::vector<FLOAT>().swap(m_working);
}

INT CColorPreview::SetHueRotation(INT nDegrees) {
  if (nDegrees < -180 || nDegrees > 180) return -1;
  m_curveValues.nHueRotation = nDegrees;
  // The factor is 1/60, from degrees to sixths of the circle: 90 degrees is 1.5. The limit of 180
  // keeps the result within -3..3, which WrapSextant can bring back in a single step.
  m_fHueRotation = static_cast<FLOAT>(nDegrees) * 0.016666668f;
  return 0;
}

INT CColorPreview::SetHueShift(INT nHue, FLOAT fAmount) {
  if (nHue < 0 || nHue > 5 || !InAmountRange(fAmount)) return -1;
  m_curveValues.fHueShift[nHue] = fAmount;
  BuildHueMap(nHue);
  return 0;
}

INT CColorPreview::SetBrightness(FLOAT fAmount) {
  if (!InAmountRange(fAmount)) return -1;
  m_curveValues.fBrightness = fAmount;
  // For an amount of 4 the position is 7 and the midpoint 0.60. The curve is rebuilt from both the
  // brightness and the contrast member, so the two setters can be called in either order.
  m_fBrightnessMid = Interpolate(Tables().rising, fAmount);
  BuildLightnessCurve();
  return 0;
}

INT CColorPreview::SetContrast(FLOAT fAmount) {
  if (!InAmountRange(fAmount)) return -1;
  m_curveValues.fContrast = fAmount;
  // A larger amount gives a lower point: 5 lies halfway between the entries 0.19 and 0.16, so
  // 0.175.
  m_fContrastPoint = Interpolate(Tables().contrast, fAmount);
  BuildLightnessCurve();
  return 0;
}

INT CColorPreview::SetSaturation(FLOAT fAmount) {
  if (!InAmountRange(fAmount)) return -1;
  m_curveValues.fSaturation = fAmount;
  m_fSaturationMid = Interpolate(Tables().rising, fAmount);
  return 0;
}

INT CColorPreview::SetChannelLevel(FLOAT fAmount, INT nChannel) {
  if (!InAmountRange(fAmount) || (nChannel != 0 && nChannel != 2 && nChannel != 4)) return -1;
  FLOAT* pValue = nChannel == 0 ? &m_curveValues.fRed : (nChannel == 2 ? &m_curveValues.fGreen : &m_curveValues.fBlue);
  *pValue = fAmount;
  m_afChannelMid[nChannel / 2] = Interpolate(Tables().rising, fAmount);
  return 0;
}

FLOAT CColorPreview::ChannelMidpoint(INT nChannel) const {
  return (nChannel == 0 || nChannel == 2 || nChannel == 4) ? m_afChannelMid[nChannel / 2] : 0.5f;
}

// Rebuilds the map around hue k, whose own sample is at index c = 5(k + 1). An amount of 10 moves
// a hue by a full sixth. P, D and N are the shifted positions of the previous hue, this hue and
// the next one, in samples.
void CColorPreview::BuildHueMap(INT k) {
  if (k < 0 || k > 5) return;
  const FLOAT* v = m_curveValues.fHueShift;
  auto hueAt = [](FLOAT x) { return -1.0f + 0.2f * x; };
  const FLOAT fk = static_cast<FLOAT>(k);
  const FLOAT P = 5.0f * (fk + v[(k + 5) % 6] / 10.0f);
  const FLOAT D = 5.0f * (fk + 1.0f + v[k] / 10.0f);
  const FLOAT N = 5.0f * (fk + 2.0f + v[(k + 1) % 6] / 10.0f);
  const INT c = 5 * (k + 1);
  m_afHueMap[c] = hueAt(D);
  // Spreads the shift evenly towards both neighbours; the samples at c - 5 and c + 5 belong to
  // them and are not written. With green (k = 2) at 5 and its neighbours at 0, D is 17.5: index 15
  // holds 2.5, index 14 holds 2.2 and index 16 holds 2.6.
  for (INT i = 1; i <= 4; ++i) {
    const FLOAT fi = static_cast<FLOAT>(i);
    m_afHueMap[c - i] = hueAt(D - (D - P) * fi / 5.0f);
    m_afHueMap[c + i] = hueAt(D + (N - D) * fi / 5.0f);
  }
  // Red lies at both ends of the circle. The samples for hues -1 to 0.8 are copied to those for 5
  // to 6.8, one turn higher, so that hues just below 6 follow red's shift too.
  if (k == 0)
    for (INT i = 0; i < 10; ++i) m_afHueMap[30 + i] = m_afHueMap[i] + 6.0f;
  // The same in the other direction: magenta's samples from hue 5 upwards are repeated one turn
  // lower at the start of the map.
  if (k == 5)
    for (INT i = 0; i < 5; ++i) m_afHueMap[i] = m_afHueMap[30 + i] - 6.0f;
}

// Two straight lines through (0, 0), (0.5, m) and (1, 1), so black and white stay fixed. With m =
// 0.6, 0.25 becomes 0.3 and 0.75 becomes 0.8; m = 0.5 changes nothing.
FLOAT CColorPreview::Bend(FLOAT m, FLOAT x) {
  return x < 0.5f ? 2.0f * m * x : 2.0f * (1.0f - m) * (x - 0.5f) + m;
}

// Contrast moves the two quarter points in opposite directions, then brightness bends the result.
// With a contrast point of 0.175 and a midpoint of 0.6, the inner samples go from 0.175, 0.5,
// 0.825 to 0.21, 0.6, 0.86.
void CColorPreview::BuildLightnessCurve() {
  const FLOAT identity[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  std::copy(identity, identity + 5, m_afLightness);
  if (m_fContrastPoint != 0.25f) {
    m_afLightness[1] = m_fContrastPoint;
    m_afLightness[3] = 1.0f - m_fContrastPoint;
  }
  if (m_fBrightnessMid != 0.5f)
    for (INT i = 1; i <= 3; ++i) m_afLightness[i] = Bend(m_fBrightnessMid, m_afLightness[i]);
}

FLOAT CColorPreview::EvalHueMap(FLOAT h) const {
  // The inverse of the sample spacing: hue 2.1 gives x = 15.5, the mean of samples 15 and 16. The
  // negated test below also sends a NaN to index 0.
  FLOAT x = (h + 1.0f) * 5.0f;
  if (!(x >= 0.0f)) x = 0.0f;
  if (x > static_cast<FLOAT>(kHueMapSamples - 1)) x = static_cast<FLOAT>(kHueMapSamples - 1);
  const INT i = static_cast<INT>(x);
  const FLOAT f = x - static_cast<FLOAT>(i);
  FLOAT value = (f == 0.0f || i + 1 >= kHueMapSamples) ? m_afHueMap[i]
                                                       : (1.0f - f) * m_afHueMap[i] + f * m_afHueMap[i + 1];
  // The map holds values below 0 and above 6 near its ends, so the result is brought back into one
  // turn.
  return WrapSextant(value);
}

FLOAT CColorPreview::EvalLightness(FLOAT l) const {
  FLOAT x = l * 4.0f;
  if (!(x >= 0.0f)) x = 0.0f;
  if (x > 4.0f) x = 4.0f;
  const INT i = static_cast<INT>(x);
  const FLOAT f = x - static_cast<FLOAT>(i);
  if (f == 0.0f || i >= 4) return m_afLightness[i];
  return (1.0f - f) * m_afLightness[i] + f * m_afLightness[i + 1];
}

// Reads m_source, which PrepareCurves must have filled for at least count triples. Since that is a
// copy, pOutput may be the array given to PrepareCurves.
void CColorPreview::ApplyCurves(FLOAT* pOutput, size_t count, INT nMode) {
  if (!pOutput || m_source.size() < count * 3 || m_working.size() < count * 3) return;
  for (size_t i = 0; i < count; ++i) {
    const FLOAT* src = &m_source[3 * i];
    FLOAT* w = &m_working[3 * i];
    FLOAT* out = &pOutput[3 * i];
    if (nMode == kCurvesHls) {
      const FLOAT h = src[0];
      const INT t = std::clamp(static_cast<INT>(h), 0, 5);
      // A hue between two neighbours is affected by a shift of either one, so both flags are
      // tested. Hue 5.5 has t = 5 and looks at magenta and, through the modulo, at red.
      if (m_dwCurveFlags & ((kFlagHueRed << t) | (kFlagHueRed << ((t + 1) % 6)))) w[0] = EvalHueMap(h);
      // Rotation starts from the source hue and would replace a mapped one; RecolorOldEngine sets
      // one kind of flag or the other, not both.
      if (m_dwCurveFlags & kFlagRotation) w[0] = WrapSextant(h + m_fHueRotation);
      if (m_dwCurveFlags & (kFlagBrightness | kFlagContrast)) w[1] = EvalLightness(src[1]);
      // Bend keeps 0 at 0, so grey pixels stay grey however far saturation is raised.
      if (m_dwCurveFlags & kFlagSaturation) w[2] = Bend(m_fSaturationMid, src[2]);
      out[0] = w[0];
      out[1] = w[1];
      out[2] = w[2];
      HlsToRgb(out);
    } else {
      if (m_dwCurveFlags & kFlagRed) w[0] = Bend(m_afChannelMid[0], src[0]);
      if (m_dwCurveFlags & kFlagGreen) w[1] = Bend(m_afChannelMid[1], src[1]);
      if (m_dwCurveFlags & kFlagBlue) w[2] = Bend(m_afChannelMid[2], src[2]);
      out[0] = w[0];
      out[1] = w[1];
      out[2] = w[2];
    }
  }
}

// Converts in place to hue (0..6), lightness and saturation, in that order. For r = 1, g = 0.5, b
// = 0 the result is 0.5, 0.5, 1.
void CColorPreview::RgbToHls(FLOAT* t) {
  if (!t) return;
  const FLOAT r = t[0], g = t[1], b = t[2];
  const FLOAT mx = std::max({r, g, b});
  const FLOAT mn = std::min({r, g, b});
  // Nearly equal channels count as grey, which avoids dividing by a difference of zero. The limit
  // is below one byte step (1/255 is about 0.0039), so channels that differ by one step still get
  // a hue.
  if (mx - mn <= 0.001f) {
    t[0] = 0.0f;
    t[1] = mx;
    t[2] = 0.0f;
    return;
  }
  const FLOAT d = mx - mn;
  const FLOAT l = (mx + mn) / 2.0f;
  const FLOAT s = l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
  FLOAT h;
  if (r == mx) {
    h = (g - b) / d;
    // With red largest and blue above green the quotient is negative; adding a turn moves, for
    // example, -0.5 to 5.5.
    if (h < 0.0f) h += 6.0f;
  } else if (g == mx) {
    h = 2.0f + (b - r) / d;
  } else {
    h = 4.0f + (r - g) / d;
  }
  t[0] = h;
  t[1] = l;
  t[2] = s;
}

void CColorPreview::HlsToRgb(FLOAT* t) {
  if (!t) return;
  FLOAT h = t[0];
  const FLOAT l = t[1], s = t[2];
  if (s == 0.0f) {
    t[0] = t[1] = t[2] = l;
    return;
  }
  // hi and lo are the largest and smallest channel, at equal distance from l. The two forms match
  // those of the saturation in RgbToHls, so both functions have to change together.
  const FLOAT hi = l > 0.5f ? l + (1.0f - l) * s : l * (1.0f + s);
  const FLOAT lo = l > 0.5f ? l - (1.0f - l) * s : l * (1.0f - s);
  const FLOAT d = hi - lo;
  if (!(h >= 0.0f) || h >= 6.0f) h = WrapSextant(std::isfinite(h) ? h : 0.0f);
  FLOAT r, g, b;
  // In each sixth one channel is at hi, one at lo and the third runs between them. Hue 0.5 with hi
  // = 1 and lo = 0 gives red 1, green 0.5, blue 0.
  switch (std::clamp(static_cast<INT>(h), 0, 5)) {
    case 0: r = hi; g = lo + d * h; b = lo; break;
    case 1: r = lo - d * (h - 2.0f); g = hi; b = lo; break;
    case 2: r = lo; g = hi; b = lo + d * (h - 2.0f); break;
    case 3: r = lo; g = lo - d * (h - 4.0f); b = hi; break;
    case 4: r = lo + d * (h - 4.0f); g = lo; b = hi; break;
    default: r = hi; g = lo; b = lo - d * (h - 6.0f); break;
  }
  t[0] = r;
  t[1] = g;
  t[2] = b;
}
