// The index-tab pictures (uifeat/tab_preview.h).
#include "uifeat/tab_preview.h"

#include <iterator>
#include <vector>

#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/preview_clip.h"
#include "indextab/tab_preview_geometry.h"
#include "indextab/tab_text_layout.h"
#include "platform/winuser_metrics.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"

namespace {

// Renders the index-tab pictures off screen and copies them to the place of their control in the
// owner window. Draw takes the size from the control, RenderPicture paints a tab sheet or a tab
// stack by control id, and the bitmap stays in m_hPicture until the next render or the destructor.
// A sheet goes through a fixed order: font, outline, text layout, clip, text, then a turn of the
// finished picture. Text is measured by recording it as a GDI path in a memory DC and taking the
// box of its points. The rotate flag in pdMain steers the font angle, the layout and the turn
// alike.
constexpr DWORD kRotateFlag = 1u << 2;  // pdMain +16
constexpr UINT kStrSampleText = 1911;
constexpr INT kSampleChars = 255;
constexpr WORD kMediaSizeSection = 3;
constexpr WORD kTabPaperLetter = 1;
constexpr WORD kTabPaperA4 = 9;
constexpr SHORT kStackedDirection = 2;
// A path of one line has at most this many points measured; longer ones are
// measured by their first points (a line holds at most 260 characters).
constexpr int kMaxPathPoints = 1 << 20;
constexpr COLORREF kSheetGrey = RGB(245, 245, 245);
// Pictures are never larger than this in either direction.
constexpr INT kMaxPicture = 4096;

// A closed path through the points, filled with the colour and stroked
// with a black pen of one pixel.
void FillOutline(HDC hdc, const POINT* pts, INT n, COLORREF fill) {
  HBRUSH hBrush = CreateSolidBrush(fill);
  HPEN hPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  // StrokeAndFillPath works with the pen and brush that are selected when it is called, so both go
  // into the DC before the path is drawn.
  HGDIOBJ hOldBrush = SelectObject(hdc, hBrush);
  HGDIOBJ hOldPen = SelectObject(hdc, hPen);
  BeginPath(hdc);
  MoveToEx(hdc, pts[0].x, pts[0].y, nullptr);
  // The count n includes the starting point that MoveToEx has set, so n - 1 points remain; n must
  // be at least 1.
  PolylineTo(hdc, pts + 1, static_cast<DWORD>(n - 1));
  CloseFigure(hdc);
  EndPath(hdc);
  StrokeAndFillPath(hdc);
  // The old pen and brush go back first, because a GDI object must not be deleted while it is
  // selected into a DC.
  SelectObject(hdc, hOldPen);
  SelectObject(hdc, hOldBrush);
  DeleteObject(hPen);
  DeleteObject(hBrush);
}

void Fill(HDC hdc, INT cx, INT cy, COLORREF colour) {
  // FillRect leaves out the right and bottom edge, so this rectangle covers exactly cx x cy
  // pixels.
  const RECT rc{0, 0, cx, cy};
  HBRUSH hBrush = CreateSolidBrush(colour);
  FillRect(hdc, &rc, hBrush);
  DeleteObject(hBrush);
}

// The length of a line of at most kTabTextChars characters (a line from a
// DEVMODE may lack its terminator).
INT LineLength(const WCHAR* p) {
  INT n = 0;
  while (n < kTabTextChars && p[n]) ++n;
  return n;
}

// The box of the closed path of hdc; false when it has no points.
bool PathBox(HDC hdc, zv::indextab::TextBox* pBox) {
  // With a size of 0 GetPath stores nothing and returns the number of points. It returns -1 on
  // failure, for instance while the path is still open, and the test below takes that as no
  // points.
  const int n = GetPath(hdc, nullptr, nullptr, 0);
  if (n <= 0 || n > kMaxPathPoints) return false;
  std::vector<POINT> pts(static_cast<size_t>(n));
  std::vector<BYTE> types(static_cast<size_t>(n));
  const int got = GetPath(hdc, pts.data(), types.data(), n);
  if (got <= 0) return false;
  // The box starts on the first point rather than on zero, so a path that lies wholly to one side
  // of the origin does not get the origin into its box.
  zv::indextab::TextBox box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  // Control points of curves count as points here. DrawStackedLine flattens its path before
  // measuring, LayoutTabText does not, so its boxes can reach a little beyond the curves.
  for (int i = 1; i < got; ++i) {
    box.l = std::min<INT>(box.l, pts[static_cast<size_t>(i)].x);
    box.r = std::max<INT>(box.r, pts[static_cast<size_t>(i)].x);
    box.t = std::min<INT>(box.t, pts[static_cast<size_t>(i)].y);
    box.b = std::max<INT>(box.b, pts[static_cast<size_t>(i)].y);
  }
  *pBox = box;
  return true;
}

// The LOGFONTA of the tab font as the wide form the platform makes fonts of
// (the face name in the ANSI code page).
HFONT CreateFontFromAnsi(const LOGFONTA& lfa) {
  LOGFONTW lf{};
  lf.lfHeight = lfa.lfHeight;
  lf.lfWidth = lfa.lfWidth;
  lf.lfEscapement = lfa.lfEscapement;
  lf.lfOrientation = lfa.lfOrientation;
  lf.lfWeight = lfa.lfWeight;
  lf.lfItalic = lfa.lfItalic;
  lf.lfUnderline = lfa.lfUnderline;
  lf.lfStrikeOut = lfa.lfStrikeOut;
  lf.lfCharSet = lfa.lfCharSet;
  lf.lfOutPrecision = lfa.lfOutPrecision;
  lf.lfClipPrecision = lfa.lfClipPrecision;
  lf.lfQuality = lfa.lfQuality;
  lf.lfPitchAndFamily = lfa.lfPitchAndFamily;
  // The buffer is zeroed and at most LF_FACESIZE - 1 = 31 characters are copied, so the name
  // handed to the conversion is terminated even if the source is not.
  CHAR szFace[LF_FACESIZE] = {};
  for (int i = 0; i < LF_FACESIZE - 1 && lfa.lfFaceName[i]; ++i) szFace[i] = lfa.lfFaceName[i];
  // When the conversion fails the name is left empty, and the font mapper then picks a face by the
  // other fields.
  if (MultiByteToWideChar(CP_ACP, 0, szFace, -1, lf.lfFaceName, LF_FACESIZE) <= 0) lf.lfFaceName[0] = 0;
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return CreateFontIndirectW(&lf);
}

}  // namespace

