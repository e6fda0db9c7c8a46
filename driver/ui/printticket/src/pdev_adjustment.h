// MxdcGetPDEVAdjustment: what the XPS document converter asks the library
// before it renders a document for a printer, namely the printable area of
// the page (micrometres) and the resolution a DEVMODE gives.
#pragma once

#include "platform/devmode.h"
#include "platform/printticket.h"
#include "platform/types.h"

class CApiPrinterData;

namespace pt {

// The export: checks its arguments and the DEVMODE against its size, binds
// a printer-data object of its own to the printer and fills the properties
// (FillPdevAdjustment). S_OK, or E_FAIL for every failure.
HRESULT GetPdevAdjustment(HANDLE hPrinter, DWORD cbDevMode, DEVMODEW* pDevMode, DWORD dwUnused, PVOID pUnused,
                          DWORD dwNonZero, PrintPropertiesCollection* pProperties);

// Fills "MxdcImageableArea" and "MxdcDotsPerInch" of the collection from the
// DEVMODE's pdMain and the printer data's model; every other property stays
// as it is. The caller has checked that the DEVMODE lies within the bytes it
// was given. E_FAIL without pdMain, for a null array with a non-zero count,
// and for an area buffer of fewer than 16 bytes (which is left untouched;
// its size then says 16).
HRESULT FillPdevAdjustment(CApiPrinterData* pPrinterData, DEVMODEW* pDevMode,
                           PrintPropertiesCollection* pProperties);

}  // namespace pt
