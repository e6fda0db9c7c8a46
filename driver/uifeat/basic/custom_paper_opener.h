// The custom paper-size command of the Basic tab: opens the custom paper-size
// dialog (basic/custom_paper_dlg.h) in the user's unit with the limits of
// the paper source in use and the default size, on the tab's list.
#pragma once

#include "framework/custom_paper_store.h"
#include "framework/pdmain.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
class CApiPrinterData;

// What the dialog is opened with: display units (hundredths of an inch for
// unit 0, tenths of a millimetre for unit 2).
struct CustomPaperDialogSetup {
  INT nUnit = 2;
  INT nMaxWidth = 0, nMinWidth = 0, nMaxLength = 0, nMinLength = 0;
  INT nDefaultWidth = 0, nDefaultLength = 0;
};

// The UI language of the dialogs: the setup record's override language when
// its override is on, else the printer data's language.
WORD CustomPaperUiLanguage(CApiPrinterData* pPrinterData);

// The unit: the setup record's (+234: 0 inches, anything else millimetres)
// when the printer value "IsUserSetChange" (per user on a client, else the
// printer data; a value not of 4 bytes counts as 0) is 1, else inches for UI
// language 1033 and millimetres otherwise. Then the limits of the paper
// source of type 7 (or the reassigned source of the DEVMODE's default
// source), else of the first source, or 3556/1473 (length) and 2159/787
// (width) tenths of a millimetre without sources; the defaults 11 x 8.5 in;
// all converted to the unit and each default limited to its range.
bool ComputeCustomPaperDialogSetup(CApiPrinterData* pPrinterData, const DEVMODEW* pDevMode,
                                   CustomPaperDialogSetup* pSetup);

// Opens the dialog on the list of the UI language's form (the wide head for
// a Vietnamese UI, else the narrow one); after OK the head holds the new
// list. 1 after OK, 0 after Cancel, kCustomPaperDialogNotOpened when it
// cannot open (no printer data in the collection, no pdMain or no head of
// the form in use): nothing is shown or changed then.
inline constexpr INT kCustomPaperDialogNotOpened = -1;
INT OpenCustomPaperDialog(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPSNode* pHead,
                          CPSNodeW* pHeadW);
