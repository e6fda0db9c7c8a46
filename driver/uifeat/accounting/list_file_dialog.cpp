// The list files' file dialog (uifeat/list_file_dialog.h).
#include "uifeat/list_file_dialog.h"

#include <string>

#include "platform/commdlg.h"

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

}  // namespace uifeat
