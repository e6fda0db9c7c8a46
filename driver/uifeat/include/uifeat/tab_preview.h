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

 private:
  void RenderPicture(HDC hMemDC, HDC hPaintDC, INT cx, INT cy, INT nCtrlId, const TabEntry* pEntry,
                     const TabSettings* pSettings);
  void PaintTabSheet(HDC hdc, const RECT& rcControl, const TabEntry* pEntry, const TabSettings* pSettings);
  void PaintTabStack(HDC hdc, const TabSettings* pSettings, const RECT& rcControl);
  void OrientPicture(HDC hdc, INT cx, INT cy);
  static void DrawSheetOutline(HDC hdc, const RECT& rcControl, const RECT& rcTab);

  HWND m_hOwner = nullptr;
  HBITMAP m_hPicture = nullptr;
  PDMAIN* m_pMain = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  HGDIOBJ m_hPrevious = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  bool m_bThai = false;
};
