// The list files' file dialog and the list dialogs' language layouts
// (uifeat/list_file_dialog.h).
#include "uifeat/list_file_dialog.h"

#include <string>
#include <vector>

#include "framework/ui/base_dlg.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace uifeat {

bool ChooseListFile(HWND hOwner, bool bSave, LPCWSTR pszBinaryLabel, LPCWSTR pszAllLabel, LPCWSTR pszTitle,
                    LPCWSTR pszInitialDir, WCHAR* pszPath) {
  std::u16string filter = u"Comma Delimited files (*.csv)";
  filter += u'\0';
  filter += u"*.csv";
  filter += u'\0';
  filter += std::u16string(pszBinaryLabel ? pszBinaryLabel : u"") + u" (*.zvc, *.txt)";
  filter += u'\0';
  filter += u"*.zvc;*.txt";
  filter += u'\0';
  filter += std::u16string(pszAllLabel ? pszAllLabel : u"") + u" (*.*)";
  filter += u'\0';
  filter += u"*.*";
  filter += u'\0';
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hOwner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = pszPath;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = pszTitle;
  ofn.lpstrDefExt = u"csv";
  if (bSave) {
    ofn.Flags = OFN_LONGNAMES | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_HIDEREADONLY;
    ofn.lpstrInitialDir = pszInitialDir;
    return GetSaveFileNameW(&ofn) != FALSE;
  }
  ofn.Flags = OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  return GetOpenFileNameW(&ofn) != FALSE;
}

INT WidenListDialogForEditText(HWND hDlg, INT nEditId, INT cchMax, std::initializer_list<INT> grow) {
  if (!hDlg || cchMax < 1) return 0;
  std::vector<char> text(static_cast<size_t>(cchMax), '\0');
  GetDlgItemTextA(hDlg, nEditId, text.data(), cchMax);
  RECT ok{};
  GetWindowRect(GetDlgItem(hDlg, IDOK), &ok);
  const INT nOk = ok.right - ok.left;
  const INT nText = BaseDlg::EstimateTextWidth(text.data(), static_cast<INT>(std::char_traits<char>::length(text.data())));
  const INT delta = static_cast<INT>(static_cast<double>(nText) * nOk / 75.0 + 18.5) - nOk;
  for (INT id : grow) zv::ui::ResizeDlgItemBy(hDlg, id, delta, 0);
  zv::ui::ResizeWindowBy(hDlg, delta, 0);
  zv::ui::MoveDlgItemBy(hDlg, IDOK, delta, 0);
  zv::ui::MoveDlgItemBy(hDlg, IDCANCEL, delta, 0);
  return delta;
}

void AdjustListDialogForKorean(HWND hDlg, std::initializer_list<INT> buttons) {
  for (INT id : buttons) {
    zv::ui::ResizeDlgItemBy(hDlg, id, 5, 0);
    zv::ui::MoveDlgItemBy(hDlg, id, -5, 0);
  }
  zv::ui::ResizeDlgItemBy(hDlg, IDOK, 5, 0);
  zv::ui::MoveDlgItemBy(hDlg, IDOK, -8, 0);
}

}  // namespace uifeat
