#include "colour/dialog_lists.h"

#include "platform/winuser_combobox.h"

namespace zv::uifeat {

bool AddListItem(HWND hList, HFONT hFont, LPCWSTR pszText, WORD wData) {
  if (!hList) return false;
  SendMessageW(hList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  const LRESULT at = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszText));
  if (at < 0) return false;
  SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(at), wData);
  return true;
}

void FillList(BaseDlg& dlg, HWND hList, const UINT* pStrings, const WORD* pData, INT nCount) {
  if (!hList) return;
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  for (INT i = 0; i < nCount; ++i) {
    WCHAR szWide[BaseDlg::kResStringChars] = {};
    char szNarrow[BaseDlg::kResStringChars] = {};
    dlg.LoadResString(pStrings[i], szWide, szNarrow);
    if (!AddListItem(hList, dlg.GetSmallFont(), szWide, pData[i])) break;
  }
}

WORD SelectListValue(HWND hList, WORD wValue) {
  const LRESULT count = hList ? SendMessageW(hList, CB_GETCOUNT, 0, 0) : 0;
  if (count <= 0) return wValue;
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<WORD>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == wValue) {
      SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return wValue;
    }
  }
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
  return static_cast<WORD>(SendMessageW(hList, CB_GETITEMDATA, 0, 0));
}

INT SelectedListData(HWND hList) {
  const LRESULT sel = hList ? SendMessageW(hList, CB_GETCURSEL, 0, 0) : CB_ERR;
  if (sel < 0) return -1;
  return static_cast<INT>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

}  // namespace zv::uifeat
