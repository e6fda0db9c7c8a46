// The one loop that gives a dialog its control texts and captions; the
// dialog bases and the free helpers choose its font and narrow-text steps.
#pragma once

#include "framework/ui/dialog_text.h"
#include "platform/types.h"
#include "platform/wingdi.h"

class CApiPrinterData;

namespace zv::ui::detail {

struct DlgStringsPlan {
  CApiPrinterData* pPrinterData = nullptr;
  // The string source when it is not the printer data (a module's own
  // tables): fills the buffer of cch characters as LoadUiString does.
  bool (*pfnLoadString)(const void* pContext, UINT uStringId, LPWSTR pszBuffer, UINT cch) = nullptr;
  const void* pStringContext = nullptr;
  // Narrow texts (ANSI hosts), through uCodePage when bConvert.
  bool bNarrow = false;
  UINT uCodePage = 0;
  bool bConvert = false;
  // 9-point fonts: each control 2 pixels taller first.
  bool bGrow = false;
  // The font slot (created once through pfnMakeFont) and whether controls
  // get it.
  HFONT* phFont = nullptr;
  HFONT (*pfnMakeFont)(HWND hWnd, const void* pContext) = nullptr;
  const void* pFontContext = nullptr;
  bool bFontForControls = true;
  // Whether the font is made at all (a dialog whose controls keep their
  // template font may make none).
  bool bMakeFont = true;
  // Caption entries replace the window caption.
  bool bSetCaption = true;
  // Captions are cut to this many characters (terminator included) when it
  // is below the entry's capacity; 0: the capacity.
  UINT cchCaptionLimit = 0;
  // The two debug lines of the dialog base.
  bool bLog = true;
};

void ApplyDlgStrings(HWND hWnd, const DlgControlString* pControls, INT nControls, const DlgCaptionString* pCaptions,
                     INT nCaptions, const DlgStringsPlan& plan);

}  // namespace zv::ui::detail
