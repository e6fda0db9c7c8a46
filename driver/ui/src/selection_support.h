// Small helpers the printer selection's dialogs share.
#pragma once

#include <string>

#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/types.h"

namespace zv::selection {

// The UI language of the selection dialogs: the setup record's language
// override when it is on, else the printer data's language.
inline WORD SelectionLanguage(CApiPrinterData* pData) {
  if (!pData) return 9;
  const PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (pSetup && pSetup->bUserSetChange) return LOWORD(pSetup->dwUserLangID);
  return pData->GetLanguageId();
}

}  // namespace zv::selection

namespace zv::selection {

// Gives the printer the port (level-2 information written through the
// printer data) unless it has it already (bWriteUnchanged: written back
// then too). A change shows the port message (idText, caption `caption`)
// first unless the printer is on a print-management port. *pbRead: the
// information could be read (no change when not). False when it could not
// be read or written.
bool AssignPrinterPort(CApiPrinterData* pData, const std::u16string& port, const std::u16string& caption,
                       bool bRightToLeft, bool* pbRead = nullptr, UINT idText = 8419, bool bWriteUnchanged = false);

// A UI string as a list column's title: without access keys and a closing
// colon.
std::u16string ColumnTitle(std::u16string text);

// A list-view row of three columns at nIndex with nIndex as its item
// parameter; the row's index, or -1 when it could not be inserted.
int InsertListRow(HWND hList, int nIndex, const std::u16string (&texts)[3]);
// Three left-aligned list-view columns with the titles (as ColumnTitle
// makes them) and widths; false when one could not be inserted.
bool InsertListColumns(HWND hList, const std::u16string (&titles)[3], const int (&widths)[3]);
// The text of a list-view cell, at most cchMax - 1 characters.
std::u16string ListCellText(HWND hList, int nRow, int nColumn, int cchMax);

// The driver's supported-model list: its dependent file with the extension
// DAT (a plain file name); empty without one.
std::u16string ModelListFile(CApiPrinterData* pData);
// The header sort marks of common controls before version 6: bitmaps 138
// (ascending) and 137 (descending) of hModule, loaded with the 3-D colours
// mapped. With version 6 or later nothing is loaded and the answer is false.
bool LoadHeaderSortMarks(HINSTANCE hModule, HBITMAP* phAscending, HBITMAP* phDescending);
void FreeHeaderSortMarks(HBITMAP* phAscending, HBITMAP* phDescending);
// One header item's sort mark: with the older controls (bOldControls) the
// bitmap on the right of the text, else the sort-up or sort-down format;
// none of either when the item is not the sorted one (bShown false).
void SetHeaderSortMark(HWND hHeader, int nItem, bool bShown, bool bDescending, bool bOldControls,
                       HBITMAP hAscending, HBITMAP hDescending);

// The folder the discovery library is loaded from: a clustered printer's is
// the cluster's driver path followed by "\\x64\\3\\", any other printer's
// its driver folder. Empty without printer data.
std::u16string DiscoveryFolder(CApiPrinterData* pData);

// Adds a printer beside the current one: the same driver, print processor
// "winprint", on `port`, named `name` or, while a printer of that name
// exists, `name` with " (2)", " (3)"... The added printer's name goes to
// *pAdded. A clustered printer's sibling is added on, and its name probed
// on, the current printer's server. Null when the current printer's information cannot be read
// (*pbInfoRead false) or the spooler refuses the printer.
HANDLE AddPrinterBeside(CApiPrinterData* pData, const std::u16string& name, const std::u16string& port,
                        std::u16string* pAdded, bool* pbInfoRead);

// One printer-data value through a printer handle; texts with their
// terminating zero. ERROR_SUCCESS or the spooler's error.
DWORD PutPrinterDword(HANDLE hPrinter, const char16_t* pszName, DWORD dwValue);
DWORD PutPrinterText(HANDLE hPrinter, const char16_t* pszName, const std::u16string& text);

}  // namespace zv::selection

namespace zv::selection {

struct ButtonTip {
  int nId;
  UINT uText;
};
// One tooltip window owned by the page with a tool for each button (the
// text a UI string), shown after 1000 ms; null when it cannot be made.
HWND CreateButtonTips(HWND hPage, CApiPrinterData* pData, const ButtonTip* pTips, int nTips);

}  // namespace zv::selection

namespace zv::selection {

// The keyboard handling of a page's action button: once the button has the
// focus it takes Enter, and Enter runs its command (sent to the page as a
// click) when bRunsOnEnter; Tab is passed on as a Tab key press and release
// and the focus mark is cleared. The previous procedure and the mark live
// on the button's window; they go with it.
void HandleButtonKeys(HWND hPage, int nId, bool bRunsOnEnter);

}  // namespace zv::selection
