// The text entry of the PCL XL emitter: decides whether a run prints at all
// (lone spaces of bitmap text, runs off the paper), chooses the text method
// and hands the run to the path of that method.
#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

constexpr DWORD kResidentFont = 1u << 0;
constexpr DWORD kGlyphIndexText = 1u << 4;
// The main private block's byte that takes the paper size in portrait.
constexpr size_t kMainPortraitPaper = 1028;

}  // namespace

INT CPdlPclXL::EmitTextOut(INT, TextOutEvent* pEvent) {
  if (!pEvent || !pEvent->pFont || !m_pJob) return 0;
  const FontDescription* pFont = pEvent->pFont->GetFontInfo();
  if (!pFont) return 0;
  CTraceScope scope("CPdlPclXL::EmitTextOut");
  const xl_detail::XlSettings s(m_pJob);
  const INT nTTOption = s.pDevMode ? s.pDevMode->dmTTOption : 0;
  const bool bLoneSpace = pEvent->pText && pEvent->dwTextLength == 1 && pEvent->pText[0] == 0x20 &&
                          !(pFont->dwFlags & kGlyphIndexText);

  if (bLoneSpace && nTTOption == 1) return 0;
  if (!bLoneSpace) m_bBlankPageCandidate = 0;

  if (!m_bIndexTabPage && s.pData) {
    const DWORD* pPageState = m_pJob->GetPageState();
    const INT nHint = pPageState ? static_cast<INT>((*pPageState >> 4) & 0xF) : 0;
    const bool bPortrait = s.Main<BYTE>(kMainPortraitPaper) != 0;
    SHORT nSaved = 0;
    if (bPortrait) nSaved = m_pJob->ForcePortrait();
    SIZEL paper{0, 0};
    const bool bPaper = s.pData->GetPaperSizeDevUnits(&paper, nHint);
    if (bPortrait) m_pJob->RestoreOrientation(nSaved);
    const RECT& b = pEvent->rcBounds;
    if (bPaper && (b.left > paper.cx || b.right < 0 || b.top > paper.cy || b.bottom < -1)) return 0;
  }

  INT nMethod = 1;
  if (nTTOption == 2 || nTTOption == 3 || nTTOption == 4) nMethod = SelectTextMethod(pEvent);
  else if (!pEvent->pGlyphIndexes && (pFont->dwFlags & kResidentFont)) nMethod = 3;

  switch (nMethod) {
    case 1:
    case 5:
      SendBitmapFontText(pEvent);
      break;
    case 2:
    case 4:
      if (IsMixedWidthVerticalText(pEvent)) SendTrueTypeTextByWidth(pEvent);
      else SendTrueTypeText(pEvent);
      break;
    case 3:
      if (pFont->bCharSet == 128 && IsMixedWidthVerticalText(pEvent)) SendDeviceFontTextByWidth(pEvent);
      else SendDeviceFontText(pEvent);
      break;
    default:
      break;
  }
  return 0;
}
