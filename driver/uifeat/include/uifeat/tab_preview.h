// CDrawDynamicPreview: the pictures of index-tab media in the index-tab
// dialogs. The tab-sheet picture (controls 61105, 61228, 61305) shows one
// tab enlarged with the edge of its sheet, turned to the job's orientation,
// rotation and feed edge; the tab-stack picture (61216) shows the sheets of
// one set behind each other at 0.5 pixel per millimetre. A picture is drawn
// off-screen and copied to the dialog in one blit.
//
// The settings come from a DEVMODE: lengths that are not finite, counts
// below 1 and tab media types outside the five give the empty picture.
#pragma once

#include "framework/tab_print.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CApiPrinterData;
struct PDMAIN;

class CDrawDynamicPreview {
 public:
  static constexpr INT kIndexTabSheet = 61105, kCustomMediaSheet = 61228, kCustomMediaStack = 61216,
                       kTabTextSheet = 61305;

  CDrawDynamicPreview(HWND hOwner, PDMAIN* pMain, CApiPrinterData* pPrinterData, DEVMODEW* pDevMode);
  virtual ~CDrawDynamicPreview();
  CDrawDynamicPreview(const CDrawDynamicPreview&) = delete;
  CDrawDynamicPreview& operator=(const CDrawDynamicPreview&) = delete;

  // Paints control nCtrlId of the owner window on its paint DC.
  void Draw(HDC hPaintDC, INT nCtrlId, const TabEntry* pEntry, const TabSettings* pSettings);

  // The picture of the last Draw (owned by the drawer; null before one).
  HBITMAP GetPicture() const { return m_hPicture; }

  // One text line of a tab-sheet picture and its drawing origin (pixels of
  // the picture before it is turned).
  struct PreviewTextLine {
    WCHAR szText[kTabTextUnits];
    INT x;
    INT y;
  };
  // The lines of the last tab-sheet picture, and its text clip rectangle.
  const PreviewTextLine* GetLastLines() const { return m_lines; }
  const RECT& GetLastTextClip() const { return m_rcLastClip; }

 private:
  void RenderPicture(HDC hMemDC, HDC hPaintDC, INT cx, INT cy, INT nCtrlId, const TabEntry* pEntry,
                     const TabSettings* pSettings);
  void PaintTabSheet(HDC hdc, const RECT& rcControl, const TabEntry* pEntry, const TabSettings* pSettings);
  void PaintTabStack(HDC hdc, const TabSettings* pSettings, const RECT& rcControl);
  void OrientPicture(HDC hdc, INT cx, INT cy);
  static void DrawSheetOutline(HDC hdc, const RECT& rcControl, const RECT& rcTab);
  RECT GetTextClipRect(HDC hdc, const TabSettings& settings, float fZoom, const RECT& rcText);

  // The tab font and its upright twin (made with the rotate flag cleared);
  // the characters of a stacked line run down (mode 1) or up (mode 2, the
  // rotate flag set).
  struct StackedFontPair {
    HFONT hTabFont;
    HFONT hUprightFont;
    INT nMode;
  };
  // A new font (the caller deletes it); sets the DC's text colour.
  HFONT CreateTabFont(HDC hdc, const TabSettings& settings, float fZoom);
  HFONT CreateUprightFont(HDC hdc, const TabSettings& settings, float fZoom);
  bool IsRotated() const;
  bool IsLandscape() const;
  void LayoutTabText(HDC hdc, HFONT hTabFont, const RECT& rcText, const TabEntry* pEntry,
                     const TabSettings& settings, PreviewTextLine (&lines)[3], float fZoom);
  static void DrawStackedLine(HDC hdc, const StackedFontPair& fonts, INT xCentre, INT yStart, const WCHAR* pText,
                              INT nLength);

  HWND m_hOwner = nullptr;
  HBITMAP m_hPicture = nullptr;
  PDMAIN* m_pMain = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  HGDIOBJ m_hPrevious = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  bool m_bThai = false;
  PreviewTextLine m_lines[3] = {};
  RECT m_rcLastClip{};
};
