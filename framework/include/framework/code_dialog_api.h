// The code dialog of the printer-interface library ("VQUU..."), bound by
// name for one call by the job-accounting and user-login code accessors.
//
// OnManageCodeDlgForCal(printer handle, printer-data object, management-code
// buffer of 10 bytes): 0 when an argument is null; 2 when the user cancelled
// (or was told that the login could not be completed); any other result: the
// buffer holds the management code of the printer-data object's setup
// record, and that record's login fields hold what was entered.
#pragma once

#include "platform/types.h"

class CApiPrinterData;

inline constexpr char kManageCodeDialogExport[] = "OnManageCodeDlgForCal";
inline constexpr char kPrinterInterfacePattern[] = "VQUU60_%s.dll";
inline constexpr INT kManageCodeDialogCancelled = 2;

using PFN_ONMANAGECODEDLGFORCAL = INT (*)(HANDLE hPrinter, CApiPrinterData* pPrinterData, LPSTR pszManageCode);
