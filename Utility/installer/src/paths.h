// The installer's folders, filled once by InitInstallPaths.
#pragma once

#include "platform/types.h"
#include "zvapi.h"

extern WCHAR g_StatusMonitorBinDir32[kInstallerPathChars];
extern WCHAR g_StatusMonitorBinDir64[kInstallerPathChars];
extern WCHAR g_StatusMonitorBinDirARM64[kInstallerPathChars];
extern WCHAR g_XNServicePath[kInstallerPathChars];
extern WCHAR g_XNServiceBinDir[kInstallerPathChars];
extern WCHAR g_XNServiceDir[kInstallerPathChars];
extern WCHAR g_XNServiceFalsePath[kInstallerPathChars];
extern WCHAR g_XNServiceFalseBinDir[kInstallerPathChars];
extern WCHAR g_XNServiceFalseDir[kInstallerPathChars];

// Forms and logs the nine folders from the system folder and the two
// Program Files folders.
void InitInstallPaths();
