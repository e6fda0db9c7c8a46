#include "about/module_install.h"

#include "framework/module_mgr_impl.h"
#include "framework/printer_data_api.h"
#include "platform/commctrl_listview.h"
#include "platform/fs.h"
#include "platform/msgbox.h"

namespace zv::uifeat::about {

std::u16string BaseName(const std::u16string& path) {
  const size_t at = path.find_last_of(u"\\/");
  return at == std::u16string::npos ? path : path.substr(at + 1);
}

std::u16string DriverFolderOf(CApiPrinterData* pd) {
  std::u16string dir = pd && pd->GetDriverDirectory() ? pd->GetDriverDirectory() : u"";
  if (!dir.empty() && dir.back() != u'\\' && dir.back() != u'/') dir += u'\\';
  return dir;
}

std::u16string LoadFilled(CApiPrinterData* pd, UINT uId, const std::u16string& arg) {
  WCHAR sz[BaseDlg::kResStringChars] = {};
  if (pd) pd->GetString(uId, sz, BaseDlg::kResStringChars, nullptr, 0);
  std::u16string text = sz;
  for (size_t at = text.find(u"%s"); at != std::u16string::npos; at = text.find(u"%s", at + arg.size()))
    text.replace(at, 2, arg);
  return text;
}

bool InsertListColumns(HWND hList, CApiPrinterData* pd, const UINT* pHeaders, int nColumns) {
  for (int i = 0; i < nColumns; ++i) {
    std::u16string text = LoadFilled(pd, pHeaders[i]);
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.cx = 100;
    col.pszText = text.data();
    col.iSubItem = i;
    if (SendMessageW(hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col)) < 0)
      return false;
  }
  return true;
}

void AppendListRow(HWND hList, const std::u16string* pTexts, int nColumns, LPARAM lParam) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = const_cast<LPWSTR>(pTexts[0].c_str());
  item.lParam = lParam;
  const LRESULT at = SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (at < 0) return;
  for (int col = 1; col < nColumns; ++col) {
    LVITEMW sub{};
    sub.iSubItem = col;
    sub.pszText = const_cast<LPWSTR>(pTexts[col].c_str());
    SendMessageW(hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  }
}

bool PlaceModuleFile(BaseDlg& dlg, HWND hDlg, CApiPrinterData* pd, CModuleMgr& mgr, const std::u16string& path,
                     const ModuleAttributes& attr, std::u16string* pDest) {
  DWORD cbPrivate = 0;
  if (mgr.GetPrivateDataSize(path.c_str(), &cbPrivate)) {
    const DWORD cbUsed = pd->GetPrivateDataUsedSize(pd->GetDevModeW());
    if (cbUsed > kPrivateArea || cbPrivate > kPrivateArea - cbUsed) {
      dlg.ShowMessage(hDlg, 2313, 2300, MB_ICONWARNING);
      return false;
    }
  }
  // Only the file's own name goes into the driver folder.
  const std::u16string name = BaseName(path);
  if (name.empty() || name == u"." || name == u"..") return false;
  *pDest = DriverFolderOf(pd) + name;
  bool bCopy = true;
  const ULONGLONG ullInstalled = mgr.GetFileVersion(pDest->c_str());
  if (ullInstalled != 0) {
    bCopy = false;
    if (ullInstalled != attr.ullFileVersion) {
      const bool bOlder = attr.ullFileVersion < ullInstalled;
      const std::u16string text =
          LoadFilled(pd, bOlder ? 2305 : 2307, name) + LoadFilled(pd, bOlder ? 2306 : 2308, name);
      const std::u16string caption = LoadFilled(pd, 2300);
      const UINT style = MB_YESNOCANCEL | MB_ICONQUESTION | (bOlder ? 0u : MB_DEFBUTTON2);
      const int answer = MessageBoxW(hDlg, text.c_str(), caption.c_str(), style);
      if (answer == IDCANCEL) return false;
      bCopy = bOlder ? answer == IDNO : answer == IDYES;
    }
  }
  if (bCopy && !CopyFileW(path.c_str(), pDest->c_str(), FALSE)) {
    dlg.ShowMessage(hDlg, 2311, 2300, MB_ICONWARNING);
    return false;
  }
  return true;
}

}  // namespace zv::uifeat::about
