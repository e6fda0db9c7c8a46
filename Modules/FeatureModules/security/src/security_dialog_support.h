// Small helpers the security dialogs and previews share (module-internal).
#pragma once

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"

#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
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

// The mono lockdown of a colour model: while the setup locks the UI to
// monochrome (bit 7 of the admin flags) and the document has not released
// the lock, the document is put into monochrome and colour is not offered.
// Answers whether the lockdown applied.
inline bool ApplyMonoLockdown(CApiPrinterData* pd, PDMAIN* pMain, const PRINTER_SETUP* pSetup) {
  if (!pd || !pMain || !pSetup) return false;
  const ModelHeader mh(pd->GetMDRecord(1, 0));
  if (!mh.IsColorDevice() || !((pSetup->sAdminFlags.dwFlags >> 7) & 1u) || pMain->bColorLockReleased != 0)
    return false;
  const DWORD dwClass = mh.SecurityColorClass();
  pMain->Color.wColorMode = static_cast<WORD>((pMain->Color.wColorMode & ~7u) | 2u);
  if ((pMain->Color.dwColorCorrection >> 3) & 1u) {
    pMain->Color.dwColorCorrection = (pMain->Color.dwColorCorrection | 1u) & ~0xEu;
    pMain->Color.dwMonitorSimulation &= ~1u;
    if ((dwClass == 4 || dwClass == 5 || dwClass == 6) && (pMain->wColorTableId == 21 || pMain->wColorTableId == 100))
      pMain->wColorTableId = 0;
  }
  WORD wClear = (1u << 3) | (1u << 11);
  if (dwClass != 5) wClear = static_cast<WORD>(wClear | (1u << 4) | (1u << 12));
  pMain->Color.wFlags = static_cast<WORD>(pMain->Color.wFlags & ~wClear);
  return true;
}

// Bitmap resource uId of the module, or null.
inline HBITMAP LoadModuleBitmap(HINSTANCE hInstance, UINT uId) {
  if (!hInstance) return nullptr;
  return static_cast<HBITMAP>(
      LoadImageW(hInstance, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(uId)), IMAGE_BITMAP, 0, 0, 0));
}

// Column nColumn of an ID-tracking item list: 100 pixels, left-aligned.
inline void InsertItemListColumn(HWND hList, int nColumn, LPWSTR pszText) {
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = 100;
  column.pszText = pszText;
  column.iSubItem = nColumn;
  SendMessageW(hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(nColumn), reinterpret_cast<LPARAM>(&column));
}

// The state pictures of an ID-tracking item list: 2747, 2750, 2748 and 2749
// (14 x 14) over the mask 2746, in this order; null when the list or a
// picture cannot be made.
inline HIMAGELIST CreateItemStateImages(HINSTANCE hInstance, int cInitial) {
  HBITMAP hMask = LoadModuleBitmap(hInstance, 2746);
  HBITMAP hPictures[4] = {LoadModuleBitmap(hInstance, 2747), LoadModuleBitmap(hInstance, 2750),
                          LoadModuleBitmap(hInstance, 2748), LoadModuleBitmap(hInstance, 2749)};
  bool bAll = hMask != nullptr;
  for (HBITMAP b : hPictures) bAll = bAll && b;
  HIMAGELIST hList = bAll ? ImageList_Create(14, 14, ILC_MASK | ILC_COLOR24, cInitial, 0) : nullptr;
  if (hList)
    for (HBITMAP b : hPictures) ImageList_Add(hList, b, hMask);
  for (HBITMAP b : hPictures)
    if (b) DeleteObject(b);
  if (hMask) DeleteObject(hMask);
  return hList;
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

// Runs dialog template `uTemplate` of `hModule` as a modal dialog: through the
// ANSI dialog function on an ANSI host, the wide one otherwise.
inline INT_PTR RunDialogTemplate(bool bAnsiHost, HINSTANCE hModule, UINT uTemplate, HWND hParent, DLGPROC pProc,
                                 LPARAM lParam) {
  if (bAnsiHost)
    return DialogBoxParamA(hModule, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(uTemplate)), hParent, pProc,
                           lParam);
  return DialogBoxParamW(hModule, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(uTemplate)), hParent, pProc,
                         lParam);
}

}  // namespace secui
