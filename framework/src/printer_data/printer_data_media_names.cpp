// Custom media names reported by the device and the photo-printing
// wizard's cached print ticket.
#include "framework/debug.h"
#include "framework/printer_data.h"

INT CPrinterData::GetOptionText(UINT, LPWSTR, DWORD) { return 0; }
bool CPrinterData::LoadCustomMediaNames(bool, bool) { return false; }
bool CPrinterData::ResetPrintTicketCache() { return false; }
