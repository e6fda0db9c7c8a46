// The mailslot server: start and stop, and the sessions' lookup by port.
#include "mail_server.h"

#include "error_log.h"
#include "monitor.h"
#include "platform/threads.h"
#include "session_bridge.h"

namespace {

HANDLE g_hJobSession = nullptr;
bool g_started = false;

void OpenLogFromSettings() {
  CErrorLog* log = CreateErrorLog();
  if (!log) return;
  log->Init();
  if (ReadMonitorDword(u"log.enable", 1u) != 1) return;
  DWORD mode = ReadMonitorDword(u"log.mode", 0u);
  const DWORD zero = 0;
  if (mode == 1 || mode == 2) {
    log->Open(static_cast<int>(mode));
    if (HasMonitorKeyPath()) WriteMonitorSetting(u"log.mode", REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4);
  } else {
    log->Open(0);
  }
  ErrorLogWriteDate();
}

}  // namespace

DWORD StartMailServer() {
  if (g_started) return 0;
  OpenLogFromSettings();
  g_hJobSession = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  g_started = true;
  ErrorLogPrintf("MS (thread) start.\r\n");
  return 0;
}

DWORD StopMailServer() {
  if (g_hJobSession) CloseHandle(g_hJobSession);
  g_hJobSession = nullptr;
  if (g_started) ErrorLogPrintf("MS (thread) stopped.\r\n");
  g_started = false;
  DeleteErrorLog();
  return 0;
}

CUtilitySession* AcquireSession(IniPort*) { return nullptr; }
void ReleaseSession(CUtilitySession*) {}
bool PortHasSession(IniPort*) { return false; }
void SessionEnterJob(CUtilitySession*) {}
void SessionLeaveJob(CUtilitySession*) {}
BOOL SessionPauseForSpoolerJob(CUtilitySession*) { return TRUE; }
void SessionClosePrinterOf(IniPort*) {}
