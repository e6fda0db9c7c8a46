// Device capabilities of a printer (the winspool call DeviceCapabilitiesW).
//
// The spooler opens the printer by name and hands the question to the
// printer driver's configuration file (DRIVER_INFO_2W pConfigFile, loaded
// from the driver folder for the call): its export DrvDeviceCapabilities
// gets the printer handle, the device name, the index, the caller's buffer
// and a copy of the caller's DEVMODE. A driver whose configuration file is
// missing or does not export it answers -1 with ERROR_NOT_SUPPORTED.
#pragma once

#include "platform/devmode.h"
#include "platform/types.h"

// Capability indexes.
inline constexpr WORD DC_FIELDS = 1;
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_MINEXTENT = 4;
inline constexpr WORD DC_MAXEXTENT = 5;
inline constexpr WORD DC_BINS = 6;
inline constexpr WORD DC_DUPLEX = 7;
inline constexpr WORD DC_SIZE = 8;
inline constexpr WORD DC_EXTRA = 9;
inline constexpr WORD DC_VERSION = 10;
inline constexpr WORD DC_DRIVER = 11;
inline constexpr WORD DC_BINNAMES = 12;
inline constexpr WORD DC_ENUMRESOLUTIONS = 13;
inline constexpr WORD DC_FILEDEPENDENCIES = 14;
inline constexpr WORD DC_TRUETYPE = 15;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr WORD DC_ORIENTATION = 17;
inline constexpr WORD DC_COPIES = 18;
inline constexpr WORD DC_BINADJUST = 19;
inline constexpr WORD DC_EMF_COMPLIANT = 20;
inline constexpr WORD DC_DATATYPE_PRODUCED = 21;
inline constexpr WORD DC_COLLATE = 22;
inline constexpr WORD DC_MANUFACTURER = 23;
inline constexpr WORD DC_MODEL = 24;
inline constexpr WORD DC_PERSONALITY = 25;
inline constexpr WORD DC_PRINTRATE = 26;
inline constexpr WORD DC_PRINTRATEUNIT = 27;
inline constexpr WORD DC_PRINTERMEM = 28;
inline constexpr WORD DC_MEDIAREADY = 29;
inline constexpr WORD DC_STAPLE = 30;
inline constexpr WORD DC_PRINTRATEPPM = 31;
inline constexpr WORD DC_COLORDEVICE = 32;
inline constexpr WORD DC_NUP = 33;
inline constexpr WORD DC_MEDIATYPENAMES = 34;
inline constexpr WORD DC_MEDIATYPES = 35;

// DC_TRUETYPE bits.
inline constexpr DWORD DCTT_BITMAP = 0x1;
inline constexpr DWORD DCTT_DOWNLOAD = 0x2;
inline constexpr DWORD DCTT_SUBDEV = 0x4;
// DC_PRINTRATEUNIT answers.
inline constexpr DWORD PRINTRATEUNIT_PPM = 1;

// The export of a printer driver's configuration file.
using PFN_DrvDeviceCapabilities = DWORD (*)(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput,
                                            DEVMODEW* pDevMode);

// -1 when the printer cannot be opened (the spooler's error), the DEVMODE
// is not one (ERROR_INVALID_PARAMETER) or the driver offers no answer.
int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode);
