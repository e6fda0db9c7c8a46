// What the core services and the model data use of the settings object
// (`CDriverControl`, framework/settings/driver_control.h). These are defined
// with the object's opening (framework/src/settings/driver_control_open*.cpp)
// and its dispatch (driver_control_dispatch.cpp).
#pragma once

#include "platform/devmode.h"
#include "platform/types.h"

class CApiPrinterData;
class CDriverControl;

// Creates a settings object for a printer. Given a DEVMODE, the object reads
// and changes that DEVMODE in place; without one it makes its own copy.
// Returns null (nothing left allocated) without a printer handle, when the
// printer's driver information cannot be read (after showing the message box
// "ERROR" / "GetDriverInfo failed.\n(GetLastError:%d)"), or when memory runs out.
CDriverControl* CreateDriverControl(HANDLE hPrinter, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData);

// Destroys a settings object: 1, or 0 for null.
BOOL DestroyDriverControl(CDriverControl* pControl);

// Dispatch of one feature id to its getter or setter: the accessor's result
// (non-zero on success); 0 for a null object or an unknown id.
BOOL DriverControl_GetData(CDriverControl* pControl, DWORD dwFeatureId, void* pRecord);
BOOL DriverControl_SetData(CDriverControl* pControl, DWORD dwFeatureId, void* pRecord);

// Code of the object's last failed call: 0 success, 5 not initialised,
// 103 setting locked, among others; 100 for a null object.
DWORD DriverControl_GetLastError(CDriverControl* pControl);

// Result codes of the settings object that callers test.
constexpr DWORD DRIVERCONTROL_OK = 0;
constexpr DWORD DRIVERCONTROL_NOT_INITIALISED = 5;
constexpr DWORD DRIVERCONTROL_LOCKED = 103;
constexpr DWORD DRIVERCONTROL_NULL_OBJECT = 100;