// The pointers are kept and not owned: the destructor deletes the picture and nothing else. What
// they point to must outlive this object.
CDrawDynamicPreview::CDrawDynamicPreview(HWND hOwner, PDMAIN* pMain, CApiPrinterData* pPrinterData,
                                         DEVMODEW* pDevMode)
    : m_hOwner(hOwner), m_pMain(pMain), m_pPrinterData(pPrinterData), m_pDevMode(pDevMode), m_bThai(GetACP() == 874) {}

// The bitmap can be deleted here because Draw takes it out of its memory DC before it returns.
CDrawDynamicPreview::~CDrawDynamicPreview() {
  if (m_hPicture) DeleteObject(m_hPicture);
}

// The DC must have its origin at the owner's client area, since the picture is copied to the
// control's position within the owner. Without a DC or a control, or with a side outside 1 to 4096
// pixels, nothing is drawn and the last picture is kept.
void CDrawDynamicPreview::Draw(HDC hPaintDC, INT nCtrlId, const TabEntry* pEntry, const TabSettings* pSettings) {
  HWND hCtrl = m_hOwner ? GetDlgItem(m_hOwner, nCtrlId) : nullptr;
  if (!hPaintDC || !hCtrl) return;
  RECT rc{};
  GetWindowRect(hCtrl, &rc);
  const INT cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  if (cx <= 0 || cy <= 0 || cx > kMaxPicture || cy > kMaxPicture) return;
  HDC hMemDC = CreateCompatibleDC(nullptr);
  if (!hMemDC) return;
  RenderPicture(hMemDC, hPaintDC, cx, cy, nCtrlId, pEntry, pSettings);
  POINT pt{rc.left, rc.top};
  // GetWindowRect gave screen coordinates, while the copy needs client coordinates of the owner.
  ScreenToClient(m_hOwner, &pt);
  if (m_hPicture) BitBlt(hPaintDC, pt.x, pt.y, cx, cy, hMemDC, 0, 0, SRCCOPY);
  // The DC's former bitmap goes back before the DC is deleted, which frees m_hPicture for deletion
  // later. The saved handle belongs to this DC alone and is cleared with it.
  if (m_hPrevious) SelectObject(hMemDC, m_hPrevious);
  m_hPrevious = nullptr;
  DeleteDC(hMemDC);
}

