// Passwords kept in printer-data values (such as "IDTPassword", the
// password of the feature tabs' lock pictures): whether one is stored.
// The value is read through the printer data, deciphered only into buffers
// of this call and wiped before they go; nothing is logged.
#pragma once

#include "platform/types.h"

class CApiPrinterData;

// True when the value exists and holds a non-empty password (deciphered
// when it is in stored form; an all-zero value holds none). False for a
// missing value, a value of size 0, a null argument or a value larger than
// any stored-form field.
bool HasStoredPassword(CApiPrinterData* pPrinterData, LPCSTR pszValueName);

// Compares a typed password with the value's password in memory: true only
// when both are non-empty and equal. Every copy made is wiped.
bool MatchesStoredPassword(CApiPrinterData* pPrinterData, LPCSTR pszValueName, LPCSTR pszTyped, int nWidth);
