// The flat settings interface: seven plain functions over settings objects,
// exported by the user-interface feature library under the names
// JTPDapi_OpenDeviceByName ... JTPDapi_GetLastError (driver/uifeat/module).
//
// A handle is opaque to the caller. Every handle given out is kept in a table
// of open objects; a handle that is not there (never given out, or closed
// already) is treated like a null one, so a stale or made-up handle cannot
// reach memory that is no object.
#pragma once

#include "platform/types.h"

class CDriverControl;

namespace zv::flatapi {

// Callers of a newer interface than this one are refused.
inline constexpr DWORD kMaxCallerVersion = 124;
// The answer of the save and last-error functions for a null handle.
inline constexpr INT kNullHandle = 100;

HANDLE OpenDeviceByName(LPCWSTR pszPrinterName, INT nVersion);
HANDLE OpenDeviceByHandle(HANDLE hPrinter, INT nVersion);
INT CloseDevice(HANDLE hDevice);
INT SetData(HANDLE hDevice, INT nFeatureId, void* pRecord);
INT GetData(HANDLE hDevice, INT nFeatureId, void* pRecord);
INT SaveSettingsAsDefault(HANDLE hDevice);
INT GetLastError(HANDLE hDevice);

// What a code of the last-error record means, for messages ("a value is
// outside its allowed range or set"); "unknown code" for others.
const char* ErrorText(DWORD dwCode);

}  // namespace zv::flatapi

// Operations behind the flat functions.
HANDLE OpenPrinterByName(LPCWSTR pszPrinterName);
CDriverControl* OpenDriverControlByName(LPCWSTR pszPrinterName, INT nVersion);
CDriverControl* OpenDriverControlByHandle(HANDLE hPrinter, INT nVersion);