void CDrawDynamicPreview::RenderPicture(HDC hMemDC, HDC hPaintDC, INT cx, INT cy, INT nCtrlId,
                                        const TabEntry* pEntry, const TabSettings* pSettings) {
  if (m_hPicture) DeleteObject(m_hPicture);
  // The bitmap is made compatible with the paint DC and not with the memory DC: a fresh memory DC
  // holds a monochrome bitmap, and a bitmap made to match it would be monochrome too.
  m_hPicture = CreateCompatibleBitmap(hPaintDC, cx, cy);
  if (!m_hPicture) return;
  m_hPrevious = SelectObject(hMemDC, m_hPicture);
  // A new bitmap has undefined content. This white is also what remains when the control id is
  // unknown or the tab has no valid size.
  Fill(hMemDC, cx, cy, RGB(255, 255, 255));
  const RECT rcControl{0, 0, cx, cy};
  switch (nCtrlId) {
    case kIndexTabSheet:
    case kCustomMediaSheet:
    case kTabTextSheet:
      PaintTabSheet(hMemDC, rcControl, pEntry, pSettings);
      // PaintTabSheet leaves its text clip set on this DC. The turn redraws the picture from edge
      // to edge, so the clip has to be lifted first.
      zv::ui::SetClipRect(hMemDC, nullptr);
      OrientPicture(hMemDC, cx, cy);
      zv::ui::SetClipRect(hMemDC, nullptr);
      return;
    // The stack picture is not turned: neither the orientation nor the rotate flag has a part in
    // it.
    case kCustomMediaStack:
      PaintTabStack(hMemDC, pSettings, rcControl);
      return;
    default:
      return;
  }
}

// Sheet and tab form one closed outline. The sheet runs from the control's left edge to the tab's
// left edge over the full height, and the tab juts out to the right between rcTab.top and
// rcTab.bottom.
void CDrawDynamicPreview::DrawSheetOutline(HDC hdc, const RECT& rcControl, const RECT& rcTab) {
  const INT H = rcControl.bottom;
  const POINT pts[] = {{0, 0},
                       {rcTab.left, 0},
                       {rcTab.left, rcTab.top},
                       {rcTab.right, rcTab.top},
                       {rcTab.right, rcTab.bottom},
                       {rcTab.left, rcTab.bottom},
                       {rcTab.left, H},
                       {0, H},
                       {0, 0}};
  FillOutline(hdc, pts, static_cast<INT>(std::size(pts)), RGB(255, 255, 255));
}

