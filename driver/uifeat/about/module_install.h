// What the module version and plug-in list dialogs share when they install
// a module file: the private-area check, the choice between the file
// already in the driver folder and the picked one, and the copy.
#pragma once

#include <string>

#include "framework/module_exports.h"
#include "framework/ui/base_dlg.h"

class CApiPrinterData;
class CModuleMgr;

namespace zv::uifeat::about {

inline constexpr DWORD kPrivateArea = 10172;

// The file name and extension of a path (after its last separator).
std::u16string BaseName(const std::u16string& path);
// The driver folder with its closing backslash (empty without one).
std::u16string DriverFolderOf(CApiPrinterData* pd);
// A text of the resource module, with every "%s" replaced by arg.
std::u16string LoadFilled(CApiPrinterData* pd, UINT uId, const std::u16string& arg = u"");

// Steps 6.1 to 6.4 of an installation: the module's private block must fit
// (message 2313), the file goes into the driver folder under its own name
// only (copied, or the installed one kept as the user chooses; message 2311
// when the copy fails). True with the destination when the module is to be
// registered; false when the installation stops.
// The module lists' report views: columns left-aligned and 100 pixels wide
// with the headers' texts (false when one cannot be inserted), and a row
// of texts appended with its data.
bool InsertListColumns(HWND hList, CApiPrinterData* pd, const UINT* pHeaders, int nColumns);
void AppendListRow(HWND hList, const std::u16string* pTexts, int nColumns, LPARAM lParam);

bool PlaceModuleFile(BaseDlg& dlg, HWND hDlg, CApiPrinterData* pd, CModuleMgr& mgr, const std::u16string& path,
                     const ModuleAttributes& attr, std::u16string* pDest);

}  // namespace zv::uifeat::about
