// The named fields of records held as bytes: a main settings block (a
// DEVMODE's private area, a saved copy) and a setup record (the stored
// value, a copy). Both records are packed, so their fields are read in
// place at any alignment; the caller knows what the bytes hold.
#pragma once

#include "framework/pdmain.h"
#include "framework/printer_setup.h"

inline PDMAIN* MainFields(void* pBlock) { return static_cast<PDMAIN*>(pBlock); }
inline const PDMAIN* MainFields(const void* pBlock) { return static_cast<const PDMAIN*>(pBlock); }

inline PRINTER_SETUP* SetupFields(void* pRecord) { return static_cast<PRINTER_SETUP*>(pRecord); }
inline const PRINTER_SETUP* SetupFields(const void* pRecord) { return static_cast<const PRINTER_SETUP*>(pRecord); }