// The sheet with its tab and the tab's three text lines, clipped to the
// printable part of the tab.
void CDrawDynamicPreview::PaintTabSheet(HDC hdc, const RECT& rcControl, const TabEntry* pEntry,
                                        const TabSettings* pSettings) {
  if (!pSettings) return;
  // The lines are the member array itself, so text and origins remain after painting; they are
  // reset first so that nothing of an earlier entry shows.
  PreviewTextLine (&lines)[3] = m_lines;
  for (PreviewTextLine& line : lines) line = PreviewTextLine{};
  m_rcLastClip = RECT{};
  bool bAllEmpty = true;
  if (pEntry) {
    for (int i = 0; i < 3; ++i) {
      const INT n = LineLength(pEntry->szLine[i]);
      std::copy(pEntry->szLine[i], pEntry->szLine[i] + n, lines[i].szText);
      if (n > 0) bAllEmpty = false;
    }
  }
  // The sample text takes the first line when there is no entry, when its three lines are empty,
  // or when bNoTabText is set. Without printer data that line stays empty.
  if (bAllEmpty || pSettings->bNoTabText) {
    for (WCHAR& c : lines[0].szText) c = 0;
    if (m_pPrinterData) m_pPrinterData->GetString(kStrSampleText, lines[0].szText, kSampleChars + 1, nullptr, 0);
    lines[0].szText[kSampleChars] = 0;
  }
  const zv::indextab::TabSize size = zv::indextab::GetTabSize(*pSettings);
  if (!size.bValid) return;
  const INT nDpi = GetDeviceCaps(hdc, LOGPIXELSY);
  const float fZoom = zv::indextab::GetZoom(size, nDpi);
  // Written as a negation so that a NaN zoom leaves here as well; a test for fZoom <= 0 would let
  // it pass.
  if (!(fZoom > 0)) return;
  // Besides making the font, this call sets the text colour of hdc, which the text output below
  // relies on.
  HFONT hTabFont = CreateTabFont(hdc, *pSettings, fZoom);
  HGDIOBJ hOldFont = hTabFont ? SelectObject(hdc, hTabFont) : nullptr;
  const RECT rcTab = zv::indextab::GetTabRect(size, fZoom, nDpi, rcControl.right, rcControl.bottom);
  Fill(hdc, rcControl.right, rcControl.bottom, kSheetGrey);
  DrawSheetOutline(hdc, rcControl, rcTab);
  if (hTabFont) {
    // The text area is the tab shifted right by 0.6 mm. GetTextClipRect takes the same 0.6 mm off
    // again at the right, so the clip ends at the media margin measured from the tab's true right
    // edge.
    const INT s = zv::indextab::MmToPixels(0.6f * fZoom, nDpi);
    const RECT rcText{rcTab.left + s, rcTab.top, rcTab.right + s, rcTab.bottom};
    LayoutTabText(hdc, hTabFont, rcText, pEntry, *pSettings, lines, fZoom);
    m_rcLastClip = GetTextClipRect(hdc, *pSettings, fZoom, rcText);
    zv::ui::SetClipRect(hdc, &m_rcLastClip);
    SetBkMode(hdc, TRANSPARENT);
    if (pSettings->sDirection == kStackedDirection) {
      HFONT hUpright = CreateUprightFont(hdc, *pSettings, fZoom);
      // Mode 1 stacks the characters downwards, mode 2 upwards. LayoutTabText measures with the
      // same choice, so the origins fit what is drawn here.
      const StackedFontPair fonts{hTabFont, hUpright, IsRotated() ? 2 : 1};
      for (const PreviewTextLine& line : lines)
        DrawStackedLine(hdc, fonts, line.x, line.y, line.szText, LineLength(line.szText));
      if (hUpright) DeleteObject(hUpright);
    } else {
      for (const PreviewTextLine& line : lines) TextOutW(hdc, line.x, line.y, line.szText, LineLength(line.szText));
    }
    SetBkMode(hdc, OPAQUE);
    // The tab font is selected out before it is deleted; the upright font was never selected into
    // hdc.
    SelectObject(hdc, hOldFont);
    DeleteObject(hTabFont);
  }
}

bool CDrawDynamicPreview::IsRotated() const { return m_pMain && (m_pMain->dwFlags & kRotateFlag) != 0; }

// A missing DEVMODE counts as portrait and an orientation other than 1 as landscape; OrientPicture
// draws the line at the same place.
bool CDrawDynamicPreview::IsLandscape() const { return m_pDevMode && m_pDevMode->dmOrientation != 1; }

// Face, style, size and colour come from the settings, width and character set from the system's
// menu font. The caller owns the returned font and must delete it.
HFONT CDrawDynamicPreview::CreateTabFont(HDC hdc, const TabSettings& settings, float fZoom) {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof(ncm);
  // If the metrics cannot be read they are zeroed, and a width of 0 lets the font mapper choose
  // the width that suits the height.
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) ncm = NONCLIENTMETRICSA{};
  LOGFONTA lf{};
  lf.lfWidth = ncm.lfMenuFont.lfWidth;
  // Both arrays bound the copy. The zeroed LOGFONTA supplies the terminator.
  for (int i = 0; i < LF_FACESIZE - 1 && i < static_cast<int>(sizeof(settings.szFaceName)) && settings.szFaceName[i];
       ++i)
    lf.lfFaceName[i] = settings.szFaceName[i];
  lf.lfItalic = (settings.lFontStyle & 2) ? 1 : 0;
  lf.lfWeight = (settings.lFontStyle & 4) ? FW_BOLD : FW_NORMAL;
  PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  const ModelDataRecord* pHeader = m_pPrinterData ? m_pPrinterData->GetMDRecord(1, 0) : nullptr;
  const bool bColour = zv::indextab::CanPrintColourText(pHeader, pSetup, m_pMain);
  // The second colour counts only if colour text can be printed and the choice is 8; otherwise
  // dwTextColor is used.
  SetTextColor(hdc, bColour && settings.sColorChoice == 8 ? settings.dwTextColor2 : settings.dwTextColor);
  lf.lfEscapement = zv::indextab::TabTextEscapement(settings.sDirection, IsRotated(), IsLandscape());
  // The glyphs turn with the text as the compatible graphics mode turns
  // them; the platform's text output turns them by the orientation only, so
  // it is given the same angle.
  lf.lfOrientation = lf.lfEscapement;
  WORD wLanguage = 0;
  if (pSetup && pSetup->bUserSetChange)
    wLanguage = static_cast<WORD>(pSetup->dwUserLangID);
  else if (m_pPrinterData)
    wLanguage = m_pPrinterData->GetLanguageId();
  // Only the low byte of the language id reaches the height rule: 0x0411 is passed as 0x11.
  lf.lfHeight = zv::indextab::TabFontHeight(settings.sFontSize, GetDeviceCaps(hdc, LOGPIXELSY), fZoom,
                                            static_cast<BYTE>(wLanguage & 0xFF));
  // Only TrueType fonts are admitted, because the measuring depends on glyph outlines; text in a
  // raster font adds no points to a path.
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfCharSet = m_bThai ? ncm.lfMenuFont.lfCharSet : static_cast<BYTE>(DEFAULT_CHARSET);
  return CreateFontFromAnsi(lf);
}

