#include "paths.h"

#include "log.h"
#include "platform/fs.h"
#include "platform/strings.h"

WCHAR g_StatusMonitorBinDir32[kInstallerPathChars];
WCHAR g_StatusMonitorBinDir64[kInstallerPathChars];
WCHAR g_StatusMonitorBinDirARM64[kInstallerPathChars];
WCHAR g_XNServicePath[kInstallerPathChars];
WCHAR g_XNServiceBinDir[kInstallerPathChars];
WCHAR g_XNServiceDir[kInstallerPathChars];
WCHAR g_XNServiceFalsePath[kInstallerPathChars];
WCHAR g_XNServiceFalseBinDir[kInstallerPathChars];
WCHAR g_XNServiceFalseDir[kInstallerPathChars];

namespace {

void Form(WCHAR* out, const WCHAR* format, const WCHAR* base, const char16_t* name) {
  StringCchPrintfW(out, kInstallerPathChars, format, base);
  LogInfo(u"%s location - %s", name, out);
}

}  // namespace

void InitInstallPaths() {
  WCHAR system[kInstallerPathChars] = {};
  GetSystemDirectoryW(system, kInstallerPathChars);
  Form(g_StatusMonitorBinDir32, u"%s\\spool\\drivers\\w32x86\\3", system, u"g_StatusMonitorBinDir32");
  Form(g_StatusMonitorBinDir64, u"%s\\spool\\drivers\\x64\\3", system, u"g_StatusMonitorBinDir64");
  Form(g_StatusMonitorBinDirARM64, u"%s\\spool\\drivers\\arm64\\3", system, u"g_StatusMonitorBinDirARM64");
  // Without a readable value the base stays as it was: the first read falls
  // back to the usual folder, the second to the first's.
  WCHAR base[kInstallerPathChars] = u"C:\\Program Files";
  GetProgramFilesDir(base, 0);
  Form(g_XNServicePath, u"%s\\XNService\\bin\\XNService.exe", base, u"g_XNServicePath");
  Form(g_XNServiceBinDir, u"%s\\XNService\\bin", base, u"g_XNServiceBinDir");
  Form(g_XNServiceDir, u"%s\\XNService", base, u"g_XNServiceDir");
  GetProgramFilesDir(base, 2);
  Form(g_XNServiceFalsePath, u"%s\\XNService\\bin\\XNService.exe", base, u"g_XNServiceFalsePath");
  Form(g_XNServiceFalseBinDir, u"%s\\XNService\\bin", base, u"g_XNServiceFalseBinDir");
  Form(g_XNServiceFalseDir, u"%s\\XNService", base, u"g_XNServiceFalseDir");
}
