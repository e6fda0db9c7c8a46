// The rules of the tab text in the index-tab pictures.
#include "indextab/tab_text_layout.h"

#include <algorithm>
#include <cmath>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"

namespace zv::indextab {

namespace {

constexpr BYTE kLanguageShortFont = 0x0B;
constexpr BYTE kLanguageSmoothedSizes = 0x12;
constexpr SHORT kMaxFontPoints = 72;
constexpr DWORD kSetupOptionColourLock = 1u << 10;  // PRINTER_SETUP +8
constexpr WORD kColourModeGrey = 2;
constexpr WORD kColourModeGreyWhenFlagged = 3;
constexpr WORD kColourFlagGrey = 1u << 6;  // pdMain +428

// The zoomed pixel height of a size, rounded half away from zero.
LONG ZoomedHeight(SHORT nPoints, INT nDpi, float fZoom) {
  const INT p = nPoints * nDpi / 72;
  const float h = static_cast<float>(p) * fZoom;
  if (!std::isfinite(h)) return 0;
  return static_cast<LONG>(std::lround(std::clamp(h, -100000.0f, 100000.0f)));
}

// Where a box of extent e starts in a span of s from a by the alignment.
INT AlignStart(INT a, INT s, INT e, SHORT nAlign) {
  switch (nAlign) {
    case 2: return a + (s - e) / 2;
    case 3: return a + (s - e);
    default: return a;
  }
}

}  // namespace

LONG TabTextEscapement(SHORT nDirection, bool bRotate, bool bLandscape) {
  INT angle = 0;
  switch (nDirection) {
    case 2:
    case 3: angle = bRotate ? 180 : 0; break;
    case 4: angle = bRotate && bLandscape ? 270 : 90; break;
    default: angle = bRotate && bLandscape ? 90 : 270; break;
  }
  return angle * 10;
}

LONG TabFontHeight(SHORT nPoints, INT nDpi, float fZoom, BYTE bLanguage) {
  // The settings allow 1 to 72 points; a size from elsewhere is held to them
  // so that no picture asks for a font of thousands of pixels.
  const SHORT nSize = std::clamp<SHORT>(nPoints, 1, kMaxFontPoints);
  LONG lfHeight = -ZoomedHeight(nSize, nDpi, fZoom);
  if (bLanguage == kLanguageShortFont) return lfHeight * 5 / 6;
  if (bLanguage != kLanguageSmoothedSizes) return lfHeight;
  LONG table[kMaxFontPoints + 1] = {};
  for (SHORT s = 1; s <= kMaxFontPoints; ++s) {
    table[s] = -ZoomedHeight(s, nDpi, fZoom);
    if (std::labs(table[s]) < 2) table[s] = -2;
  }
  for (SHORT s = 2; s <= kMaxFontPoints; ++s)
    if (std::labs(table[s] - table[s - 1]) <= 1) table[s] = table[s - 1];
  return table[nSize];
}

bool CanPrintColourText(const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup, const PDMAIN* pMain) {
  const ModelHeader header(pHeader);
  if (header.Present() && !header.IsColorDevice()) return false;
  if (pSetup && (pSetup->sAdminFlags.dwFlags & kAdminFlagColorLock) && pMain && pMain->bColorLockReleased == 0)
    return false;
  if (header.Present() && header.HonoursColourLockOption() && pSetup &&
      (pSetup->dwOptionFlags & kSetupOptionColourLock))
    return false;
  if (pMain) {
    const WORD mode = pMain->Color.wColorMode & 7;
    if (mode == kColourModeGrey) return false;
    if (mode == kColourModeGreyWhenFlagged && (pMain->Color.wFlags & kColourFlagGrey)) return false;
  }
  return true;
}

void KeepMiddleLineRoom(TextBox (&box)[3], const bool (&bHasPoints)[3]) {
  if (!bHasPoints[0] || bHasPoints[1] || !bHasPoints[2]) return;
  box[1] = box[0].Height() > box[2].Height() ? box[0] : box[2];
}

void PlaceTabText(const TabTextPlacement& in, POINT (&origin)[3]) {
  const RECT& rc = in.rcText;
  const INT Wt = rc.right - rc.left, Ht = rc.bottom - rc.top;
  const TextBox* box = in.box;
  const INT gaps = (in.nLines - 1) * in.nGap;
  if (in.nDirection == 3) {
    const INT T = box[0].Height() + box[1].Height() + box[2].Height() + gaps;
    INT edge = 0;
    if (!in.bRotate) {
      edge = AlignStart(rc.top, Ht, T, in.nAlign);
    } else {
      // The lines stack upward from the block's bottom.
      switch (in.nAlign) {
        case 2: edge = rc.bottom - (Ht - T) / 2; break;
        case 3: edge = rc.bottom; break;
        default: edge = rc.bottom - (Ht - T); break;
      }
    }
    for (int i = 0; i < 3; ++i) {
      origin[i].x = rc.left + (Wt - box[i].Width()) / 2 - box[i].l;
      if (!in.bRotate) {
        origin[i].y = edge - box[i].t;
        edge += box[i].Height() + in.nGap;
      } else {
        origin[i].y = edge - box[i].b;
        edge -= box[i].Height() + in.nGap;
      }
    }
  } else {
    const INT TW = box[0].Width() + box[1].Width() + box[2].Width() + gaps;
    bool bRightToLeft = false;
    switch (in.nDirection) {
      case 2: bRightToLeft = in.bRotate; break;
      case 4: bRightToLeft = in.bRotate && in.bLandscape; break;
      default: bRightToLeft = !(in.bRotate && in.bLandscape); break;
    }
    INT edge = rc.left + (Wt - TW) / 2 + (bRightToLeft ? TW : 0);
    for (int i = 0; i < 3; ++i) {
      origin[i].y = AlignStart(rc.top, Ht, box[i].Height(), in.nAlign) - box[i].t;
      if (bRightToLeft) {
        origin[i].x = edge - box[i].r;
        edge -= box[i].Width() + in.nGap;
      } else {
        origin[i].x = edge - box[i].l;
        edge += box[i].Width() + in.nGap;
      }
    }
  }
  for (POINT& pt : origin) pt.x += in.nOffset;
}

}  // namespace zv::indextab