// The tab font made with the rotate flag cleared, the flag restored at once.
HFONT CDrawDynamicPreview::CreateUprightFont(HDC hdc, const TabSettings& settings, float fZoom) {
  // Without pdMain IsRotated is false, so the ordinary tab font is already the upright one.
  if (!m_pMain) return CreateTabFont(hdc, settings, fZoom);
  const DWORD dwFlags = m_pMain->dwFlags;
  // CreateTabFont reads the flag through IsRotated, so it is cleared in the shared block itself.
  // No return may be added before the flag is put back, or later layouts and turns would run
  // unrotated.
  m_pMain->dwFlags &= ~kRotateFlag;
  HFONT hFont = CreateTabFont(hdc, settings, fZoom);
  m_pMain->dwFlags = dwFlags;
  return hFont;
}

// Each line is recorded at (0, 0) of a memory DC, so its box is also its offset from the drawing
// origin. PlaceTabText turns the three boxes into origins, which are stored in lines; without a
// memory DC the lines keep their reset positions.
void CDrawDynamicPreview::LayoutTabText(HDC hdc, HFONT hTabFont, const RECT& rcText, const TabEntry* pEntry,
                                        const TabSettings& settings, PreviewTextLine (&lines)[3], float fZoom) {
  // Creating the upright font sets the text colour again: keep the DC's.
  const COLORREF colour = GetTextColor(hdc);
  HDC hMem = CreateCompatibleDC(hdc);
  if (!hMem) return;
  HGDIOBJ hOld = SelectObject(hMem, hTabFont);
  // In opaque mode the text's background box would become part of the path and the measured box
  // would grow to it.
  SetBkMode(hMem, TRANSPARENT);
  HFONT hUpright = CreateUprightFont(hMem, settings, fZoom);
  SetTextColor(hdc, colour);
  const StackedFontPair fonts{hTabFont, hUpright, IsRotated() ? 2 : 1};
  zv::indextab::TextBox box[3];
  bool bHasPoints[3] = {};
  for (int i = 0; i < 3; ++i) {
    BeginPath(hMem);
    const INT n = LineLength(lines[i].szText);
    if (settings.sDirection == kStackedDirection)
      DrawStackedLine(hMem, fonts, 0, 0, lines[i].szText, n);
    else
      TextOutW(hMem, 0, 0, lines[i].szText, n);
    EndPath(hMem);
    bHasPoints[i] = PathBox(hMem, &box[i]);
    // The path is dropped after measuring, so the next line starts from an empty one.
    AbortPath(hMem);
  }
  zv::indextab::KeepMiddleLineRoom(box, bHasPoints);
  SelectObject(hMem, hOld);
  DeleteDC(hMem);
  if (hUpright) DeleteObject(hUpright);
  const INT nDpi = GetDeviceCaps(hdc, LOGPIXELSY);
  zv::indextab::TabTextPlacement place;
  place.rcText = rcText;
  for (int i = 0; i < 3; ++i) place.box[i] = box[i];
  place.nLines = pEntry ? CTabPrint::CountLines(pEntry) : 0;
  // Line spacing and shift are millimetres on the real tab, so they are zoomed like the tab before
  // they become pixels.
  place.nGap = zv::indextab::MmToPixels(settings.fLineSpacing * fZoom, nDpi);
  place.nOffset = zv::indextab::MmToPixels(settings.fTextShift * fZoom, nDpi);
  place.nDirection = settings.sDirection;
  place.nAlign = settings.sAlignment;
  place.bRotate = IsRotated();
  place.bLandscape = IsLandscape();
  POINT origin[3] = {};
  zv::indextab::PlaceTabText(place, origin);
  for (int i = 0; i < 3; ++i) {
    lines[i].x = origin[i].x;
    lines[i].y = origin[i].y;
  }
}

