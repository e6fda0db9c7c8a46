// Small helpers the security dialogs and previews share (module-internal).
#pragma once

#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"

#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"

namespace secui {

// The primary id of the UI language: the setup's override language when
// its override flag is set, else the printer data's language; 9 without
// printer data.
inline WORD PrimaryUiLanguage(CApiPrinterData* pd) {
  if (!pd) return 9;
  WORD w = pd->GetLanguageId();
  if (const PRINTER_SETUP* pSetup = pd->GetPrinterSetup())
    if (pSetup->bUserSetChange) w = LOWORD(pSetup->dwUserLangID);
  return static_cast<WORD>(w & 0x3FF);
}

// Bitmap resource uId of the module, or null.
inline HBITMAP LoadModuleBitmap(HINSTANCE hInstance, UINT uId) {
  if (!hInstance) return nullptr;
  return static_cast<HBITMAP>(
      LoadImageW(hInstance, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(uId)), IMAGE_BITMAP, 0, 0, 0));
}

// Starts drawing an item of an owner-drawn list: the list's own font (the
// dialog's, not the DC's default) selected, text and ground in the
// highlight colours for a selected item, else the window colours. Answers
// the DC's previous font for EndListItem (null when none was selected).
inline HGDIOBJ BeginListItem(const DRAWITEMSTRUCT* p) {
  HGDIOBJ hOldFont = nullptr;
  if (auto hFont = reinterpret_cast<HFONT>(SendMessageW(p->hwndItem, WM_GETFONT, 0, 0)))
    hOldFont = SelectObject(p->hDC, hFont);
  const bool bSelected = (p->itemState & ODS_SELECTED) != 0;
  SetTextColor(p->hDC, GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkColor(p->hDC, GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  return hOldFont;
}

// The focus rectangle when the item has the focus, and the font put back.
inline void EndListItem(const DRAWITEMSTRUCT* p, HGDIOBJ hOldFont) {
  if (p->itemState & ODS_FOCUS) DrawFocusRect(p->hDC, &p->rcItem);
  if (hOldFont) SelectObject(p->hDC, hOldFont);
}

}  // namespace secui