// Draws the characters one above the other, each centred on xCentre by its own box. In mode 1
// yStart is the top of the first character and the cursor moves down; in mode 2 it is the bottom
// and the cursor moves up.
void CDrawDynamicPreview::DrawStackedLine(HDC hdc, const StackedFontPair& fonts, INT xCentre, INT yStart,
                                          const WCHAR* pText, INT nLength) {
  // Each character is measured in a DC of its own, because hdc may have a path open, as it does
  // when LayoutTabText calls.
  HDC hMem = CreateCompatibleDC(hdc);
  if (!hMem) return;
  HGDIOBJ hOld = SelectObject(hMem, fonts.hTabFont);
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  TEXTMETRICW tm{};
  GetTextMetricsW(hMem, &tm);
  // The space between characters is 16 percent of the font height, cut to whole pixels: a height
  // of 20 gives 320 / 100 = 3.
  const INT extra = tm.tmHeight * 16 / 100;
  INT cursor = yStart;
  for (INT i = 0; i < nLength; ++i) {
    const WCHAR c = pText[i];
    BeginPath(hMem);
    TextOutW(hMem, 0, 0, &c, 1);
    EndPath(hMem);
    FlattenPath(hMem);
    zv::indextab::TextBox box;
    const bool bPoints = PathBox(hMem, &box);
    AbortPath(hMem);
    if (!bPoints) {
      // A blank moves the cursor by the spacing alone. Other characters without points are passed
      // over and take no room.
      if (c == u' ' || c == u'\t' || c == u'\u3000') cursor += fonts.nMode == 2 ? -extra : extra;
      continue;
    }
    // The left edge of the box is taken off as well as half its width: with xCentre 50, box.l 2
    // and a width of 10 the text goes to 43, so the box starts at 45 and its middle is at 50.
    const INT drawX = xCentre - box.Width() / 2 - box.l;
    GLYPHMETRICS gm{};
    // The metrics are read with the upright font selected. The tab font must return right after,
    // since the next character's path is recorded with it.
    if (fonts.nMode == 2 && fonts.hUprightFont) SelectObject(hMem, fonts.hUprightFont);
    if (GetGlyphOutlineW(hMem, c, GGO_METRICS, &gm, 0, nullptr, &identity) == GDI_ERROR) gm = GLYPHMETRICS{};
    if (fonts.nMode == 2) SelectObject(hMem, fonts.hTabFont);
    // The rise above the baseline counts if it exceeds the box height, so a hyphen does not pull
    // its neighbour close: rise 9, height 2 and spacing 3 advance by 12.
    const INT advance = std::max<INT>(gm.gmptGlyphOrigin.y, box.Height()) + extra;
    if (fonts.nMode == 2) {
      // Subtracting box.b sets the bottom of the character on the cursor; the downward case
      // subtracts box.t to set its top there.
      TextOutW(hdc, drawX, cursor - box.b, &c, 1);
      cursor -= advance;
    } else {
      TextOutW(hdc, drawX, cursor - box.t, &c, 1);
      cursor += advance;
    }
  }
  SelectObject(hMem, hOld);
  DeleteDC(hMem);
}

// Cuts the media's right margin off the text area. Without printer data or a readable media record
// the result is an empty rectangle.
RECT CDrawDynamicPreview::GetTextClipRect(HDC hdc, const TabSettings& settings, float fZoom, const RECT& rcText) {
  RECT rc{};
  if (!m_pPrinterData) return rc;
  const bool bLetter = (settings.nStock == 1 && settings.sBase == 1) || settings.nStock == 2 || settings.nStock == 3;
  const WORD wCode = bLetter ? kTabPaperLetter : kTabPaperA4;
  const INT nCount = m_pPrinterData->GetMDRecordCount(kMediaSizeSection);
  const ModelDataRecord* pMedia = nullptr;
  for (INT i = 0; i < nCount && i <= 0xFFFF; ++i) {
    const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(kMediaSizeSection, static_cast<WORD>(i));
    if (!pRecord) continue;
    // Each readable record is kept as it is passed, so if the wanted paper code is not found the
    // last one read supplies the margin.
    pMedia = pRecord;
    if (ReadMDField<WORD>(pMedia, offsetof(MDMediaSizeRecord, wValueId)) == wCode) break;
  }
  if (!pMedia) return rc;
  const size_t offMargin = IsLandscape() ? offsetof(MDMediaSizeRecord, sOffsetLand) : offsetof(MDMediaSizeRecord, sOffsetPort);
  // The division drops the remainder: a stored 42 becomes 4, which is then treated as millimetres
  // and zoomed.
  const INT m = ReadMDField<WORD>(pMedia, offMargin) / 10;
  const INT nDpi = GetDeviceCaps(hdc, LOGPIXELSY);
  const INT c = zv::indextab::MmToPixels(static_cast<float>(m) * fZoom, nDpi) +
                zv::indextab::MmToPixels(0.6f * fZoom, nDpi);
  rc = rcText;
  // A margin as wide as the text area or wider gives a rectangle of no width instead of a reversed
  // one.
  rc.right = rcText.right - rcText.left > c ? rcText.right - c : rcText.left;
  return rc;
}

void CDrawDynamicPreview::PaintTabStack(HDC hdc, const TabSettings* pSettings, const RECT& rcControl) {
  Fill(hdc, rcControl.right, rcControl.bottom, RGB(255, 255, 255));
  if (!pSettings) return;
  // The sheets arrive back to front, so each one painted covers part of those before it. An empty
  // list leaves the control white.
  for (const zv::indextab::StackSheet& s : zv::indextab::GetStackSheets(*pSettings, rcControl.bottom)) {
    const INT y = s.y, x = s.xRight, start = s.nTabStart;
    const POINT pts[] = {{0, y},
                         {x, y},
                         {x, y + start},
                         {x + s.nTabDepth, y + start},
                         {x + s.nTabDepth, y + start + s.nTabLength},
                         {x, y + start + s.nTabLength},
                         {x, y + s.nHeight},
                         {0, y + s.nHeight},
                         {0, y}};
    FillOutline(hdc, pts, static_cast<INT>(std::size(pts)), RGB(s.bGrey, s.bGrey, s.bGrey));
  }
}

// The picture is copied to a second bitmap first, since PlgBlt could not turn it onto itself. If
// that bitmap cannot be made, the picture stays as painted, unturned.
void CDrawDynamicPreview::OrientPicture(HDC hdc, INT cx, INT cy) {
  HDC hCopyDC = CreateCompatibleDC(hdc);
  HBITMAP hCopy = hCopyDC ? CreateCompatibleBitmap(hdc, cx, cy) : nullptr;
  if (!hCopy) {
    if (hCopyDC) DeleteDC(hCopyDC);
    return;
  }
  HGDIOBJ hOld = SelectObject(hCopyDC, hCopy);
  BitBlt(hCopyDC, 0, 0, cx, cy, hdc, 0, 0, SRCCOPY);
  Fill(hdc, cx, cy, RGB(255, 255, 255));
  const bool bPortrait = !m_pDevMode || m_pDevMode->dmOrientation == 1;
  const bool bRotate = m_pMain && (m_pMain->dwFlags & kRotateFlag) != 0;
  const zv::indextab::TurnPoints turn =
      zv::indextab::GetTurnPoints(bPortrait, bRotate, m_pMain ? m_pMain->wFeedingEdge : 0, cx, cy);
  // The whole copy is mapped onto three corners of the same area, so a quarter turn of a picture
  // that is not square also stretches it to fit.
  PlgBlt(hdc, turn.pt, hCopyDC, 0, 0, cx, cy, nullptr, 0, 0);
  SelectObject(hCopyDC, hOld);
  DeleteObject(hCopy);
  DeleteDC(hCopyDC);
}
